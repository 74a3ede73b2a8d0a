// The skinned-form list: registration order, broadcasts whose handlers make
// and free forms, the provider walk that leaves minimized forms out, and
// the shell icons taken at start-up.
#include <gtest/gtest.h>
#include "Forms.h"
#include "MDIForms.h"
#include "TestSupport.h"
#include "sFormRegistry.h"
#include "sMessages.h"

namespace {

// Drives the global SkinnedForms list and the two broadcasts with real windows and counts what
// arrives. A TRegisteredForm enters the list once it is constructed and leaves it before it is
// destroyed, so a test that frees such forms also empties the list. The list outlives each test,
// and the first test asserts that it starts empty. The broadcast tests send this one number from
// the application range, which the system's own window procedures give no meaning.
constexpr UINT TestMessage = WM_APP + 47;

// A provider that only says which form it belongs to.
class TTestProvider : public TsSkinProvider {
public:
    explicit TTestProvider(TComponent* AOwner) : TsSkinProvider(Bare, AOwner) {}
    // Stores the value and nothing more; the remaining overrides paint nothing and answer zero or
    // null, so no skin is needed.
    void SetFormState(Cardinal Value) override { FFormState = Value; }
    void PaintAll() override {}
    TBitmap* CreateFormBitmap(bool) override { return nullptr; }
    void FindTransparentCorners() override {}
    void ApplyFormRegion(bool, bool) override {}
    HRGN BuildFormRegion(int, int) override { return nullptr; }
    int SkinTitleHeight(bool) override { return 0; }
    int CaptionHeight(bool) override { return 0; }
    int OffsetX() override { return 0; }
    int OffsetY() override { return 0; }
    TRect ShadowSize() override { return TRect(); }
};

// Keeps itself in SkinnedForms for its whole life, counts the test message and answers the
// provider query with whatever the test put in Provider.
class TRegisteredForm : public TForm {
public:
    using TForm::TForm;
    void AfterConstruction() override
    {
        TForm::AfterConstruction();
        RegisterSkinnedForm(this);
    }
    void BeforeDestruction() override
    {
        // Leaves the list before the base class starts to tear the form down, so a broadcast
        // cannot reach a half-destroyed form.
        UnregisterSkinnedForm(this);
        TForm::BeforeDestruction();
    }
    // Runs inside the window procedure, in the middle of a broadcast; it may free other forms or
    // make new ones.
    std::function<void()> OnTest;
    TsSkinProvider* Provider = nullptr;
    int Received = 0;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == TestMessage) {
            ++Received;
            if (OnTest)
                OnTest();
            Message.Result = 1;
            return;
        }
        // The command sits in the high word of WParam, and the answer travels back as a pointer in
        // Result. A form whose Provider is still null answers 0.
        if (Message.Msg == SkinCommandMessage && HIWORD(Message.WParam) == SKC_QUERY_PROVIDER) {
            Message.Result = reinterpret_cast<LRESULT>(Provider);
            return;
        }
        TForm::WndProc(Message);
    }
};

TEST(FormRegistry, UnregisteringMovesTheLastEntryIntoTheGap)
{
    ASSERT_TRUE(SkinnedForms.empty());
    TOwned<TComponent> a(New<TComponent>(nullptr)), b(New<TComponent>(nullptr)), c(New<TComponent>(nullptr)),
        never(New<TComponent>(nullptr));
    for (TComponent* x : {a.get(), b.get(), c.get()})
        RegisterSkinnedForm(x);
    // Taking out a component that was never registered must leave the list as it is.
    UnregisterSkinnedForm(never.get());
    EXPECT_EQ(SkinnedForms, (std::vector<TComponent*>{a.get(), b.get(), c.get()}));
    // With {a, b, c} the last entry, c, moves to index 0, which gives {c, b}: order is not kept.
    // Next b is itself the last entry, so it goes without a move.
    UnregisterSkinnedForm(a.get());
    EXPECT_EQ(SkinnedForms, (std::vector<TComponent*>{c.get(), b.get()}));
    UnregisterSkinnedForm(b.get());
    EXPECT_EQ(SkinnedForms, (std::vector<TComponent*>{c.get()}));
    UnregisterSkinnedForm(c.get());
    EXPECT_TRUE(SkinnedForms.empty());
}

