// The skin provider's creation and destruction, the hook of its form's window
// procedure, the foreign-control lists and the skin editor hand-shake.
//
// The hook: the provider puts a small procedure object in the form's
// WindowProc that holds a shared link to it. Freed, the provider gives the
// old procedure back only while the form still holds that object; when
// somebody hooked the form after it, the link is cut and the object (still
// in the other hook's chain) passes every message to the old procedure.
#include "sSkinProvider.h"
#include "acTitleBar.h"
#include "sTitleButtons.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "acMessageBox.h"
#include "sAlphaGraph.h"
#include "sFormRegistry.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sBorderWindow.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <memory>

bool PreviewMode = false;
HWND PreviewWnd = nullptr;
std::vector<TacFormsCouple> FormsCouples;
TsSkinProvider* MDISkinProvider = nullptr;
TsSkinProvider* ActiveChildProvider = nullptr;

struct TsSkinProvider::THookForwarder {
    struct TLink {
        TsSkinProvider* Provider = nullptr;
        TWndMethod Old;
    };
    std::shared_ptr<TLink> Link;
    void operator()(TMessage& Message) const
    {
        if (Link->Provider)
            Link->Provider->NewWndProc(Message);
        else if (Link->Old)
            Link->Old(Message);
    }
};

namespace {

constexpr int ThirdListCount = 23;

bool HasState(const TComponent* Component, TComponentStateItem Item)
{
    return Component && Component->ComponentState().Contains(Item);
}

// The flat scroll-bar switches of comctl32, looked up by name: not every
// import library of the platform carries them.
void SwitchFlatScrollBars(HWND Wnd, bool On)
{
    using TFlatSB = BOOL(WINAPI*)(HWND);
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    if (!comctl)
        return;
    auto proc = reinterpret_cast<TFlatSB>(
        reinterpret_cast<void*>(GetProcAddress(comctl, On ? "InitializeFlatSB" : "UninitializeFlatSB")));
    if (proc)
        proc(Wnd);
}

bool BeingDestroyed(const TComponent* Component)
{
    return HasState(Component, csDestroying);
}

// The frame of a shown form painted again at once.
// The title may live in the border window: the form's frame alone is not
// enough, the provider repaints wherever it is.
void RedrawFrame(TsSkinProvider* Provider)
{
    if (!Provider || !Provider->Form || !Provider->Form->HandleAllocated() ||
        !IsWindowVisible(Provider->Form->GetHandle()))
        return;
    if (Provider->FCommonData)
        Provider->FCommonData->BGChanged = true;
    Provider->RedrawNonClientArea();
}

void HideButtonGlow(TsCaptionButton& Button)
{
    if (Button.cpGlowID >= 0 && HideGlowEffectProc)
        HideGlowEffectProc(Button.cpGlowID, false);
    FreeAndNil(Button.cpTimer);
}

} // namespace

// ---------------------------------------------------------------------------
TacAddedTitle::TacAddedTitle() : Font(New<TFont>()) {}

TacAddedTitle::~TacAddedTitle()
{
    FreeAndNil(Font);
}

// ---------------------------------------------------------------------------
TsTitleIcon::TsTitleIcon(TsSkinProvider* AOwner) : FOwner(AOwner), FGlyph(New<TBitmap>())
{
    FGlyph->OnChange = [this](TObject*) { RedrawFrame(FOwner); };
}

TsTitleIcon::~TsTitleIcon()
{
    FreeAndNil(FGlyph);
}

void TsTitleIcon::SetGlyph(TBitmap* Value)
{
    FGlyph->Assign(Value);
}

void TsTitleIcon::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    if (FOwner && !HasState(FOwner, csLoading) && !HasState(FOwner, csDesigning) &&
        !(FOwner->FCommonData && FOwner->FCommonData->FUpdating))
        RedrawFrame(FOwner);
}

