// The default skin manager with the "Dialog" test skin, whose thread hook
// runs DialogHookProc, and real "#32770" dialogs made from in-memory
// templates.
#pragma once

#include <gtest/gtest.h>
#include <sstream>
#include <vector>
#include "Forms.h"
#include "PlatformProbe.h"
#include "SkinWriter.h"
#include "TestSupport.h"
#include "acDials.h"
#include "sSkinManager.h"

namespace dialog_scene {

// A modeless dialog's procedure: counts the commands it is sent.
inline int CancelCommands = 0;
inline INT_PTR CALLBACK CountingDlgProc(HWND, UINT Msg, WPARAM WParam, LPARAM)
{
    if (Msg == WM_INITDIALOG)
        return TRUE;
    if (Msg == WM_COMMAND && LOWORD(WParam) == IDCANCEL) {
        ++CancelCommands;
        return TRUE;
    }
    return FALSE;
}

// A dialog template without items: style, extended style, title, size in
// dialog units. Children are added with CreateWindowEx afterwards.
inline std::vector<WORD> DialogTemplate(DWORD Style, DWORD ExStyle, const wchar_t* Title, short W = 200, short H = 100)
{
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(t.data());
    head->style = Style;
    head->dwExtendedStyle = ExStyle;
    head->cdit = 0;
    head->x = 10;
    head->y = 10;
    head->cx = W;
    head->cy = H;
    t.push_back(0);   // no menu
    t.push_back(0);   // the dialog class
    for (const wchar_t* c = Title; *c; ++c)
        t.push_back(static_cast<WORD>(*c));
    t.push_back(0);
    return t;
}

// A modeless dialog of the template; destroyed with the object.
struct TDialog {
    HWND Wnd = nullptr;
    TDialog(DWORD Style, DWORD ExStyle, const wchar_t* Title, short W = 200, short H = 100)
    {
        const std::vector<WORD> t = DialogTemplate(Style, ExStyle, Title, W, H);
        Wnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(t.data()),
                                         nullptr, CountingDlgProc, 0);
    }
    ~TDialog()
    {
        if (IsWindow(Wnd))
            DestroyWindow(Wnd);
    }
    TDialog(const TDialog&) = delete;
    TDialog& operator=(const TDialog&) = delete;
    // Shows it and lets it paint.
    void Show()
    {
        ShowWindow(Wnd, SW_SHOW);
        UpdateWindow(Wnd);
        testing_support::PumpMessages();
    }
};

inline acDials::TacDialogWnd* DialogHandler(HWND Wnd)
{
    acDials::TacProvider* provider = FindWindowProvider(Wnd);
    return provider ? dynamic_cast<acDials::TacDialogWnd*>(provider->ListSW) : nullptr;
}

// 0x00RRGGBB of a TColor.
inline Cardinal Rgb(TColor Color)
{
    return ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

struct TDialogScene {
    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager;

    explicit TDialogScene(const wchar_t* Skin = L"Dialog")
    {
        std::istringstream in(testing_support::FileBytes(testing_support::SourceDir() +
                                                         L"\\tests\\fixtures\\skins\\" + Skin + L".skin"));
        const skindesc::Skin skin = skindesc::Parse(in);
        const std::wstring name(skin.Name.begin(), skin.Name.end());
        CreateDirectoryW(dir.File(name).c_str(), nullptr);
        for (const auto& [file, bytes] : skinwriter::SkinFiles(skin))
            testing_support::WriteBytes(dir.File(name + L"\\" + std::wstring(file.begin(), file.end())), bytes);
        ThreadWindowHookProc = &DialogHookProc;
        manager.reset(New<TsSkinManager>(nullptr));
        manager->SetSkinDirectory(dir.Path());
        manager->SetSkinName(name);
    }
    ~TDialogScene()
    {
        testing_support::PumpMessages();
        manager.reset();
        ThreadWindowHookProc = nullptr;
    }
    bool Ready() const
    {
        return manager->IsDefault() && manager->GlobalHookInstalled && manager->CommonSkinData.Active &&
               manager->GetSkinIndex(L"DIALOG") >= 0;
    }
};

// A window class of the default window procedure under Name, for a
// control class the control table is asked about.
inline LRESULT CALLBACK PlainWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

inline void RegisterPlainClass(const wchar_t* Name)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = Name;
    RegisterClassW(&wc);
}

// The platform probe as a Windows 10 system's for the scope, restored
// afterwards; the test turns composition on and off itself.
struct TWindows10Probe {
    const TPlatformProbe Saved = PlatformProbe();
    TWindows10Probe() { PlatformProbe().WindowsMajor = 10; }
    ~TWindows10Probe() { PlatformProbe() = Saved; }
    TWindows10Probe(const TWindows10Probe&) = delete;
    TWindows10Probe& operator=(const TWindows10Probe&) = delete;
};

} // namespace dialog_scene
