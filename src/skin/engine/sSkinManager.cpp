// The skin manager's life cycle: construction and destruction, the skin
// change and removal sequences with the notifications they send, the update
// bracket, skin directories, the control under the mouse, and the unit's
// start-up.
//
// Every sequence that sets a flag or freezes forms undoes that on every
// exit, an exception included: a stuck flag would keep the manager from
// ever announcing a skin again.
#include "sSkinManager.h"
#include "sMenuHooks.h"
#include "sCommonData.h"
#include "sSkinProvider.h"
#include "sMDISupport.h"
#include "sFrameHooks.h"
#include "acFontStore.h"
#include "acSkinList.h"
#include "acSkinPack.h"
#include "sSkinLoader.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Registry.h"
#include "ScopeExit.h"
#include "acMessageBox.h"
#include "acLibraryGlobals.h"
#include "sFormRegistry.h"
#include "acntUtils.h"
#include "sGraphUtils.h"
#include "sVclUtils.h"
#include "ProcBinding.h"
#include "UniqueHandle.h"
#include "OwnMessages.h"

// Loads, announces and removes a skin for the whole application. A new name or an activation ends
// in ChangeSkinName, which loads the tables and then calls SendNewSkin or SendRemoveSkin to tell
// forms, menus and foreign controls; RepaintForms closes the sequence by unlocking the forms.
// BeginUpdate holds the announcement back until EndUpdate sends it once. Managers share
// DefaultManager and SkinChanging, which are process-wide. A timer watches the hot window and the
// hot graphic control, which SetActiveControl and SetActiveGraphControl swap.
// sSkinManager_Initialize must run before the first manager is made, because registering the
// application hook depends on IsNTFamily.
void (*ForeignSkinStateProc)(bool SkinActive) = nullptr;
void (*ForeignSkinLoadedProc)() = nullptr;
void (*SkinnedMenusStateProc)(TsSkinManager* Manager) = nullptr;
bool SkinChanging = false;
bool IsNTFamily = false;

namespace {

// Holds a reference on the library for as long as SetProcessDPIAwareProc points into it.
TModuleHandle User32Module;
BOOL(WINAPI* SetProcessDPIAwareProc)() = nullptr;

bool InState(const TComponent* c, TComponentStateItem item)
{
    return c->ComponentState().Contains(item);
}

TMessage CommandMessage(int Command, LPARAM LParam)
{
    TMessage m{};
    m.Msg = SkinCommandMessage;
    m.WParam = SkinCommandWParam(Command);
    m.LParam = LParam;
    return m;
}

// To the forms being designed and the skinned forms at design time, else
// to every form of the application.
void SendToForms(const TsSkinManager* Manager, int Command, LPARAM LParam)
{
    TMessage m = CommandMessage(Command, LParam);
    if (InState(Manager, csDesigning))
        BroadcastToSkinnedForms(m);
    else
        BroadcastToApplicationForms(m);
}

void CallDPIAware(const TsSkinManager* Manager)
{
    // The pointer stays null when the system lacks the function, so it is tested before each call.
    if (SetProcessDPIAwareProc && Manager->Options.GetScaleMode() != smOldMode)
        SetProcessDPIAwareProc();
}

// The window under the cursor belongs to Wnd (or is Wnd).
bool MouseOverWindow(HWND Wnd)
{
    POINT p;
    if (!GetCursorPos(&p))
        return false;
    HWND under = WindowFromPoint(p);
    // IsChild covers descendants at any depth, so a nested child under the cursor counts as well.
    return under && (under == Wnd || IsChild(Wnd, under));
}

// A graphic control has no window, so its bounds are compared in the client coordinates of its
// parent. With the parent's client origin at screen (100, 200) and bounds (10, 10)-(60, 30), a
// cursor at (120, 215) becomes (20, 15) and is inside. Without a parent window the answer is
// false.
bool MouseOverControl(TControl* Control)
{
    POINT p;
    TWinControl* parent = Control->GetParent();
    if (!parent || !parent->HandleAllocated() || !GetCursorPos(&p))
        return false;
    ScreenToClient(parent->GetHandle(), &p);
    return TRect(Control->GetBoundsRect()).Contains(p);
}

} // namespace

