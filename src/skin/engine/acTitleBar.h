// Extra items in a skinned form's caption: buttons, menu buttons, tabs,
// spacers and information labels. The title bar only holds the items and
// lays them out in the stretch of the caption its form's provider gives it;
// the provider paints them and feeds them the mouse.
//
// An item's events and its modal drop-down menu may free the item (a
// handler that clears the items, a menu command that closes the form):
// after each of them the item checks that it is still alive (Alive) before
// it touches itself again.
#pragma once

#include "Controls.h"
#include "Menus.h"
#include "sSkinProvider.h"
#include "ExtCtrls.h"
#include "acFadeTimer.h"
#include <algorithm>
#include <functional>
#include <memory>

class TsTitleBar;
class TacTitleBarItem;

enum TacBtnStyle { bsButton, bsMenu, bsTab, bsSpacing, bsInfo };
enum TacItemAlign { tbaLeft, tbaRight, tbaCenter, tbaCenterInSpace };

// What an item's own drawing event gets: the rectangle it was given and the
// bitmap it is drawn on.
struct TacTitleItemDrawData {
    TRect ARect;
    TBitmap* Bmp = nullptr;
};
using TacDrawItemEvent = std::function<void(TacTitleBarItem* Item, const TacTitleItemDrawData& ADrawData)>;
using TacInternalDrawEvent = std::function<void(TacTitleBarItem* Item, const TRect& R, TBitmap* Bmp)>;

// The skin section an item is painted with (-1 none); kept in the item's Data.
class TacItemSkinData : public TObject {
public:
    Integer SkinIndex = -1;
};

// How an item's text is drawn: the system caption font, or parts of Font.
class TacFontData : public TPersistent {
public:
    TacFontData();
    ~TacFontData() override;
    TFont* GetFont() const { return FFont; }
    void SetFont(TFont* Value);
    // Index 0 UseSysColor, 1 UseSysFontName, 2 UseSysGlowing, 3 UseSysSize,
    // 4 UseSysStyle; the caption repaints whatever the value.
    bool GetBoolProp(int Index) const;
    void SetBoolProp(int Index, bool Value);
    void SetGlowColor(TColor Value);
    void SetGlowSize(Integer Value);
    // The form repaints its caption.
    void Invalidate();
    // Its properties in a component stream, each name after Prefix.
    void WriteProperties(TWriter& Writer, const String& Prefix) const;
    // Name without the prefix; False for a name it does not know.
    bool ReadProperty(TReader& Reader, const String& Name);

    bool UseSysSize = true;
    bool UseSysStyle = true;
    bool UseSysColor = true;
    bool UseSysGlowing = true;
    bool UseSysFontName = true;
    Integer GlowSize = 0;
    TColor GlowColor = 0x808080;
    // The window of the form the items are in, asked anew each time: the
    // form may have made its window again since.
    HWND WndHandle() const;
    TCustomForm* Form = nullptr;
    TFont* UsedFont = nullptr;    // owned: the font the item is measured and drawn with
    TBitmap* GlowMask = nullptr;  // owned: the text's glow mask

private:
    TFont* FFont = nullptr;       // owned
};

class TacTitleBarItem : public TCollectionItem {
public:
    explicit TacTitleBarItem(TCollection* Collection);
    ~TacTitleBarItem() override;
    String GetDisplayName() const override { return Name; }

    TsTitleBar* TitleBar() const;
    // 4 for menu buttons (their image has rounded sides), else 0.
    int IntXMargin() const { return Style == bsMenu ? 4 : 0; }
    // 2 while dropped down or down, else the hover state.
    Integer GetState() const { return FDroppedDown || FDown ? 2 : FState; }
    void SetState(Integer Value);
    bool GetDown() const { return FDown; }
    // Down releases the other items of its group (a tab of group 0 too).
    void SetDown(bool Value);
    // Content size from the glyph or image and the caption; unless
    // ContentOnly also Width and Height.
    void UpdateSize(bool ContentOnly);
    // The font in use: the caption font, or parts of FontData.Font.
    void InitFont();
    void Invalidate(bool RecalcSize);
    void DoClick();
    void DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Font height and Spacing (and a fixed size) scaled by New / Old; scales
    // of 0 or less are ignored.
    void ScaleItem(Integer New, Integer Old);
    // Copies the published settings into another item.
    void AssignTo(TPersistent* Dest) override;
    // Its published properties that differ from the defaults, in a
    // component stream; the glyph's bitmap file as "Glyph.Data", the menu
    // by its component name.
    void WriteProperties(TWriter& Writer) const;
    // False for a name it does not know; a bad value raises EReadError.
    bool ReadProperty(TReader& Reader, const String& Name);

