// Skinned menus in live popups run by Wine's own menu code: the popup
// window's pixels show the frame, extra line with its caption, icon strip,
// background, check marks, caption line, divider and a second column; real
// mouse moves make items hot; the window region leaves the key-colour
// corner out; a right-to-left popup is mirrored; a skin without the popup
// section still paints its items; the application window's border messages
// reach the popup; no GDI object is left once the menus closed; a popup
// given to a handler-skinned control late opens skinned from its context menu.
#include <cstdio>
#include "LiveMenu.h"
#include "PlatformProbe.h"
#include "ProviderFrameFixture.h"
#include "StdCtrls.h"
#include "OwnMessages.h"
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "sGraphUtils.h"
#include "sSkinProvider.h"

using namespace menu_scene;
using namespace live_menu;

namespace {

// 0x00RRGGBB of the "Menus" test skin.
constexpr Cardinal Frame = 0x304050, Background = 0xE8E0D0, IconStrip = 0xB0C0E0, ExtraLine = 0x802020,
                   ExtraLineText = 0xF0E000, Hot = 0x2050B0, Caption = 0x60A060, Divider = 0xA02080,
                   Check = 0x00A000;

enum ItemIndex { iNormal, iChecked, iRadio, iDisabled, iCaption, iDivider, iLast, iColumn, iMore, iCount };

struct TLivePopup {
    TPopupMenu* popup;
    TMenuItem* items[iCount];
};

TLivePopup BuildPopup(TMenuScene& s)
{
    TLivePopup p{};
    p.popup = New<TPopupMenu>(s.form.get());
    TMenuItem* root = p.popup->GetItems();
    const wchar_t* captions[iCount] = {L"Normal", L"Checked", L"Radio",  L"Disabled", L"-Section-",
                                       L"-",      L"Last",    L"Column", L"More"};
    for (int i = 0; i < iCount; ++i)
        p.items[i] = s.Item(s.form.get(), captions[i], root);
    p.items[iNormal]->SetShortCut(ShortCut('N', TShiftState() << ssCtrl));
    p.items[iChecked]->SetChecked(true);
    p.items[iRadio]->SetRadioItem(true);
    p.items[iRadio]->SetChecked(true);
    p.items[iDisabled]->SetEnabled(false);
    p.items[iColumn]->SetBreak(mbBarBreak);
    return p;
}

// Whether a pixel is close to a colour (text is smoothed).
bool Near(Cardinal Actual, Cardinal Expected, int Tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((Actual >> shift) & 0xFF) - static_cast<int>((Expected >> shift) & 0xFF)) >
            Tolerance)
            return false;
    return true;
}

// Whether any pixel of the window's area is near the colour.
bool AnyPixelNear(HWND Wnd, const RECT& Area, Cardinal Colour, int Tolerance)
{
    for (int y = Area.top; y < Area.bottom; ++y)
        for (int x = Area.left; x < Area.right; ++x)
            if (Near(WindowPixel(Wnd, x, y), Colour, Tolerance))
                return true;
    return false;
}

POINT CentreOf(const RECT& R)
{
    return {(R.left + R.right) / 2, (R.top + R.bottom) / 2};
}

} // namespace

