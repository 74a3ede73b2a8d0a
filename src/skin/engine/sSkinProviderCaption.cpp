// The caption of a skinned form: where the icon and each caption button sit
// in the form image, which glyph each button shows, and which element a
// screen point falls on (the provider's hit test).
//
// Rectangles are in form-image coordinates: (0, 0) is the top-left of the
// image, which includes the shadow margins when there is a border window.
#include "sSkinProvider.h"
#include "sMDISupport.h"
#include "acTitleBar.h"
#include "sBorderWindow.h"
#include "Menus.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"
#include <algorithm>

namespace {

// Null for a missing form and for one whose window does not exist yet. Testing HandleAllocated
// first keeps a mere question about the form from creating its window, which the VCL does when the
// handle is asked for.
HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

// A form without a window counts as not maximised, so the layout code can ask at any time.
bool Maximized(TCustomForm* Form)
{
    HWND wnd = HandleOf(Form);
    return wnd && IsZoomed(wnd);
}

bool Minimized(TCustomForm* Form)
{
    HWND wnd = HandleOf(Form);
    return wnd && IsIconic(wnd);
}

// Left and top belong to the rectangle, right and bottom do not: with left 10 and right 30, x = 10
// is inside and x = 30 is not. An empty rectangle therefore holds no point, which is what keeps
// hidden buttons out of the hit test.
bool Contains(const TRect& R, const TPoint& P)
{
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

} // namespace

// ---------------------------------------------------------------------------
TsCustomSysMenu* TsSkinProvider::SysMenu()
{
    // Null both when there is no menu and when SystemMenu is of another class. The callers take
    // null to mean that the form has no system buttons.
    return dynamic_cast<TsCustomSysMenu*>(SystemMenu);
}

bool TsSkinProvider::SystemMenuAllowed()
{
    return Form && Form->GetBorderIcons().Contains(biSystemMenu);
}

// A borderless form still counts as framed when its window has the WS_CHILD style. The style is
// read only once the window exists.
bool TsSkinProvider::HasFrame()
{
    return Form && (Form->GetBorderStyle() != bsNone || (HandleOf(Form) &&
                                                          (GetWindowLongW(HandleOf(Form), GWL_STYLE) & WS_CHILD)));
}

// Starts from close, maximise and minimise, adds help and takes off what the menu hides. With help
// present and minimise hidden that is 3 + 1 - 1 - 0 = 3. Close is counted whenever the system menu
// is allowed.
int TsSkinProvider::SysButtonsCount()
{
    TsCustomSysMenu* menu = SysMenu();
    if (!menu || !SystemMenuAllowed())
        return 0;
    return 3 + (Form->GetBorderIcons().Contains(biHelp) ? 1 : 0) - (menu->VisibleMin() ? 0 : 1) -
           (menu->VisibleMax() ? 0 : 1);
}

// Turns section names into indexes of the current skin, so it has to run again after each skin
// change. Without a manager all three become -1. A form's own title section wins; an empty or
// unknown name falls back to the skin's form title.
void TsSkinProvider::UpdateTitleIndexes()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!manager) {
        FTitleSkinIndex = FCaptionSkinIndex = FHeaderIndex = -1;
        return;
    }
    FTitleSkinIndex = FTitleSkin.empty() ? -1 : manager->GetSkinIndex(FTitleSkin);
    if (FTitleSkinIndex < 0)
        FTitleSkinIndex = manager->ConstData.Sections[ssFormTitle];
    FCaptionSkinIndex = manager->ConstData.Sections[ssCaption];
    FHeaderIndex = manager->ConstData.Sections[ssFormHeader];
}