// ---------------------------------------------------------------------------
TsSkinManager::TsSkinManager(TComponent* AOwner) : TComponent(AOwner), Options(this)
{
    CommonSkinData.Reset();
    FEffects.reset(New<TacSkinEffects>(this));
    FFonts.reset(New<TacFonts>(this));
    FThirdParty.reset(New<TsThirdPartyList>());
    SysFontScale = ReadSysFontScale();
    for (auto& list : FThirdLists) {
        list.reset(New<TStringList>());
        list->SetCaseSensitive(true);
    }
    CommonSkinData.SysInactiveBorderColor = ColorToRGB(clInactiveBorder);
    FCommonSections.reset(New<TStringList>());
    FCommonSections->SetCaseSensitive(true);
    FMenuSupport.reset(New<TacMenuSupport>());
    FScrollsOptions.reset(New<TacScrollBarsSupport>(this));
    FButtonsOptions.reset(New<TacButtonsSupport>(this));
    FLabelsOptions.reset(New<TacLabelsSupport>());
    FAnimEffects.reset(New<TacAnimEffects>(this));
    FInternalSkins.reset(New<TsStoredSkins>(this));
    FEmbeddedFonts.reset(New<TacEmbeddedFonts>(this, efkSkinManager));
    FSkinListController.reset(New<TacSkinListController>(this));
    // The first manager made becomes the default; later ones leave it in place and register no
    // application hook.
    if (!DefaultManager)
        DefaultManager = this;
    if (DefaultManager == this)
        RegisterApplicationHook(this);
    // The timer has no owner component, so its life is bound to this manager alone. Its handler
    // captures this, which is why the destructor drops it before the members the handler touches.
    TimerCheckHot.reset(New<TTimer>(nullptr));
    TimerCheckHot->SetEnabled(false);   // runs while a control is hot
    TimerCheckHot->SetInterval(100);
    TimerCheckHot->OnTimer = [this](TObject*) { CheckHotControl(); };
}

void TsSkinManager::AfterConstruction()
{
    TComponent::AfterConstruction();
    // Every cached index starts at -1.
    InitConstantIndexes();
    UpdateThirdLists(this, false);
    if (FSkinDirectory.empty())
        FSkinDirectory = L"c:\\Skins";
    // A manager read from a form gets these two steps in Loaded instead, when its properties are
    // known.
    if (!InState(this, csLoading) && !InState(this, csReading) && !InState(this, csDesigning) &&
        ForeignSkinStateProc) {
        CallDPIAware(this);
        ForeignSkinStateProc(FActive && !FSkinName.empty());
    }
}

void TsSkinManager::BeforeDestruction()
{
    // The forms hear of the removal while the manager is still whole; the
    // skin list's viewers do not: they may have gone before it.
    if (CommonSkinData.Active) {
        // With the controller moved out of the member, the test at the end of SetActive finds null
        // and sends nothing to the viewers. It is put back afterwards so that the destructor frees
        // it in its usual place.
        TOwned<TacSkinListController> list = std::move(FSkinListController);
        SetActive(false);
        FSkinListController = std::move(list);
    }
    // Written to the field directly, because the setter could reload the skin and repaint the
    // forms of a manager that is going.
    FExtendedBorders = false;
    TComponent::BeforeDestruction();
}

TsSkinManager::~TsSkinManager()
{
    UnregisterApplicationHook(this);
    TimerCheckHot.reset();
    // Takes back the request made in SetActiveGraphControl, so that the control does not notify a
    // manager that no longer exists.
    if (FActiveGraphControl)
        FActiveGraphControl->RemoveFreeNotification(this);
    FreeSkinTables();
    FSkinListController.reset();
    FInternalSkins.reset();
    UnloadFonts(FEmbeddedFonts.get());
    // The hooks go before DefaultManager is cleared: UninstallHook restores the system colours
    // only while this manager still counts as the default.
    if (DefaultManager == this) {
        UninstallHook();
        DefaultManager = nullptr;
    }
    SaveThirdLists(this);
}

