// The frame adapter with the "Bars" test skin: a frame without a section
// is "TRANSPARENT" and shows its parent's picture, an own section paints,
// an already skinned frame keeps its window method, skin removal gives the
// window class the button-face brush, the colour answer for 0, 50 and 100
// percent transparency over a parent answering fuchsia, a control made at
// run time handed to the form's adapter under srThirdParty, skinned bars
// on a scrolled frame, and a wrong owner raising with nothing left.
#include <commctrl.h>
#include "Frames.h"
#include "acCtrlAdapter.h"
#include "ValueHandlersScene.h"
#include "sConst.h"
#include "sFrameAdapter.h"
#include "sSkinManager.h"
#include "OwnMessages.h"

using namespace value_scene;

namespace {

struct TFramed {
    TFrame* Frame = nullptr;
    TsFrameAdapter* Adapter = nullptr;
    TFramed(TWinControl* Parent, TComponent* Owner, int X, int Y, int W, int H,
            const std::function<void(TFrame*)>& Setup = nullptr)
    {
        Frame = New<TFrame>(Owner);
        Frame->SetParent(Parent);
        Frame->SetBounds(X, Y, W, H);
        if (Setup)
            Setup(Frame);
        Frame->HandleNeeded();
        Adapter = New<TsFrameAdapter>(Frame);
        testing_support::PumpMessages();
    }
    ~TFramed() { Frame->Free(); }
    HWND Wnd() const { return Frame->GetHandle(); }
    TOwned<TBitmap> Shot() const { return Painted(Frame->GetHandle(), WM_PRINT, PRF_CLIENT); }
};

// A parent that answers every colour question with fuchsia.
class TFuchsiaBox : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == SkinCommandMessage && Message.WParamHi() == SKC_QUERY_COLOR) {
            Message.Result = 0xFF00FF;
            return;
        }
        TCustomControl::WndProc(Message);
    }
};

int AdaptRequests = 0;
LRESULT CALLBACK CountAdaptRequests(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR)
{
    if (Msg == SkinCommandMessage && HIWORD(WParam) == SKC_ADAPT_CONTROL)
        ++AdaptRequests;
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

} // namespace

TEST(FrameAdapter, ATransparentFrameShowsItsParentsPicture)
{
    THostScene scene("Bars");
    auto* half = scene.Add<skinned_controls::TSkinnedBox>(scene.host, L"HALFHOST", 10, 10, 260, 160);
    half->ControlStyle.Include(csAcceptsControls);
    half->Repaint();
    // A stripe in the parent's picture tells a copy from a fill.
    TBitmap* picture = half->Data->FCacheBmp;
    ASSERT_GT(picture->GetWidth(), 0);
    PaintSolidRect(picture->GetCanvas()->GetHandle(), TRect(40, 0, 50, picture->GetHeight()),
                   static_cast<TColor>(RGB(1, 2, 254)));
    half->Data->BGChanged = false;
    const COLORREF plain = PixelAt(picture, 80, 40);
    TFramed f(half, scene.form.get(), 20, 20, 120, 80);
    EXPECT_EQ(f.Adapter->GetSkinData()->SkinIndex, scene.Section(L"TRANSPARENT"));
    EXPECT_EQ(SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_SKIN_INDEX), 0),
              scene.Section(L"TRANSPARENT") + 1);
    TOwned<TBitmap> shot = f.Shot();
    EXPECT_EQ(PixelAt(shot.get(), 25, 30), RGB(1, 2, 254));
    EXPECT_EQ(PixelAt(shot.get(), 60, 30), plain);
}

TEST(FrameAdapter, AnOwnSectionIsPainted)
{
    THostScene scene("Bars");
    TFramed f(scene.host, scene.form.get(), 20, 20, 120, 80);
    f.Adapter->GetSkinData()->SetSkinSection(L"MYFRAME");
    EXPECT_EQ(SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_SKIN_INDEX), 0),
              scene.Section(L"MYFRAME") + 1);
    f.Adapter->GetSkinData()->BGChanged = true;
    EXPECT_EQ(PixelAt(f.Shot().get(), 60, 40), Rgb(0x7030A0));
}

