// The multi-column drop-down. The popup list is reloaded from Items and
// Columns at every opening; the lookup list (one lookup text per item) only
// by EndUpdate, Loaded and the LookupColumn setter, so completion may run on
// a stale list: a position found there is taken only when it names an item.
// Showing brackets the opening, so that the list's own row changes then do
// not rewrite the text.
#include "AdvMultiColumnDropDown.h"

#include "AdvUtil.h"
#include "ImgList.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>

using namespace AdvMultiColumnDropDown;

// ---------------------------------------------------------------------------
// Columns and items.

TDropDownColumn::TDropDownColumn(TCollection* Collection) : TCollectionItem(Collection), Font(New<TFont>()) {}

// Copies the values and the content of the font, so the two columns never share a font object. A
// source of another type is passed to the inherited Assign.
void TDropDownColumn::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TDropDownColumn*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    Wordwrap = source->Wordwrap;
    Width = source->Width;
    Header = source->Header;
    Alignment = source->Alignment;
    Color = source->Color;
    ColumnType = source->ColumnType;
    Font->Assign(source->Font.get());
    Ellipsis = source->Ellipsis;
    AutoSize = source->AutoSize;
}

TDropDownItem::TDropDownItem(TCollection* Collection) : TCollectionItem(Collection), Text(New<TStringList>()) {}

// The cell texts are copied into this item's own list. A source of another type leaves the item
// unchanged.
void TDropDownItem::Assign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TDropDownItem*>(Source)) {
        ImageIndex = source->ImageIndex;
        Text->Assign(source->Text.get());
        Tag = source->Tag;
    }
}

// An item may hold fewer texts than there are columns, so a missing cell or a negative column
// gives an empty text instead of an index error.
String TDropDownItem::CellText(int Column) const
{
    return Column >= 0 && Column < Text->Count() ? Text->Get(Column) : String();
}

