// The hover and press fade of a skinned form's caption buttons on real
// forms: the fade window over the button and its alpha at each tick for
// step counts 1, 0 and the default 10, the hot glow picture of a skin that
// has one and the pressed glyph, WM_MOUSELEAVE once the cursor left a faded
// in button, and no window left when a fade-out ends. What the fade window
// shows is read from the screen at its place, alpha included.
#include "SkinnedForms.h"
#include "sConst.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"
#include "sTitleButtons.h"
#include <string>
#include <vector>

using namespace skinned_controls;
using namespace skinned_forms;

namespace {

struct TFadeForm : TSkinnedForm {
    int mouseLeaves = 0;
    TWndMethod old;

    explicit TFadeForm(TsSkinManager* Manager) : TSkinnedForm(TRect(160, 120, 500, 340), L"Fading")
    {
        Skin(Manager);
        provider->FormActive = true;
        Repaint();
        old = provider->OldWndProc;
        provider->OldWndProc = [this](TMessage& m) {
            if (m.Msg == WM_MOUSELEAVE)
                ++mouseLeaves;
            old(m);
        };
    }
    ~TFadeForm() { provider->OldWndProc = old; }
    RECT WindowRect() const { return Rect(); }
};

// The screen rounds the blend: alphas within one of each other are the same.
::testing::AssertionResult SameAlphas(const std::vector<int>& Seen, const std::vector<int>& Want)
{
    bool same = Seen.size() == Want.size();
    for (size_t i = 0; same && i < Seen.size(); ++i)
        same = std::abs(Seen[i] - Want[i]) <= 1;
    if (same)
        return ::testing::AssertionSuccess();
    auto text = [](const std::vector<int>& v) {
        std::string s;
        for (int a : v)
            s += std::to_string(a) + " ";
        return s;
    };
    return ::testing::AssertionFailure() << "seen " << text(Seen) << "want " << text(Want);
}

bool NearColour(DWORD Pixel, DWORD Rgb)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((Pixel >> shift) & 0xFF) - static_cast<int>((Rgb >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

// A fade of the close button made as the provider's starter makes it, but
// with the step count as given.
TacSBAnimation* NewFade(TFadeForm& F, Integer Count)
{
    auto* fade = New<TacSBAnimation>(nullptr);
    fade->Provider = F.provider;
    fade->BorderForm = F.provider->BorderForm;
    fade->FormHandle = F.Wnd();
    fade->SkinData = F.provider->FCommonData;
    fade->PBtnData = &F.provider->ButtonClose;
    fade->MaxIterations = Count;
    // The test steps it: its window timer stays quiet while the screen is read.
    fade->SetInterval(600000);
    F.provider->ButtonClose.cpTimer = fade;
    return fade;
}

} // namespace

// ---------------------------------------------------------------------------
TEST(CaptionFade, AlphaPerTickByStepCount)
{
    struct TRow {
        Integer Count;
        bool TimerRuns;
        std::vector<int> Alphas;   // the start frame, then one per tick until full
    };
    const TRow rows[] = {
        {1, false, {255}},
        {0, false, {255}},   // a count below 1 is one step, not a division by zero
        {10, true, {25, 50, 75, 100, 125, 150, 175, 200, 225, 255}},
    };
    TControlsScene scene("Caption");
    scene.form->Hide();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Count);
        TFadeForm f(scene.manager.get());
        const TRect r = f.provider->ButtonClose.cpRect;
        const RECT w = f.WindowRect();
        // A pixel inside the close glyph (18 x 14 from the button's corner).
        const POINT at{w.left + r.left + 6, w.top + r.top + 6};
        f.provider->ButtonClose.cpState = 1;
        // The cursor elsewhere: no mouse message restarts the fade while the screen is read.
        SetCursorPos(0, 0);
        TacSBAnimation* fade = NewFade(f, row.Count);
        fade->StartAnimation(1, true);
        ASSERT_NE(fade->AForm, nullptr);
        RECT l{};
        GetWindowRect(fade->AForm->GetHandle(), &l);
        EXPECT_EQ(l.left, w.left + r.left);
        EXPECT_EQ(l.top, w.top + r.top);
        EXPECT_EQ(fade->GetEnabled(), row.TimerRuns);
        std::vector<int> seen{static_cast<int>(ScreenPixel(at.x, at.y) >> 24)};
        for (size_t tick = 1; tick < row.Alphas.size(); ++tick) {
            fade->OnAnimTimer();
            seen.push_back(static_cast<int>(ScreenPixel(at.x, at.y) >> 24));
        }
        EXPECT_TRUE(SameAlphas(seen, row.Alphas));
        EXPECT_TRUE(NearColour(ScreenPixel(at.x, at.y), 0xC00010u)) << "the hot frame of the close glyph";
        f.provider->KillAnimations();
    }
}

