// What the popup controller's tests share: real forms, real input, a skin
// made from the project's test skin, and the frames layered windows are given.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "ExtCtrls.h"
#include "Forms.h"
#include "SkinWriter.h"
#include "TestSupport.h"
#include "acPopupController.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sWindowHelpers.h"

namespace popuptest {

inline void Pump(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i) {
        testing_support::PumpMessages();
        CheckSynchronize(0);
        Sleep(2);
    }
}

inline void ClickAt(POINT Screen)
{
    INPUT in[3] = {};
    for (INPUT& i : in)
        i.type = INPUT_MOUSE;
    in[0].mi.dx = MulDiv(Screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in[0].mi.dy = MulDiv(Screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, in, sizeof(INPUT));
    Pump(30);
}

inline TRect WorkArea()
{
    TRect wa;
    GetWorkAreaAt(TPoint(10, 10), wa);
    return wa;
}

// A parent form with one panel (the control that opens the popup) and a
// borderless popup form of 200 x 100.
struct TPopupScene {
    TPopupScene()
    {
        parent.reset(New<TForm>(nullptr));
        parent->SetBorderStyle(bsNone);
        parent->SetBounds(0, 0, 100, 40);
        control = New<TPanel>(parent.get());
        control->SetParent(parent.get());
        control->SetBounds(0, 0, 80, 24);
        control->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++controlClicks; };
        parent->Show();
        // The application is the active one: the popup closes otherwise.
        SetForegroundWindow(parent->GetHandle());
        popup.reset(New<TForm>(nullptr));
        popup->SetBorderStyle(bsNone);
        popup->SetBounds(0, 0, 200, 100);
        controller.reset(New<TsPopupController>(nullptr));
        Pump();
    }
    ~TPopupScene()
    {
        controller.reset();
        popup.reset();
        parent.reset();
        Pump();
    }
    void PlaceParent(int X, int Y) { SetWindowPos(parent->GetHandle(), nullptr, X, Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }
    RECT ControlRect() const
    {
        RECT r;
        GetWindowRect(control->GetHandle(), &r);
        return r;
    }
    RECT PopupRect() const
    {
        RECT r;
        GetWindowRect(popup->GetHandle(), &r);
        return r;
    }
    TacFormHandler* Handler() const
    {
        const int index = controller->GetFormIndex(popup.get());
        return index >= 0 ? controller->FormHandlers[index] : nullptr;
    }

    TOwned<TForm> parent;
    TPanel* control = nullptr;
    int controlClicks = 0;
    TOwned<TForm> popup;
    TOwned<TsPopupController> controller;
};

// The project's test skin "Blocks", active as the default manager's, with
// extra global keys (the window shadow's, for one).
struct TSkinScope {
    explicit TSkinScope(std::vector<std::pair<std::string, std::string>> Globals = {})
    {
        std::istringstream in(
            testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\skins\\Blocks.skin"));
        skindesc::Skin skin = skindesc::Parse(in);
        for (auto& global : Globals)
            skin.Globals.push_back(std::move(global));
        CreateDirectoryW(dir.File(L"Blocks").c_str(), nullptr);
        for (const auto& [name, bytes] : skinwriter::SkinFiles(skin))
            testing_support::WriteBytes(dir.File(L"Blocks\\" + std::wstring(name.begin(), name.end())), bytes);
        manager.reset(New<TsSkinManager>(nullptr));
        manager->SetSkinDirectory(dir.Path());
        manager->SetSkinName(L"Blocks");
    }
    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager;
};

// One picture given to a layered window, as UpdateLayeredWindow got it.
struct TLayeredFrame {
    HWND Wnd = nullptr;
    bool Moved = false;
    POINT At{};
    SIZE Size{};
    BYTE Alpha = 0;
    std::vector<uint32_t> Pixels;   // top-down rows of Size.cx
    uint32_t Pixel(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Size.cx + X]; }
    int PixelAlpha(int X, int Y) const { return Pixel(X, Y) >> 24; }
    // The smallest rectangle holding every pixel that is not clear; empty
    // when all are.
    RECT Visible() const
    {
        RECT r{Size.cx, Size.cy, 0, 0};
        for (int y = 0; y < Size.cy; ++y)
            for (int x = 0; x < Size.cx; ++x)
                if (Pixel(x, y) >> 24) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        if (r.right <= r.left)
            r = {};
        return r;
    }
};

// While it lives, every picture given to a layered window through the
// library is copied from its source bitmap before it goes on to the system.
class TLayeredRecorder {
public:
    TLayeredRecorder();
    ~TLayeredRecorder();
    TLayeredRecorder(const TLayeredRecorder&) = delete;
    TLayeredRecorder& operator=(const TLayeredRecorder&) = delete;
    const std::vector<TLayeredFrame>& Frames() const;
    std::vector<TLayeredFrame> FramesOf(HWND Wnd) const;
    void Clear();
    // Runs on each frame once it is recorded, before the system gets it; what
    // it throws goes back to the library's caller.
    void SetOnFrame(std::function<void(const TLayeredFrame&)> OnFrame);

private:
    TUpdateLayeredWindow saved_ = nullptr;
};

} // namespace popuptest
