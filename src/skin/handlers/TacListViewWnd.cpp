// The header is a child window of its own ("SysHeader32"): its procedure is
// replaced by an instance made for this handler's hook. Under a later
// subclass the replacement stays in the chain and forwards to the header's
// own procedure once the handler lets go, as the handlers' own hooks do.
#include "TacListViewWnd.h"
#include "acHandlerHooks.h"
#include "WndProcInstance.h"
#include "Forms.h"
#include "acntUtils.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include "OwnMessages.h"
#include <algorithm>
#include <commctrl.h>
#include <memory>
#include <vector>
#include <windowsx.h>

namespace {

const wchar_t HeaderHookProp[] = L"ACLVHDR";
// Both are offsets from LVM_FIRST, 0x1000: 7 gives the ANSI insert message and 22, or 0x16, the
// arrange message. acWndProc watches them to keep the scroll bars current.
constexpr UINT LVM_INSERTITEMA_ = 0x1007;
constexpr UINT LVM_ARRANGE_ = 0x1016;

// The header's procedure while hooked: an instance of its own, so that a
// subclass that saved it reaches this hook and no later one.
struct THeaderHook {
    // Null means that the hook only forwards to OldProc. UnhookHeader clears it when the handler
    // lets go, and no message reaches the handler through this hook afterwards.
    TacListViewWnd* Handler = nullptr;
    HWND Header = nullptr;
    WNDPROC OldProc = nullptr;
    // Freed together with the hook, so the hook must live as long as any window procedure chain
    // may still call it.
    TWndProcInstance Proc;
    TWindowProp Prop;       // the mark others may look for
    // Keeps ReleaseIfEnded from deleting the hook while a message is still on its way through it,
    // nested messages included.
    int Depth = 0;          // calls running through the hook
    bool Ended = false;     // nobody calls it any more
};

// Hooks left forwarding under a later subclass: the header's end frees
// them, or, when a subclass cut them out and the end never reaches them,
// the next hook once their header is gone.
std::vector<THeaderHook*>& ForwardingHooks()
{
    // Allocated once and never deleted, so that a header which ends during program shutdown still
    // finds a living list.
    static auto* hooks = new std::vector<THeaderHook*>;
    return *hooks;
}

// Deletes the hook once three things hold: no chain calls it, no handler owns it and no call is
// running in it. It is tried wherever one of these changes, and the last change does the deleting.
// The caller must not touch the hook afterwards.
void ReleaseIfEnded(THeaderHook* Hook)
{
    if (!Hook->Ended || Hook->Handler || Hook->Depth > 0)
        return;
    auto& forwarding = ForwardingHooks();
    // Has no effect on a hook that was never put in the list, which is the case when its procedure
    // could be taken out directly.
    forwarding.erase(std::remove(forwarding.begin(), forwarding.end(), Hook), forwarding.end());
    delete Hook;
}

void ReleaseHooksOfGoneHeaders()
{
    // Walks a copy, because ReleaseIfEnded erases entries from the real list during the loop.
    const std::vector<THeaderHook*> forwarding = ForwardingHooks();
    for (THeaderHook* hook : forwarding)
        if (!IsWindow(hook->Header)) {
            hook->Ended = true;
            ReleaseIfEnded(hook);
        }
}

// Data is the hook that was bound to this procedure instance, so no window property has to be
// looked up. While a handler is attached it gets the message; later the header's earlier procedure
// does.
LRESULT CALLBACK HeaderHookProc(void* Data, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto* hook = static_cast<THeaderHook*>(Data);
    const HWND wnd = hook->Header;
    const TMessageEntry entry(wnd, Msg, WParam, LParam);
    if (!entry.Admitted())
        return entry.Result();
    // From here until the matching decrement an unhook cannot free the hook, even if the handler
    // unhooks itself in the middle of the message. The early return above stays outside the count.
    ++hook->Depth;
    LRESULT result = 0;
    if (hook->Handler) {
        TMessage message{Msg, WParam, LParam, 0};
        // An exception must not travel through the system's window procedure call. It is shown by
        // the application instead, and the message is answered with 0.
        try {
            hook->Handler->HeaderWndProc(message);
        } catch (...) {
            message.Result = 0;
            if (Application)
                Application->HandleException(nullptr);
        }
        result = message.Result;
    } else
        result = hook->OldProc ? CallWindowProcW(hook->OldProc, wnd, Msg, WParam, LParam)
                               : DefWindowProcW(wnd, Msg, WParam, LParam);
    --hook->Depth;
    // This is the last message a window gets, so nobody will call the procedure again. The mark is
    // set after the message has been forwarded.
    if (Msg == WM_NCDESTROY)
        hook->Ended = true;
    // May delete the hook, so the result was put in a local variable before.
    ReleaseIfEnded(hook);
    return result;
}

bool IsHeaderClass(HWND Wnd)
{
    wchar_t name[96] = {};
    GetClassNameW(Wnd, name, 96);
    // Window class names do not depend on case, hence the comparison that ignores it.
    return lstrcmpiW(name, WC_HEADERW) == 0;
}

// Looks at the direct children only. Null means that the header does not exist yet; acWndProc then
// hooks it when WM_PARENTNOTIFY reports its creation.
HWND FindHeader(HWND List)
{
    for (HWND child = GetWindow(List, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsHeaderClass(child))
            return child;
    return nullptr;
}

// A position counts from the left as shown, an index names the column itself. With columns 0, 1, 2
// dragged into the order 2, 0, 1, position 0 gives index 2.
int HeaderOrderToIndex(HWND Header, int Position)
{
    return static_cast<int>(SendMessageW(Header, HDM_ORDERTOINDEX, static_cast<WPARAM>(Position), 0));
}

} // namespace

TacMainWnd* MakeListViewHandler()
{
    return new TacListViewWnd();
}

TacListViewWnd::~TacListViewWnd()
{
    // The hook may outlive this object in a later subclass's chain, so its pointer to the handler
    // has to be cleared here.
    UnhookHeader();
}

// ---------------------------------------------------------------------------
// Creation and the header hook

void TacListViewWnd::AfterCreation()
{
    if (SkinData)
        SkinData->COC = 10;
    TacEditWnd::AfterCreation();
    // Catches a header that was created before this handler. One that comes later is hooked
    // through WM_PARENTNOTIFY.
    if (!FhWndHeader && IsWindow(CtrlHandle))
        if (HWND header = FindHeader(CtrlHandle))
            HookHeader(header);
}

// The hook is complete, with its handler, window and old procedure, before it is installed, since
// messages may arrive as soon as it is in place.
void TacListViewWnd::HookHeader(HWND Header)
{
    ReleaseHooksOfGoneHeaders();
    auto hook = std::make_unique<THeaderHook>();
    hook->Handler = this;
    hook->Header = Header;
    hook->OldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Header, GWLP_WNDPROC));
    hook->Proc = TWndProcInstance(MakeWndProcInstance(&HeaderHookProc, hook.get(), Header, hook->OldProc));
    // Without a procedure instance the header stays as it was, and the unique pointer frees the
    // half-made hook.
    if (!hook->Proc)
        return;
    hook->Prop = TWindowProp(Header, HeaderHookProp, hook.get());
    SetWindowLongPtrW(Header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook->Proc.Get()));
    FhWndHeader = Header;
    FhDefHeaderProc = hook->OldProc;
    // Ownership leaves the unique pointer here. From now on the hook is freed only through
    // ReleaseIfEnded.
    FhHeaderProc = hook.release();
    HoverColIndex = -1;
    FPressedColumn = -1;
}

