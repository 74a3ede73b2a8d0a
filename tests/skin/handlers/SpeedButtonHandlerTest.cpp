// Speed buttons painted by their handler with the "Buttons" test skin: the
// glyph-and-caption layout as a table, the shifts of a pressed button, hover
// on enter and leave, the disabled blend, the button's own painting back
// after the skin is removed, and a button freed before its handler.
#include "ButtonHandlerScene.h"
#include "RealInput.h"
#include "Buttons.h"
#include "acSpeedButtonHandler.h"
#include "sSkinManager.h"

using namespace button_scene;

namespace {

// The expected places below are worked out from this size: a lone 16 by 16 glyph centred on the
// button starts at (100 - 16) / 2 = 42 across and (60 - 16) / 2 = 22 down.
constexpr int W = 100, H = 60;
const COLORREF GlyphColour = RGB(0x10, 0xE0, 0xE0);

// Handler keeps plain pointers to Data, to the button and to the scene's manager, so the scene is
// declared first and outlives them all. The button is created with the form as its owner.
struct TSpeedScene {
    TButtonsScene scene;
    TSpeedButton* Button = nullptr;
    TOwned<TsCommonData> Data;
    std::unique_ptr<TacSpeedButtonHandler> Handler;

    // GlyphWidth is the width of the whole bitmap, so an image for two states needs 32, and 0
    // leaves the button without a glyph.
    explicit TSpeedScene(const wchar_t* Caption = L"Go", int GlyphWidth = 16, int NumGlyphs = 1)
    {
        Button = New<TSpeedButton>(scene.form.get());
        Button->SetParent(scene.host);
        Button->SetBounds(20, 20, W, H);
        Button->SetCaption(Caption);
        if (GlyphWidth > 0) {
            TOwned<TBitmap> glyph = SolidBitmap(GlyphWidth, 16, GlyphColour);
            Button->SetGlyph(glyph.get());
            Button->SetNumGlyphs(NumGlyphs);
        }
        // What the graphic item gives the handler: the button's skin state.
        Data.reset(New<TsCommonData>(Button, true));
        Data->FSkinManager = scene.manager.get();
        Data->SetSkinSection(L"SPEEDBUTTON");
        Data->Loaded(false);
        Handler = std::make_unique<TacSpeedButtonHandler>(Button, true, L"SPEEDBUTTON", scene.manager.get(),
                                                          Data.get());
    }
    ~TSpeedScene()
    {
        // The handler was given Data as a plain pointer, so it has to go before Data does.
        Handler.reset();
        Data.reset();
    }
    // WM_PAINT carries a memory DC in its WPARAM, so the button draws into a bitmap of its own
    // size and pixel (0, 0) is the button's corner. The tests paint before they read the handler's
    // rectangles, so that these belong to the current state.
    TOwned<TBitmap> Painted()
    {
        TOwned<TBitmap> bmp(MakeBitmap32(W, H));
        Button->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
        return bmp;
    }
};

// Border frames of "SPEEDBUTTON": #402000 with 16 f added to blue.
COLORREF Frame(int F) { return RGB(0x40, 0x20, 16 * F); }

// A Margin of -1 asks for glyph and caption to be centred as one group; zero or more is the
// glyph's distance from the edge that Layout names.
struct TLayoutCase {
    const char* Name;
    TButtonLayout Layout;
    int Margin;
    int Spacing;
    const wchar_t* Caption;
    int NumGlyphs;
};

// For RightAtMargin the glyph spans 81 to 97, 3 short of the right edge, and the caption ends at
// 81 - 2 = 79. For BottomAtMargin the glyph spans 40 to 56 and the caption ends at 37.
const TLayoutCase LayoutCases[] = {
    {"LeftCentredGroup", blGlyphLeft, -1, 4, L"Go", 1},
    {"LeftAtMargin", blGlyphLeft, 5, 4, L"Go", 1},
    {"RightCentredGroup", blGlyphRight, -1, 6, L"Go", 1},
    {"RightAtMargin", blGlyphRight, 3, 2, L"Go", 1},
    {"TopCentredGroup", blGlyphTop, -1, 4, L"Go", 1},
    {"BottomAtMargin", blGlyphBottom, 4, 3, L"Go", 1},
    {"NoCaptionIgnoresSpacing", blGlyphLeft, -1, 10, L"", 1},
    {"TwoStateImages", blGlyphLeft, -1, 4, L"Go", 2},
};

class SpeedButtonLayout : public testing::TestWithParam<TLayoutCase> {};

} // namespace

