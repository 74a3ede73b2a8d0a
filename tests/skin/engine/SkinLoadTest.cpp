// Loading a skin from its folder: the tables equal what the description
// gives, the keys of "GLOBALINFO" and the sections with their defaults and
// inheritance, the palette rules, every kind of image entry, the skin's
// font, and the loads that fail: each one leaves the previous skin whole.
#include <gtest/gtest.h>
#include "DescribedSkin.h"
#include "Jpeg.h"
#include "SkinFiles.h"
#include "PngWriter.h"
#include "TestSupport.h"
#include "acSkinPack.h"
#include "acFontStore.h"
#include "sGraphUtils.h"
#include "sSkinLoader.h"
#include "sSkinSection.h"

namespace {

using testing_support::TempDir;

// A manager over a folder of skins.
struct Skins {
    // Members are destroyed in reverse order, so the manager goes before the folder it reads from.
    // Keep dir declared ahead of m.
    TempDir dir;
    TOwned<TsSkinManager> m;
    explicit Skins(TacScaleMode Mode = smOldMode) : m(NewManager(Mode)) { m->SetSkinDirectory(dir.Path()); }
    void Write(const std::wstring& Name, const TSkinFiles& Files) { WriteSkinFolder(dir.File(Name), Files); }
    // Loads the skin; the texts of the message boxes it shows (answered with OK).
    std::wstring Load(const std::wstring& Name)
    {
        // Everything said while the name is set ends up in the returned text, so an empty result
        // means a silent load. Tests that only look at values drop the result.
        return AnsweringBoxes([&] { m->SetSkinName(Name); });
    }
};

} // namespace

// Checks the tables first against the description as a whole, then the parts that are derived
// during the load: added sections, constant indexes, corner types and the outer effects in oe.
TEST(SkinLoad, TheFolderSkinFillsEveryTableAsDescribed)
{
    Skins s;
    s.Write(L"Blocks", DescribedSkinFiles("Blocks"));
    EXPECT_EQ(s.Load(L"Blocks"), L"");
    TsSkinManager& m = *s.m;
    ASSERT_TRUE(m.GetActive());
    EXPECT_TRUE(m.CommonSkinData.Active);
    // A global flag, not a member of the manager: if a load left it raised, it would still be
    // raised for whatever runs next in the process.
    EXPECT_FALSE(SkinChanging);
    ExpectTablesOfDescription(m, "Blocks");

    // Sections the loader adds, and the constant indexes over the new tables.
    const Integer transparent = m.GetSkinIndex(L"TRANSPARENT");
    // Stops the test here if the section is absent, because a negative index would be used as a
    // subscript of gd on the next line.
    ASSERT_GE(transparent, 0);
    EXPECT_EQ(m.gd[transparent].Props[0].Transparency, 100);
    EXPECT_EQ(m.gd[transparent].States, 1);
    const Integer mainColor = m.GetSkinIndex(L"MAINCOLOR");
    ASSERT_GE(mainColor, 0);
    // The added section takes its colour from the palette, so the two have to agree whatever
    // colour the skin gives.
    EXPECT_EQ(m.gd[mainColor].Props[0].Color, m.Palette[pcMainColor]);
    EXPECT_EQ(m.ConstData.Sections[ssPanel], m.GetSkinIndex(L"PANEL"));
    // The constant index has to be the same position in ma that a look-up by section and key
    // finds. A stale index from earlier tables would differ.
    EXPECT_EQ(m.ConstData.TitleGlyphs[tgClose], m.GetMaskIndex(String(L"GLOBALINFO"), String(L"BICONCLOSE")));
    // The size is asserted before element 1 is read. Two frames give the elements 0 and 1, and the
    // second one belongs to the key ending in 1.
    ASSERT_EQ(m.ConstData.TitleGlows[tgClose].size(), 2u) << "BICONCLOSEGLOW sizes the glow lists";
    EXPECT_EQ(m.ConstData.TitleGlows[tgClose][1], m.GetMaskIndex(String(L"GLOBALINFO"), String(L"BICONCLOSEGLOW1")));
    EXPECT_EQ(m.ConstData.GlowMargins[tgClose], 3);
    EXPECT_EQ(m.CommonSkinData.ExBorderWidth, 5);
    EXPECT_EQ(m.CommonSkinData.Version, 13.0);
    EXPECT_EQ(m.CommonSkinData.Author, L"Tavelin-tests");

    // Corner types: the key colour in a frame corner, none, and the
    // scanned-free "BUTTON_HUGE".
    EXPECT_EQ(FindImage(m, L"BUTTON", L"BORDERSMASK")->CornerType, 1);
    EXPECT_EQ(FindImage(m, L"PANEL", L"BORDERSMASK")->CornerType, 0);
    // oe has a fixed pair of effects here: the cases of the global values read the outline colour
    // from element 0 and the shadow from element 1.
    ASSERT_EQ(m.oe.size(), 2u);
    EXPECT_EQ(m.oe[1].Source, 2);
    // The mask is an index into ma and is -1 when the shadow has no image, so it is validated
    // before it is used as a subscript.
    ASSERT_TRUE(m.IsValidImgIndex(m.oe[1].Mask));
    EXPECT_EQ(m.ma[m.oe[1].Mask].PropertyName, L"SH_MASK");
}

