// Messages from where the class library does not make them. Its control
// and reflected messages (CM_BASE up to the registered messages): another
// program and another thread send or post each number the libraries give a
// meaning, this thread outside the library sends every number, to a window
// of each kind of control, with the address of a page that nobody may
// touch in wParam and lParam. None is acted on: the page stays untouched,
// the control keeps its window (the recreate message makes none), and
// nothing keeps repainting. The platform's notifications that carry a
// record's address, and the requests of its controls that take one, from
// another program or thread: none is followed. And every message number (a
// seeded sample) from another program at every kind of window. The
// controls still measure, draw and notify through the library's own
// reflections afterwards.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include "OwnMessages.h"
#include "OwnTimers.h"
#include "Clipbrd.h"
#include "EditCommands.h"
#include "GdiHandles.h"
#include "Menus.h"
#include "MemorySupport.h"
#include "MessageSweep.h"
#include "PointerKept.h"
#include "ReflectingControls.h"
#include "VclTestSupport.h"
#include <algorithm>
#include <stdexcept>

using namespace reflecting_controls;

namespace {

// Each kind of control on a form of its own, shown, one after the other
// (with all of them up at once the platform keeps GDI objects that the
// suite's count then finds): Check, then the library's reflections.
// After a sweep of every number from another program (AfterEveryNumber), a
// window the sweep left silent is made again from the control's own data
// first (ExpectReflectionsWorkOnceRemade).
void ForEachKindOnItsOwnForm(const std::function<void(const TKind&, TWinControl*)>& Check,
                             bool AfterEveryNumber = false)
{
    for (const TKind& kind : Kinds) {
        SCOPED_TRACE(kind.Name);
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        TWinControl* control = kind.Make(form.get());
        form->Show();
        const TSweptWindow before(control);
        Check(kind, control);
        if (AfterEveryNumber)
            ExpectReflectionsWorkOnceRemade(kind, control, before, [control] { control->RecreateWnd(); });
        else
            ExpectReflectionsWork(kind, control);
    }
}

} // namespace

TEST(ForeignMessages, NoControlActsOnAControlMessageItDidNotGetFromTheLibrary)
{
    TGuardPage page;
    ForEachKindOnItsOwnForm([&](const TKind&, TWinControl* control) { ExpectEverySweepIgnored(control, page); });
}

// The same numbers at the form and at the application's window: the
// release message, which frees the form its lParam names, frees nothing
// when another program sends it the form's own address.
TEST(ForeignMessages, AFormIsFreedOnlyByItsOwnRelease)
{
    TGuardPage page;
    TForm* form = New<TForm>(nullptr);
    form->Show();
    testing_support::PumpMessages();
    const auto formExists = [&] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == form)
                return true;
        return false;
    };
    for (const HWND wnd : {Application->GetHandle(), form->GetHandle()})
        for (const TSender& sender : Senders) {
            page.Close();
            EXPECT_TRUE(sender.Sweep(wnd, page.Address())) << sender.Name;
            testing_support::PumpMessages();
            EXPECT_FALSE(page.Touched()) << sender.Name;
        }
    const LPARAM address = reinterpret_cast<LPARAM>(static_cast<TCustomForm*>(form));
    for (const THow how : AllWays) {
        EXPECT_TRUE(ListFromAnotherProcess(how, Application->GetHandle(), {CM_RELEASE}, 0, address));
        testing_support::PumpMessages();
        ASSERT_TRUE(formExists()) << HowNames[how];
    }
    form->Release();
    testing_support::PumpMessages();
    const bool freed = !formExists();
    EXPECT_TRUE(freed) << "the form's own release";
    if (!freed)
        form->Free();
    EXPECT_EQ(PendingOwnPosts(), 0u);
}

namespace {

constexpr UINT Posted = CM_BASE + 0xFF;

// An edit that counts the keys the application hands it as reflected keys,
// and the posts that reach it.
class TCountingEdit : public TEdit {
public:
    using TEdit::TEdit;
    int Keys = 0;
    int Posts = 0;

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CN_KEYDOWN)
            ++Keys;
        if (Message.Msg == Posted)
            ++Posts;
        TEdit::Dispatch(Message);
    }
};

} // namespace

// The library's own sends and posts through the window system still
// arrive: keys the application's loop routes to their control as reflected
// keys, and posts of ours. A thousand of them leave no note behind, and
// posts to a window that goes before taking them are forgotten with it.
TEST(ForeignMessages, OwnSendsAndPostsArriveAndLeaveNothingBehind)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    auto* edit = Placed<TCountingEdit>(form.get(), 120, 24);
    form->Show();
    testing_support::PumpMessages();
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(PostOwnMessage(edit->GetHandle(), Posted, 0, i));
        PostMessageW(edit->GetHandle(), WM_KEYDOWN, VK_SHIFT, 1);
    }
    Application->ProcessMessages();
    EXPECT_EQ(edit->Keys, 1000);
    EXPECT_EQ(edit->Posts, 1000);
    EXPECT_EQ(PendingOwnPosts(), 0u);

    auto* going = Placed<TEdit>(form.get(), 120, 24);
    const HWND gone = going->GetHandle();
    for (int i = 0; i < 1000; ++i)
        PostOwnMessage(gone, Posted, 0, i);
    EXPECT_EQ(PendingOwnPosts(), 1000u);
    going->Free();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(PendingOwnPosts(), 0u);
}

