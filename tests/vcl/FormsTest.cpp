// Forms, the application and the screen through real windows: the life
// cycle events, closing, modal showing, keys, hints, exceptions and scaling.
#include <gtest/gtest.h>
#include "Forms.h"
#include "GdiHandles.h"
#include "TestSupport.h"
#include "RealInput.h"
#include "PointerKept.h"
#include "VclTestSupport.h"
#include "OwnMessages.h"
#include <functional>
#include <random>
#include <thread>
#include <vector>

using namespace vcl_test;

namespace {

// A form built the way a form resource builds it: children made while
// loading, then OnCreate.
class TJournalForm : public TForm {
public:
    // The journal is borrowed: the handlers keep the bare pointer, so the vector must outlive the
    // form. The tests declare it before they make the form.
    explicit TJournalForm(TComponent* AOwner, std::vector<String>* journal) : TForm(AOwner)
    {
        // Loading is opened here and not ended in this constructor. The journal holds "create"
        // once New returns, so the handlers below must be set before the constructor ends.
        BeginLoading();
        SetBounds(100, 100, 400, 300);
        first = NewBox(this, alNone, 50, 20, L"First");
        // Both boxes take Tab stops, and first is made before second. The Tab test relies on this:
        // it expects the focus on first when the form shows and on second after one Tab.
        first->SetTabStop(true);
        second = NewBox(this, alNone, 50, 20, L"Second");
        // Moved to 30 pixels from the top, clear of first, which is 20 high.
        second->SetBounds(0, 30, 50, 20);
        second->SetTabStop(true);
        OnCreate = [journal](TObject*) { journal->push_back(L"create"); };
        OnShow = [journal](TObject*) { journal->push_back(L"show"); };
        OnActivate = [journal](TObject*) { journal->push_back(L"activate"); };
        OnClose = [journal](TObject*, TCloseAction&) { journal->push_back(L"close"); };
        OnHide = [journal](TObject*) { journal->push_back(L"hide"); };
    }
    TBox* first = nullptr;
    TBox* second = nullptr;
};

// Waits (pumping) until the condition holds or a second has passed.
template <class F>
bool WaitFor(F condition)
{
    // A hundred passes with a 10 ms sleep give the second, plus the time spent pumping. Pumping
    // comes before the check because the conditions mostly depend on messages that still have to
    // be dispatched.
    for (int i = 0; i < 100; ++i) {
        Pump();
        if (condition())
            return true;
        Sleep(10);
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

TEST(Forms, LifeCycleEventsRunInOrder)
{
    std::vector<String> journal;
    auto* form = New<TJournalForm>(nullptr, &journal);
    EXPECT_EQ(journal, (std::vector<String>{L"create"}));
    // The window is made late: OnCreate has already run by now, yet there is no handle until
    // something needs one.
    EXPECT_FALSE(form->HandleAllocated());
    form->Show();
    // Three entries are create, show and activate. The wait allows for an activation that comes a
    // little after Show returns.
    ASSERT_TRUE(WaitFor([&] { return journal.size() >= 3; }));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_TRUE(form->Active());
    EXPECT_EQ(Screen->ActiveForm(), form);
    // No pumping follows, so close and hide must both have run by the time Close returns. With the
    // action left as it was given, closing hides the form and does not free it.
    form->Close();
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(journal, (std::vector<String>{L"create", L"show", L"activate", L"close", L"hide"}));
    form->Free();
    Pump();
}

// The title bar and the task bar show the application icon at both sizes:
// the form's and the application's window classes carry a small icon of the
// small size, not the large icon nor none.
TEST(Forms, WindowClassesCarryTheApplicationIconAtBothSizes)
{
    auto* form = New<TForm>(nullptr);
    // Measures an icon by its mask, which colour and monochrome icons both have. With no colour
    // bitmap the mask is twice as high, so a 16 by 32 mask stands for a 16 by 16 icon.
    const auto iconSize = [](HICON icon) {
        const TIconInfo info(icon);
        // An icon that cannot be read counts as 0 by 0, which matches no system metric, so a class
        // without a small icon fails the checks below.
        if (!info.Valid)
            return SIZE{0, 0};
        BITMAP bm{};
        GetObjectW(info.Mask.Get(), sizeof bm, &bm);
        // A monochrome icon stacks its mask over its image.
        return SIZE{bm.bmWidth, info.Color ? bm.bmHeight : bm.bmHeight / 2};
    };
    // Asking the form for its handle makes its window, so the form need not be shown for its class
    // to be looked at.
    for (HWND wnd : {form->Handle(), Application->GetHandle()}) {
        const SIZE small = iconSize(reinterpret_cast<HICON>(GetClassLongPtrW(wnd, GCLP_HICONSM)));
        EXPECT_EQ(small.cx, GetSystemMetrics(SM_CXSMICON));
        EXPECT_EQ(small.cy, GetSystemMetrics(SM_CYSMICON));
        const SIZE large = iconSize(reinterpret_cast<HICON>(GetClassLongPtrW(wnd, GCLP_HICON)));
        EXPECT_EQ(large.cx, GetSystemMetrics(SM_CXICON));
    }
    form->Free();
}

TEST(Forms, CloseOfAMaximizedFormKeepsTheRestoredRectangle)
{
    std::vector<String> journal;
    auto* form = New<TJournalForm>(nullptr, &journal);
    form->SetBounds(120, 110, 500, 350);
    // Set before the window exists, so the form has to remember both the state and the normal
    // bounds until Show makes the window.
    form->SetWindowState(wsMaximized);
    WINDOWPLACEMENT seen{sizeof(seen)};
    TWindowState stateAtClose = wsNormal;
    // Takes the place of the journal's own OnClose. The placement is read inside the event, while
    // the form is still maximised, because the test is about what a close handler can see.
    form->OnClose = [&](TObject*, TCloseAction&) {
        ASSERT_TRUE(form->HandleAllocated());
        GetWindowPlacement(form->Handle(), &seen);
        stateAtClose = form->GetWindowState();
    };
    form->Show();
    Pump();
    EXPECT_TRUE(IsZoomed(form->Handle()));
    // A maximised form reports the size of its window as it stands, not the 500 it was given. The
    // normal size has to come from the window placement.
    EXPECT_GT(form->GetWidth(), 500);
    form->Close();
    EXPECT_EQ(stateAtClose, wsMaximized);
    // The normal position is in workspace coordinates. They agree with the screen's 120 and 110 as
    // long as no task bar or docked bar takes the top or left edge of the primary monitor.
    EXPECT_EQ(seen.rcNormalPosition.left, 120);
    EXPECT_EQ(seen.rcNormalPosition.top, 110);
    EXPECT_EQ(seen.rcNormalPosition.right - seen.rcNormalPosition.left, 500);
    EXPECT_EQ(seen.rcNormalPosition.bottom - seen.rcNormalPosition.top, 350);
    form->Free();
    Pump();
}

// A form hidden while maximised or minimised takes new bounds as its
// restore rectangle and stays hidden, whichever setter gives them (a scale
// change of the skin library gives them to every form, shown or not); shown
// again, it is in its state, and restored, it has the new bounds.
TEST(Forms, NewBoundsOfAHiddenMaximisedOrMinimisedFormLeaveItHidden)
{
    // The other setters keep the bounds the form reports (those of the
    // maximised or minimised window) but one; only SetBounds names the whole
    // restore rectangle.
    const RECT given{130, 120, 730, 520};
    // SetBounds takes a width and a height while the expected rectangle holds edges: 130 + 600
    // gives the right edge 730, and 120 + 400 the bottom edge 520.
    const struct {
        const char* What;
        void (*Apply)(TForm* Form);
        bool WholeRectangle;
    } setters[] = {
        {"SetBounds", [](TForm* F) { F->SetBounds(130, 120, 600, 400); }, true},
        {"SetWidth", [](TForm* F) { F->SetWidth(640); }, false},
        {"SetLeft", [](TForm* F) { F->SetLeft(90); }, false},
    };
    // Two states by three setters make six rounds, each with a new form, so no bounds or state
    // carry over from one round to the next.
    for (const TWindowState state : {wsMaximized, wsMinimized})
        for (const auto& setter : setters) {
            SCOPED_TRACE(std::string(state == wsMaximized ? "maximised, " : "minimised, ") + setter.What);
            auto* form = New<TForm>(nullptr);
            form->SetBounds(120, 110, 500, 350);
            form->Show();
            Pump();
            // The state is entered by the system command, as from the title bar, and the form is
            // then hidden without being restored. That leaves a window both hidden and maximised
            // or minimised.
            SendMessageW(form->Handle(), WM_SYSCOMMAND, state == wsMaximized ? SC_MAXIMIZE : SC_MINIMIZE, 0);
            form->Hide();
            Pump();
            ASSERT_FALSE(IsWindowVisible(form->Handle()));
            setter.Apply(form);
            Pump();
            // Looked at after pumping, so a show that was merely queued by the setter is caught
            // too. The form's own Visible must agree with the window.
            EXPECT_FALSE(IsWindowVisible(form->Handle())) << "shown by the new bounds";
            EXPECT_FALSE(form->GetVisible());
            WINDOWPLACEMENT placement{sizeof(placement)};
            // The placement can be read while the window is hidden, so the new restore rectangle
            // is checked before anything shows the form again.
            GetWindowPlacement(form->Handle(), &placement);
            if (setter.WholeRectangle)
                EXPECT_TRUE(EqualRect(&placement.rcNormalPosition, &given));
            form->Show();
            Pump();
            EXPECT_TRUE(IsWindowVisible(form->Handle()));
            // The query follows the state under test: zoomed for the maximised rounds, iconic for
            // the minimised ones.
            EXPECT_EQ(state == wsMaximized ? IsZoomed(form->Handle()) : IsIconic(form->Handle()), TRUE);
            // Restoring uses the rectangle stored while the form was hidden. The window's real
            // screen rectangle is then compared with it, not just the stored placement.
            SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
            Pump();
            RECT shown{};
            GetWindowRect(form->Handle(), &shown);
            if (setter.WholeRectangle)
                EXPECT_TRUE(EqualRect(&shown, &given));
            form->Free();
            Pump();
        }
}

TEST(Forms, CloseActionsAndCloseQuery)
{
    std::vector<String> journal;
    auto* form = New<TJournalForm>(nullptr, &journal);
    bool allow = false;
    // The handler reads allow by reference, so the same handler refuses the first close and lets
    // the later ones through to OnClose.
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    form->Show();
    form->Close();
    EXPECT_TRUE(form->GetVisible());
    allow = true;
    // The query now agrees, but OnClose has the last word: caNone leaves the form as it was, still
    // visible.
    form->OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
    form->Close();
    EXPECT_TRUE(form->GetVisible());

    // caFree releases the form once its messages are done.
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    // Taken before the close, as the form stays in the screen's list until it is really destroyed.
    int formsBefore = Screen->FormCount();
    form->Close();
    // Still alive right after Close: freeing at once would pull the form from under the call that
    // is closing it. The pump below lets the release happen, and from then on the pointer must not
    // be used, so there is no Free here.
    EXPECT_FALSE(destroyed);
    Pump();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Screen->FormCount(), formsBefore - 1);
}

TEST(Forms, ShowModalRunsUntilAModalResult)
{
    std::vector<String> journal;
    auto* owner = New<TJournalForm>(nullptr, &journal);
    owner->Show();
    Pump();
    auto* dialog = New<TForm>(nullptr);
    dialog->SetBorderStyle(bsDialog);
    bool ownerDisabledWhileModal = false;
    // Posted, not sent, so the message waits until the modal loop runs and is handled there.
    // Setting the result from outside the loop would not show that the loop works.
    dialog->OnShow = [&](TObject*) {
        PostOwnMessage(dialog->Handle(), WM_APP + 7, 0, 0);
    };
    // Kept both to pass on the other messages and to put the window procedure back at the end.
    TWndMethod original = dialog->WindowProc;
    dialog->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_APP + 7) {
            // Whether the other form is disabled can be seen only while the dialog is modal, so it
            // is noted here and checked after ShowModal returns.
            ownerDisabledWhileModal = !IsWindowEnabled(owner->Handle());
            // A modal result other than zero ends the loop, and ShowModal returns that value. The
            // close still goes through OnClose, as the closed flag shows.
            dialog->SetModalResult(mrOk);
            return;
        }
        original(m);
    };
    bool closed = false;
    dialog->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ownerDisabledWhileModal);
    // The other form takes input again by the time ShowModal returns, with no pumping between.
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_FALSE(dialog->GetVisible());
    // A visible form cannot go modal.
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
    // Put back before Free, so the messages of the window's end no longer pass through the lambda,
    // which refers to locals of this test.
    dialog->WindowProc = original;
    dialog->Free();
    owner->Free();
    Pump();
}