// Follows the loaded colours through to pixels: load, paint two sections side by side in a 120 x
// 60 window, print that window into a bitmap and compare three pixels.
TEST(SkinLoad, APaintedFormShowsTheLoadedColours)
{
    Skins s;
    s.Write(L"Blocks", DescribedSkinFiles("Blocks"));
    s.Load(L"Blocks");
    TsSkinManager& m = *s.m;
    // A window that paints the PANEL section in its state 0 and the BUTTON
    // section in its state 1 with the foundation's painter. It is asked to
    // print its client area into a bitmap of ours: reading the screen would
    // also read whatever another window leaves over it.
    struct Painter {
        // Shared by both messages below, so the screen and the bitmap get the same drawing. It
        // takes the manager from the window's user data and uses it unchecked, so the pointer must
        // be stored before the first paint.
        static void Paint(HWND wnd, HDC dc)
        {
            auto* manager = reinterpret_cast<TsSkinManager*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
            TCacheInfo ci;
            ci.FillColor = 0xFFFFFF;
            PaintSkinItemToDC(manager->GetSkinIndex(L"PANEL"), ci, 0, TRect(0, 0, 60, 60), TPoint(), dc, manager);
            // The right half, x from 60 to 119, shows SELECTION in its state 1. The check at (90,
            // 30) reads the middle of it.
            PaintSkinItemToDC(manager->GetSkinIndex(L"SELECTION"), ci, 1, TRect(60, 0, 120, 60), TPoint(), dc, manager);
        }
        static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
        {
            if (msg == WM_PAINT) {
                PAINTSTRUCT ps;
                // BeginPaint also validates the update region. Without the pair BeginPaint and
                // EndPaint, Windows would go on producing WM_PAINT for this window.
                Paint(wnd, BeginPaint(wnd, &ps));
                EndPaint(wnd, &ps);
                return 0;
            }
            if (msg == WM_PRINTCLIENT) {
                // For this message wParam carries the target device context, which belongs to the
                // sender, so it is neither obtained nor released here.
                Paint(wnd, reinterpret_cast<HDC>(wp));
                return 0;
            }
            return DefWindowProcW(wnd, msg, wp, lp);
        }
    };
    WNDCLASSW wc{};
    wc.lpfnWndProc = Painter::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SkinLoadPainter";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 10, 10, 120, 60, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_NE(wnd, nullptr);
    // This has to come before UpdateWindow, which sends WM_PAINT straight to the window procedure,
    // where Paint dereferences the pointer.
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m));
    UpdateWindow(wnd);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 120;
    // A negative height makes the bitmap top-down, so row y starts at element y * 120. With a
    // positive height the rows would run from the bottom up and the corner check would read
    // another row.
    bi.bmiHeader.biHeight = -60;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    // SendMessageW returns after the window procedure has drawn, so the pixels can be read next,
    // once GDI's queue is flushed.
    SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    // GDI may batch drawing calls. The flush makes sure that they have reached the bitmap's memory
    // before the test reads it directly.
    GdiFlush();
    // Rows of 32-bit pixels need no padding, so x and y give the element directly: (30, 30) is
    // element 3630. The mask drops the top byte, which carries no colour. A TColor holds red in
    // the low byte and the bitmap holds blue there, hence the swap in the first comparison.
    auto readPixel = [&](int x, int y) {
        // The DIB holds 0x00RRGGBB.
        return static_cast<DWORD>(static_cast<const DWORD*>(bits)[y * 120 + x] & 0xFFFFFF);
    };
    // The middle of PANEL's border image shows its section colour; the
    // selection has no image.
    EXPECT_EQ(readPixel(30, 30), SwapRedBlue(static_cast<Cardinal>(m.gd[m.GetSkinIndex(L"PANEL")].Props[0].Color)) & 0xFFFFFF);
    // Written as the bitmap stores it, red first: red 0x40, green 0x70, blue 0xFF.
    EXPECT_EQ(readPixel(90, 30), 0x4070FFu) << "SELECTION state 1";
    EXPECT_EQ(readPixel(0, 0), 0x10A010u) << "the corner of PANEL's border image, frame 0";
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a device context.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    // The window goes before its class: UnregisterClassW fails while a window of the class exists.
    DestroyWindow(wnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST(SkinLoad, GlobalValuesTheirDefaultsAndTheScaledKeys)
{
    // One row is one load of a small skin and one value read from it. Scaled keys show two rules:
    // a plain value grows with the mode, so 20 becomes 30 at 150 % and 40 at 200 %, while a key
    // with the matching suffix is taken as written, so TITLEHEIGHT*150=33 stays 33. The margins of
    // SH_MASK behave alike: 3 becomes 6 at 200 %, but the suffixed entry keeps its 5.
    struct Case {
        const char* what;
        // Given to the manager when it is created, so the scale is in force before the skin is
        // read.
        TacScaleMode mode;
        std::vector<std::pair<std::string, std::string>> keys;   // of GLOBALINFO
        // Runs after the load. A row that reads through an index, such as ma[oe[1].Mask], relies
        // on its keys giving the shadow an image.
        std::function<Integer(const TsSkinManager&)> read;
        // The value -2 is a marker for "as many as the section has keys" and is replaced in the
        // loop below, so no row can use it as a real result.
        Integer expected;
    } cases[] = {
        {"BORDERWIDTH default", sm100, {}, [](const TsSkinManager& m) { return m.CommonSkinData.ExBorderWidth; }, 4},
        {"TITLEHEIGHT default", sm100, {}, [](const TsSkinManager& m) { return m.CommonSkinData.ExTitleHeight; }, 30},
        {"TITLEHEIGHT <= 0 is 30", sm100, {{"TITLEHEIGHT", "-3"}}, [](const TsSkinManager& m) { return m.CommonSkinData.ExTitleHeight; }, 30},
        {"MAXHEIGHT defaults to the title", sm100, {{"TITLEHEIGHT", "24"}}, [](const TsSkinManager& m) { return m.CommonSkinData.ExMaxHeight; }, 24},
        {"TITLEHEIGHT 20 at 150 %", sm150, {{"TITLEHEIGHT", "20"}}, [](const TsSkinManager& m) { return m.CommonSkinData.ExTitleHeight; }, 30},
        {"TITLEHEIGHT*150 as written", sm150, {{"TITLEHEIGHT", "20"}, {"TITLEHEIGHT*150", "33"}}, [](const TsSkinManager& m) { return m.CommonSkinData.ExTitleHeight; }, 33},
        {"TITLEHEIGHT 20 at 200 %", sm200, {{"TITLEHEIGHT", "20"}}, [](const TsSkinManager& m) { return m.CommonSkinData.ExTitleHeight; }, 40},
        {"CENTEROFFSET*125", sm125, {{"CENTEROFFSET", "4"}, {"CENTEROFFSET*125", "7"}}, [](const TsSkinManager& m) { return m.CommonSkinData.ExCenterOffs; }, 7},
        {"CENTEROFFSET missing", sm100, {}, [](const TsSkinManager& m) { return m.CommonSkinData.ExCenterOffs; }, 0},
        {"FORMOFFSET default", sm100, {}, [](const TsSkinManager& m) { return m.CommonSkinData.ExContentOffs; }, GetSystemMetrics(SM_CXFRAME)},
        {"ALIGNOFFSETR follows ALIGNOFFSET", sm100, {{"ALIGNOFFSET", "6"}}, [](const TsSkinManager& m) { return m.CommonSkinData.ExShadowOffsR; }, 6},
        {"WSHSIZE scaled", sm200, {}, [](const TsSkinManager& m) { return m.CommonSkinData.WndShadowSize; }, 26},
        {"WSHCOLA default", sm100, {}, [](const TsSkinManager& m) { return static_cast<Integer>(m.CommonSkinData.WndShadowColorA); }, static_cast<Integer>(0x99000000)},
        {"SHADOW1BLUR default", sm100, {}, [](const TsSkinManager& m) { return m.CommonSkinData.Shadow1Blur; }, -1},
        {"BRIGHTMIN default", sm100, {}, [](const TsSkinManager& m) { return m.CommonSkinData.BrightMin; }, -50},
        {"COMBOMARGIN default", sm100, {}, [](const TsSkinManager& m) { return m.CommonSkinData.ComboBoxMargin; }, 2},
        {"TABSCOVERING of TABTOP", sm100, {}, [](const TsSkinManager& m) { return Integer(m.CommonSkinData.TabsCovering); }, 0},
        {"glow frames clamped to the section's keys", sm100, {{"BICONCLOSEGLOW", "2147483647"}},
         [](const TsSkinManager& m) { return static_cast<Integer>(m.ConstData.TitleGlows[tgMax].size()); }, -2},
        {"outline colour", sm100, {{"LO_COLORT", "255"}}, [](const TsSkinManager& m) { return m.oe[0].ColorT; }, 255},
        {"shadow source 0: no image", sm100, {{"SH_SOURCE", "0"}}, [](const TsSkinManager& m) { return m.oe[1].Mask; }, -1},
        {"shadow source 7 counts as 0", sm100, {{"SH_SOURCE", "7"}}, [](const TsSkinManager& m) { return m.oe[1].Source; }, 0},
        {"shadow width from the bitmap", sm100, {{"SH_RADIUS_OE", "4"}, {"SH_OFFSETL", "2"}, {"SH_OFFSETR", "6"}},
         // 2 x 4 + 1 + (2 + 6) = 17 wide: (17 + 2 - 6 - 1) div 2
         [](const TsSkinManager& m) { return m.oe[1].WidthL; }, 6},
        {"shadow image of source 1", sm100, {{"SH_SOURCE", "1"}, {"SH_MASK", "^0000,0000,0030,0020,0002,0002,0002,0002,1,1,1,0"}},
         [](const TsSkinManager& m) { return m.ma[m.oe[1].Mask].R.Width(); }, 30},
        {"source 1 at 200 %: the plain entry's margins scaled", sm200,
         {{"SH_SOURCE", "1"}, {"SH_MASK", "^0000,0000,0030,0020,0002,0003,0002,0002,1,1,1,0"}},
         [](const TsSkinManager& m) { return Integer(m.ma[m.oe[1].Mask].WT); }, 6},
        {"source 1 at 200 %: the suffixed entry as written", sm200,
         {{"SH_SOURCE", "1"}, {"SH_MASK", "^0000,0000,0030,0020,0002,0003,0002,0002,1,1,1,0"},
          {"SH_MASK*200", "^0000,0000,0060,0040,0005,0005,0005,0005,1,1,1,0"}},
         [](const TsSkinManager& m) { return Integer(m.ma[m.oe[1].Mask].WT); }, 5},
    };
    for (const Case& c : cases) {
        // A fresh folder and manager for each row, so that a key or a scale of one row cannot
        // reach the next.
        Skins s(c.mode);
        // The base text holds nothing but VERSION, so every other key is missing unless the row
        // adds it. That is what makes the rows about defaults meaningful.
        TSkinFiles files = {{"Options.dat", "[GLOBALINFO]\r\nVERSION=13\r\n"}};
        for (const auto& [key, value] : c.keys)
            SetOption(files, "GLOBALINFO", key, value);
        s.Write(L"G", files);
        s.Load(L"G");
        Integer expected = c.expected;
        // The one row that uses the marker writes one key, and VERSION is the other, so the
        // expected size is 1 + 1 = 2 instead of the 2147483647 frames the key asks for.
        if (expected == -2)   // the number of keys the section holds
            expected = static_cast<Integer>(c.keys.size()) + 1;
        EXPECT_EQ(c.read(*s.m), expected) << c.what;
    }
}

// One option text holds a small section for each rule, so all of them are resolved in a single
// load. CHILD has no values of its own, A and B name each other as parent, and SELF names itself.
TEST(SkinLoad, SectionsInheritCopyStatesAndEndLoops)
{
    Skins s;
    s.Write(L"S", {{"Options.dat", "[GLOBALINFO]\r\nVERSION=13\r\n"
                                   "[PANEL]\r\nCOLOR=1000\r\nFONTCOLOR=77\r\nGLOW=999\r\n"
                                   "[CHILD]\r\nPARENTCLASS=PANEL\r\n"
                                   "[NEGATIVE]\r\nPARENTCLASS=PANEL\r\nCOLOR=-5\r\n"
                                   "[A]\r\nPARENTCLASS=B\r\n[B]\r\nPARENTCLASS=A\r\n"
                                   "[SELF]\r\nPARENTCLASS=SELF\r\n"
                                   "[ONE]\r\nSTATES=1\r\nCOLOR=11\r\nHOTCOLOR=12\r\n"
                                   "[THREE]\r\nSTATES=3\r\nUSESTATE2=1\r\nCOLOR=21\r\nHOTCOLOR=22\r\nCOLOR2=23\r\n"
                                   "[FLAGS]\r\nGIVEOWNFONT=TRUE\r\nRESERVEDBOOLEAN=true\r\nSHIFTCLICK=1\r\n"
                                   "[GRAD]\r\nGRADIENTPERCENT=50\r\nGRADIENTDATA=abc\r\nOUTOFFSL=3\r\n"}});
    s.Load(L"S");
    const TsSkinManager& m = *s.m;
    // The index goes into gd unchecked, so ask only for sections the text above defines. The
    // result refers into the manager's table and is good until the next load.
    auto section = [&](const wchar_t* name) -> const TsGeneralData& { return m.gd[s.m->GetSkinIndex(name)]; };
    EXPECT_EQ(section(L"CHILD").Props[0].Color, 1000) << "from the parent";
    EXPECT_EQ(section(L"CHILD").Props[0].FontColor.Color, 77);
    EXPECT_EQ(section(L"NEGATIVE").Props[0].Color, 1000) << "a negative number counts as missing";
    EXPECT_EQ(section(L"PANEL").GlowCount, 255) << "capped";
    // A asks B and B asks A, and neither has a COLOR. The search must stop and give white, not run
    // on for ever.
    EXPECT_EQ(section(L"A").Props[0].Color, 0xFFFFFF) << "a loop ends with the default";
    EXPECT_EQ(section(L"SELF").Props[0].Color, 0xFFFFFF);
    // A has no STATES key anywhere along its chain, so this is the default number of states.
    EXPECT_EQ(section(L"A").States, 3);
    // HOTCOLOR=12 is present but has no effect, because a section with one state gets its other
    // states as copies of state 0.
    EXPECT_EQ(section(L"ONE").Props[1].Color, 11) << "STATES 1: copies of state 0";
    EXPECT_EQ(section(L"ONE").Props[2].Color, 11);
    // COLOR2 counts here because the section has both STATES=3 and USESTATE2=1.
    EXPECT_EQ(section(L"THREE").Props[2].Color, 23);
    EXPECT_TRUE(section(L"THREE").UseState2);
    EXPECT_EQ(section(L"CHILD").Props[2].Color, section(L"CHILD").Props[1].Color) << "no USESTATE2: a copy of state 1";
    EXPECT_TRUE(section(L"FLAGS").GiveOwnFont);
    // The text says "true" in small letters, which the option file's reader does not accept for
    // this key.
    EXPECT_FALSE(section(L"FLAGS").ReservedBoolean) << "only TRUE and 1";
    EXPECT_TRUE(section(L"FLAGS").ShiftOnClick);
    // "abc" has three characters, so the 50 percent written beside it is dropped as well.
    EXPECT_EQ(section(L"GRAD").Props[0].GradientPercent, 0) << "a gradient text shorter than 4";
    // Only OUTOFFSL is written. The three missing sides stay at -1 and are not turned into 0, so
    // -1 can be told apart from a written zero.
    EXPECT_EQ(section(L"GRAD").OuterOffset, TRect(3, -1, -1, -1)) << "raw reads keep -1";
    EXPECT_EQ(section(L"PANEL").OuterOpacity, 200);
    EXPECT_EQ(section(L"PANEL").Props[0].FontColor.Left, -1);
}

// Each row writes a small skin and checks one palette entry. The rows follow the order in which a
// colour is sought: the section meant for it, then a substitute section, then a system colour.
TEST(SkinLoad, PaletteRules)
{
    struct Case {
        const char* what;
        // Text without a section header adds keys to GLOBALINFO. Text starting with a header opens
        // sections of its own.
        std::string text;   // after "[GLOBALINFO]\r\nVERSION=13\r\n"
        TacPaletteColors entry;
        // Colours are compared as signed values. The text 4294967295 does not fit a signed 32-bit
        // number and has to arrive as 0xFFFFFFFF, with all its bits kept.
        TColor expected;
    } cases[] = {
        {"selection from SELECTION", "[SELECTION]\r\nSTATES=2\r\nCOLOR=100\r\nFONTCOLOR=200\r\nHOTCOLOR=300\r\nHOTFONTCOLOR=400\r\n",
         pcSelectionText_Focused, 400},
        {"SELECTION with one state: focused from state 0", "[SELECTION]\r\nSTATES=1\r\nCOLOR=100\r\nFONTCOLOR=200\r\n",
         pcSelectionBG_Focused, 100},
        {"MENUITEM when the selection text is key", "[SELECTION]\r\nFONTCOLOR=16711935\r\n[MENUITEM]\r\nHOTCOLOR=500\r\nHOTFONTCOLOR=600\r\n",
         pcSelectionBG, 500},
        {"MENUITEM text", "[MENUITEM]\r\nHOTCOLOR=500\r\nHOTFONTCOLOR=600\r\n", pcSelectionText_Focused, 600},
        {"MENUITEM without text: the system colour", "[MENUITEM]\r\nHOTCOLOR=500\r\nHOTFONTCOLOR=16711935\r\n",
         pcSelectionText_Focused, static_cast<TColor>(GetSysColor(COLOR_HIGHLIGHTTEXT))},
        {"no SELECTION, no MENUITEM", "", pcSelectionBG, static_cast<TColor>(ColorToRGB(clHighlight))},
        {"button colour above the signed range", "BTNCOLOR1ACTIVE=4294967295\r\n", pcBtnColor1Active,
         static_cast<TColor>(0xFFFFFFFF)},
        {"button colour default has alpha", "COLOR=0\r\n", pcBtnColor2Active, static_cast<TColor>(0xFF000000)},
        {"EDITTEXT_ALERT sets caution", "EDITTEXT_ALERT=255\r\n", pcEditText_Caution, 255},
        {"EDITTEXT_ALERT sets bypassed", "EDITTEXT_ALERT=255\r\n", pcEditText_Bypassed, 255},
        {"edit colours from EDIT", "[EDIT]\r\nCOLOR=4660\r\nFONTCOLOR=17\r\n", pcEditText_Inverted, 4660},
        {"grid from the edit colours", "[EDIT]\r\nCOLOR=0\r\nFONTCOLOR=0\r\n", pcGrid, 0},
        {"hint from HINT", "[HINT]\r\nCOLOR=321\r\n", pcHintBG, 321},
        {"hint without HINT", "", pcHintText, static_cast<TColor>(ColorToRGB(clInfoText))},
        {"tone text active follows", "COLORTONEBLUETEXT=99\r\n", pcBtnBlueTextActive, 99},
    };
    for (const Case& c : cases) {
        Skins s;
        // The text ends inside GLOBALINFO, so whatever a row appends without a header still
        // belongs to that section.
        std::string text = "[GLOBALINFO]\r\nVERSION=13\r\n";
        // Keys of GLOBALINFO come before the first other section.
        if (c.text.empty() || c.text[0] != '[')
            text += c.text;
        else
            text += c.text;
        s.Write(L"P", {{"Options.dat", text}});
        s.Load(L"P");
        // Two states make the focused text come from HOTFONTCOLOR, 400 in the first row. With one
        // state the focused background comes from COLOR, 100 in the second row. The value 16711935
        // is 0xFF00FF, the key colour, and counts as no text colour.
        EXPECT_EQ(s.m->Palette[c.entry], c.expected) << c.what;
    }
}

// Adds entries of different forms to the EDIT section of the described skin and checks how each
// was read: margins, frame count, rows, image type, and whether it became an image at all.
TEST(SkinLoad, ImageEntriesOfEveryKind)
{
    // The 125 % mode is needed for the last checks, which are about entries whose key ends in
    // *125.
    Skins s(sm125);
    TSkinFiles files = DescribedSkinFiles("Blocks");
    // 60 wide, 2 frames, mask type 1, no margins and no border width.
    SetOption(files, "EDIT", "DEFMARGINS", "^0000,0000,0060,0024,0000,0000,0000,0000,2,1,0,0!0!0!0");
    SetOption(files, "EDIT", "WIDTH3", "^0000,0000,0060,0024,0000,0000,0000,0000,2,1,0,3!0!0!0");
    SetOption(files, "EDIT", "COUNT0", "^0000,0000,0060,0024,0000,0000,0000,0000,0,0,0,0!0!0!0");
    SetOption(files, "EDIT", "NOROWS", "!CHECKBOX.BMP!0!-1!0");
    SetOption(files, "EDIT", "SHORT", "!CHECKBOX.BMP!2!0!0");
    SetOption(files, "EDIT", "PNGNAME", "GRIP.PNG");
    SetOption(files, "EDIT", "BMPNAME", "CheckBox.bmp");
    SetOption(files, "EDIT", "TEXTURE", "~0000,0000,0008,0008,01,0");
    SetOption(files, "EDIT", "OUTSIDE", "^0900,0900,0990,0990,0000,0000,0000,0000,1,0,0,0!0!0!0");
    SetOption(files, "EDIT", "HIGHTYPE", "^0000,0000,0010,0010,0001,0001,0001,0001,1,0,0,0!9!9!9");
    s.Write(L"Blocks", files);
    // The checks below dereference what they look up, so the test stops here if the load showed a
    // box.
    ASSERT_EQ(s.Load(L"Blocks"), L"");
    const TsSkinManager& m = *s.m;
    // Gives nullptr for a key that did not become an image, as PNGNAME shows. Entries whose
    // existence is itself in question are asserted before use.
    auto image = [&](const wchar_t* key) { return FindImage(m, L"EDIT", key); };

    ASSERT_NE(image(L"DEFMARGINS"), nullptr);
    // Missing margins become a third of one frame: 60 wide with 2 frames is 30 each, and 30 div 3
    // is 10.
    EXPECT_EQ(image(L"DEFMARGINS")->WL, 10);
    EXPECT_EQ(image(L"DEFMARGINS")->WR, 10);
    // The same rule for the height: mask type 1 means two rows, so 24 div 2 is 12 and a third of
    // that is 4.
    EXPECT_EQ(image(L"DEFMARGINS")->WT, 24 / 6);
    EXPECT_EQ(image(L"WIDTH3")->WB, 3) << "the border width fills the margins";
    EXPECT_EQ(image(L"COUNT0")->ImageCount, 1) << "count 0 works as 1";
    // With the count 0 taken as 1 the whole width is one frame, and 60 div 3 is 20. It also shows
    // that nothing is divided by the written zero.
    EXPECT_EQ(image(L"COUNT0")->WL, 20);
    ASSERT_NE(image(L"NOROWS"), nullptr);
    // The number of rows is the mask type plus one. For -1 that is zero, so the height and the top
    // margin must be set to 0 without dividing by the rows.
    EXPECT_EQ(image(L"NOROWS")->Height, 0) << "mask type -1 has no rows";
    EXPECT_EQ(image(L"NOROWS")->WT, 0);
    EXPECT_EQ(image(L"NOROWS")->CornerType, 0);
    // The external bitmap is 26 wide and has 2 frames: 13 each, and a third of that is 4 after
    // rounding down.
    EXPECT_EQ(image(L"SHORT")->WL, 26 / 6) << "a short external entry takes the division rule";
    EXPECT_EQ(image(L"PNGNAME"), nullptr) << "a file name ending in .PNG without ! is no image";
    ASSERT_NE(image(L"BMPNAME"), nullptr);
    EXPECT_EQ(image(L"BMPNAME")->ImgType, itisaTexture);
    // Comes from the column 01 of the entry that starts with ~, read as a number.
    EXPECT_EQ(image(L"TEXTURE")->DrawMode, 1);
    ASSERT_NE(image(L"OUTSIDE"), nullptr) << "a rectangle outside the master bitmap loads";
    // There are no pixels to scan at that place, so no corner type is found. The scan has to cope
    // with a rectangle beyond the bitmap's edge.
    EXPECT_EQ(image(L"OUTSIDE")->CornerType, 0);
    EXPECT_EQ(image(L"HIGHTYPE")->ImgType, itisaPngGlyph) << "a type above 4 gives 4";
    // The bitmap entries share one external file.
    EXPECT_EQ(image(L"NOROWS")->Bmp, image(L"SHORT")->Bmp);
    // Several entries name the check box file, in capitals and in mixed case, and still count as
    // one. The PNG name without ! adds no file of its own.
    EXPECT_EQ(m.ExtArray.size(), 2u) << "CHECKBOX.BMP and GRIP.PNG";
    // At 125 % the suffixed border entry replaces the plain one.
    EXPECT_EQ(FindImage(m, L"PANEL", L"BORDERSMASK")->R.Height(), 15);
    // The suffixed entry takes the plain key's place, so nothing is left under its own name. Code
    // that looks images up by key needs no knowledge of the scale.
    EXPECT_EQ(FindImage(m, L"PANEL", L"BORDERSMASK*125"), nullptr);
    EXPECT_NE(FindImage(m, L"TABTOP", L"GLYPHMASK*125"), nullptr) << "a glyph entry with a suffix is an image";
}

// Sends one colour through a JPEG file and checks the decoded texture, then checks a PNG of the
// described skin. Both end up as 32-bit pixels with alpha 255.
TEST(SkinLoad, ExternalImagesOfEachFormat)
{
    Skins s;
    TSkinFiles files = DescribedSkinFiles("Blocks");
    // A JPEG texture of one colour.
    TOwned<TBitmap> plain(MakeBitmap32(16, 16));
    // A TColor has blue in its high byte: blue 0x20, green 0x40, red 0xC0. The decoded pixel has
    // blue in its low byte, so the checks below look for 0x20 there and for 0xC0 in bits 16 to 23.
    plain->GetCanvas()->GetBrush()->SetColor(0x2040C0);
    plain->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->Assign(plain.get());
    // Has to be set before the image is saved. The best quality keeps the loss small, so that the
    // tolerance of 6 below is enough.
    jpeg->SetCompressionQuality(100);
    TOwned<TMemoryStream> jpegBytes(New<TMemoryStream>());
    jpeg->SaveToStream(jpegBytes.get());
    FileOf(files, "TEX.JPG") =
        std::string(static_cast<const char*>(jpegBytes->Memory()), static_cast<size_t>(jpegBytes->GetSize()));
    // The key spells the name in small letters and the file has capitals, so the look-up must not
    // depend on case.
    SetOption(files, "PANEL", "PATTERN2", "tex.jpg");
    s.Write(L"Blocks", files);
    ASSERT_EQ(s.Load(L"Blocks"), L"");
    const TsMaskData* texture = FindImage(*s.m, L"PANEL", L"PATTERN2");
    ASSERT_NE(texture, nullptr);
    const DWORD p = Pixel(texture->Bmp, 8, 8);
    EXPECT_EQ(p >> 24, 255u) << "alpha 255";
    // JPEG is lossy even for a single colour, because of the colour conversion and rounding, so
    // these channels are compared with a tolerance. The alpha is exact, as JPEG has none to lose.
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x20, 6);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0xC0, 6);
    const TsMaskData* grip = FindImage(*s.m, L"GLOBALINFO", L"GRIPIMAGE");
    // The PNG is exact, and the check below shows the rounding: 0x80 is 128, and 128 x 255 / 256
    // rounds down to 127, or 0x7F. Premultiplying a second time would give 126.
    ASSERT_NE(grip, nullptr);
    // #808000 at alpha 255, premultiplied once by the x alpha / 256 rule.
    EXPECT_EQ(Pixel(grip->Bmp, 1, 1), 0xFF7F7F00u) << "PNG";
}