void TsSkinManager::Loaded()
{
    // Read before anything is announced, so that OnActivate fires only when this call is what made
    // the skin active.
    const bool wasActive = CommonSkinData.Active;
    // The inherited call ends the csLoading state. SendNewSkin returns at once in that state, so
    // announcing the skin any earlier would do nothing.
    TComponent::Loaded();
    if (!InState(this, csDesigning))
        CallDPIAware(this);
    if (FSkinDirectory.empty())
        FSkinDirectory = L"c:\\Skins";
    if (FMenuSupport->IcoLineSkin.empty())
        FMenuSupport->IcoLineSkin = L"ICOLINE";
    UpdateThirdLists(this, false);
    // A skin name set while the properties were read had its announcement skipped; this makes up
    // for it. No repaint is asked for.
    if (FActive && !FSkinName.empty())
        SendNewSkin(false);
    UpdateDialogRule();
    if (ForeignSkinStateProc && !InState(this, csLoading) && !InState(this, csReading))
        ForeignSkinStateProc(FActive && !FSkinName.empty());
    if (!wasActive && CommonSkinData.Active && !InState(this, csDesigning) && OnActivate)
        OnActivate(this);
    // The form that holds the manager was made before any hook could see it.
    auto* ownerForm = dynamic_cast<TCustomForm*>(GetOwner());
    if (!InState(this, csDesigning) && AttachFormProviderProc && ownerForm && ownerForm->HandleAllocated())
        AttachFormProviderProc(ownerForm->GetHandle());
}

void TsSkinManager::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The hot-control timer must never reach a freed control.
    if (Operation == opRemove && AComponent == FActiveGraphControl)
        FActiveGraphControl = nullptr;
}

// ---------------------------------------------------------------------------
// Skin change and removal.

void TsSkinManager::SetSkinName(const String& Value)
{
    // The list's viewers are told whatever came of the change, including a failed load or an
    // inactive manager that merely stored the name.
    ChangeSkinName(Value);
    if (FSkinListController)
        FSkinListController->SendSkinChanged();
}

// While the manager is inactive only the name is stored, and SetActive(true) later passes that
// same name back in here to load it. While active, the order is: OnBeforeChange, freeze the forms
// if the change is animated, load, announce, OnActivate if the skin is new, OnAfterChange.
void TsSkinManager::ChangeSkinName(const String& Value)
{
    const String oldName = FSkinName;
    FSkinName = Value;
    // Taken before CommonSkinData.Reset below, since it has to describe the state before this
    // change.
    const bool wasActive = CommonSkinData.Active;
    if (FActive) {
        if (OnBeforeChange)
            OnBeforeChange(this);
        bool prepared = false;
        bool finished = false;
        // Runs on every way out. The forms are unlocked here only if they were prepared and the
        // announcement did not complete; after a completed one a second unlock would be surplus.
        TScopeExit restore([&] {
            SkinChanging = false;
            if (prepared && !finished)
                UnlockFormsAfterSkinUpdate(this, 0);
        });
        // Within an update bracket nothing is announced here, so nothing would release prepared
        // forms; NoAutoUpdate therefore rules the preparation out.
        if (GetExtendedBorders() && !NoAutoUpdate && FAnimEffects->SkinChanging->Active &&
            FEffects->AllowAnimation) {
            PrepareFormsForSkinChange(this);
            prepared = true;
        }
        SkinChanging = true;
        // A failed load keeps these tables, or, without any, leaves no skin.
        const bool hadSkin = !gd.empty();
        const bool wasPacked = SkinIsPacked;
        CommonSkinData.Reset();
        // Drops the extension whatever its case: "Ocean.asz" is loaded as "Ocean". A name of just
        // those four characters is kept, as the result would be empty.
        if (FSkinName.size() > 4 && UpperCase(FSkinName.substr(FSkinName.size() - 4)) == L".ASZ")
            FSkinName.resize(FSkinName.size() - 4);
        // After a failure the name and the packed flag go back to describing the tables still in
        // memory. With an earlier skin the code carries on and announces that one again, which
        // also releases prepared forms. Without one FActive becomes false and the removal branch
        // below runs.
        try {
            ReloadCurrentSkin(*this);
        } catch (const Exception& e) {
            const String failed = FSkinName;
            // Assigned directly, since going through the setter would start another load.
            FSkinName = oldName;
            SkinIsPacked = wasPacked;
            if (!hadSkin)
                FActive = false;
            ShowErrorMessage(e.Message() + L"\r\n\r\nThe skin \"" + failed + L"\" was not loaded" +
                             (hadSkin ? L"; \"" + oldName + L"\" stays." : String(L".")));
        }
        if (!FActive) {
            SendRemoveSkin();
            InitConstantIndexes();
            if (!InState(this, csDesigning) && OnDeactivate)
                OnDeactivate(this);
        } else if (!NoAutoUpdate)
            SendNewSkin(true);
        finished = true;
        if (!wasActive && CommonSkinData.Active && !InState(this, csLoading) && !InState(this, csDesigning) &&
            OnActivate)
            OnActivate(this);
        // Cleared ahead of the event, so that a handler sees the change as over and may start
        // another one.
        SkinChanging = false;
        // Inside an update bracket this event is left to EndUpdate, which raises it once for all
        // changes made.
        if (!NoAutoUpdate && OnAfterChange)
            OnAfterChange(this);
    }
    UpdateDialogRule();
}

