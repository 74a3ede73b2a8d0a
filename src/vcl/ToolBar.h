// A tool bar over the common controls' "ToolbarWindow32" with its buttons:
// the bar keeps the image lists and layout switches, each button is a
// control of the bar with its style, image index and the place the native
// bar gives it.
#pragma once

#include <vector>
#include "Controls.h"
#include "ImgList.h"

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolBar;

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

private:
    friend class TToolBar;
    TToolBar* toolBar_ = nullptr;
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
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

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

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
};
