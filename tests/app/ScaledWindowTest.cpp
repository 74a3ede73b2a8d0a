// The main window at the display's resolution, whatever it is. The app suite
// runs these at 96 pixels per inch; tests/app/scaled-window runs them again
// with displays of 120, 144 and 192 and names the resolution it set in
// TAVELIN_EXPECT_DPI, so that a display that did not take it fails instead
// of passing at 96.
#include <gtest/gtest.h>
#include "GdiHandles.h"
#include "PaintedPixels.h"
#include "ScriptedSeries.h"
#include "StartedWindow.h"
#include <cmath>
#include <optional>
#include <sstream>

using testing_support::SourceDir;
using testing_support::TempDir;

namespace {

// The window as designed: its size, its minimum width, its place at a first start.
constexpr int DesignWidth = 990;
constexpr int DesignHeight = 657;
constexpr int DesignMinWidth = 982;
constexpr int FirstLeft = 100;
constexpr int FirstTop = 100;

int DisplayDpi()
{
    TWindowDC screen;
    return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

// The display has the resolution the run set up, if it set one.
testing::AssertionResult DisplayHasTheRunsDpi()
{
    wchar_t expected[16]{};
    if (GetEnvironmentVariableW(L"TAVELIN_EXPECT_DPI", expected, 16) == 0 || DisplayDpi() == StrToInt(expected))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the display has " << DisplayDpi() << " pixels per inch, not the "
                                       << String(expected) << " the run set";
}

TRect ScreenRect(TControl* Control)
{
    const RECT bounds = Control->GetBoundsRect();
    TWinControl* parent = Control->GetParent();
    const POINT origin = parent->ClientToScreen({0, 0});
    TRect r(bounds);
    OffsetRect(&r, origin.x, origin.y);
    return r;
}

TRect ClientOnScreen(TWinControl* Control)
{
    TRect client(Control->GetClientRect());
    const POINT origin = Control->ClientToScreen({0, 0});
    OffsetRect(&client, origin.x, origin.y);
    return client;
}

bool Contains(const TRect& Outer, const TRect& Inner)
{
    RECT common{};
    IntersectRect(&common, &Outer, &Inner);
    return EqualRect(&common, &Inner) != FALSE;
}

testing::AssertionResult InsideItsWindow(TControl* Control, TForm1* Form)
{
    const TRect r = ScreenRect(Control);
    if (!Control->GetVisible())
        return testing::AssertionFailure() << "hidden";
    if (r.Width() <= 0 || r.Height() <= 0)
        return testing::AssertionFailure() << "empty";
    // Each parent up to the window shows only what lies in its client area.
    for (TWinControl* parent = Control->GetParent(); parent; parent = parent->GetParent()) {
        if (!Contains(ClientOnScreen(parent), r))
            return testing::AssertionFailure()
                   << "outside the client area of " << String(parent->GetName()) << ": " << r.left << ","
                   << r.top << " - " << r.right << "," << r.bottom;
        if (parent == Form)
            break;
    }
    if (!Contains(WorkArea(), r))
        return testing::AssertionFailure() << "off the screen's work area";
    return testing::AssertionSuccess();
}

// What a person needs of the window: the list-source buttons, the list and
// its count, start and cancel, the table and its exports, the detail lists,
// the link.
std::vector<TControl*> NeededControls(TForm1* Form)
{
    return {Form->Label4,     Form->BtnFromTXT, Form->BtnFromAD, Form->CBServers, Form->CBComputers,
            Form->BtnClear,   Form->BtnSave,    Form->Memo2,     Form->Label1,    Form->Label2,
            Form->BtnHDD,     Form->BtnStop,    Form->StringGrid1, Form->BtnExcel, Form->BtnHTML,
            Form->Splitter1,  Form->LBShares,   Form->LBAdmins,  Form->LBNetwork, Form->LBHDD,
            Form->AdvPanelGroupShares, Form->AdvPanelGroupAdmins, Form->AdvPanelGroupLAN,
            Form->AdvPanelGroupHDD, Form->Label10, Form->Label18};
}

// The program's folder for a start: a two-name list, the language file when
// asked for, and the settings given (none: a first start).
testing::AssertionResult PrepareFolder(const TempDir& Folder, bool LanguageFile, const char* Settings)
{
    WriteBytes(Folder.File(L"pclist.txt"), "alpha\r\nbeta\r\n");
    if (LanguageFile && !CopyFileW((SourceDir() + L"\\resources\\languages.lng").c_str(),
                                   Folder.File(L"languages.lng").c_str(), FALSE))
        return testing::AssertionFailure() << "the language file was not copied";
    if (Settings)
        WriteBytes(Folder.File(L"settings.ini"), Settings);
    return testing::AssertionSuccess();
}

// The window started in Folder prepared as PrepareFolder does, at the
// resolution the run set.
testing::AssertionResult StartPrepared(const TempDir& Folder, bool LanguageFile, const char* Settings,
                                       std::optional<TStartedWindow>& Window)
{
    testing::AssertionResult ready = DisplayHasTheRunsDpi();
    if (ready)
        ready = PrepareFolder(Folder, LanguageFile, Settings);
    if (ready)
        Window.emplace(Folder.Path());
    return ready;
}

struct TScaledStart {
    const char* Name;
    bool LanguageFile;
    const char* Settings;  // or null: a first start
    bool Maximized;
};

const TScaledStart ScaledStarts[] = {
    {"FirstStartInEnglish", false, nullptr, false},
    {"FirstStartInRussianWithThePicker", true, nullptr, false},
    {"Maximized", false, "[options]\r\nlanguage=english\r\nform_state_maximized=1\r\n", true},
};

void PrintTo(const TScaledStart& Start, std::ostream* Out)
{
    *Out << Start.Name;
}

class ScaledMainWindow : public testing::TestWithParam<TScaledStart> {};

TEST_P(ScaledMainWindow, EveryControlAPersonNeedsLiesInsideTheWindow)
{
    const TScaledStart& c = GetParam();
    TempDir folder;
    std::optional<TStartedWindow> window;
    ASSERT_TRUE(StartPrepared(folder, c.LanguageFile, c.Settings, window));
    TForm1* form = window->Form();

    ASSERT_EQ(form->GetWindowState(), c.Maximized ? wsMaximized : wsNormal);
    EXPECT_EQ(form->Label2->GetCaption(), L"2");
    std::vector<TControl*> needed = NeededControls(form);
    if (c.LanguageFile)
        needed.push_back(form->ImagePicker1);
    for (TControl* control : needed) {
        EXPECT_TRUE(InsideItsWindow(control, form)) << String(control->GetName());
    }
    // A maximized frame lies beyond the work area by its borders.
    RECT frame{};
    GetWindowRect(form->Handle(), &frame);
    EXPECT_TRUE(Contains(WorkArea(), c.Maximized ? ClientOnScreen(form) : TRect(frame)))
        << "the window reaches beyond the work area";
}

INSTANTIATE_TEST_SUITE_P(Starts, ScaledMainWindow, testing::ValuesIn(ScaledStarts),
                         [](const testing::TestParamInfo<TScaledStart>& info) { return info.param.Name; });

// ---------------------------------------------------------------------------
// Every text shows whole, at every resolution: each measured in the font its
// control draws it with and set against the room the control gives it.

// The width and height of a single-line text in a font.
TSize TextExtent(TFont* Font, const String& Text)
{
    TWindowDC screen;
    const TSelectObject font(screen.Get(), Font->GetHandle());
    SIZE size{};
    GetTextExtentPoint32W(screen.Get(), Text.c_str(), static_cast<int>(Text.size()), &size);
    return size;
}

// Where a control's caption starts: the first column its caption paints
// that it does not paint without one.
class TCaptionStart {
public:
    static int Of(TWinControl* Control, const std::function<void(const String&)>& SetShownCaption,
                  const String& Caption)
    {
        const std::vector<DWORD> with = testing_support::PaintedPixels(Control);
        SetShownCaption(String());
        const std::vector<DWORD> without = testing_support::PaintedPixels(Control);
        SetShownCaption(Caption);
        const int width = Control->GetWidth();
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < Control->GetHeight(); ++y) {
                const std::size_t at = static_cast<std::size_t>(y * width + x);
                if (with[at] != without[at])
                    return x;
            }
        return -1;
    }
};

// The last column a label's text paints, counted from the label's left,
// with room beside it for letters that reach past the label's width.
int PaintedRight(TLabel* Label)
{
    TWinControl* parent = Label->GetParent();
    const int width = Label->GetWidth();
    const int wider = width + Label->GetHeight();
    Label->SetAutoSize(false);
    Label->SetWidth(wider);
    TMemoryDC dc;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(bi.bmiHeader), parent->GetWidth(), -parent->GetHeight(), 1, 32, BI_RGB};
    void* bits = nullptr;
    TBitmapHandle bitmap(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
        const TSelectObject select(dc.Get(), bitmap.Get());
        parent->PaintTo(dc.Get(), 0, 0);
        GdiFlush();
    }
    Label->SetWidth(width);
    Label->SetAutoSize(true);
    const auto* pixels = static_cast<const DWORD*>(bits);
    const COLORREF back = ColorToRGB(Label->GetColor());
    const DWORD background = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
    int right = -1;
    for (int y = Label->GetTop(); y < std::min<int>(parent->GetHeight(), Label->GetTop() + Label->GetHeight()); ++y)
        for (int x = 0; x < wider && Label->GetLeft() + x < parent->GetWidth(); ++x)
            if ((pixels[y * parent->GetWidth() + Label->GetLeft() + x] & 0xFFFFFF) != background)
                right = std::max(right, x);
    return right;
}

