// The grid family's flat button and check box on a real form, driven by
// mouse and key messages: groups, checking buttons, looks and the colour
// scheme they follow, the glyph's shade and disabled rendering, faces as
// painted, and the check box's toggles.
#include "ActnList.h"
#include "AdvGridButtons.h"
#include "Forms.h"
#include "PlatformProbe.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using testing_support::PumpMessages;

namespace {

struct TButtonForm {
    TForm* form = nullptr;
    TButtonForm()
    {
        form = New<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        form->Show();
    }
    ~TButtonForm() { form->Free(); }
    TAdvGridButton* Button(int Left)
    {
        // The form owns each button made here, so freeing the form in the destructor frees them
        // too and the tests never do it themselves.
        auto* b = New<TAdvGridButton>(form);
        b->SetParent(form);
        b->SetBounds(Left, 10, 40, 24);
        return b;
    }
    void Click(TControl* c, int dx = 10, int dy = 10)
    {
        // The flat button has no window of its own. The messages go to the form, and the button's
        // position is added to the offset to get the form's coordinates.
        const LPARAM at = MAKELPARAM(c->GetLeft() + dx, c->GetTop() + dy);
        SendMessageW(form->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(form->GetHandle(), WM_LBUTTONUP, 0, at);
    }
    COLORREF Pixel(int x, int y)
    {
        TOwned<TBitmap> b(New<TBitmap>());
        b->SetPixelFormat(pf32bit);
        b->SetSize(form->GetClientWidth(), form->GetClientHeight());
        // The whole form is painted into a bitmap the size of its client area, so x and y count
        // from the form's corner and must lie inside that area.
        form->PaintTo(b->GetCanvas()->GetHandle(), 0, 0);
        const DWORD p = static_cast<const DWORD*>(b->GetScanLine(y))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

} // namespace

TEST(GridButton, GroupsCheckingAndClicks)
{
    TButtonForm f;
    TAdvGridButton* loose = f.Button(0);
    loose->SetDown(true);
    EXPECT_FALSE(loose->GetDown()) << "no group, no check: never stays down";
    int clicks = 0;
    // The button cannot stay down, yet a click must still reach its handler.
    loose->OnClick = [&](TObject*) { ++clicks; };
    f.Click(loose);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(loose->GetDown());

    TAdvGridButton* first = f.Button(50);
    TAdvGridButton* second = f.Button(100);
    first->SetGroupIndex(1);
    second->SetGroupIndex(1);
    f.Click(first);
    EXPECT_TRUE(first->GetDown());
    f.Click(second);
    EXPECT_TRUE(second->GetDown());
    EXPECT_FALSE(first->GetDown()) << "pressing the second releases the first";
    f.Click(second);
    EXPECT_TRUE(second->GetDown()) << "without AllowAllUp the down button stays down";
    // Set on the second button only; the first is read back to show that the setting went round
    // the group.
    second->SetAllowAllUp(true);
    EXPECT_TRUE(first->GetAllowAllUp()) << "the group takes the setting";
    f.Click(second);
    EXPECT_FALSE(second->GetDown());

    TAdvGridButton* check = f.Button(150);
    // The check style toggles without any group: the first click puts the button down and the
    // second releases it.
    check->SetStyle(tasCheck);
    f.Click(check);
    EXPECT_TRUE(check->GetDown());
    f.Click(check);
    EXPECT_FALSE(check->GetDown());

    // A release outside the button is no click.
    clicks = 0;
    // The press at (5, 15) hits the loose button, which covers (0, 10) to (40, 34). That button
    // has the counting handler, so a click despite the release at (300, 150) would be counted.
    SendMessageW(f.form->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 15));
    SendMessageW(f.form->GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 150));
    SendMessageW(f.form->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(300, 150));
    EXPECT_EQ(clicks, 0);
}

TEST(GridButton, DropDownPartFiresItsOwnEvent)
{
    TButtonForm f;
    TAdvGridButton* b = f.Button(0);
    b->SetDropDownButton(true);
    int drops = 0, clicks = 0;
    b->OnDropDown = [&](TObject*) { ++drops; };
    b->OnClick = [&](TObject*) { ++clicks; };
    // The button is 40 wide: 35 lies in the drop-down part at its right and 5 in the main part.
    // Each click must fire one event and not the other.
    f.Click(b, 35, 10);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(clicks, 0);
    f.Click(b, 5, 10);
    EXPECT_EQ(clicks, 1);
}

TEST(GridButton, LooksAndTheColourScheme)
{
    TButtonForm f;
    TAdvGridButton* b = f.Button(0);
    struct Case {
        int look;
        TColor color, colorTo, hot, down, borderHot;
        bool rounded;
    };
    const Case cases[] = {
        {0, 0xEDF1F1, 0xDFEBEB, 0xFAFCFC, 0xE0E6E7, 0xC3CECE, true},
        {1, clBtnFace, clNone, 0xEED2C1, 0xE2B598, 0xC56A31, false},
        {4, 0xECE2E1, 0xB39698, 0xCCF4FF, 0x4E91FE, 0, false},
        {6, 0xCAFFFF, 0xA6FFFF, 0xA8F0FD, 0x4DE0FB, 0x808080, false},
    };
    for (const Case& c : cases) {
        // Flat is switched off before each look, so the later check shows that SetLook switches it
        // on again and that it is not left over.
        b->SetFlat(false);
        b->SetLook(c.look);
        EXPECT_EQ(b->GetColor(), c.color) << c.look;
        EXPECT_EQ(b->GetColorTo(), c.colorTo) << c.look;
        EXPECT_EQ(b->GetColorHot(), c.hot) << c.look;
        EXPECT_EQ(b->GetColorDown(), c.down) << c.look;
        EXPECT_EQ(b->GetBorderHotColor(), c.borderHot) << c.look;
        EXPECT_EQ(b->GetRounded(), c.rounded) << c.look;
        EXPECT_TRUE(b->GetFlat()) << c.look;
        EXPECT_EQ(b->GetBorderColor(), clNone);
    }
    // The last case left look 6 in place. An unknown number must leave both the look's number and
    // its colours as they were.
    b->SetLook(7);
    EXPECT_EQ(b->GetColor(), TColor(0xCAFFFF)) << "look 7 changes nothing";
    EXPECT_EQ(b->GetLook(), 6);

    struct Scheme {
        const wchar_t* name;
        bool themed;
        int look;
    };
    // "NormalColor" appears twice: it gives look 2 when themed and look 1 when not, so the
    // scheme's name counts only while a theme is active.
    const Scheme schemes[] = {
        {L"NormalColor", true, 2}, {L"HomeStead", true, 3}, {L"Metallic", true, 4},
        {L"Royale", true, 1},      {L"NormalColor", false, 1},
    };
    for (const Scheme& s : schemes)
        EXPECT_EQ(LookForColorScheme(s.name, s.themed), s.look) << s.name;
    // Here no visual style is active: the button adapts to look 1.
    PlatformProbe().ThemeActive = false;
    b->SetAutoThemeAdapt(true);
    EXPECT_EQ(b->GetLook(), 1);
    // The probe's values are shared by the tests, so they are reset; otherwise the inactive theme
    // would carry over into later ones.
    ResetPlatformProbe();
}

TEST(GridButton, ShadeAndDisabledGlyph)
{
    TButtonForm f;
    TAdvGridButton* b = f.Button(0);
    TOwned<TBitmap> glyph(New<TBitmap>());
    glyph->SetPixelFormat(pf24bit);
    glyph->SetSize(16, 16);
    glyph->GetCanvas()->GetBrush()->SetColor(clWhite);
    glyph->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    glyph->GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(RGB(30, 60, 90)));
    // The dark square covers 4 to 11 in both directions. The checks at (6, 6) and (1, 1) therefore
    // read one point of the square and one of the white edge round it.
    glyph->GetCanvas()->FillRect(TRect(4, 4, 12, 12));
    b->SetGlyph(glyph.get());
    TBitmap* shade = b->GetShade();
    ASSERT_EQ(shade->GetWidth(), 16);
    // The shade turns the dark point into a middle grey and leaves the white one white, whatever
    // the dark colour's own tint was.
    EXPECT_EQ(ColorToRGB(shade->GetCanvas()->GetPixels(6, 6)), RGB(128, 128, 128));
    EXPECT_EQ(ColorToRGB(shade->GetCanvas()->GetPixels(1, 1)), RGB(255, 255, 255));
    // Disabled: (30 + 60 + 90) / 3 = 60, / 2 + 96 = 126; white: 127 + 96 = 223.
    TBitmap* disabled = b->GetGlyphDisabled();
    EXPECT_EQ(ColorToRGB(disabled->GetCanvas()->GetPixels(6, 6)), RGB(126, 126, 126));
    EXPECT_EQ(ColorToRGB(disabled->GetCanvas()->GetPixels(1, 1)), RGB(223, 223, 223));
}

