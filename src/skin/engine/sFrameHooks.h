// What a skinned form's frame needs of the skinned components, which lie
// above the engine: the popup controller and the system-dialog skinning.
// The components' start-up puts their routines here; a missing routine
// does nothing.
#pragma once

#include <windows.h>

class TCustomForm;
class TacProvider;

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
    // The window of an entry of the system-dialog skinning that has no frame
    // handler (a form it gave a run-time provider): the form's, which the
    // entry takes when it has none yet.
    HWND (*DialogEntryWindow)(TacProvider* Entry) = nullptr;
};
extern TacFrameHooks FrameHooks;
