// The skinned frame of real forms with the "Caption" test skin: where the
// caption buttons sit, what WM_NCHITTEST answers over them, what the frame
// shows on the screen after WM_NCPAINT, and the caption mouse driven by
// SendInput.
#include "ScopeExit.h"
#include "SkinnedControls.h"
#include "RealDrag.h"
#include "sConst.h"
#include "sSkinProvider.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"
#include "OwnMessages.h"
#include <functional>
#include <string>
#include <vector>

using namespace skinned_controls;

namespace {

struct TCaptionScene : TControlsScene {
    TCaptionScene() : TControlsScene("Caption") { form->Hide(); }
};

struct TSkinnedForm {
    TOwned<TForm> form;
    TsSkinProvider* provider = nullptr;   // owned by the form

    TSkinnedForm(TsSkinManager* Manager, TBorderStyle Style, TBorderIcons Icons, TWindowState State = wsNormal,
                 int X = 120)
    {
        form.reset(New<TForm>(nullptr));
        form->SetBorderStyle(Style);
        form->SetBorderIcons(Icons);
        form->SetBounds(X, 120, 300, 200);
        form->SetCaption(L"");
        form->SetWindowState(State);
        form->Show();
        testing_support::PumpMessages();
        provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(Manager);
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
        Repaint();
    }
    HWND Wnd() const { return form->GetHandle(); }
    void Repaint()
    {
        provider->FCommonData->BGChanged = true;
        SendMessageW(Wnd(), WM_NCPAINT, 1, 0);
        testing_support::PumpMessages();
    }
    // A screen point at the centre of a form-image rectangle.
    POINT Screen(const TRect& R) const
    {
        RECT w{};
        GetWindowRect(Wnd(), &w);
        return POINT{w.left + (R.left + R.right) / 2, w.top + (R.top + R.bottom) / 2};
    }
    int HitAt(POINT P) const
    {
        return static_cast<int>(SendMessageW(Wnd(), WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y)));
    }
};

// The pixel of the form image (the frame is copied from it) at a screen point.
COLORREF ImagePixel(HWND Wnd, POINT P)
{
    TsCommonData* data = GetWndSkinData(Wnd);
    if (!data || !data->FCacheBmp)
        return CLR_INVALID;
    RECT w{};
    GetWindowRect(Wnd, &w);
    return GetPixel(data->FCacheBmp->GetCanvas()->GetHandle(), P.x - w.left, P.y - w.top);
}

// The same, with the colour the reader expects beside it for the message.
COLORREF ImagePixelOf(HWND Wnd, POINT P, COLORREF)
{
    return ImagePixel(Wnd, P);
}

// Input travels through the X server: wait (boundedly) until the system
// has taken it, then let the form's messages run.
void SettleInput(bool (*Done)(const POINT&), const POINT& P)
{
    for (int i = 0; i < 400 && !Done(P); ++i)
        Sleep(5);
    // Then until the queue has stayed empty a little while: on a loaded
    // machine the input's messages come late.
    for (int i = 0, quiet = 0; i < 100 && quiet < 3; ++i) {
        testing_support::PumpMessages();
        Sleep(10);
        quiet = GetQueueStatus(QS_ALLINPUT) ? 0 : quiet + 1;
    }
}

// A window state the click asked for: the system may take a while to get
// there on a loaded machine.
bool Eventually(const std::function<bool()>& Done)
{
    for (int i = 0; i < 200 && !Done(); ++i) {
        testing_support::PumpMessages();
        Sleep(10);
    }
    return Done();
}

bool CursorAt(const POINT& P)
{
    POINT cur{};
    GetCursorPos(&cur);
    return cur.x == P.x && cur.y == P.y;
}

bool LeftDown(const POINT&)
{
    return GetAsyncKeyState(VK_LBUTTON) & 0x8000;
}

bool LeftUp(const POINT&)
{
    return !(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
}

void MoveMouse(POINT P)
{
    real_drag::SendMouse(0, P);
    SettleInput(CursorAt, P);
}

void MouseButton(DWORD Flags)
{
    real_drag::SendMouseInput(Flags);
    SettleInput(Flags == MOUSEEVENTF_LEFTDOWN ? LeftDown : LeftUp, POINT{});
}

// Glyph colours of the test skin: each frame raises the blue byte by 16.
COLORREF Glyph(COLORREF Normal, int Frame)
{
    return RGB(GetRValue(Normal), GetGValue(Normal), GetBValue(Normal) + 16 * Frame);
}
const COLORREF CloseGlyph = RGB(0xC0, 0, 0), MaxGlyph = RGB(0, 0xC0, 0), MinGlyph = RGB(0xC0, 0xC0, 0),
               HelpGlyph = RGB(0xC0, 0, 0xC0), NormGlyph = RGB(0, 0xC0, 0xC0);

int FrameWidth(HWND Wnd)
{
    const LONG style = GetWindowLongW(Wnd, GWL_STYLE);
    return (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME)
           : (style & WS_BORDER)   ? GetSystemMetrics(SM_CXDLGFRAME)
                                   : 0;
}

const TBorderIcons AllIcons{biSystemMenu, biMinimize, biMaximize};

} // namespace