namespace {

// The platform's notifications whose lParam is the address of a record: a
// control, dialog or menu of the window's own thread sends them.
const std::vector<UINT> AddressNotifications = {WM_NOTIFY,     WM_DRAWITEM,    WM_MEASUREITEM,
                                                WM_DELETEITEM, WM_COMPAREITEM, WM_INITDIALOG};

// The loops that can take a posted message out of the queue and dispatch
// it: the application's, and the platform's that run within a call of ours
// or within a procedure of the platform's that one of ours passes a
// message to. Each runs until the queue as it stands has been dispatched.
struct TLoop {
    const char* Name;
    std::function<void(TForm*)> Run;
};

void CALLBACK EndMenuTick(HWND, UINT, UINT_PTR Id, DWORD)
{
    KillTimer(nullptr, Id);
    EndMenu();
}

void CALLBACK EndMoveTick(HWND, UINT, UINT_PTR Id, DWORD)
{
    KillTimer(nullptr, Id);
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
}

const TLoop Loops[] = {
    {"the application's loop", [](TForm*) { Application->ProcessMessages(); }},
    {"a message box's loop",
     [](TForm*) {
         testing_support::AnswerNextMessageBox([](HWND) { return IDOK; });
         Application->MessageBox(L"Waiting", L"Foreign messages", MB_OK);
     }},
    {"a pop-up menu's loop",
     [](TForm* Form) {
         TOwned<TPopupMenu> menu(New<TPopupMenu>(nullptr));
         menu->GetItems()->Add(NewItem(menu.get(), L"Item", scNone, false, true, nullptr));
         SetTimer(nullptr, 0, 50, EndMenuTick);
         menu->Popup(Form->GetLeft() + 20, Form->GetTop() + 40);
     }},
    {"the move loop of a system command",
     [](TForm* Form) {
         // The loop puts the pointer on the caption.
         const testing_support::TPointerKept pointer;
         SetForegroundWindow(Form->GetHandle());
         SetTimer(nullptr, 0, 50, EndMoveTick);
         SendMessageW(Form->GetHandle(), WM_SYSCOMMAND, SC_MOVE, 0);
     }},
};

} // namespace

// A notification with the address of a page nobody may touch, posted, sent
// and sent without waiting by another program or thread, to a form, a
// panel on it, a list view and the application's window, whichever loop
// takes it: none follows the address. The controls' own notifications and
// drawing still arrive.
TEST(ForeignMessages, NoWindowFollowsAPlatformNotificationFromElsewhere)
{
    TGuardPage page;
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 400, 300);
    auto* panel = Placed<TPanel>(form.get(), 200, 120);
    auto* view = static_cast<TListView*>(ReportListView(panel));
    TWinControl* tabs = TabControl(form.get());
    tabs->SetTop(140);
    form->Show();
    Application->ProcessMessages();
    const struct {
        const char* Name;
        HWND Wnd;
    } windows[] = {{"form", form->GetHandle()},
                   {"panel", panel->GetHandle()},
                   {"list view", view->GetHandle()},
                   {"application", Application->GetHandle()}};
    for (const TLoop& loop : Loops)
        for (const auto& window : windows)
            for (const THow how : AllWays) {
                SCOPED_TRACE(testing::Message() << loop.Name << ", " << window.Name << ", " << HowNames[how]);
                page.Close();
                EXPECT_TRUE(
                    TryFromAnotherProcess(how, window.Wnd, AddressNotifications, page.Address(), page.Address()));
                loop.Run(form.get());
                EXPECT_FALSE(page.Touched()) << "from another program";
                EXPECT_TRUE(TryFromAnotherThread(how, window.Wnd, AddressNotifications, page.Address(), page.Address()));
                loop.Run(form.get());
                EXPECT_FALSE(page.Touched()) << "from another thread";
            }
    Reflected = {};
    ShowAndClickTab(tabs);
    Application->ProcessMessages();
    EXPECT_GE(Reflected.Drawn, 1) << "the tabs' own drawing";
    EXPECT_GE(Reflected.Notified, 1) << "the tabs' own notification";
}