// Compares exactly, case included, and returns the first item that matches, so of two equal texts
// the later one is never found. Items without a text in that column are passed over, and a
// negative column gives -1.
int TDropDownItems::IndexInColumn(int Column, const String& Value) const
{
    for (int i = 0; i < Count(); ++i) {
        TStringList* text = GetItem(i)->GetText();
        if (Column >= 0 && Column < text->Count() && text->Get(Column) == Value)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Component styles of the column drop-downs.

namespace {

constexpr TColor KeepColor = clDefault;

// The number colours are in Windows order, blue first: 0xD68759 is blue D6, green 87 and red 59.
// FindColumnDropDownStyle searches by the first value of a row, so the order of the rows has no
// meaning, but of two rows for one style the second would never be reached.
constexpr TColumnDropDownStyle ColumnStyles[] = {
    {tsOffice2003Blue, 0xD68759, 0x933803, 0x962D00, 0x962D00, scOffice2007, clNone, 0xFFFFFF, clBlack},
    {tsOffice2003Silver, 0xBDA4A5, 0x957475, 0x947C7C, 0x947C7C, scOffice2007, clNone, KeepColor, clBlack},
    {tsOffice2003Olive, 0x82C0AF, 0x447A63, 0x588060, 0x588060, scOffice2007, clNone, KeepColor, clBlack},
    {tsOffice2003Classic, 0x808080, 0x808080, 0x808080, 0x808080, scOffice2007, clNone, KeepColor, clBlack},
    {tsOffice2007Luna, 0xFFEFE3, 0xFFD2AF, 0xFFD2AF, 0xFFD2AF, scOffice2007, clNone, 0x723708, clBlack},
    {tsOffice2007Obsidian, 0xF2F1F0, 0xC9C2BD, 0x5C534C, 0x5C534C, scOffice2007, clNone, 0x433C37, clBlack},
    {tsWindowsXP, clBtnFace, clBtnFace, 0xC0C0C0, clBlack, scCustom, clHighlight, clBlack, clHighlightText},
    {tsWhidbey, 0xEBEEEF, 0x7E9898, 0x962D00, 0x962D00, scOffice2007, clNone, 0xFFFFFF, clBlack},
    {tsOffice2007Silver, 0xF8F7F6, 0xE8E0DB, 0x74706F, 0x74706F, scOffice2007, clNone, 0x8B4215, clBlack},
    {tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFCF2DA, scWindowsVista, clNone, clBlack, clBlack},
    {tsWindows7, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFBD6B8, scWindows7, clNone, clBlack, clBlack},
    {tsTerminal, clBtnFace, clBtnFace, 0x808080, 0x808080, scCustom, clHighlight, clBlack, clHighlightText},
    {tsOffice2010Blue, 0xEDDBCD, clNone, 0xEEDDCF, 0xEEDDCF, scCustom, 0x6CD0FF, 0x5B391E, clBlack},
    {tsOffice2010Silver, 0xEDE9E5, clNone, 0xEEDDCF, 0xEEDDCF, scCustom, 0x6CD0FF, 0x5B391E, clBlack},
    {tsOffice2010Black, 0x828282, clNone, 0xEEDDCF, 0xEEDDCF, scCustom, 0x6CD0FF, 0xD7D7D6, clBlack},
    {tsWindows8, 0xF7F6F5, clNone, 0xE4E3E2, 0xE4E3E2, scCustom, 0xF7E0C9, clBlack, clBlack},
    {tsWindows10, 0xF7F6F5, clNone, 0xE4E3E2, 0xE4E3E2, scCustom, 0xF7E0C9, clBlack, clBlack},
    {tsOffice2013White, 0xFFFFFF, clNone, 0xD4D4D4, 0xD4D4D4, scCustom, 0xFCE2C8, clBlack, clBlack},
    {tsOffice2013LightGray, 0xF6F6F6, clNone, 0xC6C6C6, 0xC6C6C6, scCustom, 0xFCE2C8, clBlack, clBlack},
    {tsOffice2013Gray, 0xE5E5E5, clNone, 0xABABAB, 0xABABAB, scCustom, 0xFCE2C8, clBlack, clBlack},
    {tsOffice2016White, 0xFFFFFF, clNone, 0xD4D4D4, 0xD4D4D4, scCustom, 0xE3BDA3, clBlack, clBlack},
    {tsOffice2016Gray, 0x444444, clNone, 0x444444, 0x444444, scCustom, 0xB2B2B2, 0xF0F0F0, clBlack},
    {tsOffice2016Black, 0x444444, clNone, 0x6A6A6A, 0x6A6A6A, scCustom, 0x444444, 0xFFFFFF, 0xFFFFFF},
};

// DrawText's measure of Text in Width x Height with Flags.
TSize MeasureDrawText(TCanvas* Canvas, const String& Text, int Width, int Height, UINT Flags)
{
    RECT r{0, 0, Width, Height};
    // DT_CALCRECT draws nothing and just changes r. On a single line the rectangle grows as wide
    // as the text needs; with word break the width limits the lines and the height grows. The font
    // must already be selected in the canvas.
    DrawTextW(Canvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &r, Flags | DT_CALCRECT);
    return {r.right - r.left, r.bottom - r.top};
}

// Home and End are not counted here, so ControlKeyDown and ControlKeyUp pass them to the base
// class even without Alt.
bool IsNavigationKey(Word Key)
{
    return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
}

} // namespace

// Both colours are passed by reference and keep their value for a style not named here: scCustom,
// for one, leaves the lines as they were.
void AdvMultiColumnDropDown::SelectionStyleLineColors(TSelectionColorStyle Style, TColor& LineColor,
                                                      TColor& FixedLineColor)
{
    if (Style == scOffice2007) {
        LineColor = 0xF1EDEB;
        FixedLineColor = 0xD1BBA4;
    } else if (Style == scWindowsVista || Style == scWindows7) {
        LineColor = 0xECECF0;
        FixedLineColor = 0xD4D2D1;
    }
}

// The pointer leads into the static table and stays valid, so callers must not free it. A style
// without a row gives null.
const TColumnDropDownStyle* AdvMultiColumnDropDown::FindColumnDropDownStyle(TPackStyle Style)
{
    for (const TColumnDropDownStyle& row : ColumnStyles)
        if (row.Style == Style)
            return &row;
    return nullptr;
}

TMeasureCanvas::TMeasureCanvas(TDropDownForm* Form, TFont* Font) : canvas_(Form->GetCanvas())
{
    SetFont(Font);
}

// The canvas belongs to the form and is only borrowed. Freeing the handle lets go of the device
// context that measuring made it take.
TMeasureCanvas::~TMeasureCanvas()
{
    if (auto* control = dynamic_cast<TControlCanvas*>(canvas_))
        control->FreeHandle();
}

// An image takes its width plus 4, a text its width plus 6: a 16 wide image beside a text of 50
// gives 16 + 4 + 50 + 6 = 76. A cell with neither gives 0. The 1000 is no limit, because a single
// line is measured in full.
int AdvMultiColumnDropDown::ItemCellWidth(TCanvas* Canvas, const String& Text, int ImageIndex,
                                          TCustomImageList* Images)
{
    int w = 0;
    if (ImageIndex >= 0 && Images)
        w += Images->GetWidth() + 4;
    if (!Text.empty())
        w += MeasureDrawText(Canvas, Text, 1000, 500, DT_SINGLELINE).cx + 6;
    return w;
}

// Image and text stand side by side, so the taller one decides. An image 16 high gives 22; a text
// that wraps to 30 at the given Width gives 36, and the result is 36. An empty text without an
// image gives 0.
int AdvMultiColumnDropDown::WrappedCellHeight(TCanvas* Canvas, const String& Text, int Width, bool HasImage,
                                              TCustomImageList* Images)
{
    int h = HasImage && Images ? Images->GetHeight() + 6 : 0;
    if (!Text.empty())
        h = std::max(h, static_cast<int>(MeasureDrawText(Canvas, Text, Width, 500, DT_WORDBREAK).cy) + 6);
    return h;
}

// With nothing selected, the search text loses its last character and becomes the result: "abc"
// gives "ab". With a selection, that part is cut from Text and LookupEntry stays: "Berlin" with
// Start 2 and Length 4 gives "Be". Start must not be negative; at or past the end nothing is cut.
String AdvMultiColumnDropDown::TextAfterBackspace(String& LookupEntry, const String& Text, int Start, int Length)
{
    if (Length <= 0) {
        if (!LookupEntry.empty())
            LookupEntry.pop_back();
        return LookupEntry;
    }
    String text = Text;
    if (Start < static_cast<int>(text.size()))
        text.erase(static_cast<size_t>(Start), static_cast<size_t>(Length));
    return text;
}

std::vector<int> AdvMultiColumnDropDown::ScaleColumnWidths(const std::vector<int>& Widths, int Avail)
{
    // Starting at 1 keeps the division valid when there are no columns or all widths are 0.
    int total = 1;
    for (int w : Widths)
        total += w;
    const double ratio = static_cast<double>(Avail) / total;
    double error = 0.0;
    std::vector<int> scaled;
    for (int width : Widths) {
        const double exact = width * ratio;
        // Halves go to the even neighbour, as the class library rounds.
        const int w = static_cast<int>(std::nearbyint(exact));
        // What rounding drops is carried on, and a column gets one pixel more once over a whole
        // pixel is owed. Four widths of 6 with Avail 35 have the ratio 35 / 25 = 1.4, so each
        // should be 8.4; the error runs 0.4, 0.8, 1.2, and the result is 8, 8, 9, 8.
        error += exact - w;
        if (error > 1.0) {
            scaled.push_back(w + 1);
            error -= 1.0;
        } else {
            scaled.push_back(w);
        }
    }
    return scaled;
}

// ---------------------------------------------------------------------------
// The popup list.

TAdvColGrid::TAdvColGrid(TComponent* AOwner)
    : TColGridBase(AOwner)
{
    // Row 0 is the header, so item i stands on row i + 1; the conversions between rows and items
    // in both classes rest on this.
    SetFixedRows(1);
    SetFixedCols(0);
    TGridOptions options = GetOptions();
    options >> goRangeSelect >> goDrawFocusSelected;
    options << goHorzLine << goTabs << goRowSelect;
    SetOptions(options);
    // DrawCell paints the whole cell, background and lines included. The inherited line width is
    // therefore 0, and the width in use is kept in GridLineWidth.
    SetDefaultDrawing(false);
    SetCtl3D(false);
    SetGridLineWidth(0);
    SetBorderStyle(bsNone);
    OldRow = GetRow();
}

void TAdvColGrid::SetOwnGridLineWidth(int Value)
{
    GridLineWidth = Value;
    SetGridLineWidth(0);
    Invalidate();
}

// Copies columns, cell texts and appearance from the drop-down, so later changes to its columns or
// sizes show after the next load. The drop-down itself is remembered, because drawing asks it for
// handlers, selection colours and the current items.
void TAdvColGrid::LoadFromDropDown(TAdvMultiColumnDropDown* Source)
{
    if (!Source)
        return;
    DropDown = Source;
    Columns->Assign(Source->GetColumns());
    SetColCount(std::max(Columns->Count(), 1));
    const int rows = Source->GetItems()->Count() + 1;
    SetRowCount(rows);
    // With no items just the header row exists and there is no row 1 to select. As soon as there
    // are items, the header is fixed again and the first item selected.
    if (rows > 1) {
        SetFixedRows(1);
        SetRow(1);
        SetRowCount(rows);
    }
    for (int c = 0; c < Columns->Count(); ++c)
        SetColWidths(c, Columns->GetItem(c)->GetWidth());
    TDropDownItems* items = Source->GetItems();
    for (int r = 0; r < items->Count(); ++r)
        for (int c = 0; c < Columns->Count(); ++c)
            SetCells(c, r + 1, items->GetItem(r)->CellText(c));
    LineColor = Source->GetLineColor();
    FixedLineColor = Source->GetFixedLineColor();
    HeaderColor = Source->GetHeaderColor();
    HeaderColorTo = Source->GetHeaderColorTo();
    HeaderHeight = Source->GetHeaderHeight();
    HeaderFont->Assign(Source->GetHeaderFont());
    Images = Source->GetImages();
    TGridOptions options = GetOptions();
    if (Source->GetColumnSizing())
        options << goColSizing;
    else
        options >> goColSizing;
    SetOptions(options);
    // The order matters: wrapped heights depend on the final column widths, and setting the
    // default height resets the heights of single rows, so it must come before the wrapped rows
    // and the header get theirs. A row height of 0 or less is raised to 1.
    AutoSizeItemColumns();
    SetDefaultRowHeight(Source->GetDropDownRowHeight() > 0 ? Source->GetDropDownRowHeight() : 1);
    AutoSizeWrappedRows();
    SetRowHeights(0, IntMax(1, HeaderHeight));
}

// The position comes from CellRect but the size from the column and row, so a partly hidden cell
// still gives its whole size. Negative indexes give an empty rectangle. For a cell out of view the
// corner is 0, 0, which OpenDropDown uses to tell that it must scroll.
void TAdvColGrid::GetFullCellRect(int ACol, int ARow, TRect& Rect)
{
    Rect = TRect();
    if (ACol < 0 || ARow < 0)
        return;
    const TRect cell = CellRect(ACol, ARow);
    Rect = Bounds(cell.left, cell.top, GetColWidths(ACol), GetRowHeights(ARow));
}

void TAdvColGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    TCanvas* canvas = GetCanvas();
    // A handler for drawing takes over the cell completely: no background, line or text is painted
    // after it.
    if (DropDown && DropDown->OnDropDownDrawItem) {
        DropDown->OnDropDownDrawItem(DropDown, ACol, ARow, canvas, ARect);
        return;
    }
    const int colCount = GetColCount();
    // Tells the selection painter where the cell lies in the row: 0 for a single column, 1 for the
    // first, 2 for the last, 3 for one between. With four columns the parts are 1, 3, 3, 2.
    const Byte part = colCount == 1 ? 0 : ACol == 0 ? 1 : ACol == colCount - 1 ? 2 : 3;
    TRect r;
    GetFullCellRect(ACol, ARow, r);
    if (r.IsEmpty())
        r = ARect;

    int imageIndex = -1;
    String text = ARow >= 0 ? GetCells(ACol, ARow) : String();
    TColor background = GetColor();
    TAlignment alignment = taLeftJustify;
    bool wordWrap = false;
    bool ellipsis = false;
    TDropDownColumn* column = ACol >= GetFixedCols() && ACol < Columns->Count() ? Columns->GetItem(ACol) : nullptr;
    if (column) {
        background = column->GetColor();
        alignment = column->GetAlignment();
        wordWrap = column->GetWordwrap();
        ellipsis = column->GetEllipsis();
        canvas->GetFont()->Assign(column->GetFont());
        // The text is read from the item itself, so a text changed after loading is drawn at once.
        // Items may also have shrunk since then; a row beyond them keeps the text stored in the
        // grid.
        if (ARow > 0 && DropDown && ARow - 1 < DropDown->GetItems()->Count()) {
            TDropDownItem* item = DropDown->GetItems()->GetItem(ARow - 1);
            if (column->GetColumnType() == ctImage)
                imageIndex = item->GetImageIndex();
            if (ACol < item->GetText()->Count())
                text = item->GetText()->Get(ACol);
        }
    } else {
        canvas->GetFont()->Assign(HeaderFont.get());
    }
    if (DropDown && DropDown->OnDropDownGetItemText)
        DropDown->OnDropDownGetItemText(DropDown, ACol, ARow, text);

    const bool fixed = AState.Contains(gdFixed);
    const bool selected = !fixed && AState.Contains(gdSelected);
    canvas->GetBrush()->SetStyle(bsSolid);
    if (fixed) {
        text.clear();
        if (ACol < Columns->Count()) {
            text = Columns->GetItem(ACol)->GetHeader();
            imageIndex = -1;
        }
        if (HeaderColor != clNone && HeaderColorTo != clNone) {
            if (DropDown)
                DropDown->DrawGradient(canvas, HeaderColor, HeaderColorTo, 80, r, AdvDropDown::gdVertical);
            else
                DrawStepGradient(canvas, HeaderColor, HeaderColorTo, 80, r, false);
        } else {
            canvas->GetBrush()->SetColor(HeaderColor);
            canvas->FillRect(r);
        }
    } else if (selected) {
        if (DropDown) {
            DropDown->DrawSelectionBackground(canvas, r, background, part);
        } else {
            canvas->GetBrush()->SetColor(clActiveCaption);
            canvas->FillRect(r);
        }
    } else {
        canvas->GetBrush()->SetColor(background);
        // Rectangle also draws an outline; a pen in the background colour keeps it from showing.
        canvas->GetPen()->SetColor(background);
        canvas->GetPen()->SetWidth(1);
        canvas->Rectangle(r);
    }

    // A line width of 0 draws no lines of the list's own.
    const TGridOptions options = GetOptions();
    if (fixed || GridLineWidth > 0) {
        int d = 1;
        if (fixed) {
            canvas->GetPen()->SetColor(FixedLineColor);
            canvas->GetPen()->SetWidth(1);
        } else {
            canvas->GetPen()->SetColor(LineColor);
            canvas->GetPen()->SetWidth(GridLineWidth);
            // Moves the line inward so that a thick pen stays inside the cell: width 1 gives 1,
            // width 3 gives 2, and the pen centred there covers the last three pixels.
            d = (GridLineWidth + 1) / 2;
        }
        if (options.Contains(fixed ? goFixedHorzLine : goHorzLine)) {
            canvas->MoveTo(r.left - d + 1, r.bottom - d);
            canvas->LineTo(r.right - d + 1, r.bottom - d);
        }
        if (options.Contains(fixed ? goFixedVertLine : goVertLine)) {
            const int x = r.right - d + (GetBiDiMode() == bdRightToLeft ? 1 : 0);
            canvas->MoveTo(x, r.bottom - d);
            canvas->LineTo(x, r.top - d);
        }
        canvas->GetPen()->SetWidth(1);
    }

    // Keeps image and text clear of the lines just drawn.
    InflateRect(&r, -GridLineWidth, -GridLineWidth);
    int textLeft = r.left + 2;
    if (Images && imageIndex >= 0) {
        const int cellHeight = r.Height();
        // A lower image is centred, so one of 16 in a cell of 22 starts 3 below the top. A taller
        // one starts at the top.
        const int y = Images->GetHeight() < cellHeight ? r.top + (cellHeight - Images->GetHeight()) / 2 : r.top;
        Images->Draw(canvas, r.left + 2, y, imageIndex);
        textLeft = r.left + Images->GetWidth() + 4;
    }
    if (text.empty())
        return;
    // Must follow the assignment of the column's font above, which would overwrite the colour.
    if (selected && DropDown)
        canvas->GetFont()->SetColor(DropDown->GetSelectionTextColor());
    if (fixed)
        canvas->GetFont()->Assign(HeaderFont.get());
    // DT_NOPREFIX shows an ampersand as it is. DT_VCENTER works on single lines alone, so wrapped
    // text starts at the top; with DT_EDITCONTROL a last line that does not fit in full is left
    // out.
    UINT flags = DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS;
    flags |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    flags |= wordWrap ? (DT_WORDBREAK | DT_EDITCONTROL) : DT_SINGLELINE;
    if (ellipsis)
        flags |= DT_END_ELLIPSIS;
    RECT textRect{textLeft, r.top, r.right, r.bottom};
    // A clear brush lets the text stand on the gradient or selection behind it. The handle is
    // fetched after font and brush are set, so that both are selected in it.
    canvas->GetBrush()->SetStyle(bsClear);
    HDC dc = canvas->GetHandle();
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, flags);
    canvas->GetBrush()->SetStyle(bsSolid);
}