// ---------------------------------------------------------------------------
// Layout: buttons right to left from the right margin, glyph widths 18
// (close), 17 (maximise, restore), 16 (minimise), 15 (help), spacing 1 for
// normal-size buttons, 6 more before help; a hidden button is empty.
TEST(CaptionLayout, ButtonsAndIconOverStylesAndIcons)
{
    TCaptionScene scene;
    struct Expect {
        int Right, Width;   // Right counted from the first button's right edge; Width 0: empty
    };
    const struct {
        const char* Case;
        TBorderStyle Style;
        TBorderIcons Icons;
        TWindowState State;
        TacTitleGlyph CloseGlyph, MaxGlyph;
        Expect Close, Max, Min, Help;
        bool Icon;
    } rows[] = {
        {"sizeable", bsSizeable, AllIcons, wsNormal, tgClose, tgMax, {0, 18}, {19, 17}, {37, 16}, {0, 0}, true},
        {"single with help", bsSingle, AllIcons + biHelp, wsNormal, tgClose, tgMax,
         {0, 18}, {19, 17}, {37, 16}, {60, 15}, true},
        {"maximise hidden", bsSizeable, TBorderIcons{biSystemMenu, biMinimize}, wsNormal, tgClose, tgMax,
         {0, 18}, {0, 0}, {19, 16}, {0, 0}, true},
        {"close alone", bsSizeable, TBorderIcons{biSystemMenu}, wsNormal, tgCloseAlone, tgMax,
         {0, 18}, {0, 0}, {0, 0}, {0, 0}, true},
        {"dialog", bsDialog, AllIcons, wsNormal, tgCloseAlone, tgMax, {0, 18}, {0, 0}, {0, 0}, {0, 0}, false},
        {"dialog with help", bsDialog, AllIcons + biHelp, wsNormal, tgCloseAlone, tgMax,
         {0, 18}, {0, 0}, {0, 0}, {25, 15}, false},
        {"no system menu", bsSizeable, TBorderIcons{biMinimize, biMaximize}, wsNormal, tgCloseAlone, tgMax,
         {0, 0}, {0, 0}, {0, 0}, {0, 0}, false},
        {"maximised", bsSizeable, AllIcons, wsMaximized, tgClose, tgNormal, {0, 18}, {19, 17}, {37, 16}, {0, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TSkinnedForm f(scene.manager.get(), row.Style, row.Icons, row.State);
        TsSkinProvider* p = f.provider;
        HWND wnd = f.Wnd();
        EXPECT_FALSE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU) << "the system draws no buttons";
        EXPECT_EQ(p->ButtonClose.cpGlyphType, row.CloseGlyph);
        EXPECT_EQ(p->ButtonMax.cpGlyphType, row.MaxGlyph);
        EXPECT_EQ(p->BigButtons, row.Style != bsToolWindow && row.Style != bsSizeToolWin);
        const int b = FrameWidth(wnd);
        const int caption = GetSystemMetrics(SM_CYCAPTION);
        const int vcenter = caption / 2 + b / 2 + (row.State == wsMaximized ? 2 : 0);
        const int right = p->CaptionWidth() - 3 - std::max(4, b);
        const struct {
            const char* Name;
            const TsCaptionButton& Button;
            Expect E;
        } buttons[] = {{"close", p->ButtonClose, row.Close},
                       {"max", p->ButtonMax, row.Max},
                       {"min", p->ButtonMin, row.Min},
                       {"help", p->ButtonHelp, row.Help}};
        for (const auto& button : buttons) {
            SCOPED_TRACE(button.Name);
            if (button.E.Width == 0) {
                EXPECT_TRUE(button.Button.cpRect.IsEmpty());
                continue;
            }
            EXPECT_EQ(button.Button.cpRect,
                      TRect(right - button.E.Right - button.E.Width, vcenter - 7, right - button.E.Right, vcenter + 7));
        }
        EXPECT_EQ(p->FIconRect.left, b + 2);
        if (row.Icon) {
            EXPECT_EQ(p->FIconRect.Width(), 16);
            EXPECT_EQ(p->FIconRect.top, vcenter - 8);
        } else
            EXPECT_TRUE(p->FIconRect.IsEmpty());
        EXPECT_EQ(p->SysButtonsCount(), (row.Close.Width ? 1 : 0) + (row.Max.Width ? 1 : 0) +
                                            (row.Min.Width ? 1 : 0) + (row.Help.Width ? 1 : 0));
    }
}

TEST(CaptionLayout, ToolWindowsGetSmallButtonsWithoutAlignment)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsToolWindow, AllIcons);
    TsSkinProvider* p = f.provider;
    EXPECT_FALSE(p->BigButtons);
    EXPECT_EQ(p->ButtonClose.cpGlyphType, tgSmallClose);
    EXPECT_FALSE(p->ButtonClose.cpHaveAlignment);
    EXPECT_EQ(p->ButtonClose.cpRect.Width(), 12) << "the small close glyph's width";
    EXPECT_TRUE(p->ButtonMax.cpRect.IsEmpty());
}

