// The default manager's application hooks: the application window's
// messages and the thread-wide window hook that skins dialogs and popup
// menus. Only one manager, the default one, holds them at a time.
#include "Forms.h"
#include "sSkinManager.h"

// The hook procedures are not written yet: a default manager notes that it
// holds the hooks, so that the hand-over between defaults stays right.
void TsSkinManager::InstallHook()
{
    if (IsDefault())
        GlobalHookInstalled = true;
}

void TsSkinManager::UninstallHook()
{
    GlobalHookInstalled = false;
}

// ---------------------------------------------------------------------------
// The application window's messages the default manager answers.

bool (*MenuBorderMessageProc)(UINT Msg, LPARAM LParam) = nullptr;

namespace {

constexpr int ApplicationHookId = 0x534B;   // one default manager holds it
TsSkinManager* applicationHookOwner = nullptr;

bool ApplicationHook(TMessage& Message)
{
    switch (Message.Msg) {
    case 0xBCB3:   // the border of a popup drawn before its window was known
    case 0xBCB4:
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

void RegisterApplicationHook(TsSkinManager* Manager)
{
    if (!Application || applicationHookOwner || !IsNTFamily)
        return;
    applicationHookOwner = Manager;
    Application->HookMainWindow(ApplicationHookId, ApplicationHook);
}

void UnregisterApplicationHook(TsSkinManager* Manager)
{
    if (applicationHookOwner != Manager)
        return;
    applicationHookOwner = nullptr;
    if (Application)
        Application->UnhookMainWindow(ApplicationHookId);
}
