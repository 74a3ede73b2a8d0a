// The search bar under a shown grid, used through real keys: where its
// controls sit (mirrored under right-to-left reading), typing with AutoSearch
// (the edit turns red on no match), Enter and Ctrl+Enter, the wrap at the
// search end, the Alt accelerators, match case, closing, and the keys that
// keep the last row above the bar.
#include "AdvGridButtons.h"
#include "DataGridSupport.h"
#include "GridKeyInput.h"
#include <functional>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

struct TAction {
    TSearchAction action;
    TPoint cell;
};

// A 5 x 50 grid with the bar shown, its captions set, column 2 holding
// "needle" in rows 3, 10 and 20.
struct TFooterGrid : TShownGrid<> {
    std::vector<TAction> actions;
    int searchEnds = 0;
    bool continueFromStart = true;
    TFooterGrid(bool RightToLeft = false) : TShownGrid<>(5, 50)
    {
        if (RightToLeft)
            grid->SetBiDiMode(bdRightToLeft);
        for (int r : {3, 10, 20})
            grid->SetCells(2, r, L"needle");
        TSearchFooter* footer = grid->GetSearchFooter();
        footer->SetFindNextCaption(L"Find &next");
        footer->SetFindPrevCaption(L"Find &previous");
        footer->SetHighLightCaption(L"&Highlight");
        footer->SetMatchCaseCaption(L"Match case");
        footer->SetHintFindNext(L"Find next occurrence");
        footer->SetAutoSearch(true);
        footer->SetVisible(true);
        grid->OnSearchFooterAction = [this](TObject*, const String&, int ACol, int ARow, TSearchAction A) {
            actions.push_back({A, TPoint(ACol, ARow)});
        };
        grid->OnSearchFooterSearchEnd = [this](TObject*, bool& Continue) {
            ++searchEnds;
            Continue = continueFromStart;
        };
        SetForegroundWindow(form->Handle());
        grid->SetFocus();
        PumpKeys();
    }
    TSearchPanel* panel() const { return grid->GetSearchPanel(); }
    TPoint current() const { return TPoint(grid->GetCol(), grid->GetRow()); }
    // Ctrl+F in the grid, then the text typed into the bar's edit.
    void Search(const std::wstring& Text)
    {
        PressChord({VK_CONTROL, 'F'});
        EXPECT_TRUE(panel()->GetEdit()->Focused());
        TypeText(Text);
    }
};

TEST(SearchFooter, ControlsTakeTheirPlacesMirroredUnderRightToLeft)
{
    for (bool rtl : {false, true}) {
        TFooterGrid g(rtl);
        TSearchPanel* p = g.panel();
        ASSERT_TRUE(p->GetVisible());
        EXPECT_EQ(p->GetHeight(), 32);
        EXPECT_EQ(p->GetTop() + 32, g->GetClientHeight());
        struct Place {
            const char* name;
            TControl* control;
            int left, top, width, height;
        };
        const Place places[] = {
            {"edit", p->GetEdit(), 25, 6, 110, -1},
            {"find next", p->GetForwardButton(), 140, 5, 90, 23},
            {"find previous", p->GetBackwardButton(), 235, 5, 90, 23},
            {"close", p->GetExitButton(), 5, 7, 14, 14},
            {"highlight", p->GetHiliteButton(), 330, 5, 90, 23},
            {"match case", p->GetMatchCaseBox(), 425, 8, 200, 18},
        };
        for (const Place& c : places) {
            const int left = rtl ? p->GetWidth() - c.width - c.left : c.left;
            EXPECT_EQ(c.control->GetLeft(), left) << c.name << (rtl ? " mirrored" : "");
            EXPECT_EQ(c.control->GetTop(), c.top) << c.name;
            EXPECT_EQ(c.control->GetWidth(), c.width) << c.name;
            if (c.height >= 0)
                EXPECT_EQ(c.control->GetHeight(), c.height) << c.name;
        }
        EXPECT_EQ(p->GetForwardButton()->GetCaption(), L"Find &next");
        EXPECT_EQ(p->GetBackwardButton()->GetCaption(), L"Find &previous");
        EXPECT_EQ(p->GetMatchCaseBox()->GetCaption(), L"Match case");
        EXPECT_EQ(p->GetForwardButton()->GetHint(), L"Find next occurrence");
        EXPECT_TRUE(p->GetForwardButton()->GetShowHint());
        // An empty hint is not shown.
        EXPECT_FALSE(p->GetBackwardButton()->GetShowHint());
        // Nothing to find yet.
        EXPECT_FALSE(p->GetForwardButton()->GetEnabled());
        EXPECT_FALSE(p->GetBackwardButton()->GetEnabled());
        EXPECT_FALSE(p->GetHiliteButton()->GetEnabled());
    }
    // Without the highlight button the match-case box takes its place.
    TFooterGrid g;
    g->GetSearchFooter()->SetShowHighLight(false);
    EXPECT_FALSE(g.panel()->GetHiliteButton()->GetVisible());
    EXPECT_EQ(g.panel()->GetMatchCaseBox()->GetLeft(), 330);
    // Hidden, the bar takes no room.
    g->GetSearchFooter()->SetVisible(false);
    EXPECT_EQ(g.panel()->GetHeight(), 0);
}

