// The grid's appearance objects and its sorting and filtering settings.
#include "asgdd.h"
#include "AdvGridLook.h"
#include "AdvDropDown.h"
#include "AdvGrid.h"

// ---------------------------------------------------------------------------
// TControlLook

namespace {

// Stores a colour of the look and hands it to the grid field painting reads;
// a clNone From, To or Border colour leaves the grid's colour as it was.
void HandOn(TColor& own, TColor& gridColor, TColor Value, bool noneKeepsGrid)
{
    own = Value;
    // With clNone a hover From colour is stored as clNone while the grid goes on using its last
    // colour, so reading the look back can differ from what is painted. A mirror colour passes
    // noneKeepsGrid as false, so clNone reaches the grid and switches that mirror half off.
    if (Value != clNone || !noneKeepsGrid)
        gridColor = Value;
}

} // namespace

TControlLook::TControlLook(TAdvStringGrid* AOwner)
    : grid_(AOwner), checkedGlyph_(New<TBitmap>()), unCheckedGlyph_(New<TBitmap>()),
      radioOnGlyph_(New<TBitmap>()), radioOffGlyph_(New<TBitmap>())
{
    // Init writes to the grid through the mirror setters, so grid_ must be set and AOwner must not
    // be null. The glyph bitmaps exist from the initializer list on, and the glyph setters and
    // Assign use them without a null test.
    Init();
    dropDownHeader_.reset(New<THeaderAppearance>(AOwner));
    dropDownFooter_.reset(New<TFooterAppearance>(AOwner));
}

TControlLook::~TControlLook() = default;

void TControlLook::InvalidateGrid()
{
    grid_->Invalidate();
}

void TControlLook::Init()
{
    // TColor keeps blue in the high byte and red in the low one, so the comment colour 0x0000FF is
    // red. These plain assignments set the look's fields alone and leave the grid's gradient
    // fields as they are.
    color_ = 0x000000;
    commentColor_ = 0x0000FF;
    progressBorderColor_ = 0x808080;
    fixedGradientFrom_ = clNone;
    fixedGradientTo_ = clNone;
    fixedGradientMirrorFrom_ = clNone;
    fixedGradientMirrorTo_ = clNone;
    hoverFrom_ = 0x808080;
    hoverTo_ = 0xFFFFFF;
    hoverBorder_ = 0xC0C0C0;
    downFrom_ = 0x808080;
    downTo_ = 0xC0C0C0;
    downBorder_ = 0x808080;
    // The hover and pressed mirrors go through their writers so that the
    // grid loses those mirror halves as well; the header's own stay, so that
    // a style of the same look keeps the mirror colours it does not write.
    SetFixedGradientHoverMirrorFrom(clNone);
    SetFixedGradientHoverMirrorTo(clNone);
    SetFixedGradientDownMirrorFrom(clNone);
    SetFixedGradientDownMirrorTo(clNone);
}

void TControlLook::Assign(TPersistent* Source)
{
    // The cast gives null for a null Source and for another class, and the look then stays as it
    // is.
    auto* s = dynamic_cast<TControlLook*>(Source);
    if (!s)
        return;
    buttonPrefix_ = s->buttonPrefix_;
    checkSize_ = s->checkSize_;
    radioSize_ = s->radioSize_;
    controlStyle_ = s->controlStyle_;
    // Glyphs are copied by Assign into bitmaps this look already owns, so the two looks never
    // share a pointer and each frees its own.
    checkedGlyph_->Assign(s->checkedGlyph_.get());
    unCheckedGlyph_->Assign(s->unCheckedGlyph_.get());
    radioOnGlyph_->Assign(s->radioOnGlyph_.get());
    radioOffGlyph_->Assign(s->radioOffGlyph_.get());
    progressMarginX_ = s->progressMarginX_;
    progressMarginY_ = s->progressMarginY_;
    commentColor_ = s->commentColor_;
    color_ = s->color_;
    progressBorderColor_ = s->progressBorderColor_;
    checkAlwaysActive_ = s->checkAlwaysActive_;
    radioAlwaysActive_ = s->radioAlwaysActive_;
    // The gradient colours go straight into the fields, past the setters, so nothing is handed on
    // to grid_ here. Copying a look and setting its colours one by one therefore differ in what
    // the grid gets.
    fixedGradientFrom_ = s->fixedGradientFrom_;
    fixedGradientTo_ = s->fixedGradientTo_;
    fixedGradientMirrorFrom_ = s->fixedGradientMirrorFrom_;
    fixedGradientMirrorTo_ = s->fixedGradientMirrorTo_;
    hoverFrom_ = s->hoverFrom_;
    hoverTo_ = s->hoverTo_;
    hoverMirrorFrom_ = s->hoverMirrorFrom_;
    hoverMirrorTo_ = s->hoverMirrorTo_;
    hoverBorder_ = s->hoverBorder_;
    downFrom_ = s->downFrom_;
    downTo_ = s->downTo_;
    downMirrorFrom_ = s->downMirrorFrom_;
    downMirrorTo_ = s->downMirrorTo_;
    downBorder_ = s->downBorder_;
    dropDownAlwaysVisible_ = s->dropDownAlwaysVisible_;
    spinButtonsAlwaysVisible_ = s->spinButtonsAlwaysVisible_;
    dropDownCount_ = s->dropDownCount_;
    // The header and footer are objects of their own and copy themselves through their Assign;
    // taking over the pointers would leave two owners.
    dropDownFooter_->Assign(s->dropDownFooter_.get());
    dropDownHeader_->Assign(s->dropDownHeader_.get());
    hintMaxWidth_ = s->hintMaxWidth_;
}

