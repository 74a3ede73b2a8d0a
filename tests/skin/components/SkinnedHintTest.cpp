// Skinned hints: with UseSkinData the hint is drawn from the test skin's
// hint section. An opaque section is painted with its border image, its
// keyed corners cut away (clear in the picture, outside the window region)
// and the system's shadow asked for; a section at Transparency 100 takes
// its alpha from the border image's mask, soft edge included, and its
// shadow margins from the border widths.
#include "../engine/SkinnedControls.h"
#include "acAlphaHints.h"
#include "sAlphaGraph.h"

using namespace skinned_controls;
using THints = acAlphaHints::TsAlphaHints;

namespace {

DWORD PixelOf(TBitmap* Bmp, int X, int Y)
{
    return static_cast<const DWORD*>(Bmp->GetScanLine(Y))[X];
}

// The display window's pixel at (X, Y) of the hint as the screen shows it.
DWORD OnScreen(const TRect& At, int X, int Y)
{
    TOwned<TBitmap> bmp(MakeBitmap32(1, 1));
    const HDC screen = GetDC(nullptr);
    BitBlt(bmp->GetCanvas()->GetHandle(), 0, 0, 1, 1, screen, At.left + X, At.top + Y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return PixelOf(bmp.get(), 0, 0);
}

int CountNear(TBitmap* Bmp, const TRect& R, DWORD Rgb)
{
    int n = 0;
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x)
            n += (PixelOf(Bmp, x, y) & 0xFFFFFF) == Rgb;
    return n;
}

} // namespace

TEST(SkinnedHints, OpaqueSectionShowsItsBorderBodyAndTextAndCutsItsCorners)
{
    TControlsScene scene("Hints");
    TOwned<THints> hints(New<THints>(nullptr));
    hints->SetUseSkinData(true);
    hints->SetAnimated(false);
    ASSERT_TRUE(acAlphaHints::Skinned()) << "the skin has a HINT section";
    hints->ShowHint(TPoint(200, 200), L"Skinned hint", 60000);
    TBitmap* shown = hints->OldAlphaBmp.get();
    ASSERT_NE(shown, nullptr);
    const int w = shown->GetWidth(), h = shown->GetHeight();
    // No shadow margins: the hint stands at the point.
    EXPECT_EQ(hints->NewBounds.left, 200);
    EXPECT_EQ(hints->NewBounds.top, 200);
    struct Probe {
        const char* what;
        int x, y;   // negative from the right or bottom
        DWORD pixel;
    };
    const Probe probes[] = {
        {"keyed corner", 0, 0, 0x00000000},          {"keyed corner", 1, 1, 0x00000000},
        {"keyed corner", -1, -1, 0x00000000},        {"border beside the corner", 2, 0, 0xFF806020},
        {"left border", 1, 10, 0xFF806020},          {"bottom border", 20, -2, 0xFF806020},
        {"section colour", 5, 5, 0xFFF0E0A0},        {"section colour", -6, -6, 0xFFF0E0A0},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(PixelOf(shown, p.x < 0 ? w + p.x : p.x, p.y < 0 ? h + p.y : p.y), p.pixel);
    }
    // The text in the section's font colour, inside the border and the padding of 4.
    EXPECT_GT(CountNear(shown, TRect(8, 8, w - 8, h - 8), 0x200000), 5);
    // The class library's window keeps the keyed shape as its region.
    TWinControl* own = hints->HintWindow();
    ASSERT_NE(own, nullptr);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(own->GetHandle(), rgn), ERROR);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(PtInRegion(rgn, 2, 0));
    EXPECT_TRUE(PtInRegion(rgn, w / 2, h / 2));
    DeleteObject(rgn);
    // Opaque: the system's shadow is asked for.
    EXPECT_NE(GetClassLongPtrW(hints->AnimWindow->GetHandle(), GCL_STYLE) & CS_DROPSHADOW, 0u);
    // On the screen at its place.
    EXPECT_EQ(OnScreen(hints->NewBounds, 5, 5) & 0xFFFFFF, 0xF0E0A0u);
    hints->HideAll();
}

