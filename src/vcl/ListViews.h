// The platform's list view ("SysListView32") with what the skin reads: its
// view style, small images and report columns (caption, width, alignment,
// image and sort arrow, kept while there is no window and handed to each
// new one), and colours that follow the control's Color and Font.Color.
#pragma once

#include "ImgList.h"
#include "StdCtrls.h"

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TListSortArrow { lsaNone, lsaUp, lsaDown };

class TListColumn : public TObject {
public:
    String Caption;
    int Width = 80;
    TAlignment Alignment = taLeftJustify;
    int ImageIndex = -1;   // shown only with SmallImages
    TListSortArrow SortArrow = lsaNone;
};

class TListView : public TWinControl {
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    TViewStyle GetViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle Value);
    TCustomImageList* GetSmallImages() const { return smallImages_; }
    void SetSmallImages(TCustomImageList* Value);

    // The columns, in order; the list owns them.
    TListColumn* AddColumn(const String& Caption, int Width, TAlignment Alignment = taLeftJustify);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TListColumn* Column(int Index) const;
    // Puts changed columns into the window.
    void UpdateColumns();
    // A row of texts (caption, then one per later column); its index.
    int AddItem(const String& Caption, const std::vector<String>& SubItems = {});

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ApplyColors();
    void ApplyImages();
    std::vector<TOwned<TListColumn>> columns_;
    TViewStyle viewStyle_ = vsIcon;
    TCustomImageList* smallImages_ = nullptr;
};
