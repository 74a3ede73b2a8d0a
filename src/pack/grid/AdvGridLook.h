// The grid's appearance objects (control look, background, progress bars,
// grouping, drag and drop, balloons, modified rows, drag scrolling) and its
// sorting and filtering settings. The grid creates them in its constructor,
// publishes them and frees them; the painting and the operations that read
// them live with the grid.
#pragma once

#include "AdvGridObjects.h"
#include "CheckLst.h"
#include "StdCtrls.h"

// Forward declarations are enough because this header handles the three classes through pointers
// and owned pointers. A body that calls into the grid cannot be written inline here while the
// class is incomplete, which is why InvalidateGrid is declared without one.
class TAdvStringGrid;
class THeaderAppearance;
class TFooterAppearance;

// ===========================================================================
// Appearance

// The class library's TControlStyle is the set of a control's style flags;
// the glyph family of the cell controls keeps the same name in its own
// namespace, its values at global scope.
namespace AdvGrid {
// The using enum below makes the values usable unqualified, as in csFlat, but the type still has
// to be written AdvGrid::TControlStyle. A new value must not clash with a name that already exists
// at global scope.
enum TControlStyle { csClassic, csFlat, csWinXP, csBorland, csPack, csGlyph, csTheme };
}
using enum AdvGrid::TControlStyle;

// The look of the controls in cells and the gradient of the fixed cells.
// The gradient colours are handed on to the grid, which paints with them.
class TControlLook : public TPersistent {
public:
    // AOwner is the grid that receives the gradient colours and the repaints. It is held as a
    // plain pointer, so it has to outlive this object.
    explicit TControlLook(TAdvStringGrid* AOwner);
    // Not inline, because the owned drop-down header and footer are incomplete types in this
    // header, and deleting them needs their full definitions.
    ~TControlLook() override;
    // The colours a style change starts from.
    void Init();
    // Copies another control look's values without handing the gradient on
    // to the grid and without repainting; other sources are ignored.
    void Assign(TPersistent* Source) override;

