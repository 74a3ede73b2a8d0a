// A tab control is one cached picture: the parent's background behind the
// tab rows, the inactive tabs row by row, then the page frame over their
// lower edge. The active tab is drawn last, straight onto the screen, over
// the frame. Pages take the tab control's picture as their background.
//
// The tab control's section is chosen again at every paint (its position
// may have changed), without touching the section the program gave it.
#include "acTabHandlers.h"
#include <algorithm>
#include <optional>
#include <commctrl.h>
#include "GdiHandles.h"
#include "sCommonData.h"
#include "sConst.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sStyleSimply.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"

using namespace handler_util;

namespace {

constexpr UINT RedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;   // 0x585
// Used for the tab scroller after the tab control has painted, as that copy may have covered it.
constexpr UINT RedrawNowWithFrame = RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME;
constexpr int TabTextBufferSize = 4096;

// Unlike a bare skin test, this is also false once the handler has been marked Destroyed, so
// callers can use it again after passing a message on.
bool Active(TacMainWnd* Handler)
{
    TsSkinManager* manager = Handler->SkinData ? Handler->SkinData->GetSkinManager() : nullptr;
    return !Handler->Destroyed && manager && manager->GetActive() && Handler->SkinData->Skinned();
}

// The handler's own manager wins. The fallback dereferences SkinData, so callers must know that it
// exists; the result may still be null.
TsSkinManager* ManagerOf(TacMainWnd* Handler)
{
    return Handler->SkinManager ? Handler->SkinManager : Handler->SkinData->GetSkinManager();
}

DWORD StyleOf(HWND Wnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(Wnd, GWL_STYLE));
}

// TCS_BOTTOM and TCS_RIGHT are the same bit, 2, so TCS_VERTICAL has to be tested first to tell
// them apart: 2 alone means bottom, 2 with TCS_VERTICAL means right.
TTabPosition PositionOfStyle(DWORD Style)
{
    if (!(Style & TCS_VERTICAL))
        return (Style & TCS_BOTTOM) ? tpBottom : tpTop;
    return (Style & TCS_RIGHT) ? tpRight : tpLeft;
}

TacSide SideOf(TTabPosition Position)
{
    switch (Position) {
    case tpBottom: return asBottom;
    case tpLeft: return asLeft;
    case tpRight: return asRight;
    default: return asTop;
    }
}

// Skin commands carry their manager in LParam. One meant for another manager must not change this
// handler's skin data, though it is still passed on to the children.
bool IsOwnManager(const TMessage& Message, TacMainWnd* Handler)
{
    return Message.LParam == reinterpret_cast<LPARAM>(Handler->SkinManager);
}

// A canvas's font put back as it was on every way out.
class TCanvasFontBack {
public:
    explicit TCanvasFontBack(TCanvas* Canvas) : canvas_(Canvas), saved_(New<TFont>())
    {
        saved_->Assign(Canvas->GetFont());
    }
    ~TCanvasFontBack() { canvas_->GetFont()->Assign(saved_.get()); }
    // A copy would put the font back a second time, so copying is ruled out. The canvas has to
    // outlive this object.
    TCanvasFontBack(const TCanvasFontBack&) = delete;
    TCanvasFontBack& operator=(const TCanvasFontBack&) = delete;

private:
    TCanvas* canvas_;
    TOwned<TFont> saved_;
};

// Colour, style and name are what count; a difference in size alone leaves the fonts equal here.
bool SameFont(TFont* A, TFont* B)
{
    return A->GetColor() == B->GetColor() && A->GetStyle() == B->GetStyle() && A->GetName() == B->GetName();
}

// Gives clNone for an index outside the skin, such as the -1 of a skin without tab sections;
// states outside 0 to 2 are drawn to the nearest end.
TColor SectionFontColor(TsSkinManager* Manager, int SkinIndex, int State)
{
    if (!Manager->IsValidSkinIndex(SkinIndex))
        return clNone;
    return Manager->gd[static_cast<size_t>(SkinIndex)].Props[std::clamp(State, 0, 2)].FontColor.Color;
}

// The list's image at (X, Y) of the bitmap: the program's own list through
// the glyph painter (alpha lists), a bare window's list directly. Discolour:
// the colour an alpha list's image takes, clNone for its own.
void DrawTabImage(TCustomImageList* Images, HIMAGELIST List, int Index, TBitmap* Bmp, int X, int Y, int W, int H,
                  int State, UINT Style, TColor Discolour)
{
    // Without a glyph painter the list draws itself and State, Style and Discolour have no effect.
    // A bare window's list uses Style alone.
    if (Images && PaintButtonGlyphProc) {
        TacButtonGlyph glyph;
        // Only the library's alpha lists take the colour.
        glyph.Grayed = Discolour != clNone && Images->InheritsFrom(L"TsAlphaImageList");
        glyph.FontColor = Discolour;
        glyph.ImageList = Images;
        glyph.ImageIndex = Index;
        glyph.Rect = TRect(X, Y, X + W, Y + H);
        glyph.Target = Bmp;
        // A 32-bit class-library list draws only through a canvas.
        glyph.Canvas = Bmp->GetCanvas();
        glyph.State = State;
        PaintButtonGlyph(glyph);
    } else if (Images)
        Images->Draw(Bmp->GetCanvas(), X, Y, Index);
    else
        ImageList_Draw(List, Index, Bmp->GetCanvas()->GetHandle(), X, Y, Style);
}

} // namespace

LOGFONTW VerticalTabFont(const LOGFONTW& Font, bool LeftSide)
{
    LOGFONTW font = Font;
    font.lfEscapement = font.lfOrientation = LeftSide ? 2700 : 900;
    font.lfWeight = FW_NORMAL;
    // MS Sans Serif is a raster font, which GDI cannot turn, so a TrueType face takes its place.
    // The comparison ignores case.
    if (_wcsicmp(font.lfFaceName, L"MS Sans Serif") == 0)
        wcscpy_s(font.lfFaceName, L"Arial");
    return font;
}

// ---------------------------------------------------------------------------
// TacTabControlWnd

