// What a skinned system dialog paints beyond its plain frame: the extended
// border and shadow in its border window (read back from the screen) and
// how that window follows activation, caption and hot title buttons; the
// title icon, glow and ellipsis; the font of owner-drawn items; nested
// children in the image of the animated show; the background answer of the
// frame under its scroll bars; the corners outside the region; the popup
// menu windows of the hook and the control table's remaining rows.
#include "DialogScene.h"

#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "TacMnuWnd.h"
#include "acntUtils.h"
#include "sBorderWindow.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "OwnMessages.h"

using namespace dialog_scene;

namespace {

// Without WS_VISIBLE the dialogs are created hidden, so a test can look up the handler, move the
// window or add children before the first paint.
constexpr DWORD BoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD Visible = WS_CHILD | WS_VISIBLE;

// Colours of the "Dialog" test skins (0x00RRGGBB).
constexpr Cardinal TitleActive = 0x607030, TitleInactive = 0x506020;
constexpr Cardinal PlateActive = 0x803060;
// The two looks differ by 0x10 in blue alone, so tests compare them for equality. A tolerance of
// 16 or more would no longer tell hot from normal.
constexpr Cardinal CloseNormal = 0xE00000, CloseHot = 0xE00010;
// The extended border image: inactive frame #A03010, active one blue + 16.
constexpr Cardinal ShadowActive = 0xA03020, ShadowInactive = 0xA03010;

Cardinal ToRgb(COLORREF C)
{
    // A COLORREF holds red in its low byte, so red and blue change places and green stays. For
    // example 0x2030A0 from GetPixel becomes 0xA03020, the form in which the constants above are
    // written.
    return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

Cardinal ScreenPixelAt(int X, int Y)
{
    // Pending paint and activation messages are delivered first, otherwise the pixel could still
    // show the look from before the last change. A point off the screen gives CLR_INVALID, which
    // ToRgb turns into 0xFFFFFF, so such a read looks like white.
    testing_support::PumpMessages();
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, X, Y);
    ReleaseDC(nullptr, screen);
    return ToRgb(c);
}

Cardinal CachePixel(acDials::TacDialogWnd* Handler, int X, int Y)
{
    // Reads the handler's cached image directly, so neither other windows nor the screen affect
    // the result. The mask drops the alpha byte, which the colour constants do not carry.
    return GetBitmap32Pixel(Handler->SkinData->FCacheBmp, X, Y) & 0xFFFFFF;
}

TPoint Middle(const TRect& R)
{
    return TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2);
}

// A channel of an 0x00RRGGBB colour: 0 blue, 1 green, 2 red.
int Channel(Cardinal C, int Index)
{
    // For 0xA03020, index 2 gives 0xA0, index 1 gives 0x30 and index 0 gives 0x20.
    return static_cast<int>((C >> (8 * Index)) & 0xFF);
}

// The colour C at Alpha over the black desktop.
void ExpectOverBlack(Cardinal Pixel, Cardinal C, int Alpha)
{
    // With no light behind it, a blended channel is the colour times alpha over 255. ShadowActive
    // at alpha 128 is expected as red 160 * 128 / 255 = 80, green 24 and blue 16. The tolerance of
    // 3 absorbs rounding in the blend.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Channel(Pixel, i), Channel(C, i) * Alpha / 255, 3) << std::hex << Pixel;
}

TacProviderBorderForm* BorderOf(acDials::TacDialogWnd* Handler)
{
    // Gives null both for a missing handler and for a border form of another type, so callers need
    // a single null test.
    return Handler ? dynamic_cast<TacProviderBorderForm*>(Handler->BorderForm) : nullptr;
}

HWND BorderWnd(acDials::TacDialogWnd* Handler)
{
    TacProviderBorderForm* border = BorderOf(Handler);
    // Each link is tested before the next is followed, and the handle is requested only once it is
    // allocated. Asking for the window therefore gives null instead of depending on what GetHandle
    // does without one.
    return border && border->AForm && border->AForm->HandleAllocated() ? border->AForm->GetHandle() : nullptr;
}

// A pixel of the border window's image, from the screen.
Cardinal BorderPixel(acDials::TacDialogWnd* Handler, int X, int Y)
{
    // The rectangle is read anew for each pixel, so the coordinates stay right if the window moves
    // or is resized. Without a border window it stays zero and the read would hit the corner of
    // the screen, which is why tests assert Ready first.
    RECT r{};
    GetWindowRect(BorderWnd(Handler), &r);
    return ScreenPixelAt(r.left + X, r.top + Y);
}

// A dialog shown with extended borders of a "DialogBorders" skin, its border
// window in front of the black desktop.
struct TBorderedDialog {
    // The member order matters: members are destroyed in reverse, so the dialog goes away while
    // the scene it was created in still exists.
    TDialogScene scene;
    std::unique_ptr<TDialog> dialog;
    // Looked up, not owned here. It stays null when the dialog got no handler, and Ready then
    // reports false.
    acDials::TacDialogWnd* h = nullptr;

