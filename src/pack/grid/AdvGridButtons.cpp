// The grid family's flat button and check box.
//
// The button keeps the speed button's rules for groups: only a grouped or
// checking button stays down, pressing one of a group releases the others,
// and a down button of a group without AllowAllUp stays down when pressed
// again. The check box fires its own clicks: a toggle by the mouse, by Space
// or by its accelerator, never a second one from the class library.
#include "AdvGridButtons.h"
#include "ActnList.h"
#include "AdvXPVS.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include <algorithm>
#include <cmath>
#include <vssym32.h>

// Ties an action to a grid button: the caption only while the two captions
// agree, the checked state only for a grouped button that may go all up
// while the action's state agrees with Down, the group while the two agree.
// Linked changes go through the button's setters.
class TAdvGridButtonActionLink : public TControlActionLink {
public:
    explicit TAdvGridButtonActionLink(TAdvGridButton* AClient);
    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    bool IsGroupIndexLinked() override;
    void SetCaption(const String& Value) override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(int Value) override;

private:
    // The button owns this link through FActionLink, so the link does not delete it.
    TAdvGridButton* FButton;
};

namespace {

// The colour pairs and borders of one look. Where a To colour is clNone, Face fills with the first
// colour alone instead of drawing a gradient.
struct TLookColors {
    TColor Color, ColorTo, ColorHot, ColorHotTo, ColorDown, ColorDownTo, ColorChecked, ColorCheckedTo,
        BorderDownColor, BorderHotColor;
};

// SetLook uses its argument as the row index, 0 to 6, and LookForColorScheme picks among rows 1 to
// 4. The values are matched to TLookColors by position, and a new row also needs SetLook's upper
// bound raised.
constexpr TLookColors LookColors[] = {
    {0xEDF1F1, 0xDFEBEB, 0xFAFCFC, 0xE5ECED, 0xE0E6E7, 0xD8E0E1, 0xFFFFFF, clNone, 0xAF987A, 0xC3CECE},
    {clBtnFace, clNone, 0xEED2C1, clNone, 0xE2B598, clNone, 0xE8E6E1, clNone, 0xC56A31, 0xC56A31},
    {0xFDEADA, 0xE4AE88, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0, 0},
    {0xCFF0EA, 0x8CC0B1, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0, 0},
    {0xECE2E1, 0xB39698, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0, 0},
    {clBtnFace, clNone, clBtnFace, clNone, 0xD8D3D2, clNone, 0xCAC7C7, clNone, clNone, clNone},
    {0xCAFFFF, 0xA6FFFF, 0xA8F0FD, 0x7CE9FC, 0x4DE0FB, 0x7AE9FC, 0xB5E6F2, 0x9CDDED, 0x808080, 0x808080},
};

// Width of the strip at the right edge where MouseDown opens the menu and which Paint keeps free
// of glyph and caption.
constexpr int DropDownWidth = 12;

// A missing bitmap and one without pixels count the same, so callers need no null check of their
// own.
bool EmptyBitmap(const TBitmap* b) { return !b || b->GetWidth() == 0 || b->GetHeight() == 0; }

// Draws a border without touching the inside, or nothing for clNone. It leaves the brush solid,
// which the fills after it rely on.
void Outline(TCanvas* Canvas, const TRect& R, TColor Color, bool Rounded)
{
    if (Color == clNone)
        return;
    Canvas->GetPen()->SetColor(Color);
    Canvas->GetBrush()->SetStyle(bsClear);
    if (Rounded)
        Canvas->RoundRect(R.left, R.top, R.right, R.bottom, 8, 8);
    else
        Canvas->Rectangle(R.left, R.top, R.right, R.bottom);
    Canvas->GetBrush()->SetStyle(bsSolid);
}

// Fills a button face and borders it. The border drawn here has square corners, so Paint passes
// clNone for most rounded faces and calls Outline itself.
void Face(TCanvas* Canvas, const TRect& R, TColor From, TColor To, TColor Border)
{
    if (To == clNone) {
        Canvas->GetBrush()->SetColor(From);
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->FillRect(R);
        if (Border != clNone)
            Outline(Canvas, R, Border, false);
    } else {
        DrawButtonGradient(Canvas, From, To, false, R, 16, Border);
    }
}

} // namespace

// Approximates a gradient with Steps solid bands. System colours are resolved to RGB first,
// because the channels are blended one by one.
void DrawButtonGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R,
                        int Steps, TColor Border)
{
    // A step count of zero or less would divide by zero below; it becomes a single band in
    // FromColor.
    Steps = std::max(Steps, 1);
    const COLORREF from = ColorToRGB(FromColor);
    const COLORREF to = ColorToRGB(ToColor);
    const int extent = Horizontal ? R.right - R.left : R.bottom - R.top;
    for (int i = 0; i < Steps; ++i) {
        // The blend goes from step 0 to Steps - 1, so the last band stops one step short of
        // ToColor: from 0 to 160 in 16 steps it ends at 150.
        auto channel = [&](int f, int t) { return f + static_cast<int>(std::lround(i * (t - f) / double(Steps))); };
        const COLORREF c = RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
                               channel(GetBValue(from), GetBValue(to)));
        const int start = extent * i / Steps;
        // Each band reaches one pixel into the next so that rounding leaves no gap. For 23 pixels
        // in 16 steps, band 0 covers 0 to 2 and band 1 covers 1 to 3; the last band is cut at the
        // edge of R.
        const int end = extent * (i + 1) / Steps + 1;
        TRect band = R;
        if (Horizontal) {
            band.left = R.left + start;
            band.right = std::min<LONG>(R.right, R.left + end);
        } else {
            band.top = R.top + start;
            band.bottom = std::min<LONG>(R.bottom, R.top + end);
        }
        Canvas->GetBrush()->SetColor(static_cast<TColor>(c));
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->FillRect(band);
    }
    if (Border != clNone)
        Outline(Canvas, R, Border, false);
}