void TAdvColGrid::KeyDown(Word& Key, TShiftState Shift)
{
    // Marks that the user has acted in the list. Without the mark GridSelect and CloseDropDown do
    // not take the current row.
    ConfirmSelection = true;
    // Alt with Up or Down is meant for the drop-down, not for a row step, so the key is sent on to
    // its window. Bit 29 of the last argument is the one Windows uses to report that Alt is held.
    if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
        if (DropDown && DropDown->HandleAllocated())
            SendMessageW(DropDown->Handle(), WM_KEYDOWN, Key, 0x20000000);
        return;
    }
    TStringGrid::KeyDown(Key, Shift);
    if (Key == VK_RETURN)
        DoSelect();
}

void TAdvColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    ConfirmSelection = true;
    // Noted before the inherited call, which may move the row.
    OldRow = GetRow();
    TStringGrid::MouseDown(Button, Shift, X, Y);
}

void TAdvColGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TStringGrid::MouseUp(Button, Shift, X, Y);
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    // A release over the header, or outside the cells where the row is -1, chooses nothing and
    // leaves the popup open.
    if (row >= GetFixedRows() && row <= GetRowCount() - 1)
        DoSelect();
}

bool TAdvColGrid::DoMouseWheelDown(TShiftState Shift, POINT MousePos)
{
    return WheelStep([&] { return TStringGrid::DoMouseWheelDown(Shift, MousePos); });
}

