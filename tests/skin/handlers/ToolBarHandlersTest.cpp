// Toolbars painted by their handlers with the "Bars" test skin: a bare
// toolbar's separators, pressed (shifted), disabled, drop-down and text
// buttons; a class-library toolbar painted through its custom-draw events
// with the program's own handlers silent while skinned and back after,
// hot tracking of non-flat bars only, a dropped button's arrow pressed
// until its menu closes, and the frame parts of a printed bar.
#include <commctrl.h>
#include <random>
#include <sstream>
#include "Menus.h"
#include "ToolBar.h"
#include "RealInput.h"
#include "ValueHandlersScene.h"
#include "acToolBarHandlers.h"
#include "sSkinManager.h"
#include "OwnMessages.h"

using namespace value_scene;

namespace {

const COLORREF Face[3] = {Rgb(0xD0A000), Rgb(0xD0B000), Rgb(0xD0C000)};
const COLORREF BarColour = Rgb(0x608090), ToolBarColour = Rgb(0x6080A0), Divider = Rgb(0xA02080);
const COLORREF ImageColour = RGB(0x10, 0xE0, 0xE0), Arrow = Rgb(0xE0E010);
const COLORREF ArrowFrame[3] = {Rgb(0x20A0A0), Rgb(0x20A0B0), Rgb(0x20A0C0)};

void InitBars()
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
}

// The first pixel of Colour in R (row by row), (-1, -1) when none.
POINT FirstOf(TBitmap* Bmp, const TRect& R, COLORREF Colour)
{
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x)
            if (PixelAt(Bmp, x, y) == Colour)
                return {x, y};
    return {-1, -1};
}

TRect ItemRect(HWND Bar, int Index)
{
    RECT r{};
    SendMessageW(Bar, TB_GETITEMRECT, Index, reinterpret_cast<LPARAM>(&r));
    return r;
}

} // namespace