void TControlLook::SetCheckedGlyph(TBitmap* Value)
{
    // Value stays with the caller; the look keeps its own bitmap and takes the contents. The
    // repaint is asked for after the assignment, so that cells are drawn with the new glyph. The
    // other three glyph setters work the same way.
    checkedGlyph_->Assign(Value);
    InvalidateGrid();
}

void TControlLook::SetUnCheckedGlyph(TBitmap* Value)
{
    unCheckedGlyph_->Assign(Value);
    InvalidateGrid();
}

void TControlLook::SetRadioOnGlyph(TBitmap* Value)
{
    radioOnGlyph_->Assign(Value);
    InvalidateGrid();
}

void TControlLook::SetRadioOffGlyph(TBitmap* Value)
{
    radioOffGlyph_->Assign(Value);
    InvalidateGrid();
}

void TControlLook::SetDropDownHeader(THeaderAppearance* Value)
{
    dropDownHeader_->Assign(Value);
}

void TControlLook::SetDropDownFooter(TFooterAppearance* Value)
{
    dropDownFooter_->Assign(Value);
}

void TControlLook::SetFixedGradientFrom(TColor Value)
{
    fixedGradientFrom_ = Value;
    // clNone is remembered but not passed on: after 0xFFFFFF and then clNone the look holds
    // clNone, while the last start colour the grid was given is still 0xFFFFFF.
    if (Value != clNone)
        grid_->SetPackGradientFrom(Value);
}

void TControlLook::SetFixedGradientTo(TColor Value)
{
    fixedGradientTo_ = Value;
    if (Value != clNone)
        grid_->SetPackGradientTo(Value);
}

void TControlLook::SetFixedGradientMirrorFrom(TColor Value)
{
    fixedGradientMirrorFrom_ = Value;
    // No test for clNone here, because a mirror half can be absent and clNone is how the grid is
    // told so.
    grid_->SetPackGradientMirrorFrom(Value);
}

void TControlLook::SetFixedGradientMirrorTo(TColor Value)
{
    fixedGradientMirrorTo_ = Value;
    grid_->SetPackGradientMirrorTo(Value);
}

// The last argument follows one rule for the ten setters: true for From, To and Border, false for
// the mirrors. Setting the hover From to clNone leaves FPackGradHoverFrom alone, while the same
// value for the hover mirror From overwrites FPackGradHoverMirrorFrom. None of them calls
// Invalidate, so the new colours show when the grid is next painted.
void TControlLook::SetFixedGradientHoverFrom(TColor Value) { HandOn(hoverFrom_, grid_->FPackGradHoverFrom, Value, true); }
void TControlLook::SetFixedGradientHoverTo(TColor Value) { HandOn(hoverTo_, grid_->FPackGradHoverTo, Value, true); }
void TControlLook::SetFixedGradientHoverMirrorFrom(TColor Value) { HandOn(hoverMirrorFrom_, grid_->FPackGradHoverMirrorFrom, Value, false); }
void TControlLook::SetFixedGradientHoverMirrorTo(TColor Value) { HandOn(hoverMirrorTo_, grid_->FPackGradHoverMirrorTo, Value, false); }
void TControlLook::SetFixedGradientHoverBorder(TColor Value) { HandOn(hoverBorder_, grid_->FPackGradHoverBorder, Value, true); }
void TControlLook::SetFixedGradientDownFrom(TColor Value) { HandOn(downFrom_, grid_->FPackGradDownFrom, Value, true); }
void TControlLook::SetFixedGradientDownTo(TColor Value) { HandOn(downTo_, grid_->FPackGradDownTo, Value, true); }
void TControlLook::SetFixedGradientDownMirrorFrom(TColor Value) { HandOn(downMirrorFrom_, grid_->FPackGradDownMirrorFrom, Value, false); }
void TControlLook::SetFixedGradientDownMirrorTo(TColor Value) { HandOn(downMirrorTo_, grid_->FPackGradDownMirrorTo, Value, false); }
void TControlLook::SetFixedGradientDownBorder(TColor Value) { HandOn(downBorder_, grid_->FPackGradDownBorder, Value, true); }