// The named bitmap of the program's resources; empty when there is none.
TOwned<TBitmap> ResourceBitmap(const wchar_t* Name)
{
    TOwned<TBitmap> b(New<TBitmap>());
    if (FindResourceW(HInstance(), Name, reinterpret_cast<LPCWSTR>(RT_BITMAP)))
        b->LoadFromResourceName(HInstance(), Name);
    return b;
}

bool SamePixels(TBitmap* A, TBitmap* B)
{
    if (A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight())
        return false;
    for (int y = 0; y < A->GetHeight(); ++y)
        for (int x = 0; x < A->GetWidth(); ++x)
            if (ColorToRGB(A->GetCanvas()->GetPixels(x, y)) != ColorToRGB(B->GetCanvas()->GetPixels(x, y)))
                return false;
    return true;
}

// Every glyph of every button of the bar is the image the bar names for
// that state, and a state it names none for keeps none (a disabled glyph
// not named is built from the glyph, so it is not checked).
TEST(SearchFooter, EachButtonHoldsTheGlyphsOfItsStates)
{
    TFooterGrid g;
    TSearchPanel* p = g.panel();
    struct Button {
        const char* name;
        TAdvGridButton* button;
        const wchar_t *glyph, *hot, *down, *disabled;
    };
    const Button buttons[] = {
        {"find next", p->GetForwardButton(), L"ASGARDOWN", nullptr, nullptr, L"ASGARDOWND"},
        {"find previous", p->GetBackwardButton(), L"ASGARUP", nullptr, nullptr, L"ASGARUPD"},
        {"close", p->GetExitButton(), L"ASGCLOSE", L"ASGCLOSEH", L"ASGCLOSED", nullptr},
        {"highlight", p->GetHiliteButton(), L"ASGHI", nullptr, nullptr, L"ASGHID"},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        const std::pair<const char*, std::pair<TBitmap*, const wchar_t*>> states[] = {
            {"glyph", {b.button->GetGlyph(), b.glyph}},
            {"hot", {b.button->GetGlyphHot(), b.hot}},
            {"down", {b.button->GetGlyphDown(), b.down}},
            {"disabled", {b.button->GetGlyphDisabled(), b.disabled}},
        };
        for (const auto& [state, held] : states) {
            const auto [glyph, name] = held;
            if (!name) {
                if (std::string(state) != "disabled")
                    EXPECT_TRUE(glyph->GetEmpty()) << state;
                continue;
            }
            TOwned<TBitmap> expected = ResourceBitmap(name);
            ASSERT_FALSE(expected->GetEmpty()) << "the tests' resources lack " << state;
            EXPECT_FALSE(glyph->GetEmpty()) << state;
            EXPECT_TRUE(SamePixels(glyph, expected.get())) << state;
        }
    }
    // Only the highlight button stays down, as a check button, and its
    // caption is drawn plain whatever the bar's font.
    EXPECT_EQ(p->GetHiliteButton()->GetStyle(), tasCheck);
    for (TAdvGridButton* b : {p->GetForwardButton(), p->GetBackwardButton(), p->GetExitButton()})
        EXPECT_EQ(b->GetStyle(), tasButton);
    TOwned<TFont> bold(New<TFont>());
    bold->Assign(g->GetSearchFooter()->GetFont());
    bold->SetStyle(TFontStyles{fsBold, fsItalic});
    g->GetSearchFooter()->SetFont(bold.get());
    EXPECT_TRUE(p->GetForwardButton()->GetFont()->GetStyle().Contains(fsBold)) << "the parent's font";
    EXPECT_TRUE(p->GetHiliteButton()->GetFont()->GetStyle().Empty());
}

