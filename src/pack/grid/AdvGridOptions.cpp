// The grid's option objects: keyboard, mouse, search bar, bands, the grid
// kept in step and the focus frame.
#include "AdvGridOptions.h"
#include "Grids.h"


// ---------------------------------------------------------------------------
// TNavigation

void TNavigation::SetAdvanceInsert(bool Value)
{
    // Notifies only when the stored value really changes, so writing the same value again is
    // silent.
    if (StoreChanged(advanceInsert_, Value))
        Changed();
}

void TNavigation::SetAdvanceAuto(bool Value)
{
    // Switching this on also switches on advancing with Enter. Switching it off leaves that option
    // as it is, so a caller who wants both off must clear both. No change event is sent.
    if (Value == advanceAuto_)
        return;
    advanceAuto_ = Value;
    if (Value)
        advanceOnEnter_ = true;
}

void TNavigation::SetAdvanceDirection(TAdvanceDirection Value)
{
    // As with AdvanceInsert, an unchanged value sends no event.
    if (StoreChanged(advanceDirection_, Value))
        Changed();
}

void TNavigation::Changed()
{
    FireEvent(OnChange, this);
}

void TNavigation::Assign(TPersistent* Source)
{
    // A null source or one of another class leaves the object untouched.
    auto* s = dynamic_cast<TNavigation*>(Source);
    if (!s)
        return;
    // The fields are copied directly, not through the setters, so OnChange does not fire and
    // switching on advanceAuto_ has no side effect on advanceOnEnter_, which is copied in its own
    // right. Event handlers stay with their own object. The list is kept by hand: a new option is
    // carried over only once it is added here.
    allowInsertRow_ = s->allowInsertRow_;
    allowDeleteRow_ = s->allowDeleteRow_;
    alwaysEdit_ = s->alwaysEdit_;
    advanceOnEnter_ = s->advanceOnEnter_;
    advanceOnEnterLoop_ = s->advanceOnEnterLoop_;
    advanceInsert_ = s->advanceInsert_;
    advanceAutoEdit_ = s->advanceAutoEdit_;
    autoGotoWhenSorted_ = s->autoGotoWhenSorted_;
    autoGotoIncremental_ = s->autoGotoIncremental_;
    autoComboDropSize_ = s->autoComboDropSize_;
    advanceDirection_ = s->advanceDirection_;
    allowClipboardShortCuts_ = s->allowClipboardShortCuts_;
    allowCtrlEnter_ = s->allowCtrlEnter_;
    allowSmartClipboard_ = s->allowSmartClipboard_;
    allowRTFClipboard_ = s->allowRTFClipboard_;
    allowFmtClipboard_ = s->allowFmtClipboard_;
    allowClipboardAlways_ = s->allowClipboardAlways_;
    allowClipboardRowGrow_ = s->allowClipboardRowGrow_;
    allowClipboardColGrow_ = s->allowClipboardColGrow_;
    advanceAuto_ = s->advanceAuto_;
    appendOnArrowDown_ = s->appendOnArrowDown_;
    editSelectAll_ = s->editSelectAll_;
    insertPosition_ = s->insertPosition_;
    clipboardPasteAction_ = s->clipboardPasteAction_;
    cursorAdvance_ = s->cursorAdvance_;
    cursorWalkEditor_ = s->cursorWalkEditor_;
    cursorWalkAlwaysEdit_ = s->cursorWalkAlwaysEdit_;
    moveRowOnSort_ = s->moveRowOnSort_;
    improveMaskSel_ = s->improveMaskSel_;
    copyHTMLTagsToClipboard_ = s->copyHTMLTagsToClipboard_;
    keepHorizScroll_ = s->keepHorizScroll_;
    lineFeedOnEnter_ = s->lineFeedOnEnter_;
    homeEndKey_ = s->homeEndKey_;
    skipFixedCells_ = s->skipFixedCells_;
    skipDisabledRows_ = s->skipDisabledRows_;
    tabToNextAtEnd_ = s->tabToNextAtEnd_;
    tabAdvanceDirection_ = s->tabAdvanceDirection_;
    leftRightRowSelect_ = s->leftRightRowSelect_;
    moveScrollOnly_ = s->moveScrollOnly_;
    comboGetUpDown_ = s->comboGetUpDown_;
    advanceSkipReadOnlyCells_ = s->advanceSkipReadOnlyCells_;
    cursorMoveRows_ = s->cursorMoveRows_;
    autoComboSelect_ = s->autoComboSelect_;
    clipboardCutAction_ = s->clipboardCutAction_;
    allowEditButtonCells_ = s->allowEditButtonCells_;
}