// Maps a Windows colour scheme name to a row of LookColors. The comparison is case-sensitive, and
// an unknown name gives 1, the same as no theme.
int LookForColorScheme(const String& Scheme, bool Themed)
{
    if (!Themed)
        return 1;
    if (Scheme == L"NormalColor")
        return 2;
    if (Scheme == L"HomeStead")
        return 3;
    if (Scheme == L"Metallic")
        return 4;
    return 1;
}

// Asks the theme library for the name of the active colour scheme. Without an active theme,
// without the library function or after a failed query there is no name, and LookForColorScheme
// then settles on 1.
String GetXPColorScheme()
{
    if (!PlatformProbe().ThemeActive || !AdvXPVS::GetCurrentThemeName)
        return {};
    // The function fills all three buffers, but only the colour name is used.
    wchar_t file[MAX_PATH]{}, colour[MAX_PATH]{}, size[MAX_PATH]{};
    if (AdvXPVS::GetCurrentThemeName(file, MAX_PATH, colour, MAX_PATH, size, MAX_PATH) != S_OK)
        return {};
    return colour;
}

// True for Windows 5.1 and later with a theme active and common controls version 6 or later. The
// check box asks this before it draws themed parts.
bool IsThemedEnvironment()
{
    const TPlatformProbe& probe = PlatformProbe();
    const bool xp = probe.WindowsMajor > 5 || (probe.WindowsMajor == 5 && probe.WindowsMinor >= 1);
    return xp && probe.ThemeActive && probe.ComCtlMajor > 5;
}

// --- the button ------------------------------------------------------------------------------------

TAdvGridButton::TAdvGridButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(New<TBitmap>()), FGlyphHot(New<TBitmap>()), FGlyphDown(New<TBitmap>()),
      FGlyphDisabled(New<TBitmap>()), FShade(New<TBitmap>())
{
    SetBounds(0, 0, 22, 23);
    // The button fires its own click on release (group and check logic
    // decide first), so the base class's click on release is off.
    ControlStyle = {csCaptureMouse, csDoubleClicks};
}

TAdvGridButton::~TAdvGridButton() = default;

// Sets Down under the group rules. A check button simply takes the value; a grouped one tells its
// neighbours when it goes down; a button that is neither can only be up. MouseUp and the action
// link both rely on these refusals.
void TAdvGridButton::SetDown(bool Value)
{
    if (FGroupIndex == 0 && FStyle != tasCheck)
        Value = false;
    if (FStyle == tasCheck) {
        FDown = Value;
        Invalidate();
        return;
    }
    // A down button in a group without AllowAllUp cannot be released from here. It comes up when
    // another button of the group goes down, in Dispatch.
    if (Value == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = Value;
    if (Value) {
        // After a mouse press the state is already bsDown and MouseUp repaints at its end, so a
        // repaint is requested here just for a change that starts from the up state.
        if (FState == bsUp)
            Invalidate();
        FState = bsExclusive;
        // FDown must be set by now: the receivers ask this button for GetDown before they release
        // themselves.
        UpdateExclusive();
    } else {
        FState = bsUp;
        Invalidate();
    }
}

// Joining a group announces this button to it, so if it is down, a button already down there comes
// up.
void TAdvGridButton::SetGroupIndex(int Value)
{
    if (Value == FGroupIndex)
        return;
    FGroupIndex = Value;
    UpdateExclusive();
}

// AllowAllUp belongs to the group as a whole: the broadcast makes the other members copy the new
// value.
void TAdvGridButton::SetAllowAllUp(bool Value)
{
    if (Value == FAllowAllUp)
        return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

// Broadcasts the group number and this button to the controls of the parent. Groups therefore
// exist within one parent, and nothing is sent for group 0 or before a parent is set.
void TAdvGridButton::UpdateExclusive()
{
    if (FGroupIndex == 0 || !GetParent())
        return;
    TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
    GetParent()->Broadcast(m);
}

// Handles group broadcasts, theme changes and accelerator keys. Messages that are not fully dealt
// with here go on to the base class.
void TAdvGridButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_BUTTONPRESSED:
        if (static_cast<int>(Message.WParam) == FGroupIndex) {
            auto* sender = reinterpret_cast<TAdvGridButton*>(Message.LParam);
            // The broadcast also comes back to the button that sent it, which must not release
            // itself.
            if (sender && sender != this) {
                if (sender->GetDown() && FDown) {
                    // Sets the fields directly, because SetDown would refuse the release in a
                    // group without AllowAllUp.
                    FDown = false;
                    FState = bsUp;
                    // Keeps the action's checked state in step with the button that was just
                    // released.
                    if (auto* action = dynamic_cast<TCustomAction*>(GetAction()))
                        action->SetChecked(false);
                    Invalidate();
                }
                FAllowAllUp = sender->GetAllowAllUp();
            }
        }
        return;
    // The look follows the theme only when asked to; the message still goes on to the base class.
    case WM_THEMECHANGED:
    case CM_SYSCOLORCHANGE:
        if (FAutoThemeAdapt)
            AdaptToTheme();
        break;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(Message.WParam), FCaption) && GetEnabled() && GetVisible() && GetParent() &&
            GetParent()->Showing()) {
            // An accelerator clicks without passing through MouseUp, so it does not change Down by
            // itself. The result of 1 marks the key as used.
            Click();
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TGraphicControl::Dispatch(Message);
}

// Drops the pointer to the menu or the action when that component is being destroyed.
// SetDropDownMenu and SetAction ask for these notices through FreeNotification.
void TAdvGridButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
    if (Operation == opRemove && FActionLink && AComponent == FActionLink->GetAction())
        FActionLink.reset();
}