bool TAdvColGrid::DoMouseWheelUp(TShiftState Shift, POINT MousePos)
{
    return WheelStep([&] { return TStringGrid::DoMouseWheelUp(Shift, MousePos); });
}

void TAdvColGrid::HandleLButtonDown(TMessage& Message)
{
    // The coordinates are signed 16-bit values; without the cast a position left of or above the
    // window would become a large positive one.
    const int x = static_cast<short>(LOWORD(Message.LParam));
    const int y = static_cast<short>(HIWORD(Message.LParam));
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    // A press on a partly shown row or column scrolls it in; the drag
    // selection the grid would start from there is not wanted.
    const bool partRow = row >= 0 && row == GetTopRow() + GetVisibleRowCount();
    const bool partCol = col >= 0 && col == GetLeftCol() + GetVisibleColCount();
    const bool scrolledFirst = col >= 0 && col == GetLeftCol() && GetLeftCol() > GetFixedCols();
    TStringGrid::Dispatch(Message);
    if ((partRow || partCol || scrolledFirst) && FGridState == gsSelecting)
        FGridState = gsNormal;
}

void TAdvColGrid::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        HandleLButtonDown(Message);
        return;
    case WM_GETDLGCODE:
        // Claims the arrows and Tab for the grid, so the form does not use them to move the focus
        // and ControlKeyDown gets to see Tab.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    default:
        TStringGrid::Dispatch(Message);
    }
}

