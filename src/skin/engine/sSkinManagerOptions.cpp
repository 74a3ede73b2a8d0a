// The manager's option objects, the foreign-control class lists, and the
// manager's component image (its published values in streaming order, the
// option objects' values under dotted names).
#include "sSkinManager.h"
#include "acLibraryGlobals.h"
#include "sFormRegistry.h"
#include "sMessages.h"
#include "sVclUtils.h"

namespace {

bool OldGlyphsModeValue = false;

void BroadcastCommand(int Command, LPARAM LParam)
{
    TMessage m{};
    m.Msg = SkinCommandMessage;
    m.WParam = SkinCommandWParam(Command);
    m.LParam = LParam;
    BroadcastToApplicationForms(m);
}

} // namespace

// ---------------------------------------------------------------------------
void TacOptions::SetBoolProp(int Index, bool Value)
{
    // The order here is the property index: 4 is ChangeSysColors and 6 is DrawNonClientArea, both
    // tested by number below, and Assign walks 0 to 6. A new option needs its place here and a
    // higher bound in Assign.
    bool* fields[] = {&CheckEmptyAlpha, &NoMouseHover,    &NativeBordersMaximized, &StdGlyphsOrder,
                      &ChangeSysColors, &StdImgTransparency, &DrawNonClientArea};
    if (Index < 0 || Index >= static_cast<int>(std::size(fields)))
        return;
    // Compared before the store, so setting the same value again has no side effect.
    const bool changed = *fields[Index] != Value;
    *fields[Index] = Value;
    // The patch reaches the system colours themselves, so it is left to the default manager. A
    // value set while loading is stored without being applied here.
    if (Index == 4 && changed && FManager->IsDefault() && !FManager->ComponentState().Contains(csDesigning) &&
        !FManager->ComponentState().Contains(csLoading)) {
        if (Value)
            PatchSysColors();
        else
            RestoreSysColors();
    }
    // This message goes out during loading too; only design time holds it back.
    if (Index == 6 && changed && !FManager->ComponentState().Contains(csDesigning)) {
        TMessage m{};
        m.Msg = SkinCommandMessage;
        m.WParam = SkinCommandWParam(SKC_SET_FRAME_SKINNED);
        m.LParam = Value ? 1 : 0;
        BroadcastToSkinnedForms(m);
    }
}

void TacOptions::SetArrowsStyle(TacArrowsStyle Value)
{
    if (Value == FArrowsStyle)
        return;
    FArrowsStyle = Value;
    FManager->UpdateSkin(true);
}

TacArrowsStyle TacOptions::ActualArrowStyle() const
{
    // arsDefault means the loaded skin decides; any other style overrides it.
    return FArrowsStyle == arsDefault ? FManager->CommonSkinData.ArrowStyle : FArrowsStyle;
}

void TacOptions::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacOptions*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    // Going through the setter makes each changed option take effect at once, system colours and
    // window frames included.
    for (int i = 0; i < 7; ++i)
        SetBoolProp(i, s->GetBoolProp(i));
    // Outside design time and loading, a different scale mode rescales the open forms right here,
    // before the arrow style is copied.
    SetScaleMode(s->FScaleMode);
    SetArrowsStyle(s->FArrowsStyle);
    OptimizingPriority = s->OptimizingPriority;
}

void TacSkinEffects::SetBoolProp(int Index, bool Value)
{
    // Index 0 is FAllowOuterEffects; any other index lands on FDiscoloredGlyphs.
    bool& field = Index == 0 ? FAllowOuterEffects : FDiscoloredGlyphs;
    if (field == Value)
        return;
    field = Value;
    // While loading, or while NoAutoUpdate holds updates back, the value is stored without a
    // repaint.
    if (!Manager->ComponentState().Contains(csLoading) && !Manager->NoAutoUpdate)
        Manager->RepaintForms(false);
}

void TacSkinEffects::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacSkinEffects*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    AllowAnimation = s->AllowAnimation;
    AllowAeroBluring = s->AllowAeroBluring;
    AllowGlowing = s->AllowGlowing;
    // The last two go through the setter, so each one that differs repaints the forms: two
    // differences mean two repaints.
    SetBoolProp(0, s->GetBoolProp(0));
    SetBoolProp(1, s->GetBoolProp(1));
}