void TAdvGridButton::Loaded()
{
    TGraphicControl::Loaded();
    // SetGlyph and SetShaded skip the shade while the component is loading, so it is built once
    // here, when both values are known.
    BuildShade();
    if (FAutoThemeAdapt)
        AdaptToTheme();
}

// Takes the normal image and derives what depends on it: a grey disabled image if none is present,
// and the shadow.
void TAdvGridButton::SetGlyph(TBitmap* Value)
{
    FGlyph->Assign(Value);
    if (EmptyBitmap(FGlyphDisabled.get()) && !EmptyBitmap(FGlyph.get())) {
        const int w = FGlyph->GetWidth(), h = FGlyph->GetHeight();
        FGlyphDisabled->SetPixelFormat(pf24bit);
        FGlyphDisabled->SetSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF p = ColorToRGB(FGlyph->GetCanvas()->GetPixels(x, y));
                // Halving the average and adding 96 gives a pale, low-contrast image: black
                // becomes 96 and white becomes 127 + 96 = 223.
                const int grey =
                    static_cast<int>(std::lround((GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3.0)) / 2 + 96;
                FGlyphDisabled->GetCanvas()->SetPixels(x, y, static_cast<TColor>(RGB(grey, grey, grey)));
            }
    }
    if (FShaded && !ComponentState().Contains(csLoading))
        BuildShade();
    Invalidate();
}

void TAdvGridButton::SetGlyphHot(TBitmap* Value) { FGlyphHot->Assign(Value); }
void TAdvGridButton::SetGlyphDown(TBitmap* Value) { FGlyphDown->Assign(Value); }
void TAdvGridButton::SetGlyphDisabled(TBitmap* Value) { FGlyphDisabled->Assign(Value); }

// Builds a one-colour silhouette of the glyph, which Paint draws under the raised image while the
// mouse is over the button. Without shading or a glyph it shrinks to nothing, and Paint then skips
// it.
void TAdvGridButton::BuildShade()
{
    if (!FShaded || EmptyBitmap(FGlyph.get())) {
        FShade->SetSize(0, 0);
        return;
    }
    const int w = FGlyph->GetWidth(), h = FGlyph->GetHeight();
    // The bottom-left pixel gives the transparent colour. It is carried over unchanged, so the
    // background of the silhouette stays see-through as well.
    const TColor transparent = FGlyph->GetCanvas()->GetPixels(0, h - 1);
    FShade->SetPixelFormat(pf24bit);
    FShade->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor p = FGlyph->GetCanvas()->GetPixels(x, y);
            FShade->GetCanvas()->SetPixels(x, y, p == transparent ? transparent : TColor(0x808080));
        }
}

void TAdvGridButton::SetStyle(TAdvGridButtonStyle Value)
{
    FStyle = Value;
    Invalidate();
}

void TAdvGridButton::SetFlat(bool Value)
{
    if (Value != FFlat) {
        FFlat = Value;
        Invalidate();
    }
}

void TAdvGridButton::SetLayout(TButtonLayout Value)
{
    if (Value != FLayout) {
        FLayout = Value;
        Invalidate();
    }
}

// -1 stands for a centred layout, so it is the lowest value accepted; anything below is ignored.
void TAdvGridButton::SetMargin(int Value)
{
    if (Value >= -1 && Value != FMargin) {
        FMargin = Value;
        Invalidate();
    }
}

void TAdvGridButton::SetSpacing(int Value)
{
    if (Value != FSpacing) {
        FSpacing = Value;
        Invalidate();
    }
}

void TAdvGridButton::SetShowCaption(bool Value)
{
    if (Value != FShowCaption) {
        FShowCaption = Value;
        Invalidate();
    }
}

void TAdvGridButton::SetColor(TColor Value)
{
    FColor = Value;
    Invalidate();
}

void TAdvGridButton::SetColorTo(TColor Value)
{
    FColorTo = Value;
    Invalidate();
}

void TAdvGridButton::SetColorChecked(TColor Value)
{
    FColorChecked = Value;
    Invalidate();
}

void TAdvGridButton::SetColorCheckedTo(TColor Value)
{
    FColorCheckedTo = Value;
    Invalidate();
}

void TAdvGridButton::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    Invalidate();
}

void TAdvGridButton::SetRounded(bool Value)
{
    FRounded = Value;
    Invalidate();
}

void TAdvGridButton::SetShaded(bool Value)
{
    FShaded = Value;
    if (!ComponentState().Contains(csLoading))
        BuildShade();
}

void TAdvGridButton::SetDropDownButton(bool Value)
{
    FDropDownButton = Value;
    Invalidate();
}