TEST(ToolBarHandler, ABareBarsButtonsAtPixels)
{
    THostScene scene("Bars");
    InitBars();
    TBareWnd bar(TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
                 scene.HostWnd(), 0, 0, 280, 40);
    SendMessageW(bar.Wnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TImageListHandle images(ImageList_Create(8, 8, ILC_COLOR24, 1, 1));
    TOwned<TBitmap> picture = SolidBitmap(8, 8, ImageColour);
    ImageList_Add(images.Get(), picture->GetHandle(), nullptr);
    SendMessageW(bar.Wnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.Get()));
    SendMessageW(bar.Wnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(8, 8));
    TBBUTTON buttons[] = {
        {0, 100, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, -1},
        {0, 101, TBSTATE_ENABLED, BTNS_SEP, {}, 0, -1},
        {0, 102, TBSTATE_ENABLED | TBSTATE_PRESSED, BTNS_BUTTON, {}, 0, -1},
        {I_IMAGENONE, 103, 0, BTNS_BUTTON, {}, 0, -1},
        {0, 104, TBSTATE_ENABLED, BTNS_WHOLEDROPDOWN, {}, 0, -1},
        {I_IMAGENONE, 105, TBSTATE_ENABLED, BTNS_BUTTON | BTNS_SHOWTEXT, {}, 0,
         reinterpret_cast<INT_PTR>(L"Go")},
    };
    SendMessageW(bar.Wnd, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
    SendMessageW(bar.Wnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(40, 34));
    THooked<TacToolBarWnd> h(bar.Wnd, nullptr, scene.manager.get(), L"BAR");
    EXPECT_TRUE(h->ButtonText(100).empty());
    EXPECT_EQ(h->ButtonText(105), L"Go");
    TOwned<TBitmap> shot = Painted(bar.Wnd);

    const TRect normal = ItemRect(bar.Wnd, 0), separator = ItemRect(bar.Wnd, 1), pressed = ItemRect(bar.Wnd, 2),
                disabled = ItemRect(bar.Wnd, 3), dropDown = ItemRect(bar.Wnd, 4), text = ItemRect(bar.Wnd, 5);
    EXPECT_EQ(PixelAt(shot.get(), normal.left + 1, normal.top + 1), Face[0]);
    EXPECT_EQ(PixelAt(shot.get(), pressed.left + 1, pressed.top + 1), Face[2]);
    EXPECT_EQ(PixelAt(shot.get(), separator.left + separator.Width() / 2, separator.top + separator.Height() / 2),
              Divider);
    EXPECT_EQ(PixelAt(shot.get(), separator.left, separator.top + 1), BarColour);
    // The pressed button's image one pixel right and down of the normal one's place.
    const POINT a = FirstOf(shot.get(), normal, ImageColour), b = FirstOf(shot.get(), pressed, ImageColour);
    ASSERT_GE(a.x, 0);
    ASSERT_GE(b.x, 0);
    EXPECT_EQ(b.x - pressed.left, a.x - normal.left + 1);
    EXPECT_EQ(b.y - pressed.top, a.y - normal.top + 1);
    // A disabled button is blended with the bar.
    const COLORREF blended = PixelAt(shot.get(), disabled.left + 1, disabled.top + 1);
    EXPECT_NE(blended, Face[0]);
    EXPECT_NE(blended, BarColour);
    EXPECT_GE(GetRValue(blended), GetRValue(BarColour));
    EXPECT_LE(GetRValue(blended), GetRValue(Face[0]));
    // The drop-down button: its arrow glyph and its image.
    EXPECT_GT(CountColour(shot.get(), dropDown, Arrow), 0);
    EXPECT_GT(CountColour(shot.get(), dropDown, ImageColour), 0);
    // A text in state 0 takes the bar's font colour.
    EXPECT_GT(CountColour(shot.get(), text, Rgb(0x400040)), 3);
    SendMessageW(bar.Wnd, TB_SETIMAGELIST, 0, 0);
}

TEST(ToolBarHandler, ALongButtonTextIsSplitBeforeAWord)
{
    TOwned<TBitmap> bmp(MakeBitmap32(10, 10));
    TCanvas* canvas = bmp->GetCanvas();
    const int alpha = canvas->TextWidth(L"Alpha"), alphaBeta = canvas->TextWidth(L"Alpha Beta");
    struct TCase {
        String Text;
        int Width;
        bool Split;
        String First, Second;
    };
    const TCase cases[] = {
        {L"Alpha Beta Gamma", alphaBeta, true, L"Alpha Beta", L"Gamma"},
        {L"Alpha Beta Gamma", alpha, true, L"Alpha", L"Beta Gamma"},
        {L"Alpha Beta", alphaBeta + 5, false, L"", L""},
        // The first word alone does not fit: no split.
        {L"Alpha Beta", alpha - 1, false, L"", L""},
        {L"Alphabet", 5, false, L"", L""},
    };
    for (const TCase& c : cases) {
        String first, second;
        EXPECT_EQ(SplitButtonText(canvas, c.Text, c.Width, first, second), c.Split) << c.Width;
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(second, c.Second);
    }
}

namespace {

struct TVclBar {
    TToolBar* Bar = nullptr;
    TacMainWnd* Handler = nullptr;
    THostScene& Scene;
    TVclBar(THostScene& AScene, const std::function<void(TToolBar*)>& Setup) : Scene(AScene)
    {
        Bar = New<TToolBar>(Scene.form.get());
        Bar->SetParent(Scene.host);
        Bar->SetBounds(0, 0, 280, 40);
        Setup(Bar);
        Bar->HandleNeeded();
        Skin();
    }
    void Skin()
    {
        TacSkinParams params;
        params.Control = Bar;
        Handler = CreateThirdPartyHandler(15, Bar->GetHandle(), true, params, Scene.manager.get(), nullptr);
        testing_support::PumpMessages();
    }
    void Unskin()
    {
        if (Handler)
            UnhookWndHandler(Bar->GetHandle(), true, false, Handler);
    }
    ~TVclBar()
    {
        Unskin();
        Bar->Free();
    }
    TToolButton* Add(TToolButtonStyle Style, const String& Caption = L"")
    {
        auto* button = New<TToolButton>(Scene.form.get());
        button->SetCaption(Caption);
        button->SetStyle(Style);
        button->SetParent(Bar);
        return button;
    }
    TacToolBarVCLWnd* H() const { return static_cast<TacToolBarVCLWnd*>(Handler); }
    TOwned<TBitmap> Shot() const { return Painted(Bar->GetHandle(), WM_PRINT, PRF_CLIENT | PRF_NONCLIENT); }
};

} // namespace

TEST(ToolBarHandler, AClassLibraryBarIsPaintedThroughItsEvents)
{
    THostScene scene("Bars");
    int programCalls = 0;
    TVclBar bar(scene, [&](TToolBar* Bar) {
        Bar->OnAdvancedCustomDraw = [&](TToolBar*, const TRect&, TCustomDrawStage, bool&) { ++programCalls; };
        Bar->OnAdvancedCustomDrawButton = [&](TToolBar*, TToolButton*, TCustomDrawState, TCustomDrawStage,
                                              TTBCustomDrawFlags&, bool&) { ++programCalls; };
    });
    bar.Add(tbsButton, L"A");
    TToolButton* down = bar.Add(tbsCheck, L"B");
    TToolButton* off = bar.Add(tbsButton, L"C");
    down->SetDown(true);
    off->SetEnabled(false);
    ASSERT_NE(bar.Handler, nullptr);
    EXPECT_EQ(bar.Handler->ClassName(), L"TacToolBarVCLWnd");
    programCalls = 0;
    TOwned<TBitmap> shot = bar.Shot();
    EXPECT_EQ(programCalls, 0);
    const HWND wnd = bar.Bar->GetHandle();
    EXPECT_EQ(PixelAt(shot.get(), 270, 20), ToolBarColour);
    EXPECT_EQ(PixelAt(shot.get(), ItemRect(wnd, 0).left + 2, ItemRect(wnd, 0).top + 2), Face[0]);
    EXPECT_EQ(PixelAt(shot.get(), ItemRect(wnd, 1).left + 2, ItemRect(wnd, 1).top + 2), Face[2]);
    const COLORREF blended = PixelAt(shot.get(), ItemRect(wnd, 2).left + 2, ItemRect(wnd, 2).top + 2);
    EXPECT_NE(blended, Face[0]);
    EXPECT_NE(blended, ToolBarColour);

    // Skin removed: the program's handlers are back and run.
    SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED),
                 reinterpret_cast<LPARAM>(scene.manager.get()));
    programCalls = 0;
    bar.Shot();
    EXPECT_GT(programCalls, 0);
    // Loaded again: silent again; the handler freed: back for good.
    SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_SKIN_LOADED),
                 reinterpret_cast<LPARAM>(scene.manager.get()));
    programCalls = 0;
    bar.Shot();
    EXPECT_EQ(programCalls, 0);
    bar.Unskin();
    programCalls = 0;
    bar.Shot();
    EXPECT_GT(programCalls, 0);
}

