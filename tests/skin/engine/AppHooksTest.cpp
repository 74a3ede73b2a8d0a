// The default manager's reach past its forms: real system functions patched
// and given back byte for byte, the system colours answered from the skin,
// a skin editor's preview block sent from another process, and the
// application window's messages.
#include <gtest/gtest.h>
#include "DescribedSkin.h"
#include "SkinFiles.h"
#include "SkinnedControls.h"
#include "PreviewSender.h"
#include "acntUtils.h"
#include "acLibraryGlobals.h"
#include "sBorderWindow.h"
#include "Forms.h"
#include "TestSupport.h"
#include "ScopeExit.h"
#include "acApiPatch.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "sSkinProvider.h"
#include "sSkinProviderFrame.h"
#include "SkinnedForms.h"
#include "OwnMessages.h"
#include <atomic>
#include <cstring>
#include <thread>

namespace {

using testing_support::PumpMessages;

// Exercises a skin manager's effects outside its own forms by comparing real Windows state before,
// during and after them. BytesAt snapshots function entries, and the patch and colour tests demand
// the same bytes back once a patch is gone, so a snapshot has to be taken before the manager is
// set to patch. ColourScene and TMainFormScene build a manager, a form and a skin in a fixed order
// and undo it in their destructors. The tests share process-wide state such as DefaultManager, the
// application's main form and hooks, testPatch and menuSeen, so each one has to leave these as the
// next expects them.
struct EntryBytes {
    uint8_t bytes[16];
    bool operator==(const EntryBytes& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

// Reads from the resolved entry and not from the pointer given, because that pointer may be an
// import jump whose own bytes stay the same when the function behind it is patched.
EntryBytes BytesAt(void* Function)
{
    EntryBytes e{};
    std::memcpy(e.bytes, ResolveApiEntry(Function), sizeof e.bytes);
    return e;
}

// Looks the function up in the module's export table, so the address does not depend on how this
// program imports it. The module must be loaded already, as GetModuleHandleW loads nothing.
void* User32(const char* Name)
{
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), Name));
}

void* Gdi32(const char* Name)
{
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"gdi32.dll"), Name));
}

TEST(ApiPatch, TheTrampolineCarriesWholeInstructionsOnly)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        int expected;
    };
    // The expected number is the length of the whole instructions that cover at least the 5 bytes
    // asked for. In the push, frame, subtract row they take 1, 3 and 4 bytes: two of them cover
    // only 4, so the third is taken whole and the answer is 8. Zero means the code cannot be
    // moved, for instance because an operand counts from the instruction's own address and would
    // point elsewhere in a copy.
    const Case cases[] = {
        {"hot-patch filler", {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x48, 0x83, 0xEC, 0x28}, 8},
        {"stack frame then a zeroed register", {0x48, 0x83, 0xEC, 0x28, 0x31, 0xC0, 0x83, 0xF9, 0x07}, 6},
        {"push, frame, subtract", {0x55, 0x48, 0x89, 0xE5, 0x48, 0x83, 0xEC, 0x20}, 8},
        {"two-byte filler and frame", {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x90}, 5},
        {"branch target marker", {0xF3, 0x0F, 0x1E, 0xFA, 0x55, 0x90}, 5},
        {"move of a 64-bit immediate", {0x48, 0xB8, 1, 2, 3, 4, 5, 6, 7, 8}, 10},
        {"relative jump first", {0xE9, 0, 0, 0, 0, 0x90}, 0},
        {"relative call inside", {0x55, 0xE8, 0, 0, 0, 0}, 0},
        {"instruction-relative operand", {0x48, 0x8D, 0x05, 1, 0, 0, 0}, 0},
        {"unknown opcode", {0xCC, 0x90, 0x90, 0x90, 0x90, 0x90}, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> code = c.code;
        // Pads each sample with one-byte no-ops, so that decoding past a short sample still reads
        // inside the buffer.
        code.resize(32, 0x90);
        EXPECT_EQ(CopyableInstructionBytes(code.data(), 5), c.expected) << c.what;
    }
}

TEST(ApiPatch, AnImportJumpLeadsToItsTarget)
{
    // FF 25 with the slot right behind the instruction.
    alignas(8) uint8_t stub[16] = {0xFF, 0x25, 0, 0, 0, 0};
    void* target = reinterpret_cast<void*>(&GetSysColor);
    // The jump is 6 bytes long and its displacement is 0, so the slot starts at offset 6. That is
    // not a multiple of 8, hence memcpy instead of a pointer store.
    std::memcpy(stub + 6, &target, sizeof target);
    // Both sides are resolved, since the address of GetSysColor taken here may itself be an import
    // jump.
    EXPECT_EQ(ResolveApiEntry(stub), ResolveApiEntry(target));
    EXPECT_EQ(ResolveApiEntry(nullptr), nullptr);
}