TacTabControlWnd::~TacTabControlWnd()
{
    // The pointer is cleared before the scroller is unhooked, so nothing that runs meanwhile can
    // reach the departing handler through BtnSW.
    if (BtnSW) {
        TacMainWnd* scroller = BtnSW;
        BtnSW = nullptr;
        UnhookWndHandler(scroller->CtrlHandle, true, false, scroller);
    }
}

void TacTabControlWnd::AfterCreation()
{
    if (SkinData->FSkinSection.empty())
        SkinData->FSkinSection = L"PAGECONTROL";
    TacMainWnd::AfterCreation();
}

int TacTabControlWnd::TabCount()
{
    return static_cast<int>(SendMessageW(CtrlHandle, TCM_GETITEMCOUNT, 0, 0));
}

int TacTabControlWnd::ActiveTabIndex()
{
    return static_cast<int>(SendMessageW(CtrlHandle, TCM_GETCURSEL, 0, 0));
}

// If the control does not answer, the zeroed rectangle comes back; SkinTabRect and TabRow both
// allow for a tab without a size.
TRect TacTabControlWnd::TabRect(int Index)
{
    RECT r{};
    SendMessageW(CtrlHandle, TCM_GETITEMRECT, Index, reinterpret_cast<LPARAM>(&r));
    return r;
}

TTabPosition TacTabControlWnd::TabPosition()
{
    return PositionOfStyle(StyleOf(CtrlHandle));
}

TTabStyle TacTabControlWnd::Style()
{
    const DWORD style = StyleOf(CtrlHandle);
    // Flat buttons are normally styled with both bits, so the flat one must be tested first, or
    // they would pass for plain buttons.
    if (style & TCS_FLATBUTTONS)
        return tsFlatButtons;
    return (style & TCS_BUTTONS) ? tsButtons : tsTabs;
}

