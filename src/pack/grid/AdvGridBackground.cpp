// What the grid paints besides its cells: the frame round a cell being
// edited, the picture or gradient in the area the cells leave empty, and,
// while designing, the quick configuration box in the bottom-right corner.
#include "AdvGrid.h"
#include "OwnMessages.h"
#include "AdvDropDown.h"
#include "GdiHandles.h"
#include <algorithm>

namespace {

// Painting, hit testing and hover invalidation share this width, so the box reacts to the mouse
// where it is drawn.
constexpr int DesignBoxWidth = 150;

} // namespace

// Paints in layers: the base class draws the cells, then come the editor frame, the area outside
// the cells and the design box. OnPainted fires last, so what its handler draws lies on top.
void TAdvStringGrid::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetBrush()->SetStyle(bsSolid);
    TBaseGrid::Paint();
    if (GetEditorMode() && GetCol() < GetColCount() && GetRow() < GetRowCount()) {
        const TGridOptions options = GetOptions();
        const bool lines = options.Contains(goHorzLine) || options.Contains(goVertLine);
        // When the grid shows no lines, the frame takes the grid's own colour and does not stand
        // out as a line the other cells lack.
        canvas->GetPen()->SetColor(GetGridLineWidth() < 1 || !lines ? GetColor() : GetGridLineColor());
        // A clear brush keeps Rectangle from filling the cell; the solid brush is put back for the
        // painting that follows.
        canvas->GetBrush()->SetStyle(bsClear);
        const TRect r = CellRect(GetCol(), GetRow());
        canvas->Rectangle(r.left, r.top, r.right, r.bottom);
        canvas->GetBrush()->SetStyle(bsSolid);
    }
    canvas->GetPen()->SetColor(clBlack);
    if (!FBackGround->GetBitmap()->GetEmpty() || FBackGround->GetColorTo() != clNone)
        PaintBackgroundOutsideCells();
    PaintDesignHelper();
    if (OnPainted)
        OnPainted(this);
}

// Collects the strips right of the last column and below the last row into a region, clips the
// canvas to it, then draws the picture or gradient over the whole client rectangle. The clip is
// what keeps the cells untouched.
void TAdvStringGrid::PaintBackgroundOutsideCells()
{
    const int rows = GetRowCount();
    const int cols = GetColCount();
    if (rows == 0 || cols == 0)
        return;
    // If columns and rows both continue past the visible ones, the cells reach both edges and
    // nothing is left to fill. With 100 rows, top row 1 and 20 visible, 21 < 100 means the rows go
    // on.
    if (GetTopRow() + GetVisibleRowCount() < rows && GetLeftCol() + GetVisibleColCount() < cols)
        return;
    const TBackGroundDisplay display = FBackGround->GetDisplay();
    const bool gradient = display == bdGradientHorz || display == bdGradientVert;
    if (gradient && FBackGround->GetColorTo() == clNone)
        return;

    const TRect client = GetClientRect();
    const int lw = GetGridLineWidth();
    // Starts empty so that either strip can be added by itself; the corner where both meet is
    // simply part of the union.
    TRegionHandle area(CreateRectRgn(0, 0, 0, 0));
    bool any = false;
    if (GetLeftCol() + GetVisibleColCount() >= cols) {
        const TRect last = CellRect(cols - 1, GetTopRow());
        const int right = last.right + lw;
        // An empty cell rectangle gives no usable edge, so its strip is left out. The same test
        // guards the row strip below.
        if (last.right > last.left && right < client.right) {
            TRegionHandle band(CreateRectRgn(right, client.top, client.right, client.bottom));
            CombineRgn(area.Get(), area.Get(), band.Get(), RGN_OR);
            any = true;
        }
    }
    if (GetTopRow() + GetVisibleRowCount() >= rows) {
        const TRect last = CellRect(GetLeftCol(), rows - 1);
        const int bottom = last.bottom + lw;
        if (last.bottom > last.top && bottom < client.bottom) {
            TRegionHandle band(CreateRectRgn(client.left, bottom, client.right, client.bottom));
            CombineRgn(area.Get(), area.Get(), band.Get(), RGN_OR);
            any = true;
        }
    }
    if (!any)
        return;

    // The drawing rectangle shrinks from the bottom for each visible footer, so a gradient ends
    // above the footers instead of running on behind them.
    TRect r = client;
    if (FSearchFooter->GetVisible())
        r.bottom -= 32;
    if (FFloatingFooter->GetVisible() && FFooterPanel)
        r.bottom -= FFooterPanel->GetHeight();
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    // The clip set below must end with this method, because the design box and the OnPainted
    // handler still draw on the same canvas.
    const TSavedDC saved(dc);
    // Clip regions are in device units: follow a shifted origin (the grid
    // painted into another control's DC).
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    OffsetRgn(area.Get(), origin.x, origin.y);
    // RGN_AND narrows the clip that is already in force, so painting stays inside the part being
    // updated.
    ExtSelectClipRgn(dc, area.Get(), RGN_AND);
    TBitmap* picture = FBackGround->GetBitmap();
    // A picture takes precedence: the gradient is drawn only when there is none.
    if (picture->GetEmpty()) {
        if (gradient)
            DrawStepGradient(canvas, FBackGround->GetColor(), FBackGround->GetColorTo(), 128, r,
                             display == bdGradientHorz);
    } else if (display != bdTile) {
        // With a picture loaded, each display value other than bdTile ends here and shows it once
        // at its own position.
        PaintBackgroundPictureFixed(r);
    } else if (FBackGround->GetCells() != bcFixed) {
        TRect tile = r;
        // For bcNormal the tiles start at the first cell that is not fixed, so the pattern lines
        // up with the scrolling cells. If the grid has fixed cells only, the client corner remains
        // the start.
        if (FBackGround->GetCells() == bcNormal && GetFixedCols() < cols && GetFixedRows() < rows) {
            const TRect first = CellRect(GetFixedCols(), GetFixedRows());
            tile.left = first.left;
            tile.top = first.top;
        }
        tile.left += FXYOffset.x;
        tile.top += FXYOffset.y;
        PaintBackgroundPictureTiled(tile);
    }
}