// ---------------------------------------------------------------------------
// TMouseActions

TMouseActions::TMouseActions(TComponent* AOwner) : owner_(AOwner), fixedComboValues_(New<TStringList>()) {}

bool TMouseActions::IsDesigning()
{
    // This object does not know whether it is being designed and asks through the event, whose
    // handler writes the answer into the variable. With no handler the answer is false, so the
    // run-time rules apply.
    bool designing = false;
    if (OnIsDesigning)
        OnIsDesigning(this, designing);
    return designing;
}

void TMouseActions::SetDisjunctRowSelect(bool Value)
{
    // The three disjunct modes exclude each other only while designing, and only when one is
    // switched on. At run time they can be combined, and switching one off never touches the
    // others. ExpandNode relies on this when it suspends row selection and puts it back.
    disjunctRowSelect_ = Value;
    if (Value && IsDesigning()) {
        disjunctColSelect_ = false;
        disjunctCellSelect_ = false;
    }
}

void TMouseActions::SetDisjunctColSelect(bool Value)
{
    // Same rule as for rows: while designing, the row and cell modes give way to this one. The
    // flags are written directly, so the setters do not call each other.
    disjunctColSelect_ = Value;
    if (Value && IsDesigning()) {
        disjunctRowSelect_ = false;
        disjunctCellSelect_ = false;
    }
}

void TMouseActions::SetDisjunctCellSelect(bool Value)
{
    // At run time this leaves the row and column modes alone; while designing it clears both.
    disjunctCellSelect_ = Value;
    if (Value && IsDesigning()) {
        disjunctRowSelect_ = false;
        disjunctColSelect_ = false;
    }
}

void TMouseActions::SetEditOnDblClickOnly(bool Value)
{
    // Switching on also asks the handler to end editing, and does so on each such write, even if
    // the option was already on. Switching off sends nothing.
    editOnDblClickOnly_ = Value;
    if (Value)
        FireEvent(OnDisableEdit, this);
}

void TMouseActions::SetHotmailRowSelect(bool Value)
{
    hotmailRowSelect_ = Value;
    // This mode needs disjunct row selection and the check-all box, so it switches both on. Going
    // through the setter means that, while designing, the column and cell modes are cleared too.
    // Switching the mode off leaves both on.
    if (Value) {
        SetDisjunctRowSelect(true);
        checkAllCheck_ = true;
    }
    // Sent for either value, even an unchanged one.
    FireEvent(OnInvalidate, this);
}

void TMouseActions::SetWheelAction(TWheelAction Value)
{
    // Of the setters of this class shown here, only this one reports through OnChange, and only
    // for a new value.
    if (StoreChanged(wheelAction_, Value))
        Changed();
}

void TMouseActions::Changed()
{
    FireEvent(OnChange, this);
}

