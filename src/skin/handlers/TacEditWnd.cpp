// Edit-like windows painted from the skin. The frame comes from the cache
// (the section painted over the parent's background); the client keeps
// drawing itself in the colours written to the control. A disabled
// single-line edit is the one exception: its whole picture, text included,
// is the cache, since the system greys its text in its own colours.
#include "TacEditWnd.h"
#include "Forms.h"
#include "acntUtils.h"
#include "sFormAnimations.h"
#include "sSkinSection.h"
#include "sVclUtils.h"
#include "ScopeExit.h"
#include "sWindowHelpers.h"
#include <uxtheme.h>

namespace {

// Bit of CtrlSkinState that is up while this file writes a font colour. The window method tests it
// so that the CM_FONTCHANGED set off by that write does not ask for another redraw.
constexpr Cardinal ApplyingParams = 0x2000;

bool WindowVisible(HWND Wnd) { return IsWindowVisible(Wnd) != FALSE; }

// A failed GetClipBox also counts as empty: the rectangle starts as zeros and stays so, which
// makes a null or dead DC report that there is nothing to paint.
bool ClipBoxEmpty(HDC DC)
{
    RECT r{};
    return GetClipBox(DC, &r) == NULLREGION || IsRectEmpty(&r);
}

// Sets a bit of the skin state for the guard's life.
struct TSkinStateBit {
    TsCommonData* Data;
    Cardinal Bit;
    Cardinal Before;
    // Before keeps only the state of this one bit, so other bits changed during the guard's life
    // survive it.
    TSkinStateBit(TsCommonData* AData, Cardinal ABit) : Data(AData), Bit(ABit), Before(AData->CtrlSkinState & ABit)
    {
        Data->CtrlSkinState |= Bit;
    }
    // Puts the bit back to what it was rather than clearing it, so guards can nest. With Bit
    // 0x2000, a state of 0x2001 on entry ends as 0x2001, and 0x0001 ends as 0x0001.
    ~TSkinStateBit() { Data->CtrlSkinState = (Data->CtrlSkinState & ~Bit) | Before; }
};

// No range check is made: callers test Skinned() before passing SkinIndex, and pass state 1 only
// when the section has more than one state.
TColor SectionFontColor(TsSkinManager* Manager, int SkinIndex, int State)
{
    return Manager->gd[SkinIndex].Props[State].FontColor.Color;
}

} // namespace

// Opening and closing a paint DC without drawing clears the update region. Skipping a WM_PAINT
// without this would make the system send it again and again.
void ValidateWindow(HWND Handle)
{
    const TPaintDC paint(Handle);
}

// The handler comes back attached to no window; Create does that.
TacMainWnd* MakeEditHandler()
{
    return new TacEditWnd();
}

// ---------------------------------------------------------------------------
// TacBaseWnd

