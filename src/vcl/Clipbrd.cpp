// TClipboard over the system clipboard.
#include "Clipbrd.h"
#include "ScopeExit.h"
#include <cstring>

namespace {

// Filled by the first call of Clipboard(), swapped by SetClipboard and freed by Clipbrd_Finalize.
TClipboard* theClipboard = nullptr;

// Another program may hold the clipboard for a moment; try a few times.
constexpr int OpenAttempts = 10;
// Each failed attempt sleeps, the last one too, so Open blocks for at least 10 x 10 = 100 ms
// before it raises its exception.
constexpr DWORD OpenRetryDelayMs = 10;

} // namespace

TClipboard::TClipboard() = default;

// However deep the calls of Open were nested, the system clipboard was opened once, so a single
// CloseClipboard ends it.
TClipboard::~TClipboard()
{
    if (openRefCount_ > 0)
        CloseClipboard();
}

HWND TClipboard::Window()
{
    // The clipboard's owner: a message-only window of our own, so that the
    // data outlives any form.
    if (!window_)
        window_.Reset(CreateWindowExW(0, L"STATIC", L"Clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      HInstance(), nullptr));
    return window_.Get();
}

// Only the outermost call reaches the system. The count rises after success, so an Open that threw
// must not be paired with a Close.
void TClipboard::Open()
{
    if (openRefCount_ == 0) {
        HWND owner = Window();
        bool opened = false;
        DWORD error = 0;
        for (int attempt = 0; attempt < OpenAttempts && !opened; ++attempt) {
            opened = OpenClipboard(owner) != FALSE;
            if (!opened) {
                // Read at once, because a later system call such as Sleep may overwrite the
                // thread's last error.
                error = GetLastError();
                Sleep(OpenRetryDelayMs);
            }
        }
        if (!opened)
            throw EClipboardException(L"Cannot open clipboard: " + SysErrorMessage(error));
        // A new session has emptied nothing yet; Adding relies on this to clear the old content
        // before the first put.
        emptied_ = false;
    }
    ++openRefCount_;
}

// A Close without an Open is ignored, so the count does not fall below zero. The system clipboard
// is released when the outermost pair ends.
void TClipboard::Close()
{
    if (openRefCount_ == 0)
        return;
    if (--openRefCount_ == 0)
        CloseClipboard();
}

void TClipboard::Clear()
{
    // The inner Open works alone or nested. Within an outer session emptied_ stays true
    // afterwards, so later puts join the emptied clipboard and do not empty it again.
    Open();
    EmptyClipboard();
    emptied_ = true;
    Close();
}

// Callers open first. In a session that puts text and then a bitmap, the text empties the
// clipboard and sets emptied_, and the bitmap joins it. EmptyClipboard also makes our window the
// clipboard's owner.
void TClipboard::Adding()
{
    if (openRefCount_ > 0 && !emptied_) {
        EmptyClipboard();
        emptied_ = true;
    }
}

bool TClipboard::HasFormat(Word Format) { return IsClipboardFormatAvailable(Format) != FALSE; }

HANDLE TClipboard::GetAsHandle(Word Format)
{
    Open();
    HANDLE data = GetClipboardData(Format);
    Close();
    return data;
}

void TClipboard::SetAsHandle(Word Format, HANDLE Value)
{
    Open();
    // Set up after Open succeeded, so the count is lowered on a normal return and on a throw, but
    // not when Open itself failed.
    const TScopeExit close([this] { Close(); });
    Adding();
    if (!SetClipboardData(Format, Value))
        throw EClipboardException(L"Cannot put data on the clipboard: " + SysErrorMessage(GetLastError()));
}

void TClipboard::SetBuffer(Word Format, const void* Buffer, int Size)
{
    if (Size < 0 || (!Buffer && Size > 0))
        throw EClipboardException(L"Invalid clipboard buffer");
    // SetClipboardData wants memory allocated as moveable; a fixed block would not do.
    TGlobalMemory memory(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(Size));
    {
        // The lock lives in its own block so that the memory is unlocked before the clipboard
        // receives it.
        TGlobalLock lock(memory.Get());
        if (!lock.Data())
            throw EOutOfResources(L"Out of system resources");
        if (Size > 0)
            std::memcpy(lock.Data(), Buffer, static_cast<size_t>(Size));
    }
    // When this throws, memory still owns the block and frees it; Release comes after success
    // because the system then owns it.
    SetAsHandle(Format, memory.Get());
    memory.Release(); // the clipboard has it now
}

String TClipboard::GetAsText()
{
    Open();
    String text;
    // The platform converts between its text formats, so text that another program put as CF_TEXT
    // can be fetched here as well.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        TGlobalLock lock(data);
        if (const auto* chars = static_cast<const wchar_t*>(lock.Data())) {
            // Stop at the terminator, or at the block's end when it has none.
            size_t max = lock.Size() / sizeof(wchar_t);
            text.assign(chars, std::find(chars, chars + max, L'\0'));
        }
    }
    Close();
    return text;
}

bool TClipboard::TryGetAsText(String& Text)
{
    if (!HasFormat(CF_UNICODETEXT) && !HasFormat(CF_TEXT))
        return false;
    // The clipboard may be taken by another program between the format check and the open; that
    // exception becomes a plain false.
    try {
        Text = GetAsText();
    } catch (const EClipboardException&) {
        return false;
    }
    return true;
}

void TClipboard::SetAsText(const String& Value)
{
    // The terminator is part of the data: "ab" is sent as (2 + 1) * 2 = 6 bytes.
    SetBuffer(CF_UNICODETEXT, Value.c_str(), static_cast<int>((Value.size() + 1) * sizeof(wchar_t)));
}

int TClipboard::GetTextBuf(wchar_t* Buffer, int BufSize)
{
    if (!Buffer || BufSize <= 0)
        return 0;
    String text = GetAsText();
    // One place is kept for the terminator. "abcdef" with BufSize 4 gives min(6, 3) = 3
    // characters, a null at index 3 and the result 3.
    int length = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(BufSize - 1)));
    std::copy(text.begin(), text.begin() + length, Buffer);
    Buffer[length] = L'\0';
    return length;
}