// ---------------------------------------------------------------------------
TEST(CaptionHitTest, CodesAtScreenPointsOfRealForms)
{
    TCaptionScene scene;
    const struct {
        const char* Case;
        TBorderStyle Style;
        TBorderIcons Icons;
        TWindowState State;
    } forms[] = {
        {"sizeable", bsSizeable, AllIcons, wsNormal},
        {"help", bsSingle, AllIcons + biHelp, wsNormal},
        {"dialog", bsDialog, AllIcons, wsNormal},
        {"maximised", bsSizeable, AllIcons, wsMaximized},
    };
    for (const auto& row : forms) {
        SCOPED_TRACE(row.Case);
        TSkinnedForm f(scene.manager.get(), row.Style, row.Icons, row.State);
        TsSkinProvider* p = f.provider;
        EXPECT_EQ(f.HitAt(f.Screen(p->ButtonClose.cpRect)), HTCLOSE);
        if (!p->ButtonMax.cpRect.IsEmpty())
            EXPECT_EQ(f.HitAt(f.Screen(p->ButtonMax.cpRect)), HTMAXBUTTON);
        if (!p->ButtonMin.cpRect.IsEmpty())
            EXPECT_EQ(f.HitAt(f.Screen(p->ButtonMin.cpRect)), HTMINBUTTON);
        if (!p->ButtonHelp.cpRect.IsEmpty())
            EXPECT_EQ(f.HitAt(f.Screen(p->ButtonHelp.cpRect)), HTHELP);
        if (!p->FIconRect.IsEmpty())
            EXPECT_EQ(f.HitAt(f.Screen(p->FIconRect)), HTSYSMENU);
        RECT w{};
        GetWindowRect(f.Wnd(), &w);
        const int b = FrameWidth(f.Wnd());
        const int midX = (w.left + w.right) / 2;
        EXPECT_EQ(f.HitAt(POINT{midX, w.top + b + GetSystemMetrics(SM_CYCAPTION) / 2}), HTCAPTION);
        EXPECT_EQ(f.HitAt(POINT{midX, (w.top + w.bottom) / 2}), HTCLIENT);
        if (row.Style == bsSizeable && row.State == wsNormal) {
            EXPECT_EQ(f.HitAt(POINT{w.left + 1, (w.top + w.bottom) / 2}), HTLEFT);
            EXPECT_EQ(f.HitAt(POINT{w.right - 1, w.bottom - 1}), HTBOTTOMRIGHT);
            EXPECT_EQ(f.HitAt(POINT{midX, w.top + 1}), HTTOP);
        }
    }
}