void TacBaseWnd::acWndProc(TMessage& Message)
{
    // Without an active skin this layer adds nothing, and the scroll layer gets the message
    // unchanged.
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacScrollWnd::acWndProc(Message);
        return;
    }
    // LParam of a skin command carries the sending manager; a repaint from some other manager must
    // not trigger this control's frame paint.
    const bool fromManager = Message.Msg == SkinCommandMessage &&
                             Message.LParam == reinterpret_cast<LPARAM>(SkinData->GetSkinManager());
    switch (Message.Msg) {
    // The cached picture was made for the old size, so it is marked stale before the lower layers
    // react.
    case WM_SIZE:
    case WM_EXITSIZEMOVE:
        SkinData->BGChanged = true;
        break;
    // Goes straight to the previous window procedure, past the scroll layer.
    case WM_SETCURSOR:
        Prev(Message);
        return;
    // Swallowed here: neither the scroll layer nor the control sees it.
    case 0x2100:
        return;
    case SkinCommandMessage:
        // The lower layer takes the new skin first, then the frame is painted at once. A hidden
        // window is left for its next ordinary paint.
        if (Message.WParamHi() == SKC_REPAINT_SKIN && fromManager) {
            TacScrollWnd::acWndProc(Message);
            if (WindowVisible(CtrlHandle))
                SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
            return;
        }
        if (Message.WParamHi() == SKC_BUILD_CACHE)
            PrepareCtrlCache(SkinData, CtrlHandle, false);
        break;
    default:
        break;
    }
    TacScrollWnd::acWndProc(Message);
    // The call above may have torn the handler down, so nothing of the skin may be touched before
    // this test.
    if (Destroyed)
        return;
    // The bars are updated after the control has handled the message, because only then do its
    // range and position hold the new values.
    switch (Message.Msg) {
    case WM_SIZE:
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (!DontRepaint)
            UpdateScrollBars(true);
        break;
    case WM_ENABLE:
    case CM_ENABLEDCHANGED:
        if (WindowVisible(CtrlHandle))
            SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// TacEditWnd: construction and colours

void TacEditWnd::Create(HWND AHandle, bool Repaint, const TacSkinParams& Params, TsSkinManager* ASkinManager,
                        TsCommonData* ASkinData)
{
    // With no window nothing is attached, and the members keep the values they had.
    if (!AHandle)
        return;
    // The low byte of GetVersion is the major version: 5 for XP, 6 for Vista and 7.
    const bool vista = LOBYTE(LOWORD(GetVersion())) >= 6;
    const String kind = ClassName();
    if (GetModuleHandleW(L"uxtheme.dll") && Params.SkinSection != L"DIALOG" && kind != L"TacGridWnd" &&
        kind != L"TacGridEhWnd" && kind != L"TacVirtualTreeViewWnd" && (kind != L"TacComboListWnd" || Repaint)) {
        // Decides whether the system theme is taken off. With data handed in, it stays for COC 10
        // on Vista or later and for owners that publish UseXPThemes; without data, only for a
        // COMBOBOX section on Vista or later.
        bool off;
        if (ASkinData)
            off = (ASkinData->COC != 10 || !vista) &&
                  !(ASkinData->FOwnerControl && HasProperty(ASkinData->FOwnerControl, L"UseXPThemes"));
        else
            off = !(Params.SkinSection == L"COMBOBOX" && vista);
        // A blank name matches no theme class, so the system draws the window without visual
        // styles and does not paint over the skin.
        if (off)
            SetWindowTheme(AHandle, L" ", L" ");
    }
    CtrlHandle = AHandle;
    // A top of -1 marks the client rectangle as not measured; ClientRect() measures it on the next
    // call.
    FClientRect.top = -1;
    CtrlState = {};
    NewWndProcInstance = nullptr;
    SkinManager = ASkinManager;
    Destroyed = false;
    StdNCPaint = false;
    // Data handed in is used as it stands, and the params' section, colour flags and scroll sizes
    // are mostly not applied to it. OwnSkinData is set only for data made here.
    if (ASkinData)
        SkinData = ASkinData;
    else {
        OwnSkinData = true;
        InitSkinData();
        // Held up while the fields are filled in, so the data counts as updating until the set is
        // complete.
        SkinData->FUpdating = true;
        if (!Params.SkinSection.empty())
            SkinData->FSkinSection = Params.SkinSection;
        SkinData->FOwnerControl = Params.Control;
        SkinData->FOwnerObject = Params.Control;
        SkinData->FSkinManager = ASkinManager;
        // An owner that publishes PanelBorder gets the transparent section, even over a section
        // named in the params.
        if (Params.Control && HasProperty(Params.Control, L"PanelBorder"))
            SkinData->FSkinSection = L"TRANSPARENT";
        // The flags are the reverse of the params: UseSkinFontColor false makes the font custom,
        // and SetSkinParams then leaves its colour alone.
        SkinData->FCustomFont = !Params.UseSkinFontColor;
        SkinData->FCustomColor = !Params.UseSkinColor;
        // A negative size means "not given" and keeps the value the scroll data already has; zero
        // is taken as a real size.
        if (auto* scrollData = dynamic_cast<TsScrollWndData*>(SkinData)) {
            if (Params.HorzScrollBtnSize >= 0)
                scrollData->HorzScrollData()->FButtonsSize = Params.HorzScrollBtnSize;
            if (Params.VertScrollBtnSize >= 0)
                scrollData->VertScrollData()->FButtonsSize = Params.VertScrollBtnSize;
            if (Params.HorzScrollSize >= 0)
                scrollData->HorzScrollData()->FScrollWidth = Params.HorzScrollSize;
            if (Params.VertScrollSize >= 0)
                scrollData->VertScrollData()->FScrollWidth = Params.VertScrollSize;
        }
        SkinData->FUpdating = false;
    }
    SkinData->SetBoolProp(1, SkinData->FCustomFont);
    // 231 passes the "over 230" test below, so data made here with no section falls back to the
    // params' section, or to EDIT when that is empty too.
    if (OwnSkinData)
        SkinData->COC = 231;
    if (SkinData->FSkinSection.empty() && SkinData->COC > 230)
        SkinData->FSkinSection = Params.SkinSection.empty() ? String(L"EDIT") : Params.SkinSection;
    SkinData->FSWHandle = AHandle;
    // Must run before anything calls SetSkinParams; otherwise the skin's own colours would be
    // saved as the control's and come back in RestoreStdParams.
    SaveStdParams();
    ParamsChanged = false;
    DlgMode = acDlgMode;
    // Hooked only now because the window method reads the skin data and the saved state set up
    // above.
    HookScrollWndHandler(this, AHandle, Repaint);
    if (TControl* control = SkinData->FOwnerControl) {
        OldCtrlStyle = control->ControlStyle;
        // Needs both a class-library edit and a window without ES_MULTILINE. A bare window with no
        // control object is not treated as single-line, so its disabled state is not painted from
        // the cache.
        SingleLineEdit = dynamic_cast<TCustomEdit*>(control) &&
                         !(GetWindowLongPtrW(AHandle, GWL_STYLE) & ES_MULTILINE);
        // Tells the class library that the control fills its whole client area, so nothing needs
        // painting behind it.
        control->ControlStyle.Include(csOpaque);
    } else
        SingleLineEdit = false;
    CtrlListChanged = false;
    AfterCreation();
    // Bars the window shows already are painted at once, not at the next
    // frame change.
    if (Repaint && IsWindowVisible(AHandle) && (GetWindowLongPtrW(AHandle, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)))
        RefreshWndFrame(AHandle, true);
}

bool TacEditWnd::OwnerIsGrid() const
{
    return SkinData && dynamic_cast<TCustomGrid*>(SkinData->FOwnerControl);
}

// Remembers the look the control has before the skin. RestoreStdParams reads these members back,
// so each value saved here has its counterpart there.
void TacEditWnd::SaveStdParams()
{
    TControl* control = SkinData ? SkinData->FOwnerControl : nullptr;
    // The cast of a null control gives null, so a window without a control object skips this block
    // and the next.
    if (auto* grid = dynamic_cast<TCustomGrid*>(control)) {
        DrawingStyle = grid->GetDrawingStyle();
        FixedGradientFrom = grid->GetGradientStartColor();
        FixedGradientTo = grid->GetGradientEndColor();
    }
    if (control) {
        StdColor = control->GetColor();
        StdFontColor = control->GetFont()->GetColor();
        if (HasProperty(control, L"FocusColor"))
            FocusColor = static_cast<TColor>(GetOrdPropByName(control, L"FocusColor"));
    }
}

void TacEditWnd::SetSkinParams()
{
    // Writing a colour makes the control send messages that come back to the window method, which
    // calls this again; the flag stops that recursion.
    if (bPreventStyleChange || !SkinData)
        return;
    struct TApplying {
        TacEditWnd* Self;
        // Lowers the flag on every way out, an exception included. Left up, it would keep the
        // paint cases of the window method from running.
        ~TApplying()
        {
            Self->bPreventStyleChange = false;
        }
    } applying{this};
    bPreventStyleChange = true;
    SkinData->FUpdating = true;
    TacBaseWnd::SetSkinParams();
    TsSkinManager* manager = SkinData->GetSkinManager();
    TControl* control = SkinData->FOwnerControl;
    if (auto* grid = dynamic_cast<TCustomGrid*>(control); grid && manager) {
        // Tests the style saved before skinning, not the current one, which an earlier call may
        // have changed. A grid that was classic keeps its classic drawing.
        if (DrawingStyle != gdsClassic)
            grid->SetDrawingStyle(gdsGradient);
        grid->SetGradientStartColor(
            static_cast<TColor>(MixColors(manager->GetGlobalColor(), manager->GetActiveEditColor(), 127)));
        grid->SetGradientEndColor(manager->GetGlobalColor());
    }
    const bool skinned = SkinData->Skinned();
    if (skinned && control) {
        const TsGeneralData& section = manager->gd[SkinData->SkinIndex];
        // A section with a single state has no hot entry, so Props[1] is used only when States is
        // above 1.
        const bool hot = SkinData->GetHotState() != 0 && section.States > 1;
        if (hot)
            CtrlState.Include(csNCPaintNeeded);
        // A custom colour belongs to the program and is not overwritten.
        if (!SkinData->FCustomColor) {
            const TColor colour = SkinData->BackgroundColor(hot ? 1 : 0, CtrlHandle);
            if (HasProperty(control, L"FocusColor")) {
                // The colour is written only when it differs. This method runs from WM_PAINT, and
                // an unconditional write would invalidate the control on each paint and never
                // settle.
                if (static_cast<TColor>(GetOrdPropByName(control, L"Color")) != colour) {
                    SetOrdPropByName(control, L"Color", static_cast<int>(colour));
                    CtrlState.Include(csPaintNeeded);
                }
                // Focus gets the same colour as the normal state, so the control does not switch
                // to its own focus colour over the skin.
                SetOrdPropByName(control, L"FocusColor", static_cast<int>(colour));
            } else if (control->GetColor() != colour) {
                control->SetColor(colour);
                CtrlState.Include(csPaintNeeded);
            }
            Color = colour;
        }
        if (!SkinData->FCustomFont) {
            const TColor fontColor = SectionFontColor(manager, SkinData->SkinIndex, hot ? 1 : 0);
            if (control->GetFont()->GetColor() != fontColor) {
                // Covers the change notice that setting the font colour sends, so the window
                // method marks the cache stale but does not redraw.
                TSkinStateBit applyingBit(SkinData, ApplyingParams);
                control->GetFont()->SetColor(fontColor);
                CtrlState.Include(csPaintNeeded);
            }
        }
    } else if (skinned) {
        // With no control object there is nowhere to write colours, so only the handler's own
        // Color and FrameColor are set. Dialog mode takes the system's window colour instead of
        // the section's.
        if (!SkinData->FCustomColor)
            Color = DlgMode ? ColorToRGB(clWindow) : manager->gd[SkinData->SkinIndex].Props[0].Color;
        FrameColor = manager->Palette[pcBorder];
    }
    if (skinned) {
        // A cache made with the earlier colours is stale now. Callers that need the picture must
        // build it after this call, not before.
        SkinData->BGChanged = true;
        SkinData->FUpdating = false;
    } else {
        FrameColor = 0;
        SkinData->FUpdating = false;
    }
}

void TacEditWnd::RestoreStdParams()
{
    TacBaseWnd::RestoreStdParams();
    TControl* control = SkinData ? SkinData->FOwnerControl : nullptr;
    if (auto* grid = dynamic_cast<TCustomGrid*>(control)) {
        grid->SetDrawingStyle(DrawingStyle);
        grid->SetGradientStartColor(FixedGradientFrom);
        grid->SetGradientEndColor(FixedGradientTo);
    }
    // A control being destroyed is not touched, since setting its colours would send messages to
    // an object half taken down.
    if (control && !control->ComponentState().Contains(csDestroying)) {
        // The colours the control had before the skin come back, not the
        // system's defaults: a program's own colour is not lost.
        if (!SkinData->FCustomColor)
            control->SetColor(StdColor);
        if (!SkinData->FCustomFont) {
            TSkinStateBit applyingBit(SkinData, ApplyingParams);
            TFont* font = control->GetFont();
            // The program's change handler is set aside so that it does not take the restored
            // colour for a change of its own. The guard below hands it back even if SetColor
            // throws.
            TNotifyEvent onChange = std::move(font->OnChange);
            // A moved-from handler is not sure to be empty, so it is cleared by hand.
            font->OnChange = nullptr;
            struct TGiveBack {
                TFont* Font;
                TNotifyEvent& Saved;
                ~TGiveBack() { Font->OnChange = std::move(Saved); }
            } giveBack{font, onChange};
            font->SetColor(StdFontColor);
        }
        if (HasProperty(control, L"FocusColor"))
            SetOrdPropByName(control, L"FocusColor", static_cast<int>(FocusColor));
        if (IsWindow(CtrlHandle))
            SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0, 0x737);
    }
}