// The control turns its whole window rectangle into the display area, and the top is then lowered
// by 2. WndSize must be current, which RefreshGeometry sees to at the start of a paint.
TRect TacTabControlWnd::ClientRect()
{
    RECT r{0, 0, WndSize.cx, WndSize.cy};
    SendMessageW(CtrlHandle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    r.top += 2;
    return r;
}

namespace {

// The window cut in two where the strip meets the page: 4 pixels above the
// client on top, 2 below it at the bottom, 1 beside it on either side. The
// tabs keep the part on the strip's side, the page the rest.
TRect SplitAtStrip(TRect Whole, const TRect& Client, TTabPosition Position, bool TabsPart)
{
    // The conditional picks the one edge to move, and both parts get the same value, so they meet
    // without gap or overlap. In a window 100 high with the client's top at 26 the tabs get 0 to
    // 22 and the page 22 to 100.
    switch (Position) {
    case tpTop: (TabsPart ? Whole.bottom : Whole.top) = Client.top - 4; break;
    case tpBottom: (TabsPart ? Whole.top : Whole.bottom) = Client.bottom + 2; break;
    case tpLeft: (TabsPart ? Whole.right : Whole.left) = Client.left - 1; break;
    case tpRight: (TabsPart ? Whole.left : Whole.right) = Client.right + 1; break;
    }
    return Whole;
}

} // namespace

// Without tabs there is no strip to cut off: this and PageRect both give the whole window.
TRect TacTabControlWnd::TabsRect()
{
    const TRect whole(0, 0, WndSize.cx, WndSize.cy);
    return TabCount() <= 0 ? whole : SplitAtStrip(whole, ClientRect(), TabPosition(), true);
}

TRect TacTabControlWnd::PageRect()
{
    const TRect whole(0, 0, WndSize.cx, WndSize.cy);
    return TabCount() <= 0 ? whole : SplitAtStrip(whole, ClientRect(), TabPosition(), false);
}

// Rows are numbered from the outer edge towards the page, starting at 1, and DrawSkinTabs relies
// on that order. Half a tab is added so that small offsets round away: with tabs 20 high on top,
// bottoms at 22 and 42 give rows 1 and 2. At the bottom or right the count is turned round.
int TacTabControlWnd::TabRow(int TabIndex)
{
    const int rows = static_cast<int>(SendMessageW(CtrlHandle, TCM_GETROWCOUNT, 0, 0));
    if (rows < 2)
        return 1;
    const TRect r = TabRect(TabIndex);
    const int w = r.Width(), h = r.Height();
    const TTabPosition position = TabPosition();
    // A tab without a size has no row to divide out.
    if (((position == tpTop || position == tpBottom) && h <= 0) ||
        ((position == tpLeft || position == tpRight) && w <= 0))
        return 1;
    const TRect t = TabsRect();
    switch (position) {
    case tpTop: return (h / 2 + r.bottom) / h;
    case tpLeft: return (w / 2 + r.right) / w;
    case tpRight: return rows - (r.right + w / 2 - t.left) / w + 1;
    default: return rows - (r.bottom + h / 2 - t.top) / h + 1;
    }
}

// The rectangle a tab is painted in, larger than the one the control reports so that it reaches
// under or over the page frame. On top, a tab of (2,2)-(62,22) becomes (0,0)-(64,24) when active
// and (2,2)-(61,26) when not. Button styles keep the control's rectangle, and an index out of
// range gives an empty one.
TRect TacTabControlWnd::SkinTabRect(int Index, bool Active)
{
    if (Index < 0 || Index >= TabCount())
        return TRect();
    TRect r = TabRect(Index);
    if (Style() != tsTabs || r.Width() == 0)
        return r;
    if (Active)
        r.bottom -= 1;
    else {
        r.bottom += 3;
        r.right -= 1;
    }
    const int a = Active ? 1 : 0;
    const TTabPosition position = TabPosition();
    switch (position) {
    case tpTop:
        InflateRect(&r, 2 * a, 2 * a);
        r.bottom += 1;
        break;
    case tpBottom:
        InflateRect(&r, 2 * a, a);
        r.top -= 2;
        r.bottom += Active ? 1 : -3;
        break;
    case tpLeft:
        InflateRect(&r, 0, 1);
        r.right += 2;
        if (Active)
            InflateRect(&r, 1, 1);
        else {
            r.bottom -= 4;
            r.right += 2;
        }
        break;
    case tpRight:
        InflateRect(&r, 1, 0);
        OffsetRect(&r, -1, -1);
        if (Active) {
            InflateRect(&r, 1, 1);
            r.bottom += 3;
        } else
            r.bottom -= 2;
        break;
    }
    // Moving by c and then widening by c on both sides leaves the near edge where it was and
    // pushes the far one out by 2c, so each tab reaches over the next. With c at 3, a tab from 2
    // to 61 ends at 67.
    const int c = ManagerOf(this) ? ManagerOf(this)->CommonSkinData.TabsCovering : 0;
    if (c > 0) {
        if (position == tpTop || position == tpBottom) {
            OffsetRect(&r, c, 0);
            InflateRect(&r, c, 0);
        } else {
            OffsetRect(&r, 0, c);
            InflateRect(&r, 0, c);
        }
    }
    return r;
}

String TacTabControlWnd::TabText(int Index, int* ImageIndex)
{
    std::vector<wchar_t> buffer(TabTextBufferSize, L'\0');
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_STATE;
    item.pszText = buffer.data();
    item.cchTextMax = TabTextBufferSize;
    item.iImage = -1;
    // On failure the image index is set back, so the caller sees a tab without an image whatever
    // the control left in the structure.
    if (!SendMessageW(CtrlHandle, TCM_GETITEMW, Index, reinterpret_cast<LPARAM>(&item)))
        item.iImage = -1;
    if (ImageIndex)
        *ImageIndex = item.iImage;
    // The control may answer with its own buffer.
    const wchar_t* text = item.pszText ? item.pszText : buffer.data();
    // The length is bounded, so text without a terminator is not read past the buffer size; longer
    // text is cut to 4095 characters.
    return String(text, wcsnlen(text, TabTextBufferSize - 1));
}

// Chooses the section for one paint and leaves FSkinSection alone. Only the default name gets a
// suffix for the side the tabs are on; a section set by the program is used as it stands. Without
// tabs the control counts as transparent.
String TacTabControlWnd::PaintSection()
{
    if (TabCount() <= 0)
        return L"TRANSPARENT";
    const String own = SkinData->FSkinSection;
    if (own != L"PAGECONTROL")
        return own;
    return own + TabPosSuffixes[TabPosition()];
}

// Tracks the scroller, an up-down child that the tab control creates when its tabs do not fit.
// Each call drops the old handler and hooks whatever window is there now, so a replaced or
// vanished scroller leaves no stale handler behind. It does nothing while the control is not
// skinned.
void TacTabControlWnd::CheckUpDown()
{
    if (!Active(this))
        return;
    const HWND upDown = FindWindowExW(CtrlHandle, nullptr, UPDOWN_CLASSW, nullptr);
    if (BtnSW) {
        TacMainWnd* old = BtnSW;
        BtnSW = nullptr;
        UnhookWndHandler(old->CtrlHandle, true, false, old);
    }
    if (!upDown)
        return;
    auto* scroller = new TacSpinWnd();
    TacSkinParams params;
    params.SkinSection = L"UPDOWNBTN";
    scroller->Create(upDown, true, params, SkinManager, nullptr);
    // Stored only after Create has returned, so messages during creation do not find a half-made
    // scroller here.
    BtnSW = scroller;
}

void TacTabControlWnd::acWndProc(TMessage& Message)
{
    if (!SkinData || Destroyed) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    TControl* owner = SkinData->FOwnerControl;
    // Skin commands are looked at even when this is false, because loading a skin has to reach a
    // control that has none yet. The window messages further down need it to be true.
    const bool skinned = Active(this);
    if (Message.Msg == SkinCommandMessage) {
        switch (Message.WParamHi()) {
        case SKC_SKIN_LOADED:
            if (IsOwnManager(Message, this))
                HandleSkinMessage(Message, SkinData, CtrlHandle);
            // Child controls without a window get one now, so that the broadcast that follows has
            // windows to reach.
            if (auto* parent = dynamic_cast<TWinControl*>(owner))
                for (int i = 0; i < parent->ControlCount(); ++i)
                    if (auto* child = dynamic_cast<TWinControl*>(parent->Controls(i)))
                        if (!child->HandleAllocated())
                            child->HandleNeeded();
            BroadcastSkinMessage(owner, CtrlHandle, Message);
            return;
        case SKC_SKIN_REMOVED:
            if (IsOwnManager(Message, this)) {
                HandleSkinMessage(Message, SkinData, CtrlHandle);
                CheckUpDown();
                BroadcastSkinMessage(owner, CtrlHandle, Message);
                InvalidateRect(CtrlHandle, nullptr, TRUE);
                RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAll);
            } else
                BroadcastSkinMessage(owner, CtrlHandle, Message);
            return;
        case SKC_REPAINT_SKIN:
            if (IsOwnManager(Message, this)) {
                HandleSkinMessage(Message, SkinData, CtrlHandle);
                InvalidateRect(CtrlHandle, nullptr, TRUE);
                CheckUpDown();
            }
            BroadcastSkinMessage(owner, CtrlHandle, Message);
            return;
        case SKC_UPDATE_FINISHED:
            // Handles the end of a delayed update: once CheckUpdating no longer holds the control
            // back, the whole window is invalidated, and the children are refreshed either way.
            if (skinned && SkinData->FUpdating) {
                if (!SkinData->CheckUpdating(true))
                    InvalidateRect(CtrlHandle, nullptr, TRUE);
                if (auto* parent = dynamic_cast<TWinControl*>(owner))
                    RefreshChildControls(parent);
                return;
            }
            break;
        // Tells whoever asks that this window already has a handler; AdaptChildPage asks this
        // before it hooks a window.
        case SKC_QUERY_HANDLED:
            Message.Result = 1;
            return;
        case SKC_QUERY_UPDATING:
            if (skinned) {
                Message.Result = SkinData->FUpdating ? 1 : 0;
                return;
            }
            break;
        // AdaptChildPage gets the manager for new page handlers from this answer.
        case SKC_QUERY_MANAGER:
            Message.Result = reinterpret_cast<LRESULT>(SkinManager);
            return;
        case SKC_QUERY_BACKGROUND:
            if (skinned) {
                HandleSkinMessage(Message, SkinData, CtrlHandle);
                return;
            }
            break;
        default:
            break;
        }
        TacMainWnd::acWndProc(Message);
        return;
    }
    if (skinned) {
        switch (Message.Msg) {
        case WM_PAINT: {
            // The picture is drawn in WM_ERASEBKGND, not here. Invalidating with erase makes
            // BeginPaint send that message, and widens the update to the whole window. The
            // TPaintDC then validates it all.
            InvalidateRect(CtrlHandle, nullptr, TRUE);
            { TPaintDC paint(CtrlHandle); }
            // BGChanged is false only after a finished paint, which may have gone over the
            // scroller, so that one is redrawn last.
            if (BtnSW && !SkinData->BGChanged)
                RedrawWindow(BtnSW->CtrlHandle, nullptr, nullptr, RedrawNowWithFrame);
            Message.Result = 0;
            return;
        }
        case WM_ERASEBKGND:
            if (!IsVisible(this))
                break;
            if (!AnimationRunning)
                AC_WMPaint(Message);
            CheckUpDown();
            Message.Result = 1;
            return;
        case WM_NCPAINT:
            Message.Result = 0;
            return;
        case WM_PRINT:
            CheckUpDown();
            AC_WMPaint(Message);
            if (BtnSW && !SkinData->BGChanged)
                RedrawWindow(BtnSW->CtrlHandle, nullptr, nullptr, RedrawNowWithFrame);
            return;
        case TCM_SETCURSEL: {
            {
                // While it changes the selection the control would draw its own tabs over the
                // skinned ones. The previous procedure is called directly, and drawing is back on
                // before the window is invalidated.
                TRedrawLock lock(CtrlHandle);
                Message.Result = CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam);
            }
            // What the control invalidated while it could not draw.
            InvalidateRect(CtrlHandle, nullptr, TRUE);
            return;
        }
        default:
            break;
        }
    }
    // The message may end the window, so its handle is kept and everything is tested again before
    // more work is done.
    const HWND wnd = CtrlHandle;
    TacMainWnd::acWndProc(Message);
    if (Destroyed || !IsWindow(wnd) || !Active(this))
        return;
    if (Message.Msg == WM_SIZE) {
        CheckUpDown();
        RECT r{};
        GetWindowRect(wnd, &r);
        // A smaller window has its frame's right or bottom edge in a new place, within pixels that
        // Windows regards as still valid, so the whole is repainted. Going from 300 by 200 to 280
        // by 200 triggers it; growing does not.
        if (r.right - r.left < PaintedSize.cx || r.bottom - r.top < PaintedSize.cy)
            RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_FRAME);
    } else if (Message.Msg == CM_CONTROLLISTCHANGE)
        CheckUpDown();
}

