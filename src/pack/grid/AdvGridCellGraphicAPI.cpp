// Putting graphics and in-cell controls into cells, reading them back,
// changing and removing them: one kind after the other, each as the store
// keeps it (see AdvGridCellGraphic.h for what each kind holds where).
#include "AdvGrid.h"
#include "AdvGridLists.h"
#include "SysUtils.h"
#include <algorithm>

// --- shared steps -----------------------------------------------------------------------

TCellGraphic* TAdvStringGrid::NewGraphicFor(int ACol, int ARow)
{
    // Callers treat null as "do nothing", so adding a graphic at an invalid cell is silently
    // ignored.
    return IsStorageCell(ACol, ARow) ? CreateCellGraphic(ACol, ARow) : nullptr;
}

// The variant for the Create methods, which must return an object. It throws before the caller has
// made that object, so a bad cell leaves nothing behind to free.
TCellGraphic* TAdvStringGrid::NewOwnedGraphicFor(int ACol, int ARow)
{
    if (!IsStorageCell(ACol, ARow))
        throw Exception(L"Invalid cell");
    return CreateCellGraphic(ACol, ARow);
}

// Goes column by column and reads both counts again at every step. The visitor gets plain column
// and row numbers, with no check whether a cell holds anything.
void TAdvStringGrid::ForEveryCell(const std::function<void(int ACol, int ARow)>& Visit)
{
    for (int c = 0; c < GetColCount(); ++c)
        for (int r = 0; r < GetRowCount(); ++r)
            Visit(c, r);
}

namespace {

// The graphic of Kind at the cell, or null.
TCellGraphic* GraphicOf(TAdvStringGrid* Grid, int ACol, int ARow, TCellType Kind)
{
    TCellGraphic* graphic = Grid->GetCellGraphic(ACol, ARow);
    // A cell has one graphic, so asking for its kind also tells whether its fields carry the
    // meaning the caller expects.
    return graphic && graphic->GetCellType() == Kind ? graphic : nullptr;
}

// The same at the base cell of a merged block.
TCellGraphic* BaseGraphicOf(TAdvStringGrid* Grid, int ACol, int ARow, TCellType Kind)
{
    // The cell is checked before its base is looked up. For a cell outside a merged block to work
    // the same way, callers rely on BaseCell giving the cell to use as it stands.
    if (!Grid->IsStorageCell(ACol, ARow))
        return nullptr;
    const TPoint base = Grid->BaseCell(ACol, ARow);
    return GraphicOf(Grid, base.x, base.y, Kind);
}

} // namespace

// --- bitmaps, pictures, icons -----------------------------------------------------------

void TAdvStringGrid::AddBitmap(int ACol, int ARow, TBitmap* ABmp, bool Transparent, TCellHAlign hal,
                               TCellVAlign val)
{
    // CellCreated is not set here, in contrast to CreateBitmap: the bitmap was made by the caller,
    // not by the grid.
    if (TCellGraphic* graphic = NewGraphicFor(ACol, ARow))
        graphic->SetBitmap(ABmp, Transparent, hal, val);
}

TBitmap* TAdvStringGrid::CreateBitmap(int ACol, int ARow, bool Transparent, TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic* graphic = NewOwnedGraphicFor(ACol, ARow);
    auto* bitmap = New<TBitmap>();
    graphic->SetBitmap(bitmap, Transparent, hal, val);
    // Marks the bitmap as made by the grid, so it belongs to the record. The caller gets the
    // pointer to fill the bitmap but must not free it.
    graphic->SetCellCreated(true);
    return bitmap;
}

TBitmap* TAdvStringGrid::GetBitmap(int ACol, int ARow)
{
    // The kind is checked before the slot is touched, because progress bars, shapes and ratings
    // keep a colour number there. A dynamic_cast on such a value would read memory at a
    // meaningless address.
    TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctBitmap);
    return graphic ? dynamic_cast<TBitmap*>(graphic->GetCellBitmap()) : nullptr;
}

