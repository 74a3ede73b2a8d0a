// Virtual trees, reached only through published properties and events by
// name: their colours follow the skin, and their header is drawn by the
// handler through the tree's own header-draw events, which the handler
// fills while they are empty and empties again only while they still hold
// its own methods.
#pragma once

#include "TacEditWnd.h"
#include "TypInfo.h"

enum TDropMarkMode { dmmNone, dmmLeft, dmmRight };

// What the tree asks of a header item's painting.
struct THeaderPaintInfo {
    TCanvas* TargetCanvas = nullptr;
    TCollectionItem* Column = nullptr;   // null: the area beside the columns
    TRect PaintRectangle;
    TRect TextRectangle;
    bool IsHoverIndex = false;
    bool IsDownIndex = false;
    bool IsEnabled = true;
    bool ShowHeaderGlyph = false;
    bool ShowSortGlyph = false;
    bool ShowRightBorder = true;
    TDropMarkMode DropMark = dmmNone;
    TPoint GlyphPos;
    TPoint SortGlyphPos;
};

enum THeaderPaintElement { hpeBackground, hpeDropMark, hpeHeaderGlyph, hpeSortGlyph, hpeText };
using THeaderPaintElements = Set<THeaderPaintElement, 5>;

// The tree's events "OnAdvancedHeaderDraw" and "OnHeaderDrawQueryElements".
using TVTAdvancedHeaderPaintEvent =
    std::function<void(TObject* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements)>;
using TVTHeaderPaintQueryElementsEvent =
    std::function<void(TObject* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements)>;

class TacVirtualTreeViewWnd : public TacEditWnd {
public:
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    void AdvancedHeaderDraw(TObject* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements);
    void HeaderDrawQueryElements(TObject* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements);
    // The event of that name holds one of this handler's own methods.
    bool HoldsOwnMethod(const String& EventName);

    TColor HotColor = clNone;
    TColor FileTextColor = clNone;
    TColor FolderTextColor = clNone;
    TColor SelectionTextColor = clNone;
    TColor CompressedTextColor = clNone;
    TColor FocusedSelectionColor = clNone;
    TColor UnfocusedSelectionColor = clNone;
    TColor FocusedSelectionBorderColor = clNone;
    TColor UnfocusedSelectionBorderColor = clNone;
    TColor HeaderColor = clNone;
    TColor HeaderFontColor = clNone;
    bool OwnerDraw = false;
    const TPropInfo* PropInfo = nullptr;

private:
    TControl* Tree() const { return SkinData ? SkinData->FOwnerControl : nullptr; }
};

TacMainWnd* MakeVirtualTreeHandler();
