// Push, bit, image and split buttons painted by their handlers with the
// "Buttons" test skin: the paint state of every kind of button as a table
// (border frame, body colour, caption colour, the parent in the keyed
// corner), the pressed content shift, the split button's arrow area, glyphs
// at their rectangles, the modal colouring table and a hover fade.
#include "ButtonHandlerScene.h"
#include "Buttons.h"
#include "ImgList.h"
#include "StdCtrls.h"
#include "acButtonHandlers.h"
#include "acThdTimer.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"

using namespace button_scene;

namespace {

// The kind decides both the window under test and the handler hooked into it. The two bit kinds
// get TacBitBtnWnd, the other three library kinds TacButtonWnd, and the two bare kinds plain
// TacBtnWnd with no control behind the window.
enum TKind { kButton, kDefaultButton, kBitBtn, kDefaultBitBtn, kImageButton, kBare, kBareDefault };
// The ways a case is brought into its state before painting. Some go through window messages or
// calls and hot is written straight into the handler's data, so the expected frame belongs to the
// pair of kind and setup.
enum TSetup { sNormal, sHot, sPressed, sFocused, sDisabled };

// One row of the state table. Section is the skin section given to the handler, and it also
// selects the colour set that the helpers below compute.
struct TStateCase {
    const char* Name;
    TKind Kind;
    const wchar_t* Section;
    TSetup Setup;
    int Frame;   // border frame expected, -1: disabled (blended)
};

// Border frames: "BUTTON" blue 0x60 + 16 f, "BUTTON3" 0x40 + 16 f.
COLORREF BorderColour(const wchar_t* Section, int Frame)
{
    // Green tells the section and blue tells the frame, so one border pixel identifies both. Frame
    // 3 of "BUTTON" gives blue 0x60 + 0x30 = 0x90, and frame 1 of "BUTTON3" gives 0x40 + 0x10 =
    // 0x50.
    return wcscmp(Section, L"BUTTON3") == 0 ? RGB(0x20, 0x60, 0x40 + 16 * Frame)
                                            : RGB(0x20, 0x40, 0x60 + 16 * Frame);
}
// The body colours of the two sections differ only in the last bit of blue, so they must be
// compared exactly; a tolerance would confuse the sections.
COLORREF BodyColour(const wchar_t* Section, int State)
{
    static const DWORD four[] = {0xA0A0A0, 0xB0B0B0, 0xC0C0C0};
    static const DWORD three[] = {0xA0A0A1, 0xB0B0B1, 0xC0C0C1};
    // There are three body colours but up to four frames, so frame 3 shares the colour of frame 2.
    // A default button and a pressed one are therefore told apart by the border, not by the body.
    const int i = std::min(State, 2);
    return Rgb(wcscmp(Section, L"BUTTON3") == 0 ? three[i] : four[i]);
}
// Captions have just two colours, one for state 0 and one for the rest, so the caption check
// proves normal against not normal and no more.
COLORREF CaptionColour(const wchar_t* Section, int State)
{
    const bool three = wcscmp(Section, L"BUTTON3") == 0;
    return State == 0 ? Rgb(three ? 0x000011 : 0x000010) : Rgb(three ? 0x000021 : 0x000020);
}

// The default rows depend on the section: with "BUTTON" a default bit or bare button shows frame
// 3, while with "BUTTON3" it falls back to the hot frame 1. A default library TButton shows frame
// 1 even with "BUTTON".
const TStateCase StateCases[] = {
    {"ButtonNormal", kButton, L"BUTTON", sNormal, 0},
    {"ButtonHot", kButton, L"BUTTON", sHot, 1},
    {"ButtonPressed", kButton, L"BUTTON", sPressed, 2},
    {"ButtonFocused", kButton, L"BUTTON", sFocused, 1},
    {"ButtonDisabled", kButton, L"BUTTON", sDisabled, -1},
    {"LibraryDefaultButtonIsHot", kDefaultButton, L"BUTTON", sNormal, 1},
    {"BitBtnNormal", kBitBtn, L"BUTTON", sNormal, 0},
    {"BitBtnPressed", kBitBtn, L"BUTTON", sPressed, 2},
    {"DefaultBitBtnWithoutFocusIsDefault", kDefaultBitBtn, L"BUTTON", sNormal, 3},
    {"DefaultBitBtnThreeStatesIsHot", kDefaultBitBtn, L"BUTTON3", sNormal, 1},
    {"ImageButtonNormal", kImageButton, L"BUTTON", sNormal, 0},
    {"ImageButtonHot", kImageButton, L"BUTTON", sHot, 1},
    {"BarePushNormal", kBare, L"BUTTON", sNormal, 0},
    {"BarePushHot", kBare, L"BUTTON", sHot, 1},
    {"BarePushPressed", kBare, L"BUTTON", sPressed, 2},
    {"BareDefaultFourStates", kBareDefault, L"BUTTON", sNormal, 3},
    {"BareDefaultThreeStatesIsHot", kBareDefault, L"BUTTON3", sNormal, 1},
    {"BarePushDisabled", kBare, L"BUTTON", sDisabled, -1},
};

// Empty on purpose: it only carries the table row to the test body.
class ButtonStates : public testing::TestWithParam<TStateCase> {};

// The sample points rest on this size. (W / 2, 5) is (45, 5), in the body above the caption, and
// (1, H / 2) is (1, 15), in the left border and away from the keyed corners. Changing the size
// means checking those points again.
constexpr int W = 90, H = 30;

} // namespace

