// Statics, static edges, pictures, links, size grips and group boxes painted
// by their handlers with the "Buttons" test skin, on bare windows of the
// dialog kind.
#include "ButtonHandlerScene.h"
#include "acStaticHandlers.h"
#include "sSkinManager.h"
#include "OwnMessages.h"

using namespace button_scene;

namespace {

// The columns holding anything but the form's colour (the see-through
// section shows the form), as [first, last]; (-1, -1) for none.
std::pair<int, int> InkColumns(TBitmap* Bmp)
{
    // Minus one in both ends stands for "no ink at all", so a caller has to check the first one
    // before comparing it with a small column number, which a blank picture would satisfy too.
    int first = -1, last = -1;
    for (int x = 0; x < Bmp->GetWidth(); ++x)
        for (int y = 0; y < Bmp->GetHeight(); ++y)
            if (PixelAt(Bmp, x, y) != FormColour()) {
                // Columns are visited from left to right, so the first one found is set once while
                // the last one keeps moving. One inked pixel decides a column, and the break
                // leaves the row loop only.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// A 32-bit top-down DIB: the left half opaque Colour, the right half fully
// transparent (premultiplied).
HBITMAP HalfOpaqueBitmap(int W, int H, COLORREF Colour)
{
    // Zeroing the whole structure leaves the compression at BI_RGB and the palette fields empty,
    // which is what a plain 32-bit section needs.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = W;
    // A negative height asks for top-down rows. Pixel (x, y) then lies at index y * W + x, as the
    // filling loop assumes; 32-bit rows need no padding.
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<DWORD*>(bits);
    // A COLORREF keeps red in its lowest byte, whereas a DIB pixel read as a DWORD is 0xAARRGGBB.
    // The channels are therefore swapped by hand: RGB(0xE0, 0x20, 0x20) becomes 0xFFE02020.
    const DWORD opaque = 0xFF000000u | (GetRValue(Colour) << 16) | (GetGValue(Colour) << 8) | GetBValue(Colour);
    // With alpha 0 a premultiplied pixel must have zero colour channels as well, hence the plain
    // 0. For W = 16, columns 0 to 7 are opaque and 8 to 15 are clear.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            p[y * W + x] = x < W / 2 ? opaque : 0;
    // The bitmap belongs to the caller, and the tests hand it to a TBitmapHandle.
    return bmp;
}

// The three statics of the first test stand 30 pixels apart, so at this height they do not
// overlap.
constexpr int W = 160, H = 24;

} // namespace

TEST(StaticHandler, TabsExpandAndExtendedRightAlignsRight)
{
    // The scene comes first because the windows are children of its form and the handlers use its
    // manager; being declared first, it is destroyed last.
    TButtonsScene scene;
    TBareWnd plain(L"STATIC", L"AB", SS_NOPREFIX, 0, scene.FormWnd(), 10, 10, W, H);
    TBareWnd tabbed(L"STATIC", L"A\tB", SS_NOPREFIX, 0, scene.FormWnd(), 10, 40, W, H);
    TBareWnd right(L"STATIC", L"AB", 0, WS_EX_RIGHT, scene.FormWnd(), 10, 70, W, H);
    // Handlers are declared after their windows, so they go away in reverse order, while the
    // windows still exist.
    THooked<TacStaticWnd> h1(plain.Wnd, nullptr, scene.manager.get());
    THooked<TacStaticWnd> h2(tabbed.Wnd, nullptr, scene.manager.get());
    THooked<TacStaticWnd> h3(right.Wnd, nullptr, scene.manager.get());
    // The temporary picture lives until the end of the full expression, so InkColumns still reads
    // a valid bitmap.
    const auto plainInk = InkColumns(Painted(plain.Wnd).get());
    const auto tabbedInk = InkColumns(Painted(tabbed.Wnd).get());
    const auto rightInk = InkColumns(Painted(right.Wnd).get());
    // A blank picture gives -1, which would pass the "less than 4" check that follows; this
    // assertion rules it out.
    ASSERT_GE(plainInk.first, 0);
    EXPECT_LT(plainInk.first, 4);
    // The tab stop lies eleven average characters on: far right of "AB".
    EXPECT_GT(tabbedInk.second, plainInk.second + 20);
    EXPECT_GT(rightInk.first, W / 2);
    // The last column is 159, so the ink has to end in column 156 or later. Together with the
    // check above, the text both starts in the right half and touches the right end.
    EXPECT_GE(rightInk.second, W - 4);
}

TEST(StaticHandler, TabStopAndStaticEdgeStaticsAreLeftAlone)
{
    TButtonsScene scene;
    // Each style is tried without the other, so either one alone must be enough to keep the
    // handler from painting.
    for (auto [style, exStyle] : {std::pair<DWORD, DWORD>{WS_TABSTOP, 0}, {0, WS_EX_STATICEDGE}}) {
        TBareWnd wnd(L"STATIC", L"Text", style, exStyle, scene.FormWnd(), 10, 10, W, H);
        THooked<TacStaticWnd> h(wnd.Wnd, nullptr, scene.manager.get());
        Painted(wnd.Wnd);
        // RDW_UPDATENOW has the erase and paint messages handled before the call returns, so the
        // check below sees the state after an ordinary paint too, not just after the picture taken
        // by Painted.
        RedrawWindow(wnd.Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // The handler never built its picture.
        EXPECT_TRUE(!h->SkinData->FCacheBmp || h->SkinData->FCacheBmp->GetWidth() == 0) << style << exStyle;
    }
}

TEST(StaticHandler, EdgeStaticKeepsItsOwnInside)
{
    TButtonsScene scene;
    TBareWnd edge(L"STATIC", L"", SS_ICON, WS_EX_STATICEDGE, scene.FormWnd(), 10, 10, 40, 40);
    // The section is named here, so the edge takes its frame colour from "EDIT".
    THooked<TacEdgeWnd> h(edge.Wnd, nullptr, scene.manager.get(), L"EDIT");
    const COLORREF marker = RGB(1, 2, 3);
    TOwned<TBitmap> bmp(MakeBitmap32(40, 40));
    // The bitmap starts out in a colour that is neither the section's body nor its frame, so
    // either of those found later was painted by the handler.
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, 40, 40), static_cast<TColor>(marker));
    // The DC travels in wParam, so the painting lands in this bitmap instead of on the screen.
    SendMessageW(edge.Wnd, WM_PAINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
    // The skin's 2-pixel frame ("EDIT" border #208020) ...
    EXPECT_EQ(PixelAt(bmp.get(), 0, 20), RGB(0x20, 0x80, 0x20));
    // Row 1 is the second row of the top edge, which shows that the frame is two pixels thick
    // there; the check above looks at the outermost column of the left edge.
    EXPECT_EQ(PixelAt(bmp.get(), 20, 1), RGB(0x20, 0x80, 0x20));
    // ... and inside neither the section's colour nor its frame.
    const COLORREF inside = PixelAt(bmp.get(), 20, 20);
    EXPECT_NE(inside, Rgb(0xF0F0E0));
    EXPECT_NE(inside, RGB(0x20, 0x80, 0x20));
}

TEST(StaticHandler, IconStaticDrawsItsAlpha)
{
    TButtonsScene scene;
    TBitmapHandle colour(HalfOpaqueBitmap(16, 16, RGB(0xE0, 0x20, 0x20)));
    TBitmapHandle mask(CreateBitmap(16, 16, 1, 1, nullptr));
    // TRUE asks for an icon, not a cursor, and the hot spot is then ignored. CreateIconIndirect
    // copies both bitmaps, so their handles stay with this test.
    ICONINFO info{TRUE, 0, 0, mask.Get(), colour.Get()};
    TIconHandle icon(CreateIconIndirect(&info));
    // SS_REALSIZECONTROL fits the picture to the control. Both are 16 by 16 here, so columns of
    // the icon and columns of the window are the same.
    TBareWnd wnd(L"STATIC", L"", SS_ICON | SS_REALSIZECONTROL, 0, scene.FormWnd(), 10, 10, 16, 16);
    SendMessageW(wnd.Wnd, STM_SETICON, reinterpret_cast<WPARAM>(icon.Get()), 0);
    THooked<TacIconWnd> h(wnd.Wnd, nullptr, scene.manager.get());
    EXPECT_FALSE(h->IsBmp);
    TOwned<TBitmap> bmp = Painted(wnd.Wnd);
    // Column 3 lies in the opaque half (0 to 7) and column 12 in the clear half (8 to 15), where
    // the form has to show through.
    EXPECT_EQ(PixelAt(bmp.get(), 3, 8), RGB(0xE0, 0x20, 0x20));
    EXPECT_EQ(PixelAt(bmp.get(), 12, 8), FormColour());
    // The icon is taken out of the control while its own handle object still keeps it alive.
    SendMessageW(wnd.Wnd, STM_SETICON, 0, 0);
}

TEST(StaticHandler, BitmapStaticDrawsItsAlphaAndAReplacedPicture)
{
    TButtonsScene scene;
    // Both pictures are declared outside the inner block, so they outlive the window and its
    // handler and can be examined after those are gone.
    TBitmapHandle first(HalfOpaqueBitmap(20, 20, RGB(0x20, 0xE0, 0x20)));
    TBitmapHandle second(HalfOpaqueBitmap(20, 20, RGB(0x20, 0x20, 0xE0)));
    {
        TBareWnd wnd(L"STATIC", L"", SS_BITMAP | SS_REALSIZECONTROL, 0, scene.FormWnd(), 10, 10, 20, 20);
        SendMessageW(wnd.Wnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first.Get()));
        THooked<TacIconWnd> h(wnd.Wnd, nullptr, scene.manager.get());
        // The kind of picture is already known after hooking, before anything has been painted.
        EXPECT_TRUE(h->IsBmp);
        TOwned<TBitmap> before = Painted(wnd.Wnd);
        EXPECT_TRUE(Near(PixelAt(before.get(), 4, 10), RGB(0x20, 0xE0, 0x20)));
        EXPECT_EQ(PixelAt(before.get(), 15, 10), FormColour());
        // The new picture shows at once; the old one is the caller's again.
        SendMessageW(wnd.Wnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second.Get()));
        // The same handler paints again without being hooked anew, so a picture remembered from
        // the first paint would show up here as green.
        TOwned<TBitmap> after = Painted(wnd.Wnd);
        EXPECT_TRUE(Near(PixelAt(after.get(), 4, 10), RGB(0x20, 0x20, 0xE0)));
        BITMAP check{};
        // GetObjectW returns 0 for a deleted bitmap. A nonzero answer means that neither the
        // control nor the handler destroyed the replaced picture.
        EXPECT_NE(GetObjectW(first.Get(), sizeof(check), &check), 0);
        // The control gives up the second picture before it is destroyed, so that picture too must
        // survive the end of the block.
        SendMessageW(wnd.Wnd, STM_SETIMAGE, IMAGE_BITMAP, 0);
    }
    BITMAP check{};
    EXPECT_NE(GetObjectW(second.Get(), sizeof(check), &check), 0);
}