// Announces the tables already in memory; it loads nothing. Repaint also decides whether the forms
// are locked first, and that lock is released by RepaintForms at the end.
void TsSkinManager::SendNewSkin(bool Repaint)
{
    if (InState(this, csLoading) || InState(this, csReading))
        return;
    ManagerState.Include(msSkinLoading);
    TScopeExit done([this] { ManagerState.Exclude(msSkinLoading); });
    if (IsDefault())
        ClearGlowEffects(true);
    // RepaintForms returns before its unlock at design time, so the forms are not locked then
    // either.
    if (Repaint && !InState(this, csDesigning))
        LockFormsForSkinUpdate(this);
    SendToForms(this, SKC_SKIN_LOADED, reinterpret_cast<LPARAM>(this));
    CommonSkinData.Active = true;
    if (IsDefault() && !GlobalHookInstalled)
        InstallHook();
    if (ForeignSkinStateProc)
        ForeignSkinStateProc(true);
    if (ForeignSkinLoadedProc)
        ForeignSkinLoadedProc();
    if (SkinnedMenusStateProc)
        SkinnedMenusStateProc(this);
    // A skin that names no font of its own falls back to the stored default font.
    if (FFonts->GetMainMode() == fmFromSkin)
        ChangeAppFont(CommonSkinData.MainFont.empty() ? DefStoredFontName : CommonSkinData.MainFont, false);
    // The argument is false because the forms were locked above; RepaintForms still does the
    // unlocking.
    if (Repaint)
        RepaintForms(false);
}

void TsSkinManager::SendRemoveSkin()
{
    if (IsDefault() && ForeignSkinStateProc)
        ForeignSkinStateProc(false);
    SkinRemoving = true;
    TScopeExit done([this] { SkinRemoving = false; });
    // Once the application has terminated, changing the font would only set off work on forms that
    // are about to go.
    if (FFonts->GetMainMode() == fmFromSkin && !(Application && Application->Terminated()))
        ChangeAppFont(DefStoredFontName, false);
    ClearGlowEffects(true);
    UninstallHook();
    CommonSkinData.Reset();
    SendToForms(this, SKC_SKIN_REMOVED, reinterpret_cast<LPARAM>(this));
    if (SkinnedMenusStateProc)
        SkinnedMenusStateProc(this);
    // The tables go last, so they still exist while the forms and the menus handle the removal.
    FreeSkinTables();
}

// Loads the stored skin name or removes the skin, and does neither when the value is unchanged.
// The viewers of the skin list are told in each case.
void TsSkinManager::SetActive(bool Value)
{
    if (Value != FActive) {
        // Set before ChangeSkinName, which loads nothing while FActive is false.
        FActive = Value;
        if (Value) {
            // ChangeSkinName rather than SetSkinName, because the latter would notify the list a
            // second time.
            ChangeSkinName(FSkinName);
        } else {
            if (!FSkinName.empty() && !InState(this, csLoading))
                SendRemoveSkin();
            InitConstantIndexes();
            UpdateDialogRule();
            if (!InState(this, csDesigning) && OnDeactivate)
                OnDeactivate(this);
        }
    }
    if (FSkinListController)
        FSkinListController->SendSkinChanged();
}

void TsSkinManager::SetSkinDirectory(const String& Value)
{
    if (Value == FSkinDirectory)
        return;
    FSkinDirectory = Value;
    // Keeps the resolved path in step with the property. The current skin is not reloaded; only
    // the list of available skins is rebuilt.
    CommonSkinData.SkinPath = GetFullSkinDirectory();
    if (FSkinListController)
        FSkinListController->ResetList(true);
    if (OnSkinListChanged)
        OnSkinListChanged(this);
}