TEST(CaptionHitTest, DisabledCloseAndMissingSystemMenuAnswerAsCaption)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    // A disabled SC_CLOSE disables the skinned close button.
    EnableMenuItem(GetSystemMenu(f.Wnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(f.HitAt(f.Screen(f.provider->ButtonClose.cpRect)), HTCAPTION);
    EnableMenuItem(GetSystemMenu(f.Wnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_EQ(f.HitAt(f.Screen(f.provider->ButtonClose.cpRect)), HTCLOSE);
}

TEST(CaptionHitTest, GripAnswersBottomRight)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    f.provider->SetGripMode(gmRightBottom);
    f.Repaint();
    const Integer grip = scene.manager->ConstData.GripRightBottom;
    ASSERT_GE(grip, 0);
    const TPoint at = f.provider->GripPosition(grip);
    RECT w{};
    GetWindowRect(f.Wnd(), &w);
    EXPECT_EQ(f.HitAt(POINT{w.left + at.x + 5, w.top + at.y + 5}), HTBOTTOMRIGHT);
    EXPECT_EQ(f.HitAt(POINT{w.left + at.x - 3, w.top + at.y - 3}), HTCLIENT);
}

// ---------------------------------------------------------------------------
TEST(SkinnedFramePaint, TitleBorderAndButtonsOnTheScreen)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons + biHelp);
    SetForegroundWindow(f.Wnd());
    testing_support::PumpMessages();
    f.provider->FormActive = true;
    f.Repaint();
    TsSkinProvider* p = f.provider;
    RECT w{};
    GetWindowRect(f.Wnd(), &w);
    const int b = FrameWidth(f.Wnd());
    // Active: the title section's hot colour, the border image's second frame.
    EXPECT_EQ(ImagePixelOf(f.Wnd(), POINT{(w.left + w.right) / 2 - 20, w.top + b + 3}, RGB(0x60, 0x70, 0x30)),
              RGB(0x60, 0x70, 0x30));
    EXPECT_EQ(ImagePixelOf(f.Wnd(), POINT{w.left + 1, (w.top + w.bottom) / 2}, RGB(0x10, 0x20, 0x50)), RGB(0x10, 0x20, 0x50));
    EXPECT_EQ(ImagePixelOf(f.Wnd(), f.Screen(p->ButtonClose.cpRect), CloseGlyph), CloseGlyph);
    EXPECT_EQ(ImagePixelOf(f.Wnd(), f.Screen(p->ButtonMax.cpRect), MaxGlyph), MaxGlyph);
    EXPECT_EQ(ImagePixelOf(f.Wnd(), f.Screen(p->ButtonMin.cpRect), MinGlyph), MinGlyph);
    EXPECT_EQ(ImagePixelOf(f.Wnd(), f.Screen(p->ButtonHelp.cpRect), HelpGlyph), HelpGlyph);

    // Inactive: the title's normal colour and the first border frame.
    f.provider->FormActive = false;
    f.Repaint();
    EXPECT_EQ(ImagePixelOf(f.Wnd(), POINT{(w.left + w.right) / 2 - 20, w.top + b + 3}, RGB(0x50, 0x60, 0x20)),
              RGB(0x50, 0x60, 0x20));
    EXPECT_EQ(ImagePixelOf(f.Wnd(), POINT{w.left + 1, (w.top + w.bottom) / 2}, RGB(0x10, 0x20, 0x40)), RGB(0x10, 0x20, 0x40));
}

TEST(SkinnedFramePaint, MaximisedFormShowsTheRestoreGlyph)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons, wsMaximized);
    ASSERT_TRUE(IsZoomed(f.Wnd()));
    f.provider->FormActive = true;
    f.Repaint();
    EXPECT_EQ(ImagePixelOf(f.Wnd(), f.Screen(f.provider->ButtonMax.cpRect), NormGlyph), NormGlyph);
}