// Asks GDI for the skin's face before and after the load, and then loads a skin without fonts to
// see that the list is emptied.
TEST(SkinLoad, TheSkinsFontServesTheProcess)
{
    Skins s;
    TSkinFiles files = DescribedSkinFiles("Blocks");
    FileOf(files, "SKIN.TTF") = RenamedFontFile();
    // Index 0 has a file and a name, while index 1 names a file that is not there. The load has to
    // go on past the missing one.
    SetOption(files, "GLOBALINFO", "FontCount", "2");
    SetOption(files, "GLOBALINFO", "FontFile0", "SKIN.TTF");
    SetOption(files, "GLOBALINFO", "FontName0", "Blockfn");
    SetOption(files, "GLOBALINFO", "FontFile1", "MISSING.TTF");
    s.Write(L"Blocks", files);
    // Each look-up with its own height: Wine keeps the match of a font
    // description it has seen.
    auto faceOf = [](const wchar_t* name, int height) {
        // GDI always selects some font and substitutes another when the face is unknown. Reading
        // the face name back therefore tells whether the font is installed.
        HDC dc = CreateCompatibleDC(nullptr);
        LOGFONTW lf{};
        // A negative height asks for the character height. The sign does not matter to the test,
        // only that each call uses a different number.
        lf.lfHeight = -height;
        lf.lfCharSet = DEFAULT_CHARSET;   // the font is a symbol font
        // The name must fit in the LF_FACESIZE characters of the field, including the closing
        // zero.
        wcscpy(lf.lfFaceName, name);
        TFontHandle font(CreateFontIndirectW(&lf));
        TSelectObject selected(dc, font.Get());
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        DeleteDC(dc);
        return std::wstring(face);
    };
    EXPECT_NE(faceOf(L"Blockfn", 19), L"Blockfn") << "not installed before the load";
    ASSERT_EQ(s.Load(L"Blocks"), L"");
    ASSERT_EQ(s.m->EmbeddedFonts()->Count(), 2) << "an item for each index, the missing file's empty";
    EXPECT_EQ(s.m->EmbeddedFonts()->Items(0)->GetFontName(), L"Blockfn");
    EXPECT_NE(s.m->EmbeddedFonts()->Items(0)->Handle, nullptr);
    EXPECT_EQ(faceOf(L"Blockfn", 20), L"Blockfn");

    // The next skin has fonts of its own only. (Wine keeps a memory font
    // after RemoveFontMemResourceEx, so the face itself answers on here.)
    s.Write(L"Plain", DescribedSkinFiles("Blocks"));
    // Loaded with the same manager, so the list still holds the two fonts of the skin before it
    // and has to be replaced, not extended.
    ASSERT_EQ(s.Load(L"Plain"), L"");
    EXPECT_EQ(s.m->EmbeddedFonts()->Count(), 0);
}

