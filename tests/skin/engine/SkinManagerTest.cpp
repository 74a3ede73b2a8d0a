// The skin manager on real forms: which library commands each form and
// control receives, and in what order, when a skin appears, changes, is
// held back and goes away; skin directories; the component image; the
// control under the mouse.
#include <gtest/gtest.h>
#include "DescribedSkin.h"
#include "SkinFiles.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "TestSupport.h"
#include "StdCtrls.h"
#include "acSkinList.h"
#include "sMessages.h"
#include "sVclUtils.h"
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using testing_support::PumpMessages;

// What every watched form and control received, in order.
struct Entry {
    // Normally the name given to Watch. SkinChangeEventsAndRemoval also logs the manager's events
    // here, with the event's name and command 0, so one list shows how events and library commands
    // interleave.
    std::wstring who;
    int command;
    std::wstring text;   // the section name of command 13
    bool operator==(const Entry& o) const { return who == o.who && command == o.command && text == o.text; }
};
// One log shared by the watched forms and controls, so it keeps the order between them as well as
// within one. A test clears it just before the step it measures; otherwise commands from the setup
// are counted too.
std::vector<Entry> received;

// Puts a recorder in front of the control's present window procedure. The old procedure is
// captured by value and still called, so the control behaves as before and further wrappers can be
// stacked on top, as the mouse test does.
void Watch(TControl* control, const std::wstring& name)
{
    TWndMethod old = control->WindowProc;
    control->WindowProc = [control, name, old](TMessage& m) {
        // Command 7 is the broadcasts' own question whether a form is skinned.
        if (m.Msg == SkinCommandMessage && m.WParamHi() != SKC_QUERY_HANDLED) {
            std::wstring text;
            // The name the library's request holds, not the serial it travels as.
            if (m.WParamHi() == SKC_SECTION_CHANGED)
                if (const auto* section = LibraryArgument<const wchar_t>(m, control))
                    text = section;
            // Recorded before the control handles the message, so commands sent while it is being
            // handled come later in the log than the one that caused them.
            received.push_back({name, m.WParamHi(), text});
        }
        old(m);
    };
    (void)control;
}

// Keeps order and duplicates, so comparing the result with a vector checks the sequence and the
// number of commands at once. A name that received nothing gives an empty vector.
std::vector<int> CommandsOf(const std::wstring& who)
{
    std::vector<int> commands;
    for (const Entry& e : received)
        if (e.who == who)
            commands.push_back(e.command);
    return commands;
}

// A form of the application that paints its client in the skin's main
// colour once told to repaint, and in its own colour without a skin.
class TSkinnedTestForm : public TForm {
public:
    using TForm::TForm;
    // Not owned. Scene sets it right after construction; while it is null the repaint command
    // leaves Skinned false, so the erase branch cannot reach a null manager.
    TsSkinManager* Manager = nullptr;
    bool Skinned = false;

protected:
    // The skin commands are noted here and then passed on to TForm. The background erase of a
    // skinned form is the one message answered here without reaching TForm.
    void WndProc(TMessage& m) override
    {
        if (m.Msg == SkinCommandMessage) {
            // Skinned turns on with the repaint command, not with the earlier loaded command. A
            // form that hears of a skin but is not told to repaint therefore keeps its own colour,
            // and the pixel test would show it.
            if (m.WParamHi() == SKC_REPAINT_SKIN && Manager) {
                Skinned = true;
                Invalidate();
            } else if (m.WParamHi() == SKC_SKIN_REMOVED) {
                Skinned = false;
                Invalidate();
            }
        }
        if (m.Msg == WM_ERASEBKGND && Skinned) {
            RECT r;
            ::GetClientRect(GetHandle(), &r);
            // The colour is asked for at paint time and not stored, so a skin change needs no more
            // than an Invalidate to show.
            TBrushHandle brush(CreateSolidBrush(ColorToRGB(Manager->GetGlobalColor())));
            FillRect(reinterpret_cast<HDC>(m.WParam), &r, brush.Get());
            // A nonzero result tells Windows that the background is erased. Passing the message on
            // as well would let TForm paint its own colour over the skin's.
            m.Result = 1;
            return;
        }
        TForm::WndProc(m);
    }
};

