// The rich edit: the platform's control, with RTF streamed through
// EM_STREAMIN and EM_STREAMOUT.
#include "ComCtrls.h"
#include "UniqueHandle.h"
#include <richedit.h>
#include <algorithm>
#include <cstring>

namespace {

// The control's library stays loaded for the life of the process once a
// rich edit was made.
void LoadRichEditLibrary()
{
    // A static local, so the first rich edit loads the library and later ones reuse it. Loading
    // registers the window class that CreateParams names, hence the call from the constructor.
    static const TModuleHandle library(LoadLibraryW(L"riched20.dll"));
    (void)library;
}

// Travels through the stream's cookie: loading uses In and Position, saving uses Out.
struct TStreamState {
    const AnsiString* In = nullptr;
    std::size_t Position = 0;
    AnsiString Out;
};

// The control calls this until it gets zero bytes. With 10000 bytes and 4096 wanted each time, it
// gives 4096, 4096, 1808 and then 0.
DWORD CALLBACK ReadIn(DWORD_PTR Cookie, LPBYTE Buffer, LONG Wanted, LONG* Given)
{
    auto* state = reinterpret_cast<TStreamState*>(Cookie);
    const std::size_t left = state->In->size() - state->Position;
    const std::size_t n = std::min(left, static_cast<std::size_t>(Wanted));
    std::memcpy(Buffer, state->In->data() + state->Position, n);
    state->Position += n;
    *Given = static_cast<LONG>(n);
    // Zero reports no error; another value would break off the transfer.
    return 0;
}

DWORD CALLBACK WriteOut(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Taken)
{
    auto* state = reinterpret_cast<TStreamState*>(Cookie);
    state->Out.append(reinterpret_cast<const char*>(Buffer), static_cast<std::size_t>(Count));
    *Taken = Count;
    return 0;
}

} // namespace

TRichEdit::TRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) { LoadRichEditLibrary(); }

void TRichEdit::CreateParams(TCreateParams& Params)
{
    TCustomMemo::CreateParams(Params);
    CreateSubClass(Params, RICHEDIT_CLASSW);
}

void TRichEdit::CreateWnd()
{
    TCustomMemo::CreateWnd();
    // The control reports selection changes only when asked to.
    SendMessageW(GetHandle(), EM_SETEVENTMASK, 0, SendMessageW(GetHandle(), EM_GETEVENTMASK, 0, 0) | ENM_SELCHANGE);
    if (!keptRtf_.empty()) {
        // Taken out of the field first, so the text is restored once and a later window does not
        // load it again.
        const AnsiString kept = std::move(keptRtf_);
        keptRtf_.clear();
        LoadRTF(kept);
    }
}

void TRichEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY && reinterpret_cast<NMHDR*>(Message.LParam)->code == EN_SELCHANGE) {
        if (OnSelectionChange)
            OnSelectionChange(this);
        return;
    }
    TCustomMemo::Dispatch(Message);
}

void TRichEdit::DestroyWnd()
{
    // Checked first, since SaveRTF calls GetHandle, which would make a window just to destroy it.
    // It has to run while the old window still holds the content.
    if (HandleAllocated())
        keptRtf_ = SaveRTF();
    TCustomMemo::DestroyWnd();
}

void TRichEdit::LoadRTF(const AnsiString& Rtf)
{
    TStreamState state;
    state.In = &Rtf;
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&state);
    stream.pfnCallback = ReadIn;
    // The opening characters decide; text without them is streamed as plain characters.
    const WPARAM format = Rtf.starts_with("{\\rtf") ? SF_RTF : SF_TEXT;
    // SendMessageW returns after the last callback, so state and stream can live on the stack.
    SendMessageW(GetHandle(), EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
}

AnsiString TRichEdit::SaveRTF()
{
    TStreamState state;
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&state);
    stream.pfnCallback = WriteOut;
    SendMessageW(GetHandle(), EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    return state.Out;
}