    int GetCheckSize() const { return checkSize_; }
    // Stored without a range check, so zero or a negative size goes through to the code that
    // draws. Writing the value already held does not repaint.
    void SetCheckSize(int Value) { StoreAndInvalidate(checkSize_, Value); }
    int GetRadioSize() const { return radioSize_; }
    void SetRadioSize(int Value) { StoreAndInvalidate(radioSize_, Value); }
    // Hands out the live bitmap, which stays owned here and must not be freed by the caller.
    // SetColorTones loads its resource images straight into this object and its three siblings,
    // without passing through the setters.
    TBitmap* GetCheckedGlyph() const { return checkedGlyph_.get(); }
    void SetCheckedGlyph(TBitmap* Value);
    TBitmap* GetUnCheckedGlyph() const { return unCheckedGlyph_.get(); }
    void SetUnCheckedGlyph(TBitmap* Value);
    TBitmap* GetRadioOnGlyph() const { return radioOnGlyph_.get(); }
    void SetRadioOnGlyph(TBitmap* Value);
    TBitmap* GetRadioOffGlyph() const { return radioOffGlyph_.get(); }
    void SetRadioOffGlyph(TBitmap* Value);
    AdvGrid::TControlStyle GetControlStyle() const { return controlStyle_; }
    // SetColorTones chooses csGlyph here and then loads the four glyph bitmaps, so a change to one
    // of those steps has to consider the other.
    void SetControlStyle(AdvGrid::TControlStyle Value) { StoreAndInvalidate(controlStyle_, Value); }
    TColor GetColor() const { return color_; }
    void SetColor(TColor Value) { StoreAndInvalidate(color_, Value); }
    TColor GetCommentColor() const { return commentColor_; }
    void SetCommentColor(TColor Value) { StoreAndInvalidate(commentColor_, Value); }
    TColor GetProgressBorderColor() const { return progressBorderColor_; }
    // A plain store, unlike the neighbouring colours: the new border shows at the next repaint
    // that something else causes.
    void SetProgressBorderColor(TColor Value) { progressBorderColor_ = Value; }
    int GetProgressMarginX() const { return progressMarginX_; }
    void SetProgressMarginX(int Value) { StoreAndInvalidate(progressMarginX_, Value); }
    int GetProgressMarginY() const { return progressMarginY_; }
    void SetProgressMarginY(int Value) { StoreAndInvalidate(progressMarginY_, Value); }
    bool GetProgressXP() const { return progressXP_; }
    void SetProgressXP(bool Value) { StoreAndInvalidate(progressXP_, Value); }
    bool GetFlatButton() const { return flatButton_; }
    void SetFlatButton(bool Value) { StoreAndInvalidate(flatButton_, Value); }
    bool GetDropDownAlwaysVisible() const { return dropDownAlwaysVisible_; }
    void SetDropDownAlwaysVisible(bool Value) { StoreAndInvalidate(dropDownAlwaysVisible_, Value); }
    bool GetSpinButtonsAlwaysVisible() const { return spinButtonsAlwaysVisible_; }
    void SetSpinButtonsAlwaysVisible(bool Value) { StoreAndInvalidate(spinButtonsAlwaysVisible_, Value); }
    bool GetNoDisabledCheckRadioLook() const { return noDisabledCheckRadioLook_; }
    void SetNoDisabledCheckRadioLook(bool Value) { StoreAndInvalidate(noDisabledCheckRadioLook_, Value); }
    bool GetNoDisabledButtonLook() const { return noDisabledButtonLook_; }
    void SetNoDisabledButtonLook(bool Value) { StoreAndInvalidate(noDisabledButtonLook_, Value); }
    bool GetCheckAlwaysActive() const { return checkAlwaysActive_; }
    // This flag, the radio one, the fixed drop-down button, the drop-down count, the hint width
    // and the button prefix are stored without a repaint. A caller that wants the change on screen
    // at once has to invalidate the grid itself.
    void SetCheckAlwaysActive(bool Value) { checkAlwaysActive_ = Value; }
    bool GetRadioAlwaysActive() const { return radioAlwaysActive_; }
    void SetRadioAlwaysActive(bool Value) { radioAlwaysActive_ = Value; }
    bool GetFixedDropDownButton() const { return fixedDropDownButton_; }
    void SetFixedDropDownButton(bool Value) { fixedDropDownButton_ = Value; }
    int GetDropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int Value) { dropDownCount_ = Value; }
    // Writing copies the appearance.
    THeaderAppearance* GetDropDownHeader() const { return dropDownHeader_.get(); }
    void SetDropDownHeader(THeaderAppearance* Value);
    TFooterAppearance* GetDropDownFooter() const { return dropDownFooter_.get(); }
    void SetDropDownFooter(TFooterAppearance* Value);
    int GetHintMaxWidth() const { return hintMaxWidth_; }
    void SetHintMaxWidth(int Value) { hintMaxWidth_ = Value; }
    bool GetButtonPrefix() const { return buttonPrefix_; }
    void SetButtonPrefix(bool Value) { buttonPrefix_ = Value; }

    // The header gradient. From, To and Border colours reach the grid unless
    // they are clNone; the mirror colours always do.
    TColor GetFixedGradientFrom() const { return fixedGradientFrom_; }
    // Because clNone is held back, writing it empties this object but leaves the grid's header
    // colour standing. SetLook therefore empties FPackGradFrom by hand after writing clNone here,
    // while ApplyControlLookColors uses the same rule to clear the look and let the grid keep its
    // header colours.
    void SetFixedGradientFrom(TColor Value);
    TColor GetFixedGradientTo() const { return fixedGradientTo_; }
    void SetFixedGradientTo(TColor Value);
    TColor GetFixedGradientMirrorFrom() const { return fixedGradientMirrorFrom_; }
    // Here clNone does get through, so clearing a mirror colour clears it in the grid as well. Do
    // not use this to empty the control look alone, as is done with From and To.
    void SetFixedGradientMirrorFrom(TColor Value);
    TColor GetFixedGradientMirrorTo() const { return fixedGradientMirrorTo_; }
    void SetFixedGradientMirrorTo(TColor Value);
    TColor GetFixedGradientHoverFrom() const { return hoverFrom_; }
    // Since clNone is held back here too, it cannot erase a hover colour the grid already has. A
    // colour set that needs a fresh start has ApplyControlLookColors empty the grid's hover fields
    // first, through ResetHover.
    void SetFixedGradientHoverFrom(TColor Value);
    TColor GetFixedGradientHoverTo() const { return hoverTo_; }
    void SetFixedGradientHoverTo(TColor Value);
    TColor GetFixedGradientHoverMirrorFrom() const { return hoverMirrorFrom_; }
    void SetFixedGradientHoverMirrorFrom(TColor Value);
    TColor GetFixedGradientHoverMirrorTo() const { return hoverMirrorTo_; }
    void SetFixedGradientHoverMirrorTo(TColor Value);
    TColor GetFixedGradientHoverBorder() const { return hoverBorder_; }
    void SetFixedGradientHoverBorder(TColor Value);
    TColor GetFixedGradientDownFrom() const { return downFrom_; }
    // Pressed cells get their colours from SetLook, for glPack and glXP, and from the sets applied
    // through the control look. ApplyDirectColors does not write them.
    void SetFixedGradientDownFrom(TColor Value);
    TColor GetFixedGradientDownTo() const { return downTo_; }
    void SetFixedGradientDownTo(TColor Value);
    TColor GetFixedGradientDownMirrorFrom() const { return downMirrorFrom_; }
    void SetFixedGradientDownMirrorFrom(TColor Value);
    TColor GetFixedGradientDownMirrorTo() const { return downMirrorTo_; }
    void SetFixedGradientDownMirrorTo(TColor Value);
    TColor GetFixedGradientDownBorder() const { return downBorder_; }
    void SetFixedGradientDownBorder(TColor Value);