void TAdvStringGrid::AddPicture(int ACol, int ARow, TPicture* APicture, bool Transparent, TStretchMode StretchMode,
                                int Padding, TCellHAlign hal, TCellVAlign val)
{
    if (TCellGraphic* graphic = NewGraphicFor(ACol, ARow))
        graphic->SetPicture(APicture, Transparent, StretchMode, Padding, hal, val);
}

TPicture* TAdvStringGrid::CreatePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode, int Padding,
                                        TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic* graphic = NewOwnedGraphicFor(ACol, ARow);
    auto* picture = New<TPicture>();
    graphic->SetPicture(picture, Transparent, StretchMode, Padding, hal, val);
    // As with CreateBitmap, the picture now belongs to the record; the returned pointer is only
    // for loading it.
    graphic->SetCellCreated(true);
    return picture;
}

TPicture* TAdvStringGrid::GetPicture(int ACol, int ARow)
{
    // Null both for a cell without a picture and for one whose picture is of another kind, such as
    // ctFilePicture, which has its own getter.
    TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctPicture);
    return graphic ? dynamic_cast<TPicture*>(graphic->GetCellBitmap()) : nullptr;
}

void TAdvStringGrid::AddFilePicture(int ACol, int ARow, TFilePicture* AFilePicture, bool Transparent,
                                    TStretchMode StretchMode, int Padding, TCellHAlign hal, TCellVAlign val)
{
    if (TCellGraphic* graphic = NewGraphicFor(ACol, ARow))
        graphic->SetFilePicture(AFilePicture, Transparent, StretchMode, Padding, hal, val);
}

TFilePicture* TAdvStringGrid::CreateFilePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode,
                                                int Padding, TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic* graphic = NewOwnedGraphicFor(ACol, ARow);
    auto* picture = New<TFilePicture>();
    graphic->SetFilePicture(picture, Transparent, StretchMode, Padding, hal, val);
    // The file picture belongs to the record from here on, in the same way as the other objects
    // made by the Create methods.
    graphic->SetCellCreated(true);
    return picture;
}

TFilePicture* TAdvStringGrid::GetFilePicture(int ACol, int ARow)
{
    TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctFilePicture);
    return graphic ? dynamic_cast<TFilePicture*>(graphic->GetCellBitmap()) : nullptr;
}

void TAdvStringGrid::AddIcon(int ACol, int ARow, TIcon* AIcon, TCellHAlign hal, TCellVAlign val)
{
    if (TCellGraphic* graphic = NewGraphicFor(ACol, ARow))
        graphic->SetIcon(AIcon, hal, val);
}

TIcon* TAdvStringGrid::CreateIcon(int ACol, int ARow, TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic* graphic = NewOwnedGraphicFor(ACol, ARow);
    auto* icon = New<TIcon>();
    graphic->SetIcon(icon, hal, val);
    // Icons sit in their own slot, but the same flag covers both slots and hands the new icon to
    // the record.
    graphic->SetCellCreated(true);
    return icon;
}

// --- images of the grid's image list ----------------------------------------------------

