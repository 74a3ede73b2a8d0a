// The socket kinds of the owner type: a socket, and the process's use of
// the socket library, which every WSAStartup takes and WSACleanup gives back.
// Apart from UniqueHandle.h, so that only the units that talk over sockets
// take in the socket headers.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include "UniqueHandle.h"

struct TSocketTraits {
    using Handle = SOCKET;
    static Handle Invalid() noexcept { return INVALID_SOCKET; }
    static bool IsValid(Handle socket) noexcept { return socket != INVALID_SOCKET; }
    static void Close(Handle socket) noexcept { closesocket(socket); }
};
using TSocketHandle = TUniqueHandle<TSocketTraits>;

// An address list from GetAddrInfoW.
struct TAddressInfoTraits : TNullHandleTraits<ADDRINFOW*> {
    static void Close(Handle info) noexcept { FreeAddrInfoW(info); }
};
using TAddressInfo = TUniqueHandle<TAddressInfoTraits>;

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
