/*
 * Keeps a process-wide table of the window properties this process has set, so that records are
 * found by window and name without reading the property itself. Values answers lookups, while
 * Places indexes the same entries by value for an owner that lets go. Both maps change together
 * under one mutex.
 */
#include "acOwnProps.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

// Looked up on every message of a hooked window: a find builds no string.
struct TPropKey {
    HWND Wnd;
    std::wstring Name;
};
// Borrows its text, so it serves only for lookups; stored entries use TPropKey, which owns a copy.
struct TPropKeyView {
    HWND Wnd;
    std::wstring_view Name;
};
// is_transparent lets find take a TPropKeyView directly, and comparing both forms as views keeps
// their order the same.
struct TPropKeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& Left, const B& Right) const
    {
        if (Left.Wnd != Right.Wnd)
            return Left.Wnd < Right.Wnd;
        return std::wstring_view(Left.Name) < std::wstring_view(Right.Name);
    }
};

struct TOwnProps {
    std::mutex Mutex;
    std::map<TPropKey, void*, TPropKeyLess> Values;
    // Where each value is set, so that its owner lets go of it without a
    // walk over every window.
    std::multimap<const void*, TPropKey> Places;

    // One value may stand under several windows or names, so the key picks the entry to erase. The
    // caller must hold Mutex.
    void ErasePlace(const void* Value, const TPropKeyView& Key)
    {
        auto [at, end] = Places.equal_range(Value);
        for (; at != end; ++at)
            if (at->second.Wnd == Key.Wnd && at->second.Name == Key.Name) {
                Places.erase(at);
                return;
            }
    }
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
    const TPropKeyView key{Wnd, Name};
    auto found = table.Values.find(key);
    if (found != table.Values.end()) {
        // The old place has to go while the old value is still known. If it stayed, forgetting
        // that value later would remove the new owner's entry.
        table.ErasePlace(found->second, key);
        found->second = Value;
    } else {
        table.Values.emplace(TPropKey{Wnd, Name}, Value);
    }
    table.Places.emplace(Value, TPropKey{Wnd, Name});
}

void ForgetOwnProp(const wchar_t* Name, const void* Value)
{
    TOwnProps& table = Table();
    const std::lock_guard lock(table.Mutex);
    const std::wstring_view name = Name;
    auto [at, end] = table.Places.equal_range(Value);
    while (at != end) {
        // The same record may also be set under another name, and that entry stays.
        if (at->second.Name != name) {
            ++at;
            continue;
        }
        const auto set = table.Values.find(TPropKeyView{at->second.Wnd, name});
        if (set != table.Values.end())
            table.Values.erase(set);
        // Erased last, because the lookup above still reads the window from this entry. The answer
        // is the next entry, which keeps the loop valid.
        at = table.Places.erase(at);
    }
}

void* FindOwnProp(HWND Wnd, const wchar_t* Name)
{
    if (!Wnd)
        return nullptr;
    TOwnProps& table = Table();
    const std::lock_guard lock(table.Mutex);
    const auto found = table.Values.find(TPropKeyView{Wnd, Name});
    return found == table.Values.end() ? nullptr : found->second;
}
