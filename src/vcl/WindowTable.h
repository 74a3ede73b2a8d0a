// Which object stands behind a window of this process, looked up on every
// message. A window property would do the same, but reading one is a round
// trip to the platform's server under Wine, which every message would pay.
#pragma once
#include <windows.h>
#include <mutex>
#include <unordered_map>

template <class T>
class TWindowTable {
public:
    void Bind(HWND Wnd, T* Object)
    {
        std::lock_guard lock(mutex_);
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
};