// Requests of the platform's controls that take the address of a record to
// read or fill, from another program with the address of a page nobody may
// touch or of a writable page, posted, sent and sent without waiting: the
// control never gets them. The controls still answer their own program.
TEST(ForeignMessages, NoControlFollowsAnAddressInARequestFromAnotherProgram)
{
    const struct {
        const char* Kind;
        std::vector<UINT> Requests;
    } controls[] = {
        {"owner-drawn combo box", {CB_GETCOMBOBOXINFO}},
        {"list view", {LVM_GETITEMW, LVM_GETITEMRECT, LVM_GETCOLUMNW}},
        {"tab control", {TCM_GETITEMW, TCM_GETITEMRECT}},
        {"tool bar", {TB_GETBUTTON, TB_GETITEMRECT}},
        {"status bar", {SB_GETTEXTW, SB_GETRECT}},
        {"track bar", {TBM_GETCHANNELRECT, TBM_GETTHUMBRECT}},
        {"date-time picker", {DTM_GETSYSTEMTIME}},
        {"rich edit", {EM_EXGETSEL, EM_GETCHARFORMAT, EM_SETEVENTMASK}},
        {"tree view", {TVM_GETITEMW}},
    };
    TGuardPage noAccess(TGuardPage::gkNoAccess), writable(TGuardPage::gkWritable);
    for (const auto& control : controls) {
        const TKind* kind = nullptr;
        for (const TKind& k : Kinds)
            if (std::string(k.Name) == control.Kind)
                kind = &k;
        ASSERT_NE(kind, nullptr) << control.Kind;
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        TWinControl* made = kind->Make(form.get());
        form->Show();
        testing_support::PumpMessages();
        for (TGuardPage* page : {&noAccess, &writable})
            for (const THow how : AllWays) {
                SCOPED_TRACE(testing::Message() << control.Kind << ", " << HowNames[how]
                                                << (page == &writable ? ", writable page" : ", no-access page"));
                page->Close();
                EXPECT_TRUE(TryFromAnotherProcess(how, made->GetHandle(), control.Requests, 0, page->Address()));
                Application->ProcessMessages();
                EXPECT_FALSE(page->Touched());
            }
        ExpectReflectionsWork(*kind, made);
    }
    // A request of the program's own goes on.
    TOwned<TForm> form(New<TForm>(nullptr));
    TWinControl* combo = Kinds[0].Make(form.get());
    form->Show();
    COMBOBOXINFO info{sizeof info};
    EXPECT_NE(SendMessageW(combo->GetHandle(), CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.hwndCombo, combo->GetHandle());
}

// The edit commands take no values. One that carries any (an address, or
// a small number), from another program or thread, posted, sent or sent
// without waiting, leaves the user's text, its selection and the clipboard
// as they were; one without values from another program is the request
// the platform makes it.
TEST(ForeignMessages, NoEditFollowsAnEditCommandThatCarriesValues)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 400, 300);
    auto* memo = Placed<TMemo>(form.get(), 200, 120);
    form->Show();
    const HWND wnd = memo->GetHandle();
    // Typed text to undo, a part of it selected, and a clipboard to paste.
    const edit_commands::TTypedState typed{L"first line", L" typed", 6, 16, L"on the clipboard"};
    const auto typeAndSelect = [&] {
        edit_commands::Type(wnd, typed);
        Application->ProcessMessages();
    };
    typeAndSelect();
    const String text = memo->GetText();
    ASSERT_EQ(text, L"first line typed");
    const auto selected = edit_commands::Selection(wnd);
    ASSERT_EQ(selected, std::make_pair(DWORD{6}, DWORD{16}));
    edit_commands::ExpectNoCommandWithValuesFollowed(
        wnd, typeAndSelect, [] { Application->ProcessMessages(); },
        [&] {
            EXPECT_EQ(memo->GetText(), text);
            EXPECT_EQ(edit_commands::Selection(wnd), selected);
            EXPECT_EQ(Clipboard()->GetAsText(), L"on the clipboard");
        });
    // A well-formed undo from another program undoes the typing, as the
    // platform's edit does for anyone.
    typeAndSelect();
    EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {WM_UNDO}, 0, 0));
    Application->ProcessMessages();
    EXPECT_EQ(memo->GetText(), L"first line");
}

namespace {

// The edit of the first item's label that the platform's control makes
// within this thread for the user to type into: no procedure of ours takes
// its messages.
HWND ListViewLabelEdit(TWinControl* Control)
{
    const HWND view = Control->GetHandle();
    SetWindowLongPtrW(view, GWL_STYLE, GetWindowLongPtrW(view, GWL_STYLE) | LVS_EDITLABELS);
    wchar_t text[] = L"item";
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = text;
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetFocus(view);
    return reinterpret_cast<HWND>(SendMessageW(view, LVM_EDITLABELW, 0, 0));
}

HWND TreeViewLabelEdit(TWinControl* Control)
{
    const HWND tree = Control->GetHandle();
    SetWindowLongPtrW(tree, GWL_STYLE, GetWindowLongPtrW(tree, GWL_STYLE) | TVS_EDITLABELS);
    wchar_t text[] = L"item";
    TVINSERTSTRUCTW insert{};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = text;
    const auto item = reinterpret_cast<LPARAM>(
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))));
    SetFocus(tree);
    return reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, item));
}

const struct {
    const char* Name;
    TWinControl* (*MakeControl)(TWinControl* Parent);
    HWND (*MakeEdit)(TWinControl* Control);
} LabelEdits[] = {
    {"list view", ReportListView, ListViewLabelEdit},
    {"tree view", Plain<TTreeView>, TreeViewLabelEdit},
};

using testing_support::WindowText;

} // namespace

// At an edit the platform makes within this thread for the user to type
// into, a label's, no procedure of ours stands: edit commands with values,
// sent or posted, from another program or thread, come to the platform's
// procedure as from anyone, and it follows them as it does everywhere (it
// reads no value of them).
TEST(ForeignMessages, APlatformMadeEditTakesEditCommandsWithValuesAsThePlatformDoes)
{
    for (const auto& maker : LabelEdits) {
        SCOPED_TRACE(maker.Name);
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        TWinControl* control = maker.MakeControl(form.get());
        form->Show();
        SetForegroundWindow(form->GetHandle());
        Application->ProcessMessages();
        const HWND wnd = maker.MakeEdit(control);
        ASSERT_TRUE(wnd);
        const edit_commands::TTypedState typed{L"first line", L" typed", 6, 16, L"on the clipboard"};
        for (const THow how : AllWays)
            for (const bool otherProgram : {true, false}) {
                SCOPED_TRACE(testing::Message() << HowNames[how] << (otherProgram ? ", another program" : ", another thread"));
                edit_commands::Type(wnd, typed);
                Application->ProcessMessages();
                ASSERT_EQ(WindowText(wnd), L"first line typed");
                EXPECT_TRUE(otherProgram ? TryFromAnotherProcess(how, wnd, {WM_UNDO}, 1, 2)
                                         : TryFromAnotherThread(how, wnd, {WM_UNDO}, 1, 2));
                Application->ProcessMessages();
                EXPECT_EQ(WindowText(wnd), L"first line") << "the typing undone";
            }
    }
}

