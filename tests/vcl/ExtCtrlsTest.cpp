// Panels, splitters, images, paint boxes and timers on real windows.
#include <gtest/gtest.h>
#include "ExtCtrls.h"
#include "TestSupport.h"
#include "VclTestSupport.h"
#include <functional>
#include <optional>

using namespace vcl_test;

namespace {

// A 32-bit DIB the tests paint a control into.
struct Dib {
    // Creates the bitmap and selects it into dc, so that whatever is drawn on dc can be read back
    // through bits.
    Dib(int w, int h) : width(w)
    {
        BITMAPINFO bi{};
        // The negative height makes the rows run from top to bottom, so row 0 in memory is the top
        // row, as Pixel assumes.
        bi.bmiHeader = {sizeof(bi.bmiHeader), w, -h, 1, 32, BI_RGB};
        bitmap.Reset(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        select.emplace(dc.Get(), bitmap.Get());
    }
    COLORREF Pixel(int x, int y) const
    {
        // GDI may still hold drawing calls in a batch; they must be carried out before the memory
        // is read directly.
        GdiFlush();
        // Rows of 32-bit pixels need no padding, so the index is plain: in a 40 x 30 bitmap, (39,
        // 29) is 29 * 40 + 39 = 1199, the last of 1200. Nothing checks the range, so callers must
        // stay inside the bitmap.
        DWORD v = static_cast<const DWORD*>(bits)[y * width + x];
        // The bitmap keeps red in the high colour byte, a COLORREF in the low one: 0x00FF0000 read
        // from memory becomes 0x000000FF.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    int width;
    TMemoryDC dc;
    TBitmapHandle bitmap;
    void* bits = nullptr;
    // Declared last and so destroyed first: the bitmap is selected out of dc before either of them
    // is destroyed.
    std::optional<TSelectObject> select;
};

// Gives each test a fresh form that is not shown yet; a test that needs it on the screen calls
// Show itself, after setting up its controls.
struct ExtCtrlsFixture : testing::Test {
    TForm* form = nullptr;
    void SetUp() override
    {
        form = New<TForm>(nullptr);
        form->SetBounds(80, 80, 500, 400);
    }
    void TearDown() override
    {
        form->Free();
        Pump();
    }
};

TEST_F(ExtCtrlsFixture, PanelBevelsInsetTheClientAreaAndPaint)
{
    auto* panel = New<TPanel>(form);
    panel->SetBounds(10, 10, 200, 100);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    panel->SetBorderWidth(3);
    panel->SetParent(form);
    auto* inner = New<TPanel>(form);
    inner->SetAlign(alClient);
    inner->SetParent(panel);
    form->Show();
    Pump();
    // The border band is outside the client area; the bevels are inside it.
    EXPECT_EQ(panel->GetClientWidth(), 200 - 6);
    // Two bevels of width 2 take 4 pixels on each side. The client width is 200 - 6 = 194, which
    // leaves 194 - 8 = 186 for the inner panel.
    EXPECT_EQ(inner->GetLeft(), 4);
    EXPECT_EQ(inner->GetTop(), 4);
    EXPECT_EQ(inner->GetWidth(), 200 - 6 - 8);

    auto* plain = New<TPanel>(form);
    plain->SetBounds(0, 0, 40, 30);
    plain->SetColor(clWhite);
    plain->SetParent(form);
    Dib dib(40, 30);
    // This panel keeps its default bevel, so its corners show the highlight and shadow of a raised
    // edge and its middle shows its own colour.
    plain->PaintTo(dib.dc.Get(), 0, 0);
    EXPECT_EQ(dib.Pixel(0, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(dib.Pixel(39, 29), ColorToRGB(clBtnShadow));
    EXPECT_EQ(dib.Pixel(20, 15), RGB(255, 255, 255));
}

// A panel framed by the system: a thin line or a sunken edge.
class TFramedPanel : public TPanel {
public:
    explicit TFramedPanel(TComponent* AOwner) : TPanel(AOwner) {}
    // Read in CreateParams, so it must be set before the panel's window is created; a later change
    // would not reach the existing window.
    bool thinLine = false;

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TPanel::CreateParams(Params);
        if (thinLine)
            Params.Style |= WS_BORDER;
    }
};

// The system's frame stays visible around a border band; the band inside
// it takes the control's colour.
TEST_F(ExtCtrlsFixture, TheBorderBandLiesInsideTheSystemFrame)
{
    constexpr COLORREF Colour = RGB(0x20, 0x80, 0x40);
    const struct {
        const char* name;
        bool thinLine;
        int frame;  // pixels of the system frame on each side
        COLORREF outer;  // its top-left pixel
    } cases[] = {
        {"thin line", true, 1, ColorToRGB(clWindowFrame)},
        {"sunken edge", false, 2, ColorToRGB(clBtnShadow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = New<TFramedPanel>(form);
        panel->thinLine = c.thinLine;
        // Each case gets just one kind of frame: the thin line comes from WS_BORDER with no border
        // style, the sunken edge from bsSingle alone.
        panel->SetBorderStyle(c.thinLine ? bsNone : bsSingle);
        panel->SetBevelOuter(bvNone);
        panel->SetBorderWidth(4);
        panel->SetColor(TColor(Colour));
        panel->SetBounds(10, 10, 120, 60);
        panel->SetParent(form);
        form->Show();
        Pump();
        RedrawWindow(panel->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        // The frame and the band of 4 count on both sides: 120 - 2 - 8 = 110 with the thin line,
        // 120 - 4 - 8 = 108 with the sunken edge.
        EXPECT_EQ(panel->GetClientWidth(), 120 - 2 * c.frame - 8);
        // The DC covers the whole window, frame included, so (0, 30) is a frame pixel and not the
        // first client pixel.
        const TWindowDC dc(panel->Handle(), true);
        EXPECT_EQ(GetPixel(dc.Get(), 0, 30), c.outer) << "the frame's left line";
        EXPECT_EQ(GetPixel(dc.Get(), 60, 0), c.outer) << "the frame's top line";
        // The band follows the frame directly: x runs from 1 to 4 with the thin line and from 2 to
        // 5 with the sunken edge.
        for (int x = c.frame; x < c.frame + 4; ++x)
            EXPECT_EQ(GetPixel(dc.Get(), x, 30), Colour) << "the band at x " << x;
        EXPECT_EQ(GetPixel(dc.Get(), 60, 30), Colour) << "the client area";
        panel->Free();
    }
}

TEST_F(ExtCtrlsFixture, SplitterResizesTheControlOnItsSideWithinLimits)
{
    auto* host = New<TPanel>(form);
    host->SetAlign(alClient);
    host->SetBevelOuter(bvNone);
    host->SetParent(form);
    form->SetClientHeight(400);
    auto* top = New<TPanel>(form);
    top->SetAlign(alClient);
    top->SetParent(host);
    auto* bottom = New<TPanel>(form);
    bottom->SetHeight(170);
    bottom->SetAlign(alBottom);
    bottom->SetParent(host);
    auto* splitter = New<TSplitter>(form);
    splitter->SetAlign(alBottom);
    splitter->SetHeight(4);
    splitter->SetTop(100);
    splitter->SetParent(host);
    // The limit holds for both neighbours: the last two drags stop once bottom, then top, is down
    // to 30.
    splitter->SetMinSize(30);
    int moved = 0;
    splitter->OnMoved = [&](TObject*) { ++moved; };
    form->Show();
    Pump();
    ASSERT_EQ(splitter->GetTop() + splitter->GetHeight(), bottom->GetTop());

    HWND wnd = host->Handle();
    // Sends a whole press, move and release to the host's window, in the host's coordinates. The
    // start point is worked out anew on each call because the previous drag has moved the
    // splitter.
    auto drag = [&](int dy) {
        POINT p{splitter->GetLeft() + 10, splitter->GetTop() + 2};
        SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y + dy));
        SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y + dy));
    };
    // Moving up by 30 makes the bottom panel grow from 170 to 200, and the top one keeps 400 - 200
    // - 4 = 196.
    drag(-30);
    EXPECT_EQ(splitter->ResizeControl(), bottom);
    EXPECT_EQ(bottom->GetHeight(), 200);
    EXPECT_EQ(splitter->GetTop() + splitter->GetHeight(), bottom->GetTop());
    EXPECT_EQ(top->GetHeight(), 400 - 200 - 4);
    EXPECT_EQ(moved, 1);
    drag(1000);
    EXPECT_EQ(bottom->GetHeight(), 30);
    drag(-1000);
    EXPECT_EQ(top->GetHeight(), 30);
}

// Windows that are not on the screen are not sent repaint requests; every
// road back onto the screen paints what changed meanwhile, and a window on
// the screen repaints at once.
TEST_F(ExtCtrlsFixture, AColourChangedOffTheScreenShowsWhenThePanelIsBack)
{
    constexpr COLORREF Before = RGB(0xC0, 0x20, 0x20), After = RGB(0x20, 0x40, 0xC0);
    // Reads the pixel from the screen itself, not from the panel's window, so it shows what was
    // really painted. For the 120 x 80 panel the point is (115, 40). The control must have a
    // window, since it is cast to TWinControl.
    const auto screenColor = [this](TControl* control) {
        Pump();
        POINT p{control->GetWidth() - 5, control->GetHeight() / 2};
        ClientToScreen(static_cast<TWinControl*>(control)->Handle(), &p);
        const TWindowDC dc(nullptr);
        return GetPixel(dc.Get(), p.x, p.y);
    };
    // Each road pairs a way off the screen with its way back. The first does neither, so it covers
    // a colour change on a visible panel.
    const struct {
        const char* road;
        std::function<void(TForm*, TPanel* holder)> hide, show;
    } roads[] = {
        {"on the screen all along", [](TForm*, TPanel*) {}, [](TForm*, TPanel*) {}},
        {"the form hidden", [](TForm* f, TPanel*) { f->Hide(); }, [](TForm* f, TPanel*) { f->Show(); }},
        {"the panel's parent hidden", [](TForm*, TPanel* h) { h->Hide(); }, [](TForm*, TPanel* h) { h->Show(); }},
    };
    for (const auto& road : roads) {
        auto* holder = New<TPanel>(form);
        holder->SetBounds(10, 10, 300, 200);
        holder->SetBevelOuter(bvNone);
        holder->SetParent(form);
        auto* panel = New<TPanel>(form);
        panel->SetBounds(20, 20, 120, 80);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(static_cast<TColor>(Before));
        panel->SetParent(holder);
        form->Show();
        // Makes sure the old colour really was on the screen; otherwise finding the new one later
        // would not prove a repaint.
        ASSERT_EQ(screenColor(panel), Before) << road.road;

        road.hide(form, holder);
        Pump();
        panel->SetColor(static_cast<TColor>(After));
        road.show(form, holder);
        EXPECT_EQ(screenColor(panel), After) << road.road;
        holder->Free();
    }
}

TEST_F(ExtCtrlsFixture, ImageAndPaintBoxDrawOnTheirParent)
{
    auto* image = New<TImage>(form);
    image->SetBounds(0, 0, 40, 40);
    image->SetParent(form);
    auto* bmp = New<TBitmap>();
    bmp->SetSize(10, 10);
    bmp->GetCanvas()->GetBrush()->SetColor(clRed);
    bmp->GetCanvas()->FillRect(TRect(0, 0, 10, 10));
    image->GetPicture()->SetGraphic(bmp);
    // The bitmap is gone before anything is painted, so the red pixel checked below has to come
    // from what the picture holds itself.
    bmp->Free();
    image->SetStretch(true);
    EXPECT_EQ(image->DestRect(), TRect(0, 0, 40, 40));
    image->SetStretch(false);
    image->SetCenter(true);
    // Centring leaves (40 - 10) / 2 = 15 pixels on each side, so the image runs from 15 to 25.
    EXPECT_EQ(image->DestRect(), TRect(15, 15, 25, 25));

    auto* box = New<TPaintBox>(form);
    box->SetBounds(50, 0, 20, 20);
    box->SetParent(form);
    // The handler draws in the box's own coordinates; with the box at (50, 0), the form's pixel
    // (60, 10) is the box's (10, 10).
    box->OnPaint = [&](TObject*) {
        box->GetCanvas()->GetBrush()->SetColor(clBlue);
        box->GetCanvas()->FillRect(TRect(0, 0, 20, 20));
    };
    form->SetColor(clWhite);
    form->Show();
    Dib dib(100, 50);
    form->PaintTo(dib.dc.Get(), 0, 0);
    EXPECT_EQ(dib.Pixel(20, 20), RGB(255, 0, 0));
    // This point is inside the image control but outside the centred 10 x 10 bitmap, so the form's
    // white must show through.
    EXPECT_EQ(dib.Pixel(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(dib.Pixel(60, 10), RGB(0, 0, 255));
}

TEST_F(ExtCtrlsFixture, TimerTicksInTheLoopUntilDisabledOrFreed)
{
    auto* timer = New<TTimer>(nullptr);
    timer->SetInterval(10);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    DWORD start = GetTickCount();
    // The unsigned difference stays right even if the tick count wraps. The limit of 2000 ms is
    // looked at only between calls to HandleMessage.
    while (ticks < 3 && GetTickCount() - start < 2000)
        Application->HandleMessage();
    EXPECT_GE(ticks, 3);
    timer->SetEnabled(false);
    int stopped = ticks;
    // Fifty milliseconds span five intervals, enough for a timer that was still running to queue a
    // tick for Pump to deliver.
    Sleep(50);
    Pump();
    EXPECT_EQ(ticks, stopped);
    // Switched on again so that Free meets a running timer; ticks must still hold its old value
    // after the wait.
    timer->SetEnabled(true);
    timer->Free();
    Sleep(50);
    Pump();
    EXPECT_EQ(ticks, stopped);
}

} // namespace