// The free notification lets Notification clear the pointer if the menu is destroyed before the
// button.
void TAdvGridButton::SetDropDownMenu(TPopupMenu* Value)
{
    FDropDownMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TAdvGridButton::SetCaption(const String& Value)
{
    FCaption = Value;
    Invalidate();
}

// While loading, the flag is only stored; Loaded adapts the colours once the other properties have
// been read.
void TAdvGridButton::SetAutoThemeAdapt(bool Value)
{
    FAutoThemeAdapt = Value;
    if (Value && !ComponentState().Contains(csLoading))
        AdaptToTheme();
}

// Picks one of the looks 1 to 4 from the colour scheme. It runs on loading, on theme and system
// colour changes, and when AutoThemeAdapt is switched on, and it replaces colours that were set by
// hand.
void TAdvGridButton::AdaptToTheme()
{
    const TPlatformProbe& probe = PlatformProbe();
    const bool xp = probe.WindowsMajor > 5 || (probe.WindowsMajor == 5 && probe.WindowsMinor > 0);
    SetLook(LookForColorScheme(GetXPColorScheme(), xp && probe.ThemeActive));
}

// Copies one row of LookColors into the button's colours. It also makes the button flat, removes
// the normal border and rounds the corners for look 0 only, so colours meant to differ must be set
// afterwards.
void TAdvGridButton::SetLook(int Value)
{
    // The value indexes the table directly, so anything outside its seven rows is ignored.
    if (Value < 0 || Value > 6)
        return;
    FLook = Value;
    const TLookColors& c = LookColors[Value];
    FFlat = true;
    FRounded = Value == 0;
    FBorderColor = clNone;
    FColor = c.Color;
    FColorTo = c.ColorTo;
    FColorHot = c.ColorHot;
    FColorHotTo = c.ColorHotTo;
    FColorDown = c.ColorDown;
    FColorDownTo = c.ColorDownTo;
    FColorChecked = c.ColorChecked;
    FColorCheckedTo = c.ColorCheckedTo;
    FBorderDownColor = c.BorderDownColor;
    FBorderHotColor = c.BorderHotColor;
    Invalidate();
}

void TAdvGridButton::Click()
{
    // With an action and no handler of its own, the button runs the action.
    if (!OnClick && FActionLink && FActionLink->GetAction()) {
        FActionLink->Execute(this);
        return;
    }
    TGraphicControl::Click();
}

TBasicAction* TAdvGridButton::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

// Connects the button to an action and copies the action's current state. Passing null drops the
// link but leaves caption, group and state as they are.
void TAdvGridButton::SetAction(TBasicAction* Value)
{
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink.reset(New<TAdvGridButtonActionLink>(this));
    FActionLink->SetAction(Value);
    // Makes sure Notification hears of the action's destruction and can drop the link.
    Value->FreeNotification(this);
    if (auto* action = dynamic_cast<TCustomAction*>(Value)) {
        // An action without a caption leaves the button's own caption alone.
        if (!action->GetCaption().empty())
            SetCaption(action->GetCaption());
        // The group has to come before the checked state, because SetDown turns a true into false
        // for an ungrouped button that is not a check button.
        SetGroupIndex(action->GetGroupIndex());
        SetDown(action->GetChecked());
        SetEnabled(action->GetEnabled());
    }
}

// --- the button's action link ------------------------------------------------------------------

TAdvGridButtonActionLink::TAdvGridButtonActionLink(TAdvGridButton* AClient)
    : TControlActionLink(AClient), FButton(AClient)
{
}

// Compares the button with the action's present caption. A button that was given a caption of its
// own no longer matches, and later caption changes pass it by.
bool TAdvGridButtonActionLink::IsCaptionLinked()
{
    auto* action = dynamic_cast<TCustomAction*>(GetAction());
    return action && FButton->GetCaption() == action->GetCaption();
}

// Limited to cases where SetDown can follow both ways: without a group it would force the button
// up, and without AllowAllUp it would refuse to release it.
bool TAdvGridButtonActionLink::IsCheckedLinked()
{
    auto* action = dynamic_cast<TCustomAction*>(GetAction());
    return action && FButton->GetGroupIndex() != 0 && FButton->GetAllowAllUp() &&
           action->GetChecked() == FButton->GetDown();
}

bool TAdvGridButtonActionLink::IsGroupIndexLinked()
{
    auto* action = dynamic_cast<TCustomAction*>(GetAction());
    return action && action->GetGroupIndex() == FButton->GetGroupIndex();
}

void TAdvGridButtonActionLink::SetCaption(const String& Value)
{
    if (IsCaptionLinked())
        FButton->SetCaption(Value);
}

// The link is tested first, so a button whose state has drifted from the action is left alone. The
// change goes through SetDown and so releases the rest of the group.
void TAdvGridButtonActionLink::SetChecked(bool Value)
{
    if (IsCheckedLinked())
        FButton->SetDown(Value);
}

void TAdvGridButtonActionLink::SetGroupIndex(int Value)
{
    if (IsGroupIndexLinked())
        FButton->SetGroupIndex(Value);
}

// The button does not turn hot while some control holds the mouse, for instance during a drag that
// began elsewhere.
void TAdvGridButton::MouseEnter()
{
    if (GetEnabled() && !GetCaptureControl())
        FMouseInControl = true;
    Invalidate();
    TGraphicControl::MouseEnter();
}

// During a press the button stays hot even with the mouse outside; MouseUp works out the hover
// state again at the end.
void TAdvGridButton::MouseLeave()
{
    if (!FDragging)
        FMouseInControl = false;
    Invalidate();
    TGraphicControl::MouseLeave();
}

// Starts a press. Setting FDragging is what lets MouseMove follow the mouse and MouseUp click, so
// the branches that return early also suppress the click on release.
void TAdvGridButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !GetEnabled())
        return;
    // The second press of a double click starts no drag, so its release fires no second click.
    // OnDblClick fires for a button that is down.
    if (Shift.Contains(ssDouble)) {
        if (FDown && OnDblClick)
            OnDblClick(this);
        return;
    }
    // The last 12 pixels open the menu: on a button 22 wide that is X from 10 on. The state
    // returns to up and no press begins.
    if (FDropDownButton && X >= GetWidth() - DropDownWidth) {
        FState = bsUp;
        if (OnDropDown)
            OnDropDown(this);
        if (FDropDownMenu) {
            // The point below the button's bottom-left corner, turned into screen coordinates for
            // the popup.
            POINT p{0, GetHeight()};
            p = ClientToScreen(p);
            FDropDownMenu->Popup(p.x, p.y);
        }
        return;
    }
    // A grouped button that is already down keeps its exclusive state; a check button shows the
    // press in either case.
    if (!FDown || FStyle == tasCheck)
        FState = bsDown;
    FDragging = true;
    Repaint();
}

