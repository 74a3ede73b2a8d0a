// The skinned system menu of a form with the "Caption" test skin, built
// from the window's real system menu: which standard items show and are
// enabled for every border style and icon set, extra commands of the
// application, the user submenu at its three places, the skin selection in
// columns and its captions, the close button that a disabled close command
// turns into caption, and the drop of the menu (skinned or the window's own)
// read while it tracks.
#include "SkinnedControls.h"
#include "acSkinList.h"
#include "acSkinPack.h"
#include "sBorderWindow.h"
#include "sGraphUtilsRows.h"
#include "sSkinProvider.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"

using namespace skinned_controls;

namespace {

const TBorderIcons AllIcons{biSystemMenu, biMinimize, biMaximize};

// A form of the test's own that records the system commands it receives.
class TCommandForm : public TForm {
public:
    using TForm::TForm;
    // The low word of each WM_SYSCOMMAND in order of arrival; a test clears it before the click it
    // wants to observe.
    std::vector<WPARAM> Commands;

protected:
    void WndProc(TMessage& Message) override
    {
        // Recorded before the base class runs, so a command counts even when the form's own
        // handling swallows or changes it.
        if (Message.Msg == WM_SYSCOMMAND)
            Commands.push_back(Message.WParam & 0xFFFF);
        TForm::WndProc(Message);
    }
};

// The form owns the provider, so the raw pointer is valid as long as the form lives. The manager
// is not owned: the tests declare their scene first, so it outlives this object.
struct TSysMenuForm {
    TOwned<TCommandForm> form;
    TsSkinProvider* provider = nullptr;   // owned by the form

    // The order matters: the window exists and its messages are handled before the provider is
    // created on it, and the manager is set before the indexes are updated and the form prepared,
    // as both steps come after the choice of skin. With Show false the window is created but stays
    // hidden.
    TSysMenuForm(TsSkinManager* Manager, TBorderStyle Style = bsSizeable, TBorderIcons Icons = AllIcons,
                 bool Show = true)
    {
        form.reset(New<TCommandForm>(nullptr));
        form->SetBorderStyle(Style);
        form->SetBorderIcons(Icons);
        form->SetBounds(140, 140, 320, 200);
        form->SetCaption(L"");
        if (Show)
            form->Show();
        else
            form->HandleNeeded();
        testing_support::PumpMessages();
        provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(Manager);
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
        testing_support::PumpMessages();
    }
    // Null when the provider holds no menu or one of another class, which is why the first tests
    // assert it before use.
    TsSystemMenu* Menu() const { return dynamic_cast<TsSystemMenu*>(provider->SystemMenu); }
    HWND Wnd() const { return form->GetHandle(); }
};

// The names of the menu's items in order ("-" for an unnamed separator).
std::vector<std::wstring> ItemNames(TMenu* Menu)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < Menu->GetItems()->Count(); ++i) {
        TMenuItem* item = Menu->GetItems()->Items(i);
        // A name wins over everything else, so a named separator is listed by its name; an unnamed
        // item that is no line appears by its caption.
        names.push_back(item->GetName().empty() ? (item->IsLine() ? L"-" : item->GetCaption()) : item->GetName());
    }
    return names;
}

// Runs Action (which opens a menu) while a thread timer reads the open
// menu; Read answers true when done, and the menu is ended then. Answers
// whether a menu was seen.
struct TMenuRead {
    // May be empty; then the menu is ended on the first tick that sees it. Otherwise it is called
    // again on later ticks until it answers true.
    std::function<bool()> Read;
    bool Seen = false;
    bool Done = false;
    // Counts timer ticks up to a fixed limit of 200; a shorter wait is made by starting above
    // zero.
    int Ticks = 0;
};
// A timer without a window has no room for a user pointer, so the callback finds its state here.
// It is null outside WhileMenuOpen, and there is one slot, so calls of WhileMenuOpen must not be
// nested.
TMenuRead* currentRead = nullptr;

BOOL CALLBACK FindMenuWindow(HWND Wnd, LPARAM Param)
{
    wchar_t cls[16] = {};
    // "#32768" is the window class Windows uses for menus. Hidden windows are passed over, and
    // FALSE ends the enumeration at the first match.
    if (IsWindowVisible(Wnd) && GetClassNameW(Wnd, cls, 16) && std::wstring(cls) == L"#32768") {
        *reinterpret_cast<HWND*>(Param) = Wnd;
        return FALSE;
    }
    return TRUE;
}