    explicit TBorderedDialog(const wchar_t* Skin = L"DialogBorders", const wchar_t* Title = L"A")
        : scene(Skin)
    {
        // The manager is set up before the dialog is created, so the handler meets these settings
        // from its start. Glow is off so that a hot button shows its plain hot image.
        scene.manager->SetExtendedBorders(true);
        scene.manager->Effects()->AllowGlowing = false;
        testing_support::PumpMessages();
        SetCursorPos(0, 0);
        dialog = std::make_unique<TDialog>(BoxStyle, 0, Title, 160, 60);
        h = DialogHandler(dialog->Wnd);
        // The whole border window on the screen, away from the cursor.
        SetWindowPos(dialog->Wnd, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!h)
            return;
        dialog->Show();
        // Really active: no late activation message of the system changes the
        // look a test sets.
        SetForegroundWindow(dialog->Wnd);
        SetActiveWindow(dialog->Wnd);
        // Activation may arrive late, so it is polled with at most 50 sleeps of 2 ms. The limit
        // keeps a refused activation from hanging the test; Ready checks the active window again
        // and fails instead.
        for (int i = 0; i < 50 && GetActiveWindow() != dialog->Wnd; ++i) {
            testing_support::PumpMessages();
            Sleep(2);
        }
        testing_support::PumpMessages();
    }
    bool Ready() const
    {
        // The order of the tests matters: h is checked before its SkinData is read. The width,
        // height and title helpers below dereference h and the cached image without tests of their
        // own, so they need Ready to hold.
        return scene.Ready() && h && BorderWnd(h) && h->SkinData->FCacheBmp && GetActiveWindow() == dialog->Wnd;
    }
    // The tests use the size of the cached image as the size of the border window's image, shadow
    // included, so W() - 1 is the outermost column of the right shadow.
    int W() const { return h->SkinData->FCacheBmp->GetWidth(); }
    int H() const { return h->SkinData->FCacheBmp->GetHeight(); }
    // The bottom of the header band in image coordinates.
    int HeaderBottom() const { return h->ShadowSize().top + h->BorderHeight() + h->CaptionHeight(true); }
    // A point of the title band, in image coordinates, clear of text and buttons.
    TPoint TitlePoint() const { return TPoint(h->ButtonClose.cpRect.left - 6, HeaderBottom() - 3); }
};

// A small icon of one opaque colour; the caller destroys it.
HICON SolidIcon(Cardinal Rgb)
{
    const int w = GetSystemMetrics(SM_CXSMICON), h = GetSystemMetrics(SM_CYSMICON);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The alpha byte must be 0xFF; with alpha 0 the pixels would count as transparent when the
    // icon is drawn.
    std::fill_n(static_cast<Cardinal*>(bits), w * h, 0xFF000000 | Rgb);
    // Rows of a monochrome bitmap are padded to 16 bits: width 16 needs 2 bytes a row, width 20
    // needs 4. Zero bits in the mask mark the pixel as part of the icon.
    std::vector<BYTE> zeros(static_cast<size_t>(((w + 15) / 16) * 2 * h), 0);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, zeros.data());
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps into the icon, so they are still ours and are deleted
    // here.
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

// Where the title icon lies in the image of a dialog without border window.
TRect IconPlace(acDials::TacDialogWnd* H)
{
    // The icon starts 2 pixels right of the frame's border and is centred in the header. With no
    // shadow, a header of 26 and an icon of 16, it begins at row (26 - 16) / 2 = 5. The test of
    // the title icon compares pixel by pixel, so this must match the painting code exactly.
    const int w = GetSystemMetrics(SM_CXSMICON), h = GetSystemMetrics(SM_CYSMICON);
    const TRect s = H->ShadowSize();
    const int x = H->BorderWidth() + 2 + s.left;
    const int headerBottom = H->BorderHeight() + H->CaptionHeight(true) + s.top;
    const int y = s.top + (headerBottom - s.top - h) / 2;
    return TRect(x, y, x + w, y + h);
}

void Repaint(acDials::TacDialogWnd* H)
{
    // The flag is set before the call so that PaintAll finds it and does not keep an image made
    // before the test's change.
    H->SkinData->BGChanged = true;
    H->PaintAll();
}

} // namespace

// ---------------------------------------------------------------------------
// The extended border.

TEST(SystemDialogPaint, TheBorderWindowShowsTheShadowRingsAndTheFrameCornersMergedWithIt)
{
    TBorderedDialog d;
    ASSERT_TRUE(d.Ready());
    const TRect s = d.h->ShadowSize();
    // The four members are widths of the shadow at each side, not the corners of a rectangle. That
    // is why the right and bottom values are subtracted from the image size below.
    ASSERT_EQ(s, TRect(10, 10, 10, 10));
    SetForegroundWindow(d.dialog->Wnd);
    // Sent directly so that the active look is painted even if the window already was active and
    // the system sends nothing.
    SendMessageW(d.dialog->Wnd, WM_NCACTIVATE, TRUE, 0);
    // Left edge, middle row: the rings of the active image from the outer edge.
    ExpectOverBlack(BorderPixel(d.h, 0, d.H() / 2), ShadowActive, 64);
    ExpectOverBlack(BorderPixel(d.h, 1, d.H() / 2), ShadowActive, 128);
    ExpectOverBlack(BorderPixel(d.h, 2, d.H() / 2), ShadowActive, 192);
    // Counted from the far side, column W() - 2 lies in the same ring as column 1, and row H() - 3
    // in the same ring as column 2, so the alphas 128 and 192 repeat.
    ExpectOverBlack(BorderPixel(d.h, d.W() - 2, d.H() / 2), ShadowActive, 128);
    ExpectOverBlack(BorderPixel(d.h, d.W() / 2, d.H() - 3), ShadowActive, 192);
    // The keyed corners of the frame (3 x 3) show the opaque border image, not
    // the title band or the dialog's colour.
    ExpectOverBlack(BorderPixel(d.h, s.left + 2, s.top + 2), ShadowActive, 255);
    // With a shadow of 10 the frame ends at column W() - 11, so W() - 13 is the innermost pixel of
    // the 3 x 3 corner, as column 12 is at the top left. An image keyed over too small an area
    // fails here first.
    ExpectOverBlack(BorderPixel(d.h, d.W() - s.right - 3, d.H() - s.bottom - 3), ShadowActive, 255);
    // Beside the corner the title band shows.
    EXPECT_EQ(BorderPixel(d.h, d.TitlePoint().x, d.TitlePoint().y), TitleActive);
}

