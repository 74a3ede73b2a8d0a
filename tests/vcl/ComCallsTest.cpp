// Calls into an object of the main thread from another apartment of the
// process and from another program. The main thread is a single-threaded
// apartment, where COM hands each call to the thread as a post to its own
// window: the call runs under the application's loop and under the
// platform's loops that run within calls of ours (a message box, a pop-up
// menu, the move loop of a system command).
#include <gtest/gtest.h>
#include "ForeignSenders.h"
#include "PointerKept.h"
#include "Menus.h"
#include "TestComObject.h"
#include "VclTestSupport.h"
#include <ole2.h>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Answers its type information count with 7 and notes that it was asked.
class TCountedObject : public TTestComObject<IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override
    {
        askedOn = GetCurrentThreadId();
        *Count = 7;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    DWORD askedOn = 0;
};

// A call that never comes back within this bound hangs.
constexpr DWORD HangAfter = 30000;
// Set once the caller's call came back, or the bound passed.
HANDLE callEnded = nullptr;
DWORD callStarted = 0;

bool CallEnded()
{
    return WaitForSingleObject(callEnded, 0) == WAIT_OBJECT_0 || GetTickCount() - callStarted > HangAfter;
}

BOOL CALLBACK EndBox(HWND Wnd, LPARAM Ended)
{
    wchar_t name[16] = {};
    if (GetClassNameW(Wnd, name, 16) && std::wstring(name) == L"#32770" && IsWindowVisible(Wnd)) {
        EndDialog(Wnd, IDOK);
        *reinterpret_cast<bool*>(Ended) = true;
    }
    return TRUE;
}

void CALLBACK EndBoxOnceCalled(HWND, UINT, UINT_PTR Id, DWORD)
{
    bool ended = false;
    if (CallEnded() && (EnumThreadWindows(GetCurrentThreadId(), &EndBox, reinterpret_cast<LPARAM>(&ended)), ended))
        KillTimer(nullptr, Id);
}

// Whether the platform's loop of that kind runs on this thread.
bool InLoop(DWORD Flag)
{
    GUITHREADINFO info{sizeof info};
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & Flag);
}

void CALLBACK EndMenuOnceCalled(HWND, UINT, UINT_PTR Id, DWORD)
{
    if (!CallEnded() || !InLoop(GUI_POPUPMENUMODE | GUI_INMENUMODE))
        return;
    KillTimer(nullptr, Id);
    EndMenu();
}

void CALLBACK EndMoveOnceCalled(HWND, UINT, UINT_PTR Id, DWORD)
{
    if (!CallEnded() || !InLoop(GUI_INMOVESIZE))
        return;
    KillTimer(nullptr, Id);
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
}

// Each runs until the call came back (or hangs).
const struct {
    const char* Name;
    void (*Run)(TForm*);
} Loops[] = {
    {"the application's loop",
     [](TForm*) {
         while (!CallEnded()) {
             Application->ProcessMessages();
             MsgWaitForMultipleObjects(1, &callEnded, FALSE, 100, QS_ALLINPUT);
         }
     }},
    {"a message box's loop",
     [](TForm*) {
         SetTimer(nullptr, 0, 20, EndBoxOnceCalled);
         Application->MessageBox(L"Waiting for a call", L"COM calls", MB_OK);
     }},
    {"a pop-up menu's loop",
     [](TForm* Form) {
         TOwned<TPopupMenu> menu(New<TPopupMenu>(nullptr));
         menu->GetItems()->Add(NewItem(menu.get(), L"Item", scNone, false, true, nullptr));
         SetTimer(nullptr, 0, 20, EndMenuOnceCalled);
         menu->Popup(Form->GetLeft() + 20, Form->GetTop() + 40);
     }},
    {"the move loop of a system command",
     [](TForm* Form) {
         // The loop puts the pointer on the caption.
         const testing_support::TPointerKept pointer;
         SetForegroundWindow(Form->GetHandle());
         SetTimer(nullptr, 0, 20, EndMoveOnceCalled);
         SendMessageW(Form->GetHandle(), WM_SYSCOMMAND, SC_MOVE, 0);
     }},
};