// Two visible forms with one panel each, a manager, and a temporary skin directory holding the
// skin "Blocks". The forms keep raw pointers to the manager, so the order of teardown in the
// destructor matters.
struct Scene {
    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager;
    TSkinnedTestForm* forms[2] = {};
    TPanel* panels[2] = {};

    Scene()
    {
        received.clear();
        manager.reset(New<TsSkinManager>(nullptr));
        // The folder name is the skin name that the tests pass to SetSkinName.
        WriteSkinFolder(dir.File(L"Blocks"), DescribedSkinFiles("Blocks"));
        manager->SetSkinDirectory(dir.Path());
        for (int i = 0; i < 2; ++i) {
            forms[i] = New<TSkinnedTestForm>(Application);
            forms[i]->Manager = manager.get();
            // Form 0 covers x from 40 to 240 and form 1 from 260 to 460. They do not overlap, so
            // neither hides the other from the tests that read screen pixels or move the mouse.
            forms[i]->SetBounds(40 + 220 * i, 40, 200, 150);
            forms[i]->SetColor(i == 0 ? clRed : clLime);
            panels[i] = New<TPanel>(forms[i]);
            panels[i]->SetParent(forms[i]);
            panels[i]->SetBounds(10, 10, 60, 40);
            forms[i]->Show();
            Watch(forms[i], L"form" + std::to_wstring(i));
            Watch(panels[i], L"panel" + std::to_wstring(i));
        }
        // Messages posted while the forms were created and shown are delivered first and then
        // dropped from the log. Cleared the other way round, they would turn up in the first check
        // of a test.
        PumpMessages();
        received.clear();
    }
    ~Scene()
    {
        // The forms go before the manager because their window procedure uses the raw Manager
        // pointer. The manager is reset here, not left to the member's destructor, so that the
        // pump below still handles what its removal posted.
        for (TSkinnedTestForm* form : forms)
            form->Free();
        manager.reset();
        PumpMessages();
    }
    // Fills the manager's tables from the description. AnnouncesASkinOnceToEveryFormAndControl
    // expects a single announcement after Fill and UpdateSkin together, so filling must send
    // nothing itself.
    void Fill() { FillManager(*manager, DescribedSkin("Blocks")); }
};

// The full sequence for a newly loaded skin, in the order of arrival. SkinChangeEventsAndRemoval
// spells the same three commands as the numbers 1, 16 and 3.
const std::vector<int> Announced = {SKC_SKIN_LOADED, SKC_RELOAD_DATA, SKC_REPAINT_SKIN};

TEST(SkinManager, AnnouncesASkinOnceToEveryFormAndControl)
{
    Scene s;
    s.Fill();
    s.manager->UpdateSkin();
    for (const wchar_t* who : {L"form0", L"form1", L"panel0", L"panel1"})
        EXPECT_EQ(CommandsOf(who), Announced) << who;
    EXPECT_TRUE(s.manager->CommonSkinData.Active);
    EXPECT_TRUE(s.manager->GlobalHookInstalled) << "the default manager hooks the application";
    EXPECT_TRUE(s.manager->ManagerState.Empty());

    received.clear();
    s.manager->UpdateSkinSection(L"panel_low");
    // Two forms and two panels are watched, so four entries mean one command for each of them. The
    // section is passed as "panel_low" and has to arrive in upper case.
    EXPECT_EQ(received.size(), 4u);
    for (const Entry& e : received) {
        EXPECT_EQ(e.command, SKC_SECTION_CHANGED);
        EXPECT_EQ(e.text, L"PANEL_LOW");
    }
}