TEST_P(SpeedButtonLayout, GlyphAndCaptionPlaces)
{
    const TLayoutCase& c = GetParam();
    // The bitmap grows with the number of states, while the glyph rectangle is still expected to
    // be 16 wide: one state's part of it.
    TSpeedScene s(c.Caption, 16 * c.NumGlyphs, c.NumGlyphs);
    s.Button->SetLayout(c.Layout);
    s.Button->SetMargin(c.Margin);
    s.Button->SetSpacing(c.Spacing);
    TOwned<TBitmap> bmp = s.Painted();
    const TRect g = s.Handler->ImgRect();
    const TRect t = s.Handler->CaptionRect();
    const TSize ts = s.Handler->TextRectSize();
    EXPECT_EQ(g.Width(), 16);
    EXPECT_EQ(g.Height(), 16);
    EXPECT_EQ(PixelAt(bmp.get(), g.left + 8, g.top + 8), GlyphColour);
    const bool captioned = *c.Caption != 0;
    // Spacing counts only between a glyph and a caption, so an empty caption takes it out of the
    // group's width.
    const int gap = captioned ? c.Spacing : 0;
    switch (c.Layout) {
    case blGlyphLeft:
        // The space left beside the group is halved: with a caption 20 wide and a gap of 4, the
        // glyph would start at (100 - 16 - 4 - 20) / 2 = 30.
        EXPECT_EQ(g.left, c.Margin >= 0 ? c.Margin : (W - 16 - gap - ts.cx) / 2);
        EXPECT_EQ(g.top, (H - 16) / 2);
        if (captioned)
            EXPECT_EQ(t.left, g.right + c.Spacing);
        break;
    case blGlyphRight:
        // The same sum as for the left layout, measured from the right edge, with the caption on
        // the glyph's other side.
        EXPECT_EQ(W - g.right, c.Margin >= 0 ? c.Margin : (W - 16 - gap - ts.cx) / 2);
        EXPECT_EQ(t.right, g.left - c.Spacing);
        break;
    case blGlyphTop:
        // The table's only top row is centred, so no margin is considered here; a row with a
        // margin would need its own branch.
        EXPECT_EQ(g.top, (H - 16 - gap - ts.cy) / 2);
        EXPECT_EQ(t.top, g.bottom + c.Spacing);
        break;
    case blGlyphBottom:
        EXPECT_EQ(H - g.bottom, c.Margin);
        EXPECT_EQ(t.bottom, g.top - c.Spacing);
        break;
    }
    // The uncaptioned row passes the centred check above as well, and both can hold only when the
    // measured text width is 0.
    if (!captioned)
        EXPECT_EQ(g.left, (W - 16) / 2);
}

// The row's Name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(SpeedButtons, SpeedButtonLayout, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.Name); });

TEST(SpeedButtonHandler, PressedButtonShiftsGlyphAndCaption)
{
    // The glyph moves by (1, 1). The caption moves one pixel further across beside a glyph on the
    // left or right, and one further down above a glyph at the bottom; under a top glyph, or
    // alone, it moves by (1, 1) too.
    struct TCase {
        TButtonLayout Layout;
        bool Glyph;
        int CaptionDX, CaptionDY;
    };
    for (const TCase& c : {TCase{blGlyphLeft, true, 2, 1}, TCase{blGlyphRight, true, 2, 1},
                           TCase{blGlyphBottom, true, 1, 2}, TCase{blGlyphTop, true, 1, 1},
                           TCase{blGlyphLeft, false, 1, 1}}) {
        TSpeedScene s(L"Go", c.Glyph ? 16 : 0);
        s.Button->SetLayout(c.Layout);
        // The group index lets SetDown keep the button down without a mouse press; the state is
        // asserted before any shift is compared.
        s.Button->SetGroupIndex(1);
        // This paint lays out the raised button, whose rectangles are the base for the shifts.
        s.Painted();
        const TRect g0 = s.Handler->ImgRect(), t0 = s.Handler->CaptionRect();
        s.Button->SetDown(true);
        ASSERT_EQ(s.Button->State(), bsExclusive);
        TOwned<TBitmap> bmp = s.Painted();
        const TRect g1 = s.Handler->ImgRect(), t1 = s.Handler->CaptionRect();
        if (c.Glyph) {
            EXPECT_EQ(g1.left, g0.left + 1) << c.Layout;
            EXPECT_EQ(g1.top, g0.top + 1) << c.Layout;
        }
        EXPECT_EQ(t1.left - t0.left, c.CaptionDX) << c.Layout << c.Glyph;
        EXPECT_EQ(t1.top - t0.top, c.CaptionDY) << c.Layout << c.Glyph;
        EXPECT_EQ(PixelAt(bmp.get(), 1, H / 2), Frame(2));
    }
}

