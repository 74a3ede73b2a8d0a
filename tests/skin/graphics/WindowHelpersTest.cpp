// Window and control helpers: skin colours, child walks and painting into
// bitmaps, layered windows read back from the screen, hints, work areas.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "MDIForms.h"
#include "PlatformProbe.h"
#include "SkinnedFormFixtures.h"
#include "StdCtrls.h"
#include "TabControls.h"
#include "TestSupport.h"
#include "sWindowHelpers.h"
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A manager whose palette and title and hint sections the test fills.
struct SkinFixture {
    // The manager has no component owner, so TOwned alone frees it when the fixture goes out of
    // scope.
    TOwned<TsSkinManager> manager{New<TsSkinManager>(nullptr)};
    SkinFixture()
    {
        manager->CommonSkinData.Active = true;
        // Each entry gets its own grey, counted from 1: entry 0 is 0x010101, entry 4 is 0x050505.
        // No entry is black, and a wrong result shows in its value which palette entry was taken.
        // A grey also reads the same in either byte order.
        for (int i = 0; i < PaletteColorCount; ++i)
            manager->Palette[i] = 0x010101 * (i + 1);
        // With -1 the manager has no section of that kind, so the title and hint colours must come
        // from the palette until a test calls AddSection.
        for (Integer& section : manager->ConstData.Sections)
            section = -1;
    }
    // Props[0] holds the normal state and Props[1] the hot one. The section's index is taken after
    // the push, so the first section added to a new fixture gets 0 and the second gets 1. Adding
    // the same kind again would point the manager at the newer entry and leave the older one in
    // the list.
    void AddSection(TacSection Which, TColor Normal, TColor Hot, TColor NormalFont, TColor HotFont)
    {
        TsGeneralData data;
        data.Props[0].Color = Normal;
        data.Props[1].Color = Hot;
        data.Props[0].FontColor.Color = NormalFont;
        data.Props[1].FontColor.Color = HotFont;
        manager->gd.push_back(data);
        manager->ConstData.Sections[Which] = static_cast<Integer>(manager->gd.size() - 1);
    }
};