// Builds the window for the row's kind, hooks the matching handler, sets the state, paints into a
// bitmap and then reads single pixels. The hook comes before the state change, so the handler sees
// the messages that the change causes.
TEST_P(ButtonStates, SectionCaptionAndCornerByState)
{
    const TStateCase& c = GetParam();
    TButtonsScene scene;
    TOwned<TCustomImageList> images(New<TCustomImageList>(nullptr, 16, 16));
    TOwned<TBitmap> picture = SolidBitmap(16, 16, RGB(0x10, 0xE0, 0xE0));
    // SolidBitmap leaves fuchsia in two corner pixels, and masking by that colour makes just those
    // transparent, so the middle of the image keeps its solid colour.
    images->AddMasked(picture.get(), clFuchsia);
    std::unique_ptr<TBareWnd> bare;
    TButton* button = nullptr;
    HWND wnd = nullptr;
    switch (c.Kind) {
    case kBare:
    case kBareDefault:
        // A style of 0 is an ordinary push button. The id 100 is none of the ids to which the
        // colouring table further down gives a role.
        bare = std::make_unique<TBareWnd>(L"BUTTON", L"Go", c.Kind == kBareDefault ? BS_DEFPUSHBUTTON : 0, 0,
                                          scene.FormWnd(), 10, 10, W, H, 100);
        wnd = bare->Wnd;
        break;
    case kBitBtn:
    case kDefaultBitBtn:
        button = New<TBitBtn>(scene.form.get());
        break;
    default:
        button = New<TButton>(scene.form.get());
        break;
    }
    if (button) {
        button->SetParent(scene.host);
        button->SetBounds(10, 10, W, H);
        button->SetCaption(L"Go");
        // Set for all library kinds, so that the other kinds are explicitly not default.
        button->SetDefault(c.Kind == kDefaultButton || c.Kind == kDefaultBitBtn);
        if (c.Kind == kImageButton) {
            button->SetImages(images.get());
            button->SetImageIndex(0);
        }
        // The handle is taken last, once parent, bounds, caption and images are set, because the
        // handler is hooked into this very window.
        wnd = button->GetHandle();
    }
    // One of the three holders is filled, and it frees its handler at the end of the test. They
    // are declared after the scene and the bare window, so they are destroyed first and unhook
    // while the window still exists.
    std::unique_ptr<THooked<TacBtnWnd>> plain;
    std::unique_ptr<THooked<TacBitBtnWnd>> bit;
    std::unique_ptr<THooked<TacButtonWnd>> image;
    // A borrowed pointer into the filled holder, through the base class, so that the checks below
    // need not know the kind.
    TacBtnWnd* handler = nullptr;
    if (c.Kind == kBitBtn || c.Kind == kDefaultBitBtn) {
        bit = std::make_unique<THooked<TacBitBtnWnd>>(wnd, button, scene.manager.get(), c.Section);
        handler = bit->Handler;
    } else if (button) {
        image = std::make_unique<THooked<TacButtonWnd>>(wnd, button, scene.manager.get(), c.Section);
        handler = image->Handler;
    } else {
        plain = std::make_unique<THooked<TacBtnWnd>>(wnd, nullptr, scene.manager.get(), c.Section);
        handler = plain->Handler;
    }
    // Takes the focus from whatever window has it, so that a normal row is really unfocused. The
    // default bit button row depends on this, as it expects the default frame without focus.
    SetFocus(nullptr);
    testing_support::PumpMessages();
    switch (c.Setup) {
    // Hot is set as a flag, with no mouse movement: a library button takes it from FMouseAbove and
    // a bare one from FFocused. Both rows expect frame 1.
    case sHot:
        if (button)
            handler->SkinData->FMouseAbove = true;
        else
            handler->SkinData->FFocused = true;
        break;
    case sPressed:
        // Highlights the button as if held down, without a click and so without a click
        // notification to the parent.
        SendMessageW(wnd, BM_SETSTATE, TRUE, 0);
        break;
    case sFocused:
        // The order matters: activating a window can move the focus, so the button is given the
        // focus afterwards.
        SetForegroundWindow(scene.FormWnd());
        SetFocus(wnd);
        break;
    case sDisabled:
        EnableWindow(wnd, FALSE);
        break;
    case sNormal:
        break;
    }
    // Lets messages posted by the state change be handled before the picture is taken.
    testing_support::PumpMessages();
    TOwned<TBitmap> bmp = Painted(wnd);
    // The keyed top-left corner shows the parent (mixed with itself when
    // disabled: within rounding).
    EXPECT_TRUE(Near(PixelAt(bmp.get(), 0, 0), FormColour()));
    // A disabled button has no exact colour to compare, so its body is checked to lie strictly
    // between parent and section. In green the form has 0x40 and the body 0xA0, and an even mix,
    // for example, would give 0x70.
    if (c.Frame < 0) {
        // Mixed with the parent: neither the section nor the form.
        const COLORREF body = PixelAt(bmp.get(), W / 2, 5);
        EXPECT_NE(body, BodyColour(c.Section, 0));
        EXPECT_NE(body, FormColour());
        EXPECT_GT(GetGValue(body), GetGValue(FormColour()));
        EXPECT_LT(GetGValue(body), GetGValue(BodyColour(c.Section, 0)));
        // Border and caption are mixed too, so the exact comparisons below would not hold for a
        // disabled button.
        return;
    }
    EXPECT_EQ(PixelAt(bmp.get(), 1, H / 2), BorderColour(c.Section, c.Frame));
    EXPECT_EQ(PixelAt(bmp.get(), W / 2, 5), BodyColour(c.Section, c.Frame));
    // The caption state comes from the handler instead of the row. CaptionColour treats the states
    // above 0 alike, so it makes no difference here which of them it is.
    const int captionState = handler->CurrentState();
    // Pixels are matched exactly, and the smoothed edges of letters have other colours, so the
    // check asks for at least one pure pixel and not for a number.
    EXPECT_GT(CountColour(bmp.get(), handler->CaptionRect(), CaptionColour(c.Section, captionState)), 0);
    // The image starts 3 pixels from the left edge and is 16 wide, so x = 3 + 8 = 11 is its
    // middle. The image rows are normal and hot only, so no pressed shift has to be added.
    if (c.Kind == kImageButton)
        EXPECT_EQ(PixelAt(bmp.get(), 3 + 8, H / 2), RGB(0x10, 0xE0, 0xE0));
}

