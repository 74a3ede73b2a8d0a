// The common answers to the library command (0xA100, sent as a real window
// message to a skinned test control) and to the shared window messages:
// focus colours, sizes, transparency queries, refusals of pointer
// arguments that cannot be followed.
#include "SkinnedControls.h"
#include "sAlphaGraph.h"
#include <atomic>
#include <thread>

using namespace skinned_controls;

namespace {

// Sent as the library sends.
LRESULT Command(HWND Wnd, int Command, LPARAM LParam, Word Low = 0)
{
    // Low carries small arguments that do not go into LParam, such as the 1 or 0 of
    // SKC_SET_UPDATING.
    return LibraryCommand(Wnd, Command, LParam, Low);
}

// Runs the commands one after another on the same box, and later steps build on the state left by
// earlier ones, so their order matters. The box sits in a PANEL box so that a transparent section
// has a skinned parent to ask.
TEST(SkinCommand, EveryCommandOfTheTable)
{
    TControlsScene scene;
    auto* panel = scene.Add<TSkinnedBox>(scene.form.get(), L"PANEL", 10, 10, 200, 150);
    auto* box = scene.Add<TSkinnedBox>(panel, L"SOLID", 10, 10, 40, 30);
    HWND wnd = box->GetHandle();
    TsCommonData& data = *box->Data;
    // The skin's own commands carry their manager in LParam; this is the one the box belongs to.
    const LPARAM m = reinterpret_cast<LPARAM>(scene.manager.get());

    EXPECT_EQ(Command(wnd, SKC_QUERY_HANDLED, 0), 1);
    EXPECT_EQ(Command(wnd, SKC_QUERY_SKIN_DATA, 0), reinterpret_cast<LRESULT>(&data));
    EXPECT_EQ(Command(wnd, SKC_QUERY_APPLICATION, 0), reinterpret_cast<LRESULT>(Application));
    EXPECT_EQ(Command(wnd, SKC_QUERY_COMPLEX_BG, 0), 1);
    EXPECT_EQ(Command(wnd, SKC_QUERY_SCALE, 0), 100);

    // The new state travels in the low word while LParam stays 0.
    Command(wnd, SKC_SET_UPDATING, 0, 1);
    EXPECT_TRUE(data.FUpdating);
    Command(wnd, SKC_SET_UPDATING, 0, 0);
    EXPECT_FALSE(data.FUpdating);
    EXPECT_EQ(Command(wnd, SKC_QUERY_HALF_VISIBLE, 0), 0);
    Command(wnd, SKC_SET_HALF_VISIBLE, 0);
    EXPECT_EQ(Command(wnd, SKC_QUERY_HALF_VISIBLE, 0), 1);

    // The flag is cleared before each command, so that the command itself has to set it.
    data.BGChanged = false;
    Command(wnd, SKC_BG_INVALID, 0);
    EXPECT_TRUE(data.BGChanged);
    data.BGChanged = false;
    Command(wnd, SKC_REPAINT, 0);
    EXPECT_TRUE(data.BGChanged);

    // Printing.
    TOwned<TBitmap> print(MakeBitmap32(4, 4));
    // The DC belongs to the bitmap, so print has to stay alive as long as the control may draw
    // into it.
    HDC dc = print->GetCanvas()->GetHandle();
    Command(wnd, SKC_SET_PRINTING, reinterpret_cast<LPARAM>(dc));
    EXPECT_TRUE(data.CtrlSkinState & 0x200);
    EXPECT_EQ(data.PrintDC, dc);
    // A null DC ends printing and clears the 0x200 bit again.
    Command(wnd, SKC_SET_PRINTING, 0);
    EXPECT_FALSE(data.CtrlSkinState & 0x200);

    // Scale: handled, yet passed on to the window's own procedure too.
    TMessage scale{SkinCommandMessage, SkinCommandWParam(SKC_SET_SCALE), 150, 0};
    // Called directly and not sent, because the handled result is checked here and a sent message
    // would return just the LRESULT. False lets the window's own procedure see the message too,
    // although ScalePercent is already stored.
    EXPECT_FALSE(HandleSkinCommand(scale, &data));
    EXPECT_EQ(data.ScalePercent, 150);
    EXPECT_EQ(Command(wnd, SKC_QUERY_SCALE, 0), 150);

    // Pointer commands.
    struct {
        Integer First = 0, Second = 0;
    } record;
    Command(wnd, SKC_FILL_SKIN_INDEX, reinterpret_cast<LPARAM>(&record));
    // The section index is written to the second integer of the record.
    EXPECT_EQ(record.Second, scene.Section(L"SOLID"));
    RECT bounds{};
    Command(wnd, SKC_QUERY_BOUNDS, reinterpret_cast<LPARAM>(&bounds));
    // The bounds are in the parent's coordinates: left and top 10, right 10 + 40 = 50, bottom 10 +
    // 30 = 40.
    EXPECT_EQ(TRect(bounds), TRect(10, 10, 50, 40));
    // The lower-case name finds the section CLEAR, so the lookup ignores case.
    String name = L"clear";
    EXPECT_EQ(Command(wnd, SKC_SET_SECTION, reinterpret_cast<LPARAM>(name.c_str())), 1);
    EXPECT_EQ(data.SkinIndex, scene.Section(L"CLEAR"));
    name = L"SOLID";
    Command(wnd, SKC_SET_SECTION, reinterpret_cast<LPARAM>(name.c_str()));
    data.BGChanged = false;
    // The command names the section that changed, and a control with a different section must not
    // lose its background.
    Command(wnd, SKC_SECTION_CHANGED, reinterpret_cast<LPARAM>(L"PANEL"));
    EXPECT_FALSE(data.BGChanged) << "another section";
    Command(wnd, SKC_SECTION_CHANGED, reinterpret_cast<LPARAM>(L"SOLID"));
    EXPECT_TRUE(data.BGChanged);

    // State section: an opaque section answers itself.
    TacStateSectionRequest section;
    section.State = 1;
    EXPECT_EQ(Command(wnd, SKC_QUERY_STATE_SECTION, reinterpret_cast<LPARAM>(&section)), 1);
    EXPECT_EQ(section.SkinIndex, scene.Section(L"SOLID"));
    // A transparent one passes the request to its parent.
    name = L"CLEAR";
    Command(wnd, SKC_SET_SECTION, reinterpret_cast<LPARAM>(name.c_str()));
    // A fresh request, so that the index answered by the step before cannot pass for the parent's
    // answer.
    section = TacStateSectionRequest();
    EXPECT_EQ(Command(wnd, SKC_QUERY_STATE_SECTION, reinterpret_cast<LPARAM>(&section)), 1);
    EXPECT_EQ(section.SkinIndex, scene.Section(L"PANEL"));
    name = L"SOLID";
    Command(wnd, SKC_SET_SECTION, reinterpret_cast<LPARAM>(name.c_str()));

    // Caches.
    data.EnsureCacheBmp();
    Command(wnd, SKC_DROP_CACHES, 0);
    EXPECT_EQ(data.FCacheBmp->GetWidth(), 0);
    EXPECT_TRUE(data.BGChanged);
    data.BGChanged = true;
    Command(wnd, SKC_BUILD_CACHE, 0); // the box builds and the common part clears the flag
    EXPECT_FALSE(data.BGChanged);

    // Updating: a cache missing asks for a build; a built one of the right size is ready.
    data.FCacheBmp->SetSize(0, 0);
    data.BGChanged = true;
    const int builds = box->Builds;
    EXPECT_EQ(Command(wnd, SKC_QUERY_UPDATING, 0), 0);
    EXPECT_EQ(box->Builds, builds + 1);
    // 3 by 3 does not match the box of 40 by 30, so the control still counts as updating.
    data.FCacheBmp->SetSize(3, 3);
    EXPECT_EQ(Command(wnd, SKC_QUERY_UPDATING, 0), 1) << "a cache of another size";

    // The skin's own commands: a second manager changes nothing.
    TOwned<TsSkinManager> other(New<TsSkinManager>(nullptr));
    const LPARAM o = reinterpret_cast<LPARAM>(other.get());
    const int index = data.SkinIndex;
    // Both flags are set against what the commands would leave behind, so a command that wrongly
    // accepts the other manager shows up in the checks below.
    data.FUpdating = true;
    data.BGChanged = false;
    for (int command : {SKC_SKIN_LOADED, SKC_SKIN_REMOVED, SKC_REPAINT_SKIN, SKC_FONTS_CHANGED})
        Command(wnd, command, o);
    EXPECT_EQ(data.SkinIndex, index);
    EXPECT_TRUE(data.FUpdating);
    EXPECT_FALSE(data.BGChanged);
    const int paints = box->Paints;
    // The same command with the box's own manager takes effect: it ends the updating state set
    // above and paints before the send returns.
    Command(wnd, SKC_REPAINT_SKIN, m);
    EXPECT_FALSE(data.FUpdating);
    EXPECT_GT(box->Paints, paints) << "repainted at once";
    // Removing the skin forgets the indexes, keeps the control in the updating state and gives the
    // window class the system's button face brush. GetSysColorBrush returns the system's shared
    // brush, so the handles can be compared.
    Command(wnd, SKC_SKIN_REMOVED, m);
    EXPECT_EQ(data.SkinIndex, -1);
    EXPECT_EQ(data.BorderIndex, -1);
    EXPECT_TRUE(data.FUpdating);
    EXPECT_EQ(GetClassLongPtrW(wnd, GCLP_HBRBACKGROUND), reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
    Command(wnd, SKC_SKIN_LOADED, m);
    // The section is looked up again after the removal and gives the same index, as the manager's
    // tables did not change.
    EXPECT_EQ(data.SkinIndex, index);
    EXPECT_EQ(data.FCacheBmp->GetWidth(), 0);

    // Unknown commands are not handled.
    TMessage unknown{SkinCommandMessage, SkinCommandWParam(250), 0, 0};
    EXPECT_FALSE(HandleSkinCommand(unknown, &data));
    // Without control data the command is still reported as handled, while the shared messages are
    // not.
    TMessage any{SkinCommandMessage, SkinCommandWParam(SKC_BG_INVALID), 0, 0};
    EXPECT_TRUE(HandleSkinCommand(any, nullptr));
    EXPECT_FALSE(HandleSkinMessage(any, nullptr));
}

// Covers two refusals: a null pointer, which answers 0, and a pointer sent by another thread,
// whose target must stay as it was.
TEST(SkinCommand, PointerArgumentsThatCannotBeFollowedAreRefused)
{
    TControlsScene scene;
    auto* box = scene.Add<TSkinnedBox>(scene.form.get(), L"SOLID", 10, 10, 40, 30);
    HWND wnd = box->GetHandle();
    for (int command : {SKC_FILL_SKIN_INDEX, SKC_QUERY_BACKGROUND, SKC_PAINT_OUTER_EFFECT, SKC_QUERY_STATE_SECTION,
                        SKC_QUERY_BOUNDS, SKC_SET_SECTION, SKC_SECTION_CHANGED})
        EXPECT_EQ(Command(wnd, command, 0), 0) << command;

    // From another thread the pointer is refused: nothing is written.
    struct {
        // 77 and the bounds below are marker values; a write through the refused pointers would
        // replace them.
        Integer First = 0, Second = 77;
    } record;
    RECT bounds{1, 2, 3, 4};
    // Atomic because the sender writes it while this thread polls it.
    std::atomic<bool> done{false};
    // The thread uses record, bounds and done by reference, so it has to be joined before they go
    // out of scope.
    std::thread sender([&] {
        Command(wnd, SKC_FILL_SKIN_INDEX, reinterpret_cast<LPARAM>(&record));
        Command(wnd, SKC_QUERY_BOUNDS, reinterpret_cast<LPARAM>(&bounds));
        done = true;
    });
    // The sends wait for this thread to serve them.
    while (!done) {
        testing_support::PumpMessages();
        Sleep(1);
    }
    // Joined once done is set. Joining without the pumping above would block for good, with the
    // sender waiting inside its send for this very thread.
    sender.join();
    EXPECT_EQ(record.Second, 77);
    EXPECT_EQ(TRect(bounds), TRect(1, 2, 3, 4));
}

TEST(SkinCommand, ColourOfTransparentSections)
{
    TControlsScene scene;
    // White at 50 % over a parent that answers black: 128 in each channel.
    auto* black = scene.Add<TSkinnedBox>(scene.form.get(), L"SOLID", 10, 10, 200, 150);
    // The colour is changed directly in the loaded table, so the parent answers black whatever the
    // skin file says.
    scene.manager->gd[scene.Section(L"SOLID")].Props[0].Color = 0;
    auto* half = scene.Add<TSkinnedBox>(black, L"HALF", 10, 10, 40, 30);
    // The mix is (255 * 129 + 0 * 127) / 256 = 128, which is 0x80 in each channel.
    EXPECT_EQ(Command(half->GetHandle(), SKC_QUERY_COLOR, 0), 0x808080);

    // Over a system-coloured parent (an unskinned one, or a transparent
    // skinned one that answers the colour as stored): mixed from the real
    // colour, never from the index's bytes.
    TPanel* plain = New<TPanel>(scene.form.get());
    plain->SetParent(scene.form.get());
    plain->SetBounds(220, 10, 90, 90);
    plain->SetColor(clBtnFace);
    auto* clear = scene.Add<TSkinnedBox>(plain, L"CLEAR", 40, 5, 45, 45);
    // A transparent section hands on the parent's colour unchanged, here still the system colour
    // constant and not an RGB value.
    EXPECT_EQ(static_cast<TColor>(Command(clear->GetHandle(), SKC_QUERY_COLOR, 0)), clBtnFace) << "as stored";
    auto* overPlain = scene.Add<TSkinnedBox>(plain, L"HALF", 5, 5, 30, 30);
    auto* overClear = scene.Add<TSkinnedBox>(clear, L"HALF", 5, 5, 30, 30);
    // Resolves the system colour to the RGB value in use on this machine, so the expectation does
    // not depend on the theme.
    const Cardinal face = ColorToRGB(clBtnFace);
    for (TSkinnedBox* box : {overPlain, overClear}) {
        const auto got = static_cast<Cardinal>(Command(box->GetHandle(), SKC_QUERY_COLOR, 0));
        // Each channel is checked by itself. A face channel of 240 gives (255 * 129 + 240 * 127) /
        // 256 = 63375 / 256 = 247.
        for (int shift : {0, 8, 16})
            EXPECT_EQ(static_cast<int>((got >> shift) & 0xFF),
                      (255 * 129 + static_cast<int>((face >> shift) & 0xFF) * 127) / 256)
                << shift;
        // A system colour constant has its top byte set, so zero here shows that a plain RGB value
        // came back.
        EXPECT_EQ(got >> 24, 0u);
    }
    // Opaque: the section's colour.
    auto* solid = scene.Add<TSkinnedBox>(plain, L"PANEL", 5, 40, 30, 30);
    EXPECT_EQ(Command(solid->GetHandle(), SKC_QUERY_COLOR, 0), scene.manager->gd[scene.Section(L"PANEL")].Props[0].Color);
}

// Two edits are needed so that the focus can move from the first to the second. Both the control's
// colour properties and its painted pixels are checked.
TEST(SkinMessage, FocusSwitchesAnEditToItsHotColoursAndBack)
{
    TControlsScene scene;
    auto* edit = scene.Add<TSkinnedEdit>(scene.form.get(), L"EDIT", 10, 10, 120, 24);
    auto* other = scene.Add<TSkinnedEdit>(scene.form.get(), L"EDIT", 10, 50, 120, 24);
    edit->Data->UpdateControlColors(true);
    const TsGeneralData& section = scene.manager->gd[scene.Section(L"EDIT")];
    EXPECT_EQ(edit->GetColor(), section.Props[0].Color);
    // Handles waiting messages, repaints at once and then reads one pixel, 6 from the right edge
    // at half height, so that a pending colour change is included.
    auto centre = [&](TSkinnedEdit* e) {
        testing_support::PumpMessages();
        RedrawWindow(e->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        TOwned<TBitmap> shot = Printed(e->GetHandle());
        return PixelAt(shot.get(), shot->GetWidth() - 6, shot->GetHeight() / 2);
    };
    const COLORREF normal = centre(edit);
    EXPECT_EQ(normal, ColorToRGB(section.Props[0].Color));
    edit->SetFocus();
    testing_support::PumpMessages();
    EXPECT_TRUE(edit->Data->FFocused);
    // Props[1] holds the focused colours and Props[0] the normal ones.
    EXPECT_EQ(edit->GetColor(), section.Props[1].Color);
    EXPECT_EQ(edit->GetFont()->GetColor(), section.Props[1].FontColor.Color);
    EXPECT_EQ(centre(edit), ColorToRGB(section.Props[1].Color));
    other->SetFocus();
    testing_support::PumpMessages();
    EXPECT_FALSE(edit->Data->FFocused);
    EXPECT_EQ(edit->GetColor(), section.Props[0].Color);
    EXPECT_EQ(centre(edit), normal);
}

TEST(SkinMessage, UiStateIsSwallowedOnlyWhenSkinned)
{
    TControlsScene scene;
    auto* box = scene.Add<TSkinnedBox>(scene.form.get(), L"SOLID", 10, 10, 40, 30);
    TMessage ui{WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0, 0};
    EXPECT_TRUE(HandleSkinMessage(ui, box->Data.get()));
    // An unknown section leaves the control unskinned, and the same message is then left to the
    // window's own handling.
    box->Data->SetSkinSection(L"NOSUCHSECTION");
    EXPECT_FALSE(HandleSkinMessage(ui, box->Data.get()));
}

TEST(SkinMessage, SizesRepaintChildrenOnlyForTheDimensionTheBackgroundFollows)
{
    TControlsScene scene;
    auto* panel = scene.Add<TSkinnedBox>(scene.form.get(), L"PANEL", 10, 10, 200, 150);
    auto* child = scene.Add<TSkinnedBox>(panel, L"SOLID", 10, 10, 40, 30);
    // DW and DH are the growth of the panel, Repaints the notices the child must get. Type 0x01
    // follows the width, so 10 more in width gives 1 and 10 more in height gives 0. Types 0x02 and
    // 0x04 follow the height, and 0x00 neither.
    struct Row {
        Word BGType;
        int DW, DH;
        int Repaints;
    } rows[] = {
        {0x01, 10, 0, 1}, {0x01, 0, 10, 0}, {0x02, 0, 10, 1}, {0x02, 10, 0, 0}, {0x00, 10, 10, 0}, {0x04, 0, 10, 1},
    };
    for (const Row& row : rows) {
        child->ParentMoves = 0;
        panel->Data->UpdateIndexes(true);
        // Written after UpdateIndexes and right before the resize, so that the row's value is the
        // one in force when the size changes.
        panel->Data->BGType = row.BGType;
        // The growth adds to the panel's current size, so the panel keeps growing from row to row:
        // 210x150 after the first, 210x160 after the second.
        panel->SetBounds(10, 10, panel->GetWidth() + row.DW, panel->GetHeight() + row.DH);
        testing_support::PumpMessages();
        EXPECT_EQ(child->ParentMoves, row.Repaints) << std::hex << row.BGType << std::dec << " " << row.DW << "x" << row.DH;
        // Clears both state bits so that the next row does not start with what this resize left.
        panel->Data->CtrlSkinState &= ~(0x8000u | 0x10000u);
    }
}

} // namespace

namespace {

// Paints the glow around a control into an image of its parent, first hidden, then visible, then
// once more over the earlier result.
TEST(SkinCommand, OuterEffectIsPaintedIntoTheParentsImageAndTakenBack)
{
    TControlsScene scene;
    auto* panel = scene.Add<TSkinnedBox>(scene.form.get(), L"PANEL", 10, 10, 200, 150);
    auto* box = scene.Add<TSkinnedBox>(panel, L"SOLID", 20, 30, 40, 30);
    TsGeneralData& section = scene.manager->gd[scene.Section(L"SOLID")];
    section.OuterMode = 1;
    // SOLID borrows the glow image of EDIT; the section's entries are changed directly in the
    // manager's table.
    section.OuterMask = scene.manager->GetMaskIndex(L"EDIT", L"GLOW0");
    ASSERT_GE(section.OuterMask, 0);
    // The effect reaches 4 pixels past the control on each side. The box covers 20 to 60 across,
    // so the effect covers 16 to 64 and the test point at x = 18 lies between the two left edges.
    section.OuterOffset = TRect(4, 4, 4, 4);
    section.OuterOpacity = 255;
    TOwned<TBitmap> image(MakeBitmap32(200, 150));
    FillBitmap32Rect(image.get(), TRect(0, 0, 200, 150), 0x00FFFFFF, 255);
    TacBGRequest request;
    request.Bmp = image.get();
    // The image has the panel's size and offset 0, so its coordinates are the panel's own.
    request.Offset = TPoint(0, 0);
    const POINT edge{18, 45};   // inside the effect, left of the control
    // Hidden effects paint nothing.
    SendWndRequest(box->GetHandle(), SKC_PAINT_OUTER_EFFECT, &request);
    EXPECT_EQ(GetBitmap32Pixel(image.get(), edge.x, edge.y) & 0xFFFFFF, 0xFFFFFFu);
    box->Data->FOuterEffects->FVisibility = ovAlways;
    SendWndRequest(box->GetHandle(), SKC_PAINT_OUTER_EFFECT, &request);
    EXPECT_EQ(GetBitmap32Pixel(image.get(), edge.x, edge.y) & 0xFFFFFF, 0xE000E0u);
    ASSERT_TRUE(box->Data->FOuterCache);
    // The control's width plus both offsets: 40 + 4 + 4 = 48.
    EXPECT_EQ(box->Data->FOuterCache->GetWidth(), 48);
    // Painted again over the saved background: the image under it comes back first.
    FillBitmap32Rect(image.get(), TRect(0, 0, 10, 10), 0x00000000, 255);
    // This time the low word is 0x100. The edge must show the same colour as after the first
    // painting, and the point (100, 100) outside the effect must stay white.
    Command(box->GetHandle(), SKC_PAINT_OUTER_EFFECT, reinterpret_cast<LPARAM>(&request), 0x100);
    EXPECT_EQ(GetBitmap32Pixel(image.get(), edge.x, edge.y) & 0xFFFFFF, 0xE000E0u);
    EXPECT_EQ(GetBitmap32Pixel(image.get(), 100, 100) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