// While the button is held, shows it pressed inside and released outside. Nothing is decided yet:
// FDown changes only on release, so moving off the button cancels the press.
void TAdvGridButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    const bool inside = X >= 0 && X < GetWidth() && Y >= 0 && Y < GetHeight();
    // A button that is down keeps its exclusive state wherever the mouse goes; one that is up
    // switches between pressed and up.
    TButtonState state = inside ? (FDown ? bsExclusive : bsDown) : (FDown ? bsExclusive : bsUp);
    if (FStyle == tasCheck && FDown)
        state = bsDown;
    if (state != FState) {
        FState = state;
        Invalidate();
    }
}

// Ends the press: it toggles Down where the style or group allows it, then clicks if the mouse is
// still inside. The click comes after the state change, so the handler sees the new Down.
void TAdvGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging || Button != mbLeft)
        return;
    FDragging = false;
    const bool inside = X >= 0 && X < GetWidth() && Y >= 0 && Y < GetHeight();
    if (FStyle == tasCheck) {
        FState = bsUp;
        if (inside)
            SetDown(!FDown);
    } else if (FGroupIndex == 0) {
        FState = bsUp;
    } else if (inside) {
        SetDown(!FDown);
        // SetDown may have refused the release, so the state is taken from FDown and not from what
        // was asked for.
        FState = FDown ? bsExclusive : bsUp;
    } else {
        FState = FDown ? bsExclusive : bsUp;
    }
    if (inside)
        Click();
    // The hover state from where the cursor is now.
    POINT p{};
    GetCursorPos(&p);
    if (GetParent() && GetParent()->HandleAllocated()) {
        // X and Y date from before Click, whose handler may have taken time or moved things, so
        // the cursor is read again.
        p = ScreenToClient(p);
        FMouseInControl = p.x >= 0 && p.x < GetWidth() && p.y >= 0 && p.y < GetHeight();
    }
    Invalidate();
}

// Picks the image for the current state and falls back to the normal glyph wherever a special one
// is empty. The result may be an empty bitmap, which Paint checks for.
TBitmap* TAdvGridButton::ChosenGlyph() const
{
    const bool pressed = FState == bsDown;
    if (!GetEnabled())
        return EmptyBitmap(FGlyphDisabled.get()) ? FGlyph.get() : FGlyphDisabled.get();
    // Under the mouse, a press comes before the hot image, and a button that is merely down shows
    // the hot image. Away from the mouse, the down image serves both states.
    if (FMouseInControl) {
        if (pressed && !EmptyBitmap(FGlyphDown.get()))
            return FGlyphDown.get();
        if (!EmptyBitmap(FGlyphHot.get()) && !ComponentState().Contains(csDesigning))
            return FGlyphHot.get();
        return FGlyph.get();
    }
    if ((pressed || FState == bsExclusive) && !EmptyBitmap(FGlyphDown.get()))
        return FGlyphDown.get();
    return FGlyph.get();
}

