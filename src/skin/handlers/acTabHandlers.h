// Tab controls painted from the skin: the parent's background behind the
// tab rows, every inactive tab from the skin's tab section of its side, the
// page frame over them, and the active tab last, straight on the screen.
// Pages paint the parent's background so that the frame shows through; the
// tab scroller is a skinned up-down. The handlers ask the control only by
// its tab messages and style, so they serve class-library and bare
// windows alike.
#pragma once

#include "TabControls.h"
#include "acTrackHandlers.h"

class TacTabControlWnd : public TacMainWnd {
public:
    ~TacTabControlWnd() override;
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    virtual TRect ClientRect();
    virtual TRect PageRect();

    void AC_WMPaint(TMessage& Message);
    int TabCount();
    int ActiveTabIndex();
    void DrawSkinTabs(const TCacheInfo& CI);
    void DrawSkinTab(int Index, int State, TPoint OffsetPoint, TBitmap* Bmp);
    void DrawSkinTab(int Index, int State, HDC DC);
    TRect SkinTabRect(int Index, bool Active);
    TRect TabRect(int Index);
    TRect TabsRect();
    int TabRow(int TabIndex);
    TTabPosition TabPosition();
    TTabStyle Style();
    void CheckUpDown();
    // The tab's text as the control gives it (at most 4095 characters) and
    // its image index.
    String TabText(int Index, int* ImageIndex = nullptr);
    // The section the control is painted with now: its own, or
    // "PAGECONTROL" with the suffix of the tab position, "TRANSPARENT"
    // without tabs.
    String PaintSection();

    TacSpinWnd* BtnSW = nullptr;   // owned

protected:
    // The tab-control handling of a message, for the page control's.
    void TabWndProc(TMessage& Message) { TacTabControlWnd::acWndProc(Message); }
    TSize PaintedSize{};
};

class TacPageControlWnd : public TacTabControlWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    TRect ClientRect() override;
    TRect PageRect() override;
    void InitPages();
};

class TacPageWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    void AC_WMEraseBKGnd(TMessage& Message);
    TTabPosition TabPosition();

    TTabSheet* Page = nullptr;
};

// The font vertical tab texts are written in: the canvas font turned by
// 270 degrees (tabs on the left) or 90 (on the right), normal weight, its
// italic, underline and strike-out kept, "Arial" for "MS Sans Serif".
LOGFONTW VerticalTabFont(const LOGFONTW& Font, bool LeftSide);
