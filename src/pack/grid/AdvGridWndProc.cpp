// The data grid's window procedure: the registered editor messages, focus,
// cursor, timer, paint and size, the mouse wheel with its own row step,
// Ctrl+wheel zoom and the parent's veto, middle-button panning, and the
// balloon tooltip.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "Forms.h"
#include "OwnMessages.h"
#include "PlatformProbe.h"
#include <algorithm>
#include <cmath>
#include <commctrl.h>

namespace {

// Receives the grid's window messages and decides which the grid answers itself and which go on to
// the base class. WndProc first settles messages that must not wait, then runs a switch, then the
// wheel and key handlers, and hands on whatever none of them finished. The wheel, panning and
// timer code share the current cell and top row, and report a changed selection after moving.
// Panning lives between StartPanning and StopPanning and advances by a timer, while FInWMSize
// marks a resize in progress so that nested size messages take the standard way.
constexpr UINT_PTR GridTimerID = 111;
constexpr UINT_PTR PanTimerID = 999;
// Sent to the parent window before the grid reacts to a wheel notch; an answer other than 0 means
// that the parent has taken it.
constexpr UINT CM_MOUSEWHEEL_MSG = 0xB043;

// The editors SetFocusMessage may open by itself when AlwaysEdit is on. Adding a kind here makes
// it open whenever such a cell regains the focus.
bool IsTextEditor(TEditorType e)
{
    return e == edNormal || e == edCapital || e == edMixedCase || e == edLowerCase || e == edUpperCase ||
           e == edValidChars;
}

// The grid's own cursors when the program carries them, else the system's
// nearest.
HCURSOR GridCursor(int id, LPCWSTR fallback)
{
    if (HCURSOR own = LoadCursorW(HInstance(), MAKEINTRESOURCEW(id)))
        return own;
    return SystemCursor(fallback);
}

// The side of the square that is repainted to remove the mark, so it has to cover the panning
// bitmap.
constexpr int PanGlyphSize = 32;

// The panning mark for the directions the grid pans, its background (the
// colour of its top-left pixel) made white, its top-left corner at Anchor.
// What the window owes is painted first: that paint would cover the mark.
void DrawPanGlyph(HWND Wnd, TCanvas* Canvas, TIntelliPan Pan, POINT Anchor)
{
    const wchar_t* name = Pan == ipVertical ? L"INTLI3" : (Pan == ipHorizontal ? L"INTLI2" : L"INTLI1");
    // Without the bitmap in the program's resources the panning works all the same, just without a
    // mark.
    if (!FindResourceW(HInstance(), name, reinterpret_cast<LPCWSTR>(RT_BITMAP)))
        return;
    TOwned<TBitmap> glyph(New<TBitmap>());
    glyph->LoadFromResourceName(HInstance(), name);
    glyph->SetPixelFormat(pf32bit);
    // GDI may still hold drawing calls in its batch; they must be finished before the pixels are
    // read and written directly.
    GdiFlush();
    // The mask drops the top byte, so pixels compare by colour alone, whatever their alpha byte
    // holds.
    const DWORD background = static_cast<const DWORD*>(glyph->GetScanLine(0))[0] & 0xFFFFFF;
    for (int y = 0; y < glyph->GetHeight(); ++y) {
        auto* line = static_cast<DWORD*>(glyph->GetScanLine(y));
        for (int x = 0; x < glyph->GetWidth(); ++x)
            if ((line[x] & 0xFFFFFF) == background)
                line[x] = 0xFFFFFF;
    }
    UpdateWindow(Wnd);
    Canvas->Draw(Anchor.x, Anchor.y, glyph.get());
}

} // namespace

