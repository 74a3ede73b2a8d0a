// The socket kinds of the owner type, for the servers tests run: a socket,
// and the process's use of the socket library, which every WSAStartup takes
// and WSACleanup gives back. The program itself opens no socket.
#pragma once

#include <winsock2.h>
#include "UniqueHandle.h"

struct TSocketTraits {
    using Handle = SOCKET;
    static Handle Invalid() noexcept { return INVALID_SOCKET; }
    static bool IsValid(Handle socket) noexcept { return socket != INVALID_SOCKET; }
    static void Close(Handle socket) noexcept { closesocket(socket); }
};
using TSocketHandle = TUniqueHandle<TSocketTraits>;

// The socket library, in use while this lives (when its start succeeded).
class TSocketLibrary {
public:
    TSocketLibrary() noexcept
    {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~TSocketLibrary()
    {
        if (started_)
            WSACleanup();
    }
    TSocketLibrary(const TSocketLibrary&) = delete;
    TSocketLibrary& operator=(const TSocketLibrary&) = delete;
    bool Started() const noexcept { return started_; }

private:
    bool started_ = false;
};
