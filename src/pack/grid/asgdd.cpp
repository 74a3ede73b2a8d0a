/*
 * Carries a grid's text, RTF, cells or a dragged column through OLE drag and drop, on both the
 * giving and the receiving side. A drag wraps its payload in a data object, which lists its
 * formats through an enumerator and copies the data into a new global block when asked for one. On
 * the receiving side a reader searches the offered formats and holds one fetched medium at a time.
 * The drop target uses such a reader twice: on entry, to settle whether the drag is acceptable,
 * and on the drop, to fetch the data and pass it to the handlers. Both sides share the registered
 * format identifiers, which are set once a data object or reader is constructed.
 */
#include "asgdd.h"
#include "OwnMessages.h"

#include "ComObj.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include <cstring>
#include <shlobj.h>

namespace {

// Works on both ends: while it is off, the data object refuses requests for RTF, and the drop
// target neither accepts a drag for its RTF nor reads it.
bool rtfDropEnabled = false;
// These identifiers stay 0 until RegisterDragFormats runs, and a failed registration gives 0 as
// well. That is why 0 is never matched as a format, neither in QueryGetData nor in HasFormat.
UINT rtfFormat = 0;
UINT gridColumnFormat = 0;
UINT gridCellsFormat = 0;
UINT urlFormat = 0;

// Registering needs no open clipboard, so a drop works while another program
// holds the clipboard. Registering again gives the same identifier; the data
// object registers too, so that a process that only drags offers real ones.
void RegisterDragFormats()
{
    rtfFormat = RegisterClipboardFormatW(L"Rich Text Format");
    gridColumnFormat = RegisterClipboardFormatW(L"Grid Column");
    gridCellsFormat = RegisterClipboardFormatW(L"TAdvStringGrid Cells");
    urlFormat = RegisterClipboardFormatW(L"UniformResourceLocator");
}

FORMATETC HGlobalFormat(UINT Format)
{
    // No target device, the whole content (index -1), and global memory as the one medium, which
    // is exactly what QueryGetData accepts.
    return FORMATETC{static_cast<CLIPFORMAT>(Format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// A global block for a medium, filled from the given parts in order.
HGLOBAL NewBlock(std::initializer_list<std::pair<const void*, size_t>> Parts)
{
    size_t size = 0;
    for (const auto& part : Parts)
        size += part.second;
    TGlobalMemory block(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
    if (!block)
        return nullptr;
    {
        // The inner scope ends the lock before the block is released to the caller, who gets an
        // unlocked handle.
        TGlobalLock lock(block.Get());
        auto* dest = static_cast<Byte*>(lock.Data());
        if (!dest)
            return nullptr;
        for (const auto& part : Parts) {
            // An empty part may come with a null pointer, which memcpy must not be given even for
            // a length of 0.
            if (part.second)
                std::memcpy(dest, part.first, part.second);
            dest += part.second;
        }
    }
    return block.Release();
}

// A locked view of a global block with its real size; a handle that is no
// block gives an empty view.
class TBlockView {
public:
    explicit TBlockView(HANDLE Handle)
        : handle_(static_cast<HGLOBAL>(Handle))
    {
        if (!handle_)
            return;
        // GlobalSize may report more than was asked for, since allocations are rounded up. Size is
        // therefore only an upper bound, and the readers rely on a stored length or a terminator
        // for the real end of the data. An invalid handle reports 0 and is not locked.
        size_ = GlobalSize(handle_);
        data_ = size_ ? static_cast<const Byte*>(GlobalLock(handle_)) : nullptr;
        if (!data_)
            size_ = 0;
    }
    ~TBlockView()
    {
        // The view unlocks but does not free: the medium that owns the block must outlive the
        // view.
        if (data_)
            GlobalUnlock(handle_);
    }
    TBlockView(const TBlockView&) = delete;
    TBlockView& operator=(const TBlockView&) = delete;

    const Byte* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Subtracting avoids a sum that could wrap. In a 12-byte block, offset 8 with count 0xFFFFFFFF
    // compares against the 4 bytes left and fails, while a 32-bit sum would wrap to 7 and pass.
    bool Has(size_t Offset, size_t Count) const { return data_ && Offset <= size_ && Count <= size_ - Offset; }
    template <class T>
    T At(size_t Offset) const
    {
        // Copied out bytewise, so Offset need not be aligned for T. There is no bounds check here:
        // the caller must have asked Has first.
        T v;
        std::memcpy(&v, data_ + Offset, sizeof v);
        return v;
    }
    // The length of the zero-terminated run of T from Offset, or -1 when no
    // zero follows inside the block.
    template <class T>
    ptrdiff_t TerminatedLength(size_t Offset) const
    {
        // Counts in units of T, not bytes: a wide "ab" with its zero takes 6 bytes, and the zero
        // found at byte 4 gives 2. Has asks for a whole T, so an odd byte at the end of the block
        // is never read as half a character.
        for (size_t at = Offset; Has(at, sizeof(T)); at += sizeof(T))
            if (At<T>(at) == T(0))
                return static_cast<ptrdiff_t>((at - Offset) / sizeof(T));
        return -1;
    }

private:
    HGLOBAL handle_ = nullptr;
    const Byte* data_ = nullptr;
    size_t size_ = 0;
};

String WideRun(const TBlockView& View, size_t Offset, size_t Length)
{
    // Offset is in bytes but Length in characters, terminator excluded. The range must already
    // have been checked, as TerminatedLength does for its callers.
    String s(Length, L'\0');
    if (Length)
        std::memcpy(s.data(), View.Data() + Offset, Length * sizeof(wchar_t));
    return s;
}

String AnsiRun(const TBlockView& View, size_t Offset, size_t Length)
{
    return AnsiToWide(AnsiString(reinterpret_cast<const char*>(View.Data() + Offset), Length));
}

} // namespace

void SetRTFDropEnabled(bool Value) { rtfDropEnabled = Value; }
bool RTFDropEnabled() { return rtfDropEnabled; }
UINT DragFormatRTF() { return rtfFormat; }
UINT DragFormatGridColumn() { return gridColumnFormat; }
UINT DragFormatGridCells() { return gridCellsFormat; }
UINT DragFormatURL() { return urlFormat; }

int DropEffectFromKeys(TShiftState Shift, int Allowed)
{
    // Ctrl asks for a copy; otherwise a move is preferred where it is allowed. With copy and move
    // both allowed, no key gives a move and Ctrl a copy. The result is never DROPEFFECT_NONE, so
    // refusing a drag is left to the callers.
    if (Shift.Contains(ssCtrl))
        return DROPEFFECT_COPY;
    if (Allowed & DROPEFFECT_MOVE)
        return DROPEFFECT_MOVE;
    return DROPEFFECT_COPY;
}

// --- data object --------------------------------------------------------------------

TSourceDataObject::TSourceDataObject(const String& Text, TMemoryStream* Stream, int ColIndex, const String& RTF)
    : textdata(Text), rtfdata(RTF), scolidx(ColIndex), memstr(Stream)
{
    RegisterDragFormats();
}

HRESULT TSourceDataObject::QueryGetData(FORMATETC* FormatEtc)
{
    if (!FormatEtc || FormatEtc->dwAspect != DVASPECT_CONTENT || FormatEtc->tymed != TYMED_HGLOBAL)
        return DV_E_FORMATETC;
    const UINT format = FormatEtc->cfFormat;
    if (!textdata.empty()
        && (format == CF_TEXT || format == CF_UNICODETEXT || (rtfDropEnabled && format == rtfFormat && format != 0)))
        return S_OK;
    if (memstr && format == gridCellsFormat && format != 0)
        return S_OK;
    // A column index of -1 stands for no column, which is what text drags pass.
    if (scolidx != -1 && format == gridColumnFormat && format != 0)
        return S_OK;
    return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::GetData(FORMATETC* FormatEtcIn, STGMEDIUM* Medium)
{
    if (!Medium)
        return E_POINTER;
    *Medium = STGMEDIUM{};
    // This check also guards the branches below: past it, the request is not null, and the grid
    // cells branch has a stream to read.
    if (QueryGetData(FormatEtcIn) != S_OK)
        return DV_E_FORMATETC;
    const UINT format = FormatEtcIn->cfFormat;
    HGLOBAL block = nullptr;
    if (format == CF_TEXT) {
        const AnsiString ansi = WideToAnsi(textdata);
        // The terminating zero is copied too; the reader treats text without one as empty.
        block = NewBlock({{ansi.c_str(), ansi.size() + 1}});
    } else if (format == CF_UNICODETEXT) {
        block = NewBlock({{textdata.c_str(), (textdata.size() + 1) * sizeof(wchar_t)}});
    } else if (format == rtfFormat) {
        const AnsiString ansi = WideToAnsi(rtfdata);
        block = NewBlock({{ansi.c_str(), ansi.size() + 1}});
    } else if (format == gridColumnFormat) {
        // A fixed 32-bit width, because ReadFormatInteger reads exactly 4 bytes at the other end.
        const int32_t col = scolidx;
        block = NewBlock({{&col, sizeof col}});
    } else if (format == gridCellsFormat) {
        // The layout is the stream's size in 4 bytes, 4 zero bytes, then the content, so a
        // 100-byte stream makes a block of at least 108 bytes. ReadFormatStream expects the same
        // layout and must change along with it.
        const uint32_t size = static_cast<uint32_t>(memstr->GetSize());
        const uint32_t zero = 0;
        block = NewBlock({{&size, sizeof size}, {&zero, sizeof zero}, {memstr->Memory(), size}});
    }
    if (!block)
        return DV_E_FORMATETC;
    // The medium was cleared above, so it names no releasing object: the block now belongs to the
    // receiver, who frees it with ReleaseStgMedium.
    Medium->tymed = TYMED_HGLOBAL;
    Medium->hGlobal = block;
    return S_OK;
}

HRESULT TSourceDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }

HRESULT TSourceDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* FormatEtcOut)
{
    // A caller may look at the target device even when the call reports that it is not
    // implemented, so it must not be left undefined.
    if (FormatEtcOut)
        FormatEtcOut->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TSourceDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return DV_E_FORMATETC; }

HRESULT TSourceDataObject::EnumFormatEtc(DWORD Direction, IEnumFORMATETC** EnumFormatEtc)
{
    // The enumerator is handed out with a reference already taken for the caller, who has to
    // release it.
    if (!EnumFormatEtc)
        return E_POINTER;
    *EnumFormatEtc = nullptr;
    if (Direction != DATADIR_GET)
        return E_NOTIMPL;
    *EnumFormatEtc = new TSourceEnumFormatEtc(scolidx != -1, memstr != nullptr);
    (*EnumFormatEtc)->AddRef();
    return S_OK;
}

HRESULT TSourceDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TSourceDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TSourceDataObject::EnumDAdvise(IEnumSTATDATA** EnumAdvise)
{
    if (EnumAdvise)
        *EnumAdvise = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// --- format enumerator --------------------------------------------------------------

TSourceEnumFormatEtc::TSourceEnumFormatEtc(bool HasCol, bool HasGridCells, ULONG Index)
    : FIndex(Index), FHasCol(HasCol), FHasGridCells(HasGridCells)
{
}

// Must agree with the list that Next builds: three text formats, listed whether or not there is
// text, and one for each optional kind. A column drag without cells gives 4.
ULONG TSourceEnumFormatEtc::Total() const { return 3 + (FHasCol ? 1 : 0) + (FHasGridCells ? 1 : 0); }

HRESULT TSourceEnumFormatEtc::Next(ULONG Count, FORMATETC* Elements, ULONG* Fetched)
{
    UINT list[5] = {CF_TEXT, CF_UNICODETEXT, rtfFormat, 0, 0};
    ULONG n = 3;
    if (FHasCol)
        list[n++] = gridColumnFormat;
    if (FHasGridCells)
        list[n++] = gridCellsFormat;
    ULONG copied = 0;
    // FIndex carries the position from one call to the next. With 3 formats and FIndex at 2, a
    // request for 2 copies one element and returns S_FALSE.
    if (Elements)
        while (copied < Count && FIndex < n)
            Elements[copied++] = HGlobalFormat(list[FIndex++]);
    if (Fetched)
        *Fetched = copied;
    return copied == Count ? S_OK : S_FALSE;
}

HRESULT TSourceEnumFormatEtc::Skip(ULONG Count)
{
    // Compared as "Count fits in what is left", since FIndex + Count may wrap.
    const ULONG total = Total();
    // Next and Skip keep FIndex at or below the total, so the subtraction cannot wrap. With 3
    // formats and FIndex at 2, skipping 2 finds only 1 left, stops at 3 and returns S_FALSE.
    if (Count <= total - FIndex) {
        FIndex += Count;
        return S_OK;
    }
    FIndex = total;
    return S_FALSE;
}

HRESULT TSourceEnumFormatEtc::Reset()
{
    FIndex = 0;
    return S_OK;
}

HRESULT TSourceEnumFormatEtc::Clone(IEnumFORMATETC** Enum)
{
    // The copy starts at the current position, not at the beginning, and the two advance
    // independently from there.
    if (!Enum)
        return E_POINTER;
    *Enum = new TSourceEnumFormatEtc(FHasCol, FHasGridCells, FIndex);
    (*Enum)->AddRef();
    return S_OK;
}

// --- format reader ------------------------------------------------------------------

TEnumFormats::TEnumFormats(IDataObject* DataObject)
    : FFiles(New<TStringList>())
{
    RegisterDragFormats();
    SetDataObject(DataObject);
}

TEnumFormats::~TEnumFormats() { ReleaseMedium(); }

void TEnumFormats::ReleaseMedium()
{
    if (FHeldMedium.tymed != TYMED_NULL)
        ReleaseStgMedium(&FHeldMedium);
    // Cleared after the release, so that a second call, such as the destructor's, finds nothing to
    // release again.
    FHeldMedium = STGMEDIUM{};
}

void TEnumFormats::SetDataObject(IDataObject* Value)
{
    ReleaseMedium();
    FEnumerator.Release();
    FDataObject = Value;
    // Null is allowed and leaves the reader without an enumerator: Reset and Next then return
    // false, and so does every search for a format.
    if (!Value)
        return;
    // A source may report success and still give no enumerator, so the pointer is checked as well.
    // The drop target catches the exception and refuses the drag.
    if (FAILED(Value->EnumFormatEtc(DATADIR_GET, FEnumerator.ReleaseAndGetAddressOf())) || !FEnumerator) {
        FEnumerator.Release();
        throw EAssertionFailed(L"Cannot get the format enumerator");
    }
    Reset();
}

bool TEnumFormats::Reset()
{
    // Until Next succeeds again there is no current format, and Handle gives nothing.
    FValid = false;
    FCount = 0;
    return FEnumerator && FEnumerator->Reset() == S_OK;
}

bool TEnumFormats::Next()
{
    // Counts the calls since the last Reset, including the one that finds no more formats.
    ++FCount;
    ULONG fetched = 0;
    FFormatEtc = FORMATETC{};
    FValid = FEnumerator && FEnumerator->Next(1, &FFormatEtc, &fetched) == S_OK && fetched == 1;
    // A target device the enumerator allocated is not ours to keep.
    if (FFormatEtc.ptd) {
        CoTaskMemFree(FFormatEtc.ptd);
        FFormatEtc.ptd = nullptr;
    }
    return FValid;
}

bool TEnumFormats::HasFormat(Word ClipFormat)
{
    if (ClipFormat == 0)
        return false;
    // Each search starts from the beginning, so formats can be asked for in any order. On a match
    // the enumeration stops there, leaving that format current for Handle; this is why the readers
    // call HasFormat right before fetching.
    Reset();
    while (Next())
        if (FFormatEtc.cfFormat == ClipFormat)
            return true;
    return false;
}

HANDLE TEnumFormats::Handle(DWORD Tymed)
{
    // Only one medium is held at a time: a handle returned earlier is no longer valid after this
    // call.
    ReleaseMedium();
    if (!FValid || !(FFormatEtc.tymed & Tymed) || !FDataObject)
        return nullptr;
    FORMATETC request = FFormatEtc;
    // Narrowed to the media both sides know, since a data object may refuse a request naming
    // others, as QueryGetData above does.
    request.tymed = Tymed & FFormatEtc.tymed;
    STGMEDIUM medium{};
    if (FDataObject->GetData(&request, &medium) != S_OK)
        return nullptr;
    // Kept before its kind is checked, so that a medium of the wrong kind is still released later.
    FHeldMedium = medium;
    if (!(medium.tymed & Tymed))
        return nullptr;
    return medium.hGlobal;
}

int TEnumFormats::ReadFormatInteger(Word Format)
{
    if (!HasFormat(Format))
        return -1;
    TBlockView view(GlobalHandle());
    // A missing format, a block that is too short and a stored -1 all give -1, the same value that
    // means no column when dragging.
    const int result = view.Has(0, 4) ? view.At<int32_t>(0) : -1;
    return result;
}

TOwned<TMemoryStream> TEnumFormats::ReadFormatStream(Word Format)
{
    if (!HasFormat(Format))
        return nullptr;
    TBlockView view(GlobalHandle());
    if (!view.Has(0, 8))
        return nullptr;
    // The stored size comes from another program and is checked against the block before anything
    // is copied: a size of 100 needs 108 bytes. A size of 0 is valid and gives an empty stream,
    // not null.
    const uint32_t size = view.At<uint32_t>(0);
    if (!view.Has(8, size))
        return nullptr;
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    if (size)
        stream->Write(view.Data() + 8, static_cast<int>(size));
    // Writing left the position at the end; the receiver reads from the start.
    stream->SetPosition(0);
    return stream;
}

String TEnumFormats::ReadFormatWideText(Word Format)
{
    if (!HasFormat(Format))
        return String();
    TBlockView view(GlobalHandle());
    const ptrdiff_t length = view.TerminatedLength<wchar_t>(0);
    return length < 0 ? String() : WideRun(view, 0, length);
}

String TEnumFormats::ReadFormatAnsiText(Word Format)
{
    if (!HasFormat(Format))
        return String();
    TBlockView view(GlobalHandle());
    const ptrdiff_t length = view.TerminatedLength<char>(0);
    return length < 0 ? String() : AnsiRun(view, 0, length);
}

bool TEnumFormats::ReadFileList()
{
    // Cleared first, so a failed read leaves an empty list and not the names of an earlier drop.
    // The file format must be current, as it is after HasFile.
    FFiles->Clear();
    TBlockView view(GlobalHandle());
    if (!view.Has(0, sizeof(DROPFILES)))
        return false;
    const auto header = view.At<DROPFILES>(0);
    const bool wide = header.fWide != 0;
    const size_t charSize = wide ? sizeof(wchar_t) : sizeof(char);
    size_t at = header.pFiles & ~DWORD(1);
    // The names must start behind the header and inside the block.
    if (at < sizeof(DROPFILES) || at >= view.Size())
        return false;
    std::vector<String> names;
    // An empty name ends the list, as does the end of the block. The names are collected apart
    // from FFiles, which is filled only once the whole list has been read.
    while (view.Has(at, charSize)) {
        const ptrdiff_t length = wide ? view.TerminatedLength<wchar_t>(at) : view.TerminatedLength<char>(at);
        if (length < 0)
            return false;  // a name runs past the block: nothing of it is trusted
        if (length == 0)
            break;
        names.push_back(wide ? WideRun(view, at, length) : AnsiRun(view, at, length));
        // Steps over the name and its zero in bytes: a wide name of 5 characters advances 12
        // bytes, a narrow one 6.
        at += (length + 1) * charSize;
    }
    for (const String& name : names)
        FFiles->Add(name);
    return FFiles->Count() > 0;
}

bool TEnumFormats::HasText() { return HasFormat(CF_UNICODETEXT); }
bool TEnumFormats::HasRTF() { return HasFormat(static_cast<Word>(rtfFormat)); }
bool TEnumFormats::HasCol() { return HasFormat(static_cast<Word>(gridColumnFormat)); }
bool TEnumFormats::HasFile() { return HasFormat(CF_HDROP); }
bool TEnumFormats::HasURL() { return HasFormat(static_cast<Word>(urlFormat)); }
bool TEnumFormats::HasGridCells() { return HasFormat(static_cast<Word>(gridCellsFormat)); }
String TEnumFormats::Text() { return ReadFormatWideText(CF_UNICODETEXT); }
String TEnumFormats::RTF() { return ReadFormatAnsiText(static_cast<Word>(rtfFormat)); }
int TEnumFormats::Col() { return ReadFormatInteger(static_cast<Word>(gridColumnFormat)); }
TOwned<TMemoryStream> TEnumFormats::Stream() { return ReadFormatStream(static_cast<Word>(gridCellsFormat)); }

// --- drop target --------------------------------------------------------------------

TASGDropTarget::TASGDropTarget() = default;

// Nothing may leave a method OLE called: a failure there refuses the drag.
HRESULT TASGDropTarget::DragEnter(IDataObject* DataObj, DWORD KeyState, POINTL, DWORD* Effect)
{
    // Reset before anything can fail. The verdict reached here holds for the whole drag: DragOver
    // and Drop rely on FOk and do not examine the formats again to decide.
    FOk = false;
    FDropFormats = TDropFormats();
    try {
        TEnumFormats formats(DataObj);
        TDropFormats offered;
        if (formats.HasText())
            offered << dfText;
        if (formats.HasFile())
            offered << dfFile;
        if (formats.HasCol())
            offered << dfCol;
        if (formats.HasRTF())
            offered << dfRTF;
        if (formats.HasURL())
            offered << dfURL;
        if (formats.HasGridCells())
            offered << dfGridCells;
        FDropFormats = offered;
        // RTF has no accept flag of its own and goes with text, while grid cells are accepted
        // whatever the flags say.
        FOk = (offered.Contains(dfText) && FAcceptText) || (offered.Contains(dfFile) && FAcceptFiles)
              || (offered.Contains(dfRTF) && rtfDropEnabled && FAcceptText)
              || (offered.Contains(dfCol) && FAcceptCols) || (offered.Contains(dfURL) && FAcceptURLs)
              || offered.Contains(dfGridCells);
    } catch (...) {
        FOk = false;
        FDropFormats = TDropFormats();
    }
    // On entry Effect holds the effects the source allows, on return the chosen one. A refusal is
    // told through it, since the method returns S_OK either way.
    if (Effect)
        *Effect = FOk ? DropEffectFromKeys(MouseKeysToShiftState(KeyState), *Effect) : DROPEFFECT_NONE;
    try {
        DragMouseEnter();
    } catch (...) {
    }
    return S_OK;
}

HRESULT TASGDropTarget::DragOver(DWORD KeyState, POINTL Pt, DWORD* Effect)
{
    DWORD effect = Effect ? *Effect : DROPEFFECT_NONE;
    effect = FOk ? DropEffectFromKeys(MouseKeysToShiftState(KeyState), effect) : DROPEFFECT_NONE;
    bool allow = effect != DROPEFFECT_NONE;
    try {
        DragMouseMove(POINT{Pt.x, Pt.y}, allow, FDropFormats);
    } catch (...) {
        // A handler that throws refuses only this position: FOk is untouched, so the next move is
        // judged anew.
        allow = false;
    }
    if (!allow)
        effect = DROPEFFECT_NONE;
    if (Effect)
        *Effect = effect;
    return S_OK;
}

HRESULT TASGDropTarget::DragLeave()
{
    try {
        DragMouseLeave();
    } catch (...) {
    }
    return S_OK;
}

HRESULT TASGDropTarget::Drop(IDataObject* DataObj, DWORD KeyState, POINTL Pt, DWORD* Effect)
{
    DWORD effect = Effect ? *Effect : DROPEFFECT_NONE;
    if (!FOk) {
        if (Effect)
            *Effect = DROPEFFECT_NONE;
        return S_OK;
    }
    const POINT pt{Pt.x, Pt.y};
    try {
        TEnumFormats formats(DataObj);
        // Asked first because the enumerator of a column drag lists the text formats as well; a
        // column therefore excludes all the other kinds.
        if (formats.HasCol()) {
            const int col = formats.Col();
            if (col != -1)
                DropCol(pt, col);
        } else {
            // Of cells, RTF and text only the richest one offered is taken, so the same content is
            // not inserted twice. The choice goes by what is offered: cells that turn out
            // unreadable do not fall back to text.
            if (formats.HasGridCells()) {
                if (TOwned<TMemoryStream> stream = formats.Stream())
                    DropStream(pt, stream.get());
            } else if (rtfDropEnabled && formats.HasRTF()) {
                const String rtf = formats.RTF();
                if (!rtf.empty())
                    DropRTF(pt, rtf);
            } else if (formats.HasText()) {
                const String text = formats.Text();
                if (!text.empty())
                    DropText(pt, text);
            }
            if (formats.HasFile() && formats.ReadFileList())
                DropFiles(pt, formats.Files());
            if (formats.HasURL()) {
                const String url = formats.Text();
                if (!url.empty())
                    DropURL(pt, url);
            }
        }
        // Until here the variable still holds the allowed effects, from which the keys held at the
        // drop pick one.
        effect = DropEffectFromKeys(MouseKeysToShiftState(KeyState), effect);
    } catch (...) {
        // Reporting no effect keeps the source from taking a failed drop for a completed move.
        effect = DROPEFFECT_NONE;
    }
    if (Effect)
        *Effect = effect;
    return S_OK;
}

// --- drop source --------------------------------------------------------------------

HRESULT TASGDropSource::QueryContinueDrag(BOOL EscapePressed, DWORD KeyState)
{
    HRESULT result = S_OK;
    try {
        if (EscapePressed) {
            result = DRAGDROP_S_CANCEL;
            DragStopped();
        } else if (!(KeyState & MK_LBUTTON)) {
            result = DRAGDROP_S_DROP;
            DragStopped();
        }
        // Runs on every call, also after DragStopped when the drag has just ended.
        QueryDrag();
    } catch (...) {
        // An exception cancels a drag that was still going on, but a drop or cancel already
        // decided stands.
        if (result == S_OK)
            result = DRAGDROP_S_CANCEL;
    }
    return result;
}

HRESULT TASGDropSource::GiveFeedback(DWORD Effect)
{
    // Remembers the latest feedback, which RunDrag reads once the modal loop is over.
    FNoAccept = Effect == DROPEFFECT_NONE;
    try {
        CurrentEffect(static_cast<int>(Effect));
    } catch (...) {
    }
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// --- modal drags --------------------------------------------------------------------

namespace {

HRESULT RunDrag(IDataObject* Data, TASGDropSource* Source, int OkEffects, int& Effect)
{
    // These pointers hold the newly made data object and the source until the function returns, so
    // the source can still be asked after the drag.
    TComPtr<IDataObject> data(Data);
    TComPtr<IDropSource> source(Source);
    DWORD effect = static_cast<DWORD>(Effect);
    HRESULT result = S_OK;
    {
        const TForeignPostWatch watch;
        result = DoDragDrop(data.Get(), source.Get(), static_cast<DWORD>(OkEffects), &effect);
    }
    Effect = static_cast<int>(effect);
    // When the last feedback was that nothing accepts the drag, it is reported as cancelled, even
    // if releasing the button made DoDragDrop return a drop.
    if (Source && Source->NoAccept())
        return DRAGDROP_S_CANCEL;
    return result;
}

} // namespace

HRESULT RunTextDragDrop(TASGDropSource* Source, const String& Text, const String& RTF, TMemoryStream* Stream,
                        int OkEffects, int& Effect)
{
    // The column index -1 keeps the column format out of the offer.
    return RunDrag(new TSourceDataObject(Text, Stream, -1, RTF), Source, OkEffects, Effect);
}

HRESULT RunColumnDragDrop(TASGDropSource* Source, int Column, int OkEffects, int& Effect)
{
    // With empty text and no stream, QueryGetData grants the column format alone.
    return RunDrag(new TSourceDataObject(String(), nullptr, Column, String()), Source, OkEffects, Effect);
}
