// The default manager's application hooks: the application window's
// messages, the thread-wide window hook that skins dialogs and popup menus,
// and the system colour functions answered from the skin. Only one manager,
// the default one, holds them at a time.
#include "Forms.h"
#include "OwnMessages.h"
#include "ScopeExit.h"
#include "acApiPatch.h"
#include "acLibraryGlobals.h"
#include "acntUtils.h"
#include "sFormAnimations.h"
#include "sSkinProviderAnim.h"
#include "sSkinProviderFrame.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "sSkinLoader.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include <cstring>
#include <map>

// Ties the default manager into the application. InstallHook and UninstallHook bracket the
// thread's window hook and the patched colour functions, which answer from the skin's palette on
// the main thread and otherwise pass on to the originals. ApplicationHook is a separate path,
// alive from registration to the owner's end: it sorts the application window's messages into
// hide, minimise and restore animations, task bar bitmaps, popup borders and preview skins. A
// preview block is copied to SkinPreviewBuffer and applied later through a posted message.
// Handlers find the main form's provider by querying its window.
HOOKPROC ThreadWindowHookProc = nullptr;
void (*ThreadWindowHookCleanup)() = nullptr;
bool PreviewSkinApplying = false;
const String* PreviewOptionText = nullptr;

namespace {

// One handle for the process, not one per manager, in keeping with a single default manager.
THookHandle threadHook;

// ---------------------------------------------------------------------------
// The system colours.

TApiPatch sysColorPatch, sysColorBrushPatch, createPenPatch;
// Filled only by calls that passed ColorManager, hence on the main thread; that is why it needs no
// lock.
std::map<COLORREF, TBrushHandle> sysBrushes;

DWORD RealSysColor(int Index)
{
    // Goes through the patch record, since a plain GetSysColor call would, once patched, end up in
    // SkinnedGetSysColor again.
    return OriginalOf(sysColorPatch, &GetSysColor)(Index);
}

// The skin answers only on the main thread, for a skin that is there: the
// worker thread must not read the screen's forms while the main thread
// changes them, and an empty palette is no colour.
TsSkinManager* ColorManager()
{
    // The thread test comes first, so another thread never gets as far as reading the manager's
    // state.
    if (GetCurrentThreadId() != MainThreadID || !DefaultManager || !DefaultManager->CommonSkinData.Active)
        return nullptr;
    return DefaultManager;
}

COLORREF Shade(TsSkinManager* Manager, Cardinal Towards)
{
    return MixColors(static_cast<Cardinal>(Manager->Palette[pcMainColor]), Towards, 205);
}

DWORD WINAPI SkinnedGetSysColor(int Index)
{
    TsSkinManager* m = ColorManager();
    // The skin's colours are given only while a form of the application is active and visible; at
    // other times callers see the real system colours. The brush and pen replacements below do not
    // ask for this.
    TCustomForm* form = m && Screen ? Screen->ActiveForm() : nullptr;
    if (!form || !form->HandleAllocated() || !IsWindowVisible(form->GetHandle()))
        return RealSysColor(Index);
    switch (Index) {
    case COLOR_WINDOW:
        return m->Palette[pcEditBG];
    case COLOR_WINDOWFRAME:
        return m->Palette[pcBorder];
    case COLOR_WINDOWTEXT:
        return m->Palette[pcEditText];
    case COLOR_INACTIVEBORDER:
        return m->CommonSkinData.SysInactiveBorderColor;
    case COLOR_HIGHLIGHT:
        return m->Palette[pcSelectionBG_Focused];
    case COLOR_HIGHLIGHTTEXT:
        return m->Palette[pcSelectionText_Focused];
    case COLOR_BTNSHADOW:
    case COLOR_3DDKSHADOW:
        return Shade(m, 0x000000);
    case COLOR_3DLIGHT:
        return Shade(m, 0xFFFFFF);
    default:
        // An index without a counterpart in the skin keeps its system colour.
        return RealSysColor(Index);
    }
}

// Callers never free what GetSysColorBrush answers: one brush per colour,
// freed when the patch goes.
HBRUSH CachedBrush(COLORREF Color)
{
    // Looking up a new colour inserts an empty handle. If creating the brush fails, the entry
    // stays empty and the next request tries again.
    TBrushHandle& brush = sysBrushes[Color];
    if (!brush)
        brush.Reset(CreateSolidBrush(Color));
    return brush.Get();
}

HBRUSH WINAPI SkinnedGetSysColorBrush(int Index)
{
    const auto real = OriginalOf(sysColorBrushPatch, &GetSysColorBrush);
    TsSkinManager* m = ColorManager();
    // Off the main thread, or without an active skin, the caller gets the real system brush.
    if (!m)
        return real(Index);
    switch (Index) {
    case COLOR_WINDOW:
        // The manager's own brush is preferred; the cache serves when the manager has none for
        // this colour.
        if (HBRUSH brush = m->Brushes[pcEditBG].Get())
            return brush;
        return CachedBrush(m->Palette[pcEditBG]);
    case COLOR_WINDOWTEXT:
        return CachedBrush(m->Palette[pcEditText]);
    case COLOR_HIGHLIGHT:
        return CachedBrush(m->Palette[pcSelectionBG_Focused]);
    case COLOR_HIGHLIGHTTEXT:
        return CachedBrush(m->Palette[pcSelectionText_Focused]);
    default:
        return real(Index);
    }
}

HPEN WINAPI SkinnedCreatePen(int Style, int Width, COLORREF Color)
{
    // Only the colour is exchanged; style and width pass through unchanged. The values are
    // compared whole, so a colour not listed here reaches the original function as it came.
    if (TsSkinManager* m = ColorManager()) {
        switch (Color) {
        case 5:
            Color = m->Palette[pcEditBG];
            break;
        case 6:
            Color = m->Palette[pcBorder];
            break;
        case 11:
            Color = m->CommonSkinData.SysInactiveBorderColor;
            break;
        case 13:
            Color = m->Palette[pcSelectionBG_Focused];
            break;
        case 14:
            Color = m->Palette[pcSelectionText_Focused];
            break;
        case 15:
            Color = m->Palette[pcMainColor];
            break;
        case 16:
        case 21:
            Color = Shade(m, 0x000000);
            break;
        case 22:
            Color = Shade(m, 0xFFFFFF);
            break;
        // Both greys become the same blend of the skin's edit text and edit background colours.
        case 0xC0C0C0:
        case 0xF0F0F0:
            Color = MixColors(static_cast<Cardinal>(m->Palette[pcEditText]),
                              static_cast<Cardinal>(m->Palette[pcEditBG]), 38);
            break;
        default:
            break;
        }
    }
    return OriginalOf(createPenPatch, &CreatePen)(Style, Width, Color);
}

} // namespace

