// One owner type for every kind of handle: TUniqueHandle<Traits> holds one
// handle and releases it on every path, exceptions included. A kind of
// handle is a traits struct naming the handle type, the value that means
// "none" and the call that releases it; the kinds the run time uses are
// below, the GDI and USER kinds in src/vcl/GdiHandles.h.
#pragma once

#include <windows.h>
#include <cstddef>
#include <utility>
#include <vector>

// Traits: using Handle = ...; static Handle Invalid(); static bool IsValid(Handle);
// static void Close(Handle).
template <class Traits>
class TUniqueHandle {
public:
    using Handle = typename Traits::Handle;

    TUniqueHandle() noexcept = default;
    // Takes over a handle that we own (an invalid one is allowed).
    explicit TUniqueHandle(Handle handle) noexcept : handle_(handle) {}
    ~TUniqueHandle() { Reset(); }
    TUniqueHandle(TUniqueHandle&& other) noexcept : handle_(other.Release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;

    Handle Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return Traits::IsValid(handle_); }
    // Gives up ownership without releasing.
    Handle Release() noexcept { return std::exchange(handle_, Traits::Invalid()); }
    // Releases the handle held (unless it is the one given) and takes the new one.
    void Reset(Handle handle = Traits::Invalid()) noexcept
    {
        Handle old = std::exchange(handle_, handle);
        if (Traits::IsValid(old) && old != handle)
            Traits::Close(old);
    }
    // For an API that returns the handle through a pointer: releases the one
    // held and hands out the slot.
    Handle* Put() noexcept
    {
        Reset();
        return &handle_;
    }

private:
    Handle handle_ = Traits::Invalid();
};

// Traits for handles whose "none" is null; Close is the one release call.
template <class H>
struct TNullHandleTraits {
    using Handle = H;
    static constexpr Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle handle) noexcept { return handle != nullptr; }
};

// A kernel object (event, thread, process, file, mapping). The file API
// answers INVALID_HANDLE_VALUE where the others answer null: neither is owned.
struct TKernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) noexcept { CloseHandle(handle); }
};

// A module from LoadLibrary (GetModuleHandle's are not ours to free).
struct TModuleTraits : TNullHandleTraits<HMODULE> {
    static void Close(Handle module) noexcept { FreeLibrary(module); }
};

// A registry key that we opened or created (never a predefined root).
struct TRegKeyTraits : TNullHandleTraits<HKEY> {
    static void Close(Handle key) noexcept { RegCloseKey(key); }
};

// A hook from SetWindowsHookEx. The platform counts no hooks among a
// process's objects, so those installed through InstallWindowsHook are kept
// in a registry while they live: a leak check can see one left behind.
class TInstalledHooks {
public:
    static void Add(HHOOK hook) noexcept
    {
        AcquireSRWLockExclusive(&lock_);
        try {
            live().push_back(hook);
        } catch (...) {
        }
        ReleaseSRWLockExclusive(&lock_);
    }
    static void Remove(HHOOK hook) noexcept
    {
        AcquireSRWLockExclusive(&lock_);
        auto& hooks = live();
        for (size_t i = 0; i < hooks.size(); ++i)
            if (hooks[i] == hook) {
                hooks.erase(hooks.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        ReleaseSRWLockExclusive(&lock_);
    }
    static size_t Count() noexcept
    {
        AcquireSRWLockShared(&lock_);
        const size_t count = live().size();
        ReleaseSRWLockShared(&lock_);
        return count;
    }

private:
    // Never destroyed: hooks held by static owners go at exit, in no order.
    static std::vector<HHOOK>& live()
    {
        static auto* hooks = new std::vector<HHOOK>;
        return *hooks;
    }
    static inline SRWLOCK lock_ = SRWLOCK_INIT;
};

struct THookTraits : TNullHandleTraits<HHOOK> {
    static void Close(Handle hook) noexcept
    {
        UnhookWindowsHookEx(hook);
        TInstalledHooks::Remove(hook);
    }
};

// A file search from FindFirstFileW, ended by FindClose; a search that
// found nothing is INVALID_HANDLE_VALUE.
struct TFindTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) noexcept { FindClose(handle); }
};

using TKernelHandle = TUniqueHandle<TKernelHandleTraits>;
using TFindHandle = TUniqueHandle<TFindTraits>;
using TModuleHandle = TUniqueHandle<TModuleTraits>;
using TRegKeyHandle = TUniqueHandle<TRegKeyTraits>;
using THookHandle = TUniqueHandle<THookTraits>;

// SetWindowsHookExW, counted in TInstalledHooks while the hook lives.
inline THookHandle InstallWindowsHook(int IdHook, HOOKPROC Proc, HINSTANCE Module, DWORD ThreadId)
{
    THookHandle hook(SetWindowsHookExW(IdHook, Proc, Module, ThreadId));
    if (hook)
        TInstalledHooks::Add(hook.Get());
    return hook;
}

// --- the input-method context of a window, from ImmGetContext: it goes
// back to that window, so the owner keeps both.
class TImeContext {
public:
    explicit TImeContext(HWND Window) noexcept : window_(Window), context_(ImmGetContext(Window)) {}
    ~TImeContext()
    {
        if (context_)
            ImmReleaseContext(window_, context_);
    }
    TImeContext(const TImeContext&) = delete;
    TImeContext& operator=(const TImeContext&) = delete;
    HIMC Get() const noexcept { return context_; }

private:
    HWND window_;
    HIMC context_;
};
