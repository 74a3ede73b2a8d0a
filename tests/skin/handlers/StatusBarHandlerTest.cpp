// The status-bar handler on a real "msctls_statusbar32" with the
// "StatusBars" and "StatusPanels" test skins: dividers after every panel
// but the last and none on a simple bar, panel images, an owner-drawn panel
// showing only what OnDrawPanel drew, and texts cut to their panel.
#include "SkinnedControls.h"
#include "TacStatusBarWnd.h"
#include <commctrl.h>

using namespace skinned_controls;

namespace {

// The argument is written as 0xRRGGBB, but a COLORREF keeps red in the low byte, so Rgb(0x608040)
// yields 0x00408060.
COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }
const COLORREF BarColour = Rgb(0x608040), DividerColour = Rgb(0xA02080), PanelImageColour = Rgb(0x2040A0);
const COLORREF DrawnColour = Rgb(0x00C0FF);

// Builds the bar, lets the test fill it, and only then attaches the handler, so the handler meets
// a finished control. The scene passed in has to outlive this object, which uses its form and
// manager.
struct TSkinnedStatusBar {
    TStatusBar* Bar = nullptr;
    TacMainWnd* Handler = nullptr;

    TSkinnedStatusBar(TControlsScene& Scene, const std::function<void(TStatusBar*)>& Setup)
    {
        Bar = New<TStatusBar>(Scene.form.get());
        Bar->SetParent(Scene.form.get());
        // Without a size grip, nothing but the skin's own drawing stands at the end of the last
        // panel.
        Bar->SetSizeGrip(false);
        // Setup runs before the window is created, so panels, styles and events are in place when
        // the handler first sees the bar.
        Setup(Bar);
        Bar->HandleNeeded();
        Bar->UpdatePanels();
        TacSkinParams params;
        params.Control = Bar;
        Handler = CreateThirdPartyHandler(16, Bar->GetHandle(), true, params, Scene.manager.get(), nullptr);
        // Messages left over from creating and hooking are handled here, before a test takes its
        // picture.
        testing_support::PumpMessages();
    }
    ~TSkinnedStatusBar()
    {
        // The handler is detached while the bar's window still exists, and the bar is freed
        // afterwards. The handler can be null if none was made.
        if (Handler)
            UnhookWndHandler(Bar->GetHandle(), true, false, Handler);
        Bar->Free();
    }
    TRect PartRect(int Index) const
    {
        // The rectangle starts out empty, so it stays empty if the bar does not answer for this
        // index.
        RECT r{};
        SendMessageW(Bar->GetHandle(), SB_GETRECT, Index, reinterpret_cast<LPARAM>(&r));
        return r;
    }
};

// Whether any pixel of the rectangle has the colour.
bool AnyPixel(TBitmap* Bmp, const TRect& R, COLORREF Colour)
{
    // Right and bottom are exclusive, and an empty rectangle yields false.
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x)
            if (PixelAt(Bmp, x, y) == Colour)
                return true;
    return false;
}

} // namespace

TEST(StatusBarHandler, DividersAfterEveryPanelButTheLast)
{
    TControlsScene scene("StatusBars");
    TSkinnedStatusBar s(scene, [](TStatusBar* Bar) {
        Bar->AddPanel(L"", 60);
        Bar->AddPanel(L"", 60);
        Bar->AddPanel(L"", 60);
    });
    ASSERT_NE(s.Handler, nullptr);
    EXPECT_EQ(s.Handler->ClassName(), L"TacStatusBarWnd");
    TOwned<TBitmap> shot = Printed(s.Bar->GetHandle());
    const int middle = s.PartRect(0).top + s.PartRect(0).Height() / 2;
    // The last of the three panels is left out; it has its own check below.
    for (int i = 0; i < 2; ++i) {
        TRect r = s.PartRect(i);
        // Shrinking by one puts the divider in the last column: a panel ending at 60 shrinks to
        // 59, and column 58 is examined.
        InflateRect(&r, -1, -1);
        EXPECT_EQ(PixelAt(shot.get(), r.right - 1, middle), DividerColour) << "after panel " << i;
        EXPECT_EQ(PixelAt(shot.get(), r.left + 4, middle), BarColour) << "inside panel " << i;
    }
    // The whole panel is searched, not a single pixel, so a divider anywhere in it would be found.
    EXPECT_FALSE(AnyPixel(shot.get(), s.PartRect(2), DividerColour)) << "none after the last panel";
}

TEST(StatusBarHandler, ASimpleBarHasNoDivider)
{
    TControlsScene scene("StatusBars");
    TSkinnedStatusBar s(scene, [](TStatusBar* Bar) {
        Bar->AddPanel(L"", 60);
        Bar->AddPanel(L"", 60);
        // The two panels still exist but a simple bar does not show them, so their dividers have
        // to vanish as well.
        Bar->SetSimplePanel(true);
    });
    TOwned<TBitmap> shot = Printed(s.Bar->GetHandle());
    RECT client;
    GetClientRect(s.Bar->GetHandle(), &client);
    EXPECT_FALSE(AnyPixel(shot.get(), client, DividerColour));
    // Column 61 lies just beyond the first panel's 60 pixels, where the bar's plain colour must
    // continue.
    EXPECT_EQ(PixelAt(shot.get(), 61, client.bottom / 2), BarColour);
}