// A request from another program at a window the platform made within
// this thread (a label's edit) comes to the platform's procedure untouched,
// with nothing of ours in front, and is answered as anywhere. (One naming
// memory the window would follow is the platform's to decide too: its own
// header follows it on every version of it.)
TEST(ForeignMessages, APlatformMadeWindowAnswersAnotherProgramsRequestAsThePlatformDoes)
{
    // Nothing of this program is put in front of a window of the platform's
    // made on a thread with windows of ours.
    {
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        TWinControl* list = ReportListView(form.get());
        TWinControl* tree = Plain<TTreeView>(form.get());
        form->Show();
        SetForegroundWindow(form->GetHandle());
        Application->ProcessMessages();
        const TWindowHandle bare(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                 GetModuleHandleW(nullptr), nullptr));
        const struct {
            const char* Name;
            std::function<HWND()> Make;
        } windows[] = {
            {"list view's header",
             [&] { return reinterpret_cast<HWND>(SendMessageW(list->GetHandle(), LVM_GETHEADER, 0, 0)); }},
            {"list view's label edit", [&] { return ListViewLabelEdit(list); }},
            {"tree view's label edit", [&] { return TreeViewLabelEdit(tree); }},
            {"a bare static window", [&] { return bare.Get(); }},
        };
        for (const auto& w : windows) {
            SCOPED_TRACE(w.Name);
            const HWND wnd = w.Make();
            ASSERT_TRUE(IsWindow(wnd));
            HMODULE module = nullptr;
            ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                           reinterpret_cast<LPCWSTR>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)), &module));
            EXPECT_NE(module, GetModuleHandleW(nullptr)) << "a procedure of this program in front";
        }
    }
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 400, 300);
    TWinControl* tree = Plain<TTreeView>(form.get());
    form->Show();
    SetForegroundWindow(form->GetHandle());
    Application->ProcessMessages();
    const HWND edit = TreeViewLabelEdit(tree);
    ASSERT_TRUE(edit);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"label text"));
    SendMessageW(edit, EM_SETSEL, 0, 0);
    for (const THow how : AllWays) {
        SCOPED_TRACE(HowNames[how]);
        SendMessageW(edit, EM_SETSEL, 0, 0);
        EXPECT_TRUE(TryFromAnotherProcess(how, edit, {EM_SETSEL}, 2, 5));
        Application->ProcessMessages();
        EXPECT_EQ(edit_commands::Selection(edit), std::make_pair(DWORD{2}, DWORD{5}));
    }
}

namespace {

// Numbers swept at a window of each kind of control (of those named, when
// any are) on a form of its own, then the kind's check.
void SweepEachKind(const std::vector<UINT>& Numbers, const std::vector<std::string>& Named = {})
{
    ForEachKindOnItsOwnForm(
        [&](const TKind& kind, TWinControl* control) {
            if (!Named.empty() && std::find(Named.begin(), Named.end(), kind.Name) == Named.end())
                return;
            testing_support::PumpMessages();
            message_sweep::ExpectSweepIgnored({{"the control", control->GetHandle()}}, Numbers);
        },
        true);
}

} // namespace

// Every message number (a seeded sample in the suites) from another
// program, with the address of a page nobody may touch or write, at the
// application's window, a form, and a window of each kind of control on a
// form of its own: none follows the address, every window stays, and the
// controls still measure, draw and notify through the library's own
// reflections afterwards.
TEST(ForeignMessages, EveryNumberFromAnotherProgramLeavesEveryWindowAlone)
{
    const std::vector<UINT> numbers = message_sweep::SweptNumbers(0x118A);
    {
        TOwned<TForm> form(New<TForm>(nullptr));
        form->Show();
        testing_support::PumpMessages();
        message_sweep::ExpectSweepIgnored({{"application", Application->GetHandle()}, {"form", form->GetHandle()}},
                                          numbers);
    }
    SweepEachKind(numbers);
}

// Requests that anyone may ask of the platform's controls with small
// values, as every number swept brings them: an edit made read-only or
// held to a length, a tool bar's buttons taken or its notifications sent
// to another window, its style changed, at the kinds they are asked of.
// They change the window as the platform says they do; the sweep still
// passes them.
TEST(ForeignMessages, RequestsAnyoneMayAskLeaveTheSweepPassing)
{
    SweepEachKind({EM_SETREADONLY, EM_SETLIMITTEXT, TB_DELETEBUTTON, TB_SETPARENT, TB_SETSTYLE, TB_SETEXTENDEDSTYLE,
                   TB_HIDEBUTTON, TB_ENABLEBUTTON},
                  {"edit", "tool bar", "rich edit"});
}