void TClipboard::SetTextBuf(const wchar_t* Buffer) { SetAsText(Buffer ? Buffer : L""); }

std::vector<Word> TClipboard::EnumFormats()
{
    Open();
    std::vector<Word> formats;
    // Zero starts the walk and also ends it; each format found is the key for the next. The
    // clipboard has to be open throughout.
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        formats.push_back(static_cast<Word>(format));
    Close();
    return formats;
}

int TClipboard::GetFormatCount() { return CountClipboardFormats(); }

Word TClipboard::GetFormats(int Index)
{
    // The list is built anew for each call. Another program may change the clipboard between
    // calls, so an index taken from an earlier GetFormatCount can be out of range.
    std::vector<Word> formats = EnumFormats();
    if (Index < 0 || Index >= static_cast<int>(formats.size()))
        throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return formats[static_cast<size_t>(Index)];
}

void TClipboard::Assign(TPersistent* Source)
{
    TGraphic* graphic = dynamic_cast<TGraphic*>(Source);
    if (auto* picture = dynamic_cast<TPicture*>(Source))
        graphic = picture->GetGraphic();
    // When neither the source nor the picture yields a graphic, the base class decides what to do
    // with the source.
    if (!graphic) {
        TPersistent::Assign(Source);
        return;
    }
    Word format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    graphic->SaveToClipboardFormat(format, data, palette);
    // Ours to free until the clipboard takes them.
    TBitmapHandle ownedBitmap(format == CF_BITMAP ? static_cast<HBITMAP>(data) : nullptr);
    // A bitmap handle and a global memory block are freed by different calls, so the format picks
    // one owner for data and the other stays empty.
    TGlobalMemory ownedMemory(format == CF_BITMAP ? nullptr : data);
    TPaletteHandle ownedPalette(palette);
    Open();
    const TScopeExit close([this] { Close(); });
    Adding();
    if (!SetClipboardData(format, data))
        throw EClipboardException(L"Cannot put data on the clipboard: " + SysErrorMessage(GetLastError()));
    // From here the system owns the data; without the release both sides would free it.
    ownedBitmap.Release();
    ownedMemory.Release();
    // The palette is an extra: if it is refused, ownedPalette frees it and the graphic stays on
    // the clipboard without an error.
    if (palette && SetClipboardData(CF_PALETTE, palette))
        ownedPalette.Release();
}

void TClipboard::AssignTo(TPersistent* Dest)
{
    auto* picture = dynamic_cast<TPicture*>(Dest);
    auto* bitmap = dynamic_cast<TBitmap*>(Dest);
    if (!picture && !bitmap) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // The formats come in the order they were put, by custom the most descriptive first, so the
    // loop below takes the first usable one that yields data.
    std::vector<Word> formats = EnumFormats();
    // Stays open while the graphic loads, because the handles belong to the clipboard and may go
    // once it is closed.
    Open();
    const TScopeExit close([this] { Close(); });
    HPALETTE palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    bool loaded = false;
    for (Word format : formats) {
        bool usable = picture ? TPicture::SupportsClipboardFormat(format) : format == CF_DIB || format == CF_BITMAP;
        if (!usable)
            continue;
        if (HANDLE data = GetClipboardData(format)) {
            if (picture)
                picture->LoadFromClipboardFormat(format, data, palette);
            else
                bitmap->LoadFromClipboardFormat(format, data, palette);
            loaded = true;
            break;
        }
    }
    if (!loaded)
        throw EInvalidGraphic(L"Unsupported clipboard format");
}

// ---------------------------------------------------------------------------
TClipboard* Clipboard()
{
    // Also makes a new object after SetClipboard(nullptr) or after the shut-down has cleared the
    // pointer.
    if (!theClipboard)
        theClipboard = New<TClipboard>();
    return theClipboard;
}

TClipboard* SetClipboard(TClipboard* NewClipboard) { return std::exchange(theClipboard, NewClipboard); }

void Clipbrd_Finalize() { FreeAndNil(theClipboard); }
