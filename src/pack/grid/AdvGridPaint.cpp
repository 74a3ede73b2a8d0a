// The cell painter: what lies inside a cell's lines, in a fixed order - the
// fixed-cell background of the look, the row indicator, list-view headers,
// the modified mark, the custom background, always-visible editor buttons,
// the text (selection colours, search highlight, filter button, background
// picture or gradient, selection rectangle, HTML, rich or plain text, sort
// indicator), borders, 3D edges, node tree lines, the cell graphic, the draw
// events and the focus rectangle. No colour reaches GDI as clNone or as a
// system colour number: the canvas resolves them, and a clNone text colour
// draws as window text.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "AdvUtil.h"
#include "AdvDropDown.h"
#include <richedit.h>
#include "AdvXPVS.h"
#include "AdvGridLists.h"
#include "ComCtrls.h"
#include "GdiHandles.h"
#include "GridHTML.h"
#include "HTMLUtils.h"
#include "SysUtils.h"
#include <algorithm>
#include <cmath>
#include <optional>
#include <vsstyle.h>

// Paints a grid cell in layers that share one canvas and one record of the cell's state.
// DrawCellContent fills the record, narrows its rectangle as indicators, bars and buttons take
// their room, and widens it again for borders and edges. DrawCellText works on its own copy of the
// rectangle and leaves the measured text width in the record, which is why a graphic placed beside
// the text is drawn after it. Steps that recolour the brush or font rely on the colours kept in
// the record to put them back. Rich text is formatted by one hidden control that the cells share.
struct TAdvStringGrid::TCellPaint {
    int ACol = 0;
    int ARow = 0;
    // The index of the column in the data, while ACol counts columns as displayed; the two differ
    // once columns are hidden.
    int RCol = 0;
    // The room still free in the cell. It shrinks and grows from step to step, so its value
    // depends on where it is read.
    TRect R;
    TGridDrawState State;
    TColor ColorTo = clNone, MirrorColor = clNone, MirrorColorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = false;
    TCellGradientDirection GD = GradientVertical;
    TCellGraphic* Graphic = nullptr;
    int GraphicWidth = 0, GraphicHeight = 0;
    bool ShowText = true;
    TCellHAlign GraphicHA = haLeft;
    TCellVAlign GraphicVA = vaTop;
    // The colours after selection highlighting but before the look or a handler touches the
    // canvas; later steps restore these.
    TColor CellBrush = clNone, CellFont = clNone;
    // The font size before zooming, needed when the colour event is asked a second time and the
    // zoom applied afresh.
    int UnzoomedSize = 0;
    // True for fixed cells, but cleared for those of a hovered row when the hover covers fixed
    // cells.
    bool Fixed = false;
    bool FilterGlyph = false;
    int ScrollPos = 0;
    // The text width the graphic is placed beside.
    int TextWidth = 0;
};

namespace {

// The looks that fill fixed cells with the header gradient.
bool IsGradientLook(TGridLook Look)
{
    return Look == glPack || Look == glXP || Look == glVista || Look == glWin7 || Look == glOffice2007;
}

TColor Visible(TColor Color) { return Color == clNone ? clWindowText : Color; }

// GDI leaves out the end point, so callers add a pixel where it must show. The pen position stays
// there, and several callers go on from it with LineTo.
void Line(TCanvas* Canvas, int X1, int Y1, int X2, int Y2)
{
    Canvas->MoveTo(X1, Y1);
    Canvas->LineTo(X2, Y2);
}

} // namespace

// A column shows the mark if it is the main sort column or in the list of sort indexes. The first
// index shows without further conditions, later ones only with the index display on: position 2
// without it gives false. Fixed columns count only when the sort settings include them.
bool TAdvStringGrid::IsSortHeader(int RCol, int ARow)
{
    TSortSettings* sort = FSortSettings.get();
    if (!HasSortIndicator(RCol, ARow) || GetFixedRows() == 0)
        return false;
    if (!(RCol >= GetFixedCols() || sort->GetFixedCols()))
        return false;
    const int position = FSortIndexes->FindIndex(RCol);
    const bool inColumn = sort->GetColumn() == RCol || position >= 0;
    return inColumn && (position < 1 || sort->GetIndexShow());
}

bool TAdvStringGrid::ShowsFilterGlyph(int RCol, int ARow)
{
    // The filter row shows the button where the column's drop-down list
    // would have entries; asking for the first entry only keeps it cheap.
    if (ARow != FFilterDropDownRow || ARow >= GetFixedRows())
        return false;
    return BuildFilterList(RCol, true);
}

// A filter entry whose condition is empty does not count, so the column keeps its inactive glyph.
bool TAdvStringGrid::ColumnFilterActive(int RCol)
{
    for (int i = 0; i < FFilter->Count(); ++i)
        if (FFilter->Item(i)->GetColumn() == RCol && !FFilter->Item(i)->GetCondition().empty())
            return true;
    return false;
}

