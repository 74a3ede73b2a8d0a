// What a skinned form's frame needs of the skinned components, which lie
// above the engine: the popup controller and the system-dialog skinning.
// The components' start-up puts their routines here; a missing routine
// does nothing.
#pragma once

class TCustomForm;

struct TacFrameHooks {
    // A library popup opened from a control of Form is showing: the form
    // keeps its active caption while the popup has the mouse.
    bool (*ShowsPopupOf)(TCustomForm* Form) = nullptr;
    // Closes every visible library popup.
    void (*CloseLibraryPopups)() = nullptr;
    // Frees the providers of system dialogs whose windows went.
    void (*PurgeDialogProviders)() = nullptr;
    // Redraws the skinned system dialogs that are shown, frame and children.
    void (*RedrawDialogs)() = nullptr;
};
extern TacFrameHooks FrameHooks;