void TAdvStringGrid::AddImageIdx(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
{
    // Without an image list nothing happens at all: the check comes before a record is created, so
    // a graphic already in the cell stays.
    if (!FGridImages)
        return;
    if (TCellGraphic* graphic = NewGraphicFor(ACol, ARow))
        graphic->SetImageIdx(Aidx, hal, val);
}

bool TAdvStringGrid::GetImageIdx(int ACol, int ARow, int& idx)
{
    // A missing image list counts as "no image" even if the cell has a ctImageList record. On
    // false, idx keeps the value the caller passed in.
    TCellGraphic* graphic = FGridImages ? GraphicOf(this, ACol, ARow, ctImageList) : nullptr;
    if (!graphic)
        return false;
    idx = graphic->GetCellIndex();
    return true;
}

void TAdvStringGrid::SetImageIdx(int ACol, int ARow, int Idx)
{
    // Changes only the index and keeps the alignment. It does not create an image where there is
    // none, and asks for no repaint.
    if (TCellGraphic* graphic = FGridImages ? GraphicOf(this, ACol, ARow, ctImageList) : nullptr)
        graphic->SetCellIndex(Idx);
}

void TAdvStringGrid::AddDataImage(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
{
    if (!FGridImages)
        return;
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetDataImage(Aidx, hal, val);
    // The index becomes the cell's text only when the cell is empty; existing text wins. Adding
    // image 3 to an empty cell writes "3", while a cell that already holds "7" keeps "7".
    if (GetCellText(ACol, ARow).empty())
        SetCellText(ACol, ARow, IntToStr(Aidx));
}

void TAdvStringGrid::RemoveDataImage(int ACol, int ARow)
{
    // The text is cleared only if a data image was really removed, so calling this on an ordinary
    // text cell does not wipe its contents.
    if (RemoveCellGraphicOfType(ACol, ARow, ctDataImage))
        SetCellText(ACol, ARow, L"");
}

void TAdvStringGrid::AddMultiImage(int ACol, int ARow, int Dir, TCellHAlign hal, TCellVAlign val)
{
    if (!FGridImages)
        return;
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetMultiImage(ACol, ARow, Dir, hal, val);
    // The index list reports the column as stored, while RepaintCell wants the column as
    // displayed, hence the conversion at the time of the change. The handler captures the grid, so
    // the list must not change after the grid is gone.
    if (auto* indexes = dynamic_cast<TIntList*>(graphic->GetCellBitmap()))
        indexes->OnChange = [this](TObject*, int Col, int Row) { RepaintCell(DisplColIndex(Col), Row); };
}

void TAdvStringGrid::AddInterfacedCell(int ACol, int ARow, TInterfacedPersistent* AObject)
{
    if (TCellGraphic* graphic = NewGraphicFor(ACol, ARow))
        graphic->SetInterfacedCell(AObject);
}

TInterfacedPersistent* TAdvStringGrid::GetInterfacedCell(int ACol, int ARow)
{
    // The object is read from the same slot that holds bitmaps and pictures; the kind check keeps
    // the cast away from slots that hold colour numbers.
    TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctInterface);
    return graphic ? dynamic_cast<TInterfacedPersistent*>(graphic->GetCellBitmap()) : nullptr;
}

// --- bars, pies and ranges: the colours ride in the object slots as numbers --------------

namespace {

// Widens the colour to pointer size before the cast. The result is a number, never an object: it
// must not be dereferenced or freed, and code reading the slot has to check the kind first.
TObject* ColorSlot(TColor Color) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(Color)); }

// The base that both progress variants share: a range of 0 (CellErrFrom) to 100 (CellErrLen), no
// format, and CellBoolean false. The bar colour goes to the bitmap slot, the background colour to
// the icon slot.
void SetProgressFields(TCellGraphic* Graphic, TColor FGColor, TColor BKColor)
{
    Graphic->SetCellType(ctProgress);
    Graphic->SetCellHAlign(haLeft);
    Graphic->SetCellVAlign(vaTop);
    Graphic->SetCellBitmap(ColorSlot(FGColor));
    Graphic->SetCellIcon(reinterpret_cast<TIcon*>(static_cast<intptr_t>(BKColor)));
    Graphic->SetCellErrFrom(0);
    Graphic->SetCellErrLen(100);
    Graphic->SetCellBoolean(false);
    Graphic->SetCellText(L"");
}

} // namespace

void TAdvStringGrid::AddProgress(int ACol, int ARow, TColor FGColor, TColor BKColor)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    SetProgressFields(graphic, FGColor, BKColor);
    // With automatic number alignment on, the cell's text is set to the right, since the bar's
    // value is a number.
    if (FAutoNumAlign)
        SetCellTextAlignment(ACol, ARow, taRightJustify);
}

void TAdvStringGrid::AddProgressEx(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
                                   TColor BKTextColor)
{
    // An empty format and the range 0 to 100 make this the plain case of AddProgressFormatted, but
    // with separate text colours.
    AddProgressFormatted(ACol, ARow, FGColor, FGTextColor, BKColor, BKTextColor, L"", 0, 100);
}