private:
    // Shared by the setters whose change must show at once. T is deduced from both arguments, so
    // the field and the value must have exactly the same type; an int passed for a TColor field of
    // another type would not compile.
    template <class T>
    void StoreAndInvalidate(T& field, const T& value)
    {
        // StoreChanged reports whether the value differed, so repeated writes of one value, common
        // when styles are applied on top of each other, cost no repaint.
        if (StoreChanged(field, value))
            InvalidateGrid();
    }
    // Out of line because TAdvStringGrid is only forward-declared here. TBackGround and
    // TSortSettings can repaint inline, since they hold the grid as a TControl.
    void InvalidateGrid();

    // Not owned: the grid creates and frees this object, never the other way round.
    TAdvStringGrid* grid_ = nullptr;
    int checkSize_ = 15;
    int radioSize_ = 10;
    // The four glyphs have no initialiser, so they must be created before SetColorTones asks for
    // them, as it loads into the returned pointers without a null test.
    TOwned<TBitmap> checkedGlyph_;
    TOwned<TBitmap> unCheckedGlyph_;
    TOwned<TBitmap> radioOnGlyph_;
    TOwned<TBitmap> radioOffGlyph_;
    AdvGrid::TControlStyle controlStyle_ = csTheme;
    // TColor keeps blue in the high byte and red in the low one. So 0x0000FF, the comment colour
    // below, is red, and 0xFF0000 would be blue.
    TColor color_ = 0x000000;
    TColor commentColor_ = 0x0000FF;
    TColor progressBorderColor_ = 0x808080;
    int progressMarginX_ = 2;
    int progressMarginY_ = 2;
    bool progressXP_ = false;
    bool flatButton_ = false;
    bool dropDownAlwaysVisible_ = false;
    bool spinButtonsAlwaysVisible_ = false;
    bool noDisabledCheckRadioLook_ = false;
    bool noDisabledButtonLook_ = false;
    bool checkAlwaysActive_ = false;
    bool radioAlwaysActive_ = false;
    bool fixedDropDownButton_ = false;
    int dropDownCount_ = 8;
    TOwned<THeaderAppearance> dropDownHeader_;
    TOwned<TFooterAppearance> dropDownFooter_;
    int hintMaxWidth_ = 0;
    bool buttonPrefix_ = false;
    // With these four at clNone a new control look holds no header gradient of its own until a
    // look, a style or a theme writes one.
    TColor fixedGradientFrom_ = clNone;
    TColor fixedGradientTo_ = clNone;
    TColor fixedGradientMirrorFrom_ = clNone;
    TColor fixedGradientMirrorTo_ = clNone;
    // Hover and down start with real From, To and border colours while their mirror pairs are
    // clNone. Here that is grey 0x808080 to white 0xFFFFFF.
    TColor hoverFrom_ = 0x808080;
    TColor hoverTo_ = 0xFFFFFF;
    TColor hoverMirrorFrom_ = clNone;
    TColor hoverMirrorTo_ = clNone;
    TColor hoverBorder_ = 0xC0C0C0;
    TColor downFrom_ = 0x808080;
    TColor downTo_ = 0xC0C0C0;
    TColor downMirrorFrom_ = clNone;
    TColor downMirrorTo_ = clNone;
    TColor downBorder_ = 0x808080;
};

// Only the two gradient values let IsGradient return true; with bdTile or bdFixed it returns false
// whatever the end colour is.
enum TBackGroundDisplay { bdTile, bdFixed, bdGradientHorz, bdGradientVert };
enum TBackGroundCells { bcNormal, bcFixed, bcAll };

// A picture or gradient behind the cells.
class TBackGround : public TPersistent {
public:
    // A TControl is enough, as the class needs nothing but Invalidate from the grid. The pointer
    // must not be null, because Store calls through it without a test.
    explicit TBackGround(TControl* AGrid);
    void Assign(TPersistent* Source) override;

    // Writing copies the picture.
    TBitmap* GetBitmap() const { return bitmap_.get(); }
    void SetBitmap(TBitmap* Value);
    int GetLeft() const { return left_; }
    void SetLeft(int Value) { Store(left_, Value); }
    int GetTop() const { return top_; }
    void SetTop(int Value) { Store(top_, Value); }
    TBackGroundDisplay GetDisplay() const { return display_; }
    // Switching to a gradient needs no second call. With colorTo_ still at clBtnFace,
    // SetDisplay(bdGradientHorz) already makes IsGradient true; SetColorTo(clNone) then turns it
    // false again, although display_ still names a gradient.
    void SetDisplay(TBackGroundDisplay Value) { Store(display_, Value); }
    TBackGroundCells GetCells() const { return cells_; }
    void SetCells(TBackGroundCells Value) { Store(cells_, Value); }
    TColor GetColor() const { return color_; }
    void SetColor(TColor Value) { Store(color_, Value); }
    TColor GetColorTo() const { return colorTo_; }
    void SetColorTo(TColor Value) { Store(colorTo_, Value); }
    // A gradient whose end colour is set.
    bool IsGradient() const { return (display_ == bdGradientHorz || display_ == bdGradientVert) && colorTo_ != clNone; }

private:
    // Stores and repaints without comparing, unlike the helpers of the other classes here: writing
    // the same value twice invalidates the grid twice. Callers that set several properties in a
    // row cause one Invalidate for each.
    template <class T>
    void Store(T& field, const T& value)
    {
        field = value;
        grid_->Invalidate();
    }

    TControl* grid_ = nullptr;
    // Owned by this object. GetBitmap returns this same bitmap, so drawing on it changes the
    // background without the repaint that a setter would bring.
    TOwned<TBitmap> bitmap_;
    int left_ = 0;
    int top_ = 0;
    TBackGroundDisplay display_ = bdTile;
    TBackGroundCells cells_ = bcNormal;
    // clWindow, and clBtnFace below, name system colours rather than fixed ones, so an untouched
    // background follows the colours set in Windows.
    TColor color_ = clWindow;
    TColor colorTo_ = clBtnFace;
};

enum TProgressStyle { psXP, psClassic };

// The look of the progress bars drawn in cells.
class TGridProgressAppearance : public TPersistent {
public:
    // Copies every setting, then reports the change.
    void Assign(TPersistent* Source) override;

