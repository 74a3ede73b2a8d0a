// The memo editor. FInternalUpdate keeps the edit's change step from copying
// back the first line MemoTextChanged is showing; switching off the stored
// lines' OnChange inside the change step guards the other direction.
#include "AdvMemoDropDown.h"
#include "OwnMessages.h"

#include "ScopeExit.h"
#include "SysUtils.h"

namespace {

// GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the value
// negative.
bool AltDown()
{
    return GetKeyState(VK_MENU) < 0;
}

} // namespace

TAdvMemoDropDown::TAdvMemoDropDown(TComponent* AOwner) : TAdvCustomDropDown(AOwner), FMemoText(New<TStringList>())
{
    FMemoText->OnChange = [this](TObject* Sender) { MemoTextChanged(Sender); };
}

void TAdvMemoDropDown::CreateDropDownForm()
{
    TAdvCustomDropDown::CreateDropDownForm();
    // The memo is made at the first opening and kept for later ones; until then GetMemoText
    // answers with the stored lines.
    if (!FMemo) {
        FMemo = New<TMemo>(this);
        FMemo->SetParent(FDropDownForm);
        FMemo->SetHeight(100);
        FMemo->OnChange = [this](TObject* Sender) { MemoChange(Sender); };
        FMemo->SetBorderStyle(bsNone);
        FMemo->SetWantTabs(true);
        FMemo->SetTabStop(true);
    }
    SetControl(FMemo);
}

void TAdvMemoDropDown::BeforeDropDown()
{
    TAdvCustomDropDown::BeforeDropDown();
    FDropDownForm->SetCancelOnDeActivate(false);
    if (!FMemo)
        return;
    if (FEditorEnabled)
        FMemo->SetText(FMemoText->GetText());
    // The setters for the popup menu and scroll bars just store their value, so both reach the
    // memo here, at the next opening.
    FMemo->SetPopupMenu(FMemoPopup);
    FMemo->SetMaxLength(GetMaxLength());
    FMemo->SetScrollBars(FMemoScrollBars);
    FMemo->SetReadOnly(FMemoReadOnly);
}

TStrings* TAdvMemoDropDown::GetMemoText() const
{
    return FMemo ? FMemo->GetLines() : FMemoText.get();
}

void TAdvMemoDropDown::SetMemoText(TStrings* Value)
{
    FMemoText->Assign(Value);
    if (FMemo)
        FMemo->GetLines()->Assign(Value);
}

void TAdvMemoDropDown::SetMemoReadOnly(bool Value)
{
    FMemoReadOnly = Value;
    if (FDroppedDown && FMemo)
        FMemo->SetReadOnly(Value);
}

void TAdvMemoDropDown::MemoChange(TObject*)
{
    // The assignment fires the stored lines' OnChange, so MemoTextChanged refreshes the edit
    // before OnMemoChange is raised.
    FMemoText->Assign(FMemo->GetLines());
    if (OnMemoChange)
        OnMemoChange(this);
}

void TAdvMemoDropDown::MemoTextChanged(TObject*)
{
    String S;
    if (FMemoText->Count() > 0) {
        S = FMemoText->Get(0);
        if (!FEditorEnabled && HandleAllocated()) {
            const int W = GetEditRect().Width();
            const TWindowDC dc(Handle(), true);
            TOwned<TCanvas> canvas(New<TCanvas>());
            canvas->SetHandle(dc.Get());
            canvas->GetFont()->Assign(GetFont());
            if (W > MeasureTextSize(canvas.get(), S).cx) {
                if (FMemoText->Count() > 1)
                    S += L"...";
            } else {
                S = FitTextToWidth(canvas.get(), S, W, true);
            }
            canvas->SetHandle(nullptr);
        }
    }
    FInternalUpdate = true;
    // The flag is cleared on leaving even when a change handler throws; left set, it would stop
    // typed text from reaching the lines.
    TScopeExit done([this] { FInternalUpdate = false; });
    SetRawText(S);
    Change();
}

void TAdvMemoDropDown::Change()
{
    if (!FInternalUpdate) {
        // Left connected, the SetText on the stored lines would call MemoTextChanged and write the
        // edit again in the middle of its own change.
        FMemoText->OnChange = nullptr;
        TScopeExit reconnect([this] { FMemoText->OnChange = [this](TObject* Sender) { MemoTextChanged(Sender); }; });
        const String value = GetText();
        // Once the memo exists this writes its lines, and the next statement writes the stored
        // ones; before that both calls reach the same list.
        GetMemoText()->SetText(value);
        FMemoText->SetText(value);
    }
    TAdvCustomDropDown::Change();
}

void TAdvMemoDropDown::Dispatch(TMessage& Message)
{
    // The popup opens once the focus has arrived: shown while the edit is
    // still taking the focus, it would be deactivated and closed at once.
    static const UINT autoDropMessage = [] {
        const UINT registered = RegisterWindowMessageW(L"TavelinMemoAutoDrop");
        if (registered != 0)
            DeclareOwnMessage(registered);
        return registered;
    }();
    if (Message.Msg == autoDropMessage) {
        // The message was posted, so by now the focus may have moved on or AutoDrop been switched
        // off; both are asked again.
        if (FAutoDrop && Focused())
            OpenDropDown();
        return;
    }
    TAdvCustomDropDown::Dispatch(Message);
    if (Message.Msg == CM_ENTER && FAutoDrop && HandleAllocated())
        PostOwnMessage(Handle(), autoDropMessage, 0, 0);
}

void TAdvMemoDropDown::CloseDropDown(bool Cancel)
{
    // The focus comes back to the edit while the popup closes; that must not
    // open it again.
    const bool autoDrop = FAutoDrop;
    FAutoDrop = false;
    TScopeExit restore([this, autoDrop] { FAutoDrop = autoDrop; });
    if (Cancel && FMemo)
        FMemo->SetText(FMemoText->GetText());
    TAdvCustomDropDown::CloseDropDown(Cancel);
}

void TAdvMemoDropDown::AfterCloseUp()
{
    TAdvCustomDropDown::AfterCloseUp();
    if (FMemo)
        FMemoText->SetText(FMemo->GetText());
    // Called directly, so the edit is refreshed even if the copy above raised no change event. The
    // caret then goes to the start.
    MemoTextChanged(this);
    if (HandleAllocated()) {
        SetSelStart(0);
        SetSelLength(0);
    }
}

void TAdvMemoDropDown::ControlKeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_TAB) {
        Key = 0;
        HideDropDown(false);
        SelectAll();
        return;
    }
    // The base class sees just Alt combinations, Escape and F4; the other keys, such as Enter and
    // the arrows, are left to the memo for editing.
    if (AltDown() || Key == VK_ESCAPE || Key == VK_F4)
        TAdvCustomDropDown::ControlKeyDown(Key, Shift);
    if (Key == 'A' && Shift.Contains(ssCtrl) && FMemo)
        FMemo->SelectAll();
}

void TAdvMemoDropDown::ControlKeyPress(wchar_t& Key)
{
    if (Key == L'\t') {
        Key = 0;
        SelectAll();
    }
    if (AltDown() || Key == 27)
        TAdvCustomDropDown::ControlKeyPress(Key);
}

void TAdvMemoDropDown::ControlKeyUp(Word& Key, TShiftState Shift)
{
    if (AltDown() || Key == VK_ESCAPE || Key == VK_F4)
        TAdvCustomDropDown::ControlKeyUp(Key, Shift);
}