// ---------------------------------------------------------------------------
// TBackGround

TBackGround::TBackGround(TControl* AGrid) : grid_(AGrid), bitmap_(New<TBitmap>()) {}

void TBackGround::SetBitmap(TBitmap* Value)
{
    // The repaint comes from this setter; Assign below copies into bitmap_ directly and calls no
    // Invalidate of its own.
    bitmap_->Assign(Value);
    grid_->Invalidate();
}

void TBackGround::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TBackGround*>(Source);
    if (!s)
        return;
    top_ = s->top_;
    left_ = s->left_;
    display_ = s->display_;
    bitmap_->Assign(s->bitmap_.get());
    cells_ = s->cells_;
    color_ = s->color_;
    colorTo_ = s->colorTo_;
}

// ---------------------------------------------------------------------------
// TGridProgressAppearance

void TGridProgressAppearance::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TGridProgressAppearance*>(Source);
    if (!s)
        return;
    completeColor_ = s->completeColor_;
    completeFontColor_ = s->completeFontColor_;
    unCompleteColor_ = s->unCompleteColor_;
    unCompleteFontColor_ = s->unCompleteFontColor_;
    level0Color_ = s->level0Color_;
    level0ColorTo_ = s->level0ColorTo_;
    level1Color_ = s->level1Color_;
    level1ColorTo_ = s->level1ColorTo_;
    level2Color_ = s->level2Color_;
    level2ColorTo_ = s->level2ColorTo_;
    level3Color_ = s->level3Color_;
    level3ColorTo_ = s->level3ColorTo_;
    level1Perc_ = s->level1Perc_;
    level2Perc_ = s->level2Perc_;
    borderColor_ = s->borderColor_;
    showBorder_ = s->showBorder_;
    stacked_ = s->stacked_;
    showPercentage_ = s->showPercentage_;
    completionSmooth_ = s->completionSmooth_;
    showGradient_ = s->showGradient_;
    steps_ = s->steps_;
    style_ = s->style_;
    // Called once, after the last field, so that whoever it reaches sees the full set of colours
    // and levels and not a mix of old and new.
    Changed();
}

// ---------------------------------------------------------------------------
// TGrouping

void TGrouping::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TGrouping*>(Source);
    if (!s)
        return;
    // Plain field copies with no event or repaint; a caller that wants the grouping redrawn has to
    // ask for it.
    groupCountFormat_ = s->groupCountFormat_;
    headerColor_ = s->headerColor_;
    headerColorTo_ = s->headerColorTo_;
    headerTextColor_ = s->headerTextColor_;
    summaryColor_ = s->summaryColor_;
    summaryColorTo_ = s->summaryColorTo_;
    summaryTextColor_ = s->summaryTextColor_;
    headerUnderline_ = s->headerUnderline_;
    mergeHeader_ = s->mergeHeader_;
    mergeSummary_ = s->mergeSummary_;
    showGroupCount_ = s->showGroupCount_;
    summaryLine_ = s->summaryLine_;
    autoCheckGroup_ = s->autoCheckGroup_;
    autoSelectGroup_ = s->autoSelectGroup_;
}

// ---------------------------------------------------------------------------
// TDragDropSettings

void TDragDropSettings::SetOleDropTarget(bool Value)
{
    // Stored even at design time, so that the setting is kept, while the event is held back there.
    // Without a grid the settings count as running. The event is raised on each write, also when
    // Value equals the old one, so the handler must accept repeats.
    oleDropTarget_ = Value;
    if (grid_ && grid_->ComponentState().Contains(csDesigning))
        return;
    if (OnDropTargetChange)
        OnDropTargetChange(Value);
}

void TDragDropSettings::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TDragDropSettings*>(Source);
    if (!s)
        return;
    // Written past SetOleDropTarget, so OnDropTargetChange is not raised; oleDropRTF_ likewise
    // skips the SetRTFDropEnabled call in its setter.
    oleDropTarget_ = s->oleDropTarget_;
    oleDropSource_ = s->oleDropSource_;
    oleAcceptFiles_ = s->oleAcceptFiles_;
    oleAcceptText_ = s->oleAcceptText_;
    oleAcceptURLs_ = s->oleAcceptURLs_;
    oleAppendRows_ = s->oleAppendRows_;
    oleCopyAlways_ = s->oleCopyAlways_;
    oleEntireRows_ = s->oleEntireRows_;
    oleInsertRows_ = s->oleInsertRows_;
    oleRemoveRows_ = s->oleRemoveRows_;
    oleDropRTF_ = s->oleDropRTF_;
    oleColumnDragDrop_ = s->oleColumnDragDrop_;
    oleColumnsOnly_ = s->oleColumnsOnly_;
    oleColumnReorder_ = s->oleColumnReorder_;
    showCells_ = s->showCells_;
}