HWND OpenMenuWindow()
{
    HWND found = nullptr;
    // Looking through this thread's windows keeps menus of other programs out. The result stays
    // null when no menu is open.
    EnumThreadWindows(GetCurrentThreadId(), FindMenuWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Runs inside the modal loop of the open menu, which dispatches timer messages while the code that
// opened the menu is still waiting for it to close.
void CALLBACK MenuReadTick(HWND, UINT, UINT_PTR, DWORD)
{
    TMenuRead* read = currentRead;
    // A tick can still be delivered after the timer is killed, or after the reading is finished;
    // both end here without touching the state.
    if (!read || read->Done)
        return;
    ++read->Ticks;
    // A tick without a visible menu merely counts, since the menu may take a moment to appear.
    if (OpenMenuWindow()) {
        read->Seen = true;
        read->Done = !read->Read || read->Read();
    }
    // The limit keeps a reader that never answers true from hanging the test: from zero, the 201st
    // tick gives up, after about four seconds at 20 ms a tick. Seen keeps its value, so a timeout
    // with an open menu still reports one.
    if (read->Done || read->Ticks > 200) {
        read->Done = true;
        EndMenu();
    }
}

// Action is expected to block while its menu tracks and to return once MenuReadTick has ended it.
// If it opens nothing it returns at once, and the answer is false.
bool WhileMenuOpen(const std::function<void()>& Action, std::function<bool()> Read, int MaxTicks = 200)
{
    TMenuRead read{std::move(Read)};
    // With MaxTicks 10 the count starts at 190, so the eleventh tick reaches 201 and gives up.
    read.Ticks = 200 - MaxTicks;
    currentRead = &read;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, MenuReadTick);
    Action();
    KillTimer(nullptr, timer);
    // The state lives on this stack frame, so the pointer is cleared before the queue is pumped; a
    // timer message still waiting there then finds null.
    currentRead = nullptr;
    testing_support::PumpMessages();
    return read.Seen;
}

} // namespace

// Visibility and enabling are compared separately because they differ: for bsDialog just Close is
// visible ("00001"), while move, size, minimise and close are all enabled ("011101").
TEST(SystemMenu, VisibleAndEnabledItemsByStyleAndIcons)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    // Visible: restore, size, minimise, maximise, close; enabled: restore,
    // move, size, minimise, maximise, close.
    const struct {
        TBorderStyle Style;
        TBorderIcons Icons;
        // Five digits, in the order of the array `shown` below; Move has no digit here.
        const char* Visible;
        // Six digits, in the order of the array `enabled` below, with Move in second place. For
        // bsSingle "010111" means that restore and size are off and the other four on.
        const char* Enabled;
    } rows[] = {
        {bsSizeable, AllIcons, "11111", "011111"},
        {bsSizeable, TBorderIcons{biSystemMenu}, "11001", "011001"},
        {bsSizeable, TBorderIcons{biSystemMenu, biMinimize}, "11101", "011101"},
        {bsSingle, AllIcons, "11111", "010111"},
        {bsDialog, AllIcons, "00001", "011101"},
        {bsToolWindow, AllIcons, "00001", "011101"},
        {bsSizeToolWin, AllIcons, "01001", "011101"},
    };
    // A new form is built for each row, so no state of the menu carries over from one style to the
    // next.
    for (const auto& row : rows) {
        TSysMenuForm f(scene.manager.get(), row.Style, row.Icons);
        TsSystemMenu* menu = f.Menu();
        ASSERT_NE(menu, nullptr);
        menu->UpdateItems(true);
        TMenuItem* shown[] = {menu->ItemRestore, menu->ItemSize, menu->ItemMinimize, menu->ItemMaximize,
                              menu->ItemClose};
        TMenuItem* enabled[] = {menu->ItemRestore, menu->ItemMove,     menu->ItemSize,
                                menu->ItemMinimize, menu->ItemMaximize, menu->ItemClose};
        std::string visible, on;
        // An item that was not created counts as '0', the same as a hidden one.
        for (TMenuItem* item : shown)
            visible += item && item->GetVisible() ? '1' : '0';
        for (TMenuItem* item : enabled)
            on += item && item->GetEnabled() ? '1' : '0';
        EXPECT_EQ(visible, row.Visible) << "style " << row.Style;
        EXPECT_EQ(on, row.Enabled) << "style " << row.Style;
        // Captions come from the window's own menu, up to the tab.
        EXPECT_EQ(menu->ItemClose->GetTag(), SC_CLOSE);
        // In the window's menu a tab parts the text from its shortcut, so a tab left in the
        // caption would mean the shortcut was taken along.
        EXPECT_EQ(menu->ItemClose->GetCaption().find(L'\t'), String::npos);
        EXPECT_FALSE(menu->ItemClose->GetCaption().empty());
    }
    // Without a system menu the skinned one stays empty.
    TSysMenuForm none(scene.manager.get(), bsSizeable, TBorderIcons{});
    ASSERT_NE(none.Menu(), nullptr);
    none.Menu()->UpdateItems(true);
    EXPECT_EQ(none.Menu()->GetItems()->Count(), 0);
    // Code that uses the standard items must allow for null, as they do not exist in the empty
    // menu.
    EXPECT_EQ(none.Menu()->ItemClose, nullptr);
}

