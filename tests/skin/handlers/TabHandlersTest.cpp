// Tab controls, page controls and their pages painted by their handlers
// with the "Tabs" and "TabsCovered" test skins: the section by tab position
// and the program's own one, tab rectangles of active and inactive tabs,
// covering tabs, rows of multi-row controls, a hot tab scrolled out, the
// skinned scroller made anew as the control's width changes, tab images,
// owner-drawn tabs, pages showing the tab control's picture, long tab
// texts, the vertical tabs' font, and page handlers leaving with their
// sheets.
#include <commctrl.h>
#include "RealInput.h"
#include "TabControls.h"
#include "ValueHandlersScene.h"
#include "acAlphaImageList.h"
#include "acTabHandlers.h"
#include "sGraphUtils.h"
#include "ScopeExit.h"
#include "sSkinManager.h"
#include "OwnMessages.h"

using namespace value_scene;

namespace {

// The index is the tab position, in the order top, bottom, left, right, the same as in
// PositionNames.
const COLORREF PageColours[4] = {Rgb(0x40A040), Rgb(0x40A050), Rgb(0x40A060), Rgb(0x40A070)};
// The index is the state of a tab: 0 at rest, 1 hot, 2 active.
const COLORREF TopTab[3] = {Rgb(0xC08000), Rgb(0xC08010), Rgb(0xC08020)};
const wchar_t* const PositionNames[4] = {L"PAGECONTROL", L"PAGECONTROLBOTTOM", L"PAGECONTROLLEFT",
                                         L"PAGECONTROLRIGHT"};

// A class-library tab control on the host with its handler.
struct TTabs {
    TTabControl* Control = nullptr;
    TacMainWnd* Handler = nullptr;
    TTabs(THostScene& Scene, TTabPosition Position, int Count, const wchar_t* Section = L"", int W = 260,
          int H = 160, bool MultiLine = false)
    {
        Control = New<TTabControl>(Scene.form.get());
        Control->SetParent(Scene.host);
        Control->SetBounds(10, 10, W, H);
        Control->SetTabPosition(Position);
        Control->SetMultiLine(MultiLine);
        // A count of 0 leaves the control without tabs, for tests of the empty strip or those that
        // add their own tabs after hooking.
        for (int i = 0; i < Count; ++i)
            Control->AddTab(L"Tab " + IntToStr(i));
        Control->HandleNeeded();
        TacSkinParams params;
        params.Control = Control;
        params.SkinSection = Section;
        Handler = CreateThirdPartyHandler(14, Control->GetHandle(), true, params, Scene.manager.get(), nullptr);
        testing_support::PumpMessages();
    }
    ~TTabs()
    {
        // The handler leaves before its window does; freeing the control first would leave it
        // attached to a destroyed window.
        if (Handler)
            UnhookWndHandler(Control->GetHandle(), true, false, Handler);
        Control->Free();
    }
    // The cast is unchecked and relies on the kind of handler made in the constructor; the first
    // test confirms the class by its name.
    TacTabControlWnd* H() const { return static_cast<TacTabControlWnd*>(Handler); }
    HWND Wnd() const { return Control->GetHandle(); }
    TRect ItemRect(int Index) const
    {
        // An index the control does not know leaves this rectangle empty.
        RECT r{};
        SendMessageW(Control->GetHandle(), TCM_GETITEMRECT, Index, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    TOwned<TBitmap> Shot() const { return Painted(Control->GetHandle(), WM_PRINT, PRF_CLIENT); }
};

TRect Moved(TRect R, int DX, int DY)
{
    OffsetRect(&R, DX, DY);
    return R;
}

} // namespace

TEST(TabHandler, SectionByPositionOrTheProgramsOwn)
{
    THostScene scene("Tabs");
    // The loop value serves both as the tab position and as the index into the two tables, so
    // their order has to match the enumeration.
    for (int position = tpTop; position <= tpRight; ++position) {
        TTabs t(scene, static_cast<TTabPosition>(position), 3);
        ASSERT_NE(t.Handler, nullptr);
        EXPECT_EQ(t.Handler->ClassName(), L"TacTabControlWnd");
        // The name used for painting depends on the side the tabs are on, while the section stored
        // in the skin data, checked at the end of the loop, stays the same.
        EXPECT_EQ(t.H()->PaintSection(), PositionNames[position]);
        TOwned<TBitmap> shot = t.Shot();
        EXPECT_EQ(PixelAt(shot.get(), 130, 80), PageColours[position]) << position;
        EXPECT_EQ(t.Handler->SkinData->SkinIndex, scene.Section(PositionNames[position])) << position;
        // The program's section is kept as given.
        EXPECT_EQ(t.Handler->SkinData->FSkinSection, L"PAGECONTROL");
    }
    // The program's own section gives the same colour at the top and at the bottom, so no name
    // made from the position takes its place.
    for (int position : {tpTop, tpBottom}) {
        TTabs own(scene, static_cast<TTabPosition>(position), 3, L"MYTABS");
        EXPECT_EQ(PixelAt(own.Shot().get(), 130, 80), Rgb(0x123456)) << position;
    }
    // With no tabs the control paints as a transparent one, whatever its tab position.
    TTabs none(scene, tpTop, 0);
    EXPECT_EQ(none.H()->PaintSection(), L"TRANSPARENT");
    // A transparent control shows the host.
    EXPECT_EQ(PixelAt(none.Shot().get(), 130, 80), FormColour());
}

TEST(TabHandler, ActiveAndInactiveTabRectangles)
{
    THostScene scene("Tabs");
    struct TCase {
        TTabPosition Position;
        // These are offsets, not places. An active top tab with the item rectangle (60, 2, 120,
        // 22) is expected at (58, 0, 122, 24).
        TRect Active, Inactive;   // added to the item rectangle's edges
    };
    // In every row the active tab grows along the strip on both sides, while the inactive one
    // loses a pixel at one end of it.
    const TCase cases[] = {
        {tpTop, TRect(-2, -2, 2, 2), TRect(0, 0, -1, 4)},
        {tpBottom, TRect(-2, -3, 2, 1), TRect(0, -2, -1, 0)},
        {tpLeft, TRect(-1, -2, 3, 1), TRect(0, -1, 3, 0)},
        {tpRight, TRect(-3, -2, 1, 2), TRect(-2, -1, -1, 0)},
    };
    for (const TCase& c : cases) {
        TTabs t(scene, c.Position, 3);
        // Tab 1 is selected so that tab 0 can serve as the inactive one.
        SendMessageW(t.Wnd(), TCM_SETCURSEL, 1, 0);
        const TRect active = t.ItemRect(1), inactive = t.ItemRect(0);
        EXPECT_EQ(t.H()->SkinTabRect(1, true),
                  TRect(active.left + c.Active.left, active.top + c.Active.top, active.right + c.Active.right,
                        active.bottom + c.Active.bottom))
            << c.Position;
        EXPECT_EQ(t.H()->SkinTabRect(0, false),
                  TRect(inactive.left + c.Inactive.left, inactive.top + c.Inactive.top,
                        inactive.right + c.Inactive.right, inactive.bottom + c.Inactive.bottom))
            << c.Position;
        // Index 3 is one past the last of the three tabs. Both it and -1 have to give an empty
        // rectangle, not that of a neighbour.
        EXPECT_TRUE(t.H()->SkinTabRect(3, false).IsEmpty());
        EXPECT_TRUE(t.H()->SkinTabRect(-1, true).IsEmpty());
    }
}

TEST(TabHandler, TabsAndPageShareTheWindowWhereTheStripEnds)
{
    THostScene scene("Tabs");
    const int W = 260, H = 160;
    struct TCase {
        TTabPosition Position;
        // The line between strip and page: this edge of the client moved by
        // Offset. It ends the tabs' part at TabsEdge and the page's at PageEdge.
        LONG RECT::*ClientEdge;
        // The cut is taken from the control's client rectangle. If that begins at row 26 with the
        // tabs at the top, the cut is 26 - 4 = 22.
        int Offset;
        LONG RECT::*TabsEdge;
        LONG RECT::*PageEdge;
    };
    // The edges of the two parts are always opposite ones: where the strip ends at its bottom
    // edge, the page begins at its top edge.
    const TCase cases[] = {
        {tpTop, &RECT::top, -4, &RECT::bottom, &RECT::top},
        {tpBottom, &RECT::bottom, 2, &RECT::top, &RECT::bottom},
        {tpLeft, &RECT::left, -1, &RECT::right, &RECT::left},
        {tpRight, &RECT::right, 1, &RECT::left, &RECT::right},
    };
    for (const TCase& c : cases) {
        TTabs t(scene, c.Position, 3, L"", W, H);
        const TRect client = t.H()->ClientRect();
        // The member pointer picks the edge that faces the strip, so one formula serves all four
        // positions.
        const LONG cut = client.*c.ClientEdge + c.Offset;
        // Both rectangles begin as the whole window and only one edge of each is moved to the same
        // cut. The parts therefore meet without a gap or an overlap.
        TRect tabs(0, 0, W, H), page(0, 0, W, H);
        tabs.*c.TabsEdge = cut;
        page.*c.PageEdge = cut;
        EXPECT_EQ(t.H()->TabsRect(), tabs) << c.Position;
        EXPECT_EQ(t.H()->PageRect(), page) << c.Position;
    }
    // Without tabs there is no strip: both are the whole window.
    TTabs none(scene, tpBottom, 0, L"", W, H);
    EXPECT_EQ(none.H()->TabsRect(), TRect(0, 0, W, H));
    EXPECT_EQ(none.H()->PageRect(), TRect(0, 0, W, H));
}

TEST(TabHandler, TopTabsAtPixels)
{
    THostScene scene("Tabs");
    TTabs t(scene, tpTop, 3);
    // The middle tab is made active, which leaves tab 0 as an inactive one beside it.
    SendMessageW(t.Wnd(), TCM_SETCURSEL, 1, 0);
    const TRect active = t.ItemRect(1), inactive = t.ItemRect(0);
    TOwned<TBitmap> shot = t.Shot();
    EXPECT_EQ(PixelAt(shot.get(), inactive.left + 2, inactive.top + 2), TopTab[0]);
    // The page frame covers the inactive tab's lower part ...
    EXPECT_EQ(PixelAt(shot.get(), inactive.left + 2, inactive.bottom + 2), PageColours[0]);
    // ... and the active tab, drawn last, covers the frame.
    EXPECT_EQ(PixelAt(shot.get(), active.left + 2, active.top), TopTab[2]);
    // The active tab's rectangle reaches 2 rows below its item, so row bottom + 1 still belongs to
    // it.
    EXPECT_EQ(PixelAt(shot.get(), active.left + 2, active.bottom + 1), TopTab[2]);
    // Above the tabs the host shows.
    EXPECT_EQ(PixelAt(shot.get(), t.ItemRect(2).right + 20, 1), FormColour());
}

TEST(TabHandler, CoveringTabsAreMovedAndWidened)
{
    THostScene scene("TabsCovered");
    // The expected widths below hold for this covering value only, so the test stops if the skin
    // has another one.
    ASSERT_EQ(scene.manager->CommonSkinData.TabsCovering, 3);
    for (TTabPosition position : {tpTop, tpLeft}) {
        TTabs t(scene, position, 3);
        // The last tab is selected to keep tab 0 inactive.
        SendMessageW(t.Wnd(), TCM_SETCURSEL, 2, 0);
        const TRect item = t.ItemRect(0);
        // This is the inactive rectangle that the uncovered skin gives, with the same offsets as
        // in the rectangle test above.
        const TRect plain = position == tpTop ? TRect(item.left, item.top, item.right - 1, item.bottom + 4)
                                              : TRect(item.left, item.top - 1, item.right + 3, item.bottom);
        // Covering lengthens the tab by 6 along the strip, to the right for top tabs and downwards
        // for left ones. A top tab whose item ends at 60 goes from 59 to 65.
        const TRect expected = position == tpTop ? TRect(plain.left, plain.top, plain.right + 6, plain.bottom)
                                                 : TRect(plain.left, plain.top, plain.right, plain.bottom + 6);
        EXPECT_EQ(t.H()->SkinTabRect(0, false), expected) << position;
    }
}

TEST(TabHandler, RowsOfAMultiRowControlAndTheActiveTabLast)
{
    THostScene scene("Tabs");
    // Twelve tabs do not fit side by side in 200 pixels, so the control has to break them into
    // rows.
    TTabs t(scene, tpTop, 12, L"", 200, 160, true);
    const int rows = static_cast<int>(SendMessageW(t.Wnd(), TCM_GETROWCOUNT, 0, 0));
    // With a single row the comparison of rows below would prove nothing.
    ASSERT_GE(rows, 2);
    // Row 1 is the one farthest from the page.
    std::vector<int> tops;
    for (int i = 0; i < 12; ++i)
        tops.push_back(t.ItemRect(i).top);
    // After sorting and removing repeats, one top edge is left for each row, in order from the
    // highest one down.
    std::vector<int> distinct = tops;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    ASSERT_EQ(static_cast<int>(distinct.size()), rows);
    for (int i = 0; i < 12; ++i) {
        // The place of a tab's top edge in that list, plus one, is its row. With the edges 2 and
        // 22, a tab at 22 is in row 2.
        const int row = static_cast<int>(std::find(distinct.begin(), distinct.end(), tops[i]) - distinct.begin()) + 1;
        EXPECT_EQ(t.H()->TabRow(i), row) << i;
    }
    // The active tab is asked for, not assumed, as it is the one tab the loop below has to leave
    // out.
    const int active = static_cast<int>(SendMessageW(t.Wnd(), TCM_GETCURSEL, 0, 0));
    const TRect a = t.ItemRect(active);
    TOwned<TBitmap> shot = t.Shot();
    // The point lies one row below the item, where only the active tab, drawn over the frame, can
    // show its colour.
    EXPECT_EQ(PixelAt(shot.get(), a.left + 3, a.bottom + 1), TopTab[2]);
    for (int i = 0; i < 12; ++i)
        if (i != active)
            EXPECT_EQ(PixelAt(shot.get(), t.ItemRect(i).left + 3, t.ItemRect(i).top + 3), TopTab[0]) << i;
}

TEST(TabHandler, AHotTabScrolledOutIsNotDrawn)
{
    THostScene scene("Tabs");
    TTabs t(scene, tpTop, 20, L"", 200, 120);
    // Selecting a tab far along the strip makes sure that tab 0, drawn as hot below, is not the
    // active one.
    SendMessageW(t.Wnd(), TCM_SETCURSEL, 15, 0);
    // Scrolled as its scroller would, one tab a step.
    for (int position = 1; position <= 5; ++position)
        SendMessageW(t.Wnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
    testing_support::PumpMessages();
    t.Shot();
    // Scrolled out: left of the control, or (as some controls answer) no width.
    const TRect out = t.ItemRect(0);
    ASSERT_TRUE(out.left < 0 || out.Width() == 0);
    // Filling the bitmap with one unusual colour makes any drawing visible: all 24000 pixels must
    // still have it after the call.
    const COLORREF marker = RGB(1, 2, 3);
    TOwned<TBitmap> bmp(MakeBitmap32(200, 120));
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, 200, 120), static_cast<TColor>(marker));
    t.H()->DrawSkinTab(0, 1, TPoint(0, 0), bmp.get());
    EXPECT_EQ(CountColour(bmp.get(), TRect(0, 0, 200, 120), marker), 200 * 120);
    int visible = 0;
    // Passes over leading tabs that are reported without a width and stops at the first one that
    // has some; reaching 20 would mean that there is none.
    while (visible < 20 && t.ItemRect(visible).Width() == 0)
        ++visible;
    ASSERT_LT(visible, 20);
    // The same call for a visible tab does draw. That shows the untouched bitmap above to be the
    // effect of the scrolling and not of a call that draws nothing.
    t.H()->DrawSkinTab(visible, 1, TPoint(0, 0), bmp.get());
    const TRect hot = t.ItemRect(visible);
    ASSERT_GE(hot.left, 0);
    EXPECT_EQ(PixelAt(bmp.get(), hot.left + 3, hot.top + 3), TopTab[1]);
}

TEST(TabHandler, TheScrollerIsSkinnedAndMadeAnewOnResize)
{
    THostScene scene("Tabs");
    // Twenty tabs are far too wide for 150 pixels, so the control creates its up-down scroller.
    TTabs t(scene, tpTop, 20, L"", 150, 100);
    // The scroller is looked up afresh at every use, since a change of size may replace it. Null
    // means the control has none at that moment.
    auto scroller = [&] { return FindWindowExW(t.Wnd(), nullptr, UPDOWN_CLASSW, nullptr); };
    ASSERT_NE(scroller(), nullptr);
    // The control is painted once before the handler of its scroller is examined.
    t.Shot();
    ASSERT_NE(t.H()->BtnSW, nullptr);
    // The handler has to belong to the window that the tab control has now.
    EXPECT_EQ(t.H()->BtnSW->CtrlHandle, scroller());
    EXPECT_EQ(t.H()->BtnSW->SkinData->FSkinSection, L"UPDOWNBTN");
    TOwned<TBitmap> arrows = Painted(scroller());
    EXPECT_EQ(PixelAt(arrows.get(), 1, 1), Rgb(0x0000B0));
    // Every size change makes the scroller's handler anew for the scroller
    // the control has then (it may hide it rather than destroy it).
    for (int width : {290, 150}) {
        // The control grows to 290 and then returns to 150, so the scroller is checked after
        // growing as well as after shrinking.
        t.Control->SetBounds(10, 10, width, 100);
        testing_support::PumpMessages();
        const HWND now = scroller();
        // When the control has no scroller window left, the tab handler must not keep a handler
        // for it either.
        if (!now) {
            EXPECT_EQ(t.H()->BtnSW, nullptr) << width;
            continue;
        }
        ASSERT_NE(t.H()->BtnSW, nullptr) << width;
        EXPECT_EQ(t.H()->BtnSW->CtrlHandle, now) << width;
        // The handler for the current scroller must be a live one, not a leftover from before the
        // resize.
        EXPECT_FALSE(t.H()->BtnSW->Destroyed) << width;
    }
    // The last width is 150 again, where the tabs do not fit, so the scroller has to be visible
    // and painted by the skin.
    ASSERT_TRUE(IsWindowVisible(scroller()));
    EXPECT_EQ(PixelAt(Painted(scroller()).get(), 1, 1), Rgb(0x0000B0));
}

TEST(TabHandler, TabImagesAreDrawnBesideTheirText)
{
    // A plain list, and a 32-bit class-library list (drawn only through a canvas).
    for (const bool list32 : {false, true}) {
        SCOPED_TRACE(list32);
        THostScene scene("Tabs");
        // The list is declared before the tab control and so outlives it; the control only refers
        // to it.
        TOwned<TCustomImageList> images;
        if (list32) {
            auto* list = New<TImageList>(nullptr);
            list->SetColorDepth(cd32Bit);
            list->SetSize(8, 8);
            images.reset(list);
        } else
            images.reset(New<TCustomImageList>(nullptr, 8, 8));
        TOwned<TBitmap> picture = SolidBitmap(8, 8, RGB(0x10, 0xE0, 0xE0));
        // The picture contains no fuchsia, so the mask hides nothing and all 64 pixels of the
        // image are solid.
        images->AddMasked(picture.get(), clFuchsia);
        TTabs t(scene, tpTop, 0);
        t.Control->SetImages(images.get());
        t.Control->AddTab(L"One", 0);
        // Image index -1 means that the tab has no image, so the image's colour must not appear
        // there at all.
        t.Control->AddTab(L"Two", -1);
        const TRect first = t.ItemRect(0), second = t.ItemRect(1);
        TOwned<TBitmap> shot = t.Shot();
        // The image has 64 pixels; asking for more than 20 proves it is drawn without fixing its
        // exact place.
        EXPECT_GT(CountColour(shot.get(), first, RGB(0x10, 0xE0, 0xE0)), 20);
        EXPECT_EQ(CountColour(shot.get(), second, RGB(0x10, 0xE0, 0xE0)), 0);
        // The control lets go of the list before either of them is destroyed.
        t.Control->SetImages(nullptr);
    }
}

// With the skin's discoloured glyphs, an alpha list's image on a tab at rest
// takes the tab's colour; the active tab shows it as it is.
TEST(TabHandler, DiscolouredGlyphsTintOnlyTheImagesOfTabsAtRest)
{
    const COLORREF image = RGB(0x10, 0xE0, 0xE0);
    for (const bool discoloured : {false, true}) {
        SCOPED_TRACE(discoloured);
        THostScene scene("Tabs");
        // The manager's effects are set before the control is made, so its first painting already
        // follows them.
        scene.manager->Effects()->SetBoolProp(1, discoloured);
        TOwned<TsAlphaImageList> images(New<TsAlphaImageList>(nullptr));
        TOwned<TBitmap> picture(MakeBitmap32(16, 16));
        // Every pixel gets full alpha and the colour compared below, so on a tab that is not
        // tinted the image appears as one solid square.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                SetBitmap32Pixel(picture.get(), x, y, 0xFF10E0E0);
        // The first image must get index 0, because both tabs below refer to that number.
        ASSERT_EQ(images->Add(picture.get(), nullptr), 0);
        TTabs t(scene, tpTop, 0);
        t.Control->SetImages(images.get());
        // Both tabs use the same image, so any difference between them in the picture comes from
        // their state alone.
        t.Control->AddTab(L"One", 0);
        t.Control->AddTab(L"Two", 0);
        TOwned<TBitmap> shot = t.Shot();
        // The list's colour, give or take its alpha's rounding.
        const auto imageLike = [&](const TRect& R) {
            int count = 0;
            for (int y = R.top; y < R.bottom; ++y)
                for (int x = R.left; x < R.right; ++x) {
                    const COLORREF c = GetPixel(shot->GetCanvas()->GetHandle(), x, y);
                    // The comparison counts as 1 or 0. Each channel may differ by at most 2, so
                    // green from 0xDE to 0xE2 still matches.
                    count += std::abs(GetRValue(c) - GetRValue(image)) <= 2 &&
                             std::abs(GetGValue(c) - GetGValue(image)) <= 2 &&
                             std::abs(GetBValue(c) - GetBValue(image)) <= 2;
                }
            return count;
        };
        // The image covers 256 pixels, and more than 100 of them must keep the list's colour
        // whether the effect is on or off.
        EXPECT_GT(imageLike(t.ItemRect(0)), 100) << "the active tab";
        const int atRest = imageLike(t.ItemRect(1));
        // At rest the effect has to change the image everywhere, hence exactly 0. Without the
        // effect this tab has to look like the active one.
        if (discoloured)
            EXPECT_EQ(atRest, 0);
        else
            EXPECT_GT(atRest, 100);
        t.Control->SetImages(nullptr);
    }
}

TEST(TabHandler, LongTabTextsAreCut)
{
    THostScene scene("Tabs");
    TTabs t(scene, tpTop, 0);
    t.Control->AddTab(String(5000, L'W'));
    // Of the 5000 characters given, the handler returns 4095.
    EXPECT_EQ(t.H()->TabText(0).size(), 4095u);
    // Nothing is compared here; painting a tab with such a long text just has to run through.
    t.Shot();
}

TEST(TabHandler, VerticalTabsAskForATurnedFont)
{
    LOGFONTW base{};
    // A negative height asks for the character height in place of the cell height. Bold and italic
    // are set so that the test can see which of them survives.
    base.lfHeight = -11;
    base.lfWeight = FW_BOLD;
    base.lfItalic = TRUE;
    wcscpy_s(base.lfFaceName, L"MS Sans Serif");
    // Escapement and orientation count tenths of a degree, so 2700 is 270 degrees for tabs on the
    // left and 900 is 90 degrees for those on the right.
    const LOGFONTW left = VerticalTabFont(base, true);
    EXPECT_EQ(left.lfEscapement, 2700);
    EXPECT_EQ(left.lfOrientation, 2700);
    // Bold is dropped while italic is kept.
    EXPECT_EQ(left.lfWeight, FW_NORMAL);
    EXPECT_TRUE(left.lfItalic);
    // MS Sans Serif is a bitmap font and cannot be turned, so another face has to replace it;
    // Tahoma, tried next, is kept.
    EXPECT_STREQ(left.lfFaceName, L"Arial");
    wcscpy_s(base.lfFaceName, L"Tahoma");
    const LOGFONTW right = VerticalTabFont(base, false);
    EXPECT_EQ(right.lfEscapement, 900);
    EXPECT_STREQ(right.lfFaceName, L"Tahoma");
    // Their texts are written in the side's font colour.
    THostScene scene("Tabs");
    TTabs t(scene, tpLeft, 2);
    // The first tab is measured at rest, so the second one is made active.
    SendMessageW(t.Wnd(), TCM_SETCURSEL, 1, 0);
    // Only exact matches are counted. Smoothed edges of the letters blend with the tab, so a
    // handful of pure pixels is enough.
    EXPECT_GT(CountColour(t.Shot().get(), t.ItemRect(0), Rgb(0xFFFFF1)), 3);
}

// ---------------------------------------------------------------------------
// Page controls and pages.

namespace {

// The page-control counterpart of TTabs: pages and their windows exist before the handler is
// attached, and more pages can be added later through AddPage.
struct TPages {
    TPageControl* Control = nullptr;
    TacMainWnd* Handler = nullptr;
    TPages(THostScene& Scene, int Count, const std::function<void(TPageControl*)>& Setup = nullptr)
    {
        Control = New<TPageControl>(Scene.form.get());
        Control->SetParent(Scene.host);
        Control->SetBounds(10, 10, 260, 160);
        // Setup comes before the first page, so owner drawing and its event are already in force
        // when the pages are created.
        if (Setup)
            Setup(Control);
        for (int i = 0; i < Count; ++i)
            AddPage(L"Page " + IntToStr(i));
        Control->HandleNeeded();
        TacSkinParams params;
        params.Control = Control;
        Handler = CreateThirdPartyHandler(13, Control->GetHandle(), true, params, Scene.manager.get(), nullptr);
        testing_support::PumpMessages();
    }
    TTabSheet* AddPage(const String& Caption)
    {
        // The page control owns the sheet, so freeing the control also frees the sheets a test has
        // not freed itself.
        auto* sheet = New<TTabSheet>(Control);
        sheet->SetCaption(Caption);
        sheet->SetPageControl(Control);
        // The sheet gets its window at once, even if it is not the active page, because a page
        // handler is attached to a window.
        sheet->HandleNeeded();
        return sheet;
    }
    ~TPages()
    {
        if (Handler)
            UnhookWndHandler(Control->GetHandle(), true, false, Handler);
        Control->Free();
    }
    TacPageControlWnd* H() const { return static_cast<TacPageControlWnd*>(Handler); }
};

// Searches the global list of page handlers by window, so it also serves to show that a handler
// has left.
bool HasPageHandler(HWND Wnd)
{
    return std::any_of(PageHandlers.begin(), PageHandlers.end(),
                       [Wnd](TacMainWnd* h) { return h->CtrlHandle == Wnd; });
}

} // namespace

TEST(PageHandler, PagesShowTheTabControlsPicture)
{
    THostScene scene("Tabs");
    TPages p(scene, 2);
    ASSERT_NE(p.Handler, nullptr);
    EXPECT_EQ(p.Handler->ClassName(), L"TacPageControlWnd");
    TTabSheet* sheet = p.Control->Pages(0);
    ASSERT_TRUE(HasPageHandler(sheet->GetHandle()));
    // The tab control is painted first, since the page shows that control's picture.
    Painted(p.Control->GetHandle(), WM_PRINT, PRF_CLIENT);
    TOwned<TBitmap> page = Painted(sheet->GetHandle(), WM_PRINT, PRF_CLIENT);
    EXPECT_EQ(PixelAt(page.get(), 20, 20), PageColours[0]);
    // A second point close to the opposite corner shows that the picture fills the page and not
    // just its beginning.
    EXPECT_EQ(PixelAt(page.get(), sheet->GetWidth() - 3, sheet->GetHeight() - 3), PageColours[0]);
}

TEST(PageHandler, APagesHandlerLeavesWithItsSheet)
{
    THostScene scene("Tabs");
    TPages p(scene, 1);
    // The first page may already have its handler in the list, so the test compares with this
    // count instead of with fixed numbers.
    const size_t before = PageHandlers.size();
    TTabSheet* sheet = p.AddPage(L"More");
    // The sheet was added after the control was hooked; once this message has been handled, it
    // must have a handler of its own.
    SendMessageW(p.Control->GetHandle(), WM_NCPAINT, 1, 0);
    ASSERT_EQ(PageHandlers.size(), before + 1);
    // The window handle is kept because the sheet can no longer be asked for it once it is freed.
    const HWND wnd = sheet->GetHandle();
    EXPECT_TRUE(HasPageHandler(wnd));
    sheet->Free();
    // The count is back where it was, so exactly the freed sheet's handler has gone and the first
    // page's has not.
    EXPECT_EQ(PageHandlers.size(), before);
    EXPECT_FALSE(HasPageHandler(wnd));
}

TEST(PageHandler, OwnerDrawnTabsAreDrawnByTheProgram)
{
    THostScene scene("Tabs");
    const COLORREF drawn = RGB(0x00, 0xC0, 0xFF);
    std::vector<int> calls;
    TPages p(scene, 2, [&](TPageControl* Control) {
        Control->SetOwnerDraw(true);
        Control->OnDrawTab = [&](TCustomTabControl* Sender, int Index, const TRect& Rect, bool Active) {
            // Index and state are packed into one number, so 10 is tab 1 at rest and 1 is tab 0
            // active.
            calls.push_back(Index * 10 + (Active ? 1 : 0));
            TCanvas* canvas = Sender->GetCanvas();
            canvas->GetBrush()->SetColor(static_cast<TColor>(drawn));
            canvas->FillRect(TRect(Rect.left + 2, Rect.top + 2, Rect.left + 8, Rect.top + 8));
        };
    });
    // Calls made while the control was being created and hooked are discarded; only those of the
    // picture below are compared.
    calls.clear();
    TOwned<TBitmap> shot = Painted(p.Control->GetHandle(), WM_PRINT, PRF_CLIENT);
    // One call for each tab, the active one last, so that it can lie over its neighbour.
    EXPECT_EQ(calls, (std::vector<int>{10, 1}));
    RECT r{};
    SendMessageW(p.Control->GetHandle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // The program fills a square from 2 to 8 pixels inside the tab, and the point at 4 lies within
    // it.
    EXPECT_EQ(PixelAt(shot.get(), r.left + 4, r.top + 4), drawn);
    // After painting, the control's canvas must not still hold the DC of the handler's cache
    // bitmap; having none or another one are both fine.
    EXPECT_FALSE(p.Control->GetCanvas()->HandleAllocated() &&
                 p.Control->GetCanvas()->GetHandle() == p.Handler->SkinData->FCacheBmp->GetCanvas()->GetHandle());
}

TEST(PageHandler, ABareTabControlsChildPagesAreSkinned)
{
    THostScene scene("Tabs");
    // The tab class has to be registered here, because this test creates the window directly and
    // not through the class library.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    TBareWnd tabs(WC_TABCONTROLW, L"", WS_CLIPCHILDREN, 0, scene.HostWnd(), 10, 10, 260, 160);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"One");
    SendMessageW(tabs.Wnd, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    RECT display{0, 0, 260, 160};
    // FALSE turns the window rectangle into the area left for the page, which the child window
    // below then fills.
    SendMessageW(tabs.Wnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    // The page is an ordinary static window and not a tab sheet, so the handler has to find it as
    // a child of the tab control.
    TBareWnd page(L"STATIC", L"", 0, 0, tabs.Wnd, display.left, display.top, display.right - display.left,
                  display.bottom - display.top);
    THooked<TacPageControlWnd> h(tabs.Wnd, nullptr, scene.manager.get());
    // The answer 1 comes from the page itself, so it already has a handler right after the tab
    // control was hooked.
    EXPECT_EQ(SendOwnMessage(page.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLED), 0), 1);
    ASSERT_TRUE(HasPageHandler(page.Wnd));
    Painted(tabs.Wnd, WM_PRINT, PRF_CLIENT);
    TOwned<TBitmap> shot = Painted(page.Wnd, WM_PRINT, PRF_CLIENT);
    EXPECT_EQ(PixelAt(shot.get(), 10, 10), PageColours[0]);
}

TEST(PageHandler, AnOwnerDrawRaisingLeavesTheCanvasItsOwnDC)
{
    THostScene scene("Tabs");
    String reported;
    // The application's exception handler is global, so it is saved and put back for the tests
    // that follow.
    const TExceptionEvent savedHandler = Application->OnException;
    Application->OnException = [&](TObject*, const Exception& E) { reported = E.Message(); };
    // Declared before the pages, this runs after they are gone, so an exception during their
    // destruction still reaches the test's handler. It also runs when an assertion ends the test
    // early.
    const TScopeExit restoreHandler([&] { Application->OnException = savedHandler; });
    TPages p(scene, 2, [](TPageControl* Control) {
        Control->SetOwnerDraw(true);
        Control->OnDrawTab = [](TCustomTabControl*, int, const TRect&, bool) { throw Exception(L"tab drawing"); };
    });
    // The exception must not leave the painting; it arrives in the application's handler instead,
    // where its message is recorded.
    Painted(p.Control->GetHandle(), WM_PRINT, PRF_CLIENT);
    EXPECT_EQ(reported, L"tab drawing");
    // The control's canvas has no DC of ours left: it had none before.
    EXPECT_FALSE(p.Control->GetCanvas()->HandleAllocated());
    // The canvas is free again: the program can draw with it.
    p.Control->OnDrawTab = nullptr;
    // With the event removed the same control is painted once more, which shows that the failed
    // drawing left it usable.
    TOwned<TBitmap> shot = Painted(p.Control->GetHandle(), WM_PRINT, PRF_CLIENT);
    EXPECT_EQ(PixelAt(shot.get(), 130, 80), PageColours[0]);
}

// A real click on an inactive tab: on screen the clicked tab is the active
// one, drawn over the frame, and the tab it replaces is back in the row
// behind the frame.
TEST(TabHandler, ARealClickMakesTheClickedTabActiveOnScreen)
{
    using testing_support::MouseInput;
    // The test moves the real mouse pointer, so its place is remembered and restored at the end.
    POINT start{};
    GetCursorPos(&start);
    THostScene scene("Tabs");
    TTabs t(scene, tpTop, 3);
    // The window has to be in front, because both the click and the pixels read below go by what
    // is on the screen.
    SetForegroundWindow(scene.form->GetHandle());
    RedrawWindow(t.Wnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // Reads the screen itself instead of a printed picture. Pending messages are handled first, so
    // that paints still waiting are done before the pixel is taken.
    const auto onScreen = [&](int X, int Y) {
        testing_support::PumpMessages();
        POINT p{X, Y};
        ClientToScreen(t.Wnd(), &p);
        HDC screen = GetDC(nullptr);
        const COLORREF c = GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
        return c;
    };
    const TRect first = t.ItemRect(0), second = t.ItemRect(1);
    // Before the click the first tab is the active one and covers the frame; this is the state the
    // click has to reverse.
    EXPECT_EQ(onScreen(first.left + 2, first.bottom + 1), TopTab[2]);
    POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
    ClientToScreen(t.Wnd(), &at);
    std::vector<INPUT> click = testing_support::ClickInput(at);
    // The click only enters the system's input queue here, and the control sees it when messages
    // are handled in the loop below.
    SendInput(static_cast<UINT>(click.size()), click.data(), sizeof(INPUT));
    // Waits for the selection in up to 200 steps of at most 5 milliseconds, about one second in
    // all, and ends as soon as the tab has changed.
    for (int i = 0; i < 200 && t.Control->GetTabIndex() != 1; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    // If the click never arrived, the pixel checks below would report misleading colours, so the
    // test stops here.
    ASSERT_EQ(t.Control->GetTabIndex(), 1);
    const TRect active = t.ItemRect(1), inactive = t.ItemRect(0);
    EXPECT_EQ(onScreen(active.left + 2, active.bottom + 1), TopTab[2]);
    EXPECT_EQ(onScreen(inactive.left + 2, inactive.bottom + 2), PageColours[0]);
    // The tab left behind may be drawn at rest or still as hot, so both colours are accepted, but
    // not that of the active tab.
    const COLORREF row = onScreen(inactive.left + 2, inactive.top + 2);
    EXPECT_TRUE(row == TopTab[0] || row == TopTab[1]) << std::hex << row;
    std::vector<INPUT> back{MouseInput(MOUSEEVENTF_MOVE, start)};
    SendInput(1, back.data(), sizeof(INPUT));
}
