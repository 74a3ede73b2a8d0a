/*
 * Keeps a run-time table of published properties per class and reads or writes them by name on
 * objects whose class the caller does not know. Classes add their lists through
 * RegisterPublishedProperties; GetPropInfo then searches the table for an instance and hands out a
 * pointer to the matching entry. The Get and Set functions take that entry, check its kind and,
 * for writes, whether it has a setter, and then call the accessor stored in it. The order of
 * registration matters, because lookup runs from the newest class to the oldest.
 */
#include "TypInfo.h"
#include <algorithm>

namespace {

// One class's list, with a test that tells whether an object belongs to that class or a
// descendant. Pointers from GetPropInfo point into Properties, so they last until the class is
// unregistered or registered again.
struct TClassProperties {
    std::type_index Class;
    bool (*IsInstance)(const TObject*);
    std::vector<TPropInfo> Properties;
};

std::vector<TClassProperties>& Registry()
{
    // Built on the first call, so registrations made during another unit's start-up find it ready
    // whatever the order of initialization.
    static std::vector<TClassProperties> classes;
    return classes;
}

bool IsOrdinal(const TPropInfo* PropInfo)
{
    return PropInfo->Kind == tkInteger || PropInfo->Kind == tkEnumeration || PropInfo->Kind == tkSet;
}

} // namespace

void RegisterPublishedProperties(std::type_index Class, bool (*IsInstance)(const TObject*),
                                 std::vector<TPropInfo> Properties)
{
    // Drops an earlier list of the same class so that none is found twice. The new one goes to the
    // end and is thus searched first.
    UnregisterPublishedProperties(Class);
    Registry().push_back({Class, IsInstance, std::move(Properties)});
}

void UnregisterPublishedProperties(std::type_index Class)
{
    auto& classes = Registry();
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [&](const TClassProperties& c) { return c.Class == Class; }),
                  classes.end());
}

const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName)
{
    if (!Instance)
        return nullptr;
    const auto& classes = Registry();
    // Descendants register after their ancestors: the newest match is the most derived.
    for (auto c = classes.rbegin(); c != classes.rend(); ++c) {
        // A matching class without the name does not end the search; older entries follow, and
        // that is how inherited properties are found.
        if (!c->IsInstance(Instance))
            continue;
        for (const TPropInfo& info : c->Properties)
            if (SameText(info.Name, PropName))
                return &info;
    }
    return nullptr;
}

bool IsPublishedProp(const TObject* Instance, const String& PropName)
{
    return GetPropInfo(Instance, PropName) != nullptr;
}

Int64 GetOrdProp(TObject* Instance, const TPropInfo* PropInfo)
{
    // Entries of other kinds have no GetOrd, and calling an empty std::function would throw
    // std::bad_function_call instead of this message.
    if (!IsOrdinal(PropInfo))
        throw EPropertyError(L"Property " + PropInfo->Name + L" is not of an ordinal type");
    return PropInfo->GetOrd(Instance);
}

void SetOrdProp(TObject* Instance, const TPropInfo* PropInfo, Int64 Value)
{
    if (!IsOrdinal(PropInfo))
        throw EPropertyError(L"Property " + PropInfo->Name + L" is not of an ordinal type");
    if (!PropInfo->SetOrd)
        throw EPropertyError(L"Property " + PropInfo->Name + L" is read-only");
    // For a set, MaxValue is the mask of its members' bits. With three members it is 7, so 5 is
    // accepted, while 8 has a bit outside and is refused.
    bool inRange = PropInfo->Kind == tkSet
                       ? (Value & ~PropInfo->MaxValue) == 0
                       : PropInfo->MinValue <= Value && Value <= PropInfo->MaxValue;
    if (!inRange)
        throw ERangeError(L"Value " + IntToStr(Value) + L" is out of range for property " + PropInfo->Name);
    PropInfo->SetOrd(Instance, Value);
}

TObject* GetObjectProp(TObject* Instance, const TPropInfo* PropInfo)
{
    if (PropInfo->Kind != tkClass)
        throw EPropertyError(L"Property " + PropInfo->Name + L" does not hold an object");
    return PropInfo->GetObject(Instance);
}

String GetStrProp(TObject* Instance, const TPropInfo* PropInfo)
{
    if (PropInfo->Kind != tkUString)
        throw EPropertyError(L"Property " + PropInfo->Name + L" is not a string");
    return PropInfo->GetStr(Instance);
}

void SetStrProp(TObject* Instance, const TPropInfo* PropInfo, const String& Value)
{
    if (PropInfo->Kind != tkUString)
        throw EPropertyError(L"Property " + PropInfo->Name + L" is not a string");
    if (!PropInfo->SetStr)
        throw EPropertyError(L"Property " + PropInfo->Name + L" is read-only");
    PropInfo->SetStr(Instance, Value);
}

std::any GetMethodProp(TObject* Instance, const TPropInfo* PropInfo)
{
    if (PropInfo->Kind != tkMethod)
        throw EPropertyError(L"Property " + PropInfo->Name + L" is not an event");
    return PropInfo->GetMethod(Instance);
}

void SetMethodProp(TObject* Instance, const TPropInfo* PropInfo, const std::any& Value)
{
    if (PropInfo->Kind != tkMethod)
        throw EPropertyError(L"Property " + PropInfo->Name + L" is not an event");
    if (!PropInfo->SetMethod)
        throw EPropertyError(L"Property " + PropInfo->Name + L" is read-only");
    // Whether the boxed handler fits the event's type is checked by the stored setter, not here.
    PropInfo->SetMethod(Instance, Value);
}

String GetEnumName(const TPropInfo* PropInfo, int Value)
{
    // For a set property, Value is a member's bit number, not a mask of bits.
    const auto& names = PropInfo->ValueNames;
    return Value >= 0 && static_cast<size_t>(Value) < names.size() ? names[static_cast<size_t>(Value)]
                                                                   : String();
}

int GetEnumValue(const TPropInfo* PropInfo, const String& Name)
{
    const auto& names = PropInfo->ValueNames;
    // Case matters here, unlike in the lookup of property names: for a Boolean, "True" gives 1 and
    // "true" gives -1.
    auto it = std::find(names.begin(), names.end(), Name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