// A minimised main form that has its own task bar button is restored from
// there; one shown on the task bar by the application's window keeps its
// maximise item like any other minimised form.
TEST(SystemMenu, TheMinimisedMainFormHasMaximiseUnlessItIsOnTheTaskBar)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TSysMenuForm f(scene.manager.get());
    HWND wnd = f.form->GetHandle();
    // The main form is a setting of the whole application, so it is saved here and put back by
    // TBack below.
    TCustomForm* savedMain = Application->GetMainForm();
    Application->SetMainForm(f.form.get());
    const LONG_PTR savedOwner = GetWindowLongPtrW(wnd, GWLP_HWNDPARENT);
    const LONG savedEx = GetWindowLongW(wnd, GWL_EXSTYLE);
    // Puts everything back in its destructor, so it also works when a failed assertion leaves the
    // test early. It is declared after the form and therefore runs first, while the window still
    // exists and before the main form is freed.
    struct TBack {
        HWND Wnd;
        LONG_PTR Owner;
        LONG Ex;
        TCustomForm* Main;
        ~TBack()
        {
            ShowWindow(Wnd, SW_RESTORE);
            SetWindowLongPtrW(Wnd, GWLP_HWNDPARENT, Owner);
            SetWindowLongW(Wnd, GWL_EXSTYLE, Ex);
            Application->SetMainForm(Main);
        }
    } back{wnd, savedOwner, savedEx, savedMain};
    ShowWindow(wnd, SW_MINIMIZE);
    testing_support::PumpMessages();
    // The rows below are about a minimised form, so they would prove nothing if the window had
    // stayed open.
    ASSERT_TRUE(IsIconic(wnd));
    const struct {
        const char* Case;
        // The owner of the window: an unowned top-level window gets a task bar button, an owned
        // one does not.
        HWND Owner;
        bool Maximise;
    } rows[] = {
        {"its own task bar button", nullptr, false},
        {"shown by the application's window", Application->GetHandle(), true},
    };
    for (const auto& row : rows) {
        SetWindowLongPtrW(wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(row.Owner));
        // WS_EX_APPWINDOW would force a task bar button even on an owned window; without it the
        // owner alone decides. Starting from the saved style gives both rows the same base.
        SetWindowLongW(wnd, GWL_EXSTYLE, savedEx & ~WS_EX_APPWINDOW);
        // The owner and style are changed first, because the visibility is checked as this update
        // leaves it.
        f.Menu()->UpdateItems(true);
        EXPECT_EQ(f.Menu()->ItemMaximize->GetVisible(), row.Maximise) << row.Case;
    }
}

