// The child control adapter. Hooking a handler sends messages, and a handler
// may free itself (its window went) or free other windows while it does: so
// every walk over the item lists re-reads their length at each step, the
// walk over the form is guarded against re-entry and restores the guard it
// found, and each adapter guards its own removal.
#include "acCtrlAdapter.h"
#include "sConst.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sVclUtils.h"
#include <algorithm>

TacThirdPartyHandlerMaker ThirdPartyHandlerMaker = nullptr;
TacGraphHandlerKind SpeedButtonHandlerKind;
TacFrameAdapterMaker FrameAdapterMaker = nullptr;

namespace {

// The tag is tested as a bit mask, so a Tag that carries other bits as well still keeps the
// control out. Null counts as untagged, so a caller that goes on to use the control has to test
// for null itself.
bool HasSkipTag(const TComponent* Control)
{
    return Control && (Control->GetTag() & NoSkinTag) != 0;
}


// The library's own labels skin themselves.
bool IsSkinAwareLabel(const TControl* Control)
{
    return Control->InheritsFrom(L"TsCustomLabel");
}

// Forms and frames need no entry in the class-name lists: IsControlSupported leaves them to the
// events, and AddNewItem gives them a provider or a frame adapter instead of a list item.
bool IsFormOrFrame(const TComponent* Control)
{
    return dynamic_cast<const TCustomForm*>(Control) || dynamic_cast<const TCustomFrame*>(Control);
}

} // namespace