TEST(GridButton, FacesAsPainted)
{
    TButtonForm f;
    TAdvGridButton* b = f.Button(20);
    b->SetBounds(20, 20, 60, 40);
    b->SetColor(static_cast<TColor>(RGB(200, 0, 0)));
    EXPECT_EQ(f.Pixel(50, 40), RGB(200, 0, 0)) << "solid face";
    b->SetColorTo(static_cast<TColor>(RGB(0, 0, 200)));
    // The face runs from y = 20 to 60, so the two samples lie near its ends, 3 pixels below the
    // top and 4 above the bottom. The limits leave room for the steps of the gradient.
    const COLORREF top = f.Pixel(50, 23);
    const COLORREF bottom = f.Pixel(50, 56);
    EXPECT_GT(GetRValue(top), 170);
    EXPECT_GT(GetBValue(bottom), 150) << "a vertical gradient to ColorTo";
    b->SetStyle(tasCheck);
    b->SetColorChecked(static_cast<TColor>(RGB(0, 160, 0)));
    // Without a second checked colour the face is one solid colour, so the centre can be compared
    // exactly. The blue ColorTo set before must not show through.
    b->SetColorCheckedTo(clNone);
    b->SetDown(true);
    EXPECT_EQ(f.Pixel(50, 40), RGB(0, 160, 0)) << "a checked button shows ColorChecked";
}