TEST(SystemMenu, ExtraCommandsAndTheUserSubmenu)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TSysMenuForm f(scene.manager.get());
    // FALSE asks for the window's own copy of the menu, which may be changed; TRUE would reset it
    // to the default and lose any addition.
    HMENU own = GetSystemMenu(f.Wnd(), FALSE);
    ASSERT_NE(own, nullptr);
    // The command is added to the real menu before the update, which carries it over. Its number
    // lies below 0xF000, where the system's own commands start, and its low four bits are clear,
    // as Windows uses those itself.
    ASSERT_TRUE(AppendMenuW(own, MF_STRING, 0x120, L"Extra\tCtrl+E"));
    TsSystemMenu* menu = f.Menu();
    menu->UpdateItems(true);
    EXPECT_EQ(menu->ExtItemsCount, 1);
    const int close = menu->GetItems()->IndexOf(menu->ItemClose);
    // Guards the two lookups below: the expected order is the extra command, a separator, then
    // Close.
    ASSERT_GE(close, 2);
    TMenuItem* extra = menu->GetItems()->Items(close - 2);
    EXPECT_EQ(extra->GetCaption(), L"Extra");
    // The part after the tab becomes a real shortcut, while the caption checked above keeps the
    // part before it.
    EXPECT_EQ(extra->GetShortCut(), scCtrl + 'E');
    EXPECT_EQ(ShortCutToText(extra->GetShortCut()), L"Ctrl+E");
    EXPECT_TRUE(menu->GetItems()->Items(close - 1)->IsLine());
    // Commands received while the form was set up must not count in the exact comparison below.
    f.form->Commands.clear();
    extra->Click();
    testing_support::PumpMessages();
    EXPECT_EQ(f.form->Commands, std::vector<WPARAM>{0x120}) << "posted, so it arrives through the queue";

    // The user submenu at its three places; unnamed items copy unnamed.
    TOwned<TPopupMenu> popup(New<TPopupMenu>(nullptr));
    // Name, check mark and help topic are all set, so that each can be looked for in the copy.
    auto* named = New<TMenuItem>(popup.get());
    named->SetName(L"Named");
    named->SetCaption(L"Named");
    named->SetChecked(true);
    named->SetHelpContext(4711);
    popup->GetItems()->Add(named);
    // Two items with the same caption and no name: component names must be unique within an owner
    // unless they are empty, so the copies may not be given the same made-up name.
    for (int i = 0; i < 2; ++i) {
        auto* plain = New<TMenuItem>(popup.get());
        plain->SetCaption(L"Plain");
        popup->GetItems()->Add(plain);
    }
    // A nested item carries its help topic into its copy too.
    auto* nested = New<TMenuItem>(popup.get());
    nested->SetCaption(L"Nested");
    nested->SetHelpContext(815);
    // Placed under the second plain item, so the copy has to go down a level to find it.
    popup->GetItems()->Items(2)->Add(nested);
    TacSysSubMenu* sub = SysSubMenuOf(f.provider);
    sub->Caption = L"Mine";
    sub->PopupMenu = popup.get();
    const struct {
        TacMenuItemPos Position;
        int SubIndexFromClose;   // relative to Close; the separator's name beside it
        const wchar_t* Divider;
        // Where the divider stands relative to the submenu. With Close at n, ipBeforeClose gives
        // submenu n-2 and divider n-1, while ipBottom gives divider n+1 and submenu n+2.
        int DividerOffset;
    } places[] = {{ipTop, 0, L"ac_TopDiv", 1}, {ipBeforeClose, -2, L"ac_TopDiv", 1}, {ipBottom, 2, L"ac_BtmDiv", -1}};
    for (const auto& place : places) {
        sub->Position = place.Position;
        menu->UpdateItems(true);
        // Items and submenu are looked up again after each update, as a rebuild may replace them.
        TMenuItem* items = menu->GetItems();
        ASSERT_NE(menu->SubMenu, nullptr) << place.Position;
        const int at = items->IndexOf(menu->SubMenu);
        // At the top the place is absolute, so the table's offset from Close is not used for that
        // row.
        if (place.Position == ipTop)
            EXPECT_EQ(at, 0);
        else
            EXPECT_EQ(at, items->IndexOf(menu->ItemClose) + place.SubIndexFromClose) << place.Position;
        EXPECT_EQ(items->Items(at + place.DividerOffset)->GetName(), place.Divider) << place.Position;
        ASSERT_EQ(menu->SubMenu->Count(), 3);
        EXPECT_EQ(menu->SubMenu->Items(0)->GetName(), L"NamedCopy");
        EXPECT_TRUE(menu->SubMenu->Items(0)->GetChecked());
        EXPECT_EQ(menu->SubMenu->Items(0)->GetHelpContext(), 4711);
        EXPECT_EQ(menu->SubMenu->Items(1)->GetName(), L"");
        EXPECT_EQ(menu->SubMenu->Items(1)->GetHelpContext(), 0);
        EXPECT_EQ(menu->SubMenu->Items(2)->GetCaption(), L"Plain");
        ASSERT_EQ(menu->SubMenu->Items(2)->Count(), 1);
        EXPECT_EQ(menu->SubMenu->Items(2)->Items(0)->GetHelpContext(), 815);
    }
    // The popup menu is still set here, so it is the empty caption alone that removes the submenu.
    sub->Caption.clear();
    menu->UpdateItems(true);
    EXPECT_EQ(menu->SubMenu, nullptr) << "no caption, no submenu";
    // The popup is declared after the form and is destroyed before it, so the provider must let go
    // of it first.
    sub->PopupMenu = nullptr;
}