// Can be called more than once: from RestoreStdParams, from the destructor, at the header's end
// and on a second header notice. After the first call the fields are null and there is nothing
// left to do.
void TacListViewWnd::UnhookHeader()
{
    auto* hook = static_cast<THeaderHook*>(FhHeaderProc);
    if (hook) {
        // Cleared before anything else, so that messages caused by the following steps are
        // forwarded and not sent to a handler that is letting go.
        hook->Handler = nullptr;
        if (!IsWindow(FhWndHeader))
            hook->Ended = true;
        else {
            // The old procedure may be put back only while this hook is still the topmost one. If
            // a later subclass has replaced it, writing OldProc would cut that subclass out, so
            // the hook stays and forwards.
            if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(FhWndHeader, GWLP_WNDPROC)) == hook->Proc.Get()) {
                SetWindowLongPtrW(FhWndHeader, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook->OldProc));
                hook->Ended = true;
            } else if (!hook->Ended)
                ForwardingHooks().push_back(hook);   // the header's end frees it
            InvalidateRect(FhWndHeader, nullptr, TRUE);
        }
        // Frees the hook at once unless a message is running through it. During WM_NCDESTROY the
        // depth is still above 0, and HeaderHookProc frees it on its way out.
        ReleaseIfEnded(hook);
    }
    FhWndHeader = nullptr;
    FhHeaderProc = nullptr;
    FhDefHeaderProc = nullptr;
}

