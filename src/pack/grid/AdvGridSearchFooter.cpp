// The search bar under the grid's cells: its edit line, buttons and match-case
// box, and the grid's answers to them. Typing searches at once with
// AutoSearch; Enter, Ctrl+Enter, the buttons and their Alt accelerators find
// the next or previous match and may wrap round at the end once.
#include "AdvGrid.h"
#include "AdvGridButtons.h"
#include "AdvUtil.h"
#include <algorithm>

namespace {

// The named bitmap resource as the glyph of one state; a missing resource
// leaves that state to the button's default.
void LoadGlyph(TAdvGridButton* Button, void (TAdvGridButton::*Set)(TBitmap*), const wchar_t* Name)
{
    if (!FindResourceW(HInstance(), Name, reinterpret_cast<LPCWSTR>(RT_BITMAP)))
        return;
    TOwned<TBitmap> glyph(New<TBitmap>());
    glyph->LoadFromResourceName(HInstance(), Name);
    (Button->*Set)(glyph.get());
}

// An empty hint also turns ShowHint off, so clearing a hint text later undoes what an earlier call
// switched on.
void ApplyHint(TControl* Control, const String& Hint)
{
    Control->SetHint(Hint);
    Control->SetShowHint(!Hint.empty());
}

} // namespace

// --- the edit line ------------------------------------------------------------------------------

void TRetEdit::CreateParams(TCreateParams& Params)
{
    // The base class fills in Params first; the style bit is then added to its result, which would
    // otherwise overwrite it.
    TEdit::CreateParams(Params);
    // A multi-line edit takes Enter as a key of its own instead of the
    // dialog's default button.
    Params.Style |= ES_MULTILINE;
}

// Enter is used up here and every other key goes to the base class. Ctrl is read from the keyboard
// state and picks the event: with Ctrl down and no OnCtrlReturn set nothing happens, and OnReturn
// is not called in its place.
void TRetEdit::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key != VK_RETURN) {
        TEdit::KeyDown(Key, Shift);
        return;
    }
    // Cleared before the events run, so the key counts as handled even when neither event is set.
    Key = 0;
    if (GetKeyState(VK_CONTROL) < 0) {
        if (OnCtrlReturn)
            OnCtrlReturn(this);
    } else if (OnReturn) {
        OnReturn(this);
    }
}

void TRetEdit::KeyPress(wchar_t& Key)
{
    // Enter arrives here as character 13 and Ctrl+Enter as character 10, so both are caught.
    if (Key != 13 && Key != 10) {
        TEdit::KeyPress(Key);
        return;
    }
    // The line break Enter and Ctrl+Enter would type is dropped without a beep.
    wchar_t ch = Key;
    // The handler gets a copy of the character, so whatever it writes there cannot bring the line
    // break back.
    if (OnKeyPress)
        OnKeyPress(this, ch);
    Key = 0;
}

// --- the panel -----------------------------------------------------------------------------------