TEST(SystemMenu, SkinSelectionInColumnsAndItsNames)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    // 23 packed skins, one with "&" in its name, one internal, and the
    // loaded folder skin: GetSkinNames lists the packed and the internal.
    for (int i = 1; i <= 23; ++i)
        testing_support::WriteBytes(scene.dir.File(L"Skin" + std::wstring(i < 10 ? L"0" : L"") +
                                                   std::to_wstring(i) + L".asz"),
                                    "");
    testing_support::WriteBytes(scene.dir.File(L"Black & White.asz"), "");
    // An internal skin has no file; its name alone is enough to list it.
    auto* stored = static_cast<TsStoredSkin*>(scene.manager->InternalSkins()->Add());
    stored->Name = L"Inner (internal)";
    // Set once the files and the internal skin are in place, and before the menu is built from the
    // list.
    scene.manager->SkinListController()->UpdateNeeded = true;
    TSysMenuForm f(scene.manager.get());
    f.provider->FMakeSkinMenu = true;
    TsSystemMenu* menu = f.Menu();
    menu->MakeSkinItems();
    TMenuItem* skins = menu->GetItems()->Items(0);
    ASSERT_EQ(skins->GetName(), L"SkinSelectItem");
    EXPECT_TRUE(menu->GetItems()->Items(1)->IsLine());
    // 23 numbered skins, "Black & White" and the internal one make 25.
    ASSERT_EQ(skins->Count(), 25);
    // A column holds twenty items: 0 to 19 stand in the first, and the break on item 20 starts the
    // second with the remaining five.
    for (int i = 0; i < skins->Count(); ++i)
        EXPECT_EQ(skins->Items(i)->GetBreak(), i == 20 ? mbBreak : mbNone) << i;
    // The caption doubles the "&" of the file name; the click below has to turn it back into a
    // single one.
    TMenuItem* amp = skins->Find(L"Black && White");
    ASSERT_NE(amp, nullptr) << "the & is shown, not taken as an accelerator";
    TMenuItem* inner = skins->Find(L"Inner (internal)");
    ASSERT_NE(inner, nullptr);

    // Selecting sets the manager's name; inactive, so nothing loads.
    scene.manager->SetActive(false);
    amp->Click();
    EXPECT_EQ(scene.manager->GetSkinName(), L"Black & White");
    // The caption gets a tail after "(internal)", and the click must still set the name without
    // it.
    inner->SetCaption(L"Inner (internal) 2");
    inner->Click();
    EXPECT_EQ(scene.manager->GetSkinName(), L"Inner (internal)");
    // Both a pair and a single "&" must survive the round trip. If the first conversion left the
    // existing pair alone, the way back would shorten it and give "A & B & C".
    EXPECT_EQ(CaptionToSkinName(SkinNameToCaption(L"A && B & C")), L"A && B & C");
}