void PatchSysColors()
{
    PatchApiEntry(reinterpret_cast<void*>(&GetSysColor), reinterpret_cast<void*>(&SkinnedGetSysColor),
                  sysColorPatch);
    PatchApiEntry(reinterpret_cast<void*>(&GetSysColorBrush), reinterpret_cast<void*>(&SkinnedGetSysColorBrush),
                  sysColorBrushPatch);
    PatchApiEntry(reinterpret_cast<void*>(&CreatePen), reinterpret_cast<void*>(&SkinnedCreatePen), createPenPatch);
}

void RestoreSysColors()
{
    // The entries are restored before the brushes are freed, so that no new call can be handed a
    // brush from a cache being emptied.
    RestoreApiEntry(sysColorPatch);
    RestoreApiEntry(sysColorBrushPatch);
    RestoreApiEntry(createPenPatch);
    sysBrushes.clear();
}

bool SysColorsPatched()
{
    // True as soon as one of the three is patched, so a patch that took hold only in part is still
    // reported.
    return sysColorPatch.Patched || sysColorBrushPatch.Patched || createPenPatch.Patched;
}

// ---------------------------------------------------------------------------
// The hooks' life: from the first skin the default manager announces to its
// removal.

void TsSkinManager::InstallHook()
{
    // GlobalHookInstalled makes repeated calls harmless: SendNewSkin runs for every announced
    // skin, but the hooks are set for the first one only.
    if (!IsDefault() || GlobalHookInstalled || ComponentState().Contains(csDesigning))
        return;
    GlobalHookInstalled = true;
    // A hook limited to a thread of this process takes no module handle. It covers the calling
    // thread, so this must run on the thread that creates the dialogs and menus.
    if (ThreadWindowHookProc && !threadHook)
        threadHook = InstallWindowsHook(WH_CBT, ThreadWindowHookProc, nullptr, GetCurrentThreadId());
    if (Options.ChangeSysColors)
        PatchSysColors();
}

