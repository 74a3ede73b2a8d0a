// Glued forms, screen snapping, the overlay of a disabled form and the
// provider's small per-form settings (form header, added title, the form
// state setter's companions).
//
// The couples list holds raw form pointers: a provider removes every couple
// its form is in when it goes, so that a master never moves a freed slave
// and a new form at a freed one's address starts without couples.
#include "sSkinProvider.h"
#include "GdiHandles.h"
#include "sAlphaGraph.h"
#include "sFormRegistry.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <algorithm>

namespace {

// Null for a null form and for one whose window does not exist yet: HandleAllocated is asked
// first, so that the question itself does not create a window.
HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

// Null when the provider, its common data or the manager is absent, so callers need a single test.
TsSkinManager* ManagerOf(const TsSkinProvider* Provider)
{
    return Provider && Provider->FCommonData ? Provider->FCommonData->GetSkinManager() : nullptr;
}

// In screen coordinates. The rectangle starts zeroed, so a window that cannot be read gives an
// empty one at 0, 0.
TRect WindowRectOf(HWND Wnd)
{
    RECT r{};
    GetWindowRect(Wnd, &r);
    return TRect(r.left, r.top, r.right, r.bottom);
}

// The visible forms of the live providers, other than Except.
std::vector<TForm*> OtherVisibleForms(TCustomForm* Except)
{
    // A snapshot of the matching forms: the caller's loop walks this vector and not SkinnedForms
    // itself. The pointers are borrowed, not owned.
    std::vector<TForm*> forms;
    for (TComponent* c : SkinnedForms)
        if (auto* form = dynamic_cast<TForm*>(c); form && form != Except && form->HandleAllocated() &&
                                                 IsWindowVisible(form->GetHandle()))
            forms.push_back(form);
    return forms;
}

// Both ranges are closed, so ranges that only touch count as overlapping: 0 to 10 and 10 to 20 do,
// 0 to 10 and 11 to 20 do not.
bool Overlap(int A1, int A2, int B1, int B2)
{
    return A1 <= B2 && A2 >= B1;
}

} // namespace

void RemoveFormCouples(TCustomForm* Form)
{
    // Both roles are checked, since a form can be the master of one couple and the slave in
    // another.
    std::erase_if(FormsCouples, [Form](const TacFormsCouple& c) { return c.Slave == Form || c.Master == Form; });
}

// ---------------------------------------------------------------------------
void TsSkinProvider::InflateByExtBorders(int ExtraBorder, const TRect& R, TRect& Out, bool Grow)
{
    TsSkinManager* manager = ManagerOf(this);
    // Without a border window or a manager there is nothing to add, and the rectangle passes
    // through unchanged.
    if (!BorderForm || !manager) {
        Out = R;
        return;
    }
    // The sign turns one formula into growing or shrinking. With ExtraBorder 4 and ExShadowOffs 6,
    // a left edge at 100 becomes 90 when growing and 110 when shrinking. The top uses the border
    // window's title height in place of ExtraBorder.
    const int s = Grow ? 1 : -1;
    const auto& d = manager->CommonSkinData;
    const int title = BorderFormExtraTitleHeight(BorderForm);
    Out.left = R.left - s * (ExtraBorder + d.ExShadowOffs);
    Out.top = R.top - s * (title + d.ExShadowOffsT);
    Out.right = R.right + s * (ExtraBorder + d.ExShadowOffsR);
    Out.bottom = R.bottom + s * (ExtraBorder + d.ExShadowOffsB);
}

// Records a couple for each visible form that is named in FGluedForms and has an edge in line with
// one of this form's. MoveGluedForms later works from these couples alone.
void TsSkinProvider::FindGluedForms()
{
    HWND wnd = HandleOf(Form);
    if (!FGluedForms || !wnd)
        return;
    const int extra = BorderFormExtraBorderWidth(BorderForm, wnd);
    for (int n = 0; n < FGluedForms->Count(); ++n) {
        const String name = FGluedForms->Get(n);
        for (TForm* other : OtherVisibleForms(Form)) {
            if (other->GetName() != name)
                continue;
            TRect mine, theirs;
            InflateByExtBorders(extra, WindowRectOf(wnd), mine, true);
            InflateByExtBorders(extra, WindowRectOf(other->GetHandle()), theirs, true);
            // The edges must meet exactly, after both rectangles have grown by the border and
            // shadow: a right edge at 500 meets a left edge at 500, not one at 501.
            const bool touch = theirs.top == mine.bottom || theirs.left == mine.right || mine.top == theirs.bottom ||
                               mine.left == theirs.right;
            if (!touch)
                continue;
            const TRect m = WindowRectOf(wnd), s = WindowRectOf(other->GetHandle());
            // The offset is taken between the plain window rectangles, not the grown ones, because
            // MoveGluedForms adds it to the form's own position. A master at 100, 100 and a slave
            // at 500, 120 give 400, 20.
            const TPoint pos(s.left - m.left, s.top - m.top);
            auto found = std::find_if(FormsCouples.begin(), FormsCouples.end(), [&](const TacFormsCouple& c) {
                return c.Master == Form && c.Slave == other;
            });
            // A known pair only gets its new offset, so that it stays in the list once and its
            // slave is moved once for its name.
            if (found != FormsCouples.end())
                found->Pos = pos;
            else
                FormsCouples.push_back(TacFormsCouple{other, static_cast<TForm*>(Form), pos});
        }
    }
}