TEST(SystemMenu, DisabledCloseAndDisabledUserButton)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TSysMenuForm f(scene.manager.get());
    // The button rectangles are computed here; they are read right after.
    f.provider->CalcItems();
    const TRect close = f.provider->ButtonClose.cpRect;
    ASSERT_FALSE(close.IsEmpty());
    const TPoint origin = f.provider->GetFormOrigin();
    // The rectangle is relative to the form, while the hit test takes a screen point, so the
    // origin is added to its centre.
    const TPoint at(origin.x + (close.left + close.right) / 2, origin.y + (close.top + close.bottom) / 2);
    EXPECT_EQ(f.provider->HitTest(at), HTCLOSE);
    // The window's own menu is the source: greying the command there reaches the skinned item
    // through the update that follows.
    EnableMenuItem(GetSystemMenu(f.Wnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    f.Menu()->UpdateItems(false);
    EXPECT_FALSE(f.Menu()->ItemClose->GetEnabled());
    // The same point as before now belongs to the caption, so a click there drags the window
    // instead of closing it.
    EXPECT_EQ(f.provider->HitTest(at), HTCAPTION);

    // A user title button copies all but its visibility.
    TsTitleButtons* buttons = TitleButtonsOf(f.provider);
    TsTitleButton* a = buttons->Add();
    TsTitleButton* b = buttons->Add();
    a->Hint = L"hint";
    a->SetName(L"Named");
    a->Enabled = false;
    // The target is hidden while the source is left visible, so copying the visibility would show
    // up as a change.
    b->SetVisible(false);
    a->AssignTo(b);
    EXPECT_FALSE(b->Visible);
    EXPECT_FALSE(b->Enabled);
    EXPECT_EQ(b->Hint, L"hint");
    EXPECT_EQ(b->GetDisplayName(), L"Named");
    EXPECT_THROW(a->AssignTo(nullptr), Exception);
}

TEST(SystemMenu, DroppedOnlyForTheActiveForm)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TSysMenuForm f(scene.manager.get());
    TSysMenuForm other(scene.manager.get());
    testing_support::PumpMessages();
    // The form shown last is the active one, which leaves the first form inactive for the drop
    // below.
    ASSERT_EQ(Screen->ActiveForm(), other.form.get());
    bool opened = WhileMenuOpen([&] { f.provider->DropSysMenu(200, 200); }, nullptr, 10);
    EXPECT_FALSE(opened);

    // With the skin menu, two drops leave one skin item and one separator.
    other.provider->FMakeSkinMenu = true;
    testing_support::WriteBytes(scene.dir.File(L"Packed.asz"), "");
    scene.manager->SkinListController()->UpdateNeeded = true;
    for (int drop = 0; drop < 2; ++drop)
        EXPECT_TRUE(WhileMenuOpen([&] { other.provider->DropSysMenu(200, 200); }, nullptr)) << drop;
    const std::vector<std::wstring> names = ItemNames(other.Menu());
    // Makes the three lookups by index below valid.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], L"SkinSelectItem");
    EXPECT_EQ(names[1], L"-");
    EXPECT_EQ(names[2], L"acIR");
    // Counts through the whole menu, so a second skin item left by the second drop would be found
    // at any place.
    EXPECT_EQ(std::count(names.begin(), names.end(), L"SkinSelectItem"), 1);
}

TEST(SystemMenu, WindowsOwnMenuWithoutSkinnedPopups)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    scene.manager->SetSkinnedPopups(false);
    TSysMenuForm f(scene.manager.get(), bsSingle, TBorderIcons{biSystemMenu, biMinimize});
    testing_support::PumpMessages();
    ASSERT_EQ(Screen->ActiveForm(), f.form.get());
    HMENU own = GetSystemMenu(f.Wnd(), FALSE);
    // Reads the state from the real menu. For a command that is not there GetMenuState answers
    // with all bits set, so it reads as not enabled too.
    auto enabled = [own](UINT Command) {
        return !(GetMenuState(own, Command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    };
    std::string states;
    EXPECT_TRUE(WhileMenuOpen([&] { f.provider->DropSysMenu(200, 200); },
                              [&] {
                                  // Read while the menu is open, because the states wanted are
                                  // those the drop itself sets. Answering true at once keeps the
                                  // string at six digits.
                                  for (UINT c : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
                                      states += enabled(c) ? '1' : '0';
                                  return true;
                              }));
    // Restore (not minimised), Size (single border) and Maximize greyed.
    EXPECT_EQ(states, "010101");
}

TEST(SystemMenu, DroppedAtTheCursorAndBelowTheIcon)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TSysMenuForm f(scene.manager.get());
    testing_support::PumpMessages();
    ASSERT_EQ(Screen->ActiveForm(), f.form.get());
    auto openedAt = [](const std::function<void()>& Action) {
        // Stays at -1, -1 if no menu is seen, which fails the comparisons below.
        POINT at{-1, -1};
        WhileMenuOpen(Action, [&] {
            RECT r{};
            // The reader is called right after a tick has found the menu, so the window is there.
            GetWindowRect(OpenMenuWindow(), &r);
            at = POINT{r.left, r.top};
            return true;
        });
        return at;
    };
    // The taskbar's request for the system menu (0x313): at the cursor.
    SetCursorPos(300, 260);
    const POINT cursor = openedAt([&] { SendMessageW(f.Wnd(), 0x313, 0, 0); });
    EXPECT_EQ(cursor.x, 300);
    EXPECT_EQ(cursor.y, 260);
    // Alt+Space: below the caption icon.
    const TPoint origin = f.provider->GetFormOrigin();
    // Alt+Space reaches a window as this command with the space character in the second parameter.
    // The call returns after the menu has closed.
    const POINT keys = openedAt([&] { SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_KEYMENU, ' '); });
    EXPECT_EQ(keys.x, origin.x + GetWndBorderWidth(f.Wnd(), f.provider->BorderForm, true));
    // The vertical place is checked as a lower bound, the horizontal one exactly.
    EXPECT_GT(keys.y, origin.y + f.provider->BorderHeight(true));
    SetCursorPos(0, 0);
}