// ---------------------------------------------------------------------------
void TsSkinProvider::InitCaptionButtons()
{
    const TBorderStyle style = Form ? Form->GetBorderStyle() : bsNone;
    // Set before the early return below, so the button size is known even without a skin. Styles
    // other than these three get the small glyphs and no spacing between the buttons.
    BigButtons = style == bsSingle || style == bsSizeable || style == bsDialog;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!manager || manager->ConstData.IndexGLobalInfo < 0)
        return;
    ButtonMin.cpHitCode = HTMINBUTTON;
    ButtonMax.cpHitCode = HTMAXBUTTON;
    ButtonClose.cpHitCode = HTCLOSE;
    ButtonHelp.cpHitCode = HTHELP;
    if (BigButtons) {
        TsCustomSysMenu* menu = SysMenu();
        const bool withOthers = menu && (menu->VisibleMax() || menu->VisibleMin());
        ButtonMin.cpGlyphType = tgMin;
        ButtonMax.cpGlyphType = tgMax;
        // A close button that stands without maximise and minimise has a glyph of its own.
        ButtonClose.cpGlyphType = withOthers ? tgClose : tgCloseAlone;
        ButtonHelp.cpGlyphType = tgHelp;
    } else {
        ButtonClose.cpGlyphType = tgSmallClose;
        ButtonMin.cpGlyphType = tgSmallMin;
        ButtonMax.cpGlyphType = tgSmallMax;
        ButtonHelp.cpGlyphType = tgSmallHelp;
    }
    // CalcItems reads this flag: only a button that has it may be aligned to the top by the skin's
    // BIVAlign; the others are centred on VCenter.
    for (TsCaptionButton* button : {&ButtonMin, &ButtonMax, &ButtonClose, &ButtonHelp})
        button->cpHaveAlignment = BigButtons;
    if (Form->GetFormStyle() == fsMDIForm && !manager->ComponentState().Contains(csDesigning)) {
        MDIMin.cpGlyphType = tgSmallMin;
        MDIMax.cpGlyphType = tgSmallMax;
        MDIClose.cpGlyphType = tgSmallClose;
        MDIMin.cpHaveAlignment = MDIMax.cpHaveAlignment = MDIClose.cpHaveAlignment = false;
    }
    // UserButtonWidth takes the width of user buttons from this image, so the index must be looked
    // up again when the skin changes.
    UserBtnIndex = manager->GetMaskIndex(manager->ConstData.IndexGLobalInfo, L"TITLEBUTTON");
}

// The result is in image coordinates, hence the shadow margin with a border window. With a shadow
// of 8 and a BITopMargin of 2 the buttons start at 10, or at 12 when the form is maximised.
int TsSkinProvider::TitleButtonsTop()
{
    const bool zoomed = Maximized(Form);
    if (!BorderForm)
        return zoomed ? 6 : 0;
    TsSkinManager* manager = FCommonData->GetSkinManager();
    return ShadowSize().top + (zoomed ? 4 : (manager ? manager->CommonSkinData.BITopMargin : 0));
}

// Adds up widths without placing anything; SaveButtonsBackground sizes its zone from the sum. Big
// buttons 30 wide with a right margin of 4 and a spacing of 2 give 4 + 30 + 32 + 32 = 98 for
// close, maximise and minimise. A button added to CalcItems has to be added here too.
int TsSkinProvider::CaptionButtonsWidth()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!manager)
        return 0;
    int result = manager->CommonSkinData.BIRightMargin;
    const int spacing = BigButtons ? manager->CommonSkinData.BISpacing : 0;
    TsCustomSysMenu* menu = SysMenu();
    if (menu && SystemMenuAllowed()) {
        result += CaptionButtonWidth(ButtonClose);
        if (menu->VisibleMax())
            result += spacing + CaptionButtonWidth(ButtonMax);
        if (menu->VisibleMin())
            result += spacing + CaptionButtonWidth(ButtonMin);
        if (Form->GetBorderIcons().Contains(biHelp))
            result += spacing + CaptionButtonWidth(ButtonHelp);
    }
    if (TsTitleButtons* buttons = TitleButtonsOf(this); buttons && buttons->Count() > 0) {
        result += 6;
        for (int i = 0; i < buttons->Count(); ++i)
            result += spacing + UserButtonWidth(*buttons->Items(i));
    }
    return result;
}

// The wider of the button's glyph plus 2 pixels and one state of the skin's image, which holds its
// states side by side. An image 96 wide with 4 states gives 24, so a glyph of 32 wins with 34.
// Without a usable image 21 stands in, and the ImageCount test also prevents a division by zero.
int TsSkinProvider::UserButtonWidth(TsTitleButton& Button)
{
    const int glyph = Button.Glyph && !Button.Glyph->GetEmpty() ? Button.Glyph->GetWidth() + 2 : 0;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    int image = 21;
    if (manager && manager->IsValidImgIndex(UserBtnIndex) && manager->ma[UserBtnIndex].ImageCount > 0)
        image = manager->ma[UserBtnIndex].Width / manager->ma[UserBtnIndex].ImageCount;
    return std::max(glyph, image);
}