// At namespace scope because the replacement has the fixed signature of the function it replaces
// and has no other way to reach the original.
TApiPatch testPatch;
constexpr DWORD Marker = 0x00123456;

// Replaces one index and forwards the others through the patch. Calling GetSysColor here instead
// would come straight back to this function while the patch is in place.
DWORD WINAPI MarkedSysColor(int Index)
{
    return Index == COLOR_WINDOW ? Marker : OriginalOf(testPatch, &GetSysColor)(Index);
}

TEST(ApiPatch, EveryCallerMeetsTheReplacementAndTheEntryComesBackWhole)
{
    using TGetSysColor = DWORD(WINAPI*)(int);
    // A pointer fetched by name passes by this module's import table, so it meets the replacement
    // only if the function's entry itself was changed.
    auto byName = reinterpret_cast<TGetSysColor>(User32("GetSysColor"));
    const DWORD window = GetSysColor(COLOR_WINDOW), face = GetSysColor(COLOR_BTNFACE);
    // If the real colour happened to equal the marker, the checks below could not tell the two
    // functions apart.
    ASSERT_NE(window, Marker);
    const EntryBytes before = BytesAt(User32("GetSysColor"));

    // Another thread calls all along: it meets the real or the replaced
    // answer, never a half-written entry.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread caller([&] {
        while (!stop) {
            const DWORD c = byName(COLOR_WINDOW);
            // Either answer is right for the window colour, as the patch may come or go between
            // two calls. The button face has one right answer, because the replacement forwards
            // that index.
            if (c != window && c != Marker)
                ++wrong;
            if (byName(COLOR_BTNFACE) != face)
                ++wrong;
        }
    });
    // Repeated rounds give the other thread many chances to call while the entry is being written
    // or given back.
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(PatchApiEntry(User32("GetSysColor"), reinterpret_cast<void*>(&MarkedSysColor), testPatch));
        EXPECT_FALSE(PatchApiEntry(User32("GetSysColor"), reinterpret_cast<void*>(&MarkedSysColor), testPatch))
            << "patched already";
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), Marker);
        EXPECT_EQ(byName(COLOR_WINDOW), Marker);
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face) << "the real function through the trampoline";
        RestoreApiEntry(testPatch);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), window);
    }
    stop = true;
    // The thread has to end before the counter is judged, or a late wrong answer would be missed.
    caller.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(BytesAt(User32("GetSysColor")) == before);
    RestoreApiEntry(testPatch);   // holding nothing, it writes nothing
    EXPECT_TRUE(BytesAt(User32("GetSysColor")) == before);
}

// ---------------------------------------------------------------------------
// The system colours from the skin.

struct ColourScene {
    // Declared before the manager and so destroyed after it: the skin folder stays on disk for as
    // long as the manager exists.
    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager;
    TForm* form = nullptr;
    EntryBytes entries[3];

    ColourScene()
    {
        // Taken before the manager is created, so these are the bytes to expect once its patches
        // are gone.
        entries[0] = BytesAt(User32("GetSysColor"));
        entries[1] = BytesAt(User32("GetSysColorBrush"));
        entries[2] = BytesAt(Gdi32("CreatePen"));
        manager.reset(New<TsSkinManager>(nullptr));
        WriteSkinFolder(dir.File(L"Blocks"), DescribedSkinFiles("Blocks"));
        manager->SetSkinDirectory(dir.Path());
        // Option 4 is the one that makes the manager patch the system colour functions. It is set
        // ahead of the skin name, so the skin comes up with the patches wanted.
        manager->Options.SetBoolProp(4, true);
        manager->SetSkinName(L"Blocks");
        form = New<TForm>(Application);
        form->SetBounds(60, 60, 200, 150);
        form->Show();
        // The skin's colours are given only while a visible form is active, so the form is brought
        // to the front and the messages of its activation are handled before a test starts.
        SetForegroundWindow(form->GetHandle());
        PumpMessages();
    }
    // The form goes while its manager still exists. The manager is then reset by hand instead of
    // being left to the member's destructor, so that the last pump runs after both are gone.
    ~ColourScene()
    {
        form->Free();
        manager.reset();
        PumpMessages();
    }
    bool EntriesAsBefore() const
    {
        return BytesAt(User32("GetSysColor")) == entries[0] && BytesAt(User32("GetSysColorBrush")) == entries[1] &&
               BytesAt(Gdi32("CreatePen")) == entries[2];
    }
};