void TsSkinManager::UninstallHook()
{
    // Whatever the option says now, nothing patched may stay behind.
    if (IsDefault())
        RestoreSysColors();
    // The colours were restored above in any case; what follows applies only if InstallHook had
    // run.
    if (!GlobalHookInstalled || ComponentState().Contains(csDesigning))
        return;
    // The handlers are freed while the hook handle is still held, and the handle is released after
    // that.
    if (ThreadWindowHookCleanup)
        ThreadWindowHookCleanup();
    threadHook.Reset();
    GlobalHookInstalled = false;
}

// ---------------------------------------------------------------------------
// The application window's messages the default manager answers.

bool (*MenuBorderMessageProc)(UINT Msg, LPARAM LParam) = nullptr;

namespace {

constexpr int ApplicationHookId = 0x534B;   // one default manager holds it
// The manager that registered the hook, which need not stay the default. The hook itself looks up
// DefaultManager for each message.
TsSkinManager* applicationHookOwner = nullptr;
bool copyingData = false;

// A text field of the preview block: 8-bit text up to its first zero byte,
// or the whole field when it has none.
String BlockText(const Byte* Field, size_t Size)
{
    // The search is limited to the field, so a text without a zero byte cannot run on into the
    // next field.
    const auto* end = static_cast<const Byte*>(std::memchr(Field, 0, Size));
    return SkinTextOfBytes(std::vector<Byte>(Field, end ? end : Field + Size));
}

// Only a whole block with the magic is taken; anything else is answered and
// changes nothing.
void TakePreviewBlock(TMessage& Message)
{
    // Ignores a block that arrives while another is still being taken.
    if (copyingData)
        return;
    copyingData = true;
    const TScopeExit done([] { copyingData = false; });
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam);
    // The size is checked before anything is read from the block, since the fields below lie at
    // fixed offsets.
    if (!data || Message.WParam != 7 || !data->lpData || data->cbData < SkinPreviewBlockSize)
        return;
    DWORD magic = 0;
    // Copied instead of read through a cast, as the sender's buffer need not be aligned for a
    // DWORD.
    std::memcpy(&magic, data->lpData, sizeof magic);
    const auto* bytes = static_cast<const Byte*>(data->lpData);
    // A name or folder that fills its whole field is no name: such a block
    // is not taken, rather than guessing where its text ends.
    if (magic != SkinEditorMessage || !std::memchr(bytes + 4, 0, 128) || !std::memchr(bytes + 132, 0, 512))
        return;
    // The data of a WM_COPYDATA message is valid only until the message is answered, so the block
    // is copied. Applying it is posted, which lets the sender go on without waiting for a skin to
    // load.
    SkinPreviewBuffer.assign(bytes, bytes + SkinPreviewBlockSize);
    if (Application)
        PostOwnMessage(Application->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_APPLY_PREVIEW_SKIN), 0);
}

void RepaintAllForms()
{
    if (!Screen)
        return;
    // Counting down keeps the remaining indexes valid if a form disappears while it handles the
    // message.
    for (int i = Screen->FormCount() - 1; i >= 0; --i) {
        TCustomForm* form = Screen->Forms(i);
        if (form->HandleAllocated())
            SendOwnMessage(form->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_REPAINT), 0);
    }
}

TCustomForm* MainForm()
{
    return Application ? Application->GetMainForm() : nullptr;
}

HWND MainFormWnd()
{
    TCustomForm* form = MainForm();
    return form && form->HandleAllocated() ? form->GetHandle() : nullptr;
}

TsSkinProvider* MainProvider()
{
    HWND wnd = MainFormWnd();
    if (!wnd)
        return nullptr;
    // The provider is asked for through the window; the answer is null when there is no main form
    // window or nothing in it answers the query.
    return reinterpret_cast<TsSkinProvider*>(
        SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0));
}

bool ProviderDrawsFrame(TsSkinProvider* Provider, TsSkinManager* Manager)
{
    // Both the form's provider and the manager have to allow it.
    return Provider->FDrawNonClientArea && Manager->Options.DrawNonClientArea;
}