TSearchPanel::TSearchPanel(TComponent* AOwner) : TCustomPanel(AOwner)
{
    // The panel is passed to each control as its owner and is then made its parent as well, which
    // a control needs before it can show.
    FEdit = New<TRetEdit>(this);
    FForwardButton = New<TAdvGridButton>(this);
    FBackwardButton = New<TAdvGridButton>(this);
    FExitButton = New<TAdvGridButton>(this);
    FHiliteButton = New<TAdvGridButton>(this);
    FMatchCase = New<TAdvCheckBox>(this);
    for (TControl* c : std::initializer_list<TControl*>{FEdit, FForwardButton, FBackwardButton, FExitButton,
                                                         FHiliteButton, FMatchCase})
        c->SetParent(this);

    FEdit->SetBounds(25, 6, 110, FEdit->GetHeight());
    FEdit->OnChange = [this](TObject*) { EditChanged(); };
    // Enter and Ctrl+Enter act as the buttons would, which an empty text disables.
    FEdit->OnReturn = [this](TObject*) {
        if (FForwardButton->GetEnabled() && OnForwardClick)
            OnForwardClick(this);
    };
    FEdit->OnCtrlReturn = [this](TObject*) {
        if (FBackwardButton->GetEnabled() && OnBackwardClick)
            OnBackwardClick(this);
    };

    // These three start disabled because the edit line starts empty; EditChanged enables them once
    // there is text.
    for (TAdvGridButton* b : {FForwardButton, FBackwardButton, FHiliteButton}) {
        b->SetParentFont(true);
        b->SetEnabled(false);
        b->SetFlat(true);
    }
    FForwardButton->SetBounds(140, 5, 90, 23);
    LoadGlyph(FForwardButton, &TAdvGridButton::SetGlyphDisabled, L"ASGARDOWND");
    LoadGlyph(FForwardButton, &TAdvGridButton::SetGlyph, L"ASGARDOWN");
    FBackwardButton->SetBounds(235, 5, 90, 23);
    LoadGlyph(FBackwardButton, &TAdvGridButton::SetGlyphDisabled, L"ASGARUPD");
    LoadGlyph(FBackwardButton, &TAdvGridButton::SetGlyph, L"ASGARUP");
    FExitButton->SetBounds(5, 7, 14, 14);
    FExitButton->SetFlat(true);
    LoadGlyph(FExitButton, &TAdvGridButton::SetGlyphHot, L"ASGCLOSEH");
    LoadGlyph(FExitButton, &TAdvGridButton::SetGlyphDown, L"ASGCLOSED");
    LoadGlyph(FExitButton, &TAdvGridButton::SetGlyph, L"ASGCLOSE");
    // The highlight button stays down until clicked again. It keeps a font
    // of its own, plain whatever the bar's.
    FHiliteButton->SetBounds(330, 5, 90, 23);
    FHiliteButton->SetStyle(tasCheck);
    FHiliteButton->SetParentFont(false);
    FHiliteButton->GetFont()->SetStyle(TFontStyles{});
    LoadGlyph(FHiliteButton, &TAdvGridButton::SetGlyphDisabled, L"ASGHID");
    LoadGlyph(FHiliteButton, &TAdvGridButton::SetGlyph, L"ASGHI");
    FMatchCase->SetBounds(425, 8, 200, 18);

    // The panel's own events are looked up at the time of the click, so the grid can attach or
    // replace them after construction. The panel only passes clicks on and does no searching
    // itself.
    FForwardButton->OnClick = [this](TObject*) {
        if (OnForwardClick)
            OnForwardClick(this);
    };
    FBackwardButton->OnClick = [this](TObject*) {
        if (OnBackwardClick)
            OnBackwardClick(this);
    };
    FExitButton->OnClick = [this](TObject*) {
        if (OnExitClick)
            OnExitClick(this);
    };
    FHiliteButton->OnClick = [this](TObject*) {
        if (OnHighLightClick)
            OnHighLightClick(this);
    };
    FMatchCase->OnClick = [this](TObject*) {
        if (OnMatchCaseClick)
            OnMatchCaseClick(this);
    };
}

// clNone means no gradient: Paint then fills the bar with the plain Color.
void TSearchPanel::SetColorTo(TColor Value)
{
    colorTo_ = Value;
    Invalidate();
}

String TSearchPanel::GetSearchText() const
{
    return FEdit->GetText();
}

void TSearchPanel::SetSearchText(const String& Value)
{
    FEdit->SetText(Value);
}

bool TSearchPanel::GetMatchCase() const
{
    return FMatchCase->GetChecked();
}

void TSearchPanel::SetMatchCase(bool Value)
{
    FMatchCase->SetChecked(Value);
}

bool TSearchPanel::GetHighlightDown() const
{
    return FHiliteButton->GetDown();
}

void TSearchPanel::SetHighlightDown(bool Value)
{
    FHiliteButton->SetDown(Value);
}

void TSearchPanel::FocusSearchEdit()
{
    // SetFocus on a control that is hidden or disabled raises an exception in the VCL, so this is
    // asked first.
    if (FEdit->CanFocus())
        FEdit->SetFocus();
}

