// The tree-view handler on a real "SysTreeView32" with the "Edits" test
// skin: the tree's own colours follow the skin and come back on removal;
// the background is erased from the skin only while updating, and not at
// all by the skin when the program draws the tree itself.
#include "SkinnedControls.h"
#include "TacTreeViewWnd.h"
#include <commctrl.h>

using namespace skinned_controls;

namespace {

COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

struct TSkinnedTree {
    TTreeView* Tree = nullptr;
    TacMainWnd* Handler = nullptr;
    explicit TSkinnedTree(TControlsScene& Scene)
    {
        Tree = New<TTreeView>(Scene.form.get());
        Tree->SetParent(Scene.form.get());
        Tree->SetBounds(10, 10, 150, 120);
        Tree->SetColor(0x00C0FFFF);
        Tree->GetFont()->SetColor(0x00000080);
        Tree->AddItem(L"one");
        Tree->AddItem(L"two");
        TacSkinParams params;
        params.Control = Tree;
        Handler = CreateThirdPartyHandler(9, Tree->GetHandle(), true, params, Scene.manager.get(), nullptr);
        SendMessageW(Tree->GetHandle(), WM_PAINT, 0, 0);
        testing_support::PumpMessages();
    }
    ~TSkinnedTree()
    {
        if (Handler)
            UnhookScrollWndHandler(Tree->GetHandle(), true, false, Handler);
        Tree->Free();
    }
    COLORREF BkColor() const { return static_cast<COLORREF>(SendMessageW(Tree->GetHandle(), TVM_GETBKCOLOR, 0, 0)); }
    COLORREF TextColor() const
    {
        return static_cast<COLORREF>(SendMessageW(Tree->GetHandle(), TVM_GETTEXTCOLOR, 0, 0));
    }
};

// The erase answer and the colour left at a client pixel of a bitmap.
std::pair<LRESULT, COLORREF> Erase(HWND Wnd)
{
    TOwned<TBitmap> bmp(MakeBitmap32(200, 200));
    RECT all{0, 0, 200, 200};
    TBrushHandle black(CreateSolidBrush(RGB(1, 2, 3)));
    FillRect(bmp->GetCanvas()->GetHandle(), &all, black.Get());
    const LRESULT answer = SendMessageW(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
    return {answer, PixelAt(bmp.get(), 20, 20)};
}

} // namespace

TEST(TreeViewHandler, ColoursFollowTheSkinAndComeBack)
{
    TControlsScene scene("Edits");
    SetCursorPos(0, 0);
    TSkinnedTree t(scene);
    ASSERT_NE(t.Handler, nullptr);
    EXPECT_EQ(t.Handler->ClassName(), L"TacTreeViewWnd");
    EXPECT_EQ(t.BkColor(), Rgb(0xF0E0D0));
    EXPECT_EQ(t.TextColor(), Rgb(0x102030));
    UnhookScrollWndHandler(t.Tree->GetHandle(), true, false, t.Handler);
    EXPECT_EQ(t.BkColor(), ColorToRGB(0x00C0FFFF));
    EXPECT_EQ(t.TextColor(), ColorToRGB(0x00000080));
    EXPECT_EQ(t.Tree->GetColor(), 0x00C0FFFF);
}

TEST(TreeViewHandler, TheSkinErasesOnlyWhileUpdatingAndNeverUnderTheProgramsDrawing)
{
    TControlsScene scene("Edits");
    SetCursorPos(0, 0);
    TSkinnedTree t(scene);
    const HWND wnd = t.Tree->GetHandle();
    // A spy under the handler: the erases that reach the tree's own handling.
    UnhookScrollWndHandler(wnd, true, false, t.Handler);
    int ownErases = 0;
    TWndMethod own = t.Tree->WindowProc;
    t.Tree->WindowProc = [&ownErases, own](TMessage& Message) {
        if (Message.Msg == WM_ERASEBKGND)
            ++ownErases;
        own(Message);
    };
    TacSkinParams params;
    params.Control = t.Tree;
    t.Handler = CreateThirdPartyHandler(9, wnd, true, params, scene.manager.get(), nullptr);
    // Not updating: the erase is dropped, nothing painted.
    ownErases = 0;
    auto [answer, colour] = Erase(wnd);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(colour, RGB(1, 2, 3));
    EXPECT_EQ(ownErases, 0);
    // Updating: the section's colour, from the skin.
    t.Handler->SkinData->FUpdating = true;
    std::tie(answer, colour) = Erase(wnd);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(colour, Rgb(0xF0E0D0));
    EXPECT_EQ(ownErases, 0);
    // The program draws the tree: its own erase runs, not the skin's.
    t.Tree->OnCustomDraw = [](TTreeView*, const TRect&, bool&) {};
    std::tie(answer, colour) = Erase(wnd);
    EXPECT_EQ(ownErases, 1);
    t.Handler->SkinData->FUpdating = false;
    std::tie(answer, colour) = Erase(wnd);
    EXPECT_EQ(ownErases, 2);
    UnhookScrollWndHandler(wnd, true, false, t.Handler);
    t.Tree->WindowProc = own;
}
