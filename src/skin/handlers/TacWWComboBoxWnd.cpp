// The list box's skin state lives exactly as long as its handler: a new
// creation notice keeps the list box it already serves, and a state is
// freed only after the handler that uses it has let go.
#include "TacWWComboBoxWnd.h"

// Extends the combo box handling to a list box that is a child of the combo. When a child window
// is created, acWndProc searches the owner's controls and AttachListBox gives the list box its own
// skin data and scroll handler. ReleaseListBox undoes this before another attach and at
// destruction.
TacMainWnd* MakeWWComboBoxHandler()
{
    return new TacWWComboBoxWnd();
}

TacWWComboBoxWnd::~TacWWComboBoxWnd()
{
    ReleaseListBox();
}

void TacWWComboBoxWnd::BeforeDestruction()
{
    ReleaseListBox();
    TacComboBoxWnd::BeforeDestruction();
}

void TacWWComboBoxWnd::ReleaseListBox()
{
    if (ListBoxSW) {
        HWND wnd = ListBoxSW->CtrlHandle;
        // A handler whose window still exists has to be unhooked from it; once the window is gone,
        // only the object is left to free.
        if (IsWindow(wnd))
            UnhookScrollWndHandler(wnd, true, false, ListBoxSW);
        else
            FreeAndNil(ListBoxSW);
    }
    if (ListBoxSkinData) {
        TsScrollWndData* data = ListBoxSkinData;
        ListBoxSkinData = nullptr;
        data->Free();
    }
    ListBox = nullptr;
}

void TacWWComboBoxWnd::AfterCreation()
{
    ListBox = nullptr;
    ListBoxSkinData = nullptr;
    if (SkinData && SkinData->FOwnerControl)
        FShowButton = GetShowButton(SkinData->FOwnerControl);
    TacComboBoxWnd::AfterCreation();
}

bool TacWWComboBoxWnd::GetShowButton(TControl* Owner)
{
    // csSimple has no button; an owner that is not a TComboBox is taken to have one.
    if (auto* combo = dynamic_cast<TComboBox*>(Owner))
        return combo->GetStyle() == csDropDown || combo->GetStyle() == csDropDownList;
    return true;
}

TRect TacWWComboBoxWnd::ButtonRect()
{
    const int w = FShowButton ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    RECT wr{};
    GetWindowRect(CtrlHandle, &wr);
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // With width 200 and a 17 pixel button, left is 181 and right 198; in right-to-left reading
    // the button spans 2 to 19. Without a button the rectangle has no width.
    const int left = (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING) ? 2 : width - w - 2;
    return TRect(left, 2, left + w, height - 2);
}

void TacWWComboBoxWnd::AttachListBox(TCustomListBox* Child)
{
    if (Child == ListBox && ListBoxSkinData && ListBoxSW && !ListBoxSW->Destroyed)
        return;
    ReleaseListBox();
    ListBox = Child;
    ListBoxSkinData = New<TsScrollWndData>(Child, true);
    ListBoxSkinData->FSkinSection = L"EDIT";
    ListBoxSkinData->FOwnerControl = Child;
    ListBoxSkinData->FSkinManager = SkinData->GetSkinManager();
    ListBoxSkinData->Loaded(false);
    UpdateEditWndHandler(ListBoxSkinData, ListBoxSW);
    // The update can leave a handler already marked Destroyed; freeing it sets the pointer to
    // null, so the second call starts afresh.
    if (ListBoxSW && ListBoxSW->Destroyed) {
        FreeAndNil(ListBoxSW);
        UpdateEditWndHandler(ListBoxSkinData, ListBoxSW);
    }
}

void TacWWComboBoxWnd::acWndProc(TMessage& Message)
{
    if (Message.Msg == WM_CTLCOLORLISTBOX && !Destroyed) {
        Prev(Message);
        return;
    }
    ComboWndProc(Message);
    if (Destroyed || !SkinData)
        return;
    if (Message.Msg == WM_PARENTNOTIFY && LOWORD(Message.WParam) == WM_CREATE)
        if (auto* owner = dynamic_cast<TWinControl*>(SkinData->FOwnerControl))
            for (int i = 0; i < owner->ControlCount(); ++i)
                if (auto* child = dynamic_cast<TCustomListBox*>(owner->Controls(i)))
                    AttachListBox(child);
}
