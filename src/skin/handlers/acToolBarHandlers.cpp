// Bare toolbars are one picture: the cache holds the section with its
// border, each button and separator is drawn over it into a copy, and the
// client part of that copy goes to the screen. Class-library toolbars are
// drawn by the bar's own painting passes: the background when the bar
// starts to paint, each button when the bar reaches it.
#include "acToolBarHandlers.h"
#include <algorithm>
#include <optional>
#include "GdiHandles.h"
#include "Menus.h"
#include "sAlphaGraph.h"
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

using namespace handler_util;

// Optional hook for button images: when it is set, OurAdvancedCustomDrawButton hands it the
// button's bitmap and the CDIS_ state flags; when it is null, the bar's image list draws the
// image.
TDrawToolButtonGlyphProc DrawToolButtonGlyphProc = nullptr;

namespace {

// RDW_UPDATENOW makes the repaint happen inside the RedrawWindow call, so whatever the painting
// reads has to be up to date before it. RDW_FRAME brings WM_NCPAINT along.
constexpr UINT RedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;   // 0x585

// The test is repeated after default handling, because a message may end the skinning or the
// handler. A null SkinData yields a null manager, so the last term is not reached without skin
// data.
bool Active(TacMainWnd* Handler)
{
    TsSkinManager* manager = Handler->SkinData ? Handler->SkinData->GetSkinManager() : nullptr;
    return !Handler->Destroyed && manager && manager->GetActive() && Handler->SkinData->Skinned();
}

// Lets the painting helpers take a finished bitmap as the background they blend over. The bitmap
// stays the caller's; X and Y say where in it the painted item lies.
TCacheInfo CacheAsBackground(TBitmap* Bmp, int X = 0, int Y = 0)
{
    TCacheInfo ci;
    ci.Bmp = Bmp;
    ci.X = X;
    ci.Y = Y;
    ci.Ready = true;
    return ci;
}

// The frame parts of the cache outside D: above, left, below and right.
void CopyFrameParts(HDC DC, TBitmap* Cache, const TRect& D)
{
    // Top and bottom strips run the full width and hold the corners; the side strips fill the
    // height between. With a 100x30 cache and D = (2,2,98,28) that is 100x2 at y 0 and y 28, and
    // 2x26 at x 0 and x 98.
    const HDC src = Cache->GetCanvas()->GetHandle();
    const int w = Cache->GetWidth(), h = Cache->GetHeight();
    BitBlt(DC, 0, 0, w, D.top, src, 0, 0, SRCCOPY);
    BitBlt(DC, 0, D.top, D.left, D.Height(), src, 0, D.top, SRCCOPY);
    BitBlt(DC, 0, D.bottom, w, h - D.bottom, src, 0, D.bottom, SRCCOPY);
    BitBlt(DC, D.right, D.top, w - D.right, D.Height(), src, D.right, D.top, SRCCOPY);
}

} // namespace

