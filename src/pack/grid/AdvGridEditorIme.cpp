// The text editor's input method: the mode and the input method chosen for
// it hold while it has the focus, and what the user had comes back after.
#include "AdvGridEditing.h"

#include "UniqueHandle.h"
#include <algorithm>
#include <imm.h>
#include <vector>

namespace {

// The conversion mode of each mode that sets one.
DWORD ConversionOf(TImeMode Mode)
{
    switch (Mode) {
    case imSAlpha: return IME_CMODE_ALPHANUMERIC;
    case imAlpha: return IME_CMODE_ALPHANUMERIC | IME_CMODE_FULLSHAPE;
    case imHira: return IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
    case imSKata: return IME_CMODE_NATIVE | IME_CMODE_KATAKANA;
    case imKata: return IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE;
    case imChinese: return IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
    case imSHanguel: return IME_CMODE_NATIVE;
    case imHanguel: return IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
    default: return IME_CMODE_ALPHANUMERIC;
    }
}

// The installed input method whose description is Name, or null.
HKL InstalledIme(const String& Name)
{
    const int count = GetKeyboardLayoutList(0, nullptr);
    std::vector<HKL> layouts(static_cast<size_t>(std::max(count, 0)));
    if (count <= 0 || GetKeyboardLayoutList(count, layouts.data()) != count)
        return nullptr;
    for (HKL layout : layouts) {
        if (!ImmIsIME(layout))
            continue;
        wchar_t description[256]{};
        const UINT length = ImmGetDescriptionW(layout, description, 255);
        if (length > 0 && Name == String(description, length))
            return layout;
    }
    return nullptr;
}

} // namespace

void TAdvInplaceEdit::SetIme()
{
    if (!HandleAllocated())
        return;
    const HWND wnd = GetHandle();
    if (!FImeName.empty()) {
        if (HKL ime = InstalledIme(FImeName)) {
            const HKL current = GetKeyboardLayout(0);
            if (ime != current && ActivateKeyboardLayout(ime, 0))
                FSavedLayout = current;
        }
    }
    switch (FImeMode) {
    case imDontCare:
        return;
    case imDisable:
        ImmAssociateContextEx(wnd, nullptr, 0);
        return;
    default:
        break;
    }
    // A window without a context (a disabled mode before) gets the default back first.
    ImmAssociateContextEx(wnd, nullptr, IACE_DEFAULT);
    const TImeContext context(wnd);
    if (!context.Get())
        return;
    if (FImeMode == imClose) {
        ImmSetOpenStatus(context.Get(), FALSE);
        return;
    }
    ImmSetOpenStatus(context.Get(), TRUE);
    if (FImeMode == imOpen)
        return;
    DWORD conversion = 0, sentence = 0;
    ImmGetConversionStatus(context.Get(), &conversion, &sentence);
    ImmSetConversionStatus(context.Get(), ConversionOf(FImeMode), sentence);
}

void TAdvInplaceEdit::ResetIme()
{
    if (!HandleAllocated())
        return;
    if (FSavedLayout) {
        ActivateKeyboardLayout(FSavedLayout, 0);
        FSavedLayout = nullptr;
    }
    // The window takes the default context again, the one its next owner of
    // the focus expects.
    if (FImeMode == imDisable)
        ImmAssociateContextEx(GetHandle(), nullptr, IACE_DEFAULT);
}
