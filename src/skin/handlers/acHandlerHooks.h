// What the button-like handlers use of the skinned components, which lie
// above the handlers: the state cross-fade and the glyph painter. The
// components put their routines here when they start; until then a state
// change repaints at once and a glyph is copied as it is.
#pragma once

#include "acProviderServices.h"
#include "sCommonData.h"

class TCustomImageList;

using TAnimateStateChangeProc = void (*)(TsCommonData* SkinData, Integer NewState, bool AllowAnimation, bool Fast,
                                         bool ShowGlow);
extern TAnimateStateChangeProc AnimateStateChangeProc;
// Cross-fades to the new state's image (or repaints at once).
void HandlerAnimateStateChange(TsCommonData* SkinData, Integer NewState, bool AllowAnimation, bool Fast,
                               bool ShowGlow);

// One glyph of a button: one state image of Glyph (ImageCount side by side)
// or image ImageIndex of ImageList, into Target at Rect.
struct TacButtonGlyph {
    TBitmap* Glyph = nullptr;
    TCustomImageList* ImageList = nullptr;
    int ImageIndex = 0;
    int ImageCount = 1;
    TRect Rect;
    TBitmap* Target = nullptr;
    TCanvas* Canvas = nullptr;
    bool Enabled = true;
    Byte StateShift = 0;
    int State = 0;
    bool Grayed = false;
    TColor FontColor = clNone;
    // The canvas font colour a glyph font (char image list) draws in.
    TColor CharFontColor = clNone;
};
using TPaintButtonGlyphProc = void (*)(const TacButtonGlyph& Data);
extern TPaintButtonGlyphProc PaintButtonGlyphProc;
void PaintButtonGlyph(const TacButtonGlyph& Data);
// The images of any kind of list; the list's own count without the components.
using TImageListCountProc = int (*)(TCustomImageList* List);
extern TImageListCountProc ImageListCountProc;
int ImageListCount(TCustomImageList* List);

// What the popup-menu window handler uses of the skinned menus, which lie
// above the handlers: the components fill it when they start. Without it
// no menu counts as measured, and the handler leaves popups to the system.
struct TacMenuWndServices {
    // Whether the skinned menus keep a record of the popup shown in Wnd;
    // Bmp: the record's prepared picture, or null.
    bool (*MenuRecord)(TsSkinManager* Manager, HWND Wnd, TBitmap*& Bmp) = nullptr;
    // Drops the records of the open popups.
    void (*ResetMenuInfoCache)() = nullptr;
    // The skinned menus measured an item since the last popup closed.
    bool* SkinnedMenuMeasured = nullptr;
};
extern TacMenuWndServices MenuWndServices;

// The dialog skinning's look at a window an MDI client has just made
// (the components fill it when they start; null: nothing is examined).
using TAttachWindowProviderProc = void (*)(HWND Wnd);
extern TAttachWindowProviderProc AttachWindowProviderProc;
// The MDI form support's repaint of the maximised child's icon and buttons
// on the form's menu line (null until that support exists).
using TUpdateMDIIconItemProc = void (*)(TObject* MDIForm);
extern TUpdateMDIIconItemProc UpdateMDIIconItemProc;

// Redraw of a window switched off for a message passed on, and on again on
// every way out.
class TRedrawLock {
public:
    explicit TRedrawLock(HWND Wnd);
    ~TRedrawLock();
    TRedrawLock(const TRedrawLock&) = delete;
    TRedrawLock& operator=(const TRedrawLock&) = delete;

private:
    HWND wnd_;
};

// Shared by the handlers of this family.
namespace handler_util {
// The window geometry fields of the handler refreshed.
void RefreshGeometry(TacMainWnd* Handler);
bool IsVisible(TacMainWnd* Handler);
// The cache made 32-bit and the handler's window size.
void SizeCache(TacMainWnd* Handler);
// The cache mixed with the parent background by DisabledBlend.
void BlendDisabled(TBitmap* Cache, const TCacheInfo& CI, const TPoint& Pos);
// The window's caption as the window holds it now.
String WindowText(HWND Wnd);
// The owner control is being destroyed.
bool Destroying(TControl* Control);
// The manager's hover is allowed for this window.
bool HoverAllowed(TacMainWnd* Handler);
bool CursorInWindow(HWND Wnd);
// The application reads right to left: the process lays windows out mirrored.
bool RightToLeftApplication();
// The commands every painting kind answers alike: "handled" (1), the
// application, and its cache (Build, then PassOn when PassBuildOn). True
// when the command was one of them; the kind's own switch has the rest.
bool AnswerCommonCommand(TMessage& Message, const std::function<void()>& Build,
                         const std::function<void()>& PassOn, bool PassBuildOn = false);
// The hover commands of the button-like kinds (SKC_MOUSE_IN, SKC_MOUSE_OUT):
// a fade to the hot state when the manager's active control is the window
// and the cursor is on it, and back on leaving, unless KeepWhileOver (when
// given) is still under the mouse. True when the command is done; false
// passes it on.
bool HandleHoverCommand(TacMainWnd* Handler, int Command, TControl* KeepWhileOver, bool GlowOnLeave);
// The DC's origin moved to the client area of Wnd (Edge pixels in from the
// window's corner) and its clip cut to the client, for printing what the
// control paints in its client; the caller saves and restores the DC.
void EnterClientArea(HDC DC, HWND Wnd, int Edge);
// A column header's sort arrow into Bmp, its left at X and centred across
// Height: the skin's scroll-button glyph (up or down) in State, or a small
// solid arrow in ArrowColour when the skin has no glyph.
void PaintSortGlyph(TBitmap* Bmp, TsSkinManager* Manager, bool Descending, int State, int X, int Height,
                    TColor ArrowColour);
// Text flags as the application's BiDiMode wants them: left and right
// swapped for right-to-left alignment, DT_RTLREADING for right-to-left
// reading. The stand-in's controls have no BiDiMode of their own.
UINT DrawTextBiDiModeFlags(UINT Flags);
} // namespace handler_util
