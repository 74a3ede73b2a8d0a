// The grid's date editors: the date picker of edDateEdit, edDateEditUpDown
// and edTimeEdit, and the date-and-time picker of edDateTimeEdit. Both need
// comctl32 4.70 or later; below that the date kinds show and store nothing.
// The pickers hand Enter, Escape and Tab back to the grid like the other
// editor controls; the grid's side (made on first use, loaded from the cell
// and stored back) is at the end of this file.
#include "AdvGrid.h"
#include "AdvGridEditorTones.h"
#include "AdvGridEditors.h"
#include "OwnMessages.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include <cmath>
#include <commctrl.h>

namespace {

bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// Tells whether a picture ends in the given field, in either case. The caller must pass a small
// letter, since only its capital is derived here. "dd/mm/yyyy" ends in y; a picture closing with a
// separator or a quote matches no field.
bool LastLetterIs(const String& format, wchar_t letter)
{
    if (format.empty())
        return false;
    const wchar_t last = format.back();
    return last == letter || last == static_cast<wchar_t>(towupper(letter));
}

// A cell text read as a date for the date kinds: the application's reader
// when it gives one, else the platform's date-and-time reading.
bool ReadDate(TAdvStringGrid* Grid, const String& Text, TDateTime& Date)
{
    // The date is preset to the current moment, so a handler that leaves it untouched yields now.
    // The result is true whatever the handler did, so with a handler set, unreadable text is not
    // reported to the callers.
    if (Grid->OnCustomStrToDate) {
        Date = Now();
        Grid->OnCustomStrToDate(Grid, Text, Date);
        return true;
    }
    // Text with both a date and a time is tried first, then a date alone. Surrounding blanks don't
    // count in either try.
    return TryStrToDateTime(Trim(Text), Date) || TryStrToDate(Trim(Text), Date);
}

} // namespace

// --- date picker ---------------------------------------------------------------------------

TGridDatePicker::TGridDatePicker(TComponent* AOwner) : TAsgDateTimePicker(AOwner), FGrid(EditorGrid(AOwner)) {}

// Builds the text that goes into the cell, by the picker's own picture if it has one and otherwise
// by the application's settings.
String TGridDatePicker::GetPickerText()
{
    if (GetKind() == dtkTime) {
        // The picker's own picture, without touching the process's settings.
        TFormatSettings settings = FormatSettings;
        if (!GetFormat().empty())
            settings.LongTimeFormat = GetFormat();
        return TimeToStr(GetTime(), settings);
    }
    if (!GetFormat().empty())
        return FormatDateTime(GetFormat(), GetDate());
    return DateToStr(GetDate());
}

// Returns false and leaves the picker as it was when the text can't be read. The time kind goes
// straight to the platform's reading; only the date kind passes through the application's reader
// in ReadDate.
bool TGridDatePicker::SetPickerText(const String& Value)
{
    TDateTime value = 0;
    if (GetKind() == dtkTime) {
        if (!TryStrToTime(Trim(Value), value))
            return false;
        SetTime(value);
        return true;
    }
    if (!ReadDate(FGrid, Value, value))
        return false;
    SetDate(value);
    return true;
}