void TacFormAnimation::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacFormAnimation*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    Active = s->Active;
    Time = s->Time;
    Mode = s->Mode;
}

void TacBlendOnMoving::Assign(TPersistent* Source)
{
    // The base copies Active, Time and Mode. A source that is a plain TacFormAnimation is
    // therefore accepted, and BlendValue keeps its present value.
    TacFormAnimation::Assign(Source);
    if (auto* s = dynamic_cast<TacBlendOnMoving*>(Source))
        BlendValue = s->BlendValue;
}

void TacBtnEffects::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacBtnEffects*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    Events = s->Events;
}

// DialogHide is built as a TacFormHide, the same class as FormHide, but it is an object of its own
// with its own settings.
TacAnimEffects::TacAnimEffects(TsSkinManager* AManager)
    : Manager(AManager), BlendOnMoving(New<TacBlendOnMoving>()), Buttons(New<TacBtnEffects>()),
      DialogShow(New<TacDialogShow>()), FormShow(New<TacFormShow>()), FormHide(New<TacFormHide>()),
      DialogHide(New<TacFormHide>()), Minimizing(New<TacMinimizing>()), PageChange(New<TacPageChange>()),
      SkinChanging(New<TacSkinChanging>())
{
}

// Values are copied object by object and no pointer is taken over, so this object keeps its own
// children and its own Manager.
void TacAnimEffects::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacAnimEffects*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    BlendOnMoving->Assign(s->BlendOnMoving.get());
    Buttons->Assign(s->Buttons.get());
    DialogShow->Assign(s->DialogShow.get());
    FormShow->Assign(s->FormShow.get());
    FormHide->Assign(s->FormHide.get());
    DialogHide->Assign(s->DialogHide.get());
    Minimizing->Assign(s->Minimizing.get());
    PageChange->Assign(s->PageChange.get());
    SkinChanging->Assign(s->SkinChanging.get());
}

bool TacButtonsSupport::GetOldGlyphsMode()
{
    // The value lives at file level, so every manager reads and sets the same one, though a change
    // repaints just the forms of the manager it was made through.
    return OldGlyphsModeValue;
}

void TacButtonsSupport::SetOldGlyphsMode(bool Value)
{
    if (Value == OldGlyphsModeValue)
        return;
    OldGlyphsModeValue = Value;
    if (!FOwner->ComponentState().Contains(csDesigning))
        FOwner->RepaintForms(true);
}

void TacButtonsSupport::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacButtonsSupport*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    ShowFocusRect = s->ShowFocusRect;
    ShiftContentOnClick = s->ShiftContentOnClick;
    ModalButtonsColoring = s->ModalButtonsColoring;
}

void TacLabelsSupport::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacLabelsSupport*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    TransparentAlways = s->TransparentAlways;
}

void TacScrollBarsSupport::SetIntProp(int Index, Integer Value)
{
    // Index 0 is the button size; any other index is the scroll bar size that GetScrollBarWidth
    // reads, where a negative value means the system width.
    Integer& field = Index == 0 ? FButtonsSize : FScrollSize;
    if (field == Value)
        return;
    field = Value;
    if (FOwner->ComponentState().Contains(csLoading))
        return;
    // A new button size needs a repaint without more; a new bar size is announced to the
    // application's forms as a scroll bar change.
    if (Index == 0)
        FOwner->RepaintForms(false);
    else
        BroadcastCommand(SKC_SCROLLBARS_CHANGED, 0);
}

void TacScrollBarsSupport::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacScrollBarsSupport*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    SetIntProp(0, s->FButtonsSize);
    SetIntProp(1, s->FScrollSize);
}

TsThirdPartyList::TsThirdPartyList()
{
    for (int i = 0; i < ThirdPartyKindCount; ++i)
        FLists[i] = ThirdPartyDefaults[i];
}

