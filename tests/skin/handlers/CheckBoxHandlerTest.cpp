// Check boxes and radio buttons painted by their handler with the "Buttons"
// test skin: the check image for each check state and hover and press, a
// grayed radio showing unchecked, the caption beside the image on either side,
// with and without right-to-left reading, the owner-draw style filled with the
// parent's background, and no focus frame for an empty caption.
#include "ButtonHandlerScene.h"
#include "StdCtrls.h"
#include "acButtonHandlers.h"
#include "acCheckBoxHandler.h"
#include "sSkinManager.h"

using namespace button_scene;

namespace {

// The first two are bare BUTTON windows made from a style, the other two are library controls
// parented to the scene's host.
enum TBox { bCheck3, bRadio, bLibraryCheck, bLibraryRadio };
enum TTouch { tNone, tHot, tPressed };

// Check is sent only to the bare windows. The library branches set their own state in code, so a
// library row with a different Check would still show the grayed box or the checked radio.
struct TCheckCase {
    const char* Name;
    TBox Box;
    WPARAM Check;   // BST_ value
    TTouch Touch;
    DWORD ImageColour;   // of frame 0 (#RRGGBB)
    // 0 is normal, 1 hot and 2 pressed, matching what Touch brings about.
    int Frame;
};

// Image colours: BOXUNCHECKED #E00080, BOXCHECKED #E04080, BOXGRAYED #E08080,
// RADIOUNCHECKED #C00080, RADIOCHECKED #C04080; frame f adds 16 f to blue.
const TCheckCase CheckCases[] = {
    {"UncheckedNormal", bCheck3, BST_UNCHECKED, tNone, 0xE00080, 0},
    {"CheckedNormal", bCheck3, BST_CHECKED, tNone, 0xE04080, 0},
    {"GrayedNormal", bCheck3, BST_INDETERMINATE, tNone, 0xE08080, 0},
    {"CheckedHot", bCheck3, BST_CHECKED, tHot, 0xE04080, 1},
    {"UncheckedPressed", bCheck3, BST_UNCHECKED, tPressed, 0xE00080, 2},
    {"RadioUnchecked", bRadio, BST_UNCHECKED, tNone, 0xC00080, 0},
    {"RadioChecked", bRadio, BST_CHECKED, tNone, 0xC04080, 0},
    {"RadioCheckedHot", bRadio, BST_CHECKED, tHot, 0xC04080, 1},
    {"LibraryCheckBoxGrayed", bLibraryCheck, BST_INDETERMINATE, tNone, 0xE08080, 0},
    {"LibraryRadioChecked", bLibraryRadio, BST_CHECKED, tNone, 0xC04080, 0},
};

// Splits #RRGGBB because COLORREF keeps red in its low byte. For example 0xE00080 in frame 2 gives
// blue 0x80 + 0x20 = 0xA0, so #E000A0. From a blue of 0x80, frames up to 7 fit in the byte.
COLORREF FrameColour(DWORD RRGGBB, int Frame)
{
    return RGB((RRGGBB >> 16) & 0xFF, (RRGGBB >> 8) & 0xFF, (RRGGBB & 0xFF) + 16 * Frame);
}

class CheckBoxStates : public testing::TestWithParam<TCheckCase> {};

constexpr int W = 120, H = 24;

} // namespace

TEST_P(CheckBoxStates, ImageByCheckAndMouseState)
{
    const TCheckCase& c = GetParam();
    TButtonsScene scene;
    // Declared outside the branches and before the hook below, so that the window outlives the
    // hook: locals are destroyed in reverse order. It stays null for the library controls.
    std::unique_ptr<TBareWnd> bare;
    TControl* control = nullptr;
    HWND wnd = nullptr;
    if (c.Box == bLibraryCheck) {
        auto* box = New<TCheckBox>(scene.form.get());
        box->SetParent(scene.host);
        // Caption right of the image, which leaves the image at the left edge where the pixel is
        // read.
        box->SetAlignment(taRightJustify);
        box->SetBounds(10, 10, W, H);
        box->SetCaption(L"Box");
        box->SetAllowGrayed(true);
        box->SetState(cbGrayed);
        control = box;
        wnd = box->GetHandle();
    } else if (c.Box == bLibraryRadio) {
        auto* radio = New<TRadioButton>(scene.form.get());
        radio->SetParent(scene.host);
        radio->SetBounds(10, 10, W, H);
        radio->SetCaption(L"Radio");
        radio->SetChecked(true);
        control = radio;
        wnd = radio->GetHandle();
    } else {
        // The three-state style is needed for the grayed row, since a two-state check box does not
        // take BST_INDETERMINATE.
        bare = std::make_unique<TBareWnd>(L"BUTTON", L"Box", c.Box == bRadio ? BS_AUTORADIOBUTTON : BS_AUTO3STATE, 0,
                                          scene.FormWnd(), 10, 10, W, H, 100);
        wnd = bare->Wnd;
        // Sent before the hook is made, so the handler has to find the state in the window and not
        // in a message it saw.
        SendMessageW(wnd, BM_SETCHECK, c.Check, 0);
    }
    THooked<TacCheckBoxWnd> h(wnd, control, scene.manager.get());
    // Hover is set through the manager, without moving the real cursor. The press below is a
    // message to the window that is already hooked.
    if (c.Touch == tHot)
        scene.manager->SetActiveControl(wnd);
    if (c.Touch == tPressed)
        SendMessageW(wnd, BM_SETSTATE, TRUE, 0);
    TOwned<TBitmap> bmp = Painted(wnd);
    // Column 6 is the middle of a 13 pixel wide image at the left edge, and row 12 the middle of
    // the window.
    EXPECT_EQ(PixelAt(bmp.get(), 6, H / 2), FrameColour(c.ImageColour, c.Frame));
    // The section behind, right of the image and above the caption.
    EXPECT_EQ(PixelAt(bmp.get(), W - 3, 1), Rgb(0x90A090));
    // Clears the hot control while its window still exists; the hook, the window and the scene are
    // destroyed after this.
    scene.manager->SetActiveControl(nullptr);
}