TEST(FrameAdapter, AnAlreadySkinnedFrameKeepsItsWindowMethod)
{
    THostScene scene("Bars");
    TOwned<TsCommonData> other;
    TFramed f(scene.host, scene.form.get(), 20, 20, 120, 80,
              [&other](TFrame* Frame) {
                  Frame->HandleNeeded();
                  other.reset(New<TsCommonData>(Frame, false));
                  other->InitCommonProp();
              });
    EXPECT_FALSE(f.Adapter->OldWndProc);
    // The frame's own method answers: the adapter is not in it.
    EXPECT_EQ(SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLED), 0), 0);
    TFramed plain(scene.host, scene.form.get(), 150, 20, 120, 80);
    EXPECT_TRUE(plain.Adapter->OldWndProc);
    EXPECT_EQ(SendOwnMessage(plain.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLED), 0), 1);
    f.Frame->Free();
    f.Frame = New<TFrame>(nullptr);
    other.reset();
}

TEST(FrameAdapter, SkinRemovalGivesTheClassTheButtonFaceBrush)
{
    THostScene scene("Bars");
    TFramed f(scene.host, scene.form.get(), 20, 20, 120, 80);
    const LPARAM manager = reinterpret_cast<LPARAM>(scene.manager.get());
    SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN), manager);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(f.Wnd(), GCLP_HBRBACKGROUND)), scene.manager->Brushes[0].Get());
    SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED), manager);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(f.Wnd(), GCLP_HBRBACKGROUND)), GetSysColorBrush(COLOR_BTNFACE));
}

TEST(FrameAdapter, ColourAnswersOverAParentAnsweringFuchsia)
{
    // The weight is the transparency over 256.
    struct TMix {
        TColor Section, Parent;
        int Transparency;
        TColor Expected;
    };
    const TMix mixes[] = {
        {0x000000, 0xFF00FF, 50, 0x310031},
        {0x808080, 0x000000, 50, 0x676767},
        {0x102030, 0x102030, 75, 0x102030},
        {0x00FF00, 0x000000, 99, 0x009C00},
    };
    for (const TMix& m : mixes)
        EXPECT_EQ(MixFrameColor(m.Section, m.Parent, m.Transparency), m.Expected) << std::hex << m.Section;

    THostScene scene("Bars");
    auto* parent = New<TFuchsiaBox>(scene.form.get());
    parent->SetParent(scene.host);
    parent->SetBounds(0, 0, 280, 180);
    parent->SetColor(static_cast<TColor>(0x00123456));
    parent->HandleNeeded();
    struct TCase {
        const wchar_t* Section;
        TColor Expected;
    };
    const TCase cases[] = {
        {L"MYFRAME", static_cast<TColor>(0xA03070)},       // 0 %: the section's colour
        {L"HALFFRAME", static_cast<TColor>(0x310031)},     // 50 %: mixed with fuchsia
        {L"TRANSPARENT", static_cast<TColor>(0x00123456)}, // 100 %: the parent's own colour
    };
    for (const TCase& c : cases) {
        TFramed f(parent, scene.form.get(), 10, 10, 100, 60);
        f.Adapter->GetSkinData()->SetSkinSection(c.Section);
        EXPECT_EQ(static_cast<TColor>(
                      SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_COLOR), 0)),
                  c.Expected)
            << c.Section;
    }
}

TEST(FrameAdapter, AControlMadeAtRunTimeIsHandedToTheFormsAdapter)
{
    THostScene scene("Bars");
    TFramed f(scene.host, scene.form.get(), 20, 20, 120, 80);
    SetWindowSubclass(scene.form->GetHandle(), &CountAdaptRequests, 1, 0);
    for (bool thirdParty : {false, true}) {
        TacSkinningRules rules = scene.manager->GetSkinningRules();
        if (thirdParty)
            rules.Include(srThirdParty);
        else
            rules.Exclude(srThirdParty);
        scene.manager->SetSkinningRules(rules);
        AdaptRequests = 0;
        auto* edit = New<TEdit>(scene.form.get());
        edit->SetParent(f.Frame);
        edit->SetBounds(5, 5, 60, 20);
        edit->HandleNeeded();
        EXPECT_EQ(AdaptRequests > 0, thirdParty);
        edit->Free();
    }
    RemoveWindowSubclass(scene.form->GetHandle(), &CountAdaptRequests, 1);
}