TEST(SystemDialogPaint, TheBorderWindowFollowsActivationCaptionAndSkinRepaint)
{
    TBorderedDialog d;
    ASSERT_TRUE(d.Ready());
    // Taken once while the caption is short. The same column is used again after the caption
    // grows, so it must not be recomputed.
    const TPoint title = d.TitlePoint();
    SendMessageW(d.dialog->Wnd, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(BorderPixel(d.h, title.x, title.y), TitleActive);
    ExpectOverBlack(BorderPixel(d.h, 2, d.H() / 2), ShadowActive, 192);

    SendMessageW(d.dialog->Wnd, WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(BorderPixel(d.h, title.x, title.y), TitleInactive);
    // Only blue differs between the two images. At alpha 192 it is 24 for the active and 12 for
    // the inactive one, far enough apart for the tolerance of 3 to separate them.
    ExpectOverBlack(BorderPixel(d.h, 2, d.H() / 2), ShadowInactive, 192);

    SendMessageW(d.dialog->Wnd, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(BorderPixel(d.h, title.x, title.y), TitleActive);

    // A caption long enough to reach the buttons puts its plate over the
    // band where the short one left it bare.
    auto plateInColumn = [&](int X) {
        const TRect s = d.h->ShadowSize();
        // Searches the column for one plate pixel instead of reading a fixed row, so the test does
        // not depend on the height of the caption font.
        for (int y = s.top + 2; y < d.HeaderBottom(); ++y)
            if (BorderPixel(d.h, X, y) == PlateActive)
                return true;
        return false;
    };
    // Checked before the caption changes; otherwise the later success would not prove that the new
    // text brought the plate there.
    EXPECT_FALSE(plateInColumn(title.x));
    SetWindowTextW(d.dialog->Wnd, L"A caption long enough to run into the title buttons of the dialog");
    EXPECT_TRUE(plateInColumn(title.x));

    // A skin repaint shows a changed look at once.
    d.h->FFormActive = false;
    // The active state was changed in the field, without an activation message, so it is the
    // repaint command that must carry the new look to the border window.
    d.h->SkinData->BGChanged = true;
    SendOwnMessage(d.dialog->Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REPAINT), 0);
    // The long caption now covers the earlier title column, so the band is read just right of the
    // close button instead.
    EXPECT_EQ(BorderPixel(d.h, d.h->ButtonClose.cpRect.right + 1, title.y), TitleInactive);
}

TEST(SystemDialogPaint, AHotTitleButtonWithoutGlowShowsInTheBorderWindow)
{
    TBorderedDialog d;
    ASSERT_TRUE(d.Ready());
    // The mouse messages go to the border window, since it lies in front of the dialog. Their
    // position is in screen coordinates, hence the window's origin added to the image coordinates.
    HWND shown = BorderWnd(d.h);
    RECT b{};
    GetWindowRect(shown, &b);
    const TPoint close = Middle(d.h->ButtonClose.cpRect);
    ASSERT_EQ(BorderPixel(d.h, close.x, close.y), CloseNormal);
    SendMessageW(shown, WM_NCMOUSEMOVE, HTOBJECT, MAKELPARAM(b.left + close.x, b.top + close.y));
    EXPECT_EQ(d.h->ButtonClose.cpState, 1);
    EXPECT_EQ(BorderPixel(d.h, close.x, close.y), CloseHot);
    // Off it along the band: the normal image returns.
    SendMessageW(shown, WM_NCMOUSEMOVE, HTOBJECT, MAKELPARAM(b.left + close.x - 60, b.top + close.y));
    EXPECT_EQ(d.h->ButtonClose.cpState, 0);
    EXPECT_EQ(BorderPixel(d.h, close.x, close.y), CloseNormal);
}

TEST(SystemDialogPaint, InExtendedModeOneTheTitleLiesOverTheBorderImage)
{
    TBorderedDialog d(L"DialogBordersMode1");
    ASSERT_TRUE(d.Ready());
    // A skin with another draw mode would make the rest of the test meaningless, so this is a
    // precondition and not part of the result.
    ASSERT_EQ(d.scene.manager->CommonSkinData.ExDrawMode, 1);
    HICON icon = SolidIcon(0x00FF00);
    const TScopeExit freeIcon([icon] { DestroyIcon(icon); });
    SendMessageW(d.dialog->Wnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // Called after WM_SETICON so that the title uses the new icon, and before the repaint that
    // draws it.
    d.h->PrepareTitleGlyph();
    Repaint(d.h);
    TBitmap* cache = d.h->SkinData->FCacheBmp;
    // The left edge of the frame is the border image's opaque part.
    const int margin = d.scene.manager->ma[d.scene.manager->ConstData.ExBorder].WL;
    // Makes sure that column margin - 1 lies inside the frame and not in the half-transparent
    // shadow, where the expected alpha of 255 could not hold.
    ASSERT_GT(margin, d.h->ShadowSize().left + 1);
    ExpectOverBlack(GetBitmap32Pixel(cache, margin - 1, d.H() / 2) & 0xFFFFFF, ShadowActive, 255);
    // The icon, partly inside that edge, is painted over it.
    const int iconLeft = d.h->BorderWidth() + 2 + d.h->ShadowSize().left;
    // The icon's first column must overlap the opaque edge, or the count below would say nothing
    // about which of the two is painted last.
    ASSERT_LT(iconLeft, margin - 1);
    int green = 0;
    // Counts pure green in that single column. The sum must equal the icon's height, so a border
    // image covering even one row of the icon fails the test.
    for (int y = 0; y < d.H() / 2; ++y)
        green += (GetBitmap32Pixel(cache, iconLeft, y) & 0xFFFFFF) == 0x00FF00 ? 1 : 0;
    EXPECT_EQ(green, GetSystemMetrics(SM_CYSMICON));
}

// ---------------------------------------------------------------------------
// The title.

TEST(SystemDialogPaint, TheTitleIconIsTheDialogsOwnOrTheSystemApplicationIcon)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    const int w = GetSystemMetrics(SM_CXSMICON), h = GetSystemMetrics(SM_CYSMICON);
    HICON own = SolidIcon(0x00FF00);
    const TScopeExit freeOwn([own] { DestroyIcon(own); });
    // Destroyed at once, so the handle is not null but no longer names an icon. The third case
    // thus passes the null test below and fails later, when the icon is to be copied.
    HICON gone = SolidIcon(0x0000FF);
    DestroyIcon(gone);
    struct TCase {
        const char* Name;
        HICON Icon;
        bool Own;
    };
    for (const TCase& c : {TCase{"no icon", nullptr, false}, TCase{"own icon", own, true},
                           TCase{"icon that cannot be copied", gone, false}}) {
        SCOPED_TRACE(c.Name);
        TDialog dialog(BoxStyle, 0, L"Icon", 160, 60);
        acDials::TacDialogWnd* d = DialogHandler(dialog.Wnd);
        ASSERT_NE(d, nullptr);
        dialog.Show();
        // In the first case no WM_SETICON is sent, so the handler keeps the icon it chose by
        // itself.
        if (c.Icon) {
            SendMessageW(dialog.Wnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(c.Icon));
            d->PrepareTitleGlyph();
        }
        Repaint(d);
        const TRect place = IconPlace(d);
        // The expected icon drawn over the band's colour.
        const Cardinal band = CachePixel(d, place.left - 1, place.top);
        EXPECT_EQ(band, TitleActive);
        const TOwned<TBitmap> expected(MakeBitmap32(w, h));
        PaintSolidRect(expected->GetCanvas()->GetHandle(), TRect(0, 0, w, h), static_cast<TColor>(Rgb(band)));
        // The icon from LoadIconW is shared and must not be destroyed, so a copy in the small size
        // is drawn and freed. The dialog's own icon is freed by the scope exit above, hence the
        // condition after drawing.
        HICON shown = c.Own ? own : static_cast<HICON>(CopyImage(LoadIconW(nullptr, IDI_APPLICATION), IMAGE_ICON, w, h, 0));
        DrawIconEx(expected->GetCanvas()->GetHandle(), 0, 0, shown, w, h, 0, nullptr, DI_NORMAL);
        if (!c.Own)
            DestroyIcon(shown);
        // GDI may batch drawing calls. The bits are read directly below, so the batch has to be
        // finished first.
        GdiFlush();
        // Two counts are needed: an empty place could still match an empty expected image. With a
        // 16 x 16 icon more than 256 / 8 = 32 pixels must differ from the band.
        int differing = 0, notBand = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Cardinal got = CachePixel(d, place.left + x, place.top + y);
                differing += got != (GetBitmap32Pixel(expected.get(), x, y) & 0xFFFFFF) ? 1 : 0;
                notBand += got != band ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(notBand, w * h / 8);
        // The text starts right of the icon.
        EXPECT_NE(d->TitleIcon.Get(), nullptr);
    }
}

TEST(SystemDialogPaint, TheCaptionGlowsUnlessTitleGlowIsSwitchedOff)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    // NoTitleGlow is global, so the value found is put back on every way out, including a failed
    // assertion, to keep later tests independent.
    const bool saved = NoTitleGlow;
    const TScopeExit restore([saved] { NoTitleGlow = saved; });
    TDialog dialog(BoxStyle, 0, L"Glowing caption", 160, 60);
    acDials::TacDialogWnd* d = DialogHandler(dialog.Wnd);
    ASSERT_NE(d, nullptr);
    dialog.Show();
    d->FFormActive = true;
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "switched off" : "on");
        NoTitleGlow = off;
        Repaint(d);
        // The active glow is red (#FF0000) around the cyan text on the plate.
        int red = 0;
        const int header = d->BorderHeight() + d->CaptionHeight(true);
        // The scan stops left of the close button because its colour #E00000 would itself count as
        // red glow.
        for (int y = 0; y < header; ++y)
            for (int x = 0; x < d->ButtonClose.cpRect.left; ++x) {
                const Cardinal c = CachePixel(d, x, y);
                // Pure red passes. The plate #803060 fails because its red 0x80 is below 0xC0, and
                // cyan text fails because it has little red and much green.
                red += Channel(c, 2) >= 0xC0 && Channel(c, 1) < 0x40 && Channel(c, 0) < 0x60 ? 1 : 0;
            }
        if (off)
            EXPECT_EQ(red, 0);
        else
            EXPECT_GT(red, 10);
    }
}