void TMouseActions::Assign(TPersistent* Source)
{
    // A source of another class, or null, changes nothing.
    auto* s = dynamic_cast<TMouseActions*>(Source);
    if (!s)
        return;
    // The flags are taken over as they stand. The setters are bypassed, so the rule that lets only
    // one disjunct mode be on while designing is not applied, and neither OnChange, OnInvalidate
    // nor OnDisableEdit fires. A caller that needs a repaint must ask for it.
    allColumnSize_ = s->allColumnSize_;
    allRowSize_ = s->allRowSize_;
    allSelect_ = s->allSelect_;
    autoFocus_ = s->autoFocus_;
    autoSizeColOnDblClick_ = s->autoSizeColOnDblClick_;
    caretPositioning_ = s->caretPositioning_;
    checkAllCheck_ = s->checkAllCheck_;
    colSelect_ = s->colSelect_;
    directComboClose_ = s->directComboClose_;
    directComboDrop_ = s->directComboDrop_;
    directDateClose_ = s->directDateClose_;
    directDateDrop_ = s->directDateDrop_;
    directEdit_ = s->directEdit_;
    disjunctRowSelect_ = s->disjunctRowSelect_;
    disjunctColSelect_ = s->disjunctColSelect_;
    disjunctCellSelect_ = s->disjunctCellSelect_;
    fixedRowsEdit_ = s->fixedRowsEdit_;
    fixedColsEdit_ = s->fixedColsEdit_;
    fixedColsEditor_ = s->fixedColsEditor_;
    fixedRowsEditor_ = s->fixedRowsEditor_;
    moveRowOnNodeClick_ = s->moveRowOnNodeClick_;
    noAutoRangeScroll_ = s->noAutoRangeScroll_;
    nodeAllExpandContract_ = s->nodeAllExpandContract_;
    noScrollOnPartialRow_ = s->noScrollOnPartialRow_;
    noScrollOnPartialCol_ = s->noScrollOnPartialCol_;
    partialScrollDelta_ = s->partialScrollDelta_;
    preciseCheckBoxCheck_ = s->preciseCheckBoxCheck_;
    preciseNodeClick_ = s->preciseNodeClick_;
    rangeSelectAndEdit_ = s->rangeSelectAndEdit_;
    rowSelect_ = s->rowSelect_;
    rowSelectPersistent_ = s->rowSelectPersistent_;
    selectOnRightClick_ = s->selectOnRightClick_;
    sizeFixedCol_ = s->sizeFixedCol_;
    touchScroll_ = s->touchScroll_;
    wheelIncrement_ = s->wheelIncrement_;
    wheelAction_ = s->wheelAction_;
    wheelActive_ = s->wheelActive_;
    disjunctRowSelectNoCtrl_ = s->disjunctRowSelectNoCtrl_;
}

// ---------------------------------------------------------------------------
// TSearchFooter

TSearchFooter::TSearchFooter(TComponent* AOwner, bool InitDesign) : owner_(AOwner), font_(New<TFont>())
{
    // The English texts are filled in only on request; otherwise the captions and hints keep the
    // values their members start with.
    if (!InitDesign)
        return;
    // The ampersand marks the next letter as the keyboard shortcut, here p and, in the next
    // caption, n.
    findPrevCaption_ = L"Find &previous";
    findNextCaption_ = L"Find &next";
    matchCaseCaption_ = L"Match case";
    highLightCaption_ = L"Highlight";
    hintClose_ = L"Close";
    hintFindNext_ = L"Find next occurrence";
    hintFindPrev_ = L"Find previous occurrence";
    hintHighlight_ = L"Highlight occurrences";
}

void TSearchFooter::Changed()
{
    FireEvent(OnChange, this);
}

// The Show switches and Visible stay quiet when nothing changes; the texts
// notify on every write.
void TSearchFooter::StoreSwitch(bool& field, bool Value)
{
    // Takes the field by reference, so one helper serves the switches that should notify only on a
    // real change.
    if (StoreChanged(field, Value))
        Changed();
}

void TSearchFooter::StoreText(String& field, const String& Value)
{
    // No comparison is made: writing the same text again still notifies.
    field = Value;
    Changed();
}

void TSearchFooter::SetColor(TColor Value)
{
    // Colours notify on every write, changed or not.
    color_ = Value;
    Changed();
}