// Lays the caption out in a fixed order: the vertical centre, the icon, the buttons from right to
// left, and last the title bar, which gets the stretch that remains. HitTest and the painting
// depend on these rectangles, so a change of size, state, skin or button set needs a new call
// before either is used.
void TsSkinProvider::CalcItems()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!Form || !manager)
        return;
    HWND wnd = HandleOf(Form);
    const TRect shadow = ShadowSize();
    const TsSkinDataValues& skin = manager->CommonSkinData;
    const bool zoomed = Maximized(Form);
    int top;
    if (BorderForm) {
        top = TitleButtonsTop();
        FHeaderHeight = CaptionHeight(true) + shadow.top;
        // Measured up from the bottom of the header, so the shadow and any extra height stay above
        // the title. A header of 40 with a title height of 30 gives 40 - 15 = 25.
        VCenter = FHeaderHeight - SkinTitleHeight(false) / 2;
        // The skin's centre offset is left out only for a maximised form whose skin gives a
        // different title height for that state.
        if (!(zoomed && SkinTitleHeightOf(skin, false) != SkinTitleHeightOf(skin, true)))
            VCenter += skin.ExCenterOffs;
    } else {
        CacheSystemMetrics();
        VCenter = CaptionHeight(true) / 2;
        top = zoomed ? SysFrameWidth - 1 : 0;
        FHeaderHeight = GetNativeBorderWidth(wnd, BorderForm, true) + CaptionHeight(true) + shadow.top;
        // The image includes the native frame here, so half of its width moves the centre down: a
        // caption of 30 and a border of 8 give 15 + 4 = 19.
        VCenter += GetWndBorderWidth(wnd, nullptr, true) / 2;
    }
    if (zoomed)
        VCenter += 2;

    const int b = GetWndBorderWidth(wnd, BorderForm, true);
    FIconRect.left = b + skin.BILeftMargin + shadow.left;
    if (IconVisible()) {
        const int w = TitleIconWidth(), h = TitleIconHeight();
        FIconRect.top = VCenter - h / 2;
        FIconRect.right = FIconRect.left + w;
        FIconRect.bottom = FIconRect.top + h;
    } else {
        // Without an icon the rectangle is empty but still placed, because the title bar starts at
        // its right edge.
        FIconRect.top = VCenter;
        FIconRect.right = FIconRect.left;
        FIconRect.bottom = VCenter;
    }

    // The right edge of the first button. An image 400 wide with a margin of 4, a shadow of 10 and
    // a border of 1 gives 400 - 4 - 10 - 4 = 382, as the border counts for at least 4.
    int right = CaptionWidth() - skin.BIRightMargin - shadow.right - std::max(4, b);
    // Moves small buttons left by up to 2 pixels when the border window adds less than that: an
    // extra width of 0 gives -2, one of 2 or more gives 0.
    if (!BigButtons)
        right += std::min(0, BorderFormExtraBorderWidth(BorderForm, wnd) - 2);
    int x = right;
    const int h = TitleButtonHeight();
    // Puts the button's right edge at x and moves x on to where the next button ends. With x =
    // 382, a width of 30 and a spacing of 2 the button covers 352 to 382 and x becomes 350. The
    // order of the calls is thus the order on the screen, from the right.
    auto place = [&](TsCaptionButton& button) {
        const int w = CaptionButtonWidth(button);
        button.cpRect.right = x;
        button.cpRect.left = x - w;
        button.cpRect.top = button.cpHaveAlignment && skin.BIVAlign == 1 ? top : VCenter - h / 2;
        button.cpRect.bottom = button.cpRect.top + h;
        x = button.cpRect.left - skin.BISpacing * (BigButtons ? 1 : 0);
    };
    // A hidden button gets an empty rectangle and leaves x alone, so the next one takes its place
    // and no point can hit it.
    auto empty = [&](TsCaptionButton& button) {
        button.cpRect = TRect(x, VCenter, x, VCenter);
    };
    TsCustomSysMenu* menu = SysMenu();
    if (menu && SystemMenuAllowed()) {
        place(ButtonClose);
        if (menu->VisibleMax()) {
            if (BigButtons)
                ButtonMax.cpGlyphType = zoomed ? tgNormal : tgMax;
            place(ButtonMax);
        } else
            empty(ButtonMax);
        if (menu->VisibleMin()) {
            // A minimised form other than the main form shows the restore glyph on its minimise
            // button.
            const bool strip = Minimized(Form) && (!Application || Application->GetMainForm() != Form);
            if (BigButtons)
                ButtonMin.cpGlyphType = strip ? tgNormal : tgMin;
            place(ButtonMin);
        } else
            empty(ButtonMin);
        if (Form->GetBorderIcons().Contains(biHelp)) {
            x -= 6;
            place(ButtonHelp);
        } else
            empty(ButtonHelp);
    } else {
        empty(ButtonClose);
        empty(ButtonMax);
        empty(ButtonMin);
        empty(ButtonHelp);
    }
    if (TsTitleButtons* buttons = TitleButtonsOf(this); buttons && buttons->Count() > 0) {
        x -= 6;
        for (int i = 0; i < buttons->Count(); ++i) {
            TsTitleButton& button = *buttons->Items(i);
            // Set before the visibility test, so the code follows the button's index in the list
            // and matches the 1000 + i that HitTest returns, whichever buttons are hidden.
            button.Data.cpHitCode = 1000 + i;
            // A hidden button keeps its earlier rectangle, so whoever reads cpRect must check
            // Visible first, as HitTest does.
            if (!button.Visible)
                continue;
            button.Data.cpGlyphType = button.UseSkinData ? tgUser : tgNone;
            const int w = UserButtonWidth(button);
            button.Data.cpRect = TRect(x - w, VCenter - h / 2, x, VCenter - h / 2 + h);
            x = button.Data.cpRect.left - skin.BISpacing * (BigButtons ? 1 : 0);
            if (button.Data.cpState < 0)
                button.Data.cpState = 0;
        }
    }
    // The title bar's stretch: from the icon to 6 pixels before the buttons.
    if (TsTitleBar* bar = TitleBarOf(this)) {
        // Items added since the last preparation get their skin data.
        for (int i = 0; i < bar->GetItems()->Count(); ++i)
            if (!bar->GetItems()->Items(i)->Data) {
                // One call prepares the whole bar, so the search ends at the first item without
                // data.
                UpdateTitleBar();
                break;
            }
        bar->FFullRight = right;
        bool leftItems = false;
        for (int i = 0; i < bar->GetItems()->Count(); ++i)
            leftItems = leftItems || (bar->GetItems()->Items(i)->Visible && bar->GetItems()->Items(i)->Align == tbaLeft);
        bar->FBarRect = TRect(FIconRect.right + (IconVisible() && leftItems ? 6 : 0), TitleButtonsTop(), x - 6,
                              FHeaderHeight);
        bar->FBarVCenter = VCenter;
        bar->CalcSizes();
    }
    for (TsCaptionButton* button : {&ButtonClose, &ButtonMax, &ButtonMin, &ButtonHelp})
        if (button->cpState < 0)
            button->cpState = 0;
}