TEST(SystemDialogPaint, ACaptionTooLongForItsBandEndsInAnEllipsis)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    const bool saved = NoTitleGlow;
    const TScopeExit restore([saved] { NoTitleGlow = saved; });
    // Glow is switched off so that blended pixels around the letters do not disturb the ink test.
    NoTitleGlow = true;
    // Capitals reach the top of the letters; the dots of an ellipsis only the
    // bottom. The last columns of ink tell which ends the caption.
    struct TCase {
        const char* Name;
        const wchar_t* Title;
        bool Ellipsis;
    };
    for (const TCase& c : {TCase{"short", L"HHH", false},
                           TCase{"long", L"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH", true}}) {
        SCOPED_TRACE(c.Name);
        TDialog dialog(BoxStyle, 0, c.Title, 120, 60);
        acDials::TacDialogWnd* d = DialogHandler(dialog.Wnd);
        ASSERT_NE(d, nullptr);
        dialog.Show();
        d->FFormActive = true;
        Repaint(d);
        const int header = d->BorderHeight() + d->CaptionHeight(true);
        // Ink is cyan: green and blue high, red low. The plate #803060 and the band #607030 both
        // fail, so neither extends the text that is measured.
        auto ink = [&](int X, int Y) {
            const Cardinal p = CachePixel(d, X, Y);
            return Channel(p, 1) >= 0x90 && Channel(p, 0) >= 0x90 && Channel(p, 2) < 0x60;
        };
        // The start values are chosen so that the first ink pixel replaces them; right stays -1
        // when no ink is found, which the assertion after the loop catches.
        int right = -1, top = header, bottom = -1;
        // Starts right of the icon, as its pixels could pass for ink, and ends before the buttons.
        for (int x = IconPlace(d).right; x < d->ButtonClose.cpRect.left; ++x)
            for (int y = 0; y < header; ++y)
                if (ink(x, y)) {
                    right = x;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0);
        const int letterHeight = bottom - top + 1;
        ASSERT_GT(letterHeight, 5);
        // The highest ink among the last 3 columns of the text.
        int lastTop = header;
        // Three columns are enough to meet the right stem of an H or the last dot. With letters on
        // rows 6 to 14 the height is 9: dots must start below row 6 + 4 = 10, while a stem must
        // start at row 7 or higher.
        for (int x = right - 2; x <= right; ++x)
            for (int y = 0; y < header; ++y)
                if (ink(x, y))
                    lastTop = std::min(lastTop, y);
        if (c.Ellipsis) {
            EXPECT_GT(lastTop, top + letterHeight / 2);
            // The shortened text must also use the room it has, ending within 20 pixels of the
            // close button, so cutting the caption much too early fails.
            EXPECT_GT(right, d->ButtonClose.cpRect.left - 20);
        } else {
            EXPECT_LE(lastTop, top + 1);
        }
    }
}