// Loads one damaged skin after another over a good one. After each failure the name, table sizes,
// indexes, palette and master bitmap must be those of the good skin, with no GDI object or file
// handle left behind.
TEST(SkinLoad, AFailedLoadLeavesThePreviousSkinWhole)
{
    struct Case {
        const char* what;
        // Changes a fresh copy of the described files, so each row differs from a skin that loads
        // by its own damage alone.
        std::function<void(TSkinFiles&)> damage;
        const wchar_t* message;   // part of the error box's text
    } cases[] = {
        {"a short entry value", [](TSkinFiles& f) { SetOption(f, "PANEL", "BORDERSMASK", "^0000,0000,0012"); }, L"too short"},
        {"a bad number in a fixed column", [](TSkinFiles& f) { SetOption(f, "PANEL", "BORDERSMASK", "^00X0,0000,0036,0012,0003,0003,0003,0003,3,0,0,0!0!0!0"); }, L"00X0"},
        {"a bad count of an external entry", [](TSkinFiles& f) { SetOption(f, "PANEL", "EXTRA", "!CHECKBOX.BMP!x!0!0"); }, L"'X'"},
        {"a negative count", [](TSkinFiles& f) { SetOption(f, "PANEL", "EXTRA", "!CHECKBOX.BMP!-1!0!0"); }, L"count"},
        {"a mask type below -1", [](TSkinFiles& f) { SetOption(f, "PANEL", "EXTRA", "!CHECKBOX.BMP!1!-2!0"); }, L"count"},
        {"a bad button colour", [](TSkinFiles& f) { SetOption(f, "GLOBALINFO", "BTNCOLOR1NORMAL", "blue"); }, L"blue"},
        {"a corrupt PNG", [](TSkinFiles& f) { FileOf(f, "Grip.png") = std::string("\x89PNG\r\n\x1a\n", 8) + "broken"; }, L""},
        {"a corrupt BMP", [](TSkinFiles& f) { FileOf(f, "CheckBox.bmp") = "BM broken bitmap"; }, L""},
        {"a corrupt JPEG", [](TSkinFiles& f) {
             // The space after \xE0 matters: a hex escape takes all the hex digits that follow it,
             // and the b of "broken" is one.
             FileOf(f, "TEX.JPG") = "\xFF\xD8\xFF\xE0 broken";
             SetOption(f, "PANEL", "PATTERN2", "TEX.JPG");
         }, L""},
    };
    Skins s;
    s.Write(L"Blocks", DescribedSkinFiles("Blocks"));
    ASSERT_EQ(s.Load(L"Blocks"), L"");
    TsSkinManager& m = *s.m;
    // Remembered from the good skin before the first failure. Together with the sampled pixel they
    // tell kept tables from ones that were cleared, refilled or swapped.
    const std::size_t sections = m.gd.size(), images = m.ma.size();
    const Integer panel = m.ConstData.Sections[ssPanel];
    const DWORD masterPixel = Pixel(m.MasterBitmap, 5, 5);
    const TColor border = m.Palette[pcBorder];
    // Taken at the end of the first round, when every kind of failure has happened once. Objects
    // created just once, on first use, are then already counted and do not look like a leak in the
    // second round.
    DWORD gdiBefore = 0;
    // Round 0 only warms up and takes the count. Round 1 repeats the same failures and does the
    // checking.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            TSkinFiles files = DescribedSkinFiles("Blocks");
            c.damage(files);
            // The position in the table makes the name, Bad0, Bad1 and so on, so both rounds use
            // the same folder for a row. The files are deleted in the second round only.
            const std::wstring name = L"Bad" + std::to_wstring(&c - cases);
            s.Write(name, files);
            const std::wstring box = s.Load(name);
            if (round == 1) {
                EXPECT_NE(box, L"") << c.what << ": an error box";
                EXPECT_NE(box.find(c.message), std::wstring::npos) << c.what << ": " << box;
                EXPECT_EQ(m.GetSkinName(), L"Blocks") << c.what;
                EXPECT_TRUE(m.CommonSkinData.Active) << c.what;
                EXPECT_FALSE(SkinChanging) << c.what;
                EXPECT_EQ(m.gd.size(), sections) << c.what;
                EXPECT_EQ(m.ma.size(), images) << c.what;
                EXPECT_EQ(m.ConstData.Sections[ssPanel], panel) << c.what;
                // Asserted, as the next line reads a pixel through the pointer.
                ASSERT_NE(m.MasterBitmap, nullptr) << c.what;
                EXPECT_EQ(Pixel(m.MasterBitmap, 5, 5), masterPixel) << c.what;
                EXPECT_EQ(m.Palette[pcBorder], border) << c.what;
                // An exact comparison: one bitmap or font lost in a single failed load changes the
                // count for that row and for the ones after it.
                EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore) << c.what << ": GDI objects left";
                // A file left open could not be deleted.
                for (const auto& [file, bytes] : files)
                    EXPECT_TRUE(DeleteFileW((s.dir.File(name) + L"\\" + std::wstring(file.begin(), file.end())).c_str()))
                        << c.what << ": " << file.c_str() << " is still open";
            } else if (&c == &cases[std::size(cases) - 1])
                gdiBefore = testing_support::GdiObjectCount();
        }
    // The full comparison comes once, after all the failures. It also finds slow damage that the
    // sampled values of each row would miss.
    ExpectTablesOfDescription(m, "Blocks");
}