namespace {

LRESULT CALLBACK PassingOn(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR)
{
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

const TKind& KindNamed(const std::string& Name)
{
    for (const TKind& kind : Kinds)
        if (Name == kind.Name)
            return kind;
    throw std::logic_error("no kind " + Name);
}

} // namespace

// What the check after a sweep still catches: a control that lost its own
// part (the edit's change handler) is silent made again too, and a window
// that another procedure now stands in front of is no longer the
// library's as it was. A window silent only by a request anyone may ask
// (made read-only here by its own program) passes once made again.
TEST(ForeignMessages, TheCheckAfterASweepStillFailsABrokenControl)
{
    const TKind& kind = KindNamed("edit");
    TOwned<TForm> form(New<TForm>(nullptr));
    auto* edit = static_cast<TEdit*>(kind.Make(form.get()));
    form->Show();
    testing_support::PumpMessages();
    const auto remake = [&] { edit->RecreateWnd(); };
    {
        const TSweptWindow before(edit);
        SendMessageW(edit->GetHandle(), EM_SETREADONLY, TRUE, 0);
        EXPECT_EQ(ReflectionsMissing(kind, edit), " notified");
        ExpectReflectionsWorkOnceRemade(kind, edit, before, remake);
        EXPECT_FALSE(edit->GetReadOnly());
    }
    {
        const TSweptWindow before(edit);
        ASSERT_TRUE(SetWindowSubclass(edit->GetHandle(), &PassingOn, 1, 0));
        EXPECT_NONFATAL_FAILURE(ExpectReflectionsWorkOnceRemade(kind, edit, before, remake), "procedure changed");
        RemoveWindowSubclass(edit->GetHandle(), &PassingOn, 1);
    }
    {
        const TSweptWindow before(edit);
        const TNotifyEvent handler = edit->OnChange;
        edit->OnChange = nullptr;
        EXPECT_NONFATAL_FAILURE(ExpectReflectionsWorkOnceRemade(kind, edit, before, remake), "notified");
        edit->OnChange = handler;
    }
}

// The other program that stays for a table serves a thousand requests
// through its pipe: this process holds no more memory after them than
// before.
TEST(ForeignMessages, AStayingOtherProgramServesAThousandRequestsHoldingNothing)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->Show();
    const HWND wnd = form->GetHandle();
    const TStayingPoster poster;
    ASSERT_EQ(TStayingPoster::Current(), &poster);
    const auto request = [&] { return TryFromAnotherProcess(hwPost, wnd, {WM_NULL}, 0, 0); };
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(request());
    Application->ProcessMessages();
    const SIZE_T before = testing_support::MemoryInUse();
    int served = 0;
    for (int i = 0; i < 1000; ++i)
        served += request() ? 1 : 0;
    Application->ProcessMessages();
    const SIZE_T after = testing_support::MemoryInUse();
    std::printf("a staying poster, 1,000 requests: %zu bytes before, %zu after\n", static_cast<size_t>(before),
                static_cast<size_t>(after));
    EXPECT_EQ(served, 1000);
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
}

// A request whose value is a handle or memory the edit keeps or hands out
// (its text's memory, its word-break procedure), with small values, from
// another program or thread, posted, sent or sent without waiting, at a
// memo: the text stays, typing still goes in, and the form goes without a
// fault. The memory handle is given to nobody elsewhere. (At an edit the
// platform makes, a label's, such a request is the platform's to follow.)
TEST(ForeignMessages, NoEditTakesAHandleRequestFromElsewhere)
{
    const std::vector<UINT> requests = {EM_SETHANDLE, EM_SETWORDBREAKPROC, EM_GETHANDLE};
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 400, 300);
    auto* memo = Placed<TMemo>(form.get(), 200, 120);
    form->Show();
    Application->ProcessMessages();
    const HWND wnd = memo->GetHandle();
    ASSERT_TRUE(IsWindow(wnd));
    for (const THow how : AllWays)
        for (const bool fromAnotherThread : {false, true}) {
            SCOPED_TRACE(testing::Message() << HowNames[how] << (fromAnotherThread ? ", another thread" : ""));
            SetWindowTextW(wnd, L"computer-1");
            EXPECT_TRUE(fromAnotherThread ? TryFromAnotherThread(how, wnd, requests, 1, 1)
                                          : TryFromAnotherProcess(how, wnd, requests, 1, 1));
            Application->ProcessMessages();
            EXPECT_EQ(WindowText(wnd), L"computer-1");
            SendMessageW(wnd, EM_SETSEL, 10, 10);
            SendMessageW(wnd, WM_CHAR, L'2', 0);
            SendMessageW(wnd, WM_KEYDOWN, VK_LEFT, 0);
            EXPECT_EQ(WindowText(wnd), L"computer-12") << "typing goes in";
        }
    EXPECT_TRUE(OnAnotherThread([wnd] { return SendMessageW(wnd, EM_GETHANDLE, 0, 0) == 0; }))
        << "the text's memory handed to another thread";
}

namespace {

int ownTicks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++ownTicks;
}

} // namespace