// Draws the face first, then the menu arrow, then the glyph and caption in the space that remains.
// It also brings FState into line with the enabled and checked state, so those changes take effect
// at the next paint.
void TAdvGridButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    const bool designing = ComponentState().Contains(csDesigning);
    // Disabling the button also abandons a press in progress. Once enabled again, the state is
    // rebuilt from FDown and the group.
    if (!GetEnabled()) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    // A checked check button counts as pressed at each paint, whatever state the mouse handling
    // left behind.
    if (FStyle == tasCheck && FDown)
        FState = bsDown;
    const bool hovered = FMouseInControl && GetEnabled() && !designing;
    TRect r(0, 0, GetWidth(), GetHeight());

    if (FFlat) {
        TRect face = r;
        // Rounded faces and looks without a down border keep one pixel clear all round: a 22 by 23
        // button gets a face from 1,1 to 21,22.
        if (FBorderDownColor == clNone || FRounded)
            face = TRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        if (!hovered) {
            if (FStyle == tasCheck && FDown) {
                Face(canvas, face, FColorChecked, FColorCheckedTo, FBorderDownColor);
            } else {
                const TColor border = FRounded ? clNone : FDown ? FBorderDownColor : FBorderColor;
                Face(canvas, face, FColor, FColorTo, border);
            }
            Outline(canvas, face, FBorderColor, FRounded);
        } else {
            TColor from = FColorHot, to = FColorHotTo, border = FBorderHotColor;
            // A press outranks the checked colours, and both outrank the plain hot colours set
            // above.
            if (FState == bsDown) {
                from = FColorDown;
                to = FColorDownTo;
                border = FBorderDownColor;
            } else if (FStyle == tasCheck && FDown) {
                from = FColorChecked;
                to = FColorCheckedTo;
            }
            Face(canvas, face, from, to, FRounded ? clNone : border);
            if (FRounded)
                Outline(canvas, face, border, true);
            // The line that sets off the menu strip appears only on a flat button under the mouse;
            // grey stands in when the look has no border colour.
            if (FDropDownButton) {
                canvas->GetPen()->SetColor(border == clNone ? clGray : border);
                canvas->MoveTo(r.right - DropDownWidth, r.top + 2);
                canvas->LineTo(r.right - DropDownWidth, r.bottom - 2);
            }
        }
        // Content stays inside the border, so the glyph and caption are laid out in a rectangle
        // one pixel smaller on each side.
        r = TRect(face.left + 1, face.top + 1, face.right - 1, face.bottom - 1);
    } else {
        const bool pressed = FState == bsDown || FState == bsExclusive;
        RECT edge = r;
        const AdvXPVS::TThemeData theme(FAutoXPStyle && PlatformProbe().ThemeActive && PlatformProbe().ComCtl6(),
                                        GetParent() ? GetParent()->GetHandle() : nullptr, L"button");
        const int state = pressed ? PBS_PRESSED : FMouseInControl ? PBS_HOT : PBS_NORMAL;
        // If the theme draws nothing, the classic push button frame takes its place.
        if (!theme.Draw(canvas->GetHandle(), BP_PUSHBUTTON, state, edge))
            DrawFrameControl(canvas->GetHandle(), &edge, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }
    // A grouped button that is down gets the checked colours over its face. A flat one under the
    // mouse keeps the hot colours instead.
    if (FState == bsExclusive && (!FFlat || !hovered))
        Face(canvas, r, FColorChecked, FColorCheckedTo, FDown ? FBorderDownColor : FBorderColor);

    // Moves the content with the button: one pixel down and right when a raised button is pressed,
    // one pixel up and left when a flat shaded button is hovered, so that the glyph lifts off its
    // shadow.
    int offset = 0;
    if (!designing && !FFlat && (FState == bsDown || FState == bsExclusive))
        offset = 1;
    if (!designing && FFlat && hovered && FShaded && FState != bsDown && FState != bsExclusive)
        offset = -1;
    if (FDropDownButton) {
        const int mid = (r.top + r.bottom) / 2;
        const TPoint arrow[3] = {TPoint(r.right - 8, mid), TPoint(r.right - 4, mid), TPoint(r.right - 6, mid + 2)};
        canvas->GetPen()->SetColor(GetFont()->GetColor());
        canvas->GetBrush()->SetColor(GetFont()->GetColor());
        canvas->Polygon(arrow, 3);
        // The layout below works with what is left of r, so glyph and caption are centred beside
        // the arrow and not under it.
        r.right -= DropDownWidth;
    }

    // Glyph and caption as a speed button lays them out.
    TBitmap* glyph = ChosenGlyph();
    const bool hasGlyph = !EmptyBitmap(glyph);
    const String caption = FShowCaption ? FCaption : String();
    canvas->GetFont()->Assign(GetFont());
    SIZE text{};
    if (!caption.empty())
        GetTextExtentPoint32W(canvas->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &text);
    const int gw = hasGlyph ? glyph->GetWidth() : 0;
    const int gh = hasGlyph ? glyph->GetHeight() : 0;
    const bool sideways = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    // Layout runs along one axis: the width when glyph and text stand side by side, the height
    // when they are stacked.
    const int room = sideways ? r.right - r.left : r.bottom - r.top;
    const int content = sideways ? gw + text.cx : gh + text.cy;
    // Margin -1 centres the group; Spacing -1 shares the free space evenly
    // between the margin, the gap and the far side (or, after a margin,
    // between the gap and the far side).
    int spacing = hasGlyph && !caption.empty() ? FSpacing : 0;
    int start = FMargin;
    // A lone glyph is centred whatever the margin. Its spacing is 0, so it takes the second
    // branch: 18 pixels of room and a 16-pixel glyph start at 1.
    if (caption.empty() || FMargin < 0) {
        if (spacing < 0)
            start = spacing = (room - content) / 3;
        else
            start = (room - content - spacing) / 2;
    } else if (spacing < 0) {
        // With the same sizes and a margin of 4, 26 pixels remain and the gap and the far side get
        // 13 each.
        spacing = (room - FMargin - content) / 2;
    }
    POINT glyphAt{}, textAt{};
    // Whichever of the two comes first sits at start, and the other follows after its size and the
    // spacing. Across the axis, both are centred separately.
    if (sideways) {
        const bool first = FLayout == blGlyphLeft;
        glyphAt = {r.left + (first ? start : start + text.cx + spacing), r.top + (r.bottom - r.top - gh) / 2};
        textAt = {r.left + (first ? start + gw + spacing : start), r.top + (r.bottom - r.top - text.cy) / 2};
    } else {
        const bool first = FLayout == blGlyphTop;
        glyphAt = {r.left + (r.right - r.left - gw) / 2, r.top + (first ? start : start + text.cy + spacing)};
        textAt = {r.left + (r.right - r.left - text.cx) / 2, r.top + (first ? start + gh + spacing : start)};
    }
    if (hasGlyph) {
        // The shadow goes under the glyph and therefore is drawn first. Beside a caption it shifts
        // by 2 pixels; alone it stays in place, and only the glyph's own offset separates the two.
        if (hovered && FShaded && FState != bsDown && !EmptyBitmap(FShade.get())) {
            const int shift = caption.empty() ? 0 : 2;
            FShade->SetTransparent(true);
            canvas->Draw(glyphAt.x + shift, glyphAt.y + shift, FShade.get());
        }
        glyph->SetTransparent(true);
        canvas->Draw(glyphAt.x + offset, glyphAt.y + offset, glyph);
    }
    if (!caption.empty()) {
        canvas->GetBrush()->SetStyle(bsClear);
        // Disabled text looks engraved: a light copy one pixel down and right, then the shadow
        // colour over it.
        if (!GetEnabled()) {
            canvas->GetFont()->SetColor(clBtnHighlight);
            canvas->TextOut(textAt.x + 1, textAt.y + 1, caption);
            canvas->GetFont()->SetColor(clBtnShadow);
        }
        canvas->TextOut(textAt.x + offset, textAt.y + offset, caption);
        canvas->GetBrush()->SetStyle(bsSolid);
    }
}

// --- the check box -------------------------------------------------------------------------------------

TAdvCheckBox::TAdvCheckBox(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 98, 20);
    // Toggle and click come from the box's own release and Space handling.
    ControlStyle >> csClickEvents;
    SetTabStop(false);
    SetParentColor(true);
}

// Repaints just the 20-pixel strip that holds the box, on the right for taRightJustify and
// otherwise on the left, so hovering and pressing do not redraw the caption.
void TAdvCheckBox::InvalidateBox()
{
    if (!HandleAllocated())
        return;
    RECT box = FAlignment == taRightJustify ? RECT{GetWidth() - 20, 0, GetWidth(), GetHeight()}
                                            : RECT{0, 0, 20, GetHeight()};
    ::InvalidateRect(GetHandle(), &box, TRUE);
}