void TSearchFooter::SetColorTo(TColor Value)
{
    colorTo_ = Value;
    Changed();
}

void TSearchFooter::SetFont(TFont* Value)
{
    // The contents are copied into the font this object holds, so the caller keeps its own font
    // and later changes to that one do not show up here.
    font_->Assign(Value);
    Changed();
}

void TSearchFooter::SetVisible(bool Value) { StoreSwitch(visible_, Value); }

void TSearchFooter::SetAutoSearch(bool Value)
{
    // Every write, even of the same value, forgets the last search text, so no earlier text is
    // carried over into the new mode. No event is sent.
    autoSearch_ = Value;
    lastSearch_.clear();
}

void TSearchFooter::SetShowClose(bool Value)
{
    // Unlike the other Show switches, this one notifies on every write, even when the value stays
    // the same.
    showClose_ = Value;
    Changed();
}

void TSearchFooter::SetShowFindNext(bool Value) { StoreSwitch(showFindNext_, Value); }
void TSearchFooter::SetShowFindPrev(bool Value) { StoreSwitch(showFindPrev_, Value); }
void TSearchFooter::SetShowHighLight(bool Value) { StoreSwitch(showHighLight_, Value); }
void TSearchFooter::SetShowMatchCase(bool Value) { StoreSwitch(showMatchCase_, Value); }
void TSearchFooter::SetFindNextCaption(const String& Value) { StoreText(findNextCaption_, Value); }
void TSearchFooter::SetFindPrevCaption(const String& Value) { StoreText(findPrevCaption_, Value); }
void TSearchFooter::SetHighLightCaption(const String& Value) { StoreText(highLightCaption_, Value); }
void TSearchFooter::SetMatchCaseCaption(const String& Value) { StoreText(matchCaseCaption_, Value); }
void TSearchFooter::SetHintClose(const String& Value) { StoreText(hintClose_, Value); }
void TSearchFooter::SetHintFindNext(const String& Value) { StoreText(hintFindNext_, Value); }
void TSearchFooter::SetHintFindPrev(const String& Value) { StoreText(hintFindPrev_, Value); }
void TSearchFooter::SetHintHighlight(const String& Value) { StoreText(hintHighlight_, Value); }

void TSearchFooter::SetAutoThemeAdapt(bool Value)
{
    // Also notifies for an unchanged value.
    autoThemeAdapt_ = Value;
    Changed();
}

void TSearchFooter::Assign(TPersistent* Source)
{
    // Anything but another search footer is ignored.
    auto* s = dynamic_cast<TSearchFooter*>(Source);
    if (!s)
        return;
    // Copied past the setters, so the whole assignment sends no OnChange of this object, where the
    // setters would have sent one for each text and colour.
    alwaysHighLight_ = s->alwaysHighLight_;
    color_ = s->color_;
    colorTo_ = s->colorTo_;
    findNextCaption_ = s->findNextCaption_;
    findPrevCaption_ = s->findPrevCaption_;
    highLightCaption_ = s->highLightCaption_;
    matchCaseCaption_ = s->matchCaseCaption_;
    hintClose_ = s->hintClose_;
    hintFindNext_ = s->hintFindNext_;
    hintFindPrev_ = s->hintFindPrev_;
    hintHighlight_ = s->hintHighlight_;
    showClose_ = s->showClose_;
    showFindNext_ = s->showFindNext_;
    showFindPrev_ = s->showFindPrev_;
    showHighLight_ = s->showHighLight_;
    showMatchCase_ = s->showMatchCase_;
    searchActiveColumnOnly_ = s->searchActiveColumnOnly_;
    searchMatchStart_ = s->searchMatchStart_;
    searchColumn_ = s->searchColumn_;
    searchDirection_ = s->searchDirection_;
    searchHiddenRows_ = s->searchHiddenRows_;
    visible_ = s->visible_;
    // Copied by content, so the two objects go on holding separate fonts.
    font_->Assign(s->font_.get());
    highLight_ = s->highLight_;
}

