// The library command message on real windows: skin data answers at once
// without the window system seeing a message, plain windows answer 0,
// pointers above 4 GB arrive whole, broadcasts reach whom they should, and
// graphic children are painted into a DC at their places.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "Buttons.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "TestSupport.h"
#include "ToolBar.h"
#include "acOwnProps.h"
#include "sVclUtils.h"
#include <algorithm>
#include <new>
#include <set>
#include <vector>

namespace {

// Library commands the window system delivered, seen by a thread hook.
std::vector<HWND> hookedWindows;

// Windows calls a WH_CALLWNDPROC hook before a message sent with SendMessage reaches its window
// procedure. A window procedure called directly does not pass here, and that difference is what
// the tests measure.
LRESULT CALLBACK CallWndHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* info = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (info->message == SkinCommandMessage)
            hookedWindows.push_back(info->hwnd);
    }
    // The hook only looks on. Passing the call along keeps other hooks in the chain working, and
    // the first argument is ignored by Windows.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Listens for as long as the object lives. Create it after the windows are set up, and assert
// Installed() first: without the hook an empty hookedWindows would prove nothing.
class HookScope {
public:
    // The hook covers the current thread alone, so no module handle is needed for a procedure
    // inside this process.
    HookScope() : hook_(SetWindowsHookExW(WH_CALLWNDPROC, CallWndHook, nullptr, GetCurrentThreadId()))
    {
        // The list is global, so what an earlier scope collected has to go before this one counts.
        hookedWindows.clear();
    }
    ~HookScope() { UnhookWindowsHookEx(hook_); }
    bool Installed() const { return hook_ != nullptr; }

private:
    HHOOK hook_;
};

// Which controls got which library commands, whatever way they came.
struct Recorder {
    // Grows over the whole test unless cleared, so a later check on the same command also sees the
    // earlier sends.
    std::vector<std::pair<TControl*, int>> log;
    // Wraps the control's current window procedure. The command number sits in the high word of
    // wParam. The entry is written before the old procedure runs, so it is there however the
    // control handles the command.
    void Watch(TControl* control)
    {
        TWndMethod old = control->WindowProc;
        control->WindowProc = [this, control, old](TMessage& m) {
            if (m.Msg == SkinCommandMessage)
                log.emplace_back(control, m.WParamHi());
            old(m);
        };
    }
    // A multiset keeps repeats: a control that got the command twice appears twice, so comparing
    // with an expected set also checks "once each".
    std::multiset<TControl*> Reached(int command) const
    {
        std::multiset<TControl*> reached;
        for (auto [control, c] : log)
            if (c == command)
                reached.insert(control);
        return reached;
    }
};

// Fills itself with one plain colour, or just its left half. The untouched right half then shows
// what was laid under the control before it painted.
class PaintedBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TColor Fill = clRed;
    bool HalfOnly = false;

protected:
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(Fill);
        // For a box 10 wide HalfOnly fills x 0 to 4, so a test that samples x 6 or 8 reads the
        // background.
        GetCanvas()->FillRect(TRect(0, 0, HalfOnly ? GetWidth() / 2 : GetWidth(), GetHeight()));
    }
};

// The owner frees the control, so the raw pointer a test holds stays good as long as its form
// does.
template <class T>
T* Child(TComponent* owner, TWinControl* parent, int left, int top, int width, int height)
{
    T* control = New<T>(owner);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// Pumping the messages lets the show and the first paint finish before a test starts to count or
// paint anything.
TOwned<TForm> ShownForm()
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    form->Show();
    testing_support::PumpMessages();
    return form;
}