    // Setters: a change is stored and the item repaints (and resizes).
    void SetCaption(const String& Value);
    void SetAlign(TacItemAlign Value);
    void SetStyle(TacBtnStyle Value);
    void SetGlyph(TBitmap* Value);
    void SetAutoSize(bool Value);
    void SetEnabled(bool Value);
    void SetVisible(bool Value);
    void SetImageIndex(Integer Value);
    void SetHotImageIndex(Integer Value);
    void SetPressedImageIndex(Integer Value);
    void SetDisabledImageIndex(Integer Value);
    // Below 1 counts as 1.
    void SetNumGlyphs(Integer Value);
    void SetSpacing(Integer Value);
    void SetHeight(Integer Value);
    void SetWidth(Integer Value);
    void SetGroupIndex(Integer Value);
    void SetAlignment(TAlignment Value);
    void SetSkinSection(const String& Value);
    // The title bar hears when the menu goes and forgets it.
    void SetDropdownMenu(TPopupMenu* Value);
    TNotifyEvent OnChanged;
    // False once the item is gone (shared with whoever must know).
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

    String Caption;
    String Hint;
    String Name = L"TacTitleBarItem";
    String SkinSection;
    TacBtnStyle Style = bsButton;
    TacItemAlign Align = tbaLeft;
    TAlignment Alignment = taLeftJustify;
    bool AutoSize = true;
    bool Enabled = true;
    bool Visible = true;
    bool ShowHint = false;
    TCursor Cursor = 0;
    Integer Width = 22;
    Integer Height = 18;
    Integer Spacing = 4;
    Integer NumGlyphs = 1;
    Integer ImageIndex = -1;
    Integer HotImageIndex = -1;
    Integer PressedImageIndex = -1;
    Integer DisabledImageIndex = -1;
    Integer GroupIndex = 0;
    Integer Tag = 0;
    TPopupMenu* DropdownMenu = nullptr;
    TBitmap* Glyph = nullptr;        // owned; empty: none
    TacFontData* FontData = nullptr; // owned
    TSize FContentSize{};

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TacDrawItemEvent OnDrawItem;
    // Set by the form's provider: it paints the item.
    TacInternalDrawEvent OnInternalDraw;

    // Runtime state.
    Integer FState = 0;
    bool FDown = false;
    bool FPressed = false;
    bool FDroppedDown = false;
    TRect Rect;                      // in form-image coordinates
    TacItemSkinData* Data = nullptr; // owned; made by the provider
    TObject* Timer = nullptr;        // owned: the item's fade
    THintWindow* HintWnd = nullptr;  // owned
};

class TacTitleItems : public TCollection {
public:
    explicit TacTitleItems(TsTitleBar* AOwner);
    TacTitleBarItem* Add() { return static_cast<TacTitleBarItem*>(TCollection::Add()); }
    // While a caption element of the form is pressed its fades go first.
    TacTitleBarItem* Insert(int Index);
    TacTitleBarItem* Items(int Index) const
    {
        return Index >= 0 && Index < Count() ? static_cast<TacTitleBarItem*>(GetItem(Index)) : nullptr;
    }
    TsTitleBar* FOwner;
};

class TsTitleBar : public TComponent {
public:
    // AOwner must be a form (EAbort otherwise).
    explicit TsTitleBar(TComponent* AOwner);
    ~TsTitleBar() override;
    // The form's provider takes it when it has none.
    void AfterConstruction() override;