// A PNG that is small on disk but 16384 x 16384 pixels (1 GB as a 32-bit
// bitmap) once decoded: one-bit grey rows of zeros.
std::string HugePng()
{
    // A multiple of 8, so a row of one-bit pixels fills whole bytes.
    constexpr uint32_t side = 16384;
    std::string header;
    pngwriter::PutBE32(header, side);
    pngwriter::PutBE32(header, side);
    // The length has to be given, because the bytes contain zeros and a plain literal would end at
    // the first one. The five bytes are depth, colour type, compression, filter and interlace.
    header += std::string("\x01\x00\x00\x00\x00", 5);   // depth 1, grey, no interlace
    // Each row has a leading filter byte, 0 for none, and 16384 / 8 = 2048 bytes of pixels: 2049 x
    // 16384 bytes, about 32 MB, which deflate to very little because they are all zero.
    const std::string rows(static_cast<std::size_t>(side) * (1 + side / 8), '\0');
    return pngwriter::FileOf({{"IHDR", header}, {"IDAT", pngwriter::Deflate(rows, 9)}, {"IEND", ""}});
}

// The project's photograph with its frame stating Side x Side, and a stray
// 0x00 before the frame marker when Stray (libjpeg passes over such bytes).
std::string BigPhoto(int Side, bool Stray)
{
    std::string photo = testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\photo.jpg");
    // The marker of a baseline frame. A file without it is returned unchanged.
    const std::size_t frame = photo.find("\xFF\xC0");
    if (frame == std::string::npos)
        return photo;
    // After the marker come two bytes of length and one of precision, so the height starts at
    // offset 5 and the width at offset 7.
    for (std::size_t at : {frame + 5, frame + 7}) {
        // Both numbers are stored with the high byte first: 8192 is 0x2000, written as 0x20 and
        // then 0x00.
        photo[at] = static_cast<char>(Side >> 8);
        photo[at + 1] = static_cast<char>(Side & 0xFF);
    }
    // Inserted last, since the extra byte moves the frame and would make the two offsets above
    // wrong.
    if (Stray)
        photo.insert(frame, 1, '\0');
    return photo;
}