void TacTabControlWnd::AC_WMPaint(TMessage& Message)
{
    RefreshGeometry(this);
    if (SkinData->CheckUpdating(false))
        return;
    TsSkinManager* manager = ManagerOf(this);
    if (!manager)
        return;
    // Printing always goes to the DC it was given.
    const bool given = Message.Msg == WM_PRINT || Message.LParam == 1 || AnimationRunning ||
                       (SkinData->CtrlSkinState & 0x200) != 0;
    // A window DC is taken only when no DC counts as given, and is released on every way out.
    // Declared before savedDC, it outlives the restoring of the DC's state. An ordinary erase
    // therefore ignores the DC in WParam.
    std::optional<TWindowDC> own;
    if (!given)
        own.emplace(CtrlHandle);
    const HDC dc = given ? reinterpret_cast<HDC>(Message.WParam) : own->Get();
    if (!dc)
        return;
    const TSavedDC savedDC(dc);

    SkinData->BGChanged = true;
    const String section = PaintSection();
    int index = manager->GetSkinIndex(section);
    // A skin may lack the section for one side; the plain PAGECONTROL section then serves. The
    // rfind from position 0 is a prefix test, so sections chosen by the program do not fall back.
    if (index < 0 && section.rfind(L"PAGECONTROL", 0) == 0)
        index = manager->GetSkinIndex(L"PAGECONTROL");
    SkinData->SkinIndex = index;
    TCacheInfo ci;
    GetParentWndCacheInfo(CtrlHandle, ci);
    SizeCache(this);
    TBitmap* cache = SkinData->FCacheBmp;
    const int count = TabCount();
    // The tabs go first, because the page frame painted next has to cover their inner edge.
    if (count > 0)
        DrawSkinTabs(ci);
    const TRect page = PageRect();
    PaintSkinItem(index, ci, 0, page, TPoint(WndPos.x + page.left, WndPos.y + page.top), cache, manager);
    // The cache is complete now and can serve the pages as background. PaintedSize remembers what
    // it was painted for, and WM_SIZE compares the new size with it.
    SkinData->BGChanged = false;
    PaintedSize = WndSize;

    const int active = ActiveTabIndex();
    if (count > 0 && active >= 0) {
        const TRect tab = SkinTabRect(active, true);
        {
            // The active tab's area is left out of the copy, so the cache does not flash there
            // before the tab is drawn. The clip ends with this block; otherwise the tab itself
            // could not be drawn.
            const TSavedDC clip(dc);
            ExcludeClipRect(dc, tab.left, tab.top, tab.right, tab.bottom);
            BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, cache->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        }
        DrawSkinTab(active, 2, dc);
    } else
        BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, cache->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    if (auto* parent = dynamic_cast<TWinControl*>(SkinData->FOwnerControl))
        PaintGraphicControlsToDC(dc, parent, TPoint(0, 0), true);
}