// ---------------------------------------------------------------------------
// Construction.

TAdvMultiColumnDropDown::TAdvMultiColumnDropDown(TComponent* AOwner)
    : TAdvCustomDropDown(AOwner),
      Items(New<TDropDownItems>(this)),
      Columns(New<TDropDownColumns>(this)),
      LookupList(New<TStringList>())
{
}

// Runs after the constructors, so the virtual setters reach the most derived class. The order
// counts: SetSelectionColorStyle with scOffice2007 comes after LineColor and replaces clSilver
// with 0xF1EDEB.
void TAdvMultiColumnDropDown::AfterConstruction()
{
    TAdvCustomDropDown::AfterConstruction();
    ColumnSizing = false;
    LookupColumn = 0;
    HeaderColorTo = 0x808080;
    HeaderColor = clWhite;
    HeaderHeight = 25;
    LineColor = clSilver;
    SetDropDownColor(clWhite);
    SetDropDownHeight(200);
    ItemIndex = -1;
    OldItemIndex = -1;
    MatchCase = false;
    MatchStart = true;
    SetAutoSelect(true);
    ItemChange = false;
    DropDownAutoWidth = true;
    SetSelectionColorStyle(scOffice2007);
    SelectionTextColor = clBlack;
    ColumnSizeWithDropDown = true;
    DropDownRowHeight = 22;
}

void TAdvMultiColumnDropDown::Assign(TPersistent* Source)
{
    TAdvCustomDropDown::Assign(Source);
    auto* source = dynamic_cast<TAdvMultiColumnDropDown*>(Source);
    if (!source)
        return;
    CaseSensitive = source->CaseSensitive;
    DropDownAutoWidth = source->DropDownAutoWidth;
    DropDownRowHeight = source->DropDownRowHeight;
    LineColor = source->LineColor;
    FixedLineColor = source->FixedLineColor;
    ColumnSizing = source->ColumnSizing;
    ColumnSizeWithDropDown = source->ColumnSizeWithDropDown;
    Columns->Assign(source->Columns.get());
    HeaderColor = source->HeaderColor;
    HeaderColorTo = source->HeaderColorTo;
    HeaderHeight = source->HeaderHeight;
    HeaderFont->Assign(source->HeaderFont.get());
    LookupColumn = source->LookupColumn;
    SelectionTextColor = source->SelectionTextColor;
    Items->Assign(source->Items.get());
    // Set directly and not through SetItemIndex, which would rewrite the text from the item.
    ItemIndex = source->ItemIndex;
}

void TAdvMultiColumnDropDown::Loaded()
{
    TAdvCustomDropDown::Loaded();
    BuildLookupList();
}

void TAdvMultiColumnDropDown::CreateDropDownForm()
{
    TAdvCustomDropDown::CreateDropDownForm();
    // The list is made once and reused; its basic settings below are applied again at each call.
    if (!List) {
        List = New<TAdvColGrid>(this);
        List->SetParent(FDropDownForm);
    }
    List->SetDropDown(this);
    List->SetLeft(0);
    List->SetTop(0);
    List->SetHeight(180);
    List->SetColor(FDropDownColor);
    List->SetDoubleBuffered(true);
    SetControl(List);
}

// ---------------------------------------------------------------------------
// Styles.

void TAdvMultiColumnDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    SelectionStyleLineColors(Value, LineColor, FixedLineColor);
    TAdvCustomDropDown::SetSelectionColorStyle(Value);
}