TEST(StatusBarHandler, PanelImagesTakeThePlaceOfDividers)
{
    // This scene has another skin than the divider tests, one with an image for the panels.
    TControlsScene scene("StatusPanels");
    TSkinnedStatusBar s(scene, [](TStatusBar* Bar) {
        Bar->AddPanel(L"", 60);
        Bar->AddPanel(L"", 60);
    });
    TOwned<TBitmap> shot = Printed(s.Bar->GetHandle());
    TRect r = s.PartRect(0);
    InflateRect(&r, -1, -1);
    EXPECT_EQ(PixelAt(shot.get(), r.left + 1, r.top + 1), PanelImageColour);
    RECT client;
    GetClientRect(s.Bar->GetHandle(), &client);
    // The search covers the full client area, including the border between the two panels.
    EXPECT_FALSE(AnyPixel(shot.get(), client, DividerColour));
}

TEST(StatusBarHandler, AnOwnerDrawnPanelShowsOnlyWhatTheProgramDrew)
{
    TControlsScene scene("StatusBars");
    // The counter is declared before the bar, so it outlives the drawing event that refers to it.
    int calls = 0;
    TSkinnedStatusBar s(scene, [&calls](TStatusBar* Bar) {
        Bar->AddPanel(L"text", 60);
        Bar->AddPanel(L"not drawn", 80, psOwnerDraw);
        Bar->AddPanel(L"", 60);
        Bar->OnDrawPanel = [&calls](TStatusBar* Sender, TStatusPanel* Panel, const TRect& Rect) {
            ++calls;
            // Only the middle panel has the owner-draw style; the event must not come for its
            // neighbours.
            EXPECT_EQ(Panel->Index, 1);
            TCanvas* canvas = Sender->GetCanvas();
            canvas->GetBrush()->SetColor(static_cast<TColor>(DrawnColour));
            // The fill stops 4 pixels short of either side, and the loop below examines just that
            // inner stretch.
            canvas->FillRect(TRect(Rect.left + 4, Rect.top, Rect.right - 4, Rect.bottom));
        };
    });
    // The bar may already have been painted while it was being hooked, so counting starts again
    // for the picture below.
    calls = 0;
    TOwned<TBitmap> shot = Printed(s.Bar->GetHandle());
    EXPECT_GT(calls, 0);
    TRect r = s.PartRect(1);
    InflateRect(&r, -1, -1);
    const int middle = r.top + r.Height() / 2;
    // Only the program's fill: no skin text over it.
    for (int x = r.left + 4; x < r.right - 4; ++x)
        ASSERT_EQ(PixelAt(shot.get(), x, middle), DrawnColour) << x;
    // The bar's canvas has its own DC back.
    EXPECT_NE(s.Bar->GetCanvas()->HandleAllocated() ? s.Bar->GetCanvas()->GetHandle() : nullptr,
              s.Handler->SkinData->FCacheBmp->GetCanvas()->GetHandle());
}

TEST(StatusBarHandler, TextsAreCutToTheirPanel)
{
    TControlsScene scene("StatusBars");
    TSkinnedStatusBar s(scene, [](TStatusBar* Bar) {
        // Two hundred wide letters need far more than 60 pixels, so uncut text would run into the
        // second panel.
        Bar->AddPanel(String(200, L'W'), 60);
        Bar->AddPanel(L"", 80);
        Bar->AddPanel(L"", 60);
    });
    TOwned<TBitmap> shot = Printed(s.Bar->GetHandle());
    TRect first = s.PartRect(0);
    InflateRect(&first, -1, -1);
    // The first panel shows text; the second, empty, shows none of it.
    bool text = false;
    // The margins keep frame and divider out of the search; otherwise a divider pixel could pass
    // for text. Both loops stop at the first hit.
    for (int y = first.top + 2; y < first.bottom - 2 && !text; ++y)
        for (int x = first.left + 3; x < first.right - 6 && !text; ++x)
            text = PixelAt(shot.get(), x, y) != BarColour;
    // Without this check a bar that draws no text at all would pass the test.
    EXPECT_TRUE(text);
    TRect second = s.PartRect(1);
    InflateRect(&second, -1, -1);
    // ASSERT stops at the first wrong pixel and names its place, so spilled text does not produce
    // a message for every pixel.
    for (int y = second.top + 1; y < second.bottom - 1; ++y)
        for (int x = second.left; x < second.right - 8; ++x)   // short of the divider
            ASSERT_EQ(PixelAt(shot.get(), x, y), BarColour) << x << "," << y;
}