TEST(SystemMenu, ClicksAndNothingLeftBehind)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    // Counts GDI and user objects as a pair, so that both kinds of leftovers are compared from the
    // same moment.
    auto objects = [] {
        return std::make_pair(testing_support::GdiObjectCount(), testing_support::UserObjectCount());
    };
    // A form with its menu built, rebuilt, skin-selected and dropped twice;
    // the second round must leave no window, GDI object or menu behind.
    auto round = [&] {
        // Local to the round, so the form, its provider and its menu are gone before the objects
        // are counted.
        TSysMenuForm f(scene.manager.get());
        f.provider->FMakeSkinMenu = true;
        TsSystemMenu* menu = f.Menu();
        menu->UpdateItems(true);
        for (int drop = 0; drop < 2; ++drop)
            WhileMenuOpen([&] { f.provider->DropSysMenu(200, 200); }, nullptr);
        // Minimising skips the animation only while the command runs.
        menu->ItemMinimize->Click();
        testing_support::PumpMessages();
        EXPECT_TRUE(IsIconic(f.Wnd()));
        EXPECT_FALSE(f.provider->SkipAnimation);
        // The form was minimised just above, so the restore command has a real change to make.
        menu->ItemRestore->Click();
        testing_support::PumpMessages();
        EXPECT_FALSE(IsIconic(f.Wnd()));
    };
    // The first round creates what is made once and kept, such as caches and loaded classes;
    // counting starts after it.
    round();
    testing_support::PumpMessages();
    const auto before = objects();
    round();
    testing_support::PumpMessages();
    const auto after = objects();
    EXPECT_EQ(after.first, before.first) << "GDI objects";
    EXPECT_EQ(after.second, before.second) << "window and menu objects";
}


TEST(SystemMenu, TitleButtonChangesRepaintTheCaption)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TSysMenuForm f(scene.manager.get());
    // A picture in one colour whose bottom-left pixel, the transparent
    // colour of 24-bit glyphs, is fuchsia.
    auto solid = [](COLORREF Colour) {
        TOwned<TBitmap> bmp(New<TBitmap>());
        bmp->SetPixelFormat(pf24bit);
        bmp->SetSize(12, 12);
        TBrushHandle brush(CreateSolidBrush(Colour));
        RECT r{0, 0, 12, 12};
        FillRect(bmp->GetCanvas()->GetHandle(), &r, brush.Get());
        SetPixel(bmp->GetCanvas()->GetHandle(), 0, 11, RGB(0xFF, 0, 0xFF));
        return bmp;
    };
    auto centre = [&](const TRect& R) {
        // Pending repaints are carried out first, so the cached picture is read in its latest
        // state.
        testing_support::PumpMessages();
        TBitmap* image = f.provider->FCommonData->FCacheBmp;
        // Without a picture or a place there is no pixel to read; CLR_INVALID equals no colour.
        return image && !R.IsEmpty() ? PixelAt(image, (R.left + R.right) / 2, (R.top + R.bottom) / 2) : CLR_INVALID;
    };
    // A user button of its own picture appears, and goes when hidden.
    TsTitleButton* button = TitleButtonsOf(f.provider)->Add();
    button->UseSkinData = false;
    const COLORREF buttonColour = RGB(0x13, 0x57, 0x9B);
    button->SetGlyph(solid(buttonColour).get());
    // Marks the cached caption as outdated, so that the redraw paints it anew with the button.
    f.provider->FCommonData->BGChanged = true;
    f.provider->RedrawNonClientArea();
    // A copy, taken while the button is shown; the same spot is read again after hiding it.
    const TRect place = button->Data.cpRect;
    EXPECT_EQ(centre(place), buttonColour);
    // No redraw is asked for here, so the new colour must come from the change of visibility
    // itself.
    button->SetVisible(false);
    EXPECT_NE(centre(place), buttonColour) << "hiding it repainted the caption";
}