TEST(SpeedButtonHandler, MouseEnterAndLeaveTurnTheFrameHotAndBack)
{
    // The messages are sent straight to the button, so the real pointer plays no part. The sampled
    // pixel lies on the left border, halfway down, where blue goes from 0 to 16 and back.
    TSpeedScene s;
    EXPECT_EQ(PixelAt(s.Painted().get(), 1, H / 2), Frame(0));
    s.Button->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(s.Data->FMouseAbove);
    EXPECT_EQ(PixelAt(s.Painted().get(), 1, H / 2), Frame(1));
    s.Button->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(PixelAt(s.Painted().get(), 1, H / 2), Frame(0));
}

TEST(SpeedButtonHandler, DisabledButtonIsBlendedOverItsParent)
{
    // With neither caption nor glyph, the centre pixel shows the skin's body alone.
    TSpeedScene s(L"", 0);
    const COLORREF body = Rgb(0xD0A000);
    EXPECT_EQ(PixelAt(s.Painted().get(), W / 2, H / 2), body);
    s.Button->SetEnabled(false);
    const COLORREF blended = PixelAt(s.Painted().get(), W / 2, H / 2);
    EXPECT_NE(blended, body);
    // A blend must lie strictly between its two sources, so red has to fall below the body's 0xD0
    // and stay above the form's.
    EXPECT_LT(GetRValue(blended), GetRValue(body));
    EXPECT_GT(GetRValue(blended), GetRValue(FormColour()));
}

TEST(SpeedButtonHandler, SkinRemovalGivesTheButtonItsOwnPaintingBack)
{
    TSpeedScene s(L"", 0);
    EXPECT_EQ(PixelAt(s.Painted().get(), W / 2, H / 2), Rgb(0xD0A000));
    // The command number travels in the high word of WPARAM and the manager being removed in
    // LPARAM.
    s.Button->Perform(SkinCommandMessage, MAKEWPARAM(0, SKC_SKIN_REMOVED),
                      reinterpret_cast<LPARAM>(s.scene.manager.get()));
    // The handler only marks itself destroyed; the object lives on until the scene frees it, so it
    // can still be read here.
    EXPECT_TRUE(s.Handler->Destroyed);
    EXPECT_NE(PixelAt(s.Painted().get(), W / 2, H / 2), Rgb(0xD0A000));
    // Messages no longer reach the handler.
    EXPECT_EQ(s.Button->Perform(SkinCommandMessage, MAKEWPARAM(0, SKC_QUERY_HANDLED), 0), 0);
}

TEST(SpeedButtonHandler, ButtonFreedBeforeItsHandlerIsNotTouchedAgain)
{
    TSpeedScene s;
    // An answer of 1 shows that the handler is hooked before the button goes.
    EXPECT_EQ(s.Button->Perform(SkinCommandMessage, MAKEWPARAM(0, SKC_QUERY_HANDLED), 0), 1);
    s.Data.reset();   // the graphic item's state goes with the control
    // The handler's pointer to the freed state is cleared first, because freeing the button can
    // still send messages through the handler.
    s.Handler->SkinData = nullptr;
    s.Button->Free();
    EXPECT_EQ(s.Handler->Ctrl, nullptr);
    EXPECT_TRUE(s.Handler->Destroyed);
    // Freeing the handler now reads and writes nothing of the button.
    s.Handler.reset();
}

