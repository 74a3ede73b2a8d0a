// A popup's opening and its shadow, read from the pictures the layered
// windows are given: the animation's frames grow in rectangle and alpha
// (only with a skin that allows animation), the shadow lies around the
// popup from the default picture or the skin's window shadow, and a skinned
// client-aligned child gives the picture its clear corners.
#include "PopupTestScene.h"
#include <memory>
#include <stdexcept>
#include "sAlphaGraph.h"
#include "sCommonData.h"
#include "sFormAnimations.h"
#include "sMessages.h"

using namespace popuptest;

namespace {

constexpr TColor PopupColor = 0x0000C000;   // green
constexpr uint32_t PopupPixel = 0x00C000;   // as a picture's BGR
constexpr int PopupWidth = 200, PopupHeight = 100;

int Height(const RECT& R) { return R.bottom - R.top; }
int Width(const RECT& R) { return R.right - R.left; }

// The frames of the one layered window that is neither the popup nor its
// shadow: the opening's animation window.
std::vector<TLayeredFrame> AnimationFrames(const TLayeredRecorder& Recorder, HWND Popup, HWND Shadow, HWND& AnimWnd)
{
    std::vector<TLayeredFrame> frames;
    AnimWnd = nullptr;
    for (const TLayeredFrame& f : Recorder.Frames())
        if (f.Wnd != Popup && f.Wnd != Shadow) {
            if (!AnimWnd)
                AnimWnd = f.Wnd;
            EXPECT_EQ(f.Wnd, AnimWnd) << "one animation window";
            frames.push_back(f);
        }
    return frames;
}

// A control painted from a skin section that answers for its skin data, as
// a skinned control does.
class TSkinnedChild : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    void AfterConstruction() override
    {
        TCustomControl::AfterConstruction();
        Data.reset(New<TsCommonData>(this));
    }
    TOwned<TsCommonData> Data;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == SkinCommandMessage && HIWORD(Message.WParam) == SKC_QUERY_SKIN_DATA) {
            Message.Result = reinterpret_cast<LRESULT>(Data.get());
            return;
        }
        TCustomControl::WndProc(Message);
    }
};

} // namespace

