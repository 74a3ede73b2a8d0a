// File dialogs over the system's common dialogs; message boxes.
#include "Dialogs.h"
#include "OwnMessages.h"
#include <commdlg.h>
#include <algorithm>

// Carries a dialog object's properties into the system's file dialog and back, and turns button
// sets into message box flags. Execute fills an OPENFILENAMEW, passes itself along in lCustData
// and blocks in the system call. Meanwhile OpenDialogHook keeps that pointer in the window's user
// data, sets handle_ and raises OnShow once the dialog has initialised. After the call Execute
// clears handle_, raises OnClose, and on success rewrites the file list, FileName, FilterIndex and
// the read-only option. Open and save differ only in what IsSave answers.
bool UseLatestCommonDialogs = true;

void TCommonDialog::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCommonDialog::DoClose()
{
    if (OnClose)
        OnClose(this);
}

// ---------------------------------------------------------------------------
UINT_PTR CALLBACK OpenDialogHook(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Its creation record and notifications come from the dialog itself.
    const TMessageEntry entry(wnd, msg, wParam, lParam);
    if (!entry.Admitted())
        return 0;
    // The hook's window is a child of the real dialog.
    if (msg == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, static_cast<LONG_PTR>(ofn->lCustData));
        return 0;
    }
    // User data is still zero until WM_INITDIALOG has stored the pointer, so earlier messages get
    // default handling.
    auto* dialog = reinterpret_cast<TOpenDialog*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (!dialog || msg != WM_NOTIFY)
        return 0;
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->code == CDN_INITDONE) {
        dialog->handle_ = ::GetParent(wnd);
        // An exception from an OnShow handler must not unwind through the system dialog's own
        // frames, so it ends here.
        try {
            dialog->DoShow();
        } catch (...) {
            if (Application)
                Application->HandleException(dialog);
        }
    }
    return 0;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner)
{
    files_.reset(New<TStringList>());
}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute()
{
    // The filter's bars become the zeros the platform wants, ending in two.
    String filter = Filter;
    // "Text|*.txt" becomes "Text", zero, "*.txt", zero, zero. An empty filter stays empty and is
    // passed as null further down.
    if (!filter.empty()) {
        std::replace(filter.begin(), filter.end(), L'|', L'\0');
        filter.push_back(L'\0');
        filter.push_back(L'\0');
    }
    std::vector<wchar_t> buffer(Options.Contains(ofAllowMultiSelect) ? 65536 : MAX_PATH * 4, L'\0');
    // Copying at most size - 1 characters keeps a closing zero: of a 2000-character name, 1039 fit
    // the single-file buffer of 1040.
    std::copy_n(FileName.begin(), std::min(FileName.size(), buffer.size() - 1), buffer.begin());
    String defExt = DefaultExt;
    // The system inserts the dot itself, so ".txt" is passed as "txt".
    if (!defExt.empty() && defExt[0] == L'.')
        defExt.erase(0, 1);

    // An option reaches the system only through a row here.
    static const std::pair<TOpenOption, DWORD> flags[] = {
        {ofReadOnly, OFN_READONLY}, {ofOverwritePrompt, OFN_OVERWRITEPROMPT}, {ofHideReadOnly, OFN_HIDEREADONLY},
        {ofNoChangeDir, OFN_NOCHANGEDIR}, {ofNoValidate, OFN_NOVALIDATE}, {ofAllowMultiSelect, OFN_ALLOWMULTISELECT},
        {ofPathMustExist, OFN_PATHMUSTEXIST}, {ofFileMustExist, OFN_FILEMUSTEXIST}, {ofCreatePrompt, OFN_CREATEPROMPT},
        {ofShareAware, OFN_SHAREAWARE}, {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN},
        {ofNoTestFileCreate, OFN_NOTESTFILECREATE}, {ofNoNetworkButton, OFN_NONETWORKBUTTON},
        {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS}, {ofEnableSizing, OFN_ENABLESIZING},
        {ofDontAddToRecent, OFN_DONTADDTORECENT}, {ofForceShowHidden, OFN_FORCESHOWHIDDEN},
    };
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    HWND owner = nullptr;
    if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
        owner = Screen->ActiveForm()->Handle();
    else if (Application)
        owner = Application->GetHandle();
    ofn.hwndOwner = owner;
    // The structure borrows these pointers, so filter, defExt and buffer must outlive the system
    // call.
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
    ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
    ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
    // OFN_EXPLORER keeps the hooked dialog in the style that sends CDN_INITDONE and separates
    // multiple names with zeros; the parsing below relies on both.
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    for (auto [option, flag] : flags)
        if (Options.Contains(option))
            ofn.Flags |= flag;
    ofn.lpfnHook = OpenDialogHook;
    ofn.lCustData = reinterpret_cast<LPARAM>(this);

    if (Application)
        Application->CancelHint();
    BOOL ok = FALSE;
    {
        const TForeignPostWatch watch;
        ok = IsSave() ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    }
    handle_ = nullptr;
    // Runs after a cancel or a failed call too, with handle_ already null.
    DoClose();
    // Cancelling and failing, for example on a selection too long for the buffer, look alike here;
    // FileName and the file list keep their old values.
    if (!ok)
        return false;

    files_->Clear();
    // Several files come as the folder, then the names, each ended by a zero.
    const wchar_t* p = buffer.data();
    String first = p;
    p += first.size() + 1;
    // With one file chosen, the buffer holds its full path and then a second zero, so *p is zero
    // and the else branch takes it whole.
    if (Options.Contains(ofAllowMultiSelect) && *p) {
        String folder = first;
        // A root such as "C:\" already ends in a backslash; "C:\dir" needs one before the name.
        if (!folder.empty() && folder.back() != L'\\')
            folder += L'\\';
        while (*p) {
            String name = p;
            files_->Add(folder + name);
            p += name.size() + 1;
        }
    } else {
        files_->Add(first);
    }
    FileName = files_->Get(0);
    FilterIndex = static_cast<int>(ofn.nFilterIndex);
    if (ofn.Flags & OFN_READONLY)
        Options << ofReadOnly;
    else
        Options >> ofReadOnly;
    return true;
}

// ---------------------------------------------------------------------------
void ShowMessage(const String& Msg)
{
    MessageDlg(Msg, mtCustom, {mbOK});
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    // Both tables are indexed by TMsgDlgType and must keep its order. The null caption of mtCustom
    // selects the application's title.
    static const wchar_t* const captions[] = {L"Warning", L"Error", L"Information", L"Confirm", nullptr};
    static const UINT icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    UINT flags = icons[DlgType];
    // The first matching pair wins and buttons outside the chosen system set are dropped: Yes, No
    // and All give a Yes/No box, while a lone Yes gives OK.
    if (Buttons.Contains(mbYes) && Buttons.Contains(mbNo))
        flags |= Buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (Buttons.Contains(mbAbort) && Buttons.Contains(mbRetry))
        flags |= MB_ABORTRETRYIGNORE;
    else if (Buttons.Contains(mbRetry) && Buttons.Contains(mbCancel))
        flags |= MB_RETRYCANCEL;
    else if (Buttons.Contains(mbOK) && Buttons.Contains(mbCancel))
        flags |= MB_OKCANCEL;
    else
        flags |= MB_OK;
    String caption = captions[DlgType] ? captions[DlgType] : (Application ? Application->GetTitle() : String());
    if (Application)
        return Application->MessageBox(Msg, caption, flags | MB_TASKMODAL);
    const TForeignPostWatch watch;
    return MessageBoxW(nullptr, Msg.c_str(), caption.c_str(), flags | MB_TASKMODAL);
}
