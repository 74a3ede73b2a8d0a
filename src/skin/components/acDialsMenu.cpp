// The system menu of a skinned dialog: the usual commands as a popup of the
// class library, which the skinned menus paint. The items act on the dialog
// only while its handler is alive and its window exists.
#include "acDials.h"

#include "sConst.h"

namespace acDials {

// The items are built from a table, so adding a command means adding one row. Rows run in menu
// order, and each links a member pointer, caption, handler and component name.
TacSystemMenu::TacSystemMenu(TComponent* AOwner) : TsCustomSysMenu(AOwner)
{
    struct TItemRow {
        TMenuItem* TacSystemMenu::*Field;
        const String* Caption;
        void (TacSystemMenu::*Click)(TObject*);
        const wchar_t* Name;
    };
    // Static, because a row keeps only a pointer to its caption. It stands in when the localized
    // Close caption is empty.
    static const String closeCaption = L"Close";
    const TLocalizedCaptions& captions = LocalizedCaptions();
    const TItemRow rows[] = {
        {&TacSystemMenu::ItemRestore, &captions.Restore, &TacSystemMenu::RestoreClick, L"miRestore"},
        {&TacSystemMenu::ItemMove, &captions.Move, &TacSystemMenu::MoveClick, L"miMove"},
        {&TacSystemMenu::ItemSize, &captions.Size, &TacSystemMenu::SizeClick, L"miSize"},
        {&TacSystemMenu::ItemMinimize, &captions.Minimize, &TacSystemMenu::MinClick, L"miMinimize"},
        {&TacSystemMenu::ItemMaximize, &captions.Maximize, &TacSystemMenu::MaxClick, L"miMaximize"},
        {&TacSystemMenu::ItemClose, captions.Close.empty() ? &closeCaption : &captions.Close,
         &TacSystemMenu::CloseClick, L"miClose"},
    };
    for (const TItemRow& row : rows) {
        TMenuItem* item = New<TMenuItem>(this);
        item->SetCaption(*row.Caption);
        item->SetName(row.Name);
        // The row's member pointer is copied into the closure, since the table is gone once the
        // constructor returns.
        item->OnClick = [this, click = row.Click](TObject* Sender) { (this->*click)(Sender); };
        GetItems()->Add(item);
        this->*row.Field = item;
    }
    TMenuItem* line = New<TMenuItem>(this);
    line->SetCaption(L"-");
    // Placed by the item's position rather than a fixed number: Maximize sits at index 4, so the
    // line goes in at 5, just before Close.
    GetItems()->Insert(GetItems()->IndexOf(ItemMaximize) + 1, line);
    ItemClose->SetShortCut(0x8073);
}

// SendMessageW returns only after the dialog has processed the command, so a caller can read the
// resulting window state straight away.
void TacSystemMenu::SendCommand(WPARAM Command)
{
    // Nothing reaches a dialog that is gone.
    if (FOwner && !FOwner->Destroyed && IsWindow(FOwner->CtrlHandle))
        SendMessageW(FOwner->CtrlHandle, WM_SYSCOMMAND, Command, 0);
}

void TacSystemMenu::RestoreClick(TObject*)
{
    SendCommand(SC_RESTORE);
    // The window state may just have changed, so the items are worked out again.
    UpdateItems();
}

void TacSystemMenu::MoveClick(TObject*)
{
    SendCommand(SC_MOVE);
}

void TacSystemMenu::SizeClick(TObject*)
{
    SendCommand(SC_SIZE);
}

void TacSystemMenu::MinClick(TObject*)
{
    SendCommand(SC_MINIMIZE);
}

void TacSystemMenu::MaxClick(TObject*)
{
    SendCommand(SC_MAXIMIZE);
    UpdateItems();
}

void TacSystemMenu::CloseClick(TObject*)
{
    // Closing may end the dialog before the call returns, so nothing follows it.
    SendCommand(SC_CLOSE);
}

bool TacSystemMenu::VisibleClose()
{
    return FOwner && FOwner->VisibleClose();
}

bool TacSystemMenu::VisibleMax()
{
    return FOwner && FOwner->VisibleMax();
}

bool TacSystemMenu::VisibleMin()
{
    return FOwner && FOwner->VisibleMin();
}

bool TacSystemMenu::EnabledMax()
{
    return FOwner && FOwner->EnabledMax();
}

bool TacSystemMenu::EnabledMin()
{
    return FOwner && FOwner->EnabledMin();
}

bool TacSystemMenu::EnabledRestore()
{
    return FOwner && FOwner->EnabledRestore();
}

// Only a maximized dialog refuses to move; a minimized one still can.
bool TacSystemMenu::EnabledMove()
{
    return FOwner && !IsZoomed(FOwner->CtrlHandle);
}

// Works together with VisibleSize: with acbsSingle the Size item is shown but grayed, while with
// acbsDialog it is hidden altogether.
bool TacSystemMenu::EnabledSize()
{
    return FOwner && FOwner->BorderStyle != acbsSingle && !IsIconic(FOwner->CtrlHandle);
}

bool TacSystemMenu::VisibleSize()
{
    return FOwner && FOwner->BorderStyle != acbsDialog && FOwner->BorderStyle != acbsNone &&
           FOwner->BorderStyle != acbsToolWindow;
}

void TacSystemMenu::UpdateItems()
{
    // The constructor sets ItemClose last, so once it is set the other item pointers are too.
    if (!ItemClose)
        return;
    ItemRestore->SetVisible(FOwner && FOwner->VisibleRestore());
    // Without an owner Move stays visible but is disabled by EnabledMove, while the other commands
    // are hidden.
    ItemMove->SetVisible(true);
    ItemSize->SetVisible(VisibleSize());
    ItemMinimize->SetVisible(VisibleMin());
    ItemMaximize->SetVisible(VisibleMax());
    ItemClose->SetVisible(VisibleClose());
    ItemRestore->SetEnabled(EnabledRestore());
    ItemMove->SetEnabled(EnabledMove());
    ItemSize->SetEnabled(EnabledSize());
    ItemMinimize->SetEnabled(EnabledMin());
    ItemMaximize->SetEnabled(EnabledMax());
    ItemClose->SetEnabled(true);
}

} // namespace acDials