void STDMETHODCALLTYPE TAdvMultiColumnDropDown::SetComponentStyle(TPackStyle AStyle)
{
    TAdvCustomDropDown::SetComponentStyle(AStyle);
    // Follows the inherited call, so where both set a value the table row wins. A style without a
    // row keeps what the base class chose.
    if (const TColumnDropDownStyle* row = FindColumnDropDownStyle(AStyle))
        ApplyColumnDropDownStyle(*this, *row);
}

// ---------------------------------------------------------------------------
// Items, lookup and the chosen row.

void TAdvMultiColumnDropDown::BuildLookupList()
{
    FillLookupList(LookupList.get(), Items.get(), LookupColumn);
}

void TAdvMultiColumnDropDown::SetLookupColumn(int Value)
{
    LookupList->Clear();
    LookupColumn = Value;
    BuildLookupList();
}

// An index past the end is ignored and the old item stays. A negative one means no item and clears
// the text; so does a negative LookupColumn, though the index is still stored. The index is set
// before the text, so code run by the text change already finds the new one.
void TAdvMultiColumnDropDown::SetItemIndex(int Value)
{
    if (Value >= Items->Count())
        return;
    ItemIndex = Value;
    SetText(Value < 0 || LookupColumn < 0 ? String() : Items->GetItem(Value)->CellText(LookupColumn));
}

int TAdvMultiColumnDropDown::GetItemIndex(const String& Value) const
{
    if (LookupColumn < 0)
        return -1;
    return Items->IndexInColumn(LookupColumn, Value);
}

// Searches Items and not the lookup list, so an index found is always a real item. Before the
// popup list exists, without a lookup column or with an empty prefix it finds nothing and leaves
// Text empty and Index at -1. With case ignored, "be" among "Aachen", "Berlin" and "Bern" gives
// "Berlin" and 1.
bool TAdvMultiColumnDropDown::FindPrefixMatch(const String& Prefix, String& Text, int& Index) const
{
    Text.clear();
    Index = -1;
    if (!List || LookupColumn < 0)
        return false;
    const String key = CaseCompareKey(Prefix, CaseSensitive);
    if (key.empty())
        return false;
    for (int i = 0; i < Items->Count(); ++i) {
        const String lookup = Items->GetItem(i)->CellText(LookupColumn);
        if (CaseCompareKey(lookup, CaseSensitive).compare(0, key.size(), key) == 0 && lookup.size() >= key.size()) {
            Text = lookup;
            Index = i;
            return true;
        }
    }
    return false;
}

// GetText leaves out the prefix but the window's selection counts it: after a prefix of 4
// characters, position 2 of the text is 6 in the edit.
int TAdvMultiColumnDropDown::SelectionStartOf(int Index) const
{
    return static_cast<int>(GetPrefix().size()) + Index;
}

int TAdvMultiColumnDropDown::IncrementalLookup(wchar_t Key)
{
    auto selectFrom = [this](int From) {
        if (HandleAllocated())
            SendMessageW(Handle(), EM_SETSEL, SelectionStartOf(From),
                         SelectionStartOf(static_cast<int>(GetText().size())));
    };
    if (Key == VK_BACK) {
        const int prefix = static_cast<int>(GetPrefix().size());
        const String text = AdvMultiColumnDropDown::TextAfterBackspace(
            LookupEntry, GetText(), std::max(GetSelStart() - prefix, 0), GetSelLength());
        SetText(text);
        selectFrom(static_cast<int>(text.size()));
        return -1;
    }
    if (Key != VK_TAB)
        LookupEntry += Key;
    String found;
    int index = -1;
    // The whole search text is tried first. After "Be", the key r looks for "Ber", puts "Berlin"
    // in the edit and selects "lin", the part not typed.
    if (FindPrefixMatch(LookupEntry, found, index)) {
        ItemIndex = index;
        SetText(found);
        selectFrom(static_cast<int>(LookupEntry.size()));
        return index;
    }
    // When the longer text fits no item, the last key alone begins a new search, so typing another
    // first letter jumps there without a pause or a reset.
    const String single(1, Key);
    if (FindPrefixMatch(single, found, index)) {
        ItemIndex = index;
        SetText(found);
        LookupEntry = single;
        return index;
    }
    LookupEntry.clear();
    return -1;
}

// ---------------------------------------------------------------------------
// Row steps of the closed edit.

void TAdvMultiColumnDropDown::SelectNextPage()
{
    StepItem(TItemStep::NextPage);
}

void TAdvMultiColumnDropDown::SelectPreviousPage()
{
    StepItem(TItemStep::PreviousPage);
}

void TAdvMultiColumnDropDown::StepKeys(Word Key)
{
    switch (Key) {
    case VK_PRIOR: SelectPreviousPage(); break;
    case VK_NEXT: SelectNextPage(); break;
    case VK_END:
        // In an edit that takes typing, Home and End move the caret, so they step through the
        // items just when typing is off.
        if (!FEditorEnabled)
            SelectLast();
        break;
    case VK_HOME:
        if (!FEditorEnabled)
            SelectFirst();
        break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    default: break;
    }
}

void TAdvMultiColumnDropDown::WheelDown()
{
    TAdvCustomDropDown::WheelDown();
    SelectNext();
}

void TAdvMultiColumnDropDown::WheelUp()
{
    TAdvCustomDropDown::WheelUp();
    SelectPrevious();
}

// ---------------------------------------------------------------------------
// Typing in the edit.

void TAdvMultiColumnDropDown::Change()
{
    // KeyUp may put CompletedItem back while this mark is set; clearing it here ends that
    // completion once the text has changed.
    ItemChange = false;
    TAdvCustomDropDown::Change();
}

