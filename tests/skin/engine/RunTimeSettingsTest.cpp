// Settings changed while a skinned form is shown: DrawNonClientArea and
// AllowExtBorders switched off and on again must leave the window with the
// region, styles and border window that the same setting gives a form made
// with it, and the screen must show the skin's caption again (the "Borders"
// skin's title band is #506020 inactive, #607030 active).
#include "ProviderFrameFixture.h"

using namespace provider_frame;

namespace {

// A form whose provider gets its switches before the form shows, as a form
// streamed with them would.
struct TMadeWithForm : TFramedForm {
    TMadeWithForm(TsSkinManager* Manager, bool DrawNonClientArea, bool AllowExtBorders)
    {
        form.reset(New<TForm>(nullptr));
        form->SetBorderStyle(bsSizeable);
        form->SetBorderIcons(AllIcons);
        form->SetBounds(480, 160, 300, 200);
        form->SetCaption(L"");
        provider = New<TsSkinProvider>(form.get());
        provider->SetBoolProp(0, AllowExtBorders);
        provider->SetBoolProp(1, DrawNonClientArea);
        provider->FCommonData->SetSkinManager(Manager);
        provider->FCommonData->UpdateIndexes(true);
        form->Show();
        testing_support::PumpMessages();
        provider->PrepareForm();
        testing_support::PumpMessages();
    }
};

// What a reader of the window sees of its frame.
struct TFrameLook {
    TRegionHandle region{CreateRectRgn(0, 0, 0, 0)};
    bool hasRegion = false;
    bool sysMenu = false;
    bool border = false;
};

TFrameLook LookOf(const TFramedForm& F)
{
    testing_support::PumpMessages();
    TFrameLook look;
    look.hasRegion = GetWindowRgn(F.Wnd(), look.region.Get()) != ERROR;
    look.sysMenu = (GetWindowLongW(F.Wnd(), GWL_STYLE) & WS_SYSMENU) != 0;
    look.border = F.BorderWnd() != nullptr && IsWindowVisible(F.BorderWnd());
    return look;
}

std::string Describe(const TFrameLook& L)
{
    RECT box{};
    if (L.hasRegion)
        GetRgnBox(L.region.Get(), &box);
    std::ostringstream out;
    out << "region " << (L.hasRegion ? "" : "none ") << box.left << "," << box.top << "," << box.right << ","
        << box.bottom << (L.sysMenu ? " WS_SYSMENU" : "") << (L.border ? " border window" : "");
    return out.str();
}

void ExpectSameLook(const TFramedForm& Subject, const TFramedForm& Reference, const char* Step)
{
    const TFrameLook got = LookOf(Subject), want = LookOf(Reference);
    const bool same = got.hasRegion == want.hasRegion && got.sysMenu == want.sysMenu && got.border == want.border &&
                      (!got.hasRegion || EqualRgn(got.region.Get(), want.region.Get()));
    EXPECT_TRUE(same) << Step << ": " << Describe(got) << " against " << Describe(want);
}

// The screen pixel in the middle of the caption band, just above the client.
COLORREF CaptionPixel(const TFramedForm& F)
{
    SetForegroundWindow(F.Wnd());
    RedrawWindow(F.Wnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    testing_support::PumpMessages();
    RECT wr{};
    GetWindowRect(F.Wnd(), &wr);
    POINT client{0, 0};
    ClientToScreen(F.Wnd(), &client);
    const TWindowDC screen(nullptr);
    return GetPixel(screen.Get(), (wr.left + wr.right) / 2, client.y - 8) & 0xFFFFFF;
}

bool SkinCaption(COLORREF Pixel)
{
    return Pixel == RGB(0x50, 0x60, 0x20) || Pixel == RGB(0x60, 0x70, 0x30);
}

} // namespace

TEST(RunTimeSettings, DrawNonClientAreaOffAndOnAgainGivesTheFrameOfAFormMadeSo)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended borders" : "no extended borders");
        TFrameScene scene(extended);
        TFramedForm f(scene.manager.get());
        ASSERT_TRUE(SkinCaption(CaptionPixel(f)));
        {
            const TMadeWithForm unskinnedFrame(scene.manager.get(), false, true);
            f.provider->SetBoolProp(1, false);
            ExpectSameLook(f, unskinnedFrame, "off");
            EXPECT_TRUE(LookOf(f).sysMenu);
            EXPECT_FALSE(SkinCaption(CaptionPixel(f))) << "the system draws the caption";
        }
        const TMadeWithForm skinnedFrame(scene.manager.get(), true, true);
        f.provider->SetBoolProp(1, true);
        ExpectSameLook(f, skinnedFrame, "on again");
        EXPECT_EQ(LookOf(f).border, extended);
        EXPECT_FALSE(LookOf(f).sysMenu);
        EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << std::hex << CaptionPixel(f);
    }
}

TEST(RunTimeSettings, AllowExtBordersOffAndOnAgainGivesTheFrameOfAFormMadeSo)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    ASSERT_TRUE(f.BorderShown());
    {
        const TMadeWithForm withoutBorders(scene.manager.get(), true, false);
        f.provider->SetBoolProp(0, false);
        ExpectSameLook(f, withoutBorders, "off");
        EXPECT_FALSE(LookOf(f).border);
        EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << "the form draws its own skinned caption";
    }
    const TMadeWithForm withBorders(scene.manager.get(), true, true);
    f.provider->SetBoolProp(0, true);
    ExpectSameLook(f, withBorders, "on again");
    EXPECT_TRUE(LookOf(f).border);
    EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << "the border window draws the caption";
}