// Passes the message to the procedure the header had before the hook. It works with the current
// fields, so it must be called before UnhookHeader clears them.
LRESULT TacListViewWnd::CallHeaderProc(TMessage& Message)
{
    Message.Result = FhDefHeaderProc ? CallWindowProcW(FhDefHeaderProc, FhWndHeader, Message.Msg, Message.WParam,
                                                       Message.LParam)
                                     : DefWindowProcW(FhWndHeader, Message.Msg, Message.WParam, Message.LParam);
    return Message.Result;
}

void TacListViewWnd::ResetHeaderStates()
{
    // The list calls this on every hit test, so the header is repainted only if there was a state
    // to drop.
    if (HoverColIndex == -1 && FPressedColumn == -1)
        return;
    HoverColIndex = -1;
    FPressedColumn = -1;
    if (FhWndHeader)
        InvalidateRect(FhWndHeader, nullptr, FALSE);
}

// ---------------------------------------------------------------------------
// Colours

TViewStyle TacListViewWnd::ViewStyle()
{
    // A list view control knows its own style; a bare list is asked by message. Views without a
    // case of their own, such as tiles, count as vsList.
    if (auto* list = dynamic_cast<TListView*>(SkinData ? SkinData->FOwnerControl : nullptr))
        return list->GetViewStyle();
    switch (SendMessageW(CtrlHandle, LVM_GETVIEW, 0, 0)) {
    case LV_VIEW_ICON: return vsIcon;
    case LV_VIEW_DETAILS: return vsReport;
    case LV_VIEW_SMALLICON: return vsSmallIcon;
    default: return vsList;
    }
}

void TacListViewWnd::SaveStdParams()
{
    TacEditWnd::SaveStdParams();
    // Covers a bare list, which has no control to read colours from: the window itself is asked,
    // and RestoreStdParams sends the same values back.
    if (!SkinData || !SkinData->FOwnerControl) {
        StdColor = static_cast<TColor>(SendMessageW(CtrlHandle, LVM_GETBKCOLOR, 0, 0));
        StdFontColor = static_cast<TColor>(SendMessageW(CtrlHandle, LVM_GETTEXTCOLOR, 0, 0));
    }
}

