// The class library's controls that measure, draw or notify through the
// library's reflections, each with a way to make it do so; and every
// control and reflected message number (CM_BASE up to the registered
// messages) sent or posted to one of their windows from where the library
// does not make them. For the suites of the class library and the skin
// library, which hooks its handlers into the same controls.
#pragma once

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "ForeignSenders.h"
#include "Grids.h"
#include "ListViews.h"
#include "StatusBars.h"
#include "StdCtrls.h"
#include "TabControls.h"
#include "ToolBar.h"
#include "TreeViews.h"
#include "WindowSpy.h"
#include <richedit.h>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>

namespace reflecting_controls {

using namespace foreign_senders;

// What the library's own reflections made the controls do.
struct TReflected {
    int Measured = 0;
    int Drawn = 0;
    int Notified = 0;
};
inline TReflected Reflected;

inline void Redraw(TWinControl* Control)
{
    RedrawWindow(Control->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

template <class T>
T* Placed(TWinControl* Parent, int Width, int Height)
{
    auto* control = New<T>(Parent);
    control->SetBounds(10, 10, Width, Height);
    control->SetParent(Parent);
    return control;
}

// An owner-drawn combo box or list box of variable item heights.
template <class T, auto Style>
TWinControl* OwnerDrawn(TWinControl* Parent)
{
    auto* control = Placed<T>(Parent, 150, std::is_same_v<T, TComboBox> ? 24 : 100);
    control->SetStyle(Style);
    control->OnMeasureItem = [](TWinControl*, int, int& Height) {
        ++Reflected.Measured;
        Height = 18;
    };
    control->OnDrawItem = [](TWinControl*, int, TRect, UINT) { ++Reflected.Drawn; };
    return control;
}

// Items to measure, one selected in a combo box's own field, all drawn.
template <class T>
void FillAndShow(TWinControl* Control)
{
    auto* control = static_cast<T*>(Control);
    for (const wchar_t* item : {L"one", L"two", L"three"})
        control->GetItems()->Add(item);
    if constexpr (std::is_same_v<T, TComboBox>)
        control->SetItemIndex(1);
    Redraw(control);
}

inline TWinControl* StatusBar(TWinControl* Parent)
{
    auto* bar = New<TStatusBar>(Parent);
    bar->SetParent(Parent);
    bar->AddPanel(L"text", 80);
    bar->AddPanel(L"", 80, psOwnerDraw);
    bar->OnDrawPanel = [](TStatusBar*, TStatusPanel*, const TRect&) { ++Reflected.Drawn; };
    return bar;
}

inline TWinControl* TabControl(TWinControl* Parent)
{
    auto* tabs = Placed<TTabControl>(Parent, 260, 160);
    tabs->SetOwnerDraw(true);
    tabs->AddTab(L"One");
    tabs->AddTab(L"Two");
    tabs->OnDrawTab = [](TCustomTabControl*, int, const TRect&, bool) { ++Reflected.Drawn; };
    tabs->OnChange = [](TObject*) { ++Reflected.Notified; };
    return tabs;
}

inline void ShowAndClickTab(TWinControl* Control)
{
    Redraw(Control);
    RECT second{};
    SendMessageW(Control->GetHandle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    const LPARAM at = MAKELPARAM((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    SendMessageW(Control->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Control->GetHandle(), WM_LBUTTONUP, 0, at);
}

inline TWinControl* ToolBar(TWinControl* Parent)
{
    auto* bar = Placed<TToolBar>(Parent, 260, 30);
    New<TToolButton>(bar)->SetParent(bar);
    bar->OnAdvancedCustomDraw = [](TToolBar*, const TRect&, TCustomDrawStage, bool&) { ++Reflected.Notified; };
    return bar;
}

inline TWinControl* Button(TWinControl* Parent)
{
    auto* button = Placed<TButton>(Parent, 80, 26);
    button->OnClick = [](TObject*) { ++Reflected.Notified; };
    return button;
}

inline TWinControl* CheckBox(TWinControl* Parent)
{
    auto* box = Placed<TCheckBox>(Parent, 120, 20);
    box->OnClick = [](TObject*) { ++Reflected.Notified; };
    return box;
}

inline void Click(TWinControl* Control)
{
    SendMessageW(Control->GetHandle(), BM_CLICK, 0, 0);
}

inline TWinControl* Edit(TWinControl* Parent)
{
    auto* edit = Placed<TEdit>(Parent, 120, 24);
    edit->OnChange = [](TObject*) { ++Reflected.Notified; };
    return edit;
}

inline void Type(TWinControl* Control)
{
    SendMessageW(Control->GetHandle(), WM_CHAR, L'x', 1);
}

inline TWinControl* ScrollBar(TWinControl* Parent)
{
    auto* bar = Placed<TScrollBar>(Parent, 200, 18);
    bar->OnScroll = [](TObject*, TScrollCode, int&) { ++Reflected.Notified; };
    return bar;
}

inline TWinControl* TrackBar(TWinControl* Parent)
{
    auto* bar = Placed<TTrackBar>(Parent, 200, 40);
    bar->OnChange = [](TObject*) { ++Reflected.Notified; };
    return bar;
}

inline void KeyRight(TWinControl* Control)
{
    SendMessageW(Control->GetHandle(), WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageW(Control->GetHandle(), WM_KEYUP, VK_RIGHT, 0xC0000001);
}

inline TWinControl* RichEdit(TWinControl* Parent)
{
    auto* edit = Placed<TRichEdit>(Parent, 200, 80);
    edit->SetText(L"some text");
    edit->OnSelectionChange = [](TObject*) { ++Reflected.Notified; };
    return edit;
}

inline void Select(TWinControl* Control)
{
    CHARRANGE range{1, 4};
    SendMessageW(Control->GetHandle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

inline TWinControl* ReportListView(TWinControl* Parent)
{
    auto* view = Placed<TListView>(Parent, 200, 120);
    view->SetViewStyle(vsReport);
    view->AddColumn(L"Name", 80);
    view->UpdateColumns();
    return view;
}

template <class T>
TWinControl* Plain(TWinControl* Parent)
{
    return Placed<T>(Parent, 150, 80);
}

struct TKind {
    const char* Name;
    TWinControl* (*Make)(TWinControl* Parent);
    // Makes the control measure, draw or notify through the reflections.
    void (*Exercise)(TWinControl* Control);
    TReflected Least;
    // The skin library's handler for it (a kind of its lists), -1 for none.
    int HandlerKind;
};

inline const TKind Kinds[] = {
    {"owner-drawn combo box", OwnerDrawn<TComboBox, csOwnerDrawVariable>, FillAndShow<TComboBox>, {1, 1, 0}, 4},
    {"owner-drawn list box", OwnerDrawn<TListBox, lbOwnerDrawVariable>, FillAndShow<TListBox>, {1, 1, 0}, 0},
    {"status bar", StatusBar, Redraw, {0, 1, 0}, 16},
    {"tab control", TabControl, ShowAndClickTab, {0, 1, 1}, 14},
    {"tool bar", ToolBar, Redraw, {0, 0, 1}, 15},
    {"button", Button, Click, {0, 0, 1}, 1},
    {"check box", CheckBox, Click, {0, 0, 1}, 3},
    {"edit", Edit, Type, {0, 0, 1}, 0},
    {"scroll bar", ScrollBar, KeyRight, {0, 0, 1}, 20},
    {"track bar", TrackBar, KeyRight, {0, 0, 1}, -1},
    {"rich edit", RichEdit, Select, {0, 0, 1}, 0},
    {"list view", ReportListView, Redraw, {}, 7},
    {"tree view", Plain<TTreeView>, nullptr, {}, 9},
    {"date-time picker", Plain<TDateTimePicker>, nullptr, {}, -1},
    {"memo", Plain<TMemo>, nullptr, {}, 0},
    {"panel", Plain<TPanel>, nullptr, {}, 8},
    {"string grid", Plain<TStringGrid>, nullptr, {}, 5},
    {"scroll box", Plain<TScrollBox>, nullptr, {}, 18},
};

// The numbers the libraries give a meaning among the private ones: every
// control message, the reflections of what the class library reflects
// (notifications, item drawing, scrolling, colours, keys), and the skin
// library's messages that lie among them.
inline std::vector<UINT> MeaningfulPrivateNumbers()
{
    std::vector<UINT> numbers;
    for (UINT msg = CM_BASE; msg <= CM_CONTROLLISTCHANGING; ++msg)
        numbers.push_back(msg);
    for (const UINT reflected : {WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_COMPAREITEM,
                                 WM_HSCROLL, WM_VSCROLL, WM_CHARTOITEM, WM_VKEYTOITEM, WM_PARENTNOTIFY, WM_KEYDOWN,
                                 WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR})
        numbers.push_back(CN_BASE + reflected);
    for (UINT colour = WM_CTLCOLORMSGBOX; colour <= WM_CTLCOLORSTATIC; ++colour)
        numbers.push_back(CN_BASE + colour);
    for (const UINT skin : {0xBC4Du, 0xBCB3u, 0xBCB4u})
        numbers.push_back(skin);
    return numbers;
}

// The last number of the private ranges: the registered messages follow.
constexpr UINT LastPrivate = 0xBFFF;

// The ways the numbers come, each with the address in wParam and lParam:
// every number from CM_BASE on from this thread, which costs little, and
// the meaningful ones from elsewhere (a send to another thread or program
// costs a round trip through the platform's server).
struct TSender {
    const char* Name;
    bool (*Sweep)(HWND Wnd, LPARAM Address);
};

inline bool SweepThisThread(HWND Wnd, LPARAM Address)
{
    for (UINT msg = CM_BASE; msg <= LastPrivate; ++msg)
        SendMessageW(Wnd, msg, static_cast<WPARAM>(Address), Address);
    return true;
}

template <THow How>
bool SweepProcess(HWND Wnd, LPARAM Address)
{
    return ListFromAnotherProcess(How, Wnd, MeaningfulPrivateNumbers(), static_cast<WPARAM>(Address), Address);
}

template <THow How>
bool SweepThread(HWND Wnd, LPARAM Address)
{
    return ListFromAnotherThread(How, Wnd, MeaningfulPrivateNumbers(), static_cast<WPARAM>(Address), Address);
}

inline const TSender Senders[] = {
    {"posted by another program", SweepProcess<hwPost>},
    {"sent by another program", SweepProcess<hwSend>},
    {"sent without waiting by another program", SweepProcess<hwNotify>},
    {"posted by another thread", SweepThread<hwPost>},
    {"sent by another thread", SweepThread<hwSend>},
    {"sent without waiting by another thread", SweepThread<hwNotify>},
    {"sent by this thread outside the library", SweepThisThread},
};

// The window's paints while the thread idles a while: a window that keeps
// invalidating itself paints about twenty times or more; a loaded machine
// delivers two or three late paints of a quiet one.
constexpr int QuietPaints = 5;

inline int PaintsWhileIdle(HWND Wnd)
{
    int paints = 0;
    const testing_support::TWindowSpy spy(Wnd, [&](UINT Msg, WPARAM, LPARAM, bool&, LRESULT&) {
        if (Msg == WM_PAINT || Msg == WM_NCPAINT)
            ++paints;
    });
    for (int i = 0; i < 20; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    return paints;
}

// Every sender's sweep at the control's window: nothing touches the page,
// the control keeps its window, and nothing keeps repainting.
inline void ExpectEverySweepIgnored(TWinControl* Control, TGuardPage& Page)
{
    testing_support::PumpMessages();
    const HWND wnd = Control->GetHandle();
    for (const TSender& sender : Senders) {
        Page.Close();
        EXPECT_TRUE(sender.Sweep(wnd, Page.Address())) << sender.Name;
        testing_support::PumpMessages();
        EXPECT_FALSE(Page.Touched()) << sender.Name;
        EXPECT_EQ(Control->GetHandle(), wnd) << sender.Name << ": the window was made again";
    }
    EXPECT_LE(PaintsWhileIdle(wnd), QuietPaints) << "keeps repainting";
}

// The control measures, draws and notifies through the library's own
// reflections.
inline void ExpectReflectionsWork(const TKind& Kind, TWinControl* Control)
{
    Reflected = {};
    if (Kind.Exercise)
        Kind.Exercise(Control);
    testing_support::PumpMessages();
    EXPECT_GE(Reflected.Measured, Kind.Least.Measured) << "measured through the library's reflection";
    EXPECT_GE(Reflected.Drawn, Kind.Least.Drawn) << "drawn through the library's reflection";
    EXPECT_GE(Reflected.Notified, Kind.Least.Notified) << "notified through the library's reflection";
}

// What the control no longer does through the library's reflections
// ("measured", "drawn", "notified"), empty when it does all its kind does.
inline std::string ReflectionsMissing(const TKind& Kind, TWinControl* Control)
{
    Reflected = {};
    if (Kind.Exercise)
        Kind.Exercise(Control);
    testing_support::PumpMessages();
    std::string missing;
    if (Reflected.Measured < Kind.Least.Measured)
        missing += " measured";
    if (Reflected.Drawn < Kind.Least.Drawn)
        missing += " drawn";
    if (Reflected.Notified < Kind.Least.Notified)
        missing += " notified";
    return missing;
}

// The window a control had before a sweep: its handle and procedure.
struct TSweptWindow {
    explicit TSweptWindow(TWinControl* Control)
        : Wnd(Control->GetHandle()), Procedure(GetWindowLongPtrW(Control->GetHandle(), GWLP_WNDPROC))
    {
    }
    HWND Wnd;
    LONG_PTR Procedure;
};

// After every number from another program. Some are requests that anyone
// may ask of the platform's control, with small values as good as any
// (EM_SETREADONLY makes an edit read-only, TB_SETPARENT sends a tool bar's
// notifications to the window named): the control then no longer notifies
// as the platform says, and that lives in the window alone. So the window
// is still the library's (same handle, same procedure in front), and if
// it is silent, the library makes it again from the control's own data
// (Remake) and the control measures, draws and notifies again. A control
// whose own data or reflections broke fails either way.
inline void ExpectReflectionsWorkOnceRemade(const TKind& Kind, TWinControl* Control, const TSweptWindow& Before,
                                            const std::function<void()>& Remake)
{
    EXPECT_EQ(Control->GetHandle(), Before.Wnd) << "the swept window was made again";
    EXPECT_EQ(GetWindowLongPtrW(Control->GetHandle(), GWLP_WNDPROC), Before.Procedure)
        << "the swept window's procedure changed";
    const std::string missing = ReflectionsMissing(Kind, Control);
    if (missing.empty())
        return;
    std::printf("the %s as the sweep left it was not%s; made again from its own data\n", Kind.Name,
                missing.c_str());
    Remake();
    ExpectReflectionsWork(Kind, Control);
}

} // namespace reflecting_controls
