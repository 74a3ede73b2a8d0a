// What the library needs to skin controls it does not own: image-list
// queries that answer for every list kind, the one glyph painter of skinned
// menus, tool bars and buttons, the skinned image of a tool button, and the
// form classes that are never skinned as forms.
#pragma once

#include <cstdint>
#include "ImgList.h"

class TsSkinManager;
class TStringList;
class TToolBar;
class TToolButton;

struct TacGlyphDrawData {
    int Blend = 0;                  // percent for the glyph; 0 draws it as it is
    intptr_t CallerValue = 0;       // the caller's (its section or manager); not read
    int ImageCount = 1;             // state images side by side in one glyph
    int ImageIndex = -1;
    int State = 0;                  // 0 normal, 1 hot, 2 pressed
    Byte StateShift = 0;            // added to State when an image list draws
    bool Grayed = false;            // without colour (or in FontColor for glyph fonts)
    bool Enabled = true;
    bool Reflected = false;         // a fading reflection below image-list glyphs
    TBitmap* Glyph = nullptr;       // used when no image list is given
    TBitmap* Target = nullptr;      // 32-bit bitmap to draw into, or null
    TRect Rect;                     // for glyph bitmaps one state image wide
    TCanvas* Canvas = nullptr;      // the target when Target is null
    TColor FontColor = clNone;
    TCustomImageList* ImageList = nullptr;
    TsSkinManager* SkinManager = nullptr; // not read
    Byte Flags = 0;                 // bit 0: disabled blends at least 50 %; bit 1: disabled is grey
};

constexpr Byte gdfBlendDisabled = 1;
constexpr Byte gdfGrayDisabled = 2;

// 0 for null; the list's own count otherwise.
int GetImageListCount(TCustomImageList* List);
// 0 for null; a char list's image Index follows the item's scaling factor.
int GetImageWidth(TCustomImageList* List, int Index = -1);
int GetImageHeight(TCustomImageList* List, int Index = -1);

// Paints one glyph: from the image list when ImageIndex is one of its
// images, else from Glyph; into Target, or onto Canvas.
void PaintGlyph(TacGlyphDrawData& Data);

// The custom-draw item State of a tool button as its skinned image in Bmp,
// which holds the button alone: the glyph's place is worked out from the
// button's size, and X and Y are not read.
void DrawToolButtonGlyph(TToolBar* ToolBar, TToolButton* Button, UINT State, TBitmap* Bmp, int X, int Y);

// Form classes (other vendors' popup windows and the application's own
// window) that never get a provider; sorted, compared exactly.
extern TStringList* ExcludedFormClasses;
bool IsExcludedFormClass(const String& ClassName);