const wchar_t* TsThirdPartyList::PropertyName(int Index)
{
    // The order is the list index, the same one ThirdPartyDefaults and the manager's ThirdLists
    // use. A kind added without a name here would yield a null pointer. Index is not checked, so
    // callers must stay within 0 to ThirdPartyKindCount - 1.
    static const wchar_t* const names[ThirdPartyKindCount] = {
        L"ThirdEdits",        L"ThirdButtons",     L"ThirdBitBtns",       L"ThirdCheckBoxes",
        L"ThirdComboBoxes",   L"ThirdGrids",       L"ThirdGroupBoxes",    L"ThirdListViews",
        L"ThirdPanels",       L"ThirdTreeViews",   L"ThirdWWEdits",       L"ThirdGridEh",
        L"ThirdVirtualTrees", L"ThirdPageControl", L"ThirdTabControl",    L"ThirdToolBar",
        L"ThirdStatusBar",    L"ThirdSpeedButton", L"ThirdScrollControl", L"ThirdUpDown",
        L"ThirdScrollBar",    L"ThirdStaticText",  L"ThirdNativePaint",
    };
    return names[Index];
}

void TsThirdPartyList::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TsThirdPartyList*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    // This copies the published strings alone; the manager's working lists follow when
    // UpdateThirdLists runs.
    for (int i = 0; i < ThirdPartyKindCount; ++i)
        FLists[i] = s->FLists[i];
}

void TacFonts::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacFonts*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    // The font goes before the mode, so that a switch to fmCustom applies the new name and not the
    // previous one.
    SetMainFont(s->FMainFont);
    SetMainMode(s->FMainMode);
}

// A hook that stays null until some other unit sets it, so each use tests it first.
void (*MenuSupportFontProc)(TacMenuSupport* Support, TacMenuFontChange Change) = nullptr;

TacMenuSupport::~TacMenuSupport()
{
    // The hook is told of the end while the object's members still exist, and only if a custom
    // font was in use.
    if (FCustomFont && MenuSupportFontProc)
        MenuSupportFontProc(this, mfcFreed);
}

void TacMenuSupport::SetCustomFont(bool Value)
{
    // There is no test for an equal value: each call counts and calls the hook, so ChangeAppFont
    // can use it to have the menu font applied again.
    FCustomFont = Value;
    ++CustomFontApplied;
    if (MenuSupportFontProc)
        MenuSupportFontProc(this, mfcCustomFont);
}

void TacMenuSupport::SetFont(TFont* Value)
{
    // The contents are copied into the object's own font; the caller keeps Value.
    FFont->Assign(Value);
    if (MenuSupportFontProc)
        MenuSupportFontProc(this, mfcFont);
}

void TacMenuSupport::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TacMenuSupport*>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    IcoLineSkin = s->IcoLineSkin;
    CustomFontName = s->CustomFontName;
}

void UpdateThirdLists(TsSkinManager* Manager, bool ResetToDefaults)
{
    TsThirdPartyList* third = Manager->ThirdParty();
    for (int i = 0; i < ThirdPartyKindCount; ++i) {
        // An empty string counts as not set and gets the default. A list the user cleared
        // therefore comes back filled at the next call.
        if (ResetToDefaults || third->GetString(i).empty())
            third->SetString(i, ThirdPartyDefaults[i]);
        Manager->ThirdLists(i)->SetText(third->GetString(i));
    }
}

void SaveThirdLists(TsSkinManager* Manager)
{
    // The reverse of UpdateThirdLists: the working lists are written back into the published
    // strings.
    for (int i = 0; i < ThirdPartyKindCount; ++i)
        Manager->ThirdParty()->SetString(i, Manager->ThirdLists(i)->GetText());
}

TacAnimSetting ReadManagerAnimSetting(const TsSkinManager* Manager, TacAnimKind Kind)
{
    const TacAnimEffects* effects = Manager ? Manager->AnimEffects() : nullptr;
    if (!effects)
        return {};
    // Kind indexes this array unchecked, so the order must match TacAnimKind: 0 is FormShow, 1
    // FormHide, 2 DialogShow, 3 DialogHide, 4 SkinChanging.
    const TacFormAnimation* animations[] = {effects->FormShow.get(), effects->FormHide.get(),
                                            effects->DialogShow.get(), effects->DialogHide.get(),
                                            effects->SkinChanging.get()};
    const TacFormAnimation* a = animations[Kind];
    return a ? TacAnimSetting{a->Active, a->Time, a->Mode} : TacAnimSetting{};
}