// A form registered more than once (two providers on one form) leaves no
// slot behind: a slot left would point at a freed form.
TEST(FormRegistry, UnregisteringEmptiesEverySlotOfTheForm)
{
    TOwned<TComponent> a(New<TComponent>(nullptr)), b(New<TComponent>(nullptr));
    TComponent* const A = a.get();
    TComponent* const B = b.get();
    struct Case {
        std::vector<TComponent*> before, after;
    };
    // Filling a gap from the end can bring in another A. In {A, B, A} the last A lands in slot 0,
    // so that slot has to be looked at again before the search moves on; {A, B, A, A} needs this
    // twice.
    const Case cases[] = {
        {{A, B, A}, {B}},
        {{A, A}, {}},
        {{B, A, A}, {B}},
        {{A, B, A, A}, {B}},
        {{A, A, B}, {B}},
    };
    for (const Case& c : cases) {
        // Set directly, so the repeated entries need no real providers.
        SkinnedForms = c.before;
        UnregisterSkinnedForm(A);
        EXPECT_EQ(SkinnedForms, c.after) << "rows of " << c.before.size();
    }
    // The list still holds B, which is freed when the test returns.
    SkinnedForms.clear();
}

TEST(FormRegistry, BroadcastsSurviveHandlersThatMakeAndFreeForms)
{
    // Plain pointers, because the handler below frees one of the forms during the broadcast.
    TRegisteredForm* first = New<TRegisteredForm>(nullptr);
    TRegisteredForm* second = New<TRegisteredForm>(nullptr);
    TRegisteredForm* third = New<TRegisteredForm>(nullptr);
    TRegisteredForm* made = nullptr;
    for (TRegisteredForm* f : {first, second, third})
        f->GetHandle();
    // The first frees the second (whose slot the third takes) and makes a new one.
    first->OnTest = [&] {
        // Freeing the second turns {first, second, third} into {first, third}, and the new form is
        // appended: {first, third, made}. The third now stands at index 1, where the second was,
        // so a walk must neither skip it nor use the freed pointer.
        if (second) {
            second->Free();
            second = nullptr;
            made = New<TRegisteredForm>(nullptr);
            made->GetHandle();
        }
    };
    TMessage message{TestMessage, 0, 0, 0};
    BroadcastToSkinnedForms(message);
    EXPECT_EQ(first->Received, 1);
    EXPECT_EQ(third->Received, 1);
    ASSERT_NE(made, nullptr);
    // A form made during the broadcast is expected to hear that same broadcast.
    EXPECT_EQ(made->Received, 1);
    EXPECT_EQ(SkinnedForms.size(), 3u);
    for (TRegisteredForm* f : {first, third, made})
        f->Free();
    EXPECT_TRUE(SkinnedForms.empty());
}

TEST(FormRegistry, ProviderWalkLeavesMinimizedAndForeignFormsOut)
{
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr)), other(New<TsSkinManager>(nullptr));
    TOwned<TRegisteredForm> normal(New<TRegisteredForm>(nullptr)), minimized(New<TRegisteredForm>(nullptr)),
        foreign(New<TRegisteredForm>(nullptr)), hidden(New<TRegisteredForm>(nullptr));
    std::vector<TOwned<TTestProvider>> providers;
    std::vector<TOwned<TsCommonData>> data;
    for (TRegisteredForm* f : {normal.get(), minimized.get(), foreign.get(), hidden.get()}) {
        providers.emplace_back(New<TTestProvider>(nullptr));
        data.emplace_back(new TsCommonData(providers.back().get()));
        // Only the foreign form belongs to the other manager, so the walk for the first manager
        // must pass it by.
        data.back()->FSkinManager = f == foreign.get() ? other.get() : manager.get();
        providers.back()->FCommonData = data.back().get();
        providers.back()->Form = f;
        f->Provider = providers.back().get();
        f->SetBounds(10, 10, 120, 80);
        // The hidden form gets a window without being shown, so it can receive messages though it
        // is not visible.
        if (f != hidden.get())
            f->Show();
        else
            f->GetHandle();
    }
    minimized->SetWindowState(wsMinimized);
    testing_support::PumpMessages();

    std::vector<TCustomForm*> seen;
    // Only the normal form may be seen: one is minimized, one has another manager, and the hidden
    // one is left out as well.
    ForEachSkinProvider(manager.get(), [&](TsSkinProvider* p, void*) { seen.push_back(p->Form); }, nullptr);
    EXPECT_EQ(seen, (std::vector<TCustomForm*>{normal.get()}));

    // The minimized form still hears the broadcasts.
    TMessage message{TestMessage, 0, 0, 0};
    BroadcastToSkinnedForms(message);
    EXPECT_EQ(minimized->Received, 1);
    EXPECT_EQ(hidden->Received, 1);
}

