// Controls that mainly hold other controls. The panel model (panels, static
// texts, scroll boxes) paints the client area while the background is
// erased, around the children, and copies its frame from the same cache;
// the frame model (host windows and self-painting controls) draws the
// parent's background and the section around a window whose content stays
// native.
#pragma once

#include "acHandlerHooks.h"
#include "acSBUtils.h"

class TCustomPanel;

class TacPanelWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(HDC aDC);
    void AC_WMNCPaint(HDC aDC);
    // False when the parent's background is not ready yet (nothing painted).
    bool PrepareCache();
    void WriteText(TRect R, TCanvas* aCanvas);

    TCustomPanel* Panel = nullptr;
};

class TacStaticTextWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(HDC aDC);
    void AC_WMNCPaint(HDC aDC);
    bool PrepareCache();
    void WriteText(TRect R, TCanvas* aCanvas);

    TWinControl* Control = nullptr;
};

class TacScrollBoxWnd : public TacScrollWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(HDC aDC);
    void AC_WMNCPaint(HDC aDC);
    void PrepareCache();
    // The frame and bars at WM_NCPAINT.
    void PaintFrame();
};

// The control paints its own client area; bars and frame are skinned.
class TacNativePaint : public TacScrollBoxWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
};

class TacTransPanelWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(TMessage& Message);
};

class TacContainerWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(TMessage& Message);
    void AC_WMNCPaint();
    void AC_WMPrint(TMessage& Message);
    void PrepareCache();

    TRect ClientRect;
    Integer BorderWidth = 0;
};

class TacSearchWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    void AC_WMNCPaint();
    void PrepareCache();

    TRect ClientRect;
};

// The section a panel-like control takes from its bevels.
String PanelSectionFor(TControl* Control);
String StaticTextSectionFor(TWinControl* Control);

TacMainWnd* MakePanelHandler();
TacMainWnd* MakeStaticTextHandler();
TacMainWnd* MakeScrollBoxHandler();
TacMainWnd* MakeNativePaintHandler();