TEST(Forms, TabMovesTheFocusThroughTheTabOrder)
{
    std::vector<String> journal;
    auto* form = New<TJournalForm>(nullptr, &journal);
    std::vector<String> focus;
    // These handlers are set before Show, since the first focus change comes with showing the
    // form.
    form->first->OnEnter = [&](TObject*) { focus.push_back(L"enter first"); };
    form->first->OnExit = [&](TObject*) { focus.push_back(L"exit first"); };
    form->second->OnEnter = [&](TObject*) { focus.push_back(L"enter second"); };
    form->Show();
    // The key below is posted to first, so first must have the focus before it is sent.
    ASSERT_TRUE(WaitFor([&] { return form->first->Focused(); }));
    EXPECT_EQ(form->GetActiveControl(), form->first);

    // The key goes through the application's loop, as typed keys do.
    PostMessageW(form->first->Handle(), WM_KEYDOWN, VK_TAB, 1);
    ASSERT_TRUE(WaitFor([&] { return form->second->Focused(); }));
    EXPECT_EQ(form->GetActiveControl(), form->second);
    EXPECT_EQ(Screen->ActiveControl(), form->second);
    // The control that loses the focus hears of it before the one that gains it. No "exit second"
    // can appear, as second has no OnExit here.
    EXPECT_EQ(focus, (std::vector<String>{L"enter first", L"exit first", L"enter second"}));

    // Position 0 puts second in front of first. A search that starts from no control then begins
    // at the head of the order and finds second, where it would have found first before.
    form->second->SetTabOrder(0);
    EXPECT_EQ(form->FindNextControl(nullptr, true, true, false), form->second);
    form->Free();
    Pump();
}