TEST(PopupOpening, FramesGrowInRectangleAndAlphaWhenTheSkinAnimates)
{
    const TRect wa = WorkArea();
    struct Case {
        const char* what;
        bool skin, allowAnimation;
        int parentX, parentY;
        int direction;
        bool animated;
    } cases[] = {
        {"no skin manager", false, true, wa.left + 60, wa.top + 60, 0, false},
        {"skin, below", true, true, wa.left + 60, wa.top + 60, 0, true},
        {"skin, above near the bottom", true, true, wa.left + 60, wa.bottom - 60, 1, true},
        {"skin, shifted left", true, true, wa.right - 120, wa.top + 60, 2, true},
        {"skin without animation", true, false, wa.left + 60, wa.top + 60, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TSkinScope> skin;
        if (c.skin) {
            skin = std::make_unique<TSkinScope>();
            ASSERT_TRUE(skin->manager->GetActive());
            skin->manager->Effects()->AllowAnimation = c.allowAnimation;
        }
        TPopupScene scene;
        scene.popup->SetColor(PopupColor);
        scene.PlaceParent(c.parentX, c.parentY);
        TLayeredRecorder recorder;
        scene.controller->ShowForm(scene.popup.get(), scene.control);
        TacFormHandler* handler = scene.Handler();
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler->ShadowForm, nullptr);
        const HWND popupWnd = scene.popup->GetHandle(), shadowWnd = handler->ShadowForm->GetHandle();
        HWND animWnd = nullptr;
        const std::vector<TLayeredFrame> anim = AnimationFrames(recorder, popupWnd, shadowWnd, animWnd);
        EXPECT_EQ(scene.controller->AnimDirection, c.direction);
        EXPECT_FALSE(AnimationRunning);
        EXPECT_TRUE(IsWindowVisible(popupWnd));
        if (!c.animated) {
            EXPECT_TRUE(anim.empty());
            continue;
        }
        // The whole picture, clear, then 80 ms in frames of 12 (seven
        // frames), then the whole picture at the popup's alpha.
        ASSERT_EQ(anim.size(), 9u);
        EXPECT_FALSE(IsWindow(animWnd)) << "the animation window is freed";
        const RECT popup = scene.PopupRect();
        const TLayeredFrame& first = anim.front();
        EXPECT_TRUE(first.Moved);
        EXPECT_EQ(first.At.x, popup.left);
        EXPECT_EQ(first.At.y, popup.top);
        EXPECT_EQ(first.Alpha, 0);
        const TLayeredFrame& last = anim.back();
        EXPECT_EQ(last.Alpha, 255);
        for (const TLayeredFrame* whole : {&first, &last}) {
            ASSERT_EQ(whole->Size.cx, PopupWidth);
            ASSERT_EQ(whole->Size.cy, PopupHeight);
            ASSERT_FALSE(whole->Pixels.empty());
            EXPECT_EQ(whole->Pixel(PopupWidth / 2, PopupHeight / 2), 0xFF000000u | PopupPixel);
        }

        int lastAlpha = 0;
        RECT lastBox{};
        for (std::size_t i = 1; i + 1 < anim.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const TLayeredFrame& f = anim[i];
            ASSERT_FALSE(f.Pixels.empty());
            EXPECT_GT(f.Alpha, lastAlpha);
            lastAlpha = f.Alpha;
            const RECT box = f.Visible();
            if (i == 1) {
                EXPECT_EQ(Height(box), 0) << "the first frame starts collapsed at the control's edge";
            } else {
                // Each frame covers two thirds of the rest: the last ones
                // may gain less than a pixel.
                if (i == 2) {
                    EXPECT_GT(Height(box), 0);
                }
                EXPECT_GE(Height(box), Height(lastBox));
                EXPECT_GE(Width(box), Width(lastBox));
                // The edge it grows from stays where it was.
                if (c.direction & 1)
                    EXPECT_EQ(box.bottom, PopupHeight);
                else
                    EXPECT_EQ(box.top, 0);
                if (c.direction & 2)
                    EXPECT_EQ(box.right, PopupWidth);
                else
                    EXPECT_EQ(box.left, 0);
                EXPECT_EQ(f.Pixel((box.left + box.right) / 2, (box.top + box.bottom) / 2), 0xFF000000u | PopupPixel);
            }
            lastBox = box;
        }
        EXPECT_EQ(lastAlpha, 255);
        EXPECT_GE(Height(lastBox), PopupHeight - 2);
        EXPECT_GE(Width(lastBox), PopupWidth - 2);

        // The shadow followed each frame that showed something.
        const TRect margins = handler->ShadowForm->ShadowSize();
        // Frames in order: the shadow's until the animation's last picture.
        std::vector<TLayeredFrame> shadowDuring;
        std::size_t animSeen = 0;
        for (const TLayeredFrame& f : recorder.Frames()) {
            if (f.Wnd == animWnd && ++animSeen == anim.size())
                break;
            if (f.Wnd == shadowWnd)
                shadowDuring.push_back(f);
        }
        ASSERT_EQ(shadowDuring.size(), 6u);
        for (std::size_t i = 1; i < shadowDuring.size(); ++i) {
            EXPECT_GE(shadowDuring[i].Size.cy, shadowDuring[i - 1].Size.cy);
            EXPECT_GT(shadowDuring[i].Alpha, shadowDuring[i - 1].Alpha);
        }
        EXPECT_GE(shadowDuring.back().Size.cy, PopupHeight - 2 + margins.top + margins.bottom);
    }
}

