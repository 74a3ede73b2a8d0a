// Speed buttons have no window: the handler takes the control's WindowProc
// and paints the whole button from the skin into the skin state's cache on
// every paint request, hot while the mouse is over it.
#pragma once

#include <memory>
#include "Buttons.h"
#include "acHandlerHooks.h"

class TacSpeedButtonHandler : public TObject {
public:
    // Hooks Btn; Repaint has no effect at creation. SkinData belongs to the
    // caller (the graphic item).
    TacSpeedButtonHandler(TControl* Btn, bool Repaint, const String& SkinSection, TsSkinManager* ASkinManager,
                          TsCommonData* ASkinData);
    // Unhooks while the control is known to exist.
    ~TacSpeedButtonHandler() override;

    void acWndProc(TMessage& Message);
    void AC_WMPaint(TMessage& Message);
    LRESULT CallPrevWndProc(UINT Msg, WPARAM WParam, LPARAM& LParam);
    String Caption() const;
    TRect CaptionRect();
    // 2 pressed (bsDown, bsExclusive), else the hot state (0 or 1).
    Integer CurrentState();
    void DoDrawText(TRect R, UINT Flags);
    void DrawCaption();
    void DrawGlyph();
    Integer GlyphHeight();
    Integer GlyphWidth();
    TRect ImgRect();
    bool PrepareCache();
    TSize TextRectSize();

    // The control is being freed: from now on the handler never touches it.
    void ControlFreed();

    TControl* Ctrl = nullptr;
    void* PCtrl = nullptr;
    bool Destroyed = false;
    TWndMethod OldWndProc;
    TsCommonData* SkinData = nullptr;
    TsSkinManager* SkinManager = nullptr;

    // What the control's WindowProc reaches the handler through.
    struct TLink;

private:
    TSpeedButton* Button() const { return dynamic_cast<TSpeedButton*>(Ctrl); }
    void Unhook();
    std::shared_ptr<TLink> link_;
    TOwned<TComponent> watcher_;
};