TEST(SkinManager, SkinChangeEventsAndRemoval)
{
    Scene s;
    s.Fill();
    // Builds an event handler that logs the given name with command 0. The name is captured by
    // value because the handler outlives the call that made it.
    auto note = [](const wchar_t* what) { return [what](TObject*) { received.push_back({what, 0, L""}); }; };
    s.manager->OnBeforeChange = note(L"BeforeChange");
    s.manager->OnActivate = note(L"Activate");
    s.manager->OnAfterChange = note(L"AfterChange");
    s.manager->OnDeactivate = note(L"Deactivate");

    s.manager->SetSkinName(L"Blocks");
    std::vector<std::wstring> order;
    // Keeps the events and form0's commands and drops the rest, so the expected list does not
    // depend on the order in which the forms and panels are told. An event appears by its bare
    // name, a command as, for example, "form0:16".
    for (const Entry& e : received)
        if (e.command == 0 || e.who == L"form0")
            order.push_back(e.command ? L"form0:" + std::to_wstring(e.command) : e.who);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"BeforeChange", L"form0:1", L"form0:16", L"form0:3", L"Activate",
                                                L"AfterChange"}));
    EXPECT_FALSE(SkinChanging);

    received.clear();
    s.manager->SetActive(false);
    EXPECT_EQ(CommandsOf(L"form0"), std::vector<int>{SKC_SKIN_REMOVED});
    EXPECT_EQ(CommandsOf(L"panel1"), std::vector<int>{SKC_SKIN_REMOVED});
    EXPECT_EQ(CommandsOf(L"Deactivate").size(), 1u);
    // The name outlives the removal while the tables are emptied and the panel section's index
    // falls back to -1. SetActive(true) below relies on that name to load the skin again.
    EXPECT_EQ(s.manager->GetSkinName(), L"Blocks");
    EXPECT_TRUE(s.manager->gd.empty());
    EXPECT_EQ(s.manager->ConstData.Sections[ssPanel], -1);
    EXPECT_FALSE(s.manager->GlobalHookInstalled);

    received.clear();
    s.manager->SetActive(true);
    EXPECT_EQ(CommandsOf(L"form1"), Announced) << "true reloads the same name";
}

// The skin list's controls (a windowed one is posted to, a graphic one is
// told directly) hear of every skin change once.
TEST(SkinManager, TheSkinListsControlsHearOfEveryChangeOnce)
{
    Scene s;
    auto* label = New<TLabel>(s.forms[0]);
    label->SetParent(s.forms[0]);
    Watch(label, L"label");
    TacSkinListController* list = s.manager->SkinListController();
    list->AddControl(s.panels[0]);
    list->AddControl(label);
    // Pumps before counting: the notification for a windowed control is posted and would otherwise
    // still be waiting in the queue. Other skin commands in the log are ignored, so the count
    // concerns this notification alone.
    auto heard = [](const wchar_t* who) {
        PumpMessages();
        const std::vector<int> commands = CommandsOf(who);
        return std::count(commands.begin(), commands.end(), SKC_SKIN_CHANGED_NOTIFY);
    };
    // The steps build on each other. The third needs the manager switched off by the second, and
    // the fourth loads the name that the third one set. Even the step that loads no skin must
    // notify the list once.
    const struct {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"SetSkinName", [&] { s.manager->SetSkinName(L"Blocks"); }},
        {"SetActive false", [&] { s.manager->SetActive(false); }},
        {"SetSkinName while inactive", [&] { s.manager->SetSkinName(L"Blocks"); }},
        {"SetActive true", [&] { s.manager->SetActive(true); }},
    };
    for (const auto& step : steps) {
        received.clear();
        step.change();
        EXPECT_EQ(heard(L"panel0"), 1) << step.step;
        EXPECT_EQ(heard(L"label"), 1) << step.step;
        EXPECT_EQ(heard(L"panel1"), 0) << step.step << ": not in the list";
    }
    EXPECT_TRUE(s.manager->CommonSkinData.Active);
    // Both controls leave the list while they are still alive; the scene's destructor then frees
    // form 0 together with them.
    list->DelControl(label);
    list->DelControl(s.panels[0]);
}

TEST(SkinManager, UpdatesHeldBackAreSentOnce)
{
    Scene s;
    s.Fill();
    s.manager->BeginUpdate();
    s.manager->SetSkinName(L"Blocks");
    // An effect option changed between two name changes. These three changes would announce the
    // skin more than once if they were not collected until EndUpdate.
    s.manager->Effects()->SetBoolProp(1, true);
    s.manager->SetSkinName(L"Blocks");
    // SetSkinName has already returned twice here, so an entry for form0 would mean that
    // BeginUpdate did not hold the announcement back.
    EXPECT_TRUE(CommandsOf(L"form0").empty());
    s.manager->EndUpdate(true, false);
    EXPECT_EQ(CommandsOf(L"form0"), Announced);
    EXPECT_EQ(CommandsOf(L"panel0"), Announced);
    EXPECT_TRUE(s.manager->AnimEffects()->SkinChanging->Active) << "switched off only for the call";
}