void TAdvStringGrid::WndProc(TMessage& Message)
{
    // Comes before the Destroying test so that the timer, the panning and the static focus pointer
    // are let go even when the window dies during destruction. The message then continues to the
    // base class.
    if (Message.Msg == WM_DESTROY) {
        FGridTimerID.Kill();
        if (wheelpan)
            StopPanning();
        if (FocusedGrid == this)
            FocusedGrid = nullptr;
        WatchOfficeTheme(false);
    }
    // From here on the grid's own handlers may touch members that are being torn down, so the base
    // class gets the message alone.
    if (Destroying()) {
        TBaseGrid::WndProc(Message);
        return;
    }
    if (Message.Msg == WM_NOTIFY) {
        HandleWMNotify(Message);
        return;
    }
    if (Message.Msg == WM_NCPAINT) {
        HandleWMNCPaint(Message);
        return;
    }
    if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) {
        ScrollBarMessage(Message);
        return;
    }
    // Kept for the comparison at the very end, which tells whether the base handling moved the
    // current row.
    const int oldRow = GetRow();
    // The test against 0 matters because registering a message can fail and yield 0, which would
    // otherwise match message 0.
    if (Message.Msg != 0 && Message.Msg == GridEditShowMessage()) {
        ShowInplaceEdit();
        return;
    }
    if (Message.Msg != 0 && Message.Msg == GridEditDoneMessage()) {
        if (OnEditCellDone)
            OnEditCellDone(this, static_cast<int>(Message.WParam), static_cast<int>(Message.LParam));
        // In this mode editing is opened by a double click, so the option is taken away again once
        // the edit is done; left in place, a plain click could start the next edit.
        if (FMouseActions->GetEditOnDblClickOnly()) {
            HideInplaceEdit();
            SetEditorMode(false);
            SetOptions(GetOptions() - goEditing);
        }
        if (!GetEditorMode() && !EditMode && FFocusHelper->GetEnabled())
            HideFocusWindow();
        return;
    }
    // There is no return here: after the style has been adapted the message still passes through
    // the switch and on to the base class.
    if ((Message.Msg == WM_THEMECHANGED || Message.Msg == WM_OFFICE_THEME_CHANGED) && FAutoThemeAdapt)
        AdaptStyleToOfficeTheme();
    switch (Message.Msg) {
    case WM_COMMAND:
        if (RelayEditorCommand(Message))
            return;
        if (HIWORD(Message.WParam) == EN_CHANGE && FShowEditProcess && GetEditorMode()) {
            TWinControl* editor = TypingEditor(EditControl);
            // EN_CHANGE can come from other child windows too, so the sender's handle must be that
            // of the editor being typed into.
            if (editor && editor->HandleAllocated() && reinterpret_cast<HWND>(Message.LParam) == editor->GetHandle()) {
                // The cell repaints under the editor: keep the editor from
                // flickering meanwhile.
                const HWND edit = editor->GetHandle();
                SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
                SetEditText(GetCol(), GetRow(), editor->GetText());
                SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
            }
        }
        break;
    case WM_SETFOCUS:
        SetFocusMessage(Message);
        return;
    case WM_GETDLGCODE:
        GetDlgCodeMessage(Message);
        return;
    case CM_DESIGNHITTEST:
        HandleCMDesignHitTest(Message);
        return;
    case WM_KILLFOCUS:
        KillFocusMessage(Message);
        return;
    case WM_CANCELMODE:
        CancelModeMessage();
        break;
    case WM_SETCURSOR:
        SetCursorMessage(Message);
        return;
    case WM_TIMER:
        TimerMessage(Message);
        return;
    case WM_PAINT:
        // The area has to be validated even though nothing is drawn, since Windows keeps sending
        // WM_PAINT for as long as part of the window is invalid.
        if (FUpdateCount > 0) {
            // Declining leaves the area owed; ResetUpdate asks for it again.
            ValidateRect(GetHandle(), nullptr);
            FPaintSkipped = true;
            Message.Result = 0;
            return;
        }
        FPaintCount = 1;
        break;
    case WM_SIZE:
        // A size message that arrives while SizeMessage is at work falls through to the base
        // class, which keeps the column stretching from calling itself.
        if (!FInWMSize) {
            SizeMessage(Message);
            return;
        }
        break;
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
        // Any of these inputs ends the panning. The middle button is used up by that, as it would
        // start panning again at once; the other buttons and keys go on to their normal work.
        if (wheelpan) {
            StopPanning();
            if (Message.Msg == WM_MBUTTONDOWN)
                return;
        } else if (Message.Msg == WM_MBUTTONDOWN && StartPanning(Message)) {
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
        // The base class must take in the new state first, so that the repaint shows it.
        TBaseGrid::WndProc(Message);
        Invalidate();
        return;
    case CM_COLORCHANGED:
        TBaseGrid::WndProc(Message);
        if (FFloatingFooter->GetVisible())
            FFooterPanel->Invalidate();
        return;
    case CM_DIALOGCHAR:
        // The search bar's accelerators; otherwise the children may take it.
        if (SearchFooterDialogChar(static_cast<wchar_t>(Message.WParam))) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_MOUSEENTER:
        HandleCMMouseEnter(Message);
        return;
    case CM_MOUSELEAVE:
        HandleCMMouseLeave(Message);
        return;
    case CM_HINTSHOW:
        if (auto* info = reinterpret_cast<THintInfo*>(Message.LParam))
            GetCellHintInfo(info->HintStr, *info);
        Message.Result = 0;
        return;
    case CM_CURSORCHANGED:
        TBaseGrid::WndProc(Message);
        // A cursor change that was not announced through Invokedchange puts the select mode back
        // to msNormal. The flag covers a single message and is cleared either way.
        if (!Invokedchange)
            FMouseSelectMode = msNormal;
        Invokedchange = false;
        return;
    default:
        break;
    }
    // A wheelmsg of 0 stands for no wheel message and must not match message 0. WheelMessage
    // returns false when it leaves the notch to the handlers below.
    if (wheelmsg != 0 && Message.Msg == wheelmsg && WheelMessage(Message))
        return;
    if (KeyMessage(Message))
        return;
    TBaseGrid::WndProc(Message);
    // Reached by messages that went through the base handling. The linked grid follows when the
    // row differs from the one noted at the start.
    if (GetRow() != oldRow && FSyncGrid->GetGrid() && FSyncGrid->GetSelectionRow())
        FSyncGrid->GetGrid()->SetRow(GetRow());
}

void TAdvStringGrid::DestroyWnd()
{
    // The window goes: OLE must not keep calling the target for it.
    if (FDropTargetRegistered && HandleAllocated())
        RevokeDragDrop(GetHandle());
    // Cleared even when there was no window to revoke, so the flag never claims a registration for
    // a window that is gone.
    FDropTargetRegistered = false;
    // No release will come to a window that goes in the middle of a drag.
    CancelModeMessage();
    TBaseGrid::DestroyWnd();
    // The tooltip belongs to the old window. Dropping it lets BalloonInit create another for the
    // next window.
    if (!DesignTime())
        BalloonDone();
}

// --- focus, cursor, timer, size ------------------------------------------------------------