// The row's Name becomes part of the test name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(CheckBoxes, CheckBoxStates, testing::ValuesIn(CheckCases),
                         [](const testing::TestParamInfo<TCheckCase>& info) { return std::string(info.param.Name); });

TEST(CheckBoxHandler, GrayedRadioShowsUnchecked)
{
    TButtonsScene scene;
    for (DWORD style : {DWORD{BS_RADIOBUTTON}, DWORD{BS_AUTORADIOBUTTON}, DWORD{12}}) {
        TBareWnd radio(L"BUTTON", L"R", style, 0, scene.FormWnd(), 10, 10, W, H, 100);
        THooked<TacCheckBoxWnd> h(radio.Wnd, nullptr, scene.manager.get());
        const TConstantSkinData& data = scene.manager->ConstData;
        // Asked directly, because a radio window cannot be put into the grayed state by
        // BM_SETCHECK. Grayed and unchecked must give the same image, entry 0.
        EXPECT_EQ(h->GlyphMaskIndex(cbGrayed), data.RadioButton[0]) << style;
        EXPECT_EQ(h->GlyphMaskIndex(cbChecked), data.RadioButton[1]) << style;
        EXPECT_EQ(h->GlyphMaskIndex(cbUnchecked), data.RadioButton[0]) << style;
    }
}

TEST(CheckBoxHandler, CaptionBesideTheImageOnEitherSide)
{
    TButtonsScene scene;
    constexpr int Glyph = 13;   // the check image's width in this skin
    struct TCase {
        const char* Name;
        DWORD Style, ExStyle;
        // The free edge depends on the width of the caption in the current font, so each case
        // fixes only the edge next to the image or the window's side.
        int Left, Right;   // -1: not fixed by the case
        // Top plus bottom is twice the middle row, which places the text without stating its
        // height: 24 is centred in H, 22 is one row higher.
        int TopPlusBottom; // centred, lifted by one row unless the text is left of the image
    };
    // With W = 120 and Glyph = 13 the fixed edges are left 17, left 16, left 2 and right 120 - 13
    // - 6 = 101.
    const TCase cases[] = {
        {"image left", BS_AUTOCHECKBOX, 0, Glyph + 4, -1, H - 2},
        {"image left, multi-line", BS_AUTOCHECKBOX | BS_MULTILINE, 0, Glyph + 3, -1, H - 2},
        {"image right", BS_AUTOCHECKBOX | BS_LEFTTEXT, 0, 2, -1, H},
        {"image right, right-to-left", BS_AUTOCHECKBOX | BS_LEFTTEXT, WS_EX_RTLREADING, -1, W - Glyph - 6, H},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBareWnd box(L"BUTTON", L"Box", c.Style, c.ExStyle, scene.FormWnd(), 10, 10, W, H, 100);
        THooked<TacCheckBoxWnd> h(box.Wnd, nullptr, scene.manager.get());
        TOwned<TBitmap> bmp = Painted(box.Wnd);
        // BS_LEFTTEXT moves the image to the right end, 120 - 13 = 107. Its top is (24 - 13) / 2 =
        // 5, rounded down, so the rectangle is 107, 5, 120, 18 and row 12 lies inside it.
        const int imageLeft = (c.Style & BS_LEFTTEXT) ? W - Glyph : 0;
        EXPECT_EQ(h->CheckRect(), TRect(imageLeft, (H - 13) / 2, imageLeft + Glyph, (H - 13) / 2 + 13));
        EXPECT_EQ(PixelAt(bmp.get(), imageLeft + 6, H / 2), Rgb(0xE00080));
        if (c.Left >= 0)
            EXPECT_EQ(h->TextRect.left, c.Left);
        if (c.Right >= 0)
            EXPECT_EQ(h->TextRect.right, c.Right);
        EXPECT_EQ(h->TextRect.top + h->TextRect.bottom, c.TopPlusBottom);
        // A collapsed rectangle could still have the one edge compared above.
        EXPECT_GT(h->TextRect.Width(), 0);
    }
}