// Takes the pen over and deletes it, so callers pass a fresh one and must not use it afterwards.
// If the pen cannot be read, the zeroed structure gives colour 0.
COLORREF PenColor(HPEN Pen)
{
    LOGPEN pen{};
    GetObjectW(Pen, sizeof pen, &pen);
    DeleteObject(Pen);
    return pen.lopnColor;
}

// Leaves the brush alone, unlike PenColor: a brush from GetSysColorBrush is not the caller's to
// delete, and the test asks for the same handle again.
COLORREF BrushColor(HBRUSH Brush)
{
    LOGBRUSH brush{};
    GetObjectW(Brush, sizeof brush, &brush);
    return brush.lbColor;
}

TEST(SystemColours, TheSkinAnswersWhileAVisibleFormIsActive)
{
    // The real answers, read before anything is patched.
    DWORD real[31];
    // Covers the indices 0 to 30. Read any later, the array would hold the skin's answers for the
    // replaced indices and the comparisons with the real colours would mean nothing.
    for (int i = 0; i < 31; ++i)
        real[i] = GetSysColor(i);
    ColourScene s;
    TsSkinManager& m = *s.manager;
    ASSERT_TRUE(m.CommonSkinData.Active);
    ASSERT_TRUE(SysColorsPatched());
    ASSERT_EQ(Screen->ActiveForm(), s.form);
    // The skin's window colour must differ from the real one, or the later checks on COLOR_WINDOW
    // would pass with or without a patch.
    ASSERT_NE(static_cast<DWORD>(m.Palette[pcEditBG]), real[COLOR_WINDOW]);

    // The two shades are worked out from the skin's main colour, mixed with black and with white,
    // so they follow the described skin if its palette changes.
    const DWORD dark = MixColors(static_cast<Cardinal>(m.Palette[pcMainColor]), 0x000000, 205);
    const DWORD light = MixColors(static_cast<Cardinal>(m.Palette[pcMainColor]), 0xFFFFFF, 205);
    struct Row {
        int index;
        DWORD expected;
    };
    // The last three rows expect the real values: the skin leaves these indices alone even while
    // it answers the others.
    const Row rows[] = {
        {COLOR_WINDOW, static_cast<DWORD>(m.Palette[pcEditBG])},
        {COLOR_WINDOWFRAME, static_cast<DWORD>(m.Palette[pcBorder])},
        {COLOR_WINDOWTEXT, static_cast<DWORD>(m.Palette[pcEditText])},
        {COLOR_INACTIVEBORDER, static_cast<DWORD>(m.CommonSkinData.SysInactiveBorderColor)},
        {COLOR_HIGHLIGHT, static_cast<DWORD>(m.Palette[pcSelectionBG_Focused])},
        {COLOR_HIGHLIGHTTEXT, static_cast<DWORD>(m.Palette[pcSelectionText_Focused])},
        {COLOR_BTNSHADOW, dark},
        {COLOR_3DDKSHADOW, dark},
        {COLOR_3DLIGHT, light},
        {COLOR_BTNFACE, real[COLOR_BTNFACE]},
        {COLOR_MENU, real[COLOR_MENU]},
        {COLOR_INFOBK, real[COLOR_INFOBK]},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetSysColor(r.index), r.expected) << "index " << r.index;

    // Another thread gets the system's own colours.
    DWORD fromWorker = 0;
    // Joined at once, so the worker has finished writing before its result is read.
    std::thread([&] { fromWorker = GetSysColor(COLOR_WINDOW); }).join();
    EXPECT_EQ(fromWorker, real[COLOR_WINDOW]);

    // Two particular pen colours are exchanged for skin colours, while the third, an arbitrary
    // one, has to come through unchanged.
    EXPECT_EQ(PenColor(CreatePen(PS_SOLID, 1, 15)), static_cast<COLORREF>(m.Palette[pcMainColor]));
    EXPECT_EQ(PenColor(CreatePen(PS_SOLID, 1, 0xC0C0C0)),
              MixColors(static_cast<Cardinal>(m.Palette[pcEditText]), static_cast<Cardinal>(m.Palette[pcEditBG]), 38));
    EXPECT_EQ(PenColor(CreatePen(PS_SOLID, 1, 0x123457)), 0x123457u);

    // One brush per colour, however often it is asked for.
    HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
    EXPECT_EQ(BrushColor(highlight), static_cast<COLORREF>(m.Palette[pcSelectionBG_Focused]));
    // Counted after the first request, which may create the brush. The 50 requests that follow
    // must then add nothing.
    const DWORD gdi = testing_support::GdiObjectCount();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(GetSysColorBrush(COLOR_HIGHLIGHT), highlight);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdi);
    EXPECT_EQ(BrushColor(GetSysColorBrush(COLOR_WINDOW)), static_cast<COLORREF>(m.Palette[pcEditBG]));

    // No visible active form: the real colour.
    s.form->Hide();
    PumpMessages();
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), real[COLOR_WINDOW]);
    s.form->Show();
    SetForegroundWindow(s.form->GetHandle());
    PumpMessages();

    // The option switched off gives the entries back at once, on again
    // patches again; the skin's removal leaves nothing patched.
    m.Options.SetBoolProp(4, false);
    EXPECT_FALSE(SysColorsPatched());
    EXPECT_TRUE(s.EntriesAsBefore());
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), real[COLOR_WINDOW]);
    m.Options.SetBoolProp(4, true);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), static_cast<DWORD>(m.Palette[pcEditBG]));
    // Counted before one more brush is asked for, so the baseline does not include it. If that
    // brush outlived the patch, it would count against the limit checked at the end.
    const DWORD gdiPatched = testing_support::GdiObjectCount();
    GetSysColorBrush(COLOR_WINDOWTEXT);
    m.SetActive(false);
    EXPECT_FALSE(SysColorsPatched());
    EXPECT_FALSE(m.GlobalHookInstalled);
    EXPECT_TRUE(s.EntriesAsBefore());
    EXPECT_LE(testing_support::GdiObjectCount(), gdiPatched) << "the cached brushes go with the patch";
}