void TAdvStringGrid::AddProgressFormatted(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
                                          TColor BKTextColor, const String& Fmt, int Min, int Max)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    SetProgressFields(graphic, FGColor, BKColor);
    // These calls must follow SetProgressFields, which resets the same fields. CellBoolean true
    // marks the extended form, in which CellIndex and CellAngle hold the text colours over the bar
    // and over the background. With Min 10 and Max 50, CellErrFrom ends as 10 and CellErrLen as 50
    // instead of 0 and 100.
    graphic->SetCellBoolean(true);
    graphic->SetCellIndex(FGTextColor);
    graphic->SetCellAngle(BKTextColor);
    graphic->SetCellText(Fmt);
    graphic->SetCellErrFrom(Min);
    graphic->SetCellErrLen(Max);
    if (FAutoNumAlign)
        SetCellTextAlignment(ACol, ARow, taRightJustify);
}

// Uses the same range fields as the other progress bars, but takes no colours and leaves both
// object slots alone.
void TAdvStringGrid::AddAdvProgress(int ACol, int ARow, int Min, int Max)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetCellType(ctXPProgress);
    graphic->SetCellHAlign(haLeft);
    graphic->SetCellVAlign(vaTop);
    graphic->SetCellErrFrom(Min);
    graphic->SetCellErrLen(Max);
    graphic->SetCellBoolean(false);
    graphic->SetCellText(L"");
}

void TAdvStringGrid::AddProgressPie(int ACol, int ARow, TColor Color, int Value)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetCellType(ctProgressPie);
    graphic->SetCellHAlign(haBeforeText);
    graphic->SetCellVAlign(vaTop);
    graphic->SetCellBitmap(ColorSlot(Color));
    // The value lies in CellAngle, not in the cell's text, so SetProgressPie can change it without
    // writing the cell.
    graphic->SetCellAngle(Value);
}

void TAdvStringGrid::SetProgressPie(int ACol, int ARow, int Value)
{
    // Does nothing if the cell has no pie; it never turns another graphic into one.
    if (TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctProgressPie)) {
        graphic->SetCellAngle(Value);
        RepaintCell(DisplColIndex(ACol), ARow);
    }
}

void TAdvStringGrid::AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor,
                                       bool ShowValue)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetCellType(ctRangeIndicator);
    graphic->SetCellHAlign(haLeft);
    graphic->SetCellVAlign(vaTop);
    // CellIndex holds the range. The slots take the colours by sign: negative in the bitmap slot,
    // positive in the icon slot.
    graphic->SetCellIndex(Range);
    graphic->SetCellBitmap(ColorSlot(NegColor));
    graphic->SetCellIcon(reinterpret_cast<TIcon*>(static_cast<intptr_t>(PosColor)));
    graphic->SetCellBoolean(ShowValue);
}

// --- shapes and ratings -----------------------------------------------------------------

void TAdvStringGrid::AddShape(int ACol, int ARow, int Shape, TColor FillColor, TColor LineColor,
                              TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetCellType(ctShape);
    // The shape number goes to CellAngle and the fill colour to CellIndex, where GetShapeColor and
    // SetShapeColor find it. The line colour has no such accessor here and sits in the bitmap
    // slot.
    graphic->SetCellAngle(Shape);
    graphic->SetCellIndex(FillColor);
    graphic->SetCellBitmap(ColorSlot(LineColor));
    graphic->SetCellHAlign(hal);
    graphic->SetCellVAlign(val);
}

TColor TAdvStringGrid::GetShapeColor(int ACol, int ARow)
{
    const TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctShape);
    // clNone stands for "no shape here", so a shape filled with clNone cannot be told from a
    // missing one.
    return graphic ? graphic->GetCellIndex() : clNone;
}

void TAdvStringGrid::SetShapeColor(int ACol, int ARow, TColor FillColor)
{
    if (TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctShape))
        graphic->SetCellIndex(FillColor);
}

void TAdvStringGrid::AddRating(int ACol, int ARow, int Scale, TColor FillColor, TColor EmptyColor)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    // Laid out like a shape, with the scale in place of the shape number and the empty colour in
    // place of the line colour. The alignment is fixed to the full width.
    graphic->SetCellType(ctRating);
    graphic->SetCellAngle(Scale);
    graphic->SetCellIndex(FillColor);
    graphic->SetCellBitmap(ColorSlot(EmptyColor));
    graphic->SetCellHAlign(haFull);
    graphic->SetCellVAlign(vaTop);
}

