// Forms glued to a master while it moves, snapping to the work area and to
// other skinned forms while a form is dragged, the overlay of a disabled
// form, the form-state bits that hold the form's alignment, and the caption
// extras (form header, added title) repainting the caption. Real skinned
// forms under Wine; moves go through the window's own position messages as
// a drag's do, and one real drag by SendInput.
#include "RealDrag.h"
#include "ScopeExit.h"
#include "SkinnedForms.h"
#include "sConst.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"

using namespace skinned_controls;
using namespace skinned_forms;

namespace {

// The same text goes to the base class twice. The tests put that text in a master's FGluedForms to
// name its slaves, so a form built with another text is not glued even where it touches. Each form
// is skinned and painted before a test uses it.
struct TGlueForm : TSkinnedForm {
    TGlueForm(TsSkinManager* Manager, const wchar_t* Name, const TRect& Bounds) : TSkinnedForm(Bounds, Name, Name)
    {
        Skin(Manager);
        Repaint();
    }
};

// The work area of the primary monitor. The rectangle starts zeroed, so a failed call gives an
// empty area at the origin and not stack contents.
RECT WorkArea()
{
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// Counts in FormsCouples, the one list shared by every master, so a test must pick out its own
// couples. The master is compared by address only.
size_t CouplesOf(TCustomForm* Master)
{
    size_t n = 0;
    for (const TacFormsCouple& c : FormsCouples)
        if (c.Master == Master)
            ++n;
    return n;
}

// Each byte within one of the other's (the screen rounds its blends).
bool Near(DWORD A, DWORD B)
{
    // Walks all four bytes, the alpha in the top one included. Both bytes become int before the
    // subtraction, so 0x7F against 0x80 gives -1 and passes, where unsigned arithmetic would wrap
    // to a huge difference.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((A >> shift) & 0xFF) - static_cast<int>((B >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
TEST(GluedForms, OnlyExactlyTouchingFormsGlueAndFollowTheirMaster)
{
    TCaptionScene scene;
    TGlueForm master(scene.manager.get(), L"Master", TRect(100, 100, 400, 300));
    master.provider->FGluedForms->Add(L"Slave");
    struct TRow {
        const char* Name;
        int Dx, Dy;   // the slave's place relative to the master's top-left
        bool Glued;
    };
    // The master is 300 wide and 200 high. An offset of 300 puts the slave's left at 400, exactly
    // on the master's right edge, and 200 puts its top on the bottom edge at 300. One pixel either
    // way, 299 or 301, must already fail.
    const TRow rows[] = {
        {"touching the right edge", 300, 20, true},
        {"touching the bottom edge", 40, 200, true},
        {"overlapping by one pixel", 299, 20, false},
        {"a pixel apart", 301, 20, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The row before left the master at (160, 130), and the slave's bounds below are reckoned
        // from (100, 100).
        master.MoveTo(100, 100);
        // The slave lives for one row only, so its destruction has to remove its couple before the
        // next row counts again.
        TGlueForm slave(scene.manager.get(), L"Slave", TRect(100 + row.Dx, 100 + row.Dy, 250 + row.Dx, 250 + row.Dy));
        master.provider->FindGluedForms();
        // Stops the test here on a wrong count, as the positions checked after the move would then
        // say nothing.
        ASSERT_EQ(CouplesOf(master.form.get()), row.Glued ? 1u : 0u);
        EXPECT_EQ(master.provider->IsGluedSlave(slave.form.get()), row.Glued);
        // A move by (60, 30). The slave touching the right edge goes from (400, 120) to (460,
        // 150), while the others stay at their own left.
        master.MoveTo(160, 130);
        testing_support::PumpMessages();
        const RECT s = slave.Rect();
        if (row.Glued) {
            EXPECT_EQ(s.left, 160 + row.Dx) << "the slave keeps its offset";
            EXPECT_EQ(s.top, 130 + row.Dy);
        } else {
            EXPECT_EQ(s.left, 100 + row.Dx) << "a form that does not touch stays";
        }
        // Checked for glued and unglued slaves alike: bit 0x40000 must not outlast the move,
        // whichever way the row went.
        EXPECT_EQ(slave.provider->GetFormState() & 0x40000, 0u) << "the coupled mark goes after the move";
    }
    EXPECT_EQ(CouplesOf(master.form.get()), 0u) << "a slave that went took its couple along";
}

// Runs through the life of one couple: made, broken by the slave's own move, made again, and last
// removed because the slave is destroyed while the master lives on.
TEST(GluedForms, ASlaveMovedByItselfIsUngluedAndAFreedOneIsNeverMoved)
{
    TCaptionScene scene;
    TGlueForm master(scene.manager.get(), L"Master", TRect(100, 100, 400, 300));
    master.provider->FGluedForms->Add(L"Slave");
    {
        TGlueForm slave(scene.manager.get(), L"Slave", TRect(400, 100, 550, 250));
        // With snapping on, a short move of the slave could be pulled back to the master. The move
        // below goes 20 pixels away, beyond the snap buffer of 10, so it really parts them.
        slave.provider->FScreenSnap = true;
        master.provider->FindGluedForms();
        ASSERT_TRUE(master.provider->IsGluedSlave(slave.form.get()));
        slave.MoveTo(420, 160);
        EXPECT_FALSE(master.provider->IsGluedSlave(slave.form.get())) << "dragged alone, it lets go";
        // The master's right edge lands on 420, just where the slave's left is. Touching again by
        // a move does not bring the old couple back, so the slave has to stay.
        master.MoveTo(120, 100);
        EXPECT_EQ(slave.Rect().left, 420);
        // Back to the first layout in steps: the master at 100 to 400 and the slave's left at 400.
        // The search is then asked for directly, to have a live couple when the slave goes out of
        // scope.
        slave.MoveTo(420, 100);
        master.MoveTo(100, 100);
        slave.MoveTo(400, 100);
        master.provider->FindGluedForms();
        ASSERT_TRUE(master.provider->IsGluedSlave(slave.form.get()));
    }
    // The slave is gone: its couple went with it, the master moves alone.
    EXPECT_TRUE(FormsCouples.empty());
    // A couple left behind would make this move reach for a form that no longer exists.
    master.MoveTo(130, 110);
    EXPECT_EQ(master.Rect().left, 130);
}

TEST(GluedForms, ActivationGluesTouchingFormsAgain)
{
    TCaptionScene scene;
    TGlueForm master(scene.manager.get(), L"Master", TRect(100, 100, 400, 300));
    master.provider->FGluedForms->Add(L"Slave");
    TGlueForm slave(scene.manager.get(), L"Slave", TRect(400, 140, 550, 290));
    // It lies along the master's whole bottom edge, at y 300, so only its name keeps it from being
    // glued.
    TGlueForm stranger(scene.manager.get(), L"Stranger", TRect(100, 300, 400, 400));
    // Empties the list so that the couple found below can come from nothing but the activation
    // message.
    FormsCouples.clear();
    SendMessageW(master.Wnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_TRUE(master.provider->IsGluedSlave(slave.form.get()));
    EXPECT_FALSE(master.provider->IsGluedSlave(stranger.form.get())) << "touching, but not named";
    // A move by (30, 10) from (100, 100), which takes the slave from (400, 140) to (430, 150).
    master.MoveTo(130, 110);
    EXPECT_EQ(slave.Rect().left, 430);
    EXPECT_EQ(slave.Rect().top, 150);

    // Couples gone, the slave placed elsewhere against the master: the next
    // activation glues it at its new offset.
    FormsCouples.clear();
    // The master now covers 130 to 430 and 110 to 310, so the slave's top touches its bottom edge
    // at offset (100, 200). With the master back at (100, 100), the slave is due at (200, 300).
    slave.MoveTo(230, 310);
    ASSERT_FALSE(master.provider->IsGluedSlave(slave.form.get()));
    // The other kind of activation, by a click, has to glue just as WA_ACTIVE did.
    SendMessageW(master.Wnd(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    ASSERT_TRUE(master.provider->IsGluedSlave(slave.form.get()));
    master.MoveTo(100, 100);
    EXPECT_EQ(slave.Rect().left, 200);
    EXPECT_EQ(slave.Rect().top, 300);
}

TEST(GluedForms, ARealDragOfTheMasterTakesItsSlaveAlong)
{
    TCaptionScene scene;
    TGlueForm master(scene.manager.get(), L"Master", TRect(100, 100, 400, 300));
    master.provider->FGluedForms->Add(L"Slave");
    TGlueForm slave(scene.manager.get(), L"Slave", TRect(400, 120, 560, 260));
    const RECT m = master.Rect();
    // A point 8 pixels below the sizing frame and 60 from the left. The hit test confirms that it
    // is caption, since a press anywhere else would not start a move.
    const POINT grab{m.left + 60, m.top + GetSystemMetrics(SM_CYFRAME) + 8};
    ASSERT_EQ(master.provider->HitTest(TPoint(grab.x, grab.y)), HTCAPTION);
    real_drag::Drag(grab, POINT{grab.x + 40, grab.y + 20}, {}, 10);
    const RECT moved = master.Rect();
    if (moved.left == m.left && moved.top == m.top)
        GTEST_SKIP() << "the system did not drag the window here";
    const RECT s = slave.Rect();
    // Only the distance between the forms is checked, not where the drag ended: 400 - 100 = 300
    // across and 120 - 100 = 20 down, as they were built.
    EXPECT_EQ(s.left - moved.left, 300);
    EXPECT_EQ(s.top - moved.top, 20);
}

TEST(ScreenSnap, EdgesSnapWithinTheBuffer)
{
    TCaptionScene scene;
    const RECT work = WorkArea();
    TGlueForm f(scene.manager.get(), L"Snapper", TRect(300, 300, 500, 450));
    f.provider->FScreenSnap = true;
    // The rows below are worked out for a buffer of 10 and would mean nothing with another
    // default.
    ASSERT_EQ(f.provider->FSnapBuffer, 10);
    struct TRow {
        const char* Name;
        int X, Y;
        int WantX, WantY;
    };
    // The form is 200 by 150, so work.bottom - 157 leaves its lower edge 7 pixels short. Each row
    // tests one axis and keeps the other at 300. A distance of 10 still snaps and 11 does not.
    const TRow rows[] = {
        {"7 pixels from the left edge", work.left + 7, 300, work.left, 300},
        {"11 pixels from the left edge", work.left + 11, 300, work.left + 11, 300},
        {"10 pixels, the buffer's own width", work.left + 10, 300, work.left, 300},
        {"7 pixels above the bottom", 300, work.bottom - 150 - 7, 300, work.bottom - 150},
        {"-5 pixels past the top", 300, work.top - 5, 300, work.top},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        f.MoveTo(row.X, row.Y);
        const RECT r = f.Rect();
        EXPECT_EQ(r.left, row.WantX);
        EXPECT_EQ(r.top, row.WantY);
    }
    // Next to another skinned form: its right edge docks to the other's
    // left, its top to the other's top.
    TGlueForm other(scene.manager.get(), L"Other", TRect(600, 200, 800, 400));
    // Puts the right edge at 594 and the top at 204, that is 6 and 4 pixels off the other form's
    // left and top. Both axes are within the buffer and have to snap in the same move.
    f.MoveTo(600 - 200 - 6, 200 + 4);
    const RECT r = f.Rect();
    EXPECT_EQ(r.right, 600);
    EXPECT_EQ(r.top, 200);
    // Off: it goes where it is put.
    f.provider->FScreenSnap = false;
    // The place of the first row, which snapped there, so only the switch can make the difference.
    f.MoveTo(work.left + 7, 300);
    EXPECT_EQ(f.Rect().left, work.left + 7);
}

// ---------------------------------------------------------------------------
TEST(DisabledOverlay, CoversTheDisabledFormInItsColourAndGoesWhenEnabled)
{
    TCaptionScene scene;
    TGlueForm f(scene.manager.get(), L"Disabled", TRect(200, 160, 440, 340));
    POINT inside{60, 60};
    ClientToScreen(f.Wnd(), &inside);
    // The top byte is masked off here and in the later comparisons with this value, so only the
    // colour counts.
    const DWORD plain = ScreenPixel(inside.x, inside.y) & 0xFFFFFF;

    // The default 255: a modal window above changes nothing on the screen.
    EnableWindow(f.Wnd(), FALSE);
    EXPECT_EQ(f.provider->LayerForm, nullptr);
    EXPECT_EQ(ScreenPixel(inside.x, inside.y) & 0xFFFFFF, plain);
    EnableWindow(f.Wnd(), TRUE);

    // 128 in black: a layer of alpha 127 over the whole form, nothing of its colour.
    f.provider->SetDisabledBlendValue(128);
    EnableWindow(f.Wnd(), FALSE);
    // The layer's handle is read below, so the test ends here if there is no layer.
    ASSERT_NE(f.provider->LayerForm, nullptr);
    EXPECT_NE(f.provider->GetFormState() & 0x100000, 0u);
    RECT layer{}, form = f.Rect();
    GetWindowRect(f.provider->LayerForm->GetHandle(), &layer);
    EXPECT_EQ(layer.left, form.left);
    EXPECT_EQ(layer.right, form.right);
    const DWORD dimmed = ScreenPixel(inside.x, inside.y);
    EXPECT_TRUE(Near(dimmed, 0x7F000000u)) << std::hex << dimmed << ": the form's pixels about halved: alpha 127, no colour";

    // Another colour remakes it, premultiplied.
    f.provider->SetDisabledBlendColor(clWhite);
    // The form stays disabled while the colour changes, so the layer on the screen has to follow
    // at once. White at alpha 127 gives 255 * 127 / 255 = 0x7F in each colour byte, beside the
    // same alpha.
    EXPECT_TRUE(Near(ScreenPixel(inside.x, inside.y), 0x7F7F7F7Fu));

    EnableWindow(f.Wnd(), TRUE);
    EXPECT_EQ(f.provider->LayerForm, nullptr);
    EXPECT_EQ(f.provider->GetFormState() & 0x100000, 0u);
    // The form paints what the layer uncovered once the window system tells it.
    for (int i = 0; i < 20 && (ScreenPixel(inside.x, inside.y) & 0xFFFFFF) != plain; ++i)
        Sleep(10);
    // The wait above gives up after 20 rounds of 10 ms. A pixel still covered by then fails here,
    // and this comparison is exact, without the tolerance of Near.
    EXPECT_EQ(ScreenPixel(inside.x, inside.y) & 0xFFFFFF, plain);
}

// Steps through the form state and watches whether alignment is held. The holds should run 1, 1,
// 2, 1, 0 over the five calls: 0x100 and 0x400 hold it once each, and 0x20 does not.
TEST(FormState, MinimiseAndRestoreBitsHoldTheAlignmentOnceEach)
{
    TCaptionScene scene;
    TGlueForm f(scene.manager.get(), L"Aligned", TRect(200, 160, 440, 340));
    TsSkinProvider* p = f.provider;
    ASSERT_FALSE(f.form->AlignDisabled());
    p->SetFormState(0x100);
    EXPECT_TRUE(f.form->AlignDisabled());
    // Bit 0x100 stays set and an unrelated bit joins it. If every call with 0x100 suspended again,
    // the count would never get back to zero at the end.
    p->SetFormState(0x100 | 0x20);
    p->SetFormState(0x100 | 0x400);
    // Drops 0x100 alone. Releasing everything at this point would let the form align in the middle
    // of a restore.
    p->SetFormState(0x400);
    EXPECT_TRUE(f.form->AlignDisabled()) << "the restore bit still holds it";
    p->SetFormState(0);
    EXPECT_FALSE(f.form->AlignDisabled()) << "each bit suspended it once and resumed it once";
}

// Compares one row of caption pixels before and after each change, so the test needs no knowledge
// of where the text is drawn.
TEST(CaptionExtras, AddedTitleAndHeaderChangesRepaintTheCaption)
{
    TCaptionScene scene;
    TGlueForm f(scene.manager.get(), L"Titled", TRect(200, 160, 520, 340));
    TsSkinProvider* p = f.provider;
    auto caption = [&] {
        // The caption band of the form image, as the frame shows it.
        SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
        TBitmap* cache = p->FCommonData->FCacheBmp;
        std::vector<DWORD> row;
        const int y = p->CaptionHeight(true) / 2 + 4;
        for (int x = 24; x < cache->GetWidth() - 100; ++x)
            row.push_back(GetPixel(cache->GetCanvas()->GetHandle(), x, y));
        return row;
    };
    const auto before = caption();
    p->FAddedTitle->Font->SetColor(clRed);
    p->FAddedTitle->SetText(L"WWWW added");
    const auto added = caption();
    EXPECT_NE(added, before) << "the added text shows";
    EXPECT_NE(std::find(added.begin(), added.end(), static_cast<DWORD>(RGB(255, 0, 0))), added.end())
        << "in the added title's own colour";
    p->FAddedTitle->SetText(L"");
    // The red font is still set, but with no text the row has to match the first one pixel for
    // pixel.
    EXPECT_EQ(caption(), before);
    // The added text is already empty, so a difference can only come from the form's own caption.
    p->FAddedTitle->SetShowMainCaption(false);
    EXPECT_NE(caption(), before) << "the form's own caption text goes";
}

// ---------------------------------------------------------------------------
// The drag fade steps the alpha down to the manager's blend value and stops
// there, with and without a border window; the glued slaves hear each alpha.
TEST(CaptionExtras, TheFormHeaderCoversTheTitleAndTheClientTopInItsState)
{
    TCaptionScene scene;
    TGlueForm f(scene.manager.get(), L"Headed", TRect(200, 160, 520, 340));
    TsSkinProvider* p = f.provider;
    ASSERT_GE(p->FHeaderIndex, 0) << "the skin has a FORMHEADER section";
    const COLORREF HeaderColors[2] = {RGB(0x20, 0x90, 0xA0), RGB(0x30, 0xA0, 0xB0)};
    const COLORREF TitleActive = RGB(0x60, 0x70, 0x30);
    // The client's top in the form image.
    POINT client{0, 0};
    ClientToScreen(f.Wnd(), &client);
    // The height of everything above the client area, which is also the row in the form image
    // where the client begins.
    const int top = client.y - f.Rect().top;
    // Right of the title text, left of the buttons.
    const int x = 180;
    // Sets the active state directly, repaints, and reads one pixel of the form's cached image.
    // CLR_INVALID stands for no cache at all and equals none of the colours compared.
    auto image = [&](bool Active, int Y) {
        p->FormActive = Active;
        f.Repaint();
        TBitmap* cache = p->FCommonData->FCacheBmp;
        return cache ? GetPixel(cache->GetCanvas()->GetHandle(), x, Y) : CLR_INVALID;
    };
    const int band = top / 2;
    EXPECT_EQ(image(true, band), TitleActive) << "no header: the title band";

    // The header now reaches down to top + 20. The rows read at top + 10, within it, and the last
    // check at top + 30, beyond it.
    p->FFormHeader->SetAdditionalHeight(20);
    struct TRow {
        const char* Name;
        bool Active;
        int Y;
        COLORREF Want;
    };
    const TRow rows[] = {
        {"active, in the title band", true, band, HeaderColors[1]},
        {"active, in the client's top", true, top + 10, HeaderColors[1]},
        {"inactive, in the title band", false, band, HeaderColors[0]},
        {"inactive, in the client's top", false, top + 10, HeaderColors[0]},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(image(row.Active, row.Y), row.Want);
    }
    const COLORREF below = image(true, top + 30);
    EXPECT_NE(below, HeaderColors[0]);
    EXPECT_NE(below, HeaderColors[1]) << "the header ends AdditionalHeight below the title";

    // A child asking for its state's section gets the header's at the top.
    TacStateSectionRequest request;
    // The rectangle ends at y 15, inside the 20 pixels that the header adds at the client's top.
    request.R = TRect(10, 5, 40, 15);
    SendWndRequest(f.Wnd(), SKC_QUERY_STATE_SECTION, &request);
    EXPECT_EQ(request.SkinIndex, p->FHeaderIndex);

    // Gone again: the title band as before.
    p->FFormHeader->SetAdditionalHeight(0);
    EXPECT_EQ(image(true, band), TitleActive);
}

// Plays the fade by hand, one tick at a time, once with each skin, and records both the timer's
// own alpha and the one the slave really shows.
TEST(BlendOnMoving, TheAlphaStopsAtTheBlendValueAndSlavesHearIt)
{
    struct TRow {
        const char* Skin;
        bool ExtendedBorders;
    };
    const TRow rows[] = {{"Caption", false}, {"Borders", true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Skin);
        TControlsScene scene(row.Skin);
        scene.form->Hide();
        scene.manager->SetExtendedBorders(row.ExtendedBorders);
        auto& blend = *scene.manager->AnimEffects()->BlendOnMoving;
        blend.Active = true;
        blend.BlendValue = 170;
        blend.Time = 100;   // steps of 85 / (100 / 12): the last one would pass 170
        TGlueForm master(scene.manager.get(), L"Master", TRect(100, 100, 400, 300));
        master.provider->FGluedForms->Add(L"Slave");
        TGlueForm slave(scene.manager.get(), L"Slave", TRect(400, 100, 550, 250));
        if (row.ExtendedBorders && !master.provider->BorderForm)
            GTEST_SKIP() << "no border window for this skin";
        if (row.ExtendedBorders) {
            // The border windows lie around the forms: glue where they touch.
            const RECT m = master.Rect();
            // The forms touch where their grown rectangles meet. The slave is grown by the
            // master's border width and moved right by the overlap: if each side grew by 5, edges
            // at 405 and 395 would shift it by 10.
            TRect grown;
            master.provider->InflateByExtBorders(
                BorderFormExtraBorderWidth(master.provider->BorderForm, master.Wnd()), TRect(m.left, m.top, m.right, m.bottom),
                grown, true);
            TRect slaveGrown;
            const RECT s = slave.Rect();
            master.provider->InflateByExtBorders(
                BorderFormExtraBorderWidth(master.provider->BorderForm, master.Wnd()), TRect(s.left, s.top, s.right, s.bottom),
                slaveGrown, true);
            slave.MoveTo(s.left + grown.right - slaveGrown.left, s.top);
        }
        // What the slave shows: its constant alpha, 255 while not layered.
        auto slaveAlpha = [&] {
            if (!(GetWindowLongW(slave.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED))
                return 255;
            BYTE alpha = 0;
            DWORD flags = 0;
            GetLayeredWindowAttributes(slave.Wnd(), nullptr, &alpha, &flags);
            return static_cast<int>(alpha);
        };
        std::vector<int> heard;
        StartMoveAnimation(master.provider, false);
        auto* timer = dynamic_cast<TacMoveTimer*>(master.provider->FormTimer);
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(master.provider->IsGluedSlave(slave.form.get())) << "the drag start glued the touching form";
        std::vector<double> alphas;
        // With steps of 85 / (100 / 12) = 10.2, eight take 255 to 173.4 and a ninth would reach
        // 163.2, so the value must be held at 170. Fifteen ticks also cover some after the stop.
        for (int i = 0; i < 15; ++i) {
            timer->TimeHandler();
            alphas.push_back(timer->CurrentBlendValue);
            heard.push_back(slaveAlpha());
        }
        for (double a : alphas)
            EXPECT_GE(a, 170.0);
        EXPECT_DOUBLE_EQ(alphas.back(), 170.0) << "down to the blend value, no lower";
        ASSERT_EQ(heard.size(), 15u);
        // After the first tick the slave still shows 255, while by the last it has reached the
        // final value exactly.
        EXPECT_EQ(heard.front(), 255);
        EXPECT_EQ(heard.back(), 170);
        FinishFormAnimation(master.provider, nullptr);
        EXPECT_EQ(slaveAlpha(), 255) << "whole again at the end";
        blend.Active = false;
    }
}