TEST(ColorToSkinColor, WithoutAnActiveSkinConstantsGiveTheirDefaultRgb)
{
    // The calls below pass no manager. The plain results are expected only while no default
    // manager exists, so a manager left behind by another test stops this one here.
    ASSERT_EQ(DefaultManager, nullptr);
    // Without a skin the constant just loses its top byte: 0xFF00006C becomes 0x00006C. An
    // ordinary colour such as 0x123456 comes back as it is.
    EXPECT_EQ(ColorToSkinColor(TColor(0xFF00006C), nullptr), 0x00006C);
    EXPECT_EQ(ColorToSkinColor(TColor(0xFFAE7400), nullptr), 0xAE7400);
    EXPECT_EQ(ColorToSkinColor(clBtnFace, nullptr), TColor(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(ColorToSkinColor(0x123456, nullptr), 0x123456);

    // The palette of this manager is filled, yet with Active off it must count as no skin at all.
    SkinFixture skin;
    skin.manager->CommonSkinData.Active = false;
    EXPECT_EQ(ColorToSkinColor(TColor(0xFF00006C), skin.manager.get()), 0x00006C);
}

TEST(ColorToSkinColor, ActiveSkinMapsConstantsAndSystemColoursToThePalette)
{
    SkinFixture skin;
    TsSkinManager* m = skin.manager.get();
    const TColor* p = m->Palette;
    EXPECT_EQ(ColorToSkinColor(TColor(0xFF00006C), m), p[pcEditText_Alert]);
    EXPECT_EQ(ColorToSkinColor(TColor(0xFFFFE9BE), m), p[pcBtnToneBlueActive]);
    // System colours stay the system's until the option asks for the skin.
    EXPECT_EQ(ColorToSkinColor(clWindow, m), TColor(GetSysColor(COLOR_WINDOW)));

    // Switched on only after the clWindow check above, which needs the option off. From here on
    // the same clWindow must give the palette's edit background.
    m->Options.ChangeSysColors = true;
    // These rows hold while the manager has no title or hint section. The caption and hint rows
    // are therefore the fallback, and the same system colours are asked for again further down
    // with other results.
    const struct {
        TColor In;
        TColor Out;
    } plain[] = {
        {clBtnFace, p[pcMainColor]},
        {clWindow, p[pcEditBG]},
        {clWindowText, p[pcEditText]},
        {clHighlight, p[pcSelectionBG_Focused]},
        {clActiveCaption, p[pcMainColor]},
        {clCaptionText, p[pcLabelText]},
        {clInfoBk, p[pcEditBG]},
        {clBtnShadow, TColor(MixColors(p[pcMainColor], 0, 180))},
        {clGrayText, TColor(MixColors(p[pcMainColor], p[pcLabelText], 127))},
        {clHotLight, p[pcWebTextHot]},
    };
    for (const auto& c : plain)
        EXPECT_EQ(ColorToSkinColor(c.In, m), c.Out) << std::hex << c.In;

    // Added after the table has been checked, because the sections take precedence over the
    // palette. An active caption uses the hot state of the title section, so 0x222222 with font
    // 0x444444, and an inactive one the normal state. A hint uses the normal state, so 0x666666
    // and 0x888888 must not turn up.
    skin.AddSection(ssFormTitle, 0x111111, 0x222222, 0x333333, 0x444444);
    skin.AddSection(ssHint, 0x555555, 0x666666, 0x777777, 0x888888);
    EXPECT_EQ(ColorToSkinColor(clActiveCaption, m), 0x222222);
    EXPECT_EQ(ColorToSkinColor(clInactiveCaption, m), 0x111111);
    EXPECT_EQ(ColorToSkinColor(clCaptionText, m), 0x444444);
    EXPECT_EQ(ColorToSkinColor(clInactiveCaptionText, m), 0x333333);
    EXPECT_EQ(ColorToSkinColor(clInfoBk, m), 0x555555);
    EXPECT_EQ(ColorToSkinColor(clInfoText, m), 0x777777);
}

TEST(WindowHelpers, WindowAncestry)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    TPanel* panel = New<TPanel>(form.get());
    panel->SetParent(form.get());
    TEdit* edit = New<TEdit>(form.get());
    edit->SetParent(panel);
    // The edit lies two levels below the form, so the search for the top parent has to go on past
    // the panel.
    HWND editWnd = edit->GetHandle();
    EXPECT_EQ(GetTopParentWnd(editWnd), form->GetHandle());
    EXPECT_EQ(GetTopParentWnd(form->GetHandle()), form->GetHandle());
    EXPECT_TRUE(IsSameOrChildWindow(editWnd, form->GetHandle()));
    EXPECT_TRUE(IsSameOrChildWindow(editWnd, editWnd));
    // The relation goes one way: the first window must be the second or lie inside it. A panel is
    // not inside its own edit.
    EXPECT_FALSE(IsSameOrChildWindow(panel->GetHandle(), editWnd));
    EXPECT_FALSE(IsSameOrChildWindow(nullptr, editWnd));
}

TEST(WindowHelpers, WorkAreasAndAlignedSizes)
{
    // Filled with other values first, so that the empty result below proves the rectangle is
    // cleared for a point off the screens and not merely left alone.
    TRect r(1, 2, 3, 4);
    GetWorkAreaAt(TPoint(-30000, -30000), r);
    EXPECT_EQ(r, TRect());
    RECT primary;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0);
    GetWorkAreaAt(TPoint(primary.left + 5, primary.top + 5), r);
    EXPECT_EQ(r, TRect(primary));

    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
    const int widths[] = {30, 40, 50};
    for (int i = 0; i < 3; ++i) {
        TPanel* panel = New<TPanel>(form.get());
        panel->SetParent(form.get());
        panel->SetWidth(widths[i]);
        panel->SetAlign(alLeft);
        // The third panel, 50 wide, is hidden and must not count in the sums.
        panel->SetVisible(i < 2);
    }
    TLabel* label = New<TLabel>(form.get());
    label->SetParent(form.get());
    // An auto-sized label takes its width from its text, so this has to be off for the 15 below to
    // last.
    label->SetAutoSize(false);
    label->SetWidth(15);
    label->SetAlign(alLeft);
    // The two visible panels give 30 + 40 = 70. The last argument adds controls without a window
    // of their own, here the label: 70 + 15 = 85. An alignment that no child has gives 0.
    EXPECT_EQ(SumAlignedChildSizes(form.get(), alLeft, false), 70);
    EXPECT_EQ(SumAlignedChildSizes(form.get(), alLeft, true), 85);
    EXPECT_EQ(SumAlignedChildSizes(form.get(), alRight, true), 0);
    EXPECT_EQ(SumAlignedChildSizes(form.get(), alClient, true), 0);
}