    // The setters of this class go through Store, so OnChange fires once for each value that
    // really changes. To change many settings with a single report, prepare another object and use
    // Assign.
    TColor GetCompleteColor() const { return completeColor_; }
    void SetCompleteColor(TColor Value) { Store(completeColor_, Value); }
    TColor GetCompleteFontColor() const { return completeFontColor_; }
    void SetCompleteFontColor(TColor Value) { Store(completeFontColor_, Value); }
    // clNone: the cell's brush.
    TColor GetUnCompleteColor() const { return unCompleteColor_; }
    void SetUnCompleteColor(TColor Value) { Store(unCompleteColor_, Value); }
    TColor GetUnCompleteFontColor() const { return unCompleteFontColor_; }
    void SetUnCompleteFontColor(TColor Value) { Store(unCompleteFontColor_, Value); }
    TColor GetLevel0Color() const { return level0Color_; }
    void SetLevel0Color(TColor Value) { Store(level0Color_, Value); }
    TColor GetLevel0ColorTo() const { return level0ColorTo_; }
    void SetLevel0ColorTo(TColor Value) { Store(level0ColorTo_, Value); }
    TColor GetLevel1Color() const { return level1Color_; }
    void SetLevel1Color(TColor Value) { Store(level1Color_, Value); }
    TColor GetLevel1ColorTo() const { return level1ColorTo_; }
    void SetLevel1ColorTo(TColor Value) { Store(level1ColorTo_, Value); }
    TColor GetLevel2Color() const { return level2Color_; }
    void SetLevel2Color(TColor Value) { Store(level2Color_, Value); }
    TColor GetLevel2ColorTo() const { return level2ColorTo_; }
    void SetLevel2ColorTo(TColor Value) { Store(level2ColorTo_, Value); }
    TColor GetLevel3Color() const { return level3Color_; }
    void SetLevel3Color(TColor Value) { Store(level3Color_, Value); }
    TColor GetLevel3ColorTo() const { return level3ColorTo_; }
    void SetLevel3ColorTo(TColor Value) { Store(level3ColorTo_, Value); }
    // The two percentages are stored as given. They are checked neither against 0 to 100 nor
    // against each other, so SetLevel1Perc(95) is accepted while the second still stands at 90;
    // keeping them in order is up to the caller.
    int GetLevel1Perc() const { return level1Perc_; }
    void SetLevel1Perc(int Value) { Store(level1Perc_, Value); }
    int GetLevel2Perc() const { return level2Perc_; }
    void SetLevel2Perc(int Value) { Store(level2Perc_, Value); }
    TColor GetBorderColor() const { return borderColor_; }
    void SetBorderColor(TColor Value) { Store(borderColor_, Value); }
    bool GetShowBorder() const { return showBorder_; }
    void SetShowBorder(bool Value) { Store(showBorder_, Value); }
    bool GetStacked() const { return stacked_; }
    void SetStacked(bool Value) { Store(stacked_, Value); }
    bool GetShowPercentage() const { return showPercentage_; }
    void SetShowPercentage(bool Value) { Store(showPercentage_, Value); }
    bool GetCompletionSmooth() const { return completionSmooth_; }
    void SetCompletionSmooth(bool Value) { Store(completionSmooth_, Value); }
    bool GetShowGradient() const { return showGradient_; }
    void SetShowGradient(bool Value) { Store(showGradient_, Value); }
    int GetSteps() const { return steps_; }
    void SetSteps(int Value) { Store(steps_, Value); }
    TProgressStyle GetStyle() const { return style_; }
    void SetStyle(TProgressStyle Value) { Store(style_, Value); }

    // This class holds no pointer to the grid, so the event is its sole way to report a change.
    // Whoever owns the object has to connect it to get a repaint; the sender passed along is this
    // object.
    TNotifyEvent OnChange;

protected:
    // The single point through which Store reports. A derived class that overrides it has to call
    // this version, or OnChange no longer fires for property writes.
    virtual void Changed() { FireEvent(OnChange, this); }

private:
    // Compares first, so writing the current value fires nothing. The field already holds the new
    // value when the event runs, and a handler may read it back through the getter.
    template <class T>
    void Store(T& field, const T& value)
    {
        if (StoreChanged(field, value))
            Changed();
    }

    TColor completeColor_ = 0x0000FF;
    TColor completeFontColor_ = 0xFF0000;
    TColor unCompleteColor_ = clNone;
    TColor unCompleteFontColor_ = clWindowText;
    // In TColor byte order the starting colours of the levels run from green 0x00FF00 over yellow
    // 0x00FFFF and orange 0x53A9FF to red 0x0000FF, each with a paler partner as its To colour.
    TColor level0Color_ = 0x00FF00;
    TColor level0ColorTo_ = 0xE1FFE1;
    TColor level1Color_ = 0x00FFFF;
    TColor level1ColorTo_ = 0xCAFFFF;
    TColor level2Color_ = 0x53A9FF;
    TColor level2ColorTo_ = 0xA8D3FF;
    TColor level3Color_ = 0x0000FF;
    TColor level3ColorTo_ = 0xCACAFF;
    // There are four pairs of level colours but just two percentages, and both start inside the
    // range, at 70 and 90.
    int level1Perc_ = 70;
    int level2Perc_ = 90;
    TColor borderColor_ = 0x000000;
    bool showBorder_ = false;
    bool stacked_ = false;
    bool showPercentage_ = true;
    bool completionSmooth_ = true;
    bool showGradient_ = true;
    int steps_ = 11;
    TProgressStyle style_ = psXP;
};

// The look of group headers and summaries.
class TGrouping : public TPersistent {
public:
    // The line colours and widths and Summary are not copied.
    void Assign(TPersistent* Source) override;