// Breaks the text at the last space whose left part still fits Width. If "Save All" fits but "Save
// All Files" does not, the result is "Save All" and "Files". False, with both parts empty, means
// the text is to be drawn whole: it fits, has no usable space, or would leave an empty part.
// Second is not measured, so it may still be too wide.
bool SplitButtonText(TCanvas* Canvas, const String& Text, int Width, String& First, String& Second)
{
    First.clear();
    Second.clear();
    if (Canvas->TextWidth(Text) <= Width)
        return false;
    // Each word start after the first: the text before it must fit.
    size_t best = String::npos;
    // Each turn measures a longer beginning of the text, so the first one that is too wide ends
    // the search.
    for (size_t at = Text.find(L' '); at != String::npos; at = Text.find(L' ', at + 1)) {
        if (Canvas->TextWidth(Text.substr(0, at)) > Width)
            break;
        best = at;
    }
    if (best == String::npos)
        return false;
    First = Text.substr(0, best);
    Second = Text.substr(best + 1);
    // A leading space can give an empty First and a trailing one an empty Second; neither is a
    // real two-line text.
    if (First.empty() || Second.empty()) {
        First.clear();
        Second.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TacToolBarWnd

void TacToolBarWnd::AfterCreation()
{
    // The default is filled in before the base method runs, so that the base already finds a
    // section name; a name set earlier is kept.
    if (SkinData->FSkinSection.empty())
        SkinData->FSkinSection = L"TRANSPARENT";
    TacMainWnd::AfterCreation();
}

// While the skin is active, painting messages are answered here and do not reach the base class.
// Other messages go through the base first, and a change of size or position is acted on
// afterwards.
void TacToolBarWnd::acWndProc(TMessage& Message)
{
    if (Active(this)) {
        switch (Message.Msg) {
        case WM_PAINT:
            if (!IsVisible(this))
                break;
            AC_WMPaint(Message);
            Message.Result = 0;
            return;
        case WM_ERASEBKGND:
            // Erasing is reported as done without drawing: WM_PAINT covers the client area with a
            // finished picture, and an erase before it would flicker.
            Message.Result = 1;
            return;
        case WM_NCPAINT:
            AC_WMNCPaint();
            Message.Result = 0;
            return;
        case WM_PRINT:
            AC_WMPrint(Message);
            return;
        default:
            break;
        }
    }
    // The message may destroy the window, so the handle is kept in a local and tested before the
    // handler's own state is looked at.
    const HWND wnd = CtrlHandle;
    TacMainWnd::acWndProc(Message);
    if (!IsWindow(wnd) || !Active(this))
        return;
    if (Message.Msg == WM_SIZE || Message.Msg == WM_WINDOWPOSCHANGED) {
        // The cached picture depends on the window's size. It has to be marked stale first,
        // because the redraw below paints before it returns.
        SkinData->BGChanged = true;
        RedrawWindow(wnd, nullptr, nullptr, RedrawAll);
    }
}

// Geometry is refreshed on every call, the picture is rebuilt only when BGChanged is set. Buttons
// are not part of the cache, so a change of their state needs no rebuild.
void TacToolBarWnd::PrepareCache()
{
    RefreshGeometry(this);
    if (!SkinData->BGChanged)
        return;
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    ClientRect = client;
    PrepareCtrlCache(SkinData, CtrlHandle, false);
    PaintBorderCorners(SkinData, 0, this);
    // Half of the height that the window has beyond its client area: 30 against 26 gives 2. Button
    // rectangles are moved by this amount to get from client to cache coordinates.
    BorderWidth = (WndSize.cy - ClientRect.Height()) / 2;
    SkinData->BGChanged = false;
}

void TacToolBarWnd::AC_WMPaint(TMessage& Message)
{
    // The paint DC is opened before the updating test so that the update region is validated even
    // when nothing is drawn; otherwise Windows would keep sending WM_PAINT.
    TPaintDC paint(CtrlHandle);
    if (SkinData->CheckUpdating(false))
        return;
    // A DC passed in WParam takes precedence over the paint DC. Painting and printing thus share
    // one path.
    TMessage print{WM_PRINT, Message.WParam ? Message.WParam : reinterpret_cast<WPARAM>(paint.Get()), 0, 0};
    AC_WMPrint(print);
}

void TacToolBarWnd::AC_WMPrint(TMessage& Message)
{
    PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp;
    if (!cache || cache->GetWidth() == 0)
        return;
    // Buttons go into a copy, which keeps the cached background clean for the next paint, when
    // other buttons may be hot or pressed.
    TOwned<TBitmap> b(MakeBitmap32Like(cache));
    BitBlt(b->GetCanvas()->GetHandle(), 0, 0, cache->GetWidth(), cache->GetHeight(), cache->GetCanvas()->GetHandle(),
           0, 0, SRCCOPY);
    DrawButtons(b.get());
    // This follows the button drawing because plain GDI output does not maintain the alpha
    // channel.
    SetBitmap32Alpha(b.get(), TRect(0, 0, b->GetWidth(), b->GetHeight()), 255, FuchsiaPixel);
    const HDC given = reinterpret_cast<HDC>(Message.WParam);
    // Held in an optional outside the if, so that a DC obtained here lives until the final blit.
    std::optional<TWindowDC> own;
    if (!given)
        own.emplace(CtrlHandle);
    const HDC dc = given ? given : own->Get();
    // Cuts the frame off: a 200x30 cache with a border of 2 sends 196x26 pixels, taken from (2,2),
    // to the origin of the DC.
    BitBlt(dc, 0, 0, cache->GetWidth() - 2 * BorderWidth, cache->GetHeight() - 2 * BorderWidth,
           b->GetCanvas()->GetHandle(), BorderWidth, BorderWidth, SRCCOPY);
}

// Only a bar with a client edge gets its frame painted here. PrepareCache runs first because the
// frame message may arrive before any paint has built the picture.
void TacToolBarWnd::AC_WMNCPaint()
{
    if (!(GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) || SkinData->CheckUpdating(false))
        return;
    PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp;
    // Measured across the width: a window 200 wide with a client area of 196 has 2 pixels on each
    // side.
    const int border = (WndSize.cx - ClientRect.Width()) / 2;
    TWindowDC dc(CtrlHandle, true);
    BitBltBorder(dc.Get(), 0, 0, WndSize.cx, WndSize.cy, cache->GetCanvas()->GetHandle(), 0, 0, border);
}

void TacToolBarWnd::DrawButtons(TBitmap* Bmp)
{
    const int count = static_cast<int>(SendMessageW(CtrlHandle, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT r{};
        // The bar gives no rectangle for a hidden button, which is then skipped.
        if (!SendMessageW(CtrlHandle, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)))
            continue;
        // The bar answers in client coordinates, while the bitmap also holds the frame.
        OffsetRect(&r, BorderWidth, BorderWidth);
        DrawBtn(i, r, Bmp->GetCanvas()->GetHandle());
    }
}

// Asks the bar twice, first for the length alone and then for the text. An unknown command (-1)
// and an empty caption both give an empty string.
String TacToolBarWnd::ButtonText(int Command)
{
    const LRESULT length = SendMessageW(CtrlHandle, TB_GETBUTTONTEXTW, Command, 0);
    if (length <= 0)
        return String();
    // The buffer is as long as the bar said the text is, and its end.
    String text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(CtrlHandle, TB_GETBUTTONTEXTW, Command, reinterpret_cast<LPARAM>(text.data()));
    // The second answer is held between 0 and the first length: a failure gives an empty string,
    // and the terminator's place is dropped.
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}

// Composes one button in a bitmap of its own and copies it to DC in one step. R is in cache
// coordinates, so it serves both as the place to draw and as the spot in the cache where the
// button's background is found.
void TacToolBarWnd::DrawBtn(int Index, TRect R, HDC DC)
{
    TBBUTTON button{};
    if (!SendMessageW(CtrlHandle, TB_GETBUTTON, Index, reinterpret_cast<LPARAM>(&button)) || R.IsEmpty())
        return;
    TsSkinManager* manager = SkinData->GetSkinManager();
    TBitmap* cache = SkinData->FCacheBmp;
    const HDC cacheDC = cache->GetCanvas()->GetHandle();
    TOwned<TBitmap> t(MakeBitmap32(R.Width(), R.Height()));
    const int w = R.Width(), h = R.Height();
    if (button.fsStyle == BTNS_SEP) {
        const int divider = manager->GetSkinIndex(L"DIVIDER");
        // Without a divider section that has a border mask, a separator is left as plain bar
        // background.
        if (divider < 0 || !manager->IsValidImgIndex(manager->GetMaskIndex(divider, L"BORDERSMASK")))
            return;
        // The divider covers just a narrow strip, so the bitmap is first filled with the bar's
        // background for the rest of the width.
        BitBlt(t->GetCanvas()->GetHandle(), 0, 0, w, h, cacheDC, R.left, R.top, SRCCOPY);
        // A strip 4 pixels wide around the middle, 2 pixels short of top and bottom: a separator
        // of 8x22 gives x 3 to 7 and y 2 to 20.
        const TRect line(w / 2 - 1, 2, w / 2 - 1 + 4, h - 2);
        PaintSkinItem(divider, CacheAsBackground(cache), 0, line, TPoint(R.left + line.left, R.top + line.top),
                      t.get(), manager);
        BitBlt(DC, R.left, R.top, w, h, t->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        return;
    }
    // State 0 is normal or disabled, 1 hot, 2 pressed; s moves the content of a pressed button by
    // one pixel. The disabled test comes first, so a disabled button under the cursor does not
    // turn hot.
    int state = 0, s = 0;
    if (!(button.fsState & TBSTATE_ENABLED))
        state = 0;
    else if (button.fsState & TBSTATE_PRESSED) {
        state = 2;
        s = 1;
    } else {
        POINT cursor{};
        GetCursorPos(&cursor);
        TRect screen = R;
        // R counts from the window's corner, frame included, so the window's screen position is
        // what turns it into screen coordinates for the cursor test.
        OffsetRect(&screen, WndRect.left, WndRect.top);
        state = PtInRect(&screen, cursor) ? 1 : 0;
    }
    const int section = manager->ConstData.Sections[ssToolButton];
    PaintSkinItem(section, CacheAsBackground(cache), state, TRect(0, 0, w, h), TPoint(R.left, R.top), t.get(),
                  manager);
    const String text = ButtonText(button.idCommand);
    TCanvas* canvas = t->GetCanvas();

    const HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageW(CtrlHandle, TB_GETIMAGELIST, 0, 0));
    int iw = 0, ih = 0;
    // A negative image index means the button has no image to draw, and a failed size query is
    // treated the same way.
    const bool hasImage = button.iBitmap >= 0 && list && ImageList_GetIconSize(list, &iw, &ih);
    if (hasImage) {
        // With no background colour, the list draws its images transparently over the skin.
        ImageList_SetBkColor(list, CLR_NONE);
        const int arrow = manager->ConstData.ScrollBtns[asBottom].GlyphIndex;
        int x = 0, y = 0;
        if ((button.fsStyle & BTNS_WHOLEDROPDOWN) && manager->IsValidImgIndex(arrow)) {
            const TsMaskData& g = manager->ma[static_cast<size_t>(arrow)];
            const int ax = !text.empty() ? (w - g.Width) / 2 + s : w - g.Width - s - 1;
            const int ay = (h - g.Height) / 2 + s;
            DrawSkinImageAt(t.get(), TRect(ax, ay, ax + g.Width, ay + g.Height), state, 1, g,
                            CacheAsBackground(t.get()));
            // Image and arrow are centred as if they stood side by side: w 40, an image of 16 and
            // an arrow of 8 give x = 8 when not pressed.
            x = (w - (iw + g.Width)) / 2 + s;
            y = s + 4;
        } else {
            x = (w - iw) / 2 + s;
            // With a caption the image moves up to 4 pixels below the top to leave room for the
            // text; alone, it is centred.
            y = !text.empty() ? s + 4 : (h - ih) / 2 + s;
        }
        ImageList_Draw(list, button.iBitmap, canvas->GetHandle(), x, y, ILD_NORMAL);
    }
    if (!text.empty()) {
        // The font chosen below belongs to the bar, so the DC is restored at the end of the block
        // instead of keeping it selected.
        TSavedDC saved(canvas->GetHandle());
        if (auto font = reinterpret_cast<HFONT>(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0)))
            canvas->GetFont()->SetHandle(font);
        ApplySkinFontToFont(canvas->GetFont());
        // The text begins below the image: with an image 16 high and no press shift the top is 20,
        // without an image it is 2.
        const TRect area(s + 2, (hasImage ? ih + 2 : 0) + s + 2, w + s - 2, h + s - 2);
        canvas->GetBrush()->SetStyle(bsClear);
        // In state 0 the text takes its colours from the bar's section; a hot or pressed button
        // uses the tool button section.
        const int textSection = state == 0 ? SkinData->SkinIndex : section;
        String first, second;
        if (SplitButtonText(canvas, text, area.Width(), first, second)) {
            TEXTMETRICW metrics{};
            GetTextMetricsW(canvas->GetHandle(), &metrics);
            // The first line gets exactly one text height. The second gets what is left and ends
            // in an ellipsis if too long, since SplitButtonText does not check its width.
            const TRect top(area.left, area.top, area.right, area.top + metrics.tmHeight);
            const TRect rest(area.left, top.bottom, area.right, area.bottom);
            WriteSectionText(canvas, first, true, manager, state != 0 ? 1 : 0, textSection, DT_CENTER, top);
            WriteSectionText(canvas, second, true, manager, state != 0 ? 1 : 0, textSection, DT_END_ELLIPSIS, rest);
        } else
            WriteSectionText(canvas, text, true, manager, state != 0 ? 1 : 0, textSection, 0x8015, area);
    }
    if (!(button.fsState & TBSTATE_ENABLED))
        BlendRectExceptKey(t.get(), 0, 0, 0xFF00FF, DisabledBlend,
                           TRect(R.left, R.top, R.right - 1, R.bottom - 1), cache);
    BitBlt(DC, R.left, R.top, w, h, t->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------
// TacToolBarVCLWnd

void TacToolBarVCLWnd::AfterCreation()
{
    HotButtonIndex = -1;
    // Null when the owner is not a TToolBar. The events and the default section are then left out,
    // and the other methods test ToolBar before using it.
    ToolBar = dynamic_cast<TToolBar*>(SkinData->FOwnerControl);
    if (ToolBar) {
        AttachEvents();
        if (SkinData->FSkinSection.empty())
            SkinData->FSkinSection = L"TOOLBAR";
    }
    TacMainWnd::AfterCreation();
}

void TacToolBarVCLWnd::BeforeDestruction()
{
    // The program's handlers are put back only into a bar that is not already being destroyed.
    // ToolBar is cleared afterwards because DetachEvents needs it.
    if (ToolBar && !Destroying(ToolBar))
        DetachEvents();
    ToolBar = nullptr;
    TacMainWnd::BeforeDestruction();
}

// Saves the program's two drawing handlers and puts this handler's in their place. The flag
// matters because every loaded skin calls this again: a second pass would save our own handlers as
// the program's and lose the originals.
void TacToolBarVCLWnd::AttachEvents()
{
    if (!ToolBar || eventsAttached_)
        return;
    programDraw_ = ToolBar->OnAdvancedCustomDraw;
    programDrawButton_ = ToolBar->OnAdvancedCustomDrawButton;
    // The handlers capture this, so they must be detached before this object goes away.
    ToolBar->OnAdvancedCustomDraw = [this](TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage,
                                           bool& DefaultDraw) {
        OurAdvancedCustomDraw(Sender, ARect, Stage, DefaultDraw);
    };
    ToolBar->OnAdvancedCustomDrawButton = [this](TToolBar* Sender, TToolButton* Button, TCustomDrawState State,
                                                 TCustomDrawStage Stage, TTBCustomDrawFlags& Flags,
                                                 bool& DefaultDraw) {
        OurAdvancedCustomDrawButton(Sender, Button, State, Stage, Flags, DefaultDraw);
    };
    eventsAttached_ = true;
}

void TacToolBarVCLWnd::DetachEvents()
{
    if (!ToolBar || !eventsAttached_)
        return;
    ToolBar->OnAdvancedCustomDraw = programDraw_;
    ToolBar->OnAdvancedCustomDrawButton = programDrawButton_;
    programDraw_ = nullptr;
    programDrawButton_ = nullptr;
    eventsAttached_ = false;
}

// The client area in window coordinates, the system the cache uses. A window at (100,100) whose
// 96x26 client area begins at (102,102) gives (2,2,98,28).
TRect TacToolBarVCLWnd::DisplayRect()
{
    RECT client{}, window{};
    GetClientRect(CtrlHandle, &client);
    GetWindowRect(CtrlHandle, &window);
    POINT origin{0, 0};
    ClientToScreen(CtrlHandle, &origin);
    OffsetRect(&client, origin.x - window.left, origin.y - window.top);
    return client;
}

// P is in client coordinates. Separators and dividers do not count as hits, so over them, as over
// empty space, the result is -1.
int TacToolBarVCLWnd::IndexByMouse(const TPoint& P)
{
    if (!ToolBar)
        return -1;
    for (int i = 0; i < ToolBar->ButtonCount(); ++i) {
        RECT r{};
        if (!SendMessageW(CtrlHandle, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)))
            continue;
        const TToolButtonStyle style = ToolBar->Buttons(i)->GetStyle();
        if (PtInRect(&r, P) && (style == tbsButton || style == tbsCheck || style == tbsDropDown))
            return i;
    }
    return -1;
}

// Rebuilds on every call, so callers test BGChanged or the size first. The picture spans the whole
// window: the frame is taken from its edges and the bar's background from its inside.
void TacToolBarVCLWnd::PrepareCache()
{
    RefreshGeometry(this);
    SkinData->EnsureCacheBmp();
    SizeCache(this);
    TCacheInfo ci;
    GetParentWndCacheInfo(CtrlHandle, ci);
    PaintControlSkin(SkinData, ci, 0, TRect(0, 0, WndSize.cx, WndSize.cy), WndPos, SkinData->FCacheBmp, true);
    SkinData->BGChanged = false;
}

void TacToolBarVCLWnd::WMNCPaint(HDC aDC)
{
    if (SkinData->CheckUpdating(false))
        return;
    RefreshGeometry(this);
    const TRect d = DisplayRect();
    // The client area fills the window, so there is no frame to paint.
    if (d.left <= 0 && d.top <= 0 && d.right >= WndSize.cx && d.bottom >= WndSize.cy)
        return;
    std::optional<TWindowDC> own;
    if (!aDC)
        own.emplace(CtrlHandle, true);
    const HDC dc = aDC ? aDC : own->Get();
    // Restores the clipping of a caller's DC. It is declared after the own DC and thus ends before
    // that DC is released.
    const TSavedDC saved(dc);
    // Keeps the frame painting off the client area, where the buttons are.
    ExcludeClipRect(dc, d.left, d.top, d.right, d.bottom);
    if (SkinData->BGChanged)
        PrepareCache();
    CopyFrameParts(dc, SkinData->FCacheBmp, d);
}

// Handles destruction first, then skin commands, then painting messages. What is left goes to the
// base class, and size, mouse and drop-down changes are followed up after it. An ordinary WM_PAINT
// also goes to the base, whose painting raises the two custom draw events.
void TacToolBarVCLWnd::acWndProc(TMessage& Message)
{
    if (!SkinData || Destroyed) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    if (Message.Msg == WM_DESTROY) {
        // The bar is going: its events are given back while it is whole.
        DetachEvents();
        TacMainWnd::acWndProc(Message);
        ToolBar = nullptr;
        return;
    }
    if (Message.Msg == SkinCommandMessage) {
        // Removal and repaint commands count only when they carry this handler's manager. Loading
        // attaches in either case, which does nothing if the events are attached already.
        const bool own = Message.LParam == reinterpret_cast<LPARAM>(SkinManager);
        switch (Message.WParamHi()) {
        case SKC_SKIN_LOADED:
            AttachEvents();
            break;
        case SKC_SKIN_REMOVED:
            if (own) {
                DetachEvents();
                DroppedButton = nullptr;
            }
            break;
        case SKC_REPAINT_SKIN:
            if (own)
                DroppedButton = nullptr;
            break;
        case SKC_BUILD_CACHE:
            return;
        case SKC_QUERY_BACKGROUND:
            if (auto* request = LibraryArgument<TacBGRequest>(Message, CtrlHandle)) {
                RefreshGeometry(this);
                SkinData->AnswerBGRequest(*request, 0, CtrlHandle);
                const TRect d = DisplayRect();
                // The cache starts at the window's corner, so the answer is moved by the place of
                // the client area in it, for example by 2 pixels each way.
                request->Offset.x += d.left;
                request->Offset.y += d.top;
            }
            return;
        default:
            if (HandleSkinCommand(Message, SkinData, CtrlHandle))
                return;
            break;
        }
        TacMainWnd::acWndProc(Message);
        return;
    }
    const bool skinned = Active(this);
    if (skinned) {
        switch (Message.Msg) {
        case WM_PAINT:
            if (SkinData->GetUpdating()) {
                // Opened just to validate the update region: during an update nothing is drawn,
                // and the message must not come back endlessly.
                TPaintDC paint(CtrlHandle);
                return;
            }
            break;
        case WM_ERASEBKGND:
            Message.Result = 1;
            return;
        case WM_NCPAINT:
            if (!AnimationRunning)
                WMNCPaint(nullptr);
            return;
        case WM_PRINT: {
            const HDC dc = reinterpret_cast<HDC>(Message.WParam);
            RefreshGeometry(this);
            const TRect d = DisplayRect();
            // Cleared before WM_PAINT is sent below, because the branch above draws nothing while
            // an update is under way.
            SkinData->FUpdating = false;
            if (SkinData->BGChanged)
                PrepareCache();
            CopyFrameParts(dc, SkinData->FCacheBmp, d);
            const TSavedDC saved(dc);
            // The bar paints in client coordinates. The origin is moved to where the client area
            // lies in the window, and the clip keeps the bar's drawing off the frame just copied.
            OffsetViewportOrgEx(dc, d.left, d.top, nullptr);
            IntersectClipRect(dc, 0, 0, d.Width(), d.Height());
            SendMessageW(CtrlHandle, WM_PAINT, Message.WParam, 0);
            return;
        }
        case CN_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(Message.LParam);
            if (!header || !ToolBar)
                break;
            if (header->code == static_cast<UINT>(TBN_DELETINGBUTTON)) {
                // After a deletion the remembered index may lie past the end of the button list.
                if (HotButtonIndex >= ToolBar->ButtonCount())
                    HotButtonIndex = -1;
            } else if (header->code == static_cast<UINT>(TBN_DROPDOWN)) {
                const int item = reinterpret_cast<const NMTOOLBARW*>(Message.LParam)->iItem;
                // The notification names the button by its command, so it is first turned into an
                // index; an unknown command gives -1.
                const int index = static_cast<int>(SendMessageW(CtrlHandle, TB_COMMANDTOINDEX, item, 0));
                TBBUTTON button{};
                if (index >= 0 && SendMessageW(CtrlHandle, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button))) {
                    // Remembered so that the arrow part is drawn pressed while the menu is open;
                    // CN_DROPDOWNCLOSED clears it.
                    DroppedButton = reinterpret_cast<TToolButton*>(button.dwData);
                    RepaintButton(index);
                }
            }
            break;
        }
        default:
            break;
        }
        if (HandleSkinMessage(Message, SkinData, CtrlHandle))
            return;
    }
    const HWND wnd = CtrlHandle;
    TacMainWnd::acWndProc(Message);
    if (!IsWindow(wnd) || !Active(this) || !ToolBar)
        return;
    switch (Message.Msg) {
    case WM_SIZE:
        if (!SkinData->GetUpdating())
            RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE);
        break;
    case WM_MOUSEMOVE: {
        // Hot tracking is done here for bars that are not flat; the button drawing adds cdsHot
        // under the same condition.
        if (ToolBar->GetFlat() || ToolBar->ComponentState().Contains(csDesigning))
            break;
        // The casts to short keep negative coordinates, which arrive when the mouse is captured
        // and left of or above the bar.
        const int index = IndexByMouse(TPoint(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))));
        if (index == HotButtonIndex || (index >= 0 && !ToolBar->Buttons(index)->GetEnabled()))
            break;
        const int old = HotButtonIndex;
        // Set before the repaints, because the drawing compares each button with this index: the
        // old one must come out normal and the new one hot.
        HotButtonIndex = index;
        // The old index may no longer exist. A button that is down is left as it is, since
        // RepaintButton passes an empty state and would draw it without its checked look.
        if (old >= 0 && old < ToolBar->ButtonCount() && !ToolBar->Buttons(old)->GetDown())
            RepaintButton(old);
        if (index >= 0 && !ToolBar->Buttons(index)->GetDown())
            RepaintButton(index);
        break;
    }
    case CM_MOUSELEAVE: {
        const int old = HotButtonIndex;
        HotButtonIndex = -1;
        if (old >= 0 && old < ToolBar->ButtonCount() && !ToolBar->Buttons(old)->GetDown())
            RepaintButton(old);
        break;
    }
    default:
        if (Message.Msg == CN_DROPDOWNCLOSED) {
            TToolButton* dropped = DroppedButton;
            // Cleared before the repaint so that the arrow loses its pressed look; the bar
            // comparison skips a button that now belongs elsewhere.
            DroppedButton = nullptr;
            HotButtonIndex = -1;
            if (dropped && dropped->GetToolBar() == ToolBar)
                RepaintButton(dropped->GetIndex());
        }
        break;
    }
}

