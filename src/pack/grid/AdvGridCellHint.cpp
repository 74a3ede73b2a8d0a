// The hint the application shows for the cell under the mouse: a cell's
// comment, an anchor's hint, the cell's text, or a text too large for its
// cell; placed at the cell, marked-up texts drawn by the grid's own hint
// window.
#include "AdvGrid.h"
#include "AdvGridHints.h"
#include "AdvUtil.h"
#include "Forms.h"

// Builds the hint in layers for the cell under the mouse, a later layer replacing the text set
// before it: comment, anchor, shown cell text, then text too large for its cell, with DoGridHint
// handed the result. Reordering the blocks therefore changes which hint wins. Display columns
// (ACol) serve for geometry and real columns (RC) for contents, so the two must not be mixed. Away
// from the cells only the position, colour, font and width limit are set.
void TAdvStringGrid::GetCellHintInfo(String& HintStr, THintInfo& HintInfo)
{
    if (FControlLook->GetHintMaxWidth() > 0)
        HintInfo.HintMaxWidth = FControlLook->GetHintMaxWidth();
    SetHintFontName(GetFont()->GetName());

    POINT pos = HintInfo.CursorPos;
    int ACol = -1, ARow = -1;
    MouseToCell(pos.x, pos.y, ACol, ARow);
    if (ACol >= 0 && ARow >= 0 && ACol < GetColCount() && ARow < GetRowCount()) {
        int baseCol = RealColIndex(ACol), baseRow = ARow;
        // On false the cell gives way to the base cell returned here, so the text, the rectangle
        // and the position below all come from that one cell.
        if (!ResolveBaseCell(RealColIndex(ACol), ARow, baseCol, baseRow)) {
            ACol = DisplColIndex(baseCol);
            ARow = baseRow;
        }
        FMove.FLastHintPos = {ACol, ARow};
        const TRect r = CellRect(ACol, ARow);
        const int RC = RealColIndex(ACol);

        if (IsComment(RC, ARow, HintStr))
            pos = {r.right, r.top};
        else
            pos = {HintInfo.CursorPos.x, r.bottom + 6};

        const String text = GetCellText(RC, ARow);
        const Byte kind = ClassifyCellText(text, GetEnableHTML());
        if (kind == ctkHTML && FAnchorHint) {
            String anchor, anchorHint;
            int link = -1;
            HitTestCellHTML(ACol, ARow, HintInfo.CursorPos.x, HintInfo.CursorPos.y, anchor, anchorHint, link);
            if (!anchor.empty() || !anchorHint.empty()) {
                String shown = anchorHint.empty() ? anchor : anchorHint;
                if (OnAnchorHint)
                    OnAnchorHint(this, ARow, RC, shown);
                FMove.FLastAnchorHint = shown;
                HintStr = shown;
                pos = {HintInfo.CursorPos.x + 8, HintInfo.CursorPos.y - 16};
            }
        }

        const bool packed = kind == ctkPackedWide;
        // With 10 columns, 1 fixed at the left and 1 at the right, display columns 1 to 8 are
        // normal.
        const bool normal = ACol >= GetFixedCols() && ARow >= GetFixedRows() &&
                            ACol < GetColCount() - FFixedRightCols && ARow < GetRowCount() - FFixedFooters;
        if (FHintShowCells && normal) {
            pos.y = r.top;
            HintStr = packed || FHTMLHint ? text : GetStrippedCellText(RC, ARow);
        }
        if (FHintShowLargeText) {
            // Measured as painted without the enhanced text size.
            const bool enh = FEnhTextSize;
            FEnhTextSize = false;
            // Puts the flag back however the block is left, also when measuring raises.
            const TScopeExit restore([this, enh] { FEnhTextSize = enh; });
            const TSize size = GetCellTextSize(RC, ARow, false, false);
            if (size.cx > r.right - r.left || size.cy > r.bottom - r.top) {
                if (FHintShowLargeTextPos == hpCell)
                    pos = {r.left, r.top};
                // Markup is stripped only from an HTML text while FHTMLHint is off; other kinds go
                // out unchanged.
                HintStr = packed || FHTMLHint || kind != ctkHTML ? text : GetStrippedCellText(RC, ARow);
            }
        }

        const bool footerRow = FFloatingFooter->GetVisible() && ARow == GetRowCount() - 1;
        if (!footerRow) {
            String wide;
            DoGridHint(ACol, ARow, wide, HintStr);
        }
        const Byte hintKind = ClassifyCellText(HintStr, true);
        if ((hintKind == ctkHTML || hintKind == ctkPackedWide) && FUseInternalHintClass) {
            HintInfo.HintWindowClass = [](TComponent* AOwner) -> THintWindow* {
                return New<THTMLHintWindow>(AOwner);
            };
            HintInfo.HintData = this;
        }
    }
    // pos is in client coordinates up to here; off the cells it is still the mouse position.
    HintInfo.HintPos = ClientToScreen(pos);
    HintInfo.HintColor = FHintColor;
}
