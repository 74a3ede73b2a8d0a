// Drawing messages (a paint or print into a given device context, a
// background, a control's colours) from another program or thread that name
// a device context of this process which is not the window's: a picture a
// thread of ours is making in memory, held by another thread or by the
// window's own. Nothing draws into it: its pixels, its colours and the
// objects selected into it stay, and no GDI object is left behind. What the
// platform itself hands a window across threads still works: another thread's erase of the window
// draws the window's background, and a child window of another thread that
// asks its parent for colours gets the parent's answer.
#include <gtest/gtest.h>
#include "ExtCtrls.h"
#include "ForeignSenders.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "HeldPicture.h"
#include "StdCtrls.h"
#include "VclTestSupport.h"
#include <functional>
#include <string>

using namespace foreign_senders;
using namespace held_picture;

namespace {

constexpr COLORREF FormColour = RGB(0xC0, 0x20, 0x30);

// A form of a colour of its own with a panel and an edit on it, shown.
struct TDrawnForm {
    TDrawnForm()
    {
        form->SetBounds(100, 100, 300, 200);
        form->SetColor(static_cast<TColor>(FormColour));
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, 120, 60);
        edit->SetParent(form.get());
        edit->SetBounds(10, 90, 120, 24);
        form->Show();
        vcl_test::Pump();
    }
    std::vector<HWND> Windows() const { return {form->GetHandle(), panel->GetHandle(), edit->GetHandle()}; }
    TOwned<TForm> form{New<TForm>(nullptr)};
    TPanel* panel = New<TPanel>(form.get());
    TEdit* edit = New<TEdit>(form.get());
};

// Each of Numbers from elsewhere, the way How, with WParam and LParam, however
// the platform takes it (true once all were tried).
struct TSender {
    const char* Name;
    bool (*Try)(THow How, HWND Wnd, const std::vector<UINT>& Numbers, WPARAM WParam, LPARAM LParam);
};

const TSender Senders[] = {{"another program", TryFromAnotherProcess}, {"another thread", TryFromAnotherThread}};

} // namespace

// Every drawing message, posted, sent and sent without waiting by another
// program or thread to the form, the panel and the edit, naming the memory
// DC of a picture that another thread of ours, or the windows' own thread,
// is making: the form filled it with its colour and set its colours, and
// the panel painted into it.
TEST(ForeignDrawing, NoWindowDrawsIntoAPictureOfOursItIsHandedFromElsewhere)
{
    const TDrawnForm scene;
    const LPARAM editWnd = reinterpret_cast<LPARAM>(scene.edit->GetHandle());
    for (const bool anotherThread : {true, false})
        for (const TSender& sender : Senders)
            for (const THow how : AllWays) {
                SCOPED_TRACE(testing::Message() << (anotherThread ? "held by another thread" : "held by this thread")
                                                << ", " << HowNames[how] << " by " << sender.Name);
                const THeldPicture picture(anotherThread);
                const std::string state = picture.State();
                const DWORD objects = testing_support::GdiObjectCount();
                const auto dc = reinterpret_cast<WPARAM>(picture.DC());
                for (const HWND wnd : scene.Windows()) {
                    EXPECT_TRUE(sender.Try(how, wnd, Drawings, dc, PrintAll));
                    EXPECT_TRUE(sender.Try(how, wnd, ColourRequests, dc, editWnd));
                }
                vcl_test::Pump();
                EXPECT_EQ(picture.ChangedPixels(), 0) << "pixels drawn on";
                EXPECT_EQ(picture.State(), state);
                EXPECT_EQ(testing_support::GdiObjectCount(), objects) << "GDI objects left behind";
            }
}