TEST(ToolBarHandler, HotTrackingOfNonFlatBarsOnly)
{
    THostScene scene("Bars");
    for (bool flat : {false, true}) {
        TVclBar bar(scene, [flat](TToolBar* Bar) { Bar->SetFlat(flat); });
        bar.Add(tbsButton, L"A");
        bar.Add(tbsButton, L"B");
        const HWND wnd = bar.Bar->GetHandle();
        const TRect second = ItemRect(wnd, 1);
        SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(second.left + 3, second.top + 3));
        EXPECT_EQ(bar.H()->HotButtonIndex, flat ? -1 : 1) << flat;
        if (!flat) {
            TOwned<TBitmap> shot = bar.Shot();
            EXPECT_EQ(PixelAt(shot.get(), second.left + 2, second.top + 2), Face[1]);
            EXPECT_EQ(PixelAt(shot.get(), ItemRect(wnd, 0).left + 2, ItemRect(wnd, 0).top + 2), Face[0]);
            bar.Bar->Perform(CM_MOUSELEAVE, 0, 0);
            EXPECT_EQ(bar.H()->HotButtonIndex, -1);
        }
    }
}

namespace {

TOwned<TBitmap> DroppedShot;
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR Id, DWORD)
{
    KillTimer(nullptr, Id);
    EndMenu();
}

} // namespace

TEST(ToolBarHandler, ADroppedButtonsArrowStaysPressedUntilItsMenuCloses)
{
    THostScene scene("Bars");
    TOwned<TPopupMenu> menu(New<TPopupMenu>(nullptr));
    auto* item = New<TMenuItem>(menu.get());
    item->SetCaption(L"One");
    menu->GetItems()->Add(item);
    TVclBar bar(scene, [](TToolBar*) {});
    TToolButton* button = bar.Add(tbsDropDown, L"");
    button->SetDropdownMenu(menu.get());
    const HWND wnd = bar.Bar->GetHandle();
    const TRect r = ItemRect(wnd, 0);
    const int contentWidth = r.Width() - (GetSystemMetrics(SM_CXVSCROLL) - 2);
    menu->OnPopup = [&](TObject*) {
        DroppedShot = bar.Shot();
        SetTimer(nullptr, 0, 50, &CloseMenu);
    };
    EXPECT_EQ(PixelAt(bar.Shot().get(), r.left + contentWidth, r.top + 1), ArrowFrame[0]);
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 3, r.top + r.Height() / 2));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 3, r.top + r.Height() / 2));
    ASSERT_TRUE(DroppedShot);
    EXPECT_EQ(PixelAt(DroppedShot.get(), r.left + contentWidth, r.top + 1), ArrowFrame[2]);
    EXPECT_EQ(bar.H()->DroppedButton, nullptr);
    // Closed: hot at most (the bar still has the mouse over the button).
    EXPECT_NE(PixelAt(bar.Shot().get(), r.left + contentWidth, r.top + 1), ArrowFrame[2]);
    DroppedShot.reset();
}