// The close button as it is painted under the real pointer: its glyph, red
// while hovered, dark red while pressed.
TEST(SearchFooter, TheCloseButtonShowsItsHotAndDownGlyphsUnderThePointer)
{
    TFooterGrid g;
    TSearchPanel* p = g.panel();
    TAdvGridButton* close = p->GetExitButton();
    POINT saved{};
    GetCursorPos(&saved);
    const TScopeExit restore([saved] {
        SetCursorPos(saved.x, saved.y);
        MoveMouseTo(saved);
        PumpKeys();
    });
    // How many pixels of the button show each colour of the glyphs.
    const auto count = [&](COLORREF Colour) {
        TOwned<TBitmap> b(New<TBitmap>());
        b->SetPixelFormat(pf32bit);
        b->SetSize(p->GetClientWidth(), p->GetClientHeight());
        p->PaintTo(b->GetCanvas()->GetHandle(), 0, 0);
        GdiFlush();
        int n = 0;
        for (int y = close->GetTop(); y < close->GetTop() + close->GetHeight(); ++y)
            for (int x = close->GetLeft(); x < close->GetLeft() + close->GetWidth(); ++x) {
                const DWORD px = static_cast<const DWORD*>(b->GetScanLine(y))[x];
                n += RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF) == Colour;
            }
        return n;
    };
    const COLORREF plain = RGB(0x40, 0x40, 0x40), hot = RGB(0xC8, 0x20, 0x20), down = RGB(0x80, 0x10, 0x10);
    const auto at = [&](int X, int Y) {
        POINT s{close->GetLeft() + X, close->GetTop() + Y};
        ClientToScreen(p->GetHandle(), &s);
        MoveMouseTo(s);
        PumpKeys();
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        COLORREF shown;
    };
    const Step steps[] = {
        {"away", [&] { at(100, -60); }, plain},
        {"hovered", [&] { at(7, 7); }, hot},
        {"pressed", [&] { SendMouseButton(MOUSEEVENTF_LEFTDOWN); PumpKeys(); }, down},
        {"dragged off and released", [&] { at(100, -60); SendMouseButton(MOUSEEVENTF_LEFTUP); PumpKeys(); }, plain},
    };
    for (const Step& s : steps) {
        s.run();
        for (COLORREF c : {plain, hot, down})
            EXPECT_EQ(count(c) > 0, c == s.shown) << s.name << " " << std::hex << c;
    }
    EXPECT_TRUE(g->GetSearchFooter()->GetVisible()) << "released off the button: no click";
}