// ---------------------------------------------------------------------------
void TsSkinProvider::SaveButtonsBackground(int Right, bool FullHeight)
{
    // Keeps a copy of the image under the button zone, so that buttons can be drawn again in
    // another state over a clean background. It must run while the cache does not show the buttons
    // yet.
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    if (!cache || !TempBmp)
        return;
    HWND wnd = HandleOf(Form);
    const TRect shadow = ShadowSize();
    const int native = GetNativeBorderWidth(wnd, BorderForm, true);
    const int width = GetWndBorderWidth(wnd, BorderForm, true) + CaptionButtonsWidth() + shadow.right + 10;
    const int height = GetWndBorderWidth(wnd, BorderForm, false) + native + CaptionHeight(true) + MenuHeight() +
                       shadow.top;
    TempBmp->SetPixelFormat(pf32bit);
    TempBmp->SetSize(width, height);
    const int copied = FullHeight ? height : native + CaptionHeight(true);
    // Only what lies inside both bitmaps: a narrow form has less image than
    // the zone is wide.
    const int left = Right - 1 - width;
    // Right = 101 and a zone 150 wide give left = -50: copying then starts at column 0 of the
    // image, takes 100 columns and puts them at column 50 of TempBmp. The offset keeps the zone
    // aligned to its right edge.
    const int srcLeft = std::max(0, left);
    const int w = std::min(cache->GetWidth(), Right - 1) - srcLeft;
    const int h = std::min({copied, height, cache->GetHeight()});
    if (w > 0 && h > 0)
        BitBlt(TempBmp->GetCanvas()->GetHandle(), srcLeft - left, 0, w, h, cache->GetCanvas()->GetHandle(), srcLeft,
               0, SRCCOPY);
}