// Two different colours tell the routes apart: the skin data answers 0xAABBCC and the control's
// own window procedure 0x336699. Whichever value comes back shows who was asked.
TEST(CommandMessage, SkinDataAnswersWithoutAMessage)
{
    auto form = ShownForm();
    auto* skinned = Child<TPanel>(form.get(), form.get(), 0, 0, 50, 50);
    auto* plain = Child<TPanel>(form.get(), form.get(), 60, 0, 50, 50);
    plain->SetColor(clRed);
    TOwned<TsCommonData> data(New<TsCommonData>(skinned));
    data->WndProc = [](TMessage& m) {
        if (m.Msg != SkinCommandMessage)
            return;
        if (m.WParamHi() == SKC_QUERY_HANDLED)
            m.Result = 1;
        if (m.WParamHi() == SKC_QUERY_COLOR)
            m.Result = 0xAABBCC;
    };
    // This property ties the window to its skin data; GetWndSkinData below finds the object
    // through it.
    SetPropW(skinned->Handle(), L"ACSDATA", data.get());
    skinned->WindowProc = [old = skinned->WindowProc](TMessage& m) {
        if (m.Msg == SkinCommandMessage && m.WParamHi() == SKC_QUERY_COLOR)
            m.Result = 0x336699;
        else
            old(m);
    };

    // Installed after the controls are set up, so that nothing from their creation is counted.
    HookScope hook;
    ASSERT_TRUE(hook.Installed());
    EXPECT_EQ(GetWndSkinData(skinned->Handle()), data.get());
    EXPECT_EQ(SendWndCommand(skinned->Handle(), SKC_QUERY_HANDLED, 0), 1);
    EXPECT_TRUE(QueryWndCommand(skinned->Handle(), SKC_QUERY_HANDLED));
    EXPECT_EQ(GetWindowColor(skinned->Handle()), 0xAABBCC);
    EXPECT_TRUE(hookedWindows.empty()) << "nothing went through the window system";

    // Without skin data the command goes to the window's procedure, by a
    // direct call of ours: the window system sees nothing of it either.
    int plainCommands = 0;
    plain->WindowProc = [old = plain->WindowProc, &plainCommands](TMessage& m) {
        if (m.Msg == SkinCommandMessage)
            ++plainCommands;
        old(m);
    };
    EXPECT_EQ(SendWndCommand(plain->Handle(), SKC_QUERY_HANDLED, 0), 0);
    EXPECT_FALSE(QueryWndCommand(plain->Handle(), SKC_QUERY_HANDLED));
    EXPECT_EQ(GetWindowColor(plain->Handle()), 0) << "an unskinned window answers black";
    // One command each from SendWndCommand, QueryWndCommand and GetWindowColor.
    EXPECT_EQ(plainCommands, 3);
    EXPECT_TRUE(hookedWindows.empty());

    EXPECT_TRUE(HasSkinHandler(skinned->Handle()));
    EXPECT_FALSE(HasSkinHandler(plain->Handle()));
    // A scroll handler as the library notes it.
    SetPropW(plain->Handle(), L"ACSBSC", plain);
    // The handler is set as a window property and also noted with the library. Both are undone
    // below, each by its own call.
    NoteOwnProp(plain->Handle(), L"ACSBSC", plain);
    EXPECT_TRUE(HasSkinHandler(plain->Handle()));
    EXPECT_TRUE(IsControlSkinned(plain));
    EXPECT_FALSE(IsControlSkinned(plain, true)) << "a handler whose window names no skin data";
    RemovePropW(plain->Handle(), L"ACSBSC");
    ForgetOwnProp(L"ACSBSC", plain);

    // Skinned: the control's own answer to command 21; else its colour.
    EXPECT_EQ(GetControlColor(skinned), 0x336699);
    // TColor keeps red in the low byte, so clRed is 0x0000FF.
    EXPECT_EQ(GetControlColor(plain), 0x0000FF);
    EXPECT_EQ(GetControlColor(nullptr), clFuchsia);
    EXPECT_EQ(GetWindowColor(nullptr), clFuchsia);

    // Skinned in the strict sense only with a manager that has the section.
    EXPECT_TRUE(IsControlSkinned(skinned));
    // The strict form also wants a manager and a valid section index, and the data has neither
    // yet.
    EXPECT_FALSE(IsControlSkinned(skinned, true));
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    // One empty section is enough to make index 0 valid; no skin is loaded.
    manager->gd.resize(1);
    data->FSkinManager = manager.get();
    data->SkinIndex = 0;
    EXPECT_TRUE(IsControlSkinned(skinned, true));
    EXPECT_FALSE(data->Skinned(true)) << "the skin is not active";
    manager->CommonSkinData.Active = true;
    EXPECT_TRUE(data->Skinned(true));

    // A graphic control is asked by Perform.
    auto* graphic = Child<PaintedBox>(form.get(), form.get(), 0, 60, 10, 10);
    EXPECT_FALSE(IsControlSkinned(graphic));
    graphic->WindowProc = [old = graphic->WindowProc](TMessage& m) {
        if (m.Msg == SkinCommandMessage && m.WParamHi() == SKC_QUERY_HANDLED)
            m.Result = 1;
        else
            old(m);
    };
    EXPECT_TRUE(IsControlSkinned(graphic));
    // The data object is destroyed before the form, so the property must go first or the window
    // would still name a freed object.
    RemovePropW(skinned->Handle(), L"ACSDATA");

    // A windowed control without a window, or going, is sent nothing.
    TOwned<TPanel> loose(New<TPanel>(nullptr));
    EXPECT_EQ(SendControlCommand(loose.get(), SKC_QUERY_HANDLED, 0), 0);
    // Asking must not create the window as a side effect.
    EXPECT_FALSE(loose->HandleAllocated());
}