void TsSkinManager::SetSkinsFilter(TacSkinsFilter Value)
{
    if (Value == FSkinsFilter)
        return;
    FSkinsFilter = Value;
    if (FSkinListController)
        FSkinListController->ResetList(true);
    if (OnSkinListChanged)
        OnSkinListChanged(this);
}

void TsSkinManager::SetSkinningRules(TacSkinningRules Value)
{
    FSkinningRules = Value;
    UpdateDialogRule();
}

// With AppFolder "C:\Apps\Demo\", "..\Skins" gives "C:\Apps\Skins\", ".\Skins" and "Skins" both
// give "C:\Apps\Demo\Skins\", and an empty directory gives the application folder. A path with a
// colon or a double backslash counts as absolute and is kept. Only the first ".." is resolved
// here; further ones stay in the text.
String ResolveSkinDirectory(const String& Directory, const String& AppFolder)
{
    const String& dir = Directory;
    const String& app = AppFolder;
    String result;
    if (dir.rfind(L"..", 0) == 0) {
        String parent = app;
        // Removes the trailing delimiter, without which the loop below would stop at once and find
        // no parent.
        if (!parent.empty())
            parent.pop_back();
        while (!parent.empty() && parent.back() != L'\\' && parent.back() != L'/')
            parent.pop_back();
        // A folder at a drive's root has no parent: stay at the root.
        if (parent.empty())
            parent = app;
        // Skips the two dots and the delimiter after them; a bare ".." has nothing further to add.
        result = parent + (dir.size() > 3 ? dir.substr(3) : String());
    } else if (dir.rfind(L".\\", 0) == 0 || dir.rfind(L"./", 0) == 0)
        result = app + dir.substr(2);
    else if (dir == L".")
        result = app;
    else if (dir.find(L':') == String::npos && dir.find(L"\\\\") == String::npos)
        result = app + dir;
    else
        result = dir;
    return AddPathDelimiter(result);
}

String TsSkinManager::GetFullSkinDirectory() const
{
    return ResolveSkinDirectory(FSkinDirectory, ExtractFilePath(ParamStr(0)));
}

void TsSkinManager::SetCommonSections(TStrings* Value)
{
    FCommonSections->Clear();
    for (int i = 0; i < Value->Count(); ++i) {
        // Spaces are removed so that "Name = 1" is stored as "Name=1". Lines starting with a
        // semicolon keep theirs, and empty lines are kept too.
        String line = (*Value)[i];
        if (!line.empty() && line[0] != L';')
            line = StringReplace(line, L" ", L"", {rfReplaceAll});
        FCommonSections->Add(line);
    }
    // While the component is read, the skin name that follows loads them.
    if (!InState(this, csLoading))
        SetSkinName(FSkinName);
}

String TsSkinManager::GetSkinInfo() const
{
    if (!CommonSkinData.Active)
        return L"N/A";
    wchar_t text[32];
    // The %g format drops trailing zeros, so 7.50 reads "7.5" and 7.0 reads "7".
    swprintf(text, 32, L"%g", CommonSkinData.Version);
    return text;
}

void TsSkinManager::SetSkinnedPopups(bool Value)
{
    if (Value == FSkinnedPopups)
        return;
    FSkinnedPopups = Value;
    if (!InState(this, csDesigning) && IsDefault() && MenuHooks.SkinnedPopupsChanged)
        MenuHooks.SkinnedPopupsChanged(this, Value);
}

bool TsSkinManager::GetExtendedBorders() const
{
    // The stored wish can be true while this answers false, on a system without layered windows.
    // Code that acts on the borders should ask here and not read the field.
    return FExtendedBorders && LayeredWindowsAvailable();
}

void TsSkinManager::SetExtendedBorders(bool Value)
{
    if (Value == FExtendedBorders)
        return;
    FExtendedBorders = Value;
    // Without an active skin the value is simply kept for the next load.
    if (!CommonSkinData.Active)
        return;
    {
        // The inner block ends the changing state before the forms repaint below.
        SkinChanging = true;
        TScopeExit clear([] { SkinChanging = false; });
        CheckShadows();
        ReloadCurrentSkinOrSay(*this);
    }
    if (!InState(this, csLoading) && !InState(this, csReading) && !InState(this, csDesigning))
        RepaintForms(true);
}