// A timer message whose lParam names a procedure, posted by another program
// to a window of ours, whichever loop takes it: the procedure runs only when
// it is a timer of ours on that window (set by a plain SetTimer here), and
// a timer of ours still ticks.
TEST(ForeignMessages, APostedTimerMessageCallsOnlyATimerOfOursOnThatWindow)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    Application->ProcessMessages();
    const HWND wnd = form->GetHandle();
    constexpr UINT_PTR OwnTimer = 77;
    ASSERT_EQ(SetTimer(wnd, OwnTimer, 10, &CountTick), OwnTimer);
    const auto trap = reinterpret_cast<LPARAM>(&message_sweep::SweepTrap);
    const auto own = reinterpret_cast<LPARAM>(&CountTick);
    for (const TLoop& loop : Loops)
        for (const UINT msg : {UINT(WM_TIMER), message_sweep::SystemTimer}) {
            SCOPED_TRACE(testing::Message() << loop.Name << ", 0x" << std::hex << msg);
            message_sweep::sweepTrapCalled = false;
            EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {msg}, OwnTimer, trap));
            EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {msg}, OwnTimer + 1, own));
            EXPECT_TRUE(TryFromAnotherProcess(hwPost, Application->GetHandle(), {msg}, OwnTimer, own));
            loop.Run(form.get());
            EXPECT_FALSE(message_sweep::sweepTrapCalled) << "a procedure that is no timer's";
        }
    // The timer of ours itself, asked for by a post and ticking.
    KillTimer(wnd, OwnTimer);
    ownTicks = 0;
    EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {WM_TIMER}, OwnTimer, own));
    Application->ProcessMessages();
    EXPECT_EQ(ownTicks, 0) << "a timer killed is no timer of ours";
    ASSERT_EQ(SetTimer(wnd, OwnTimer, 10, &CountTick), OwnTimer);
    for (const DWORD start = GetTickCount(); ownTicks == 0 && GetTickCount() - start < 30000;) {
        Application->ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    EXPECT_GT(ownTicks, 0) << "the timer of ours ticks";
    KillTimer(wnd, OwnTimer);
}

namespace {

// A window procedure of another module: code outside this program's image
// that jumps to Target, as a library's subclass of its own window is.
class TForeignProcedure {
public:
    explicit TForeignProcedure(WNDPROC Target)
        : code_(static_cast<BYTE*>(VirtualAlloc(nullptr, 64, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)))
    {
        // mov rax (eax), Target; jmp rax (eax)
        std::vector<BYTE> jump;
        if (sizeof(ULONG_PTR) == 8)
            jump.push_back(0x48);
        jump.push_back(0xB8);
        const auto to = reinterpret_cast<ULONG_PTR>(Target);
        for (size_t i = 0; i < sizeof to; ++i)
            jump.push_back(static_cast<BYTE>(to >> (8 * i)));
        jump.insert(jump.end(), {0xFF, 0xE0});
        std::copy(jump.begin(), jump.end(), code_);
        DWORD was = 0;
        VirtualProtect(code_, 64, PAGE_EXECUTE_READ, &was);
        FlushInstructionCache(GetCurrentProcess(), code_, 64);
    }
    ~TForeignProcedure() { VirtualFree(code_, 0, MEM_RELEASE); }
    TForeignProcedure(const TForeignProcedure&) = delete;
    TForeignProcedure& operator=(const TForeignProcedure&) = delete;
    WNDPROC Get() const { return reinterpret_cast<WNDPROC>(code_); }

private:
    BYTE* code_;
};

struct THeard {
    HWND Wnd;
    UINT Msg;
    LPARAM LParam;
    bool operator==(const THeard&) const = default;
};
std::vector<THeard> heardByTheModule;
WNDPROC staticProcedure = nullptr;

bool ModulesOwnNumber(UINT Msg)
{
    return Msg == WM_USER + 5 || Msg == WM_USER + 7;
}

LRESULT CALLBACK ModulesStaticProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (ModulesOwnNumber(Msg))
        heardByTheModule.push_back({Wnd, Msg, LParam});
    return CallWindowProcW(staticProcedure, Wnd, Msg, WParam, LParam);
}

INT_PTR CALLBACK ModulesDialogProc(HWND Wnd, UINT Msg, WPARAM, LPARAM LParam)
{
    if (ModulesOwnNumber(Msg))
        heardByTheModule.push_back({Wnd, Msg, LParam});
    return FALSE;
}

// A dialog with no controls, no menu, class or title.
struct TEmptyDialog {
    DLGTEMPLATE Head{WS_POPUP, 0, 0, 0, 0, 100, 50};
    WORD Menu = 0, Class = 0, Title = 0;
};

} // namespace

// Another module's windows of the platform's classes on the thread: a
// message-only static subclassed with the module's own procedure, and a
// dialog with its own dialog procedure. What the module posts them, with
// its own numbers (which the platform's controls also take as requests) and
// a small value or the address of its own memory, reaches its procedure
// under the application's loop and inside a message box: no procedure of
// ours stands there.
TEST(ForeignMessages, OwnPostsOfAnotherModuleReachItsPlatformWindows)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    Application->ProcessMessages();
    const TWindowHandle label(
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(label);
    const TForeignProcedure modules(&ModulesStaticProc);
    staticProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(label.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(modules.Get())));
    ASSERT_TRUE(staticProcedure);
    const TEmptyDialog empty;
    const TWindowHandle dialog(
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &empty.Head, nullptr, &ModulesDialogProc, 0));
    ASSERT_TRUE(dialog);
    const auto memory = std::make_unique<int[]>(16);
    const LPARAM address = reinterpret_cast<LPARAM>(memory.get());
    for (const TLoop& loop : {Loops[0], Loops[1]})
        for (const HWND wnd : {label.Get(), dialog.Get()})
            for (const UINT msg : {WM_USER + 5, WM_USER + 7})
                for (const LPARAM value : {LPARAM{7}, address}) {
                    SCOPED_TRACE(testing::Message() << loop.Name << (wnd == label.Get() ? ", static" : ", dialog")
                                                    << ", 0x" << std::hex << msg << ", " << value);
                    heardByTheModule.clear();
                    ASSERT_TRUE(PostMessageW(wnd, msg, 0, value));
                    loop.Run(form.get());
                    EXPECT_EQ(heardByTheModule, (std::vector<THeard>{{wnd, msg, value}}));
                }
    SetWindowLongPtrW(label.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(staticProcedure));
}