void TacTabControlWnd::DrawSkinTabs(const TCacheInfo& CI)
{
    TBitmap* cache = SkinData->FCacheBmp;
    const TRect t = TabsRect();
    const HDC dc = cache->GetCanvas()->GetHandle();
    if (CI.Ready && CI.Bmp) {
        // The strip's place is translated into the parent's picture, and the copy is cut to what
        // that picture holds: starting at 250 in a picture 300 wide, a strip of 100 copies 50.
        const int sx = CI.X + WndPos.x + t.left, sy = CI.Y + WndPos.y + t.top;
        const int w = std::min<int>(t.Width(), CI.Bmp->GetWidth() - sx);
        const int h = std::min<int>(t.Height(), CI.Bmp->GetHeight() - sy);
        if (w > 0 && h > 0)
            BitBlt(dc, t.left, t.top, w, h, CI.Bmp->GetCanvas()->GetHandle(), sx, sy, SRCCOPY);
    } else
        PaintSolidRect(dc, t, CI.FillColor);
    const int rows = std::max(1, static_cast<int>(SendMessageW(CtrlHandle, TCM_GETROWCOUNT, 0, 0)));
    const int active = ActiveTabIndex();
    const int count = TabCount();
    // Outer rows are drawn first, so each row nearer the page lies over the one behind it. The
    // active tab is skipped, as AC_WMPaint draws it afterwards.
    for (int row = 1; row <= rows; ++row)
        for (int i = 0; i < count; ++i)
            if (i != active && TabRow(i) == row)
                DrawSkinTab(i, 0, TPoint(0, 0), cache);
}