TEST(PopupShadow, LiesAroundThePopupFromTheDefaultPictureOrTheSkinsWindowShadow)
{
    const TRect wa = WorkArea();
    struct Case {
        const char* what;
        bool skin;
        TRect margins;
    } cases[] = {
        {"no skin", false, TRect(13, 13, 13, 13)},
        // Size 24 and offset 4: 24 at the sides, 20 at the top, 28 below.
        {"skin", true, TRect(24, 20, 24, 28)},
    };
    int nearEdge[2] = {};
    for (int n = 0; n < 2; ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        std::unique_ptr<TSkinScope> skin;
        if (c.skin)
            skin = std::make_unique<TSkinScope>(std::vector<std::pair<std::string, std::string>>{
                {"WSHSIZE", "24"}, {"WSHOFFS", "4"}, {"WSHRAD", "30"}, {"WSHCOLN", "2130706432"}});
        // A white backdrop, so that the shadow darkens what is under it.
        TOwned<TForm> backdrop(New<TForm>(nullptr));
        backdrop->SetBorderStyle(bsNone);
        backdrop->SetColor(clWhite);
        backdrop->SetBounds(wa.left + 10, wa.top + 10, 340, 260);
        backdrop->Show();
        TPopupScene scene;
        scene.PlaceParent(wa.left + 60, wa.top + 60);
        TLayeredRecorder recorder;
        scene.controller->ShowForm(scene.popup.get(), scene.control);
        Pump(20);
        TacFormHandler* handler = scene.Handler();
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler->ShadowForm, nullptr);
        EXPECT_EQ(handler->ShadowForm->ShadowSize(), c.margins);
        const std::vector<TLayeredFrame> shadows = recorder.FramesOf(handler->ShadowForm->GetHandle());
        ASSERT_FALSE(shadows.empty());
        const TLayeredFrame& s = shadows.back();
        const RECT popup = scene.PopupRect();
        const TRect& m = c.margins;
        ASSERT_EQ(s.Size.cx, PopupWidth + m.left + m.right);
        ASSERT_EQ(s.Size.cy, PopupHeight + m.top + m.bottom);
        ASSERT_FALSE(s.Pixels.empty());
        EXPECT_TRUE(s.Moved);
        EXPECT_EQ(s.At.x, popup.left - m.left);
        EXPECT_EQ(s.At.y, popup.top - m.top);
        EXPECT_EQ(s.Alpha, 255);
        // Clear under the popup, black shadow beside it, fading outwards.
        const int midX = m.left + PopupWidth / 2, midY = m.top + PopupHeight / 2;
        EXPECT_EQ(s.PixelAlpha(midX, midY), 0) << "the centre is not drawn";
        const int below = s.PixelAlpha(midX, m.top + PopupHeight + 1);
        EXPECT_GT(below, 0);
        EXPECT_GT(s.PixelAlpha(m.left - 2, midY), 0);
        EXPECT_GT(s.PixelAlpha(m.left + PopupWidth + 1, midY), 0);
        EXPECT_LT(s.PixelAlpha(midX, s.Size.cy - 1), below) << "fading outwards";
        EXPECT_EQ(s.Pixel(midX, m.top + PopupHeight + 1) & 0xFFFFFFu, 0u) << "black";
        nearEdge[n] = below;

        // What the screen shows under the popup's lower edge.
        const HDC screen = GetDC(nullptr);
        const COLORREF under = GetPixel(screen, popup.left + PopupWidth / 2, popup.bottom + 1);
        const COLORREF beyond = GetPixel(screen, popup.left + PopupWidth / 2, popup.bottom + m.bottom + 8);
        ReleaseDC(nullptr, screen);
        EXPECT_LT(GetGValue(under), 250) << "darkened by the shadow";
        EXPECT_EQ(beyond, RGB(255, 255, 255)) << "beyond the shadow";
    }
    EXPECT_GT(nearEdge[1], nearEdge[0]) << "the skin's shadow colour is the denser";
}

