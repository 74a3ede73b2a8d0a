// Which object stands behind a window of this process, looked up on every
// message. A window property would do the same, but reading one is a round
// trip to the platform's server under Wine, which every message would pay.
#pragma once
#include <windows.h>
#include <algorithm>
#include <mutex>
#include <unordered_map>

template <class T>
class TWindowTable {
public:
    void Bind(HWND Wnd, T* Object)
    {
        std::lock_guard lock(mutex_);
        // A window that goes with its thread tells nobody: looked for once
        // the table has doubled, which costs each binding a constant share.
        if (objects_.size() >= pruneAt_) {
            std::erase_if(objects_, [](const auto& Bound) { return !IsWindow(Bound.first); });
            pruneAt_ = std::max<size_t>(64, 2 * objects_.size());
        }
        objects_[Wnd] = Object;
    }
    // Only while the window still names Object: a window bound again since
    // belongs to its new object.
    void Unbind(HWND Wnd, const T* Object)
    {
        std::lock_guard lock(mutex_);
        auto found = objects_.find(Wnd);
        if (found != objects_.end() && found->second == Object)
            objects_.erase(found);
    }
    T* Find(HWND Wnd)
    {
        std::lock_guard lock(mutex_);
        auto found = objects_.find(Wnd);
        return found == objects_.end() ? nullptr : found->second;
    }

private:
    std::mutex mutex_;
    std::unordered_map<HWND, T*> objects_;
    size_t pruneAt_ = 64;
};