TEST(SystemDialogPaint, AHotButtonOfAnInactiveDialogShowsItsHotImage)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // Without glow the hot image is expected in the cached image right after the message that
    // makes the button hot.
    scene.manager->Effects()->AllowGlowing = false;
    SetCursorPos(0, 0);
    TDialog dialog(BoxStyle, 0, L"Inactive", 160, 60);
    acDials::TacDialogWnd* d = DialogHandler(dialog.Wnd);
    ASSERT_NE(d, nullptr);
    dialog.Show();
    SendMessageW(dialog.Wnd, WM_NCACTIVATE, FALSE, 0);
    ASSERT_FALSE(d->FormActive());
    const TPoint close = Middle(d->ButtonClose.cpRect);
    const Cardinal resting = CachePixel(d, close.x, close.y);
    EXPECT_NE(resting, CloseNormal);   // the inactive look
    RECT wr;
    GetWindowRect(dialog.Wnd, &wr);
    // The hit test is more than a query here: it also makes the button under the point hot. This
    // dialog has no border window, so image coordinates are offsets from the window's corner.
    EXPECT_EQ(SendMessageW(dialog.Wnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + close.x, wr.top + close.y)), HTCLOSE);
    EXPECT_EQ(CachePixel(d, close.x, close.y), CloseHot);
    // Left again, it rests in the inactive look.
    d->SetHotHT(0);
    // Compared with the pixel read before the button became hot, so the test needs no constant for
    // the inactive image.
    EXPECT_EQ(CachePixel(d, close.x, close.y), resting);
}