TEST(FrameAdapter, AScrolledFrameHasSkinnedBars)
{
    THostScene scene("Bars");
    TFramed f(scene.host, scene.form.get(), 20, 20, 120, 80, [](TFrame* Frame) {
        auto* below = New<TPanel>(Frame);
        below->SetParent(Frame);
        below->SetBounds(0, 300, 50, 50);
    });
    SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN),
                 reinterpret_cast<LPARAM>(scene.manager.get()));
    ASSERT_NE(f.Adapter->ListSW, nullptr);
    EXPECT_EQ(GetWndScrollHandler(f.Wnd()), f.Adapter->ListSW);
    EXPECT_NE(GetWndScrollBar(f.Wnd(), SB_VERT), nullptr);
    SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED),
                 reinterpret_cast<LPARAM>(scene.manager.get()));
    EXPECT_EQ(f.Adapter->ListSW, nullptr);
    EXPECT_EQ(GetWndScrollHandler(f.Wnd()), nullptr);
}

TEST(FrameAdapter, AWrongOwnerRaisesAndLeavesNothing)
{
    THostScene scene("Bars");
    TOwned<TPanel> owner(New<TPanel>(nullptr));
    owner->SetParent(scene.host);
    owner->HandleNeeded();
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    try {
        New<TsFrameAdapter>(owner.get());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), StrFrameAdapterNotOnFrame);
    }
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_EQ(GetPropW(owner->GetHandle(), L"ACSDATA"), nullptr);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);
}

namespace {

// A frame that counts the library's commands reaching its own method.
class TCountingFrame : public TFrame {
public:
    using TFrame::TFrame;
    int Commands = 0;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == SkinCommandMessage && Message.WParamHi() == SKC_UPDATE_FINISHED)
            ++Commands;
        TFrame::WndProc(Message);
    }
};

} // namespace

// While the skin is not active the adapter keeps out of the way: a library
// command reaches the frame's own method as any other message does.
TEST(FrameAdapter, UnskinnedTheFramesOwnMethodGetsTheLibrarysCommands)
{
    THostScene scene("Bars");
    auto* frame = New<TCountingFrame>(scene.form.get());
    frame->SetParent(scene.host);
    frame->SetBounds(20, 20, 120, 80);
    frame->HandleNeeded();
    New<TsFrameAdapter>(frame);
    testing_support::PumpMessages();
    scene.manager->SetActive(false);
    ASSERT_FALSE(scene.manager->CommonSkinData.Active);
    SendOwnMessage(frame->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_UPDATE_FINISHED), 0);
    EXPECT_EQ(frame->Commands, 1);
    scene.manager->SetActive(true);
    frame->Free();
}

namespace {

// A frame class made straight from the base frame class, as a program may
// make its own.
class TBaseClassFrame : public TCustomFrame {
public:
    using TCustomFrame::TCustomFrame;
};

} // namespace

// Any frame is taken, whichever frame class it comes from: the adapter
// subclasses it and paints its section, and the form's child-control
// adapter (which meets it as a frame) gets an adapter for it, not an error.
TEST(FrameAdapter, AFrameOfTheBaseFrameClassIsSkinnedToo)
{
    THostScene scene("Bars");
    auto* frame = New<TBaseClassFrame>(scene.form.get());
    frame->SetParent(scene.host);
    frame->SetBounds(20, 20, 120, 80);
    frame->HandleNeeded();
    TsFrameAdapter* adapter = nullptr;
    EXPECT_NO_THROW(adapter = static_cast<TsFrameAdapter*>(FrameAdapterMaker(frame)));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetOwner(), frame);
    EXPECT_EQ(FrameAdapterMaker(frame), adapter);
    testing_support::PumpMessages();
    adapter->GetSkinData()->SetSkinSection(L"MYFRAME");
    EXPECT_EQ(SendOwnMessage(frame->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_SKIN_INDEX), 0),
              scene.Section(L"MYFRAME") + 1);
    adapter->GetSkinData()->BGChanged = true;
    EXPECT_EQ(PixelAt(Painted(frame->GetHandle(), WM_PRINT, PRF_CLIENT).get(), 60, 40), Rgb(0x7030A0));
    frame->Free();
}