namespace {

// The thread's window of the class Class that is not a child.
HWND ThreadWindowOfClass(HWND Parent, const wchar_t* Class)
{
    for (HWND wnd = FindWindowExW(Parent, nullptr, Class, nullptr); wnd;
         wnd = FindWindowExW(Parent, wnd, Class, nullptr))
        if (GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId())
            return wnd;
    return nullptr;
}

} // namespace

// A timer message whose lParam is a function of the program, posted by
// another program where no procedure of ours stands (COM's apartment
// window, the thread's IME window) or to the thread itself, whichever loop
// takes it: the function is not called. A timer that another module makes
// through the platform's own entry, for a window or for the thread, still
// fires.
TEST(ForeignMessages, APostedTimerMessageCallsNoFunctionWhereverItIsPosted)
{
    const HRESULT initialised = OleInitialize(nullptr);
    ASSERT_TRUE(initialised == S_OK || initialised == S_FALSE);
    {
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        form->Show();
        Application->ProcessMessages();
        // COM makes its window for the apartment once an object goes out.
        IStream* stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
        IStream* marshalled = nullptr;
        ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IStream, stream, &marshalled), S_OK);
        const HWND com = ThreadWindowOfClass(HWND_MESSAGE, L"OleMainThreadWndClass");
        const TModuleHandle imm(LoadLibraryW(L"imm32.dll"));
        const auto defaultImeWindow =
            reinterpret_cast<HWND(WINAPI*)(HWND)>(GetProcAddress(imm.Get(), "ImmGetDefaultIMEWnd"));
        ASSERT_TRUE(defaultImeWindow);
        const HWND ime = defaultImeWindow(form->GetHandle());
        ASSERT_TRUE(com) << "COM's window";
        ASSERT_TRUE(ime) << "the IME window";
        const auto trap = reinterpret_cast<LPARAM>(&message_sweep::SweepTrap);
        for (const TLoop& loop : Loops)
            for (const UINT msg : {UINT(WM_TIMER), message_sweep::SystemTimer}) {
                SCOPED_TRACE(testing::Message() << loop.Name << ", 0x" << std::hex << msg);
                message_sweep::sweepTrapCalled = false;
                EXPECT_TRUE(TryFromAnotherProcess(hwPost, com, {msg}, 1, trap));
                EXPECT_TRUE(TryFromAnotherProcess(hwPost, ime, {msg}, 1, trap));
                EXPECT_TRUE(PostToThreadFromAnotherProcess(GetCurrentThreadId(), msg, 1, trap));
                loop.Run(form.get());
                EXPECT_FALSE(message_sweep::sweepTrapCalled) << "a function that is no timer's was called";
            }
        IUnknown* unmarshalled = nullptr;
        if (SUCCEEDED(CoGetInterfaceAndReleaseStream(marshalled, IID_IUnknown, reinterpret_cast<void**>(&unmarshalled))))
            unmarshalled->Release();
        stream->Release();

        // Another module's timers, made through the platform's entry rather
        // than this program's import of it.
        const auto setTimer =
            reinterpret_cast<decltype(&SetTimer)>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetTimer"));
        const auto killTimer =
            reinterpret_cast<decltype(&KillTimer)>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "KillTimer"));
        ownTicks = 0;
        const UINT_PTR threadTimer = setTimer(nullptr, 0, 10, &CountTick);
        ASSERT_NE(threadTimer, 0u);
        for (const DWORD start = GetTickCount(); ownTicks == 0 && GetTickCount() - start < 30000;) {
            Application->ProcessMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        killTimer(nullptr, threadTimer);
        EXPECT_GT(ownTicks, 0) << "the thread's timer fires";
        ownTicks = 0;
        ASSERT_NE(setTimer(form->GetHandle(), 5, 10, &CountTick), 0u);
        for (const DWORD start = GetTickCount(); ownTicks == 0 && GetTickCount() - start < 30000;) {
            Application->ProcessMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        killTimer(form->GetHandle(), 5);
        EXPECT_GT(ownTicks, 0) << "the window's timer fires";
        // What the rule stands on: Wine hands a timer set with a procedure
        // a handle of its own for it, not the procedure's address.
        ASSERT_NE(setTimer(form->GetHandle(), 6, 1, &CountTick), 0u);
        MSG tick{};
        for (const DWORD start = GetTickCount();
             !PeekMessageW(&tick, form->GetHandle(), WM_TIMER, WM_TIMER, PM_REMOVE) && GetTickCount() - start < 30000;)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_TIMER);
        killTimer(form->GetHandle(), 6);
        EXPECT_EQ(tick.wParam, 6u);
        EXPECT_EQ(static_cast<ULONG_PTR>(tick.lParam) >> 16, 0xFFFFu) << std::hex << tick.lParam;
    }
    OleUninitialize();
}