TEST(SystemColours, ASecondDefaultManagerTakesThePatchesOver)
{
    ColourScene s;
    ASSERT_TRUE(SysColorsPatched());
    // The second manager has the same skin but not option 4, which is why making it the default
    // takes the patches away until the option is set on it too.
    TOwned<TsSkinManager> second(New<TsSkinManager>(nullptr));
    second->SetSkinDirectory(s.dir.Path());
    second->SetSkinName(L"Blocks");
    EXPECT_TRUE(SysColorsPatched()) << "a manager that is not the default changes nothing";
    second->SetIsDefault(true);
    EXPECT_FALSE(SysColorsPatched()) << "the old default's patches went, the new one does not want them";
    EXPECT_TRUE(s.EntriesAsBefore());
    second->Options.SetBoolProp(4, true);
    EXPECT_TRUE(SysColorsPatched());
    second.reset();
    EXPECT_FALSE(SysColorsPatched()) << "a default manager freed leaves nothing patched";
    EXPECT_TRUE(s.EntriesAsBefore());
    // The second manager was the default when it was freed, so the scene's own manager is put back
    // by hand and the scene is torn down with its manager as the default.
    DefaultManager = s.manager.get();
}

TEST(SystemColours, APatchMadeBeforeAnySkinGoesWithItsManager)
{
    const EntryBytes before = BytesAt(User32("GetSysColor"));
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    // Holds only if no earlier test left a default manager behind, for the new one takes that
    // place by itself.
    ASSERT_EQ(DefaultManager, manager.get());
    // No skin is ever loaded here, so removing a skin cannot undo the patch. It has to go when the
    // manager is destroyed.
    manager->Options.SetBoolProp(4, true);
    EXPECT_TRUE(SysColorsPatched());
    EXPECT_FALSE(manager->GlobalHookInstalled);
    manager.reset();
    EXPECT_FALSE(SysColorsPatched());
    EXPECT_TRUE(BytesAt(User32("GetSysColor")) == before);
}

// ---------------------------------------------------------------------------
// The preview block, sent by a skin editor's stand-in from its own process.

