// The child control adapter of a skinned form: it walks the form's controls,
// picks by class name (and the provider's events) which of them to skin, and
// gives each a window handler, a speed-button handler, a frame adapter or a
// provider of its own. It keeps the handlers it made, forwards the library's
// commands to them, drops dead ones and frees them all.
//
// The engine lies below the window handlers, so it makes their kinds through
// the makers below, which the handlers' unit sets at its start-up. A kind
// without a maker gives its controls no handler.
#pragma once

#include "Buttons.h"
#include "Frames.h"
#include "sSkinProvider.h"
#include <vector>

// A window handler of the kind of class-name list Kind, made and hooked; null
// when that kind is not built. The caller owns it.
using TacThirdPartyHandlerMaker = TacMainWnd* (*)(int Kind, HWND Handle, bool Repaint, const TacSkinParams& Params,
                                                   TsSkinManager* Manager, TsCommonData* SkinData);
extern TacThirdPartyHandlerMaker ThirdPartyHandlerMaker;

// The speed-button handler: made over the button with its skin state (which
// stays the caller's), and whether it let go of its button.
struct TacGraphHandlerKind {
    TObject* (*Make)(TControl* Button, bool Repaint, const String& Section, TsSkinManager* Manager,
                     TsCommonData* SkinData) = nullptr;
    bool (*IsDestroyed)(TObject* Handler) = nullptr;
    // The button is going: the handler never touches it again.
    void (*ControlFreed)(TObject* Handler) = nullptr;
};
extern TacGraphHandlerKind SpeedButtonHandlerKind;

// A frame adapter owned by Frame; null while the frame adapter is not built.
using TacFrameAdapterMaker = TComponent* (*)(TCustomFrame* Frame);
extern TacFrameAdapterMaker FrameAdapterMaker;

class TacCtrlAdapter;

// One adapted windowed control with its handler.
class TacAdapterItem : public TPersistent {
public:
    TacAdapterItem(TacCtrlAdapter* AAdapter, TWinControl* ACtrl);
    ~TacAdapterItem() override;
    void DoHook(TWinControl* Control, TacSkinParams& SkinParams);
    bool HandlerDestroyed() const { return ScrollWnd && ScrollWnd->Destroyed; }

    TacCtrlAdapter* Adapter = nullptr;
    TWinControl* WinCtrl = nullptr;
    TacMainWnd* ScrollWnd = nullptr;   // owned; null when no handler could be made
    Integer COC = 0;
};

// One adapted speed button with its own skin state and handler.
class TacGraphItem : public TPersistent {
public:
    explicit TacGraphItem(TacCtrlAdapter* AAdapter);
    ~TacGraphItem() override;
    void DoHook(TControl* Control);
    bool HandlerDestroyed() const;

    TacCtrlAdapter* Adapter = nullptr;
    TControl* Ctrl = nullptr;
    TsCommonData* SkinData = nullptr;   // owned
    TObject* Handler = nullptr;         // owned
};

class TacCtrlAdapter : public TPersistent {
public:
    explicit TacCtrlAdapter(TsSkinProvider* AProvider);
    ~TacCtrlAdapter() override;

    // Null: the provider's form.
    void AddAllItems(TWinControl* OwnerCtrl = nullptr);
    void AddNewItem(TWinControl* Ctrl);
    void AddNewItem(TWinControl* Ctrl, const String& SkinSection);
    void AddNewItem(TSpeedButton* Ctrl);
    bool IsControlSupported(TComponent* Control);

    int Count() const { return static_cast<int>(Items.size()); }
    TacAdapterItem* GetItem(int Index) const;
    int IndexOf(TWinControl* Ctrl) const;
    int GraphIndexOf(TControl* Ctrl) const;
    TsCommonData* GetCommonData(int) const { return nullptr; }
    // Order is not kept: the last item takes the removed one's place.
    void RemoveItem(int Index);
    void RemoveAllItems();
    // RemoveAllItems is freeing the handlers.
    bool RemovingAll() const { return removing_; }
    // Drops every item whose handler is missing or gone, keeping the order.
    void CleanItems();
    // Every live handler whose control still has a parent gets the message.
    void WndProc(TMessage& Message);

    TsSkinProvider* Provider = nullptr;
    std::vector<TacAdapterItem*> Items;     // owned
    std::vector<TacGraphItem*> GraphItems;  // owned
    String DefaultSection;
    bool bFlag = false;                     // AddAllItems runs
    TObject* CtrlClass = nullptr;

private:
    // The skin manager whose lists and rules apply, null for none.
    TsSkinManager* Manager() const;
    // The provider's events; False: the control stays unskinned.
    bool AskEvents(TControl* Control, TacSkinParams& Params);
    void WalkChildren(TWinControl* OwnerCtrl);
    // Set while this adapter frees its items: a nested removal returns.
    bool removing_ = false;
};

// The adapter's index of the class-name list that names ClassName (the
// provider's own lists when it has them), -1 when none does.
int AdapterListIndex(TsSkinProvider* Provider, TsSkinManager* Manager, const String& ClassName);