TsTitleIcon* TitleIconOf(const TsSkinProvider* Provider)
{
    return Provider ? dynamic_cast<TsTitleIcon*>(Provider->FTitleIcon) : nullptr;
}

void RemoveFormCouple(TCustomForm* Form)
{
    for (size_t i = 0; i < FormsCouples.size();) {
        if (FormsCouples[i].Slave == Form) {
            FormsCouples[i] = FormsCouples.back();
            FormsCouples.pop_back();
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------
TsSkinProvider::TsSkinProvider(BareTag, TComponent* AOwner) : TComponent(AOwner) {}

TsSkinProvider::TsSkinProvider(TComponent* AOwner)
    // A provider on anything but a form is built without owner and does nothing.
    : TComponent(dynamic_cast<TCustomForm*>(AOwner) ? AOwner : nullptr)
{
    FThirdParty = New<TsThirdPartyList>();
    // The provider's own lists start empty: the manager's lists apply until
    // the form names classes of its own.
    for (int i = 0; i < ThirdListCount; ++i)
        static_cast<TsThirdPartyList*>(FThirdParty)->SetString(i, String());
    for (int i = 0; i < ThirdListCount; ++i) {
        auto* list = New<TStringList>();
        list->SetCaseSensitive(true);
        ThirdLists.push_back(list);
    }
    auto* form = dynamic_cast<TCustomForm*>(AOwner);
    if (!form) {
        ShowAlert(L"TsSkinProvider component may be used with forms only!");
        return;
    }
    const bool designing = HasState(form, csDesigning);
    std::vector<String> params;
    for (int i = 1; i <= ParamCount(); ++i)
        params.push_back(ParamStr(i));
    PreviewMode = !designing && PreviewRequested(params);
    biClicked = false;
    RTEmpty = false;
    if (!designing) {
        // A provider made at run time gives way; any other makes this one empty.
        auto* existing = reinterpret_cast<TsSkinProvider*>(
            form->Perform(SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0));
        if (existing && existing != this) {
            if (existing->RTInit)
                existing->Free();
            else
                RTEmpty = true;
        }
    }
    // Made before Form is known, so that only a hooking provider puts its
    // state on the form's window (an empty one must not take it over).
    auto* data = New<TsScrollWndData>(this, false);
    Form = form;
    FCommonData = data;
    ownsCommonData_ = true;
    data->SetSkinSection(L"FORM");
    data->COC = 224;
    if (!form->ControlState.Empty() && form->GetBorderStyle() != bsNone)
        data->FUpdating = true;
    FAddedTitle = New<TacAddedTitle>();
    FFormHeader = New<TacFormHeader>();
    FAddedTitle->FOwner = this;
    FFormHeader->FOwner = this;
    FGluedForms = New<TStringList>();
    FTitleIcon = New<TsTitleIcon>(this);
    FTitleButtons = New<TsTitleButtons>(this);
    InAero = IsAeroEnabled();
    if (designing || RTEmpty)
        return;
    form->SetDoubleBuffered(false);
    TempBmp = New<TBitmap>();
    TempBmp->GetCanvas()->Lock();
    MenuLineBmp = MakeBitmap32(0, 0);
    ClearButtons = true;
    Rects.clear();
    FLinesCount = -1;
    OldWndProc = form->WindowProc;
    THookForwarder hook{std::make_shared<THookForwarder::TLink>()};
    hook.Link->Provider = this;
    hook.Link->Old = OldWndProc;
    hookLink_ = hook.Link;
    form->WindowProc = hook;
    FCommonData->WndProc = hook;
    hooked_ = true;
    FCommonData->InitCommonProp();
    RegisterSkinnedForm(form);
    FormActive = true;
}

namespace {
// Set while CreateRT builds its provider: it is run-time from the start.
bool CreatingRunTimeProvider = false;
} // namespace

TsSkinProvider* TsSkinProvider::CreateRT(TComponent* AOwner, bool)
{
    CreatingRunTimeProvider = true;
    const TScopeExit reset([] { CreatingRunTimeProvider = false; });
    return New<TsSkinProvider>(AOwner);
}

void TsSkinProvider::AfterConstruction()
{
    TComponent::AfterConstruction();
    if (CreatingRunTimeProvider) {
        CreatingRunTimeProvider = false;
        RTInit = true;
    }
    if (!Form)
        return;
    // A title bar made before the provider: the first one on the form, the
    // last one for a provider made on the fly.
    if (!FTitleBar && !RTEmpty) {
        TComponent* bar = nullptr;
        for (int i = 0; i < Form->ComponentCount() && !(bar && !RTInit); ++i)
            if (dynamic_cast<TsTitleBar*>(Form->Components(i)))
                bar = Form->Components(i);
        if (bar)
            SetTitleBar(bar);
    }
    LoadThirdLists();
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!RTEmpty && !RTInit && manager && manager->GetActive() && !HasState(this, csDesigning))
        PrepareForm();
}

TsSkinProvider::~TsSkinProvider()
{
    const bool runTime = !HasState(this, csDesigning);
    if (FAddedTitle) {
        FreeAndNil(BorderForm);
        FreeAndNil(FAddedTitle);
        if (runTime) {
            KillAnimations();
            // The items outlive us: they lose our painter and fades.
            DetachTitleBar(FTitleBar);
            if (Form) {
                // Even when the form's window went before it (with the window
                // it was placed in): the list must not keep a freed form.
                UnregisterSkinnedForm(Form);
                // The form outlives its skin: its own caption buttons come back.
                if (!HasState(Form, csDestroying) && Form->HandleAllocated())
                    UpdateSysMenuStyle(false);
                if (hooked_) {
                    auto* link = static_cast<THookForwarder::TLink*>(hookLink_.get());
                    auto* ours = Form->WindowProc.target<THookForwarder>();
                    if (ours && ours->Link.get() == link)
                        Form->WindowProc = OldWndProc;
                    // Wherever our procedure object lives on (in a later
                    // hook's chain), it passes on from now on.
                    link->Provider = nullptr;
                    hooked_ = false;
                }
                // A closing MDI child's menu leaves the parent's menu line.
                if (Form->GetFormStyle() == fsMDIChild && Form->GetMenu() && MDISkinProvider &&
                    MDISkinProvider != this && !BeingDestroyed(MDISkinProvider) && MDISkinProvider->Form &&
                    !BeingDestroyed(MDISkinProvider->Form)) {
                    if (MDISkinProvider->FCommonData)
                        MDISkinProvider->FCommonData->BGChanged = true;
                    MDISkinProvider->FLinesCount = -1;
                    if (MDISkinProvider->Form->HandleAllocated())
                        MDISkinProvider->Form->Perform(WM_NCPAINT, 0, 0);
                }
            }
            if (MDISkinProvider == this) {
                HookMDI(false);
                MDISkinProvider = nullptr;
            }
        }
        FreeAndNil(SystemMenu);
        if (TempBmp)
            TempBmp->GetCanvas()->Unlock();
        FreeAndNil(TempBmp);
        FreeAndNil(MenuLineBmp);
    }
    if (Form)
        RemoveFormCouples(Form);
    if (ActiveChildProvider == this)
        ActiveChildProvider = nullptr;
    // A provider that never became the MDI parent's may still be named so.
    if (MDISkinProvider == this)
        MDISkinProvider = nullptr;
    FreeAndNil(MDIForm);
    // What the application owned on our behalf goes with us, hidden.
    for (TsCaptionButton* button : {&MDIMin, &MDIMax, &ButtonMin, &ButtonMax, &ButtonHelp, &ButtonClose, &MDIClose})
        HideButtonGlow(*button);
    FreeAndNil(CaptForm);
    FreeAndNil(LayerForm);
    FreeAndNil(CoverForm);
    FreeAndNil(CoverBmp);
    FreeAndNil(FGlow1);
    FreeAndNil(FGlow2);
    FreeAndNil(FTitleIcon);
    FreeAndNil(FTitleButtons);
    FreeAndNil(FHintTimer);
    FreeAndNil(FSysSubMenu);
    FreeAndNil(Adapter);
    FreeAndNil(ListSW);
    if (ownsCommonData_) {
        TsCommonData* data = FCommonData;
        FCommonData = nullptr;
        FreeAndNil(data);
    }
    FreeAndNil(FormTimer);
    if (Form)
        SaveThirdLists();
    for (TStringList*& list : ThirdLists)
        FreeAndNil(list);
    ThirdLists.clear();
    FreeAndNil(FThirdParty);
    FreeAndNil(FFormHeader);
    FreeAndNil(FGluedForms);
}

// ---------------------------------------------------------------------------
void TsSkinProvider::NewWndProc(TMessage& Message)
{
    // Library commands come with the provider's command handling; until then
    // the provider only names itself.
    if (Message.Msg == SkinCommandMessage && HIWORD(Message.WParam) == SKC_QUERY_PROVIDER &&
        InSendMessageEx(nullptr) == ISMEX_NOSEND) {
        Message.Result = reinterpret_cast<LRESULT>(this);
        return;
    }
    try {
        if (Message.Msg == SkinCommandMessage) {
            HandleLibraryCommand(Message);
            return;
        }
        DispatchFormMessage(Message);
    } catch (...) {
        // Nothing raised by a handler leaves the window procedure.
    }
}

void TsSkinProvider::SetFormState(Cardinal Value)
{
    // The form's alignment waits while a minimise or restore animation runs.
    for (const Cardinal bit : {0x100u, 0x400u}) {
        const bool was = FFormState & bit, now = Value & bit;
        if (Form && !was && now)
            Form->DisableAlign();
        else if (Form && was && !now)
            Form->EnableAlign();
    }
    FFormState = Value;
}

TBitmap* TsSkinProvider::CreateFormBitmap(bool FreeCache)
{
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    if (!cache)
        return nullptr;
    TBitmap* copy = MakeBitmap32(cache->GetWidth(), cache->GetHeight());
    HDC dc = copy->GetCanvas()->GetHandle();
    // The shadow of a border window's image is the cache's own.
    BitBlt(dc, 0, 0, cache->GetWidth(), cache->GetHeight(), cache->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    if (Form && Form->HandleAllocated()) {
        HWND wnd = Form->GetHandle();
        TCanvas* canvas = copy->GetCanvas();
        canvas->Lock();
        const TScopeExit unlock([canvas] { canvas->Unlock(); });
        const TSavedDC saved(dc);
        // The form prints itself from its top-left, which lies at the border
        // window's offsets in that window's image; its windowed children
        // paint themselves at their places in its client area.
        POINT at{0, 0};
        if (auto* border = ProviderBorderForm(this))
            at = POINT{border->OffsetX(), border->OffsetY()};
        SetWindowOrgEx(dc, -at.x, -at.y, nullptr);
        SendWndCommand(wnd, SKC_SET_PRINTING, reinterpret_cast<LPARAM>(dc));
        SendWndMessage(wnd, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
        SendWndCommand(wnd, SKC_SET_PRINTING, 0);
        SetWindowOrgEx(dc, -OffsetX(), -OffsetY(), nullptr);
        PaintChildWindowsToBitmap(Form, copy);
    }
    if (!BorderForm) {
        // Without a border window the whole image is opaque.
        SetBitmap32Alpha(copy, TRect(0, 0, copy->GetWidth(), copy->GetHeight()), 255, clNone);
    } else if (Form) {
        TRect client(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
        OffsetRect(&client, OffsetX(), OffsetY());
        client.bottom = std::min<LONG>(client.bottom, copy->GetHeight());
        SetBitmap32Alpha(copy, client, 255, clNone);
    }
    if (FreeCache)
        FreeAndNil(FCommonData->FCacheBmp);
    return copy;
}

void TsSkinProvider::KillAnimations()
{
    for (TsCaptionButton* button : {&ButtonClose, &ButtonMax, &ButtonMin, &ButtonHelp})
        FreeAndNil(button->cpTimer);
    if (TsTitleButtons* buttons = TitleButtonsOf(this))
        for (int i = 0; i < buttons->Count(); ++i)
            FreeAndNil(buttons->Items(i)->Data.cpTimer);
    if (!HasState(this, csDestroying))
        if (TsTitleBar* bar = TitleBarOf(this))
            for (int i = 0; i < bar->GetItems()->Count(); ++i)
                FreeAndNil(bar->GetItems()->Items(i)->Timer);
}

// ---------------------------------------------------------------------------
void TsSkinProvider::LoadThirdLists()
{
    auto* lists = dynamic_cast<TsThirdPartyList*>(FThirdParty);
    if (!lists)
        return;
    OwnThirdLists = false;
    for (int i = 0; i < static_cast<int>(ThirdLists.size()); ++i) {
        const String text = lists->GetString(i);
        ThirdLists[i]->SetText(text);
        if (!text.empty())
            OwnThirdLists = true;
    }
}

void TsSkinProvider::SaveThirdLists()
{
    auto* lists = dynamic_cast<TsThirdPartyList*>(FThirdParty);
    if (!lists)
        return;
    for (int i = 0; i < static_cast<int>(ThirdLists.size()); ++i)
        lists->SetString(i, ThirdLists[i]->GetText());
}

void TsSkinProvider::NotifySkinEditor(HWND Wnd)
{
    if (!PreviewMode || PreviewWnd)
        return;
    if (Application && Application->GetMainForm()) {
        TCustomForm* main = Application->GetMainForm();
        if (!main->HandleAllocated() || main->GetHandle() != Wnd)
            return;
    }
    PreviewWnd = Wnd;
    PreviewMode = false;
    for (int attempt = 0; attempt <= 100; ++attempt) {
        HWND editor = FindWindowW(nullptr, L"Skin Editor");
        if (!editor)
            return;
        // The editor is another program: a hung one costs the time limit once.
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(editor, SkinEditorMessage, 3, reinterpret_cast<LPARAM>(Wnd),
                                 SMTO_ABORTIFHUNG | SMTO_NORMAL, SkinEditorTimeoutMs, &answer))
            return;
        if (answer == 1)
            return;
    }
}

TacFormScrollHandlerFactory FormScrollHandlerFactory = nullptr;

void TsSkinProvider::UpdateScrollHandler()
{
    if (HasState(this, csDestroying) || !Form || !Form->HandleAllocated() || (FFormState & 0x20000))
        return;
    FFormState |= 0x20000;
    const TScopeExit done([this] { FFormState &= ~0x20000u; });
    HWND wnd = Form->GetHandle();
    if (FCommonData && FCommonData->Skinned(false)) {
        // The skinned scroll bars of the form come with the non-client scroll
        // bar handler; the system's flat ones go.
        SwitchFlatScrollBars(wnd, false);
        if (ListSW && ListSW->Destroyed)
            FreeAndNil(ListSW);
        if (!ListSW && FormScrollHandlerFactory)
            ListSW = FormScrollHandlerFactory(wnd, Form, FCommonData->GetSkinManager(), FCommonData);
    } else {
        FreeAndNil(ListSW);
        SwitchFlatScrollBars(wnd, true);
    }
}

void TsSkinProvider::SetBoolProp(int Index, bool Value)
{
    bool* fields[] = {&FAllowExtBorders, &FDrawNonClientArea, &FShowAppIcon, &FUseGlobalColor};
    if (Index < 0 || Index > 3 || *fields[Index] == Value)
        return;
    *fields[Index] = Value;
    const bool designing = HasState(this, csDesigning);
    const bool loading = HasState(this, csLoading);
    HWND wnd = Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
    switch (Index) {
    case 0: {
        if (loading || designing)
            return;
        // A hidden form gets its border window when it shows, an unskinned
        // one when the skin comes on.
        TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
        if (!Value || (wnd && IsWindowVisible(wnd) && FCommonData->Skinned(true)))
            UpdateExtBorders(Value && manager && manager->GetExtendedBorders());
        if (FCommonData)
            FCommonData->BGChanged = true;
        if (wnd)
            RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_FRAME);
        return;
    }
    case 1:
        if (loading || designing)
            return;
        ApplyDrawNonClientArea(Value);
        return;
    case 2:
        if (designing)
            return;
        if (FCommonData)
            FCommonData->BGChanged = true;
        // The title may live in the border window: the frame alone is not enough.
        RedrawNonClientArea();
        return;
    default:
        if (Value && Form && FCommonData && FCommonData->Skinned(false) && !FCommonData->FCustomColor)
            Form->SetColor(FCommonData->GetSkinManager()->GetGlobalColor());
        return;
    }
}

void TsSkinProvider::SetStringProp(int Index, const String& Value)
{
    String& field = Index == 0 ? FTitleSkin : FMenuLineSkin;
    if (field == Value)
        return;
    field = Value;
    if (Index == 0) {
        FTitleSkinIndex = -1;
        if (FCommonData)
            FCommonData->BGChanged = true;
        if (Form && Form->HandleAllocated() && IsWindowVisible(Form->GetHandle())) {
            if (BorderForm)
                BorderForm->UpdateExBordersPos(true, 255);
            else
                SendMessageW(Form->GetHandle(), WM_NCPAINT, 0, 0);
        }
    } else if (HasState(this, csDesigning) && FCommonData) {
        FCommonData->Invalidate(false);
    }
}

void TsSkinProvider::SetCaptionAlignment(TAlignment Value)
{
    if (FCaptionAlignment == Value)
        return;
    FCaptionAlignment = Value;
    if (FCommonData)
        FCommonData->BGChanged = true;
    if (!HasState(this, csDesigning))
        RedrawNonClientArea();
}

void TsSkinProvider::SetResizeMode(TsResizeMode Value)
{
    // Only the standard mode can be chosen.
    (void)Value;
    FResizeMode = rmStandard;
}

// ---------------------------------------------------------------------------
TsSkinProvider* GetOwnerSkinProvider(TComponent* Component)
{
    for (TComponent* c = Component; c; c = c->GetOwner())
        if (auto* form = dynamic_cast<TCustomForm*>(c)) {
            if (!form->HandleAllocated())
                return nullptr;
            return reinterpret_cast<TsSkinProvider*>(
                SendWndMessage(form->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0));
        }
    return nullptr;
}

TComponent* FindComponentByCtrlID(Integer ID, TComponent* Component)
{
    if (!Component)
        return nullptr;
    for (int i = 0; i < Component->ComponentCount(); ++i) {
        TComponent* child = Component->Components(i);
        if (auto* w = dynamic_cast<TWinControl*>(child); w && w->HandleAllocated() && GetDlgCtrlID(w->GetHandle()) == ID)
            return child;
        if (TComponent* found = FindComponentByCtrlID(ID, child))
            return found;
    }
    return nullptr;
}

bool PreviewRequested(const std::vector<String>& Params)
{
    return !Params.empty() && Params[0] == L"/acpreview";
}

void sSkinProvider_Initialize()
{
    PreviewMode = false;
    PreviewWnd = nullptr;
}

void sSkinProvider_Finalize()
{
    PreviewWnd = nullptr;
    FormsCouples.clear();
    // The library was loaded on first need: it goes with its entry points.
    FreeDwmApi();
}