void TacListViewWnd::SetSkinParams()
{
    TacEditWnd::SetSkinParams();
    if (!SkinData || !IsWindow(CtrlHandle))
        return;
    // Written only when they change: this runs at every paint, and the
    // list repaints itself for every colour written.
    auto setColour = [this](UINT Get, UINT Set, TColor Colour) {
        // System colours are resolved first because the list answers with plain RGB values, and an
        // unresolved colour would look changed every time.
        const COLORREF rgb = ColorToRGB(Colour);
        if (static_cast<COLORREF>(SendMessageW(CtrlHandle, Get, 0, 0)) != rgb)
            SendMessageW(CtrlHandle, Set, 0, static_cast<LPARAM>(rgb));
    };
    auto setColours = [&](TColor Back, TColor Text, bool SetBack, bool SetText) {
        if (SetBack) {
            // The list keeps the background behind item text apart from its own. Both are set, or
            // the text would stand on strips of the old colour.
            setColour(LVM_GETBKCOLOR, LVM_SETBKCOLOR, Back);
            setColour(LVM_GETTEXTBKCOLOR, LVM_SETTEXTBKCOLOR, Back);
        }
        if (SetText)
            setColour(LVM_GETTEXTCOLOR, LVM_SETTEXTCOLOR, Text);
    };
    // In dialog mode the list gets the system's window colours, and the skin section is not
    // consulted.
    if (DlgMode) {
        setColours(clWindow, clWindowText, true, true);
        return;
    }
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager || !manager->IsValidSkinIndex(SkinData->SkinIndex))
        return;
    const TsGeneralData& section = manager->gd[SkinData->SkinIndex];
    // Props[1] is used only if the section has a second state; a section with one state stays at 0
    // even when the list is hot.
    const int state = SkinData->GetHotState() != 0 && section.States > 1 ? 1 : 0;
    // Colours the program has reserved for itself are left alone, background and text
    // independently of each other.
    setColours(section.Props[state].Color, section.Props[state].FontColor.Color, !SkinData->FCustomColor,
               !SkinData->FCustomFont);
}