// ---------------------------------------------------------------------------
// TacEditWnd: geometry

TRect TacEditWnd::ClientRect()
{
    // Measured once and kept; WM_SIZE sets top back to -1 to force a new measurement.
    if (FClientRect.top == -1)
        GetClientRectInWindow(CtrlHandle, FClientRect);
    return FClientRect;
}

// Tells whether the edit keeps something of its own between border and client. With a window of
// 100 by 22 and an edge of 2, a plain client is 96 by 18; a button that narrows it to 80 makes
// this true.
bool TacEditWnd::NCContent()
{
    if (!dynamic_cast<TCustomEdit*>(SkinData ? SkinData->FOwnerControl : nullptr))
        return false;
    // Visible bars shrink the client as well, so the size comparison would prove nothing.
    if ((sBarHorz && sBarHorz->fScrollVisible) || (sBarVert && sBarVert->fScrollVisible))
        return false;
    RECT window{};
    GetWindowRect(CtrlHandle, &window);
    TRect client;
    GetClientRectInWindow(CtrlHandle, client);
    // A negative edge means it is not known yet and counts as zero here.
    const int edge = std::max(0, cxLeftEdge);
    return client.Width() != (window.right - window.left) - 2 * edge ||
           client.Height() != (window.bottom - window.top) - 2 * edge;
}

