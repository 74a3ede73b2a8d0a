// The extended border of a skinned form: one layered, owned, borderless
// window directly behind the form, larger than it by the skin's shadow
// margins and extended border sizes, showing the form's whole image (shadow,
// borders, title, caption buttons) with per-pixel alpha. The form itself is
// clipped to the area inside the borders. The window works out what lies
// under the mouse and hands non-client input to the form; over the
// transparent outer shadow the mouse passes to whatever lies below.
//
// Coordinates: "image" points are points of the form image, which is the
// border window's own client area (0, 0 is the border window's top-left).
#pragma once

#include "sSkinProvider.h"

// The largest extended title, border or shadow margin taken from a skin.
constexpr int MaxExtendedSize = 200;

// The skin's title height of a window, maximised or not, as every reader
// takes it: a skin without a maximised height keeps its title height.
int SkinTitleHeightOf(const TsSkinDataValues& Skin, bool Maximized);

// An owner that is not a form provider (a skinned system dialog): the few
// things the border window asks of it. Its cache image has the layout of a
// form image: shadow margins, then the extended borders around the window.
class TacBorderOwner {
public:
    virtual ~TacBorderOwner() = default;
    virtual HWND BorderOwnerWnd() = 0;
    virtual TsCommonData* BorderSkinData() = 0;
    // The state bits the border window reads (0x80 moving translucently).
    virtual Cardinal BorderOwnerState() = 0;
    // Builds the cache image when its background changed.
    virtual void BorderPaintAll() = 0;
    virtual TRect BorderShadowSize() = 0;
    virtual int BorderCaptionHeight(bool CheckSkin) = 0;
    // Where the owner window's top-left and its client area lie in the image.
    virtual TPoint BorderWindowOffset() = 0;
    virtual TPoint BorderClientOffset() = 0;
    // Clips the owner window to the part inside the extended borders.
    virtual void BorderApplyRegion() = 0;
    // The owner's title button of the hit code HT (HTCLOSE, HTMAXBUTTON,
    // HTMINBUTTON, HTHELP) when it is shown, null otherwise; Code gets what a
    // point on it answers (HT itself, or what a disabled button answers).
    virtual const TsCaptionButton* BorderTitleButton(int HT, int& Code) = 0;
    // The window icon's rectangle in the image.
    virtual TRect BorderIconRect() = 0;
    // The title button under the mouse (0 for none) shows hot.
    virtual void BorderSetHotHT(int HT) = 0;
};

class TacProviderBorderForm : public TacBorderForm {
public:
    // The border window of a dialog handler or another non-provider owner.
    explicit TacProviderBorderForm(TacBorderOwner* AOwner);
    // Keeps the provider and makes the window (unless a show or hide
    // animation runs); SkinData is the provider's skin state.
    explicit TacProviderBorderForm(TsSkinProvider* AOwner);
    ~TacProviderBorderForm() override;

    // --- TacBorderForm ------------------------------------------------------
    void CreateNewForm() override;
    void PaintAll() override;
    HRGN MakeRgn(int NewWidth = 0, int NewHeight = 0) override;
    void UpdateExBordersPos(bool Redraw, Byte Blend) override;
    int OffsetY() override;
    int SkinTitleHeight() override;
    int SkinBorderWidth() override;
    int ExtraTitleHeight() override;
    TsSkinManager* SkinManager() override;

    // --- Geometry -------------------------------------------------------------
    // Where the form window's top-left lies inside the border window.
    int OffsetX();
    int ExtraBorderWidth();
    TRect ShadowSize();
    // Top of the work area of the monitor that holds the border window.
    int MinTopCoord();
    // The window the border window is placed after.
    HWND GetTopWnd();
    HWND OwnerHandle();
    Cardinal FormState();
    // Rebuilds the region after the mouse cut a pixel out of it.
    void UpdateRgn();
    // The region that blur-behind uses (the caller owns it).
    HRGN BlurRegion();

    // --- Mouse ------------------------------------------------------------------
    // A hit code for a screen point, -1 for none.
    int Ex_WMNCHitTest(const TPoint& ScreenPoint);
    // Sets the cursor of the code under it; False when none applies.
    bool Ex_WMSetCursor(TMessage& Message);
    // The mouse is over the outer, transparent part of the shadow.
    bool MouseAboveTheShadow(const TMessage& Message);
    void BorderProc(TMessage& Message);

    TsSkinProvider* sp = nullptr;
    TsCommonData* SkinData = nullptr;
    TPoint LastTopLeft;
    TPoint LastMousePos{-9999, -9999};
    bool MaxMoving = false;
    bool ResetRgn = false;
    bool MovRgnChanged = false;
    bool MainRgnReady = false;
    bool acInMouseMsg = false;
    TacBorderOwner* Owner = nullptr;   // set instead of sp

private:
    // The same steps for a non-provider owner (sBorderWindowOwner.cpp).
    HRGN OwnerMakeRgn();
    void OwnerUpdatePos(bool Redraw, Byte Blend);
    void OwnerBorderProc(TMessage& Message);
    bool OwnerMaximized();
    bool OwnerMinimized();
    TRect ResizeZoneRect(int W, int H);
    void ForwardToOwner(UINT Msg, WPARAM WParam, LPARAM LParam);
    // The pixel under the mouse leaves the window region until the next
    // update restores it.
    void CutPixelUnderMouse(const TPoint& Point, bool ScreenPoint);
    void HandleNCLButtonDblClk(TMessage& Message);
    void HandleNCMouseMove(TMessage& Message);
    void HandleNCLButtonDown(TMessage& Message);
    void HandleShowWindow(TMessage& Message);
    // While a pixel is cut, the pointer is watched: wherever it goes from the
    // hole (the form, a child at the edge, the caption, another window), the
    // region is mended, since none of these tells the border window.
    TWindowTimer holeWatch_;
    POINT holeAt_{};
    // The window procedure link: cut when this object goes, so a late
    // message reaches the old method and never a freed border form.
    std::shared_ptr<TacProviderBorderForm*> link_;
};

// The provider's border form as the concrete kind, null for none.
TacProviderBorderForm* ProviderBorderForm(const TsSkinProvider* Provider);