TEST(SkinPreview, ABlockFromAnotherProcessReloadsTheSkinAndNothingElseDoes)
{
    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    ASSERT_EQ(DefaultManager, manager.get());
    TSkinFiles files = DescribedSkinFiles("Blocks");
    WriteSkinFolder(dir.File(L"Blocks"), files);
    manager->SetSkinDirectory(dir.Path());
    manager->SetSkinName(L"Blocks");
    const TColor shipped = manager->Palette[pcMainColor];
    const TColor previewed = 0x00345678;
    ASSERT_NE(shipped, previewed);
    // Changes only the copy in memory, after the folder was written. The folder keeps the shipped
    // colour, so the previewed one can reach the palette only through the block.
    SetOption(files, "GLOBALINFO", "COLOR", std::to_string(previewed));
    const std::string text = FileOf(files, "Options.dat");
    const std::string folder(dir.Path().begin(), dir.Path().end());
    const std::string block = skinwriter::PreviewBlock("Blocks", folder, text);
    ASSERT_EQ(block.size(), SkinPreviewBlockSize);
    const HWND app = Application->GetHandle();

    struct Case {
        const char* what;
        WPARAM wParam;
        std::string bytes;
    };
    std::string wrongMagic = block;
    wrongMagic[1] = 0x01;
    std::string longName = block;
    // The name field starts at offset 4 and is 128 bytes long. Filling it whole leaves no
    // terminating zero inside the field.
    std::memset(longName.data() + 4, 'B', 128);
    // Each row spoils one thing in the message that is accepted further down, wParam 7 with the
    // complete block, so a failure points to the check concerned.
    const Case ignored[] = {
        {"wParam 8", 8, block},
        {"a short block", 7, block.substr(0, SkinPreviewBlockSize - 1)},
        {"a wrong magic", 7, wrongMagic},
        {"a name without its zero", 7, longName},
        {"nothing at all", 7, std::string()},
    };
    for (const Case& c : ignored) {
        ASSERT_TRUE(SendFromAnotherProcess(app, c.wParam, c.bytes, dir.Path(), true));
        EXPECT_EQ(manager->Palette[pcMainColor], shipped) << c.what;
        EXPECT_TRUE(manager->GetActive()) << c.what;
    }

    ASSERT_TRUE(SendFromAnotherProcess(app, 7, block, dir.Path(), true));
    EXPECT_EQ(manager->Palette[pcMainColor], previewed) << "the skin came from the block's text";
    EXPECT_EQ(manager->GetSkinName(), L"Blocks");
    EXPECT_EQ(PreviewOptionText, nullptr) << "the text lives only while it is applied";

    // An option text filling its whole field is read within it.
    std::string full = block;
    // The semicolon opens a comment line, so the filler after it adds no options and the previewed
    // colour still applies.
    std::string padded = text + "\r\n;";
    padded.resize(30001, 'x');
    // The text field starts at offset 644 and holds 30001 bytes. All of them are overwritten, so
    // no zero ends the text and the reader has to stop at the field's length.
    std::memcpy(full.data() + 644, padded.data(), padded.size());
    ASSERT_TRUE(SendFromAnotherProcess(app, 7, full, dir.Path(), true));
    EXPECT_EQ(manager->Palette[pcMainColor], previewed);
    EXPECT_TRUE(manager->GetActive());

    // Ever after, the folder wins over a packed skin of the same name.
    testing_support::WriteBytes(dir.File(L"Blocks.asz"), skinwriter::PackedSkin(DescribedSkinFiles("Blocks")));
    manager->SetSkinName(L"Blocks");
    EXPECT_FALSE(manager->SkinIsPacked);
    EXPECT_EQ(manager->Palette[pcMainColor], shipped) << "the folder's own text once the preview is over";
    // A process-wide flag, cleared by hand so that later tests do not start in the state a preview
    // leaves.
    PreviewSkinApplying = false;
}

// ---------------------------------------------------------------------------
// The application window's messages.

TEST(ApplicationHook, RepaintsFormsLastFirstAndSwallowsThemeChanges)
{
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    ASSERT_EQ(DefaultManager, manager.get());
    std::vector<TForm*> forms;
    std::vector<TForm*> repainted;
    for (int i = 0; i < 3; ++i) {
        TForm* form = New<TForm>(Application);
        // Creates the window without showing the form, so that messages can reach it.
        form->HandleNeeded();
        TWndMethod old = form->WindowProc;
        // Notes the form and then passes the message on to the handler it replaced, so the form
        // behaves as before. The list is captured by reference and has to outlive the forms.
        form->WindowProc = [form, old, &repainted](TMessage& m) {
            if (m.Msg == SkinCommandMessage && m.WParamHi() == SKC_REPAINT)
                repainted.push_back(form);
            old(m);
        };
        forms.push_back(form);
    }
    SendOwnMessage(Application->GetHandle(), 0xB000, 0, 0);
    std::vector<TForm*> expected;
    // The expected order comes from the screen's own list walked backwards, not from the order of
    // creation. Forms that this test did not make are left out.
    for (int i = Screen->FormCount() - 1; i >= 0; --i)
        if (std::find(forms.begin(), forms.end(), Screen->Forms(i)) != forms.end())
            expected.push_back(static_cast<TForm*>(Screen->Forms(i)));
    EXPECT_EQ(repainted, expected);
    ASSERT_EQ(repainted.size(), 3u);

    // A hook added after the manager's sees what it lets through.
    std::vector<UINT> seen;
    Application->HookMainWindow(0x7E57, [&seen](TMessage& m) {
        // Returning false lets the message go on. Of the two messages sent below only WM_NULL
        // arrives here, since the manager's hook has already ended the theme change.
        seen.push_back(m.Msg);
        return false;
    });
    SendMessageW(Application->GetHandle(), WM_THEMECHANGED, 0, 0);
    SendMessageW(Application->GetHandle(), WM_NULL, 0, 0);
    Application->UnhookMainWindow(0x7E57);
    EXPECT_EQ(seen, std::vector<UINT>{WM_NULL});
    for (TForm* form : forms)
        form->Free();
}