TEST(SkinnedMenusLive, PopupShowsTheSkinInItsWindow)
{
    TMenuScene s;
    TLivePopup p = BuildPopup(s);
    s.manager->MenuSupport()->UseExtraLine = true;
    s.manager->OnGetPopupLineData = [](TMenuItem*, String&, String& Caption, TBitmap*&, bool&) {
        Caption = L"&TAVELIN";
    };
    s.Load();
    const int extra = s.manager->ScaleInt(32);
    RunInPopup(p.popup, {200, 120}, [&](HWND wnd) {
        RECT w{};
        GetWindowRect(wnd, &w);
        const int width = w.right - w.left, height = w.bottom - w.top;
        HMENU menu = p.popup->GetHandle();
        RECT r[iCount];
        for (int i = 0; i < iCount; ++i)
            r[i] = ItemRectInWindow(wnd, menu, i);
        // The frame on both sides.
        EXPECT_EQ(WindowPixel(wnd, 1, height / 2), Frame);
        EXPECT_EQ(WindowPixel(wnd, width - 2, height / 2), Frame);
        // The extra line down the left with its caption's colour in it.
        EXPECT_EQ(WindowPixel(wnd, 3 + 3, 8), ExtraLine);
        EXPECT_TRUE(AnyPixelNear(wnd, RECT{3, 3, 3 + extra, height - 3}, ExtraLineText, 40));
        // The icon strip right of it, on a plain item's row.
        const int lastMiddle = (r[iLast].top + r[iLast].bottom) / 2;
        EXPECT_EQ(WindowPixel(wnd, 3 + extra + 8, lastMiddle), IconStrip);
        // The background right of the text, where the normal item is see-through.
        EXPECT_EQ(WindowPixel(wnd, r[iLast].right - 4, lastMiddle), Background);
        // The check image of the checked item, in the icon strip.
        const int checkMiddle = (r[iChecked].top + r[iChecked].bottom) / 2;
        EXPECT_TRUE(AnyPixelNear(wnd, RECT{r[iChecked].left + extra, checkMiddle - 2, r[iChecked].left + extra + 24,
                                           checkMiddle + 2},
                                 Check, 0));
        // The radio item's default glyph: dark pixels in the strip.
        const int radioMiddle = (r[iRadio].top + r[iRadio].bottom) / 2;
        EXPECT_TRUE(AnyPixelNear(wnd, RECT{r[iRadio].left + extra, radioMiddle - 3, r[iRadio].left + extra + 24,
                                           radioMiddle + 3},
                                 0x102030, 60));
        // The caption line's colour left of its centred text.
        EXPECT_EQ(WindowPixel(wnd, r[iCaption].left + extra + 4, (r[iCaption].top + r[iCaption].bottom) / 2),
                  Caption);
        // The divider image along the divider's row.
        EXPECT_EQ(WindowPixel(wnd, (r[iDivider].left + r[iDivider].right) / 2, r[iDivider].top), Divider);
        // A second column right of the first, its items over the background.
        EXPECT_GT(r[iColumn].left, r[iLast].left);
        EXPECT_EQ(WindowPixel(wnd, r[iMore].right - 4, (r[iMore].top + r[iMore].bottom) / 2), Background);
        // The key-colour corner is out of the window's region, the rest in.
        EXPECT_FALSE(InWindowRegion(wnd, 0, 0));
        EXPECT_FALSE(InWindowRegion(wnd, 1, 1));
        EXPECT_TRUE(InWindowRegion(wnd, 2, 2));
        EXPECT_TRUE(InWindowRegion(wnd, width - 1, 0));
        EXPECT_TRUE(InWindowRegion(wnd, width - 1, height - 1));
        return true;
    });
}

TEST(SkinnedMenusLive, MouseMovesMakeItemsHot)
{
    TMenuScene s;
    TLivePopup p = BuildPopup(s);
    s.Load();
    MoveMouseTo({5, 5});
    testing_support::PumpMessages();
    int phase = 0, waits = 0;
    RECT w{};
    RECT first{}, last{};
    auto pixelAt = [&](HWND wnd, const RECT& r) { return WindowPixel(wnd, r.right - 4, (r.top + r.bottom) / 2); };
    RunInPopup(p.popup, {220, 140}, [&](HWND wnd) {
        GetWindowRect(wnd, &w);
        first = ItemRectInWindow(wnd, p.popup->GetHandle(), iNormal);
        last = ItemRectInWindow(wnd, p.popup->GetHandle(), iLast);
        const POINT firstAt{w.left + CentreOf(first).x, w.top + CentreOf(first).y};
        const POINT lastAt{w.left + CentreOf(last).x, w.top + CentreOf(last).y};
        switch (phase) {
        case 0:
            EXPECT_EQ(pixelAt(wnd, first), Background);
            MoveMouseTo(firstAt);
            phase = 1;
            return false;
        case 1:
            // The menu loop takes the move on one of the next ticks.
            if (pixelAt(wnd, first) != Hot && ++waits < 200)
                return false;
            EXPECT_EQ(pixelAt(wnd, first), Hot);
            EXPECT_EQ(pixelAt(wnd, last), Background);
            MoveMouseTo(lastAt);
            waits = 0;
            phase = 2;
            return false;
        default:
            if (pixelAt(wnd, last) != Hot && ++waits < 200)
                return false;
            EXPECT_EQ(pixelAt(wnd, last), Hot);
            EXPECT_EQ(pixelAt(wnd, first), Background);
            return true;
        }
    });
    MoveMouseTo({5, 5});
}

