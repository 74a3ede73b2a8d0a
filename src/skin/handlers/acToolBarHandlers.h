// Toolbars painted from the skin. A bare "ToolbarWindow32" (of a system
// dialog) is painted whole by its handler from the toolbar messages; a
// class-library TToolBar keeps its own layout and native painting passes,
// and its handler paints the background and every button inside the bar's
// custom-draw events, which it takes over while the skin is on (the
// program's own handlers of those events come back when the skin goes or
// the handler is freed). Non-flat bars get hot tracking from the handler.
#pragma once

#include "ToolBar.h"
#include "acHandlerHooks.h"
#include "acSBUtils.h"

class TacToolBarWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;

    void PrepareCache();
    void AC_WMPaint(TMessage& Message);
    void AC_WMPrint(TMessage& Message);
    void AC_WMNCPaint();
    void DrawButtons(TBitmap* Bmp);
    void DrawBtn(int Index, TRect R, HDC DC);
    // The button's text by its command; empty when it has none.
    String ButtonText(int Command);

    TRect ClientRect;
    int BorderWidth = 0;
};

class TacToolBarVCLWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void BeforeDestruction() override;
    void acWndProc(TMessage& Message) override;

    void OurAdvancedCustomDraw(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw);
    void OurAdvancedCustomDrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State,
                                     TCustomDrawStage Stage, TTBCustomDrawFlags& Flags, bool& DefaultDraw);
    void RepaintButton(int Index);
    void PrepareCache();
    void WMNCPaint(HDC aDC);
    // The client area in window coordinates.
    TRect DisplayRect();
    int IndexByMouse(const TPoint& P);

    TToolBar* ToolBar = nullptr;
    int HotButtonIndex = -1;
    TToolButton* DroppedButton = nullptr;

private:
    // Our handlers in the bar's custom-draw events, the program's kept.
    void AttachEvents();
    void DetachEvents();
    bool eventsAttached_ = false;
    TTBAdvancedCustomDrawEvent programDraw_;
    TTBAdvancedCustomDrawBtnEvent programDrawButton_;
};

// A button text too wide for Width split before a word: First is the
// longest run of words (without the space before the next) that fits,
// Second the rest from that word. False when the text fits whole or no
// split leaves both lines non-empty.
bool SplitButtonText(TCanvas* Canvas, const String& Text, int Width, String& First, String& Second);

// The glyph of a class-library tool button (the skinned components' own
// painter, which they put here when they start); without it the bar's
// image list draws the image as it is.
using TDrawToolButtonGlyphProc = void (*)(TToolBar* ToolBar, TToolButton* Button, UINT State, TBitmap* Bmp, int X,
                                         int Y);
extern TDrawToolButtonGlyphProc DrawToolButtonGlyphProc;
