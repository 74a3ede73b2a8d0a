// Colours of a skin state's owner, its answers to background requests, the
// sections that show through transparent states, and cache copies that
// leave children out.
#include "sCommonData.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "acLibraryGlobals.h"
#include "acProviderServices.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <algorithm>

namespace {

bool HasState(const TComponent* Component, TComponentStateItem Item)
{
    return Component && Component->ComponentState().Contains(Item);
}

// The section and state entry a caller may read; null for an index outside
// the table (an index answered by another window is not trusted).
const TsGeneralData* SectionOf(const TsSkinManager* Manager, Integer SkinIndex)
{
    // The result points into the manager's own table, so use it at once and do not keep it across
    // a skin change.
    return Manager && Manager->IsValidSkinIndex(SkinIndex) ? &Manager->gd[static_cast<std::size_t>(SkinIndex)]
                                                           : nullptr;
}

// Props is read at 0 to 2 only, whatever the section declares. With 2 states, state 5 gives 1;
// with 4 states, state 3 gives 2; with 0 states the result is 0.
Integer ClampState(const TsGeneralData& Section, Integer State)
{
    return std::clamp(std::min(State, Section.States - 1), 0, 2);
}

// An edit section that is transparent in both states has no colour of its own to give to the
// control.
bool BothFullyTransparent(const TsGeneralData& Section)
{
    return Section.Props[0].Transparency == 100 && Section.Props[1].Transparency == 100;
}

// The hue is shifted first and the saturation is changed on the result.
TColor Adjusted(TColor Color, const TsCommonData& Data)
{
    return static_cast<TColor>(ChangeSaturation(ChangeHue(Data.FHUEOffset, Color), Data.FSaturation));
}

TCustomForm* ProviderForm(const TsCommonData& Data)
{
    auto* provider = dynamic_cast<TsSkinProvider*>(Data.FOwnerObject);
    return provider ? provider->Form : nullptr;
}

// GetParent returns the owner for a popup window, which is no background to draw from. The
// WS_CHILD test keeps to true parents.
HWND ParentWindowOf(HWND Wnd)
{
    return (GetWindowLongW(Wnd, GWL_STYLE) & WS_CHILD) ? GetParent(Wnd) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
void TsCommonData::UpdateControlColors(bool Repaint)
{
    TControl* owner = FOwnerControl;
    auto* winControl = dynamic_cast<TWinControl*>(owner);
    // A window control without a handle is left alone: reading its handle would create the window
    // too early.
    if (!owner || (winControl && !winControl->HandleAllocated()))
        return;
    TsSkinManager* manager = GetSkinManager();
    if (Skinned(false)) {
        const TsGeneralData& section = manager->gd[SkinIndex];
        // Only edit kinds take over the section's colours. Custom colours and fonts stay, and each
        // value is compared first to spare needless change notifications.
        if (IsEditKind(COC) && !BothFullyTransparent(section)) {
            if (!FCustomColor) {
                const TColor color = Adjusted(section.Props[0].Color, *this);
                if (owner->GetColor() != color)
                    owner->SetColor(color);
            }
            if (!FCustomFont && !(COC == 10 && !HoverEditColors)) {
                const TColor color = Adjusted(section.Props[0].FontColor.Color, *this);
                if (owner->GetFont()->GetColor() != color)
                    owner->GetFont()->SetColor(color);
            }
        }
        // The brush belongs to the window class, so this reaches all windows of the same class in
        // the process, not only this one.
        if (winControl)
            SetClassLongPtrW(winControl->GetHandle(), GCLP_HBRBACKGROUND,
                             reinterpret_cast<LONG_PTR>(manager->Brushes[0].Get()));
    } else if (winControl && COC != 142) {
        // The class must not go on using a brush that the manager owns. The system brush needs no
        // freeing.
        SetClassLongPtrW(winControl->GetHandle(), GCLP_HBRBACKGROUND,
                         reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
    }
    if (Repaint)
        Invalidate(true);
}

void TsCommonData::ApplySectionColors(bool NoRedrawLock)
{
    TControl* owner = FOwnerControl;
    if (!owner)
        return;
    auto* winControl = dynamic_cast<TWinControl*>(owner);
    // A hidden window is not locked, because turning WM_SETREDRAW on again gives a window the
    // visible style.
    const bool lock = !NoRedrawLock && owner->GetVisible() && winControl && winControl->HandleAllocated();
    if (lock)
        SendMessageW(winControl->GetHandle(), WM_SETREDRAW, 0, 0);
    const TsGeneralData* section = SectionOf(GetSkinManager(), SkinIndex);
    if (section) {
        const Integer state = GetHotState() & 0x7F;
        // The state is the owner's present hot state, so a focused or hovered control gets the
        // colours of Props[1] and others those of Props[0].
        const TsGenState& props = section->Props[std::min(state, 2)];
        if (!FCustomColor)
            owner->SetColor(props.Color);
        if (!FCustomFont && props.FontColor.Color != owner->GetFont()->GetColor()) {
            // The bit is set just around the assignment, so code notified by the font can tell
            // this change from one made elsewhere.
            CtrlSkinState |= 0x2000;
            owner->GetFont()->SetColor(props.FontColor.Color);
            CtrlSkinState &= ~0x2000u;
        }
    }
    if (lock)
        SendMessageW(winControl->GetHandle(), WM_SETREDRAW, 1, 0);
}

// Index 0 is the custom colour, any other index the custom font. Switching off saves the present
// colour and switching on brings it back: a red control whose flag is cleared and set again is red
// again.
void TsCommonData::SetBoolProp(int Index, bool Value)
{
    bool& flag = Index == 0 ? FCustomColor : FCustomFont;
    if (flag == Value)
        return;
    flag = Value;
    if (FOwnerControl && !HasState(FOwnerControl, csLoading) && !Loading) {
        TColor& saved = Index == 0 ? SavedColor : SavedFontColor;
        if (Value) {
            if (saved != clNone) {
                if (Index == 0)
                    FOwnerControl->SetColor(saved);
                else
                    FOwnerControl->GetFont()->SetColor(saved);
            }
        } else {
            // Must be read before the update below, which writes the skin's colour over it.
            saved = Index == 0 ? FOwnerControl->GetColor() : FOwnerControl->GetFont()->GetColor();
        }
    }
    UpdateControlColors(true);
}

// Loaded runs the section, adapter and colour steps again with the new tone before the repaint is
// asked for.
void TsCommonData::SetColorTone(TColor Value)
{
    if (FColorTone == Value)
        return;
    FColorTone = Value;
    Loaded(true);
    Invalidate(false);
}

void TsCommonData::SetIntProp(int Index, Integer Value)
{
    // Index 0 is the hue offset, any other index the saturation.
    Integer& field = Index == 0 ? FHUEOffset : FSaturation;
    if (field == Value)
        return;
    field = Value;
    Loaded(true);
    Invalidate(false);
}

// The plain colour that stands for this background. The states above 0 share Props[1], if the
// section has more than one state. A custom colour or a missing skin gives the control's or form's
// own colour.
TColor TsCommonData::BackgroundColor(Integer State, HWND Wnd) const
{
    if (Skinned(false) && !FCustomColor) {
        const TsGeneralData& section = GetSkinManager()->gd[SkinIndex];
        const TsGenState& props = section.Props[State > 0 && section.States > 1 ? 1 : 0];
        const Integer t = props.Transparency;
        // Without a control the parent is looked up through Wnd; with neither, the caller's
        // fallback is used.
        auto parentColor = [&](TColor Fallback) -> TColor {
            if (FOwnerControl)
                return GetControlColor(FOwnerControl->GetParent());
            if (Wnd)
                return GetWindowColor(ParentWindowOf(Wnd));
            return Fallback;
        };
        if (t >= 100)
            return parentColor(props.Color);
        // The percentage becomes a weight up to 255: a transparency of 50 gives 50 * 255 / 100 =
        // 127.
        if (t > 0)
            return static_cast<TColor>(MixColors(parentColor(static_cast<TColor>(0xFF00000F)), props.Color,
                                                 static_cast<Byte>(t * 255 / 100)));
        return props.Color;
    }
    if (FOwnerControl)
        return FOwnerControl->GetColor();
    if (TCustomForm* form = ProviderForm(*this))
        return form->GetColor();
    return static_cast<TColor>(0xFF00000F);
}

void TsCommonData::GetParentCacheInfo(TCacheInfo& Info)
{
    if (Skinned(false) && FOwnerControl) {
        TacBGRequest request;
        // Only a description of the background is wanted here, so the parent must not draw.
        request.PleaseDraw = 0;
        bool asked = false;
        if (TWinControl* parent = FOwnerControl->GetParent()) {
            GetControlBGInfo(request, parent, false);
            // The control's parent is preferred. A control placed directly in a foreign window has
            // none and asks the native parent.
            asked = true;
        } else if (auto* winControl = dynamic_cast<TWinControl*>(FOwnerControl);
                   winControl && winControl->HandleAllocated()) {
            asked = GetWindowBGInfo(request, ParentWindowOf(winControl->GetHandle()), false);
        }
        if (asked) {
            // Not ready is passed on with Ready false and an empty record, so the caller does not
            // take a half-built picture for the background.
            if (request.BgKind == bgNotReady) {
                Info = TCacheInfo();
                Info.FillColor = clFuchsia;
                Info.Ready = false;
            } else {
                Info = BGInfoToCacheInfo(request);
            }
            return;
        }
    }
    Info = TCacheInfo();
    Info.X = Info.Y = 0;
    Info.FillColor = BackgroundColor(0, nullptr);
    Info.Ready = false;
}

// Answers in two ways. With PleaseDraw the picture is copied into the asker's DC at once.
// Otherwise Request describes the background as a colour, a bitmap with offset, or not ready. How
// it is found depends on the state's transparency: opaque (0), partly transparent (1 to 99) or
// fully transparent (100).
void TsCommonData::AnswerBGRequest(TacBGRequest& Request, Integer State, HWND Wnd)
{
    auto drawFromCache = [&]() {
        if (Request.DrawDC && FCacheBmp)
            BitBlt(Request.DrawDC, Request.R.left, Request.R.top, Request.R.Width(), Request.R.Height(),
                   FCacheBmp->GetCanvas()->GetHandle(), Request.Offset.x, Request.Offset.y, SRCCOPY);
        Request.BgKind = bgImage;
    };
    auto cacheEmpty = [&]() { return !FCacheBmp || FCacheBmp->GetWidth() == 0 || FCacheBmp->GetHeight() == 0; };

    if (Request.PleaseDraw) {
        if (BGChanged && FOwnerControl)
            FOwnerControl->Perform(SkinCommandMessage, SkinCommandWParam(SKC_BUILD_CACHE), 0);
        // BGChanged still being set means that the cache was not rebuilt, and then the old picture
        // is not copied.
        if (!BGChanged)
            drawFromCache();
        Request.BgKind = bgImage;
        return;
    }

    Request.Bmp = nullptr;
    TsSkinManager* manager = GetSkinManager();
    // A custom colour wins over the skin, so both cases answer with the owner's colour and no
    // bitmap.
    if (!Skinned(false) || FCustomColor) {
        Request.BgKind = bgColor;
        if (FOwnerControl)
            Request.Color = ColorToRGB(FOwnerControl->GetColor());
        else if (TCustomForm* form = ProviderForm(*this))
            Request.Color = ColorToRGB(form->GetColor());
        return;
    }
    const TsGeneralData& section = manager->gd[SkinIndex];
    const Integer state = ClampState(section, State);
    const TsGenState& props = section.Props[state];
    const Integer t = props.Transparency;
    const Integer imagePercent = props.ImagePercent;
    auto* provider = dynamic_cast<TsSkinProvider*>(FOwnerObject);

    auto buildCache = [&]() {
        // A control builds its own cache. For a provider the form is asked, but not while 0x80 is
        // set in its state, when the existing image has to last.
        if (FOwnerControl)
            SendControlCommand(FOwnerControl, SKC_BUILD_CACHE, 0);
        else if (provider && provider->Form && !(provider->FFormState & 0x80))
            SendControlCommand(provider->Form, SKC_BUILD_CACHE, 0);
    };

    if (t <= 0) {
        const bool noCorners = section.ImgTL < 0 && section.ImgTR < 0 && section.ImgBL < 0 && section.ImgBR < 0;
        // Without gradient, texture, corner images and outer effects the whole background is one
        // colour, and no cache has to be built to answer.
        if (props.GradientPercent < 1 && imagePercent < 1 && noCorners && !OuterEffectsAllowed()) {
            Request.BgKind = bgColor;
            Request.Color = BackgroundColor(state, nullptr);
            if (manager->IsValidImgIndex(section.BorderIndex)) {
                const TsMaskData& border = manager->ma[section.BorderIndex];
                // The inside is plain but the border is not. FillRect carries the four border
                // widths here, not coordinates, and the cache goes along for the border part.
                if (!(border.DrawMode & 2)) {
                    Request.FillRect = TRect(border.WL, border.WT, border.WR, border.WB);
                    Request.Bmp = FCacheBmp;
                    Request.Offset = TPoint(0, 0);
                }
            }
            return;
        }
        Request.Color = manager->GetGlobalColor();
        // A cache of another size than the control belongs to an earlier layout. If it is 100 by
        // 20 and the control now 120 by 20, it is built again.
        const bool sizeDiffers = FOwnerControl && FCacheBmp &&
                                 (FCacheBmp->GetWidth() != FOwnerControl->GetWidth() ||
                                  FCacheBmp->GetHeight() != FOwnerControl->GetHeight());
        // A form being blend-moved shows the image it has: that image is
        // neither thrown away nor built again meanwhile.
        const bool moving = provider && (provider->FFormState & 0x80);
        if ((BGChanged || cacheEmpty() || sizeDiffers) && !moving) {
            // The flag is raised before the command, so that a build caused only by a new size
            // does not find the cache marked as current.
            BGChanged = true;
            if (FCacheBmp)
                FCacheBmp->SetSize(0, 0);
            buildCache();
        }
        // The build may have been refused, for instance during an update, and a form being moved
        // may have no image yet.
        if (cacheEmpty()) {
            Request.BgKind = bgNotReady;
            return;
        }
        Request.BgKind = bgImage;
        Request.Bmp = FCacheBmp;
        Request.Offset = TPoint(0, 0);
        return;
    }
    if (t < 100) {
        // A partly transparent state cannot be described by its own colour alone, so without a
        // cache clFuchsia goes out as a placeholder.
        if (!FCacheBmp) {
            Request.BgKind = bgColor;
            Request.Color = clFuchsia;
            return;
        }
        if (cacheEmpty()) {
            if (BGChanged)
                buildCache();
            if (cacheEmpty()) {
                // Marks this state as updating, so that GetUpdating reports it to children that
                // ask while no picture exists.
                FUpdating = true;
                Request.BgKind = bgNotReady;
                return;
            }
        }
        Request.BgKind = bgImage;
        Request.Bmp = FCacheBmp;
        Request.Offset = TPoint(0, 0);
        return;
    }
    // A transparent section without a cache of its own asks its parent,
    // moving the request into the parent's coordinates.
    if (!FCacheBmp) {
        TControl* control = FOwnerControl ? FOwnerControl : (provider ? provider->Form : nullptr);
        if (control && control->GetParent()) {
            GetControlBGInfo(Request, control->GetParent(), false);
            // The parent described its bitmap from its own origin. For a control at (10, 5) the
            // offset (0, 0) becomes (10, 5), while the fill rectangle moves the other way by the
            // same amounts.
            if (Request.Bmp) {
                Request.Offset.x += control->GetLeft();
                Request.Offset.y += control->GetTop();
                Request.FillRect.left -= control->GetLeft();
                Request.FillRect.top -= control->GetTop();
            }
            return;
        }
        HWND parentWnd = Wnd ? ParentWindowOf(Wnd) : nullptr;
        if (parentWnd && GetWindowBGInfo(Request, parentWnd, false)) {
            if (Request.BgKind == bgImage) {
                // The window's bounds come in screen coordinates and are mapped to the parent's
                // client area, whose origin the offset is counted from.
                RECT r{};
                GetWindowRect(Wnd, &r);
                MapWindowPoints(nullptr, parentWnd, reinterpret_cast<POINT*>(&r), 2);
                Request.Offset.x += r.left;
                Request.Offset.y += r.top;
            }
            return;
        }
        Request.BgKind = bgColor;
        Request.Color = DefaultManager ? DefaultManager->GetGlobalColor() : manager->GetGlobalColor();
        return;
    }
    if (BGChanged)
        buildCache();
    // A cache that could not be rebuilt is not handed out. The answer is a colour, which for a
    // transparent section comes from the parent.
    if (BGChanged) {
        Request.BgKind = bgColor;
        Request.Bmp = nullptr;
        Request.Color = BackgroundColor(0, nullptr);
        return;
    }
    Request.BgKind = bgImage;
    Request.Bmp = FCacheBmp;
    Request.Offset = TPoint(0, 0);
}

// ---------------------------------------------------------------------------
bool TsCommonData::RepaintIfMoved()
{
    // An unskinned or disabled control always answers true.
    if (!Skinned(false) || !FOwnerControl || !FOwnerControl->GetEnabled())
        return true;
    const TsGeneralData& section = GetSkinManager()->gd[SkinIndex];
    // An opaque section looks the same wherever it lies. A see-through one must be painted again
    // only if the parent's background differs from place to place, which the parent is asked.
    if (section.Props[0].Transparency > 0)
        if (TWinControl* parent = FOwnerControl->GetParent(); parent && parent->HandleAllocated())
            return SendWndCommand(parent->GetHandle(), SKC_QUERY_COMPLEX_BG, 0) != 0;
    return false;
}

// Graphic controls are ruled out: only a provider or a window control can have outer effects, and
// the manager must have them switched on.
bool TsCommonData::OuterEffectsAllowed() const
{
    if (!dynamic_cast<TsSkinProvider*>(FOwnerObject) && !dynamic_cast<TWinControl*>(FOwnerControl))
        return false;
    TsSkinManager* manager = GetSkinManager();
    return manager && manager->Effects()->GetBoolProp(0);
}

void TsCommonData::RebuildParentCache()
{
    if (CheckUpdating(false))
        return;
    TWinControl* parent = FOwnerControl ? FOwnerControl->GetParent() : nullptr;
    if (!parent || !parent->HandleAllocated())
        return;
    // The order matters: the parent's picture is first declared invalid and only then built, so
    // that it is not kept as current.
    SendWndMessage(parent->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_BG_INVALID), 0);
    SendWndCommand(parent->GetHandle(), SKC_BUILD_CACHE, 0);
}

bool TsCommonData::ShowsParentAt(Integer State) const
{
    return IsStateSeeThrough(GetSkinManager(), SkinIndex, State, FOwnerControl);
}

// ---------------------------------------------------------------------------
bool ContentShiftsOnClick(Integer SkinIndex, TsSkinManager* Manager)
{
    // Without a manager the default one decides; an unknown section shifts its content.
    if (!Manager)
        Manager = DefaultManager;
    if (!Manager || !Manager->IsValidSkinIndex(SkinIndex))
        return true;
    return Manager->ButtonsOptions()->ShiftContentOnClick || Manager->gd[SkinIndex].ShiftOnClick;
}

// Tells whether the parent shows through a state. The transparency decides first, with 50 or less
// counting as solid. Above that the border image can still cover the middle, which its draw mode
// and, for the states above 0, its mask decide.
bool IsStateSeeThrough(TsSkinManager* Manager, Integer SkinIndex, Integer State, TControl* Control)
{
    if ((Control && !Control->GetParent()) || SkinIndex < 0)
        return false;
    const TsGeneralData* section = SectionOf(Manager, SkinIndex);
    if (!section)
        return false;
    // State is limited to the section's states and selects the frame in the mask. Props has no
    // more than three entries in use, so it needs the smaller index s.
    State = std::max(0, std::min(State, section->States - 1));
    const Integer s = std::min(State, 2);
    if (section->Props[s].Transparency <= 50)
        return false;
    if (!Manager->IsValidImgIndex(section->BorderIndex))
        return true;
    const TsMaskData& mask = Manager->ma[section->BorderIndex];
    // In the normal state the middle is covered only if bit 4 of the draw mode is set and bit 2 is
    // not.
    if (State == 0)
        return !(mask.DrawMode & 4) || (mask.DrawMode & 2);
    if (!(mask.DrawMode & 4))
        return true;
    if (mask.MaskType == 0)
        return false;
    // The centre of the state's frame in the mask half, read where the skin
    // file placed it: outside the bitmap the state is not see-through.
    TBitmap* bmp = mask.Bmp ? mask.Bmp : Manager->MasterBitmap;
    // Frames lie side by side. With R.left 100, Width 20 and state 1, x is 100 + 20 + 10 = 130;
    // with R.bottom 80 and Height 40, y is 60.
    const int x = mask.R.left + State * mask.Width + mask.Width / 2;
    const int y = mask.R.bottom - mask.Height / 2;
    if (!bmp || bmp->GetPixelFormat() != pf32bit || x < 0 || y < 0 || x >= bmp->GetWidth() || y >= bmp->GetHeight())
        return false;
    const auto* row = static_cast<const Byte*>(bmp->GetScanLine(y));
    // Pixels take four bytes, so x * 4 is the first byte of the pixel. A value above 127 means
    // see-through.
    return row[x * 4] > 127;
}

// Finds the section whose colours apply behind a control. A state above 0 with a transparency of
// 39 or less is solid enough to use its own section. The normal state always asks.
Integer EngineResolveParentSkinIndex(TControl* Control, Integer SkinIndex, TsSkinManager* Manager, Integer State)
{
    const Integer s = std::clamp(State, 0, 2);
    if (!Control)
        return SkinIndex;
    if (const TsGeneralData* section = SectionOf(Manager, SkinIndex);
        section && s > 0 && State < section->States && section->Props[s].Transparency <= 39)
        return SkinIndex;
    TacStateSectionRequest request;
    request.State = State;
    request.SkinIndex = 0;
    request.R = TRect(Control->GetBoundsRect());
    request.SkinManager = Manager;
    const LRESULT answer = PerformRequest(Control, SKC_QUERY_STATE_SECTION, &request);
    // An answer of -1 keeps the control's own section and 0 means that there is none. With any
    // other answer the index stands in the request, and it is used only if it lies in the
    // manager's table.
    if (answer == -1)
        return SkinIndex;
    if (answer == 0)
        return -1;
    return request.SkinIndex >= 0 && (!Manager || Manager->IsValidSkinIndex(request.SkinIndex)) ? request.SkinIndex
                                                                                                : SkinIndex;
}

Integer QueryParentSkinIndex(TControl* Control, TacStateSectionRequest& Request)
{
    if (!Control)
        return 0;
    // The rectangle was relative to this control. It is moved before the request goes on, so that
    // the receiver finds it in the parent's coordinates.
    if (Control->GetParent())
        OffsetRect(&Request.R, Control->GetLeft(), Control->GetTop());
    LRESULT answer;
    if (auto* winControl = dynamic_cast<TWinControl*>(Control); winControl && winControl->HandleAllocated())
        answer = SendWndRequest(winControl->GetHandle(), SKC_QUERY_STATE_SECTION, &Request);
    else
        answer = PerformRequest(Control, SKC_QUERY_STATE_SECTION, &Request);
    // An answer other than 0 is final and goes back as it is. At design time a 0 is passed on too,
    // instead of the index from the request.
    if (answer != 0 || HasState(Control, csDesigning))
        return static_cast<Integer>(answer);
    return Request.SkinIndex;
}

Integer QueryWndParentSkinIndex(HWND Wnd, TacStateSectionRequest& Request)
{
    // Unlike the control version this leaves R unmoved and returns the raw answer, so the caller
    // has to read the index from Request.
    return static_cast<Integer>(SendMessageRequest(Wnd, SKC_QUERY_STATE_SECTION, &Request));
}

// Picks the colour in this order: custom font, the control's own section if it is solid enough,
// the section found through the request, then the palette's label colour. An inactive skin gives
// the control's own font colour.
TColor GetSkinFontColor(TControl* Control, Integer SkinIndex, TsSkinManager* Manager, TsCommonData* SkinData,
                        Integer State)
{
    if (SkinData && SkinData->FCustomFont && Control)
        return Control->GetFont()->GetColor();
    const Integer s = std::clamp(State, 0, 2);
    const TsGeneralData* section = SectionOf(Manager, SkinIndex);
    if (Control && (!section || State >= section->States || section->Props[s].Transparency > 39)) {
        TacStateSectionRequest request;
        request.State = State;
        request.R = TRect(Control->GetBoundsRect());
        request.SkinManager = Manager;
        const LRESULT answer = PerformRequest(Control, SKC_QUERY_STATE_SECTION, &request);
        // Nobody up the chain has a section, so the text takes the parent's font colour.
        if (answer == 0)
            return Control->GetParent() ? Control->GetParent()->GetFont()->GetColor() : Control->GetFont()->GetColor();
        if (answer != -1 && request.SkinIndex >= 0)
            SkinIndex = request.SkinIndex;
    }
    TColor color;
    if (Manager && Manager->CommonSkinData.Active) {
        // Looked up again, because the request may have changed SkinIndex.
        section = SectionOf(Manager, SkinIndex);
        color = section ? section->Props[ClampState(*section, s)].FontColor.Color : Manager->Palette[pcLabelText];
    } else {
        color = Control ? Control->GetFont()->GetColor() : clBtnText;
    }
    // Disabled text is mixed with the parent's colour so that it fades into the background.
    if (Control && !Control->GetEnabled())
        color = static_cast<TColor>(MixColors(ColorToRGB(color), GetControlColor(Control->GetParent()), DisabledFontBlend));
    return color;
}

TColor GetWndSkinFontColor(HWND Wnd, Integer SkinIndex, TsSkinManager* Manager, Integer State)
{
    const Integer s = std::clamp(State, 0, 2);
    const TsGeneralData* section = SectionOf(Manager, SkinIndex);
    // The normal state asks in all cases here, while GetSkinFontColor does so only for a missing
    // or see-through section. Custom fonts and the disabled state play no part for a bare window.
    if (State == 0 || !section || State >= section->States || section->Props[s].Transparency > 39) {
        TacStateSectionRequest request;
        request.State = State;
        request.SkinManager = Manager;
        const LRESULT answer = SendWndRequest(Wnd, SKC_QUERY_STATE_SECTION, &request);
        if (answer == 0)
            return static_cast<TColor>(0xFF000012);
        if (answer != -1 && request.SkinIndex >= 0)
            SkinIndex = request.SkinIndex;
    }
    if (!Manager || !Manager->CommonSkinData.Active)
        return static_cast<TColor>(0xFF000012);
    section = SectionOf(Manager, SkinIndex);
    return section ? section->Props[ClampState(*section, s)].FontColor.Color : Manager->Palette[pcLabelText];
}

void GetParentWndCacheInfo(HWND Wnd, TCacheInfo& Info)
{
    // A top-level window has no parent to ask and gets the answer below.
    HWND parent = Wnd ? ParentWindowOf(Wnd) : nullptr;
    TacBGRequest request;
    if (parent && GetWindowBGInfo(request, parent, false)) {
        Info = BGInfoToCacheInfo(request);
        return;
    }
    Info = TCacheInfo();
    Info.Bmp = nullptr;
    // No background was found: Ready is false and the offsets hold -99, which must not be used as
    // a position.
    Info.X = Info.Y = -99;
    Info.FillColor = clFuchsia;
    Info.Ready = false;
}

void ApplyColorTone(TBitmap* Bmp, TsCommonData* SkinData, TColor Tone)
{
    if (!Bmp || !SkinData)
        return;
    TColor tone = SkinData->FColorTone;
    // These two kinds take the tone from the caller and ignore the state's own. A Tone of 0 means
    // none, so they cannot be toned pure black.
    if (SkinData->COC == 93 || SkinData->COC == 94)
        tone = Tone == 0 ? clNone : Tone;
    if (tone != clNone)
        ForEachBitmapPixel(Bmp, TonePixelProc, ColorToSkinColor(tone, SkinData->GetSkinManager()), clFuchsia);
    if (SkinData->FHUEOffset != 0)
        ForEachBitmapPixel(Bmp, HuePixelProc, SkinData->FHUEOffset, clFuchsia);
    // The percentage is scaled to 255 and limited: 50 gives 127, and 150 would give 382 but ends
    // at 255.
    if (SkinData->FSaturation != 0)
        ForEachBitmapPixel(Bmp, SaturationPixelProc, std::clamp(SkinData->FSaturation * 255 / 100, -255, 255),
                           clFuchsia);
}

void ApplyColorAdjustments(TBitmap* Bmp, TsCommonData* SkinData, TColor Tone, Integer State)
{
    if (!Bmp || !SkinData)
        return;
    // The corners come last, because the tone pass would recolour them along with the rest.
    ApplyColorTone(Bmp, SkinData, Tone);
    PaintControlCorners(SkinData, State, 15);
}

void ClearTransparentCorners(Integer SkinIndex, TBitmap* Bmp, TsSkinManager* Manager)
{
    const TsGeneralData* section = SectionOf(Manager, SkinIndex);
    if (!section || !Bmp || !Manager->IsValidImgIndex(section->BorderIndex))
        return;
    const TsMaskData& border = Manager->ma[section->BorderIndex];
    TRects rects;
    AddCornerKeyRects(rects, Bmp->GetWidth(), border, false, 0);
    // The same key rectangles for the bottom edge, moved down: a bitmap 30 high with a bottom
    // border of 5 starts them at 25.
    AddCornerKeyRects(rects, Bmp->GetWidth(), border, true, Bmp->GetHeight() - border.WB);
    for (const TRect& r : rects)
        FillBitmap32Rect(Bmp, r, 0, 0);
}

// Jumps to the end of an animation: the timer is set to its last step and that step is run once by
// hand.
void FinishAnimTimer(TacThreadedTimer* Timer)
{
    if (!Timer || Timer->Destroyed || Timer->ComponentState().Contains(csDestroying))
        return;
    // With 10 iterations the counter becomes 9, so the handler below performs the final step. Glow
    // takes its end value, 0 when State is 0 or less and 255 otherwise.
    Timer->Iteration = Timer->Iterations - 1;
    Timer->Glow = Timer->State <= 0 ? 0 : 255;
    // Stopped before the handler is called, so that no further tick follows; the output bitmap is
    // dropped only after that last step.
    Timer->SetEnabled(false);
    Timer->TimeHandler();
    Timer->BmpOut.reset();
}

// ---------------------------------------------------------------------------
void PaintCacheExceptChildren(TWinControl* Control, TsCommonData* SkinData, const TRect& SrcRect, int DY, int DX,
                              bool RepaintCorners, HDC DC, const TRect& ClipRect)
{
    TBitmap* cache = SkinData ? SkinData->FCacheBmp : nullptr;
    if (!cache || cache->GetWidth() == 0 || cache->GetHeight() == 0)
        return;
    // The corners are painted into the cache itself, so this has to come before the copy.
    if (RepaintCorners)
        PaintControlCorners(SkinData, 0, 15);
    // The clipping below is meant for this call only; the saved DC state ends it on return.
    const TSavedDC saved(DC);
    IntersectClipRect(DC, ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom);
    TsSkinManager* manager = SkinData->GetSkinManager();
    const bool skipGraphic = manager && manager->Options.StdImgTransparency;
    for (int i = 0; Control && i < Control->ControlCount(); ++i) {
        TControl* child = Control->Controls(i);
        const bool graphic = !dynamic_cast<TWinControl*>(child);
        if (!child->GetVisible() || (graphic && skipGraphic))
            continue;
        // A window child that is not opaque lets the picture show through and must be painted
        // under. Graphic children are left out without this test, unless StdImgTransparency is
        // set.
        if (!graphic && !child->ControlStyle.Contains(csOpaque))
            continue;
        RECT bounds = child->GetBoundsRect();
        // Moves the bounds into DC's coordinates: a child from 10 to 50 with DX 5 covers 15 to 55.
        OffsetRect(&bounds, DX, DY);
        RECT common;
        if (IntersectRect(&common, &bounds, &ClipRect))
            ExcludeClipRect(DC, bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    // The top left of SrcRect lands on the top left of ClipRect. Only ClipRect gives the size; the
    // right and bottom of SrcRect are not used.
    BitBlt(DC, ClipRect.left, ClipRect.top, ClipRect.Width(), ClipRect.Height(), cache->GetCanvas()->GetHandle(),
           SrcRect.left, SrcRect.top, SRCCOPY);
}

void PaintCacheExceptChildWnds(HWND Wnd, TsCommonData* SkinData, const TRect& SrcRect, int DY, int DX,
                               bool RepaintCorners, HDC DC, const TRect& ClipRect)
{
    TBitmap* cache = SkinData ? SkinData->FCacheBmp : nullptr;
    if (!cache || cache->GetWidth() == 0 || cache->GetHeight() == 0)
        return;
    if (RepaintCorners)
        PaintControlCorners(SkinData, 0, 15);
    const TSavedDC saved(DC);
    IntersectClipRect(DC, ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom);
    RECT parent{};
    GetWindowRect(Wnd, &parent);
    // The group box's side strips come from the default manager's group-box
    // section; without one only its caption strip is left out.
    const TsMaskData* groupBorder = nullptr;
    if (DefaultManager) {
        const Integer groupIndex = DefaultManager->ConstData.Sections[6];
        // The index is checked against the table, since a skin need not have this section or a
        // border for it.
        if (const TsGeneralData* section = SectionOf(DefaultManager, groupIndex);
            section && DefaultManager->IsValidImgIndex(section->BorderIndex))
            groupBorder = &DefaultManager->ma[section->BorderIndex];
    }
    for (HWND child = GetTopWindow(Wnd); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        RECT r{};
        GetWindowRect(child, &r);
        // The bounds become relative to the parent window and are then moved back by DX and DY,
        // opposite to PaintCacheExceptChildren. A child at 130 in a parent at 100 with DX 3 starts
        // at 27.
        OffsetRect(&r, -parent.left - DX, -parent.top - DY);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        // BS_GROUPBOX has the value 7 in the button styles.
        const bool groupBox = (style & 7) == 7 && !(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        if (!groupBox) {
            ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
            continue;
        }
        // The answer serves as the caption's height. A negative one counts as 0, and the empty
        // strip then leaves nothing out.
        const int caption = static_cast<int>(SendWndCommand(child, SKC_QUERY_MANAGER, 0));
        ExcludeClipRect(DC, r.left, r.top, r.right, r.top + std::max(0, caption));
        // Only the left, right and bottom strips are cut out. The inside of a group box shows the
        // parent's picture, so it has to stay in the clip region.
        if (groupBorder) {
            ExcludeClipRect(DC, r.left, r.top, r.left + groupBorder->WL, r.bottom);
            ExcludeClipRect(DC, r.right - groupBorder->WR, r.top, r.right, r.bottom);
            ExcludeClipRect(DC, r.left, r.bottom - groupBorder->WB, r.right, r.bottom);
        }
    }
    BitBlt(DC, ClipRect.left, ClipRect.top, ClipRect.Width(), ClipRect.Height(), cache->GetCanvas()->GetHandle(),
           SrcRect.left, SrcRect.top, SRCCOPY);
}