// --- buttons ----------------------------------------------------------------------------

void TAdvStringGrid::AddButton(int ACol, int ARow, int bw, int bh, const String& Caption, TCellHAlign hal,
                               TCellVAlign val)
{
    if (TCellGraphic* graphic = NewGraphicFor(ACol, ARow))
        graphic->SetButton(bw, bh, Caption, hal, val);
}

void TAdvStringGrid::AddBitButton(int ACol, int ARow, int bw, int bh, const String& Caption, TBitmap* Glyph,
                                  TCellHAlign hal, TCellVAlign val)
{
    if (TCellGraphic* graphic = NewGraphicFor(ACol, ARow))
        graphic->SetBitButton(bw, bh, Caption, Glyph, hal, val);
}

TBitmap* TAdvStringGrid::CreateBitButton(int ACol, int ARow, int bw, int bh, const String& Caption,
                                         TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic* graphic = NewOwnedGraphicFor(ACol, ARow);
    auto* glyph = New<TBitmap>();
    graphic->SetBitButton(bw, bh, Caption, glyph, hal, val);
    // Gives the new glyph to the record. With AddBitButton, where the caller supplies the glyph,
    // this flag is not set.
    graphic->SetCellCreated(true);
    return glyph;
}

String TAdvStringGrid::GetButtonText(int ACol, int ARow)
{
    // Here ACol is a displayed column and is converted to the stored one; AddButton takes the
    // stored column directly. With moved or hidden columns the two can differ.
    const TCellGraphic* graphic = GetCellGraphic(RealColIndex(ACol), ARow);
    return graphic ? graphic->GetCellText() : String();
}

void TAdvStringGrid::SetButtonText(int ACol, int ARow, const String& Value)
{
    if (TCellGraphic* graphic = GetCellGraphic(RealColIndex(ACol), ARow)) {
        graphic->SetCellText(Value);
        // ACol is still the displayed column, which is what RepaintCell expects, so it is passed
        // on without conversion.
        RepaintCell(ACol, ARow);
    }
}

void TAdvStringGrid::PushButton(int ACol, int ARow, bool Push)
{
    TCellGraphic* graphic = GetCellGraphic(RealColIndex(ACol), ARow);
    // Nodes are left out so that pressing cannot overwrite their CellBoolean. The other kinds are
    // not filtered, so callers should push only cells that hold a button.
    if (graphic && graphic->GetCellType() != ctNode) {
        graphic->SetCellBoolean(Push);
        RepaintCell(ACol, ARow);
    }
}

void TAdvStringGrid::RemoveButton(int ACol, int ARow)
{
    // A cell has one graphic, so at most one of the two calls finds something to remove.
    RemoveCellGraphicOfType(ACol, ARow, ctButton);
    RemoveCellGraphicOfType(ACol, ARow, ctBitButton);
}

void TAdvStringGrid::RemoveAllButtons()
{
    ForEveryCell([this](int c, int r) { RemoveButton(c, r); });
}

// --- in-cell scroll bars ----------------------------------------------------------------

void TAdvStringGrid::AddScrollBar(int ACol, int ARow, bool AutoRange)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetCellType(ctScrollbar);
    // A scroll bar keeps its page size in CellAngle, its range in CellErrFrom, its position in
    // CellIndex and the automatic range flag in CellBoolean. It starts with page 0, range 100 and
    // position 0.
    graphic->SetCellAngle(0);
    graphic->SetCellErrFrom(100);
    graphic->SetCellIndex(0);
    graphic->SetCellBoolean(AutoRange);
    // Has to come last: the measuring does nothing unless the kind and the automatic flag are
    // already set.
    if (AutoRange)
        MeasureScrollBarRange(ACol, ARow);
}

