// A grid's colours live in properties whose names differ from make to make,
// so each is a row of a table: where it is found, which field keeps the
// program's value, and what the skin gives it. A grid that lacks a property
// simply skips its row.
#include "TacGridWnd.h"
#include "Grids.h"
#include "acHandlerHooks.h"
#include "acntUtils.h"
#include "sGraphUtils.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"

namespace {

// Spelled out as an integer so that SaveRows can compare it with what a colour property reads as
// when it is set to clNone.
constexpr TColor clNoneValue = 0x1FFFFFFF;

// The object holding the last step of Path, and that step's name.
TObject* PathOwner(TObject* Instance, const String& Path, String& Last)
{
    String rest = Path;
    // Each turn replaces Instance with the object held in the step before the first dot and cuts
    // that step off. "RowCategories.Font.Color" passes through RowCategories and Font and ends
    // with the Font object and Last "Color". A missing object stops the walk with Instance null
    // and Last holding the unwalked rest, so callers test the returned owner before they use Last.
    for (size_t dot = rest.find(L'.'); Instance && dot != String::npos; dot = rest.find(L'.')) {
        Instance = GetObjectPropByName(Instance, rest.substr(0, dot));
        rest = rest.substr(dot + 1);
    }
    Last = rest;
    return Instance;
}

// What the skin gives a property.
enum TSkinValue {
    // SkinValue turns these names into values when the skin is applied, so the tables can stay
    // constant while the skin changes. The last three are plain ordinals for properties that are
    // no colours, such as fill styles and line switches.
    svMain, svLabelText, svBorder, svGrid, svGradientFrom, svMirrorFrom, svMirrorTo, svHighlight,
    svHighlightText, svLineData, svGeneral, svIndicatorFont, svBright, svDark, svMainLight, svEvenRow, svOddRow,
    svZero, svTwo, svThree
};

// When a row applies, and how its value is saved.
enum TRowRule {
    rrAlways,
    rrControlLook,   // only on grids that also publish "ControlLook"
    rrNoneAsFace,    // clNone is saved as clBtnFace
    rrNoneAsWindow,  // clNone is saved as the window colour
    rrNotSaved,      // skinned, and written back from another row's field
    rrParentColor,   // only while the object's "ParentColor" is 1
};

// Ties a property path to the handler field that keeps the program's value. The handler type is a
// parameter so that the second table can name fields of TacGridEhWnd beside those it inherits: a
// pointer to a base member converts to a pointer to a member of the derived class.
template <class Handler>
struct TGridRow {
    const wchar_t* Path;
    Integer Handler::*Field;
    TRowRule Rule;
    TSkinValue Value;
};

// The order matters where rows share a field. Saving runs from top to bottom, so the last row that
// applies decides what the field keeps, and restoring writes that one value to every applying row
// of the field. A grid with both "TitleFont.Color" and "FixedFont.Color" keeps the second in
// TitleFontColor.
const TGridRow<TacGridWnd> GridRows[] = {
    {L"FixedColor", &TacGridWnd::FixedColor, rrAlways, svMain},
    {L"TitleFont.Color", &TacGridWnd::TitleFontColor, rrAlways, svLabelText},
    {L"FixedFont.Color", &TacGridWnd::TitleFontColor, rrControlLook, svLabelText},
    {L"GridFixedLineColor", &TacGridWnd::GridFixedLineColor, rrControlLook, svBorder},
    {L"GridLineColor", &TacGridWnd::GridLineColor, rrControlLook, svGrid},
    {L"ControlLook.FixedGradientFrom", &TacGridWnd::FixedGradientFrom, rrNoneAsFace, svGradientFrom},
    {L"ControlLook.FixedGradientTo", &TacGridWnd::FixedGradientTo, rrNoneAsFace, svMain},
    {L"ControlLook.FixedGradientMirrorFrom", &TacGridWnd::FixedGradientMirrorFrom, rrNoneAsFace, svMirrorFrom},
    {L"ControlLook.FixedGradientMirrorTo", &TacGridWnd::FixedGradientMirrorTo, rrNoneAsFace, svMirrorTo},
    {L"SelectionColor", &TacGridWnd::SelectionColor, rrControlLook, svHighlight},
    {L"SelectionTextColor", &TacGridWnd::SelectionTextColor, rrControlLook, svHighlightText},
    {L"GridStyle.Title.StartColor", &TacGridWnd::FixedGradientFrom, rrNoneAsFace, svGradientFrom},
    {L"GridStyle.Title.EndColor", &TacGridWnd::FixedGradientTo, rrNoneAsFace, svMain},
    {L"LineColors.FixedColor", &TacGridWnd::GridFixedLineColor, rrAlways, svBorder},
    {L"LineColors.DataColor", &TacGridWnd::GridLineColor, rrAlways, svLineData},
    {L"LineColors.ShadowColor", &TacGridWnd::GridLineColor, rrNotSaved, svLineData},
    {L"FooterColor", &TacGridWnd::FooterColor, rrAlways, svGeneral},
    {L"FooterCellColor", &TacGridWnd::FooterCellColor, rrAlways, svGeneral},
    {L"TitleColor", &TacGridWnd::TitleColor, rrAlways, svGeneral},
    {L"IndicatorIconColor", &TacGridWnd::IndColor, rrAlways, svIndicatorFont},
};

// Handled after GridRows when saving, skinning and restoring. Some rows reuse inherited fields,
// such as TitleColor and IndColor, and there the value saved by this table replaces the one saved
// by the first.
const TGridRow<TacGridEhWnd> GridEhRows[] = {
    {L"EvenRowColor", &TacGridEhWnd::EvenRowColor, rrNoneAsWindow, svEvenRow},
    {L"OddRowColor", &TacGridEhWnd::OddRowColor, rrNoneAsWindow, svOddRow},
    {L"GridLineParams.BrightColor", &TacGridEhWnd::BrightColor, rrAlways, svBright},
    {L"GridLineParams.DataHorzColor", &TacGridEhWnd::DataHorzColor, rrAlways, svGrid},
    {L"GridLineParams.DataVertColor", &TacGridEhWnd::DataVertColor, rrAlways, svGrid},
    {L"GridLineParams.DarkColor", &TacGridEhWnd::DarkColor, rrAlways, svDark},
    {L"IndicatorParams.Color", &TacGridEhWnd::IndColor, rrAlways, svMain},
    {L"IndicatorParams.HorzLines", &TacGridEhWnd::IndHorzLines, rrAlways, svZero},
    {L"IndicatorParams.VertLines", &TacGridEhWnd::IndVertLines, rrAlways, svZero},
    {L"IndicatorParams.FillStyle", &TacGridEhWnd::InfFillStyle, rrAlways, svTwo},
    {L"TitleParams.Color", &TacGridEhWnd::TitleColor, rrAlways, svMain},
    {L"TitleParams.SecondColor", &TacGridEhWnd::FixedGradientTo, rrAlways, svMainLight},
    {L"TitleParams.FillStyle", &TacGridEhWnd::TitleFillStyle, rrAlways, svThree},
    {L"TitleParams.VertLineColor", &TacGridEhWnd::GridFixedLineColor, rrAlways, svBorder},
    {L"DataGrouping.Color", &TacGridEhWnd::DataGroupColor, rrParentColor, svMainLight},
    {L"RowCategories.Color", &TacGridEhWnd::CategoriesColor, rrAlways, svMainLight},
    {L"RowCategories.Font.Color", &TacGridEhWnd::CategoriesFontColor, rrAlways, svLabelText},
    {L"RowDetailPanel.Color", &TacGridEhWnd::RowDetailColor, rrAlways, svMain},
};

// SaveRows, RestoreRows and both SetSkinParams ask here before they touch a property. The path
// test comes first because a path with a missing step reads as -1, which would otherwise be saved
// as if it were a colour.
bool RowApplies(TObject* Grid, const String& Path, TRowRule Rule)
{
    if (!HasPropertyPath(Grid, Path))
        return false;
    if (Rule == rrControlLook)
        return HasProperty(Grid, L"ControlLook");
    if (Rule == rrParentColor) {
        // Cuts the last step off to reach the neighbouring property: "DataGrouping.Color" gives
        // "DataGrouping", and "DataGrouping.ParentColor" is then read. A row with this rule
        // therefore needs a path with at least one dot.
        const String owner = Path.substr(0, Path.rfind(L'.'));
        return GetOrdPropPath(Grid, owner + L".ParentColor") == 1;
    }
    return true;
}

// Needs a manager and skin data that are not null; both SetSkinParams check this before their
// loops. The result is typed as a colour even for the ordinals, since it ends up in an integer
// property either way.
TColor SkinValue(TSkinValue Value, TsSkinManager* M, TsCommonData* SkinData)
{
    const TColor main = M->GetGlobalColor();
    switch (Value) {
    case svMain: return main;
    case svLabelText: return M->Palette[pcLabelText];
    case svBorder: return M->Palette[pcBorder];
    case svGrid: return M->Palette[pcGrid];
    case svGradientFrom: return static_cast<TColor>(MixColors(main, M->GetActiveEditColor(), 127));
    case svMirrorFrom: return static_cast<TColor>(MixColors(main, 0x000000, 243));
    case svMirrorTo: return static_cast<TColor>(MixColors(main, 0xFFFFFF, 230));
    case svHighlight: return M->GetHighLightColor(true);
    case svHighlightText: return M->GetHighLightFontColor(true);
    case svLineData:
        return static_cast<TColor>(MixColors(M->GetActiveEditColor(), M->GetActiveEditFontColor(), 205));
    // A skin without the general section falls back to the global colour, because gd may be
    // indexed only with a valid section.
    case svGeneral: {
        const int general = M->ConstData.IndexGLobalInfo;
        return M->IsValidSkinIndex(general) ? M->gd[general].Props[0].Color : main;
    }
    // Prefers the normal-state font colour of the section this grid is skinned with, and takes the
    // global font colour when that index is not valid.
    case svIndicatorFont:
        return M->IsValidSkinIndex(SkinData->SkinIndex) ? M->gd[SkinData->SkinIndex].Props[0].FontColor.Color
                                                         : M->GetGlobalFontColor();
    case svBright: return static_cast<TColor>(MixColors(0xFFFFFF, M->GetActiveEditColor(), 51));
    case svDark: return static_cast<TColor>(MixColors(0x000000, main, 77));
    case svMainLight: return static_cast<TColor>(MixColors(0xFFFFFF, main, 26));
    case svEvenRow: return M->Palette[pcEditBG_EvenRow];
    case svOddRow: return M->Palette[pcEditBG_OddRow];
    case svZero: return 0;
    case svTwo: return 2;
    case svThree: return 3;
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new enumerator is left without a case.
    return main;
}

// Has to run while the grid still shows the program's colours, since the skin is written to the
// same properties. Rows marked rrNotSaved are passed over: "LineColors.ShadowColor" shares
// GridLineColor with "LineColors.DataColor" and would overwrite the value just saved from it.
template <class Handler, size_t N>
void SaveRows(Handler* Self, TObject* Grid, const TGridRow<Handler> (&Rows)[N])
{
    for (const auto& row : Rows) {
        if (row.Rule == rrNotSaved || !RowApplies(Grid, row.Path, row.Rule))
            continue;
        // Only two rules translate clNone; elsewhere it is kept as read. The face colour is stored
        // as the system colour's name, whereas the window colour is resolved to its RGB value now
        // and so does not follow a later change of the system colours.
        Integer value = GetOrdPropPath(Grid, row.Path);
        if (value == clNoneValue && row.Rule == rrNoneAsFace)
            value = clBtnFace;
        else if (value == clNoneValue && row.Rule == rrNoneAsWindow)
            value = static_cast<Integer>(ColorToRGB(clWindow));
        Self->*row.Field = value;
    }
}

// The counterpart of SaveRows, without its test for rrNotSaved: "LineColors.ShadowColor" is
// written here from GridLineColor, which holds the saved data line colour. The fields start as
// clNone or 0, so the values are the program's only after a save.
template <class Handler, size_t N>
void RestoreRows(Handler* Self, TObject* Grid, const TGridRow<Handler> (&Rows)[N])
{
    for (const auto& row : Rows)
        if (RowApplies(Grid, row.Path, row.Rule))
            SetOrdPropPath(Grid, row.Path, Self->*row.Field);
}

// Written only when it changes: a grid repaints on every colour written.
void ApplyRow(TObject* Grid, const String& Path, TColor Value)
{
    if (GetOrdPropPath(Grid, Path) != Value)
        SetOrdPropPath(Grid, Path, Value);
}

// Null counts as being destroyed, so one test tells the restoring methods that there is nothing to
// write to.
bool BeingDestroyed(TControl* Control)
{
    return !Control || Control->ComponentState().Contains(csDestroying);
}

} // namespace

// True only if each object on the way exists and the last one has the property. Use it before
// GetOrdPropPath when a missing property must be told from a real value.
bool HasPropertyPath(TObject* Instance, const String& Path)
{
    String last;
    TObject* owner = PathOwner(Instance, Path, last);
    return owner && HasProperty(owner, last);
}

// Answers -1 when a step on the way holds no object. That is also a possible property value, so -1
// alone does not prove that the path is missing.
int GetOrdPropPath(TObject* Instance, const String& Path)
{
    String last;
    TObject* owner = PathOwner(Instance, Path, last);
    return owner ? GetOrdPropByName(owner, last) : -1;
}

// Does nothing when a step on the way holds no object, so callers need no test of their own for
// that case.
void SetOrdPropPath(TObject* Instance, const String& Path, int Value)
{
    String last;
    if (TObject* owner = PathOwner(Instance, Path, last))
        SetOrdPropByName(owner, last, Value);
}

// Unlike the walk in PathOwner, this also reads the last step as an object, so "A.B" gives the
// object held in B.
TObject* GetObjectPropPath(TObject* Instance, const String& Path)
{
    String last;
    TObject* owner = PathOwner(Instance, Path, last);
    return owner ? GetObjectPropByName(owner, last) : nullptr;
}

TacMainWnd* MakeGridHandler()
{
    return new TacGridWnd();
}

TacMainWnd* MakeGridEhHandler()
{
    return new TacGridEhWnd();
}

// ---------------------------------------------------------------------------
// TacGridWnd

TControl* TacGridWnd::Grid() const
{
    return SkinData ? SkinData->FOwnerControl : nullptr;
}

// Must come before SetSkinParams, which overwrites the properties read here. TacGridEhWnd calls
// this first and then saves its own table over the shared fields.
void TacGridWnd::SaveStdParams()
{
    TacEditWnd::SaveStdParams();
    if (TControl* grid = Grid())
        SaveRows(this, grid, GridRows);
}

void TacGridWnd::SetSkinParams()
{
    TacEditWnd::SetSkinParams();
    TControl* grid = Grid();
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    // SkinValue uses the manager and the skin data without checking them, and a window that is not
    // skinned must keep the program's colours.
    if (!grid || !manager || !SkinData->Skinned())
        return;
    for (const auto& row : GridRows)
        if (RowApplies(grid, row.Path, row.Rule))
            ApplyRow(grid, row.Path, SkinValue(row.Value, manager, SkinData));
}

void TacGridWnd::RestoreStdParams()
{
    TacEditWnd::RestoreStdParams();
    // A grid that is being destroyed is left alone: nobody will see its colours again, and the
    // objects on the property paths may already be gone.
    if (TControl* grid = Grid(); !BeingDestroyed(grid))
        RestoreRows(this, grid, GridRows);
}

// Some messages are answered before the edit's handling and return at once; the rest pass through
// EditWndProc and may get a second step afterwards. TacGridEhWnd calls this method first and adds
// its own steps behind it.
void TacGridWnd::acWndProc(TMessage& Message)
{
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        EditWndProc(Message);
        return;
    }
    TControl* grid = Grid();
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // The message is reported as done without erasing, so the background does not flash before
        // the paint. The updating flag is refreshed here because the paint comes next.
        SkinData->FUpdating = SkinData->GetUpdating();
        Message.Result = 1;
        return;
    case WM_VSCROLL:
        // A published "DataSource" is taken as the sign of a data grid. These steps only prepare
        // the bar: the message still goes on to EditWndProc after the switch.
        if (grid && HasProperty(grid, L"DataSource")) {
            SCROLLINFO si{sizeof(si), SIF_ALL};
            GetScrollInfo(CtrlHandle, SB_VERT, &si);
            switch (LOWORD(Message.WParam)) {
            case SB_THUMBPOSITION:
            case SB_THUMBTRACK:
                // Copies the dragged position into the bar's stored position, so that a grid
                // reading the bar finds where the thumb is now. The mask is narrowed to SIF_POS to
                // leave range and page alone, and FALSE keeps the system from redrawing its bar.
                si.fMask = SIF_POS;
                si.nPos = si.nTrackPos;
                SetScrollInfo(CtrlHandle, SB_VERT, &si, FALSE);
                break;
            case SB_ENDSCROLL:
                // Ends the drag with an explicit thumb position, so the grid settles on the last
                // tracked place. Grids of the class named here do not get this extra message.
                if (grid->ClassName() != L"TwwDBGrid")
                    SendScrollMessage(CtrlHandle, WM_VSCROLL, SB_THUMBPOSITION, si.nTrackPos);
                break;
            default:
                break;
            }
        }
        break;
    case WM_LBUTTONUP:
        if (sBarVert && sBarVert->fScrollVisible) {
            TRect bar;
            POINT p;
            GetCursorPos(&p);
            // The cursor is read in screen coordinates, because the message's own point is
            // relative to the client area and the bar lies outside it.
            if (GetBarRect(SB_VERT, CtrlHandle, bar) && bar.Contains(p)) {
                // The grid never saw the press on its bar.
                Message.Result = HandleWMLButtonUp(CtrlHandle, static_cast<WPARAM>(-1), Message.LParam);
                return;
            }
        }
        break;
    case WM_PRINT: {
        // The edit's handling prints first; the client area is then painted over it by a WM_PAINT
        // that carries the target DC in wParam. TSavedDC puts back the origin and clipping that
        // EnterClientArea changes.
        EditWndProc(Message);
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        if (!dc || Destroyed)
            return;
        TSavedDC saved(dc);
        handler_util::EnterClientArea(dc, CtrlHandle, std::max(0, cxLeftEdge));
        SendMessageW(CtrlHandle, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        return;
    }
    default:
        break;
    }
    // Worked out before EditWndProc runs, because handling the removal may change the manager that
    // SkinData reports.
    const bool removed = Message.Msg == SkinCommandMessage && Message.WParamHi() == SKC_SKIN_REMOVED &&
                         Message.LParam == reinterpret_cast<LPARAM>(SkinData->GetSkinManager());
    EditWndProc(Message);
    // The message may have ended this handler, after which its fields and window must not be used.
    if (Destroyed)
        return;
    switch (Message.Msg) {
    case WM_PAINT:
        UpdateScrollBars(true);
        break;
    case WM_WINDOWPOSCHANGED:
        if (IsWindowVisible(CtrlHandle))
            SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
        break;
    default:
        if (removed)
            if (auto* custom = dynamic_cast<TCustomGrid*>(grid)) {
                // The grid makes its system bars again.
                const TScrollStyle bars = custom->GetScrollBars();
                // Going through ssNone makes the second assignment a real change of value,
                // although the style ends as it began. Setting the same style again would give the
                // grid no reason to act.
                custom->SetScrollBars(ssNone);
                custom->SetScrollBars(bars);
            }
        break;
    }
}