TEST(SkinManager, FoldersPackedNamesAndTheDefaultManager)
{
    Scene s;
    s.Fill();
    s.manager->SetSkinName(L"Blocks");
    received.clear();
    s.manager->SetIsDefault(false);
    EXPECT_TRUE(s.manager->IsDefault()) << "false on the default manager changes nothing";
    EXPECT_TRUE(received.empty());

    testing_support::WriteBytes(s.dir.File(L"Packed.asz"), skinwriter::PackedSkin(DescribedSkinFiles("Blocks")));
    // The extension is written in another case than that of the file on disk. It is recognised all
    // the same and cut off, leaving "Packed" as the name.
    s.manager->SetSkinName(L"Packed.ASZ");
    EXPECT_EQ(s.manager->GetSkinName(), L"Packed");
    EXPECT_TRUE(s.manager->SkinIsPacked);
    EXPECT_TRUE(s.manager->GetActive());

    // A name without a skin switches skinning off, silently; the forms hear
    // of the removal and the name stays for a later reactivation.
    received.clear();
    // AnsweringBoxes returns the text of the message boxes shown during the call, so an empty
    // result proves that none appeared.
    const std::wstring box = AnsweringBoxes([&] { s.manager->SetSkinName(L"NoSuchSkin"); });
    EXPECT_EQ(box, L"");
    EXPECT_FALSE(s.manager->GetActive());
    EXPECT_FALSE(s.manager->CommonSkinData.Active);
    EXPECT_EQ(s.manager->GetSkinName(), L"NoSuchSkin");
    EXPECT_EQ(CommandsOf(L"form0"), std::vector<int>{SKC_SKIN_REMOVED});
    EXPECT_TRUE(s.manager->gd.empty());
    EXPECT_EQ(s.manager->ConstData.Sections[ssPanel], -1);

    received.clear();
    // While the manager is inactive the name is merely stored. SetActive(true) then loads it
    // without a second SetSkinName, and that is when the forms hear the announcement.
    s.manager->SetSkinName(L"Packed");
    EXPECT_TRUE(CommandsOf(L"form0").empty()) << "an inactive manager loads nothing";
    s.manager->SetActive(true);
    EXPECT_TRUE(s.manager->CommonSkinData.Active);
    EXPECT_TRUE(s.manager->SkinIsPacked);
    EXPECT_EQ(CommandsOf(L"form0"), Announced);
}

TEST(SkinManager, ASecondDefaultTakesTheHooksOver)
{
    Scene s;
    s.Fill();
    s.manager->UpdateSkin();
    ASSERT_TRUE(s.manager->GlobalHookInstalled);
    // Created while the scene's manager is the default, so it does not become the default by
    // itself and has to claim it with SetIsDefault.
    TOwned<TsSkinManager> second(New<TsSkinManager>(nullptr));
    EXPECT_FALSE(second->IsDefault());
    FillManager(*second, DescribedSkin("Blocks"));
    second->SetIsDefault(true);
    EXPECT_TRUE(second->IsDefault());
    EXPECT_TRUE(second->GlobalHookInstalled);
    EXPECT_FALSE(s.manager->GlobalHookInstalled) << "the old default removed its hooks first";
    // Destroying the default manager leaves no default at all: the role does not fall back to the
    // first manager. It is therefore put back by hand, so that the scene ends with the default it
    // started with.
    second.reset();
    EXPECT_EQ(DefaultManager, nullptr);
    DefaultManager = s.manager.get();
}