TEST(SkinnedFramePaint, TitleTextStaysInsideItsRectangle)
{
    TCaptionScene scene;
    for (TAlignment align : {taLeftJustify, taCenter, taRightJustify}) {
        SCOPED_TRACE(align);
        TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
        f.form->SetCaption(L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        f.provider->FCaptionAlignment = align;
        f.provider->FormActive = true;
        f.Repaint();
        // Left of the buttons the caption is the caption section's or the
        // text's, never over the minimise button.
        TsSkinProvider* p = f.provider;
        EXPECT_EQ(ImagePixelOf(f.Wnd(), f.Screen(p->ButtonMin.cpRect), MinGlyph), MinGlyph);
        // The text made the band change somewhere between icon and buttons.
        RECT w{};
        GetWindowRect(f.Wnd(), &w);
        int changed = 0;
        const int y = w.top + p->VCenter;
        for (int x = w.left + p->FIconRect.right + 8; x < w.left + p->ButtonMin.cpRect.left - 4; ++x)
            if (ImagePixel(f.Wnd(), POINT{x, y}) != RGB(0x60, 0x70, 0x30))
                ++changed;
        EXPECT_GT(changed, 20);
    }
}

// ---------------------------------------------------------------------------
// The mouse driven by SendInput; the frame's pixels are read from the form
// image, from which WM_NCPAINT copies the frame.
TEST(CaptionMouse, HoverPressAndRelease)
{
    TCaptionScene scene;
    // Without glowing the buttons change in the form image itself.
    scene.manager->Effects()->AllowGlowing = false;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    SetForegroundWindow(f.Wnd());
    f.provider->FormActive = true;
    f.Repaint();
    TsSkinProvider* p = f.provider;
    const POINT close = f.Screen(p->ButtonClose.cpRect);
    RECT w{};
    GetWindowRect(f.Wnd(), &w);
    const POINT caption{(w.left + w.right) / 2 - 20, w.top + FrameWidth(f.Wnd()) + 3};

    // The X server may map or move a window after Wine shows or sizes it:
    // until then the pointer's moves reach what was there before, so each
    // hover is retried until the form has taken it.
    auto hover = [&](int Code, POINT P) {
        // At least once: after a size change the code can be stale.
        int tries = 0;
        do {
            MoveMouse(caption);
            MoveMouse(P);
        } while (p->CurrentHT != Code && ++tries < 50);
        return p->CurrentHT == Code;
    };
    auto hoverClose = [&] { return hover(HTCLOSE, f.Screen(p->ButtonClose.cpRect)); };
    auto click = [&] {
        MouseButton(MOUSEEVENTF_LEFTDOWN);
        MouseButton(MOUSEEVENTF_LEFTUP);
    };
    EXPECT_TRUE(hoverClose());
    EXPECT_EQ(ImagePixelOf(f.Wnd(), close, Glyph(CloseGlyph, 1)), Glyph(CloseGlyph, 1)) << "hot";
    MoveMouse(caption);
    EXPECT_EQ(ImagePixelOf(f.Wnd(), close, CloseGlyph), CloseGlyph) << "cold again";

    // Pressed on close, released outside: nothing closes.
    MoveMouse(close);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(p->biClicked);
    EXPECT_EQ(ImagePixelOf(f.Wnd(), close, Glyph(CloseGlyph, 2)), Glyph(CloseGlyph, 2)) << "pressed";
    MoveMouse(POINT{(w.left + w.right) / 2, (w.top + w.bottom) / 2});
    MouseButton(MOUSEEVENTF_LEFTUP);
    testing_support::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(f.Wnd()));
    EXPECT_FALSE(p->biClicked);

    // Maximise and restore by the middle button, minimise by its own.
    EXPECT_TRUE(hover(HTMAXBUTTON, f.Screen(p->ButtonMax.cpRect)));
    click();
    EXPECT_TRUE(Eventually([&] { return IsZoomed(f.Wnd()) != FALSE; }));
    f.Repaint();
    EXPECT_TRUE(hover(HTMAXBUTTON, f.Screen(p->ButtonMax.cpRect)));
    click();
    EXPECT_TRUE(Eventually([&] { return !IsZoomed(f.Wnd()); })) << "restored";
    f.Repaint();

    EXPECT_TRUE(hover(HTMINBUTTON, f.Screen(p->ButtonMin.cpRect)));
    click();
    EXPECT_TRUE(Eventually([&] { return IsIconic(f.Wnd()) != FALSE; }));
    ShowWindow(f.Wnd(), SW_RESTORE);
    testing_support::PumpMessages();
    f.Repaint();

    // Pressed and released on close: the form closes (hides). The system
    // tells the client area's leave (the mouse was over the form's middle
    // before) when it polls, which can be after close became hot: close
    // stays hot and takes the press.
    EXPECT_TRUE(hoverClose());
    SendMessageW(f.Wnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(p->CurrentHT, HTCLOSE);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(p->biClicked);
    MouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(Eventually([&] { return !IsWindowVisible(f.Wnd()); }));
}

TEST(CaptionMouse, ADisabledFormStaysCold)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    f.provider->FormActive = true;
    f.Repaint();
    f.form->SetEnabled(false);
    const POINT close = f.Screen(f.provider->ButtonClose.cpRect);
    MoveMouse(close);
    EXPECT_NE(f.provider->CurrentHT, HTCLOSE);
    EXPECT_EQ(f.provider->ButtonClose.cpState, 0);
    f.form->SetEnabled(true);
}

TEST(CaptionMouse, ReleaseOverTheClientIsNoClose)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    f.provider->SetPressedHT(HTCLOSE);
    ASSERT_TRUE(f.provider->biClicked);
    // Ctrl held: wParam MK_CONTROL (8) would read as the minimise code.
    SendMessageW(f.Wnd(), WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(20, 20));
    SendMessageW(f.Wnd(), WM_LBUTTONUP, MK_SHIFT | MK_MBUTTON, MAKELPARAM(20, 20));
    EXPECT_TRUE(IsWindowVisible(f.Wnd()));
    EXPECT_FALSE(IsIconic(f.Wnd()));
    EXPECT_FALSE(f.provider->biClicked);
}