// The row's Name becomes the end of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonStates, testing::ValuesIn(StateCases),
                         [](const testing::TestParamInfo<TStateCase>& info) { return std::string(info.param.Name); });

TEST(ButtonHandler, PressedContentShiftsByOnePixel)
{
    TButtonsScene scene;
    auto* button = New<TButton>(scene.form.get());
    button->SetParent(scene.host);
    button->SetBounds(10, 10, W, H);
    button->SetCaption(L"Shift");
    THooked<TacButtonWnd> h(button->GetHandle(), button, scene.manager.get());
    // The caption place is read after a paint in both states, so two finished layouts are
    // compared. The rectangle is copied, as the second paint moves it.
    Painted(h.Wnd);
    const TRect normal = h->CaptionRect();
    SendMessageW(h.Wnd, BM_SETSTATE, TRUE, 0);
    Painted(h.Wnd);
    const TRect pressed = h->CaptionRect();
    EXPECT_EQ(pressed.left, normal.left + 1);
    EXPECT_EQ(pressed.top, normal.top + 1);
}

TEST(ButtonHandler, SplitButtonKeepsTwentyTwoPixelsForItsArrow)
{
    TButtonsScene scene;
    // Two widths show that the arrow area is a fixed 22 pixels and not a share of the button: it
    // starts at 58 for width 80 and at 118 for width 140.
    for (const int width : {80, 140}) {
        TBareWnd split(L"BUTTON", L"Menu", 0xC, 0, scene.FormWnd(), 10, 10, width, H, 101);
        // A push button with the same text and size serves as the measure for the caption, so no
        // absolute text position is needed. At y = 50 it lies clear of the split button, which
        // ends at 40.
        TBareWnd push(L"BUTTON", L"Menu", 0, 0, scene.FormWnd(), 10, 50, width, H, 102);
        THooked<TacSplitBtnWnd> s(split.Wnd, nullptr, scene.manager.get());
        THooked<TacBtnWnd> p(push.Wnd, nullptr, scene.manager.get());
        TOwned<TBitmap> bmp = Painted(split.Wnd);
        Painted(push.Wnd);
        EXPECT_EQ(s->ArrowRect(), TRect(width - 22, 0, width, H));
        // The caption moves left by 8 at both widths, not by half of the 22 pixels as centring in
        // the remaining width would give.
        EXPECT_EQ(s->CaptionRect().left, p->CaptionRect().left - 8);
        // The arrow in the normal caption colour, centred in its area.
        EXPECT_GT(CountColour(bmp.get(), s->ArrowRect(), Rgb(0x000010)), 3);
    }
}

TEST(ButtonHandler, BareBitmapButtonShowsItsPictureAtItsSize)
{
    TButtonsScene scene;
    TBareWnd bare(L"BUTTON", L"", BS_BITMAP, 0, scene.FormWnd(), 10, 10, 60, 40, 103);
    TOwned<TBitmap> picture = SolidBitmap(20, 12, RGB(0xE0, 0x10, 0x10));
    // The button shows the picture; the picture stays the test's.
    SendMessageW(bare.Wnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture->GetHandle()));
    // The picture is already set when the handler is hooked, and its size is asked before the
    // first paint, so GlyphSize must not depend on painting.
    THooked<TacBitBtnWnd> h(bare.Wnd, nullptr, scene.manager.get());
    EXPECT_EQ(h->GlyphSize().cx, 20);
    EXPECT_EQ(h->GlyphSize().cy, 12);
    TOwned<TBitmap> bmp = Painted(bare.Wnd);
    const TRect g = h->GlyphRect();
    EXPECT_EQ(g.Width(), 20);
    EXPECT_EQ(g.Height(), 12);
    // The middle of the 20 x 12 picture, away from its fuchsia corners.
    EXPECT_EQ(PixelAt(bmp.get(), g.left + 10, g.top + 6), RGB(0xE0, 0x10, 0x10));
    // Takes the picture off the button before it goes: picture is declared after bare and is
    // destroyed first, which would leave the button with a dead bitmap handle.
    SendMessageW(bare.Wnd, BM_SETIMAGE, IMAGE_BITMAP, 0);
}