// The order of the steps matters, since each one draws over the last and takes its room from R.
// Changes to R.left and R.right for the indicator and the editor buttons are undone after the
// text, while the room of a scroll bar or a header button stays taken.
void TAdvStringGrid::DrawCellContent(TCanvas* Canvas, int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    TCellPaint P;
    P.ACol = ACol;
    P.ARow = ARow;
    P.RCol = RealColIndex(ACol);
    P.R = ARect;
    P.State = AState;
    const int RCol = P.RCol;
    TRect& R = P.R;
    const bool ctl3D = !FIsFlat;
    const TGridOptions options = GetOptions();
    TBrush* brush = Canvas->GetBrush();
    TFont* font = Canvas->GetFont();
    TPen* pen = Canvas->GetPen();

    P.FilterGlyph = ShowsFilterGlyph(RCol, ARow);

    // One shared scroll bar paints the bar of every cell that has one.
    if (HasScrollBar(RCol, ARow) && FPaintScrollBar) {
        const TScrollProp prop = GetScrollProp(RCol, ARow);
        P.ScrollPos = GetScrollPosition(RCol, ARow);
        // A page that covers the whole range needs no bar and takes no room.
        if (prop.PageSize < prop.Range) {
            FPaintScrollBar->SetPageSize(prop.PageSize);
            FPaintScrollBar->SetMin(0);
            FPaintScrollBar->SetMax(prop.Range);
            FPaintScrollBar->SetPosition(P.ScrollPos);
            FPaintScrollBar->SetHeight(R.bottom - R.top);
            // Taken off before textRight is noted below, so the later steps keep clear of the bar
            // as well.
            R.right -= FPaintScrollBar->GetWidth();
            if (FPaintScrollBar->HandleAllocated()) {
                // PaintTo draws at the device origin, which is moved to the cell's free right edge
                // for this call and restored at the end of the block.
                const TSavedDC saved(Canvas->GetHandle());
                SetViewportOrgEx(Canvas->GetHandle(), R.right, R.top, nullptr);
                FPaintScrollBar->PaintTo(Canvas->GetHandle(), 0, 0);
            }
        }
    }

    P.WW = GetWordWrap();
    GetVisualProperties(ACol, ARow, P.State, false, false, true, brush, P.ColorTo, P.MirrorColor, P.MirrorColorTo,
                        font, P.HA, P.VA, P.WW, P.GD);
    P.Graphic = GetCellGraphicLayout(RCol, ARow, P.GraphicWidth, P.GraphicHeight, P.ShowText, P.GraphicHA,
                                     P.GraphicVA);
    // A node's graphic widens with its depth: level 2 gives 2 * 12 + 4 = 28 pixels.
    if (RCol == 0 && P.Graphic && P.Graphic->GetCellType() == ctNode && HasCellProperties(0, ARow))
        P.GraphicWidth = GetCellProperties(0, ARow)->GetNodeLevel() * 12 + 4;

    // Without a selection colour of its own, a selected cell other than the focused one takes the
    // system highlight. This comes before CellBrush is noted, so the highlight is what later steps
    // restore.
    if (P.State.Contains(gdSelected) && !P.State.Contains(gdFocused) && FSelectionColor == clNone)
        brush->SetColor(clHighlight);
    // Read before ZoomFont, as zooming a size that is already zoomed would apply it twice.
    P.UnzoomedSize = font->GetSize();
    ZoomFont(font);
    P.CellBrush = brush->GetColor();
    P.CellFont = font->GetColor();

    P.Fixed = IsFixed(ACol, ARow) || ACol < GetFixedCols() || ARow < GetFixedRows();
    // Fixed cells in the hovered row are treated as normal from here on, so they get neither the
    // header background nor the raised edges.
    if (FHoverRow && FHoverRowCells.Contains(hcFixed) && ARow == FHoverRowIdx)
        P.Fixed = false;
    const bool fixed = P.Fixed;

    const bool colMoving = GridState() == gsColMoving;
    // While a column is being moved, its own header is the hot one, wherever the pointer is. At
    // other times it is the fixed cell under the mouse.
    const bool hovered = IsHoverFixedCell(ACol, ARow) &&
                         ((FHoverFixedX == ACol && FHoverFixedY == ARow && !colMoving) ||
                          (colMoving && FPress.FMoveColInd == ACol)) &&
                         !DesignTime();
    // The first matching case wins: hover, then the header of the active cell, then the sorted
    // column, then the plain look. A hovered sort column therefore shows the hover colours.
    if (fixed && IsGradientLook(FLook)) {
        const TSortSettings* sort = FSortSettings.get();
        const TGridCoord current{GetCol(), GetRow()};
        if (hovered) {
            // The fill covers one pixel row more at the bottom, and that row stays part of R for
            // the steps below.
            ++R.bottom;
            const bool pressed = FPress.FMouseDownMove || colMoving;
            const auto hover = [&](const TRect& r) {
                DrawCellBackground(Canvas, r, FPackGradHoverFrom, FPackGradHoverTo, FPackGradHoverMirrorFrom,
                                   FPackGradHoverMirrorTo, true, FPackGradHoverBorder, false, true);
            };
            const auto down = [&](const TRect& r) {
                DrawCellBackground(Canvas, r, FPackGradDownFrom, FPackGradDownTo, FPackGradDownMirrorFrom,
                                   FPackGradDownMirrorTo, true, FPackGradDownBorder, false, true);
            };
            const bool dropButton = FControlLook->GetFixedDropDownButton() && DoCanShowFixedDropDown(RCol);
            if (!pressed) {
                hover(R);
            } else if (dropButton) {
                // The drop-down button is the right 16 pixels: a cell from 0 to 100 splits at 84.
                const TRect left(R.left, R.top, R.right - 16, R.bottom);
                const TRect right(R.right - 16, R.top, R.right, R.bottom);
                // While the list is open the button looks pressed and the rest hovered; otherwise
                // the press belongs to the header itself and the two swap.
                if (FDropDownDown) {
                    down(right);
                    hover(left);
                } else {
                    down(left);
                    hover(right);
                }
            } else {
                down(R);
            }
            if (dropButton) {
                pen->SetColor(pressed ? FPackGradDownBorder : FPackGradHoverBorder);
                Line(Canvas, R.right - 16, R.top, R.right - 16, R.bottom);
                DrawSmallDownArrow(Canvas, R.right - 8, R.top + 8, clBlack);
                // The text and the steps after it end before the button, because textRight is read
                // later.
                R.right -= 16;
            }
        } else if (FActiveCellShow &&
                   ((ARow == current.Y && ACol == GetFixedCols() - 1 && GetFixedCols() > 0) ||
                    (ACol == current.X && ARow == GetFixedRows() - 1 && GetFixedRows() > 0))) {
            DrawCellBackground(Canvas, R, FActiveCellColor, FActiveCellColorTo, clNone, clNone, true, clNone, false,
                               true);
        } else if (sort->GetColumn() >= 0 && sort->GetHeaderColor() != clNone && sort->GetColumn() == RCol &&
                   ARow == GetFixedRows() - 1 && (RCol >= GetFixedCols() || sort->GetFixedCols())) {
            DrawCellBackground(Canvas, R, sort->GetHeaderColor(), sort->GetHeaderColorTo(),
                               sort->GetHeaderMirrorColor(), sort->GetHeaderMirrorColorTo(), true, clNone, true,
                               true);
        } else if (!FIsFlat) {
            DrawCellBackground(Canvas, R, brush->GetColor(), P.ColorTo, P.MirrorColor, P.MirrorColorTo, true,
                               FLook == glVista ? TColor(0xFFFFFF) : clNone, true, true);
        }
    }

    int indicatorWidth = 0;
    // The indicator marks the current row in the first column. When fixed rows are always kept and
    // no data row is left, there is no row to mark.
    if (RCol == 0 && ARow == GetRow() && GetFixedCols() > 0 && !FRowIndicator->GetEmpty() &&
        !(FFixedRowAlways && GetRowCount() <= GetFixedRows())) {
        TBitmap* indicator = FRowIndicator.get();
        const int bh = indicator->GetHeight();
        // A 10-pixel bitmap in a cell 20 high starts 5 pixels down when centred.
        const int y = GetVAlignment() == vtaTop      ? R.top
                      : GetVAlignment() == vtaCenter ? R.top + (R.bottom - R.top - bh) / 2
                                                     : R.bottom - bh;
        // The bitmap is shared by all paints, so its transparency flag is put back after drawing.
        const bool wasTransparent = indicator->GetTransparent();
        indicator->SetTransparent(true);
        Canvas->Draw(R.left + 2, y, indicator);
        indicator->SetTransparent(wasTransparent);
        indicatorWidth = indicator->GetWidth() + 2;
        // Pushes the text right of the indicator. The same width is taken off again after the
        // borders, so edges and graphics see the full cell.
        R.left += indicatorWidth;
    }

    if (fixed && FLook == glListView && !hovered && !FIsFlat) {
        // The header theme may not be available, for instance without a window handle. The cell is
        // then drawn as a plain button-face rectangle with white lines.
        const AdvXPVS::TThemeData theme(FIsWinXP, HandleAllocated() ? GetHandle() : nullptr, L"header");
        if (theme) {
            ++R.bottom;
            const bool over = FHoverFixedX == ACol && FHoverFixedY == ARow;
            if (over && FPress.FMouseDownMove)
                theme.Draw(Canvas->GetHandle(), HP_HEADERITEM, HIS_PRESSED, R);
            else if (over)
                theme.Draw(Canvas->GetHandle(), HP_HEADERITEM, HIS_HOT, R);
            else
                theme.Draw(Canvas->GetHandle(), HP_HEADERITEMRIGHT, HIS_NORMAL, R);
            pen->SetColor(clWhite);
            Line(Canvas, R.left, R.top, R.right, R.top);
        } else {
            brush->SetColor(clBtnFace);
            pen->SetColor(clWhite);
            Canvas->Rectangle(R);
        }
    }

    // The mark is a strip 4 pixels wide at the right of the first column. The row is translated
    // first, because the modified state is kept by real row.
    if (ACol == 0 && FShowModified->GetEnabled() && GetRowModified(RealRowIndex(ARow))) {
        brush->SetColor(FShowModified->GetColor());
        pen->SetColor(FShowModified->GetColor());
        Canvas->Rectangle(R.right - 4, R.top, R.right, R.bottom);
        brush->SetColor(P.CellBrush);
    }

    if (OnCustomCellBkgDraw)
        OnCustomCellBkgDraw(this, Canvas, RCol, ARow, P.State, R, false);

    // Remembers the right edge, so that the room taken by the editor buttons holds for the text
    // alone.
    const int textRight = R.right;
    if (!fixed && (FControlLook->GetDropDownAlwaysVisible() || FControlLook->GetSpinButtonsAlwaysVisible())) {
        // Flat buttons go before themed ones and those before classic ones. A flat grid with a
        // background tone then overrides the choice.
        int kind = FControlLook->GetFlatButton() ? 2 : FIsWinXP ? 0 : 1;
        if (FIsFlat && FTones.Background.BrushColor != clNone)
            kind = 3;
        // Starts as true and QueryCellEditable may change it; the buttons of a read-only cell are
        // drawn in another state.
        bool editable = true;
        QueryCellEditable(RCol, ARow, editable);
        const int state = editable ? 0 : 3;
        TEditorType editor = FDefaultEditor;
        // The default editor goes in, and the call may replace it with the cell's own before the
        // kinds of button are tested.
        DoGetEditorTypeForShow(RCol, ARow, editor);
        const HWND window = HandleAllocated() ? GetHandle() : nullptr;
        if (FControlLook->GetDropDownAlwaysVisible()) {
            if (DoHasComboBox(RCol, ARow, editor)) {
                DrawDropDownButton(Canvas, window, TRect(R.left - 2, R.top - 1, R.right + 1, R.bottom), kind, state,
                                   FTones);
                // Each button takes 16 pixels off the right edge as it is drawn, so in a cell with
                // more than one kind the next lies to the left of it.
                R.right -= 16;
            }
            if (DoHasEditBtn(RCol, ARow, editor)) {
                // The button shows what the editor's button will show.
                const String caption = FEditBtn ? FEditBtn->GetButtonCaption() : String(L"...");
                DrawButtonFace(Canvas, window, TRect(R.right - 19, R.top - 2, R.right - 1, R.bottom - 1), kind,
                               state, FTones, FControlLook->GetButtonPrefix(), caption);
                R.right -= 16;
            }
        }
        if (FControlLook->GetSpinButtonsAlwaysVisible() && DoHasSpinEdit(RCol, ARow, editor)) {
            DrawSpinButtons(Canvas, window, R, kind, state, FTones);
            R.right -= 16;
        }
    }

    // The cell graphic on a copy of a rectangle, which it may narrow.
    const auto drawGraphic = [&](TRect& g) {
        TGraphicPlace place;
        place.RCol = RCol;
        place.ARow = ARow;
        place.Width = P.GraphicWidth;
        place.Height = P.GraphicHeight;
        place.HAlign = P.GraphicHA;
        place.VAlign = P.GraphicVA;
        place.TextAlign = P.HA;
        place.TextVAlign = P.VA;
        // Filled in by DrawCellText. A graphic drawn before the text still finds 0 here.
        place.TextWidth = P.TextWidth;
        place.Selected = P.State.Contains(gdSelected);
        // The cell as it was passed in, before anything was taken off it.
        place.CellRect = ARect;
        brush->SetColor(P.CellBrush);
        DrawCellGraphic(Canvas, g, P.Graphic, place);
    };
    // Only a graphic held as an interfaced object can ask to be drawn under the text; other kinds
    // give null and come after it.
    const auto* object = P.Graphic && P.Graphic->GetCellType() == ctInterface
                             ? dynamic_cast<TInterfacedPersistent*>(P.Graphic->GetCellBitmap())
                             : nullptr;
    const bool graphicFirst = object && object->DrawsBeforeText();
    if (graphicFirst) {
        // A copy, so the room this graphic takes doesn't narrow the text, unlike the later call
        // that writes its rectangle back to R.
        TRect g = R;
        InflateRect(&g, 1, 1);
        drawGraphic(g);
        // The object may have changed the canvas colours, and the text that follows starts from
        // them.
        brush->SetColor(P.CellBrush);
        font->SetColor(P.CellFont);
    }
    const bool handlers = static_cast<bool>(OnDrawCell) || static_cast<bool>(OnCustomCellDraw);
    // The text step is left out when a graphic is to stand alone, or when a draw handler is set
    // and default drawing is off. It also paints background pictures, gradients and the selection
    // rectangle, so those go with it.
    if (!((P.Graphic && FNoImageAndText) || (handlers && FNoDefaultDraw)))
        DrawCellText(Canvas, P);
    // Gives the room of the editor buttons back; a scroll bar's room was gone before the edge was
    // noted.
    R.right = textRight;
    brush->SetColor(P.CellBrush);
    font->SetColor(P.CellFont);

    InflateRect(&R, 1, 1);
    // Passes the fixed flag of the state and not P.Fixed, since the cell's lines don't change when
    // the hover clears the latter. DrawCellBorders counts on the rectangle being one pixel larger
    // on each side.
    DrawCellBorders(Canvas, RCol, ARow, R, P.State.Contains(gdFixed));
    InflateRect(&R, -1, -1);
    R.left -= indicatorWidth;

    // The filter row's edit cells keep a flat look, so the text typed there isn't framed as a
    // header.
    if (fixed && !FIsFlat && !(ARow == FFilterEdit->GetRow() && DoHasFilterEdit(RCol, ARow))) {
        TRect e = R;
        if (FLook == glClassic) {
            // From the rectangle the borders had, in at the left and top and
            // out at the bottom: the raised frame covers the whole cell, its
            // fixed lines too.
            InflateRect(&e, 1, 1);
            ++e.top;
            ++e.bottom;
            ++e.left;
            RECT r = e;
            DrawEdge(Canvas->GetHandle(), &r, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
            r = e;
            DrawEdge(Canvas->GetHandle(), &r, BDR_RAISEDINNER | BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
            pen->SetColor(clBlack);
            Line(Canvas, e.right - 1, e.top, e.right - 1, e.bottom - 1);
            // Goes on from the corner reached by the line before. The target is one pixel beyond
            // the left edge, because LineTo leaves out its last point.
            Canvas->LineTo(e.left - 1, e.bottom - 1);
        } else if (FLook == glPack || FLook == glXP) {
            ++e.bottom;
            if (options.Contains(goFixedHorzLine)) {
                // The fixed colour may be a system colour number, which has to become real red,
                // green and blue parts before it can be halved.
                pen->SetColor(HalveColor(ColorToRGB(GetFixedColor())));
                Line(Canvas, e.left, e.bottom - 1, e.right - 1, e.bottom - 1);
                pen->SetColor(clWhite);
                // The light line runs leftwards along the top and the next call carries it down
                // the left side, which together with the dark bottom line makes the cell look
                // raised.
                Line(Canvas, e.right - 2, e.top + 1, e.left + 1, e.top + 1);
                Canvas->LineTo(e.left + 1, e.bottom - 1);
            }
        } else if (FLook == glSoft && ctl3D) {
            ++e.right;
            ++e.bottom;
            if (options.Contains(goFixedHorzLine)) {
                pen->SetColor(HalveColor(ColorToRGB(GetFixedColor())));
                Line(Canvas, e.left, e.bottom - 1, e.right - 1, e.bottom - 1);
                pen->SetColor(clWhite);
                Line(Canvas, e.right, e.top + 1, e.left + 1, e.top + 1);
                Canvas->LineTo(e.left + 1, e.bottom - 1);
            }
            if (options.Contains(goFixedVertLine)) {
                pen->SetColor(HalveColor(ColorToRGB(GetFixedColor())));
                // A dark line with a white one directly right of it reads as a groove between two
                // headers.
                Line(Canvas, e.right - 2, e.top, e.right - 2, e.bottom - 1);
                pen->SetColor(clWhite);
                Line(Canvas, e.right - 1, e.top, e.right - 1, e.bottom - 1);
            }
        } else if (FLook == glSoft) {
            pen->SetColor(clBlack);
            if (options.Contains(goFixedHorzLine)) {
                Line(Canvas, e.left - 1, e.top - 1, e.right + 1, e.top - 1);
                Line(Canvas, e.left - 1, e.bottom, e.right + 1, e.bottom);
            }
            if (options.Contains(goFixedVertLine)) {
                Line(Canvas, e.left - 1, e.top - 1, e.left - 1, e.bottom + 1);
                Line(Canvas, e.right, e.top - 1, e.right, e.bottom + 1);
            }
        }
    }
    // Columns fixed at the right border on normal cells, so in a flat grid they get their lines
    // here, one pixel outside R. The far ends go one pixel further because a line's last point
    // isn't painted.
    if (FFixedRightCols > 0 && ACol >= GetColCount() - FFixedRightCols && FLook != glClassic && !ctl3D) {
        pen->SetColor(FIsFlat ? TColor(0x808080) : clBlack);
        if (options.Contains(goFixedHorzLine)) {
            Line(Canvas, R.left - 1, R.top - 1, R.right + 1, R.top - 1);
            Line(Canvas, R.left - 1, R.bottom, R.right + 1, R.bottom);
        }
        if (options.Contains(goFixedVertLine)) {
            Line(Canvas, R.left - 1, R.top - 1, R.left - 1, R.bottom + 1);
            Line(Canvas, R.right, R.top - 1, R.right, R.bottom + 1);
        }
    }

    if (RCol == 0 && ARow >= GetFixedRows() && HasNodes() && FCellNode->GetShowTree() && HasCellProperties(0, ARow)) {
        const int indent = FCellNode->GetNodeIndent();
        const int level = GetCellProperties(0, ARow)->GetNodeLevel();
        // The middle of the row's innermost indent step. If the row's indent is 24 and one step
        // 12, the line stands at 24 + 2 - 12 + 6 = 20, and the next level out at 8.
        const int x0 = GetRowNodeIndent(ARow) + 2 - indent + indent / 2;
        const int middle = R.top + (R.bottom - R.top) / 2;
        pen->SetColor(FCellNode->GetTreeColor());
        pen->SetWidth(1);
        const auto levelOf = [this](int row) {
            // A row past the end or without properties counts as level 0, so the lines of the row
            // above it are closed.
            return row < GetRowCount() && HasCellProperties(0, row) ? GetCellProperties(0, row)->GetNodeLevel() : 0;
        };
        if (level > 0) {
            // A node's row too: its box, drawn later, lies over the line's start.
            Line(Canvas, x0, middle, FCellNode->GetShowTreeFull() ? R.right : GetRowNodeIndent(ARow) + 4, middle);
            // Span type 1 draws the stem down to the middle, as for the last child, and type 2
            // lets it run through, 4 pixels over the bottom, to meet the stem of the next row.
            switch (GetNodeSpanType(ARow)) {
            case 1: Line(Canvas, x0, R.top, x0, middle); break;
            case 2: Line(Canvas, x0, R.top, x0, R.bottom + 4); break;
            default: break;
            }
        }
        // Draws the stems of the outer levels. One that doesn't go on in the next row ends at the
        // middle with a short corner. For a row of level 3 above one of level 0, the stems for i =
        // 1 and 2 end in corners while i = 3 still runs through.
        for (int i = 1; i <= level; ++i) {
            const int x = x0 - indent * i;
            const bool last = ARow + 1 >= GetRowCount();
            if (!last && levelOf(ARow + 1) < level - i && i < level) {
                Line(Canvas, x, R.top, x, middle);
                Canvas->LineTo(x0 - indent * (i - 1), middle);
            } else if (last && i < level) {
                Line(Canvas, x, R.top, x, middle);
                Canvas->LineTo(x0 - indent * (i - 1), middle);
            } else {
                Line(Canvas, x, R.top, x, R.bottom + 4);
            }
        }
        pen->SetStyle(psSolid);
    }

    if (P.Graphic && !graphicFirst) {
        TRect g = R;
        // A fixed cell's graphic starts one pixel lower, below the edge drawn above.
        if (fixed)
            ++g.top;
        drawGraphic(g);
        // The events and the focus rectangle work in the room the graphic has left.
        R = g;
    }

    if (OnDrawCell) {
        const TRect saved = R;
        // The handler gets the cell without the grid line's width at the right and bottom.
        OnDrawCell(this, RCol, ARow, TRect(R.left, R.top, R.right - FGridLineWidth, R.bottom - FGridLineWidth),
                   P.State);
        R = saved;
    }
    if (OnCustomCellDraw)
        OnCustomCellDraw(this, Canvas, RCol, ARow, P.State, R, false);

    if (!FHideFocusRect && HasGridFocus() && !options.Contains(goRowSelect)) {
        // Compares with the base cell of the current position, so when several cells are shown as
        // one the rectangle goes round the cell that draws them. With row selection there is no
        // single focused cell to mark.
        const TPoint base = BaseCell(RealColIndex(GetCol()), GetRow());
        if (base.x == RCol && base.y == ARow && GetCol() >= GetFixedCols() && GetRow() >= GetFixedRows()) {
            TRect focus = R;
            // Follows the grid line: a width of 1 leaves the rectangle alone, 0 shrinks it by a
            // pixel and 2 grows it by one.
            InflateRect(&focus, FGridLineWidth - 1, FGridLineWidth - 1);
            --focus.right;
            --focus.bottom;
            Canvas->DrawFocusRect(focus);
        }
    }

    // In the designer the first row shows the column's data index in its bottom right corner. The
    // brush is cleared so that the digits don't wipe what lies under them.
    if (DesignTime() && FShowColNrs && ARow == 0) {
        brush->SetStyle(bsClear);
        font->SetName(L"");
        font->SetSize(8);
        font->SetStyle({});
        font->SetColor(0x808080);
        RECT r{R.left, R.top, R.right - 2, R.bottom};
        const String number = IntToStr(RCol);
        DrawTextW(Canvas->GetHandle(), number.c_str(), static_cast<int>(number.size()), &r,
                  DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    }
}

// First settles the colours and the text, then paints the backgrounds and the selection rectangle,
// then the text by its kind. HTML and rich text return early, so TextWidth, the error underline
// and the second sort indicator belong to plain text. P.R stays untouched; narrowing happens on T.
void TAdvStringGrid::DrawCellText(TCanvas* Canvas, TCellPaint& P)
{
    const int RCol = P.RCol;
    const int ARow = P.ARow;
    TBrush* brush = Canvas->GetBrush();
    TFont* font = Canvas->GetFont();
    TPen* pen = Canvas->GetPen();
    const TGridOptions options = GetOptions();
    TMouseActions* actions = FMouseActions.get();
    HDC dc = Canvas->GetHandle();

    // With separate row selection, a row in that selection counts as selected even if the state
    // flag isn't set, but its fixed columns on either side don't.
    const bool selected =
        P.State.Contains(gdSelected) ||
        (options.Contains(goRowSelect) && actions->GetDisjunctRowSelect() && IsRowSelected(ARow) &&
         RCol >= GetFixedCols() && RCol < GetColCount() - FFixedRightCols);
    TColor urlColor = FURLColor;
    const bool shown = IsSelectionShown();
    if (selected && !IsFixed(P.ACol, ARow)) {
        if (shown) {
            if (FSelectionColor != clNone)
                brush->SetColor(FSelectionColor);
            if (FSelectionTextColor != clNone && GetEnabled())
                font->SetColor(FSelectionTextColor);
            // Links take the selection's text colour too; their usual colour may be unreadable on
            // the selection background.
            urlColor = FSelectionTextColor;
        }
        const bool checkBox = P.Graphic && P.Graphic->GetCellType() == ctCheckBox;
        // Where the selection isn't to be shown, the cell's own colours return if the grid has no
        // focus or the cell holds a check box.
        if ((!HasGridFocus() || checkBox) && !shown) {
            brush->SetColor(P.CellBrush);
            font->SetColor(P.CellFont);
            urlColor = FURLColor;
        }
    }

    String text;
    FormatCellText(RCol, ARow, text);

    TSearchFooter* search = FSearchFooter.get();
    const String searchText = FSearchPanel ? FSearchPanel->GetSearchText() : String();
    const bool highlightOn = (FSearchPanel && FSearchPanel->GetHighlightDown()) || search->GetAlwaysHighLight();
    if (highlightOn && !searchText.empty() && ARow >= GetFixedRows() && ARow < GetRowCount() - FFixedFooters) {
        const int column = search->GetSearchColumn();
        // A search column of -1 means the data columns in general. RCol also counts hidden
        // columns, so the upper limit adds them: 10 shown, 2 hidden and 1 fixed at the right make
        // 11 the first column left out.
        if (column == RCol ||
            (column == -1 && RCol >= GetFixedCols() && RCol < GetColCount() + FNumHidden - FFixedRightCols)) {
            const bool matchCase = FSearchPanel && FSearchPanel->GetMatchCase();
            // The matches are marked inside the text, so this has to come before the text is
            // classified below.
            text = HighlightHTMLText(text, searchText, L"hi", matchCase, search->GetHighLight() == hFullCell);
        }
    }

    // Kind 1 is drawn as HTML, 2 as rich text and the rest as plain text. For kind 3 the text is
    // fetched in its saved form and classified once more.
    Byte kind = ClassifyCellText(text, GetEnableHTML());
    if (kind == 3) {
        GetCellTextForSave(RCol, ARow, text);
        kind = ClassifyCellText(text, GetEnableHTML());
    }
    bool password = false;
    DoIsPasswordCell(RCol, ARow, password);
    // Replaces the text by as many password characters, whatever the steps above have made of it.
    if (password)
        text = String(text.size(), FPasswordChar);

    TRect T = P.R;
    if (P.Fixed) {
        T.left += FGridLineWidth;
        T.top += FGridLineWidth;
    }
    // Kept at function level so that the clipping lasts until the text is drawn. A scroll position
    // of 30 puts the top of T 30 pixels above the cell, and without the clip the text would run
    // into the row above.
    std::optional<TClipToRect> scrollClip;
    if (P.ScrollPos > 0) {
        scrollClip.emplace(dc, P.R);
        T.top -= P.ScrollPos;
    }

    if (P.FilterGlyph) {
        TFilterDropDown* drop = FFilterDropDown.get();
        // The active glyph tells a filtered column from one that merely could be filtered. If the
        // chosen glyph is empty, a picture from the resources takes its place in the same 16
        // pixels.
        TBitmap* glyph = ColumnFilterActive(RCol) ? drop->GetGlyphActive() : drop->GetGlyph();
        if (glyph && !glyph->GetEmpty()) {
            const bool wasTransparent = glyph->GetTransparent();
            glyph->SetTransparent(true);
            Canvas->Draw(T.right - 16, T.top, glyph);
            glyph->SetTransparent(wasTransparent);
        } else {
            DrawResourceBitmapTransparent(Canvas, GetFixedColor(), TRect(T.right - 16, T.top, T.right, T.top + 16),
                                          L"ASGFILT");
        }
    }

    const bool normal = !P.Fixed;
    // With separate row or column selection, a cell outside that selection goes back to its
    // unselected colours. This waits while the mouse button is down, so a selection being dragged
    // stays visible.
    if (normal && !FPress.FMouseDown &&
        ((actions->GetDisjunctRowSelect() && !IsRowSelected(ARow)) ||
         (actions->GetDisjunctColSelect() && !GetColSelect(P.ACol)))) {
        urlColor = FURLColor;
        brush->SetColor(GetColor());
        font->SetColor(GetFont()->GetColor());
        // The colour event is asked again: it may size the font, the zoom
        // is added once.
        font->SetSize(P.UnzoomedSize);
        DoGetCellColor(RCol, ARow, P.State, brush, font);
        ZoomFont(font);
    }

    // Without bcAll, the two sides agree for fixed cells under bcFixed and for normal cells under
    // the other setting.
    const bool cellsMatch = FBackGround->GetCells() == bcAll || (FBackGround->GetCells() == bcFixed) == P.Fixed;
    // A colour set for the cell itself goes before the background picture.
    const bool ownColour = HasCellProperties(RCol, ARow) && GetCellProperties(RCol, ARow)->GetBrushColor() != clNone;
    // A visible selection also suppresses the picture, which would otherwise cover the selection
    // colour.
    if (!FBackGround->GetBitmap()->GetEmpty() && !ownColour && cellsMatch && !(selected && shown)) {
        // A normal cell's content starts a grid line's width inside the cell
        // at its left and top: the picture reaches back over that margin,
        // or it would show stripes of the cell colour between the cells. A
        // fixed cell's first pixels take the look's edges.
        const int margin = P.Fixed ? FGridLineWidth - 1 : FGridLineWidth;
        const TRect r(T.left - margin, T.top - margin, T.right, T.bottom);
        if (FBackGround->GetDisplay() == bdTile)
            DrawCellBackgroundTiles(Canvas, P.ACol, ARow, r);
        else
            DrawCellBackgroundPicture(Canvas, r);
    }
    if (FBackGround->IsGradient() && cellsMatch &&
        !((selected || (P.State.Contains(gdFocused) && options.Contains(goDrawFocusSelected))) && shown)) {
        const TCellType gk = P.Graphic ? P.Graphic->GetCellType() : ctEmpty;
        const bool controlKind = gk == ctCheckBox || gk == ctDataCheckBox || gk == ctRadio || gk == ctButton ||
                                 gk == ctRadioButton;
        // Cells with a check box, radio or button graphic get the gradient even when they have a
        // colour of their own.
        if (!ownColour || controlKind)
            DrawCellBackgroundGradient(
                Canvas, TRect(T.left - 1, T.top - FGridLineWidth, T.right, T.bottom + FGridLineWidth - 1));
    }

    if (FSelectionRectangle && normal) {
        const TGridRect sel = GetSelection();
        // The test uses both the base cell and the cell itself, since either may lie in the
        // selection when cells are shown as one.
        const TPoint base = BaseCell(RCol, ARow);
        const int col = DisplColIndex(base.x);
        if (sel.Contains(col, base.y) || sel.Contains(P.ACol, ARow)) {
            const int thick = options.Contains(goHorzLine) || options.Contains(goVertLine) ? 2 : 1;
            pen->SetColor(FSelectionRectangleColor);
            pen->SetWidth(thick);
            // Each cell draws only the sides of the outline that pass through it; the frame is
            // complete once the cells along the selection's edge have been painted.
            const bool leftCol = P.ACol == sel.Left, rightCol = P.ACol == sel.Right;
            const int top = T.top - FGridLineWidth;
            if (leftCol)
                Line(Canvas, T.left - FGridLineWidth + thick, T.bottom, T.left - FGridLineWidth + thick, top);
            if (rightCol)
                Line(Canvas, T.right - 1, T.bottom, T.right - 1, top);
            // Away from the left column the line starts one pixel earlier, so that it joins the
            // part drawn by the neighbour.
            const int left = T.left - FGridLineWidth - (leftCol ? 0 : 1);
            const int right = rightCol ? T.right - 1 : T.right;
            if (ARow == sel.Top)
                Line(Canvas, left, top + thick, right, top + thick);
            if (ARow == sel.Bottom)
                Line(Canvas, left, T.bottom - (thick == 2 ? 0 : 1), right, T.bottom - (thick == 2 ? 0 : 1));
            // The grip for resizing is a 4 x 4 square in the bottom right cell of the selection.
            if (FSelectionResizer && P.ACol == sel.Right && ARow == sel.Bottom)
                FillRectColor(Canvas, TRect(T.right - 4, T.bottom - 4, T.right, T.bottom), FSelectionRectangleColor);
            pen->SetWidth(1);
        }
    }

    // Cells without text stop here, with background and selection already painted; the graphic
    // follows in DrawCellContent.
    if (!P.ShowText)
        return;
    T.left += FXYOffset.x;
    T.top += FXYOffset.y;
    if (!FXYOffsetTopLeftOnly)
        T.right -= FXYOffset.x;
    // The room already taken before left-aligned text, which the sort indicator must add when it
    // places itself behind the text.
    int offset = 0;
    // The graphic takes its room from the side it stands on. One 20 wide before left-aligned text
    // moves T.left and offset by 20; one above the text moves the top down by its height.
    if (P.Graphic) {
        const int W = P.GraphicWidth;
        const int H = P.GraphicHeight;
        if (P.HA == taLeftJustify && P.GraphicHA == haBeforeText) {
            T.left += W;
            offset = W;
        }
        if (P.GraphicHA == haLeft)
            offset = W;
        if ((P.HA == taLeftJustify || P.HA == taCenter) && P.GraphicHA == haAfterText)
            T.right -= W;
        if (P.HA == taRightJustify && P.GraphicHA == haAfterText)
            T.right -= W;
        if ((P.HA == taRightJustify || P.HA == taCenter) && P.GraphicHA == haBeforeText)
            T.left += W;
        if (P.GraphicVA == vaAboveText)
            T.top += H;
        if (P.GraphicVA == vaUnderText)
            T.bottom -= H;
    }
    // Rows that aren't nodes are indented here, while a node's own graphic width already holds its
    // level.
    if (RCol == 0 && HasNodes() && !(P.Graphic && P.Graphic->GetCellType() == ctNode))
        T.left += GetRowNodeIndent(ARow);

    // A filter-edit cell shows the column's filter type as an icon before
    // the text, and its name in place of an empty text.
    String placeholder;
    const bool filterEdit = DoHasFilterEdit(RCol, ARow);
    if (filterEdit) {
        const int type = FFilter->HasFilterType(RCol);
        TImageList* icons = GetFilterImages();
        if (icons && type >= 0 && type < icons->Count())
            icons->Draw(Canvas, T.left, T.top, type, true);
        // The 18 pixels are taken even if no icon was drawn, so that the texts of the filter row
        // line up.
        T.left += 18;
        offset += 18;
        TStringList* names = FFilterEdit->GetTypeNames();
        if (type >= 0 && type < names->Count())
            placeholder = names->Get(type);
    }

    const bool sortHeader = IsSortHeader(RCol, ARow);
    const bool rtl = UseRightToLeftAlignment();
    // Flips a rectangle inside the client area for right-to-left grids: with a width of 200, 10 to
    // 60 becomes 140 to 190. It is applied after the narrowing, which is worked out as for left to
    // right.
    const auto mirror = [this, rtl](TRect& r) {
        if (rtl && HandleAllocated()) {
            const int width = GetClientWidth();
            r = TRect(width - r.right, r.top, width - r.left, r.bottom);
        }
    };
    if (font->GetColor() == clNone)
        font->SetColor(clWindowText);

    if (kind == 1) {
        if (P.FilterGlyph)
            T.right -= 18;
        T.left -= 1;
        // Ten pixels stay free at the right, and the sort indicator is drawn into them after the
        // text.
        if (sortHeader)
            T.right -= 10;
        mirror(T);
        String anchor, strip, focusAnchor, hint, controlID, controlValue, controlType;
        int xsize = 0, ysize = 0, links = 0, mouseLink = 0;
        TRect hoverRect, controlRect;
        // A link is highlighted only in the cell the mouse is over; -1 stands for no link in the
        // others.
        const int hoverLink = FHoverHTMLCell.x == RCol && FHoverHTMLCell.y == ARow ? FHoverHTMLLink : -1;
        GridHTMLDraw(Canvas, text, T, GetCellImageList(RCol, ARow), T.left, T.top, -1, hoverLink, 1, false, false,
                     false, false, FGridBlink, false, !FEnhTextSize, false, L"", 0.0,
                     urlColor, clNone, clNone, 0x808080, anchor, strip, focusAnchor, hint, xsize, ysize, links,
                     mouseLink, hoverRect, controlRect, controlID, controlValue, controlType, FImageCache.get(),
                     FContainer, HandleAllocated() ? GetHandle() : nullptr, GetBiDiMode());
        if (sortHeader) {
            const int y = P.VA == vtaTop ? T.top + 8 : P.VA == vtaCenter ? T.top + (T.bottom - T.top) / 2 : T.bottom - 8;
            DrawSortIndicator(Canvas, RCol, T.right + 2, y);
        }
        return;
    }
    if (kind == 2) {
        pen->SetColor(brush->GetColor());
        // A selected cell without focus keeps the highlight already laid under it when no
        // selection colour is set.
        if (!(selected && !P.State.Contains(gdFocused) && FSelectionColor == clNone))
            FillRectColor(Canvas, T, brush->GetColor());
        brush->SetStyle(bsClear);
        mirror(T);
        DrawRichTextCell(RCol, ARow, T, Canvas);
        brush->SetStyle(bsSolid);
        // The canvas font is left black here; DrawCellContent restores the cell's colour after
        // this method.
        font->SetColor(clBlack);
        return;
    }

    // Plain text.
    const TSortSettings* sort = FSortSettings.get();
    // Centred text moves right, because its sort indicator stands at the left of the cell.
    if (P.HA == taCenter && sortHeader)
        T.left += 10;
    const bool url = FURLShow && ContainsURL(text);
    if (url) {
        if (!FURLFull)
            StripURLScheme(text);
        font->SetStyle(font->GetStyle() + fsUnderline);
        // The underline is taken off again at the end, while the colour is restored by the caller.
        font->SetColor(Visible(urlColor));
    }
    const int lines = CountTextLines(text, FMultilineCells);
    UINT format = DT_EDITCONTROL;
    if (lines == 1 && !P.WW) {
        String first;
        String rest = text;
        // Cuts the text to its first line, so nothing after a line break reaches the single-line
        // drawing, where it would run on in the same row.
        TakeFirstLine(rest, false, first);
        text = first;
        format |= DT_SINGLELINE;
        if (FEnhTextSize)
            format |= DT_END_ELLIPSIS;
    }
    if (P.WW && !FMultilineCells && FEnhTextSize)
        format |= DT_END_ELLIPSIS;
    // DT_NOPREFIX shows an ampersand as it is and doesn't underline the letter after it.
    format |= DT_EXPANDTABS | DT_NOPREFIX;
    format |= P.HA == taRightJustify ? DT_RIGHT : P.HA == taCenter ? DT_CENTER : DT_LEFT;
    const UINT vertical = P.VA == vtaBottom ? DT_BOTTOM : P.VA == vtaCenter ? DT_VCENTER : DT_TOP;
    format |= vertical;
    // Word wrap and single-line drawing exclude each other. The single-line flag also serves texts
    // of several lines, as these are drawn one line at a time below.
    format |= P.WW ? (DT_WORDBREAK | DT_EDITCONTROL) : DT_SINGLELINE;
    if (rtl)
        format |= DT_RTLREADING;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // Restores the background mode on leaving the method.
    const TScopeExit restoreMode([dc, oldMode] { SetBkMode(dc, oldMode); });
    if (P.FilterGlyph)
        T.right -= 16;
    mirror(T);
    const TColor textColor = font->GetColor();
    font->SetColor(Visible(textColor));
    // A font changed since the handle was taken is selected again.
    dc = Canvas->GetHandle();

    if (P.Graphic && !text.empty()) {
        RECT measure = T;
        // Only measures: DT_CALCRECT draws nothing. The width plus 2 goes to the graphic, which is
        // placed after the text.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, format | DT_CALCRECT);
        P.TextWidth = measure.right - measure.left + 2;
    }
    if (FMultilineCells && lines > 1) {
        RECT probe{0, 0, 1000, 1000};
        // Measures a pair of letters with an ascender and a descender, to get the height of a full
        // line.
        DrawTextW(dc, L"gh", 2, &probe, DT_SINGLELINE | DT_CALCRECT);
        const int lineHeight = probe.bottom - probe.top;
        int top = T.top;
        if (P.VA == vtaCenter)
            top = T.top + (T.bottom - T.top - lines * lineHeight) / 2;
        else if (P.VA == vtaBottom)
            top = T.bottom - lines * lineHeight;
        String rest = text;
        // The starting height is worked out above, so the vertical flags go; with them each line
        // would be centred or sunk in what is left of the cell.
        const UINT lineFormat = format & ~(DT_VCENTER | DT_BOTTOM);
        while (!rest.empty()) {
            String line;
            // Moves the first line out of rest, which is how the loop comes to its end.
            TakeFirstLine(rest, true, line);
            RECT r{T.left, top, T.right, T.bottom};
            top += DrawTextExW(dc, line.data(), static_cast<int>(line.size()), &r, lineFormat, nullptr);
        }
    } else {
        if (text.empty() && filterEdit && !placeholder.empty()) {
            font->SetStyle(font->GetStyle() + fsItalic);
            font->SetColor(0x808080);
            // From here the filter's name stands in for the text, also for the sort indicator's
            // width.
            text = placeholder;
        } else if (filterEdit) {
            font->SetStyle({});
        }
        // A single line of this length reaches past the cell in ordinary fonts, and cutting it
        // spares GDI the rest.
        if (format & DT_SINGLELINE && text.size() > 4096)
            text.resize(4096);
        RECT r = T;
        // Wrapped lines keep the letters that reach past their start or end
        // (before the cell's margin ends): clipped to the cell, beside its
        // filter button, rather than to the text's room.
        std::optional<TClipToRect> cellClip;
        if (format & DT_WORDBREAK) {
            TRect room = P.R;
            if (P.FilterGlyph)
                room.right -= 16;
            cellClip.emplace(Canvas->GetHandle(), room);
            format |= DT_NOCLIP;
        }
        // A font changed since the handle was taken is selected again.
        DrawTextExW(Canvas->GetHandle(), text.data(), static_cast<int>(text.size()), &r, format, nullptr);
    }

    if (P.Graphic && P.Graphic->GetCellErrLen() > 0 &&
        (P.Graphic->GetCellType() == ctEmpty || P.Graphic->GetCellType() == ctValue))
        DrawErrorUnderline(this, Canvas, text, T, 0, P.Graphic->GetCellErrFrom(), P.Graphic->GetCellErrLen());

    if (sortHeader) {
        TRect S = P.R;
        if (P.FilterGlyph)
            S.right -= 16;
        const int textWidth = Canvas->TextWidth(text);
        // The indicator follows the text but stays in the cell: in a cell from 0 to 100 a text of
        // 40 puts it at 50, and one of 200 is cut to 84 and puts it at 94.
        const int V = std::max<int>(0, std::min<int>(S.right - S.left - 16, textWidth));
        int x = S.left + 8;
        if (P.HA == taLeftJustify)
            x = S.left + V + offset + 10;
        else if (P.HA == taRightJustify)
            x = S.right - V - 10;
        const int y = P.VA == vtaTop ? S.top + 8 : P.VA == vtaCenter ? S.top + (S.bottom - S.top) / 2 : S.bottom - 8;
        DrawSortIndicator(Canvas, RCol, x, y);
    }
    if (url)
        font->SetStyle(font->GetStyle() - fsUnderline);
    (void)sort;
}

// Asks for the sides and a common pen first, then lets a second event change each side's pen. The
// rectangle comes in one pixel larger than the cell's content, and each side is drawn clipped to
// the cell, with the canvas pen restored at the end.
void TAdvStringGrid::DrawCellBorders(TCanvas* Canvas, int RCol, int ARow, TRect R, bool Fixed)
{
    TPen* canvasPen = Canvas->GetPen();
    // Made once and reused for later cells, as this runs for each cell painted.
    if (!FBorderPen)
        FBorderPen.reset(New<TPen>());
    TPen* pen = FBorderPen.get();
    // Starts from the canvas pen, so a handler that changes nothing about it gets a pen with known
    // settings.
    pen->Assign(canvasPen);
    TCellBorders borders;
    DoGetCellBorder(RCol, ARow, pen, borders);
    if (borders.Empty())
        return;
    // Each side gets its own copy, so that one can be changed without the others. They are made
    // after the check for no borders, which spares most plain cells the work.
    TOwned<TPen> left(New<TPen>()), top(New<TPen>()), right(New<TPen>()), bottom(New<TPen>());
    for (TPen* p : {left.get(), top.get(), right.get(), bottom.get()})
        p->Assign(pen);
    if (OnGetCellBorderProp)
        OnGetCellBorderProp(this, ARow, RCol, left.get(), top.get(), right.get(), bottom.get());
    TOwned<TPen> saved(New<TPen>());
    saved->Assign(canvasPen);
    // Every side stays on the cell's own pixels: a side reaching into a
    // neighbouring cell would be painted over there, or left behind when
    // that cell alone repaints. A wide pen is centred on its line: beside a
    // grid line the left and bottom sides move inwards by half of it, and so
    // does the top. Without grid lines a side lies on the cell's outer
    // pixels and moves inwards by the part of the pen on the far side of its
    // centre, and so does the right side always. The pens' ends, which reach
    // past the corners, are cut at the cell's edges.
    const int width = pen->GetWidth();
    // Rounded up: a pen of 1 gives 1, and a pen of 3 gives 2.
    const int half = (width + 1) / 2;
    const TGridOptions options = GetOptions();
    // The cell as the grid gave it, before its lines were taken off: a
    // fixed cell loses its one-pixel lines at the right and bottom only
    // (and a spare pixel row at the bottom), a normal cell its grid lines
    // all round.
    const int lineWidth = Fixed ? 1 : FGridLineWidth;
    // Undoes the extra pixel the caller added. In a normal cell with a grid line of 1, that pixel
    // and the line cancel out, and own equals R.
    const TRect own = Fixed ? TRect(R.left + 1, R.top + 1, R.right, R.bottom + 1)
                            : TRect(R.left + 1 - FGridLineWidth, R.top + 1 - FGridLineWidth,
                                    R.right - 1 + FGridLineWidth, R.bottom - 1 + FGridLineWidth);
    // Its lines taken off all round, as for a normal cell.
    R = TRect(own.left + lineWidth - 1, own.top + lineWidth - 1, own.right - lineWidth + 1,
              own.bottom - lineWidth + 1);
    if (options.Contains(goVertLine))
        R.left += half;
    else
        R.left = own.left + width / 2;
    // The far half of a pen of 3 is 1 pixel. With own.right at 100, R.right becomes 99, the line
    // runs at 98, and the pen covers 97 to 99, the cell's last three pixels.
    R.right = own.right - (width - 1) / 2;
    if (options.Contains(goHorzLine))
        R.bottom -= half;
    else
        R.bottom -= (width - 1) / 2;
    // A fixed cell's left side starts one pixel further left, on the pixel
    // left of the cell, but never lies there whole.
    TRect leftReach = own;
    // A pen of 1 beside a grid line stands one pixel inside the cell, so it may move to the cell's
    // first pixel. Without vertical lines it is there already, the test fails, and it stays.
    if (Fixed && R.left - 1 + (width - 1) / 2 >= own.left) {
        --R.left;
        --leftReach.left;
    }
    const auto side = [Canvas, canvasPen](TPen* sidePen, const TRect& reach, int x1, int y1, int x2, int y2) {
        // The clip ends with the call, so each side has its own limits and only the left one may
        // use the wider reach.
        const TClipToRect onItsPixels(Canvas->GetHandle(), reach);
        canvasPen->Assign(sidePen);
        Line(Canvas, x1, y1, x2, y2);
    };
    const int inset = options.Contains(goHorzLine) ? half : width / 2;
    // Negative positions are lifted to 0; otherwise the side would fall off the left of the
    // canvas.
    if (borders.Contains(cbLeft))
        side(left.get(), leftReach, std::max<int>(0, R.left), R.top, std::max<int>(0, R.left), R.bottom);
    if (borders.Contains(cbRight))
        side(right.get(), own, R.right - 1, R.top, R.right - 1, R.bottom);
    if (borders.Contains(cbTop)) {
        const int y = lineWidth == 0 ? R.top + 2 + inset : std::max<int>(0, R.top + 1 + inset - lineWidth);
        side(top.get(), own, R.left, y, R.right, y);
    }
    if (borders.Contains(cbBottom))
        side(bottom.get(), own, R.left, R.bottom - 1, R.right, R.bottom - 1);
    // Puts back the pen the caller had, since each side replaced its settings.
    canvasPen->Assign(saved.get());
}

// The picture has one fixed place in the client area, and each cell copies the part that falls on
// it. With the picture at 50 and a cell from 40 to 80, pixels 50 to 80 of the cell take columns 0
// to 30 of the picture.
void TAdvStringGrid::DrawCellBackgroundPicture(TCanvas* Canvas, const TRect& R)
{
    TBitmap* picture = FBackGround->GetBitmap();
    const TRect placed(FBackGround->GetLeft(), FBackGround->GetTop(), FBackGround->GetLeft() + picture->GetWidth(),
                       FBackGround->GetTop() + picture->GetHeight());
    RECT overlap;
    if (!IntersectRect(&overlap, &R, &placed))
        return;
    const TRect source(overlap.left - placed.left, overlap.top - placed.top, overlap.right - placed.left,
                       overlap.bottom - placed.top);
    Canvas->CopyRect(TRect(overlap), picture->GetCanvas(), source);
}

// The pattern runs on across the cells, because its phase comes from the widths and heights before
// the cell, including columns and rows scrolled out of view. It therefore moves along with the
// cells.
void TAdvStringGrid::DrawCellBackgroundTiles(TCanvas* Canvas, int ACol, int ARow, const TRect& R)
{
    TBitmap* picture = FBackGround->GetBitmap();
    const int pw = picture->GetWidth();
    const int ph = picture->GetHeight();
    // A picture without a size would divide by zero in the remainders below and never advance the
    // loops.
    if (pw <= 0 || ph <= 0)
        return;
    const bool fromZero = FBackGround->GetCells() != bcNormal;
    int x = 0, y = 0;
    // The pattern starts at the first data cell when only normal cells carry it, otherwise at the
    // grid's corner. Widths below zero count as nothing.
    for (int c = fromZero ? 0 : GetFixedCols(); c < ACol; ++c)
        x += std::max(0, GetColWidths(c));
    for (int r = fromZero ? 0 : GetFixedRows(); r < ARow; ++r)
        y += std::max(0, GetRowHeights(r));
    const TClipToRect clip(Canvas->GetHandle(), R);
    // With 70 pixels before the cell and a tile of 32, the first tile starts 70 % 32 = 6 pixels,
    // plus one, to the left. The clip cuts off what lies outside the cell.
    for (int ty = R.top - 1 - y % ph; ty < R.bottom; ty += ph)
        for (int tx = R.left - 1 - x % pw; tx < R.right; tx += pw)
            Canvas->Draw(tx, ty, picture);
}

// The gradient spans the whole client area, and each cell draws its own stretch of it, so
// neighbours meet without a step. In an area 400 wide, a cell from 100 to 200 runs from a quarter
// to half of the way between the colours.
void TAdvStringGrid::DrawCellBackgroundGradient(TCanvas* Canvas, TRect R)
{
    const bool horizontal = FBackGround->GetDisplay() == bdGradientHorz;
    const int extent = horizontal ? GetClientWidth() : GetClientHeight();
    // Without horizontal lines the row of pixels meant for the line would stay bare, so the fill
    // takes it too.
    if (!GetOptions().Contains(goHorzLine))
        ++R.bottom;
    // System colour numbers have to be resolved first, as mixing works on the red, green and blue
    // parts.
    const TColor from = ColorToRGB(FBackGround->GetColor());
    const TColor to = ColorToRGB(FBackGround->GetColorTo());
    const TColor start = InterpolateColor(from, to, 0, extent, horizontal ? R.left : R.top);
    const TColor end = InterpolateColor(from, to, 0, extent, horizontal ? R.right : R.bottom);
    Canvas->GetBrush()->SetColor(end);
    Canvas->GetPen()->SetColor(end);
    DrawStepGradient(Canvas, start, end, 128, R, horizontal);
}

// Draws with a turned copy of the canvas font selected straight into the device context. That
// leaves the canvas font as it is, but the text colour has to be set by hand. Several lines are
// handled for upright text only; at other angles the text is drawn as one piece.
void TAdvStringGrid::DrawRotatedText(TCanvas* Canvas, const TRect& R, const TRect& G, const String& Text, int Angle,
                                     int RCol, int ARow)
{
    LOGFONTW lf{};
    GetObjectW(Canvas->GetFont()->GetHandle(), sizeof(lf), &lf);
    // GDI counts angles in tenths of a degree, anticlockwise: 90 becomes 900.
    lf.lfEscapement = Angle * 10;
    lf.lfOrientation = Angle * 10;
    const TFontHandle rotated(CreateFontIndirectW(&lf));
    HDC dc = Canvas->GetHandle();
    // Declared after the font, so it is destroyed first and the font is out of the device context
    // before it is deleted.
    const TSelectObject select(dc, rotated.Get());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, ColorToRGB(Visible(Canvas->GetFont()->GetColor())));
    TRect r = R;
    InflateRect(&r, -1, -1);
    const int lines = CountTextLines(Text, FMultilineCells || GetWordWrap());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if ((Angle == 90 || Angle == 270 || Angle == -90) && lines > 1) {
        String rest = Text;
        int step = 0;
        while (!rest.empty()) {
            String line;
            TakeFirstLine(rest, true, line);
            // At 90 degrees the text reads upwards from the bottom and further lines go to the
            // right; at 270 it reads downwards from the top and they go to the left.
            const int x = Angle == 90 ? r.left + step : r.right - step;
            const int y = Angle == 90 ? r.bottom : r.top;
            ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, line.c_str(), static_cast<UINT>(line.size()), nullptr);
            step += tm.tmHeight;
        }
    } else {
        // The text's box turned about its origin, the box's top left corner:
        // text that rises starts at the bottom, text that falls at the
        // right, so that some of it shows at every angle.
        SIZE extent{};
        GetTextExtentPoint32W(dc, Text.c_str(), static_cast<int>(Text.size()), &extent);
        const double turn = Angle * 3.14159265358979323846 / 180;
        const double c = std::cos(turn), s = std::sin(turn);
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        // Three corners are enough, as the fourth is the origin that the limits start from. Text
        // 50 by 12 at 90 degrees spans 0 to 12 across and -50 to 0 down, so it starts at the
        // bottom left.
        for (const auto& [px, py] : {std::pair{extent.cx, 0L}, {0L, tm.tmHeight}, {extent.cx, tm.tmHeight}}) {
            const int x = static_cast<int>(std::lround(px * c + py * s));
            const int y = static_cast<int>(std::lround(-px * s + py * c));
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        // The small tolerance is needed because the sine of 180 degrees doesn't come out as
        // exactly 0 in floating point.
        const int x = s < -1e-9 ? r.right - maxX : r.left - minX;
        const int y = s > 1e-9 ? r.bottom - maxY : r.top - minY;
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    // The text takes the whole cell, so the indicator goes to its right.
    if (IsSortHeader(RCol, ARow))
        DrawSortIndicator(Canvas, RCol, R.right - 10, G.top + 8);
}

// Draws nothing when the graphic holds something other than a file picture.
void TAdvStringGrid::DrawFilePictureGraphic(TCanvas* Canvas, const TRect& G, TCellGraphic* Graphic)
{
    if (auto* picture = dynamic_cast<TFilePicture*>(Graphic->GetCellBitmap()))
        picture->DrawPicture(Canvas, G);
}

// Loads the cell into the hidden control, then lets it format straight onto the device. If it
// reports nothing rendered, a picture of the control is stretched into the cell instead. Without a
// window or in the designer nothing is drawn.
void TAdvStringGrid::DrawRichTextCell(int ACol, int ARow, const TRect& Rect, TCanvas* Canvas)
{
    if (DesignTime() || !HandleAllocated())
        return;
    TRichEdit* rich = PaintRichEdit();
    if (!rich)
        return;
    CellToRich(ACol, ARow, rich);
    HWND edit = rich->GetHandle();
    TMouseActions* actions = FMouseActions.get();
    // The focused cell doesn't count as selected unless the options ask for it, but it does when
    // separate row or column selection includes it.
    const bool selected = (GetSelection().Contains(DisplColIndex(ACol), ARow) &&
                           !(ACol == RealColIndex(GetCol()) && ARow == GetRow() &&
                             !GetOptions().Contains(goDrawFocusSelected))) ||
                          (actions->GetDisjunctRowSelect() && IsRowSelected(ARow)) ||
                          (actions->GetDisjunctColSelect() && GetColSelect(DisplColIndex(ACol)));
    HDC dc = Canvas->GetHandle();
    // The mapping mode tells the screen from a scaled output such as print, where the selection
    // colour has no place.
    if (selected && !FSelectionRTFKeep && GetMapMode(dc) == MM_TEXT && FSelectionTextColor != clNone) {
        // The colour applies to the selected range, so the whole text is selected, coloured and
        // deselected. It stays in the control until the next cell is loaded.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof(cf);
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = ColorToRGB(FSelectionTextColor);
        SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        SendMessageW(edit, EM_SETSEL, 0, 0);
    }
    TRect device = Rect;
    // The rectangle is read as two points and turned into device pixels, as the formatting below
    // is done with the mapping mode set to plain pixels.
    LPtoDP(dc, reinterpret_cast<POINT*>(&device), 2);
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX) > 0 ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    const int dpiY = GetDeviceCaps(dc, LOGPIXELSY) > 0 ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    const int oldMode = SetMapMode(dc, MM_TEXT);
    FORMATRANGE range{};
    range.hdc = dc;
    range.hdcTarget = dc;
    // There are 1440 twips to an inch, so 96 pixels at 96 dots per inch give 1440.
    const auto twips = [](double pixels, int dpi) { return static_cast<int>(std::lround(pixels / dpi * 1440)); };
    // The offset is given in screen pixels, so it grows with the resolution: 2 pixels become about
    // 13 at 600 dots per inch.
    range.rc.left = twips(device.left + FXYOffset.x * dpiX / 96.0, dpiX);
    range.rc.top = twips(device.top + FXYOffset.y * dpiY / 96.0, dpiY);
    range.rc.right = range.rc.left + twips(device.right - device.left - 2 * FXYOffset.x, dpiX);
    range.rc.bottom = range.rc.top + twips(device.bottom - device.top - 2 * FXYOffset.y, dpiY);
    range.rcPage = range.rc;
    range.chrg.cpMin = 0;
    // From 0 to -1 is the whole text.
    range.chrg.cpMax = -1;
    const LRESULT rendered = SendMessageW(edit, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    // This call draws nothing; it lets the control drop what it cached for the device context.
    SendMessageW(edit, EM_FORMATRANGE, FALSE, 0);
    SetMapMode(dc, oldMode);
    // Where the control formats nothing (some rich edits answer the range
    // without drawing), its own painting of the text goes into the cell.
    if (rendered <= 0) {
        // The control paints at screen size; a printed cell (other units,
        // another resolution) gets that picture stretched over its device
        // rectangle.
        const TRect cell(std::min(device.left, device.right), std::min(device.top, device.bottom),
                         std::max(device.left, device.right), std::max(device.top, device.bottom));
        const int offsetX = static_cast<int>(std::lround(FXYOffset.x * dpiX / 96.0));
        const int offsetY = static_cast<int>(std::lround(FXYOffset.y * dpiY / 96.0));
        const int deviceWidth = cell.right - cell.left - 2 * offsetX;
        const int deviceHeight = cell.bottom - cell.top - 2 * offsetY;
        // Back to screen size: 1200 device pixels at 600 dots per inch make the control 192 pixels
        // wide.
        const int width = static_cast<int>(std::lround(deviceWidth * 96.0 / dpiX));
        const int height = static_cast<int>(std::lround(deviceHeight * 96.0 / dpiY));
        if (width <= 0 || height <= 0)
            return;
        // Placed wholly above and left of the client area, so sizing the control doesn't make it
        // show in the grid.
        rich->SetBounds(-width - 10, -height - 10, width, height);
        TOwned<TBitmap> picture(New<TBitmap>());
        picture->SetPixelFormat(pf32bit);
        picture->SetSize(width, height);
        const TColor background = Canvas->GetBrush()->GetColor() == clNone ? clWhite : Canvas->GetBrush()->GetColor();
        SendMessageW(edit, EM_SETBKGNDCOLOR, 0, ColorToRGB(background));
        // The control paints its client area and background into the bitmap, without being visible
        // itself.
        SendMessageW(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture->GetCanvas()->GetHandle()),
                     PRF_CLIENT | PRF_ERASEBKGND);
        POINT viewport{}, window{};
        GetViewportOrgEx(dc, &viewport);
        GetWindowOrgEx(dc, &window);
        const int mode = SetMapMode(dc, MM_TEXT);
        // The cell rectangle is already in device pixels, so both origins go to zero for the copy;
        // otherwise they would shift it a second time. They are put back afterwards along with the
        // mode.
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, cell.left + offsetX, cell.top + offsetY, deviceWidth, deviceHeight,
                   picture->GetCanvas()->GetHandle(), 0, 0, width, height, SRCCOPY);
        SetMapMode(dc, mode);
        SetWindowOrgEx(dc, window.x, window.y, nullptr);
        SetViewportOrgEx(dc, viewport.x, viewport.y, nullptr);
    }
}

// Creates the control on first use and keeps it for later cells, owned by the grid. It returns
// null as long as the grid has no parent, which the caller checks.
TRichEdit* TAdvStringGrid::PaintRichEdit()
{
    if (!FPaintRichEdit && GetParent()) {
        // Hidden, without a size and transparent: it only formats cell texts.
        auto* rich = New<TAdvRichEdit>(this);
        FPaintRichEdit = rich;
        rich->SetVisible(false);
        rich->SetBorderStyle(bsNone);
        rich->SetBounds(0, 0, 0, 0);
        // The parent is set before the handle is asked for, since a child control's window cannot
        // be created without one.
        rich->SetParent(this);
        SetWindowTransparentStyle(rich->GetHandle());
    }
    return FPaintRichEdit;
}