TEST(WindowHelpers, ForEachChildControlSurvivesProceduresThatFreeChildren)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    // The form owns every panel, whatever its parent. That lets FindComponent on the form find E
    // by name from inside the walk.
    auto add = [&](TWinControl* parent, const wchar_t* name) {
        TPanel* p = New<TPanel>(form.get());
        p->SetName(name);
        p->SetParent(parent);
        return p;
    };
    add(form.get(), L"A");
    TPanel* b = add(form.get(), L"B");
    add(b, L"C");
    add(form.get(), L"D");
    add(form.get(), L"E");

    std::vector<String> seen;
    ForEachChildControl(form.get(), nullptr, [&](TControl* child, void*) {
        // The name is copied before anything is freed, since the child may not be touched after
        // its own Free.
        const String name = child->GetName();
        seen.push_back(name);
        if (name == L"A")
            child->Free(); // the visited child itself
        else if (name == L"C")
            form->FindComponent(L"E")->Free(); // a later one, from below
    });
    // A parent comes before its children, and C, inside B, before B's next sibling D. E is freed
    // during the visit to C, before its turn, so the walk must notice that it is gone instead of
    // using a stale pointer. B and D stay directly on the form, hence the count of 2.
    EXPECT_EQ(seen, (std::vector<String>{L"A", L"B", L"C", L"D"}));
    EXPECT_EQ(form->ControlCount(), 2);

    int calls = 0;
    ForEachChildControl(form.get(), &calls, [](TControl*, void* data) { ++*static_cast<int*>(data); });
    EXPECT_EQ(calls, 3); // B, C, D
}

TEST(WindowHelpers, MoveControlBehindReordersSiblings)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    TPanel* panels[3];
    for (TPanel*& p : panels) {
        p = New<TPanel>(form.get());
        p->SetParent(form.get());
        // The windows must exist before the move, as the test compares their stacking order as
        // well as the order in the parent's list.
        p->GetHandle();
    }
    // The moved control ends up directly after the sibling in the list: [A, B, C] becomes [B, A,
    // C].
    MoveControlBehind(panels[0], panels[1]);
    EXPECT_EQ(form->Controls(0), panels[1]);
    EXPECT_EQ(form->Controls(1), panels[0]);
    EXPECT_EQ(form->Controls(2), panels[2]);
    // The window order follows: the next one lies above it.
    EXPECT_EQ(GetWindow(panels[0]->GetHandle(), GW_HWNDPREV), panels[2]->GetHandle());

    // From behind the sibling too: [B, A, C] becomes [A, C, B].
    MoveControlBehind(panels[1], panels[2]);
    EXPECT_EQ(form->Controls(0), panels[0]);
    EXPECT_EQ(form->Controls(1), panels[2]);
    EXPECT_EQ(form->Controls(2), panels[1]);

    // A control without a parent shares no list with the others. Neither moving it nor moving
    // another one behind it may change the order on the form.
    TOwned<TPanel> orphan(New<TPanel>(nullptr));
    MoveControlBehind(orphan.get(), panels[1]);
    MoveControlBehind(panels[2], orphan.get());
    EXPECT_EQ(form->Controls(1), panels[2]);
}