// The bar's own painting: its colour or a top-to-bottom gradient to ColorTo,
// a line in the grid's line colour along its top, and the match-case box
// letting the bar's colours through.
TEST(SearchFooter, TheBarIsPaintedInItsColoursUnderALine)
{
    struct Case {
        const char* name;
        TColor colorTo;
    };
    const Case cases[] = {{"plain", clNone}, {"gradient", TColor(RGB(0, 0, 255))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFooterGrid g;
        TSearchPanel* p = g.panel();
        g->SetGridLineColor(RGB(0, 128, 0));
        g->GetSearchFooter()->SetColor(RGB(255, 0, 0));
        g->GetSearchFooter()->SetColorTo(c.colorTo);
        PumpKeys();
        TOwned<TBitmap> b(New<TBitmap>());
        b->SetPixelFormat(pf32bit);
        b->SetSize(p->GetClientWidth(), p->GetClientHeight());
        p->PaintTo(b->GetCanvas()->GetHandle(), 0, 0);
        GdiFlush();
        const auto pixel = [&](int X, int Y) {
            const DWORD px = static_cast<const DWORD*>(b->GetScanLine(Y))[X];
            return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
        };
        const int x = 300;
        EXPECT_EQ(pixel(x, 0), RGB(0, 128, 0)) << "the line along the top";
        if (c.colorTo == clNone) {
            EXPECT_EQ(pixel(x, 2), RGB(255, 0, 0));
            EXPECT_EQ(pixel(x, 31), RGB(255, 0, 0));
        } else {
            EXPECT_GT(GetRValue(pixel(x, 1)), 200);
            EXPECT_LT(GetBValue(pixel(x, 1)), 60);
            EXPECT_EQ(pixel(x, 31), RGB(0, 0, 255));
            EXPECT_LT(GetRValue(pixel(x, 16)), GetRValue(pixel(x, 2)));
        }
        // Right of its caption the box shows the bar, as left of the close
        // button at the same height.
        for (int y : {10, 20})
            EXPECT_EQ(pixel(p->GetClientWidth() - 4, y), pixel(2, y)) << "row " << y;
    }
}

// The edit line: Enter and Ctrl+Enter reach the find buttons' handlers, and
// the line breaks they type reach OnKeyPress and go no further.
TEST(SearchFooter, TheEditTakesEnterAsAKeyOfItsOwn)
{
    TFooterGrid g;
    TRetEdit* edit = g.panel()->GetEdit();
    EXPECT_TRUE(GetWindowLongW(edit->GetHandle(), GWL_STYLE) & ES_MULTILINE);
    std::vector<wchar_t> pressed;
    edit->OnKeyPress = [&](TObject*, wchar_t& Key) { pressed.push_back(Key); };
    g.Search(L"needle");
    pressed.clear();
    PressChord({VK_RETURN});
    PressChord({VK_CONTROL, VK_RETURN});
    EXPECT_EQ(pressed, (std::vector<wchar_t>{13, 10}));
    EXPECT_EQ(edit->GetText(), L"needle");
    ASSERT_FALSE(g.actions.empty());
    EXPECT_EQ(g.actions.back().action, saFindPrevious);
}

// What the bar's settings add to the search typed into it.
TEST(SearchFooter, TheSettingsShapeTheSearchAsTyped)
{
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> set;
        const wchar_t* text;
        TPoint found;
    };
    const Case cases[] = {
        {"column by column", [](TAdvStringGrid*) {}, L"zz", {1, 5}},
        {"left to right", [](TAdvStringGrid* g) { g->GetSearchFooter()->SetSearchDirection(sdLeftRight); }, L"zz",
         {3, 1}},
        {"one column", [](TAdvStringGrid* g) { g->GetSearchFooter()->SetSearchColumn(4); }, L"zz", {4, 7}},
        {"the current column",
         [](TAdvStringGrid* g) {
             g->GetSearchFooter()->SetSearchActiveColumnOnly(true);
             g->FocusCell(3, 2);
         },
         L"zz", {3, 1}},
        {"anywhere in the text", [](TAdvStringGrid*) {}, L"1c4", {4, 1}},
        {"at the start of the text", [](TAdvStringGrid* g) { g->GetSearchFooter()->SetSearchMatchStart(true); },
         L"1c4", {-1, -1}},
        {"normal cells only", [](TAdvStringGrid*) {}, L"r0c2", {-1, -1}},
        {"fixed cells too", [](TAdvStringGrid* g) { g->GetSearchFooter()->SetSearchFixedCells(true); }, L"r0c2",
         {2, 0}},
        {"shown rows only", [](TAdvStringGrid* g) { g->HideRow(5); }, L"zz", {3, 1}},
        {"hidden rows too",
         [](TAdvStringGrid* g) {
             g->HideRow(5);
             g->GetSearchFooter()->SetSearchHiddenRows(true);
         },
         L"zz", {1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFooterGrid g;
        for (TPoint at : {TPoint(3, 1), TPoint(1, 5), TPoint(4, 7)})
            g->SetCells(at.x, at.y, L"zz");
        c.set(g.grid);
        g.Search(c.text);
        EXPECT_EQ(g->SearchCell, c.found);
        EXPECT_EQ(g.panel()->GetEdit()->GetColor(), c.found.x < 0 ? TColor(0x0000FF) : clWindow);
    }
}

TEST(SearchFooter, TheCreatedEventFiresWithTheWindow)
{
    TForm* form = New<TForm>(nullptr);
    const TScopeExit free([form] { form->Free(); });
    TAdvStringGrid* grid = New<TAdvStringGrid>(form);
    int created = 0;
    grid->OnCreatedSearchFooter = [&](TObject* Sender) {
        EXPECT_EQ(Sender, grid);
        ++created;
    };
    grid->SetParent(form);
    EXPECT_EQ(created, 0);
    form->Show();
    PumpKeys();
    EXPECT_EQ(created, 1);
}

TEST(SearchFooter, TypingSearchesAtOnceAndTheEditTurnsRedOnNoMatch)
{
    TFooterGrid g;
    TRetEdit* edit = g.panel()->GetEdit();
    g.Search(L"r7c3");
    EXPECT_EQ(g.current(), TPoint(3, 7));
    EXPECT_EQ(g->SearchCell, TPoint(3, 7));
    ASSERT_FALSE(g.actions.empty());
    EXPECT_EQ(g.actions.back().action, saFindFirst);
    EXPECT_EQ(g.actions.back().cell, TPoint(3, 7));
    EXPECT_EQ(edit->GetColor(), clWindow);
    EXPECT_TRUE(g.panel()->GetForwardButton()->GetEnabled());
    EXPECT_TRUE(g.panel()->GetHiliteButton()->GetEnabled());

    TypeText(L"x");
    EXPECT_EQ(edit->GetColor(), TColor(0x0000FF));
    ASSERT_FALSE(g.actions.empty());
    EXPECT_EQ(g.actions.back().cell, TPoint(-1, -1));
    EXPECT_EQ(g.current(), TPoint(3, 7));
    for (int i = 0; i < 5; ++i)
        PressChord({VK_BACK});
    EXPECT_EQ(edit->GetText(), L"");
    EXPECT_EQ(edit->GetColor(), clWindow);
    EXPECT_FALSE(g.panel()->GetForwardButton()->GetEnabled());

    // Each shorter text searched again: "r" found the first cell.
    EXPECT_EQ(g.current(), TPoint(1, 1));

    // The application may take the search over.
    String asked;
    g->OnSearchEditChange = [&](TObject*, const String& Value, bool& DefaultSearch) {
        asked = Value;
        DefaultSearch = false;
    };
    TypeText(L"r9c2");
    EXPECT_EQ(asked, L"r9c2");
    EXPECT_EQ(g.current(), TPoint(1, 1));
}

TEST(SearchFooter, EnterAndCtrlEnterFindOnAndBackAndWrapOnlyWhenAllowed)
{
    TFooterGrid g;
    g.Search(L"needle");
    EXPECT_EQ(g.current(), TPoint(2, 3));
    struct Step {
        std::initializer_list<WORD> keys;
        bool continueFromStart;
        TPoint expected;
        int searchEnds;
        TSearchAction action;
    };
    const Step steps[] = {
        {{VK_RETURN}, true, {2, 10}, 0, saFindNext},
        {{VK_RETURN}, true, {2, 20}, 0, saFindNext},
        {{VK_RETURN}, true, {2, 3}, 1, saFindNext},           // past the last: asked, wraps to the first
        {{VK_CONTROL, VK_RETURN}, true, {2, 20}, 2, saFindPrevious}, // before the first: wraps to the last
        {{VK_CONTROL, VK_RETURN}, true, {2, 10}, 2, saFindPrevious},
        {{VK_RETURN}, true, {2, 20}, 2, saFindNext},
        {{VK_RETURN}, false, {2, 20}, 3, saFindNext},         // refused: stays, nothing found
    };
    int i = 0;
    for (const Step& s : steps) {
        g.continueFromStart = s.continueFromStart;
        PressChord(s.keys);
        EXPECT_EQ(g.current(), s.expected) << "step " << i;
        EXPECT_EQ(g.searchEnds, s.searchEnds) << "step " << i;
        ASSERT_FALSE(g.actions.empty());
        EXPECT_EQ(g.actions.back().action, s.action) << "step " << i;
        ++i;
    }
    EXPECT_EQ(g->SearchCell, TPoint(-1, -1));
    // Neither key typed a line break.
    EXPECT_EQ(g.panel()->GetEdit()->GetText(), L"needle");
    EXPECT_TRUE(g.panel()->GetEdit()->Focused());
}

TEST(SearchFooter, AcceleratorsRunTheVisibleEnabledButtons)
{
    TFooterGrid g;
    // Nothing typed: the find buttons are disabled and take no accelerator.
    PressChord({VK_CONTROL, 'F'});
    PressChord({VK_MENU, 'N'});
    EXPECT_EQ(g.current(), TPoint(1, 1));
    EXPECT_TRUE(g.actions.empty());

    TypeText(L"needle");
    PressChord({VK_MENU, 'N'});
    EXPECT_EQ(g.current(), TPoint(2, 10));
    PressChord({VK_MENU, 'P'});
    EXPECT_EQ(g.current(), TPoint(2, 3));
    EXPECT_FALSE(g.panel()->GetHighlightDown());
    PressChord({VK_MENU, 'H'});
    EXPECT_TRUE(g.panel()->GetHighlightDown());
    PressChord({VK_MENU, 'H'});
    EXPECT_FALSE(g.panel()->GetHighlightDown());

    // A hidden button takes no accelerator.
    g->GetSearchFooter()->SetShowFindNext(false);
    PressChord({VK_MENU, 'N'});
    EXPECT_EQ(g.current(), TPoint(2, 3));
    // Without the bar the grid leaves the message alone.
    g->GetSearchFooter()->SetShowFindNext(true);
    g->GetSearchFooter()->SetVisible(false);
    EXPECT_EQ(g->Perform(CM_DIALOGCHAR, L'n', 0), 0);
    EXPECT_EQ(g.current(), TPoint(2, 3));
}

TEST(SearchFooter, MatchCaseAndWithoutAutoSearchTheButtonsStartOver)
{
    TFooterGrid g;
    g->SetCells(2, 3, L"Needle");
    g->GetSearchFooter()->SetAutoSearch(false);
    g.panel()->SetMatchCase(true);
    g.Search(L"needle");
    // Without AutoSearch typing does not search.
    EXPECT_EQ(g.current(), TPoint(1, 1));
    PressChord({VK_RETURN});
    EXPECT_EQ(g.current(), TPoint(2, 10));
    EXPECT_EQ(g->GetSearchFooter()->GetLastSearch(), L"needle");
    // Another text starts from the top again instead of going on to row 20.
    PressChord({VK_BACK});
    PressChord({VK_RETURN});
    EXPECT_EQ(g.current(), TPoint(2, 10));
    EXPECT_EQ(g->GetSearchFooter()->GetLastSearch(), L"needl");
    // Without match case the capital row is found first.
    g.panel()->SetMatchCase(false);
    PressChord({VK_BACK});
    PressChord({VK_RETURN});
    EXPECT_EQ(g.current(), TPoint(2, 3));
}

TEST(SearchFooter, TheBarsButtonsAndBoxAnswerTheMouse)
{
    TFooterGrid g;
    TSearchPanel* p = g.panel();
    g.Search(L"needle");
    const auto click = [&](TControl* c) {
        // The buttons draw on the panel; the box has a window of its own.
        auto* windowed = dynamic_cast<TWinControl*>(c);
        const HWND target = windowed ? windowed->GetHandle() : p->GetHandle();
        const LPARAM at = windowed ? MAKELPARAM(5, 8) : MAKELPARAM(c->GetLeft() + 20, c->GetTop() + 10);
        SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(target, WM_LBUTTONUP, 0, at);
        PumpKeys();
    };
    TAdvGridButton* next = p->GetForwardButton();
    click(next);
    EXPECT_EQ(g.current(), TPoint(2, 10));
    click(p->GetBackwardButton());
    EXPECT_EQ(g.current(), TPoint(2, 3));
    ASSERT_FALSE(g.actions.empty());
    EXPECT_EQ(g.actions.back().action, saFindPrevious);

    // The highlight button stays down until pressed again.
    click(p->GetHiliteButton());
    EXPECT_TRUE(p->GetHighlightDown());
    EXPECT_EQ(p->GetHiliteButton()->GetState(), bsDown) << "a check button is drawn down";
    click(p->GetHiliteButton());
    EXPECT_FALSE(p->GetHighlightDown());

    TAdvCheckBox* box = p->GetMatchCaseBox();
    EXPECT_FALSE(p->GetMatchCase());
    click(box);
    EXPECT_TRUE(p->GetMatchCase()) << "one click, one toggle";
    g->SetCells(2, 10, L"Needle");
    click(next);
    EXPECT_EQ(g.current(), TPoint(2, 20)) << "the case now counts";
    click(box);
    EXPECT_FALSE(p->GetMatchCase());
}

TEST(SearchFooter, CloseHidesTheBarAfterTellingTheApplication)
{
    TFooterGrid g;
    int closes = 0;
    g->OnSearchFooterClose = [&](TObject*) {
        ++closes;
        EXPECT_TRUE(g->GetSearchFooter()->GetVisible());
    };
    g.panel()->GetExitButton()->Click();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(g->GetSearchFooter()->GetVisible());
    EXPECT_FALSE(g.panel()->GetVisible());
    EXPECT_EQ(g.panel()->GetHeight(), 0);
}

// The question is about the bar: without one showing, or with the last row
// out of view, the answer is no.
TEST(SearchFooter, TheLastRowIsAboveTheBarOnlyWhenBothShow)
{
    TFooterGrid g;
    struct Case {
        const char* name;
        bool footer;
        bool atEnd;
        bool expected;
    };
    const Case cases[] = {
        {"bar shown, view at the end", true, true, true},
        {"bar shown, last row out of view", true, false, false},
        {"no bar, view at the end", false, true, false},
        {"no bar, last row out of view", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->GetSearchFooter()->SetVisible(c.footer);
        g->SetTopRow(c.atEnd ? g->GetRowCount() - g->GetVisibleRowCount() : 1);
        if (c.atEnd)
            g->KeepLastRowAboveSearchFooter();
        PumpKeys();
        EXPECT_EQ(g->IsLastRowAboveSearchFooter(), c.expected);
    }
}

TEST(SearchFooter, KeysKeepTheLastRowAboveTheBar)
{
    TFooterGrid g;
    int keyDowns = 0;
    g->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++keyDowns; };
    const auto lastRowAbove = [&] {
        const TRect r = g->CellRect(g->GetCol(), g->GetRowCount() - 1);
        return r.bottom > r.top && r.bottom <= g->GetClientHeight() - 32 + 2;
    };
    // Ctrl+End, Down onto the last row and Page Down all end with the row in sight.
    struct Case {
        const char* name;
        TPoint start;
        std::initializer_list<WORD> keys;
    };
    const Case cases[] = {
        {"Down", {2, 48}, {VK_DOWN}},
        {"Page Down", {2, 45}, {VK_NEXT}},
        {"Ctrl+End", {2, 5}, {VK_CONTROL, VK_END}},
    };
    for (const Case& c : cases) {
        g->FocusCell(c.start.x, c.start.y);
        g->SetTopRow(1);
        PumpKeys();
        PressChord(c.keys);
        EXPECT_EQ(g->GetRow(), 49) << c.name;
        EXPECT_TRUE(lastRowAbove()) << c.name;
        EXPECT_TRUE(g->IsLastRowAboveSearchFooter()) << c.name;
    }
    // On the last row with the view at its end: Down, and Right at the last
    // column, stay where they are, the row above the bar.
    g->GetNavigation()->SetCursorAdvance(caLoop);
    g->FocusCell(4, 49);
    g->KeepLastRowAboveSearchFooter();
    const int top = g->GetTopRow();
    keyDowns = 0;
    PressChord({VK_DOWN});
    PressChord({VK_RIGHT});
    EXPECT_EQ(g.current(), TPoint(4, 49));
    EXPECT_EQ(g->GetTopRow(), top);
    EXPECT_EQ(keyDowns, 2);
    EXPECT_TRUE(lastRowAbove());
    // Another key leaves the view as it was.
    PressChord({VK_F2});
    EXPECT_EQ(g->GetTopRow(), top);
}

TEST(SearchFooter, SettingTheRowOrScrollingACellIntoViewKeepsItAboveTheBar)
{
    TFooterGrid g;
    const int panelTop = g->GetClientHeight() - g.panel()->GetHeight();
    const auto aboveBar = [&](int row) {
        const TRect r = g->CellRect(2, row);
        return r.bottom > r.top && r.bottom <= panelTop + 2;
    };
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> run;
        int row;
    };
    const Case cases[] = {
        {"Row := the last row", [](TAdvStringGrid* grid) { grid->SetRow(49); }, 49},
        {"ScrollInView, trailing", [](TAdvStringGrid* grid) { grid->ScrollInView(2, 40, spTrailing); }, 40},
        {"ScrollInView, the last row", [](TAdvStringGrid* grid) { grid->ScrollInView(2, 49, spTrailing); }, 49},
    };
    for (const Case& c : cases) {
        g->FocusCell(2, 1);
        g->SetTopRow(1);
        c.run(g.grid);
        EXPECT_TRUE(aboveBar(c.row)) << c.name;
    }
}

// Every road that scrolls the view down to its end leaves the last row above
// the bar; a notch up from there scrolls back up.
TEST(SearchFooter, EveryRoadToTheEndKeepsTheLastRowAboveTheBar)
{
    TFooterGrid g;
    const HWND wnd = g->GetHandle();
    const int panelTop = g->GetClientHeight() - g.panel()->GetHeight();
    const auto lastRowAbove = [&] {
        const TRect r = g->CellRect(2, g->GetRowCount() - 1);
        return r.bottom > r.top && r.bottom <= panelTop + 2;
    };
    POINT centre{100, 100};
    ClientToScreen(wnd, &centre);
    const auto wheel = [&](int Notches, bool Down) {
        for (int i = 0; i < Notches; ++i)
            SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(Down ? -WHEEL_DELTA : WHEEL_DELTA)),
                         MAKELPARAM(centre.x, centre.y));
    };
    const auto scroll = [&](int Times, WORD Code, WORD Pos = 0) {
        for (int i = 0; i < Times; ++i)
            SendMessageW(wnd, WM_VSCROLL, MAKEWPARAM(Code, Pos), 0);
    };
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"wheel, scrolling the view",
         [&] {
             g->GetMouseActions()->SetWheelAction(waScroll);
             wheel(60, true);
         }},
        {"wheel, moving the row",
         [&] {
             g->GetMouseActions()->SetWheelAction(waMoveSelection);
             wheel(60, true);
         }},
        {"scroll bar to the bottom", [&] { scroll(1, SB_BOTTOM); }},
        {"scroll bar page by page", [&] { scroll(20, SB_PAGEDOWN); }},
        {"scroll bar line by line", [&] { scroll(60, SB_LINEDOWN); }},
        {"scroll bar thumb",
         [&] {
             int low = 0, high = 0;
             GetScrollRange(wnd, SB_VERT, &low, &high);
             scroll(1, SB_THUMBPOSITION, static_cast<WORD>(high));
         }},
        {"Page Down", [&] { for (int i = 0; i < 10; ++i) PressChord({VK_NEXT}); }},
        {"Ctrl+End", [&] { PressChord({VK_CONTROL, VK_END}); }},
        {"TopRow := the last full page", [&] { g->SetTopRow(g->GetRowCount() - g->GetVisibleRowCount()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->GetMouseActions()->SetWheelIncrement(1);
        g->FocusCell(2, 1);
        g->SetTopRow(1);
        PumpKeys();
        c.run();
        PumpKeys();
        EXPECT_GE(g->GetTopRow(), g->GetRowCount() - g->GetVisibleRowCount()) << "at the end";
        EXPECT_TRUE(lastRowAbove());
        EXPECT_TRUE(g->IsLastRowAboveSearchFooter());
    }

    // The wheel at the end: down again keeps the row above the bar, up
    // leaves the end.
    g->GetMouseActions()->SetWheelAction(waScroll);
    g->FocusCell(2, 1);
    g->SetTopRow(1);
    wheel(60, true);
    const int top = g->GetTopRow();
    wheel(1, true);
    EXPECT_EQ(g->GetTopRow(), top);
    EXPECT_TRUE(lastRowAbove());
    wheel(1, false);
    EXPECT_EQ(g->GetTopRow(), top - 1);
    wheel(1, false);
    EXPECT_EQ(g->GetTopRow(), top - 2);
}

} // namespace

