// MDI parent and child forms over the system's MDI client.
#include "MDIForms.h"
#include "Menus.h"
#include "OwnMessages.h"

namespace {

std::vector<TCustomForm*> ChildForms(HWND Client)
{
    std::vector<TCustomForm*> children;
    if (!Client)
        return children;
    for (HWND w = GetWindow(Client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_MDICHILD)
            if (auto* form = dynamic_cast<TCustomForm*>(FindControl(w)))
                children.push_back(form);
    return children;
}

// The MDI client is the platform's, but it holds the child forms and ends
// one when another thread or program asks it (WM_MDIDESTROY): with a
// procedure of ours in front, the child's end is told from within this
// thread, and the child form lets go of its window.
LRESULT CALLBACK MDIClientProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const auto platform = reinterpret_cast<WNDPROC>(GetClassLongPtrW(Wnd, GCLP_WNDPROC));
    const TMessageEntry entry(Wnd, Msg, WParam, LParam);
    if (!entry.Admitted())
        return entry.Result();
    return CallOwnWindowProc(platform, Wnd, Msg, WParam, LParam);
}

} // namespace

TMDIParentForm::TMDIParentForm(TComponent* AOwner) : TForm(AOwner)
{
    SetFormStyle(fsMDIForm);
}

void TMDIParentForm::CreateWnd()
{
    TForm::CreateWnd();
    CLIENTCREATESTRUCT ccs{};
    ccs.idFirstChild = 0xFF00;
    RECT r{};
    ::GetClientRect(Handle(), &r);
    clientHandle_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, r.right,
                                    r.bottom, Handle(), nullptr, GetModuleHandleW(nullptr), &ccs);
    if (clientHandle_)
        SetWindowLongPtrW(clientHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MDIClientProc));
}

void TMDIParentForm::DestroyWindowHandle()
{
    // The client goes with the frame window.
    clientHandle_ = nullptr;
    TForm::DestroyWindowHandle();
}

void TMDIParentForm::DefaultHandler(TMessage& Message)
{
    // The frame's own answers (sizing the client, the window menu, the
    // maximised child's buttons) are DefFrameProc's; the class library's
    // messages stay with the class library.
    if (clientHandle_ && HandleAllocated() && Message.Msg < CM_BASE) {
        Message.Result = DefFrameProcW(Handle(), clientHandle_, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    TForm::DefaultHandler(Message);
}

void TMDIParentForm::Send(UINT Msg, WPARAM WParam) const
{
    if (clientHandle_)
        SendMessageW(clientHandle_, Msg, WParam, 0);
}

// ---------------------------------------------------------------------------
TMDIChildForm::TMDIChildForm(TComponent* AOwner, TMDIParentForm* Parent) : TForm(AOwner), parent_(Parent)
{
    if (!parent_ && Application)
        parent_ = dynamic_cast<TMDIParentForm*>(Application->GetMainForm());
    SetFormStyle(fsMDIChild);
}

void TMDIChildForm::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    if (!parent_)
        throw EInvalidOperation(L"Cannot create form. No MDI forms are currently active");
    parent_->HandleNeeded();
    // A class of its own: its default procedure is the MDI child's.
    Params.WinClassName = ClassName() + L".MDIChild";
    Params.WindowClass.lpfnWndProc = DefMDIChildProcW;
    Params.WndParent = parent_->ClientHandle();
    Params.Style = (Params.Style & ~(WS_POPUP | WS_VISIBLE)) | WS_CHILD | WS_CLIPSIBLINGS;
    Params.ExStyle |= WS_EX_MDICHILD;
}

void TMDIChildForm::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_MDIACTIVATE && HandleAllocated()) {
        if (reinterpret_cast<HWND>(Message.LParam) == Handle())
            MergeMenu(true);
        else if (reinterpret_cast<HWND>(Message.WParam) == Handle())
            MergeMenu(false);
    }
    TForm::WndProc(Message);
}

void TMDIChildForm::DestroyWindowHandle()
{
    MergeMenu(false);
    TForm::DestroyWindowHandle();
}

void TMDIChildForm::MergeMenu(bool Merged)
{
    TMainMenu* parentMenu = parent_ ? parent_->GetMenu() : nullptr;
    if (!parentMenu || !GetMenu() || parent_->ComponentState().Contains(csDestroying))
        return;
    if (Merged)
        parentMenu->Merge(GetMenu());
    else
        parentMenu->Unmerge(GetMenu());
}

// ---------------------------------------------------------------------------
HWND MDIClientHandle(const TCustomForm* Form)
{
    auto* parent = dynamic_cast<const TMDIParentForm*>(Form);
    return parent ? parent->ClientHandle() : nullptr;
}

TCustomForm* ActiveMDIChild(const TCustomForm* Form)
{
    HWND client = MDIClientHandle(Form);
    if (!client)
        return nullptr;
    HWND active = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
    return active ? dynamic_cast<TCustomForm*>(FindControl(active)) : nullptr;
}

int MDIChildCount(const TCustomForm* Form)
{
    return static_cast<int>(ChildForms(MDIClientHandle(Form)).size());
}

TCustomForm* MDIChildren(const TCustomForm* Form, int Index)
{
    const std::vector<TCustomForm*> children = ChildForms(MDIClientHandle(Form));
    return Index >= 0 && Index < static_cast<int>(children.size()) ? children[static_cast<size_t>(Index)] : nullptr;
}

TMenuItem* WindowMenuOf(const TCustomForm* Form)
{
    auto* parent = dynamic_cast<const TMDIParentForm*>(Form);
    return parent ? parent->WindowMenu : nullptr;
}

TCustomForm* MDIParentOf(const TCustomForm* Form)
{
    auto* child = dynamic_cast<const TMDIChildForm*>(Form);
    return child ? child->MDIParent() : nullptr;
}