void TacTabControlWnd::DrawSkinTab(int Index, int State, HDC DC)
{
    const TRect r = SkinTabRect(Index, State == 2);
    if (r.IsEmpty())
        return;
    TOwned<TBitmap> bmp(MakeBitmap32(r.Width(), r.Height()));
    // The tab is built in a bitmap of its own size, with the offset moving its corner to the
    // origin, and reaches the DC in one copy. A tab at (100,0)-(164,24) gets an offset of (-100,0)
    // and a bitmap of 64 by 24.
    DrawSkinTab(Index, State, TPoint(-r.left, -r.top), bmp.get());
    BitBlt(DC, r.left, r.top, r.Width(), r.Height(), bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TacTabControlWnd::DrawSkinTab(int Index, int State, TPoint OffsetPoint, TBitmap* Bmp)
{
    if (Index < 0)
        return;
    TsSkinManager* manager = ManagerOf(this);
    TBitmap* cache = SkinData->FCacheBmp;
    if (!manager || !cache)
        return;
    TCanvas* canvas = Bmp->GetCanvas();
    // The canvas may be the cache's own, shared with later drawing, and the font is changed
    // several times below.
    const TCanvasFontBack fontBack(canvas);
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0)))
        canvas->GetFont()->SetHandle(font);
    const int active = ActiveTabIndex();
    TRect ra = SkinTabRect(Index, Index == active);
    // A hot tab scrolled out to the left stays undrawn.
    if (State == 1 && ra.left < 0)
        return;
    TRect rb = SkinTabRect(Index, State == 2 && Index == active);
    if (rb.IsEmpty())
        return;
    int imageIndex = -1;
    const String text = TabText(Index, &imageIndex);
    const TTabPosition position = TabPosition();
    int ts = -1;
    // Without a tab section in the skin ts stays -1: no tab body is painted, and image and text go
    // straight onto what Bmp already holds.
    if (manager->ConstData.Tabs[tlSingle * 4 + asTop].SkinIndex > 0) {
        ts = manager->ConstData.Tabs[tlSingle * 4 + SideOf(position)].SkinIndex;
        TOwned<TBitmap> b(MakeBitmap32(rb.Width(), rb.Height()));
        const HDC target = canvas->GetHandle();
        // The active tab lies over the page frame, so the finished cache beneath it is copied
        // first, both into Bmp and into b. The skin item then blends with b, whose origin is the
        // tab's corner.
        if (State == 2 && Index == active) {
            BitBlt(b->GetCanvas()->GetHandle(), 0, 0, rb.Width(), rb.Height(), cache->GetCanvas()->GetHandle(),
                   rb.left, rb.top, SRCCOPY);
            BitBlt(target, rb.left + OffsetPoint.x, rb.top + OffsetPoint.y, rb.Width(), rb.Height(),
                   b->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
            TCacheInfo ci;
            ci.Bmp = b.get();
            ci.Ready = true;
            TRect r = rb;
            OffsetRect(&r, OffsetPoint.x, OffsetPoint.y);
            PaintSkinItem(ts, ci, 2, r, TPoint(0, 0), Bmp, manager);
        } else {
            // Any other tab takes its ground from the cache at its own place and is finished in b
            // before it is copied.
            TCacheInfo ci;
            ci.Bmp = cache;
            ci.Ready = true;
            PaintSkinItem(ts, ci, State, TRect(0, 0, rb.Width(), rb.Height()), TPoint(rb.left, rb.top), b.get(),
                          manager);
            const TSavedDC clip(target);
            if (position == tpTop || position == tpLeft) {
                // On top and on the left the tab's rectangle reaches into the page, which is
                // clipped out so that a tab drawn after the page does not cover its frame. The
                // page moves by the same offset as the tab.
                TRect page = PageRect();
                OffsetRect(&page, OffsetPoint.x, OffsetPoint.y);
                ExcludeClipRect(target, page.left, page.top, page.right, page.bottom);
            }
            BitBlt(target, rb.left + OffsetPoint.x, rb.top + OffsetPoint.y, rb.Width(), rb.Height(),
                   b->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        }
    }
    // From here on both rectangles are in Bmp's coordinates, which is what the program's handler
    // and the text drawing need.
    OffsetRect(&rb, OffsetPoint.x, OffsetPoint.y);
    ra = rb;

    TControl* owner = SkinData->FOwnerControl;
    bool plainText = false;
    auto* pageControl = dynamic_cast<TPageControl*>(owner);
    if (pageControl && pageControl->GetOwnerDraw() && pageControl->OnDrawTab) {
        TCanvas* controlCanvas = pageControl->GetCanvas();
        // The program draws through the page control's own canvas, which is pointed at the bitmap
        // for as long as this object lives.
        const TCanvasOnDC onBmp(controlCanvas, canvas->GetHandle());
        controlCanvas->GetFont()->Assign(pageControl->GetFont());
        const TColor colour = ts >= 0 ? SectionFontColor(manager, ts, std::min(State, 2))
                                      : pageControl->GetFont()->GetColor();
        controlCanvas->GetFont()->SetColor(colour);
        // Both canvases start with the same font, so a difference after the event means that the
        // program chose its own. The text is then drawn plainly in that font and colour, without
        // the skin's text colours.
        canvas->GetFont()->Assign(controlCanvas->GetFont());
        pageControl->OnDrawTab(pageControl, Index, ra, State == 2);
        if (!SameFont(controlCanvas->GetFont(), canvas->GetFont())) {
            canvas->GetFont()->Assign(controlCanvas->GetFont());
            plainText = true;
        }
    } else if (owner)
        canvas->GetFont()->Assign(owner->GetFont());

    const HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageW(CtrlHandle, TCM_GETIMAGELIST, 0, 0));
    auto* tabControl = dynamic_cast<TCustomTabControl*>(owner);
    TCustomImageList* images = tabControl ? tabControl->GetImages() : nullptr;
    int w = 0, h = 0;
    // An image needs a list, an index and a known size. Otherwise both measures are set to 0, so
    // that the centring below works for text alone.
    const bool hasImage = list && imageIndex >= 0 && ImageList_GetIconSize(list, &w, &h);
    if (!hasImage)
        w = h = 0;
    // The skin's discoloured glyphs: a tab at rest shows its image in the
    // tab's colour.
    TColor discolour = clNone;
    if (State == 0 && manager->Effects()->GetBoolProp(1))
        discolour = manager->IsValidSkinIndex(ts) ? manager->gd[static_cast<size_t>(ts)].Props[0].Color : clBtnFace;

    if (position == tpTop || position == tpBottom) {
        if (hasImage) {
            // Image and text are centred as one block, with 8 pixels allowed for gaps. In a tab
            // from 0 to 100, with a text of 40 and an image of 16, the image starts at 18; the
            // text is centred in what remains from 16 on, and starts at 38, 4 pixels after the
            // image.
            const int textWidth = canvas->TextWidth(text);
            const int x = rb.left + (rb.Width() - (textWidth + w + 8)) / 2, y = rb.top + (rb.Height() - h) / 2;
            DrawTabImage(images, list, imageIndex, Bmp, x, y, w, h, State, ILD_NORMAL, discolour);
            rb.left += w;
        }
        if (plainText) {
            // The font and colour are put straight into the DC for this one call and taken back
            // when the block ends.
            const TSavedDC saved(canvas->GetHandle());
            SetBkMode(canvas->GetHandle(), TRANSPARENT);
            SelectObject(canvas->GetHandle(), canvas->GetFont()->GetHandle());
            SetTextColor(canvas->GetHandle(), ColorToRGB(canvas->GetFont()->GetColor()));
            RECT r = rb;
            DrawTextW(canvas->GetHandle(), text.c_str(), static_cast<int>(text.size()), &r,
                      DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        } else
            WriteSectionText(canvas, text, true, manager, State > 0 ? 1 : 0, ts, 0x25, rb);
        return;
    }

    // Tabs on the side: the text turned along the tab.
    const bool left = position == tpLeft;
    // Measured before the font is turned, so cx is the length of the text along the tab and cy its
    // thickness across it.
    const TSize extent = canvas->TextExtent(text);
    const int length = extent.cx, thickness = extent.cy;
    const LOGFONTW turned = VerticalTabFont(canvas->GetFont()->GetLogFont(), left);
    const TColor colour = SectionFontColor(manager, ts, State == 0 ? 0 : 1);
    TPoint at;
    if (left) {
        if (hasImage) {
            if (State == 2)
                OffsetRect(&rb, 2, 0);
            // The image sits at the lower end of the centred block of image, 4 pixel gap and text.
            // In a tab from 0 to 100, with an image of 16 and a text of 40, 20 pixels stay free
            // below and the image starts at 64.
            const int y = rb.bottom - (rb.Height() - (h + length + 4)) / 2 - h;
            DrawTabImage(images, list, imageIndex, Bmp, rb.left + (rb.Width() - w) / 2, y, w, h, State,
                         ILD_TRANSPARENT, discolour);
            at = TPoint(rb.left + (rb.Width() - thickness) / 2, y - 4);
        } else
            at = TPoint(rb.left + (rb.Width() - thickness) / 2, rb.bottom - (rb.Height() - length) / 2);
    } else {
        OffsetRect(&rb, -2, -1);
        if (hasImage) {
            if (State == 2)
                OffsetRect(&rb, 2, 0);
            // Here the image sits at the upper end of the block: with the same measures it starts
            // at 20 and the text is placed at 40.
            const int y = rb.top + (rb.Height() - (h + length + 4)) / 2;
            DrawTabImage(images, list, imageIndex, Bmp, rb.left + (rb.Width() - w) / 2, y, w, h, State,
                         ILD_TRANSPARENT, discolour);
            at = TPoint(rb.left + (rb.Width() - thickness) / 2 + thickness, y + h + 4);
        } else
            at = TPoint(rb.left + (rb.Width() - thickness) / 2 + thickness, rb.top + (rb.Height() - length) / 2);
    }
    TFontHandle font(CreateFontIndirectW(&turned));
    canvas->GetFont()->SetHandle(font.Get());
    // Without a tab section there is no skin colour, and the canvas font keeps its own.
    if (colour != clNone)
        canvas->GetFont()->SetColor(colour);
    canvas->GetBrush()->SetStyle(bsClear);
    CanvasTextRect(canvas, rb, at.x, at.y, text);
}

// ---------------------------------------------------------------------------
// TacPageControlWnd

void TacPageControlWnd::AfterCreation()
{
    InitPages();
    TacTabControlWnd::AfterCreation();
}

TRect TacPageControlWnd::ClientRect()
{
    return TacTabControlWnd::ClientRect();
}

TRect TacPageControlWnd::PageRect()
{
    return TacTabControlWnd::PageRect();
}

namespace {

struct TPageSearch {
    TacPageControlWnd* Handler;
    HWND Parent;
};

BOOL CALLBACK AdaptChildPage(HWND Wnd, LPARAM Data)
{
    auto* search = reinterpret_cast<TPageSearch*>(Data);
    // EnumChildWindows visits all descendants, but only direct children of the tab control are
    // pages. TRUE is returned throughout, because FALSE would end the enumeration.
    if (GetParent(Wnd) != search->Parent)
        return TRUE;
    wchar_t className[32] = {};
    GetClassNameW(Wnd, className, 32);
    // The tab scroller has its own handler.
    if (_wcsicmp(className, UPDOWN_CLASSW) == 0)
        return TRUE;
    auto* manager = reinterpret_cast<TsSkinManager*>(
        SendOwnMessage(search->Parent, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_MANAGER), 0));
    // Windows that already have a handler are passed over, so InitPages can run again and again
    // without hooking a page twice.
    if (!manager || SendOwnMessage(Wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLED), 0) != 0)
        return TRUE;
    auto* page = new TacPageWnd();
    TacSkinParams params;
    params.SkinSection = L"TRANSPARENT";
    page->Create(Wnd, true, params, manager, nullptr);
    // The list keeps the handler until the page's window goes; TacPageWnd::acWndProc then removes
    // and frees it.
    PageHandlers.push_back(page);
    return TRUE;
}

} // namespace