TEST(CaptionMouse, UserTitleButtonsTakeTheirPlaceCodesAndClicks)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    TsSkinProvider* p = f.provider;
    auto* buttons = dynamic_cast<TsTitleButtons*>(p->FTitleButtons);
    ASSERT_NE(buttons, nullptr);
    const int zone = p->CaptionButtonsWidth();
    TsTitleButton* glyphed = buttons->Add();
    TsTitleButton* hidden = buttons->Add();
    TsTitleButton* disabled = buttons->Add();
    hidden->Visible = false;
    disabled->Enabled = false;
    // A 30 x 8 glyph: green, its bottom-left pixel the transparent colour.
    glyphed->Glyph->SetSize(30, 8);
    {
        HDC dc = glyphed->Glyph->GetCanvas()->GetHandle();
        const TBrushHandle green(CreateSolidBrush(RGB(0x11, 0x99, 0x22)));
        RECT all{0, 0, 30, 8};
        FillRect(dc, &all, green.Get());
        SetPixel(dc, 0, 7, RGB(0xFF, 0, 0xFF));
    }
    int clicks = 0;
    TObject* clicked = nullptr;
    TMouseButton clickedButton = mbRight;
    TPoint clickedAt;
    for (TsTitleButton* b : {glyphed, hidden, disabled})
        b->OnMouseUp = [&](TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
            ++clicks;
            clicked = Sender;
            clickedButton = Button;
            clickedAt = TPoint(X, Y);
        };
    f.Repaint();

    // Layout: 6 pixels left of the system buttons, right to left in order;
    // the glyph's width + 2, or one frame of the skin's image (21 without).
    EXPECT_EQ(p->UserButtonWidth(*glyphed), 32);
    EXPECT_EQ(p->UserButtonWidth(*hidden), 21);
    const int spacing = p->BigButtons ? scene.manager->CommonSkinData.BISpacing : 0;
    EXPECT_EQ(p->CaptionButtonsWidth(), zone + 6 + 3 * spacing + 32 + 21 + 21);
    EXPECT_EQ(glyphed->Data.cpRect.right, p->ButtonMin.cpRect.left - spacing - 6);
    EXPECT_EQ(glyphed->Data.cpRect.Width(), 32);
    EXPECT_EQ(disabled->Data.cpRect.right, glyphed->Data.cpRect.left - spacing) << "the hidden one takes no place";
    EXPECT_EQ(disabled->Data.cpHitCode, 1002u) << "numbered by the collection, hidden ones too";

    // Hit test: the visible, enabled button answers 1000 + its index; a
    // disabled one is caption.
    EXPECT_EQ(f.HitAt(f.Screen(glyphed->Data.cpRect)), 1000);
    EXPECT_EQ(f.HitAt(f.Screen(disabled->Data.cpRect)), HTCAPTION);

    // Painted: the glyph centred, its transparent colour left out.
    const POINT centre = f.Screen(glyphed->Data.cpRect);
    EXPECT_EQ(ImagePixel(f.Wnd(), centre), RGB(0x11, 0x99, 0x22));
    RECT w{};
    GetWindowRect(f.Wnd(), &w);
    const int glyphLeft = glyphed->Data.cpRect.left + 1;
    const int glyphBottom = glyphed->Data.cpRect.top + (p->TitleButtonHeight() - 8) / 2 + 7;
    EXPECT_NE(ImagePixel(f.Wnd(), POINT{w.left + glyphLeft, w.top + glyphBottom}), RGB(0xFF, 0, 0xFF));

    // Hover and press by messages; a release on it clicks once.
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, 1000, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(p->CurrentHT, 1000);
    EXPECT_EQ(glyphed->Data.cpState, 1);
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 1000, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(glyphed->Data.cpState, 2);
    EXPECT_TRUE(p->biClicked);
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 1000, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clicked, glyphed);
    EXPECT_EQ(clickedButton, mbLeft);
    EXPECT_EQ(clickedAt.x, centre.x) << "the release's screen point";
    EXPECT_EQ(clickedAt.y, centre.y);
    EXPECT_EQ(glyphed->Data.cpState, 0);
    EXPECT_FALSE(p->biClicked);
    // A release without a press, on a disabled button or past the buttons does nothing.
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 1000, MAKELPARAM(centre.x, centre.y));
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 1002, MAKELPARAM(centre.x, centre.y));
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 1002, MAKELPARAM(centre.x, centre.y));
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 1007, MAKELPARAM(centre.x, centre.y));
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 1007, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(clicks, 1);

    // Buttons removed while one is hot: later codes name nothing.
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, 1000, MAKELPARAM(centre.x, centre.y));
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 1000, MAKELPARAM(centre.x, centre.y));
    buttons->Clear();
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 1000, MAKELPARAM(centre.x, centre.y));
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(p->CaptionButtonsWidth(), zone);
    f.Repaint();
    EXPECT_EQ(f.HitAt(centre), HTCAPTION);
}