TEST(SkinManager, AnExceptionOfAnyClassLeavesNoFlagSet)
{
    Scene s;
    s.Fill();
    // A std::runtime_error thrown in the middle of a skin change. Cleanup that catches just the
    // library's own exception class would leave SkinChanging or a manager state set.
    ForeignSkinLoadedProc = [] { throw std::runtime_error("foreign support failed"); };
    EXPECT_THROW(s.manager->SetSkinName(L"Blocks"), std::runtime_error);
    // Cleared before the second change, which would otherwise throw again. The hook is global, so
    // leaving it set would also disturb later tests.
    ForeignSkinLoadedProc = nullptr;
    EXPECT_FALSE(SkinChanging);
    EXPECT_TRUE(s.manager->ManagerState.Empty());
    received.clear();
    s.manager->SetSkinName(L"Blocks");
    EXPECT_EQ(CommandsOf(L"form0"), Announced) << "the next change is announced as usual";
}

// Takes client coordinates and reads the pixel from the screen, not from the form's own device
// context. The form must therefore be visible and uncovered at that point, which is why the caller
// brings it to the front.
COLORREF ScreenPixel(TForm* form, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(form->GetHandle(), &p);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

TEST(SkinManager, FormsShowTheSkinsColourAndTheirOwnAfterRemoval)
{
    Scene s;
    s.Fill();
    s.forms[0]->BringToFront();
    s.manager->SetSkinName(L"Blocks");
    // Invalidate merely marks the window as needing paint. UpdateWindow paints it at once, so the
    // pixel is not read before the new colour is there.
    UpdateWindow(s.forms[0]->GetHandle());
    PumpMessages();
    // The point (150, 100) lies clear of the panel, which ends at (70, 50), so the pixel shows the
    // form's own client area.
    EXPECT_EQ(ScreenPixel(s.forms[0], 150, 100), ColorToRGB(s.manager->GetGlobalColor()));
    EXPECT_EQ(ScreenPixel(s.forms[0], 150, 100), RGB(0x20, 0x80, 0xC0)) << "the described COLOR";
    s.manager->SetActive(false);
    UpdateWindow(s.forms[0]->GetHandle());
    PumpMessages();
    EXPECT_EQ(ScreenPixel(s.forms[0], 150, 100), RGB(255, 0, 0)) << "the form's own colour";
}

TEST(SkinManager, FullSkinDirectoryResolvesAgainstTheExecutable)
{
    const String app = ExtractFilePath(ParamStr(0));
    // The path ends in a backslash. That one is dropped first, so that the search finds the
    // backslash before the last folder: "C:\a\bin\" becomes "C:\a\bin" and then "C:\a\".
    String parent = app.substr(0, app.size() - 1);
    parent.resize(parent.find_last_of(L'\\') + 1);
    // The expected paths all end in exactly one backslash, whether the input had a trailing
    // separator or not, and forward slashes are turned round: "d:\skins/" gives "d:\skins\".
    // Relative inputs hang on the program's folder, absolute and server paths stay as they are.
    struct Case {
        const wchar_t* dir;
        String expected;
    } cases[] = {
        {L"..\\Skins", parent + L"Skins\\"},
        {L".\\Skins", app + L"Skins\\"},
        {L"./Skins", app + L"Skins\\"},
        {L".", app},
        {L"Skins", app + L"Skins\\"},
        {L"", app},
        {L"c:\\Skins", L"c:\\Skins\\"},
        {L"\\\\server\\skins", L"\\\\server\\skins\\"},
        {L"d:\\skins/", L"d:\\skins\\"},
    };
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    // Read before the loop sets a directory, so this is the default of a new manager.
    EXPECT_EQ(manager->GetSkinDirectory(), L"c:\\Skins");
    for (const Case& c : cases) {
        manager->SetSkinDirectory(c.dir);
        EXPECT_EQ(manager->GetFullSkinDirectory(), c.expected) << c.dir;
    }
    // The base is passed in here, so the results do not depend on where the test program lies. At
    // a drive root ".." is dropped: "..\Skins" under "C:\" gives "C:\Skins\".
    EXPECT_EQ(ResolveSkinDirectory(L"..\\Skins", L"C:\\"), L"C:\\Skins\\") << "the root has no parent";
    EXPECT_EQ(ResolveSkinDirectory(L"..", L"C:\\"), L"C:\\");
    EXPECT_EQ(ResolveSkinDirectory(L"..\\Skins", L"C:\\a\\b\\"), L"C:\\a\\Skins\\");
}

TEST(SkinManager, ThePackedFileIsFoundUnderTheResolvedDirectory)
{
    // A relative directory and a current directory elsewhere.
    const String app = ExtractFilePath(ParamStr(0));
    const String folder = app + L"RelativeSkins";
    CreateDirectoryW(folder.c_str(), nullptr);
    testing_support::WriteBytes(folder + L"\\Packed.asz", skinwriter::PackedSkin(DescribedSkinFiles("Blocks")));
    // The current directory is moved to an empty folder, so a lookup relative to it instead of the
    // program's folder would not find the packed file.
    testing_support::TempDir elsewhere;
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(elsewhere.Path().c_str());
    {
        TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
        manager->SetSkinDirectory(L"RelativeSkins");
        manager->SetSkinName(L"Packed");
        EXPECT_TRUE(manager->SkinIsPacked);
        EXPECT_TRUE(manager->GetActive());
    }
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow. It also has to leave the temporary folder before that is deleted, since Windows does
    // not remove a process's current directory.
    SetCurrentDirectoryW(saved);
    DeleteFileW((folder + L"\\Packed.asz").c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(SkinManager, TheComponentImageKeepsEveryPropertyAndOption)
{
    Scene s;
    TsSkinManager& m = *s.manager;
    m.SetName(L"sSkinManager1");
    m.SetSkinsFilter({sfiExternal});
    m.SetSkinningRules({srStdForms});
    m.Effects()->AllowAnimation = false;
    m.Effects()->AllowGlowing = false;
    m.Effects()->SetBoolProp(1, true);
    m.AnimEffects()->BlendOnMoving->Active = true;
    m.AnimEffects()->BlendOnMoving->BlendValue = 99;
    m.AnimEffects()->Buttons->Events = {beMouseDown};
    m.AnimEffects()->FormShow->Mode = atDropDown;
    m.AnimEffects()->FormHide->Time = 250;
    m.AnimEffects()->SkinChanging->Active = false;
    m.ButtonsOptions()->ShowFocusRect = false;
    m.ButtonsOptions()->ModalButtonsColoring = {bcBackground, bcText};
    m.SetSkinnedPopups(false);
    m.SetBrightness(10);
    m.SetHueOffset(-20);
    m.SetSaturation(30);
    m.LabelsOptions()->TransparentAlways = false;
    m.MenuSupport()->IcoLineSkin = L"MYLINE";
    // Set by index here and read back by name below: 0 is CheckEmptyAlpha and 6 is
    // DrawNonClientArea. The scroll sizes work the same way, with 0 for the buttons and 1 for the
    // scroll bar, so the test also covers these index mappings.
    m.Options.SetBoolProp(0, true);
    m.Options.SetBoolProp(6, false);
    m.Options.OptimizingPriority = opMemory;
    m.Fonts()->SetMainFont(L"Tahoma");
    m.ScrollsOptions()->SetIntProp(0, 14);
    m.ScrollsOptions()->SetIntProp(1, 18);
    m.ThirdParty()->SetString(5, L"TMyGrid");
    UpdateThirdLists(&m, false);
    s.Fill();   // not streamed: the tables come from the loader
    m.SetSkinName(L"Blocks");

    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    m.WriteComponent(stream.get());

    TOwned<TsSkinManager> copy(New<TsSkinManager>(nullptr));
    // Writing leaves the stream at its end; without going back to the start there would be nothing
    // to read.
    stream->SetPosition(0);
    received.clear();
    copy->ReadComponent(stream.get());
    // Reading the component sends the loaded command alone, not the three commands of an ordinary
    // skin change.
    EXPECT_EQ(CommandsOf(L"form0"), std::vector<int>{SKC_SKIN_LOADED}) << "Loaded announces once";
    EXPECT_EQ(copy->GetName(), L"sSkinManager1");
    EXPECT_EQ(copy->GetSkinName(), L"Blocks");
    EXPECT_EQ(copy->GetSkinDirectory(), m.GetSkinDirectory());
    EXPECT_EQ(copy->GetSkinsFilter(), TacSkinsFilter{sfiExternal});
    EXPECT_EQ(copy->GetSkinningRules(), TacSkinningRules{srStdForms});
    EXPECT_FALSE(copy->Effects()->AllowAnimation);
    // Not touched above, so it shows that storing its changed neighbours does not disturb an
    // option left alone.
    EXPECT_TRUE(copy->Effects()->AllowAeroBluring);
    EXPECT_FALSE(copy->Effects()->AllowGlowing);
    EXPECT_TRUE(copy->Effects()->GetBoolProp(1));
    EXPECT_TRUE(copy->AnimEffects()->BlendOnMoving->Active);
    EXPECT_EQ(copy->AnimEffects()->BlendOnMoving->BlendValue, 99);
    EXPECT_EQ(copy->AnimEffects()->Buttons->Events, TacBtnEvents{beMouseDown});
    EXPECT_EQ(copy->AnimEffects()->FormShow->Mode, atDropDown);
    EXPECT_EQ(copy->AnimEffects()->FormHide->Time, 250);
    EXPECT_FALSE(copy->AnimEffects()->SkinChanging->Active);
    EXPECT_FALSE(copy->ButtonsOptions()->ShowFocusRect);
    EXPECT_EQ(copy->ButtonsOptions()->ModalButtonsColoring, (TacModalButtonsColoring{bcBackground, bcText}));
    EXPECT_FALSE(copy->GetSkinnedPopups());
    EXPECT_EQ(copy->GetBrightness(), 10);
    EXPECT_EQ(copy->GetHueOffset(), -20);
    EXPECT_EQ(copy->GetSaturation(), 30);
    EXPECT_FALSE(copy->LabelsOptions()->TransparentAlways);
    EXPECT_EQ(copy->MenuSupport()->IcoLineSkin, L"MYLINE");
    EXPECT_TRUE(copy->Options.CheckEmptyAlpha);
    EXPECT_FALSE(copy->Options.DrawNonClientArea);
    EXPECT_EQ(copy->Options.OptimizingPriority, opMemory);
    EXPECT_EQ(copy->Fonts()->GetMainFont(), L"Tahoma");
    EXPECT_EQ(copy->ScrollsOptions()->GetButtonsSize(), 14);
    EXPECT_EQ(copy->ScrollsOptions()->GetScrollSize(), 18);
    EXPECT_EQ(copy->ThirdLists(5)->GetText(), L"TMyGrid\r\n");
    EXPECT_EQ(copy->ThirdLists(1)->GetText(), L"TButton\r\n");
    EXPECT_EQ(copy->GetSkinInfo(), L"13") << "the loaded skin's version; the written text is not read back";
    EXPECT_TRUE(copy->IsDefault()) << "the image of a default manager claims the default";
    // The copy is destroyed before the scene, since it was created later. The default is handed
    // back first, so the scene's manager ends as the default again.
    DefaultManager = s.manager.get();
}

// Moves the real pointer. Absolute input runs from 0 to 65535 across the primary screen, so pixels
// are scaled: on a screen 1920 wide, x = 960 becomes 960 * 65535 / 1919, rounded to 32785. The
// input is queued, so the caller has to pump messages before the controls notice.
void MoveMouse(int x, int y)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
}

void PumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
    // present value of 0x10 give 32 milliseconds.
    while (GetTickCount() - start < milliseconds) {
        PumpMessages();
        Sleep(10);
    }
}

// Gives screen coordinates, as MoveMouse expects them. The control must be a windowed one, since
// its rectangle is read through its window handle.
POINT CentreOf(TControl* control)
{
    TWinControl* win = dynamic_cast<TWinControl*>(control);
    RECT r;
    GetWindowRect(win->GetHandle(), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class TRecordedGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

TEST(SkinManager, HotControlsGetMouseInAndOutInPairs)
{
    Scene s;
    TPanel* second = New<TPanel>(s.forms[0]);
    second->SetParent(s.forms[0]);
    second->SetBounds(90, 10, 60, 40);
    Watch(second, L"second");
    for (TPanel* panel : {s.panels[0], second}) {
        TWndMethod old = panel->WindowProc;
        TsSkinManager* manager = s.manager.get();
        // Makes the panel report itself to the manager as the active control when the mouse moves
        // over it. This wrapper sits in front of the recorder from Watch, so the commands the
        // manager sends still reach the log.
        panel->WindowProc = [panel, old, manager](TMessage& m) {
            if (m.Msg == WM_MOUSEMOVE)
                manager->SetActiveControl(panel->GetHandle());
            old(m);
        };
    }
    s.forms[0]->BringToFront();
    PumpMessages();
    received.clear();
    const POINT first = CentreOf(s.panels[0]), next = CentreOf(second);
    MoveMouse(first.x, first.y);
    PumpFor(150);
    // A second move inside the same 60 by 40 panel. It reports the panel again and must not
    // produce another mouse-in.
    MoveMouse(first.x + 3, first.y + 2);
    PumpFor(150);
    EXPECT_EQ(s.manager->GetActiveControl(), s.panels[0]->GetHandle());
    MoveMouse(next.x, next.y);
    PumpFor(150);
    // The lower left corner of the screen is away from the forms, so no panel gets a move message
    // that would replace the active control. The manager's timer has to notice the departure,
    // hence the longer wait.
    MoveMouse(5, GetSystemMetrics(SM_CYSCREEN) - 5);
    PumpFor(400);
    EXPECT_EQ(CommandsOf(L"panel0"), (std::vector<int>{SKC_MOUSE_IN, SKC_MOUSE_OUT}));
    EXPECT_EQ(CommandsOf(L"second"), (std::vector<int>{SKC_MOUSE_IN, SKC_MOUSE_OUT}));
    EXPECT_EQ(s.manager->GetActiveControl(), nullptr) << "released by the timer once the mouse left";
}

TEST(SkinManager, AGraphicControlFreedWhileHotGetsNothing)
{
    Scene s;
    // The pointer is parked away from the forms first, because the previous test leaves it
    // wherever it stopped and real mouse messages would mix with the calls below.
    MoveMouse(5, GetSystemMetrics(SM_CYSCREEN) - 5);
    PumpFor(50);
    auto* graphic = New<TRecordedGraphic>(s.forms[0]);
    graphic->SetParent(s.forms[0]);
    graphic->SetBounds(100, 60, 30, 30);
    Watch(graphic, L"graphic");
    s.manager->SetActiveControl(s.panels[0]->GetHandle());
    s.manager->SetActiveGraphControl(graphic);
    EXPECT_EQ(s.manager->GetActiveGraphControl(), graphic);
    graphic->Free();
    EXPECT_EQ(s.manager->GetActiveGraphControl(), nullptr) << "forgotten when freed";
    // Waits as long as the mouse test does for the timer, so a late mouse-out to the freed control
    // would have its chance to appear. The log must hold nothing for it, not even a mouse-in.
    PumpFor(400);
    EXPECT_TRUE(CommandsOf(L"graphic").empty());
    EXPECT_EQ(s.manager->GetActiveControl(), nullptr);
}

TEST(SkinManager, TheGraphicsReadItsAnimationSettings)
{
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    TacAnimEffects* effects = manager->AnimEffects();
    // The five times all differ, so a kind that reads another kind's setting is caught by its Time
    // even where Active and Mode happen to agree.
    const struct {
        TacAnimKind Kind;
        TacFormAnimation* Setting;
        bool Active;
        Word Time;
        TacAnimType Mode;
    } cases[] = {
        {akFormShow, effects->FormShow.get(), false, 120, atDropDown},
        {akFormHide, effects->FormHide.get(), true, 240, atFading},
        {akDialogShow, effects->DialogShow.get(), true, 36, atAero},
        {akDialogHide, effects->DialogHide.get(), false, 48, atDropDown},
        {akSkinChanging, effects->SkinChanging.get(), true, 500, atAero},
    };
    for (const auto& c : cases) {
        c.Setting->Active = c.Active;
        c.Setting->Time = c.Time;
        c.Setting->Mode = c.Mode;
    }
    // Read back in a second loop, after the last setting is written. If two kinds shared one
    // setting, the later write would have replaced the earlier one and the check would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        const TacAnimSetting read = ReadAnimSetting(manager.get(), c.Kind);
        EXPECT_EQ(read.Active, c.Active);
        EXPECT_EQ(read.Time, c.Time);
        EXPECT_EQ(read.Mode, c.Mode);
    }
    // A null manager is accepted and gives a time of 0.
    EXPECT_EQ(ReadAnimSetting(nullptr, akFormHide).Time, 0);
}

} // namespace