// Hooks the pages that have no handler yet. It is called from many messages because page windows
// appear at different times: a sheet without a window is skipped now and picked up by a later
// call. A bare tab control has its child windows searched instead.
void TacPageControlWnd::InitPages()
{
    if (auto* pageControl = dynamic_cast<TPageControl*>(SkinData->FOwnerControl)) {
        for (int i = 0; i < pageControl->PageCount(); ++i) {
            TTabSheet* sheet = pageControl->Pages(i);
            if (!sheet->HandleAllocated() || HasSkinHandler(sheet->GetHandle()))
                continue;
            auto* page = new TacPageWnd();
            TacSkinParams params;
            params.SkinSection = L"TRANSPARENT";
            page->Create(sheet->GetHandle(), true, params, SkinManager, nullptr);
            // Set after Create, since AfterCreation clears Page. With it, the page can paint the
            // controls that have no window and refresh the others.
            page->Page = sheet;
            page->SkinData->FOwnerControl = sheet;
            page->SkinData->FOwnerObject = sheet;
            PageHandlers.push_back(page);
        }
        return;
    }
    TPageSearch search{this, CtrlHandle};
    EnumChildWindows(CtrlHandle, &AdaptChildPage, reinterpret_cast<LPARAM>(&search));
}

void TacPageControlWnd::acWndProc(TMessage& Message)
{
    if (!SkinData || Destroyed || !Active(this)) {
        TabWndProc(Message);
        return;
    }
    TControl* owner = SkinData->FOwnerControl;
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        if (!IsVisible(this))
            break;
        if (!AnimationRunning)
            AC_WMPaint(Message);
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        // One more chance to hook pages that have appeared since; the frame itself is not painted.
        InitPages();
        Message.Result = 0;
        return;
    case WM_PARENTNOTIFY:
        if (LOWORD(Message.WParam) == WM_CREATE) {
            InitPages();
            if (dynamic_cast<TWinControl*>(owner))
                RequestControlAdapter(owner);
        } else if (LOWORD(Message.WParam) == WM_DESTROY)
            InitPages();
        break;
    case WM_PRINT: {
        CheckUpDown();
        InitPages();
        // A print must not be turned away because an update is still pending.
        SkinData->FUpdating = false;
        AC_WMPaint(Message);
        if (BtnSW) {
            const HDC dc = reinterpret_cast<HDC>(Message.WParam);
            RECT r{};
            GetWindowRect(BtnSW->CtrlHandle, &r);
            // The scroller is printed into the same DC. Its window rectangle becomes one in the
            // tab control, the origin moves there, and the clip is set from the new origin: at
            // (160,2) with 36 by 20, its own (0,0) lands at (160,2) and nothing outside its size
            // is touched.
            MapWindowPoints(HWND_DESKTOP, CtrlHandle, reinterpret_cast<POINT*>(&r), 2);
            const TSavedDC saved(dc);
            OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
            IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
            BtnSW->SkinData->FUpdating = false;
            SendMessageW(BtnSW->CtrlHandle, WM_PAINT, Message.WParam, 0);
        }
        return;
    }
    case TCM_SETCURSEL:
    case TCM_SETITEMW:
        // The pages are hooked before the control acts on the message, so a page it brings up is
        // already skinned.
        if (owner) {
            InitPages();
            RequestControlAdapter(owner);
        }
        break;
    default:
        break;
    }
    TabWndProc(Message);
}

// ---------------------------------------------------------------------------
// TacPageWnd

void TacPageWnd::AfterCreation()
{
    Page = nullptr;
    RefreshGeometry(this);
    TacMainWnd::AfterCreation();
}

TTabPosition TacPageWnd::TabPosition()
{
    return PositionOfStyle(StyleOf(GetParent(CtrlHandle)));
}