// The provider's own lists replace the manager's rather than add to them: with OwnThirdLists set,
// a class missing there gives -1 even when the manager names it. The lowest index wins, so a class
// named in lists 2 and 5 yields 2, and DoHook passes that index to the maker as the handler kind.
int AdapterListIndex(TsSkinProvider* Provider, TsSkinManager* Manager, const String& ClassName)
{
    const bool own = Provider && Provider->OwnThirdLists;
    for (int i = 0; i < ThirdPartyKindCount; ++i) {
        TStringList* list = nullptr;
        // The provider's vector may be shorter than ThirdPartyKindCount; a kind beyond its end
        // counts as having no list.
        if (own)
            list = i < static_cast<int>(Provider->ThirdLists.size()) ? Provider->ThirdLists[i] : nullptr;
        else if (Manager)
            list = Manager->ThirdLists(i);
        if (!list)
            continue;
        for (int j = 0; j < list->Count(); ++j)
            if (list->Get(j) == ClassName)
                return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
TacAdapterItem::TacAdapterItem(TacCtrlAdapter* AAdapter, TWinControl* ACtrl) : Adapter(AAdapter), WinCtrl(ACtrl) {}

TacAdapterItem::~TacAdapterItem()
{
    FreeAndNil(ScrollWnd);
}

// Each early return leaves ScrollWnd as it was, null for a new item, and AddNewItem reads that
// null as failure and discards the item. An earlier handler is not freed here, so a caller that
// hooks again frees the old one first.
void TacAdapterItem::DoHook(TWinControl* Control, TacSkinParams& SkinParams)
{
    // A provider with common data decides alone: whatever its GetSkinManager answers is used, even
    // null, which ends the hooking below. DefaultManager stands in only when there is no such
    // provider.
    TsSkinManager* manager = Adapter && Adapter->Provider && Adapter->Provider->FCommonData
                                 ? Adapter->Provider->FCommonData->GetSkinManager()
                                 : DefaultManager;
    if (!Control || HasSkipTag(Control) || !Control->HandleAllocated() || HasSkinHandler(Control->GetHandle()) ||
        !manager)
        return;
    WinCtrl = Control;
    SkinParams.Control = Control;
    const int kind = AdapterListIndex(Adapter ? Adapter->Provider : nullptr, manager, Control->ClassName());
    if (kind < 0 || !ThirdPartyHandlerMaker)
        return;
    ScrollWnd = ThirdPartyHandlerMaker(kind, Control->GetHandle(), true, SkinParams, manager, nullptr);
    // The link back to the adapter is set only after the maker has returned, so the maker cannot
    // count on it while it builds the handler.
    if (ScrollWnd)
        ScrollWnd->Adapter = Adapter;
}

// ---------------------------------------------------------------------------
TacGraphItem::TacGraphItem(TacCtrlAdapter* AAdapter) : Adapter(AAdapter)
{
    SkinData = New<TsCommonData>(nullptr, true);
    SkinData->COC = 230;
}

TacGraphItem::~TacGraphItem()
{
    // The handler works on SkinData without owning it, so it has to go first; in the other order
    // its destructor would run with a dangling pointer.
    FreeAndNil(Handler);
    if (SkinData) {
        SkinData->ClearLinks();
        FreeAndNil(SkinData);
    }
}

// The handler is known here only as a TObject, so its state is asked through the kind's function.
// When no IsDestroyed is set, a handler counts as alive: CleanItems keeps it and AddNewItem does
// not hook again.
bool TacGraphItem::HandlerDestroyed() const
{
    return Handler && SpeedButtonHandlerKind.IsDestroyed && SpeedButtonHandlerKind.IsDestroyed(Handler);
}

void TacGraphItem::DoHook(TControl* Control)
{
    if (!Control || HasSkipTag(Control) || !SpeedButtonHandlerKind.Make)
        return;
    Ctrl = Control;
    // The owner links are set before Make runs, so they are already in place while the handler is
    // being built on this skin data.
    SkinData->FOwnerControl = Control;
    SkinData->FOwnerObject = Control;
    TsSkinManager* manager = SkinData->GetSkinManager();
    Handler = SpeedButtonHandlerKind.Make(Control, true, SkinData->GetSkinSection(), manager, SkinData);
}

// ---------------------------------------------------------------------------
TacCtrlAdapter::TacCtrlAdapter(TsSkinProvider* AProvider) : Provider(AProvider) {}

TacCtrlAdapter::~TacCtrlAdapter()
{
    CleanItems();
    RemoveAllItems();
}

// This is the same choice as in TacAdapterItem::DoHook and must stay so: the lists that declare a
// control supported have to be the ones that pick its handler kind.
TsSkinManager* TacCtrlAdapter::Manager() const
{
    return Provider && Provider->FCommonData ? Provider->FCommonData->GetSkinManager() : DefaultManager;
}

// OnSkinItem is asked first and sees only the section; OnSkinItemEx is asked only if the first
// allowed the control, and may still refuse. With no events set the answer is true. Forms, frames
// and speed buttons are asked about in IsControlSupported and again in AddNewItem, so event code
// has to expect repeated calls for one control.
bool TacCtrlAdapter::AskEvents(TControl* Control, TacSkinParams& Params)
{
    bool allow = true;
    if (Provider && Provider->OnSkinItem)
        Provider->OnSkinItem(Control, allow, Params.SkinSection);
    if (allow && Provider && Provider->OnSkinItemEx)
        Provider->OnSkinItemEx(Control, allow, Params);
    return allow;
}

// Goes through what OwnerCtrl owns, then through what it parents, and enters nested windows by
// calling itself. A control that is both owned and parented is met twice; once it has a handler,
// IsControlSupported turns the second visit away.
void TacCtrlAdapter::AddAllItems(TWinControl* OwnerCtrl)
{
    TsSkinManager* manager = Manager();
    if (!Provider || !Provider->FAllowSkin3rdParty || bFlag || !manager ||
        !manager->GetSkinningRules().Contains(srThirdParty))
        return;
    if (!OwnerCtrl)
        OwnerCtrl = Provider->Form;
    if (!OwnerCtrl)
        return;
    bFlag = true;
    CleanItems();
    for (int i = 0; i < OwnerCtrl->ComponentCount(); ++i) {
        TComponent* component = OwnerCtrl->Components(i);
        if (IsControlSupported(component)) {
            if (auto* win = dynamic_cast<TWinControl*>(component))
                AddNewItem(win, String());
            else if (auto* label = dynamic_cast<TCustomLabel*>(component); label && !IsSkinAwareLabel(label))
                Provider->InitLabel(label, true);
        }
        // Hooking may have freed components: look again before going deeper.
        if (i >= OwnerCtrl->ComponentCount() || OwnerCtrl->Components(i) != component)
            continue;
        // A window without a parent, such as a separate top-level form that this one owns, is not
        // entered.
        auto* win = dynamic_cast<TWinControl*>(component);
        if (win && win->HandleAllocated() && win->GetParent()) {
            // The nested call would return at its first test while the guard is set, so the guard
            // is lifted for it. That call leaves the guard cleared, hence it is set again for the
            // rest of this walk.
            bFlag = false;
            AddAllItems(win);
            bFlag = true;
        }
    }
    // Controls created with a different owner are found only through the parent's child list.
    // Speed buttons, too, are adapted only in this second walk; the loop above passes over them.
    WalkChildren(OwnerCtrl);
    bFlag = false;
}

// Provider must be set, because labels go straight to it; AddAllItems has checked that before it
// calls.
void TacCtrlAdapter::WalkChildren(TWinControl* OwnerCtrl)
{
    for (int i = 0; i < OwnerCtrl->ControlCount(); ++i) {
        TControl* child = OwnerCtrl->Controls(i);
        if (IsControlSupported(child)) {
            if (auto* win = dynamic_cast<TWinControl*>(child))
                AddNewItem(win, String());
            else if (auto* button = dynamic_cast<TSpeedButton*>(child))
                AddNewItem(button);
            else if (auto* label = dynamic_cast<TLabel*>(child))
                Provider->InitLabel(label, true);
        }
        // Only the pointer is compared with the slot, without touching the child, since adding it
        // may have led to its being freed.
        if (i >= OwnerCtrl->ControlCount() || OwnerCtrl->Controls(i) != child)
            continue;
        auto* win = dynamic_cast<TWinControl*>(child);
        if (win && win->HandleAllocated() && win->GetParent()) {
            // The nested walk sets and clears the guard itself; this walk
            // keeps it afterwards.
            const bool saved = bFlag;
            bFlag = false;
            AddAllItems(win);
            bFlag = saved;
        }
    }
}

// Answers whether a walk should try the control, by different rules per kind. Ordinary windowed
// controls are judged by class name alone, forms, frames and labels by the events, and speed
// buttons by both.
bool TacCtrlAdapter::IsControlSupported(TComponent* Control)
{
    auto* control = dynamic_cast<TControl*>(Control);
    if (!control || HasSkipTag(control))
        return false;
    auto* win = dynamic_cast<TWinControl*>(control);
    if (win && (!win->HandleAllocated() || HasSkinHandler(win->GetHandle())))
        return false;
    TacSkinParams params;
    if (!win) {
        if (dynamic_cast<TCustomLabel*>(control)) {
            if (IsSkinAwareLabel(control))
                return false;
        } else if (dynamic_cast<TSpeedButton*>(control)) {
            // The index serves only as a yes or no here: all speed buttons share the one handler
            // kind in SpeedButtonHandlerKind.
            if (AdapterListIndex(Provider, Manager(), control->ClassName()) < 0)
                return false;
        } else
            return false;
        // Permission from the events is not enough: UseSkinFontColor must also be set once they
        // have been asked.
        return AskEvents(control, params) && params.UseSkinFontColor;
    }
    if (IsFormOrFrame(win))
        return AskEvents(win, params) && params.UseSkinFontColor;
    // The events are left to AddNewItem, so true does not yet mean that the control will be
    // skinned.
    return AdapterListIndex(Provider, Manager(), win->ClassName()) >= 0;
}

void TacCtrlAdapter::AddNewItem(TWinControl* Ctrl)
{
    // DefaultSection reaches only controls added through this overload; the walks call the
    // two-argument one directly.
    AddNewItem(Ctrl, DefaultSection);
}

// Sorts the control by kind: a frame goes to the maker, a form gets a provider, anything else an
// item in Items. Frames and forms are not recorded in Items, so CleanItems, RemoveAllItems and
// WndProc do not reach them.
void TacCtrlAdapter::AddNewItem(TWinControl* Ctrl, const String& SkinSection)
{
    if (!Provider || !Provider->FAllowSkin3rdParty || !Ctrl || HasSkipTag(Ctrl) || !Ctrl->GetParent())
        return;
    if (Ctrl->HandleAllocated() && HasSkinHandler(Ctrl->GetHandle()))
        return;
    TacSkinParams params;
    params.SkinSection = SkinSection;
    if (!AskEvents(Ctrl, params))
        return;
    if (auto* frame = dynamic_cast<TCustomFrame*>(Ctrl)) {
        if (FrameAdapterMaker)
            FrameAdapterMaker(frame);
        return;
    }
    if (auto* form = dynamic_cast<TCustomForm*>(Ctrl)) {
        auto* provider = New<TsSkinProvider>(form);
        if (provider->FCommonData) {
            // The outer provider's manager field is handed on as it stands, null included. Manager
            // and section are set before PrepareForm so that the preparation already works with
            // them.
            provider->FCommonData->SetSkinManager(Provider->FCommonData ? Provider->FCommonData->FSkinManager
                                                                         : nullptr);
            provider->FCommonData->SetSkinSection(params.SkinSection.empty() ? String(L"FORM") : params.SkinSection);
        }
        provider->PrepareForm();
        if (form->HandleAllocated())
            DisableDwmTransitions(form->GetHandle(), true);
        return;
    }
    // A control has at most one item. When its handler is gone, the same item is hooked anew; a
    // live handler stays untouched. If the new hooking fails, the item stays without a handler
    // until the next CleanItems drops it.
    const int index = IndexOf(Ctrl);
    if (index >= 0) {
        TacAdapterItem* item = Items[static_cast<size_t>(index)];
        if (item->HandlerDestroyed()) {
            FreeAndNil(item->ScrollWnd);
            if (Ctrl->GetParent())
                item->DoHook(Ctrl, params);
        }
        return;
    }
    auto* item = New<TacAdapterItem>(this, Ctrl);
    // The item is listed before it is hooked, so a nested AddNewItem for the same control, set off
    // by the messages of hooking, finds it through IndexOf and does not make a second one.
    Items.push_back(item);
    if (Ctrl->GetParent())
        item->DoHook(Ctrl, params);
    if (!item->ScrollWnd) {
        // Hooking may have changed the list: find the item again.
        auto it = std::find(Items.begin(), Items.end(), item);
        if (it != Items.end())
            Items.erase(it);
        item->Free();
    }
}

void TacCtrlAdapter::AddNewItem(TSpeedButton* Ctrl)
{
    if (!Provider || !Provider->FAllowSkin3rdParty || !Ctrl || HasSkipTag(Ctrl) || !Ctrl->GetParent())
        return;
    // This comes before the item lookup, so a button that answers 1 keeps whatever item it has;
    // the refresh below is reached only by buttons that answer otherwise.
    if (Ctrl->Perform(SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLED), 0) == 1)
        return;
    TacSkinParams params;
    params.SkinSection = L"SPEEDBUTTON";
    if (!AskEvents(Ctrl, params))
        return;
    const int index = GraphIndexOf(Ctrl);
    TacGraphItem* item = index >= 0 ? GraphItems[static_cast<size_t>(index)] : nullptr;
    const bool fresh = !item;
    if (fresh) {
        item = New<TacGraphItem>(this);
        item->Ctrl = Ctrl;
        GraphItems.push_back(item);
    }
    // Manager and section have to be in SkinData before DoHook, which reads both from there for
    // the maker. They are renewed for a listed button too, even when its handler is kept.
    if (Provider->FCommonData && Provider->FCommonData->FSkinManager)
        item->SkinData->FSkinManager = Provider->FCommonData->FSkinManager;
    // The look follows the button's flatness whatever the events proposed.
    item->SkinData->SetSkinSection(Ctrl->GetFlat() ? L"SPEEDBUTTON_SMALL" : L"SPEEDBUTTON");
    if (!fresh) {
        if (item->HandlerDestroyed()) {
            FreeAndNil(item->Handler);
            item->DoHook(Ctrl);
        }
        return;
    }
    if (Ctrl->GetParent())
        item->DoHook(Ctrl);
    if (!item->Handler) {
        auto it = std::find(GraphItems.begin(), GraphItems.end(), item);
        if (it != GraphItems.end())
            GraphItems.erase(it);
        item->Free();
    }
}

TacAdapterItem* TacCtrlAdapter::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? Items[static_cast<size_t>(Index)] : nullptr;
}