void TAdvStringGrid::SetFocusMessage(TMessage& Message)
{
    // The message is swallowed whole here, so the base class does not learn of the focus either.
    if (InvokedFocusChange)
        return;
    TBaseGrid::WndProc(Message);
    // A check box is worked without an editor.
    if (GetCol() < GetColCount() && GetRow() < GetRowCount() && HasCheckBox(RealColIndex(GetCol()), GetRow()))
        return;
    if (FInplaceRichEdit && FInplaceRichEdit->HandleAllocated() && IsWindowVisible(FInplaceRichEdit->GetHandle()))
        HideInplaceEdit();
    if (FNavigation->GetAlwaysEdit() && !GetEditorMode()) {
        bool canEdit = true;
        QueryCellEditable(GetCol(), GetRow(), canEdit);
        // The extra 1 admits a row that is partly shown at the bottom. With top row 10 and 5
        // visible rows, rows 10 to 15 count.
        const bool visible = GetRow() >= GetTopRow() && GetRow() < GetTopRow() + GetVisibleRowCount() + 1;
        TEditorType editor = FDefaultEditor;
        DoGetEditorType(GetCol(), GetRow(), editor);
        // Focus back from the editor (Escape, say) or a row or column move
        // under way leaves the editor closed.
        const HWND from = reinterpret_cast<HWND>(Message.WParam);
        // The focus may come from the editor's own window or from one inside it, such as the inner
        // edit of a combo, so both are tested.
        const bool fromEditor = InplaceEditor() && InplaceEditor()->HandleAllocated() && from != nullptr &&
                                (from == InplaceEditor()->GetHandle() || IsChild(InplaceEditor()->GetHandle(), from));
        const bool moving = GridState() == gsRowMoving || GridState() == gsColMoving;
        if (visible && canEdit && InplaceEditor() && !fromEditor && !moving && IsTextEditor(editor)) {
            ShowInplaceEdit();
            return;
        }
        // For a drop-down cell while no in-place editor exists yet. DirectEdit and drop-downs that
        // are always visible are left out.
        if (visible && canEdit && !InplaceEditor() && !FMouseActions->GetDirectEdit() &&
            !FControlLook->GetDropDownAlwaysVisible() && DoHasComboBox(GetCol(), GetRow(), edNone)) {
            ShowInplaceEdit();
            return;
        }
    }
    if (IsMergedCell(RealColIndex(GetCol()), GetRow()))
        TBaseGrid::RepaintCell(GetCol(), GetRow());
}

void TAdvStringGrid::KillFocusMessage(TMessage& Message)
{
    // The base class is not told, so the grid goes on as though it still had the focus.
    if (FBlockKill) {
        Message.Result = 1;
        return;
    }
    TBaseGrid::WndProc(Message);
    if (GetCol() < GetColCount() && GetRow() < GetRowCount() && IsMergedCell(RealColIndex(GetCol()), GetRow()))
        TBaseGrid::RepaintCell(GetCol(), GetRow());
    // No release reaches a button the focus left while it was held down.
    if (FMove.FCtrlDown) {
        // The flag is cleared before the repaint, so that the cell is drawn with its button
        // released.
        FMove.FCtrlDown = false;
        const TPoint cell = FMove.FCtrlDownXY;
        // The cell was noted with its real column, hence the translation; the row is used as it
        // is, after a check that it still exists.
        if (cell.x >= 0 && cell.y >= 0 && cell.y < GetRowCount())
            RepaintCell(DisplColIndex(cell.x), cell.y);
    }
    if (FHoverButtons->GetEnabled())
        HideHoverButtons();
}

void TAdvStringGrid::SetCursorMessage(TMessage& Message)
{
    const bool sizing = GridState() == gsColSizing || GridState() == gsRowSizing;
    // While a column or row is being sized, the sizing cursor wins over the selection cursor.
    if (FMouseSelectMode != msNormal && FMouseSelectMode != msURL && !sizing) {
        switch (FMouseSelectMode) {
        case msColumn: ::SetCursor(GridCursor(8011, IDC_ARROW)); break;
        case msRow: ::SetCursor(GridCursor(8010, IDC_ARROW)); break;
        default: ::SetCursor(GridCursor(8012, IDC_SIZEALL)); break;
        }
        // A result of 1 tells Windows that the cursor has been set, which stops further processing
        // from replacing it.
        Message.Result = 1;
        return;
    }
    TBaseGrid::WndProc(Message);
    POINT pt{};
    GetCursorPos(&pt);
    int col = -1;
    int row = -1;
    ScreenToCell(pt, col, row);
    if (col >= 0 && row >= 0) {
        ::ScreenToClient(GetHandle(), &pt);
        // The handler gets the position in client coordinates, converted just above, while
        // ScreenToCell needed the screen position.
        DoGetCellCursor(col, row, pt.x, pt.y);
    }
    // The base grid sizes only normal columns and rows: the fixed ones'
    // borders get their sizing cursors here.
    if (FMove.FSizeFixed || FMove.FSizingFixed) {
        ::SetCursor(Screen->GetCursors(crHSplit));
        Message.Result = 1;
    } else if (FMove.FSizeFixedR || FMove.FSizingFixedR) {
        ::SetCursor(Screen->GetCursors(crVSplit));
        Message.Result = 1;
    }
}

