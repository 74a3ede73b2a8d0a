// A tree whose program draws its own items (OnCustomDraw) erases its own
// background too; otherwise the skin's colour is the tree's background.
#include "TacTreeViewWnd.h"
#include <commctrl.h>

// Matches a native tree view's colours to the skin by sending it tree view messages. SetSkinParams
// picks the colours from the section at SkinIndex, or the control's own where FCustomColor or
// FCustomFont is set, and RestoreStdParams sends StdColor and StdFontColor back. acWndProc answers
// the background erase itself and leaves the other messages to the inherited edit handling.
TacMainWnd* MakeTreeViewHandler()
{
    return new TacTreeViewWnd();
}

void TacTreeViewWnd::SetSkinParams()
{
    TacEditWnd::SetSkinParams();
    if (!SkinData || !IsWindow(CtrlHandle))
        return;
    TControl* control = SkinData->FOwnerControl;
    // In DlgMode the system window colours are sent and the skin section is not consulted at all.
    if (DlgMode) {
        SendMessageW(CtrlHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(clWindow)));
        SendMessageW(CtrlHandle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(clWindowText)));
        return;
    }
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager || !manager->IsValidSkinIndex(SkinData->SkinIndex))
        return;
    const TsGeneralData& section = manager->gd[SkinData->SkinIndex];
    // State 1 is used only if the section has a second state; a hot control with States 1 reads
    // Props[0], because Props[1] need not exist.
    const int state = SkinData->GetHotState() != 0 && section.States > 1 ? 1 : 0;
    const TColor colour = SkinData->FCustomColor && control ? control->GetColor() : section.Props[state].Color;
    const TColor fontColour =
        SkinData->FCustomFont && control ? control->GetFont()->GetColor() : section.Props[state].FontColor.Color;
    if (control && control->GetFont()->GetColor() != fontColour)
        control->GetFont()->SetColor(fontColour);
    // A tree still on its default colour answers -1, which equals no RGB value, so the first call
    // writes; later calls with the same colour send nothing.
    if (static_cast<COLORREF>(SendMessageW(CtrlHandle, TVM_GETBKCOLOR, 0, 0)) != ColorToRGB(colour))
        SendMessageW(CtrlHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(colour)));
    if (static_cast<COLORREF>(SendMessageW(CtrlHandle, TVM_GETTEXTCOLOR, 0, 0)) != ColorToRGB(fontColour))
        SendMessageW(CtrlHandle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(fontColour)));
}

void TacTreeViewWnd::RestoreStdParams()
{
    TacEditWnd::RestoreStdParams();
    if (IsWindow(CtrlHandle) && IsWindowVisible(CtrlHandle)) {
        SendMessageW(CtrlHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(StdColor)));
        SendMessageW(CtrlHandle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(StdFontColor)));
    }
}

void TacTreeViewWnd::acWndProc(TMessage& Message)
{
    if (Message.Msg == WM_ERASEBKGND && !SkipBG && !Destroyed && SkinData) {
        auto* tree = dynamic_cast<TTreeView*>(SkinData->FOwnerControl);
        if ((tree && tree->OnCustomDraw) || !SkinData->Skinned()) {
            Prev(Message);
            return;
        }
        // Outside an update the erase is swallowed here: nothing is filled, and neither Prev nor
        // the inherited handler sees it.
        if (!SkinData->GetUpdating())
            return;
        TsSkinManager* manager = SkinData->GetSkinManager();
        const TsGeneralData& section = manager->gd[SkinData->SkinIndex];
        const bool hot = section.States > 1 && (SkinData->FFocused || (SkinData->FMouseAbove && HasHotLook(SkinData, true)));
        TColor colour = DlgMode ? clWindow
                        : SkinData->FCustomColor && tree ? tree->GetColor()
                                                         : section.Props[hot ? 1 : 0].Color;
        const TGivenOrWindowDC target(reinterpret_cast<HDC>(Message.WParam), CtrlHandle);
        RECT r{};
        GetClientRect(CtrlHandle, &r);
        TBrushHandle fill(CreateSolidBrush(ColorToRGB(colour)));
        FillRect(target.Get(), &r, fill.Get());
        // A nonzero result tells Windows the background is done, so the next BeginPaint does not
        // ask for another erase.
        Message.Result = 1;
        return;
    }
    TacEditWnd::acWndProc(Message);
    // Runs after the inherited handling, so a capture the tree still holds at button up is given
    // back.
    if (Message.Msg == WM_LBUTTONUP && GetCapture() == CtrlHandle)
        ReleaseCapture();
}