TEST(StaticHandler, LinkTagsComeOutOnlyInCapitals)
{
    struct TCase {
        const wchar_t* Caption;
        const wchar_t* Drawn;
    };
    // The cases cover text around a link, lower-case tags left as plain text, two links side by
    // side, where four tags vanish and "xy" remains, and a caption with no tag.
    for (const TCase& c : {TCase{L"Go <A>here</A> now", L"Go here now"}, TCase{L"<a>lower</a>", L"<a>lower</a>"},
                           TCase{L"<A>x</A><A>y</A>", L"xy"}, TCase{L"plain", L"plain"}})
        EXPECT_EQ(StripLinkTags(c.Caption), c.Drawn);
}

TEST(StaticHandler, LinkIsDrawnUnderlinedWhileErasing)
{
    TButtonsScene scene;
    // The SysLink class exists only after this initialisation; without it the window is not
    // created and the assertion below stops the test.
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LINK_CLASS};
    InitCommonControlsEx(&init);
    TBareWnd link(L"SysLink", L"<A>underlined</A>", 0, 0, scene.FormWnd(), 10, 10, W, H);
    ASSERT_NE(link.Wnd, nullptr);
    THooked<TacLinkWnd> h(link.Wnd, nullptr, scene.manager.get());
    const COLORREF marker = RGB(1, 2, 3);
    TOwned<TBitmap> bmp(MakeBitmap32(W, H));
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, W, H), static_cast<TColor>(marker));
    // Only the erase message is sent and no paint follows, so all the text found below was drawn
    // while erasing. The answer 1 tells the sender that the background is done.
    EXPECT_EQ(SendMessageW(link.Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0), 1);
    const auto ink = InkColumns(bmp.get());
    ASSERT_GT(ink.second, ink.first);
    // The underline: one row inked along (nearly) the whole text.
    int longest = 0;
    // The count takes every inked pixel of a row, gaps or not. Rows through the letters lose the
    // gaps between them, while the underline loses almost nothing: ink from column 2 to 61 is 60
    // columns wide, and one row must reach 54 of them.
    for (int y = 0; y < H; ++y) {
        int run = 0;
        for (int x = ink.first; x <= ink.second; ++x)
            run += PixelAt(bmp.get(), x, y) != FormColour() ? 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, (ink.second - ink.first + 1) * 9 / 10);
}

