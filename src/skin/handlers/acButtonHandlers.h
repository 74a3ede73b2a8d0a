// Push buttons, bit buttons, image buttons and split buttons painted from
// the skin: the section in the button's paint state (normal, hot, pressed,
// default), the caption in the section's colours, the glyph, OK/Cancel/No
// colouring of dialog buttons, and state fades on hover.
#pragma once

#include "acHandlerHooks.h"
#include "acSBUtils.h"
#include "acntTypes.h"

class TButton;
class TBitBtn;


class TacBtnWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;

    // 0 normal, 1 hot or focused, 2 pressed, 3 default.
    virtual Integer CurrentState();
    virtual void DrawGlyph() {}
    virtual TSize GlyphSize() { return TSize{0, 0}; }
    virtual TRect CaptionRect();
    virtual Integer MaxCaptionWidth();
    virtual void PrepareCache();

    DWORD CtrlStyle() const;
    bool Down() const;
    void DrawCaption(const TacColoring& Coloring);
    void DoDrawText(TRect& R, UINT Flags, bool CanGlow);
    TSize TextRectSize();
    // False when the button takes no part in modal colouring.
    bool GetColoring(TacColoring& Coloring);
    void Repaint();
    void ac_WMPaint(TMessage& Message);
    // The paint state limited to the section's states.
    Integer SkinState();

    Cardinal ID = 0;
    bool FMouseClicked = false;
};

class TacBitBtnWnd : public TacBtnWnd {
public:
    Integer CurrentState() override;
    void DrawGlyph() override;
    TSize GlyphSize() override;
    TRect CaptionRect() override;
    Integer MaxCaptionWidth() override;
    TRect GlyphRect();
    TBitBtn* BitBtn() const;
};

class TacButtonWnd : public TacBtnWnd {
public:
    void AfterCreation() override;
    void DrawGlyph() override;
    TSize GlyphSize() override;
    TRect CaptionRect() override;
    bool HaveImage();
    int GlyphIndex();
    TRect GlyphRect();

    TButton* Btn = nullptr;
};

class TacSplitBtnWnd : public TacBtnWnd {
public:
    TRect CaptionRect() override;
    void PrepareCache() override;
    TRect ArrowRect();

    Integer ArrowWidth = 8;
};