    // The setters of this class store and do nothing more: it has neither a grid pointer nor a
    // change event. Code that alters a shown grid's grouping look has to ask for the repaint
    // itself.
    TColor GetHeaderColor() const { return headerColor_; }
    void SetHeaderColor(TColor Value) { headerColor_ = Value; }
    TColor GetHeaderColorTo() const { return headerColorTo_; }
    void SetHeaderColorTo(TColor Value) { headerColorTo_ = Value; }
    TColor GetHeaderTextColor() const { return headerTextColor_; }
    void SetHeaderTextColor(TColor Value) { headerTextColor_ = Value; }
    bool GetHeaderUnderline() const { return headerUnderline_; }
    void SetHeaderUnderline(bool Value) { headerUnderline_ = Value; }
    TColor GetHeaderLineColor() const { return headerLineColor_; }
    void SetHeaderLineColor(TColor Value) { headerLineColor_ = Value; }
    int GetHeaderLineWidth() const { return headerLineWidth_; }
    void SetHeaderLineWidth(int Value) { headerLineWidth_ = Value; }
    TColor GetSummaryColor() const { return summaryColor_; }
    void SetSummaryColor(TColor Value) { summaryColor_ = Value; }
    TColor GetSummaryColorTo() const { return summaryColorTo_; }
    void SetSummaryColorTo(TColor Value) { summaryColorTo_ = Value; }
    TColor GetSummaryTextColor() const { return summaryTextColor_; }
    void SetSummaryTextColor(TColor Value) { summaryTextColor_ = Value; }
    bool GetSummaryLine() const { return summaryLine_; }
    void SetSummaryLine(bool Value) { summaryLine_ = Value; }
    TColor GetSummaryLineColor() const { return summaryLineColor_; }
    void SetSummaryLineColor(TColor Value) { summaryLineColor_ = Value; }
    int GetSummaryLineWidth() const { return summaryLineWidth_; }
    void SetSummaryLineWidth(int Value) { summaryLineWidth_ = Value; }
    // Returns a reference to the stored string, so a caller that holds on to it sees later writes,
    // and must not use it after this object is gone. Copy the string to keep it.
    const String& GetGroupCountFormat() const { return groupCountFormat_; }
    void SetGroupCountFormat(const String& Value) { groupCountFormat_ = Value; }
    bool GetMergeHeader() const { return mergeHeader_; }
    void SetMergeHeader(bool Value) { mergeHeader_ = Value; }
    bool GetMergeSummary() const { return mergeSummary_; }
    void SetMergeSummary(bool Value) { mergeSummary_ = Value; }
    bool GetShowGroupCount() const { return showGroupCount_; }
    void SetShowGroupCount(bool Value) { showGroupCount_ = Value; }
    bool GetSummary() const { return summary_; }
    void SetSummary(bool Value) { summary_ = Value; }
    bool GetAutoCheckGroup() const { return autoCheckGroup_; }
    void SetAutoCheckGroup(bool Value) { autoCheckGroup_ = Value; }
    bool GetAutoSelectGroup() const { return autoSelectGroup_; }
    void SetAutoSelectGroup(bool Value) { autoSelectGroup_ = Value; }

private:
    // The header and summary colours, and their text colours, start at clNone, so none of them
    // names a real colour until it is set.
    TColor headerColor_ = clNone;
    TColor headerColorTo_ = clNone;
    TColor headerTextColor_ = clNone;
    bool headerUnderline_ = false;
    // Blue in TColor order. As Assign passes over this field, a target keeps its own line colour
    // and width and must have them set separately to match the source fully.
    TColor headerLineColor_ = 0xFF0000;
    int headerLineWidth_ = 2;
    TColor summaryColor_ = clNone;
    TColor summaryColorTo_ = clNone;
    TColor summaryTextColor_ = clNone;
    bool summaryLine_ = false;
    TColor summaryLineColor_ = 0xFF0000;
    int summaryLineWidth_ = 2;
    String groupCountFormat_;
    bool mergeHeader_ = false;
    bool mergeSummary_ = false;
    bool showGroupCount_ = false;
    bool summary_ = false;
    bool autoCheckGroup_ = false;
    bool autoSelectGroup_ = false;
};

// OLE drag and drop switches. Registering the grid as a drop target belongs
// to the drag-and-drop code, which connects OnDropTargetChange.
class TDragDropSettings : public TPersistent {
public:
    // Only the general component base is kept, not the grid class, so the switches stay
    // independent of the grid's definition. The component is not owned.
    explicit TDragDropSettings(TComponent* AGrid) : grid_(AGrid) {}
    // Copies the fifteen switches as plain values; registers nothing.
    void Assign(TPersistent* Source) override;