void TAdvStringGrid::CancelModeMessage()
{
    // The system took the mouse away in the middle of a drag: nothing of the
    // drag may stay behind, and no release will come to end it.
    if (EnhancedMoveDragging()) {
        // Screen's cursor holds for the whole application, so a drag cut short would otherwise
        // leave its cursor over other windows too.
        Screen->SetCursor(crDefault);
        HideMoveVisuals();
        FGridState = gsNormal;
    }
    if (FMove.FSizingFixed) {
        DrawColSizingLine(FMove.FSizeFixedX);
        FMove.FSizingFixed = false;
    }
    if (FMove.FSizingFixedR) {
        DrawRowSizingLine(FMove.FSizeFixedY);
        FMove.FSizingFixedR = false;
    }
}

void TAdvStringGrid::TimerMessage(TMessage& Message)
{
    // A panning tick that was still queued when the panning ended is dropped here.
    if (Message.WParam == PanTimerID) {
        if (wheelpan)
            PanStep();
        return;
    }
    if (Message.WParam != GridTimerID) {
        // The class library's drag-scroll timer; it may scroll a partly
        // shown row into view, which NoScrollOnPartialRow forbids.
        const int top = GetTopRow();
        // Both positions are taken before the base class handles the tick, since they are what
        // gets put back if it scrolled.
        const int row = GetRow();
        TBaseGrid::WndProc(Message);
        if (FMouseActions->GetNoScrollOnPartialRow()) {
            if (GetTopRow() != top)
                SetTopRowEx(top);
            if (GetRow() != row && row >= 0 && row < GetRowCount())
                SetRowEx(row);
        }
        return;
    }
    ++FTimerTicks;
    if (FNavigation->GetAutoGotoIncremental()) {
        // From 0 the counter climbs to 3 in three ticks, and the fourth clears the typed search
        // text, so the next key starts a new search.
        if (SearchTics == 3) {
            FIncrSearchText.clear();
            SearchTics = 0;
        } else {
            ++SearchTics;
        }
    }
    if (FHovering && !DesignTime()) {
        POINT pt{};
        GetCursorPos(&pt);
        // The pointer can be inside the grid's area while another window covers it; the current
        // cell then stays where it is.
        if (WindowFromPoint(pt) == GetHandle()) {
            int col = -1;
            int row = -1;
            ScreenToCell(pt, col, row);
            // Fixed cells do not take part: hovering moves the current cell among the normal ones
            // alone.
            if (col >= GetFixedCols() && row >= GetFixedRows() && col < GetColCount() && row < GetRowCount()) {
                if (CanFocus() && !Focused())
                    SetFocus();
                if (col != GetCol() || row != GetRow())
                    FocusCell(col, row);
            }
        }
    }
    if (FEnableBlink) {
        FGridBlink = !FGridBlink;
        // Works on an upper-case copy, so the tag is found in any spelling of its letters. A cell
        // without it is not repainted, which keeps the tick cheap.
        const auto blinks = [this](int c, int r) {
            const String text = GetRawCell(RealColIndex(c), r);
            String upper = text;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
            return upper.find(L"<BLI") != String::npos;
        };
        const int lastRow = std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount());
        const int lastCol = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount());
        for (int r = 0; r <= lastRow; ++r) {
            // Skips the rows scrolled out of view but keeps the fixed ones. With 1 fixed row, top
            // row 10 and 20 visible, rows 0 and 10 to 30 are looked at.
            if (r >= GetFixedRows() && r < GetTopRow())
                continue;
            for (int c = 0; c <= lastCol; ++c) {
                if (c >= GetFixedCols() && c < GetLeftCol())
                    continue;
                if (blinks(c, r))
                    RepaintCell(c, r);
            }
        }
    }
}