// Once the platform's table of procedure handles is full, it hands a timer
// message the procedure itself. A timer the program made with a procedure
// (SetOwnTimer, or a timer owner) then still fires, at its own window or
// thread and under its own id only; code anywhere else, another module's
// included, is no timer's and is not called.
TEST(ForeignMessages, ATimerMessageCarryingItsProcedureItselfIsJudgedByTheTimersMade)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    Application->ProcessMessages();
    const HWND wnd = form->GetHandle();
    // Long enough never to tick on its own while the test runs.
    constexpr UINT Never = 600000;
    struct TMadeTimer {
        TMadeTimer(HWND Wnd, UINT_PTR Id) : Wnd(Wnd), Id(SetOwnTimer(Wnd, Id, Never, &CountTick)) {}
        ~TMadeTimer() { KillOwnTimer(Wnd, Id); }
        HWND Wnd;
        UINT_PTR Id;
    };
    const TMadeTimer threadTimer(nullptr, 0), windowTimer(wnd, 9);
    ASSERT_NE(threadTimer.Id, 0u);
    ASSERT_EQ(windowTimer.Id, 9u);
    const auto own = reinterpret_cast<LPARAM>(&CountTick);
    const DWORD thread = GetCurrentThreadId();
    for (const TLoop& loop : Loops) {
        SCOPED_TRACE(loop.Name);
        ownTicks = 0;
        EXPECT_TRUE(PostToThreadFromAnotherProcess(thread, WM_TIMER, threadTimer.Id, own));
        EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {WM_TIMER}, 9, own));
        loop.Run(form.get());
        EXPECT_EQ(ownTicks, 2) << "the thread's timer and the window's";
        ownTicks = 0;
        EXPECT_TRUE(PostToThreadFromAnotherProcess(thread, WM_TIMER, 9, own));
        EXPECT_TRUE(PostToThreadFromAnotherProcess(thread, WM_TIMER, threadTimer.Id + 1, own));
        EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {WM_TIMER}, threadTimer.Id, own));
        EXPECT_TRUE(TryFromAnotherProcess(hwPost, Application->GetHandle(), {WM_TIMER}, 9, own));
        loop.Run(form.get());
        EXPECT_EQ(ownTicks, 0) << "no timer made there under that id";
    }
    // A note goes with its timer, and a timer set again under its id
    // replaces the one it had.
    const size_t notes = OwnTimerNotes();
    for (int i = 0; i < 1000; ++i) {
        const TMadeTimer again(wnd, 9);
        const TMadeTimer threadAgain(nullptr, 0);
    }
    EXPECT_EQ(OwnTimerNotes(), notes - 1) << "the window's timer went with the last set under its id";
    ASSERT_EQ(SetOwnTimer(wnd, 10, Never, nullptr), 10u);
    EXPECT_EQ(OwnTimerNotes(), notes - 1) << "a timer without a procedure has no note";
    KillOwnTimer(wnd, 10);
    // Set again under its id without a procedure, a timer's procedure is no
    // timer's there any more.
    ASSERT_EQ(SetOwnTimer(wnd, 12, Never, &CountTick), 12u);
    EXPECT_EQ(OwnTimerNotes(), notes);
    ASSERT_EQ(SetOwnTimer(wnd, 12, Never, nullptr), 12u);
    EXPECT_EQ(OwnTimerNotes(), notes - 1) << "the replaced timer's note stays";
    ownTicks = 0;
    EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {WM_TIMER}, 12, own));
    Application->ProcessMessages();
    EXPECT_EQ(ownTicks, 0) << "the procedure the timer no longer has was called";
    KillOwnTimer(wnd, 12);
    // A timer owner notes its timer as it is made and drops the note as it
    // goes.
    {
        const TWindowTimer owned(wnd, 11, Never, &CountTick);
        ASSERT_TRUE(owned);
        EXPECT_EQ(OwnTimerNotes(), notes) << "the owner's timer is noted";
        ownTicks = 0;
        EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {WM_TIMER}, 11, own));
        Application->ProcessMessages();
        EXPECT_EQ(ownTicks, 1) << "the owner's timer fires";
    }
    EXPECT_EQ(OwnTimerNotes(), notes - 1) << "the owner's note went with its timer";
    ownTicks = 0;
    EXPECT_TRUE(TryFromAnotherProcess(hwPost, wnd, {WM_TIMER}, 11, own));
    Application->ProcessMessages();
    EXPECT_EQ(ownTicks, 0) << "the owner's timer is gone";
    // Another module's code, which would be called with the window, the
    // number and the id: it would set a property named by the number. At
    // a window of ours and at a platform window no procedure of ours stands
    // in front of.
    const auto setProp = reinterpret_cast<LPARAM>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetPropW"));
    ASSERT_TRUE(setProp);
    const TWindowHandle others(
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(others);
    for (const TLoop& loop : {Loops[0], Loops[1]})
        for (const HWND at : {wnd, others.Get()})
            for (const UINT msg : {UINT(WM_TIMER), message_sweep::SystemTimer}) {
                SCOPED_TRACE(testing::Message() << loop.Name << ", " << at << ", 0x" << std::hex << msg);
                EXPECT_TRUE(TryFromAnotherProcess(hwPost, at, {msg}, 0x4321, setProp));
                loop.Run(form.get());
                EXPECT_EQ(RemovePropW(at, MAKEINTATOM(msg)), nullptr) << "another module's code was called";
            }
}