// Another thread asks the platform to erase the form at once: the platform
// hands the form its own device context from that thread, and the form's
// background is drawn.
TEST(ForeignDrawing, AnotherThreadsEraseOfAWindowDrawsItsBackground)
{
    const TDrawnForm scene;
    const HWND wnd = scene.form->GetHandle();
    const POINT inside{200, 20};
    const auto shown = [&] {
        const TWindowDC dc(wnd);
        return GetPixel(dc.Get(), inside.x, inside.y);
    };
    ASSERT_EQ(shown(), FormColour);
    for (int round = 0; round < 3; ++round) {
        {
            const TWindowDC dc(wnd);
            const TBrushHandle over(CreateSolidBrush(RGB(0, 0, 0xFF)));
            const RECT covered{inside.x - 5, inside.y - 5, inside.x + 5, inside.y + 5};
            FillRect(dc.Get(), &covered, over.Get());
        }
        ASSERT_EQ(shown(), RGB(0, 0, 0xFF));
        EXPECT_TRUE(OnAnotherThread(
            [wnd] { return RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW) != FALSE; }));
        EXPECT_EQ(shown(), FormColour) << "round " << round;
        vcl_test::Pump();
    }
}

namespace {

// The screen's top left corner, where the erase test paints, pixel by pixel.
std::vector<COLORREF> ScreenCorner()
{
    const TWindowDC screen(nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pixels.push_back(GetPixel(screen.Get(), x, y));
    return pixels;
}

// The corner of a device context the test paints on, put back as it goes.
class TCornerKept {
public:
    explicit TCornerKept(HDC DC) : dc_(DC), copy_(DC), bits_(CreateCompatibleBitmap(DC, 10, 10)), held_(copy_.Get(), bits_.Get())
    {
        BitBlt(copy_.Get(), 0, 0, 10, 10, DC, 0, 0, SRCCOPY);
    }
    ~TCornerKept() { BitBlt(dc_, 0, 0, 10, 10, copy_.Get(), 0, 0, SRCCOPY); }
    TCornerKept(const TCornerKept&) = delete;
    TCornerKept& operator=(const TCornerKept&) = delete;

private:
    HDC dc_;
    TMemoryDC copy_;
    TBitmapHandle bits_;
    TSelectObject held_;
};

} // namespace

// An erase of the form from elsewhere, naming one device context after
// another: it draws only on the form's own screen or a control's on it,
// never on another window of ours, the screen, or a picture in memory. Each
// DC's corner is painted blue first; afterwards it shows the form's colour
// where the form may draw, else it is still blue and the DC as it was. The
// screen is left as the test found it.
TEST(ForeignDrawing, AnEraseFromElsewhereDrawsOnlyOnTheWindowsOwnScreen)
{
    const std::vector<COLORREF> screenFound = ScreenCorner();
    {
        const TDrawnForm scene;
        TOwned<TForm> other(New<TForm>(nullptr));
        other->SetBounds(450, 100, 200, 150);
        other->Show();
        vcl_test::Pump();
        const HWND wnd = scene.form->GetHandle();
        const THeldPicture elsewhere(true), here(false);
        const TWindowDC formDC(wnd), editDC(scene.edit->GetHandle()), otherDC(other->GetHandle()), screenDC(nullptr);
        const TCreatedDCHandle display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
        const struct {
            const char* Name;
            HDC DC;
            bool Drawn;
        } rows[] = {
            {"the form's own", formDC.Get(), true},
            {"a control's on the form", editDC.Get(), true},
            {"another form's", otherDC.Get(), false},
            {"the screen's", screenDC.Get(), false},
            {"one made for the display", display.Get(), false},
            {"a picture another thread makes", elsewhere.DC(), false},
            {"a picture this thread makes", here.DC(), false},
        };
        constexpr COLORREF Blue = RGB(0, 0, 0xFF);
        const TBrushHandle blue(CreateSolidBrush(Blue));
        const struct {
            const char* Name;
            std::function<bool(HDC)> Erase;
        } senders[] = {
            {"posted by another program",
             [&](HDC DC) {
                 return TryFromAnotherProcess(hwPost, wnd, {WM_ERASEBKGND}, reinterpret_cast<WPARAM>(DC), 0);
             }},
            {"posted by another thread",
             [&](HDC DC) { return TryFromAnotherThread(hwPost, wnd, {WM_ERASEBKGND}, reinterpret_cast<WPARAM>(DC), 0); }},
            {"sent by another thread",
             [&](HDC DC) { return TryFromAnotherThread(hwSend, wnd, {WM_ERASEBKGND}, reinterpret_cast<WPARAM>(DC), 0); }},
        };
        for (const auto& sender : senders)
            for (const auto& row : rows) {
                SCOPED_TRACE(testing::Message() << row.Name << ", " << sender.Name);
                const RECT corner{0, 0, 10, 10};
                const TCornerKept kept(row.DC);
                FillRect(row.DC, &corner, blue.Get());
                ASSERT_EQ(GetPixel(row.DC, 5, 5), Blue);
                const std::string state = StateOf(row.DC);
                EXPECT_TRUE(sender.Erase(row.DC));
                vcl_test::Pump();
                EXPECT_EQ(GetPixel(row.DC, 5, 5), row.Drawn ? FormColour : Blue);
                if (!row.Drawn)
                    EXPECT_EQ(StateOf(row.DC), state);
            }
    }
    EXPECT_EQ(ScreenCorner(), screenFound) << "the screen painted on";
}

// A child window of another thread, as it paints, asks the form for its
// colours with its own device context: the form answers.
namespace {

LRESULT CALLBACK AskingChildProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg != WM_PAINT)
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    const TPaintDC paint(Wnd);
    const LRESULT brush = SendMessageW(GetParent(Wnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(paint.Get()),
                                       reinterpret_cast<LPARAM>(Wnd));
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, brush);
    return 0;
}

} // namespace