void TAdvCheckBox::SetState(TCheckBoxState Value)
{
    if (Value == FState)
        return;
    FState = Value;
    InvalidateBox();
}

void TAdvCheckBox::SetChecked(bool Value)
{
    SetState(Value ? cbChecked : cbUnchecked);
    Invalidate();
}

// Read-only blocks the change of state here, but the callers still fire Click afterwards.
void TAdvCheckBox::Toggle()
{
    if (!FReadOnly)
        SetChecked(!GetChecked());
}

// Passes the caption to the window text too, so programs that read the window's text see the same
// words.
void TAdvCheckBox::SetCaption(const String& Value)
{
    FCaption = Value;
    if (HandleAllocated())
        SetWindowTextW(GetHandle(), Value.c_str());
    Invalidate();
}

void TAdvCheckBox::SetAlignment(TAlignment Value)
{
    if (Value != FAlignment) {
        FAlignment = Value;
        Invalidate();
    }
}

void TAdvCheckBox::SetButtonVertAlign(TTextLayout Value)
{
    if (Value != FButtonVertAlign) {
        FButtonVertAlign = Value;
        Invalidate();
    }
}

void TAdvCheckBox::SetEllipsis(bool Value)
{
    if (Value != FEllipsis) {
        FEllipsis = Value;
        Invalidate();
    }
}

// A background saved earlier may be out of date by the time transparency is switched, so it is
// dropped.
void TAdvCheckBox::SetTransparent(bool Value)
{
    if (Value != FTransparent)
        FBackgroundValid = false;
    FTransparent = Value;
    Invalidate();
}

// Switching caching either way discards the saved background, and the next cached paint fetches it
// again.
void TAdvCheckBox::SetTransparentCaching(bool Value)
{
    FTransparentCaching = Value;
    FBackgroundValid = false;
}

void TAdvCheckBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // What lies under the box changed with its place.
    if (FTransparent) {
        FBackgroundValid = false;
        Invalidate();
    }
}

// Has the parent draw itself into DC, shifted so that the part beneath this control lands at the
// origin. The parent must exist and have a window, which Paint checks before calling.
void TAdvCheckBox::PaintParentBackground(HDC DC)
{
    const TSavedDC saved(DC);
    POINT origin{};
    GetViewportOrgEx(DC, &origin);
    // For a control at 30, 50 the origin moves by -30, -50, so the parent's point 30, 50 falls on
    // the control's top left corner. An origin already set in DC is kept as the base.
    SetViewportOrgEx(DC, origin.x - GetLeft(), origin.y - GetTop(), nullptr);
    // In the parent's coordinates now: the box's own area within the
    // parent's client area.
    RECT parentClient{};
    ::GetClientRect(GetParent()->GetHandle(), &parentClient);
    // Without this clip the parent would paint its whole client area into DC, beyond the control's
    // bounds.
    IntersectClipRect(DC, std::max(GetLeft(), static_cast<int>(parentClient.left)),
                      std::max(GetTop(), static_cast<int>(parentClient.top)),
                      std::min(GetLeft() + GetWidth(), static_cast<int>(parentClient.right)),
                      std::min(GetTop() + GetHeight(), static_cast<int>(parentClient.bottom)));
    // The background has to be erased before the parent paints over it. Both messages carry DC, so
    // the parent draws there and not on its own window.
    GetParent()->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    GetParent()->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
}

// Down is just the pressed look of the box while the mouse or Space is held; the checked state is
// kept separately in FState.
void TAdvCheckBox::SetDown(bool Value)
{
    if (Value == FDown)
        return;
    FDown = Value;
    InvalidateBox();
}

// Takes the focus and captures the mouse, so the release arrives here even outside the control.
// MouseUp toggles only if the control has the focus.
void TAdvCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && GetEnabled()) {
        FMouseDown = true;
        if (CanFocus())
            SetFocus();
        SetMouseCapture(true);
        SetDown(true);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// While the button is held, the box looks pressed only with the mouse over the control, which
// shows whether a release would count.
void TAdvCheckBox::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FMouseDown && MouseCapture())
        SetDown(X >= 0 && X < GetWidth() && Y >= 0 && Y < GetHeight());
    TCustomControl::MouseMove(Shift, X, Y);
}