    bool GetOleDropTarget() const { return oleDropTarget_; }
    // Not while designing: asks the drag-and-drop code to register or revoke.
    void SetOleDropTarget(bool Value);
    // Apart from the drop target and rich text switches, the setters here only store. Turning this
    // on registers nothing and calls no event.
    bool GetOleDropSource() const { return oleDropSource_; }
    void SetOleDropSource(bool Value) { oleDropSource_ = Value; }
    bool GetOleAcceptFiles() const { return oleAcceptFiles_; }
    void SetOleAcceptFiles(bool Value) { oleAcceptFiles_ = Value; }
    bool GetOleAcceptText() const { return oleAcceptText_; }
    void SetOleAcceptText(bool Value) { oleAcceptText_ = Value; }
    bool GetOleAcceptURLs() const { return oleAcceptURLs_; }
    void SetOleAcceptURLs(bool Value) { oleAcceptURLs_ = Value; }
    bool GetOleAppendRows() const { return oleAppendRows_; }
    void SetOleAppendRows(bool Value) { oleAppendRows_ = Value; }
    bool GetOleCopyAlways() const { return oleCopyAlways_; }
    void SetOleCopyAlways(bool Value) { oleCopyAlways_ = Value; }
    bool GetOleEntireRows() const { return oleEntireRows_; }
    void SetOleEntireRows(bool Value) { oleEntireRows_ = Value; }
    bool GetOleInsertRows() const { return oleInsertRows_; }
    void SetOleInsertRows(bool Value) { oleInsertRows_ = Value; }
    bool GetOleRemoveRows() const { return oleRemoveRows_; }
    void SetOleRemoveRows(bool Value) { oleRemoveRows_ = Value; }
    // Reports the flag of this object, not the state of the shared layer. With two grids, writing
    // the second one's flag switches rich text for both, while the first still returns what it was
    // last given.
    bool GetOleDropRTF() const { return oleDropRTF_; }
    // Also switches the drag-and-drop layer's rich text, which is process-wide.
    void SetOleDropRTF(bool Value);
    bool GetOleColumnDragDrop() const { return oleColumnDragDrop_; }
    void SetOleColumnDragDrop(bool Value) { oleColumnDragDrop_ = Value; }
    bool GetOleColumnsOnly() const { return oleColumnsOnly_; }
    void SetOleColumnsOnly(bool Value) { oleColumnsOnly_ = Value; }
    bool GetOleColumnReorder() const { return oleColumnReorder_; }
    void SetOleColumnReorder(bool Value) { oleColumnReorder_ = Value; }
    bool GetShowCells() const { return showCells_; }
    void SetShowCells(bool Value) { showCells_ = Value; }

    // Register (true) or revoke (false) the grid's drop target.
    std::function<void(bool Register)> OnDropTargetChange;

private:
    TComponent* grid_ = nullptr;
    // A new grid is neither drop target nor drag source. The accept switches for files, text and
    // URLs already start on, so turning on the target alone leaves those three formats enabled.
    bool oleDropTarget_ = false;
    bool oleDropSource_ = false;
    bool oleAcceptFiles_ = true;
    bool oleAcceptText_ = true;
    bool oleAcceptURLs_ = true;
    bool oleAppendRows_ = false;
    bool oleCopyAlways_ = false;
    bool oleEntireRows_ = false;
    bool oleInsertRows_ = false;
    bool oleRemoveRows_ = false;
    bool oleDropRTF_ = false;
    bool oleColumnDragDrop_ = false;
    bool oleColumnsOnly_ = false;
    bool oleColumnReorder_ = false;
    // Together with the three accept switches this is one of the four that start as true; a list
    // of changed settings has to compare against these values, not against false.
    bool showCells_ = true;
};

// The balloon tooltip of the cells.
class TBalloonSettings : public TPersistent {
public:
    // Copies every value without OnEnableChange.
    void Assign(TPersistent* Source) override;

    // Whether the setting is on, which is not proof that listeners know it: after an Assign this
    // can have changed without OnEnableChange having run.
    bool GetEnable() const { return enable_; }
    // A change fires OnEnableChange.
    void SetEnable(bool Value);
    TColor GetTextColor() const { return textColor_; }
    // The colours, delays and transparency are stored silently, with no event and no repaint.
    // OnEnableChange covers the switch alone, so a listener that copied these values earlier does
    // not hear of a later change.
    void SetTextColor(TColor Value) { textColor_ = Value; }
    TColor GetBackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor Value) { backgroundColor_ = Value; }
    // -1: the system's delay.
    int GetInitialDelay() const { return initialDelay_; }
    void SetInitialDelay(int Value) { initialDelay_ = Value; }
    int GetAutoHideDelay() const { return autoHideDelay_; }
    void SetAutoHideDelay(int Value) { autoHideDelay_ = Value; }
    int GetReshowDelay() const { return reshowDelay_; }
    void SetReshowDelay(int Value) { reshowDelay_ = Value; }
    // A Byte, so the range is 0 to 255. A larger int passed to the setter is cut to its low eight
    // bits on the way in: 300 arrives as 44.
    Byte GetTransparency() const { return transparency_; }
    void SetTransparency(Byte Value) { transparency_ = Value; }

    // Fired by SetEnable and not by Assign. Code that copies settings and needs the listener to
    // follow has to bring it up to date itself.
    TNotifyEvent OnEnableChange;

private:
    bool enable_ = false;
    TColor textColor_ = clNone;
    TColor backgroundColor_ = clNone;
    // The starting value is the marker for the system's delay, and the two delays below begin at
    // the same -1. Test for it before doing arithmetic with a delay.
    int initialDelay_ = -1;
    int autoHideDelay_ = -1;
    int reshowDelay_ = -1;
    Byte transparency_ = 0;
};

// The mark of modified rows in the first column.
class TShowModified : public TPersistent {
public:
    void Assign(TPersistent* Source) override;

    bool GetEnabled() const { return enabled_; }
    // Stores without an event, unlike SetColor. Switching the mark on or off therefore needs its
    // own repaint of the grid.
    void SetEnabled(bool Value) { enabled_ = Value; }
    TColor GetColor() const { return color_; }
    // Fires OnChange.
    void SetColor(TColor Value);

    // The class has no grid pointer, so a new colour reaches the screen only if the owner listens
    // here.
    TNotifyEvent OnChange;

private:
    bool enabled_ = false;
    // Yellow in TColor byte order.
    TColor color_ = 0x00FFFF;
};

// Delays of scrolling while dragging near an edge, in milliseconds.
class TDragScrollDelays : public TPersistent {
public:
    void Assign(TPersistent* Source) override;
    int GetInitialDelay() const { return initialDelay_; }
    // Stored as given, with no lower limit; zero and negative delays are not caught here.
    void SetInitialDelay(int Value) { initialDelay_ = Value; }
    int GetRepeatDelay() const { return repeatDelay_; }
    void SetRepeatDelay(int Value) { repeatDelay_ = Value; }

private:
    // The defaults are one second for the initial delay and a quarter of a second for the repeat
    // delay, which comes to four repeats a second.
    int initialDelay_ = 1000;
    int repeatDelay_ = 250;
};