void TacPageWnd::acWndProc(TMessage& Message)
{
    if (Message.Msg == WM_DESTROY || Message.Msg == WM_NCDESTROY) {
        // The handler leaves with its window: out of the list, then freed
        // once the window has had the message and the handler is out of
        // its chain (at once when it could give the chain back, else when
        // the last message comes).
        TacMainWnd::acWndProc(Message);
        // A handler still in the window's chain after WM_DESTROY has to stay until WM_NCDESTROY,
        // as messages can still come through it.
        if (Message.Msg == WM_DESTROY && !Destroyed)
            return;
        const auto at = std::find(PageHandlers.begin(), PageHandlers.end(), this);
        if (at != PageHandlers.end()) {
            PageHandlers.erase(at);
            // No member may be used after this, hence the immediate return. Taking the handler out
            // of the list first keeps it from being freed twice.
            TacMainWnd* self = this;
            FreeAndNil(self);
        }
        return;
    }
    if (!SkinData || !Active(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    TControl* owner = SkinData->FOwnerControl;
    if (Message.Msg == SkinCommandMessage) {
        switch (Message.WParamHi()) {
        case SKC_SKIN_LOADED:
            if (IsOwnManager(Message, this))
                HandleSkinCommand(Message, SkinData, CtrlHandle);
            BroadcastSkinMessage(owner, CtrlHandle, Message);
            return;
        case SKC_SKIN_REMOVED:
        case SKC_REPAINT_SKIN: {
            if (IsOwnManager(Message, this)) {
                HandleSkinMessage(Message, SkinData, CtrlHandle);
                InvalidateRect(CtrlHandle, nullptr, TRUE);
            }
            BroadcastSkinMessage(owner, CtrlHandle, Message);
            if (Message.WParamHi() == SKC_SKIN_REMOVED)
                TacMainWnd::acWndProc(Message);
            return;
        }
        case SKC_UPDATE_FINISHED:
            if (SkinData->FUpdating) {
                if (!SkinData->CheckUpdating(true))
                    RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAll);
                if (Page)
                    RefreshChildControls(Page);
            }
            return;
        case SKC_QUERY_HANDLED:
            Message.Result = 1;
            return;
        case SKC_QUERY_UPDATING:
            Message.Result = SkinData->FUpdating ? 1 : 0;
            return;
        // A page has no picture of its own, so it passes on the tab control's and adds its own
        // place to the offset. With the page at (4,24) and no other offset, a child at (10,10)
        // finds its background at (14,34).
        case SKC_QUERY_BACKGROUND: {
            auto* asked = LibraryArgument<TacBGRequest>(Message, CtrlHandle);
            if (!asked)
                return;
            TacBGRequest& request = *asked;
            RefreshGeometry(this);
            GetWindowBGInfo(request, GetParent(CtrlHandle), request.PleaseDraw != 0);
            // A class-library page knows its position itself; a bare one uses what RefreshGeometry
            // has just measured.
            const TPoint pos = Page ? TPoint(Page->GetLeft(), Page->GetTop()) : WndPos;
            request.Offset.x += pos.x;
            request.Offset.y += pos.y;
            Message.Result = 1;
            return;
        }
        default:
            break;
        }
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT: {
        if (!IsVisible(this))
            break;
        // WM_PRINT sends WM_PAINT with its DC in WParam, and that DC is preferred. The TPaintDC is
        // made in either case, so that the window is validated.
        const HDC given = reinterpret_cast<HDC>(Message.WParam);
        TPaintDC paint(CtrlHandle);
        TMessage erase{WM_ERASEBKGND, reinterpret_cast<WPARAM>(given ? given : paint.Get()), 0, 0};
        AC_WMEraseBKGnd(erase);
        Message.Result = 0;
        return;
    }
    case WM_ERASEBKGND:
        if (!IsVisible(this))
            break;
        AC_WMEraseBKGnd(Message);
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    case WM_PRINT:
        AC_WMEraseBKGnd(Message);
        SendMessageW(CtrlHandle, WM_PAINT, Message.WParam, Message.LParam);
        return;
    default:
        break;
    }
    // As in the tab control, the handle is kept because the message may end the window. A child
    // created on the page is announced only after the base class has seen the message.
    const HWND wnd = CtrlHandle;
    TacMainWnd::acWndProc(Message);
    if (Message.Msg == WM_PARENTNOTIFY && LOWORD(Message.WParam) == WM_CREATE && IsWindow(wnd))
        SendAdaptToTopWindow(wnd);
}

void TacPageWnd::AC_WMEraseBKGnd(TMessage& Message)
{
    const HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (!dc || SkinData->CheckUpdating(false))
        return;
    RefreshGeometry(this);
    const HWND parent = GetParent(CtrlHandle);
    TacBGRequest request;
    GetWindowBGInfo(request, parent, false);
    if (request.BgKind == bgImage && request.Bmp) {
        // A picture without a size means that the tab control has not painted yet, so it is asked
        // to. If the picture is still empty afterwards, nothing is drawn and Result keeps its
        // value.
        if (request.Bmp->GetWidth() == 0 || request.Bmp->GetHeight() == 0)
            SendMessageW(parent, WM_PAINT, reinterpret_cast<WPARAM>(request.Bmp->GetCanvas()->GetHandle()), 0);
        if (request.Bmp->GetWidth() == 0 || request.Bmp->GetHeight() == 0)
            return;
        BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, request.Bmp->GetCanvas()->GetHandle(), WndPos.x + request.Offset.x,
               WndPos.y + request.Offset.y, SRCCOPY);
    } else if (request.BgKind == bgColor) {
        // Bare pages too: a page left unpainted would show whatever lay there.
        PaintSolidRect(dc, TRect(0, 0, WndSize.cx, WndSize.cy), request.Color);
        // On a plain colour, a 3 pixel strip of the tab control's picture is copied along the edge
        // next to the tabs, so that the picture carries on into the page there.
        const bool hasTabs = SendMessageW(parent, TCM_GETITEMCOUNT, 0, 0) > 0;
        if (Page && hasTabs && request.Bmp) {
            const HDC src = request.Bmp->GetCanvas()->GetHandle();
            const int w = WndSize.cx, h = WndSize.cy, x = WndPos.x + request.Offset.x, y = WndPos.y + request.Offset.y;
            switch (TabPosition()) {
            case tpTop: BitBlt(dc, 0, 0, w, 3, src, x, y, SRCCOPY); break;
            case tpBottom: BitBlt(dc, 0, h - 3, w, 3, src, WndPos.x, WndPos.y + h - 3, SRCCOPY); break;
            case tpLeft: BitBlt(dc, 0, 0, 3, h, src, WndPos.x, WndPos.y, SRCCOPY); break;
            case tpRight: BitBlt(dc, w - 3, 0, 3, h, src, WndPos.x + w - 3, WndPos.y, SRCCOPY); break;
            }
        }
    }
    if (Page) {
        // Controls without a window depend on the page to paint them. Those with one are told that
        // the update is over, once the background they may take is in place.
        PaintGraphicControlsToDC(dc, Page, TPoint(0, 0), true);
        TMessage finished{SkinCommandMessage, SkinCommandWParam(SKC_UPDATE_FINISHED), 0, 0};
        BroadcastToChildren(Page, finished);
    }
    Message.Result = 1;
}