// ---------------------------------------------------------------------------
// TacEditWnd: commands

bool TacEditWnd::HandleAlphaCmd(TMessage& Message)
{
    // The result tells the window method what to do next: true means the command is finished,
    // false passes it on to the base class.
    const bool fromManager = Message.LParam == reinterpret_cast<LPARAM>(SkinData->GetSkinManager());
    TControl* control = SkinData->FOwnerControl;
    switch (Message.WParamHi()) {
    case SKC_REPAINT_SKIN:
        if (fromManager) {
            TacBaseWnd::acWndProc(Message);
            SetSkinParams();
        }
        return false;
    case SKC_UPDATE_FINISHED:
        // The flag is still up although the update is over. Paints that came meanwhile were
        // validated without drawing, so the system will not ask again and the window must be
        // redrawn here.
        if (SkinData->FUpdating && !SkinData->GetUpdating())
            RedrawWindow(CtrlHandle, nullptr, nullptr, 0x585);
        return false;
    case SKC_QUERY_HANDLED:
        Message.Result = 1;
        return true;
    case SKC_BUILD_CACHE: {
        TPoint size;
        // The position in the parent is read afresh first, since the cache starts from the
        // parent's background at that place.
        GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
        WndSize = TSize(size.x, size.y);
        PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
        PaintBorderCorners(SkinData, 0, this);
        return true;
    }
    case SKC_FILL_SKIN_INDEX:
        // The sender passes an array of at least two integers; the index goes into the second.
        // Without a usable argument nothing is written.
        if (auto* record = LibraryArgument<Integer>(Message, CtrlHandle))
            record[1] = SkinData->SkinIndex;
        return true;
    case SKC_QUERY_BACKGROUND: {
        auto* asked = LibraryArgument<TacBGRequest>(Message, CtrlHandle);
        if (!asked) {
            Message.Result = 0;
            return true;
        }
        TacBGRequest& request = *asked;
        // The control may answer first. A BgKind other than zero means it did, and its answer is
        // kept.
        Prev(Message);
        if (!request.BgKind) {
            if (SkinData->FCustomColor) {
                request.BgKind = bgColor;
                request.Color = ColorToRGB(control ? control->GetColor() : Color);
            } else
                SkinData->AnswerBGRequest(request, 0, CtrlHandle);
        }
        // Moves the offset from the client's origin to the window's, because the cache covers the
        // whole window: with edges of 2, an offset of (0, 0) becomes (2, 2).
        request.Offset.x += std::max(0, cxLeftEdge);
        request.Offset.y += cyTopEdge;
        return true;
    }
    case SKC_REDRAW_OFF:
        // Windows with the scroll bar on the left use the system's own redraw switch; the others
        // leave it to the base class. SKC_REDRAW_ON must make the same choice.
        if (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR)
            SendMessageW(CtrlHandle, WM_SETREDRAW, 0, 0);
        else
            TacBaseWnd::acWndProc(Message);
        return true;
    case SKC_REDRAW_ON:
        if (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) {
            SendMessageW(CtrlHandle, WM_SETREDRAW, 1, 0);
            // Switching redraw on paints nothing by itself, so whatever changed meanwhile is
            // invalidated here.
            InvalidateRect(CtrlHandle, nullptr, TRUE);
        } else
            TacBaseWnd::acWndProc(Message);
        return true;
    case SKC_QUERY_APPLICATION:
        Message.Result = reinterpret_cast<LRESULT>(Application);
        return true;
    case SKC_SET_SCALE:
        Prev(Message);
        [[fallthrough]];
    default:
        return HandleSkinCommand(Message, SkinData, CtrlHandle);
    }
}