TEST(StaticHandler, GripSmallerThanItsImageShowsItsTopLeft)
{
    TButtonsScene scene;
    TBareWnd grip(L"SCROLLBAR", L"", SBS_SIZEGRIP, 0, scene.FormWnd(), 10, 10, 8, 8);
    THooked<TacSizerWnd> h(grip.Wnd, nullptr, scene.manager.get());
    TOwned<TBitmap> bmp = Painted(grip.Wnd);
    EXPECT_EQ(PixelAt(bmp.get(), 0, 0), RGB(0x30, 0xE0, 0x30));
    // The far corner of the 8 by 8 window still has the image's colour, so the image is cut off at
    // the window's edge.
    EXPECT_EQ(PixelAt(bmp.get(), 7, 7), RGB(0x30, 0xE0, 0x30));
    // With this answer Windows treats a drag on the grip as a drag on the lower right corner of
    // the window.
    EXPECT_EQ(SendMessageW(grip.Wnd, WM_NCHITTEST, 0, MAKELPARAM(15, 15)), HTBOTTOMRIGHT);
}

namespace {

// Name becomes the suffix of the test's name, so it has to be unique and made of letters and
// digits. A nonzero ExStyle also selects the right-aligned expectation in the test.
struct TGroupCase {
    const char* Name;
    const wchar_t* Caption;
    DWORD ExStyle;
    int Width;
};
const TGroupCase GroupCases[] = {
    {"CaptionAtTheLeft", L"Group", 0, 160},
    {"RightToLeftCaptionAtTheRight", L"Group", WS_EX_RTLREADING, 160},
    {"WiderCaptionEndsBeforeTheEdge", L"A caption much wider than the box", 0, 60},
    {"NoCaption", L"", 0, 160},
};
class GroupBoxes : public testing::TestWithParam<TGroupCase> {};

} // namespace