// The reverse of SaveButtonsBackground, and it needs the same Right, as the place is worked out
// from it. The width comes from TempBmp, not from the buttons as they are now. A width of 0 means
// nothing is saved: loading a skin empties the bitmap so that the old skin's pixels do not return.
void TsSkinProvider::RestoreButtonsBackground(int Right)
{
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    if (!cache || !TempBmp || TempBmp->GetWidth() == 0)
        return;
    const int width = TempBmp->GetWidth();
    const int left = Right - 1 - width;
    const int dstLeft = std::max(0, left);
    const int w = std::min(cache->GetWidth(), Right - 1) - dstLeft;
    const int h = std::min(TempBmp->GetHeight(), cache->GetHeight());
    if (w > 0 && h > 0)
        BitBlt(cache->GetCanvas()->GetHandle(), dstLeft, 0, w, h, TempBmp->GetCanvas()->GetHandle(), dstLeft - left,
               0, SRCCOPY);
}

// ---------------------------------------------------------------------------
TPoint TsSkinProvider::GetFormOrigin()
{
    HWND wnd = HandleOf(Form);
    if (!wnd)
        return TPoint(0, 0);
    // An MDI child's origin is worked back from its client area. A client corner at (108, 138)
    // with borders of 8 and a caption of 30 gives (100, 100). A minimised child has no caption to
    // take off.
    if (Form->GetFormStyle() == fsMDIChild) {
        POINT p{0, 0};
        ClientToScreen(wnd, &p);
        const int caption = IsIconic(wnd) ? 0 : CaptionHeight(true);
        return TPoint(p.x - GetWndBorderWidth(wnd, BorderForm, true),
                      p.y - (GetNativeBorderWidth(wnd, BorderForm, true) + caption));
    }
    RECT r{};
    GetWindowRect(wnd, &r);
    return TPoint(r.left, r.top);
}

// The result is not clamped: a point left of or above the form comes out negative.
TPoint TsSkinProvider::PointToForm(int X, int Y)
{
    const TPoint origin = GetFormOrigin();
    return TPoint(X - origin.x, Y - origin.y);
}