// A skinned main form with extended borders, as the application's main form.
struct TMainFormScene : skinned_controls::TControlsScene {
    // Created with the form as its owner, so the scene does not free it.
    TsSkinProvider* provider = nullptr;
    TCustomForm* savedMain = nullptr;
    // The border style and size are settled before the provider is attached, and the provider gets
    // its manager and indexes before PrepareForm uses them. The form becomes the main form last,
    // when it is fully skinned.
    TMainFormScene() : TControlsScene("Borders")
    {
        manager->SetExtendedBorders(true);
        form->SetBorderStyle(bsSizeable);
        form->SetBounds(160, 160, 300, 200);
        PumpMessages();
        provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(manager.get());
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
        savedMain = Application->GetMainForm();
        Application->SetMainForm(form.get());
        PumpMessages();
    }
    // Runs before the base class frees the form, so the application is never left pointing to a
    // main form that is gone.
    ~TMainFormScene() { Application->SetMainForm(savedMain); }
    HWND Wnd() const { return form->GetHandle(); }
    bool BorderShown() const
    {
        auto* border = provider->BorderForm;
        // HandleAllocated is asked first because GetHandle would create the missing window, and a
        // mere query would change what it looks at.
        return border && border->AForm && border->AForm->HandleAllocated() &&
               IsWindowVisible(border->AForm->GetHandle());
    }
    // Sends the command to the application window, not to the form, as that is where the manager's
    // hook listens. The pump then handles whatever the command posted.
    void AppCommand(WPARAM Command)
    {
        SendMessageW(Application->GetHandle(), WM_SYSCOMMAND, Command, 0);
        PumpMessages();
    }
};

TEST(ApplicationHook, MinimiseAndRestoreOfTheMainForm)
{
    const bool savedSetting = IsMinAnimationOn();
    SetMinAnimation(true);
    const bool setting = IsMinAnimationOn();   // Wine may keep it off whatever it is told
    {
        // The scene lives in an inner block, so it is torn down before the system's animation
        // setting is given back.
        TMainFormScene s;
        ASSERT_EQ(DefaultManager, s.manager.get());
        ASSERT_TRUE(s.BorderShown());

        // Without the library's minimise animation the border goes and the
        // command is the application's.
        s.manager->AnimEffects()->Minimizing->Active = false;
        s.AppCommand(SC_MINIMIZE);
        EXPECT_EQ(s.manager->ShowState, saMinimize);
        EXPECT_FALSE(s.BorderShown());
        EXPECT_FALSE(IsIconic(s.Wnd())) << "not handled: the hook leaves it to the application";
        // A command that is neither minimise nor restore puts the recorded state back to saIgnore.
        s.AppCommand(SC_HOTKEY);
        EXPECT_EQ(s.manager->ShowState, saIgnore);

        // With it, and no desktop composition: the form is minimised here,
        // with the system's own animation off meanwhile.
        s.manager->AnimEffects()->Minimizing->Active = true;
        // The unhandled minimise took the border away but left the form as it was. Hiding and
        // showing the form brings the border back for the next part.
        s.form->Hide();
        s.form->Show();
        PumpMessages();
        ASSERT_TRUE(s.BorderShown());
        s.AppCommand(SC_MINIMIZE);
        EXPECT_TRUE(IsIconic(s.Wnd()));
        EXPECT_FALSE(s.BorderShown());
        EXPECT_EQ(IsMinAnimationOn(), setting);
        s.AppCommand(SC_MINIMIZE);
        EXPECT_TRUE(IsIconic(s.Wnd())) << "minimised already: nothing more";

        s.AppCommand(SC_RESTORE);
        EXPECT_EQ(s.manager->ShowState, saRestore);
        EXPECT_FALSE(IsIconic(s.Wnd()));
        EXPECT_TRUE(IsWindowVisible(s.Wnd()));
        EXPECT_EQ(IsMinAnimationOn(), setting);
    }
    SetMinAnimation(savedSetting);
}