// Positions are given as for left-to-right reading and mirrored when the grid reads right to left:
// in a bar 600 wide the edit line at 25 with width 110 goes to 600 - 110 - 25 = 465. A hidden find
// button gets height 0 but keeps its place, while a hidden highlight button gives its place to the
// match-case box, which moves from 425 to 330.
void TSearchPanel::LayoutControls()
{
    const bool rtl = grid_ && grid_->GetBiDiMode() == bdRightToLeft;
    const auto place = [&](TControl* c, int left, int top, int width, int height) {
        c->SetBounds(rtl ? GetWidth() - width - left : left, top, width, height);
    };
    place(FEdit, 25, 6, 110, FEdit->GetHeight());
    place(FForwardButton, 140, 5, 90, FForwardButton->GetVisible() ? 23 : 0);
    place(FBackwardButton, 235, 5, 90, FBackwardButton->GetVisible() ? 23 : 0);
    place(FExitButton, 5, 7, 14, 14);
    place(FHiliteButton, 330, 5, 90, FHiliteButton->GetVisible() ? 23 : 0);
    place(FMatchCase, FHiliteButton->GetVisible() ? 425 : 330, 8, 200, FMatchCase->GetVisible() ? 18 : 0);
}

// Runs each time the window handle is created, so OnCreatedSearchFooter can fire more than once
// for the same bar. The controls are in place before the handler sees them.
void TSearchPanel::CreateWnd()
{
    TCustomPanel::CreateWnd();
    LayoutControls();
    if (grid_ && grid_->OnCreatedSearchFooter)
        grid_->OnCreatedSearchFooter(grid_);
}

void TSearchPanel::Resize()
{
    TCustomPanel::Resize();
    // Mirrored places follow the width.
    if (HandleAllocated())
        LayoutControls();
}

void TSearchPanel::Paint()
{
    TCustomPanel::Paint();
    TCanvas* canvas = GetCanvas();
    const TRect r = GetClientRect();
    if (colorTo_ == clNone) {
        canvas->GetBrush()->SetColor(GetColor());
        canvas->FillRect(r);
    } else {
        DrawGradientRect(canvas, GetColor(), colorTo_, 32, r, false);
    }
    // The line along the top edge parts the bar from the cells. It is drawn last, since the fill
    // covers the whole client area.
    canvas->GetPen()->SetColor(grid_ ? grid_->GetGridLineColor() : clGray);
    canvas->MoveTo(r.left, r.top);
    canvas->LineTo(r.right, r.top);
}

// The buttons are switched before OnEditChange is raised, so a handler already finds them matching
// the text. Their enabled state also decides whether Enter and Ctrl+Enter do anything.
void TSearchPanel::EditChanged()
{
    const bool any = !FEdit->GetText().empty();
    for (TAdvGridButton* b : {FForwardButton, FBackwardButton, FHiliteButton})
        b->SetEnabled(any);
    if (OnEditChange)
        OnEditChange(this);
}

// --- the grid's side ------------------------------------------------------------------------------