void TAdvStringGrid::SizeMessage(TMessage& Message)
{
    const int newWidth = LOWORD(Message.LParam);
    if (FSearchPanel->GetVisible()) {
        // The height changes and returns to 32 at once; the panel goes through its own layout
        // without ending up a different size.
        FSearchPanel->SetHeight(33);
        FSearchPanel->SetHeight(32);
    }
    if (FOldSize > 0 && FColumnSize->GetSynchWithGrid()) {
        HideInplaceEdit();
        // FOldSize was taken from the full window width, so the 2 border pixels are added to the
        // client width first. With FOldSize 400 and a new client width of 598 the factor is 1.5,
        // and a column first 64 wide becomes 96.
        const double factor = (newWidth + (GetBorderStyle() == bsSingle ? 2 : 0)) / static_cast<double>(FOldSize);
        const bool normalOnly = FColumnSize->GetSynchNormalCellsOnly();
        const int from = normalOnly ? GetFixedCols() : 0;
        const int to = normalOnly ? GetColCount() - FFixedRightCols : GetColCount();
        // Widths are derived from the stored originals and not from the current ones, so rounding
        // does not add up over many resizes. Columns beyond the stored list keep their width.
        for (int c = from; c < to && c < FOrigColSizes->Count(); ++c)
            SetColWidths(c, static_cast<int>(std::trunc(FOrigColSizes->GetItem(c) * factor)));
    }
    if (!FColumnSize->GetStretch() || FScrollBarAlways == saHorz || FScrollBarAlways == saBoth) {
        TBaseGrid::WndProc(Message);
        // The standard handling gave the bars their plain ranges back.
        UpdateVertScrollProportion();
        UpdateHorzScrollProportion();
        // Showing a flat bar sizes the window again: that size goes the standard way.
        FInWMSize = true;
        // May send further size messages; the flag around it is what sends them to the base class.
        FlatApplyAll();
        FInWMSize = false;
        const TScrollStyle bars = GetScrollBars();
        // Bars the ScrollBars property does not ask for are hidden again after the steps above.
        if (bars != ssHorizontal && bars != ssBoth)
            ShowScrollBar(GetHandle(), SB_HORZ, FALSE);
        if (bars != ssVertical && bars != ssBoth)
            ShowScrollBar(GetHandle(), SB_VERT, FALSE);
        Message.Result = 1;
        return;
    }
    const int stretchCol = FColumnSize->GetStretchColumn();
    // A stretch column outside the grid, such as -1, means that the last column takes the spare
    // width.
    const int stretched = stretchCol >= 0 && stretchCol < GetColCount() ? stretchCol : GetColCount() - 1;
    int others = 0;
    for (int c = 0; c < GetColCount(); ++c)
        if (c != stretched)
            others += GetColWidths(c);
    // Equal shares follow the width either way; one column only grows.
    const bool stretchNow = FColumnSize->GetStretchAll() || others < newWidth;
    {
        FInWMSize = true;
        // Clears the flag on an exception too; if it stayed set, later size messages would skip
        // the stretching.
        const TScopeExit sized([this] { FInWMSize = false; });
        if (stretchNow)
            StretchOnNotice(stretchCol, newWidth);
        TBaseGrid::WndProc(Message);
        // A vertical bar that came or went with the new size moved the client
        // edge the columns were just stretched to: stretch them to it again,
        // or they overflow under the bar and bring a needless horizontal one.
        const int clientWidth = GetClientWidth();
        // For example, the window is 400 wide and a 17 pixel bar appears, leaving 383. If the
        // other columns take 300, the stretch is done again for 383; if they take 390, there is no
        // room left and it is not.
        if (clientWidth != newWidth && (FColumnSize->GetStretchAll() || others < clientWidth))
            StretchOnNotice(stretchCol, clientWidth);
        UpdateVertScrollProportion();
        UpdateHorzScrollProportion();
    }
    if (stretchNow && FScrollBarAlways == saNone)
        FireEvent(OnGridResize, this);
    Message.Result = 1;
}

// --- the wheel ---------------------------------------------------------------------------

