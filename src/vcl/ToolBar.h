// A tool bar over the common controls' "ToolbarWindow32" with its buttons:
// the bar keeps the image lists and layout switches, each button is a
// control of the bar with its style, image index and the place the native
// bar gives it.
#pragma once

#include <vector>
#include "Controls.h"
#include "ImgList.h"
#include <commctrl.h>

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// The bar's edges (a frame around the buttons, drawn in the non-client area).
enum TEdgeBorder { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = Set<TEdgeBorder, 4>;
enum TEdgeStyle { esNone, esRaised, esLowered };

// The custom-draw events, raised from the bar's NM_CUSTOMDRAW.
enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
enum TCustomDrawStateItem {
    cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot, cdsMarked, cdsIndeterminate
};
using TCustomDrawState = Set<TCustomDrawStateItem, 9>;
enum TTBCustomDrawFlag { tbNoEdges, tbHiliteHotTrack, tbNoOffset, tbNoMark, tbNoEtchedEffect };
using TTBCustomDrawFlags = Set<TTBCustomDrawFlag, 5>;

// Sent to the bar once the drop-down menu of a button has closed.
constexpr UINT CN_DROPDOWNCLOSED = WM_USER + 0x1000;

class TToolBar;
class TToolButton;
class TPopupMenu;
using TTBAdvancedCustomDrawEvent =
    std::function<void(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TTBAdvancedCustomDrawBtnEvent =
    std::function<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                       TTBCustomDrawFlags& Flags, bool& DefaultDraw)>;

class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;

    // A tool bar as parent makes this one of its buttons.
    void SetParent(TWinControl* AParent) override;
    TToolBar* GetToolBar() const { return toolBar_; }
    // Position among the bar's buttons; -1 when on no bar.
    int GetIndex() const;

    TToolButtonStyle GetStyle() const { return style_; }
    void SetStyle(TToolButtonStyle Value);
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    // Checked (check buttons) or held down.
    bool GetDown() const { return down_; }
    void SetDown(bool Value);
    bool GetMarked() const { return marked_; }
    void SetMarked(bool Value);
    bool GetIndeterminate() const { return indeterminate_; }
    void SetIndeterminate(bool Value);
    void SetEnabled(bool value) override;
    // Shown below the button by its arrow (tbsDropDown).
    TPopupMenu* GetDropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TToolBar;
    void Changed();
    TToolBar* toolBar_ = nullptr;
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    bool down_ = false;
    bool marked_ = false;
    bool indeterminate_ = false;
    TPopupMenu* dropdownMenu_ = nullptr;
};

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TToolButton* Buttons(int Index) const { return buttons_.at(static_cast<size_t>(Index)); }

    int GetButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int Value);
    int GetButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int Value);
    // Captions right of the images instead of below them.
    bool GetList() const { return list_; }
    void SetList(bool Value);
    bool GetShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool Value);
    TCustomImageList* GetImages() const { return images_; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetHotImages() const { return hotImages_; }
    void SetHotImages(TCustomImageList* Value);
    TCustomImageList* GetDisabledImages() const { return disabledImages_; }
    void SetDisabledImages(TCustomImageList* Value);
    // Flat buttons show their frame only under the mouse.
    bool GetFlat() const { return flat_; }
    void SetFlat(bool Value);
    TEdgeBorders GetEdgeBorders() const { return edgeBorders_; }
    void SetEdgeBorders(TEdgeBorders Value);
    TEdgeStyle GetEdgeInner() const { return edgeInner_; }
    void SetEdgeInner(TEdgeStyle Value);
    TEdgeStyle GetEdgeOuter() const { return edgeOuter_; }
    void SetEdgeOuter(TEdgeStyle Value);
    // Drawing on the bar from the custom-draw events.
    TCanvas* GetCanvas() const { return canvas_.get(); }
    // The button whose command the bar knows by Id (its index), or null.
    TToolButton* ButtonByCommand(int Id) const;

    TTBAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTBAdvancedCustomDrawBtnEvent OnAdvancedCustomDrawButton;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Dispatch(TMessage& Message) override;
    // The mouse belongs to the native bar, not to the buttons as controls.
    void WndProc(TMessage& Message) override;

private:
    friend class TToolButton;
    void InsertButton(TToolButton* Button);
    void RemoveButton(TToolButton* Button);
    // Gives the native bar the current buttons and lists, and each button
    // the rectangle the bar placed it in.
    void UpdateButtons();
    void AssignList(TCustomImageList*& Field, TCustomImageList* Value);

    std::vector<TToolButton*> buttons_;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool list_ = false;
    bool showCaptions_ = false;
    TCustomImageList* images_ = nullptr;
    TCustomImageList* hotImages_ = nullptr;
    TCustomImageList* disabledImages_ = nullptr;

    // Custom draw, drop-down menus and the edge frame.
    LRESULT CustomDraw(NMTBCUSTOMDRAW& Draw);
    void DropDown(int Id);
    int EdgeWidth() const;
    void CalcEdges(RECT& Rect) const;
    void PaintEdges();
    void RefreshFrame();
    TOwned<TControlCanvas> canvas_;
    bool flat_ = true;
    TEdgeBorders edgeBorders_;
    TEdgeStyle edgeInner_ = esRaised;
    TEdgeStyle edgeOuter_ = esLowered;
};