void TAdvMultiColumnDropDown::KeyDown(Word& Key, TShiftState Shift)
{
    if (LookupColumn < 0 || Items->Count() == 0) {
        TAdvCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_RETURN) {
        if (!GetReadOnly()) {
            const int i = LookupList->IndexOf(GetText());
            // The position comes from the lookup list, which may be longer than Items by now.
            if (i >= 0 && i < Items->Count()) {
                SetText(LookupList->Get(i));
                SetItemIndex(i);
                Change();
            }
        }
        if (ReturnIsTab) {
            // Enter is replaced by a posted Tab. With Key at 0 the base class does not act on
            // Enter, and KeyPress and KeyUp keep the rest of the same keystroke from it.
            PostMessageW(Handle(), WM_KEYDOWN, VK_TAB, 0);
            Key = 0;
        }
    }
    // Remembered beforehand, since the inherited call gets Key by reference and may clear it.
    const bool escape = Key == VK_ESCAPE;
    TAdvCustomDropDown::KeyDown(Key, Shift);
    // Before any opening there is nothing to return to: the item stays.
    if (escape && Opened)
        SetItemIndex(OpeningIndex);
}

void TAdvMultiColumnDropDown::KeyPress(wchar_t& Key)
{
    if (Key == VK_RETURN && ReturnIsTab) {
        Key = 0;
        return;
    }
    TAdvCustomDropDown::KeyPress(Key);
}

void TAdvMultiColumnDropDown::KeyUp(Word& Key, TShiftState Shift)
{
    if (!(Key == VK_RETURN && ReturnIsTab))
        TAdvCustomDropDown::KeyUp(Key, Shift);
    // Completing after Backspace would put back at once what the user has just deleted.
    if (Key == VK_BACK || !HandleAllocated())
        return;
    const String text = GetText();
    SetModifiedFlag(!text.empty());
    // Just the text before the caret counts as typed; what follows may be the tail of an earlier
    // completion. The caret is counted without the prefix and held within the text.
    const int caret = std::clamp(GetSelStart() - static_cast<int>(GetPrefix().size()), 0,
                                 static_cast<int>(text.size()));
    const String typed = text.substr(0, static_cast<size_t>(caret));
    const String prefix = CaseCompareKey(typed, CaseSensitive);
    if (LookupList->Count() > 0 && !prefix.empty()) {
        for (int i = 0; i < LookupList->Count(); ++i) {
            const String entry = LookupList->Get(i);
            if (CaseCompareKey(entry, CaseSensitive).compare(0, prefix.size(), prefix) != 0 ||
                entry.size() < prefix.size())
                continue;
            // The list may be older than Items: only a real item is taken.
            if (i < Items->Count()) {
                ItemIndex = i;
                CompletedItem = i;
            }
            CompletedPrefixLength = static_cast<int>(prefix.size());
            ItemChange = true;
            // The whole tail of the entry, however long.
            SetText(typed + entry.substr(prefix.size()));
            SendMessageW(Handle(), EM_SETSEL, SelectionStartOf(static_cast<int>(prefix.size())),
                         SelectionStartOf(static_cast<int>(GetText().size())));
            return;
        }
    }
    if (!typed.empty()) {
        if (typed != text)
            SetText(typed);
        SendMessageW(Handle(), EM_SETSEL, SelectionStartOf(caret), SelectionStartOf(caret));
    }
    if (ItemChange) {
        SetItemIndex(CompletedItem);
        SendMessageW(Handle(), EM_SETSEL, SelectionStartOf(CompletedPrefixLength),
                     SelectionStartOf(static_cast<int>(GetText().size())));
        ItemChange = false;
    }
}

void TAdvMultiColumnDropDown::Dispatch(TMessage& Message)
{
    // The inherited call comes first, so KeyDown has already run and may have opened the popup.
    // The test of its visibility below then leaves the row steps to the list.
    TAdvCustomDropDown::Dispatch(Message);
    if (Message.Msg != WM_KEYDOWN)
        return;
    if (!GetEnabled() || GetKeyState(VK_MENU) < 0 || GetReadOnly())
        return;
    if (FDropDownForm && FDropDownForm->GetVisible())
        return;
    StepKeys(static_cast<Word>(Message.WParam));
}

// ---------------------------------------------------------------------------
// The open list.

void TAdvMultiColumnDropDown::GridSelectCell(TObject*, int, int ARow, bool&)
{
    // Rows changed by the wheel or by the opening itself are no choice by the user and must not
    // touch the text. For other moves the text follows the row at once.
    if (List->GetWheelSelection() || Showing)
        return;
    SetItemIndex(ARow - 1);
}

void TAdvMultiColumnDropDown::GridSelect(TObject*)
{
    // A row counts only after a key or mouse press in the list. OnSelect comes last, so its
    // handler finds the popup closed and the item set.
    if (List->GetConfirmSelection())
        SetItemIndex(List->GetRow() - 1);
    CloseDropDown(false);
    if (OnSelect)
        OnSelect(this);
}

void TAdvMultiColumnDropDown::ControlKeyDown(Word& Key, TShiftState Shift)
{
    // The base class does not get plain arrows and page keys, since they move the row in the grid.
    // With Alt held they are passed on.
    if (!IsNavigationKey(Key) || Shift.Contains(ssAlt))
        TAdvCustomDropDown::ControlKeyDown(Key, Shift);
    if (Key == VK_TAB) {
        Key = 0;
        HideDropDown(false);
        SelectAll();
    }
}

void TAdvMultiColumnDropDown::ControlKeyUp(Word& Key, TShiftState Shift)
{
    if (!IsNavigationKey(Key) || Shift.Contains(ssAlt))
        TAdvCustomDropDown::ControlKeyUp(Key, Shift);
}