// ---------------------------------------------------------------------------
// Owner-drawn items, printing, background answers, region.

namespace {

// Shared between the dialog procedure and its test, as the procedure has no state of its own. It
// must be cleared before the drawing that is to be observed.
String DrawItemFace;
INT_PTR CALLBACK FontRecordingDlgProc(HWND, UINT Msg, WPARAM, LPARAM LParam)
{
    if (Msg == WM_INITDIALOG)
        return TRUE;
    if (Msg == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(LParam);
        LOGFONTW font{};
        // Reads the font selected in the DC at the moment the owner is asked to draw, which is the
        // font its text would get.
        GetObjectW(GetCurrentObject(item->hDC, OBJ_FONT), sizeof(font), &font);
        DrawItemFace = font.lfFaceName;
        return TRUE;
    }
    return FALSE;
}

COLORREF PaintColour(HWND Wnd)
{
    return static_cast<COLORREF>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
}

// A window that paints itself in the colour kept in its user data.
LRESULT CALLBACK SolidWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    // Both messages pass the DC in wParam, so they share the code. Answering WM_PRINTCLIENT lets
    // the window appear in a printed image and not just on the screen.
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {
        HDC dc = reinterpret_cast<HDC>(WParam);
        RECT r;
        GetClientRect(Wnd, &r);
        HBRUSH brush = CreateSolidBrush(PaintColour(Wnd));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return 1;
    }
    // BeginPaint and EndPaint are needed to validate the window; without them WM_PAINT would be
    // sent again and again.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Wnd, &ps);
        RECT r;
        GetClientRect(Wnd, &r);
        HBRUSH brush = CreateSolidBrush(PaintColour(Wnd));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EndPaint(Wnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
}

const wchar_t* SolidClass()
{
    // The static initialiser runs at the first call and never again, since registering the same
    // class name a second time would fail.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = SolidWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TavelinSolidTestWindow";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return L"TavelinSolidTestWindow";
}

HWND SolidWindow(DWORD Style, HWND Parent, const RECT& R, COLORREF Colour)
{
    // R is relative to the parent's client area for a child and in screen coordinates for a popup.
    // Its right and bottom edges are exclusive. Callers check the result, which is null on
    // failure.
    HWND wnd = CreateWindowExW(0, SolidClass(), L"", Style, R.left, R.top, R.right - R.left, R.bottom - R.top, Parent,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(wnd, GWLP_USERDATA, static_cast<LONG_PTR>(Colour));
    return wnd;
}

} // namespace

TEST(SystemDialogPaint, AnOwnerDrawnItemIsDrawnWithTheSkinsMainFont)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TacFonts* fonts = scene.manager->Fonts();
    ASSERT_NE(fonts, nullptr);
    const TacFontMode savedMode = fonts->GetMainMode();
    const String savedFont = fonts->GetMainFont();
    // The main font belongs to the manager, so mode and face are both put back even when an
    // assertion leaves the test early.
    const TScopeExit restore([&] {
        fonts->SetMainFont(savedFont);
        fonts->SetMainMode(savedMode);
    });
    // The face need not be installed: GetObjectW returns the name a font was created with, not
    // that of the font Windows substitutes. An invented name cannot be met by chance.
    fonts->SetMainFont(L"Tavelin Item Face");
    for (const TacFontMode mode : {fmCustom, fmDefault}) {
        SCOPED_TRACE(mode == fmCustom ? "custom main font" : "no main font");
        fonts->SetMainMode(mode);
        const std::vector<WORD> t = DialogTemplate(BoxStyle, 0, L"Owner-drawn", 160, 60);
        HWND dlg = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(t.data()),
                                              nullptr, FontRecordingDlgProc, 0);
        ASSERT_NE(dlg, nullptr);
        const TScopeExit destroy([dlg] { DestroyWindow(dlg); });
        ASSERT_NE(DialogHandler(dlg), nullptr);
        CreateWindowExW(0, L"Button", L"Item", Visible | BS_OWNERDRAW, 10, 10, 80, 24, dlg, nullptr, nullptr, nullptr);
        // Cleared just before the dialog is shown, so a name left from the previous round cannot
        // pass for this one. The later assertion that it is not empty proves that the item was
        // drawn.
        DrawItemFace.clear();
        ShowWindow(dlg, SW_SHOW);
        UpdateWindow(dlg);
        testing_support::PumpMessages();
        ASSERT_FALSE(DrawItemFace.empty());
        // Compares two truth values, so the test also fails if the custom face is used while no
        // main font is set.
        EXPECT_EQ(DrawItemFace == L"Tavelin Item Face", mode == fmCustom);
    }
}

