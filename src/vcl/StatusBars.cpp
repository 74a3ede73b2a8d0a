/*
 * Keeps a list of panels and a simple text on the control's side and replays them into the
 * platform's status bar window. Setters and AddPanel store their value first and then call
 * UpdatePanels, which does nothing without a window; CreateWnd calls it again for each new one.
 * Owner-drawn panels come back as CN_DRAWITEM in Dispatch, which hands them to OnDrawPanel.
 */
#include "StatusBars.h"

#include <commctrl.h>

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner)
{
    canvas_.reset(New<TControlCanvas>());
    canvas_->SetControl(this);
    SetAlign(alBottom);
    SetBounds(0, 0, 200, 19);
}

TStatusBar::~TStatusBar() = default;

TStatusPanel* TStatusBar::AddPanel(const String& Text, int Width, TStatusPanelStyle Style, TAlignment Alignment)
{
    auto* panel = New<TStatusPanel>();
    panel->Text = Text;
    panel->Width = Width;
    panel->Style = Style;
    panel->Alignment = Alignment;
    // Taken before the panel is appended, so it equals its position: the first gets 0.
    panel->Index = PanelCount();
    panels_.emplace_back(panel);
    UpdatePanels();
    return panel;
}

TStatusPanel* TStatusBar::Panel(int Index) const
{
    return Index >= 0 && Index < PanelCount() ? panels_[static_cast<size_t>(Index)].get() : nullptr;
}

void TStatusBar::CreateParams(TCreateParams& Params)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, STATUSCLASSNAMEW);
    // The bar would otherwise place and size itself along its parent's bottom edge, against the
    // bounds set through alBottom.
    Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    if (sizeGrip_)
        Params.Style |= SBARS_SIZEGRIP;
}

void TStatusBar::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdatePanels();
}

void TStatusBar::UpdatePanels()
{
    if (!HandleAllocated())
        return;
    const HWND wnd = GetHandle();
    SendMessageW(wnd, SB_SIMPLE, simplePanel_ ? TRUE : FALSE, 0);
    if (simplePanel_) {
        SendMessageW(wnd, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
        return;
    }
    std::vector<int> rights;
    int right = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        // SB_SETPARTS wants right edges, not widths, and -1 reaches to the window's edge: widths
        // 50, 80, 60 give 50, 130, -1, so the last width has no effect.
        right += panels_[i]->Width;
        rights.push_back(i + 1 == panels_.size() ? -1 : right);
    }
    if (rights.empty())
        rights.push_back(-1);
    // Parts must exist before their texts are set.
    SendMessageW(wnd, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    if (panels_.empty()) {
        SendMessageW(wnd, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(simpleText_.c_str()));
        return;
    }
    for (size_t i = 0; i < panels_.size(); ++i) {
        const TStatusPanel& p = *panels_[i];
        WPARAM part = i;
        if (p.Style == psOwnerDraw)
            part |= SBT_OWNERDRAW;
        // For an owner-drawn part the window keeps this value as item data instead of copying a
        // text.
        SendMessageW(wnd, SB_SETTEXTW, part, p.Style == psOwnerDraw ? reinterpret_cast<LPARAM>(&p)
                                                                    : reinterpret_cast<LPARAM>(p.Text.c_str()));
    }
}

void TStatusBar::SetSimplePanel(bool Value)
{
    simplePanel_ = Value;
    UpdatePanels();
}

void TStatusBar::SetSimpleText(const String& Value)
{
    simpleText_ = Value;
    UpdatePanels();
}

void TStatusBar::SetSizeGrip(bool Value)
{
    if (sizeGrip_ == Value)
        return;
    // The grip is a style read in CreateParams, so an existing window has to be made anew.
    sizeGrip_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TStatusBar::Dispatch(TMessage& Message)
{
    // The bar's own owner-drawn panels: the program draws on the bar's canvas.
    if (Message.Msg == CN_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
        TStatusPanel* panel = item ? Panel(static_cast<int>(item->itemID)) : nullptr;
        if (panel && OnDrawPanel) {
            const TCanvasOnDC onItem(canvas_.get(), item->hDC);
            OnDrawPanel(this, panel, item->rcItem);
        }
        // Answered as handled even when no panel or handler was found.
        Message.Result = 1;
        return;
    }
    TWinControl::Dispatch(Message);
}