// The steps run from the most specific element to the widest and the first match wins, so a button
// near the edge beats the sizing border. With a border window the buttons, title bar items and
// sizing edges are skipped here. Besides the system's hit codes it returns 1000 + i for user
// buttons and 2000 + i for title bar items.
int TsSkinProvider::HitTest(const TPoint& ScreenPoint)
{
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!wnd || !manager)
        return HTCLIENT;
    const TPoint p = PointToForm(ScreenPoint.x, ScreenPoint.y);
    TsCustomSysMenu* menu = SysMenu();
    const bool minimized = IsIconic(wnd);
    const bool help = Form->GetBorderIcons().Contains(biHelp);
    const bool sysAllowed = SystemMenuAllowed();

    // 1 and 2: the caption buttons, counted the same way for both steps.
    if (!BorderForm && menu) {
        struct TEntry {
            TsCaptionButton* Button;
            bool Counted;
        };
        const bool showMax = menu->VisibleMax();
        const bool showMin = menu->VisibleMin() || minimized;
        const TEntry entries[] = {{&ButtonClose, sysAllowed},
                                  {&ButtonMax, sysAllowed && showMax},
                                  {&ButtonMin, sysAllowed && showMin},
                                  {&ButtonHelp, sysAllowed && help}};
        for (const TEntry& e : entries) {
            if (!e.Counted || !Contains(e.Button->cpRect, p))
                continue;
            // A disabled button answers as plain caption. Maximise also counts as enabled when the
            // form can be restored and is not minimised, and minimise is always live on a
            // minimised form, where it restores.
            int code = HTCAPTION;
            if (e.Button == &ButtonClose)
                code = static_cast<TsSystemMenu*>(menu)->EnabledClose() ? HTCLOSE : HTCAPTION;
            else if (e.Button == &ButtonMax)
                code = menu->EnabledMax() || (menu->EnabledRestore() && !minimized) ? HTMAXBUTTON : HTCAPTION;
            else if (e.Button == &ButtonMin)
                code = minimized || menu->EnabledMin() ? HTMINBUTTON : HTCAPTION;
            else
                code = HTHELP;
            return code;
        }
    }
    // Then the user title buttons: a disabled one answers as the caption.
    if (!BorderForm)
        if (TsTitleButtons* buttons = TitleButtonsOf(this))
            for (int i = 0; i < buttons->Count(); ++i) {
                const TsTitleButton& button = *buttons->Items(i);
                // A disabled button is not returned from here: the point goes on to the later
                // steps, which normally end in the caption band.
                if (button.Visible && Contains(button.Data.cpRect, p) && button.Enabled)
                    return 1000 + i;
            }
    // Then the title bar's items: spacers and labels are no element, a
    // disabled item answers as the caption and a tab that is down as the
    // client (it cannot be pressed again).
    if (!BorderForm)
        if (TsTitleBar* bar = TitleBarOf(this))
            for (int i = 0; i < bar->GetItems()->Count(); ++i) {
                const TacTitleBarItem& item = *bar->GetItems()->Items(i);
                if (!item.Visible || !Contains(item.Rect, p))
                    continue;
                // Leaves the loop rather than trying further items: the point has found its item,
                // and the steps below decide what it counts as.
                if (item.Style == bsSpacing || item.Style == bsInfo || !item.Enabled)
                    break;
                if (item.Style == bsTab && item.GetDown())
                    return HTCLIENT;
                return 2000 + i;
            }

    // 3: the sizing edges.
    const int b = GetWndBorderWidth(wnd, BorderForm, true);
    const int width = WindowRectWidth(wnd), height = WindowRectHeight(wnd);
    int code = HTCLIENT;
    // The vertical edge is found first and the horizontal test then turns it into a corner. In a
    // window of 300 by 200 with b = 8, the point (3, 195) is below 192 and gives HTBOTTOM, then 3
    // < 8 makes it HTBOTTOMLEFT.
    if (!IsZoomed(wnd) && HasSizeFrame() && !BorderForm) {
        if (p.y > height - b)
            code = HTBOTTOM;
        else if (p.y < GetNativeBorderWidth(wnd, BorderForm, false))
            code = HTTOP;
        if (p.x < b)
            code = code == HTTOP ? HTTOPLEFT : code == HTBOTTOM ? HTBOTTOMLEFT : HTLEFT;
        else if (p.x > width - b)
            code = code == HTTOP ? HTTOPRIGHT : code == HTBOTTOM ? HTBOTTOMRIGHT : HTRIGHT;
        if (code != HTCLIENT)
            return code;
    }

    // 4: the caption band.
    const int c = GetSysCaptionHeight(Form);
    const int d = GetNativeBorderWidth(wnd, BorderForm, true);
    const int e = GetNativeBorderWidth(wnd, BorderForm, false);
    if (p.y >= 0 && p.y <= c + d && CaptionHeight(true) > 0) {
        // The menu line can overlap the lower part of the caption band, so it is tested before the
        // icon and the caption. A maximised MDI child's buttons sit in that line and come before
        // the menu itself.
        if (MenuHeight() > 0 && p.y >= e + c && p.y <= e + CaptionHeight(false) + MenuHeight()) {
            if (const int code = MDIChildButtonAt(this, p))
                return code;
            return HTMENU;
        }
        if (Contains(FIconRect, p))
            return HTSYSMENU;
        return HTCAPTION;
    }

    // 5: below the caption and the menu lines.
    if (p.y > c + d + MenuLines() * MenuHeight()) {
        const Integer grip = manager->ConstData.GripRightBottom;
        if (GripVisible() && manager->IsValidImgIndex(grip)) {
            TPoint g = GripPosition(grip);
            // With a border window the grip's position includes the extra title height, the extra
            // border and the shadow. They are taken off before the comparison with the point.
            if (BorderForm) {
                g.y -= BorderFormExtraTitleHeight(BorderForm) + ShadowSize().top;
                g.x -= BorderFormExtraBorderWidth(BorderForm, wnd) + ShadowSize().left;
            }
            if (p.x > g.x && p.y > g.y)
                return HTBOTTOMRIGHT;
        }
        return HTCLIENT;
    }
    // 6: the menu lines, with a maximised MDI child's buttons.
    if (const int code = MDIChildButtonAt(this, p))
        return code;
    return HTMENU;
}