TEST(SystemDialogPaint, NestedChildrenArePrintedIntoTheImageOfTheAnimatedShow)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(BoxStyle, 0, L"Pages", 200, 120);
    acDials::TacDialogWnd* d = DialogHandler(dialog.Wnd);
    ASSERT_NE(d, nullptr);
    // A page holding a child, as a property sheet holds its pages' controls.
    HWND page = SolidWindow(Visible, dialog.Wnd, RECT{20, 10, 180, 110}, RGB(0, 0, 0xF0));
    // Its rectangle is relative to the page, so in the dialog's client area the leaf covers 50 to
    // 110 across and 30 to 70 down.
    HWND leaf = SolidWindow(Visible, page, RECT{30, 20, 90, 60}, RGB(0, 0xF0, 0));
    // This also covers the page, because a child window cannot be created without a parent.
    ASSERT_NE(leaf, nullptr);
    dialog.Show();
    Repaint(d);
    TBitmap* cache = d->SkinData->FCacheBmp;
    // The printing goes into a copy of the cached image, so the handler's own image stays as it
    // was.
    const TOwned<TBitmap> image(MakeBitmap32(cache->GetWidth(), cache->GetHeight()));
    BitBlt(image->GetCanvas()->GetHandle(), 0, 0, cache->GetWidth(), cache->GetHeight(),
           cache->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    PaintDialogToBitmap(d, image.get(), false);
    const int x = d->OffsetX(), y = d->OffsetY();
    // The offsets turn client coordinates into image coordinates. The four points lie at (25, 15)
    // on the page, (55, 35) and (108, 68) just inside two corners of the leaf, and (112, 72) on
    // the page again. Together they check position and size of the nested window.
    EXPECT_EQ(GetBitmap32Pixel(image.get(), x + 20 + 5, y + 10 + 5) & 0xFFFFFF, 0x0000F0u);
    EXPECT_EQ(GetBitmap32Pixel(image.get(), x + 20 + 30 + 5, y + 10 + 20 + 5) & 0xFFFFFF, 0x00F000u);
    EXPECT_EQ(GetBitmap32Pixel(image.get(), x + 20 + 90 - 2, y + 10 + 60 - 2) & 0xFFFFFF, 0x00F000u);
    EXPECT_EQ(GetBitmap32Pixel(image.get(), x + 20 + 90 + 2, y + 10 + 60 + 2) & 0xFFFFFF, 0x0000F0u);
}

TEST(SystemDialogPaint, TheFrameAnswersWhetherItsBackgroundIsComplexUnderItsScrollBars)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // The scroll bar style is what makes the dialog get a scroll handler, which the assertion
    // below requires.
    TDialog dialog(BoxStyle | WS_VSCROLL, 0, L"Background", 160, 60);
    acDials::TacDialogWnd* d = DialogHandler(dialog.Wnd);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(GetWndScrollHandler(dialog.Wnd), nullptr);
    // A reference into the live skin data, so the handler sees the changed percentages without
    // reloading. The saved copy is put back at the end, as the skin is shared with whatever else
    // uses it.
    TsGenState& normal = scene.manager->gd[d->SkinData->SkinIndex].Props[0];
    const TsGenState saved = normal;
    const TScopeExit restore([&normal, saved] { normal = saved; });
    struct TCase {
        const char* Name;
        int ImagePercent, GradientPercent;
        LRESULT Complex;
    };
    // Either percentage above zero is enough for the answer 1; with both at zero the background is
    // one plain colour and the answer is 0.
    for (const TCase& c : {TCase{"plain colour", 0, 0, 0}, TCase{"gradient", 0, 40, 1}, TCase{"image", 30, 0, 1}}) {
        SCOPED_TRACE(c.Name);
        normal.ImagePercent = c.ImagePercent;
        normal.GradientPercent = c.GradientPercent;
        EXPECT_EQ(SendOwnMessage(dialog.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_COMPLEX_BG), 0), c.Complex);
    }
}

