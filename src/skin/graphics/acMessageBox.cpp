/*
 * Shows the Windows message box with the class library's dialog types and button sets. The short
 * helpers all end in MessageBoxCore, which turns type and buttons into a style, disables the
 * thread's other windows, runs the box and then restores windows and activation. The wanted
 * position travels in two globals that are set just for that time.
 */
#include "acMessageBox.h"
#include "Forms.h"
#include <vector>

int MessageBoxX = -1;
int MessageBoxY = -1;

namespace {

struct TBoxKind {
    const wchar_t* Caption;
    UINT Icon;
};

// Indexed by the TMsgDlgType value, so the rows must keep that order, with mtCustom last.
constexpr TBoxKind BoxKinds[] = {
    {L"Warning", MB_ICONWARNING},
    {L"Error", MB_ICONERROR},
    {L"Information", MB_ICONINFORMATION},
    {L"Confirm", MB_ICONQUESTION},
    {L"", 0},
};

const TBoxKind& BoxKind(TMsgDlgType DlgType)
{
    // A value outside the enumeration is treated as mtCustom: no caption and no icon.
    return BoxKinds[DlgType >= mtWarning && DlgType <= mtCustom ? DlgType : mtCustom];
}

// The box's Help button; a C++ exception must not unwind through the box.
void CALLBACK MessageBoxHelp(LPHELPINFO Info)
{
    // This is the HelpContext given to MessageBoxCore, brought back by Windows; zero means there
    // is no topic to open.
    const auto context = static_cast<int>(Info ? Info->dwContextId : 0);
    if (context == 0 || !Application)
        return;
    try {
        Application->HelpContext(context);
    } catch (...) {
    }
}

HWND ActiveFormHandle()
{
    TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
    // A form without a window is not asked for its handle; the box then has no owner.
    return form && form->HandleAllocated() ? form->Handle() : nullptr;
}

} // namespace

String DefaultMessageCaption(TMsgDlgType DlgType)
{
    return BoxKind(DlgType).Caption;
}

UINT MessageBoxStyle(TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    UINT style = BoxKind(DlgType).Icon;
    // The first match wins and buttons outside its group are dropped: {mbYes, mbNo, mbCancel}
    // gives MB_YESNOCANCEL, but {mbOK, mbYes} gives MB_OK alone. An empty set still gets an OK
    // button.
    if (Buttons.Contains(mbOK))
        style |= Buttons.Contains(mbCancel) ? MB_OKCANCEL : MB_OK;
    else if (Buttons.Contains(mbAbort) || Buttons.Contains(mbIgnore))
        style |= MB_ABORTRETRYIGNORE;
    else if (Buttons.Contains(mbYes) || Buttons.Contains(mbNo))
        style |= Buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (Buttons.Contains(mbRetry))
        style |= MB_RETRYCANCEL;
    else
        style |= MB_OK;
    if (Buttons.Contains(mbHelp))
        style |= MB_HELP;
    return style;
}

int MessageBoxCore(const String& Caption, const String& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                   int HelpContext, int X, int Y)
{
    // Kept in a local because params holds only a pointer to its text, which must last until the
    // box closes.
    String caption = Caption.empty() ? DefaultMessageCaption(DlgType) : Caption;
    MSGBOXPARAMSW params{};
    params.cbSize = sizeof(params);
    params.hwndOwner = ActiveFormHandle();
    params.lpszText = Text.c_str();
    params.lpszCaption = caption.c_str();
    params.dwStyle = MessageBoxStyle(DlgType, Buttons);
    params.dwContextHelpId = static_cast<DWORD_PTR>(HelpContext);
    params.lpfnMsgBoxCallback = MessageBoxHelp;

    MessageBoxX = X;
    MessageBoxY = Y;
    if (Application)
        Application->ModalStarted();
    // Noted before the windows are disabled, since disabling can change which one is active.
    HWND active = GetActiveWindow();
    // The other windows of this thread are disabled while the box shows, as
    // a modal form would leave them.
    const std::vector<HWND> disabled = DisableTaskWindows();
    int result = MessageBoxIndirectW(&params);
    // Must come before the activation below, so that the window is enabled again when it becomes
    // active.
    EnableTaskWindows(disabled);
    SetFocus(nullptr);
    // The window may have been destroyed while the box was running its message loop.
    if (active && IsWindow(active))
        SetActiveWindow(active);
    if (Application)
        Application->ModalFinished();
    MessageBoxX = -1;
    MessageBoxY = -1;
    return result;
}

int ShowMessageBox(const String& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpContext)
{
    return MessageBoxCore(String(), Text, DlgType, Buttons, HelpContext, -1, -1);
}

void ShowWarningMessage(const String& Text)
{
    ShowMessageBox(Text, mtWarning, {mbOK}, 0);
}

void ShowErrorMessage(const String& Text)
{
    ShowMessageBox(Text, mtError, {mbOK}, 0);
}

void ShowAlert(const String& Text)
{
    ShowWarningMessage(Text);
}