// Without the library's minimise animation, a restore of the application
// brings a minimised main form back only under desktop composition and only
// when that form is not on the task bar; otherwise the command stays the
// application window's, which leaves the form as it is.
TEST(ApplicationHook, RestoreUnderCompositionOfAMainFormOffTheTaskBar)
{
    struct TCase {
        bool Composition;
        bool OnTaskBar;
        bool Hidden;   // minimised and then hidden as well
        bool Restored;
    };
    constexpr TCase cases[] = {
        {true, false, false, true},
        {true, false, true, true},
        {true, true, false, false},
        {false, false, false, false},
        {false, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "composition " << c.Composition << ", on the task bar " << c.OnTaskBar
                                        << ", hidden " << c.Hidden);
        // Declared ahead of the scene, so the pretended composition state lasts until the scene
        // has been torn down.
        const skinned_forms::TComposition composition(c.Composition);
        TMainFormScene s;
        s.manager->AnimEffects()->Minimizing->Active = false;
        // Both style bits are cleared first, so that exactly one of them decides whether the form
        // counts as being on the task bar.
        const LONG ex = GetWindowLongW(s.Wnd(), GWL_EXSTYLE) & ~(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW);
        SetWindowLongW(s.Wnd(), GWL_EXSTYLE, ex | (c.OnTaskBar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW));
        ASSERT_EQ(MainFormOnTaskBar(), c.OnTaskBar);
        ShowWindow(s.Wnd(), SW_MINIMIZE);
        // Hidden only after being minimised: a window keeps its minimised state while hidden,
        // which the assertion below relies on.
        if (c.Hidden)
            ShowWindow(s.Wnd(), SW_HIDE);
        PumpMessages();
        ASSERT_TRUE(IsIconic(s.Wnd()));

        s.AppCommand(SC_RESTORE);
        EXPECT_EQ(s.manager->ShowState, saRestore);
        EXPECT_EQ(!IsIconic(s.Wnd()), c.Restored);
        if (c.Restored) {
            EXPECT_TRUE(IsWindowVisible(s.Wnd()));
        }
        // In the rows that expect no restore the form is still minimised. It is brought back so
        // that each scene ends with a normal window.
        ShowWindow(s.Wnd(), SW_RESTORE);
        PumpMessages();
    }
}

// #32768 is the window class of menus. The search covers the top-level windows of the whole
// desktop, so a result need not be visible or belong to this test.
HWND FindMenuWindow()
{
    return FindWindowW(L"#32768", nullptr);
}

// Global because a timer callback gets no pointer to the test's own data.
bool menuSeen = false;

// Runs inside the menu's own message loop, while the test is still blocked in SendMessageW. A tick
// that finds no visible menu does nothing and the next one looks again. Once a menu is found the
// timer is ended first, so Escape is pressed only once.
void CALLBACK CloseMenuTimer(HWND, UINT, UINT_PTR Id, DWORD)
{
    if (HWND menu = FindMenuWindow(); menu && IsWindowVisible(menu)) {
        menuSeen = true;
        KillTimer(nullptr, Id);
        keybd_event(VK_ESCAPE, 0, 0, 0);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    }
}

TEST(ApplicationHook, TheTaskBarsMenuRequestDropsTheSystemMenu)
{
    TMainFormScene s;
    // The simulated Escape goes to whichever window has the keyboard, so the form has to be in
    // front.
    SetForegroundWindow(s.Wnd());
    PumpMessages();
    // A hook added after the manager's sees the request only when the
    // manager's leaves it; it keeps the system's own menu away.
    int passedOn = 0;
    Application->HookMainWindow(0x7E58, [&passedOn](TMessage& m) {
        passedOn += m.Msg == 0x313;
        return m.Msg == 0x313;
    });
    const TScopeExit unhook([] { Application->UnhookMainWindow(0x7E58); });

    menuSeen = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseMenuTimer);
    SendMessageW(Application->GetHandle(), 0x313, 0, 0);
    // Ends the timer when no menu came up. If the callback has ended it already, this call does
    // nothing.
    KillTimer(nullptr, timer);
    PumpMessages();
    EXPECT_TRUE(menuSeen) << "a menu window showed while the request ran";
    EXPECT_EQ(passedOn, 0);
    EXPECT_TRUE(!FindMenuWindow() || !IsWindowVisible(FindMenuWindow())) << "Escape closed it";

    // A main form owned by the application window is not on the task bar:
    // the button and its menu are the application window's.
    SetWindowLongPtrW(s.Wnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Application->GetHandle()));
    menuSeen = false;
    const UINT_PTR again = SetTimer(nullptr, 0, 50, CloseMenuTimer);
    SendMessageW(Application->GetHandle(), 0x313, 0, 0);
    KillTimer(nullptr, again);
    SetWindowLongPtrW(s.Wnd(), GWLP_HWNDPARENT, 0);
    PumpMessages();
    EXPECT_FALSE(menuSeen);
    // The counter runs on through the whole test: 0 after the menu, 1 after this request and 2
    // after the one without a provider.
    EXPECT_EQ(passedOn, 1);

    // Without a provider on the main form the request passes on.
    s.provider->Free();
    PumpMessages();
    SendMessageW(Application->GetHandle(), 0x313, 0, 0);
    EXPECT_EQ(passedOn, 2);
}

