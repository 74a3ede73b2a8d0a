// The edit commands (cut, copy, paste, clear, undo) at an edit window from
// another program or thread. The platform's edit takes none of them with
// values; one that carries any (an address, or a small number), posted,
// sent or sent without waiting, must leave the user's text, its selection
// and the clipboard as they were.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "Clipbrd.h"
#include "Forms.h"
#include "ForeignSenders.h"

namespace edit_commands {

inline const std::vector<UINT> Commands = {WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO};

// The selection of an edit window: start and end.
inline std::pair<DWORD, DWORD> Selection(HWND Wnd)
{
    DWORD start = 0, end = 0;
    SendMessageW(Wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// The user's state an edit command could change: Text (written), Typed
// after it as characters at the end (the platform's edit keeps them to
// undo), the characters from SelStart to SelEnd selected, and Clip on the
// clipboard to paste.
struct TTypedState {
    std::wstring Text;
    std::wstring Typed;
    DWORD SelStart;
    DWORD SelEnd;
    std::wstring Clip;
};

inline void Type(HWND Wnd, const TTypedState& State)
{
    SendMessageW(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(State.Text.c_str()));
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(Wnd));
    SendMessageW(Wnd, EM_SETSEL, end, static_cast<LPARAM>(end));
    for (const wchar_t key : State.Typed)
        SendMessageW(Wnd, WM_CHAR, key, 1);
    SendMessageW(Wnd, EM_SETSEL, State.SelStart, State.SelEnd);
    Clipboard()->SetAsText(State.Clip);
}

// Each command with each of the values, posted, sent and sent without
// waiting, from another program and from another thread, at Wnd. Fresh
// makes the user's state before each; the application then takes what
// came (Pump), and Kept checks that nothing changed. The address is that of
// a writable page, which nobody may write either. Ways narrows how they
// come.
inline void ExpectNoCommandWithValuesFollowed(HWND Wnd, const std::function<void()>& Fresh,
                                              const std::function<void()>& Pump,
                                              const std::function<void()>& ExpectKept,
                                              const std::vector<foreign_senders::THow>& Ways =
                                                  {std::begin(foreign_senders::AllWays),
                                                   std::end(foreign_senders::AllWays)})
{
    using namespace foreign_senders;
    const TStayingPoster poster;
    TGuardPage page(TGuardPage::gkWritable);
    const struct {
        const char* Name;
        WPARAM WParam;
        LPARAM LParam;
    } values[] = {{"address in wParam", static_cast<WPARAM>(page.Address()), 0},
                  {"address in lParam", 0, page.Address()},
                  {"small number in wParam", 1, 0},
                  {"small number in lParam", 0, 2}};
    for (const auto& value : values)
        for (const UINT command : Commands)
            for (const THow how : Ways)
                for (const bool otherProgram : {true, false}) {
                    SCOPED_TRACE(testing::Message() << value.Name << ", 0x" << std::hex << command << ", "
                                                    << HowNames[how] << (otherProgram ? ", another program"
                                                                                      : ", another thread"));
                    Fresh();
                    page.Close();
                    EXPECT_TRUE(otherProgram
                                    ? TryFromAnotherProcess(how, Wnd, {command}, value.WParam, value.LParam)
                                    : TryFromAnotherThread(how, Wnd, {command}, value.WParam, value.LParam));
                    Pump();
                    ExpectKept();
                    EXPECT_FALSE(page.Touched());
                }
}

} // namespace edit_commands
