// Another program that calls into objects of the tests' process over COM.
//
// com_caller call <hex>
//     unmarshals the IDispatch whose marshalled bytes are given in
//     hexadecimal and asks it for its type information count; 0 when the
//     call came back with S_OK and the count 7 (the tests' object's)
// com_caller drag <x> <y> <text>
//     drags the text (as UTF-16 text) from the screen point x, y and drops it
//     there: OLE finds the target under the point; 0 when the target took it
#include "GlobalBlocks.h"
#include "TestComObject.h"
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int Call(const wchar_t* Hex)
{
    std::vector<BYTE> bytes;
    for (const wchar_t* at = Hex; at[0] && at[1]; at += 2) {
        const wchar_t pair[3] = {at[0], at[1], 0};
        bytes.push_back(static_cast<BYTE>(wcstoul(pair, nullptr, 16)));
    }
    TGlobalMemory block = GlobalBlockOf(bytes.data(), bytes.size());
    if (!block)
        return 3;
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, &stream)))
        return 4;
    block.Release();   // the stream frees it
    IDispatch* object = nullptr;
    const HRESULT unmarshalled = CoUnmarshalInterface(stream, IID_IDispatch, reinterpret_cast<void**>(&object));
    stream->Release();
    if (FAILED(unmarshalled))
        return 5;
    UINT count = 0;
    const HRESULT called = object->GetTypeInfoCount(&count);
    object->Release();
    return called == S_OK && count == 7 ? 0 : 6;
}

// One block of UTF-16 text.
class TTextObject : public TTestComObject<IDataObject> {
public:
    explicit TTextObject(const std::wstring& Text) : text_(Text) {}
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* Format, STGMEDIUM* Medium) override
    {
        if (QueryGetData(Format) != S_OK)
            return DV_E_FORMATETC;
        TGlobalMemory block = GlobalBlockOf(text_);
        if (!block)
            return E_OUTOFMEMORY;
        *Medium = STGMEDIUM{};
        Medium->tymed = TYMED_HGLOBAL;
        Medium->hGlobal = block.Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* Format) override
    {
        return Format->cfFormat == CF_UNICODETEXT && (Format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* Out) override
    {
        Out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD Direction, IEnumFORMATETC** Out) override
    {
        FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return Direction == DATADIR_GET ? SHCreateStdEnumFmtEtc(1, &text, Out) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::wstring text_;
};

// Drops once OLE has asked a few times, so that the target under the point
// has been entered first.
class TDroppingSource : public TTestComObject<IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override
    {
        return ++asked_ < 4 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    int asked_ = 0;
};

int Drag(int X, int Y, const std::wstring& Text)
{
    if (FAILED(OleInitialize(nullptr)))
        return 3;
    SetCursorPos(X, Y);
    TTextObject data(Text);
    TDroppingSource source;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT dropped = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    OleUninitialize();
    return dropped == DRAGDROP_S_DROP && effect != DROPEFFECT_NONE ? 0 : 7;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && wcscmp(argv[1], L"call") == 0) {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            return 2;
        const int result = Call(argv[2]);
        CoUninitialize();
        return result;
    }
    if (argc == 5 && wcscmp(argv[1], L"drag") == 0)
        return Drag(_wtoi(argv[2]), _wtoi(argv[3]), argv[4]);
    return 1;
}