// ---------------------------------------------------------------------------
// TacGridEhWnd

void TacGridEhWnd::SaveStdParams()
{
    // The inherited save goes first so that rows of this table win where both tables share a
    // field.
    TacGridWnd::SaveStdParams();
    TControl* grid = Grid();
    if (!grid)
        return;
    // The flag is read only with themes on, and the same test guards clearing it in SetSkinParams
    // and putting it back in RestoreStdParams.
    if (AreThemesEnabled())
        Fixed3D = SetPropHasElement(grid, L"OptionsEh", L"dghFixed3D");
    SaveRows(this, grid, GridEhRows);
}

void TacGridEhWnd::SetSkinParams()
{
    TacGridWnd::SetSkinParams();
    TControl* grid = Grid();
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (!grid || !manager || !SkinData->Skinned())
        return;
    if (AreThemesEnabled())
        ChangeSetPropElement(grid, L"OptionsEh", L"dghFixed3D", false);
    for (const auto& row : GridEhRows) {
        // Rows of one colour stay so.
        if ((row.Value == svEvenRow || row.Value == svOddRow) && EvenRowColor == OddRowColor)
            continue;
        if (RowApplies(grid, row.Path, row.Rule))
            ApplyRow(grid, row.Path, SkinValue(row.Value, manager, SkinData));
    }
    RequestControlAdapter(grid);
}