TEST(SearchFooter, TheTextButtonsTakeTheGridsControlStyleOrTheTheme)
{
    struct Case {
        AdvGrid::TControlStyle style;
        bool themeAdapt;
        bool xpStyle, flat, buttonThemeAdapt;
    };
    const Case cases[] = {
        {AdvGrid::csClassic, false, false, false, false},
        {AdvGrid::csFlat, false, false, true, false},
        {AdvGrid::csWinXP, false, true, false, false},
        {AdvGrid::csTheme, false, true, false, false},
        {AdvGrid::csWinXP, true, false, true, true},
        {AdvGrid::csClassic, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << (c.themeAdapt ? " adapting" : ""));
        TShownGrid<> g(4, 6);
        g->SetAutoThemeAdapt(c.themeAdapt);
        g->GetControlLook()->SetControlStyle(c.style);
        g->GetSearchFooter()->SetVisible(true);
        TSearchPanel* panel = g->GetSearchPanel();
        for (TAdvGridButton* b : {panel->GetForwardButton(), panel->GetBackwardButton(), panel->GetHiliteButton()}) {
            EXPECT_EQ(b->GetAutoXPStyle(), c.xpStyle);
            EXPECT_EQ(b->GetFlat(), c.flat);
            EXPECT_EQ(b->GetAutoThemeAdapt(), c.buttonThemeAdapt);
        }
    }
    // The classic look takes the XP style off again.
    TShownGrid<> g(4, 6);
    g->GetControlLook()->SetControlStyle(AdvGrid::csWinXP);
    g->GetSearchFooter()->SetVisible(true);
    EXPECT_TRUE(g->GetSearchPanel()->GetForwardButton()->GetAutoXPStyle());
    g->GetControlLook()->SetControlStyle(AdvGrid::csClassic);
    g->GetSearchFooter()->SetVisible(false);
    EXPECT_FALSE(g->GetSearchPanel()->GetForwardButton()->GetAutoXPStyle());
}
