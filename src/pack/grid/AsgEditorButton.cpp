/*
 * Measures how high an editor's text must be, lays its button along the right edge and picks the
 * control that gets the focus after a click; the three functions keep no state and do not call
 * each other.
 */
#include "AsgEditorButton.h"
#include "GdiHandles.h"
#include <algorithm>

namespace {

int FontPixelHeight(HFONT Font)
{
    TMemoryDC dc;
    TSelectObject select(dc.Get(), Font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.Get(), &tm);
    return tm.tmHeight;
}

} // namespace

int EditorTextHeight(TFont* Font)
{
    const int fontHeight = FontPixelHeight(Font->GetHandle());
    const int systemHeight = FontPixelHeight(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    // Fonts of 16 and 16 pixels give 20; a 40-pixel font beside a 16-pixel system font gives 44.
    return fontHeight + std::min(fontHeight, systemHeight) / 4;
}

void PlaceEditorButton(TControl* Button, const TCustomEdit* Edit)
{
    const int width = Button->GetWidth();
    if (Edit->GetCtl3D()) {
        // A 100 x 21 edit with bsSingle and a 17-pixel button places it at 78, 16 high.
        const int inset = Edit->GetBorderStyle() == bsSingle ? 5 : 1;
        Button->SetBounds(Edit->GetWidth() - width - inset, 0, width, Edit->GetHeight() - inset);
        return;
    }
    // A flat frame is the edit's own single line, drawn inside its client area.
    Button->SetBounds(Edit->GetWidth() - width, 1, width, Edit->GetHeight() - 3);
}

void FocusAfterButtonClick(TWinControl* ButtonControl, TWinControl* FocusControl)
{
    if (FocusControl && FocusControl->GetTabStop() && FocusControl->CanFocus() && !FocusControl->Focused())
        FocusControl->SetFocus();
    else if (ButtonControl->GetTabStop() && !ButtonControl->Focused() && ButtonControl->CanFocus())
        ButtonControl->SetFocus();
}