// The packed skin with the zlib data of one entry damaged.
std::string PackedWithDamagedEntry(const std::string& Entry)
{
    std::string packed = skinwriter::PackedSkin(DescribedSkinFiles("Blocks"));
    // The entry has to be in the package: the result of the search is used as it is, and the
    // offsets below are counted from it.
    const std::size_t name = packed.find(Entry);
    // Four bytes lie between the entry's name and its data.
    const std::size_t data = name + Entry.size() + 4;
    // The first two bytes, the zlib header, stay intact, so the data still looks like a zlib
    // stream and fails only when it is unpacked. XOR with a value other than zero changes each of
    // the ten bytes for certain.
    for (std::size_t i = data + 2; i < data + 12; ++i)
        packed[i] = static_cast<char>(packed[i] ^ 0x5A);
    return packed;
}

// Every failed load says in one box what failed (the file, the entry or the
// key) and leaves one of two states: the previous skin loaded, active and
// named, or, on a first load, no skin and the manager inactive.
TEST(SkinLoad, AFailedLoadNamesWhatFailedAndLeavesTheSkinOrNone)
{
    // Rows differ in how the skin "Bad" comes to disk, as one packed file or as a folder, so each
    // has its own function to write it.
    struct Case {
        const char* what;
        std::function<void(testing_support::TempDir&)> write;   // writes the skin "Bad"
        // Each part has to occur in the box, in no particular order. Together they name the cause
        // and the place, such as the file and the key that refers to it.
        std::vector<const wchar_t*> said;                        // parts of the box's text
    } cases[] = {
        {"a damaged packed entry",
         [](testing_support::TempDir& d) { testing_support::WriteBytes(d.File(L"Bad.asz"), PackedWithDamagedEntry("Grip.png")); },
         {L"Entry \"Grip.png\"", L"Bad.asz"}},
        {"a packed file of another kind",
         [](testing_support::TempDir& d) { testing_support::WriteBytes(d.File(L"Bad.asz"), "not a skin"); },
         {NotPackedSkinText, L"Bad.asz"}},
        {"a folder skin with a damaged image",
         [](testing_support::TempDir& d) {
             TSkinFiles files = DescribedSkinFiles("Blocks");
             // The file is written as Grip.png, but the box is expected to give the name in
             // capitals.
             FileOf(files, "Grip.png") = std::string("\x89PNG\r\n\x1a\n", 8) + "broken";
             WriteSkinFolder(d.File(L"Bad"), files);
         },
         {L"Bad\\GRIP.PNG\"", L"Section [GLOBALINFO], key \"GRIPIMAGE\""}},
        {"a key that is not a number",
         [](testing_support::TempDir& d) {
             TSkinFiles files = DescribedSkinFiles("Blocks");
             SetOption(files, "GLOBALINFO", "BTNCOLOR1NORMAL", "orange");
             WriteSkinFolder(d.File(L"Bad"), files);
         },
         {L"orange", L"Section [GLOBALINFO], key \"BTNCOLOR1NORMAL\""}},
        {"a huge image",
         [](testing_support::TempDir& d) {
             TSkinFiles files = DescribedSkinFiles("Blocks");
             // The file itself is valid, so nothing but the stated size can be the reason for the
             // failure. The box has to give that size.
             FileOf(files, "Grip.png") = HugePng();
             WriteSkinFolder(d.File(L"Bad"), files);
         },
         {L"16384 x 16384", L"Bad\\GRIP.PNG\"", L"key \"GRIPIMAGE\""}},
        {"a huge JPEG texture",
         [](testing_support::TempDir& d) {
             TSkinFiles files = DescribedSkinFiles("Blocks");
             // At 32 bits a pixel, 8192 x 8192 would take 256 MB. Only the frame's numbers are
             // changed, so the size must be noticed from the header.
             FileOf(files, "TEX.JPG") = BigPhoto(8192, false);
             SetOption(files, "PANEL", "PATTERN2", "TEX.JPG");
             WriteSkinFolder(d.File(L"Bad"), files);
         },
         {L"8192 x 8192", L"Bad\\TEX.JPG\"", L"key \"PATTERN2\""}},
        {"a huge JPEG texture with a stray byte before its frame",
         [](testing_support::TempDir& d) {
             TSkinFiles files = DescribedSkinFiles("Blocks");
             // The size has to be found here too, although the frame marker does not directly
             // follow the segment before it.
             FileOf(files, "TEX.JPG") = BigPhoto(8192, true);
             SetOption(files, "PANEL", "PATTERN2", "TEX.JPG");
             WriteSkinFolder(d.File(L"Bad"), files);
         },
         {L"8192 x 8192", L"Bad\\TEX.JPG\"", L"key \"PATTERN2\""}},
    };
    for (const Case& c : cases)
        for (const bool first : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (first ? ", first load" : ", after Blocks"));
            // Made anew in each pass, so that in a first load the manager really has had no skin.
            // Blocks is then on disk but never loaded.
            Skins s;
            s.Write(L"Blocks", DescribedSkinFiles("Blocks"));
            c.write(s.dir);
            if (!first)
                ASSERT_EQ(s.Load(L"Blocks"), L"");
            const std::wstring box = s.Load(L"Bad");
            // The texts of several boxes are joined with this character, so its absence shows that
            // there was one box at most.
            EXPECT_EQ(box.find(L'|'), std::wstring::npos) << "one box: " << box;
            for (const wchar_t* part : c.said)
                EXPECT_NE(box.find(part), std::wstring::npos) << part << " in: " << box;
            EXPECT_NE(box.find(L"\"Bad\" was not loaded"), std::wstring::npos) << box;
            EXPECT_FALSE(SkinChanging);
            if (first) {
                EXPECT_FALSE(s.m->GetActive());
                EXPECT_FALSE(s.m->CommonSkinData.Active);
                // A first load that fails keeps no name. A name with no skin behind it is kept, as
                // the test of the successful loads shows.
                EXPECT_EQ(s.m->GetSkinName(), L"");
                EXPECT_TRUE(s.m->gd.empty());
            } else {
                EXPECT_TRUE(s.m->GetActive());
                EXPECT_TRUE(s.m->CommonSkinData.Active);
                EXPECT_EQ(s.m->GetSkinName(), L"Blocks");
                // Some rows try a packed file. The flag must not stay set from that attempt when
                // the folder skin is kept.
                EXPECT_FALSE(s.m->SkinIsPacked);
                ExpectTablesOfDescription(*s.m, "Blocks");
            }
        }
}