void TacListViewWnd::RestoreStdParams()
{
    // The header goes back first, so that it draws itself again when the list's colours return.
    UnhookHeader();
    TacEditWnd::RestoreStdParams();
    if (!IsWindow(CtrlHandle))
        return;
    SendMessageW(CtrlHandle, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(StdFontColor)));
    SendMessageW(CtrlHandle, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(StdColor)));
    SendMessageW(CtrlHandle, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(StdColor)));
    // The control keeps a colour property beside the window's own, so it is set as well, unless
    // the control is already being destroyed.
    if (TControl* control = SkinData ? SkinData->FOwnerControl : nullptr;
        control && !control->ComponentState().Contains(csDestroying))
        control->SetColor(StdColor);
    InvalidateRect(CtrlHandle, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Header painting

TRect TacListViewWnd::GetHeaderColumnRect(int iItem)
{
    int index = iItem;
    if (GetWindowLongPtrW(FhWndHeader, GWL_STYLE) & HDS_DRAGDROP)
        index = HeaderOrderToIndex(FhWndHeader, iItem);
    RECT r{};
    SendMessageW(FhWndHeader, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return TRect(r.left, r.top, r.right, r.bottom);
}

void TacListViewWnd::PaintHeader(HDC DC)
{
    if (!FhWndHeader || ViewStyle() != vsReport)
        return;
    const TPaintDC paint(FhWndHeader, DC);
    const HDC dc = paint.Get();
    const int count = static_cast<int>(SendMessageW(FhWndHeader, HDM_GETITEMCOUNT, 0, 0));
    RECT all{};
    GetClientRect(FhWndHeader, &all);
    int right = 0;
    for (int position = 0; position < count; ++position) {
        const TRect r = GetHeaderColumnRect(position);
        // Columns of zero width are hidden and have nothing to paint.
        if (r.Width() > 0)
            ColumnSkinPaint(r, HeaderOrderToIndex(FhWndHeader, position), dc);
        right = std::max<int>(right, r.right);
    }
    // Fills what is left beside the last column. With a client width of 500 and columns ending at
    // 320, the piece from 320 to 500 is painted under index -2, which stands for no column and
    // gets no caption.
    if (right < all.right)
        ColumnSkinPaint(TRect(right, 0, all.right, all.bottom), -2, dc);
}

void TacListViewWnd::ColumnSkinPaint(const TRect& ControlRect, int cIndex, HDC DC)
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (!manager || ControlRect.Width() <= 0 || ControlRect.Height() <= 0)
        return;
    // The column is composed in a bitmap and copied in one step, so the background never shows
    // without its caption.
    TOwned<TBitmap> bmp(MakeBitmap32(ControlRect.Width(), ControlRect.Height()));
    // A pressed column outranks hovering: with column 1 pressed and the mouse over column 2,
    // column 1 gets state 2 and column 2 gets 0. Only with nothing pressed does the hovered piece
    // get state 1, and that includes the empty one at -2.
    const int state = FPressedColumn >= 0 ? (cIndex == FPressedColumn ? 2 : 0) : (cIndex == HoverColIndex ? 1 : 0);
    TControl* control = SkinData->FOwnerControl;
    const TColor fill = ColorToRGB(control ? control->GetColor() : clWindow);
    const int section = manager->ConstData.Sections[ssColHeader];
    const int fallback = manager->ConstData.Sections[ssButton];
    const int used = manager->IsValidSkinIndex(section) ? section : fallback;
    // Limits the state to what the section offers: pressed, 2, in a section with two states
    // becomes 1.
    const int sectionState = manager->IsValidSkinIndex(used) ? std::min(state, manager->gd[used].States - 1) : 0;
    PaintSkinItemFromDC(bmp.get(), manager->IsValidSkinIndex(section) ? section : -1, fallback, sectionState,
                        manager, TRect(0, 0, ControlRect.Width(), ControlRect.Height()), fill, nullptr);
    TCanvas* canvas = bmp->GetCanvas();
    LOGFONTW logFont{};
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0)))
        GetObjectW(font, sizeof(logFont), &logFont);
    else
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    ApplySkinFontName(logFont);
    // The canvas font copies the attributes and never takes the handle.
    if (const TFontHandle font(CreateFontIndirectW(&logFont)); font)
        canvas->GetFont()->SetHandle(font.Get());
    TRect textRect(4, 1, ControlRect.Width() - 4, ControlRect.Height() - 1);

    wchar_t text[1024] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE | HDI_ORDER;
    // The limit of 1023 leaves the last element of the buffer as the terminating zero.
    item.pszText = text;
    item.cchTextMax = 1023;
    // Index -2 stops here with the background only, and so does a column the header will not
    // describe.
    if (cIndex >= 0 &&
        SendMessageW(FhWndHeader, HDM_GETITEMW, static_cast<WPARAM>(cIndex), reinterpret_cast<LPARAM>(&item))) {
        auto* list = dynamic_cast<TListView*>(control);
        TCustomImageList* images = list ? list->GetSmallImages() : nullptr;
        // Reserves the image's width and a 4-pixel gap: a 16-pixel image moves the text by 20.
        const int imageOffset = (item.fmt & (HDF_IMAGE | HDF_OWNERDRAW)) && images ? images->GetWidth() + 4 : 0;
        const bool down = (item.fmt & HDF_SORTDOWN) != 0;
        const bool up = !down && (item.fmt & HDF_SORTUP) != 0;
        // The arrow's room: the glyph's width (6 for a drawn arrow) and a 6-pixel gap.
        TSize glyphSize(0, 0);
        if (up || down) {
            const int glyph = manager->ConstData.ScrollBtns[down ? asBottom : asTop].GlyphIndex;
            glyphSize = manager->IsValidImgIndex(glyph)
                            ? TSize(manager->ma[glyph].Width + 6, manager->ma[glyph].Height)
                            : TSize(6 + 6, 3);
        }
        const String caption = text;
        const int textWidth = canvas->TextExtent(caption).cx + 5;
        switch (item.fmt & HDF_JUSTIFYMASK) {
        case HDF_RIGHT:
            textRect.right -= glyphSize.cx;
            textRect.left = std::max<int>(textRect.left, textRect.right - textWidth);
            break;
        case HDF_CENTER: {
            // Image, text and arrow are centred as one block. In a column 200 wide with no image,
            // a text width of 65 and an arrow of 12, the whole is 77, so the text starts at 61 and
            // ends at 126.
            const int whole = imageOffset + textWidth + glyphSize.cx;
            textRect.left = std::max<int>(textRect.left, (ControlRect.Width() - whole) / 2) + imageOffset;
            textRect.right = std::min<int>(textRect.right - glyphSize.cx, textRect.left + textWidth);
            break;
        }
        default:
            // In a column 100 wide with a 16-pixel image and a text width of 45, the text runs
            // from 24 to 69. A longer text is cut at the right margin, less the arrow's room.
            textRect.left += imageOffset;
            textRect.right = std::min<int>(textRect.right - glyphSize.cx, textRect.left + textWidth);
            break;
        }
        // Moved before the text is written; the arrow and the image take their places from the
        // same rectangle and so follow it sideways.
        if (state == 2 && ContentShiftsOnClick(used, manager))
            OffsetRect(&textRect, 1, 1);
        WriteSectionText(canvas, caption, true, manager, sectionState, used, 0x8064, textRect);
        if (up || down) {
            const TColor arrow =
                manager->IsValidSkinIndex(used) ? manager->gd[used].Props[sectionState].FontColor.Color : clBtnText;
            // After the text's right end (its 5 extra pixels not counted) by 6 pixels.
            handler_util::PaintSortGlyph(bmp.get(), manager, down, state, textRect.right - 5 + 6,
                                         ControlRect.Height(), arrow);
        }
        if (images && item.iImage > 0 && imageOffset > 0) {
            // Centred in height and one pixel lower while pressed: a 16-pixel image in a 24-pixel
            // header starts at 4, or at 5.
            const int iy = (ControlRect.Height() - images->GetHeight()) / 2 + (state == 2 ? 1 : 0);
            images->Draw(canvas, textRect.left - imageOffset, iy, item.iImage);
        }
    }
    if (DC)
        BitBlt(DC, ControlRect.left, ControlRect.top, ControlRect.Width(), ControlRect.Height(), canvas->GetHandle(),
               0, 0, SRCCOPY);
    else {
        const TWindowDC headerDC(FhWndHeader);
        if (headerDC.Get())
            BitBlt(headerDC.Get(), ControlRect.left, ControlRect.top, ControlRect.Width(), ControlRect.Height(),
                   canvas->GetHandle(), 0, 0, SRCCOPY);
    }
}