// Moves to the picker's next field once a typed digit has changed the value. KeyPress saved the
// parts as they were before the digit, and a difference from them means the field took it. With
// "dd/mm/yyyy", a day going from 3 to 12 moves on to the month, while a changed year stays put.
void TGridDatePicker::ShiftFocus()
{
    const TDateTime value = GetDateTime();
    bool move = false;
    if (GetKind() == dtkTime) {
        Word h = 0, m = 0, s = 0, ms = 0;
        DecodeTime(value, h, m, s, ms);
        // Milliseconds are left out of the comparison; a change of hour, minute or second is
        // enough.
        move = h != Fth || m != Ftm || s != Fts;
    } else {
        Word y = 0, m = 0, d = 0;
        DecodeDate(value, y, m, d);
        const bool dayChanged = d != Fd, monthChanged = m != Fm, yearChanged = y != Fy;
        const String format = GetFormat();
        if (!format.empty()) {
            // The last field of the picture ends the typing: stay there.
            const bool lastFieldDone = (dayChanged && LastLetterIs(format, L'd')) ||
                                       (monthChanged && LastLetterIs(format, L'm')) ||
                                       (yearChanged && LastLetterIs(format, L'y'));
            move = !lastFieldDone && (dayChanged || monthChanged || yearChanged);
        } else {
            // Without a picture, a change of the year alone doesn't move.
            move = dayChanged || monthChanged;
        }
    }
    if (move && HandleAllocated())
        PostMessageW(GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
}

void TGridDatePicker::FrameInWindowColour()
{
    if (!HandleAllocated())
        return;
    // GetWindowRect answers in screen coordinates, so the rectangle is shifted to start at 0,0
    // before drawing: a window from 100,50 to 220,71 becomes 0,0 to 120,21. Two nested one-pixel
    // frames then cover an edge two pixels wide.
    TWindowDC dc(GetHandle(), true);
    RECT r{};
    GetWindowRect(GetHandle(), &r);
    OffsetRect(&r, -r.left, -r.top);
    TBrushHandle brush(CreateSolidBrush(ColorToRGB(clWindow)));
    FrameRect(dc.Get(), &r, brush.Get());
    InflateRect(&r, -1, -1);
    FrameRect(dc.Get(), &r, brush.Get());
}

void TGridDatePicker::Dispatch(TMessage& Message)
{
    // A result of 1 claims the key for this control, so that it reaches KeyDown instead of the
    // form's dialog handling. Tab is claimed only while the grid wants it.
    if (Message.Msg == CM_WANTSPECIALKEY) {
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE ||
            (Message.WParam == VK_TAB && FGrid->EditorWantsTab())) {
            Message.Result = 1;
            return;
        }
    }
    // The test against 0 keeps WM_NULL from being taken for the shift message should the message's
    // number be 0.
    if (Message.Msg != 0 && Message.Msg == AdvGrid_DTPShiftFocusMessage()) {
        TAsgDateTimePicker::Dispatch(Message);
        ShiftFocus();
        return;
    }
    TAsgDateTimePicker::Dispatch(Message);
    if (Message.Msg == WM_NCPAINT)
        FrameInWindowColour();
}

void TGridDatePicker::KeyPress(wchar_t& Key)
{
    if (IsDigit(Key)) {
        // The parts must be saved before the digit is passed on, since ShiftFocus compares the
        // later value with them.
        DecodeTime(GetDateTime(), Fth, Ftm, Fts, Ftms);
        DecodeDate(GetDateTime(), Fy, Fm, Fd);
        TAsgDateTimePicker::KeyPress(Key);
        // Posted rather than called, so that ShiftFocus runs in a later message, when the picker
        // has dealt with the digit.
        if (HandleAllocated())
            PostOwnMessage(GetHandle(), AdvGrid_DTPShiftFocusMessage(), 0, 0);
    } else {
        TAsgDateTimePicker::KeyPress(Key);
    }
    if (FGrid->OnKeyPress)
        FGrid->OnKeyPress(FGrid, Key);
}