// How near an edge dragging scrolls, in pixels.
class TDragScrollMargins : public TPersistent {
public:
    void Assign(TPersistent* Source) override;
    int GetTopMargin() const { return top_; }
    // The four margins are independent and unchecked. In a grid less than 100 pixels high, the
    // default top and bottom margins of 50 overlap, so code that reads them has to decide which
    // edge comes first.
    void SetTopMargin(int Value) { top_ = Value; }
    int GetBottomMargin() const { return bottom_; }
    void SetBottomMargin(int Value) { bottom_ = Value; }
    int GetLeftMargin() const { return left_; }
    void SetLeftMargin(int Value) { left_ = Value; }
    int GetRightMargin() const { return right_; }
    void SetRightMargin(int Value) { right_ = Value; }

private:
    int top_ = 50;
    int bottom_ = 50;
    int left_ = 50;
    int right_ = 50;
};

// Bundles the switch for drag scrolling with its delays and margins. Both parts are owned objects
// that live as long as this one, so a pointer from a getter stays good until the options are
// destroyed.
class TDragScrollOptions : public TPersistent {
public:
    // Must create delays_ and margins_, which have no initialisers: SetDelays and SetMargins call
    // Assign through them without a null test.
    TDragScrollOptions();
    void Assign(TPersistent* Source) override;

    bool GetActive() const { return active_; }
    void SetActive(bool Value) { active_ = Value; }
    TDragScrollDelays* GetDelays() const { return delays_.get(); }
    // Copies the values into the owned object rather than taking over the pointer. Value still
    // belongs to the caller, and pointers obtained earlier from GetDelays see the new delays.
    void SetDelays(TDragScrollDelays* Value) { delays_->Assign(Value); }
    TDragScrollMargins* GetMargins() const { return margins_.get(); }
    void SetMargins(TDragScrollMargins* Value) { margins_->Assign(Value); }

private:
    // Drag scrolling starts switched off, though the delays and margins already hold usable
    // values, so SetActive(true) needs no further set-up.
    bool active_ = false;
    TOwned<TDragScrollDelays> delays_;
    TOwned<TDragScrollMargins> margins_;
};

// ===========================================================================
// Sorting and filtering settings

enum TSortDirection { sdAscending, sdDescending };
// One key is held, not a set: combinations of Shift, Ctrl and Alt cannot be expressed, and ikNone
// is a value of its own that comes last.
enum TIndexSortKey { ikShift, ikCtrl, ikAlt, ikNone };
enum TSortBlankPosition { blFirst, blLast };
enum TSortStyle {
    ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU, ssShortDateUS,
    ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML, ssImages, ssCheckBox,
    ssDateTime, ssTime, ssAlphaNumeric, ssAlphaNumericNoCase, ssNatural
};

// How the grid sorts and shows the sort column.
class TSortSettings : public TPersistent {
public:
    // The grid is held as a TControl because the header colours need Invalidate and nothing else
    // here does more inline. It must not be null: StoreAndInvalidate calls through it untested.
    explicit TSortSettings(TControl* AGrid);
    void Assign(TPersistent* Source) override;