// Collects the cases that are not errors: an entry dropped without a word, a version notice after
// a complete load, and names that simply switch skinning off.
TEST(SkinLoad, LoadsThatSucceedWithAnEntryDroppedOrANotice)
{
    Skins s;
    // A missing image drops its entry; no master bitmap gives border images
    // without a corner scan.
    TSkinFiles files = DescribedSkinFiles("Blocks");
    RemoveFile(files, "Grip.png");
    RemoveOption(files, "GLOBALINFO", "MASTERBITMAP");
    // An absurd number that must not be used as the size of the list. The check below allows 40
    // items at most.
    SetOption(files, "GLOBALINFO", "FontCount", "2147483647");
    s.Write(L"Dropped", files);
    EXPECT_EQ(s.Load(L"Dropped"), L"");
    EXPECT_EQ(FindImage(*s.m, L"GLOBALINFO", L"GRIPIMAGE"), nullptr);
    // Shows that only the entry of the missing file is gone, while its neighbours in the same
    // section are still loaded.
    EXPECT_NE(FindImage(*s.m, L"GLOBALINFO", L"BOXCHECKED"), nullptr);
    EXPECT_EQ(s.m->MasterBitmap, nullptr);
    EXPECT_EQ(FindImage(*s.m, L"BUTTON", L"BORDERSMASK")->CornerType, 0);
    EXPECT_LE(s.m->EmbeddedFonts()->Count(), 40);

    // Versions: below 8.45 says nothing at run time; above 13.99 warns.
    for (const char* version : {"8.0", "14.5"}) {
        TSkinFiles v = DescribedSkinFiles("Blocks");
        SetOption(v, "GLOBALINFO", "VERSION", version);
        // Widens the version text character by character, which is enough for digits and a point.
        // It gives the names V8.0 and V14.5.
        const std::wstring name = L"V" + std::wstring(version, version + strlen(version));
        s.Write(name, v);
        const std::wstring box = s.Load(name);
        // The notice does not stop the load: the new name is in force for both versions.
        EXPECT_EQ(s.m->GetSkinName(), name) << version;
        EXPECT_EQ(box, std::string(version) == "8.0" ? L"" : String(SkinNewerVersionText)) << version;
    }
    EXPECT_EQ(s.m->GetSkinningRules(), (TacSkinningRules{srStdForms, srStdDialogs, srThirdParty}))
        << "the rules are back after the warning";

    // A name with no skin behind it, or a folder without its option file,
    // switches skinning off with no box; each is a name the manager keeps.
    TSkinFiles noOptions = DescribedSkinFiles("Blocks");
    // The images stay in the folder. Without the option file they do not make a skin.
    RemoveFile(noOptions, "Options.dat");
    s.Write(L"NoOptions", noOptions);
    for (const wchar_t* name : {L"Nothing", L"NoOptions"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        // Each name starts from a loaded, active skin. The round before has switched skinning off,
        // so it is switched on again explicitly after the name is set.
        ASSERT_EQ(AnsweringBoxes([&] {
                      s.m->SetSkinName(L"Dropped");
                      s.m->SetActive(true);
                  }),
                  L"");
        ASSERT_TRUE(s.m->CommonSkinData.Active);
        EXPECT_EQ(s.Load(name), L"");
        EXPECT_FALSE(s.m->GetActive());
        EXPECT_FALSE(s.m->CommonSkinData.Active);
        // Unlike a failed load, which goes back to the previous name, this keeps the requested one
        // although the tables are empty.
        EXPECT_EQ(s.m->GetSkinName(), name);
        EXPECT_TRUE(s.m->gd.empty());
        EXPECT_FALSE(SkinChanging);
    }
}

// Loads a skin together with common sections, which supply what it lacks but do not override its
// own sections. It also runs the state keys through the reader of the common text.
TEST(SkinLoad, CommonSectionsAddWhatTheSkinLacks)
{
    Skins s;
    TSkinFiles files = DescribedSkinFiles("Blocks");
    // The folder has to exist before the extra image is written into it.
    s.Write(L"Blocks", files);
    // An extra image file beside the skin, named by the common text.
    testing_support::WriteBytes(s.dir.File(L"Blocks\\EXTRA.BMP"), FileOf(files, "CheckBox.bmp"));
    TOwned<TStringList> common(New<TStringList>());
    common->SetText(L"[GLOBALINFO]\r\nEXTRAIMAGE=EXTRA.BMP\r\n"
                    L"[PANEL]\r\nCOLOR=1\r\n"
                    L"[MYPANEL]\r\nPARENTCLASS=panel\r\nHOTCOLOR=0x10\r\nSTATES=2\r\nGIVEOWNFONT=true\r\n"
                    L"[LONE]\r\nCOLOR=-4\r\n"
                    L"[OUTLINED]\r\nSTATES=3\r\nUSESTATE2=1\r\nTCLEFT=1\r\nTCTOP=2\r\nTCRIGHT=3\r\nTCBOTTOM=4\r\n"
                    L"HOTTCLEFT=5\r\nHOTTCTOP=6\r\nHOTTCRIGHT=7\r\nHOTTCBOTTOM=8\r\nTCLEFT2=9\r\nTCTOP2=10\r\n"
                    L"TCRIGHT2=11\r\nTCBOTTOM2=12\r\nGCOL=0x20\r\nHGCOL=33\r\nGCOL2=34\r\nGSIZE=4\r\nHGSIZE=5\r\n"
                    L"GSIZE2=6\r\nGRADIENTPERCENT=70\r\nGRADIENTDATA=0;0;100;0;0;16777215;0;0;0;0\r\n"
                    L"HOTGRADIENTPERCENT=60\r\nHOTGRADIENTDATA=ab\r\n");
    s.m->BeginLoading();
    // Set before the load below, which is the one that has to merge them into the skin.
    s.m->SetCommonSections(common.get());
    s.m->EndLoading();
    s.Load(L"Blocks");
    const TsSkinManager& m = *s.m;
    const Integer panel = s.m->GetSkinIndex(L"PANEL");
    // The common text gives PANEL the colour 1, which must not get through.
    EXPECT_EQ(m.gd[panel].Props[0].Color, 0x30A030) << "the skin's own section stays";
    const Integer mine = s.m->GetSkinIndex(L"MYPANEL");
    ASSERT_GE(mine, 0);
    // The text writes "panel" in small letters. The stored name is in capitals, so it matches the
    // section it refers to.
    EXPECT_EQ(m.gd[mine].ParentClass, L"PANEL");
    EXPECT_EQ(m.gd[mine].Props[0].Color, 0x30A030) << "the parent's colour";
    EXPECT_EQ(m.gd[mine].Props[1].Color, 16) << "hexadecimal";
    // Here "true" in small letters is accepted, while RESERVEDBOOLEAN=true in a skin's option file
    // reads as false.
    EXPECT_TRUE(m.gd[mine].GiveOwnFont);
    const Integer lone = s.m->GetSkinIndex(L"LONE");
    ASSERT_GE(lone, 0);
    EXPECT_EQ(m.gd[lone].Props[0].Color, 0xFFFFFF) << "a negative value keeps the default";
    // Every state key of the section table, in each of the three states.
    const Integer outlined = s.m->GetSkinIndex(L"OUTLINED");
    ASSERT_GE(outlined, 0);
    const TsGenState* o = m.gd[outlined].Props;
    // The numbers in the text are chosen so that a formula gives them: the outline sides run from
    // 1 to 4 in state 0, 5 to 8 in state 1 and 9 to 12 in state 2. A key read into the wrong state
    // or side breaks the sequence.
    for (int state = 0; state < 3; ++state) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        const TsFontColor& f = o[state].FontColor;
        EXPECT_EQ(f.Left, 4 * state + 1);
        EXPECT_EQ(f.Top, 4 * state + 2);
        EXPECT_EQ(f.Right, 4 * state + 3);
        EXPECT_EQ(f.Bottom, 4 * state + 4);
        // Written as 0x20, 33 and 34, so decimal and hexadecimal forms give the run 32, 33, 34.
        EXPECT_EQ(o[state].GlowColor, 32 + state);
        EXPECT_EQ(o[state].GlowSize, 4 + state);
    }
    EXPECT_EQ(o[0].GradientPercent, 70);
    EXPECT_FALSE(o[0].GradientArray.empty()) << "the gradient text is parsed";
    // "ab" has two characters, so HOTGRADIENTPERCENT=60 is dropped together with the text.
    EXPECT_EQ(o[1].GradientPercent, 0) << "a gradient text shorter than 4 characters";
    EXPECT_TRUE(o[1].GradientArray.empty());
    EXPECT_EQ(m.gd[mine].Props[0].GradientArray.size(), m.gd[panel].Props[0].GradientArray.size())
        << "no gradient key keeps the parent's";
    // GLOBALINFO is in the skin as well, yet the image entry of the common text is added to it and
    // its file is found in the skin's folder.
    const TsMaskData* extra = FindImage(m, L"GLOBALINFO", L"EXTRAIMAGE");
    ASSERT_NE(extra, nullptr);
    // The extra file is a copy of the check box bitmap, which is 26 wide.
    EXPECT_EQ(extra->R.Width(), 26);
}
