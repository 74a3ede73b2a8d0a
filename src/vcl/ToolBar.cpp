#include "ToolBar.h"

#include <algorithm>
#include <commctrl.h>

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {}

TToolButton::~TToolButton()
{
    if (toolBar_)
        toolBar_->RemoveButton(this);
}

void TToolButton::SetParent(TWinControl* AParent)
{
    if (toolBar_)
        toolBar_->RemoveButton(this);
    TGraphicControl::SetParent(AParent);
    toolBar_ = dynamic_cast<TToolBar*>(AParent);
    if (toolBar_)
        toolBar_->InsertButton(this);
}

int TToolButton::GetIndex() const
{
    if (!toolBar_)
        return -1;
    for (int i = 0; i < toolBar_->ButtonCount(); ++i)
        if (toolBar_->Buttons(i) == this)
            return i;
    return -1;
}

void TToolButton::SetStyle(TToolButtonStyle Value)
{
    style_ = Value;
    if (toolBar_)
        toolBar_->UpdateButtons();
}

void TToolButton::SetImageIndex(int Value)
{
    imageIndex_ = Value;
    if (toolBar_)
        toolBar_->UpdateButtons();
}

// ---------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 150, 29);
}

TToolBar::~TToolBar()
{
    // Buttons that outlive the bar must not call back into it.
    for (TToolButton* b : buttons_)
        b->toolBar_ = nullptr;
}

void TToolBar::CreateParams(TCreateParams& Params)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, TOOLBARCLASSNAMEW);
    Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | TBSTYLE_FLAT | (list_ ? TBSTYLE_LIST : 0);
}

void TToolBar::CreateWnd()
{
    TWinControl::CreateWnd();
    SendMessageW(GetHandle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    UpdateButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    bool changed = false;
    for (TCustomImageList** field : {&images_, &hotImages_, &disabledImages_})
        if (*field == AComponent) {
            *field = nullptr;
            changed = true;
        }
    if (changed && !ComponentState().Contains(csDestroying))
        UpdateButtons();
}

void TToolBar::InsertButton(TToolButton* Button)
{
    if (std::find(buttons_.begin(), buttons_.end(), Button) == buttons_.end())
        buttons_.push_back(Button);
    UpdateButtons();
}

void TToolBar::RemoveButton(TToolButton* Button)
{
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), Button), buttons_.end());
    if (!ComponentState().Contains(csDestroying))
        UpdateButtons();
}

void TToolBar::AssignList(TCustomImageList*& Field, TCustomImageList* Value)
{
    if (Field == Value)
        return;
    if (Field)
        Field->RemoveFreeNotification(this);
    Field = Value;
    if (Field)
        Field->FreeNotification(this);
    UpdateButtons();
}

void TToolBar::SetImages(TCustomImageList* Value)
{
    AssignList(images_, Value);
}

void TToolBar::SetHotImages(TCustomImageList* Value)
{
    AssignList(hotImages_, Value);
}

void TToolBar::SetDisabledImages(TCustomImageList* Value)
{
    AssignList(disabledImages_, Value);
}

void TToolBar::SetButtonWidth(int Value)
{
    buttonWidth_ = Value;
    UpdateButtons();
}

void TToolBar::SetButtonHeight(int Value)
{
    buttonHeight_ = Value;
    UpdateButtons();
}

void TToolBar::SetList(bool Value)
{
    if (list_ == Value)
        return;
    list_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TToolBar::SetShowCaptions(bool Value)
{
    showCaptions_ = Value;
    UpdateButtons();
}

void TToolBar::UpdateButtons()
{
    if (!HandleAllocated())
        return;
    const HWND wnd = GetHandle();
    while (SendMessageW(wnd, TB_BUTTONCOUNT, 0, 0) > 0)
        SendMessageW(wnd, TB_DELETEBUTTON, 0, 0);
    auto handleOf = [](TCustomImageList* l) { return l ? reinterpret_cast<LPARAM>(l->GetHandle()) : 0; };
    SendMessageW(wnd, TB_SETIMAGELIST, 0, handleOf(images_));
    SendMessageW(wnd, TB_SETHOTIMAGELIST, 0, handleOf(hotImages_));
    SendMessageW(wnd, TB_SETDISABLEDIMAGELIST, 0, handleOf(disabledImages_));
    if (images_)
        SendMessageW(wnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(images_->GetWidth(), images_->GetHeight()));
    std::vector<String> captions;
    captions.reserve(buttons_.size());
    std::vector<TBBUTTON> native;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        TToolButton* b = buttons_[i];
        captions.push_back(showCaptions_ ? b->GetCaption() : String());
        TBBUTTON n{};
        n.iBitmap = b->GetImageIndex() >= 0 ? b->GetImageIndex() : I_IMAGENONE;
        n.idCommand = static_cast<int>(i);
        n.fsState = TBSTATE_ENABLED;
        switch (b->GetStyle()) {
        case tbsCheck: n.fsStyle = BTNS_CHECK; break;
        case tbsDropDown: n.fsStyle = BTNS_DROPDOWN; break;
        case tbsSeparator:
        case tbsDivider: n.fsStyle = BTNS_SEP; break;
        default: n.fsStyle = BTNS_BUTTON; break;
        }
        native.push_back(n);
    }
    for (size_t i = 0; i < native.size(); ++i)
        native[i].iString = captions[i].empty() ? -1 : reinterpret_cast<INT_PTR>(captions[i].c_str());
    if (!native.empty())
        SendMessageW(wnd, TB_ADDBUTTONSW, native.size(), reinterpret_cast<LPARAM>(native.data()));
    SendMessageW(wnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
    SendMessageW(wnd, TB_AUTOSIZE, 0, 0);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        RECT r{};
        if (SendMessageW(wnd, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)))
            buttons_[i]->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}