// Draws the picture once, unscaled, at the background's Left and Top, cut to R. The source offset
// follows the cut: with Left -10 and R starting at 0, the overlap starts at 0 and copying begins
// at picture column 10.
void TAdvStringGrid::PaintBackgroundPictureFixed(const TRect& R)
{
    TBitmap* picture = FBackGround->GetBitmap();
    const TRect place(FBackGround->GetLeft(), FBackGround->GetTop(), FBackGround->GetLeft() + picture->GetWidth(),
                      FBackGround->GetTop() + picture->GetHeight());
    RECT overlap{};
    const RECT a = place;
    const RECT b = R;
    if (!IntersectRect(&overlap, &a, &b))
        return;
    HDC dc = GetCanvas()->GetHandle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    BitBlt(dc, overlap.left, overlap.top, overlap.right - overlap.left, overlap.bottom - overlap.top,
           picture->GetCanvas()->GetHandle(), overlap.left - place.left, overlap.top - place.top, SRCCOPY);
    SetBkMode(dc, oldMode);
}

// Repeats the picture from the top left of R. The caller has set the clip, so tiles that run under
// cells do not show there.
void TAdvStringGrid::PaintBackgroundPictureTiled(const TRect& R)
{
    TBitmap* picture = FBackGround->GetBitmap();
    const int w = picture->GetWidth();
    const int h = picture->GetHeight();
    // A zero width or height would keep the loops below from ever advancing.
    if (w <= 0 || h <= 0)
        return;
    HDC dc = GetCanvas()->GetHandle();
    HDC source = picture->GetCanvas()->GetHandle();
    // Tiles begin one pixel above and left of R, and the last one in each direction is cut at the
    // edge. For R from 0 to 100 and a width of 40, x is -1, 39 and 79, and the last tile is 21
    // wide.
    for (int y = R.top - 1; y < R.bottom; y += h)
        for (int x = R.left - 1; x < R.right; x += w)
            BitBlt(dc, x, y, std::min(w, static_cast<int>(R.right) - x), std::min(h, static_cast<int>(R.bottom) - y),
                   source, 0, 0, SRCCOPY);
}

// --- the design box -----------------------------------------------------------------------------

