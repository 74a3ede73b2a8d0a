// What the provider needs of the skinned menus, which lie above the engine:
// the menus' unit puts its routines here at its start-up. A missing routine
// leaves menus as the class library made them.
#pragma once

#include "Menus.h"

class TsSkinManager;

struct TacMenuHooks {
    // The menu line's top items drawn by the skin (A) or by the system.
    void (*InitMenuLine)(TsSkinManager* Manager, TMainMenu* Menu, bool A) = nullptr;
    // An item and its sub-items skinned (or given back).
    void (*HookItem)(TsSkinManager* Manager, TMenuItem* Item, bool A) = nullptr;
    // One item's draw and measure handlers.
    void (*InitItem)(TsSkinManager* Manager, TMenuItem* Item, bool A) = nullptr;
    // The popups opened next are measured again.
    void (*ResetMeasuring)() = nullptr;
    // The provider painting its menu line into its image now (null after).
    void (*SetMenuProvider)(TsSkinManager* Manager, TObject* Provider) = nullptr;
    // The measured records of the popups forgotten (they hold the old skin's sizes).
    void (*ClearMenuInfoCache)() = nullptr;
    // The manager's SkinnedPopups changed: the menus skinned again or given back.
    void (*SkinnedPopupsChanged)(TsSkinManager* Manager, bool Skinned) = nullptr;
};
extern TacMenuHooks MenuHooks;