void TsSkinProvider::MoveGluedForms(bool UseBorderForm)
{
    // The same state bit stops SnapToEdges, so while it is set the form neither docks nor pulls
    // its slaves along.
    if ((FFormState & 0x40000) || !FGluedForms || !Form)
        return;
    TsSkinManager* manager = ManagerOf(this);
    for (int n = 0; n < FGluedForms->Count(); ++n) {
        const String name = FGluedForms->Get(n);
        // A slave's handlers may change the list: each couple is looked up again.
        for (size_t i = 0; i < FormsCouples.size(); ++i) {
            // A copy, not a reference: the messages sent below can run handlers that add or remove
            // couples, and a reference into the vector would then dangle.
            const TacFormsCouple couple = FormsCouples[i];
            if (couple.Master != Form || !couple.Slave || couple.Slave->GetName() != name ||
                !couple.Slave->HandleAllocated())
                continue;
            HWND slave = couple.Slave->GetHandle();
            // The command with 1 before the move and with 0 after it brackets SetBounds, so the
            // slave can tell this move from one of its own.
            SendWndCommand(slave, SKC_SET_COUPLED, 1);
            TPoint base(Form->GetLeft(), Form->GetTop());
            // The master's position is worked out from its border window here, not read from Left
            // and Top. With ExDrawMode set, a border window at 90, an extra border of 4 and
            // ExContentOffs 6 give a base of 100.
            if (UseBorderForm && BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated() && manager) {
                const TRect b = WindowRectOf(BorderForm->AForm->GetHandle());
                const int extra = BorderFormExtraBorderWidth(BorderForm, HandleOf(Form));
                const int title = BorderFormExtraTitleHeight(BorderForm);
                const auto& d = manager->CommonSkinData;
                if (d.ExDrawMode != 0)
                    base = TPoint(b.left + extra + d.ExContentOffs, b.top + title + d.ExContentOffs);
                else {
                    const TRect shadow = ShadowSize();
                    base = TPoint(b.left + shadow.left + extra, b.top + shadow.top + title);
                }
            }
            // Asked again before each use, because a handler run by the previous call may have
            // destroyed the slave's window.
            if (IsWindow(slave))
                couple.Slave->SetBounds(base.x + couple.Pos.x, base.y + couple.Pos.y, couple.Slave->GetWidth(),
                                        couple.Slave->GetHeight());
            if (IsWindow(slave))
                SendWndCommand(slave, SKC_SET_COUPLED, 0);
        }
    }
}

// True only where this form is the master; a couple in the opposite direction does not count.
bool TsSkinProvider::IsGluedSlave(TCustomForm* AForm)
{
    return std::any_of(FormsCouples.begin(), FormsCouples.end(),
                       [&](const TacFormsCouple& c) { return c.Master == Form && c.Slave == AForm; });
}

// Delta is what the caller subtracts from the position, 0 meaning no snap on that axis. The left
// and top edges are tried first, the right and bottom only when those gave 0. Y stands before X in
// the parameters.
void TsSkinProvider::SnapToRect(const TRect& R, const TRect& FormRect, TPoint& Delta, int Y, int X)
{
    auto nearTo = [this](int A, int B) { return SnapOffset(A, B, FSnapBuffer); };
    Delta.x = nearTo(X, R.left);
    if (Delta.x == 0)
        Delta.x = nearTo(X + FormRect.Width(), R.right);
    Delta.y = nearTo(Y, R.top);
    if (Delta.y == 0)
        Delta.y = nearTo(Y + FormRect.Height(), R.bottom);
}