namespace {

// Puts the design box's font on the canvas for one scope and restores the previous font on exit.
// Painting and hit testing both use it, so both measure the same text height.
struct TDesignFont {
    explicit TDesignFont(TCanvas* Canvas) : canvas(Canvas)
    {
        saved.reset(New<TFont>());
        saved->Assign(Canvas->GetFont());
        Canvas->GetFont()->SetName(L"Tahoma");
        Canvas->GetFont()->SetSize(8);
    }
    ~TDesignFont() { canvas->GetFont()->Assign(saved.get()); }
    TCanvas* canvas;
    TOwned<TFont> saved;
};

} // namespace

// Draws the box whose areas DesignHelperHitTest answers for. Row positions, captions and widths
// here and there must change together.
void TAdvStringGrid::PaintDesignHelper()
{
    if (!FShowDesignHelper || !DesignTime())
        return;
    TCanvas* canvas = GetCanvas();
    const TDesignFont font(canvas);
    const int h = canvas->TextHeight(L"gh");
    const TRect client = GetClientRect();
    // Four text lines plus 18 pixels of spacing: a text height of 13 gives a box 70 high.
    // DesignHelperHitTest repeats this formula.
    const TRect box(client.right - DesignBoxWidth, client.bottom - (4 * h + 18), client.right, client.bottom);
    canvas->GetBrush()->SetColor(clInfoBk);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetPen()->SetColor(0x808080);
    canvas->Rectangle(box.left, box.top, box.right, box.bottom);
    canvas->GetFont()->SetColor(0x800000);
    canvas->GetBrush()->SetStyle(bsClear);
    auto line = [&](int item, int x, int y, const String& text) {
        TFontStyles style;
        // HandleCMDesignHitTest stores the item under the mouse, and that one is underlined as a
        // link would be. The title passes 0, which the hit test never returns.
        if (FLastDesignChoice == item)
            style << fsUnderline;
        canvas->GetFont()->SetStyle(style);
        canvas->TextOut(x, y, text);
    };
    line(0, box.left + 4, box.top + 4, L"Quick config [v" + GetVersion() + L"]");
    if (HBITMAP close = LoadBitmapW(HInstance(), L"ASGCLOSE")) {
        const TBitmapHandle owned(close);
        const TMemoryDC memory(canvas->GetHandle());
        // The locals are destroyed in reverse order: the selection ends first, then the memory DC
        // goes, then the bitmap. GDI does not delete a bitmap that is still selected into a DC.
        const TSelectObject select(memory.Get(), close);
        BitBlt(canvas->GetHandle(), box.right - 16, box.top + 2, 16, 16, memory.Get(), 0, 0, SRCCOPY);
    }
    DrawCheckBox(canvas, TRect(box.left + 4, box.top + h + 4, box.left + 20, box.top + h + 20),
                 GetOptions().Contains(goEditing), cbUnchecked, false, AdvGrid::csWinXP, false, true);
    line(1, box.left + 22, box.top + h + 6, L"Allow edit");
    DrawCheckBox(canvas, TRect(box.left + 4, box.top + 2 * h + 6, box.left + 20, box.top + 2 * h + 22),
                 FShowColNrs, cbUnchecked, false, AdvGrid::csWinXP, false, true);
    line(2, box.left + 22, box.top + 2 * h + 8, L"Column numbers");
    String caption;
    GetLookCaption(FLook, caption);
    line(3, box.left + 4, box.top + 3 * h + 10, L"Set look: " + caption);
    canvas->GetFont()->SetStyle(TFontStyles());
    canvas->GetBrush()->SetStyle(bsSolid);
}