TEST(WindowHelpers, OutputWindowIsAHiddenUnskinnedPopupWithoutOwner)
{
    TOwned<TForm> owner(New<TForm>(nullptr));
    TOwned<TOutputWindow> out(New<TOutputWindow>(owner.get()));
    // The form passed to the constructor does not become the component owner, so TOwned is the
    // only one to free the window. The window's owner in the system's sense is a separate thing,
    // checked below: it is the application's window.
    EXPECT_EQ(out->GetOwner(), nullptr);
    EXPECT_EQ(out->GetCaption(), L"acOutputWindow");
    EXPECT_EQ(out->GetTag(), NoSkinTag);
    EXPECT_EQ(out->GetColor(), clFuchsia);
    HWND wnd = out->GetHandle();
    EXPECT_FALSE(IsWindowVisible(wnd));
    // Only the two clipping bits are masked out. The comparison therefore also rules out a
    // caption, a border and WS_VISIBLE.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE)) & ~WS_CLIPSIBLINGS & ~WS_CLIPCHILDREN, DWORD(WS_POPUP));
    EXPECT_EQ(GetWindow(wnd, GW_OWNER), Application->GetHandle());
    EXPECT_EQ(SendMessageW(wnd, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(SendMessageW(wnd, WM_NCPAINT, 1, 0), 0);
}

TEST(WindowHelpers, MouseOverAGraphicControlNeedsItsParentsHandle)
{
    TOwned<TPanel> parent(New<TPanel>(nullptr));
    TLabel* label = New<TLabel>(parent.get());
    label->SetParent(parent.get());
    // A label has no window and relies on its parent's. The parent must not have one yet either,
    // or the check below would not reach this case.
    ASSERT_FALSE(parent->HandleAllocated());
    EXPECT_FALSE(IsMouseOverControl(label));
    EXPECT_FALSE(IsMouseOverControl(nullptr));
}

TEST(WindowHelpers, SetWindowLayeredAddsLayeringOnceAndAlwaysSetsAlpha)
{
    TOwned<TacGlowForm> glow(New<TacGlowForm>(nullptr));
    glow->SetBounds(40, 40, 30, 30);
    HWND wnd = glow->GetHandle();
    ASSERT_TRUE(LayeredWindowsAvailable());
    // The result tells whether this call added the layered style, not whether it succeeded. The
    // second call returns false, yet the alpha read back is 200 and not 100, so it still took
    // effect.
    EXPECT_TRUE(SetWindowLayered(wnd, true, 100));
    EXPECT_FALSE(SetWindowLayered(wnd, true, 200));
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    EXPECT_TRUE(flags & LWA_ALPHA);

    // Shown first so that the last check means something: taking the layering away must also leave
    // the window hidden.
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    EXPECT_FALSE(SetWindowLayered(wnd, false, 0));
    EXPECT_FALSE(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_FALSE(GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE);
}

TEST(WindowHelpers, PaintLayeredWindowShowsTheBitmapOnScreen)
{
    TOwned<TacGlowForm> glow(New<TacGlowForm>(nullptr));
    glow->SetBounds(60, 70, 40, 30);
    HWND wnd = glow->GetHandle();
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    TOwned<TBitmap> image = Bitmap32(40, 30, 0xFF0000FF);   // opaque blue
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            SetBitmap32Pixel(image.get(), x, y, 0xFF00FF00); // right half green
    // Differs from the form's own position (60, 70), so the window rectangle below proves that
    // painting also moves the window.
    const TPoint at(80, 90);
    PaintLayeredWindow(wnd, image.get(), 255, &at);
    testing_support::PumpMessages();
    EXPECT_TRUE(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(IsWindowVisible(wnd));
    RECT r;
    GetWindowRect(wnd, &r);
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 90);
    // Screen x 85 is column 5 of the image, in the blue half, and 110 is column 30, in the green
    // half. The pixel is polled because the screen may follow the call with a delay.
    EXPECT_EQ(skinned_fixtures::SettledScreenPixel(85, 100, RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(skinned_fixtures::SettledScreenPixel(110, 100, RGB(0, 255, 0)), RGB(0, 255, 0));
}

TEST(WindowHelpers, PaintControlToBitmapPaintsAFormWithItsControls)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(10, 10, 200, 120);
    form->SetColor(0x00C0FFC0);
    TPanel* panel = New<TPanel>(form.get());
    panel->SetParent(form.get());
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(L"");
    panel->SetBounds(100, 10, 80, 60);
    panel->SetColor(0x0000C0FF);
    TEdit* edit = New<TEdit>(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 70, 24);
    edit->SetColor(0x00FFC0C0);
    TLabel* label = New<TLabel>(form.get());
    label->SetParent(form.get());
    label->SetAutoSize(false);
    // A transparent label would show the form's colour at the probed point.
    label->SetTransparent(false);
    label->SetCaption(L"");
    label->SetBounds(10, 80, 60, 20);
    label->SetColor(0x00808000);
    form->Show();
    testing_support::PumpMessages();

    TOwned<TBitmap> bmp = Bitmap32(200, 120, 0);
    PaintControlToBitmap(bmp.get(), form.get(), 0, 0, nullptr, false);
    // Drops the alpha byte. The bitmap keeps blue in the lowest byte while a TColor keeps red
    // there, hence SwapRedBlue in the expected values.
    auto rgb = [&](int x, int y) { return GetBitmap32Pixel(bmp.get(), x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(5, 110), SwapRedBlue(0xC0FFC0));   // the form
    EXPECT_EQ(rgb(140, 40), SwapRedBlue(0x00C0FF));  // the panel
    EXPECT_EQ(rgb(40, 90), SwapRedBlue(0x808000));   // the label
    EXPECT_EQ(rgb(60, 20), SwapRedBlue(0xFFC0C0));   // inside the edit
}

namespace {

// Records the DC's window origin each time the control is asked to erase
// its background into a DC: where the painting of it was placed.
struct TOriginSpy {
    TWinControl* Control;
    TWndMethod Own;
    std::vector<POINT> Origins;
    explicit TOriginSpy(TWinControl* C) : Control(C), Own(C->WindowProc)
    {
        // The hook holds a pointer to this object, so a spy must not be copied or moved, and it
        // must go before its control does. The tests declare it after the form for that reason.
        Control->WindowProc = [this](TMessage& Message) {
            if (Message.Msg == WM_ERASEBKGND && Message.WParam) {
                POINT org{};
                GetWindowOrgEx(reinterpret_cast<HDC>(Message.WParam), &org);
                Origins.push_back(org);
            }
            // Each message still reaches the control's own procedure, so watching it does not
            // change what is painted.
            Own(Message);
        };
    }
    ~TOriginSpy() { Control->WindowProc = Own; }
};

} // namespace

// An MDI main form paints each MDI child first, at the child's place; a tab
// sheet with a border width paints itself and its controls inside it, and
// the caller's DC gets its origin back.
TEST(WindowHelpers, PaintControlToBitmapPlacesMDIChildrenAndTabSheetBorders)
{
    {
        SCOPED_TRACE("MDI");
        TOwned<TMDIParentForm> parent(New<TMDIParentForm>(nullptr));
        parent->SetBounds(20, 20, 320, 240);
        parent->Show();
        auto* child = New<TMDIChildForm>(parent.get(), parent.get());
        child->SetBounds(17, 11, 120, 90);
        child->Show();
        testing_support::PumpMessages();
        ASSERT_EQ(MDIChildCount(parent.get()), 1);
        // Hooked after the child has been shown and the messages pumped, so the erasing done while
        // it appeared is not recorded.
        TOriginSpy spy(child);
        TOwned<TBitmap> bmp = Bitmap32(320, 240, 0);
        PaintControlToBitmap(bmp.get(), parent.get(), 0, 0, nullptr, false);
        ASSERT_FALSE(spy.Origins.empty());
        // A window origin of -17 moves logical 0 to pixel 17, so the negated position of the child
        // is what places it correctly.
        EXPECT_EQ(spy.Origins[0].x, -child->GetLeft());
        EXPECT_EQ(spy.Origins[0].y, -child->GetTop());
        POINT after{};
        GetWindowOrgEx(bmp->GetCanvas()->GetHandle(), &after);
        EXPECT_EQ(after.x, 0);
        EXPECT_EQ(after.y, 0);
    }
    {
        SCOPED_TRACE("tab sheet");
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(20, 20, 320, 240);
        auto* pages = New<TPageControl>(form.get());
        pages->SetParent(form.get());
        pages->SetBounds(5, 5, 300, 200);
        auto* sheet = New<TTabSheet>(pages);
        sheet->SetPageControl(pages);
        sheet->SetBorderWidth(6);
        auto* panel = New<TPanel>(form.get());
        panel->SetParent(sheet);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption(L"");
        panel->SetColor(0x0000C0FF);
        panel->SetBounds(10, 12, 50, 40);
        form->Show();
        testing_support::PumpMessages();
        TOriginSpy sheetSpy(sheet);
        TOwned<TBitmap> bmp = Bitmap32(320, 240, 0);
        PaintControlToBitmap(bmp.get(), sheet, 0, 0, nullptr, false);
        ASSERT_FALSE(sheetSpy.Origins.empty());
        EXPECT_EQ(sheetSpy.Origins[0].x, -6);
        EXPECT_EQ(sheetSpy.Origins[0].y, -6);
        // The panel lies 6 pixels further right and down than its bounds.
        auto rgb = [&](int x, int y) { return GetBitmap32Pixel(bmp.get(), x, y) & 0xFFFFFF; };
        const Cardinal panelColour = SwapRedBlue(0x00C0FF);
        // With the border the panel covers x 16 to 65 and y 18 to 57. The first two probes, (17,
        // 19) and (64, 56), lie just inside opposite corners. The third, (11, 13), would hit the
        // panel only if the border were ignored.
        EXPECT_EQ(rgb(6 + 10 + 1, 6 + 12 + 1), panelColour);
        EXPECT_EQ(rgb(6 + 60 - 2, 6 + 52 - 2), panelColour);
        EXPECT_NE(rgb(10 + 1, 12 + 1), panelColour);
        POINT after{};
        GetWindowOrgEx(bmp->GetCanvas()->GetHandle(), &after);
        EXPECT_EQ(after.x, 0);
        EXPECT_EQ(after.y, 0);
    }
}

// A random row of panels on a form; one of them is painted with its later
// siblings into a bitmap whose origin the caller placed at the panel. Hidden
// or shown, the panel's own rectangle gets the form's colour or its own, the
// later shown siblings on top, and no pixel beside it changes.
struct SiblingScene {
    struct Panel {
        TRect Bounds;
        bool Visible;
    };
    // The order is the stacking order: a later panel lies above an earlier one.
    std::vector<Panel> Panels;
    size_t Target = 0;
    int ShiftX = 0, ShiftY = 0;  // where the parent's (0, 0) lies in the bitmap

    static constexpr int Width = 140, Height = 110;
    // Fills the bitmap before painting. It differs from the form's and the panels' colours, and
    // its alpha byte is compared too, so even a write that changes only alpha is noticed outside
    // the target.
    static constexpr Cardinal Sentinel = 0x7F010203;
    static constexpr TColor FormColour = 0x00204060;
    static TColor Colour(size_t I) { return static_cast<TColor>(0x00305000 + 0x1A0011 * (I + 1)); }

    static SiblingScene Draw(std::mt19937& Random)
    {
        auto in = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
        SiblingScene scene;
        const int count = in(2, 5);
        // The limits keep each panel on the form of 120 x 90: left 80 plus width 40 is 120, top 60
        // plus height 30 is 90. With the largest shift of 20 this just fills the bitmap of 140 x
        // 110.
        for (int i = 0; i < count; ++i)
            scene.Panels.push_back({Bounds(in(0, 80), in(0, 60), in(8, 40), in(8, 30)), in(0, 2) > 0});
        // Stops at count - 2, so the target is never the last panel and has at least one later
        // sibling.
        scene.Target = in(0, count - 2);
        scene.Panels[scene.Target].Visible = in(0, 1) == 0;
        scene.ShiftX = in(0, 20);
        scene.ShiftY = in(0, 20);
        return scene;
    }

    // The first wrong pixel, or nothing.
    std::string Mismatch() const
    {
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBorderStyle(bsNone);
        form->SetBounds(10, 10, 120, 90);
        form->SetColor(FormColour);
        std::vector<TPanel*> made;
        for (size_t i = 0; i < Panels.size(); ++i) {
            TPanel* panel = New<TPanel>(form.get());
            panel->SetParent(form.get());
            panel->SetBevelOuter(bvNone);
            panel->SetCaption(L"");
            panel->SetColor(Colour(i));
            panel->SetBoundsRect(Panels[i].Bounds);
            panel->SetVisible(Panels[i].Visible);
            made.push_back(panel);
        }
        form->Show();
        testing_support::PumpMessages();

        const TRect own = Panels[Target].Bounds;
        TOwned<TBitmap> bmp = Bitmap32(Width, Height, Sentinel);
        HDC dc = bmp->GetCanvas()->GetHandle();
        // Places the panel's corner at logical (0, 0), as the caller is expected to. A panel at
        // left 10 with shift 5 needs an origin of -15, and its first column then lands on pixel
        // 15. The offsets passed to PaintControlToBitmap are the same 15.
        SetWindowOrgEx(dc, -(own.left + ShiftX), -(own.top + ShiftY), nullptr);
        PaintControlToBitmap(bmp.get(), made[Target], own.left + ShiftX, own.top + ShiftY, nullptr, true);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        form->Hide();

        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const TPoint at(x - ShiftX, y - ShiftY);
                Cardinal expected = Sentinel;
                if (own.Contains(at)) {
                    // A hidden target leaves the form's colour in its place. Earlier siblings do
                    // not count, even where one lies under the target.
                    TColor top = Panels[Target].Visible ? Colour(Target) : FormColour;
                    // No break on a hit: the last shown sibling that covers the point is the
                    // topmost and must win.
                    for (size_t k = Target + 1; k < Panels.size(); ++k)
                        if (Panels[k].Visible && Panels[k].Bounds.Contains(at))
                            top = Colour(k);
                    expected = SwapRedBlue(top);
                }
                const Cardinal actual = GetBitmap32Pixel(bmp.get(), x, y);
                // Outside the target all 32 bits must be untouched. Inside only the colour is
                // compared, and alpha may be anything.
                if (expected == Sentinel ? actual != Sentinel : (actual & 0xFFFFFF) != expected) {
                    char text[96];
                    snprintf(text, sizeof(text), "pixel (%d, %d) is %08X, expected %06X", x, y, actual, expected);
                    return text;
                }
            }
        return {};
    }

    std::string Describe() const
    {
        std::string text = "target " + std::to_string(Target) + ", shift " + std::to_string(ShiftX) + "," +
                           std::to_string(ShiftY) + "; panels:";
        for (const Panel& panel : Panels)
            text += " (" + std::to_string(panel.Bounds.left) + "," + std::to_string(panel.Bounds.top) + "," +
                    std::to_string(panel.Bounds.right) + "," + std::to_string(panel.Bounds.bottom) +
                    (panel.Visible ? ")" : " hidden)");
        return text;
    }

    // Drops siblings while the scene still fails.
    SiblingScene Shrunk() const
    {
        // Meant for a scene that already fails. Each success removes one panel and starts the
        // search again from the first, so the loop ends when no single sibling can go without the
        // failure going too. Each try builds and shows a form, which is why this runs only after a
        // mismatch.
        SiblingScene smallest = *this;
        for (bool dropped = true; dropped;) {
            dropped = false;
            for (size_t i = 0; i < smallest.Panels.size() && !dropped; ++i) {
                if (i == smallest.Target)
                    continue;
                SiblingScene fewer = smallest;
                fewer.Panels.erase(fewer.Panels.begin() + static_cast<std::ptrdiff_t>(i));
                // Erasing a panel before the target moves the target down one place: with target 2
                // and panel 0 dropped, it becomes 1.
                if (i < fewer.Target)
                    --fewer.Target;
                if (!fewer.Mismatch().empty()) {
                    smallest = fewer;
                    dropped = true;
                }
            }
        }
        return smallest;
    }
};

TEST(WindowHelpers, AControlAndItsLaterSiblingsFillOnlyItsOwnPlace)
{
    // The seeds are fixed, so a failing scene can be drawn again with the same build. ADD_FAILURE
    // does not stop the loop, and the remaining seeds still run.
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        const SiblingScene scene = SiblingScene::Draw(random);
        const std::string wrong = scene.Mismatch();
        if (!wrong.empty()) {
            const SiblingScene smallest = scene.Shrunk();
            ADD_FAILURE() << "seed " << seed << ": " << wrong << "\nsmallest: " << smallest.Describe() << ": "
                          << smallest.Mismatch();
        }
    }
}

// Later siblings are painted only where they lie on the control: the part
// of a sibling outside it belongs to other places of the caller's bitmap.
TEST(WindowHelpers, LaterSiblingsArePaintedOnlyOnTheControl)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(10, 10, 200, 150);
    auto addPanel = [&](TRect Bounds, TColor Colour) {
        TPanel* panel = New<TPanel>(form.get());
        panel->SetParent(form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetCaption(L"");
        panel->SetColor(Colour);
        panel->SetBoundsRect(Bounds);
        return panel;
    };
    TPanel* below = addPanel(TRect(10, 10, 50, 50), 0x000000C0);
    addPanel(TRect(30, 30, 90, 90), 0x00C00000);
    form->Show();
    testing_support::PumpMessages();

    TOwned<TBitmap> bmp = Bitmap32(200, 150, 0);
    HDC dc = bmp->GetCanvas()->GetHandle();
    SetWindowOrgEx(dc, -below->GetLeft(), -below->GetTop(), nullptr);
    PaintControlToBitmap(bmp.get(), below, below->GetLeft(), below->GetTop(), nullptr, true);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    auto rgb = [&](int x, int y) { return GetBitmap32Pixel(bmp.get(), x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(15, 15), SwapRedBlue(0x0000C0));  // the control
    EXPECT_EQ(rgb(45, 45), SwapRedBlue(0xC00000));  // the sibling on it
    // (60, 60) and (45, 55) both lie on the sibling, which covers 30 to 89 each way, but outside
    // the control, which ends at 49. They must keep the 0 the bitmap started with.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 60, 60), 0u);  // the sibling beside it
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 45, 55), 0u);
}

TEST(WindowHelpers, ClearBitmapRectsMakesCutOutsTransparent)
{
    TOwned<TBitmap> bmp = Bitmap32(10, 10, 0xFF123456);
    // Right and bottom are exclusive: the first rectangle clears pixels 0 and 1 of row 0 and
    // leaves pixel 2. Cleared means alpha as well, so the whole pixel is 0.
    ClearBitmapRects({TRect(0, 0, 2, 1), TRect(8, 9, 10, 10)}, bmp.get());
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 0), 0u);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 9, 9), 0u);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 2, 0), 0xFF123456u);
}