// The border window goes with the minimised form; its showing flag keeps
// the frame handlers from making it again meanwhile.
void DropBorderWindow(TsSkinProvider* Provider, bool ClearShowing)
{
    TacBorderForm* border = Provider->BorderForm;
    if (!border)
        return;
    // Set before the window is freed, as the frame handlers may run during that call.
    border->ExBorderShowing = true;
    FreeBorderWindow(border);
    if (ClearShowing)
        border->ExBorderShowing = false;
}

void RedrawWhole(HWND Wnd)
{
    RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
}

// The main form plays its hide animation when the application ends.
void HideMainFormAnimated(const TMessage& Message, TsSkinManager* Manager)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
    TacFormAnimation* hide = Manager->AnimEffects()->FormHide.get();
    HWND wnd = MainFormWnd();
    // Goes on only if the window is really being hidden, the application has terminated, the
    // animation is switched on with a duration above zero, and the main form is visible and not
    // minimised. Any other position change is left alone.
    if (!LayeredWindowsAvailable() || !pos || !(pos->flags & SWP_HIDEWINDOW) || !hide->Active || hide->Time == 0 ||
        !Manager->Effects()->AllowAnimation || !Application->Terminated() || !wnd || IsIconic(wnd) ||
        !IsWindowVisible(wnd))
        return;
    TsSkinProvider* provider = MainProvider();
    if (!provider || !provider->NonClientSkinned() || !Manager->Options.DrawNonClientArea ||
        !provider->FAllowAnimation || provider->SkipAnimation)
        return;
    // Set before the animation starts; the test above then keeps a further hide message from
    // starting it again.
    provider->SkipAnimation = true;
    provider->SetFormState(provider->GetFormState() | 0x200);
    if (provider->BorderForm && provider->BorderForm->AForm && provider->BorderForm->AForm->HandleAllocated())
        SetWindowRgn(provider->BorderForm->AForm->GetHandle(), provider->BorderForm->MakeRgn(), FALSE);
    if (IsAeroEnabled()) {
        // The window must have the layered style before its alpha can be set. The value 254 of 255
        // is almost opaque, so the form does not visibly change at this point.
        SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        SetLayeredWindowAttributes(wnd, 0, 254, LWA_ALPHA);
    }
    // Pending painting is finished first, so that the animation starts from a complete picture.
    UpdateWindow(wnd);
    HideFormAnimated(provider);
}

// Returns true when the command was carried out here and the normal handling has to be skipped.
// With composition on the animation is only started and the command goes on to its normal
// handling; without it the application is minimised here.
bool MinimizeMainForm(TMessage& Message, TsSkinManager* Manager)
{
    Manager->ShowState = saMinimize;
    HWND wnd = MainFormWnd();
    if (!wnd || IsIconic(wnd) || !IsWindowVisible(wnd))
        return false;
    TsSkinProvider* provider = MainProvider();
    if (!provider)
        return false;
    // Without the animation only the border window is removed, and the system minimises the form
    // as usual. Its showing flag is left set.
    if (!(Manager->AnimEffects()->Minimizing->Active && Manager->Effects()->AllowAnimation)) {
        DropBorderWindow(provider, false);
        return false;
    }
    if (!ProviderDrawsFrame(provider, Manager))
        return false;
    provider->SkipAnimation = true;
    const bool animated = StartMinimizeAnimation(provider);
    bool handled = false;
    if (!IsAeroEnabled()) {
        handled = true;
        Message.Result = 0;
        // Declared ahead of the call so that it lives across it and ends with the block.
        const TSystemMinAnimationOff off;
        Application->Minimize();
    }
    // When no animation was started, the border window would otherwise stay on screen after the
    // form has gone.
    if (!animated && provider->BorderForm && !(provider->GetFormState() & 0x100))
        DropBorderWindow(provider, true);
    return handled;
}