TEST(CaptionFade, AFadeOutStepsDownAndLeavesNoWindow)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TFadeForm f(scene.manager.get());
    const int before = VisibleThreadWindows();
    const TRect r = f.provider->ButtonClose.cpRect;
    const RECT w = f.WindowRect();
    const POINT at{w.left + r.left + 6, w.top + r.top + 6};
    SetCursorPos(at.x, at.y);
    f.provider->SetHotHT(HTCLOSE, true);
    auto* fade = dynamic_cast<TacSBAnimation*>(f.provider->ButtonClose.cpTimer);
    ASSERT_NE(fade, nullptr);
    fade->SetInterval(600000);
    for (int i = 0; i < 12; ++i)
        fade->OnAnimTimer();
    EXPECT_EQ(fade->MaxIterations, -1) << "faded in";
    SetCursorPos(0, 0);
    testing_support::PumpMessages();
    f.provider->SetHotHT(0, true);
    ASSERT_EQ(f.provider->ButtonClose.cpTimer, fade);
    std::vector<int> seen;
    while (fade->AForm && seen.size() < 20) {
        fade->OnAnimTimer();
        if (fade->AForm)
            seen.push_back(static_cast<int>(ScreenPixel(at.x, at.y) >> 24));
    }
    EXPECT_TRUE(SameAlphas(seen, {250, 225, 200, 175, 150, 125, 100, 75, 50, 25}));
    EXPECT_EQ(fade->CurrentState, -1);
    EXPECT_FALSE(fade->GetEnabled());
    EXPECT_EQ(VisibleThreadWindows(), before) << "the fade window is gone";
    EXPECT_EQ(fade->AForm, nullptr);
}

TEST(CaptionFade, AFadedInButtonTellsItsFormOnceTheCursorLeaves)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TFadeForm f(scene.manager.get());
    const TRect r = f.provider->ButtonClose.cpRect;
    const RECT w = f.WindowRect();
    SetCursorPos(w.left + r.left + 4, w.top + r.top + 4);
    f.provider->SetHotHT(HTCLOSE, true);
    auto* fade = dynamic_cast<TacSBAnimation*>(f.provider->ButtonClose.cpTimer);
    ASSERT_NE(fade, nullptr);
    for (int i = 0; i < 15; ++i)
        fade->OnAnimTimer();
    EXPECT_TRUE(fade->GetEnabled()) << "watching the cursor";
    EXPECT_EQ(f.mouseLeaves, 0);
    SetCursorPos(w.left + r.left - 30, w.top + r.top + 4);
    fade->OnAnimTimer();
    EXPECT_EQ(f.mouseLeaves, 1);
    EXPECT_FALSE(fade->Up) << "the form, told, fades the button out";
    fade->OnAnimTimer();
    EXPECT_EQ(f.mouseLeaves, 1) << "once";
    f.provider->KillAnimations();
}