void TAdvMultiColumnDropDown::ControlKeyPress(wchar_t& Key)
{
    if (!List)
        return;
    // Enter and Escape end a search; the navigation keys never come as
    // characters, so every printable character searches.
    if (Key == VK_RETURN || Key == VK_ESCAPE || List->GetEditorMode()) {
        LookupEntry.clear();
        return;
    }
    const int n = IncrementalLookup(Key);
    // No item fits, so the collected text is dropped and the row stays where it is.
    if (n == -1) {
        LookupEntry.clear();
        return;
    }
    const int target = List->GetFixedRows() + n;
    // Items may have grown since the list was loaded at the opening, so an item found there need
    // not have a row yet.
    if (target >= List->GetRowCount())
        return;
    if (target > List->GetTopRow() + List->GetVisibleRowCount() || target < List->GetTopRow())
        List->SetTopRow(target);
    List->SetRow(target);
    List->SetCol(0);
}

// ---------------------------------------------------------------------------
// Opening and closing.

void TAdvMultiColumnDropDown::BeforeDropDown()
{
    TAdvCustomDropDown::BeforeDropDown();
    if (FDropDownForm)
        FDropDownForm->SetCancelOnDeActivate(false);
    // Must be set before loading: that selects row 1, and with the handler still connected from an
    // earlier opening GridSelectCell would otherwise put the first item in the edit.
    Showing = true;
    if (List) {
        List->LoadFromDropDown(this);
        TGridOptions options = List->GetOptions();
        options << goThumbTracking;
        List->SetOptions(options);
        List->SetColor(FDropDownColor);
        List->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { GridSelectCell(s, c, r, can); };
        List->OnSelect = [this](TObject* s) { GridSelect(s); };
        // Item 4 is on row 5. With no item, -1 gives row 0, the header, and row 1 is used instead.
        // The test below skips the selection when the list is empty or the index lies past its
        // end.
        int row = ItemIndex + 1;
        if (row < List->GetFixedRows())
            row = 1;
        if (row < List->GetRowCount() && row >= List->GetFixedRows())
            List->SetRow(row);
    }
    // The state CloseDropDown returns to when the popup is cancelled.
    OldItemIndex = ItemIndex;
}

void TAdvMultiColumnDropDown::PlaceControl()
{
    if (List && FControl != List) {
        SetControl(List);
        return;
    }
    TAdvCustomDropDown::PlaceControl();
}

void TAdvMultiColumnDropDown::AdjustDropDownSize()
{
    TAdvCustomDropDown::AdjustDropDownSize();
    FitPopupToGrid(FDropDownForm, List, FDropDownBorderWidth);
}

void TAdvMultiColumnDropDown::AfterDropDown(int& Height)
{
    // A row height below 1 gives no rows to snap to.
    if (FDropDownSizeable || DropDownRowHeight < 1)
        return;
    int bars = 0;
    if (FDropDownHeader->GetVisible())
        bars += FDropDownHeader->GetHeight();
    if (FDropDownFooter->GetVisible())
        bars += FDropDownFooter->GetHeight();
    // Cuts the height down to whole rows. With bars of 20, a header of 25, rows of 22 and a height
    // of 200, 153 remain for the rows; 153 / 22 is 6, so the height becomes 20 + 25 + 2 + 132 =
    // 179.
    Height = bars + HeaderHeight + 2 + ((Height - bars - HeaderHeight - 2) / DropDownRowHeight) * DropDownRowHeight;
}

void TAdvMultiColumnDropDown::OpenDropDown()
{
    if (!GetEnabled() || GetReadOnly())
        return;
    // Ends the bracket on each way out below, but not before the row has been selected and
    // scrolled to, so those steps leave the text alone.
    TScopeExit shown([this] { Showing = false; });
    // Noted before the popup opens; Escape in the edit returns to this item through KeyDown.
    OpeningIndex = ItemIndex;
    Opened = true;
    TAdvCustomDropDown::OpenDropDown();
    SizeColumnsToDropDown();
    if (!List)
        return;
    // Keys typed while the popup shows search and move the list.
    if (FDroppedDown && List->CanFocus())
        List->SetFocus();
    if (List->GetRowCount() <= 1)
        return;
    const int row = ItemIndex + 1 > 0 ? ItemIndex + 1 : 1;
    if (row >= List->GetRowCount())
        return;
    List->SetRow(row);
    TRect cell;
    List->GetFullCellRect(0, row, cell);
    // A corner at 0, 0 means the row is out of view. It is scrolled in as the last visible one:
    // row 12 with 8 visible rows gives top row 5. The header row is never taken as the top.
    if (cell.left <= 0 && cell.top <= 0)
        List->SetTopRow(std::max(row - List->GetVisibleRowCount() + 1, List->GetFixedRows()));
}

void TAdvMultiColumnDropDown::CloseDropDown(bool Cancel)
{
    // Asked before the inherited call, which hides the popup. A close without an open popup must
    // not take a row from the list.
    if (!FDropDownForm || !FDropDownForm->GetVisible()) {
        TAdvCustomDropDown::CloseDropDown(Cancel);
        return;
    }
    TAdvCustomDropDown::CloseDropDown(Cancel);
    if (Cancel) {
        // Rewrites the text just when the item has moved, so a cancel without a change leaves the
        // text as it is.
        if (ItemIndex != OldItemIndex)
            SetItemIndex(OldItemIndex);
    } else if (List && List->GetConfirmSelection()) {
        SetItemIndex(List->GetRow() - 1);
    }
    OldItemIndex = ItemIndex;
}

void TAdvMultiColumnDropDown::DropDownSizing()
{
    TAdvCustomDropDown::DropDownSizing();
    SizeColumnsToDropDown();
}

void TAdvMultiColumnDropDown::SizeColumnsToDropDown()
{
    SizeColumnsToPopup(FDropDownForm, List, Columns.get());
}