// Handles three cases in turn: a form that carries the 0x200 state flag, a visible form with the
// minimise animation switched on, and a main form off the task bar under composition. Returns true
// only where the command was completely dealt with here.
bool RestoreMainForm(TMessage& Message, TsSkinManager* Manager)
{
    Manager->ShowState = saRestore;
    TCustomForm* form = MainForm();
    HWND wnd = MainFormWnd();
    TsSkinProvider* provider = MainProvider();
    if (!form || !wnd || !provider)
        return false;
    if (provider->GetFormState() & 0x200) {
        // Minimised by the library's animation.
        provider->SetFormState(provider->GetFormState() & ~0x200u);
        // The cached picture is dropped when extended borders are in use but their window is gone,
        // so that it is built afresh for the restored form.
        if (Manager->GetExtendedBorders() && provider->ExtBordersAllowed() && !provider->BorderForm &&
            provider->FCommonData)
            FreeAndNil(provider->FCommonData->FCacheBmp);
        if (provider->BorderForm)
            provider->BorderForm->ExBorderShowing = false;
        const TSystemMinAnimationOff off;
        Application->Restore();
        if (IsAeroEnabled()) {
            RedrawWhole(wnd);
            // Removes the layered style that may still be on the window. The background is marked
            // as changed first, so that it is drawn anew.
            if (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) {
                provider->FCommonData->BGChanged = true;
                SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
            }
        }
        return false;
    }
    if (Manager->AnimEffects()->Minimizing->Active && Manager->Effects()->AllowAnimation && IsWindowVisible(wnd)) {
        if (ProviderDrawsFrame(provider, Manager) && !StartRestoreAnimation(provider)) {
            if (TacGlowForm* cover = provider->CoverForm; cover && cover->HandleAllocated()) {
                // Places the form directly behind the cover window before the cover is freed, so
                // that the form is what appears in its place.
                SetWindowPos(wnd, cover->GetHandle(), 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
                // The provider's pointer is cleared before the cover is freed, so nothing can
                // reach it through the provider meanwhile.
                provider->CoverForm = nullptr;
                cover->Free();
            } else {
                ShowWindow(wnd, SW_RESTORE);
            }
            InvalidateRect(wnd, nullptr, TRUE);
            RedrawWhole(wnd);
        } else if (!ProviderDrawsFrame(provider, Manager)) {
            // Where the library does not draw the frame, the restore is left to the system.
            return false;
        }
        if (!IsAeroEnabled()) {
            Message.Result = 0;
            const TSystemMinAnimationOff off;
            Application->Restore();
            return true;
        }
        return false;
    }
    // Under composition a main form off the task bar is restored here:
    // the application window, not the form, would get the command.
    if (IsAeroEnabled() && !MainFormOnTaskBar()) {
        Message.Result = 0;
        {
            const TSystemMinAnimationOff off;
            Application->Restore();
        }
        // Restoring the application need not show the form itself; SW_SHOWNA shows it without
        // activating it.
        if (!IsWindowVisible(wnd))
            ShowWindow(wnd, SW_SHOWNA);
        InvalidateRect(wnd, nullptr, TRUE);
        RedrawWhole(wnd);
        return true;
    }
    return false;
}

// As usual for hooks of the application window, true means the message is answered and false lets
// it go on to its normal handling.
bool ApplicationHook(TMessage& Message)
{
    TsSkinManager* manager = DefaultManager;
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
        if (manager)
            HideMainFormAnimated(Message, manager);
        return false;
    case WM_SYSCOMMAND:
        if (!manager || !manager->CommonSkinData.Active)
            return false;
        // The system uses the low four bits of the command for itself, so they are masked off:
        // 0xF022 is still SC_MINIMIZE, 0xF020.
        switch (Message.WParam & 0xFFF0) {
        case SC_MINIMIZE:
            return MinimizeMainForm(Message, manager);
        case SC_RESTORE:
            return RestoreMainForm(Message, manager);
        default:
            // Any other system command clears the note of a minimise or restore left by an earlier
            // one.
            manager->ShowState = saIgnore;
            return false;
        }
    case 0x313:   // the task bar's request for the window menu
        // Off the task bar the button is the application window's own.
        if (TsSkinProvider* provider = MainFormOnTaskBar() ? MainProvider() : nullptr) {
            POINT p{};
            GetCursorPos(&p);
            provider->DropSysMenu(p.x, p.y);
            return true;
        }
        return false;
    case 0x323:   // WM_DWMSENDICONICTHUMBNAIL
        // The two halves of LParam are the largest width and height allowed. If either is zero
        // there is no bitmap to make.
        if (TaskbarThumbnails && MainFormWnd() && HIWORD(Message.LParam) && LOWORD(Message.LParam)) {
            SetIconicThumbnail(MainFormWnd(), MainProvider(), HIWORD(Message.LParam), LOWORD(Message.LParam));
            Message.Result = 0;
            return true;
        }
        return false;
    case 0x326:   // WM_DWMSENDICONICLIVEPREVIEWBITMAP
        if (TaskbarThumbnails && MainFormWnd()) {
            SetLivePreviewBitmap(MainFormWnd(), MainProvider());
            Message.Result = 0;
            return true;
        }
        return false;
    case WM_COPYDATA:
        // A result that is already set means someone else has answered, so the block is left to
        // them.
        if (Message.Result != 0)
            return false;
        TakePreviewBlock(Message);
        return true;
    case WM_THEMECHANGED:
        return true;
    case SkinCommandMessage:
        // The message posted by TakePreviewBlock arrives here, after the sender has been released.
        if (HIWORD(Message.WParam) == SKC_APPLY_PREVIEW_SKIN && DefaultManager)
            ApplyPreviewSkin(DefaultManager);
        return false;
    case 0xB000:
        RepaintAllForms();
        return false;
    case 0xBCB3:   // the border of a popup drawn before its window was known
    case 0xBCB4:
        // With skinned popups switched off the message takes its normal way.
        if (!DefaultManager || !DefaultManager->GetSkinnedPopups())
            return false;
        if (MenuBorderMessageProc)
            MenuBorderMessageProc(Message.Msg, Message.LParam);
        return true;
    default:
        return false;
    }
}

} // namespace