// The request travels as a pointer inside a message parameter. Placing it above 4 GB makes a cut
// to 32 bits visible, because the receiver would then see a different address.
TEST(CommandMessage, RequestAboveFourGigabytesArrivesWhole)
{
    if (sizeof(void*) < 8)
        GTEST_SKIP() << "a 32-bit process has no such addresses";
    // MEM_TOP_DOWN asks for the highest free address, which usually lies above 4 GB but need not.
    // The loop below covers the other outcomes.
    void* block = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    // Runs while there is no block or a block that lies too low. It tries fixed addresses from 8
    // GB, doubling up to 512 GB, and stops at the first block above 4 GB.
    for (std::uint64_t base = 0x200000000ull; (!block || reinterpret_cast<std::uintptr_t>(block) <= 0xFFFFFFFFu) &&
                                              base < 0x10000000000ull;
         base *= 2) {
        // A block that came out too low is given back before the next try.
        if (block)
            VirtualFree(block, 0, MEM_RELEASE);
        block = VirtualAlloc(reinterpret_cast<void*>(static_cast<std::uintptr_t>(base)), 4096,
                             MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    }
    ASSERT_NE(block, nullptr);
    ASSERT_GT(reinterpret_cast<std::uintptr_t>(block), 0xFFFFFFFFu);
    // Built in place inside the block, so no delete may touch it: the destructor is called by hand
    // at the end and the pages are released after that.
    auto* request = new (block) TacBGRequest;

    auto form = ShownForm();
    auto* viaWindow = Child<TPanel>(form.get(), form.get(), 0, 0, 50, 50);
    auto* direct = Child<TPanel>(form.get(), form.get(), 60, 0, 50, 50);
    std::vector<LPARAM> received;
    // The request the library's send holds, as the receiver looks it up.
    auto answer = [&received](TMessage& m, HWND Receiver) {
        // Returning false means "not mine", and viaWindow then hands the message to its old
        // procedure. The same happens when no request is found for this receiver.
        if (m.Msg != SkinCommandMessage || m.WParamHi() != SKC_QUERY_BACKGROUND)
            return false;
        auto* r = LibraryArgument<TacBGRequest>(m, Receiver);
        if (!r)
            return false;
        received.push_back(reinterpret_cast<LPARAM>(r));
        r->BgKind = bgColor;
        // Mixing the offset into the colour proves that the receiver read the caller's fields:
        // 0x010203 + 7 gives 0x01020A.
        r->Color = 0x010203 + r->Offset.x;
        m.Result = 1;
        return true;
    };
    viaWindow->WindowProc = [old = viaWindow->WindowProc, answer, wnd = viaWindow->Handle()](TMessage& m) {
        if (!answer(m, wnd))
            old(m);
    };
    TOwned<TsCommonData> data(New<TsCommonData>(direct));
    // The same answer, reached through skin data instead of a window procedure. There is no older
    // handler here, so the returned flag is not needed.
    data->WndProc = [answer, wnd = direct->Handle()](TMessage& m) { answer(m, wnd); };
    SetPropW(direct->Handle(), L"ACSDATA", data.get());

    for (HWND wnd : {viaWindow->Handle(), direct->Handle()}) {
        request->Offset = TPoint(7, 0);
        EXPECT_TRUE(GetWindowBGInfo(*request, wnd, false));
        EXPECT_EQ(request->Color, 0x01020A);
        ASSERT_FALSE(received.empty());
        // The receiver worked on the caller's own request, not on a copy.
        EXPECT_EQ(received.back(), reinterpret_cast<LPARAM>(block));
    }
    EXPECT_TRUE(GetControlBGInfo(*request, viaWindow, false));
    // Two from the loop and one from GetControlBGInfo.
    EXPECT_EQ(received.size(), 3u);
    EXPECT_EQ(received.back(), reinterpret_cast<LPARAM>(block));
    RemovePropW(direct->Handle(), L"ACSDATA");
    request->~TacBGRequest();
    // MEM_RELEASE requires a size of 0 and frees the whole reservation.
    VirtualFree(block, 0, MEM_RELEASE);
}

// A manager that counts as active without a loaded skin: only the main palette colour and the
// active flag are set.
TOwned<TsSkinManager> ActiveManager(TColor global)
{
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    manager->Palette[pcMainColor] = global;
    manager->CommonSkinData.Active = true;
    return manager;
}

// What the caller gets when nobody answers the background request: the control form falls back to
// the control's colour, the window form to a global one, and returns false while still filling in
// the request.
TEST(CommandMessage, UnansweredBackgroundRequests)
{
    auto form = ShownForm();
    auto* panel = Child<TPanel>(form.get(), form.get(), 0, 0, 40, 40);
    panel->SetColor(clRed);
    panel->SetBevelOuter(bvNone);
    testing_support::PumpMessages();

    TacBGRequest request;
    // Any address but null will do: the check below must see that the fallback cleared a leftover
    // bitmap.
    request.Bmp = reinterpret_cast<TBitmap*>(&request);
    EXPECT_TRUE(GetControlBGInfo(request, panel, false));
    EXPECT_EQ(request.BgKind, bgColor);
    EXPECT_EQ(request.Color, 0x0000FF) << "the control's own colour";
    EXPECT_EQ(request.Bmp, nullptr);

    EXPECT_FALSE(GetWindowBGInfo(request, panel->Handle(), false));
    EXPECT_EQ(request.BgKind, bgColor);
    EXPECT_EQ(request.Color, clBtnFace);
    auto manager = ActiveManager(0x123456);
    // A global, set just around the one call, so that no later code finds a manager that is gone.
    DefaultManager = manager.get();
    GetWindowBGInfo(request, panel->Handle(), false);
    DefaultManager = nullptr;
    EXPECT_EQ(request.Color, 0x123456) << "the active skin's global colour";

    // Drawing asked for: the window paints itself into the DC, its origin
    // moved back by the offset and clipped to the requested area.
    auto target = Bitmap32(20, 20, 0xFF808080u);
    request.DrawDC = target->GetCanvas()->GetHandle();
    request.Offset = TPoint(3, 3);
    request.R = TRect(0, 0, 10, 10);
    EXPECT_FALSE(GetWindowBGInfo(request, panel->Handle(), true));
    // GDI may batch drawing calls. The flush makes them land in the bitmap before its pixels are
    // read.
    GdiFlush();
    // The area comes back in the window's coordinates: 0 to 10 moved by the offset 3 becomes 3 to
    // 13.
    EXPECT_EQ(request.R, TRect(3, 3, 13, 13));
    // Bitmap pixels read as 0xRRGGBB, so the panel's clRed, 0x0000FF as a TColor, appears here as
    // 0xFF0000. The mask drops the alpha byte.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 2) & 0xFFFFFF, 0xFF0000u);
    // Target pixel 12,12 is window pixel 15,15, which lies inside the 40 by 40 panel. It would be
    // red without the clip to the requested 10 by 10 area.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 12, 12) & 0xFFFFFF, 0x808080u) << "outside the area";

    request.BgKind = bgImage;
    request.Bmp = target.get();
    request.Offset = TPoint(4, 5);
    TCacheInfo ci = BGInfoToCacheInfo(request);
    EXPECT_TRUE(ci.Ready);
    EXPECT_EQ(ci.Bmp, target.get());
    EXPECT_EQ(ci.X, 4);
    // Bmp still points at the target, so it is the kind, not the pointer, that decides whether the
    // cache counts as ready.
    request.BgKind = bgColor;
    request.Color = clBtnFace;
    request.FillRect = TRect(1, 2, 3, 4);
    ci = BGInfoToCacheInfo(request);
    EXPECT_FALSE(ci.Ready);
    EXPECT_EQ(ci.FillColor, ColorToRGB(clBtnFace));
    EXPECT_EQ(ci.FillRect, TRect(1, 2, 3, 4));
}

// The tree holds one case of each sort under root: a graphic child, a plain panel with children of
// both kinds, a panel with skin data and a child behind it, and a hidden panel.
TEST(Broadcasts, ReachChildrenAsTheirHandlersAllow)
{
    auto form = ShownForm();
    Recorder recorder;
    auto* root = Child<TPanel>(form.get(), form.get(), 0, 0, 200, 150);
    auto* graphic = Child<PaintedBox>(form.get(), root, 0, 0, 10, 10);
    auto* first = Child<TPanel>(form.get(), root, 10, 0, 60, 60);
    auto* grandchild = Child<TPanel>(form.get(), first, 0, 0, 20, 20);
    auto* graphicGrandchild = Child<PaintedBox>(form.get(), first, 30, 0, 10, 10);
    auto* handled = Child<TPanel>(form.get(), root, 80, 0, 60, 60);
    auto* behindHandler = Child<TPanel>(form.get(), handled, 0, 0, 20, 20);
    auto* hidden = Child<TPanel>(form.get(), root, 150, 0, 20, 20);
    hidden->SetVisible(false);
    testing_support::PumpMessages();
    for (TControl* c : std::initializer_list<TControl*>{root, graphic, first, grandchild, graphicGrandchild, handled,
                                                        behindHandler, hidden})
        recorder.Watch(c);
    TOwned<TsCommonData> data(New<TsCommonData>(handled));
    SetPropW(handled->Handle(), L"ACSDATA", data.get());

    TMessage message{SkinCommandMessage, SkinCommandWParam(SKC_RELOAD_DATA), 0, 0};
    BroadcastToChildren(root, message);
    // Neither root, which is the sender's starting point, nor behindHandler is in the set.
    const std::multiset<TControl*> everyone{graphic, first, grandchild, graphicGrandchild, handled, hidden};
    EXPECT_EQ(recorder.Reached(SKC_RELOAD_DATA), everyone) << "once each, not into a skinned window";

    // Static, so that the filter lambda can read it without a capture.
    static TControl* filtered = nullptr;
    filtered = first;
    BroadcastChildFilter = [](TControl* c) { return c == filtered; };
    BroadcastToChildren(root, message);
    BroadcastChildFilter = nullptr;
    std::multiset<TControl*> twice = everyone;
    // The log was not cleared, so the second broadcast adds to the first. The four direct children
    // now count twice, while the two under first stay at one: the filtered control gets the
    // command itself.
    twice.insert({graphic, first, handled, hidden});
    EXPECT_EQ(recorder.Reached(SKC_RELOAD_DATA), twice) << "the filter keeps the broadcast out of its children";

    RefreshChildControls(root);
    EXPECT_EQ(recorder.Reached(SKC_UPDATE_FINISHED), (std::multiset<TControl*>{graphic, first, handled}))
        << "not the hidden child, nor grandchildren";
    // Emptied so that the next check can demand that nothing at all was sent while the animation
    // flag is set.
    recorder.log.clear();
    SkinChangeAnimating = true;
    RefreshChildControls(root);
    SkinChangeAnimating = false;
    EXPECT_TRUE(recorder.log.empty());

    // Window lists: direct children only, hidden ones included.
    BroadcastToChildWindows(root->Handle(), TMessage{SkinCommandMessage, SkinCommandWParam(SKC_PARENT_MOVED), 0, 0});
    // The graphic child is missing because it has no window of its own to be listed.
    EXPECT_EQ(recorder.Reached(SKC_PARENT_MOVED), (std::multiset<TControl*>{first, handled, hidden}));
    RefreshChildWindows(root->Handle());
    // Unlike RefreshChildControls above, the window version also reaches the hidden child.
    EXPECT_EQ(recorder.Reached(SKC_UPDATE_FINISHED), (std::multiset<TControl*>{first, handled, hidden}));
    RemovePropW(handled->Handle(), L"ACSDATA");

    // A child being destroyed ends the broadcast there.
    recorder.log.clear();
    handled->Destroying();
    BroadcastToChildren(root, message);
    // The hidden panel, created after the dying one, is not reached either. The children of first
    // are back because the filter is off.
    EXPECT_EQ(recorder.Reached(SKC_RELOAD_DATA), (std::multiset<TControl*>{graphic, first, grandchild, graphicGrandchild}));
}

// With the offset 4,2 the box at 5,5 lands at 9,7 to 19,17 in the target. Its left half shows its
// own red and its right half the parent's blue.
TEST(GraphicChildren, PaintedIntoADcAtTheirPlaces)
{
    auto form = ShownForm();
    auto* parent = Child<TPanel>(form.get(), form.get(), 0, 0, 60, 40);
    parent->SetColor(clBlue);
    auto* half = Child<PaintedBox>(form.get(), parent, 5, 5, 10, 10);
    half->HalfOnly = true;
    auto* keyed = Child<PaintedBox>(form.get(), parent, 30, 5, 10, 10);
    keyed->Fill = clFuchsia;
    auto* hidden = Child<PaintedBox>(form.get(), parent, 45, 5, 10, 10);
    hidden->Fill = clLime;
    hidden->SetVisible(false);
    testing_support::PumpMessages();
    Recorder recorder;
    recorder.Watch(parent);

    auto target = Bitmap32(80, 60, 0xFF808080u);
    HDC dc = target->GetCanvas()->GetHandle();
    // Taken after the target's DC exists, so its creation is not counted. An equal count
    // afterwards shows that painting left no GDI object behind.
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    PaintGraphicControlsToDC(dc, parent, TPoint(4, 2), true);
    GdiFlush();
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);
    // Holds target by reference, so it reads the new bitmap each time target is replaced below.
    auto at = [&](int x, int y) { return GetBitmap32Pixel(target.get(), x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(5 + 4 + 1, 5 + 2 + 1), 0xFF0000u) << "the child's own paint";
    EXPECT_EQ(at(5 + 4 + 8, 5 + 2 + 8), 0x0000FFu) << "the parent's colour laid under it";
    EXPECT_EQ(at(5 + 4 + 10, 5 + 2 + 1), 0x808080u) << "right of the child";
    EXPECT_EQ(at(30 + 4 + 1, 5 + 2 + 1), 0x808080u) << "a fuchsia child is not copied";
    EXPECT_EQ(at(45 + 4 + 1, 5 + 2 + 1), 0x808080u) << "a hidden child is not painted";
    EXPECT_TRUE(recorder.Reached(SKC_SET_HALF_VISIBLE).empty());

    // Visibility is judged where a child lands: at its bounds moved by Offset.
    target = Bitmap32(80, 60, 0xFF808080u);
    dc = target->GetCanvas()->GetHandle();
    // Only x 40 to 79 is open. The box's own bounds, 5 to 15, lie outside, but moved by 40 it
    // lands at 45 to 55, inside. A test on the unmoved bounds would skip it.
    IntersectClipRect(dc, 40, 0, 80, 60);
    PaintGraphicControlsToDC(dc, parent, TPoint(40, 2), true);
    GdiFlush();
    EXPECT_EQ(at(5 + 40 + 1, 5 + 2 + 1), 0xFF0000u);
    SelectClipRgn(dc, nullptr);

    // Nothing visible in the DC: the parent is told it is half visible.
    target = Bitmap32(80, 60, 0xFF808080u);
    dc = target->GetCanvas()->GetHandle();
    // An empty clip region leaves no pixel of the DC visible.
    IntersectClipRect(dc, 0, 0, 0, 0);
    PaintGraphicControlsToDC(dc, parent, TPoint(4, 2), true);
    // One notice in total, although the parent has several children, and none from the two paints
    // before.
    EXPECT_EQ(recorder.Reached(SKC_SET_HALF_VISIBLE).size(), 1u);
    EXPECT_EQ(at(5 + 4 + 1, 5 + 2 + 1), 0x808080u);
}

// The parent's background under each child, by the kind of its answer: its
// image at the child's place moved by the answer's offset; a cache being
// rebuilt, whose image holds only the border strips outside FillRect, over
// the answer's colour; and an opaque child's own colour whatever the answer.
TEST(GraphicChildren, TheParentsBackgroundIsLaidUnderEachChild)
{
    auto form = ShownForm();
    auto* parent = Child<TPanel>(form.get(), form.get(), 0, 0, 60, 40);
    auto* atTop = Child<PaintedBox>(form.get(), parent, 1, 1, 10, 10);
    auto* inside = Child<PaintedBox>(form.get(), parent, 20, 15, 10, 10);
    auto* atCorner = Child<PaintedBox>(form.get(), parent, 50, 30, 10, 10);
    auto* opaque = Child<PaintedBox>(form.get(), parent, 35, 1, 10, 10);
    opaque->ControlStyle << csOpaque;
    opaque->SetColor(clLime);
    // Each sample below lies at least 6 to the right of its box's left edge, beyond the painted
    // half, except none reads the red.
    for (PaintedBox* box : {atTop, inside, atCorner, opaque})
        box->HalfOnly = true;
    testing_support::PumpMessages();

    // Every pixel of the image tells where it came from.
    auto image = Bitmap32(62, 43);
    // The factors keep both channels within a byte, at most 183 and 210, so no two pixels share a
    // colour.
    const auto imagePixel = [](int x, int y) { return static_cast<Cardinal>(RGB(x * 3, y * 5, 0x40)); };
    for (int y = 0; y < 43; ++y)
        for (int x = 0; x < 62; ++x)
            SetPixelV(image->GetCanvas()->GetHandle(), x, y, imagePixel(x, y));
    GdiFlush();
    Byte kind = bgImage;
    TWndMethod old = parent->WindowProc;
    // Holds kind and image by reference: the case loop changes the answer through kind, and the
    // old procedure must be put back before these locals go.
    parent->WindowProc = [&, old](TMessage& m) {
        if (m.Msg == SkinCommandMessage && m.WParamHi() == SKC_QUERY_BACKGROUND) {
            if (auto* request = static_cast<TacBGRequest*>(LibraryRequestArgument(m, parent))) {
                request->BgKind = kind;
                request->Bmp = image.get();
                request->Color = clBlue;
                // Added to what the library put there, not set. The pixel at 28,23 in the parent
                // therefore shows image pixel 30,26.
                request->Offset.x += 2;
                request->Offset.y += 3;
                // Here the four numbers are strip widths, not corners: 3 left and right, 6 top and
                // bottom. In the 62 by 43 image the right strip starts at x 59 and the bottom one
                // at y 37. Parent x 58 is image x 60, in the strip; parent x 56 is 58, outside it.
                request->FillRect = TRect(3, 6, 3, 6);
                m.Result = 1;
                return;
            }
        }
        old(m);
    };
    // A pixel of the image as the bitmap shows it (blue in the low byte).
    const auto shown = [&](int x, int y) {
        // The image colour has red in the low byte while pixels read back have blue there, so the
        // two are swapped.
        const Cardinal c = imagePixel(x, y);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    };
    const struct {
        const char* what;
        Byte kind;
        int x, y;               // in the parent
        Cardinal expected;      // 0xRRGGBB
    } cases[] = {
        {"image under a child", bgImage, 20 + 8, 15 + 8, shown(28 + 2, 23 + 3)},
        {"image under a child at the top", bgImage, 1 + 8, 1 + 1, shown(9 + 2, 2 + 3)},
        {"an opaque child's own colour", bgImage, 35 + 8, 1 + 8, 0x00FF00},
        {"not ready: the colour inside the strips", bgNotReady, 20 + 8, 15 + 8, 0x0000FF},
        {"not ready: the top strip", bgNotReady, 1 + 8, 1 + 1, shown(9 + 2, 2 + 3)},
        {"not ready: below the top strip", bgNotReady, 1 + 8, 1 + 2, 0x0000FF},
        {"not ready: the bottom strip", bgNotReady, 50 + 6, 30 + 6, shown(56 + 2, 36 + 3)},
        {"not ready: above the bottom strip", bgNotReady, 50 + 6, 30 + 3, 0x0000FF},
        {"not ready: the right strip", bgNotReady, 50 + 8, 30 + 2, shown(58 + 2, 32 + 3)},
        {"not ready: left of the right strip", bgNotReady, 50 + 6, 30 + 2, 0x0000FF},
        {"not ready: an opaque child's own colour", bgNotReady, 35 + 8, 1 + 8, 0x00FF00},
    };
    for (const auto& c : cases) {
        kind = c.kind;
        // A fresh grey target for each case, so no pixel can be left over from the one before.
        auto target = Bitmap32(60, 40, 0xFF808080u);
        PaintGraphicControlsToDC(target->GetCanvas()->GetHandle(), parent, TPoint(0, 0), true);
        GdiFlush();
        EXPECT_EQ(GetBitmap32Pixel(target.get(), c.x, c.y) & 0xFFFFFF, c.expected) << c.what;
    }
    parent->WindowProc = old;
}

// Tool buttons that the tool bar draws as its own buttons are left out;
// separators and dividers are painted like any graphic child.
TEST(GraphicChildren, ToolBarButtonsAreLeftToTheToolBar)
{
    auto form = ShownForm();
    auto* bar = Child<TToolBar>(form.get(), form.get(), 0, 0, 280, 30);
    bar->SetColor(clBlue);
    const TToolButtonStyle styles[] = {tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider};
    std::vector<TToolButton*> buttons;
    for (TToolButtonStyle style : styles) {
        auto* button = New<TToolButton>(form.get());
        button->SetStyle(style);
        button->SetParent(bar);
        buttons.push_back(button);
    }
    testing_support::PumpMessages();
    auto target = Bitmap32(300, 50, 0xFF808080u);
    PaintGraphicControlsToDC(target->GetCanvas()->GetHandle(), bar, TPoint(0, 0), true);
    GdiFlush();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const TRect r = buttons[i]->GetBoundsRect();
        // A button without area has no centre of its own, and the pixel checks below would say
        // nothing about it.
        ASSERT_GT(r.Width(), 0);
        ASSERT_GT(r.Height(), 0);
        const Cardinal centre =
            GetBitmap32Pixel(target.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2) & 0xFFFFFF;
        // It is enough that the grey is gone; how a separator looks is not fixed here.
        if (styles[i] == tbsSeparator || styles[i] == tbsDivider)
            EXPECT_NE(centre, 0x808080u) << "painted";
        else
            EXPECT_EQ(centre, 0x808080u) << "left out";
    }
}