TEST(CaptionMouse, CaptionDoubleClickMaximisesIconDoubleClickCloses)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    SendMessageW(f.Wnd(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_TRUE(IsZoomed(f.Wnd()));
    SendMessageW(f.Wnd(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(IsZoomed(f.Wnd()));
    SendMessageW(f.Wnd(), WM_NCLBUTTONDBLCLK, HTSYSMENU, 0);
    testing_support::PumpMessages();
    EXPECT_FALSE(IsWindowVisible(f.Wnd()));
}

// ---------------------------------------------------------------------------
TEST(ProviderDispatch, SkinnedAndUnskinnedPaths)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    HWND wnd = f.Wnd();
    std::vector<UINT> seen;
    const TWndMethod old = f.provider->OldWndProc;
    f.provider->OldWndProc = [&seen, old](TMessage& m) {
        seen.push_back(m.Msg);
        old(m);
    };
    const struct {
        UINT Msg;
        WPARAM WParam;
        bool Passes;
    } rows[] = {
        {WM_PRINTCLIENT, 0, false}, {CM_SYSFONTCHANGED, 0, false},
        {0xBC4D, 0, false},         {WM_ENTERIDLE, 1, false},    {WM_ENTERIDLE, 0, true},
        {WM_NCPAINT, 1, false},     {WM_SETTEXT + 0x1000, 0, true},
        // A colour change stays with the provider, and the form answers
        // whether it keeps its own region.
        {CM_COLORCHANGED, 0, false}, {0xBC4D, 0x41A2, true},
    };
    for (const auto& row : rows) {
        seen.clear();
        SendOwnMessage(wnd, row.Msg, row.WParam, 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), row.Msg) > 0, row.Passes) << std::hex << row.Msg;
    }
    // The form's brush follows its colour all the same.
    f.form->SetColor(0x00123456);
    EXPECT_EQ(f.form->GetBrush()->GetColor(), 0x00123456);
    // Without the skinned frame the form's own procedure paints the frame.
    f.provider->ApplyDrawNonClientArea(false);
    EXPECT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
    seen.clear();
    SendMessageW(wnd, WM_NCPAINT, 1, 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_NCPAINT), 1);
    f.provider->ApplyDrawNonClientArea(true);
    EXPECT_FALSE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
    f.provider->OldWndProc = old;
}

std::vector<std::string> contextOrder;
TPopupMenu* contextMenu = nullptr;
bool contextActive = false;

void RecordContextHook(TsSkinManager*, TPopupMenu* Menu, bool Active)
{
    contextOrder.push_back("hook");
    contextMenu = Menu;
    contextActive = Active;
}

TEST(ProviderDispatch, ContextMenuSkinsTheFormsPopupBeforeTheFormSeesIt)
{
    TCaptionScene scene;
    TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
    const THookPopupMenu savedHook = HookPopupMenuProc;
    HookPopupMenuProc = RecordContextHook;
    const TWndMethod old = f.provider->OldWndProc;
    f.provider->OldWndProc = [old](TMessage& m) {
        if (m.Msg == WM_CONTEXTMENU)
            contextOrder.push_back("form");
        old(m);
    };
    contextOrder.clear();
    SendMessageW(f.Wnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.Wnd()), MAKELPARAM(-1, -1));
    EXPECT_EQ(contextOrder, std::vector<std::string>{"form"}) << "no popup menu: passed on only";

    auto* menu = New<TPopupMenu>(f.form.get());
    f.form->SetPopupMenu(menu);
    for (const bool skinned : {true, false}) {
        scene.manager->SetSkinnedPopups(skinned);
        contextOrder.clear();
        contextMenu = nullptr;
        // A point away from the form: the class library pops nothing up there.
        SendMessageW(f.Wnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.Wnd()), MAKELPARAM(-1, -1));
        EXPECT_EQ(contextOrder, (std::vector<std::string>{"hook", "form"}));
        EXPECT_EQ(contextMenu, menu);
        EXPECT_EQ(contextActive, skinned);
    }
    scene.manager->SetSkinnedPopups(true);
    f.form->SetPopupMenu(nullptr);
    f.provider->OldWndProc = old;
    HookPopupMenuProc = savedHook;
}