int TacCtrlAdapter::IndexOf(TWinControl* Ctrl) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items[static_cast<size_t>(i)]->WinCtrl == Ctrl)
            return i;
    return -1;
}

int TacCtrlAdapter::GraphIndexOf(TControl* Ctrl) const
{
    for (size_t i = 0; i < GraphItems.size(); ++i)
        if (GraphItems[i]->Ctrl == Ctrl)
            return static_cast<int>(i);
    return -1;
}

// The item leaves the list before it is freed, because its handler's end can reach back into the
// list. Removing index 1 from A, B, C, D leaves A, D, C, so a loop that removes while counting up
// has to look at the same index again.
void TacCtrlAdapter::RemoveItem(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    TacAdapterItem* item = Items[static_cast<size_t>(Index)];
    Items[static_cast<size_t>(Index)] = Items.back();
    Items.pop_back();
    item->Free();
}

void TacCtrlAdapter::RemoveAllItems()
{
    if (removing_)
        return;
    removing_ = true;
    // Freeing a handler may free other windows and their adapters' items:
    // each step takes the current last item out before freeing it.
    while (!Items.empty()) {
        TacAdapterItem* item = Items.back();
        Items.pop_back();
        item->Free();
    }
    const bool terminating = Application && Application->Terminated();
    while (!GraphItems.empty()) {
        TacGraphItem* item = GraphItems.back();
        GraphItems.pop_back();
        if (terminating) {
            // The controls may be gone already: nothing of them is touched.
            item->Ctrl = nullptr;
            // The handler has to hear this before item->Free destroys it, so that its destructor
            // already knows to leave the button alone.
            if (item->Handler && SpeedButtonHandlerKind.ControlFreed)
                SpeedButtonHandlerKind.ControlFreed(item->Handler);
        }
        item->Free();
    }
    removing_ = false;
}