// X and Y come in as the intended position and go out docked. Neighbouring forms are tried first,
// then the work area for an axis still free.
void TsSkinProvider::SnapToEdges(int& X, int& Y)
{
    HWND wnd = HandleOf(Form);
    if ((FFormState & 0x40000) || !wnd)
        return;
    // Moved by itself, a slave is no longer glued.
    RemoveFormCouple(Form);
    TRect work;
    GetFormWorkArea(Form, work);
    const TRect current = WindowRectOf(wnd);
    // Where the form is going: the strips it can dock to are found there.
    const TRect FR(X, Y, X + current.Width(), Y + current.Height());
    const int extra = BorderFormExtraBorderWidth(BorderForm, wnd);
    int DX = 0, DY = 0;
    // The first non-zero offset on each axis is kept, so the two axes may dock to different
    // neighbours and a later candidate does not override an earlier one.
    auto take = [&](const TRect& strip) {
        TPoint delta;
        SnapToRect(strip, FR, delta, Y, X);
        if (DX == 0)
            DX = delta.x;
        if (DY == 0)
            DY = delta.y;
    };
    for (TForm* other : OtherVisibleForms(Form)) {
        if (DX != 0 && DY != 0)
            break;
        // Glued slaves follow this form, so docking to one would tie the form to something that
        // moves with it.
        if (IsGluedSlave(other))
            continue;
        TRect R;
        InflateByExtBorders(extra, WindowRectOf(other->GetHandle()), R, true);
        // The free space left of, above, right of and below the neighbour, up to the work area.
        // Growing the neighbour and then shrinking the strip leaves room for both borders: with 10
        // pixels each, a neighbour ending at 500 gives a strip starting at 520, where this form's
        // left edge docks.
        const TRect strips[4] = {TRect(work.left, R.top, R.left, R.bottom), TRect(R.left, work.top, R.right, R.top),
                                 TRect(R.right, R.top, work.right, R.bottom),
                                 TRect(R.left, R.bottom, R.right, work.bottom)};
        for (int i = 0; i < 4 && !(DX != 0 && DY != 0); ++i) {
            TRect strip;
            InflateByExtBorders(extra, strips[i], strip, false);
            // Strips 1 and 3 lie above and below the neighbour, so the form must share some of
            // their width; the side strips need shared height. A form far off to one side is thus
            // not pulled into line.
            const bool horizontal = i == 1 || i == 3;
            if (horizontal ? !Overlap(FR.left, FR.right, strip.left, strip.right)
                           : !Overlap(FR.top, FR.bottom, strip.top, strip.bottom))
                continue;
            take(strip);
        }
    }
    // Shrunk by the border and shadow, so that these, and not the bare window, end at the edge of
    // the work area.
    if (DX == 0 || DY == 0) {
        TRect area;
        InflateByExtBorders(extra, work, area, false);
        take(area);
    }
    X -= DX;
    Y -= DY;
}

// ---------------------------------------------------------------------------
void TsSkinProvider::UpdateDisabledOverlay()
{
    HWND wnd = HandleOf(Form);
    // The overlay exists only while the form is disabled and visible. The window's real state
    // decides, so callers need not say whether to show or remove it.
    if (!wnd || IsWindowEnabled(wnd) || !IsWindowVisible(wnd)) {
        FreeAndNil(LayerForm);
        return;
    }
    if (!LayerForm) {
        LayerForm = New<TacGlowForm>(nullptr);
        LayerForm->TransparentMouse = true;
    }
    LayerForm->HandleNeeded();
    if (!LayerForm->HandleAllocated())
        return;
    HWND layer = LayerForm->GetHandle();
    SetWindowLongW(layer, GWL_EXSTYLE, GetWindowLongW(layer, GWL_EXSTYLE) | WS_EX_LAYERED);
    TRect bounds = WindowRectOf(wnd);
    // The overlay also covers the border window's frame and title, with one more pixel on each
    // side: an extra border of 4 moves the left edge out by 5.
    if (BorderForm) {
        const int extra = BorderFormExtraBorderWidth(BorderForm, wnd);
        const int title = BorderFormExtraTitleHeight(BorderForm);
        bounds = TRect(bounds.left - extra - 1, bounds.top - title - 1, bounds.right + extra + 1,
                       bounds.bottom + extra + 1);
    }
    const TOwned<TBitmap> bmp(MakeBitmap32(bounds.Width(), bounds.Height()));
    // The blend value is a transparency: 200 leaves an opacity of 55. Red at 255 is then stored as
    // 255 * 55 / 256 = 54, which stays within the alpha as premultiplied pixels require.
    const int opacity = 255 - FDisabledBlendValue;
    const COLORREF rgb = ColorToRGB(FDisabledBlendColor);
    // Premultiplied: the colour's share is what the layer adds to the form.
    const TColor premultiplied = static_cast<TColor>(RGB(GetRValue(rgb) * opacity / 256, GetGValue(rgb) * opacity / 256,
                                                         GetBValue(rgb) * opacity / 256));
    FillBitmap32Rect(bmp.get(), TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), premultiplied,
                     static_cast<Byte>(opacity));
    if (FDisabledBlured)
        EnableBlurBehind(layer, true, nullptr);
    const TPoint at(bounds.left, bounds.top);
    // Over the form, under the window that disabled it; shown before its
    // picture, which a layered window never shown can lose.
    HWND prev = GetWindow(wnd, GW_HWNDPREV);
    // Inserting after the window above the form puts the overlay directly over the form. When the
    // overlay is already that window, it cannot be placed after itself, so the order is left
    // alone.
    SetWindowPos(layer, prev && prev != layer ? prev : HWND_TOP, bounds.left, bounds.top, 0, 0,
                 prev == layer ? 0x659 | SWP_NOZORDER : 0x659);
    PaintLayeredWindow(layer, bmp.get(), 255, &at);
}