// Draws one button at once, outside WM_PAINT, through the same method the bar's painting pass
// uses. An index out of range or an invisible button does nothing.
void TacToolBarVCLWnd::RepaintButton(int Index)
{
    if (!ToolBar || Index < 0 || Index >= ToolBar->ButtonCount() || !ToolBar->Buttons(Index)->GetVisible())
        return;
    RefreshGeometry(this);
    const TRect d = DisplayRect();
    const TWindowDC dc(CtrlHandle, true);
    if (!dc.Get())
        return;
    const TSavedDC saved(dc.Get());
    // The button is copied to its client position. On a window DC with the client area at x 2, a
    // button at 10 must land at 12.
    SetViewportOrgEx(dc.Get(), d.left, d.top, nullptr);
    // The drawing method writes to the bar's canvas, so that canvas is put on this DC for the
    // duration of the call.
    const TCanvasOnDC onWindow(ToolBar->GetCanvas(), dc.Get());
    TTBCustomDrawFlags flags;
    flags << tbNoEdges << tbNoEtchedEffect;
    bool defaultDraw = false;
    // The state set is empty; the hot look comes from HotButtonIndex, which the callers update
    // first.
    OurAdvancedCustomDrawButton(ToolBar, ToolBar->Buttons(Index), TCustomDrawState(), cdPrePaint, flags, defaultDraw);
}