TEST(CaptionFade, AHotButtonShowsItsGlowPictureAndAPressedOneItsGlyph)
{
    struct TRow {
        int HitCode;
        TsCaptionButton TsSkinProvider::*Button;
        int Margin;
        SIZE Glow;
        DWORD Colour;   // 0xRRGGBB of the glow picture
    };
    const TRow rows[] = {
        {HTCLOSE, &TsSkinProvider::ButtonClose, 3, {24, 20}, 0xF00000},
        {HTMAXBUTTON, &TsSkinProvider::ButtonMax, 2, {21, 18}, 0x00F000},
        {HTMINBUTTON, &TsSkinProvider::ButtonMin, 4, {24, 22}, 0xF0F000},
    };
    TControlsScene scene("CaptionGlow");
    scene.form->Hide();
    ASSERT_TRUE(scene.manager->Effects()->AllowGlowing);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.HitCode);
        TFadeForm f(scene.manager.get());
        TsCaptionButton& button = f.provider->*row.Button;
        const TRect r = button.cpRect;
        const RECT w = f.WindowRect();
        SetCursorPos(w.left + r.left + 2, w.top + r.top + 2);
        f.provider->SetHotHT(row.HitCode, true);
        auto* fade = dynamic_cast<TacSBAnimation*>(button.cpTimer);
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->Offset(), row.Margin);
        for (int i = 0; i < 12; ++i)
            fade->OnAnimTimer();
        RECT l{};
        GetWindowRect(fade->AForm->GetHandle(), &l);
        EXPECT_EQ(l.left, w.left + r.left - row.Margin);
        EXPECT_EQ(l.top, w.top + r.top - row.Margin);
        EXPECT_EQ(l.right - l.left, row.Glow.cx);
        EXPECT_EQ(l.bottom - l.top, row.Glow.cy);
        const DWORD hot = ScreenPixel(l.left + row.Glow.cx / 2, l.top + row.Glow.cy / 2);
        EXPECT_TRUE(NearColour(hot, row.Colour)) << std::hex << hot;

        // Pressed: no glow; the glyph's pressed frame over the button itself.
        f.provider->SetPressedHT(row.HitCode);
        fade = dynamic_cast<TacSBAnimation*>(button.cpTimer);
        ASSERT_NE(fade, nullptr);
        for (int i = 0; i < 3; ++i)
            fade->OnAnimTimer();
        ASSERT_NE(fade->AForm, nullptr);
        GetWindowRect(fade->AForm->GetHandle(), &l);
        EXPECT_EQ(l.left, w.left + r.left);
        EXPECT_EQ(l.top, w.top + r.top);
        f.provider->KillAnimations();
    }
}

// A user button's fade shows its glyph: a glyph changed while the button
// fades, whichever way it changes, ends the fade and its window with the
// old picture; the next hover starts a fade of the new one.
TEST(CaptionFade, AUserButtonsGlyphChangeEndsItsFade)
{
    const struct {
        const char* Case;
        void (*Change)(TsTitleButton&);
    } rows[] = {
        {"set anew", [](TsTitleButton& b) {
             const TOwned<TBitmap> other(New<TBitmap>());
             other->SetSize(12, 12);
             b.SetGlyph(other.get());
         }},
        {"assigned in place", [](TsTitleButton& b) {
             const TOwned<TBitmap> other(New<TBitmap>());
             other->SetSize(10, 10);
             b.Glyph->Assign(other.get());
         }},
        {"resized in place", [](TsTitleButton& b) { b.Glyph->SetSize(8, 8); }},
    };
    TControlsScene scene("Caption");
    scene.form->Hide();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TFadeForm f(scene.manager.get());
        TsTitleButton* button = TitleButtonsOf(f.provider)->Add();
        button->Glyph->SetSize(14, 14);
        f.Repaint();
        const TRect r = button->Data.cpRect;
        ASSERT_FALSE(r.IsEmpty());
        const RECT w = f.WindowRect();
        SetCursorPos(w.left + r.left + 2, w.top + r.top + 2);
        f.provider->SetHotHT(1000, true);
        auto* fade = dynamic_cast<TacSBAnimation*>(button->Data.cpTimer);
        ASSERT_NE(fade, nullptr);
        for (int i = 0; i < 3; ++i)
            fade->OnAnimTimer();
        ASSERT_NE(fade->AForm, nullptr);
        const HWND shown = fade->AForm->GetHandle();
        ASSERT_TRUE(IsWindowVisible(shown));
        row.Change(*button);
        EXPECT_EQ(button->Data.cpTimer, nullptr);
        EXPECT_FALSE(IsWindow(shown)) << "no window of the old picture stays";
        f.provider->KillAnimations();
    }
}