// Releases the capture and the pressed look first, then toggles and clicks if the mouse is inside.
// Releasing outside leaves the state unchanged.
void TAdvCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && FMouseDown) {
        SetMouseCapture(false);
        SetDown(false);
        const bool inside = X >= 0 && X < GetWidth() && Y >= 0 && Y < GetHeight();
        FMouseDown = false;
        if (inside && Focused()) {
            // The flag is raised just for the toggle, and the single Click follows it, so the
            // handler already sees the new state. KeyUp does the same for Space.
            FClicksDisabled = true;
            Toggle();
            FClicksDisabled = false;
            Click();
        }
        InvalidateBox();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TAdvCheckBox::MouseEnter()
{
    FHot = true;
    InvalidateBox();
    TCustomControl::MouseEnter();
}

void TAdvCheckBox::MouseLeave()
{
    FHot = false;
    InvalidateBox();
    TCustomControl::MouseLeave();
}

void TAdvCheckBox::KeyDown(Word& Key, TShiftState Shift)
{
    // Enter is turned into a Tab key press posted to the control's own window. Clearing Key keeps
    // the base class from treating Enter as well.
    if (Key == VK_RETURN && FReturnIsTab) {
        PostMessageW(GetHandle(), WM_KEYDOWN, VK_TAB, 0);
        Key = 0;
    } else if (Key == VK_SPACE) {
        // Key repeat calls this again and again, which does no harm because SetDown ignores a
        // value it already has.
        SetDown(true);
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TAdvCheckBox::KeyUp(Word& Key, TShiftState Shift)
{
    if (Key == VK_SPACE) {
        SetDown(false);
        FClicksDisabled = true;
        Toggle();
        FClicksDisabled = false;
        Click();
    }
    TCustomControl::KeyUp(Key, Shift);
}

void TAdvCheckBox::DoEnter()
{
    FFocused = true;
    Invalidate();
    TCustomControl::DoEnter();
}

void TAdvCheckBox::DoExit()
{
    FFocused = false;
    Invalidate();
    TCustomControl::DoExit();
}

// Answers the messages that concern painting and the keyboard. Cases that need the base class's
// work done first call it themselves and return.
void TAdvCheckBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Paint supplies the parent's background itself, so erasing is reported as done; filling
        // the area first would make it flicker.
        if (FTransparent) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_GETDLGCODE:
        // Space and Enter come to the box.
        TCustomControl::Dispatch(Message);
        // The flags are added to the base class's answer, which is why it runs first. All keys are
        // requested only with FReturnIsTab, so otherwise Enter stays with the dialog.
        Message.Result |= DLGC_WANTCHARS | (FReturnIsTab ? DLGC_WANTALLKEYS : 0);
        return;
    case CM_DIALOGCHAR:
        // The accelerator toggles and clicks like the mouse. It takes the focus only if the
        // control is a tab stop, which the constructor switches off.
        if (IsAccel(static_cast<Word>(Message.WParam), FCaption) && GetEnabled() && GetVisible()) {
            Toggle();
            if (GetTabStop() && CanFocus())
                SetFocus();
            Click();
            Message.Result = 1;
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(Message);
        // Paint draws box and caption differently when disabled, so the whole control has to be
        // redrawn.
        Invalidate();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

// Draws the background, then the box, then the caption and the focus frame. The background comes
// from the saved copy, from the parent directly or from the control's own colour.
void TAdvCheckBox::Paint()
{
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    const int w = GetWidth(), h = GetHeight();
    if (FTransparent && GetParent() && GetParent()->HandleAllocated() && FTransparentCaching) {
        if (!FBackground)
            FBackground.reset(New<TBitmap>());
        // The parent is asked again only if the copy was marked invalid or its size no longer
        // fits; hover and focus repaints reuse it.
        if (!FBackgroundValid || FBackground->GetWidth() != w || FBackground->GetHeight() != h) {
            FBackground->SetPixelFormat(pf32bit);
            FBackground->SetSize(w, h);
            PaintParentBackground(FBackground->GetCanvas()->GetHandle());
            FBackgroundValid = true;
        }
        BitBlt(dc, 0, 0, w, h, FBackground->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    } else if (FTransparent && GetParent() && GetParent()->HandleAllocated()) {
        PaintParentBackground(dc);
    } else {
        canvas->GetBrush()->SetColor(TCustomControl::GetColor());
        canvas->FillRect(TRect(0, 0, w, h));
    }
    const bool right = FAlignment == taRightJustify;
    const AdvXPVS::TThemeData theme(IsThemedEnvironment(), HandleAllocated() ? GetHandle() : nullptr, L"button");
    bool drawn = false;
    if (theme) {
        const int y = FButtonVertAlign == tlTop ? 4 : FButtonVertAlign == tlCenter ? h / 2 - 6 : h - 14;
        const int x = right ? w - 15 : 0;
        // The theme numbers its check box states in groups of four: unchecked from 1, checked from
        // 5, mixed from 9. Within a group come normal, hot, pressed and disabled, so checked and
        // hot is 5 + 1 = 6.
        const int base = FState == cbChecked ? 5 : FState == cbGrayed ? 9 : 1;
        const int condition = !GetEnabled() ? 3 : FDown ? 2 : FHot ? 1 : 0;
        drawn = theme.Draw(dc, BP_CHECKBOX, base + condition, RECT{x, y, x + 14, y + 14});
    }
    // Reached without a theme and also when the theme could not draw; the classic box is 13 pixels
    // square, against 14 for the themed one.
    if (!drawn) {
        const int y = FButtonVertAlign == tlTop ? 4 : FButtonVertAlign == tlCenter ? h / 2 - 6 : h - 17;
        const int x = right ? w - 13 : 0;
        RECT box{x, y, x + 13, y + 13};
        UINT flags = DFCS_BUTTONCHECK;
        if (FState == cbChecked)
            flags |= DFCS_CHECKED;
        // The classic box has no separate hot look, and the grayed state shares the inactive flag
        // with a disabled control.
        if (FState == cbGrayed || !GetEnabled())
            flags |= DFCS_INACTIVE;
        if (FDown)
            flags |= DFCS_PUSHED;
        DrawFrameControl(dc, &box, DFC_BUTTON, flags);
    }
    RECT text{right ? 6 : 15, 4, right ? w - 9 : w, h};
    canvas->GetFont()->Assign(GetFont());
    canvas->GetBrush()->SetStyle(bsClear);
    const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | (FEllipsis ? DT_END_ELLIPSIS : 0);
    if (!GetEnabled()) {
        // A white copy one pixel down and right under grey text gives the usual disabled look.
        RECT shadow{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextW(dc, FCaption.c_str(), -1, &shadow, format);
        SetTextColor(dc, RGB(128, 128, 128));
    }
    DrawTextW(dc, FCaption.c_str(), -1, &text, format);
    if (FFocused) {
        SIZE size{};
        GetTextExtentPoint32W(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &size);
        // The frame fits the measured caption, with 2 pixels to spare at the left and right, and
        // not the whole control.
        RECT focus{text.left - 2, text.top, text.left - 2 + size.cx + 1 + 2, text.top + size.cy + 1};
        DrawFocusRect(dc, &focus);
    }
    canvas->GetBrush()->SetStyle(bsSolid);
}
