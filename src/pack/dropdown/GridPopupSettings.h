#pragma once
// What the grid drop-down and the multi-column drop-down keep alike for the
// grid in their popup: its header and line colours, its row height and
// whether its columns size, with the popup or by the user.
#include "Controls.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include <vector>

namespace AdvMultiColumnDropDown {
// Widths scaled so that their sum plus 1 fills Avail; the rounding error is
// carried from column to column.
std::vector<int> ScaleColumnWidths(const std::vector<int>& Widths, int Avail);
} // namespace AdvMultiColumnDropDown

class TGridPopupSettings {
public:
    TColor GetHeaderColor() const { return HeaderColor; }
    void SetHeaderColor(TColor Value) { HeaderColor = Value; }
    TColor GetHeaderColorTo() const { return HeaderColorTo; }
    void SetHeaderColorTo(TColor Value) { HeaderColorTo = Value; }
    TColor GetLineColor() const { return LineColor; }
    void SetLineColor(TColor Value) { LineColor = Value; }
    TColor GetFixedLineColor() const { return FixedLineColor; }
    void SetFixedLineColor(TColor Value) { FixedLineColor = Value; }
    int GetHeaderHeight() const { return HeaderHeight; }
    void SetHeaderHeight(int Value) { HeaderHeight = Value; }
    TFont* GetHeaderFont() const { return HeaderFont.get(); }
    void SetHeaderFont(TFont* Value) { HeaderFont->Assign(Value); }
    TColor GetSelectionTextColor() const { return SelectionTextColor; }
    void SetSelectionTextColor(TColor Value) { SelectionTextColor = Value; }
    bool GetDropDownAutoWidth() const { return DropDownAutoWidth; }
    void SetDropDownAutoWidth(bool Value) { DropDownAutoWidth = Value; }
    int GetDropDownRowHeight() const { return DropDownRowHeight; }
    void SetDropDownRowHeight(int Value) { DropDownRowHeight = Value; }
    bool GetColumnSizing() const { return ColumnSizing; }
    void SetColumnSizing(bool Value) { ColumnSizing = Value; }
    bool GetColumnSizeWithDropDown() const { return ColumnSizeWithDropDown; }
    void SetColumnSizeWithDropDown(bool Value) { ColumnSizeWithDropDown = Value; }

protected:
    // With DropDownAutoWidth the popup takes the grid's whole column width
    // and its border on both sides.
    template <class TPopup, class TGrid>
    void FitPopupToGrid(TPopup* Popup, TGrid* Grid, int BorderWidth) const
    {
        if (!DropDownAutoWidth || !Popup || !Grid)
            return;
        Grid->SetAlign(alNone);
        Grid->SetWidth(Grid->GetTotalWidth());
        Popup->SetWidth(Grid->GetWidth() + 2 * BorderWidth);
        Grid->SetAlign(alClient);
    }

    // With ColumnSizeWithDropDown the columns share the popup's width (less
    // a vertical scroll bar while not every row shows) by their set widths.
    template <class TPopup, class TGrid, class TColumns>
    void SizeColumnsToPopup(TPopup* Popup, TGrid* Grid, TColumns* Columns) const
    {
        if (!ColumnSizeWithDropDown || !Grid || !Popup)
            return;
        Grid->SetScrollBars(ssVertical);
        if (Columns->Count() == 0)
            return;
        std::vector<int> widths;
        for (int c = 0; c < Columns->Count(); ++c)
            widths.push_back(Columns->GetItem(c)->GetWidth());
        int avail = Popup->GetWidth();
        if (Grid->GetVisibleRowCount() + Grid->GetFixedRows() < Grid->GetRowCount())
            avail -= GetSystemMetrics(SM_CXVSCROLL);
        const std::vector<int> scaled = AdvMultiColumnDropDown::ScaleColumnWidths(widths, avail);
        for (int c = 0; c < static_cast<int>(scaled.size()) && c < Grid->GetColCount(); ++c)
            Grid->SetColWidths(c, scaled[c]);
    }

    bool ColumnSizing = false;
    TColor HeaderColorTo = 0x808080;
    TColor HeaderColor = clWhite;
    TColor LineColor = clSilver;
    int HeaderHeight = 25;
    TOwned<TFont> HeaderFont{New<TFont>()};
    TColor FixedLineColor = clGray;
    bool DropDownAutoWidth = true;
    bool ColumnSizeWithDropDown = true;
    TColor SelectionTextColor = clBlack;
    int DropDownRowHeight = 22;
};
