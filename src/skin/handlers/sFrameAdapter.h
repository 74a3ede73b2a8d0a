// The frame adapter: a component owned by the frame it skins. It takes
// over the frame's window method (unless the frame is skinned already),
// keeps the frame's skin state, paints the frame's background from the skin
// or, for a fully transparent section, from the parent's background, hands
// the library's commands to the frame's children and keeps skinned scroll
// bars on the frame's window.
#pragma once

#include "Frames.h"
#include "acSBUtils.h"

class TsFrameAdapter : public TComponent {
public:
    // Raises when AOwner is not a frame; nothing of the adapter stays then.
    explicit TsFrameAdapter(TComponent* AOwner);
    ~TsFrameAdapter() override;
    void AfterConstruction() override;
    void Loaded() override;

    void NewWndProc(TMessage& Message);
    void AC_WMPaint(HDC DC);
    void AC_WMEraseBKGnd(HDC DC);
    bool PrepareCache();

    TsScrollWndData* GetSkinData() const { return FCommonData.get(); }

    TOwned<TsScrollWndData> FCommonData;
    TCustomFrame* Frame = nullptr;
    TWndMethod OldWndProc;
    TacScrollWnd* ListSW = nullptr;   // owned

private:
    // The second stage of the window method: skinned handling.
    void SkinnedWndProc(TMessage& Message);
    void CallOld(TMessage& Message);
    void HookPopupMenus(TsSkinManager* Manager, bool Active);
    LRESULT QueryColor();
    bool IsDesigning() const;
};

// The colour a frame answers for a section of normal-state colour Section
// and transparency Transparency (percent) over the parent's answer Parent:
// per channel Section + (Parent - Section) x Transparency / 256, the top
// byte the parent's.
TColor MixFrameColor(TColor Section, TColor Parent, int Transparency);
