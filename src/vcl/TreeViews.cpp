/*
 * Wraps the common-controls tree view as a windowed control: creation picks the system class and
 * its styles, and colours are sent to the window once it exists and again on colour or font
 * messages.
 */
#include "TreeViews.h"

#include <commctrl.h>

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 120, 100);
    SetColor(clWindow);
    SetTabStop(true);
}

void TTreeView::CreateParams(TCreateParams& Params)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    // The base call resets Params, so the class and the added styles must come after it.
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, WC_TREEVIEWW);
    Params.Style |= TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTreeView::CreateWnd()
{
    TWinControl::CreateWnd();
    ApplyColors();
}

void TTreeView::ApplyColors()
{
    // A colour set before the window exists is not lost: CreateWnd applies the current one.
    if (!HandleAllocated())
        return;
    SendMessageW(GetHandle(), TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetColor())));
    SendMessageW(GetHandle(), TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetFont()->GetColor())));
}

HTREEITEM TTreeView::AddItem(const String& Text, HTREEITEM Parent)
{
    HandleNeeded();
    TVINSERTSTRUCTW insert{};
    insert.hParent = Parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    // Inserting only reads the text; the field is non-const because other messages write through
    // it.
    insert.item.pszText = const_cast<wchar_t*>(Text.c_str());
    return reinterpret_cast<HTREEITEM>(SendMessageW(GetHandle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void TTreeView::Dispatch(TMessage& Message)
{
    TWinControl::Dispatch(Message);
    // The window's colours follow the control's.
    if (Message.Msg == CM_COLORCHANGED || Message.Msg == CM_FONTCHANGED)
        ApplyColors();
}