TEST(SkinnedHints, SectionAtFullTransparencyTakesItsAlphaFromTheBorderMask)
{
    TControlsScene scene("Hints");
    TOwned<THints> hints(New<THints>(nullptr));
    hints->SetUseSkinData(true);
    hints->SetAnimated(false);
    hints->SetSkinSection(L"HINTSHAPED");
    ASSERT_TRUE(acAlphaHints::Skinned());
    hints->ShowHint(TPoint(200, 200), L"Shaped hint", 60000);
    TBitmap* shown = hints->OldAlphaBmp.get();
    ASSERT_NE(shown, nullptr);
    const int w = shown->GetWidth(), h = shown->GetHeight();
    // The shadow margins are the border widths less one: the body starts at the point.
    EXPECT_EQ(hints->NewBounds.left, 200 - 3);
    EXPECT_EQ(hints->NewBounds.top, 200 - 3);
    // The mask's grey ring is half clear; inside it the border image is opaque
    // (the section's own colour does not show at Transparency 100). Premultiplied.
    auto close = [](DWORD Actual, DWORD Expected) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(static_cast<int>((Actual >> shift) & 0xFF) - static_cast<int>((Expected >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    for (auto [x, y] : {std::pair{0, 0}, {1, h / 2}, {w / 2, h - 1}, {w - 2, 3}})
        EXPECT_TRUE(close(PixelOf(shown, x, y), 0x7F10304F)) << std::hex << PixelOf(shown, x, y) << " at " << x << "," << y;
    for (auto [x, y] : {std::pair{2, 2}, {3, h / 2}, {w - 3, h - 3}})
        EXPECT_TRUE(close(PixelOf(shown, x, y), 0xFF2060A0)) << std::hex << PixelOf(shown, x, y) << " at " << x << "," << y;
    EXPECT_EQ(CountNear(shown, TRect(0, 0, w, h), 0xA0E0F0), 0);
    // Its own alpha: no system shadow.
    EXPECT_EQ(GetClassLongPtrW(hints->AnimWindow->GetHandle(), GCL_STYLE) & CS_DROPSHADOW, 0u);
    // The screen shows the half-clear edge over what lies below, and the opaque inside.
    EXPECT_TRUE(close(OnScreen(hints->NewBounds, 4, h / 2) | 0xFF000000, 0xFF2060A0));
    hints->HideAll();
}

// A section without a border image still keeps the padding of 4 around the
// text on each side: the picture is the text's size and 8 more each way.
TEST(SkinnedHints, SectionWithoutABorderImageKeepsThePaddingAroundTheText)
{
    TControlsScene scene("Hints");
    TOwned<THints> hints(New<THints>(nullptr));
    hints->SetUseSkinData(true);
    hints->SetAnimated(false);
    hints->SetSkinSection(L"EDIT");
    ASSERT_TRUE(acAlphaHints::Skinned());
    const String text = L"Padded hint";
    hints->ShowHint(TPoint(200, 200), text, 60000);
    TBitmap* shown = hints->OldAlphaBmp.get();
    ASSERT_NE(shown, nullptr);
    TOwned<TBitmap> measure(MakeBitmap32(4, 4));
    TFont* font = measure->GetCanvas()->GetFont();
    font->Assign(Screen->GetHintFont());
    RECT calc{0, 0, GetSystemMetrics(SM_CXSCREEN), 0};
    const HDC dc = measure->GetCanvas()->GetHandle();
    const TSelectObject selected(dc, font->GetHandle());
    DrawTextW(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ASSERT_EQ(shown->GetWidth(), calc.right + 8);
    ASSERT_EQ(shown->GetHeight(), calc.bottom + 8);
    // The whole text shows on one row in the section's font colour.
    const TRect row(4, 4, 4 + calc.right, 4 + calc.bottom);
    const int ink = CountNear(shown, row, 0x202020);
    EXPECT_GT(ink, 10);
    EXPECT_EQ(CountNear(shown, TRect(0, 0, shown->GetWidth(), shown->GetHeight()), 0x202020), ink);
    hints->HideAll();
}