void TacToolBarVCLWnd::OurAdvancedCustomDraw(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage,
                                             bool& DefaultDraw)
{
    if (!SkinData->Skinned(true)) {
        DefaultDraw = true;
        return;
    }
    if (SkinData->GetUpdating())
        return;
    // The background is drawn once, before the buttons; at the other stages the bar's standard
    // drawing is merely turned off.
    if (Stage != cdPrePaint) {
        DefaultDraw = false;
        return;
    }
    TBitmap* cache = SkinData->FCacheBmp;
    SkinData->EnsureCacheBmp();
    // The bitmap may have been created by the call above, so the pointer is read again.
    cache = SkinData->FCacheBmp;
    cache->GetCanvas()->GetFont()->Assign(Sender->GetFont());
    RefreshGeometry(this);
    // The size is compared as well as the flag, so that a picture made for another window size is
    // not copied.
    if (SkinData->BGChanged || cache->GetWidth() != WndSize.cx || cache->GetHeight() != WndSize.cy)
        PrepareCache();
    const TRect c = DisplayRect();
    TCanvas* canvas = Sender->GetCanvas();
    const HDC dc = canvas->GetHandle();
    PaintControlCorners(SkinData, 0, 15);
    {
        // The clip below holds for the background copy alone and ends with this block.
        const TSavedDC saved(dc);
        IntersectClipRect(dc, ARect.left, ARect.top, ARect.right, ARect.bottom);
        const bool designing = Sender->ComponentState().Contains(csDesigning);
        for (int i = 0; i < Sender->ControlCount(); ++i) {
            TControl* child = Sender->Controls(i);
            if (!child->GetVisible())
                continue;
            auto* button = dynamic_cast<TToolButton*>(child);
            // Buttons are drawn by their own pass; separators show the bar.
            if (button && (designing || button->GetStyle() == tbsSeparator || button->GetStyle() == tbsDivider))
                continue;
            const bool graphic = dynamic_cast<TWinControl*>(child) == nullptr;
            // With this option on, graphic controls other than tool buttons get the bar's
            // background drawn beneath them.
            if (graphic && !button && SkinData->GetSkinManager()->Options.StdImgTransparency)
                continue;
            // What is left out of the background copy is a child that covers its own area, which
            // avoids flicker. A windowed child that is not opaque keeps the background under it,
            // except at design time.
            if (!(child->ControlStyle.Contains(csOpaque) || graphic || designing))
                continue;
            const TRect b = child->GetBoundsRect();
            RECT overlap{};
            if (IntersectRect(&overlap, &b, &ARect))
                ExcludeClipRect(dc, b.left, b.top, b.right, b.bottom);
        }
        // ARect is in client coordinates and the cache in window coordinates, hence the added
        // client origin.
        BitBlt(dc, ARect.left, ARect.top, ARect.Width(), ARect.Height(), cache->GetCanvas()->GetHandle(),
               c.left + ARect.left, c.top + ARect.top, SRCCOPY);
    }
    // Sent after the copy, so that children hear of it when the new background is in place.
    TMessage finished{SkinCommandMessage, SkinCommandWParam(SKC_UPDATE_FINISHED), 0, 0};
    BroadcastToChildren(Sender, finished);
    if (c.left > 0 || c.top > 0 || c.right < WndSize.cx || c.bottom < WndSize.cy)
        SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
}