void TAdvStringGrid::MeasureScrollBarRange(int ACol, int ARow)
{
    // Called after every cell write, so cells without an automatic scroll bar must drop out here,
    // before any text is measured.
    TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctScrollbar);
    if (!graphic || !graphic->GetCellBoolean())
        return;
    // The text's height as the cell paints it (marked-up, rich or plain),
    // wrapped beside the bar when the cell wraps.
    const int dc = DisplColIndex(ACol);
    // The page is the row's height and the range the text's height. A row 40 pixels high with text
    // 120 pixels high gives page 40 and range 120.
    graphic->SetCellAngle(GetRowHeights(ARow));
    graphic->SetCellErrFrom(GetCellTextSize(ACol, ARow, CellWordWrap(dc, ARow), true).cy);
}

void TAdvStringGrid::CellWritten(int ACol, int ARow)
{
    TBaseGrid::CellWritten(ACol, ARow);
    // Runs after the base class has handled the write, so that an automatic range follows the new
    // text.
    MeasureScrollBarRange(ACol, ARow);
}

bool TAdvStringGrid::HasAutoRangeScrollBar(int ACol, int ARow)
{
    // Looks at the base cell, so every cell of a merged block gives the same answer. The other
    // scroll bar accessors do the same.
    const TCellGraphic* graphic = BaseGraphicOf(this, ACol, ARow, ctScrollbar);
    return graphic && graphic->GetCellBoolean();
}

int TAdvStringGrid::GetScrollPosition(int ACol, int ARow)
{
    const TCellGraphic* graphic = BaseGraphicOf(this, ACol, ARow, ctScrollbar);
    // -1 means there is no scroll bar; a new one starts at 0.
    return graphic ? graphic->GetCellIndex() : -1;
}

void TAdvStringGrid::SetScrollPosition(int ACol, int ARow, int Pos)
{
    if (TCellGraphic* graphic = BaseGraphicOf(this, ACol, ARow, ctScrollbar)) {
        // The position is stored as given, without limiting it to the range; that is up to the
        // caller.
        graphic->SetCellIndex(Pos);
        RepaintCell(DisplColIndex(ACol), ARow);
    }
}

TScrollProp TAdvStringGrid::GetScrollProp(int ACol, int ARow)
{
    const TCellGraphic* graphic = BaseGraphicOf(this, ACol, ARow, ctScrollbar);
    if (!graphic)
        return {-1, -1};
    return {graphic->GetCellAngle(), graphic->GetCellErrFrom()};
}

void TAdvStringGrid::SetScrollProp(int ACol, int ARow, const TScrollProp& Prop)
{
    if (TCellGraphic* graphic = BaseGraphicOf(this, ACol, ARow, ctScrollbar)) {
        // Values set here last only for a manual scroll bar. With the automatic flag on, the next
        // write to the cell measures again and replaces both.
        graphic->SetCellAngle(Prop.PageSize);
        graphic->SetCellErrFrom(Prop.Range);
    }
}

// --- balloons ---------------------------------------------------------------------------

namespace {

// These controls can hold a balloon in their bitmap slot and remain what they are. Elsewhere a
// balloon needs a record of its own.
bool CarriesBalloon(TCellType Kind) { return Kind == ctCheckBox || Kind == ctDataCheckBox || Kind == ctRadioButton; }

} // namespace

void TAdvStringGrid::AddBalloon(int ACol, int ARow, const String& Title, const String& Text, TBalloonIcon Icon)
{
    if (!IsStorageCell(ACol, ARow))
        return;
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    // Refuses any other kind, and a control whose slot is already filled. A ctBalloon record is
    // refused too, so to change a balloon's text, call RemoveBalloon first. This check also keeps
    // an earlier list from being overwritten and lost.
    if (graphic && (!CarriesBalloon(graphic->GetCellType()) || graphic->GetCellBitmap()))
        return;
    if (!graphic) {
        graphic = CreateCellGraphic(ACol, ARow);
        graphic->SetCellType(ctBalloon);
        graphic->SetCellAngle(0);
    } else if (graphic->GetCellType() != ctRadioButton) {
        // A radio button keeps its group in CellAngle; only check boxes
        // flag their balloon there.
        graphic->SetCellAngle(1);
    }
    auto* lines = New<TStringList>();
    lines->Add(Title);
    lines->Add(Text);
    graphic->SetCellBitmap(lines);
    graphic->SetCellIndex(Icon);
}

