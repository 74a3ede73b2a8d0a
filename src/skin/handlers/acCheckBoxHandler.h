// Check boxes and radio buttons painted from the skin: the section as
// background, the skin's check or radio image in the check state and the
// hover state, and the caption in the section's colours.
#pragma once

#include "StdCtrls.h"
#include "acHandlerHooks.h"
#include "acSBUtils.h"

class TacCheckBoxWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;

    void AC_WMPaint(TMessage& Message);
    void PrepareCache();
    void DrawCheckText();
    TRect CheckRect();
    // The image state: 2 pressed, 1 focused or under the mouse, else 0.
    Integer CtlState();
    Integer GlyphMaskIndex(TCheckBoxState AState);
    TRect SkinCheckRect(Integer ImageIndex);
    Integer SkinGlyphWidth(Integer ImageIndex);
    Integer SkinGlyphHeight(Integer ImageIndex);
    void DrawSkinGlyph(Integer ImageIndex);
    TCheckBoxState State();

    bool OwnerDraw = false;
    // The text rectangle of the last paint (client coordinates).
    TRect TextRect;
};

// A data-aware check box's state from its data link; set by a data-aware
// unit, null until then.
using TCheckBoxStateHook = Integer (*)(TObject* DataLink);
extern TCheckBoxStateHook CheckBoxStateHook;

TacMainWnd* MakeCheckBoxHandler();
