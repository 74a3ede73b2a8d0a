// Skinned menus: the application's main and popup menus become owner-drawn
// and their items are measured and painted from the current skin. Items
// are hooked by giving them our draw and measure handlers; the menu windows
// themselves are left to the popup-menu window handler and the manager's
// application hook, which call back in here. Each open popup keeps one
// prepared background (skin background, icon strip, frame, extra line) in
// MenuInfoCache; items paint over copies of it.
#pragma once

#include <memory>
#include <vector>
#include "Menus.h"
#include "StdCtrls.h"
#include "acntTypes.h"
#include "sConst.h"

class TsSkinManager;
class TCustomFrame;

enum TsMenuItemType { smCaption, smDivider, smNormal, smTopLine };

using TsMenuManagerDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect,
                                                      TOwnerDrawState State, TsMenuItemType ItemType)>;

// What an application may change of a popup item before it is measured or drawn.
struct TacMenuItemData {
    TFont* Font = nullptr;
};

// One open popup menu.
struct TacMenuInfo {
    TMenuItem* FirstItem = nullptr;   // first item of the popup's parent; the key
    TOwned<TBitmap> Bmp;              // prepared background of the whole popup window
    HWND Wnd = nullptr;
    bool HaveExtraLine = false;
    bool ItemsIterated = false;
};
using PacMenuInfo = TacMenuInfo*;

// A menu item with its rectangle (the provider's hot menu-bar item).
struct TMenuItemData {
    TMenuItem* Item = nullptr;
    TRect R;
};

// Owned by the skin manager it serves (one per manager, see SkinableMenusOf).
class TsSkinableMenus : public TComponent {
public:
    explicit TsSkinableMenus(TComponent* AOwner);
    ~TsSkinableMenus() override;

    TsSkinManager* Manager() const;
    // A freed item's popup background leaves the cache with it.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Keys a cached popup background to the first item of its popup.
    void SetCacheKey(PacMenuInfo Info, TMenuItem* FirstItem);
    void SetActive(bool Value);
    bool GetActive() const { return FActive; }
    // Active as the manager's skin is.
    void UpdateMenus();

    // --- Hooking ------------------------------------------------------------
    void InitItems(bool A);
    void InitMenuLine(TMainMenu* Menu, bool A);
    void HookItem(TMenuItem* MenuItem, bool AActive);
    void HookPopupMenu(TPopupMenu* Menu, bool Active);
    void InitItem(TMenuItem* Item, bool A);
    bool IsTopLine(TMenuItem* Item) const;
    bool IsPopupItem(TMenuItem* Item) const;
    bool LastItem(TMenuItem*) const { return false; }

    // --- Metrics ------------------------------------------------------------
    bool NoBorder() const;
    int RealBorderWidth() const;
    int GetSkinBorderWidth();
    int ExtraWidth(PacMenuInfo mip) const;
    int PopupHeight(TCanvas* Canvas, TMenuItem* Item);
    int PopupWidth(TCanvas* Canvas, TMenuItem* Item);
    int ItemHeight(TCanvas* Canvas, TMenuItem* Item);
    TPoint GetItemGlyphSize(TMenuItem* Item) const;
    void InitItemFont(TCanvas* Canvas, TMenuItem* Item, bool UseCaptionFont, bool Bold) const;

