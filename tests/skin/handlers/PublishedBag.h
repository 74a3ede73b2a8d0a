// Test objects that publish whatever names a test needs: integer and set
// values and owned objects kept by name in a bag, registered per class so
// that each class publishes only its own names.
#pragma once

#include "Classes.h"
#include "TypInfo.h"
#include <climits>
#include <map>
#include <vector>

namespace published_bag {

// Published values of a test object: integers and sets by name, and owned
// objects by name.
class TBag : public TPersistent {
public:
    std::map<String, Int64> Values;
    std::map<String, TOwned<TPersistent>> Objects;
};
template <int Id>
class TBagOf : public TBag {};

// A control that keeps its published values in a bag.
class THasBag {
public:
    virtual ~THasBag() = default;
    TBag Props;
};

inline TBag* BagOf(TObject* Object)
{
    if (auto* holder = dynamic_cast<THasBag*>(Object))
        return &holder->Props;
    return dynamic_cast<TBag*>(Object);
}

// One published name: an integer, an object or a set with its members.
struct TSpec {
    const wchar_t* Name;
    enum { Int, Obj, SetOf } Kind = Int;
    std::vector<const wchar_t*> Members = {};
};

// Extra: entries made otherwise (events), published beside the bag's.
template <class T>
inline void Publish(std::vector<TSpec> Specs, std::vector<TPropInfo> Extra = {})
{
    std::vector<TPropInfo> infos = std::move(Extra);
    for (const TSpec& s : Specs) {
        TPropInfo info;
        info.Name = s.Name;
        const String name = s.Name;
        if (s.Kind == TSpec::Obj) {
            info.Kind = tkClass;
            info.GetObject = [name](TObject* o) -> TObject* { return BagOf(o)->Objects[name].get(); };
        } else {
            info.Kind = s.Kind == TSpec::SetOf ? tkSet : tkInteger;
            info.ValueNames.assign(s.Members.begin(), s.Members.end());
            info.MinValue = s.Kind == TSpec::SetOf ? 0 : INT_MIN;
            info.MaxValue = s.Kind == TSpec::SetOf ? (1LL << s.Members.size()) - 1 : INT_MAX;
            info.GetOrd = [name](TObject* o) { return BagOf(o)->Values[name]; };
            info.SetOrd = [name](TObject* o, Int64 v) { BagOf(o)->Values[name] = v; };
        }
        infos.push_back(std::move(info));
    }
    RegisterPublishedProperties<T>(std::move(infos));
}

template <class T>
T* Sub(TBag& Owner, const wchar_t* Name)
{
    auto* object = New<T>();
    Owner.Objects[Name].reset(object);
    return object;
}

} // namespace published_bag