bool TAdvStringGrid::IsBalloon(int ACol, int ARow, String& Title, String& Text, TBalloonIcon& Icon)
{
    const TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    if (!graphic)
        return false;
    const TCellType kind = graphic->GetCellType();
    // A ctBalloon record counts by its kind alone, a check box or radio button only when its slot
    // is filled.
    if (kind != ctBalloon && !(CarriesBalloon(kind) && graphic->GetCellBitmap()))
        return false;
    // With fewer than two lines the three outputs keep the caller's values, although the result is
    // still true.
    if (auto* lines = dynamic_cast<TStrings*>(graphic->GetCellBitmap()); lines && lines->Count() >= 2) {
        Title = lines->Get(0);
        Text = lines->Get(1);
        Icon = static_cast<TBalloonIcon>(graphic->GetCellIndex());
    }
    return true;
}

void TAdvStringGrid::RemoveBalloon(int ACol, int ARow)
{
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    if (graphic && CarriesBalloon(graphic->GetCellType())) {
        if (TObject* lines = graphic->GetCellBitmap()) {
            // The slot is emptied before the list is freed, so the record never points at a freed
            // object.
            graphic->SetCellBitmap(nullptr);
            lines->Free();
            // Clears the balloon flag of a check box. For a radio button this would change its
            // group.
            if (graphic->GetCellType() != ctRadioButton)
                graphic->SetCellAngle(0);
        }
        // Returns even when there was no balloon, so that the control itself is never removed.
        return;
    }
    RemoveCellGraphicOfType(ACol, ARow, ctBalloon);
}

// --- expand cells -----------------------------------------------------------------------

void TAdvStringGrid::AddExpand(int ACol, int ARow, int ExpandedHeight)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetCellType(ctExpand);
    // CellAngle holds the expanded height, CellIndex the collapsed one, taken from the row as it
    // is now. The row should therefore be collapsed when this is called. On a row 20 high,
    // AddExpand with 80 makes GetExpandHeight return 80 for expanded and 20 for collapsed.
    graphic->SetCellAngle(ExpandedHeight);
    graphic->SetCellIndex(GetRowHeights(ARow));
    graphic->CellVar = Variant(false);
}

bool TAdvStringGrid::ToggleExpand(int ACol, int ARow)
{
    TCellGraphic* graphic = BaseGraphicOf(this, ACol, ARow, ctExpand);
    if (!graphic)
        return false;
    const bool expanded = !GetExpandState(ACol, ARow);
    // Only the state changes. The caller resizes the row, using the returned state with
    // GetExpandHeight. False can mean either "now collapsed" or "no expand cell".
    graphic->CellVar = Variant(expanded);
    return expanded;
}

bool TAdvStringGrid::GetExpandState(int ACol, int ARow)
{
    const TCellGraphic* graphic = BaseGraphicOf(this, ACol, ARow, ctExpand);
    // An empty CellVar counts as collapsed, and is tested first so that it is not converted to a
    // number.
    return graphic && !graphic->CellVar.IsEmpty() && graphic->CellVar.ToInteger() != 0;
}

int TAdvStringGrid::GetExpandHeight(int ACol, int ARow, bool Expanded)
{
    const TCellGraphic* graphic = BaseGraphicOf(this, ACol, ARow, ctExpand);
    if (!graphic)
        return GetDefaultRowHeight();
    return Expanded ? graphic->GetCellAngle() : graphic->GetCellIndex();
}

// --- rotated text -----------------------------------------------------------------------

void TAdvStringGrid::AddRotated(int ACol, int ARow, int AAngle, const String& s)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    // Sets the kind as well as the angle, so no separate SetCellType is needed.
    graphic->SetAngle(AAngle);
    SetCellText(ACol, ARow, s);
}