    // --- Handlers -----------------------------------------------------------
    void sMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
    void sMeasureLineItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
    void sAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);
    void sAdvancedDrawLineItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);
    // Whether a handler is one of ours.
    static bool IsSkinnedDrawHandler(const TAdvancedMenuDrawItemEvent& Handler);
    static bool IsSkinnedMeasureHandler(const TMenuMeasureItemEvent& Handler);

    // --- Background ---------------------------------------------------------
    PacMenuInfo GetMenuInfo(TMenuItem* Item, int aWidth, int aHeight, TCanvas* aCanvas, HWND aWnd = nullptr);
    void PrepareMenuBG(PacMenuInfo mi, TMenuItem* Item, int Width, int Height, HWND Wnd);
    void DrawWndBorder(HWND Wnd, TBitmap* MenuBmp);
    // The MDI main form's active child is maximised and shows its system
    // menu with an icon (which then sits at the start of the menu line).
    bool HasMaximizedMDIChildIcon() const;

    // --- Properties ---------------------------------------------------------
    int GetMargin() const { return FMargin; }
    void SetMargin(int Value) { FMargin = Value; }
    int GetSpacing() const { return FSpacing; }
    void SetSpacing(int Value) { FSpacing = Value; }
    int GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value) { FBevelWidth = Value; }
    int GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { FBorderWidth = Value; }
    int GetSkinBorderWidthValue() const { return FSkinBorderWidth; }
    void SetSkinBorderWidth(int Value) { FSkinBorderWidth = Value; }
    TFont* GetCaptionFont() const;
    void SetCaptionFont(TFont* Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }

    TsMenuManagerDrawItemEvent OnDrawItem;
    TsMenuItemType it = smNormal;
    bool Pressed = false;
    bool BorderDrawing = false;
    TRects ArOR;                      // transparent corners of the popup frame
    TObject* MenuProvider = nullptr;  // the provider painting its menu bar now

private:
    void FetchExtraLineData(PacMenuInfo mi, TMenuItem* FirstItem);
    void DrawDivider(TCanvas* Canvas, TRect ARect, PacMenuInfo mi, TBitmap* Bmp, TMenuItem* Item);
    void DrawCaptionItem(TCanvas* Canvas, TRect ARect, PacMenuInfo mi, TBitmap* Bmp, TMenuItem* Item);
    void DrawWindowPieces(TMenuItem* Item, HWND Wnd, TBitmap* Bmp, const TRect& ARect, int ExtraW, bool First,
                          bool Last);

    int FMargin = 2;
    int FSpacing = 8;
    int FBevelWidth = 0;
    int FBorderWidth = 3;
    int FSkinBorderWidth = -1;
    bool FActive = false;
    TOwned<TFont> FCaptionFont;
    TAlignment FAlignment = taLeftJustify;
    // Where the DC of the item being drawn starts in its popup window.
    TPoint FItemOrigin;
};

// The manager's skinned menus, made on first use; null for a null manager.
TsSkinableMenus* SkinableMenusOf(TsSkinManager* Manager);

// The frame that owns the item's menu, or null.
TCustomFrame* OwningFrame(TMenuItem* Item);

// An item whose caption begins and ends with "-" (but is not "-" alone).
bool IsCaptionItem(TMenuItem* Item);
// Any item of the parent from index 1 up to Item's own starts a column.
bool IsInLaterColumn(TMenuItem* Item);

// Records of the open popups: one owned object each, so that a pointer
// handed out stays valid while later popups are added.
extern std::vector<std::unique_ptr<TacMenuInfo>> MenuInfoCache;
void ClearMenuInfoCache();
void ResetMenuInfoCache();
// Whether Info is still one of the cached records.
bool IsCachedMenuInfo(const TacMenuInfo* Info);
// The cached record of the popup whose first item is Item, or null.
PacMenuInfo FindCachedMenuInfo(TMenuItem* FirstItem);

extern TFont* SharedMenuFont;
extern String ExtraLineSection;
extern String ExtraLineCaption;
extern TBitmap* ExtraLineGlyph;
extern bool SkinnedMenuMeasured;
extern int GlyphColumnWidth;
extern int IcoLineWidth;
extern int DefaultMenuGlyphSize;
extern bool ReplaceMenuHandlers;
// Called by the manager's application hook for the posted border messages.
constexpr UINT MenuBorderItemMessage = 0xBCB3;
constexpr UINT MenuBorderWndMessage = 0xBCB4;
// The hook's side of MenuBorderItemMessage: acts only on an item whose
// popup is still among the cached records.
bool HandleMenuBorderMessage(UINT Msg, LPARAM LParam);