TEST(ButtonHandler, BitBtnGlyphSitsBesideItsCaption)
{
    TButtonsScene scene;
    auto* button = New<TBitBtn>(scene.form.get());
    button->SetParent(scene.host);
    button->SetBounds(10, 10, 120, 40);
    button->SetCaption(L"Open");
    TOwned<TBitmap> glyph = SolidBitmap(32, 16, RGB(0x10, 0xE0, 0x10));
    // The glyph is twice as wide as high, and setting it alone makes NumGlyphs 32 / 16 = 2. Both
    // halves have the same colour, so the test shows the size of one state image but not which one
    // is drawn.
    button->SetGlyph(glyph.get());
    EXPECT_EQ(button->GetNumGlyphs(), 2);
    THooked<TacBitBtnWnd> h(button->GetHandle(), button, scene.manager.get());
    TOwned<TBitmap> bmp = Painted(h.Wnd);
    // One state image wide, left of the caption by Spacing.
    EXPECT_EQ(h->GlyphSize().cx, 16);
    const TRect g = h->GlyphRect();
    EXPECT_EQ(g.Width(), 16);
    EXPECT_EQ(PixelAt(bmp.get(), g.left + 8, g.top + 8), RGB(0x10, 0xE0, 0x10));
    EXPECT_LE(g.right, h->CaptionRect().left);
    // The setter keeps NumGlyphs from 1 to 4.
    button->SetNumGlyphs(0);
    EXPECT_EQ(button->GetNumGlyphs(), 1);
    button->SetNumGlyphs(9);
    EXPECT_EQ(button->GetNumGlyphs(), 4);
}

TEST(ButtonHandler, TopAlignedImageSitsBelowItsMargin)
{
    TButtonsScene scene;
    TOwned<TCustomImageList> images(New<TCustomImageList>(nullptr, 16, 16));
    TOwned<TBitmap> picture = SolidBitmap(16, 16, RGB(0x10, 0x10, 0xE0));
    images->AddMasked(picture.get(), clFuchsia);
    auto* button = New<TButton>(scene.form.get());
    button->SetParent(scene.host);
    button->SetBounds(10, 10, 100, 60);
    button->SetCaption(L"Up");
    button->SetImages(images.get());
    button->SetImageIndex(0);
    button->SetImageAlignment(iaTop);
    button->SetImageMargins(TImageMargins{0, 5, 0, 0});
    THooked<TacButtonWnd> h(button->GetHandle(), button, scene.manager.get());
    TOwned<TBitmap> bmp = Painted(h.Wnd);
    // The image is centred across, (100 - 16) / 2 = 42, and starts at 3 + 5 = 8, the 3 pixels at
    // the edge plus the top margin. With 16 added each way it ends at 58 and 24.
    EXPECT_EQ(h->GlyphRect(), TRect(42, 8, 58, 24));
    EXPECT_EQ(PixelAt(bmp.get(), 50, 16), RGB(0x10, 0x10, 0xE0));
    // The caption below the image.
    EXPECT_GE(h->CaptionRect().top, 24);
}

// ---------------------------------------------------------------------------
// Modal colouring.

namespace {

// The values index the tones and texts arrays in the test, so their order must match. Entry 0
// there is a filler, as the test returns early for tNone.
enum TTone { tNone, tGreen, tRed, tBlue };

// One button and its surroundings. Siblings holds the ids of bare buttons placed on the same
// parent.
struct TColoringCase {
    const char* Name;
    TModalResult Result;   // for a library button; mrNone: a bare button
    // Used for a bare button only; a library button takes its role from Result.
    int Id;
    std::vector<int> Siblings;
    bool NestedOk;         // an id-1 button inside a sibling container
    TTone Tone;
};

// For a bare button the role of id 2 depends on its neighbours: alone it stays plain, beside 1 it
// is red, and beside 6 and 7 it is blue. A library cancel button is red even with no neighbour.
const TColoringCase ColoringCases[] = {
    {"LibraryOkIsGreen", mrOk, 0, {}, false, tGreen},
    {"LibraryYesIsGreen", mrYes, 0, {}, false, tGreen},
    {"LibraryCancelIsRedLikeNo", mrCancel, 0, {}, false, tRed},
    {"LibraryNoIsRed", mrNo, 0, {}, false, tRed},
    {"BareOkIsGreen", mrNone, 1, {}, false, tGreen},
    {"BareYesIsGreen", mrNone, 6, {}, false, tGreen},
    {"BareNoIsRed", mrNone, 7, {}, false, tRed},
    {"BareCancelAloneIsPlain", mrNone, 2, {}, false, tNone},
    {"BareCancelBesideOkIsRed", mrNone, 2, {1}, false, tRed},
    {"BareCancelBesideYesAndNoIsBlue", mrNone, 2, {6, 7}, false, tBlue},
    {"NestedOkIsNoSibling", mrNone, 2, {}, true, tNone},
};

class ModalColoring : public testing::TestWithParam<TColoringCase> {};

} // namespace