TEST(Forms, KeyPreviewLetsTheFormSeeKeysFirst)
{
    std::vector<String> journal;
    auto* form = New<TJournalForm>(nullptr, &journal);
    form->SetKeyPreview(true);
    std::vector<String> keys;
    // The key comes by reference. Setting it to 0 marks it as handled, and the focused control
    // does not get to see it.
    form->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
        keys.push_back(L"form " + IntToStr(key));
        if (key == 'X')
            key = 0;
    };
    form->first->OnKeyDown = [&](TObject*, Word& key, TShiftState) { keys.push_back(L"control " + IntToStr(key)); };
    form->Show();
    Pump();
    // Sent straight to the control's window, past the message loop, so the preview has to work in
    // the control's own key handling.
    SendMessageW(form->first->Handle(), WM_KEYDOWN, 'A', 1);
    SendMessageW(form->first->Handle(), WM_KEYDOWN, 'X', 1);
    // A is 65 and reaches both handlers. X is 88 and stops at the form, so there is no "control
    // 88".
    EXPECT_EQ(keys, (std::vector<String>{L"form 65", L"control 65", L"form 88"}));
    form->Free();
    Pump();
}

TEST(Forms, BorderlessNoActivateFormShowsWithoutTakingActivation)
{
    class TPopup : public TForm {
    public:
        using TForm::TForm;

    protected:
        void CreateParams(TCreateParams& Params) override
        {
            // The base fills in the parameters first. The bits are added afterwards with an or, so
            // the styles the form chose for itself stay.
            TForm::CreateParams(Params);
            Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        }
        void Dispatch(TMessage& Message) override
        {
            // Answers a mouse press on the popup without activating it, and without asking the
            // base, whose answer could differ.
            if (Message.Msg == WM_MOUSEACTIVATE) {
                Message.Result = MA_NOACTIVATE;
                return;
            }
            TForm::Dispatch(Message);
        }
    };
    std::vector<String> journal;
    auto* main = New<TJournalForm>(nullptr, &journal);
    main->Show();
    // The main form has to be active beforehand, otherwise the later check that it stayed active
    // would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return main->Active(); }));
    auto* popup = New<TPopup>(nullptr);
    // Set before Show, so the window is made without a caption and sizing frame, which the style
    // check below looks for.
    popup->SetBorderStyle(bsNone);
    bool activated = false;
    popup->OnActivate = [&](TObject*) { activated = true; };
    popup->Show();
    Pump();
    EXPECT_TRUE(IsWindowVisible(popup->Handle()));
    EXPECT_EQ(GetWindowLongW(popup->Handle(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(GetActiveWindow(), main->Handle());
    EXPECT_FALSE(activated);
    // Asks the question the system asks on a press: the top-level window, then the hit area in the
    // low word and the mouse message in the high word.
    EXPECT_EQ(SendMessageW(popup->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(main->Handle()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    popup->Free();
    main->Free();
    Pump();
}

TEST(Forms, FormDesignedAtAnotherResolutionScalesWhenLoaded)
{
    class TDesignedForm : public TForm {
    public:
        // Everything is set while loading, in the units of the design. The scaling comes when
        // loading ends, so the constructor still sees the unscaled numbers.
        explicit TDesignedForm(TComponent* AOwner) : TForm(AOwner)
        {
            BeginLoading();
            // The design is at twice the screen's resolution, whatever that is, so each size
            // should halve: on a 96 dpi screen the design is at 192, and 400 becomes 200.
            SetPixelsPerInch(Screen->PixelsPerInch() * 2);
            SetClientWidth(400);
            SetClientHeight(200);
            box = NewBox(this, alNone, 100, 40);
            box->SetBounds(20, 10, 100, 40);
        }
        TBox* box = nullptr;
    };
    auto* form = New<TDesignedForm>(nullptr);
    EXPECT_EQ(form->GetClientWidth(), 200);
    EXPECT_EQ(form->GetClientHeight(), 100);
    EXPECT_EQ(form->box->GetLeft(), 10);
    EXPECT_EQ(form->box->GetWidth(), 50);
    // After scaling the form reports the screen's resolution, so a second pass would have nothing
    // left to scale.
    EXPECT_EQ(form->GetPixelsPerInch(), Screen->PixelsPerInch());
    form->Free();
}

// --- application ---------------------------------------------------------------------

TEST(Application, UnhandledExceptionShowsTheDefaultBox)
{
    auto* form = New<TForm>(nullptr);
    form->Show();
    Pump();
    // The title is shared by the whole process and is the caption of the box, so it is kept here
    // and put back before the checks.
    String oldTitle = Application->GetTitle();
    Application->SetTitle(L"Tavelin");
    // Must come before the message is sent. The box is modal, so the send does not return until
    // the box has been answered.
    MessageBoxReader::Arm();
    TWndMethod original = form->WindowProc;
    // Throws from inside the window procedure, as a faulty event handler would. The exception must
    // not leave through the send: it ends in the box, and the test goes on.
    form->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_APP + 3)
            throw EConvertError(L"'abc' is not a valid integer value");
        original(m);
    };
    SendOwnMessage(form->Handle(), WM_APP + 3, 0, 0);
    Application->SetTitle(oldTitle);
    EXPECT_EQ(MessageBoxReader::caption, L"Tavelin");
    // The exception's text has no full stop at its end; the box adds one.
    EXPECT_EQ(MessageBoxReader::text, L"'abc' is not a valid integer value.");
    form->WindowProc = original;
    form->Free();
    Pump();
}

TEST(Application, MainWindowHooksSeeMessagesFirst)
{
    std::vector<UINT> seen;
    // Returning true ends the handling, and m.Result becomes the answer to the sender; false lets
    // the message go on. The 1 is the tag by which the hook is taken off again.
    Application->HookMainWindow(1, [&](TMessage& m) {
        if (m.Msg == WM_APP + 9) {
            seen.push_back(m.Msg);
            m.Result = 42;
            return true;
        }
        return false;
    });
    EXPECT_EQ(SendOwnMessage(Application->GetHandle(), WM_APP + 9, 0, 0), 42);
    // The hook refers to a local vector, so it must be gone before the test ends. The same message
    // then gets the plain answer 0, and the count stays at one.
    Application->UnhookMainWindow(1);
    EXPECT_EQ(SendOwnMessage(Application->GetHandle(), WM_APP + 9, 0, 0), 0);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(Application, MainFormCloseEndsTheLoop)
{
    std::vector<String> journal;
    TJournalForm* form = nullptr;
    auto* saved = Application->GetMainForm();
    form = New<TJournalForm>(Application, &journal);
    Application->SetMainForm(form);
    // Takes the place of the journal's OnShow, so "show" is not written. The close is posted and
    // waits in the queue for the loop to take it.
    form->OnShow = [&](TObject*) { PostMessageW(form->Handle(), WM_CLOSE, 0, 0); };
    // Nothing has shown the form yet: Run shows the main form, handles the posted close and
    // returns because the main form closed.
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    // The last entry is "close" and not "hide": closing the main form ends the application instead
    // of hiding the form.
    EXPECT_EQ(journal.back(), L"close");
    form->Free();
    Application->SetMainForm(saved);
    // Later tests run their own loops: start the application afresh.
    Forms_Finalize();
    Forms_Initialize();
    Application->Initialize();
}

TEST(Application, RestoreBringsTheMainFormBackAndTellsOnce)
{
    auto* saved = Application->GetMainForm();
    // The holder frees the form at the end of the test, so the application must have let go of it
    // by then.
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 200, 150);
    form->Show();
    Application->SetMainForm(form.get());
    int restored = 0;
    bool normalWhenTold = false;
    // Notes at the moment of the event whether the window is already back, so an event raised
    // before the restore would leave normalWhenTold false.
    Application->OnRestore = [&](TObject* Sender) {
        ++restored;
        normalWhenTold = Sender == Application && !IsIconic(form->Handle());
    };
    // With nothing minimised this must be silent. The same counter then shows that the real
    // restore tells once.
    Application->Restore();
    EXPECT_EQ(restored, 0) << "a form that is not minimised is not restored";
    Application->Minimize();
    ASSERT_TRUE(IsIconic(form->Handle()));
    Application->Restore();
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(normalWhenTold);
    // The handler refers to locals and the main form is about to be freed, so both are put back
    // before the scope ends.
    Application->OnRestore = nullptr;
    Application->SetMainForm(saved);
}

TEST(Application, CallsQueuedByAnotherThreadRunInTheLoop)
{
    class TWorker : public TThread {
    public:
        // Made suspended, so nothing runs before Start and the object is complete when Execute
        // begins.
        TWorker() : TThread(true) {}
        std::vector<DWORD> ranOn;

    protected:
        void Execute() override
        {
            // Queue returns at once and Synchronize waits for its call to be run. With Queue
            // first, the list holds both entries when Synchronize comes back. Both are added on
            // the thread that pumps, which is also the one that reads the list.
            Queue([this] { ranOn.push_back(GetCurrentThreadId()); });
            Synchronize([this] { ranOn.push_back(GetCurrentThreadId()); });
        }
    };
    auto* worker = New<TWorker>();
    worker->Start();
    // Synchronize holds the worker until the loop has run both calls.
    ASSERT_TRUE(WaitFor([&] { return worker->ranOn.size() == 2; }));
    // Both calls have run by now, so this waits just for the end of Execute, before the object is
    // freed.
    worker->WaitFor();
    // Two equal identifiers, both of this thread, show that neither call ran on the worker.
    EXPECT_EQ(worker->ranOn, (std::vector<DWORD>{GetCurrentThreadId(), GetCurrentThreadId()}));
    worker->Free();
}

class THintedBox : public TBox {
public:
    using TBox::TBox;
    int hintShows = 0;

protected:
    // Changes the hint in place through the structure behind LParam, before the application's
    // event sees it. Result 0 lets the hint be shown; the base is not asked for this message.
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CM_HINTSHOW) {
            ++hintShows;
            auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
            info->HintStr += L" (more)";
            Message.Result = 0;
            return;
        }
        TBox::Dispatch(Message);
    }
};

TEST(Application, HintShowsAfterThePauseAndCancels)
{
    const testing_support::TPointerKept pointer;
    auto* form = New<TForm>(nullptr);
    form->SetBounds(200, 200, 300, 200);
    auto* box = New<THintedBox>(form);
    box->SetBounds(10, 10, 100, 50);
    box->SetParent(form);
    // The part before the bar is the short text for the hint window. The part after it must not
    // show up in what the test reads.
    box->SetHint(L"Save the list|Writes the computer list to a file");
    box->SetShowHint(true);
    String shown;
    // Runs after the control's own change, so the text seen here already ends in " (more)".
    Application->OnShowHint = [&](String& hint, bool& canShow, THintInfo& info) {
        shown = hint;
        EXPECT_EQ(info.HintControl, box);
        canShow = true;
    };
    form->Show();
    Pump();
    // Ten milliseconds keep the test short. The pause belongs to the application and is set to 500
    // again at the end.
    Application->SetHintPause(10);
    POINT at = box->ClientToScreen({20, 20});
    // The real pointer is moved as well as the message sent, because a hint depends on what lies
    // under the pointer when the pause is over. Client point 20, 20 lies inside the 100 by 50 box.
    SetCursorPos(at.x, at.y);
    SendMessageW(box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    ASSERT_TRUE(WaitFor([&] { return Application->HintWindow() && Application->HintWindow()->Active(); }));
    EXPECT_EQ(box->hintShows, 1);
    EXPECT_EQ(shown, L"Save the list (more)");
    EXPECT_EQ(Application->HintWindow()->GetCaption(), L"Save the list (more)");
    EXPECT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
    Application->CancelHint();
    // Cancelling takes effect at once; no pumping is needed between.
    EXPECT_FALSE(Application->HintWindow()->Active());
    // The handler refers to locals of this test, so it is taken off before they go.
    Application->OnShowHint = nullptr;
    Application->SetHintPause(500);
    form->Free();
    Pump();
}

// --- screen ----------------------------------------------------------------------------

TEST(Screen, KnowsFormsCursorsFontsAndMonitors)
{
    int before = Screen->FormCount();
    auto* form = New<TForm>(nullptr);
    EXPECT_EQ(Screen->FormCount(), before + 1);
    // A new form goes to the end of the list, so the highest index finds it.
    EXPECT_EQ(Screen->Forms(Screen->FormCount() - 1), form);
    form->Free();
    EXPECT_EQ(Screen->FormCount(), before);

    EXPECT_EQ(Screen->GetCursors(crIBeam), LoadCursorW(nullptr, IDC_IBEAM));
    // The default cursor is answered with the arrow, not with null.
    EXPECT_EQ(Screen->GetCursors(crDefault), LoadCursorW(nullptr, IDC_ARROW));
    // A copy has a handle of its own, different from the shared system cursor, so getting the same
    // handle back shows that the table kept this one.
    HCURSOR own = CopyCursor(LoadCursorW(nullptr, IDC_CROSS));
    Screen->SetCursors(1, own);
    EXPECT_EQ(Screen->GetCursors(1), own);
    Screen->SetCursors(1, nullptr);

    EXPECT_GT(Screen->PixelsPerInch(), 0);
    EXPECT_GT(Screen->Fonts()->Count(), 0);
    EXPECT_GE(Screen->Fonts()->IndexOf(L"Tahoma"), 0);
    EXPECT_FALSE(Screen->GetHintFont()->GetName().empty());
    ASSERT_GE(Screen->MonitorCount(), 1);
    // The primary monitor begins at 0, 0, so this point is on it. The far point at the end lies on
    // no monitor, and with mdNull the answer is null, not the nearest one.
    TMonitor* m = Screen->MonitorFromPoint({10, 10});
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->Primary());
    RECT work = Screen->WorkAreaRect();
    EXPECT_GT(work.right - work.left, 0);
    EXPECT_EQ(Screen->MonitorFromPoint({-30000, -30000}, mdNull), nullptr);
}

} // namespace

namespace {

// A form's own window, for messages to land on.
class TTargetWindow {
public:
    // Never shown: it serves as an address for posted messages. They land in the queue of the
    // thread that made the window, so it must be made on the thread that waits, and destroyed
    // there too.
    TTargetWindow() : wnd_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
    ~TTargetWindow() { DestroyWindow(wnd_); }
    // The destructor destroys the window, so a copy would destroy it twice.
    TTargetWindow(const TTargetWindow&) = delete;
    TTargetWindow& operator=(const TTargetWindow&) = delete;
    HWND Get() const { return wnd_; }

private:
    HWND wnd_;
};

// CPU time of this thread, in milliseconds.
ULONGLONG ThreadMilliseconds()
{
    // The creation and exit times are not used, but the call wants room for all four.
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    // File times count in units of 100 ns, so 10000 of them make a millisecond: 2500000 units give
    // 250.
    const auto ms = [](const FILETIME& t) { return ((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000; };
    return ms(kernel) + ms(user);
}

} // namespace

// Work that runs apart is told of a close the moment one waits, whatever
// asks it; other posted messages and input wait with it, without waking
// this thread over and over.
TEST(Application, WorkRunningApartIsToldOfACloseAtOnce)
{
    // Close says whether the work must be told. The other rows are messages near to a close that
    // must leave the work alone.
    const struct {
        const char* Name;
        UINT Message;
        WPARAM W;
        LPARAM L;
        bool Close;
    } cases[] = {
        {"a close", WM_CLOSE, 0, 0, true},
        {"Close from the task bar", WM_SYSCOMMAND, SC_CLOSE, 0, true},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 0x203E0001, true},
        // The platform closes on the release; real presses are watched as they come.
        {"a press on the close box alone", WM_NCLBUTTONDOWN, HTCLOSE, 0, false},
        {"a minimize from the task bar", WM_SYSCOMMAND, SC_MINIMIZE, 0, false},
        {"a message of its own", WM_APP + 7, 0, 0, false},
        {"another key", WM_SYSKEYDOWN, VK_F5, 0x203F0001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTargetWindow target;
        // A manual-reset event that starts unset: the work waits on it, and it stays set once
        // somebody has set it.
        const TKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        int told = 0;
        std::thread poster([&] {
            // Gives the call below time to start waiting, so the message arrives in the middle of
            // the work. The rows without a close let the work run 800 ms longer, to see that
            // nothing is told in that time.
            Sleep(200);
            PostMessageW(target.Get(), c.Message, c.W, c.L);
            if (!c.Close) {
                Sleep(800);
                SetEvent(release.Get());
            }
        });
        const ULONGLONG cpu = ThreadMilliseconds();
        // The first function is the work, the second is called when a close waits. Telling sets
        // the event and so ends the work; a close that is missed leaves the work to run out its 10
        // seconds, and told stays 0.
        RunAnswering([&] { WaitForSingleObject(release.Get(), 10000); },
                     [&] {
                         ++told;
                         SetEvent(release.Get());
                     });
        const ULONGLONG spent = ThreadMilliseconds() - cpu;
        // The poster uses the window, the event and the row, so it must be done before this
        // round's locals go.
        poster.join();
        EXPECT_EQ(told, c.Close ? 1 : 0);
        // A row without a close waits about a second. A thread that kept looking at its queue
        // would spend most of that as processor time, while a sleeping one stays far below 300 ms.
        EXPECT_LT(spent, 300u) << "the waiting thread kept waking";
        // The message itself is left for the loop.
        MSG msg;
        // Taking the message out proves it was left in the queue, and it empties the queue for the
        // next row.
        EXPECT_TRUE(PeekMessageW(&msg, target.Get(), c.Message, c.Message, PM_REMOVE));
    }
    // A quit asked for, as at the end of a session.
    int told = 0;
    // Here the quit is already waiting when the work begins, so it must be noticed without any new
    // message to wake the thread.
    PostQuitMessage(0);
    RunAnswering([] { Sleep(100); }, [&] { ++told; });
    EXPECT_EQ(told, 1);
    MSG msg;
    // The quit has to be taken out, or the next loop to run on this thread would end at once.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

namespace {

// A top-level window with a caption and a close box, in front, that notes
// the closes and keys it is given; a message of its own runs the test's
// input on this thread while work runs apart.
class TInputTarget {
public:
    static constexpr UINT RunInput = WM_APP + 50;

    TInputTarget()
    {
        // A class can be registered once under its name, so a static holds the atom and each later
        // window reuses it.
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TavelinInputTarget";
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            return RegisterClassW(&wc);
        }();
        // Covers 100 to 500 across and 100 to 400 down. Tests click at 300, 250 as a point inside
        // it, so the two must be changed together.
        wnd_ = CreateWindowExW(0, MAKEINTATOM(atom), L"Input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Set after creation, so the messages that come while the window is being made find no
        // object. Proc checks for that and passes them on.
        SetWindowLongPtrW(wnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Made input goes to the foreground window and the focus in it. The tests check that this
        // worked before they send anything.
        SetForegroundWindow(wnd_);
        SetFocus(wnd_);
    }
    ~TInputTarget() { DestroyWindow(wnd_); }
    TInputTarget(const TInputTarget&) = delete;
    TInputTarget& operator=(const TInputTarget&) = delete;
    HWND Get() const { return wnd_; }

    POINT PointOn(LRESULT Area) const { return testing_support::PointOnFrame(wnd_, Area); }

    // Run when RunInput arrives, on the thread of the window. Without it the message falls through
    // to the default handling.
    std::function<void()> Input;
    int Closes = 0;
    std::wstring Typed;

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TInputTarget*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        // Handled as a sent message, so the sender goes on when the input has been made, though
        // the input itself is still on its way to the queue.
        if (self && msg == RunInput && self->Input) {
            self->Input();
            return 0;
        }
        // Counted and not passed on, because the default answer to a close is to destroy the
        // window, which the test still needs.
        if (self && msg == WM_CLOSE) {
            ++self->Closes;
            return 0;
        }
        if (self && msg == WM_CHAR)
            self->Typed += static_cast<wchar_t>(wParam);
        // Typed characters and everything else go on to the default handling. It is what turns
        // Alt+F4, the close box and a double click on the icon into the close counted above.
        return DefWindowProcW(wnd, msg, wParam, lParam);
    }

    HWND wnd_ = nullptr;
};

// Each stroke is a key and whether it goes up: false presses, true lets go. A list must let go of
// what it presses, or the key stays down for the rows that follow.
std::vector<INPUT> Keys(std::initializer_list<std::pair<WORD, bool>> Strokes)
{
    std::vector<INPUT> in;
    for (const auto& [vk, up] : Strokes)
        in.push_back(testing_support::KeyInput(vk, up));
    return in;
}

using testing_support::ClickInput;

// The same input twice in a row.
std::vector<INPUT> Twice(std::vector<INPUT> In)
{
    // A copy is needed, since inserting a vector's own elements into itself may move the storage
    // they are read from.
    const std::vector<INPUT> once = In;
    In.insert(In.end(), once.begin(), once.end());
    return In;
}

// The pointer moved to At, the left button pressed and let go, then the same
// at To (no move between them where To is At).
std::vector<INPUT> ClickThenClick(POINT At, POINT To)
{
    std::vector<INPUT> in = ClickInput(At);
    for (const INPUT& i : ClickInput(To))
        in.push_back(i);
    return in;
}

// Escape twice: the system menu a single click on the icon opens shuts.
std::vector<INPUT> WithMenuShut(std::vector<INPUT> In)
{
    // Each pass adds a press and a release, so four entries follow the clicks.
    for (int i = 0; i < 2; ++i) {
        In.push_back(testing_support::KeyInput(VK_ESCAPE, false));
        In.push_back(testing_support::KeyInput(VK_ESCAPE, true));
    }
    return In;
}

// Dispatches what comes until nothing has come for five looks of 20 ms:
// real input reaches the queue a little after it was sent.
void PumpUntilQuiet()
{
    MSG msg;
    for (int idle = 0; idle < 5;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            idle = 0;
        } else {
            // Returns early when something arrives, and the next look then sets the count back to
            // 0. Five empty looks of 20 ms make about 100 ms of quiet.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            ++idle;
        }
    }
}

} // namespace

// Real input comes as the keyboard and the mouse make it: Alt's own key
// before F4, a press on the caption before one on the close box, typing
// before either. Each close among them tells the work at once; the input
// itself waits, in its order, for the loop.
TEST(Application, WorkRunningApartIsToldOfACloseThatRealInputAsks)
{
    const testing_support::TPointerKept pointer;
    // The input is built from the window because the points on its frame depend on where it
    // stands. Close says whether the work is told and whether the loop later delivers one close.
    const struct {
        const char* Name;
        std::function<std::vector<INPUT>(const TInputTarget&)> Input;
        bool Close;
        const wchar_t* Typed;  // what the loop then gets as characters
    } cases[] = {
        {"Alt+F4", [](const TInputTarget&) { return Keys({{VK_MENU, false}, {VK_F4, false}, {VK_F4, true}, {VK_MENU, true}}); },
         true, L""},
        {"typing, then Alt+F4",
         [](const TInputTarget&) {
             // No Shift is down, so the two letters arrive as "ab". They come before the close in
             // the queue and must not hide it.
             return Keys({{'A', false}, {'A', true}, {'B', false}, {'B', true}, {VK_MENU, false}, {VK_F4, false},
                          {VK_F4, true}, {VK_MENU, true}});
         },
         true, L"ab"},
        {"Alt+F5, then Alt+F4",
         [](const TInputTarget&) {
             // Alt stays down across both keys, so the close comes from a second key under the
             // same Alt, after one that asks for nothing.
             return Keys({{VK_MENU, false}, {VK_F5, false}, {VK_F5, true}, {VK_F4, false}, {VK_F4, true},
                          {VK_MENU, true}});
         },
         true, L""},
        {"Alt+F5", [](const TInputTarget&) { return Keys({{VK_MENU, false}, {VK_F5, false}, {VK_F5, true}, {VK_MENU, true}}); },
         false, L""},
        {"F4 alone", [](const TInputTarget&) { return Keys({{VK_F4, false}, {VK_F4, true}}); }, false, L""},
        {"Ctrl+Alt+F4",
         [](const TInputTarget&) {
             // Alt and F4 are both down here, but Ctrl as well, and that combination asks for no
             // close.
             return Keys({{VK_CONTROL, false}, {VK_MENU, false}, {VK_F4, false}, {VK_F4, true}, {VK_MENU, true},
                          {VK_CONTROL, true}});
         },
         false, L""},
        {"a click on the close box", [](const TInputTarget& t) { return ClickInput(t.PointOn(HTCLOSE)); }, true, L""},
        {"a click on the caption, then on the close box",
         [](const TInputTarget& t) {
             // The press on the caption comes first, so the press that counts is not the oldest
             // one waiting.
             std::vector<INPUT> in = ClickInput(t.PointOn(HTCAPTION));
             for (const INPUT& i : ClickInput(t.PointOn(HTCLOSE)))
                 in.push_back(i);
             return in;
         },
         true, L""},
        {"typing, then a click on the close box",
         [](const TInputTarget& t) {
             std::vector<INPUT> in = Keys({{'C', false}, {'C', true}});
             for (const INPUT& i : ClickInput(t.PointOn(HTCLOSE)))
                 in.push_back(i);
             return in;
         },
         true, L"c"},
        {"a double click on the window's icon",
         [](const TInputTarget& t) { return Twice(ClickInput(t.PointOn(HTSYSMENU))); }, true, L""},
        {"typing, then a double click on the window's icon",
         [](const TInputTarget& t) {
             // Typing and two clicks on the icon wait together; the pair must be seen as a double
             // click behind the key.
             std::vector<INPUT> in = Keys({{'D', false}, {'D', true}});
             for (const INPUT& i : Twice(ClickInput(t.PointOn(HTSYSMENU))))
                 in.push_back(i);
             return in;
         },
         true, L"d"},
        {"a click on the caption, then a double click on the window's icon",
         [](const TInputTarget& t) {
             // Three clicks in a row, of which the last two make the double click. The one on the
             // caption must not be paired with the first on the icon.
             std::vector<INPUT> in = ClickInput(t.PointOn(HTCAPTION));
             for (const INPUT& i : Twice(ClickInput(t.PointOn(HTSYSMENU))))
                 in.push_back(i);
             return in;
         },
         true, L""},
        {"a click on the caption", [](const TInputTarget& t) { return ClickInput(t.PointOn(HTCAPTION)); }, false, L""},
        {"a click in the window", [](const TInputTarget&) { return ClickInput({300, 250}); }, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TInputTarget target;
        // Without the foreground the input would go to some other window, so the test stops here.
        ASSERT_EQ(GetForegroundWindow(), target.Get());
        // Worked out before the work starts, so the handler has nothing left to do but send.
        const std::vector<INPUT> input = c.Input(target);
        target.Input = [&] {
            EXPECT_EQ(SendInput(static_cast<UINT>(input.size()), const_cast<INPUT*>(input.data()), sizeof(INPUT)),
                      input.size());
        };
        const TKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        int told = 0;
        // The work sends a message to a window of the waiting thread, so the wait must answer sent
        // messages; otherwise the two threads would hold each other up.
        RunAnswering(
            [&] {
                // The input is made on the window's own thread, which answers this.
                SendMessageW(target.Get(), TInputTarget::RunInput, 0, 0);
                // For a close the 20 seconds are just an upper limit, as the telling sets the
                // event. For the other rows the 1.5 seconds are the time in which nothing may be
                // told.
                WaitForSingleObject(release.Get(), c.Close ? 20000 : 1500);
            },
            [&] {
                ++told;
                SetEvent(release.Get());
            });
        EXPECT_EQ(told, c.Close ? 1 : 0);
        EXPECT_EQ(target.Closes, 0) << "the close was handled while the work ran";
        // Then the input does what it does at any other time.
        PumpUntilQuiet();
        // The close that was announced now really comes, once, and the characters typed around it
        // are all there in their order.
        EXPECT_EQ(target.Closes, c.Close ? 1 : 0);
        EXPECT_EQ(target.Typed, c.Typed);
    }
}

// A press on a close box that the platform does not follow with a close (the
// box greyed, its window disabled behind a modal box, or the button let go
// away from the box), and clicks on the window's icon that make no double
// click or whose close item is greyed, ask for no close: the work runs on.
TEST(Application, WorkRunningApartRunsOnAfterAPressThatClosesNothing)
{
    const testing_support::TPointerKept pointer;
    // A second point of the icon just outside the double-click rectangle
    // around the first.
    const auto besideOnIcon = [](const TInputTarget& t) {
        // The rectangle is centred on the first click, so half its width to the left reaches its
        // edge: with a width of 4 the second point is 2 pixels away. The hit test makes sure it is
        // still on the icon.
        const POINT at = t.PointOn(HTSYSMENU);
        const POINT beside{at.x - GetSystemMetrics(SM_CXDOUBLECLK) / 2, at.y};
        EXPECT_EQ(SendMessageW(t.Get(), WM_NCHITTEST, 0, MAKELPARAM(beside.x, beside.y)), HTSYSMENU);
        return beside;
    };
    // Prepare changes the window before any point is taken. Later may be left out of a row, and is
    // then null.
    const struct {
        const char* Name;
        std::function<void(HWND)> Prepare;
        std::function<std::vector<INPUT>(const TInputTarget&)> Input;
        // Made once the double-click time has passed after Input.
        std::function<std::vector<INPUT>(const TInputTarget&)> Later = nullptr;
    } cases[] = {
        {"a click on the window's icon", [](HWND) {},
         [](const TInputTarget& t) { return WithMenuShut(ClickInput(t.PointOn(HTSYSMENU))); }},
        {"two clicks on the icon further apart than the double-click time", [](HWND) {},
         [](const TInputTarget& t) { return ClickInput(t.PointOn(HTSYSMENU)); },
         [](const TInputTarget& t) { return WithMenuShut(ClickInput(t.PointOn(HTSYSMENU))); }},
        {"two clicks on the icon further apart than the double-click rectangle", [](HWND) {},
         [besideOnIcon](const TInputTarget& t) {
             return WithMenuShut(ClickThenClick(t.PointOn(HTSYSMENU), besideOnIcon(t)));
         }},
        {"a click on the caption, then one on the icon", [](HWND) {},
         [](const TInputTarget& t) {
             return WithMenuShut(ClickThenClick(t.PointOn(HTCAPTION), t.PointOn(HTSYSMENU)));
         }},
        {"a double click on the icon of a window whose close item is greyed",
         [](HWND wnd) { EnableMenuItem(GetSystemMenu(wnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED); },
         [](const TInputTarget& t) { return WithMenuShut(Twice(ClickInput(t.PointOn(HTSYSMENU)))); }},
        {"a double click on the icon of a window without a close item",
         [](HWND wnd) { DeleteMenu(GetSystemMenu(wnd, FALSE), SC_CLOSE, MF_BYCOMMAND); },
         [](const TInputTarget& t) { return WithMenuShut(Twice(ClickInput(t.PointOn(HTSYSMENU)))); }},
        {"a double click on the icon of a disabled window", [](HWND wnd) { EnableWindow(wnd, FALSE); },
         [](const TInputTarget& t) { return WithMenuShut(Twice(ClickInput(t.PointOn(HTSYSMENU)))); }},
        {"a click on a greyed close box",
         [](HWND wnd) { EnableMenuItem(GetSystemMenu(wnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED); },
         [](const TInputTarget& t) { return ClickInput(t.PointOn(HTCLOSE)); }},
        {"a click on the close box of a window without a close item",
         [](HWND wnd) { DeleteMenu(GetSystemMenu(wnd, FALSE), SC_CLOSE, MF_BYCOMMAND); },
         [](const TInputTarget& t) { return ClickInput(t.PointOn(HTCLOSE)); }},
        {"a click on the close box of a disabled window", [](HWND wnd) { EnableWindow(wnd, FALSE); },
         [](const TInputTarget& t) { return ClickInput(t.PointOn(HTCLOSE)); }},
        {"a press on the close box let go on the caption", [](HWND) {},
         [](const TInputTarget& t) {
             // Pressed on the box but let go on the caption: the platform follows the button until
             // it comes up, and acts on the box only if it comes up there.
             return std::vector<INPUT>{testing_support::MouseInput(MOUSEEVENTF_MOVE, t.PointOn(HTCLOSE)),
                                       testing_support::MouseInput(MOUSEEVENTF_LEFTDOWN),
                                       testing_support::MouseInput(MOUSEEVENTF_MOVE, t.PointOn(HTCAPTION)),
                                       testing_support::MouseInput(MOUSEEVENTF_LEFTUP)};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TInputTarget target;
        ASSERT_EQ(GetForegroundWindow(), target.Get());
        // Acts on this row's own window: its copy of the system menu or its enabled state. The
        // change goes when the window does.
        c.Prepare(target.Get());
        // The second batch stays empty for a row without Later, and the work then does not ask for
        // it.
        std::vector<INPUT> batches[] = {c.Input(target), c.Later ? c.Later(target) : std::vector<INPUT>()};
        int batch = 0;
        target.Input = [&] {
            // Each RunInput message takes the next batch, so the message may be sent at most twice
            // in a row.
            std::vector<INPUT>& input = batches[batch++];
            EXPECT_EQ(SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)), input.size());
        };
        int told = 0;
        RunAnswering(
            [&] {
                SendMessageW(target.Get(), TInputTarget::RunInput, 0, 0);
                if (c.Later) {
                    // Waits out the double-click time with 200 ms to spare: with a time of 500 ms
                    // the second click comes after 700, and the two count as single clicks.
                    Sleep(GetDoubleClickTime() + 200);
                    SendMessageW(target.Get(), TInputTarget::RunInput, 0, 0);
                }
                // Time for a false alarm to show itself. Nothing sets an event here, so the work
                // runs its full length.
                Sleep(1500);
            },
            [&] { ++told; });
        EXPECT_EQ(told, 0);
        PumpUntilQuiet();
        EXPECT_EQ(target.Closes, 0) << "the platform closes nothing here";
    }
}

// System commands posted while work runs are looked at whatever waits before
// them, and wait themselves, in their order, for the loop.
// The end of the session, sent while work runs, asks for the quit in the
// middle of any look at the queue; the platform hands a waiting quit to a
// look for any kind of message, so each look must count it as the close.
TEST(Application, WorkRunningApartSeesAQuitAskedDuringAnyLookAtTheQueue)
{
    // A fixed seed gives the same delays in each run, so a failing round can be repeated.
    std::mt19937 random(20261214);
    int missed = 0, lost = 0;
    for (int round = 0; round < 200; ++round) {
        const TKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // From 0 to 14 ms, so that over the rounds the quit falls at many different points of the
        // waiting thread's looks.
        const DWORD delay = random() % 15;
        int told = 0;
        RunAnswering(
            [&] {
                Sleep(delay);
                // Sent, not posted: it is handled on the waiting thread while that thread looks at
                // its queue, and the quit is asked for from there.
                SendMessageW(Application->GetHandle(), WM_ENDSESSION, TRUE, 0);
                WaitForSingleObject(release.Get(), 2000);
            },
            [&] {
                ++told;
                SetEvent(release.Get());
            });
        // Adds one for a round that was told too often as well as for one that was not told at
        // all.
        missed += told != 1;
        int quits = 0;
        MSG msg;
        // Takes everything out, so the quit of one round cannot be counted in the next. Exactly
        // one must be there: none means a look swallowed it.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            quits += msg.message == WM_QUIT;
        lost += quits != 1;
    }
    EXPECT_EQ(missed, 0) << "of 200 rounds";
    EXPECT_EQ(lost, 0) << "of 200 rounds, the quit was not left for the loop";
}

TEST(Application, WorkRunningApartSeesACloseCommandBehindOthers)
{
    // Commands are posted in the order given, all with the same message number, so it is the
    // command in wParam that tells a close from the rest.
    const struct {
        const char* Name;
        std::vector<WPARAM> Commands;
        bool Close;
    } cases[] = {
        {"a minimise, then a close", {SC_MINIMIZE, SC_CLOSE}, true},
        {"a restore, a maximise, then a close", {SC_RESTORE, SC_MAXIMIZE, SC_CLOSE}, true},
        {"a minimise, then a restore", {SC_MINIMIZE, SC_RESTORE}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTargetWindow target;
        const TKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        int told = 0;
        RunAnswering(
            [&] {
                for (WPARAM command : c.Commands)
                    PostMessageW(target.Get(), WM_SYSCOMMAND, command, 0);
                // A close sets the event long before the 20 seconds are over. The row without one
                // waits its full second to show that nothing is told.
                WaitForSingleObject(release.Get(), c.Close ? 20000 : 1000);
            },
            [&] {
                ++told;
                SetEvent(release.Get());
            });
        EXPECT_EQ(told, c.Close ? 1 : 0);
        std::vector<WPARAM> left;
        MSG msg;
        // Taken by window and message, in the order of the queue. Comparing the whole list shows
        // that no command was removed, doubled or moved while the work ran.
        while (PeekMessageW(&msg, target.Get(), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
            left.push_back(msg.wParam);
        EXPECT_EQ(left, c.Commands);
    }
}

// More presses than are kept between two looks of the watched thread: the
// oldest go, and a letting go on the close box whose own press went with
// them is not taken for one that began on the box at an earlier look (here
// it began on the caption, which closes nothing).
TEST(Application, WorkRunningApartIsNotToldOfACloseWhosePressWasDropped)
{
    const testing_support::TPointerKept pointer;
    using testing_support::MouseInput;
    TInputTarget target;
    ASSERT_EQ(GetForegroundWindow(), target.Get());
    // Leaves the button down on the close box, so the first look finds a press there that has not
    // ended.
    std::vector<INPUT> first{MouseInput(MOUSEEVENTF_MOVE, target.PointOn(HTCLOSE)), MouseInput(MOUSEEVENTF_LEFTDOWN)};
    // The button comes up on the caption, goes down there, and comes up on the close box. The
    // release on the box thus belongs to a press on the caption.
    std::vector<INPUT> second{MouseInput(MOUSEEVENTF_MOVE, target.PointOn(HTCAPTION)), MouseInput(MOUSEEVENTF_LEFTUP),
                              MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_MOVE, target.PointOn(HTCLOSE)),
                              MouseInput(MOUSEEVENTF_LEFTUP),
                              MouseInput(MOUSEEVENTF_MOVE, POINT{300, 250})};
    // With the press on the caption and the one after this loop, the second batch holds 1 + 31 + 1
    // = 33 presses. The later ones are in the middle of the window and push the caption's press
    // out of what is kept.
    for (int i = 0; i < 31; ++i) {
        second.push_back(MouseInput(MOUSEEVENTF_LEFTDOWN));
        second.push_back(MouseInput(MOUSEEVENTF_LEFTUP));
    }
    second.push_back(MouseInput(MOUSEEVENTF_LEFTDOWN));
    int batch = 0;
    target.Input = [&] {
        auto& in = batch++ == 0 ? first : second;
        EXPECT_EQ(SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)), in.size());
    };
    int told = 0;
    RunAnswering(
        [&] {
            SendMessageW(target.Get(), TInputTarget::RunInput, 0, 0);
            // Long enough for the waiting thread to look at the first batch by itself. Sent
            // together, the two would not leave a press on the box remembered from an earlier
            // look.
            Sleep(700);
            SendMessageW(target.Get(), TInputTarget::RunInput, 0, 0);
            Sleep(1000);
        },
        [&] { ++told; });
    const std::vector<INPUT> up{MouseInput(MOUSEEVENTF_LEFTUP)};
    // The second batch ends with the button down, so it is let go here, before the check and
    // before any later test uses the mouse.
    SendInput(1, const_cast<INPUT*>(up.data()), sizeof(INPUT));
    EXPECT_EQ(told, 0) << "a letting go on the box was paired with a press that did not begin it";
    PumpUntilQuiet();
}