    bool GetShow() const { return show_; }
    void SetShow(bool Value) { show_ = Value; }
    bool GetIndexShow() const { return indexShow_; }
    void SetIndexShow(bool Value) { indexShow_ = Value; }
    // -1: no sort column.
    int GetColumn() const { return column_; }
    // Just records the column. It neither sorts nor repaints, and it does not check the value
    // against the grid's column count.
    void SetColumn(int Value) { column_ = Value; }
    int GetRow() const { return row_; }
    void SetRow(int Value) { row_ = Value; }
    bool GetFixedCols() const { return fixedCols_; }
    void SetFixedCols(bool Value) { fixedCols_ = Value; }
    TSortDirection GetDirection() const { return direction_; }
    // Changes the stored direction without reordering rows, so the rows and the setting can
    // disagree until the grid sorts again.
    void SetDirection(TSortDirection Value) { direction_ = Value; }
    bool GetFull() const { return full_; }
    void SetFull(bool Value) { full_ = Value; }
    bool GetAutoFormat() const { return autoFormat_; }
    void SetAutoFormat(bool Value) { autoFormat_ = Value; }
    bool GetIgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool Value) { ignoreCase_ = Value; }
    bool GetAutoSortForGrouping() const { return autoSortForGrouping_; }
    void SetAutoSortForGrouping(bool Value) { autoSortForGrouping_ = Value; }
    TColor GetIndexColor() const { return indexColor_; }
    void SetIndexColor(TColor Value) { indexColor_ = Value; }
    TIndexSortKey GetIndexSortKey() const { return indexSortKey_; }
    void SetIndexSortKey(TIndexSortKey Value) { indexSortKey_ = Value; }
    // The header colours repaint the grid.
    TColor GetHeaderColor() const { return headerColor_; }
    // SetLook clears this colour for the looks other than glCustom, and applying a style clears
    // all four header colours before its own set is written. A colour chosen by hand therefore has
    // to be set after the look and the style.
    void SetHeaderColor(TColor Value) { StoreAndInvalidate(headerColor_, Value); }
    TColor GetHeaderColorTo() const { return headerColorTo_; }
    void SetHeaderColorTo(TColor Value) { StoreAndInvalidate(headerColorTo_, Value); }
    TColor GetHeaderMirrorColor() const { return headerMirrorColor_; }
    void SetHeaderMirrorColor(TColor Value) { StoreAndInvalidate(headerMirrorColor_, Value); }
    TColor GetHeaderMirrorColorTo() const { return headerMirrorColorTo_; }
    void SetHeaderMirrorColorTo(TColor Value) { StoreAndInvalidate(headerMirrorColorTo_, Value); }
    // The sort glyphs; writing copies the picture.
    TBitmap* GetNormalGlyph() const { return normalGlyph_.get(); }
    // Copies into the bitmap owned here, so the caller keeps Value and may free it afterwards.
    // Nothing is invalidated; a glyph changed on a visible grid shows at the next repaint.
    void SetNormalGlyph(TBitmap* Value) { normalGlyph_->Assign(Value); }
    TBitmap* GetUpGlyph() const { return upGlyph_.get(); }
    void SetUpGlyph(TBitmap* Value) { upGlyph_->Assign(Value); }
    TBitmap* GetIndexUpGlyph() const { return indexUpGlyph_.get(); }
    void SetIndexUpGlyph(TBitmap* Value) { indexUpGlyph_->Assign(Value); }
    TBitmap* GetIndexDownGlyph() const { return indexDownGlyph_.get(); }
    void SetIndexDownGlyph(TBitmap* Value) { indexDownGlyph_->Assign(Value); }

    // --- how rows sort (the sort routines of the grid read these)
    bool GetSingleColumn() const { return singleColumn_; }
    // These options take part in the next sort. Setting one leaves the present row order and the
    // sort column alone.
    void SetSingleColumn(bool Value) { singleColumn_ = Value; }
    bool GetIgnoreBlanks() const { return ignoreBlanks_; }
    void SetIgnoreBlanks(bool Value) { ignoreBlanks_ = Value; }
    TSortBlankPosition GetBlankPos() const { return blankPos_; }
    void SetBlankPos(TSortBlankPosition Value) { blankPos_ = Value; }
    bool GetNormalCellsOnly() const { return normalCellsOnly_; }
    void SetNormalCellsOnly(bool Value) { normalCellsOnly_ = Value; }
    bool GetAutoColumnMerge() const { return autoColumnMerge_; }
    void SetAutoColumnMerge(bool Value) { autoColumnMerge_ = Value; }
    TSortDirection GetInitSortDirection() const { return initSortDirection_; }
    void SetInitSortDirection(TSortDirection Value) { initSortDirection_ = Value; }
    bool GetUndoSort() const { return undoSort_; }
    void SetUndoSort(bool Value) { undoSort_ = Value; }
    bool GetSortOnVirtualCells() const { return sortOnVirtualCells_; }
    void SetSortOnVirtualCells(bool Value) { sortOnVirtualCells_ = Value; }
    TSortStyle GetDefaultFormat() const { return defaultFormat_; }
    void SetDefaultFormat(TSortStyle Value) { defaultFormat_ = Value; }
    TBitmap* GetDownGlyph() const { return downGlyph_.get(); }
    void SetDownGlyph(TBitmap* Value) { downGlyph_->Assign(Value); }
    // "u3" or "d3" for a sort on column 3; "i;u2;d5" for an indexed sort.
    String SaveToString() const;
    // Sorts the grid as the string says. An empty string changes nothing;
    // a one-character string raises.
    void LoadFromString(const String& Value);
    // Unsorted, without moving rows.
    void Remove();
    void ToggleDirection();

private:
    // The same compare, store and repaint as in TControlLook, but inline, since Invalidate belongs
    // to TControl, which is complete here.
    template <class T>
    void StoreAndInvalidate(T& field, const T& value)
    {
        if (StoreChanged(field, value))
            grid_->Invalidate();
    }

    TControl* grid_ = nullptr;
    bool show_ = false;
    bool indexShow_ = false;
    // Starts without a sort column, so code that uses GetColumn as an index has to test for -1
    // first.
    int column_ = -1;
    int row_ = 0;
    bool fixedCols_ = false;
    TSortDirection direction_ = sdAscending;
    bool full_ = true;
    bool autoFormat_ = true;
    bool ignoreCase_ = false;
    bool autoSortForGrouping_ = true;
    // Yellow in TColor order, the same value as the initial colour of the modified-row mark.
    TColor indexColor_ = 0x00FFFF;
    TIndexSortKey indexSortKey_ = ikShift;
    TColor headerColor_ = clNone;
    TColor headerColorTo_ = clNone;
    TColor headerMirrorColor_ = clNone;
    TColor headerMirrorColorTo_ = clNone;
    // These four have no initialiser and must be created before their setters run, because each
    // setter calls Assign through the pointer.
    TOwned<TBitmap> normalGlyph_;
    TOwned<TBitmap> upGlyph_;
    TOwned<TBitmap> indexUpGlyph_;
    TOwned<TBitmap> indexDownGlyph_;
    bool singleColumn_ = false;
    bool ignoreBlanks_ = false;
    TSortBlankPosition blankPos_ = blFirst;
    bool normalCellsOnly_ = false;
    bool autoColumnMerge_ = false;
    TSortDirection initSortDirection_ = sdAscending;
    bool undoSort_ = false;
    bool sortOnVirtualCells_ = true;
    TSortStyle defaultFormat_ = ssAutomatic;
    // Created by its initialiser, before the constructor body runs, so the constructor has no need
    // to make it, unlike the four glyphs above.
    TOwned<TBitmap> downGlyph_{New<TBitmap>()};
};

