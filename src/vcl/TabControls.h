// The platform's tab control ("SysTabControl32") in its two class-library
// forms: TTabControl with a list of tab texts, and TPageControl whose tabs
// are its TTabSheet pages (only the active page shows, filling the area
// inside the tabs). Both take an image list, the tab position and style,
// several rows of tabs, and owner-drawn tabs through OnDrawTab.
#pragma once

#include <vector>
#include "Controls.h"
#include "ImgList.h"

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TCustomTabControl;
using TDrawTabEvent = std::function<void(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)>;

class TCustomTabControl : public TWinControl {
public:
    explicit TCustomTabControl(TComponent* AOwner);
    ~TCustomTabControl() override;

    TCustomImageList* GetImages() const { return images_; }
    void SetImages(TCustomImageList* Value);
    bool GetOwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool Value);
    bool GetMultiLine() const { return multiLine_; }
    void SetMultiLine(bool Value);
    TTabPosition GetTabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition Value);
    TTabStyle GetStyle() const { return style_; }
    void SetStyle(TTabStyle Value);
    // The selected tab, -1 for none.
    int GetTabIndex();
    void SetTabIndex(int Value);
    int TabCount() const { return static_cast<int>(items_.size()); }
    // The area inside the tabs, in client coordinates.
    TRect DisplayRect();
    // Drawing on the control from OnDrawTab.
    TCanvas* GetCanvas() const { return canvas_.get(); }

    TDrawTabEvent OnDrawTab;
    TNotifyEvent OnChange;

protected:
    struct TTabItem {
        String Caption;
        int ImageIndex = -1;
    };
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AdjustClientRect(RECT& Rect) override;
    virtual void Change();
    // The window's tabs made anew from the items.
    void UpdateTabs();

    std::vector<TTabItem> items_;
    int tabIndex_ = -1;

private:
    TOwned<TControlCanvas> canvas_;
    TCustomImageList* images_ = nullptr;
    bool ownerDraw_ = false;
    bool multiLine_ = false;
    TTabPosition tabPosition_ = tpTop;
    TTabStyle style_ = tsTabs;
};

class TTabControl : public TCustomTabControl {
public:
    using TCustomTabControl::TCustomTabControl;
    // A tab at the end; answers its index.
    int AddTab(const String& Caption, int ImageIndex = -1);
    void ClearTabs();
};

class TPageControl;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const { return pageControl_; }
    // Makes the sheet a page (and a child) of the control; null takes it out.
    void SetPageControl(TPageControl* Value);
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    int GetPageIndex() const;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    int imageIndex_ = -1;
};

class TPageControl : public TCustomTabControl {
public:
    using TCustomTabControl::TCustomTabControl;
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int Index) const { return pages_.at(static_cast<size_t>(Index)); }
    TTabSheet* GetActivePage() const;
    void SetActivePage(TTabSheet* Page);

protected:
    void Change() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void PagesChanged();
    // Only the active page shows.
    void ShowActivePage();
    std::vector<TTabSheet*> pages_;
};