void ApplyPreviewSkin(TsSkinManager* Manager)
{
    // The buffer is checked again, since the message can arrive without a block having been taken.
    if (SkinPreviewBuffer.size() < SkinPreviewBlockSize)
        return;
    DWORD magic = 0;
    std::memcpy(&magic, SkinPreviewBuffer.data(), sizeof magic);
    if (magic != SkinEditorMessage)
        return;
    // The fields follow one another: the magic in bytes 0 to 3, the name from 4 for 128 bytes, the
    // directory from 132 for 512, and the options from 644.
    const Byte* block = SkinPreviewBuffer.data();
    const String name = BlockText(block + 4, 128);
    const String directory = BlockText(block + 132, 512);
    const String options = BlockText(block + 644, 30001);
    // Later loads keep preferring folders to packed files of the same name.
    PreviewSkinApplying = true;
    // Points to a local string, so the guard below has to clear it before the function returns.
    PreviewOptionText = &options;
    const TScopeExit done([] { PreviewOptionText = nullptr; });
    // The bracket turns the change of directory and name into a single announcement. The directory
    // is set first because the name is looked up in it, and EndUpdate then repaints without the
    // change animation.
    Manager->BeginUpdate();
    Manager->SetSkinDirectory(directory);
    Manager->SetSkinName(name);
    Manager->EndUpdate(true, false);
}

void SetIconicRepresentation(HWND Wnd, bool Enable)
{
    if (!TaskbarThumbnails)
        return;
    const BOOL value = Enable ? TRUE : FALSE;
    // The second attribute is set only if the system accepted the first. The existing bitmaps are
    // declared out of date either way.
    if (SUCCEEDED(DwmSetWindowAttributeSafe(Wnd, 10, &value, sizeof value)))
        DwmSetWindowAttributeSafe(Wnd, 7, &value, sizeof value);
    InvalidateIconicBitmaps(Wnd);
}

void RegisterApplicationHook(TsSkinManager* Manager)
{
    // One registration per process: while there is an owner, further managers are turned away.
    if (!Application || applicationHookOwner || !IsNTFamily)
        return;
    applicationHookOwner = Manager;
    Application->HookMainWindow(ApplicationHookId, ApplicationHook);
}

void UnregisterApplicationHook(TsSkinManager* Manager)
{
    // A manager that never registered may call this freely; it cannot remove the hook of another
    // one.
    if (applicationHookOwner != Manager)
        return;
    applicationHookOwner = nullptr;
    if (Application)
        Application->UnhookMainWindow(ApplicationHookId);
}