// Checks one decision in three places: what GetColoring returns, what the window answers to the
// colour request, and what is painted. All three must agree.
TEST_P(ModalColoring, ToneByRoleAndSiblings)
{
    const TColoringCase& c = GetParam();
    TButtonsScene scene;
    // Set before the handler is hooked, so that the button is asked and painted with colouring on
    // throughout.
    scene.manager->ButtonsOptions()->ModalButtonsColoring = TacModalButtonsColoring{bcBackground, bcGlyph, bcText};
    std::vector<std::unique_ptr<TBareWnd>> others;
    // The siblings must exist before the button is asked, as its tone depends on them. They are 25
    // high and 30 apart, from y = 60, clear of the tested button and of each other.
    for (size_t i = 0; i < c.Siblings.size(); ++i)
        others.push_back(std::make_unique<TBareWnd>(L"BUTTON", L"x", 0, 0, scene.FormWnd(), 10,
                                                    60 + 30 * static_cast<int>(i), 60, 25, c.Siblings[i]));
    // nested is declared after box and so is destroyed first. The other way round, destroying box
    // would take its child with it and leave nested with a dead handle.
    std::unique_ptr<TBareWnd> box, nested;
    if (c.NestedOk) {
        // The control-parent style lets dialog navigation enter the box. The row thus shows that
        // an id-1 button in such a container still does not count as a sibling.
        box = std::make_unique<TBareWnd>(L"STATIC", L"", 0, WS_EX_CONTROLPARENT, scene.FormWnd(), 150, 10, 100, 100,
                                         50);
        nested = std::make_unique<TBareWnd>(L"BUTTON", L"OK", 0, 0, box->Wnd, 5, 5, 60, 25, 1);
    }
    std::unique_ptr<TBareWnd> bare;
    TButton* button = nullptr;
    HWND wnd = nullptr;
    if (c.Result != mrNone) {
        button = New<TButton>(scene.form.get());
        button->SetParent(scene.host);
        button->SetBounds(10, 10, W, H);
        button->SetModalResult(c.Result);
        wnd = button->GetHandle();
    } else {
        bare = std::make_unique<TBareWnd>(L"BUTTON", L"", 0, 0, scene.FormWnd(), 10, 10, W, H, c.Id);
        wnd = bare->Wnd;
    }
    // The same handler kind serves library and bare buttons here, so a difference in tone comes
    // from the role and not from the handler. For a bare window button is null.
    THooked<TacBtnWnd> h(wnd, button, scene.manager.get());
    TacColoring coloring;
    const bool takesPart = h->GetColoring(coloring);
    TColor asked = clNone;
    // Asks through the window as another part of the program would. A button that takes part
    // answers 1 and writes its tone into asked; a plain one answers 0 and leaves clNone there.
    const LRESULT answer = SendWndRequest(wnd, SKC_QUERY_COLOR_TONE, &asked);
    TOwned<TBitmap> bmp = Painted(wnd);
    if (c.Tone == tNone) {
        EXPECT_FALSE(takesPart);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(asked, clNone);
        EXPECT_EQ(PixelAt(bmp.get(), W / 2, 5), Rgb(0xA0A0A0));
        return;
    }
    // Palette tones: green #00E000, red #E00000, blue #0000E0; texts #007000,
    // #700000, #000070.
    static const COLORREF tones[] = {0, RGB(0, 0xE0, 0), RGB(0xE0, 0, 0), RGB(0, 0, 0xE0)};
    static const COLORREF texts[] = {0, RGB(0, 0x70, 0), RGB(0x70, 0, 0), RGB(0, 0, 0x70)};
    EXPECT_TRUE(takesPart);
    EXPECT_EQ(ColorToRGB(coloring.ColorToneBG), tones[c.Tone]);
    EXPECT_EQ(ColorToRGB(coloring.ColorText), texts[c.Tone]);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(ColorToRGB(asked), tones[c.Tone]);
    // The body tinted: each channel of the tone scaled by the body's 0xA0.
    const auto scaled = [](BYTE v) { return static_cast<BYTE>((v * 0xA0) >> 8); };
    const COLORREF tone = tones[c.Tone];
    // For the green tone, 0xE0 * 0xA0 is 0x8C00, and shifted by 8 bits this gives 0x8C, so the
    // body is expected as (0, 0x8C, 0).
    EXPECT_EQ(PixelAt(bmp.get(), W / 2, 5),
              RGB(scaled(GetRValue(tone)), scaled(GetGValue(tone)), scaled(GetBValue(tone))));
}