bool TAdvStringGrid::WheelMessage(TMessage& Message)
{
    // While panning or designing, the wheel is not handled here and the message goes on.
    if (wheelpan || DesignTime())
        return false;
    // The high word is signed: a negative value is a notch down, towards the user. Read without
    // the cast it would look like a large notch up.
    const short delta = static_cast<short>(HIWORD(Message.WParam));
    // Screen coordinates can be negative on a monitor left of or above the main one, so each half
    // is cast to short.
    POINT mouse{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
    POINT client = mouse;
    ::ScreenToClient(GetHandle(), &client);
    if (FScrollBar && FScrollBar->HandleAllocated())
        FScrollBar->SetVisible(false);
    // Outside the client area the notch is used up without effect, because true ends the handling.
    if (FMouseActions->GetWheelActive() == waMouseOver) {
        const RECT r = GetClientRect();
        if (!PtInRect(&r, client))
            return true;
    }
    if (TWinControl* parent = GetParent(); parent && parent->HandleAllocated() &&
                                           SendOwnMessage(parent->GetHandle(), CM_MOUSEWHEEL_MSG, Message.WParam,
                                                          Message.LParam) != 0)
        return true;
    // Zooming comes after the parent's veto but before the EnableWheel test, so Ctrl and the wheel
    // zoom even when wheel scrolling is off.
    if ((LOWORD(Message.WParam) & MK_CONTROL) && FIntelliZoom) {
        Zoom(delta < 0 ? -wheelscrl : wheelscrl);
        DoIntelliZoom();
        return true;
    }
    if (!FEnableWheel || (FFixedRowAlways && GetRowCount() == 1))
        return true;

    const TGridRect oldSelection = GetSelection();
    // An increment below 1 stands for the default step held in wheelscrl.
    const int step = FMouseActions->GetWheelIncrement() < 1 ? wheelscrl : FMouseActions->GetWheelIncrement();
    const bool scrollOnly = FMouseActions->GetWheelAction() == waScroll;
    const int firstRow = GetFixedRows();
    // The footer rows at the bottom are left out, so the wheel cannot make one of them the current
    // row.
    const int lastRow = GetRowCount() - FFixedFooters - 1;
    int target = GetRow();
    if (scrollOnly) {
        if (delta < 0) {
            // The view stops where the last rows fill it. With 100 rows, 20 visible, top row 78
            // and step 3, the new top is 80 and not 81.
            if (GetTopRow() < GetRowCount() - GetVisibleRowCount())
                SetTopRowEx(std::min(GetTopRow() + step, GetRowCount() - GetVisibleRowCount()));
        } else if (GetTopRow() > firstRow) {
            SetTopRowEx(std::max(GetTopRow() - step, firstRow));
        }
    } else {
        target = delta < 0 ? GetRow() + step : GetRow() - step;
    }
    // std::clamp needs a lower bound that does not exceed the upper one; in a grid without normal
    // rows lastRow falls below firstRow, and the inner max covers that.
    target = std::clamp(target, firstRow, std::max(firstRow, lastRow));
    if (GetCol() < FirstNormalCol() || GetCol() >= GetColCount())
        FocusCell(std::clamp(GetCol(), FirstNormalCol(), GetColCount() - 1), std::clamp(GetRow(), firstRow, lastRow));

    int rowDelta = 0;
    if (!scrollOnly && target >= firstRow && target <= lastRow) {
        const int leftCol = GetLeftCol();
        StartUpdate();
        if (FMouseActions->GetDisjunctRowSelect())
            ClearDisjunctRowSelect();
        // Holds the distance asked for, measured before the move; ConfirmMessageHandled receives
        // this and not the distance really covered.
        rowDelta = target - GetRow();
        SetRowEx(target);
        // A refused row (disabled, say) does not stop the wheel: the target
        // goes on by the same shortfall while it stays in the grid.
        const int shortfall = target - GetRow();
        while (shortfall != 0 && GetRow() != target) {
            target += shortfall;
            if (target < firstRow || target > lastRow)
                break;
            SetRowEx(target);
        }
        // Nothing in range was accepted, so one try is made halfway. From row 10 with step 2 and
        // last row 15, rows 12 and 14 are refused, 16 is outside, and row 13 is tried.
        if (GetRow() != target) {
            const int halfway = GetRow() + static_cast<int>(Round((target - GetRow()) / 2.0));
            SetRowEx(std::clamp(halfway, firstRow, lastRow));
            if (delta >= 0 && GetTopRow() > firstRow)
                SetTopRowEx(GetTopRow() - 1);
        }
        // Changing the row with whole-row selection may scroll sideways, so the left column noted
        // before the move is put back.
        if (GetOptions().Contains(goRowSelect) && FNavigation->GetKeepHorizScroll())
            SetLeftCol(leftCol);
        // Sets the update count to 0 and invalidates the window if a paint was declined meanwhile,
        // which makes the moves above appear as one.
        ResetUpdate();
    }
    bool handled = false;
    ConfirmMessageHandled(rowDelta, handled);
    if (handled) {
        Message.Result = 1;
        const bool disjunct = FMouseActions->GetDisjunctRowSelect();
        const TShiftState shift = disjunct ? KeyboardStateToShiftState() : TShiftState();
        // The handler's position depends on the mode: screen coordinates with disjunct row
        // selection, client coordinates when the wheel works under the pointer, and 0,0 otherwise.
        const POINT pos = disjunct ? mouse : (FMouseActions->GetWheelActive() == waMouseOver ? client : POINT{0, 0});
        bool wheelHandled = false;
        if (delta < 0 && OnMouseWheelDown)
            OnMouseWheelDown(this, shift, pos, wheelHandled);
        else if (delta >= 0 && OnMouseWheelUp)
            OnMouseWheelUp(this, shift, pos, wheelHandled);
    }
    // Compared once after all the moves, so several row changes in one notch give a single event
    // from here.
    const TGridRect sel = GetSelection();
    if (sel != oldSelection)
        DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
    // Also where the view was at its end already. Only a notch down: after
    // a notch up the view is still at its end, and raising it again would
    // keep the wheel from ever scrolling back.
    if (delta < 0 && SearchFooterAtEnd())
        KeepLastRowAboveSearchFooter();
    return true;
}

bool TAdvStringGrid::HandleWheelDown(TShiftState Shift, POINT MousePos)
{
    // With a drop list open the grid does not claim the wheel.
    if (FDropList->GetVisible() || FDropCheckList->GetVisible())
        return false;
    // In these modes the base class would move the current cell, so it is passed by and just the
    // event is raised.
    if (FMouseActions->GetWheelAction() == waScroll || !FEnableWheel) {
        bool handled = false;
        if (OnMouseWheelDown)
            OnMouseWheelDown(this, Shift, MousePos, handled);
        return handled;
    }
    const bool directEdit = FMouseActions->GetDirectEdit();
    // Switched off while the base class moves the row, so that arriving in a new cell does not
    // open its editor, and restored afterwards.
    FMouseActions->SetDirectEdit(false);
    const bool editing = GetEditorMode();
    const bool result = TBaseGrid::HandleWheelDown(Shift, MousePos);
    // The move may have closed the editor that held the focus; the grid takes it back so that the
    // keyboard keeps working.
    if (editing && CanFocus())
        SetFocus();
    FMouseActions->SetDirectEdit(directEdit);
    return result;
}

bool TAdvStringGrid::HandleWheelUp(TShiftState Shift, POINT MousePos)
{
    if (FDropList->GetVisible() || FDropCheckList->GetVisible())
        return false;
    if (FMouseActions->GetWheelAction() == waScroll || !FEnableWheel) {
        bool handled = false;
        if (OnMouseWheelUp)
            OnMouseWheelUp(this, Shift, MousePos, handled);
        return handled;
    }
    // Without a valid current cell there is nothing to move from, so the notch is reported as
    // handled.
    if (GetCol() >= GetColCount() || GetRow() >= GetRowCount())
        return true;
    const bool directEdit = FMouseActions->GetDirectEdit();
    FMouseActions->SetDirectEdit(false);
    const bool editing = GetEditorMode();
    const bool result = TBaseGrid::HandleWheelUp(Shift, MousePos);
    if (editing && CanFocus())
        SetFocus();
    FMouseActions->SetDirectEdit(directEdit);
    return result;
}

// --- middle-button panning ------------------------------------------------------------------

bool TAdvStringGrid::StartPanning(const TMessage& Message)
{
    // Panning needs a wheel, an allowed direction and at least one normal row. On false, WndProc
    // treats the press as an ordinary button message.
    if (wheelmsg == 0 || FIntelliPan == ipNone || GetRowCount() <= GetFixedRows())
        return false;
    FICursor = GridCursor(8000, IDC_SIZEALL);
    prevcurs = ::SetCursor(FICursor);
    wheelpan = true;
    // Each tick of this 10 millisecond timer arrives as WM_TIMER and makes one PanStep.
    wheeltimer = TWindowTimer(GetHandle(), PanTimerID, 10);
    // The point of the press in client coordinates. PanStep measures the pointer's distance from
    // it, and the mark is drawn and erased there.
    wheelpanpos = {static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
    // With the mouse captured, a button press outside the grid reaches it as well and ends the
    // panning.
    SetCapture(GetHandle());
    SetShowHint(false);
    DrawPanGlyph(GetHandle(), GetCanvas(), FIntelliPan, wheelpanpos);
    return true;
}

void TAdvStringGrid::StopPanning()
{
    ReleaseCapture();
    // Stopped before wheelpan is cleared; a tick already in the queue is turned away by the test
    // in TimerMessage.
    wheeltimer.Kill();
    ::SetCursor(prevcurs);
    SetShowHint(true);
    wheelpan = false;
    // This also runs while the window is being destroyed, hence the test for a handle before the
    // mark is erased.
    if (HandleAllocated()) {
        RECT glyph{wheelpanpos.x, wheelpanpos.y, wheelpanpos.x + PanGlyphSize, wheelpanpos.y + PanGlyphSize};
        ::InvalidateRect(GetHandle(), &glyph, TRUE);
    }
}

void TAdvStringGrid::PanStep()
{
    POINT m{};
    GetCursorPos(&m);
    ::ScreenToClient(GetHandle(), &m);
    // Within 5 pixels of the starting point nothing moves. With the start at y 200, 195 to 205
    // give 0, 206 gives 1 and 194 gives -1.
    int v = m.y < wheelpanpos.y - 5 ? -1 : (m.y > wheelpanpos.y + 5 ? 1 : 0);
    int h = m.x < wheelpanpos.x - 5 ? -1 : (m.x > wheelpanpos.x + 5 ? 1 : 0);
    // The locked axis is zeroed before the cursor is chosen, so the cursor shows directions the
    // grid really pans.
    if (FIntelliPan == ipHorizontal)
        v = 0;
    if (FIntelliPan == ipVertical)
        h = 0;
    // Neutral, down, left, right, up, up-right, up-left, down-right, down-left.
    int cursor = 8000;
    if (v == 0 && h == 0)
        cursor = 8000;
    else if (v == 1 && h == 0)
        cursor = 8001;
    else if (v == 0 && h == -1)
        cursor = 8002;
    else if (v == 0 && h == 1)
        cursor = 8003;
    else if (v == -1 && h == 0)
        cursor = 8004;
    else if (v == -1 && h == 1)
        cursor = 8005;
    else if (v == -1 && h == -1)
        cursor = 8006;
    else if (v == 1 && h == 1)
        cursor = 8007;
    else
        cursor = 8008;
    FPanCursor = cursor;
    ::SetCursor(cursor == 8000 ? FICursor : GridCursor(cursor, IDC_SIZEALL));

    const TGridRect oldSelection = GetSelection();
    const int lastRow = GetRowCount() - FFixedFooters - 1;
    const int lastCol = GetColCount() - FFixedRightCols - 1;
    // Brings a current cell that sits in the fixed or footer area into the normal cells, since the
    // steps below move from it. The inner max keeps the clamp bounds in order when there are no
    // normal cells.
    if (GetRow() < GetFixedRows() || GetRow() > lastRow || GetCol() < FirstNormalCol() || GetCol() > lastCol)
        FocusCell(std::clamp(GetCol(), FirstNormalCol(), std::max(FirstNormalCol(), lastCol)),
                  std::clamp(GetRow(), GetFixedRows(), std::max(GetFixedRows(), lastRow)));
    // The mark is not part of the grid's picture: a scroll would carry it along.
    const auto invalidateGlyph = [this] {
        RECT glyph{wheelpanpos.x, wheelpanpos.y, wheelpanpos.x + PanGlyphSize, wheelpanpos.y + PanGlyphSize};
        ::InvalidateRect(GetHandle(), &glyph, TRUE);
    };
    // With waScroll each tick moves the view by one column or row and leaves the current cell
    // alone; otherwise the current cell moves and the view follows it.
    if (FMouseActions->GetWheelAction() == waScroll) {
        if (h == -1 && GetLeftCol() > GetFixedCols()) {
            invalidateGlyph();
            SetLeftCol(GetLeftCol() - 1);
        }
        if (h == 1 && GetLeftCol() < GetColCount() - GetVisibleColCount()) {
            invalidateGlyph();
            SetLeftCol(GetLeftCol() + 1);
        }
        if (v == -1 && GetTopRow() > GetFixedRows()) {
            invalidateGlyph();
            SetTopRowEx(GetTopRow() - 1);
        }
        if (v == 1 && GetTopRow() < GetRowCount() - GetVisibleRowCount()) {
            invalidateGlyph();
            SetTopRowEx(GetTopRow() + 1);
        }
    } else {
        // Tells whether going to this column would scroll the view; the mark needs erasing
        // beforehand in that case alone.
        const auto colScrolls = [this](int c) { return c < GetLeftCol() || c >= GetLeftCol() + GetVisibleColCount(); };
        const auto rowScrolls = [this](int r) { return r < GetTopRow() || r >= GetTopRow() + GetVisibleRowCount(); };
        if (h == -1 && GetCol() > GetFixedCols()) {
            if (colScrolls(GetCol() - 1))
                invalidateGlyph();
            SetCol(GetCol() - 1);
        }
        if (h == 1 && GetCol() < lastCol) {
            if (colScrolls(GetCol() + 1))
                invalidateGlyph();
            SetCol(GetCol() + 1);
        }
        if (v == -1 && GetRow() > GetFixedRows()) {
            if (rowScrolls(GetRow() - 1))
                invalidateGlyph();
            SetRowEx(GetRow() - 1);
        }
        if (v == 1 && GetRow() < lastRow) {
            if (rowScrolls(GetRow() + 1))
                invalidateGlyph();
            SetRowEx(GetRow() + 1);
        }
    }
    // Drawn anew at each step, as the scroll and the invalidation above may have removed it.
    DrawPanGlyph(GetHandle(), GetCanvas(), FIntelliPan, wheelpanpos);
    const TGridRect sel = GetSelection();
    if (sel != oldSelection)
        DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
}

// --- zoom ------------------------------------------------------------------------------------

void TAdvStringGrid::Zoom(int x)
{
    // The limit applies to the total and is tested before anything changes: at factor 19 a step of
    // 2 would give 21, so the grid stays at 19. The factor is a sum of pixels added to each size,
    // not a ratio.
    const int zoom = FZoomFactor + x;
    if (zoom < -20 || zoom > 20)
        return;
    FScrollLock = true;
    FZoomFactor = zoom;
    const auto lock = UpdateLock();
    // Released before the update lock, whose end repaints.
    const TScopeExit unlockScroll([this] { FScrollLock = false; });
    // Hidden columns and rows (size 0) stay hidden.
    for (int c = 0; c < GetColCount(); ++c)
        if (GetColWidths(c) > 0 && GetColWidths(c) + x > 0)
            SetColWidths(c, GetColWidths(c) + x);
    // A row that would shrink to 0 or less keeps its height: 2 with a step of -3 stays 2. At 0 it
    // would count as hidden and no later zoom would bring it back.
    for (int r = 0; r < GetRowCount(); ++r)
        if (GetRowHeights(r) > 0 && GetRowHeights(r) + x > 0)
            SetRowHeights(r, GetRowHeights(r) + x);
}

// --- balloon tooltip ----------------------------------------------------------------------------

void TAdvStringGrid::BalloonInit()
{
    // Runs once per window; BalloonDone clears the flag when the window goes.
    if (FBalloonInitialised || !HandleAllocated())
        return;
    // Set before the window is created, so a failed creation is not tried again until BalloonDone
    // has run.
    FBalloonInitialised = true;
    FHToolTip.Reset(CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetHandle(), nullptr,
                                    HInstance(), nullptr));
    if (!FHToolTip)
        return;
    SetWindowPos(FHToolTip.Get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    // The tool is named by its window handle, and the tooltip watches the grid's mouse messages
    // itself, so WndProc need not relay them.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = GetHandle();
    info.uId = reinterpret_cast<UINT_PTR>(GetHandle());
    info.rect = GetClientRect();
    // The tooltip asks for its text when it is about to show. The request comes as WM_NOTIFY,
    // which WndProc passes to HandleWMNotify.
    info.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(FHToolTip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    wchar_t title[256] = {};
    const String caption = L"ToolTipText";
    // At most 255 characters are copied into the zeroed buffer, which leaves its last one as the
    // terminator.
    caption.copy(title, std::min<size_t>(caption.size(), 255));
    SendMessageW(FHToolTip.Get(), TTM_SETTITLEW, 3, reinterpret_cast<LPARAM>(title));
    const TBalloonSettings* b = FBalloonSettings.get();
    // A delay of -1 leaves the tooltip control's own timing in force; the same holds for the two
    // settings below.
    if (b->GetInitialDelay() != -1)
        SendMessageW(FHToolTip.Get(), TTM_SETDELAYTIME, TTDT_INITIAL, b->GetInitialDelay());
    if (b->GetReshowDelay() != -1)
        SendMessageW(FHToolTip.Get(), TTM_SETDELAYTIME, TTDT_RESHOW, b->GetReshowDelay());
    if (b->GetAutoHideDelay() != -1)
        SendMessageW(FHToolTip.Get(), TTM_SETDELAYTIME, TTDT_AUTOPOP, b->GetAutoHideDelay());
    if (b->GetTransparency() != 0 && PlatformProbe().LayeredWindows) {
        SetWindowLongPtrW(FHToolTip.Get(), GWL_EXSTYLE,
                          GetWindowLongPtrW(FHToolTip.Get(), GWL_EXSTYLE) | WS_EX_LAYERED);
        // The setting counts transparency and the system wants opacity, so it is turned round: 55
        // becomes an alpha of 200. The layered style set just before is required for this call to
        // work.
        SetLayeredWindowAttributes(FHToolTip.Get(), 0, static_cast<BYTE>(255 - b->GetTransparency()), LWA_ALPHA);
    }
}

// Drops the tooltip window and allows a new one, so a grid whose window is created again can run
// BalloonInit from the start.
void TAdvStringGrid::BalloonDone()
{
    FHToolTip.Reset();
    FBalloonInitialised = false;
}