namespace {

// Within one step per channel (blending rounds).
::testing::AssertionResult Near(COLORREF Actual, COLORREF Expected)
{
    // The largest difference of the three channels decides: 0x2B against 0x2C gives 1 and passes,
    // against 0x2D gives 2 and fails.
    const int d = std::max({std::abs(GetRValue(Actual) - GetRValue(Expected)),
                            std::abs(GetGValue(Actual) - GetGValue(Expected)),
                            std::abs(GetBValue(Actual) - GetBValue(Expected))});
    if (d <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << Actual << " is not near " << Expected;
}

} // namespace

TEST(SystemMenu, TitleIconShowsItsOwnPicture)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TSysMenuForm f(scene.manager.get());
    TsTitleIcon* icon = TitleIconOf(f.provider);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(f.provider->IconVisible());
    auto repaint = [&] {
        f.provider->FCommonData->BGChanged = true;
        f.provider->RedrawNonClientArea();
        testing_support::PumpMessages();
    };
    auto at = [&](int X, int Y) { return PixelAt(f.provider->FCommonData->FCacheBmp, X, Y); };
    repaint();
    // A copy, as it serves as the size of both pictures and as the place to look at once the icon
    // is hidden.
    const TRect before = f.provider->FIconRect;
    ASSERT_FALSE(before.IsEmpty());

    // A 24-bit picture: one colour, its left column fuchsia (see-through).
    const COLORREF colour = RGB(0x2B, 0xC4, 0x6D);
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(before.Width(), before.Height());
    {
        TBrushHandle fill(CreateSolidBrush(colour)), key(CreateSolidBrush(RGB(0xFF, 0, 0xFF)));
        // The strip is three pixels wide and read at its middle, so its edges do not matter. It
        // includes the bottom-left pixel, which sets the transparent colour.
        RECT all{0, 0, before.Width(), before.Height()}, column{0, 0, 3, before.Height()};
        FillRect(picture->GetCanvas()->GetHandle(), &all, fill.Get());
        FillRect(picture->GetCanvas()->GetHandle(), &column, key.Get());
    }
    icon->SetGlyph(picture.get());   // its change repaints the caption
    testing_support::PumpMessages();
    TRect r = f.provider->FIconRect;
    EXPECT_TRUE(Near(at((r.left + r.right) / 2, (r.top + r.bottom) / 2), colour));
    // The caption's colour behind the icon, kept for the comparison with the 32-bit picture.
    const COLORREF seeThrough = at(r.left + 1, (r.top + r.bottom) / 2);
    EXPECT_NE(seeThrough, RGB(0xFF, 0, 0xFF)) << "fuchsia is not drawn";
    EXPECT_FALSE(Near(seeThrough, colour));

    // A size of its own stretches the picture over the larger place.
    icon->SetWidth(before.Width() + 10);
    icon->SetHeight(before.Height() + 4);
    repaint();
    r = f.provider->FIconRect;
    EXPECT_EQ(r.Width(), before.Width() + 10);
    EXPECT_TRUE(Near(at((r.left + r.right) / 2, (r.top + r.bottom) / 2), colour));
    EXPECT_TRUE(Near(at(r.right - 2, (r.top + r.bottom) / 2), colour)) << "stretched to the right edge";

    // A 32-bit picture is drawn by its alpha: opaque pixels as they are.
    icon->SetWidth(0);
    icon->SetHeight(0);
    const COLORREF opaque = RGB(0x91, 0x22, 0xD8);
    TOwned<TBitmap> alpha(MakeBitmap32(before.Width(), before.Height()));
    {
        const TPixelRows rows = PixelRows32(alpha.get());
        ASSERT_TRUE(rows);
        // Pixels are 0xAARRGGBB, while a COLORREF has red lowest: this colour is stored as
        // 0xFF9122D8, not as 0xD82291. The three left columns are zero, thus fully transparent.
        for (int y = 0; y < before.Height(); ++y)
            for (int x = 0; x < before.Width(); ++x)
                rows.Row(y)[x] = x < 3 ? 0 : 0xFF000000 | (GetRValue(opaque) << 16) | (GetGValue(opaque) << 8) |
                                                 GetBValue(opaque);
    }
    icon->SetGlyph(alpha.get());
    testing_support::PumpMessages();
    r = f.provider->FIconRect;
    EXPECT_TRUE(Near(at((r.left + r.right) / 2, (r.top + r.bottom) / 2), opaque));
    // Compared exactly, without the tolerance of Near, since nothing may be blended where alpha is
    // zero.
    EXPECT_EQ(at(r.left + 1, (r.top + r.bottom) / 2), seeThrough) << "transparent pixels keep the caption";

    // Hidden, the caption shows no icon there.
    icon->SetVisible(false);
    testing_support::PumpMessages();
    // Looks at the remembered place, as a hidden icon need not have a rectangle.
    EXPECT_FALSE(Near(at((before.left + before.right) / 2, (before.top + before.bottom) / 2), opaque));
}