TEST(ToolBarHandler, APrintedBarHasItsFrameParts)
{
    THostScene scene("Bars");
    TVclBar bar(scene, [](TToolBar* Bar) {
        Bar->SetEdgeBorders(TEdgeBorders() << ebLeft << ebTop << ebRight << ebBottom);
    });
    bar.Add(tbsButton, L"A");
    const HWND wnd = bar.Bar->GetHandle();
    const TRect d = bar.H()->DisplayRect();
    ASSERT_EQ(d.left, 2);
    ASSERT_EQ(d.top, 2);
    TOwned<TBitmap> shot = bar.Shot();
    for (POINT p : {POINT{0, 0}, POINT{1, 20}, POINT{279, 20}, POINT{100, 39}})
        EXPECT_EQ(PixelAt(shot.get(), p.x, p.y), ToolBarColour) << p.x << "," << p.y;
    // The client drawn inside the frame: the button at its place in the window.
    const TRect b = ItemRect(wnd, 0);
    EXPECT_EQ(PixelAt(shot.get(), d.left + b.left + 2, d.top + b.top + 2), Face[0]);
}

// A class-library list of 32 bits is drawn as it is by the glyph painter, so
// a glyph of a disabled button or of a disabled bar must be dimmed by the bar.
TEST(ToolBarHandler, AGlyphOfADisabledButtonOrBarIsDimmed)
{
    THostScene scene("Bars");
    TOwned<TImageList> images(New<TImageList>(nullptr));
    images->SetColorDepth(cd32Bit);
    images->SetSize(16, 16);
    TOwned<TBitmap> picture = SolidBitmap(16, 16, ImageColour);
    ASSERT_EQ(images->AddMasked(picture.get(), clFuchsia), 0);
    struct TCase {
        const char* Name;
        bool BarEnabled, ButtonEnabled;
    };
    const TCase cases[] = {
        {"enabled", true, true},
        {"disabled button", true, false},
        {"disabled bar", false, true},
    };
    for (const TCase& c : cases) {
        TVclBar bar(scene, [&](TToolBar* Bar) { Bar->SetImages(images.get()); });
        TToolButton* button = bar.Add(tbsButton);
        button->SetImageIndex(0);
        button->SetEnabled(c.ButtonEnabled);
        bar.Bar->SetEnabled(c.BarEnabled);
        TOwned<TBitmap> shot = bar.Shot();
        const TRect r = ItemRect(bar.Bar->GetHandle(), 0);
        const int glyph = CountColour(shot.get(), r, ImageColour);
        if (c.BarEnabled && c.ButtonEnabled)
            EXPECT_GT(glyph, 100) << c.Name;
        else
            EXPECT_EQ(glyph, 0) << c.Name;
    }
}

