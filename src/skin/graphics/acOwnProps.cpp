#include "acOwnProps.h"
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct TOwnProps {
    std::mutex Mutex;
    std::map<std::pair<std::wstring, HWND>, void*> Values;
};

// Never freed: records let go of their properties while statics end.
TOwnProps& Table()
{
    static TOwnProps* table = new TOwnProps;
    return *table;
}

} // namespace

void NoteOwnProp(HWND Wnd, const wchar_t* Name, void* Value)
{
    if (!Wnd || !Value)
        return;
    TOwnProps& table = Table();
    const std::lock_guard lock(table.Mutex);
    table.Values[{Name, Wnd}] = Value;
}

void ForgetOwnProp(const wchar_t* Name, const void* Value)
{
    TOwnProps& table = Table();
    const std::lock_guard lock(table.Mutex);
    const std::wstring name = Name;
    for (auto at = table.Values.lower_bound({name, nullptr}); at != table.Values.end() && at->first.first == name;)
        at = at->second == Value ? table.Values.erase(at) : std::next(at);
}

void* FindOwnProp(HWND Wnd, const wchar_t* Name)
{
    if (!Wnd)
        return nullptr;
    TOwnProps& table = Table();
    const std::lock_guard lock(table.Mutex);
    const auto found = table.Values.find({Name, Wnd});
    return found == table.Values.end() ? nullptr : found->second;
}