// Handles the keys that can end the edit and passes the others on. Page Up, Page Down and End have
// no step of their own and go straight to the end of the method, where a closed calendar lets them
// finish the edit.
void TGridDatePicker::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key != VK_TAB && Key != VK_RETURN && Key != VK_ESCAPE && Key != VK_PRIOR && Key != VK_NEXT &&
        Key != VK_END) {
        TAsgDateTimePicker::KeyDown(Key, Shift);
        return;
    }
    TAdvStringGrid* g = FGrid;
    // Escape loads the cell's present text back into the picker, so that a store on closing writes
    // that value and not the one typed. If the text can't be read, FKeepCell makes HideDateEditor
    // skip the store.
    if (Key == VK_ESCAPE) {
        // A cell that holds no date keeps its text: the current moment the
        // picker falls back to is not the cell's value.
        if (!SetPickerText(g->GetCurrentCellText())) {
            SetDateTime(Now());
            FKeepCell = true;
        }
    }
    if (Key == VK_RETURN) {
        // Commits a field being typed.
        SendMessageW(GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
        SendMessageW(GetHandle(), WM_KEYUP, VK_RIGHT, 0);
        const String text = GetPickerText();
        g->SetCurrentCellText(text);
        // The text is put in the cell before it is validated. On a refusal the picker takes
        // FNewCellText, and clearing the key and returning early leaves the editor open.
        if (!g->ValidateCell(text)) {
            SetPickerText(g->FNewCellText);
            Invalidate();
            Key = 0;
            return;
        }
        // Validation may have left another text in the cell, so the picker is loaded from it again
        // before the edit ends.
        SetPickerText(g->GetCurrentCellText());
    }
    if (Key == VK_TAB && g->EditorWantsTab()) {
        const String text = GetPickerText();
        g->SetCurrentCellText(text);
        if (!g->ValidateCell(text)) {
            SetPickerText(g->FNewCellText);
            Invalidate();
            Key = 0;
            return;
        }
        // When the tab walk reports that it dealt with the key, nothing is left to do here;
        // otherwise Tab ends the edit below like the other keys.
        if (g->EditorTabWalk(Shift)) {
            Key = 0;
            return;
        }
    }
    // With the calendar dropped down, the key doesn't end the grid's edit.
    if (!GetDroppedDown()) {
        g->DoneInplaceEdit(Key, Shift);
        if (g->GetNavigation()->GetAdvanceOnEnter() && g->GetNavigation()->GetAdvanceAutoEdit())
            g->ShowInplaceEdit();
    }
    // The flag holds for this one key only. If the edit goes on, for instance because the calendar
    // was open, a later close must be able to store again.
    FKeepCell = false;
}

void TGridDatePicker::DoExit()
{
    FGrid->HideInplaceEdit();
    TAsgDateTimePicker::DoExit();
}

// --- date-and-time picker ------------------------------------------------------------------

TGridDateTimePicker::TGridDateTimePicker(TComponent* AOwner)
    : TAdvDateTimePicker(AOwner), FGrid(dynamic_cast<TAdvStringGrid*>(AOwner))
{
    SetGridTabHandling(true);
    if (TimePicker())
        TimePicker()->SetGridTabHandling(true);
}