void TAdvStringGrid::UpdateSearchPanel()
{
    if (LoadingNow() || !FSearchPanel)
        return;
    TSearchPanel* panel = FSearchPanel;
    TSearchFooter* footer = FSearchFooter.get();
    // Hiding a bar whose highlight was on, or highlighting always, changes the cells.
    if ((panel->GetHighlightDown() && panel->GetVisible() && !footer->GetVisible()) || footer->GetAlwaysHighLight())
        Invalidate();
    panel->SetColor(footer->GetColor());
    panel->SetColorTo(footer->GetColorTo());
    // The test above compares the panel's old visibility with the footer's wanted one, so it has
    // to come before this line makes them equal.
    panel->SetVisible(footer->GetVisible());
    panel->FindNextCaption = footer->GetFindNextCaption();
    panel->FindPrevCaption = footer->GetFindPrevCaption();
    panel->MatchCaseCaption = footer->GetMatchCaseCaption();
    panel->HighLightCaption = footer->GetHighLightCaption();
    panel->HintFindNext = footer->GetHintFindNext();
    panel->HintFindPrev = footer->GetHintFindPrev();
    panel->HintClose = footer->GetHintClose();
    panel->HintHighlight = footer->GetHintHighlight();
    panel->GetFont()->Assign(footer->GetFont());

    TAdvGridButton* next = panel->GetForwardButton();
    TAdvGridButton* prev = panel->GetBackwardButton();
    TAdvGridButton* hilite = panel->GetHiliteButton();
    TAdvCheckBox* matchCase = panel->GetMatchCaseBox();
    next->SetCaption(panel->FindNextCaption);
    prev->SetCaption(panel->FindPrevCaption);
    hilite->SetCaption(panel->HighLightCaption);
    matchCase->SetCaption(panel->MatchCaseCaption);

    // The text buttons take the grid's look; a grid following the theme
    // makes them follow it too, flat.
    const AdvGrid::TControlStyle style = FControlLook->GetControlStyle();
    // A style named in none of the branches leaves the button's settings as they were. The theme
    // setting comes last and so has the final word on the flat look.
    for (TAdvGridButton* b : {next, prev, hilite}) {
        if (style == AdvGrid::csFlat) {
            b->SetFlat(true);
        } else if ((style == AdvGrid::csWinXP || style == AdvGrid::csTheme) && !FAutoThemeAdapt) {
            b->SetAutoXPStyle(true);
            b->SetFlat(false);
        } else if (style == AdvGrid::csClassic) {
            b->SetAutoXPStyle(false);
            b->SetFlat(false);
        }
        b->SetAutoThemeAdapt(FAutoThemeAdapt);
        if (FAutoThemeAdapt)
            b->SetFlat(true);
    }

    hilite->SetVisible(footer->GetShowHighLight());
    panel->GetExitButton()->SetVisible(footer->GetShowClose());
    matchCase->SetVisible(footer->GetShowMatchCase());
    // The box shows the bar's colours behind its caption.
    matchCase->SetTransparent(true);
    prev->SetVisible(footer->GetShowFindPrev());
    next->SetVisible(footer->GetShowFindNext());
    ApplyHint(next, panel->HintFindNext);
    ApplyHint(prev, panel->HintFindPrev);
    ApplyHint(panel->GetExitButton(), panel->HintClose);
    ApplyHint(hilite, panel->HintHighlight);
    // The layout reads which buttons are visible, so it follows the visibility settings above.
    panel->LayoutControls();

    if (footer->GetVisible()) {
        // The height is set before the rows are moved, because KeepLastRowAboveSearchFooter reads
        // it from the panel.
        panel->SetHeight(32);
        panel->SetTop(GetHeight() - 32);
        KeepLastRowAboveSearchFooter();
    } else {
        panel->SetHeight(0);
    }
}

// Also false when no bar is showing or the grid has no window yet, so false alone does not mean
// that the bar covers the last row.
bool TAdvStringGrid::IsLastRowAboveSearchFooter()
{
    if (!FSearchFooter->GetVisible() || !FSearchPanel || !HandleAllocated())
        return false;
    const TRect last = CellRect(0, GetRowCount() - 1);
    // A last row out of view lies below the client area too.
    if (last.bottom <= last.top)
        return false;
    // Two pixels of overlap are allowed: with a client height of 400 and a bar of 32, a bottom
    // edge of up to 370 still counts as above the bar.
    return last.bottom <= GetClientHeight() - FSearchPanel->GetHeight() + 2;
}

// Scrolls down one row at a time until the last row's bottom edge clears the bar, by the same
// two-pixel rule as IsLastRowAboveSearchFooter.
void TAdvStringGrid::KeepLastRowAboveSearchFooter()
{
    if (!FSearchFooter->GetVisible() || !FSearchPanel || !HandleAllocated())
        return;
    // Without room for more than one default row above the bar, scrolling could not help. The flag
    // turns away a nested call made while the loop below is scrolling.
    if (GetClientHeight() <= GetDefaultRowHeight() + FSearchPanel->GetHeight() || FKeepingAboveFooter)
        return;
    const TFlagGuard keeping(FKeepingAboveFooter);
    const int lastRow = GetRowCount() - 1;
    // Only while the last row is in view: a row out of view is not below the bar.
    while (GetRow() <= lastRow && GetTopRow() < lastRow) {
        const TRect last = CellRect(0, lastRow);
        if (last.bottom <= last.top || last.bottom <= GetClientHeight() - FSearchPanel->GetHeight() + 2)
            break;
        const int top = GetTopRow();
        SetTopRow(top + 1);
        // If the top row did not move, the grid can scroll no further, and going on would loop
        // forever.
        if (GetTopRow() == top)
            break;
    }
}

