// Every window property the skin library reads, set by another program to
// the address of a page nobody may touch, on a window that carries the
// library's own value and on one that carries none: the calls that read the
// property leave the page alone, and the library still finds its own
// records for its windows.
#include "ForeignCommands.h"
#include "SkinnedControls.h"
#include "TacListViewWnd.h"
#include "acSBUtils.h"
#include "GdiHandles.h"
#include "ListViews.h"
#include "OwnMessages.h"
#include <commctrl.h>
#include <functional>
#include <memory>

using namespace foreign_commands;

namespace {

LRESULT QueryHandler(HWND Wnd)
{
    return SendOwnMessage(Wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLER), 0);
}

// A scroll-bar handler that counts the messages reaching it.
struct TCountingScrollWnd : TacScrollWnd {
    int Seen = 0;
    void acWndProc(TMessage& Message) override
    {
        ++Seen;
        TacScrollWnd::acWndProc(Message);
    }
};

// A scene with one window to set the property on, the calls that read it,
// and what they must still find afterwards. Release runs first; a bare
// window made for the scene goes after it.
struct TFixture {
    HWND Wnd = nullptr;
    TWindowHandle Bare;
    std::function<void()> Read;
    std::function<void()> Release;
    ~TFixture()
    {
        if (Release)
            Release();
    }
};

using TScene = skinned_controls::TControlsScene;
using TMake = void (*)(TFixture&, TScene&);

TEdit* PlacedEdit(TScene& Scene)
{
    auto* edit = New<TEdit>(Scene.form.get());
    edit->SetParent(Scene.form.get());
    edit->SetBounds(10, 10, 120, 24);
    edit->HandleNeeded();
    return edit;
}

// A bare list box of the scene's form, owned by the fixture.
HWND BareList(TFixture& F, TScene& Scene)
{
    F.Bare.Reset(CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 40, 120, 80,
                                 Scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr));
    F.Wnd = F.Bare.Get();
    return F.Wnd;
}

// The calls that read "ACSDATA" and "ACSBSC" of a control's window.
void ReadControl(TScene& Scene, TEdit* Edit)
{
    RefreshChildControls(Scene.form.get());
    IsControlSkinned(Edit, false);
    IsControlSkinned(Edit, true);
    HasSkinHandler(Edit->GetHandle());
    SendWndMessage(Edit->GetHandle(), WM_NULL, 0, 0);
    GetWndScrollBar(Edit->GetHandle(), SB_VERT);
    SetWndScrollBarFlags(Edit->GetHandle(), 3, 16);
}

// A class-library edit with its handler: both properties are the library's.
void SkinnedEdit(TFixture& F, TScene& Scene)
{
    TEdit* edit = PlacedEdit(Scene);
    TacSkinParams params;
    params.Control = edit;
    TacMainWnd* handler = CreateThirdPartyHandler(0, edit->GetHandle(), true, params, Scene.manager.get(), nullptr);
    F.Wnd = edit->GetHandle();
    F.Read = [&Scene, edit, handler] {
        ReadControl(Scene, edit);
        EXPECT_EQ(GetWndSkinData(edit->GetHandle()), handler->SkinData);
        EXPECT_EQ(GetWndScrollHandler(edit->GetHandle()), handler);
        EXPECT_EQ(GetWndScrollBar(edit->GetHandle(), SB_VERT), static_cast<TacScrollWnd*>(handler)->sBarVert);
        EXPECT_TRUE(IsControlSkinned(edit, true));
    };
    F.Release = [edit, handler]() mutable {
        UnhookScrollWndHandler(edit->GetHandle(), true, false, handler);
        edit->Free();
    };
}

// A plain edit the library has not touched.
void PlainEdit(TFixture& F, TScene& Scene)
{
    TEdit* edit = PlacedEdit(Scene);
    F.Wnd = edit->GetHandle();
    F.Read = [&Scene, edit] {
        ReadControl(Scene, edit);
        EXPECT_EQ(GetWndSkinData(edit->GetHandle()), nullptr);
        EXPECT_EQ(GetWndScrollHandler(edit->GetHandle()), nullptr);
        EXPECT_FALSE(IsControlSkinned(edit, false));
        EXPECT_FALSE(HasSkinHandler(edit->GetHandle()));
    };
    F.Release = [edit] { edit->Free(); };
}