TEST(PopupOpening, ASkinnedClientAlignedChildGivesThePictureClearCorners)
{
    const TRect wa = WorkArea();
    for (const bool skinnedChild : {false, true}) {
        SCOPED_TRACE(skinnedChild ? "skinned child" : "plain child");
        TSkinScope skin;
        TPopupScene scene;
        if (skinnedChild) {
            auto* child = New<TSkinnedChild>(scene.popup.get());
            child->Data->SkinIndex = skin.manager->GetSkinIndex(L"BUTTON");
            child->SetParent(scene.popup.get());
            child->SetAlign(alClient);
        } else {
            auto* child = New<TPanel>(scene.popup.get());
            child->SetParent(scene.popup.get());
            child->SetAlign(alClient);
        }
        scene.PlaceParent(wa.left + 60, wa.top + 60);
        TLayeredRecorder recorder;
        scene.controller->ShowForm(scene.popup.get(), scene.control);
        TacFormHandler* handler = scene.Handler();
        ASSERT_NE(handler, nullptr);
        HWND animWnd = nullptr;
        const std::vector<TLayeredFrame> anim =
            AnimationFrames(recorder, scene.popup->GetHandle(), handler->ShadowForm->GetHandle(), animWnd);
        ASSERT_FALSE(anim.empty());
        const TLayeredFrame& last = anim.back();
        ASSERT_EQ(last.Size.cx, PopupWidth);
        ASSERT_EQ(last.Size.cy, PopupHeight);
        ASSERT_FALSE(last.Pixels.empty());
        // What the section's corners make of an opaque picture of that size.
        TOwned<TBitmap> expected(MakeBitmap32(PopupWidth, PopupHeight));
        FillBitmap32Rect(expected.get(), TRect(0, 0, PopupWidth, PopupHeight), 0xFFFFFF, 255);
        if (skinnedChild)
            ClearTransparentCorners(skin.manager->GetSkinIndex(L"BUTTON"), expected.get(), skin.manager.get());
        int clear = 0, differing = 0;
        for (int y = 0; y < PopupHeight; ++y) {
            const auto* row = static_cast<const uint32_t*>(expected->GetScanLine(y));
            for (int x = 0; x < PopupWidth; ++x) {
                clear += (row[x] >> 24) == 0;
                differing += int(row[x] >> 24) != last.PixelAlpha(x, y);
            }
        }
        EXPECT_EQ(differing, 0);
        if (skinnedChild) {
            EXPECT_GT(clear, 0) << "the section has transparent corners";
        }
        EXPECT_EQ(last.PixelAlpha(0, 0), skinnedChild ? 0 : 255);
        EXPECT_EQ(last.PixelAlpha(PopupWidth / 2, PopupHeight / 2), 255);
    }
}

TEST(PopupOpening, AnOpeningCutShortByAnErrorLeavesNothingRunning)
{
    const TRect wa = WorkArea();
    TSkinScope skin;
    TPopupScene scene;
    scene.PlaceParent(wa.left + 60, wa.top + 60);
    // Twice: what the first opening makes once for good (caches, the popup's
    // own objects) is not counted against the second.
    DWORD gdiAfter[2] = {};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TLayeredRecorder recorder;
        // The first window given a picture is the animation window (the
        // shadow waits for the first frame's bounds); its third picture fails.
        HWND animWnd = nullptr;
        int animFrames = 0;
        recorder.SetOnFrame([&](const TLayeredFrame& f) {
            if (!animWnd)
                animWnd = f.Wnd;
            if (f.Wnd == animWnd && ++animFrames == 3)
                throw std::runtime_error("no picture");
        });
        EXPECT_THROW(scene.controller->ShowForm(scene.popup.get(), scene.control), std::runtime_error);
        recorder.SetOnFrame(nullptr);
        EXPECT_EQ(animFrames, 3);
        EXPECT_FALSE(AnimationRunning) << "the flag falls with the error";
        EXPECT_FALSE(IsWindow(animWnd)) << "the animation window is freed";
        // The popup still closes as any other.
        scene.controller->KillAllForms();
        Pump(20);
        EXPECT_FALSE(IsWindowVisible(scene.popup->GetHandle()));
        EXPECT_TRUE(scene.controller->FormHandlers.empty());
        gdiAfter[round] = testing_support::GdiObjectCount();
    }
    EXPECT_LE(gdiAfter[1], gdiAfter[0]) << "the pictures of a failed opening are freed";
}
