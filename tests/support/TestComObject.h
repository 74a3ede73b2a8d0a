// The counting of a COM object of the tests that lives as long as the test
// (on the stack or as a member): one interface besides IUnknown, counted
// from any thread, never freed by its count.
#pragma once

#include <windows.h>
#include <unknwn.h>

template <class I>
class TTestComObject : public I {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Out) override
    {
        *Out = Iid == IID_IUnknown || Iid == __uuidof(I) ? static_cast<I*>(this) : nullptr;
        if (!*Out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs_); }

private:
    LONG refs_ = 1;
};