// Returns 1 for "Allow edit", 2 for "Column numbers", 3 for the look line, 4 for the close button
// and -1 elsewhere, the title included.
int TAdvStringGrid::DesignHelperHitTest(int X, int Y)
{
    TCanvas* canvas = GetCanvas();
    const TDesignFont font(canvas);
    const int h = canvas->TextHeight(L"gh");
    // Each row is the text height plus 2. With a height of 13 a band is 15 pixels, so item 1
    // covers y 15 to 29, item 2 covers 30 to 44 and item 3 covers 45 to 59.
    const int band = h + 2;
    const TRect client = GetClientRect();
    const int right = client.right;
    const int top = client.bottom - (4 * h + 18);
    if (X < right - DesignBoxWidth || Y < top || Y >= client.bottom)
        return -1;
    const int y = Y - top;
    if (X > right - 16 && y < 16)
        return 4;
    String caption;
    GetLookCaption(FLook, caption);
    // The hot area ends with the caption's measured width, so the empty rest of the row does
    // nothing.
    if (y >= band && y < 2 * band && X > right - DesignBoxWidth && X < right - 132 + canvas->TextWidth(L"Allow edit"))
        return 1;
    if (y >= 2 * band && y < 3 * band && X > right - DesignBoxWidth &&
        X < right - 132 + canvas->TextWidth(L"Column numbers"))
        return 2;
    if (y >= 3 * band && y < 4 * band && X < right - DesignBoxWidth + canvas->TextWidth(L"Set look: " + caption))
        return 3;
    return -1;
}

// Carries out the item under the point. Items 1 to 3 change a property and then nudge the form;
// closing the box only hides it, and a click elsewhere returns at once.
void TAdvStringGrid::DesignHelperClick(int X, int Y)
{
    const int item = DesignHelperHitTest(X, Y);
    switch (item) {
    case 1:
        if (GetOptions().Contains(goEditing))
            SetOptions(GetOptions() - goEditing);
        else
            SetOptions(GetOptions() + goEditing);
        break;
    case 2:
        FShowColNrs = !FShowColNrs;
        Invalidate();
        break;
    case 3: {
        struct TLookItem {
            const wchar_t* caption;
            int command;
        };
        // Each command is the TGridLook value plus one, because TrackPopupMenu returns 0 when the
        // user picks nothing. The rows are in menu order, not value order.
        static constexpr TLookItem items[] = {
            {L"Standard", 1}, {L"Soft", 2},         {L"Classic", 3},      {L"Pack", 4},      {L"ListView", 6},
            {L"Office 2007", 9}, {L"Windows XP", 5}, {L"Windows Vista", 7}, {L"Windows 7", 8},
        };
        const TMenuHandle menu(CreatePopupMenu());
        for (const TLookItem& i : items)
            AppendMenuW(menu.Get(), MF_STRING | (static_cast<int>(FLook) == i.command - 1 ? MF_CHECKED : 0),
                        static_cast<UINT_PTR>(i.command), i.caption);
        POINT p{X, Y};
        ::ClientToScreen(GetHandle(), &p);
        const TForeignPostWatch watch;
        // TPM_RETURNCMD hands the choice back as the result, so no WM_COMMAND handling is needed.
        const int chosen =
            TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY, p.x, p.y, 0, GetHandle(), nullptr);
        if (chosen > 0)
            SetLook(static_cast<TGridLook>(chosen - 1));
        break;
    }
    case 4:
        FShowDesignHelper = false;
        Invalidate();
        break;
    default:
        return;
    }
    if (item >= 1 && item <= 3)
        if (TCustomForm* form = GetParentForm(this)) {
            // The designer notices a change by the form's size.
            form->SetWidth(form->GetWidth() - 1);
            form->SetWidth(form->GetWidth() + 1);
        }
}

// Decides whether a mouse message at design time belongs to the box or to the designer. The base
// class answers first; a result of 1 then claims the mouse for items 1 to 4, and over the rest of
// the grid the base answer stands.
void TAdvStringGrid::HandleCMDesignHitTest(TMessage& Message)
{
    TBaseGrid::WndProc(Message);
    if (!DesignTime() || !FShowDesignHelper)
        return;
    POINT p{};
    GetCursorPos(&p);
    ::ScreenToClient(GetHandle(), &p);
    const int item = DesignHelperHitTest(p.x, p.y);
    // Repaints only when the mouse moves to another item, since this message arrives with each
    // mouse move. The erase flag is FALSE because the box paints its own background.
    if (item != FLastDesignChoice) {
        const TRect client = GetClientRect();
        RECT r{client.right - DesignBoxWidth, client.bottom - 70, client.right, client.bottom};
        ::InvalidateRect(GetHandle(), &r, FALSE);
    }
    FLastDesignChoice = item;
    if (item >= 1 && item <= 4)
        Message.Result = 1;
}