TEST(SpeedButtonHandler, CaptionFlagsFollowTheApplicationsBiDiMode)
{
    // DT_LEFT is zero, so a left-aligned input carries no alignment bit, and swapping DT_RIGHT to
    // the left leaves DT_RTLREADING alone.
    struct TCase {
        TBiDiMode Mode;
        UINT In, Out;
    } cases[] = {
        {bdLeftToRight, DT_CENTER | DT_WORDBREAK, DT_CENTER | DT_WORDBREAK},
        {bdLeftToRight, DT_RIGHT, DT_RIGHT},
        // Right-to-left: reading order, and left and right swapped (not centre).
        {bdRightToLeft, DT_CENTER | DT_WORDBREAK, DT_CENTER | DT_WORDBREAK | DT_RTLREADING},
        {bdRightToLeft, DT_LEFT, DT_RIGHT | DT_RTLREADING},
        {bdRightToLeft, DT_RIGHT, DT_LEFT | DT_RTLREADING},
        {bdRightToLeftNoAlign, DT_LEFT, DT_LEFT | DT_RTLREADING},
        {bdRightToLeftReadingOnly, DT_RIGHT, DT_RIGHT | DT_RTLREADING},
    };
    // The mode belongs to the whole application, so it is put back for later tests; the loop uses
    // EXPECT, which lets a failing row still reach that line.
    const TBiDiMode saved = Application->GetBiDiMode();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Mode << " " << c.In);
        Application->SetBiDiMode(c.Mode);
        EXPECT_EQ(handler_util::DrawTextBiDiModeFlags(c.In), c.Out);
    }
    Application->SetBiDiMode(saved);
}

namespace {

// The screen's pixel at a point of the button once it shows Want, or what it
// shows after two seconds: the platform reports a pointer that left the
// window on a timer of its own.
COLORREF OnScreen(TSpeedButton* Button, int X, int Y, COLORREF Want)
{
    // The button's position is relative to its parent, so the parent's window converts it to
    // screen coordinates.
    POINT p{Button->GetLeft() + X, Button->GetTop() + Y};
    ClientToScreen(Button->GetParent()->GetHandle(), &p);
    COLORREF c = CLR_INVALID;
    const DWORD start = GetTickCount();
    do {
        // Waits at most 5 ms for input, then pumps messages so that pending paints reach the
        // screen before the pixel is read.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
        HDC screen = GetDC(nullptr);
        c = GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
    } while (c != Want && GetTickCount() - start < 2000);
    return c;
}

// SendInput only queues the events, so messages are pumped for some 40 ms or more to let them
// arrive.
void SendReal(std::vector<INPUT> Input)
{
    SendInput(static_cast<UINT>(Input.size()), Input.data(), sizeof(INPUT));
    for (int i = 0; i < 20; ++i) {
        testing_support::PumpMessages();
        Sleep(2);
    }
}

} // namespace

// The real pointer over the button, pressing it and leaving it: the frame on
// screen follows hot, pressed, hot and normal.
TEST(SpeedButtonHandler, TheRealPointerTurnsTheFrameOnScreen)
{
    using testing_support::MouseInput;
    // The user's pointer position is kept and given back at the end, also after a failed
    // expectation.
    POINT start{};
    GetCursorPos(&start);
    TSpeedScene s;
    SetForegroundWindow(s.scene.form->GetHandle());
    s.Button->Invalidate();
    POINT middle{s.Button->GetLeft() + W / 2, s.Button->GetTop() + H / 2};
    ClientToScreen(s.Button->GetParent()->GetHandle(), &middle);
    RECT form{};
    GetWindowRect(s.scene.form->GetHandle(), &form);
    // Starting beyond the form's corner gives a normal frame first and makes the next move a true
    // entry.
    const POINT outside{form.right + 20, form.bottom + 20};
    SendReal({MouseInput(MOUSEEVENTF_MOVE, outside)});
    EXPECT_EQ(OnScreen(s.Button, 1, H / 2, Frame(0)), Frame(0));
    SendReal({MouseInput(MOUSEEVENTF_MOVE, middle)});
    EXPECT_EQ(OnScreen(s.Button, 1, H / 2, Frame(1)), Frame(1));
    SendReal({MouseInput(MOUSEEVENTF_LEFTDOWN)});
    EXPECT_EQ(OnScreen(s.Button, 1, H / 2, Frame(2)), Frame(2));
    // Released over the button, the frame returns to hot, not normal, because the pointer is still
    // there.
    SendReal({MouseInput(MOUSEEVENTF_LEFTUP)});
    EXPECT_EQ(OnScreen(s.Button, 1, H / 2, Frame(1)), Frame(1));
    SendReal({MouseInput(MOUSEEVENTF_MOVE, outside)});
    EXPECT_EQ(OnScreen(s.Button, 1, H / 2, Frame(0)), Frame(0));
    SendReal({MouseInput(MOUSEEVENTF_MOVE, start)});
}