TEST(SkinnedMenusLive, RightToLeftPopupIsMirrored)
{
    PlatformProbe().MiddleEastLocale = true;
    TMenuScene s;
    TLivePopup p = BuildPopup(s);
    p.popup->SetBiDiMode(bdRightToLeft);
    s.Load();
    RunInPopup(p.popup, {300, 120}, [&](HWND wnd) {
        RECT w{};
        GetWindowRect(wnd, &w);
        const int width = w.right - w.left;
        const RECT last = ItemRectInWindow(wnd, p.popup->GetHandle(), iLast);
        const int middle = (last.top + last.bottom) / 2;
        // The icon strip lies at the right edge, the background at the left.
        EXPECT_EQ(WindowPixel(wnd, width - 1 - 3 - 8, middle), IconStrip);
        EXPECT_EQ(WindowPixel(wnd, 8, middle), Background);
        return true;
    });
    ResetPlatformProbe();
}

TEST(SkinnedMenusLive, SkinWithoutPopupSectionStillPaintsItems)
{
    TMenuScene s("MenusNoMain");
    TLivePopup p = BuildPopup(s);
    s.Load();
    EXPECT_TRUE(s.Menus()->NoBorder());
    int phase = 0, waits = 0;
    RunInPopup(p.popup, {220, 140}, [&](HWND wnd) {
        RECT w{};
        GetWindowRect(wnd, &w);
        const RECT first = ItemRectInWindow(wnd, p.popup->GetHandle(), iNormal);
        const int middle = (first.top + first.bottom) / 2;
        if (phase == 0) {
            // The caption line still paints its section.
            const RECT caption = ItemRectInWindow(wnd, p.popup->GetHandle(), iCaption);
            EXPECT_EQ(WindowPixel(wnd, caption.left + 4, (caption.top + caption.bottom) / 2), Caption);
            MoveMouseTo({w.left + CentreOf(first).x, w.top + middle});
            phase = 1;
            return false;
        }
        if (WindowPixel(wnd, first.right - 4, middle) != Hot && ++waits < 200)
            return false;
        EXPECT_EQ(WindowPixel(wnd, first.right - 4, middle), Hot);
        return true;
    });
    MoveMouseTo({5, 5});
}

TEST(SkinnedMenusLive, BorderMessagesOfTheApplicationWindowRedrawTheFrame)
{
    TMenuScene s;
    TLivePopup p = BuildPopup(s);
    s.Load();
    HWND app = Application->GetHandle();
    RunInPopup(p.popup, {200, 120}, [&](HWND wnd) {
        // Dropped, the region comes back through the window message, sent
        // as the library sends it.
        SetWindowRgn(wnd, nullptr, TRUE);
        EXPECT_TRUE(InWindowRegion(wnd, 0, 0));
        PacMenuInfo mi = s.Menus()->GetMenuInfo(nullptr, 0, 0, nullptr, wnd);
        EXPECT_NE(mi, nullptr) << "the popup's record knows its window";
        SendOwnMessage(app, MenuBorderWndMessage, 0, reinterpret_cast<LPARAM>(wnd));
        EXPECT_FALSE(InWindowRegion(wnd, 0, 0));
        // And through the item message, found from the item's rectangle.
        SetWindowRgn(wnd, nullptr, TRUE);
        SendOwnMessage(app, MenuBorderItemMessage, 0, reinterpret_cast<LPARAM>(p.items[iNormal]));
        EXPECT_FALSE(InWindowRegion(wnd, 0, 0));
        // An item no popup holds is left alone.
        TOwned<TMenuItem> stranger(New<TMenuItem>(nullptr));
        SetWindowRgn(wnd, nullptr, TRUE);
        SendOwnMessage(app, MenuBorderItemMessage, 0, reinterpret_cast<LPARAM>(stranger.get()));
        EXPECT_TRUE(InWindowRegion(wnd, 0, 0));
        return true;
    });
}