// The index advances only past items that stay. With dead items in slots 0 and 1, both are taken
// out at index 0, since erasing the first moves the second into its place.
void TacCtrlAdapter::CleanItems()
{
    for (size_t i = 0; i < Items.size();) {
        TacAdapterItem* item = Items[i];
        if (!item->ScrollWnd || item->ScrollWnd->Destroyed) {
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
            item->Free();
        } else
            ++i;
    }
    for (size_t i = 0; i < GraphItems.size();) {
        TacGraphItem* item = GraphItems[i];
        if (!item->Handler || item->HandlerDestroyed()) {
            GraphItems.erase(GraphItems.begin() + static_cast<std::ptrdiff_t>(i));
            item->Free();
        } else
            ++i;
    }
}

// Only the windowed items are served, not the speed buttons, and the handlers' answers are not
// stored in Message.Result.
void TacCtrlAdapter::WndProc(TMessage& Message)
{
    // A handler may go (and take others) while it answers: the list is read
    // afresh at every step and an item is looked for again before use.
    std::vector<TacAdapterItem*> seen;
    for (size_t i = 0; i < Items.size(); ++i) {
        TacAdapterItem* item = Items[i];
        if (std::find(seen.begin(), seen.end(), item) != seen.end())
            continue;
        // The entries in seen are only compared, never dereferenced, because their items may have
        // been freed since.
        seen.push_back(item);
        if (item->ScrollWnd && !item->ScrollWnd->Destroyed && item->WinCtrl && item->WinCtrl->GetParent())
            item->ScrollWnd->ProcessMessage(Message.Msg, Message.WParam, Message.LParam);
    }
}