// A bare window with a scroll-bar handler: its chain and its handler.
void HookedBareWindow(TFixture& F, TScene& Scene)
{
    HWND wnd = BareList(F, Scene);
    auto* counting = new TCountingScrollWnd();
    TacMainWnd* handler = counting;
    handler->Create(wnd, true, TacSkinParams(), Scene.manager.get(), nullptr);
    F.Read = [wnd, handler, counting] {
        const int seenBefore = counting->Seen;
        SendMessageW(wnd, WM_NULL, 0, 0);
        SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"row"));
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        EXPECT_GE(counting->Seen, seenBefore + 2) << "the handler still gets the window's messages";
        EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(GetWndScrollHandler(wnd), handler);
        EXPECT_EQ(GetWndSkinData(wnd), handler->SkinData);
    };
    F.Release = [wnd, handler]() mutable { UnhookScrollWndHandler(wnd, true, false, handler); };
}

// A bare window hooked only after the property was set: the handler joins
// no chain the property names.
void BareWindowHookedLater(TFixture& F, TScene& Scene)
{
    HWND wnd = BareList(F, Scene);
    auto handler = std::make_shared<TacMainWnd*>(nullptr);
    F.Read = [wnd, handler, &Scene] {
        *handler = new TacMainWnd();
        TacSkinParams params;
        params.SkinSection = L"PANEL";
        (*handler)->Create(wnd, true, params, Scene.manager.get(), nullptr);
        SendMessageW(wnd, WM_NULL, 0, 0);
        EXPECT_EQ(QueryHandler(wnd), reinterpret_cast<LRESULT>(*handler));
    };
    F.Release = [wnd, handler] {
        if (*handler)
            UnhookWndHandler(wnd, true, false, *handler);
    };
}

// The header of a skinned list view in report view, hooked by its handler.
void ListViewHeader(TFixture& F, TScene& Scene)
{
    auto* list = New<TListView>(Scene.form.get());
    list->SetParent(Scene.form.get());
    list->SetBounds(10, 10, 280, 180);
    list->SetViewStyle(vsReport);
    list->AddColumn(L"Name", 80);
    list->UpdateColumns();
    TacSkinParams params;
    params.Control = list;
    TacMainWnd* handler = CreateThirdPartyHandler(7, list->GetHandle(), true, params, Scene.manager.get(), nullptr);
    auto* lv = dynamic_cast<TacListViewWnd*>(handler);
    ASSERT_NE(lv, nullptr);
    ASSERT_NE(lv->FhWndHeader, nullptr);
    F.Wnd = lv->FhWndHeader;
    F.Read = [lv] {
        HWND header = lv->FhWndHeader;
        RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // A point off every column: the handler sees the hit test and notes
        // that no column is under the pointer.
        lv->HoverColIndex = -1;
        SendMessageW(header, WM_NCHITTEST, 0, MAKELPARAM(-1000, -1000));
        EXPECT_EQ(lv->HoverColIndex, -2);
    };
    F.Release = [list, handler]() mutable {
        UnhookScrollWndHandler(list->GetHandle(), true, false, handler);
        list->Free();
    };
}

struct TRow {
    const wchar_t* Property;
    const char* Window;
    TMake Make;
};

const TRow Rows[] = {
    {L"ACSDATA", "skinned edit", SkinnedEdit},
    {L"ACSDATA", "plain edit", PlainEdit},
    {L"ACSDATA", "hooked bare window", HookedBareWindow},
    {L"ACSBSC", "skinned edit", SkinnedEdit},
    {L"ACSBSC", "plain edit", PlainEdit},
    {L"ACSBSC", "hooked bare window", HookedBareWindow},
    {L"ACWPI", "hooked bare window", HookedBareWindow},
    {L"ACWPI", "bare window hooked afterwards", BareWindowHookedLater},
    {L"ACLVHDR", "list view's header", ListViewHeader},
};

} // namespace

TEST(ForeignProperties, AnotherProgramsValueIsNeverFollowed)
{
    TGuardPage page;
    TScene scene("Controls");
    for (const TRow& row : Rows) {
        SCOPED_TRACE(testing::Message() << "\"" << String(row.Property) << "\" on a " << row.Window);
        TFixture fixture;
        row.Make(fixture, scene);
        ASSERT_TRUE(IsWindow(fixture.Wnd));
        testing_support::PumpMessages();
        page.Close(L"");
        ASSERT_TRUE(SetPropFromAnotherProcess(fixture.Wnd, row.Property, page.Pointer()));
        ASSERT_EQ(GetPropW(fixture.Wnd, row.Property), page.Pointer());
        fixture.Read();
        testing_support::PumpMessages();
        EXPECT_FALSE(page.Touched());
    }
}