TEST(SystemDialogPaint, TheCornersOutsideTheRegionShowTheWindowBeneath)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    TDialog dialog(BoxStyle, 0, L"Corners", 160, 60);
    ASSERT_NE(DialogHandler(dialog.Wnd), nullptr);
    // Away from where other tests' windows stood.
    SetWindowPos(dialog.Wnd, nullptr, 420, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.Show();
    RECT wr;
    GetWindowRect(dialog.Wnd, &wr);
    // Ten pixels wider than the dialog on each side, so every corner has the green window behind
    // it.
    const RECT around{wr.left - 10, wr.top - 10, wr.right + 10, wr.bottom + 10};
    HWND beneath = SolidWindow(WS_POPUP, nullptr, around, RGB(0, 0xC8, 0));
    ASSERT_NE(beneath, nullptr);
    const TScopeExit destroy([beneath] { DestroyWindow(beneath); });
    SetWindowPos(beneath, dialog.Wnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(beneath);
    // Wine shows the new window on top: the dialog goes back over it.
    SetWindowPos(dialog.Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    testing_support::PumpMessages();
    // WindowFromPoint respects a window's region, so a point in the cut corner finds the window
    // beneath, while a point 4 pixels in from the left edge finds the dialog.
    const POINT inside{wr.left + 4, wr.top + (wr.bottom - wr.top) / 2};
    const POINT corner{wr.left, wr.top};
    // Under load the dialog can come back on top, and its frame reach the
    // screen, only after several rounds of the queue: both are waited for.
    const auto settled = [&] {
        return WindowFromPoint(inside) == dialog.Wnd && WindowFromPoint(corner) == beneath &&
               ScreenPixelAt(wr.left + 3, wr.top + 3) != 0x00C800u;
    };
    // At most 500 waits of 20 ms, about ten seconds. The wait ends early when a message arrives,
    // so an idle machine passes quickly.
    for (int i = 0; i < 500 && !settled(); ++i) {
        if (WindowFromPoint(inside) != dialog.Wnd)
            SetWindowPos(dialog.Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        testing_support::PumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    // The loop may have ended by its count, so the window order is asserted again before pixels
    // are judged.
    ASSERT_EQ(WindowFromPoint(inside), dialog.Wnd);
    ASSERT_EQ(WindowFromPoint(corner), beneath);
    EXPECT_EQ(ScreenPixelAt(wr.left, wr.top), 0x00C800u);
    EXPECT_EQ(ScreenPixelAt(wr.right - 1, wr.top), 0x00C800u);
    EXPECT_EQ(ScreenPixelAt(wr.left, wr.bottom - 1), 0x00C800u);
    EXPECT_EQ(ScreenPixelAt(wr.right - 1, wr.bottom - 1), 0x00C800u);
    // Inside the corners the dialog's own frame shows.
    EXPECT_NE(ScreenPixelAt(wr.left + 4, wr.top + (wr.bottom - wr.top) / 2), 0x00C800u);
    EXPECT_NE(ScreenPixelAt(wr.left + 3, wr.top + 3), 0x00C800u);
}

// ---------------------------------------------------------------------------
// The hook and the control table.

TEST(SystemDialogPaint, ThePopupMenuWindowsOfTheHookAreSkinnedFromVersionSixOn)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    ASSERT_TRUE(scene.manager->GetSkinnedPopups());
    // A reference to the shared probe, so writing its major version changes what code asking the
    // probe sees. The scope exit restores the real value.
    TPlatformProbe& probe = PlatformProbe();
    const DWORD saved = probe.WindowsMajor;
    const TScopeExit restore([&probe, saved] { probe.WindowsMajor = saved; });
    for (const DWORD major : {5u, 6u}) {
        SCOPED_TRACE(major);
        probe.WindowsMajor = major;
        const size_t before = MenuWndHandlers.size();
        // 0x8000 is 32768, the class atom of the system's popup menu windows, passed in the place
        // of a class name. This creates such a window without opening a menu.
        HWND menu = CreateWindowExW(WS_EX_TOOLWINDOW, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x8000)), L"",
                                    WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        // The difference of the two sizes counts the handlers made for this window, whatever other
        // menus had added before.
        const size_t made = MenuWndHandlers.size() - before;
        EXPECT_EQ(made, major > 5 ? 1u : 0u);
        if (made == 1) {
            EXPECT_EQ(MenuWndHandlers.back()->CtrlHandle, menu);
            EXPECT_TRUE(HasSkinHandler(menu));
        } else {
            EXPECT_FALSE(HasSkinHandler(menu));
        }
        // Destroyed and pumped within the round, so the next version starts without messages left
        // for this window.
        DestroyWindow(menu);
        testing_support::PumpMessages();
    }
}

TEST(SystemDialogPaint, TheRemainingControlTableRowsGetTheirHandlersAndSections)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // The classes are the application's own windows of these names.
    const struct {
        // Some rows share a handler and differ just in the section, such as the two panels, so
        // both columns have to be checked.
        const wchar_t* Class;
        const wchar_t* Handler;
        const wchar_t* Section;
    } rows[] = {
        {L"TPanel", L"TacPanelWnd", L"TRANSPARENT"},
        {L"TSilentPaintPanel", L"TacPanelWnd", L"GROUPBOX"},
        {L"ComboLBox", L"TacEditWnd", L"COMBOBOX"},
        {L"ComboBoxEx32", L"TacComboBoxWnd", L"COMBOBOX"},
        {L"SHBrowseForFolder", L"TacTransPanelWnd", L"TRANSPARENT"},
        {L"Link Window", L"TacLinkWnd", L"TRANSPARENT"},
    };
    // The classes must exist before the dialog's children are created from them.
    for (const auto& row : rows)
        RegisterPlainClass(row.Class);
    TDialog dialog(BoxStyle, 0, L"Rows", 300, 200);
    acDials::TacProvider* provider = FindWindowProvider(dialog.Wnd);
    ASSERT_NE(provider, nullptr);
    std::vector<HWND> children;
    int y = 0;
    for (const auto& row : rows) {
        // A failed creation is stored as null too, so children[i] keeps belonging to rows[i] and
        // the later assertion names the right row.
        children.push_back(CreateWindowExW(0, row.Class, L"x", Visible, 0, y, 80, 20, dialog.Wnd, nullptr,
                                           GetModuleHandleW(nullptr), nullptr));
        y += 22;
    }
    dialog.Show();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << String(rows[i].Class));
        ASSERT_NE(children[i], nullptr);
        TacMainWnd* handler = nullptr;
        // The list may hold null entries, hence the test before the handle is compared.
        for (TacMainWnd* h : provider->acSkinnedCtrls)
            if (h && h->CtrlHandle == children[i])
                handler = h;
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->ClassName(), rows[i].Handler);
        ASSERT_NE(handler->SkinData, nullptr);
        EXPECT_EQ(handler->SkinData->FSkinSection, rows[i].Section);
        // A control left in the updating state would have an unfinished update, so the handler
        // must have ended it by the time the dialog is shown.
        EXPECT_FALSE(handler->SkinData->FUpdating);
        EXPECT_EQ(handler->ParentWnd, dialog.Wnd);
    }
}