void TacGridEhWnd::RestoreStdParams()
{
    // The inherited rows are written first, so a property set through this table has the last
    // word.
    TacGridWnd::RestoreStdParams();
    TControl* grid = Grid();
    if (BeingDestroyed(grid))
        return;
    if (AreThemesEnabled())
        ChangeSetPropElement(grid, L"OptionsEh", L"dghFixed3D", Fixed3D);
    RestoreRows(this, grid, GridEhRows);
}

void TacGridEhWnd::acWndProc(TMessage& Message)
{
    TacGridWnd::acWndProc(Message);
    // Tested again because the inherited call may have ended the handler or removed the skin.
    if (Destroyed || !SkinData || !SkinData->Skinned())
        return;
    TControl* grid = Grid();
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
        // Plain moves and resizes are ignored; only a change of the frame asks for the adapter
        // again. lParam is a WINDOWPOS for this message alone, so the cast must stay inside this
        // case.
        if ((reinterpret_cast<WINDOWPOS*>(Message.LParam)->flags & SWP_FRAMECHANGED) && IsWindowVisible(CtrlHandle))
            RequestControlAdapter(grid);
        break;
    case WM_PARENTNOTIFY:
        // The low word tells which event the child reports. Only a newly created child counts, and
        // only while the skinning rules include third-party controls.
        if (LOWORD(Message.WParam) == WM_CREATE && SkinData->GetSkinManager() &&
            SkinData->GetSkinManager()->GetSkinningRules().Contains(srThirdParty))
            RequestControlAdapter(grid);
        break;
    default:
        break;
    }
}