TEST(WindowHelpers, ShowHintAtPlacesAPlainHintAndShowsLongTextsAtOnce)
{
    EXPECT_EQ(ShowHintAt(L"", TRect(0, 0, 10, 10)), nullptr);
    const String text(120, L'x');
    // The caller owns the returned hint and has to free it; an empty text gives none. No messages
    // are pumped before the visibility check, so the window must be up when the call returns.
    TOwned<THintWindow> hint(ShowHintAt(text, TRect(100, 100, 110, 110)));
    ASSERT_TRUE(hint);
    HWND wnd = hint->GetHandle();
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_TRUE(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r;
    GetWindowRect(wnd, &r);
    EXPECT_EQ(r.left, 108);
    EXPECT_EQ(r.top, 116);
    EXPECT_EQ(hint->GetCaption(), text);
}

TEST(WindowHelpers, StartUpBindsTheThemeEntryPoint)
{
    ASSERT_NE(UxThemeModule(), nullptr);
    ASSERT_NE(SetWindowThemeProc, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(SetWindowThemeProc),
              reinterpret_cast<void*>(GetProcAddress(UxThemeModule(), "SetWindowTheme")));
}

} // namespace

#include "acLibraryGlobals.h"

namespace {

TEST(LibraryGlobals, StartValues)
{
    // These are globals, so a test that changes one has to put it back or this one may fail after
    // it.
    EXPECT_EQ(DisabledContentBlend, 100);
    EXPECT_EQ(DisabledFontBlend, 100);
    EXPECT_FALSE(HoverEditColors);
    EXPECT_TRUE(UseDefaultCharset);
    EXPECT_EQ(RepaintListenerControl, nullptr);
    EXPECT_EQ(LibraryMetrics.ArrowSize, 7);
    EXPECT_EQ(LibraryMetrics.ArrowHalf, 4);
    EXPECT_EQ(LibraryMetrics.Sizes[0], 16);
    EXPECT_EQ(LibraryMetrics.Sizes[3], 16);
    NONCLIENTMETRICSW metrics{};
    // The system reads the structure's size from this field, so it must be set before the call.
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    EXPECT_EQ(LibraryMetrics.MessageFontSize, metrics.lfMessageFont.lfHeight);
}

} // namespace