TEST(GridCheckBox, TogglesByMouseSpaceAndNotWhenReadOnly)
{
    TButtonForm f;
    // A second check box is there to hold the focus at first. Otherwise the tested box might have
    // it already, and the press could not be shown to take it.
    auto* other = New<TAdvCheckBox>(f.form);
    other->SetParent(f.form);
    other->SetBounds(10, 100, 98, 20);
    auto* box = New<TAdvCheckBox>(f.form);
    box->SetParent(f.form);
    box->SetBounds(10, 10, 98, 20);
    EXPECT_EQ(box->GetCaption(), L"TAdvCheckBox");
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    other->SetFocus();
    PumpMessages();

    // Unlike the flat button, the check box has a window of its own, so the messages go straight
    // to it with positions inside the box.
    const HWND h = box->GetHandle();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 8));
    EXPECT_TRUE(box->Focused()) << "the press takes the focus";
    EXPECT_TRUE(box->GetDown());
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 8));
    EXPECT_TRUE(box->GetChecked()) << "so the release toggles";
    EXPECT_FALSE(box->GetDown());
    EXPECT_EQ(clicks, 1);

    // Released outside: no toggle.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 8));
    // Leaving the box with the button held shows it unpressed again, and the release out there
    // changes neither Checked nor the click count.
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 80));
    EXPECT_FALSE(box->GetDown());
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(200, 80));
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(clicks, 1);

    // The space key works in two halves like the mouse: pressing it puts the box down, and
    // releasing it toggles and clicks.
    SendMessageW(h, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(box->GetDown());
    SendMessageW(h, WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(clicks, 2);

    // The box is unchecked at this point, so a toggle despite ReadOnly would show as checked. The
    // click count still goes from 2 to 3.
    box->SetReadOnly(true);
    SendMessageW(h, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(h, WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(box->GetChecked()) << "read-only stays";
    EXPECT_EQ(clicks, 3) << "but still clicks";

    // The grayed state reads as not checked, and setting Checked leaves it for cbChecked.
    box->SetState(cbGrayed);
    EXPECT_FALSE(box->GetChecked());
    box->SetChecked(true);
    EXPECT_EQ(box->GetState(), cbChecked);
}

TEST(GridButton, ActionLinksCaptionCheckedAndGroupWhileTheyAgree)
{
    TButtonForm f;
    TOwned<TActionList> list(New<TActionList>(nullptr));
    auto* action = New<TAction>(f.form);
    action->SetActionList(list.get());
    action->SetCaption(L"Run");
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };

    TAdvGridButton* b = f.Button(10);
    b->SetAction(action);
    EXPECT_EQ(b->GetCaption(), L"Run");
    f.Click(b);
    EXPECT_EQ(runs, 1) << "no click handler: the action runs";
    // The button took "Run" from the action, so both captions agree and the change is passed on.
    // After SetCaption(L"Mine") they differ, and the action's next caption stays away.
    action->SetCaption(L"Go");
    EXPECT_EQ(b->GetCaption(), L"Go") << "equal captions are linked";
    b->SetCaption(L"Mine");
    action->SetCaption(L"Again");
    EXPECT_EQ(b->GetCaption(), L"Mine") << "a caption of its own is not";

    // Checked follows only in a group that may go all up.
    action->SetGroupIndex(0);
    // The button leaves the action's group first, so the action's move to group 3 finds them
    // different and must not take the button along.
    b->SetGroupIndex(2);
    action->SetGroupIndex(3);
    EXPECT_EQ(b->GetGroupIndex(), 2) << "different groups are not linked";
    action->SetChecked(true);
    EXPECT_FALSE(b->GetDown()) << "without AllowAllUp Checked is not linked";
    action->SetChecked(false);
    b->SetAllowAllUp(true);
    // The action was unchecked again before AllowAllUp was set, so this is a real change that the
    // button can follow.
    action->SetChecked(true);
    EXPECT_TRUE(b->GetDown());
    action->SetChecked(false);
    EXPECT_FALSE(b->GetDown());

    // A group mate going down takes the action's Checked away with the button.
    action->SetChecked(true);
    TAdvGridButton* mate = f.Button(60);
    mate->SetGroupIndex(2);
    mate->SetAllowAllUp(true);
    // Pressing the mate releases the first button, and the release is passed back to the action.
    // The link thus works in both directions.
    mate->SetDown(true);
    EXPECT_FALSE(b->GetDown());
    EXPECT_FALSE(action->GetChecked());

    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    f.Click(b);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(runs, 1) << "a handler of its own replaces the action";
    b->OnClick = nullptr;
    // The action is freed while the button still refers to it. The button has to drop the
    // reference, or the click that follows would reach an object that is gone.
    action->Free();
    EXPECT_EQ(b->GetAction(), nullptr) << "the link goes with the action";
    f.Click(b);
    EXPECT_EQ(runs, 1);
}

TEST(GridCheckBox, TransparentCachingKeepsTheBackgroundUntilMoved)
{
    TButtonForm f;
    f.form->SetColor(static_cast<TColor>(RGB(200, 0, 0)));
    auto* box = New<TAdvCheckBox>(f.form);
    box->SetParent(f.form);
    box->SetBounds(10, 60, 98, 20);
    box->SetCaption(L"A");
    box->SetTransparent(true);
    box->SetTransparentCaching(true);
    // A point of the box right of its caption shows what lies under it.
    const auto under = [&] { return f.Pixel(box->GetLeft() + 80, box->GetTop() + 12); };
    PumpMessages();
    EXPECT_EQ(under(), RGB(200, 0, 0));
    // Each sample paints the form afresh in its new colour. Red can therefore only come from the
    // background the box has kept.
    f.form->SetColor(static_cast<TColor>(RGB(0, 0, 200)));
    EXPECT_EQ(under(), RGB(200, 0, 0)) << "the cached background stays";
    box->SetBounds(10, 62, 98, 20);
    EXPECT_EQ(under(), RGB(0, 0, 200)) << "moving drops the cache";

    f.form->SetColor(static_cast<TColor>(RGB(0, 150, 0)));
    // Caching is switched off after the colour change, and the new colour must show without the
    // box being moved.
    box->SetTransparentCaching(false);
    EXPECT_EQ(under(), RGB(0, 150, 0)) << "without caching the parent shows at once";
    box->SetTransparent(false);
    f.form->SetColor(static_cast<TColor>(RGB(90, 90, 0)));
    EXPECT_EQ(under(), RGB(90, 90, 0)) << "an opaque box takes its parent's colour";
}

TEST(GridButton, GlyphPlacementByLayoutMarginAndSpacing)
{
    TButtonForm f;
    TAdvGridButton* b = f.Button(0);
    b->SetBounds(0, 10, 100, 60);
    b->SetShaded(false);
    // A 10 x 10 blue square; its bottom-left pixel is the transparent colour.
    TOwned<TBitmap> glyph(New<TBitmap>());
    glyph->SetPixelFormat(pf24bit);
    glyph->SetSize(10, 10);
    glyph->GetCanvas()->GetBrush()->SetColor(clBlue);
    glyph->GetCanvas()->FillRect(TRect(0, 0, 10, 10));
    glyph->GetCanvas()->SetPixels(0, 9, clWhite);
    b->SetGlyph(glyph.get());
    b->SetCaption(L"Wide text");
    b->SetColor(clWhite);

    // The caption's advance with the button's font, as the layout measures it.
    TOwned<TBitmap> probe(New<TBitmap>());
    // The text is measured with the button's own font, so the expected positions hold whatever
    // width that font has on the machine.
    probe->GetCanvas()->GetFont()->Assign(b->GetFont());
    const TSize text = probe->GetCanvas()->TextExtent(L"Wide text");
    // The content area of a flat button lies 2 pixels inside it.
    const int width = 96, height = 56;

    struct Case {
        const char* name;
        TButtonLayout layout;
        int margin, spacing;
        // For a text 50 wide the centred group starts at (96 - 64) / 2 = 16. Spread evenly it
        // starts at (96 - 60) / 3 = 12, with equal gaps before, between and after. With the glyph
        // at the right, margin 6 comes before the text, and the glyph sits at 6 + 50 + 30 / 2 =
        // 71.
        int left, top; // where the glyph's top-left lands, inside the content area
    };
    const Case cases[] = {
        {"centred group", blGlyphLeft, -1, 4, (width - (10 + 4 + text.cx)) / 2, (height - 10) / 2},
        {"margin", blGlyphLeft, 6, 4, 6, (height - 10) / 2},
        {"spread evenly", blGlyphLeft, -1, -1, (width - 10 - text.cx) / 3, (height - 10) / 2},
        {"spread after a margin", blGlyphRight, 6, -1, 6 + text.cx + (width - 6 - 10 - text.cx) / 2,
         (height - 10) / 2},
        {"spread evenly, glyph on top", blGlyphTop, -1, -1, (width - 10) / 2, (height - 10 - text.cy) / 3},
        {"spread after a margin, glyph below", blGlyphBottom, 3, -1, (width - 10) / 2,
         3 + text.cy + (height - 3 - 10 - text.cy) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b->SetLayout(c.layout);
        b->SetMargin(c.margin);
        b->SetSpacing(c.spacing);
        // The button's top is at y = 10 and the content area starts 2 pixels inside it, so these
        // are the form's coordinates of the glyph's corner.
        const int x = 2 + c.left, y = 10 + 2 + c.top;
        // Two points inside the glyph must be blue and the pixels just left of and above it must
        // not be, which fixes its position exactly. The points avoid its transparent corner.
        EXPECT_EQ(f.Pixel(x + 1, y + 1), RGB(0, 0, 255));
        EXPECT_EQ(f.Pixel(x + 8, y + 8), RGB(0, 0, 255));
        EXPECT_NE(f.Pixel(x - 1, y + 5), RGB(0, 0, 255)) << "the glyph starts there";
        EXPECT_NE(f.Pixel(x + 5, y - 1), RGB(0, 0, 255)) << "the glyph starts there";
    }
}

TEST(GridButton, AThemeOrColourChangeBringsTheSchemesLookBack)
{
    TButtonForm f;
    TAdvGridButton* b = f.Button(0);
    PlatformProbe().ThemeActive = false;
    struct Case {
        const char* name;
        UINT message;
        bool adapting;
        int look;
    };
    const Case cases[] = {
        {"theme change", WM_THEMECHANGED, true, 1},
        {"system colour change", WM_SYSCOLORCHANGE, true, 1},
        {"theme change, not adapting", WM_THEMECHANGED, false, 4},
        {"system colour change, not adapting", WM_SYSCOLORCHANGE, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b->SetAutoThemeAdapt(c.adapting);
        // Look 4 is set after the adapting, so the button starts each case away from look 1. Only
        // the message can bring look 1 back, and only when adapting is on.
        b->SetLook(4);
        // The message goes to the form's window, and the button has to hear of it through its
        // parent.
        SendMessageW(f.form->GetHandle(), c.message, 0, 0);
        EXPECT_EQ(b->GetLook(), c.look);
    }
    ResetPlatformProbe();
}

TEST(GridButton, FacesByStateAsPainted)
{
    const TColor face = static_cast<TColor>(RGB(200, 0, 0));
    const TColor hot = static_cast<TColor>(RGB(0, 200, 0));
    const TColor down = static_cast<TColor>(RGB(0, 0, 200));
    const TColor checked = static_cast<TColor>(RGB(200, 200, 0));
    struct Case {
        const char* name;
        std::function<void(TButtonForm&, TAdvGridButton*)> set;
        TColor middle; // at the face's centre
        // Differs from the middle only where the face has a second colour; in the other cases both
        // points show the same one.
        TColor top;    // 2 pixels inside the top edge
    };
    // The hover is made by the control message alone, so the real mouse pointer's position does
    // not matter.
    const auto hover = [](TAdvGridButton* b) { b->Perform(CM_MOUSEENTER, 0, 0); };
    const Case cases[] = {
        {"resting", [](TButtonForm&, TAdvGridButton*) {}, face, face},
        {"hovered", [&](TButtonForm&, TAdvGridButton* b) { hover(b); }, hot, hot},
        {"hovered, to a second colour",
         [&](TButtonForm&, TAdvGridButton* b) {
             // A gradient from green 200 to black has done 8 of 16 steps at the centre, so green
             // is 200 - 200 * 8 / 16 = 100 there. Near the top edge the first colour still shows.
             b->SetColorHotTo(static_cast<TColor>(RGB(0, 0, 0)));
             hover(b);
         },
         TColor(RGB(0, 200 - 200 * 8 / 16, 0)), hot},
        {"hovered and pressed",
         [&](TButtonForm& f, TAdvGridButton* b) {
             hover(b);
             SendMessageW(f.form->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
         },
         down, down},
        {"down in its group", [](TButtonForm&, TAdvGridButton* b) {
             b->SetGroupIndex(1);
             b->SetDown(true);
         },
         checked, checked},
        {"disabled while hovered",
         [&](TButtonForm&, TAdvGridButton* b) {
             // Hovered first and then disabled, so the case shows that disabling wins over a hover
             // already in effect.
             hover(b);
             b->SetEnabled(false);
         },
         face, face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form and button for each case, since hover, press, group and enabled state would
        // otherwise carry over into the next.
        TButtonForm f;
        TAdvGridButton* b = f.Button(20);
        b->SetBounds(20, 20, 60, 40);
        b->SetColor(face);
        b->SetColorHot(hot);
        b->SetColorDown(down);
        b->SetColorChecked(checked);
        c.set(f, b);
        EXPECT_EQ(f.Pixel(50, 40), ColorToRGB(c.middle));
        EXPECT_EQ(f.Pixel(50, 22), ColorToRGB(c.top));
        // Ends the press of the one case that leaves the mouse button down, before the form is
        // freed. The release lies outside the button.
        SendMessageW(f.form->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(300, 150));
    }
}

TEST(GridButton, DropDownPartDrawsItsArrowInTheFontColour)
{
    TButtonForm f;
    TAdvGridButton* b = f.Button(20);
    b->SetBounds(20, 20, 60, 40);
    b->SetColor(clWhite);
    b->GetFont()->SetColor(static_cast<TColor>(RGB(0, 0, 160)));
    b->SetCaption(L"");
    // The content area is (22, 22) - (78, 58); the arrow's top edge runs
    // from 8 to 4 pixels left of its right side at its middle height.
    const int right = 78, mid = (22 + 58) / 2;
    // Taken before the drop-down part is switched on, so the colour found afterwards at the same
    // point can only come from the arrow.
    EXPECT_EQ(f.Pixel(right - 6, mid), RGB(255, 255, 255)) << "no arrow without the drop-down part";
    b->SetDropDownButton(true);
    // The arrow's top edge covers x = 70 to 74, so right - 6 = 72 is its middle. Pointing down, it
    // still has colour 2 pixels lower but none 2 pixels above.
    EXPECT_EQ(f.Pixel(right - 6, mid), RGB(0, 0, 160));
    EXPECT_EQ(f.Pixel(right - 6, mid + 2), RGB(0, 0, 160));
    EXPECT_EQ(f.Pixel(right - 6, mid - 2), RGB(255, 255, 255));
}

TEST(GridCheckBox, TheBoxSitsByAlignmentAndVerticalAlignment)
{
    TButtonForm f;
    const COLORREF background = RGB(200, 0, 0);
    f.form->SetColor(static_cast<TColor>(background));
    auto* box = New<TAdvCheckBox>(f.form);
    box->SetParent(f.form);
    box->SetBounds(10, 60, 98, 30);
    box->SetCaption(L"");
    struct Case {
        TAlignment alignment;
        TTextLayout vertical;
        // The box is 98 by 30: at the right the frame starts at 98 - 13 = 85, centred at 30 / 2 -
        // 6 = 9 from the top, and at the bottom at 30 - 17 = 13, which leaves 4 pixels below it as
        // at the top.
        int left, top; // the classic 13 x 13 frame's corner in the box
    };
    const Case cases[] = {
        {taLeftJustify, tlTop, 0, 4},
        {taLeftJustify, tlCenter, 0, 30 / 2 - 6},
        {taLeftJustify, tlBottom, 0, 30 - 17},
        {taRightJustify, tlTop, 98 - 13, 4},
        {taRightJustify, tlBottom, 98 - 13, 30 - 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << " " << c.vertical);
        box->SetAlignment(c.alignment);
        box->SetButtonVertAlign(c.vertical);
        const int x = box->GetLeft() + c.left, y = box->GetTop() + c.top;
        // Each check of a frame pixel is paired with one just outside it, so a frame that is
        // shifted by one pixel or has another size fails.
        EXPECT_NE(f.Pixel(x, y + 6), background) << "the frame's left edge";
        EXPECT_EQ(f.Pixel(x - 1, y + 6), background);
        EXPECT_NE(f.Pixel(x + 6, y), background) << "the frame's top edge";
        EXPECT_EQ(f.Pixel(x + 6, y - 1), background);
        EXPECT_NE(f.Pixel(x + 12, y + 12), background) << "13 pixels square";
        EXPECT_EQ(f.Pixel(x + 13, y + 6), background);
        EXPECT_EQ(f.Pixel(x + 6, y + 13), background);
    }
}

TEST(GridCheckBox, ThemedPartsOnlyFromXPWithAStyleAndComCtl6)
{
    struct Case {
        int major, minor, comctl;
        bool themeActive, themed;
    };
    // The rows that expect no theme each miss a single condition: version 5.0 is older than XP's
    // 5.1, the common controls are version 5, or no style is active. This shows that each
    // condition is needed on its own.
    const Case cases[] = {
        {5, 1, 6, true, true},  {10, 0, 6, true, true}, {5, 0, 6, true, false},
        {6, 1, 5, true, false}, {6, 1, 6, false, false},
    };
    for (const Case& c : cases) {
        PlatformProbe().WindowsMajor = c.major;
        PlatformProbe().WindowsMinor = c.minor;
        PlatformProbe().ComCtlMajor = c.comctl;
        PlatformProbe().ThemeActive = c.themeActive;
        EXPECT_EQ(IsThemedEnvironment(), c.themed) << c.major << "." << c.minor << " comctl " << c.comctl;
    }
    ResetPlatformProbe();
}