namespace {

// Where a walk of the real pointer over a non-flat bar of two buttons goes,
// and the button that must be hot there.
enum TPlace { OverFirst, OverSecond, BarOutsideButtons, HostBelowBar, OutsideForm };
const char* const PlaceName[] = {"OverFirst", "OverSecond", "BarOutsideButtons", "HostBelowBar", "OutsideForm"};
constexpr int HotAt[] = {0, 1, -1, -1, -1};

std::string Described(const std::vector<TPlace>& Walk)
{
    std::string text;
    for (TPlace place : Walk)
        text += std::string(text.empty() ? "" : " -> ") + PlaceName[place];
    return text;
}

// Walks the real pointer through Walk. Answers the first step after which the
// screen or HotButtonIndex does not show the button the pointer is over
// (within two seconds: the platform reports a left window late), -1 when
// every step does. Detail tells what was seen.
int FirstWrongStep(const std::vector<TPlace>& Walk, std::string& Detail)
{
    using testing_support::MouseInput;
    THostScene scene("Bars");
    TVclBar bar(scene, [](TToolBar* Bar) { Bar->SetFlat(false); });
    bar.Add(tbsButton, L"A");
    bar.Add(tbsButton, L"B");
    const HWND wnd = bar.Bar->GetHandle();
    SetForegroundWindow(scene.form->GetHandle());
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    const TRect button[2] = {ItemRect(wnd, 0), ItemRect(wnd, 1)};
    RECT client{}, barRect{}, form{};
    GetClientRect(wnd, &client);
    GetWindowRect(wnd, &barRect);
    GetWindowRect(scene.form->GetHandle(), &form);
    POINT at[5] = {{button[0].left + 4, button[0].top + 4}, {button[1].left + 4, button[1].top + 4},
                   {client.right - 8, client.bottom / 2}};
    for (POINT* p = at; p != at + 3; ++p)
        ClientToScreen(wnd, p);
    at[HostBelowBar] = {barRect.left + 40, barRect.bottom + 30};
    at[OutsideForm] = {form.right + 20, form.top + 20};
    if (WindowFromPoint(at[OutsideForm]) == scene.form->GetHandle() ||
        IsChild(scene.form->GetHandle(), WindowFromPoint(at[OutsideForm])) ||
        WindowFromPoint(at[HostBelowBar]) != scene.host->GetHandle() ||
        WindowFromPoint(at[BarOutsideButtons]) != wnd) {
        Detail = "the places of the walk are not where they should be";
        return 0;
    }
    const auto pixelOf = [](const TRect& R) {
        HDC screen = GetDC(nullptr);
        POINT p{R.left + 2, R.top + 2};
        const COLORREF c = GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
        return c;
    };
    TRect onScreen[2] = {button[0], button[1]};
    for (TRect& r : onScreen) {
        POINT p{r.left, r.top};
        ClientToScreen(wnd, &p);
        r = TRect(p.x, p.y, p.x + 4, p.y + 4);
    }
    for (size_t step = 0; step < Walk.size(); ++step) {
        std::vector<INPUT> move{MouseInput(MOUSEEVENTF_MOVE, at[Walk[step]])};
        SendInput(1, move.data(), sizeof(INPUT));
        const int hot = HotAt[Walk[step]];
        const COLORREF want[2] = {Face[hot == 0 ? 1 : 0], Face[hot == 1 ? 1 : 0]};
        COLORREF seen[2]{};
        const DWORD begun = GetTickCount();
        bool shown = false;
        do {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            testing_support::PumpMessages();
            seen[0] = pixelOf(onScreen[0]);
            seen[1] = pixelOf(onScreen[1]);
            shown = seen[0] == want[0] && seen[1] == want[1] && bar.H()->HotButtonIndex == hot;
        } while (!shown && GetTickCount() - begun < 2000);
        if (!shown) {
            std::ostringstream text;
            text << std::hex << "after " << PlaceName[Walk[step]] << ": HotButtonIndex " << std::dec
                 << bar.H()->HotButtonIndex << std::hex << ", faces " << seen[0] << " " << seen[1] << ", wanted "
                 << want[0] << " " << want[1];
            Detail = text.str();
            return static_cast<int>(step);
        }
    }
    return -1;
}

} // namespace

// The real pointer over a non-flat bar: the button under it turns hot on
// screen and the one it left goes back, whichever way the pointer leaves a
// button: to the other button, to the bar beside the buttons, to the window
// below the bar or out of the form. Seeded random walks over those places;
// a failing walk is shrunk to the fewest steps that still fail.
TEST(ToolBarHandler, TheRealPointerLeavesNoButtonHotBehindIt)
{
    POINT start{};
    GetCursorPos(&start);
    for (unsigned seed : {145u, 7u, 2026u}) {
        std::mt19937 random(seed);
        std::vector<TPlace> walk;
        for (int step = 0; step < 12; ++step) {
            TPlace next;
            do
                next = static_cast<TPlace>(random() % std::size(PlaceName));
            while (!walk.empty() && next == walk.back());
            walk.push_back(next);
        }
        std::string detail;
        int wrong = FirstWrongStep(walk, detail);
        if (wrong < 0)
            continue;
        walk.resize(wrong + 1);
        for (size_t drop = 0; drop + 1 < walk.size();) {
            std::vector<TPlace> shorter = walk;
            shorter.erase(shorter.begin() + drop);
            std::string shorterDetail;
            const int shorterWrong = FirstWrongStep(shorter, shorterDetail);
            if (shorterWrong >= 0) {
                shorter.resize(shorterWrong + 1);
                walk = shorter;
                detail = shorterDetail;
            } else {
                ++drop;
            }
        }
        ADD_FAILURE() << "seed " << seed << ": " << Described(walk) << ": " << detail;
    }
    std::vector<INPUT> back{testing_support::MouseInput(MOUSEEVENTF_MOVE, start)};
    SendInput(1, back.data(), sizeof(INPUT));
}