// ---------------------------------------------------------------------------
// TacEditWnd: the window method

void TacEditWnd::acWndProc(TMessage& Message)
{
    if (Destroyed || !SkinData) {
        TacBaseWnd::acWndProc(Message);
        return;
    }
    TControl* control = SkinData->FOwnerControl;
    if (Message.Msg == WM_SIZE) {
        // A hidden control being laid out does not repaint its skin.
        if (!WindowVisible(CtrlHandle) && !(GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & WS_VISIBLE) && control &&
            control->GetVisible())
            return;
        // Done before the base class runs, so a ClientRect() call during its handling measures the
        // new size.
        FClientRect.top = -1;
        TacBaseWnd::acWndProc(Message);
        return;
    }
    if (Message.Msg == SkinCommandMessage) {
        // Answered before the test for an active skin, so an unskinned window with a handler says
        // 1 too.
        if (Message.WParamHi() == SKC_QUERY_HANDLED) {
            Message.Result = 1;
            return;
        }
        if (Message.WParamHi() == SKC_MOUSE_OUT) {
            TacBaseWnd::acWndProc(Message);
            // The command alone does not clear the flag; the pointer must really be off the
            // window. SkinData is tested again because the base class may have dropped it.
            if (SkinData && !IsMouseOverWindow(CtrlHandle))
                SkinData->FMouseAbove = false;
            return;
        }
    }
    if (!SkinData->Skinned()) {
        TacBaseWnd::acWndProc(Message);
        return;
    }
    const bool visible = WindowVisible(CtrlHandle);
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        auto* winControl = dynamic_cast<TWinControl*>(control);
        // Focus changes the look only for a control with a hot look that can take focus and is a
        // tab stop. For the rest the message goes straight to the control.
        if (HasHotLook(SkinData, false) && winControl && winControl->CanFocus() && winControl->GetTabStop()) {
            SkinData->BGChanged = true;
            // Set before the control handles the message, so paints during that handling and the
            // SetSkinParams call below see the new focus state.
            SkinData->FFocused = Message.Msg == WM_SETFOCUS;
            TacBaseWnd::acWndProc(Message);
            if (Destroyed)
                return;
            SetSkinParams();
            // A changed colour calls for the whole window; a change of state alone needs only the
            // frame.
            if (CtrlState.Contains(csPaintNeeded))
                RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
            else if (CtrlState.Contains(csNCPaintNeeded))
                SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
        } else
            Prev(Message);
        return;
    }
    case WM_SETREDRAW:
        // Child controls added earlier only raised the flag; they are adapted in one go when
        // redraw comes back on. The flag is cleared first so that a change during the adapting is
        // noted again.
        if (Message.WParam == 1 && CtrlListChanged) {
            CtrlListChanged = false;
            RequestControlAdapter(control);
        }
        break;
    case WM_SETTEXT:
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
        // The cache depends on these: for a disabled single-line edit it even holds the text.
        SkinData->BGChanged = true;
        if (!(SkinData->CtrlSkinState & ApplyingParams) && !SkinData->GetUpdating())
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        break;
    case WM_PAINT:
        if (visible && !bPreventStyleChange) {
            const HDC dc = reinterpret_cast<HDC>(Message.WParam);
            // A DC clipped to nothing has nothing to show, so the window is only validated. The
            // print DC is exempt from this test.
            if (dc && dc != SkinData->PrintDC && ClipBoxEmpty(dc)) {
                ValidateWindow(CtrlHandle);
                return;
            }
            if (SingleLineEdit && !IsWindowEnabled(CtrlHandle)) {
                // The cache holds the disabled text; the system's grey text
                // would not match the skin.
                const TPaintDC paint(CtrlHandle);
                if (SkinData->BGChanged)
                    PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
                if (SkinData->FCacheBmp) {
                    // The whole window's DC is used because the cache includes the frame and
                    // starts at the window's corner, not the client's.
                    const TWindowDC windowDC(CtrlHandle, true);
                    BitBlt(windowDC.Get(), 0, 0, SkinData->FCacheBmp->GetWidth(), SkinData->FCacheBmp->GetHeight(),
                           SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
                }
                return;
            }
            if (SkinData->GetUpdating() || (AnimationRunning && !SkinData->PrintDC)) {
                ValidateWindow(CtrlHandle);
                return;
            }
            PaintScrollBars(CtrlHandle, -1, dc);
            // Cleared before SetSkinParams, which may raise it again. The control then draws its
            // client in those colours when the message reaches the base class below.
            CtrlState.Exclude(csPaintNeeded);
            if (!ParamsChanged)
                SetSkinParams();
        }
        break;
    case WM_ERASEBKGND:
        if (visible && !bPreventStyleChange) {
            const HDC dc = reinterpret_cast<HDC>(Message.WParam);
            if (dc && (dc == SkinData->PrintDC || !ClipBoxEmpty(dc))) {
                if (SkinData->GetUpdating())
                    return;
                CtrlState.Exclude(csPaintNeeded);
                if (!ParamsChanged)
                    SetSkinParams();
                const bool vista = LOBYTE(LOWORD(GetVersion())) >= 6;
                // Leaving the switch here lets the control erase itself. A disabled single-line
                // edit is held back because WM_PAINT covers it with the cache, and erasing first
                // would flicker.
                if (!(SingleLineEdit && !IsWindowEnabled(CtrlHandle)) &&
                    (!vista || !AnimationRunning || dc == SkinData->PrintDC))
                    break;
            }
            // Reports the background as erased, so the system does not keep the erase pending.
            Message.Result = 1;
            return;
        }
        break;
    case WM_NCPAINT:
        if (visible && !bPreventStyleChange) {
            // While StdNCPaint is up, a frame paint sent from inside the control's own one ends
            // here instead of recursing.
            if (!AnimationRunning && !StdNCPaint) {
                TPoint size;
                GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
                WndSize = TSize(size.x, size.y);
                if (SkinData->GetUpdating())
                    return;
                // Only a frame recalculation tells which bars show: without
                // it a bar shown before skinning stays an unpainted strip.
                if (!ScrollsInitialized)
                    RefreshWndFrame(CtrlHandle, true);
                // The whole window's DC: the frame lies outside the client.
                const TWindowDC windowDC(CtrlHandle, true);
                if (!windowDC.Get() || (windowDC.Get() != SkinData->PrintDC && ClipBoxEmpty(windowDC.Get())))
                    return;
                if (SkinData->BGChanged) {
                    // Must come before the cache is built: it sets the colours and marks the cache
                    // stale.
                    if (!ParamsChanged)
                        SetSkinParams();
                    PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
                }
                if (!SkinData->FCacheBmp)
                    return;
                TSavedDC saved(windowDC.Get());
                if (NCContent()) {
                    // The control's own frame content (a clear button, an
                    // inner border) runs once inside ours.
                    TFlagGuard ncGuard(StdNCPaint);
                    const bool clip = cxLeftEdge > 0;
                    // A temporary window region keeps the control's frame painting off the two
                    // outer pixels: a window of 100 by 22 may draw only from (2, 2) to (98, 20).
                    if (clip)
                        SetWindowRegion(CtrlHandle, TRegionHandle(CreateRectRgn(2, 2, WndSize.cx - 2, WndSize.cy - 2)),
                                        false);
                    struct TRegionBack {
                        HWND Wnd;
                        bool Clip;
                        // Removes the region even if the control's painting throws; left in place
                        // it would cut off the skin's border.
                        ~TRegionBack()
                        {
                            if (Clip)
                                SetWindowRgn(Wnd, nullptr, FALSE);
                        }
                    } regionBack{CtrlHandle, clip};
                    Prev(Message);
                }
                PaintScrollBars(CtrlHandle, -1, windowDC.Get());
                // The edge is still unknown, so two pixels are assumed.
                if (cxLeftEdge < 0)
                    cxLeftEdge = 2;
                // Copies only a rim as wide as the edge; the client stays as the control drew it.
                BitBltBorder(windowDC.Get(), 0, 0, SkinData->FCacheBmp->GetWidth(), SkinData->FCacheBmp->GetHeight(),
                             SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, std::max(0, cxLeftEdge));
                CtrlState.Exclude(csNCPaintNeeded);
            }
            return;
        }
        break;
    case WM_PRINT: {
        {
            // The control's own printing may leave its clip and origin in the DC.
            TSavedDC beforePrint(reinterpret_cast<HDC>(Message.WParam));
            Prev(Message);
        }
        // A Result of 2 from the control ends the printing here, with no skin painted over it.
        if (Message.Result == 2)
            return;
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        TPoint size;
        GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
        WndSize = TSize(size.x, size.y);
        // A print must give the full picture even during an update; with the flag up, the paint
        // sent below could be validated and skipped.
        SkinData->FUpdating = false;
        SkinData->BGChanged = true;
        if (!ParamsChanged)
            SetSkinParams();
        PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
        if (!DlgMode)
            PaintBorderCorners(SkinData, 0, this);
        if (!dc || !SkinData->FCacheBmp)
            return;
        const int edge = std::max(0, cxLeftEdge);
        HDC cacheDC = SkinData->FCacheBmp->GetCanvas()->GetHandle();
        TRect client;
        GetClientRectInWindow(CtrlHandle, client);
        {
            TSavedDC outer(dc);
            if ((Message.LParam & PRF_CLIENT) && !(Message.LParam & PRF_NONCLIENT)) {
                // The printer asked for the client only: its origin is the client's.
                POINT origin;
                GetViewportOrgEx(dc, &origin);
                // Shifts the DC so that the window coordinates used below fit: with an edge of 2
                // the origin goes to -2, and a client starting at 2 lands on 0.
                SetViewportOrgEx(dc, origin.x - edge, origin.y - edge, nullptr);
            } else {
                BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, cacheDC, 0, 0, edge);
                PaintScrollBars(CtrlHandle, -1, dc);
            }
            TSavedDC inner(dc);
            // Keeps the background copy and the control's drawing off the frame and bars just
            // painted.
            IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
            BitBlt(dc, client.left, client.top, client.Width(), client.Height(), cacheDC, client.left, client.top,
                   SRCCOPY);
            POINT origin;
            GetViewportOrgEx(dc, &origin);
            // The control draws in client coordinates, so the origin moves to the client's corner
            // before it is asked to paint.
            SetViewportOrgEx(dc, origin.x + client.left, origin.y + client.top, nullptr);
            IntersectClipRect(dc, 0, 0, client.Width(), client.Height());
            SendWndMessage(CtrlHandle, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
            SendWndMessage(CtrlHandle, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0x24);
        }
        if (SkinData->COC == 10)
            break;
        return;
    }
    case SkinCommandMessage:
        if (HandleAlphaCmd(Message))
            return;
        break;
    default:
        break;
    }
    // Messages that left the switch above reach the control through this call. What follows works
    // on the control's new state.
    TacBaseWnd::acWndProc(Message);
    if (Destroyed || !SkinData)
        return;
    switch (Message.Msg) {
    case WM_SETFONT:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case CN_KEYDOWN:
    case CN_KEYUP:
        // Typing, clicking or a new font can change the length or position of the content, so the
        // bars are brought up to date.
        if (!DontRepaint)
            UpdateScrollBars(true);
        break;
    case EM_REPLACESEL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_SETCURSEL:
    case LB_SETTOPINDEX:
        UpdateScrollBars(true);
        break;
    case LB_GETTOPINDEX:
        if (auto* list = dynamic_cast<TCustomListBox*>(control);
            list && Message.Result == 0 && SendMessageW(CtrlHandle, LB_GETCOUNT, 0, 0) <= 0)
            Message.Result = -1;
        break;
    case WM_MOUSEMOVE:
        if (DefaultManager && !DefaultManager->ComponentState().Contains(csDesigning) &&
            IsWindowEnabled(CtrlHandle)) {
            DefaultManager->SetActiveControl(CtrlHandle);
            // Capture during a move means a drag, such as selecting text, which can scroll the
            // content.
            if (!SkinData->GetUpdating() && GetCapture())
                UpdateScrollBars(true);
        }
        break;
    case WM_PARENTNOTIFY:
        // A child window was created inside this one. It is only noted here, and only when the
        // rules cover third-party controls; WM_SETREDRAW does the adapting.
        if (LOWORD(Message.WParam) == WM_CREATE && SkinData->GetSkinManager() &&
            SkinData->GetSkinManager()->GetSkinningRules().Contains(srThirdParty))
            CtrlListChanged = true;
        break;
    case CM_CONTROLLISTCHANGE:
        CtrlListChanged = true;
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        HandleSkinMessage(Message, SkinData, CtrlHandle);
        break;
    default:
        break;
    }
}