// A speed button being designed paints itself, past what is hooked into its
// window procedure; at run time the hooked procedure paints it.
TEST(GraphicChildren, ADesignedSpeedButtonPaintsItself)
{
    auto form = ShownForm();
    auto* parent = Child<TPanel>(form.get(), form.get(), 0, 0, 60, 40);
    auto* button = Child<TSpeedButton>(form.get(), parent, 5, 5, 30, 20);
    const TWndMethod own = button->WindowProc;
    button->WindowProc = [own](TMessage& Message) {
        // A paint message with a DC in wParam asks for drawing into that DC. Green marks that the
        // hooked procedure did it.
        if (Message.Msg == WM_PAINT && Message.WParam) {
            RECT r{0, 0, 30, 20};
            TBrushHandle green(CreateSolidBrush(RGB(0, 0xFF, 0)));
            FillRect(reinterpret_cast<HDC>(Message.WParam), &r, green.Get());
            return;
        }
        own(Message);
    };
    testing_support::PumpMessages();
    for (const bool designing : {false, true}) {
        SCOPED_TRACE(designing ? "designing" : "running");
        button->SetDesigning(designing);
        auto target = Bitmap32(80, 60, 0xFF808080u);
        PaintGraphicControlsToDC(target->GetCanvas()->GetHandle(), parent, TPoint(0, 0), true);
        GdiFlush();
        // The middle of the button, whose bounds run from 5,5 to 35,25.
        const Cardinal centre = GetBitmap32Pixel(target.get(), 20, 15) & 0xFFFFFF;
        if (designing)
            EXPECT_NE(centre, 0x00FF00u);
        else
            EXPECT_EQ(centre, 0x00FF00u);
        // Needed for the designing case: an untouched grey pixel would also pass as "not green".
        EXPECT_NE(centre, 0x808080u);
    }
    button->SetDesigning(false);
    button->WindowProc = own;
}