INSTANTIATE_TEST_SUITE_P(Buttons, ModalColoring, testing::ValuesIn(ColoringCases),
                         [](const testing::TestParamInfo<TColoringCase>& info) {
                             return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------
// Hover.

TEST(ButtonHandler, HoverFadesFromNormalToHot)
{
    TButtonsScene scene;
    auto* button = New<TButton>(scene.form.get());
    button->SetParent(scene.host);
    button->SetBounds(10, 10, W, H);
    button->SetCaption(L"Fade");
    THooked<TacButtonWnd> h(button->GetHandle(), button, scene.manager.get());
    // One paint in the normal state before the pointer arrives.
    Painted(h.Wnd);
    RECT r{};
    GetWindowRect(h.Wnd, &r);
    // The cursor is really put over the button before the manager is told, so that both agree
    // while the fade runs.
    SetCursorPos(r.left + W / 2, r.top + 5);
    scene.manager->SetActiveControl(h.Wnd);
    // The ends of the fade, grey 0xA0 and 0xB0. Being grey, they let the checks look at the red
    // channel alone.
    const COLORREF normal = BodyColour(L"BUTTON", 0), hot = BodyColour(L"BUTTON", 1);
    std::vector<COLORREF> frames;
    // The fade steps on the animation timer while messages are pumped.
    for (int i = 0; i < 400 && h->SkinData->IsAnimating(); ++i) {
        testing_support::PumpMessages();
        // The timer may be missing or may not have produced a picture yet; such rounds are
        // skipped. The same frame may be collected more than once, which does not matter for a
        // range check.
        if (TacThreadedTimer* timer = h->SkinData->AnimTimer; timer && timer->BmpOut)
            frames.push_back(PixelAt(timer->BmpOut.get(), W / 2, 5));
        Sleep(5);
    }
    EXPECT_TRUE(h->SkinData->FMouseAbove);
    // Without this, a fade that did not run would leave the loop below with nothing to check, and
    // it would pass.
    ASSERT_FALSE(frames.empty());
    for (COLORREF f : frames) {
        EXPECT_GE(GetRValue(f), GetRValue(normal));
        EXPECT_LE(GetRValue(f), GetRValue(hot));
    }
    EXPECT_EQ(PixelAt(Painted(h.Wnd).get(), W / 2, 5), hot);
    // Puts cursor and active control back before the handler is unhooked and the button goes.
    SetCursorPos(0, 0);
    scene.manager->SetActiveControl(nullptr);
}

namespace {

// Moves the pointer through the system's input queue, so the program receives genuine mouse
// messages, unlike the hover test above, which tells the manager directly.
void MoveMouseTo(POINT Screen)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the primary screen, so the last pixel must map to
    // 65535, hence the - 1. On a screen 1920 wide, x = 1919 gives 65535 and x = 5 gives 171.
    in.mi.dx = MulDiv(Screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(Screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    // SendInput only queues the movement, so messages are pumped for some 40 milliseconds or more
    // until it has arrived.
    for (int i = 0; i < 20; ++i) {
        testing_support::PumpMessages();
        Sleep(2);
    }
}

} // namespace

TEST(ButtonHandler, RealMouseMakesTheButtonHotAndLeavingMakesItNormal)
{
    TButtonsScene scene;
    // Parks the pointer before the button exists, so that the later move is a real entry.
    MoveMouseTo({5, 5});
    auto* button = New<TButton>(scene.form.get());
    button->SetParent(scene.host);
    button->SetBounds(10, 10, W, H);
    button->SetCaption(L"Mouse");
    THooked<TacButtonWnd> h(button->GetHandle(), button, scene.manager.get());
    Painted(h.Wnd);
    RECT r{};
    GetWindowRect(h.Wnd, &r);
    MoveMouseTo({r.left + W / 2, r.top + 5});
    // Nothing here has called SetActiveControl, so the manager must have found the button from the
    // mouse messages.
    EXPECT_EQ(scene.manager->GetActiveControl(), h.Wnd);
    EXPECT_TRUE(h->SkinData->FMouseAbove);
    // Waits for the fade to end, since a frame on the way has a colour between normal and hot. The
    // count keeps a fade that does not finish from hanging the test.
    for (int i = 0; i < 3000 && h->SkinData->IsAnimating(); ++i) {
        testing_support::PumpMessages();
        Sleep(1);
    }
    EXPECT_EQ(PixelAt(Painted(h.Wnd).get(), W / 2, 5), BodyColour(L"BUTTON", 1));
    MoveMouseTo({5, 5});
    // The manager hears of the leave on its hot-control timer.
    for (int i = 0; i < 3000 && h->SkinData->FMouseAbove; ++i) {
        testing_support::PumpMessages();
        Sleep(1);
    }
    EXPECT_FALSE(h->SkinData->FMouseAbove);
    // Leaving starts from the hot look, so a fade back may still run and has to end before the
    // exact comparison.
    for (int i = 0; i < 3000 && h->SkinData->IsAnimating(); ++i) {
        testing_support::PumpMessages();
        Sleep(1);
    }
    EXPECT_EQ(PixelAt(Painted(h.Wnd).get(), W / 2, 5), BodyColour(L"BUTTON", 0));
}

// ---------------------------------------------------------------------------
// Image buttons: where the image and the caption go for each alignment, and
// which image each state shows.

namespace {

// The places worked by hand from the image-button rules for a 100 or 101 x 61
// button with a 16 x 16 image, margins 4, 5, 6, 7 (left, top, right, bottom)
// and the caption "Caption", which measures 40 x 13 in the button's font
// (checked first: every caption place follows from it).
constexpr int CaptionW = 40, CaptionH = 13;

struct TImagePlaceCase {
    const char* Name;
    TImageAlignment Alignment;
    int Width;      // the button's; 100 and 101 put the caption's odd pixel on either side
    TRect Image;    // GlyphRect
    TRect Caption;  // CaptionRect: the text box, 1 wider on the left and 2 on the right
};

// In LeftEven the image starts at 3 + 4 = 7 and ends at 23. The caption is centred between there
// and the far edge: (23 + 100 - 40) / 2 = 41, so its box runs from 41 - 1 = 40 to 81 + 2 = 83. In
// TopEven the same rule works downwards: (24 + 61 - 13) / 2 = 36. Where the caption is centred
// over the whole width, 101 pixels make the box one wider, 44 instead of 43.
const TImagePlaceCase ImagePlaceCases[] = {
    {"LeftEven", iaLeft, 100, TRect(7, 22, 23, 38), TRect(40, 24, 83, 37)},
    {"LeftOdd", iaLeft, 101, TRect(7, 22, 23, 38), TRect(41, 24, 84, 37)},
    {"RightEven", iaRight, 100, TRect(75, 22, 91, 38), TRect(16, 24, 59, 37)},
    {"RightOdd", iaRight, 101, TRect(76, 22, 92, 38), TRect(17, 24, 60, 37)},
    {"TopEven", iaTop, 100, TRect(42, 8, 58, 24), TRect(29, 36, 72, 49)},
    {"TopOdd", iaTop, 101, TRect(42, 8, 58, 24), TRect(29, 36, 73, 49)},
    {"BottomEven", iaBottom, 100, TRect(42, 35, 58, 51), TRect(29, 11, 72, 24)},
    {"BottomOdd", iaBottom, 101, TRect(42, 35, 58, 51), TRect(29, 11, 73, 24)},
    {"CenterEven", iaCenter, 100, TRect(42, 22, 58, 38), TRect(29, 24, 72, 37)},
    {"CenterOdd", iaCenter, 101, TRect(42, 22, 58, 38), TRect(29, 24, 73, 37)},
};

class ImageButtonPlace : public testing::TestWithParam<TImagePlaceCase> {};

// A 16 x 16 image list of solid pictures, one per colour.
TOwned<TCustomImageList> SolidImages(std::initializer_list<COLORREF> Colours)
{
    TOwned<TCustomImageList> images(New<TCustomImageList>(nullptr, 16, 16));
    // The position of a colour in the argument becomes its image index, on which the state test
    // below relies.
    for (const COLORREF colour : Colours) {
        TOwned<TBitmap> picture = SolidBitmap(16, 16, colour);
        images->AddMasked(picture.get(), clFuchsia);
    }
    return images;
}

} // namespace

TEST_P(ImageButtonPlace, ImageAndCaptionByAlignmentAndMargins)
{
    const TImagePlaceCase& c = GetParam();
    TButtonsScene scene;
    TOwned<TCustomImageList> images = SolidImages({RGB(0x10, 0x10, 0xE0)});
    auto* button = New<TButton>(scene.form.get());
    button->SetParent(scene.host);
    button->SetBounds(10, 10, c.Width, 61);
    button->SetCaption(L"Caption");
    button->SetImages(images.get());
    button->SetImageIndex(0);
    button->SetImageAlignment(c.Alignment);
    button->SetImageMargins(TImageMargins{4, 5, 6, 7});
    THooked<TacButtonWnd> h1(button->GetHandle(), button, scene.manager.get());
    TOwned<TBitmap> bmp = Painted(h1.Wnd);
    const TSize measured = h1->TextRectSize();
    // A failure stops the row here: with another text size the expected caption places would be
    // wrong, and their errors would mislead.
    ASSERT_EQ(measured.cx, CaptionW) << "the places below take the caption this wide";
    ASSERT_EQ(measured.cy, CaptionH) << "and this high";
    EXPECT_EQ(h1->GlyphRect(), c.Image);
    EXPECT_EQ(PixelAt(bmp.get(), c.Image.left + 8, c.Image.top + 8), RGB(0x10, 0x10, 0xE0));
    EXPECT_EQ(h1->CaptionRect(), c.Caption);
    EXPECT_GT(CountColour(bmp.get(), h1->CaptionRect(), CaptionColour(L"BUTTON", 0)), 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ImageButtonPlace, testing::ValuesIn(ImagePlaceCases),
                         [](const testing::TestParamInfo<TImagePlaceCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(ButtonHandler, WithoutAnImageATButtonsCaptionSitsAsAPushButtonsDoes)
{
    TButtonsScene scene;
    // An even and an odd width, since centring rounds differently for the two.
    for (const int width : {90, 91}) {
        auto* button = New<TButton>(scene.form.get());
        button->SetParent(scene.host);
        button->SetBounds(10, 10, width, H);
        button->SetCaption(L"Plain");
        TBareWnd bare(L"BUTTON", L"Plain", 0, 0, scene.FormWnd(), 10, 50, width, H, 104);
        // Both buttons must use the same font, or their texts would differ in width and centre at
        // different places.
        SendMessageW(bare.Wnd, WM_SETFONT, reinterpret_cast<WPARAM>(button->GetFont()->GetHandle()), 0);
        {
            // The inner block unhooks both handlers before button->Free() below destroys the
            // library button's window.
            THooked<TacButtonWnd> lib(button->GetHandle(), button, scene.manager.get());
            THooked<TacBtnWnd> push(bare.Wnd, nullptr, scene.manager.get());
            Painted(lib.Wnd);
            Painted(push.Wnd);
            ASSERT_EQ(lib->TextRectSize().cx, push->TextRectSize().cx);
            EXPECT_EQ(lib->CaptionRect(), push->CaptionRect()) << width;
        }
        // Freed in each round, or the first button would still lie at the same place under the
        // second.
        button->Free();
    }
}

namespace {

enum TImageSetup { isNormal, isHot, isPressed, isFocused, isDisabled };

// Only the hot index varies between rows; the indexes for pressed, selected and disabled are fixed
// in the test. With five images, 9 and -1 are both outside the list and lead back to image 0.
struct TImageStateCase {
    const char* Name;
    TImageSetup Setup;
    int HotIndex;
    int Expected;   // the image shown
};

// Images: 0 normal, 1 hot, 2 pressed, 3 selected (focused), 4 disabled.
const TImageStateCase ImageStateCases[] = {
    {"Normal", isNormal, 1, 0},
    {"Hot", isHot, 1, 1},
    {"Pressed", isPressed, 1, 2},
    {"Focused", isFocused, 1, 3},
    {"Disabled", isDisabled, 1, 4},
    {"HotIndexOutsideTheListFallsBack", isHot, 9, 0},
    {"HotIndexNoneFallsBack", isHot, -1, 0},
};

class ImageButtonState : public testing::TestWithParam<TImageStateCase> {};

// Indexed by image number, so a single pixel tells which image was drawn. The last colour is weak
// in red, which the disabled check needs.
const COLORREF StateImageColours[] = {RGB(0xE0, 0x10, 0x10), RGB(0x10, 0xE0, 0x10), RGB(0x10, 0x10, 0xE0),
                                      RGB(0xE0, 0xE0, 0x10), RGB(0x10, 0xE0, 0xE0)};

} // namespace

TEST_P(ImageButtonState, EachStateShowsItsImage)
{
    const TImageStateCase& c = GetParam();
    TButtonsScene scene;
    TOwned<TCustomImageList> images = SolidImages({StateImageColours[0], StateImageColours[1], StateImageColours[2],
                                                   StateImageColours[3], StateImageColours[4]});
    auto* button = New<TButton>(scene.form.get());
    button->SetParent(scene.host);
    button->SetBounds(10, 10, W, H);
    button->SetCaption(L"Go");
    button->SetImages(images.get());
    button->SetImageIndex(0);
    button->SetHotImageIndex(c.HotIndex);
    button->SetPressedImageIndex(2);
    button->SetSelectedImageIndex(3);
    button->SetDisabledImageIndex(4);
    THooked<TacButtonWnd> h(button->GetHandle(), button, scene.manager.get());
    // Clears the focus first, so that the selected image can appear only in the row that asks for
    // it.
    SetFocus(nullptr);
    testing_support::PumpMessages();
    switch (c.Setup) {
    case isHot: h->SkinData->FMouseAbove = true; break;
    case isPressed: SendMessageW(h.Wnd, BM_SETSTATE, TRUE, 0); break;
    case isFocused:
        SetForegroundWindow(scene.FormWnd());
        SetFocus(h.Wnd);
        break;
    case isDisabled: EnableWindow(h.Wnd, FALSE); break;
    case isNormal: break;
    }
    testing_support::PumpMessages();
    TOwned<TBitmap> bmp = Painted(h.Wnd);
    EXPECT_EQ(h->GlyphIndex(), c.Expected);
    // A disabled button is mixed with its parent as a whole: the image's
    // own colour is then only the strongest channel.
    const TRect g = h->GlyphRect();
    const COLORREF seen = PixelAt(bmp.get(), g.left + 8, g.top + 8);
    // Both the image (0x10, 0xE0, 0xE0) and the form (0x30, 0x40, 0x50) have red as their lowest
    // channel, so this holds for any mix of the two.
    if (c.Setup == isDisabled) {
        EXPECT_GT(GetBValue(seen), GetRValue(seen));
        EXPECT_GT(GetGValue(seen), GetRValue(seen));
    } else
        EXPECT_EQ(seen, StateImageColours[c.Expected]);
    // The image moves with the pressed content: (3, 7, 19, 23) becomes (4, 8, 20, 24).
    const int shift = c.Setup == isPressed ? 1 : 0;
    EXPECT_EQ(h->GlyphRect(), TRect(3 + shift, (H - 16) / 2 + shift, 19 + shift, (H - 16) / 2 + 16 + shift));
    // Releases and enables the button again for every row, while the handler is still hooked; for
    // rows that were neither pressed nor disabled it changes nothing.
    SendMessageW(h.Wnd, BM_SETSTATE, FALSE, 0);
    EnableWindow(h.Wnd, TRUE);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ImageButtonState, testing::ValuesIn(ImageStateCases),
                         [](const testing::TestParamInfo<TImageStateCase>& info) {
                             return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------
// The focus frame: a dotted frame around the caption, two pixels wide of it
// and one above and below, in the hot caption colour, only for a focused
// button with a caption while the option is on.

namespace {

struct TFocusCase {
    const char* Name;
    bool Option;
    bool Focused;
    const wchar_t* Caption;
    bool Frame;
};

// The first row meets all conditions and each of the others drops exactly one, so a failing row
// names the condition that was ignored.
const TFocusCase FocusCases[] = {
    {"FocusedWithTheOption", true, true, L"Focus", true},
    {"OptionOff", false, true, L"Focus", false},
    {"NotFocused", true, false, L"Focus", false},
    {"NoCaption", true, true, L"", false},
};

class ButtonFocusFrame : public testing::TestWithParam<TFocusCase> {};

} // namespace

TEST_P(ButtonFocusFrame, DrawnOnlyWhereItBelongs)
{
    const TFocusCase& c = GetParam();
    TButtonsScene scene;
    scene.manager->ButtonsOptions()->ShowFocusRect = c.Option;
    TBareWnd bare(L"BUTTON", c.Caption, 0, 0, scene.FormWnd(), 10, 10, W, 40, 105);
    THooked<TacBtnWnd> h(bare.Wnd, nullptr, scene.manager.get());
    SetFocus(nullptr);
    // A bare window is created without a font of its own. The stock font belongs to the system and
    // must not be deleted here.
    SendMessageW(bare.Wnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    if (c.Focused) {
        SetForegroundWindow(scene.FormWnd());
        SetFocus(bare.Wnd);
        // The focus cue shows whatever the last input was.
        SendMessageW(bare.Wnd, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        SendMessageW(bare.Wnd, BM_SETSTATE, FALSE, 0);
    }
    testing_support::PumpMessages();
    // Confirms the premise by the button's own state: if the system did not grant the focus, the
    // row stops here instead of reporting a missing frame.
    ASSERT_EQ((SendMessageW(bare.Wnd, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0, c.Focused);
    TOwned<TBitmap> bmp = Painted(bare.Wnd);
    // Read after the paint, which lays the caption out. Without a caption there is no text box to
    // go by, so a 20 x 20 area in the middle stands in for it.
    TRect r = h->CaptionRect();
    if (!*c.Caption)
        r = TRect(W / 2 - 10, 10, W / 2 + 10, 30);
    // The frame's left edge: every other pixel of the column left of the
    // caption by 2, from one above to one below it.
    const TRect column(r.left - 2, std::max<LONG>(r.top - 1, 3), r.left - 1, std::min<LONG>(r.bottom + 1, 40 - 3));
    const int dots = CountColour(bmp.get(), column, CaptionColour(L"BUTTON", 1));
    if (c.Frame) {
        // Every other pixel is set, so about half the height is expected, one more or less
        // depending on where the dots begin. A column 15 high allows 6 to 8 dots.
        EXPECT_GE(dots, column.Height() / 2 - 1);
        EXPECT_LE(dots, column.Height() / 2 + 1);
    } else
        EXPECT_EQ(dots, 0);
    // Gives up the focus while the handler is still hooked and the window still exists.
    SetFocus(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonFocusFrame, testing::ValuesIn(FocusCases),
                         [](const testing::TestParamInfo<TFocusCase>& info) { return std::string(info.param.Name); });