    TacTitleItems* GetItems() const { return FItems; }
    // Places the visible items in FBarRect by their alignment.
    void CalcSizes();
    // Asks the form to repaint its caption.
    void Invalidate();
    void Loaded() override;
    void SetImages(TCustomImageList* Value);
    void ImagesChanged();
    void SetShowCaption(bool Value);
    // Copies the items into the owned collection.
    void SetItems(TacTitleItems* Value);
    // Every item scaled from the last scale to NewValue (0 or less: ignored).
    void UpdateScale(Integer NewValue);
    // The component as a form stream holds it: its published properties
    // (the image list by its name) and the items. Reading runs Loaded at the
    // end; components named in the stream are looked up among the form's.
    // A bad stream raises EReadError and leaves the bar as it was.
    void WriteComponent(TStream* Stream);
    void ReadComponent(TStream* Stream);
    Integer OldScaleValue = 100;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

public:

    TCustomForm* Form = nullptr;
    Integer ItemsMargin = 3;
    Integer ItemsSpacing = 0;
    Integer RightSpacing = 0;
    bool ShowCaption = false;
    TCustomImageList* Images = nullptr;

    // Set by the provider's layout.
    Integer FFullRight = 0;
    Integer FBarVCenter = 0;
    TRect FBarRect;
    // Sums of the item widths by alignment (CalcSizes).
    Integer FLeftWidth = 0;
    Integer FRightWidth = 0;
    Integer FCenterWidth = 0;
    Integer FCenterWidthS = 0;
    bool FUpdating = false;
    TBitmap* FDefaultMenuBtn = nullptr;   // owned: three frames, normal, hot, pressed
    TChangeLink* FImageChangeLink = nullptr;   // owned

private:
    TacTitleItems* FItems = nullptr;      // owned
};

// The hover fade of an item: the item painted by its provider into a
// click-through layered window over it. The first tick shows the end frame.
class TacItemAnimation : public TacFadeTimer {
public:
    explicit TacItemAnimation(TComponent* AOwner) : TacFadeTimer(AOwner) { CurrentState = -1; }
    ~TacItemAnimation() override;
    void MakeImg() override;
    // ExtForm's window, or the form's.
    HWND OwnerWindow() const override;
    const TRect* ElementRect() const override;

    TacGlowForm* OldForm = nullptr;   // owned: the window a press replaced
    // The item's own names for the fade's direction and picture.
    bool& ToShow = Up;
    TBitmap*& NewBmp = ABmp;
    TacTitleBarItem* Item = nullptr;
    TacGlowForm* ExtForm = nullptr;

protected:
    Byte FadeOutStart() override { return 255; }
    bool RunsAfterStart(Integer NewState) const override { return NewState != 0 || MaxIterations > 1; }
    void FadedIn() override { FreeAndNil(OldForm); }
    void FreeFrames() override;
    // A picture of another size stays centred over the item.
    TPoint FramePlace(const TRect& Bounds) const override;
};
void StartTitleItemAnimation(TacTitleBarItem* Item, Integer Iterations, bool ToShow, TacGlowForm* ExtForm);

// The provider's attached title bar, null for none.
TsTitleBar* TitleBarOf(const TsSkinProvider* Provider);
// The item of a hit code 2000 + i, null when there is none (any more).
TacTitleBarItem* TitleBarItemOfHitCode(const TsSkinProvider* Provider, int HitCode);
// The library's two small margins and the arrow size at the current scale.
int TitleBarMargin4();
int TitleBarMargin5();
int TitleBarArrowSize();
// Every non-fuchsia pixel: alpha := 255 - alpha, colours premultiplied.
void PrepareMenuButtonBitmap(TBitmap* Bmp);
// The default menu-button image, nine-part: corners copied without their
// fuchsia pixels, edges and centre stretched.
void DrawMenuButtonImage(TBitmap* Dst, TBitmap* Src, const TRect& DstRect, const TRect& Margins,
                         const TRect& SrcRect);
void ShowTitleItemHint(TacTitleBarItem* Item);
void HideTitleItemHint(TacTitleBarItem* Item);