// True once the top row has reached the last screenful: with 100 rows of which 20 are visible,
// from top row 80 on.
bool TAdvStringGrid::SearchFooterAtEnd()
{
    return FSearchFooter->GetVisible() && GetTopRow() >= GetRowCount() - GetVisibleRowCount();
}

bool TAdvStringGrid::SearchHighlightOn()
{
    return (FSearchPanel && FSearchPanel->GetHighlightDown()) || FSearchFooter->GetAlwaysHighLight();
}

// Builds the options for Find from the footer's settings and the match-case box. FromEdit tells a
// search while typing from one by the buttons. The panel must exist, and with a valid search
// column the call also sets FindCol.
TFindParams TAdvStringGrid::SearchFooterParams(bool FromEdit)
{
    TSearchFooter* footer = FSearchFooter.get();
    TFindParams params;
    params << fnAutoGoto;
    if (SearchHighlightOn())
        params << fnIgnoreHTMLTags;
    if (FSearchPanel->GetMatchCase())
        params << fnMatchCase;
    if (footer->GetSearchActiveColumnOnly())
        params << fnFindInCurrentCol;
    if (footer->GetSearchMatchStart())
        params << fnMatchStart;
    if (footer->GetSearchFixedCells())
        params << fnIncludeFixed;
    // The find buttons leave hidden rows alone.
    if (FromEdit && footer->GetSearchHiddenRows())
        params << fnIncludeHiddenRows;
    if (footer->GetSearchDirection() == sdLeftRight)
        params << fnDirectionLeftRight;
    const int column = footer->GetSearchColumn();
    // A column outside the grid, such as -1, sets no preset column and leaves FindCol unchanged.
    if (column >= 0 && column < TotalColCount()) {
        FindCol = DisplColIndex(column);
        params << fnFindInPresetCol;
        if (!FromEdit)
            params >> fnDirectionLeftRight;
    }
    return params;
}

// Runs when the text changes, and also from SearchMatchCaseClick. The OnSearchEditChange handler
// can stop the built-in search by clearing its flag; without AutoSearch the text waits for a find
// button or Enter.
void TAdvStringGrid::SearchEditChange(TObject*)
{
    TSearchPanel* panel = FSearchPanel;
    const String text = panel->GetSearchText();
    bool defaultSearch = true;
    if (OnSearchEditChange)
        OnSearchEditChange(this, text, defaultSearch);
    if (!defaultSearch || !FSearchFooter->GetAutoSearch())
        return;
    const TFindParams params = SearchFooterParams(true);
    const int column = FSearchFooter->GetSearchColumn();
    const bool highlight = SearchHighlightOn();
    // Column -1 repaints the whole grid, a valid column only itself, and one past the last column
    // nothing.
    const auto repaintSearched = [&] {
        if (column == -1)
            Invalidate();
        else if (column < TotalColCount())
            RepaintCol(DisplColIndex(column));
    };
    if (highlight)
        repaintSearched();
    TRetEdit* edit = panel->GetEdit();
    if (text.empty()) {
        edit->SetColor(clWindow);
        if (panel->GetHighlightDown())
            repaintSearched();
        return;
    }
    // Each change searches afresh from (-1, -1) and not from the last match, since the longer or
    // shorter text may match an earlier cell.
    SearchCell = Find(TPoint(-1, -1), text, params);
    // Puts the focus back in the edit line if it has gone elsewhere, so typing can go on.
    if (!edit->Focused() && edit->GetEnabled() && edit->CanFocus())
        edit->SetFocus();
    // Reported for a miss too; the column is then negative.
    DoSearchFooterAction(text, SearchCell.x, SearchCell.y, saFindFirst);
    if (SearchCell.x < 0) {
        // TColor keeps red in its lowest byte, so this turns the edit line red for text that was
        // not found.
        edit->SetColor(0x0000FF);
        return;
    }
    edit->SetColor(clWindow);
    ScrollInView(GetCol(), GetRow(), spMiddle);
    if (highlight)
        repaintSearched();
}

