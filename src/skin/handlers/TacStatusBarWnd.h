// Status bars painted from the skin: the section as background, each
// panel's image (or a divider between panels), the texts cut to their
// panels, the size grip, and owner-drawn panels through the program's
// OnDrawPanel on the skinned background.
#pragma once

#include "StatusBars.h"
#include "acSBUtils.h"

class TacStatusBarWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;

    void WMPaint(HDC DC);
    void WMNCPaint(HDC DC);
    void PrepareCache();
    void PaintPanels();
    void DrawPanel(Integer Index, TRect R);
    void InternalDrawPanel(Integer Index, const TRect& R);
    String PartText(Integer Index);
    void DoDrawText(const String& Text, TRect R, UINT Flags);
    void PaintGrip();

    TStatusBar* StatusBar = nullptr;
};

TacMainWnd* MakeStatusBarHandler();