TEST(SkinnedMenusLive, NoGdiObjectIsLeftAfterTheMenusClose)
{
    TMenuScene s;
    TLivePopup p = BuildPopup(s);
    s.manager->MenuSupport()->UseExtraLine = true;
    s.Load();
    auto open = [&] {
        int ticks = 0;
        RunInPopup(p.popup, {200, 120}, [&](HWND) { return ++ticks > 2; });
        ClearMenuInfoCache();
        testing_support::PumpMessages();
    };
    // The first opening makes what lives on (fonts, glyph lists, caches).
    open();
    const DWORD before = testing_support::GdiObjectCount();
    for (int i = 0; i < 3; ++i)
        open();
    EXPECT_EQ(testing_support::GdiObjectCount(), before);
}

// A popup menu made and given to a handler-skinned control after the skin
// loaded was never hooked: opening it through the control's context menu
// must skin it, for the scroll-bar kind of handler (an edit) as for the
// base kind (a button).
TEST(SkinnedMenusLive, APopupAssignedAfterLoadingOpensSkinnedFromAHandledControl)
{
    struct TCase {
        const char* Kind;
        int ListIndex;
        TWinControl* (*Make)(TForm*);
    };
    const TCase cases[] = {
        {"edit", 0, [](TForm* f) -> TWinControl* { return New<TEdit>(f); }},
        {"button", 1, [](TForm* f) -> TWinControl* { return New<TButton>(f); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        TMenuScene s;
        s.Load();
        TLivePopup p = BuildPopup(s);
        TWinControl* control = c.Make(s.form.get());
        control->SetParent(s.form.get());
        control->SetBounds(10, 10, 120, 24);
        TacSkinParams params;
        params.Control = control;
        TacMainWnd* handler =
            CreateThirdPartyHandler(c.ListIndex, control->GetHandle(), true, params, s.manager.get(), nullptr);
        ASSERT_NE(handler, nullptr);
        control->SetPopupMenu(p.popup);
        RunInMenuLoop([&] { SendMessageW(control->GetHandle(), WM_CONTEXTMENU,
                                         reinterpret_cast<WPARAM>(control->GetHandle()), MAKELPARAM(200, 120)); },
                      [&](HWND wnd) {
                          const RECT last = ItemRectInWindow(wnd, p.popup->GetHandle(), iLast);
                          EXPECT_EQ(WindowPixel(wnd, last.right - 4, (last.top + last.bottom) / 2), Background);
                          RECT w{};
                          GetWindowRect(wnd, &w);
                          EXPECT_EQ(WindowPixel(wnd, 1, (w.bottom - w.top) / 2), Frame);
                          return true;
                      });
        if (c.ListIndex == 0)
            UnhookScrollWndHandler(control->GetHandle(), true, false, handler);
        else
            UnhookWndHandler(control->GetHandle(), true, false, handler);
        control->Free();
    }
}

// Over a popup background shaded row by row, the normal items and the
// caption line (both see-through) show the popup picture at their own
// place in the window, and the wholly see-through icon strip and extra line
// show the background of their own rows; nothing reads the picture further
// down or to the right.
TEST(SkinnedMenusLive, ItemsAndStripsShowThePictureAtTheirOwnPlace)
{
    SetCursorPos(0, 0);
    TMenuScene s("MenusShaded");
    TPopupMenu* popup = New<TPopupMenu>(s.form.get());
    constexpr int Count = 7, CaptionIndex = 3;
    TMenuItem* items[Count] = {};
    for (int i = 0; i < Count; ++i)
        items[i] = s.Item(s.form.get(), i == CaptionIndex ? L"-Caption-" : (L"Item " + std::to_wstring(i)).c_str(),
                          popup->GetItems());
    s.manager->MenuSupport()->UseExtraLine = true;
    s.manager->OnGetPopupLineData = [](TMenuItem*, String&, String& Caption, TBitmap*&, bool&) { Caption = L"X"; };
    s.Load();
    const int extra = s.manager->ScaleInt(32);
    RunInPopup(popup, {200, 120}, [&](HWND wnd) {
        PacMenuInfo mi = FindCachedMenuInfo(items[0]);
        EXPECT_TRUE(mi && mi->Bmp);
        if (!mi || !mi->Bmp)
            return true;
        TBitmap* picture = mi->Bmp.get();
        auto inPicture = [picture](int X, int Y) { return GetBitmap32Pixel(picture, X, Y) & 0xFFFFFF; };
        HMENU menu = popup->GetHandle();
        const RECT first = ItemRectInWindow(wnd, menu, 0), last = ItemRectInWindow(wnd, menu, Count - 1);
        EXPECT_NE(WindowPixel(wnd, first.right - 4, first.top + 1), WindowPixel(wnd, last.right - 4, last.bottom - 2))
            << "a shaded background";
        for (int i = 0; i < Count; ++i) {
            const RECT r = ItemRectInWindow(wnd, menu, i);
            for (const int y : {r.top + 1, (r.top + r.bottom) / 2, r.bottom - 2}) {
                SCOPED_TRACE(testing::Message() << "item " << i << ", row " << y);
                const int x = r.right - 4;
                const Cardinal background = WindowPixel(wnd, x, y);
                EXPECT_EQ(background, inPicture(x, y)) << "right in the item";
                // Left of the caption's centred text, or over the icon strip.
                const int left = i == CaptionIndex ? r.left + extra + 4 : 3 + extra + 8;
                EXPECT_EQ(WindowPixel(wnd, left, y), inPicture(left, y)) << "left in the item";
                EXPECT_EQ(WindowPixel(wnd, left, y), background) << (i == CaptionIndex ? "the caption" : "the icon strip");
                if (i < CaptionIndex)
                    EXPECT_EQ(WindowPixel(wnd, 3 + 3, y), background) << "the extra line";
            }
        }
        return true;
    });
}

// A skinned form with a main menu, with and without the border window of
// the "Borders" skin (whose menu line is #A08020 inactive, #B09030 active
// and which has no item section): the menu-bar items as the form image
// shows them in the window's menu band, and the first one as the system
// draws it selected while its menu drops, both show the menu line.
TEST(SkinnedMenusLive, MenuBarItemsShowTheMenuLineWithAndWithoutABorderWindow)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "with a border window" : "without a border window");
        skinned_controls::TControlsScene scene("Borders");
        scene.form->Hide();
        scene.manager->SetExtendedBorders(extended);
        testing_support::PumpMessages();
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 500, 220);
        form->SetCaption(L"");
        auto* menu = New<TMainMenu>(form.get());
        for (const wchar_t* caption : {L"File", L"Edit"}) {
            auto* item = New<TMenuItem>(form.get());
            item->SetCaption(caption);
            menu->GetItems()->Add(item);
            auto* sub = New<TMenuItem>(form.get());
            sub->SetCaption(L"Open");
            item->Add(sub);
        }
        form->SetMenu(menu);
        form->Show();
        testing_support::PumpMessages();
        TsSkinProvider* provider = provider_frame::SkinShownForm(form.get(), scene.manager.get());
        SetForegroundWindow(form->GetHandle());
        testing_support::PumpMessages();
        const HWND wnd = form->GetHandle();
        ASSERT_EQ(provider->BorderForm != nullptr, extended);
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        testing_support::PumpMessages();
        HMENU bar = GetMenu(wnd);
        RECT window{};
        GetWindowRect(wnd, &window);
        RECT items[2] = {};
        for (int i = 0; i < 2; ++i) {
            GetMenuItemRect(wnd, bar, static_cast<UINT>(i), &items[i]);
            OffsetRect(&items[i], -window.left, -window.top);
            SCOPED_TRACE(testing::Message() << "item " << i << " in the band");
            EXPECT_EQ(WindowPixel(wnd, items[i].left + 2, (items[i].top + items[i].bottom) / 2), 0xB09030u);
            EXPECT_EQ(WindowPixel(wnd, (items[i].left + items[i].right) / 2, items[i].top + 1), 0xB09030u);
        }
        // Selected by the system's menu loop, drawn into the window's own DC.
        const POINT at{window.left + items[0].left + 4, window.top + (items[0].top + items[0].bottom) / 2};
        RunInMenuLoop([&] { SendMessageW(wnd, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(at.x, at.y)); },
                      [&](HWND) {
                          SCOPED_TRACE("item 0 selected");
                          EXPECT_EQ(WindowPixel(wnd, items[0].left + 2, (items[0].top + items[0].bottom) / 2),
                                    0xB09030u);
                          EXPECT_EQ(WindowPixel(wnd, (items[0].left + items[0].right) / 2, items[0].top + 1),
                                    0xB09030u);
                          return true;
                      });
        form.reset();
        testing_support::PumpMessages();
    }
}