// Builds the button in its own bitmap in the order background, border, caption, image, arrow,
// dimming, and copies it to the bar's canvas last. Both the bar's painting pass and RepaintButton
// come through here.
void TacToolBarVCLWnd::OurAdvancedCustomDrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State,
                                                   TCustomDrawStage Stage, TTBCustomDrawFlags& Flags,
                                                   bool& DefaultDraw)
{
    if (!SkinData->Skinned(true)) {
        DefaultDraw = true;
        return;
    }
    // Set before the stage test, so that standard drawing stays off at the later stages too.
    DefaultDraw = false;
    if (Stage != cdPrePaint || !Button)
        return;
    const int index = Button->GetIndex();
    if (!Sender->GetFlat() && !Sender->ComponentState().Contains(csDesigning) && index == HotButtonIndex)
        State.Include(cdsHot);
    Flags << tbNoEdges << tbNoEtchedEffect;
    RECT item{};
    SendMessageW(CtrlHandle, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    const TRect r = item;
    // The rectangle starts out zeroed, so a button the bar gives no rectangle for ends here as
    // well.
    if (r.IsEmpty())
        return;
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!SkinData->FCacheBmp || SkinData->BGChanged)
        PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp;
    TOwned<TBitmap> b(MakeBitmap32(r.Width(), r.Height()));
    TCanvas* canvas = b->GetCanvas();
    canvas->GetFont()->Assign(Sender->GetFont());

    TCustomDrawState disabledOnly;
    disabledOnly.Include(cdsDisabled);
    int state = 0;
    // An empty state or disabled alone gives 0, hot gives 1, selected or checked gives 2. Disabled
    // together with checked is still 2; a marked or indeterminate button is 2 whatever State
    // holds.
    if (Button->GetMarked() || Button->GetIndeterminate() || (!State.Empty() && State != disabledOnly))
        state = State.Contains(cdsSelected) || State.Contains(cdsChecked) || Button->GetMarked() ||
                        Button->GetIndeterminate()
                    ? 2
                    : 1;
    const int section = manager->ConstData.Sections[ssToolButton];
    const TRect d = DisplayRect();
    // The button's place in the cache: client origin 2 plus button left 10 gives 12.
    const TPoint bgOffset(d.left + r.left, d.top + r.top);
    const TRect face(0, 0, r.Width(), Button->GetHeight());
    PaintSkinBackground(section, CacheAsBackground(cache), state, face, bgOffset, b.get(), manager);
    const int border = manager->GetMaskIndex(section, L"BORDERSMASK");
    if (manager->IsValidImgIndex(border))
        PaintSkinImage(b.get(), face, CacheAsBackground(cache, bgOffset.x, bgOffset.y),
                       manager->ma[static_cast<size_t>(border)], state, true);

    const bool dropDown = Button->GetStyle() == tbsDropDown;
    // A drop-down button keeps a strip at its right for the arrow. With a width of 40 and a scroll
    // bar width of 17, the content gets 25 and the arrow 15.
    const int contentWidth = r.Width() - (dropDown ? GetSystemMetrics(SM_CXVSCROLL) - 2 : 0);
    const bool shift = state == 2 && ContentShiftsOnClick(section, manager);
    TCustomImageList* images = Sender->GetImages();
    const int imageIndex = Button->GetImageIndex();
    if (Sender->GetShowCaptions()) {
        const String text = Button->GetCaption();
        TRect tr;
        if (Sender->GetList()) {
            // In list layout the caption stands to the right of the image: an image 16 wide puts
            // the text at 22, no image puts it at 1.
            tr = TRect(images && imageIndex >= 0 ? images->GetWidth() + 6 : 1, 2, contentWidth - 2,
                       Button->GetHeight() - 2);
        } else {
            const int dx = (contentWidth - canvas->TextWidth(text)) / 2;
            const int a = canvas->TextHeight(L"A");
            int top = 0, bm = 0;
            if (images) {
                // Image, a gap of 3 and one text line are centred as a block. Button 40 high,
                // image 16, text 13: bm is 4, the text starts at 23 and ends at 36, which is just
                // its own height.
                bm = (Button->GetHeight() - images->GetHeight() - a - 3) / 2;
                top = bm + images->GetHeight() + 3;
            } else {
                bm = (Button->GetHeight() - a) / 2;
                top = bm;
            }
            tr = TRect(dx - 1, top, contentWidth - dx + 2, Button->GetHeight() - bm);
        }
        if (shift)
            OffsetRect(&tr, 1, 1);
        canvas->GetBrush()->SetStyle(bsClear);
        WriteSectionText(canvas, text, true, manager, state > 0 ? 1 : 0,
                         ResolveParentSkinIndex(Sender, section, manager, state), 0x25, tr);
    }
    if (images && imageIndex >= 0 && imageIndex < ImageListCount(images)) {
        UINT itemState = 0;
        if (state == 2)
            itemState |= CDIS_SELECTED;
        else if (state == 1)
            itemState |= CDIS_HOT;
        if (!Button->GetEnabled())
            itemState |= CDIS_DISABLED;
        if (DrawToolButtonGlyphProc)
            DrawToolButtonGlyphProc(Sender, Button, itemState, b.get(), 0, 0);
        else
            images->Draw(canvas, (contentWidth - images->GetWidth()) / 2 + (shift ? 1 : 0),
                         (r.Height() - images->GetHeight()) / 2 + (shift ? 1 : 0), imageIndex, Button->GetEnabled());
    }
    const int arrow = manager->ConstData.ScrollBtns[asBottom].GlyphIndex;
    if (dropDown && manager->IsValidImgIndex(arrow)) {
        // The arrow has a state of its own: pressed while this button's menu is open or the button
        // is down, otherwise hot or normal.
        int arrowState = 0;
        if ((DroppedButton == Button && Button->GetDropdownMenu()) || Button->GetDown())
            arrowState = 2;
        else if (State.Contains(cdsHot))
            arrowState = 1;
        const TRect part(contentWidth, 0, r.Width(), r.Height());
        const int mask = manager->ConstData.ScrollBtns[asBottom].MaskIndex;
        if (manager->IsValidImgIndex(mask))
            PaintSkinImage(b.get(), part, CacheAsBackground(b.get()), manager->ma[static_cast<size_t>(mask)],
                           arrowState, true);
        const TsMaskData& g = manager->ma[static_cast<size_t>(arrow)];
        const int x = (part.Width() - g.Width - 3) / 2 + contentWidth + 2;
        const int y = (Sender->GetButtonHeight() - g.Height) / 2;
        DrawSkinImageAt(b.get(), TRect(x, y, x + g.Width, y + g.Height), arrowState, 1, g, CacheAsBackground(b.get()));
    }
    // The glyph painter draws a class-library list's image as it is: a
    // button of a disabled bar is dimmed here like a disabled button.
    if (!Button->GetEnabled() || !Sender->GetEnabled() || Button->GetIndeterminate()) {
        TCacheInfo parentBg;
        // The effects work against the parent's background, so the position passed along adds the
        // window's position to the button's place in the window.
        GetParentWndCacheInfo(CtrlHandle, parentBg);
        ApplyControlBitmapEffects(b.get(), 1, Sender, parentBg, TPoint(WndPos.x + bgOffset.x, WndPos.y + bgOffset.y));
    }
    BitBlt(Sender->GetCanvas()->GetHandle(), Button->GetLeft(), Button->GetTop(), r.Width(), r.Height(),
           b->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}