TEST(ApplicationHook, TaskBarPicturesAreAnsweredOnlyWhenAskedFor)
{
    TMainFormScene s;
    std::vector<UINT> passed;
    Application->HookMainWindow(0x7E59, [&passed](TMessage& m) {
        if (m.Msg == 0x323 || m.Msg == 0x326)
            passed.push_back(m.Msg);
        // Keeps the two messages from going further and lets the others through, so a recorded
        // message is one the manager did not answer.
        return m.Msg == 0x323 || m.Msg == 0x326;
    });
    const TScopeExit unhook([] { Application->UnhookMainWindow(0x7E59); });
    const HWND app = Application->GetHandle();
    const bool saved = TaskbarThumbnails;
    const TScopeExit back([saved] { TaskbarThumbnails = saved; });

    TaskbarThumbnails = false;
    SendMessageW(app, 0x323, 0, MAKELPARAM(120, 160));
    SendMessageW(app, 0x326, 0, 0);
    EXPECT_EQ(passed, (std::vector<UINT>{0x323, 0x326})) << "switched off: not the manager's";

    passed.clear();
    TaskbarThumbnails = true;
    SendMessageW(app, 0x323, 0, MAKELPARAM(0, 160));
    EXPECT_EQ(passed, std::vector<UINT>{0x323}) << "a zero size is no request";
    passed.clear();
    EXPECT_EQ(SendMessageW(app, 0x323, 0, MAKELPARAM(120, 160)), 0);
    EXPECT_EQ(SendMessageW(app, 0x326, 0, 0), 0);
    EXPECT_TRUE(passed.empty()) << "both answered by the manager";
}

// Run alone in a process of its own by the test below: it ends the
// application, which no other test may see.
TEST(ApplicationHookChild, DISABLED_TheMainFormHidesAnimatedAsTheApplicationEnds)
{
    TMainFormScene s;
    ASSERT_TRUE(s.BorderShown());
    s.manager->AnimEffects()->FormHide->Time = 120;
    // Imitates the notice the application window gets when it is hidden without being moved or
    // resized.
    WINDOWPOS pos{};
    pos.hwnd = Application->GetHandle();
    pos.flags = SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE;
    // Not while the application goes on.
    SendMessageW(Application->GetHandle(), WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    EXPECT_FALSE(s.provider->SkipAnimation);
    EXPECT_TRUE(s.BorderShown());
    Application->Terminate();
    // Terminate only asks for the end. The flag checked next is set once the quit message has been
    // taken from the queue.
    Application->ProcessMessages();
    ASSERT_TRUE(Application->Terminated());
    SendMessageW(Application->GetHandle(), WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    EXPECT_TRUE(s.provider->SkipAnimation);
    EXPECT_TRUE(s.provider->GetFormState() & 0x200);
    EXPECT_EQ(s.provider->BorderForm, nullptr) << "the border went with the hidden form";
    SendMessageW(Application->GetHandle(), WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    EXPECT_TRUE(s.provider->SkipAnimation) << "played once";
}

TEST(ApplicationHook, TheMainFormHidesAnimatedAsTheApplicationEnds)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program starts itself again with a filter for that single test. The path is quoted
    // because it may contain spaces, and the extra switch is needed because the DISABLED_ prefix
    // keeps the test out of ordinary runs.
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests "
                           L"--gtest_filter=ApplicationHookChild.DISABLED_TheMainFormHidesAnimatedAsTheApplicationEnds";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, 120000);
    // Starts as a failure, so an exit code that cannot be read is not taken for success. If the
    // wait of two minutes runs out, the code reported for a running process is not 0 either, and
    // the check fails.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u) << "the child's checks failed (its output is above)";
}

} // namespace