bool TAdvStringGrid::IsRotated(int ACol, int ARow, int& aAngle)
{
    const TCellGraphic* graphic = GraphicOf(this, ACol, ARow, ctRotated);
    if (!graphic)
        return false;
    // Gives the stored angle, which SetAngle has already normalised, so it may differ from the one
    // passed to AddRotated.
    aAngle = graphic->GetCellAngle();
    return true;
}

void TAdvStringGrid::SetRotated(int ACol, int ARow, int AAngle)
{
    if (!IsStorageCell(ACol, ARow))
        return;
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    // A shared record serves many cells; rotating it would change them all, so this cell gets one
    // of its own. Otherwise the existing record is reused, which keeps its comment.
    if (!graphic || graphic->IsShared())
        graphic = CreateCellGraphic(ACol, ARow);
    // What the old kind held goes: a rotated text keeps nothing in its slots.
    graphic->ReleaseOwned();
    // Must follow ReleaseOwned, which decides by the old kind what to free. Once the kind is
    // ctRotated, that information is lost.
    graphic->SetAngle(AAngle);
}

// --- comments and error markers ---------------------------------------------------------

void TAdvStringGrid::AddComment(int ACol, int ARow, const String& Comment)
{
    AddColorComment(ACol, ARow, Comment, FControlLook->GetCommentColor());
}

void TAdvStringGrid::AddColorComment(int ACol, int ARow, const String& Comment, TColor Color)
{
    if (!IsStorageCell(ACol, ARow))
        return;
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    // An existing graphic is reused, so a button or check box keeps working and carries the
    // comment beside its own fields. A new record is given no kind here.
    if (!graphic)
        graphic = CreateCellGraphic(ACol, ARow);
    graphic->SetCellComment(Comment);
    graphic->SetCommentColor(Color);
}

bool TAdvStringGrid::IsComment(int ACol, int ARow, String& Comment)
{
    const TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    // An empty comment means no comment, so adding an empty string has the same effect as
    // RemoveComment.
    if (!graphic || graphic->GetCellComment().empty())
        return false;
    Comment = graphic->GetCellComment();
    return true;
}

void TAdvStringGrid::RemoveComment(int ACol, int ARow)
{
    // Only the text is cleared. The record stays, even if it was created just for the comment.
    if (TCellGraphic* graphic = GetCellGraphic(ACol, ARow))
        graphic->SetCellComment(L"");
}

void TAdvStringGrid::RemoveAllComments()
{
    ForEveryCell([this](int c, int r) { RemoveComment(c, r); });
    // RemoveComment does not repaint, so one repaint of the whole grid follows the loop.
    Invalidate();
}

void TAdvStringGrid::AddMarker(int ACol, int ARow, int ErrPos, int ErrLen)
{
    if (!IsStorageCell(ACol, ARow))
        return;
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    if (!graphic) {
        graphic = CreateCellGraphic(ACol, ARow);
        // ctEmpty marks a record that exists only for the marker, which lets RemoveMarker delete
        // it whole. A graphic that was already there keeps its kind.
        graphic->SetCellType(ctEmpty);
    }
    graphic->SetCellErrFrom(ErrPos);
    graphic->SetCellErrLen(ErrLen);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TAdvStringGrid::GetMarker(int ACol, int ARow, int& ErrPos, int& ErrLen)
{
    const TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    // Without a graphic both outputs become 0, the same values RemoveMarker leaves behind.
    ErrPos = graphic ? graphic->GetCellErrFrom() : 0;
    ErrLen = graphic ? graphic->GetCellErrLen() : 0;
}

void TAdvStringGrid::RemoveMarker(int ACol, int ARow)
{
    // A marker-only record goes entirely. Any other graphic stays in the cell and just has its two
    // marker fields reset below.
    if (RemoveCellGraphicOfType(ACol, ARow, ctEmpty))
        return;
    if (TCellGraphic* graphic = GetCellGraphic(ACol, ARow)) {
        graphic->SetCellErrFrom(0);
        graphic->SetCellErrLen(0);
    }
}

void TAdvStringGrid::RemoveAllMarkers()
{
    ForEveryCell([this](int c, int r) { RemoveMarker(c, r); });
}