// The object marshalled for another program, in hexadecimal.
std::wstring MarshalledForAnotherProgram(IDispatch* Object)
{
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return {};
    std::wstring hex;
    HGLOBAL block = nullptr;
    if (SUCCEEDED(CoMarshalInterface(stream, IID_IDispatch, Object, MSHCTX_LOCAL, nullptr, MSHLFLAGS_NORMAL)) &&
        SUCCEEDED(GetHGlobalFromStream(stream, &block))) {
        ULARGE_INTEGER size{};
        stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &size);
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
        for (ULONGLONG i = 0; i < size.QuadPart; ++i) {
            wchar_t pair[3];
            swprintf(pair, 3, L"%02X", bytes[i]);
            hex += pair;
        }
        GlobalUnlock(block);
    }
    stream->Release();
    return hex;
}

} // namespace

TEST(ComCalls, ACallFromAnotherApartmentOrProgramRunsWhicheverLoopTheMainThreadIsIn)
{
    const HRESULT initialised = OleInitialize(nullptr);
    ASSERT_TRUE(initialised == S_OK || initialised == S_FALSE) << "the main thread is no single-threaded apartment";
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    Application->ProcessMessages();
    for (const auto& loop : Loops)
        for (const bool fromAnotherProgram : {false, true}) {
            SCOPED_TRACE(loop.Name);
            SCOPED_TRACE(fromAnotherProgram ? "another program" : "another apartment");
            // Left to the caller if its call never ends.
            auto* object = new TCountedObject;
            struct TCall {
                HRESULT Answered = E_FAIL;
                TKernelHandle Ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
            };
            const auto call = std::make_shared<TCall>();
            std::thread caller;
            TKernelHandle program;
            if (fromAnotherProgram) {
                const std::wstring hex = MarshalledForAnotherProgram(object);
                ASSERT_FALSE(hex.empty());
                std::wstring command =
                    L"\"" + foreign_senders::PosterPath().substr(0, foreign_senders::PosterPath().rfind(L'\\') + 1) +
                    L"com_caller.exe\" call " + hex;
                STARTUPINFOW si{sizeof si};
                PROCESS_INFORMATION pi{};
                ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                           &pi));
                program.Reset(pi.hProcess);
                const TKernelHandle thread(pi.hThread);
                callEnded = program.Get();
            } else {
                IStream* stream = nullptr;
                ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, object, &stream), S_OK);
                callEnded = call->Ended.Get();
                caller = std::thread([stream, call] {
                    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                    IDispatch* proxy = nullptr;
                    if (SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch,
                                                                 reinterpret_cast<void**>(&proxy)))) {
                        UINT count = 0;
                        call->Answered = proxy->GetTypeInfoCount(&count);
                        if (count != 7)
                            call->Answered = E_UNEXPECTED;
                        proxy->Release();
                    }
                    CoUninitialize();
                    SetEvent(call->Ended.Get());
                });
            }
            callStarted = GetTickCount();
            loop.Run(form.get());
            const bool ranWithin = WaitForSingleObject(callEnded, 0) == WAIT_OBJECT_0;
            EXPECT_TRUE(ranWithin) << "the call did not run within " << HangAfter << " ms";
            // A call held up comes through a plain loop, so that the caller ends.
            for (DWORD start = GetTickCount(); !ranWithin && GetTickCount() - start < HangAfter &&
                                               WaitForSingleObject(callEnded, 0) != WAIT_OBJECT_0;) {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                MsgWaitForMultipleObjects(1, &callEnded, FALSE, 100, QS_ALLINPUT);
            }
            const bool ended = WaitForSingleObject(callEnded, 0) == WAIT_OBJECT_0;
            EXPECT_EQ(object->askedOn, GetCurrentThreadId()) << "the object answered on its own thread";
            if (fromAnotherProgram) {
                DWORD code = STILL_ACTIVE;
                GetExitCodeProcess(program.Get(), &code);
                EXPECT_EQ(code, 0u) << "com_caller's answer";
                if (code == STILL_ACTIVE)
                    TerminateProcess(program.Get(), 1);
            } else {
                if (ended)
                    caller.join();
                else
                    caller.detach();
                EXPECT_EQ(call->Answered, S_OK);
            }
            if (ended)
                delete object;
            callEnded = nullptr;
        }
    OleUninitialize();
}