void TsSkinManager::SetIsDefault(bool Value)
{
    if (!Value && DefaultManager)
        return;
    // The old default gives up its hooks while it is still the default, because UninstallHook
    // checks that before it restores the system colours.
    if (DefaultManager && DefaultManager != this)
        DefaultManager->UninstallHook();   // only one manager hooks the application
    DefaultManager = this;
    if (FActive)
        SendNewSkin(true);
    else
        SendRemoveSkin();
}

void TsSkinManager::UpdateDialogRule()
{
    // The setting is global, so a manager that is not the default must leave it alone.
    if (IsDefault())
        UseLatestCommonDialogs = !(FSkinningRules.Contains(srStdDialogs) && FActive);
}

// ---------------------------------------------------------------------------
// Updates and repainting.

void TsSkinManager::BeginUpdate()
{
    // A flag and not a counter: with nested brackets the first EndUpdate already ends the update.
    NoAutoUpdate = true;
}

void TsSkinManager::EndUpdate(bool Repaint, bool AllowAnimation)
{
    // Cleared first, because RepaintForms, reached through UpdateSkin, reads it when it unlocks
    // the forms.
    NoAutoUpdate = false;
    {
        TacSkinChanging* changing = FAnimEffects->SkinChanging.get();
        const bool wasActive = changing->Active;
        if (!AllowAnimation)
            changing->Active = false;
        // Covers UpdateSkin alone, so the user's animation setting is back in place before
        // OnAfterChange is raised, and also if the update throws.
        TScopeExit restore([&] { changing->Active = wasActive; });
        UpdateSkin(Repaint);
    }
    if (OnAfterChange)
        OnAfterChange(this);
}

void TsSkinManager::UpdateSkin(bool Repaint)
{
    if (FActive)
        SendNewSkin(Repaint);
}

void TsSkinManager::UpdateSkinSection(const String& SectionName)
{
    const String name = UpperCase(SectionName);
    // The message carries pointers to these two locals, so both must outlive the SendToForms call.
    const TLibraryRequest marked(SKC_SECTION_CHANGED, name.c_str());
    SendToForms(this, SKC_SECTION_CHANGED, marked.Param());
}

void TsSkinManager::RepaintForms(bool DoLockForms)
{
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    if (!InState(this, csDesigning)) {
        // Every form is told to reload its data before the first one repaints.
        TMessage reload = CommandMessage(SKC_RELOAD_DATA, self);
        BroadcastToApplicationForms(reload);
    }
    TMessage repaint = CommandMessage(SKC_REPAINT_SKIN, self);
    if (InState(this, csDesigning)) {
        BroadcastToSkinnedForms(repaint);
        return;
    }
    if (InState(this, csLoading))
        BroadcastToApplicationForms(repaint);
    else {
        if (DoLockForms)
            LockFormsForSkinUpdate(this);
        bool unlocked = false;
        // If the broadcast throws, the forms are still unlocked. The flag is set before the
        // regular unlock, so an exception from that call does not cause a second one.
        TScopeExit unlock([&] {
            if (!unlocked)
                UnlockFormsAfterSkinUpdate(this, 0);
        });
        BroadcastToApplicationForms(repaint);
        unlocked = true;
        UnlockFormsAfterSkinUpdate(this, NoAutoUpdate ? 0 : 1);
    }
    if (RepaintListenerControl && RepaintListenerControl->HandleAllocated())
        SendOwnMessage(RepaintListenerControl->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN),
                       self);
    // The skinned system dialogs are no forms of the application.
    if (FrameHooks.RedrawDialogs)
        FrameHooks.RedrawDialogs();
}

// ---------------------------------------------------------------------------
// The control under the mouse.

void TsSkinManager::SetActiveControl(HWND Value)
{
    if (Value == FActiveControl)
        return;
    // Moving from the hot window to one of its own children keeps the parent hot while the cursor
    // is still over it.
    if (FActiveControl && IsWindow(FActiveControl) && MouseOverWindow(FActiveControl) &&
        (Value == FActiveControl || (Value && IsChild(FActiveControl, Value))))
        return;
    // The graphic control may refuse to be released, see SetActiveGraphControl; the hot window
    // then stays as it is too.
    if (FActiveGraphControl) {
        SetActiveGraphControl(nullptr);
        if (FActiveGraphControl)
            return;
    }
    // The field is updated before any message goes out, so a handler that calls back in here finds
    // the new state.
    const HWND old = FActiveControl;
    FActiveControl = Value;
    TimerCheckHot->SetEnabled(Value != nullptr);
    // The old window may have been destroyed while it was hot, hence the check before sending.
    if (old && IsWindow(old))
        SendWndCommand(old, SKC_MOUSE_OUT, reinterpret_cast<LPARAM>(this));
    if (Value)
        SendWndCommand(Value, SKC_MOUSE_IN, reinterpret_cast<LPARAM>(this));
}