void TGridDateTimePicker::Dispatch(TMessage& Message)
{
    // Enter and Escape end the grid's edit rather than reach the form.
    if (Message.Msg == CM_WANTSPECIALKEY && FGrid &&
        (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    TAdvDateTimePicker::Dispatch(Message);
}

void TGridDateTimePicker::KeyDown(Word& Key, TShiftState Shift)
{
    TAdvStringGrid* g = FGrid;
    // FGrid comes from a dynamic_cast and is null under an owner that isn't a TAdvStringGrid; such
    // a picker keeps its inherited key handling throughout.
    if (!g || (Key != VK_TAB && Key != VK_RETURN && Key != VK_ESCAPE && Key != VK_PRIOR && Key != VK_NEXT &&
               Key != VK_END)) {
        TAdvDateTimePicker::KeyDown(Key, Shift);
        return;
    }
    const HWND focus = GetFocus();
    // The time part is a window of its own, so comparing focus handles tells which half the user
    // is in. The Tab rules below depend on it.
    const bool timePartFocused = TimePicker() && TimePicker()->HandleAllocated() && focus == TimePicker()->GetHandle();
    if (Key == VK_ESCAPE) {
        const TDateTime now = GetDateTime();
        SetDateTime(std::floor(g->FOriginalDateTime) + (now - std::floor(now)));
        g->HideInplaceEdit();
        if (g->CanFocus())
            g->SetFocus();
        Key = 0;
        return;
    }
    if (Key == VK_RETURN) {
        g->HideInplaceEdit();
        if (g->CanFocus())
            g->SetFocus();
        Key = 0;
        if (g->GetNavigation()->GetAdvanceOnEnter())
            g->AdvanceEditCell(g->GetCol(), g->GetRow(), true, false, true, true, false);
        return;
    }
    const bool shift = Shift.Contains(ssShift);
    const bool noModifier = !shift && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    const bool shiftOnly = shift && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    // Tab leaves the cell only at the picker's outer ends: plain Tab from the time part, if the
    // grid wants tabs, and Shift+Tab from outside the time part. Other Tabs fall through to the
    // inherited handling.
    if (Key == VK_TAB && ((g->EditorWantsTab() && timePartFocused && noModifier) || (shiftOnly && !timePartFocused))) {
        // Read before the editor is hidden, so that the text written to the cell doesn't depend on
        // the picker's state after closing.
        const TDateTime value = GetDateTime();
        g->HideInplaceEdit();
        if (g->CanFocus())
            g->SetFocus();
        g->SetCurrentCellText(DateToStr(value) + L" " + TimeToStr(value));
        Key = 0;
        g->TabKeyPressed(shift);
        return;
    }
    TAdvDateTimePicker::KeyDown(Key, Shift);
}

void TGridDateTimePicker::DoExit()
{
    // Tab from the date part to the time part stays inside the picker; the
    // form sends no exit for that.
    if (FGrid)
        FGrid->HideInplaceEdit();
    TAdvDateTimePicker::DoExit();
}

// --- the grid's side -----------------------------------------------------------------------

TGridDatePicker* TAdvStringGrid::GetDateTimePicker()
{
    if (FDateTimePicker)
        return FDateTimePicker;
    // The grid is passed as owner, which is how the picker finds it for its calls back.
    FDateTimePicker = New<TGridDatePicker>(this);
    TGridDatePicker* picker = FDateTimePicker;
    // Hidden and disabled before it gets its parent, so that it doesn't appear on the grid until
    // ShowDateEditor has placed and loaded it.
    picker->SetVisible(false);
    picker->SetEnabled(false);
    picker->SetParent(this);
    if (FTonesSet && !DesignTime())
        ApplyEditorTones(picker, FTones);
    picker->OnCloseUp = [this](TObject*) {
        if (OnDatePickerCloseUp)
            OnDatePickerCloseUp(this, GetRow(), GetCol());
        if (FMouseActions->GetDirectDateClose())
            HideInplaceEdit();
    };
    // The month calendar's window exists only while it is dropped down, so its styles are set anew
    // at each drop, before the application's handler runs.
    picker->OnDropDown = [this, picker](TObject*) {
        SetUpDateCalendar(picker);
        if (OnDatePickerDropDown)
            OnDatePickerDropDown(this, GetRow(), GetCol());
    };
    // The change events take column then row, whereas the drop-down and close-up events take row
    // then column.
    picker->OnChange = [this, picker](TObject*) {
        if (OnEditChange)
            OnEditChange(this, GetCol(), GetRow(),
                         picker->GetKind() == dtkTime ? TimeToStr(picker->GetTime()) : DateToStr(picker->GetDate()));
    };
    return picker;
}

TGridDateTimePicker* TAdvStringGrid::GetDateAndTimePicker()
{
    if (FDateAndTimePicker)
        return FDateAndTimePicker;
    FDateAndTimePicker = New<TGridDateTimePicker>(this);
    TGridDateTimePicker* picker = FDateAndTimePicker;
    picker->SetVisible(false);
    picker->SetEnabled(false);
    picker->SetParent(this);
    picker->SetAutoTab(true);
    picker->OnCloseUp = [this](TObject*) {
        if (OnDatePickerCloseUp)
            OnDatePickerCloseUp(this, GetRow(), GetCol());
        if (FMouseActions->GetDirectDateClose())
            HideInplaceEdit();
    };
    picker->OnTimeChange = [this, picker](TObject*) {
        if (OnDateTimeChange)
            OnDateTimeChange(this, GetCol(), GetRow(), picker->GetDateTime());
    };
    return picker;
}

void TAdvStringGrid::SetUpDateCalendar(TGridDatePicker* Picker)
{
    if (!Picker->HandleAllocated())
        return;
    const HWND calendar = reinterpret_cast<HWND>(SendMessageW(Picker->GetHandle(), DTM_GETMONTHCAL, 0, 0));
    if (!calendar)
        return;
    // The three bits are cleared first, so that a setting switched off since the last drop doesn't
    // linger; the other styles stay as they are.
    LONG style = GetWindowLongW(calendar, GWL_STYLE) & ~(MCS_NOTODAY | MCS_NOTODAYCIRCLE | MCS_WEEKNUMBERS);
    if (!Picker->GetShowToday())
        style |= MCS_NOTODAY;
    if (!Picker->GetShowTodayCircle())
        style |= MCS_NOTODAYCIRCLE;
    if (Picker->GetWeeknumbers())
        style |= MCS_WEEKNUMBERS;
    SetWindowLongW(calendar, GWL_STYLE, style);
    RECT r{};
    // Measured after the styles are set, because week numbers make the calendar wider. Two pixels
    // are added each way, so a needed width of 220 gives 222.
    SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(calendar, nullptr, 0, 0, r.right - r.left + 2, r.bottom - r.top + 2, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Chooses the date the picker opens with. A limit of 0 means none. Empty or unreadable text gives
// the current moment, and an exception from the application's reader is treated as unreadable
// text.
TDateTime TAdvStringGrid::DateEditorValue(const String& Text, TDateTime MinDate, TDateTime MaxDate)
{
    TDateTime date = Now();
    if (!Trim(Text).empty()) {
        try {
            if (!ReadDate(this, Text, date))
                date = Now();
        } catch (const Exception&) {
            date = Now();
        }
        // A date on the range's edge is inside it: it opens as it is, so
        // that closing the editor writes back what the cell held.
        if (MaxDate != 0 && std::floor(date) > std::floor(MaxDate))
            date = MaxDate - 1;
        // Only whole days are compared. A date beyond a limit opens one day inside it: with a
        // minimum of 50, 45.5 becomes 51, while 50.25 stays as it is.
        if (MinDate != 0 && std::floor(date) < std::floor(MinDate))
            date = MinDate + 1;
    } else {
        // For an empty cell the current moment is compared with its time included and lands on the
        // limit itself, not a day inside it.
        if (MaxDate != 0 && MaxDate < date)
            date = MaxDate;
        if (MinDate != 0 && MinDate > date)
            date = MinDate;
    }
    return date;
}

// Returns true when the cell's editor is one of the date kinds, even if nothing could be shown,
// and false to say the kind isn't handled here.
bool TAdvStringGrid::ShowDateEditor(int ACol, int ARow, const TRect& R, TColor EditorColor)
{
    const bool dateKind = EditControl == edDateEdit || EditControl == edDateEditUpDown;
    if (!dateKind && EditControl != edTimeEdit && EditControl != edDateTimeEdit)
        return false;
    if (!AdvGrid_ComCtl470())
        return true;
    const int W = R.right - R.left - 1;
    const int H = R.bottom - R.top - 1;
    const int RC = RealColIndex(ACol);
    const String text = GetEditText(ACol, ARow);

    if (EditControl == edDateTimeEdit) {
        TGridDateTimePicker* picker = GetDateAndTimePicker();
        EditMode = true;
        picker->SetKind(dkDateTime);
        picker->SetBorderStyle(bsNone);
        // The picker is never made lower than its own height: with 19 available and its own 21 it
        // stays at 21, and with 30 available it grows to 30.
        picker->SetBounds(R.left, R.top, W, picker->GetHeight() < H ? H : picker->GetHeight());
        TDateTime value = Now();
        if (!Trim(text).empty() && !TryStrToDateTime(Trim(text), value))
            value = Now();
        picker->SetDateTime(value);
        // Kept for the picker's Escape handling, which goes back to it.
        FOriginalDateTime = value;
        picker->SetColor(EditorColor);
        picker->SetVisible(true);
        picker->SetEnabled(true);
        // Called after the value and colour are set, so that nothing above overwrites what is
        // changed there, and before the picker takes the focus.
        DoGetEditorProp(RC, ARow, FEditLink);
        if (picker->CanFocus())
            picker->SetFocus();
        EditCtrl = nullptr;
        return true;
    }

    TGridDatePicker* picker = GetDateTimePicker();
    EditMode = true;
    // Clears a mark left from an earlier edit, which would otherwise keep this one from being
    // stored.
    picker->SetKeepCell(false);
    picker->SetKind(dateKind ? dtkDate : dtkTime);
    if (dateKind)
        picker->SetDateMode(EditControl == edDateEditUpDown ? dmUpDown : dmComboBox);
    picker->SetParent(this);
    picker->SetBounds(R.left, R.top, W, picker->GetHeight());
    if (!dateKind || picker->GetHeight() != H)
        picker->SetHeight(H);
    if (dateKind) {
        picker->SetDate(DateEditorValue(text, picker->GetMinDate(), picker->GetMaxDate()));
    } else {
        TDateTime time = Now();
        if (Trim(text).empty() || !TryStrToTime(Trim(text), time))
            time = Now();
        picker->SetTime(time);
    }
    picker->SetColor(EditorColor);
    picker->SetVisible(true);
    picker->SetEnabled(true);
    DoGetEditorProp(RC, ARow, FEditLink);
    if (picker->CanFocus())
        picker->SetFocus();
    // The character that started the edit is handed on to the picker, so that it counts as the
    // first one typed. 0 means the edit wasn't started by typing.
    if (dateKind && FStartEditChar != 0 && picker->HandleAllocated())
        PostMessageW(picker->GetHandle(), WM_CHAR, FStartEditChar, 0);
    EditCtrl = picker;
    // F4 is the date picker's own key for dropping its calendar.
    if (dateKind && FMouseActions->GetDirectDateDrop() && picker->HandleAllocated())
        SendMessageW(picker->GetHandle(), WM_KEYDOWN, VK_F4, 0);
    return true;
}

// Stores the picker's value in the cell and hides the picker; returns false for editors that
// aren't date kinds. EditMode guards the store, so a second call for the same edit writes nothing.
bool TAdvStringGrid::HideDateEditor(int ACol, int ARow)
{
    if (EditControl != edDateEdit && EditControl != edDateEditUpDown && EditControl != edTimeEdit &&
        EditControl != edDateTimeEdit)
        return false;
    if (!AdvGrid_ComCtl470()) {
        EditMode = false;
        return true;
    }
    if (EditControl == edDateTimeEdit) {
        if (TGridDateTimePicker* picker = FDateAndTimePicker) {
            if (EditMode)
                StoreEditText(ACol, ARow,
                              picker->GetChecked()
                                  ? FormatDateTime(FormatSettings.ShortDateFormat + L" " + FormatSettings.ShortTimeFormat,
                                                   picker->GetDateTime())
                                  : String());
            // Cleared before the window is hidden: hiding can take the focus away and bring DoExit
            // back into the grid's hide, which must then find no edit to store.
            EditMode = false;
            HideDateWindow(picker);
        }
        EditMode = false;
        return true;
    }
    if (TGridDatePicker* picker = FDateTimePicker) {
        // An unchecked picker stores an empty text, except for the time kind, which ignores the
        // check mark. Nothing is stored when Escape marked the cell to be kept.
        if (EditMode && !picker->GetKeepCell())
            StoreEditText(ACol, ARow, picker->GetChecked() || EditControl == edTimeEdit ? picker->GetPickerText()
                                                                                        : String());
        picker->SetKeepCell(false);
        EditMode = false;
        if (picker->HandleAllocated()) {
            const HWND calendar = reinterpret_cast<HWND>(SendMessageW(picker->GetHandle(), DTM_GETMONTHCAL, 0, 0));
            if (calendar)
                ShowWindow(calendar, SW_HIDE);
        }
        HideDateWindow(picker);
    }
    EditMode = false;
    return true;
}

void TAdvStringGrid::HideDateWindow(TWinControl* Picker)
{
    // The focus is looked up before the picker is disabled and hidden, since both can move it.
    // IsChild also covers a part inside the picker, such as the time half. The grid takes the
    // focus only if the picker had it, so focus already moved elsewhere is left alone.
    const HWND focus = GetFocus();
    const bool hadFocus = Picker->HandleAllocated() && focus &&
                          (focus == Picker->GetHandle() || IsChild(Picker->GetHandle(), focus));
    Picker->SetEnabled(false);
    Picker->SetVisible(false);
    if (hadFocus && CanFocus())
        SetFocus();
}