void TsSkinProvider::HandleWMEnable(TMessage& Message)
{
    // At 255 without blur the overlay would be fully transparent, so neither the state bit nor the
    // overlay is touched.
    if (FDisabledBlendValue < 255 || FDisabledBlured) {
        SetFormState(Message.WParam ? FFormState & ~0x100000u : FFormState | 0x100000u);
        UpdateDisabledOverlay();
    }
}

void TsSkinProvider::SetDisabledBlendColor(TColor Value)
{
    if (FDisabledBlendColor == Value)
        return;
    FDisabledBlendColor = Value;
    // In the designer the value is only stored; no overlay appears there.
    if (!HasState(this, csDesigning))
        UpdateDisabledOverlay();
}

void TsSkinProvider::SetDisabledBlendValue(Byte Value)
{
    if (FDisabledBlendValue == Value)
        return;
    FDisabledBlendValue = Value;
    if (!HasState(this, csDesigning))
        UpdateDisabledOverlay();
}

// The list is created on first use and the strings are copied, so the caller keeps its own.
// Couples already recorded stay until they are next looked for or removed.
void TsSkinProvider::SetGluedForms(TStrings* Value)
{
    if (!FGluedForms)
        FGluedForms = New<TStringList>();
    FGluedForms->Assign(Value);
}

// ---------------------------------------------------------------------------
void TsSkinProvider::UpdateSectionIndexes()
{
    UpdateTitleIndexes();
}

// The order of the tests matters: the index is validated before it is used in the manager's gd
// array.
bool TsSkinProvider::HasFormHeader()
{
    TsSkinManager* manager = ManagerOf(this);
    return FFormHeader && FFormHeader->AdditionalHeight > 0 && FHeaderIndex >= 0 && manager &&
           manager->IsValidSkinIndex(FHeaderIndex) && manager->gd[FHeaderIndex].States > 1;
}

// ---------------------------------------------------------------------------
void TacFormHeader::SetAdditionalHeight(Integer Value)
{
    if (AdditionalHeight == Value)
        return;
    AdditionalHeight = Value;
    // While the owner is loading, the value is stored without a redraw.
    if (FOwner && !TsSkinProvider::HasState(FOwner, csLoading) && FOwner->FCommonData) {
        FOwner->FCommonData->BGChanged = true;
        FOwner->RedrawNonClientArea();
    }
}

namespace {

void RepaintTitle(TsSkinProvider* Owner)
{
    if (Owner && !TsSkinProvider::HasState(Owner, csLoading)) {
        // Marked before the redraw, so that the redraw already finds the background changed.
        if (Owner->FCommonData)
            Owner->FCommonData->BGChanged = true;
        Owner->RedrawNonClientArea();
    }
}

} // namespace

// The font is copied, not adopted, and the title is repainted without comparing old and new,
// unlike in the setters below.
void TacAddedTitle::SetFont(TFont* Value)
{
    Font->Assign(Value);
    RepaintTitle(FOwner);
}

void TacAddedTitle::SetText(const String& Value)
{
    if (Text == Value)
        return;
    Text = Value;
    RepaintTitle(FOwner);
}

void TacAddedTitle::SetShowMainCaption(bool Value)
{
    if (ShowMainCaption == Value)
        return;
    ShowMainCaption = Value;
    RepaintTitle(FOwner);
}