// ---------------------------------------------------------------------------
// The header's window procedure

void TacListViewWnd::HeaderWndProc(TMessage& Message)
{
    // Outside report view the header behaves as if it were not skinned. Its end must still be
    // noticed here, or the handler would keep the handle of a dead window.
    if (Destroyed || !SkinData || ViewStyle() != vsReport) {
        const bool ending = Message.Msg == WM_NCDESTROY;
        CallHeaderProc(Message);
        if (ending)
            UnhookHeader();
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT:
        PaintHeader(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_NCDESTROY:
        // The order matters: unhooking clears the header's own procedure, which still has to see
        // this message.
        CallHeaderProc(Message);
        UnhookHeader();
        return;
    case WM_WINDOWPOSCHANGING:
        if (IsWindowVisible(CtrlHandle))
            SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
        break;
    // The hit test comes with each mouse movement, so it also serves to track the hovered column.
    // The header's own answer is fetched first and stays the result.
    case WM_NCHITTEST: {
        if (TsSkinManager* manager = SkinData->GetSkinManager())
            manager->SetActiveControl(CtrlHandle);
        CallHeaderProc(Message);
        // The point is in screen coordinates and may be negative on a monitor left of or above the
        // main one, hence the macros that keep the sign.
        POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        ScreenToClient(FhWndHeader, &p);
        // Stands for the area beside the columns, unlike -1, which means that the mouse is not
        // over the header.
        int hover = -2;
        const int count = static_cast<int>(SendMessageW(FhWndHeader, HDM_GETITEMCOUNT, 0, 0));
        for (int position = 0; position < count; ++position)
            if (GetHeaderColumnRect(position).Contains(TPoint(p.x, p.y))) {
                hover = HeaderOrderToIndex(FhWndHeader, position);
                break;
            }
        if (hover != HoverColIndex) {
            HoverColIndex = hover;
            InvalidateRect(FhWndHeader, nullptr, FALSE);
        }
        return;
    }
    case WM_LBUTTONUP:
        // Cleared before the header's own procedure runs, so that a repaint it causes already
        // shows the column released.
        FPressedColumn = -1;
        break;
    default:
        break;
    }
    CallHeaderProc(Message);
    // The window is tested again because the header's own handling may have led to an unhook.
    if (Message.Msg == WM_LBUTTONDOWN && FhWndHeader) {
        HDHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        const int index =
            static_cast<int>(SendMessageW(FhWndHeader, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // A press on a divider starts resizing and must not show a column as pushed. The hit test
        // also gives -1 when no column is under the point.
        FPressedColumn = hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN) ? -1 : index;
        InvalidateRect(FhWndHeader, nullptr, FALSE);
    }
}

// ---------------------------------------------------------------------------
// The list's window method

void TacListViewWnd::acWndProc(TMessage& Message)
{
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        EditWndProc(Message);
        return;
    }
    const bool fromManager = Message.Msg == SkinCommandMessage &&
                             Message.LParam == reinterpret_cast<LPARAM>(SkinData->GetSkinManager());
    switch (Message.Msg) {
    case WM_PAINT:
        InitCacheFont(this, true);
        SetSkinParams();
        break;
    case WM_NCHITTEST:
        // The mouse is over the list itself now, so no column may stay hot or pressed.
        ResetHeaderStates();
        break;
    case WM_NCPAINT:
        Message.Result = 0;
        EditWndProc(Message);
        return;
    case WM_HSCROLL:
        if (LOWORD(Message.WParam) == SB_THUMBTRACK) {
            // The list's horizontal position and its scroll by amount count
            // in the same units (columns in list view, pixels otherwise).
            const int pos = Message.LParam ? static_cast<int>(Message.LParam) : HIWORD(Message.WParam);
            const int dx = pos - ScrollTracking.LastTrackPos;
            SendMessageW(CtrlHandle, LVM_SCROLL, static_cast<WPARAM>(dx), 0);
        } else
            Prev(Message);
        return;
    case WM_VSCROLL:
        if (LOWORD(Message.WParam) == SB_THUMBTRACK) {
            const int pos = Message.LParam ? static_cast<int>(Message.LParam) : HIWORD(Message.WParam);
            if (pos != ScrollTracking.LastTrackPos) {
                int dy = pos - ScrollTracking.LastTrackPos;
                // In report view without groups the bar counts rows, but LVM_SCROLL wants pixels,
                // so the difference is multiplied by the height of the first item. Moving from 10
                // to 13 with rows of 17 pixels scrolls by 51.
                if (ViewStyle() == vsReport && !SendMessageW(CtrlHandle, LVM_ISGROUPVIEWENABLED, 0, 0)) {
                    // The first field, left, tells the list which rectangle is wanted; the answer
                    // overwrites it.
                    RECT item{LVIR_BOUNDS, 0, 0, 0};
                    SendMessageW(CtrlHandle, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
                    dy *= item.bottom - item.top;
                }
                SendMessageW(CtrlHandle, LVM_SCROLL, 0, static_cast<LPARAM>(dy));
            }
        } else {
            // The list's own procedure would take a value in lParam for the handle of a scroll bar
            // control.
            Message.LParam = 0;
            Prev(Message);
        }
        return;
    case WM_PRINT:
        if (const HDC dc = reinterpret_cast<HDC>(Message.WParam)) {
            // Position and size are read afresh, because the whole window is filled with its
            // background before the edit's handling prints on it.
            TPoint size;
            GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
            WndSize = TSize(size.x, size.y);
            if (!ParamsChanged)
                SetSkinParams();
            TBrushHandle brush(CreateSolidBrush(ColorToRGB(Color == clNone ? clWindow : Color)));
            RECT all{0, 0, WndSize.cx, WndSize.cy};
            FillRect(dc, &all, brush.Get());
        }
        break;
    case SkinCommandMessage:
        switch (Message.WParamHi()) {
        case SKC_REPAINT_SKIN:
            if (fromManager) {
                // The header is a window of its own and is not covered by the list's repaint, so
                // it gets a paint of its own afterwards. The null wParam means that no DC is
                // supplied.
                EditWndProc(Message);
                if (FhWndHeader && !Destroyed) {
                    TMessage paint{WM_PAINT, 0, 0, 0};
                    HeaderWndProc(paint);
                }
                return;
            }
            break;
        case SKC_FILL_SKIN_INDEX:
            // The answer goes into the second number of the caller's record. If no record can be
            // had, the message is dropped without an answer.
            if (auto* record = LibraryArgument<Integer>(Message, CtrlHandle))
                record[1] = SkinData->SkinIndex;
            return;
        case SKC_MOUSE_OUT:
            ResetHeaderStates();
            break;
        case SKC_SKIN_REMOVED:
            // A bare list has no control to restore at unhooking: its own
            // colours and its header's procedure come back now.
            if (fromManager)
                RestoreStdParams();
            break;
        case SKC_REDRAW_OFF:
            // The list takes the thumb positions in lParam.
            Message.Result = 1;
            return;
        default:
            break;
        }
        break;
    default:
        break;
    }
    EditWndProc(Message);
    if (Destroyed || !SkinData)
        return;
    switch (Message.Msg) {
    case WM_SIZE:
        // The cached background has the old size, so it is marked stale and rebuilt before the
        // list is repainted.
        SkinData->BGChanged = true;
        PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
        InvalidateRect(CtrlHandle, nullptr, TRUE);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        SetSkinParams();
        break;
    case WM_STYLECHANGED:
    case LVM_INSERTITEMA_:
    case LVM_INSERTITEMW:
    case LVM_ARRANGE_:
        // These messages can change the scroll range. During an update the bars are left alone,
        // which spares a refresh for each inserted item.
        if (!SkinData->GetUpdating())
            UpdateScrollBars(true);
        break;
    case WM_LBUTTONUP:
        // Gives the mouse back if the list still holds it after its own handling of the release.
        if (GetCapture() == CtrlHandle)
            ReleaseCapture();
        break;
    case WM_PARENTNOTIFY:
        // The notice carries the child's handle in lParam. It is checked to be a living header,
        // since other children, such as an editor, are reported the same way.
        if (LOWORD(Message.WParam) == WM_CREATE && IsWindow(reinterpret_cast<HWND>(Message.LParam)) &&
            IsHeaderClass(reinterpret_cast<HWND>(Message.LParam))) {
            // A second header notice gives the hooked one its procedure back.
            if (FhWndHeader)
                UnhookHeader();
            else
                HookHeader(reinterpret_cast<HWND>(Message.LParam));
        }
        break;
    case WM_PRINT:
        if (const HDC dc = reinterpret_cast<HDC>(Message.WParam); dc && FhWndHeader && ViewStyle() == vsReport) {
            // Printed after the list, so the header lies on top. The DC is moved to the client
            // area for it and put back by TSavedDC.
            TSavedDC saved(dc);
            handler_util::EnterClientArea(dc, CtrlHandle, std::max(0, cxLeftEdge));
            PaintHeader(dc);
        }
        break;
    default:
        break;
    }
}