// One step from SearchCell to the next or previous match, shared by both buttons. Find's result is
// stored back in SearchCell, where the next step starts.
void TAdvStringGrid::SearchFooterStep(bool Backward)
{
    HideInplaceEdit();
    TSearchFooter* footer = FSearchFooter.get();
    const String text = FSearchPanel->GetSearchText();
    // With AutoSearch, typing has already set SearchCell. Without it, a text that differs from the
    // one last searched for must start over, or the step would go on from a match of the old text.
    if (!footer->GetAutoSearch()) {
        if (text != footer->GetLastSearch())
            SearchCell = TPoint(-1, -1);
        footer->SetLastSearch(text);
    }
    TFindParams params = SearchFooterParams(false);
    if (Backward)
        params << fnBackward;
    const bool floating = FFloatingFooter->GetVisible();
    // Scrolls two rows further when the current row is near the bottom, where the bar could cover
    // it, and not all rows fit. With top row 10, 20 visible rows and no floating footer the limit
    // is 10 + 20 + 1 - 3 = 28, so row 29 moves the top row to 12.
    const auto keepAbove = [&] {
        const int visible = GetVisibleRowCount();
        if (GetRow() > GetTopRow() + visible + (floating ? 0 : 1) - 3 &&
            visible + GetFixedRows() + (floating ? 1 : 0) < GetRowCount())
            SetTopRow(std::min(GetTopRow() + 2, GetRowCount() - 1));
    };
    // Two passes at most: the search from SearchCell and, after a miss, one more from the start. A
    // text found nowhere therefore ends the loop instead of wrapping for ever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SearchCell = Find(SearchCell, text, params);
        const bool found = SearchCell.x >= 0;
        // Going forward the match is centred before keepAbove, whose shift then stands; going
        // backward it is centred afterwards, so the centring stands.
        if (found && !Backward)
            ScrollInView(GetCol(), GetRow(), spMiddle);
        keepAbove();
        if (found && Backward)
            ScrollInView(GetCol(), GetRow(), spMiddle);
        DoSearchFooterAction(text, SearchCell.x, SearchCell.y, Backward ? saFindPrevious : saFindNext);
        if (found || attempt == 1)
            break;
        // Past the last match: the application may let the search start over.
        bool continueFromStart = true;
        // The flag starts as true, so the search wraps round unless it is cleared during this
        // call.
        DoSearchFooterSearchEnd(continueFromStart);
        if (!continueFromStart)
            break;
        SearchCell = TPoint(-1, -1);
    }
    FSearchPanel->Invalidate();
}

void TAdvStringGrid::SearchForwardClick(TObject*)
{
    SearchFooterStep(false);
}

void TAdvStringGrid::SearchBackwardClick(TObject*)
{
    SearchFooterStep(true);
}

void TAdvStringGrid::SearchExitClick(TObject*)
{
    // The event comes first, so its handler runs before the footer is told to hide.
    if (OnSearchFooterClose)
        OnSearchFooterClose(this);
    FSearchFooter->SetVisible(false);
}

void TAdvStringGrid::SearchHighLightClick(TObject*)
{
    Invalidate();
}

void TAdvStringGrid::SearchMatchCaseClick(TObject*)
{
    // With the highlight off nothing is searched now; the new setting counts from the next search,
    // as SearchFooterParams reads the box each time.
    if (FSearchPanel->GetHighlightDown())
        SearchEditChange(FSearchPanel);
}

// Returns true when a button has taken the character, and false leaves it to the caller.
bool TAdvStringGrid::SearchFooterDialogChar(wchar_t Ch)
{
    if (!FSearchFooter->GetVisible() || !FSearchPanel)
        return false;
    TSearchPanel* panel = FSearchPanel;
    const std::pair<TAdvGridButton*, const String*> buttons[] = {
        {panel->GetForwardButton(), &panel->FindNextCaption},
        {panel->GetBackwardButton(), &panel->FindPrevCaption},
        {panel->GetHiliteButton(), &panel->HighLightCaption},
    };
    for (const auto& [button, caption] : buttons) {
        // A hidden or disabled button does not claim its accelerator, so a later button with the
        // same letter can still take it.
        if (!IsAccel(Ch, *caption) || !button->GetVisible() || !button->GetEnabled())
            continue;
        // The highlight button is a toggle, so its down state is flipped here before Click is
        // called.
        if (button == panel->GetHiliteButton())
            button->SetDown(!button->GetDown());
        button->Click();
        return true;
    }
    return false;
}