namespace {

// The menus that open while the icon is pressed: each is counted and closed.
int iconMenusSeen = 0;
BOOL CALLBACK FindIconMenu(HWND Wnd, LPARAM Param)
{
    wchar_t cls[16] = {};
    if (IsWindowVisible(Wnd) && GetClassNameW(Wnd, cls, 16) && std::wstring(cls) == L"#32768") {
        *reinterpret_cast<HWND*>(Param) = Wnd;
        return FALSE;
    }
    return TRUE;
}
void CALLBACK CloseIconMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindIconMenu, reinterpret_cast<LPARAM>(&menu));
    if (menu) {
        ++iconMenusSeen;
        EndMenu();
    }
}

// A provider freed by a timer while its form waits.
TsSkinProvider* providerToFree = nullptr;
void CALLBACK FreeProviderOnTimer(HWND, UINT, UINT_PTR Timer, DWORD)
{
    KillTimer(nullptr, Timer);
    if (providerToFree)
        providerToFree->Free();
    providerToFree = nullptr;
}

} // namespace

// Without skinned popups a press on the icon waits for a double-click before
// its menu drops; a double-click meanwhile closes the form with no menu, and
// a provider freed meanwhile is not touched again.
TEST(ProviderDispatch, TheIconsMenuWaitsForADoubleClickWithoutSkinnedPopups)
{
    TCaptionScene scene;
    scene.manager->SetSkinnedPopups(false);
    const TScopeExit back([&scene] { scene.manager->SetSkinnedPopups(true); });
    const struct {
        const char* Case;
        bool DoubleClick;
        bool FreeProvider;
        int Menus;
        bool Visible;
    } cases[] = {
        {"a single press", false, false, 1, true},
        {"a double-click meanwhile", true, false, 0, false},
        {"the provider freed meanwhile", false, true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons);
        HWND wnd = f.Wnd();
        RECT r{};
        GetWindowRect(wnd, &r);
        const LPARAM at = MAKELPARAM(r.left + 8, r.top + 8);
        if (c.DoubleClick)
            PostMessageW(wnd, WM_NCLBUTTONDBLCLK, HTSYSMENU, at);
        UINT_PTR freeing = 0;
        if (c.FreeProvider) {
            providerToFree = f.provider;
            freeing = SetTimer(nullptr, 0, 10, FreeProviderOnTimer);
        }
        iconMenusSeen = 0;
        const UINT_PTR closing = SetTimer(nullptr, 0, 20, CloseIconMenu);
        SendMessageW(wnd, WM_NCLBUTTONDOWN, HTSYSMENU, at);
        KillTimer(nullptr, closing);
        testing_support::PumpMessages();
        EXPECT_EQ(iconMenusSeen, c.Menus);
        EXPECT_EQ(IsWindowVisible(wnd) != FALSE, c.Visible);
        if (c.FreeProvider) {
            EXPECT_EQ(providerToFree, nullptr) << "freed while the press waited";
            f.provider = nullptr;
            KillTimer(nullptr, freeing);
        }
    }
}

TEST(ProviderPreparation, ARunTimeProviderInitialisesAtItsFirstHitTest)
{
    TCaptionScene scene;
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(150, 150, 300, 200);
    form->Show();
    auto* provider = New<TsSkinProvider>(form.get());
    provider->RTInit = true;
    provider->FCommonData->SetSkinManager(scene.manager.get());
    provider->FCommonData->UpdateIndexes(true);
    FreeAndNil(provider->SystemMenu);
    SendMessageW(form->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(160, 160));
    EXPECT_FALSE(provider->RTInit);
    EXPECT_NE(provider->SysMenu(), nullptr);
    EXPECT_FALSE(GetWindowLongW(form->GetHandle(), GWL_STYLE) & WS_SYSMENU);
    EXPECT_EQ(ColorToRGB(form->GetColor()), scene.manager->GetGlobalColor()) << "the skin's form colour";
}

TEST(SkinnedFramePaint, LeavesNoObjectBehind)
{
    TCaptionScene scene;
    auto paintRound = [&](int Round) {
        TSkinnedForm f(scene.manager.get(), bsSizeable, AllIcons + biHelp);
        f.form->SetCaption(L"Caption text");
        f.provider->FormActive = (Round % 2) == 0;
        f.Repaint();
        f.provider->SetHotHT(HTCLOSE, true);
        f.provider->SetHotHT(0, true);
    };
    // Rounds of both states before counting: the first caption text and the
    // first hot title button of the process make objects that the system
    // keeps for good (window DCs of its DC cache with their regions, shared
    // small-icon bitmaps). After other tests they exist already; a test run
    // alone would count them as left behind.
    paintRound(0);
    paintRound(1);
    const DWORD gdi = testing_support::GdiObjectCount();
    for (int i = 0; i < 3; ++i)
        paintRound(i);
    EXPECT_LE(testing_support::GdiObjectCount(), gdi + 2);
}