TEST(FormRegistry, ApplicationFormsWithoutSkinHandlingHearFirst)
{
    // Owned by Application, while the skinned form below has no owner and is known through
    // SkinnedForms.
    TForm* plain = New<TForm>(Application);
    plain->GetHandle();
    std::vector<UINT> order;
    TOwned<TRegisteredForm> skinned(New<TRegisteredForm>(nullptr));
    skinned->GetHandle();
    skinned->OnTest = [&] { order.push_back(2); };
    // The plain form answers through its window procedure chain.
    const TWndMethod previous = plain->WindowProc;
    // Notes the message and then hands everything on, so the form keeps working as usual.
    plain->WindowProc = [&](TMessage& m) {
        if (m.Msg == TestMessage)
            order.push_back(1);
        previous(m);
    };
    TMessage message{TestMessage, 0, 0, 0};
    BroadcastToApplicationForms(message);
    EXPECT_EQ(order, (std::vector<UINT>{1, 2}));
    // The lambda refers to locals of this test, so the old procedure goes back before the form is
    // freed.
    plain->WindowProc = previous;
    plain->Free();
}

namespace {

// Counts the test message at an MDI client, a window of the system's.
int clientHeard = 0;
WNDPROC clientProc = nullptr;
LRESULT CALLBACK CountingClientProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == TestMessage)
        ++clientHeard;
    // A procedure taken from a window may be a handle rather than a plain address, so it has to be
    // called through CallWindowProcW.
    return CallWindowProcW(clientProc, Wnd, Msg, WParam, LParam);
}

} // namespace

// An MDI main form's client is no control of the form: both broadcasts send
// to it as well, once.
TEST(FormRegistry, BroadcastsReachTheMDIMainFormsClient)
{
    for (const bool skinned : {true, false}) {
        SCOPED_TRACE(skinned ? "skinned forms" : "application forms");
        TMDIParentForm* parent = New<TMDIParentForm>(Application);
        parent->GetHandle();
        const HWND client = parent->ClientHandle();
        ASSERT_NE(client, nullptr);
        // Cleared in each pass, so the 1 expected below means once per broadcast.
        clientHeard = 0;
        clientProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingClientProc)));
        TMessage message{TestMessage, 0, 0, 0};
        if (skinned) {
            RegisterSkinnedForm(parent);
            BroadcastToSkinnedForms(message);
            // Taken out by hand, as it was put in, or the list would keep a pointer to the freed
            // form.
            UnregisterSkinnedForm(parent);
        } else {
            BroadcastToApplicationForms(message);
        }
        EXPECT_EQ(clientHeard, 1);
        SetWindowLongPtrW(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(clientProc));
        parent->Free();
    }
}

TEST(FormRegistry, SectionIndexTest)
{
    // The value 15 stands at index 2: inside 0..5, outside 3..5. The range 1..0 is empty, and 0..9
    // reaches past the six entries, yet a value that is absent must still give false.
    const int sections[] = {4, 8, 15, 16, 23, 42};
    EXPECT_TRUE(IndexInSections(sections, 6, 15, 0, 5));
    EXPECT_FALSE(IndexInSections(sections, 6, 15, 3, 5));
    EXPECT_FALSE(IndexInSections(sections, 6, 4, 1, 0));
    EXPECT_FALSE(IndexInSections(sections, 6, 99, 0, 9));
}

TEST(FormRegistry, TheShellGivesTheExecutablesIcons)
{
    ASSERT_NE(AppSmallIcon(), nullptr);
    ASSERT_NE(AppLargeIcon(), nullptr);
    // A second call returns the same object, so the icon is kept between calls.
    EXPECT_EQ(AppSmallIcon(), AppSmallIcon());
    ICONINFO small{}, large{};
    ASSERT_TRUE(GetIconInfo(AppSmallIcon()->GetHandle(), &small));
    ASSERT_TRUE(GetIconInfo(AppLargeIcon()->GetHandle(), &large));
    BITMAP sb{}, lb{};
    // A monochrome icon has no colour bitmap, so its mask is measured instead. Such a mask is
    // twice as high as the icon but has its true width, and only widths are compared.
    GetObjectW(small.hbmColor ? small.hbmColor : small.hbmMask, sizeof(sb), &sb);
    GetObjectW(large.hbmColor ? large.hbmColor : large.hbmMask, sizeof(lb), &lb);
    EXPECT_LT(sb.bmWidth, lb.bmWidth);
    // GetIconInfo makes new bitmaps for the caller, who has to release them.
    TBitmapHandle(small.hbmColor).Reset();
    TBitmapHandle(small.hbmMask).Reset();
    TBitmapHandle(large.hbmColor).Reset();
    TBitmapHandle(large.hbmMask).Reset();
}

} // namespace