void TsSkinManager::SetActiveGraphControl(TControl* Value)
{
    if (Value == FActiveGraphControl)
        return;
    if (GetOwner() && InState(GetOwner(), csDestroying))
        return;
    // A request to clear is refused while the control's own skin data still says the mouse is
    // above it. Changing to another control is not subject to this test.
    if (!Value && FActiveGraphControl) {
        auto* data = reinterpret_cast<TsCommonData*>(
            SendControlCommand(FActiveGraphControl, SKC_QUERY_SKIN_DATA, 0));
        if (data && data->FMouseAbove)
            return;
    }
    TControl* old = FActiveGraphControl;
    if (old) {
        old->RemoveFreeNotification(this);
        SendControlCommand(old, SKC_MOUSE_OUT, reinterpret_cast<LPARAM>(this));
    }
    FActiveGraphControl = Value;
    // Asks for the notice that lets Notification clear the pointer when the control is freed.
    if (Value)
        Value->FreeNotification(this);
}

void TsSkinManager::CheckHotControl()
{
    if (!FActiveControl)
        return;
    RECT r;
    POINT p;
    // The window is released when it is gone or the cursor has left its rectangle. If either
    // position cannot be read it stays hot until a later tick.
    if (!IsWindow(FActiveControl) ||
        (GetWindowRect(FActiveControl, &r) && GetCursorPos(&p) && !PtInRect(&r, p)))
        SetActiveControl(nullptr);
    // Read only now, because SetActiveControl above may already have cleared it.
    TControl* graphic = FActiveGraphControl;
    if (graphic && !InState(graphic, csDestroying) && !MouseOverControl(graphic))
        SendControlCommand(graphic, SKC_MOUSE_OUT, reinterpret_cast<LPARAM>(graphic));
}

// ---------------------------------------------------------------------------
Integer ReadSysFontScale()
{
    // Maps the DPI in steps: 96 gives 0, 120 gives 1, 144 gives 2 and 192 or more gives 3; a value
    // in between takes the lower step, so 168 gives 2. A missing value or a failed read gives 0.
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    int dpi = 0;
    try {
        if (reg.OpenKeyReadOnly(L"Control Panel\\Desktop\\WindowMetrics") && reg.ValueExists(L"AppliedDPI"))
            dpi = reg.ReadInteger(L"AppliedDPI");
    } catch (const Exception&) {
        dpi = 0;
    }
    if (dpi >= 192)
        return 3;
    if (dpi >= 144)
        return 2;
    if (dpi >= 120)
        return 1;
    return 0;
}

void sSkinManager_Initialize()
{
    sCommonData_Initialize();
    sSkinProvider_Initialize();
    OSVERSIONINFOW info{};
    // GetVersionExW requires the size to be filled in beforehand and fails otherwise, which would
    // leave IsNTFamily false.
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    IsNTFamily = GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
#pragma GCC diagnostic pop
    // Starts at 1 because parameter 0 is the program itself. The first match, in any case, shows
    // the version, and start-up then goes on.
    for (int i = 1; i <= ParamCount(); ++i)
        if (LowerCase(ParamStr(i)) == L"/acver") {
            ShowMessage(L"Skin library v" + TsSkinManager::GetVersion());
            break;
        }
    ReadAnimSettingProc = ReadManagerAnimSetting;
    User32Module.Reset(LoadLibraryW(L"user32.dll"));
    SetProcessDPIAwareProc = nullptr;
    if (User32Module)
        BindProc(SetProcessDPIAwareProc, User32Module.Get(), "SetProcessDPIAware");
}

void sSkinManager_Finalize()
{
    // The two units are closed in the reverse of the order in which they were started.
    sSkinProvider_Finalize();
    sCommonData_Finalize();
    ReadAnimSettingProc = nullptr;
    // Cleared before the module is released, so that it never points into a library that is no
    // longer held.
    SetProcessDPIAwareProc = nullptr;
    User32Module.Reset();
}
