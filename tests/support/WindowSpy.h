// A procedure put in front of a window's own for as long as the spy lives:
// it hears each message before anything of the window does, may answer it
// in the window's place, and passes the rest on. One spy a window.
#pragma once

#include <windows.h>
#include <functional>
#include <map>

namespace testing_support {

class TWindowSpy {
public:
    // Hear sees each message first; setting Answered keeps it from the
    // window, which then answers Result.
    using THear = std::function<void(UINT Msg, WPARAM WParam, LPARAM LParam, bool& Answered, LRESULT& Result)>;

    TWindowSpy(HWND Wnd, THear Hear) : wnd_(Wnd), hear_(std::move(Hear))
    {
        spies()[wnd_] = this;
        next_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~TWindowSpy()
    {
        if (IsWindow(wnd_))
            SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next_));
        spies().erase(wnd_);
    }
    TWindowSpy(const TWindowSpy&) = delete;
    TWindowSpy& operator=(const TWindowSpy&) = delete;

    // What the window's own procedure answers.
    LRESULT CallNext(UINT Msg, WPARAM WParam, LPARAM LParam) const
    {
        return CallWindowProcW(next_, wnd_, Msg, WParam, LParam);
    }

private:
    static std::map<HWND, TWindowSpy*>& spies()
    {
        static std::map<HWND, TWindowSpy*> all;
        return all;
    }
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        const auto found = spies().find(Wnd);
        if (found == spies().end())
            return DefWindowProcW(Wnd, Msg, WParam, LParam);
        TWindowSpy* spy = found->second;
        bool answered = false;
        LRESULT result = 0;
        if (spy->hear_)
            spy->hear_(Msg, WParam, LParam, answered, result);
        return answered ? result : spy->CallNext(Msg, WParam, LParam);
    }
    HWND wnd_;
    THear hear_;
    WNDPROC next_ = nullptr;
};

} // namespace testing_support