TEST(ForeignDrawing, AChildOfAnotherThreadGetsItsParentsColours)
{
    const TDrawnForm scene;
    const HWND parent = scene.form->GetHandle();
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = AskingChildProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TavelinForeignDrawingChild";
        return RegisterClassW(&wc);
    }();
    LRESULT answer = 0;
    EXPECT_TRUE(OnAnotherThread([&] {
        const TWindowHandle child(CreateWindowExW(0, MAKEINTATOM(registered), L"", WS_CHILD | WS_VISIBLE, 150, 10, 60,
                                                  40, parent, nullptr, GetModuleHandleW(nullptr), nullptr));
        UpdateWindow(child.Get());
        answer = GetWindowLongPtrW(child.Get(), GWLP_USERDATA);
        return child.Get() != nullptr;
    }));
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(answer)), static_cast<DWORD>(OBJ_BRUSH))
        << "the form's answer";
}

// A part of a control on another thread that is no child of the form (a
// combo box's dropped list is a pop-up of the desktop) asks the form for
// its colours with its own device context: the form answers when the part
// names itself, and not when the device context is another window's.
namespace {

HWND askedForm = nullptr;
bool namesItself = true;

LRESULT CALLBACK AskingPopupProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg != WM_PAINT)
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    const TPaintDC paint(Wnd);
    const HWND named = namesItself ? Wnd : askedForm;
    const LRESULT brush = SendMessageW(askedForm, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(paint.Get()),
                                       reinterpret_cast<LPARAM>(named));
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, brush);
    return 0;
}

} // namespace

TEST(ForeignDrawing, APopupPartOfAnotherThreadGetsTheFormsColoursForItself)
{
    const struct {
        const char* Name;
        bool NamesItself;
        bool Answered;
    } rows[] = {{"the part names itself", true, true}, {"the part names the form", false, false}};
    const TDrawnForm scene;
    askedForm = scene.form->GetHandle();
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = AskingPopupProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TavelinForeignDrawingPopup";
        return RegisterClassW(&wc);
    }();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        namesItself = row.NamesItself;
        LRESULT answer = 0;
        EXPECT_TRUE(OnAnotherThread([&] {
            const TWindowHandle popup(CreateWindowExW(WS_EX_TOOLWINDOW, MAKEINTATOM(registered), L"",
                                                      WS_POPUP | WS_VISIBLE, 300, 300, 60, 40, nullptr, nullptr,
                                                      GetModuleHandleW(nullptr), nullptr));
            UpdateWindow(popup.Get());
            answer = GetWindowLongPtrW(popup.Get(), GWLP_USERDATA);
            return popup.Get() != nullptr;
        }));
        if (row.Answered)
            EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(answer)), static_cast<DWORD>(OBJ_BRUSH))
                << "the form's answer";
        else
            EXPECT_EQ(answer, 0);
    }
    askedForm = nullptr;
}