TEST(SmallHelpers, FlagsNamesAndPlaces)
{
    // DT_CENTER 0x01, DT_VCENTER 0x04 and DT_EXPANDTABS 0x40 together.
    EXPECT_EQ(TextFlagsForAlignment(nullptr, taCenter), 0x45u);
    EXPECT_EQ(TextFlagsForAlignment(nullptr, taLeftJustify), UINT(DT_LEFT | DT_EXPANDTABS | DT_VCENTER));
    EXPECT_EQ(TextFlagsForAlignment(nullptr, taRightJustify), UINT(DT_RIGHT | DT_EXPANDTABS | DT_VCENTER));

    auto form = ShownForm();
    auto* panel = Child<TPanel>(form.get(), form.get(), 0, 0, 40, 40);
    auto* graphic = Child<PaintedBox>(form.get(), panel, 0, 0, 5, 5);
    EXPECT_EQ(FindOwnerForm(graphic), form.get());
    EXPECT_EQ(FindOwnerForm(nullptr), nullptr);
    EXPECT_TRUE(IsControlReady(graphic));
    EXPECT_FALSE(IsControlReady(form.get())) << "no parent";
    String name;
    GetWndClassName(form->Handle(), name);
    wchar_t expected[256] = {};
    GetClassNameW(form->Handle(), expected, 256);
    EXPECT_EQ(name, expected);
    TRect client;
    GetClientRectInWindow(form->Handle(), client);
    RECT window;
    GetWindowRect(form->Handle(), &window);
    POINT origin{0, 0};
    ClientToScreen(form->Handle(), &origin);
    // The distance from the window's left edge to its client area, worked out here from screen
    // coordinates as an independent check.
    EXPECT_EQ(client.left, origin.x - window.left);
    EXPECT_EQ(client.Width(), form->GetClientWidth());

    // A font nobody has changed needs no storing.
    EXPECT_FALSE(FontNeedsStoring(graphic, graphic->GetFont(), true));
    TOwned<TFont> bigger(New<TFont>());
    bigger->Assign(panel->GetFont());
    bigger->SetSize(bigger->GetSize() + 4);
    EXPECT_TRUE(FontNeedsStoring(graphic, bigger.get(), true));
    // Back to the panel's font, so that the colour is the one difference tested next.
    bigger->Assign(panel->GetFont());
    bigger->SetColor(clRed);
    EXPECT_TRUE(FontNeedsStoring(graphic, bigger.get(), true));
    EXPECT_TRUE(FontNeedsStoring(graphic, bigger.get(), false)) << "the control's own colour is the reference";
    graphic->GetFont()->SetColor(clRed);
    // Now that the control's own font is red as well, the same font no longer differs from the
    // reference.
    EXPECT_FALSE(FontNeedsStoring(graphic, bigger.get(), false));
}

} // namespace