// ---------------------------------------------------------------------------
// TBands

void TBands::Changed()
{
    FireEvent(OnChange, this);
}

void TBands::SetActive(bool Value)
{
    // Reports only a real switch, in either direction.
    if (StoreChanged(active_, Value))
        Changed();
}

void TBands::SetPrimaryColor(TColor Value)
{
    // The colour is stored in any case, but reported only while the bands are active, since
    // otherwise nothing drawn depends on it. The order of the test matters: the store must come
    // first, or a colour set while inactive would be lost.
    if (StoreChanged(primaryColor_, Value) && active_)
        Changed();
}

void TBands::SetSecondaryColor(TColor Value)
{
    if (StoreChanged(secondaryColor_, Value) && active_)
        Changed();
}

void TBands::SetPrimaryLength(int Value) { SetLength(primaryLength_, Value); }
void TBands::SetSecondaryLength(int Value) { SetLength(secondaryLength_, Value); }

// Shared by both lengths. The field is a reference to one of the two members, so the sum below
// already includes the new value.
void TBands::SetLength(int& field, int Value)
{
    if (!StoreChanged(field, Value))
        return;
    // Kept equal to the sum of both lengths, also while the bands are inactive, because RowColor
    // divides by it.
    totalLength_ = primaryLength_ + secondaryLength_;
    if (active_)
        Changed();
}

TColor TBands::RowColor(int Row, int FixedRows) const
{
    // Rows are counted from the first normal row. With one fixed row and lengths 2 and 1, rows 1
    // and 2 are primary, row 3 is secondary and row 4 starts over. The test for a positive total
    // comes first and prevents a division by zero; with both lengths 0 the secondary colour is
    // returned.
    if (totalLength_ > 0 && (Row - FixedRows) % totalLength_ < primaryLength_)
        return primaryColor_;
    return secondaryColor_;
}

void TBands::Assign(TPersistent* Source)
{
    // A source that is not a bands object leaves the colours and lengths alone.
    auto* s = dynamic_cast<TBands*>(Source);
    if (!s)
        return;
    active_ = s->active_;
    primaryColor_ = s->primaryColor_;
    primaryLength_ = s->primaryLength_;
    secondaryColor_ = s->secondaryColor_;
    secondaryLength_ = s->secondaryLength_;
    print_ = s->print_;
    // Recomputed from the copied lengths, because the direct writes above bypass SetLength. No
    // OnChange is sent, even if the active state changed.
    totalLength_ = primaryLength_ + secondaryLength_;
}

// ---------------------------------------------------------------------------
// TSyncGrid

void TSyncGrid::SetGrid(TStringGrid* Value)
{
    // A grid cannot be kept in step with itself. Such a call is ignored and the grid set before
    // stays in place.
    if (Value == owner_)
        return;
    grid_ = Value;
    // The owner forgets a synced grid freed before it (its removal notice).
    if (grid_ && owner_)
        grid_->FreeNotification(owner_);
}

void TSyncGrid::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSyncGrid*>(Source);
    if (!s)
        return;
    // Goes through the setter so that this object's own owner is registered for the removal
    // notice, not just the owner of the source. If the source points to this object's owner, the
    // present grid is kept, while the switches below are still copied.
    SetGrid(s->grid_);
    scrollVertical_ = s->scrollVertical_;
    scrollHorizontal_ = s->scrollHorizontal_;
    selectionColumn_ = s->selectionColumn_;
    selectionRow_ = s->selectionRow_;
    moveColumn_ = s->moveColumn_;
    moveRow_ = s->moveRow_;
}

// ---------------------------------------------------------------------------
// TFocusHelper

void TFocusHelper::Assign(TPersistent* Source)
{
    // The enabled flag is the only setting taken over; a source of another class is ignored and no
    // event is sent.
    if (auto* s = dynamic_cast<TFocusHelper*>(Source))
        enabled_ = s->enabled_;
}