TEST(CheckBoxHandler, OwnerDrawStyleShowsOnlyTheParentsBackground)
{
    TButtonsScene scene;
    TBareWnd box(L"BUTTON", L"Box", BS_OWNERDRAW, 0, scene.FormWnd(), 10, 10, W, H, 100);
    THooked<TacCheckBoxWnd> h(box.Wnd, nullptr, scene.manager.get());
    EXPECT_TRUE(h->OwnerDraw);
    // A colour unlike the form's, put on the bitmap first: if it is still there after WM_PAINT,
    // nothing was painted over the middle.
    const COLORREF marker = RGB(1, 2, 3);
    TOwned<TBitmap> bmp(MakeBitmap32(W, H));
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, W, H), static_cast<TColor>(marker));
    SendMessageW(box.Wnd, WM_PAINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
    EXPECT_EQ(PixelAt(bmp.get(), W / 2, H / 2), marker);
    // Must come after the marker check, since erasing covers the marker with the form's colour.
    // The answer 1 tells Windows that the background is done.
    EXPECT_EQ(SendMessageW(box.Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0), 1);
    EXPECT_EQ(PixelAt(bmp.get(), W / 2, H / 2), FormColour());
}

TEST(CheckBoxHandler, FocusFrameOnlyAroundACaption)
{
    TButtonsScene scene;
    // The dotted frame is drawn in the hot font colour #200000.
    const COLORREF dotted = Rgb(0x200000);
    // Both captions go through the same steps, so the first shows that the frame can be found by
    // its colour and the second that it is absent.
    for (const wchar_t* caption : {L"Box", L""}) {
        TBareWnd box(L"BUTTON", caption, BS_AUTOCHECKBOX, 0, scene.FormWnd(), 10, 10, W, H, 100);
        THooked<TacCheckBoxWnd> h(box.Wnd, nullptr, scene.manager.get());
        SendMessageW(box.Wnd, BM_SETSTATE, FALSE, 0);
        SetForegroundWindow(scene.FormWnd());
        SetFocus(box.Wnd);
        testing_support::PumpMessages();
        // Without the focus the empty caption would pass for the wrong reason, so the test stops
        // here if the focus did not arrive.
        ASSERT_TRUE(SendMessageW(box.Wnd, BM_GETSTATE, 0, 0) & BST_FOCUS);
        TOwned<TBitmap> bmp = Painted(box.Wnd);
        const int found = CountColour(bmp.get(), TRect(0, 0, W, H), dotted);
        if (*caption)
            EXPECT_GT(found, 0);
        else
            EXPECT_EQ(found, 0);
        // Takes the focus away before the box is destroyed at the end of the pass.
        SetFocus(nullptr);
    }
}

TEST(CheckBoxHandler, RedrawIsOnAgainAfterEveryMessagePassedOn)
{
    TButtonsScene scene;
    TBareWnd box(L"BUTTON", L"Box", BS_AUTOCHECKBOX, 0, scene.FormWnd(), 10, 10, W, H, 100);
    THooked<TacCheckBoxWnd> h(box.Wnd, nullptr, scene.manager.get());
    // Switching redraw off takes WS_VISIBLE away; on gives it back.
    const struct {
        UINT Msg;
        WPARAM WParam;
    } messages[] = {{BM_SETCHECK, BST_CHECKED}, {BM_SETSTATE, TRUE}, {BM_SETSTATE, FALSE}, {WM_ENABLE, TRUE}};
    for (const auto& m : messages) {
        SendMessageW(box.Wnd, m.Msg, m.WParam, 0);
        // Reads the window's own style bit; IsWindowVisible would also depend on the parents.
        EXPECT_TRUE(GetWindowLongPtrW(box.Wnd, GWL_STYLE) & WS_VISIBLE) << m.Msg;
    }
    // The messages must also reach the real button: the check set first is still there at the end.
    EXPECT_EQ(SendMessageW(box.Wnd, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Style 0 is BS_PUSHBUTTON, hooked here with the push button's handler. It has to keep the
    // same rule, and BST_PUSHED shows that the press was passed on.
    TBareWnd push(L"BUTTON", L"Push", 0, 0, scene.FormWnd(), 10, 50, W, H, 101);
    THooked<TacBtnWnd> p(push.Wnd, nullptr, scene.manager.get());
    SendMessageW(push.Wnd, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(GetWindowLongPtrW(push.Wnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(SendMessageW(push.Wnd, BM_GETSTATE, 0, 0) & BST_PUSHED);
}