// ---------------------------------------------------------------------------
// TBalloonSettings, TShowModified, drag scrolling

void TBalloonSettings::SetEnable(bool Value)
{
    // The event hangs on the result of StoreChanged, which is handed the field and the new value.
    // Assign writes enable_ directly and raises nothing.
    if (StoreChanged(enable_, Value))
        FireEvent(OnEnableChange, this);
}

void TBalloonSettings::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TBalloonSettings*>(Source);
    if (!s)
        return;
    textColor_ = s->textColor_;
    backgroundColor_ = s->backgroundColor_;
    initialDelay_ = s->initialDelay_;
    autoHideDelay_ = s->autoHideDelay_;
    reshowDelay_ = s->reshowDelay_;
    transparency_ = s->transparency_;
    enable_ = s->enable_;
}

void TShowModified::SetColor(TColor Value)
{
    color_ = Value;
    // Raised without comparing, so writing the colour it already has still reaches the handler.
    // color_ is set first, so the handler reads the new one.
    FireEvent(OnChange, this);
}

void TShowModified::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TShowModified*>(Source);
    if (!s)
        return;
    color_ = s->color_;
    enabled_ = s->enabled_;
}

void TDragScrollDelays::Assign(TPersistent* Source)
{
    if (auto* s = dynamic_cast<TDragScrollDelays*>(Source)) {
        initialDelay_ = s->initialDelay_;
        repeatDelay_ = s->repeatDelay_;
    }
}

void TDragScrollMargins::Assign(TPersistent* Source)
{
    if (auto* s = dynamic_cast<TDragScrollMargins*>(Source)) {
        top_ = s->top_;
        bottom_ = s->bottom_;
        left_ = s->left_;
        right_ = s->right_;
    }
}

TDragScrollOptions::TDragScrollOptions() : delays_(New<TDragScrollDelays>()), margins_(New<TDragScrollMargins>()) {}

void TDragScrollOptions::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TDragScrollOptions*>(Source);
    if (!s)
        return;
    // Each part copies its numbers into the object made by the constructor, so both sides keep
    // their own delays and margins, and a later change to one does not show in the other.
    margins_->Assign(s->margins_.get());
    delays_->Assign(s->delays_.get());
    active_ = s->active_;
}

// ---------------------------------------------------------------------------
// TSortSettings

TSortSettings::TSortSettings(TControl* AGrid)
    : grid_(AGrid), normalGlyph_(New<TBitmap>()), upGlyph_(New<TBitmap>()), indexUpGlyph_(New<TBitmap>()),
      indexDownGlyph_(New<TBitmap>())
{
}

void TSortSettings::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSortSettings*>(Source);
    if (!s)
        return;
    show_ = s->show_;
    indexShow_ = s->indexShow_;
    // Taking over the column and direction sorts nothing and asks grid_ for no repaint.
    column_ = s->column_;
    row_ = s->row_;
    fixedCols_ = s->fixedCols_;
    direction_ = s->direction_;
    full_ = s->full_;
    autoFormat_ = s->autoFormat_;
    ignoreCase_ = s->ignoreCase_;
    autoSortForGrouping_ = s->autoSortForGrouping_;
    indexColor_ = s->indexColor_;
    indexSortKey_ = s->indexSortKey_;
    headerColor_ = s->headerColor_;
    headerColorTo_ = s->headerColorTo_;
    headerMirrorColor_ = s->headerMirrorColor_;
    headerMirrorColorTo_ = s->headerMirrorColorTo_;
    normalGlyph_->Assign(s->normalGlyph_.get());
    upGlyph_->Assign(s->upGlyph_.get());
    indexUpGlyph_->Assign(s->indexUpGlyph_.get());
    indexDownGlyph_->Assign(s->indexDownGlyph_.get());
    singleColumn_ = s->singleColumn_;
    ignoreBlanks_ = s->ignoreBlanks_;
    blankPos_ = s->blankPos_;
    normalCellsOnly_ = s->normalCellsOnly_;
    autoColumnMerge_ = s->autoColumnMerge_;
    initSortDirection_ = s->initSortDirection_;
    undoSort_ = s->undoSort_;
    defaultFormat_ = s->defaultFormat_;
    downGlyph_->Assign(s->downGlyph_.get());
}

void TDragDropSettings::SetOleDropRTF(bool Value)
{
    // Runs at each write, with no design-time test like the one in SetOleDropTarget, and also when
    // the value is unchanged.
    oleDropRTF_ = Value;
    SetRTFDropEnabled(Value);
}