TEST_P(GroupBoxes, CaptionPlaceAndFrameFromHalfItsHeight)
{
    const TGroupCase& c = GetParam();
    TButtonsScene scene;
    const int height = 80;
    TBareWnd box(L"BUTTON", c.Caption, BS_GROUPBOX, c.ExStyle, scene.FormWnd(), 10, 10, c.Width, height);
    THooked<TacGroupBoxWnd> h(box.Wnd, nullptr, scene.manager.get());
    // The painting has to come first, because the caption is measured below on the canvas of the
    // handler's cache bitmap.
    TOwned<TBitmap> bmp = Painted(box.Wnd, WM_PRINT, PRF_CLIENT);
    const TRect r = h->CaptionRect();
    // Without a caption the text size stays 0 by 0, and the formulas below then give left 6, right
    // 14 and bottom 6.
    TSize text{0, 0};
    if (*c.Caption) {
        TRect measured;
        DrawTextW(h->SkinData->FCacheBmp->GetCanvas()->GetHandle(), c.Caption, -1, &measured,
                  DT_CALCRECT | DT_CENTER);
        text = TSize{measured.Width(), measured.Height()};
    }
    // With a text 30 wide in a box of 160, the right-to-left caption starts at 160 - 30 - 14 = 116
    // and ends at 116 + 30 + 8 = 154. That leaves the same 6 pixels on the right as the other
    // captions have on the left.
    EXPECT_EQ(r.left, c.ExStyle ? c.Width - text.cx - 14 : 6);
    // The limit matters for the 60-pixel box, where the long caption is cut off at 59, one pixel
    // before the edge.
    EXPECT_EQ(r.right, std::min<LONG>(r.left + text.cx + 8, c.Width - 1));
    EXPECT_EQ(r.bottom, std::max<LONG>(4, text.cy) + 2);
    // The box answers this query with the height of its caption.
    EXPECT_EQ(SendOwnMessage(box.Wnd, SkinCommandMessage, MAKEWPARAM(0, SKC_QUERY_MANAGER), 0), r.Height());
    // Column 1 lies to the left of the caption rectangle, so the two checks there see only the
    // form and the frame.
    const int half = r.Height() / 2;
    // Above the frame the parent; the frame (#604020) from half the caption
    // height; the body (#A09070) inside.
    EXPECT_EQ(PixelAt(bmp.get(), 1, half - 1), FormColour());
    EXPECT_EQ(PixelAt(bmp.get(), 1, half + 10), RGB(0x60, 0x40, 0x20));
    EXPECT_EQ(PixelAt(bmp.get(), c.Width / 2, height - 10), RGB(0xA0, 0x90, 0x70));
}

INSTANTIATE_TEST_SUITE_P(Statics, GroupBoxes, testing::ValuesIn(GroupCases),
                         [](const testing::TestParamInfo<TGroupCase>& info) { return std::string(info.param.Name); });
