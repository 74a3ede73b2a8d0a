// Passive controls painted from the skin: text statics, static edges, icon
// and bitmap statics, links, size grips and group boxes.
#pragma once

#include "acHandlerHooks.h"
#include "acSBUtils.h"

class TacStaticWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    virtual void AC_WMPaint(TMessage& Message);
    // Draws the content into the cache; false leaves the screen untouched.
    virtual bool PaintText();
};

// The skinned frame replaces the control's edge; its own painting stays inside.
class TacEdgeWnd : public TacStaticWnd {
public:
    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(TMessage& Message) override;
};

// The picture is asked of the control at every paint: a picture replaced by
// STM_SETIMAGE shows at once, and the handler never holds a handle the
// control may delete.
class TacIconWnd : public TacStaticWnd {
public:
    void AfterCreation() override;
    bool PaintText() override;
    bool IsBmp = false;
};

class TacLinkWnd : public TacStaticWnd {
public:
    void acWndProc(TMessage& Message) override;
    bool PaintText() override;
};

class TacSizerWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    // Into aDC, or the window's DC when null.
    void AC_WMPaint(HDC aDC);
};

class TacGroupBoxWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(TMessage& Message);
    void PrepareCache();
    TRect CaptionRect();
    void WriteText(TRect R);
};

// The link caption as drawn: every "<A>" and "</A>" taken out (exact case).
String StripLinkTags(const String& Caption);

TacMainWnd* MakeGroupBoxHandler();