// Shown whole: the room from where the text starts to the right edge of
// the control and of each parent up to the window holds the text's extent.
testing::AssertionResult ShowsWhole(TControl* Control, int TextStart, int Extent, TForm1* Form)
{
    const TRect r = ScreenRect(Control);
    int right = r.right;
    for (TWinControl* parent = Control->GetParent(); parent; parent = parent->GetParent()) {
        right = std::min<int>(right, ClientOnScreen(parent).right);
        if (parent == Form)
            break;
    }
    const int room = right - (r.left + TextStart);
    if (TextStart < 0)
        return testing::AssertionFailure() << "no caption painted";
    if (Extent > room)
        return testing::AssertionFailure() << "the text is " << Extent << " wide, the room " << room;
    return testing::AssertionSuccess();
}

struct TTextStart {
    const char* Name;
    bool LanguageFile;
    const char* Settings;
};

const TTextStart TextStarts[] = {
    {"English", true, "[options]\r\nlanguage=english\r\n"},
    {"Russian", true, nullptr},
};

void PrintTo(const TTextStart& Start, std::ostream* Out)
{
    *Out << Start.Name;
}

class ScaledMainWindowTexts : public testing::TestWithParam<TTextStart> {};

TEST_P(ScaledMainWindowTexts, EveryLabelCheckBoxButtonTitleAndColumnShowsItsWholeText)
{
    const TTextStart& c = GetParam();
    TempDir folder;
    std::optional<TStartedWindow> window;
    ASSERT_TRUE(StartPrepared(folder, c.LanguageFile, c.Settings, window));
    TForm1* form = window->Form();
    const double contents = double(form->GetConstraints()->GetMinWidth()) / DesignMinWidth;

    // An autosized label holds its text's extent in its own font, and every
    // pixel its text paints (smoothed letters may reach past the extent).
    for (TLabel* label : {form->Label4, form->Label1, form->Label2, form->Label10, form->Label18}) {
        const TSize extent = TextExtent(label->GetFont(), label->GetCaption());
        EXPECT_GE(label->GetWidth(), extent.cx) << String(label->GetName());
        EXPECT_LT(PaintedRight(label), label->GetWidth()) << String(label->GetName());
        EXPECT_GE(label->GetHeight(), extent.cy) << String(label->GetName());
        EXPECT_TRUE(ShowsWhole(label, 0, extent.cx, form)) << String(label->GetName());
    }
    // The system draws a check box's caption after its box; the shown caption
    // is the window's text.
    for (TCheckBox* box : {form->CBServers, form->CBComputers}) {
        const String caption = box->GetCaption();
        const int start = TCaptionStart::Of(
            box, [box](const String& Text) { SetWindowTextW(box->Handle(), Text.c_str()); }, caption);
        EXPECT_TRUE(ShowsWhole(box, start, TextExtent(box->GetFont(), caption).cx, form))
            << String(box->GetName());
        for (TControl* button : {static_cast<TControl*>(form->BtnClear), static_cast<TControl*>(form->BtnSave)}) {
            RECT common{};
            const RECT a = box->GetBoundsRect(), b = button->GetBoundsRect();
            EXPECT_FALSE(IntersectRect(&common, &a, &b)) << String(box->GetName()) << " under "
                                                         << String(button->GetName());
        }
    }
    for (TAdvGlowButton* button : {form->BtnFromTXT, form->BtnFromAD, form->BtnHDD, form->BtnStop, form->BtnExcel,
                                   form->BtnHTML}) {
        const String caption = button->GetCaption();
        const int start =
            TCaptionStart::Of(button, [button](const String& Text) { button->SetCaption(Text); }, caption);
        EXPECT_TRUE(ShowsWhole(button, start, TextExtent(button->GetFont(), caption).cx, form))
            << String(button->GetName());
    }

    // The table: titles and names drawn as large as the values; every column
    // as wide as designed, scaled as the window's contents; each title's
    // words within its column beside the filter button, its lines within the
    // title row.
    TAdvStringGrid* grid = form->StringGrid1;
    EXPECT_EQ(grid->GetFixedFont()->GetHeight(), grid->GetFont()->GetHeight());
    EXPECT_NEAR(grid->GetFont()->GetHeight(), -11 * contents, 1.0);
    std::vector<int> designed(InventoryColumnCount, 120);
    for (auto [col, width] : {std::pair{0, 160}, {7, 140}, {15, 130}, {19, 125}, {24, 130}})
        designed[static_cast<std::size_t>(col)] = width;
    constexpr int FilterButton = 16;
    TMemoryDC dc;
    const TSelectObject titleFont(dc.Get(), grid->GetFixedFont()->GetHandle());
    for (int col = 0; col < InventoryColumnCount; ++col) {
        const String title = grid->GetCells(col, 0);
        EXPECT_NEAR(grid->GetColWidths(col), designed[static_cast<std::size_t>(col)] * contents, 1.0)
            << "column " << col;
        std::wistringstream words(title);
        for (String word; words >> word;) {
            EXPECT_LE(TextExtent(grid->GetFixedFont(), word).cx, grid->GetColWidths(col) - FilterButton)
                << "\"" << word << "\" of column " << col;
        }
        RECT lines{0, 0, grid->GetColWidths(col) - FilterButton, 0};
        DrawTextW(dc.Get(), title.c_str(), -1, &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_LE(lines.bottom, grid->GetRowHeights(0)) << "column " << col;
    }
}

// After a run whose values are short, every title shows whole: each of its
// words on a line of its own room beside the filter button, every line within
// the title row. Read by pixels: the ink each title paints in its cell, the
// button's square left alone, is all the ink the title has.
class TTitlePicture {
public:
    explicit TTitlePicture(TAdvStringGrid* Grid) : width_(Grid->GetClientWidth()), height_(Grid->GetClientHeight())
    {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(bi.bmiHeader), width_, -height_, 1, 32, BI_RGB};
        void* bits = nullptr;
        TMemoryDC dc;
        TBitmapHandle bitmap(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        {
            const TSelectObject select(dc.Get(), bitmap.Get());
            Grid->PaintTo(dc.Get(), 0, 0);
            GdiFlush();
        }
        const auto* pixels = static_cast<const DWORD*>(bits);
        pixels_.assign(pixels, pixels + width_ * height_);
    }
    // The pixels of Area that differ from Other's.
    int Differing(const TTitlePicture& Other, const TRect& Area) const
    {
        int n = 0;
        for (int y = std::max<int>(0, Area.top); y < std::min<int>(height_, Area.bottom); ++y)
            for (int x = std::max<int>(0, Area.left); x < std::min<int>(width_, Area.right); ++x)
                n += (pixels_[y * width_ + x] & 0xFFFFFF) != (Other.pixels_[y * width_ + x] & 0xFFFFFF);
        return n;
    }
    DWORD Pixel(int X, int Y) const { return pixels_[Y * width_ + X] & 0xFFFFFF; }

private:
    int width_;
    int height_;
    std::vector<DWORD> pixels_;
};

TEST_P(ScaledMainWindowTexts, EveryTitleShowsWholeAfterARunOfShortValues)
{
    const TTextStart& c = GetParam();
    TempDir folder;
    std::optional<TStartedWindow> window;
    ASSERT_TRUE(StartPrepared(folder, c.LanguageFile, c.Settings, window));
    TForm1* form = window->Form();

    // Values far shorter than the titles of the columns a run sizes.
    auto client = std::make_shared<TScriptedWmiClient>();
    TScriptedComputer& pc = QuietComputer(*client, L"PC1");
    Answer(pc, qDisks, Objects({{{L"DeviceID", L"C:"}, {L"FreeSpace", L"1"}, {L"Size", L"2"}}}));
    Answer(pc, qDrives, Objects({{{L"MediaType", L"Fixed hard disk media"}}}));
    Answer(pc, qNetwork, Objects({{{L"IPAddress", Strings({L"10.0.0.1"})}, {L"MACAddress", L"0:1"}}}));
    Answer(pc, qSystem, Objects({{{L"Name", L"PC1"}, {L"UserName", L"a"}}}));
    Answer(pc, qMembers,
           Objects({{{L"GroupComponent", L"x"},
                     {L"PartComponent", LR"(\\PC1\root\cimv2:Win32_UserAccount.Domain="PC1",Name="a")"}}}));
    Answer(pc, qShares, Objects({{{L"Name", L"s"}, {L"Type", 0}}}));
    RunInventory(form, client, L"PC1");
    TAdvStringGrid* grid = form->StringGrid1;
    ASSERT_EQ(grid->GetCells(21, 1), L"10.0.0.1");
    ASSERT_EQ(grid->GetCells(24, 1), L"a");

    // Titles on white, so that their ink reads as drawn alone.
    TControlLook* look = grid->GetControlLook();
    for (auto set : {&TControlLook::SetFixedGradientFrom, &TControlLook::SetFixedGradientTo,
                     &TControlLook::SetFixedGradientMirrorFrom, &TControlLook::SetFixedGradientMirrorTo})
        (look->*set)(clWhite);
    grid->SetActiveCellColor(clWhite);
    grid->SetActiveCellColorTo(clWhite);
    constexpr int FilterButton = 16;
    std::vector<String> titles;
    for (int col = 0; col < InventoryColumnCount; ++col)
        titles.push_back(grid->GetCells(col, 0));
    // A page of columns at a time, each title read where it shows whole.
    int next = 0;
    while (next < InventoryColumnCount) {
        if (next >= grid->GetFixedCols())
            grid->SetLeftCol(next);
        const TTitlePicture shown(grid);
        for (int col = 0; col < InventoryColumnCount; ++col)
            grid->SetCells(col, 0, String());
        const TTitlePicture empty(grid);
        for (int col = 0; col < InventoryColumnCount; ++col)
            grid->SetCells(col, 0, titles[static_cast<std::size_t>(col)]);
        const int before = next;
        for (int col = next; col < InventoryColumnCount; ++col) {
            const TRect cell = grid->CellRect(col, 0);
            if (cell.Width() <= 0 || cell.right > grid->GetClientWidth())
                break;
            next = col + 1;
            const String& title = titles[static_cast<std::size_t>(col)];
            const TRect button(cell.right - FilterButton, cell.top, cell.right, cell.top + FilterButton);
            ASSERT_EQ(empty.Pixel(cell.left + 3, cell.bottom - 3), 0xFFFFFFu) << "the title row on white";
            EXPECT_EQ(shown.Differing(empty, button), 0) << "\"" << title << "\" reaches under its filter button";
            EXPECT_EQ(shown.Differing(empty, cell), testing_support::TextInk(grid->GetFixedFont()->GetHandle(), title))
                << "\"" << title << "\" of column " << col << " in a column " << cell.Width()
                << " wide under a row " << cell.Height() << " high";
        }
        ASSERT_GT(next, before) << "column " << next << " never shows whole";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScaledMainWindowTexts, testing::ValuesIn(TextStarts),
                         [](const testing::TestParamInfo<TTextStart>& info) { return info.param.Name; });

// At a first start the window takes its designed size scaled by the ratio
// its contents were scaled by (the minimum width shows it to the pixel), at
// its designed place unless that would reach beyond the work area. A display
// too small for the design at its full resolution gets the largest window
// that fits, and the contents scale with it.
TEST(ScaledMainWindowPlacement, FirstStartIsTheDesignScaledAsItsContentsWithinTheWorkArea)
{
    ASSERT_TRUE(DisplayHasTheRunsDpi());
    TempDir folder;
    TStartedWindow window(folder.Path());
    TForm1* form = window.Form();
    const int dpi = DisplayDpi();
    const TRect work = WorkArea();
    const TRect bounds(form->GetBoundsRect());
    const double contents = double(form->GetConstraints()->GetMinWidth()) / DesignMinWidth;
    // The buttons and the fonts grew by the same ratio: the window's font,
    // the one its controls take, and those the start button and the link
    // change the style of.
    EXPECT_NEAR(form->BtnHDD->GetWidth(), 169 * contents, 1.0);
    EXPECT_NEAR(form->BtnHDD->GetHeight(), 40 * contents, 1.0);
    EXPECT_NEAR(form->BtnStop->GetWidth(), 90 * contents, 1.0);
    for (TControl* control : {static_cast<TControl*>(form), static_cast<TControl*>(form->Memo2),
                              static_cast<TControl*>(form->BtnHDD), static_cast<TControl*>(form->Label18)}) {
        EXPECT_NEAR(control->GetFont()->GetHeight(), -11 * contents, 1.0) << String(control->GetName());
    }
    if (dpi == 96) {
        EXPECT_EQ(bounds, Bounds(FirstLeft, FirstTop, DesignWidth, DesignHeight));
        EXPECT_EQ(contents, 1.0);
        return;
    }
    EXPECT_NEAR(bounds.Width(), DesignWidth * contents, 2.0);
    EXPECT_NEAR(bounds.Height(), DesignHeight * contents, 2.0);
    const double full = dpi / 96.0;
    if (DesignWidth * full <= work.Width() && DesignHeight * full <= work.Height()) {
        EXPECT_NEAR(contents, full, 1.0 / DesignMinWidth) << "scaled as the display's resolution asks";
    } else {
        EXPECT_LT(contents, full);
        EXPECT_TRUE(std::abs(bounds.Width() - work.Width()) <= 1 || std::abs(bounds.Height() - work.Height()) <= 1)
            << "as large as the work area allows: " << bounds.Width() << " x " << bounds.Height();
    }
    EXPECT_TRUE(Contains(work, bounds));
    EXPECT_EQ(bounds.left, std::min<int>(FirstLeft, work.right - bounds.Width()));
    EXPECT_EQ(bounds.top, std::min<int>(FirstTop, work.bottom - bounds.Height()));
}

// A saved size and place are the user's own pixels: they come back as saved,
// whatever the resolution.
TEST(ScaledMainWindowPlacement, SavedPlacementComesBackAsSaved)
{
    ASSERT_TRUE(DisplayHasTheRunsDpi());
    TempDir folder;
    const TRect work = WorkArea();
    const TRect saved = Bounds(work.left + 4, work.top + 6, work.Width() - 4, work.Height() - 10);
    const std::string settings = "[options]\r\nlanguage=english\r\nform_left=" + std::to_string(saved.left) +
                                 "\r\nform_top=" + std::to_string(saved.top) +
                                 "\r\nform_width=" + std::to_string(saved.Width()) +
                                 "\r\nform_height=" + std::to_string(saved.Height()) + "\r\n";
    WriteBytes(folder.File(L"settings.ini"), settings);
    TStartedWindow window(folder.Path());
    EXPECT_EQ(TRect(window->GetBoundsRect()), saved);
    RECT frame{};
    GetWindowRect(window->Handle(), &frame);
    EXPECT_EQ(TRect(frame), saved);
}

} // namespace
