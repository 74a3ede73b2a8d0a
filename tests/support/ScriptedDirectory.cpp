/*
 * Runs a small LDAP server on a loopback address, with helpers that build its replies byte by
 * byte. One thread accepts connections and starts a serving thread for each, which gathers bytes
 * into whole requests, decodes them and sends an answer built here or by the test's script. The
 * threads share one state object: a lock guards its lists, and a stop event ends their waits. The
 * destructor joins the threads before that state goes, so they can use plain pointers to it.
 */
#include "SocketHandle.h"
#include "ScriptedDirectory.h"
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace testing_support {

namespace {

// The tag and length of an element whose content is Length bytes.
std::string Head(unsigned char Tag, std::size_t Length)
{
    // Lengths below 128 take one byte; longer ones take the marker 0x84 and four bytes, high byte
    // first, even where fewer would do. A length of 300 becomes 84 00 00 01 2C. The fixed width
    // gives any longer element a head of six bytes.
    std::string out(1, static_cast<char>(Tag));
    if (Length < 0x80) {
        out += static_cast<char>(Length);
    } else {
        out += "\x84";
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((Length >> shift) & 0xFF);
    }
    return out;
}

} // namespace

std::string Tlv(unsigned char Tag, const std::string& Content) { return Head(Tag, Content.size()) + Content; }

std::string Octets(const std::string& Text) { return Tlv(0x04, Text); }

namespace {

// Writes Value as four bytes, high byte first, then drops leading zeros that carry nothing. A zero
// stays when the next byte has its top bit set, as the number would otherwise read as negative: 5
// becomes 05, but 200 becomes 00 C8. At least one byte is left, so 0 is 00.
std::string Integer(unsigned char Tag, int Value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((Value >> shift) & 0xFF);
    while (bytes.size() > 1 && bytes[0] == 0 && !(bytes[1] & 0x80))
        bytes.erase(0, 1);
    return Tlv(Tag, bytes);
}

// The message id comes first, then the operation under Tag with its code and two empty strings,
// the matched name and the error text. Controls must come already encoded; they stand beside the
// operation, not inside it.
std::string Result(unsigned char Tag, int Id, int Code, const std::string& Controls = std::string())
{
    return Tlv(0x30, Integer(0x02, Id) + Tlv(Tag, Integer(0x0A, Code) + Octets("") + Octets("")) + Controls);
}

// One element of the basic encoding read from Bytes at At: its tag and
// content; false when the bytes end first.
bool ReadElement(const std::string& Bytes, std::size_t& At, unsigned char& Tag, std::string& Content)
{
    // At moves past the element only on success, so a caller may try again from the same place
    // once more bytes have come. Tag may already be changed when this returns false.
    if (At + 2 > Bytes.size())
        return false;
    Tag = static_cast<unsigned char>(Bytes[At]);
    std::size_t length = static_cast<unsigned char>(Bytes[At + 1]);
    std::size_t at = At + 2;
    if (length & 0x80) {
        const std::size_t count = length & 0x7F;
        if (count > 4 || at + count > Bytes.size())
            return false;
        // The low seven bits gave the number of length bytes, which are now gathered high byte
        // first: 82 01 2C means 300.
        length = 0;
        for (std::size_t i = 0; i < count; ++i)
            length = (length << 8) | static_cast<unsigned char>(Bytes[at++]);
    }
    if (at + length > Bytes.size())
        return false;
    Content = Bytes.substr(at, length);
    At = at + length;
    return true;
}

int IntegerOf(const std::string& Content)
{
    // Reads the bytes as an unsigned number, high byte first: 01 F4 gives 500. Empty content gives
    // 0.
    int value = 0;
    for (unsigned char c : Content)
        value = (value << 8) | c;
    return value;
}

} // namespace

std::string NameEntry(int Id, const std::string& Name) { return Entry(Id, {{"name", Name}}); }

// Sums the sizes from the innermost element out, because a head must state the length of content
// that is not there yet. The layout, the object's name included, has to stay the same as in Entry,
// or these bytes no longer match the start of NameEntry.
std::string NameEntryHead(int Id, std::size_t Length)
{
    // From the value outwards; each element's bytes count its own head.
    const std::string value = Head(0x04, Length);
    // With Length 200 the value's head is 6 bytes, so the set holds 206 and takes 212 with its own
    // head. The type "name" adds 6, so the attribute holds 218.
    const std::string set = Head(0x31, value.size() + Length);
    const std::size_t setBytes = set.size() + value.size() + Length;
    const std::string type = Octets("name");
    const std::string attribute = Head(0x30, type.size() + setBytes);
    const std::size_t attributeBytes = attribute.size() + type.size() + setBytes;
    const std::string attributes = Head(0x30, attributeBytes);
    const std::size_t attributesBytes = attributes.size() + attributeBytes;
    const std::string dn = Octets("cn=x,dc=hostile,dc=test");
    const std::string entry = Head(0x64, dn.size() + attributesBytes);
    const std::size_t entryBytes = entry.size() + dn.size() + attributesBytes;
    const std::string id = Integer(0x02, Id);
    return Head(0x30, id.size() + entryBytes) + id + entry + dn + attributes + attribute + type + set + value;
}

// Wraps each pair as a type and a set with one value; a type given twice makes two separate
// attributes. An empty list still gives a well-formed object without attributes.
std::string Entry(int Id, const std::vector<std::pair<std::string, std::string>>& Attributes)
{
    std::string attributes;
    for (const auto& [type, value] : Attributes)
        attributes += Tlv(0x30, Octets(type) + Tlv(0x31, Octets(value)));
    return Tlv(0x30, Integer(0x02, Id) + Tlv(0x64, Octets("cn=x,dc=hostile,dc=test") + Tlv(0x30, attributes)));
}

std::string Reference(int Id, const std::string& Url) { return Tlv(0x30, Integer(0x02, Id) + Tlv(0x73, Octets(Url))); }

std::string SearchDone(int Id, int Code, const std::string& Cookie, bool Paged)
{
    std::string controls;
    if (Paged) {
        // The paging control's value is itself an encoded sequence, a size and the cookie, packed
        // into an octet string. The size sent is 0, by which a server gives no estimate of the
        // total.
        const std::string value = Tlv(0x30, Integer(0x02, 0) + Octets(Cookie));
        controls = Tlv(0xA0, Tlv(0x30, Octets("1.2.840.113556.1.4.319") + Octets(value)));
    }
    return Result(0x65, Id, Code, controls);
}

// What the acceptor, the connection threads and the owner share. Script and Listener are set
// before the acceptor starts and are then read without the lock; Lock guards Mechanisms, Open,
// Threads and Finished.
struct TScriptedDirectory::TState {
    TDirectoryScript Script;
    TSocketLibrary Library;
    TSocketHandle Listener;
    // A manual-reset event: once set it stays set, so one signal ends the waits of all threads,
    // including waits that begin later.
    TKernelHandle Stopping{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::wstring Address;
    int Port = 0;
    // Atomic because connection threads count here while the test reads it without the lock.
    std::atomic<int> Searches{0};
    std::mutex Lock;
    std::vector<std::string> Mechanisms;  // under Lock
    std::vector<SOCKET> Open;  // the connections, to be shut down on stopping
    std::vector<std::thread> Threads;
    // Connections served to the end, whose threads are joined at the next
    // accept: a thread never joined keeps its memory, which a test of the
    // client's own memory over a thousand listings would count.
    std::vector<std::thread::id> Finished;
    std::thread Acceptor;

    bool Stopped() const { return WaitForSingleObject(Stopping.Get(), 0) == WAIT_OBJECT_0; }

    // A connection's socket does not block: each wait for it to take or
    // bring bytes also watches the stop, so that a peer which neither reads
    // nor closes (or whose close the platform misses) cannot keep a
    // connection's thread, and so the server's end, waiting.
    class TReply : public TDirectoryReply {
    public:
        TReply(TState& State, SOCKET Client) : state_(State), client_(Client)
        {
            // This call also switches the socket to non-blocking, which the retry loops in Send
            // and Receive rely on.
            WSAEventSelect(client_, ready_.Get(), FD_READ | FD_WRITE | FD_CLOSE);
        }
        bool Send(const std::string& Bytes) override
        {
            std::size_t sent = 0;
            while (sent < Bytes.size()) {
                // Checked on each round because a peer that reads quickly may never make send
                // wait, and the stop would then go unseen during a huge answer.
                if (state_.Stopped())
                    return false;
                // A send may take fewer bytes than offered, so sent moves on by what was really
                // taken. A piece is at most 1 MiB, which also keeps the size within an int.
                const int n = send(client_, Bytes.data() + sent,
                                   static_cast<int>(std::min<std::size_t>(Bytes.size() - sent, 1 << 20)), 0);
                if (n > 0)
                    sent += static_cast<std::size_t>(n);
                else if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK || !AwaitSocket())
                    return false;
            }
            return true;
        }
        // Bytes the peer sent into Chunk; 0 once it closed, failed or the
        // server stops.
        int Receive(char* Chunk, int Size)
        {
            for (;;) {
                // Receives first and waits only when nothing is there, so bytes that arrived while
                // Send was using the same event are still found.
                const int n = recv(client_, Chunk, Size, 0);
                if (n >= 0)
                    return n;
                if (WSAGetLastError() != WSAEWOULDBLOCK || !AwaitSocket())
                    return 0;
            }
        }
        bool Pause(unsigned Milliseconds) override
        {
            // The wait is on the stop event itself, so running out of time is the good result.
            // With INFINITE it returns only when the server stops.
            return WaitForSingleObject(state_.Stopping.Get(), Milliseconds) != WAIT_OBJECT_0;
        }
        bool WaitFor(void* Event) override
        {
            // The stop event stands first because the wait reports the lowest index that is set:
            // if both are set, the stop wins and the result is false.
            const HANDLE either[2] = {state_.Stopping.Get(), Event};
            return WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
        }

    private:
        // False when the server stops. After the peer's close the next send
        // fails and the next receive brings what is left, then nothing.
        bool AwaitSocket()
        {
            const HANDLE either[2] = {state_.Stopping.Get(), ready_.Get()};
            if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
                return false;
            WSANETWORKEVENTS events{};
            // Asking for the events also resets ready_, a manual-reset event; left set, it would
            // turn the callers' loops into a busy spin. Which event came does not matter, as the
            // callers simply try their call again.
            return WSAEnumNetworkEvents(client_, ready_.Get(), &events) == 0;
        }

        TState& state_;
        SOCKET client_;
        TKernelHandle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    };

    // Answers one request; false ends the connection.
    bool Answer(const std::string& Message, TReply& Reply)
    {
        std::size_t at = 0;
        unsigned char tag = 0;
        std::string id, op;
        // Message is the content of the outer element: the id, then the operation, whose tag tells
        // the kind of request, then perhaps controls.
        if (!ReadElement(Message, at, tag, id) || !ReadElement(Message, at, tag, op))
            return false;
        const int messageId = IntegerOf(id);
        // A server that answers nothing at all.
        if (!Script) {
            // Holds the connection open and silent until the server stops, so the client sees no
            // answer rather than a close.
            Reply.Pause(INFINITE);
            return false;
        }
        switch (tag) {
        case 0x60:  // a sign-in: taken, whoever it is
            return Reply.Send(Result(0x61, messageId, 0));
        case 0x42:  // the end of the session
            return false;
        case 0x63:
            break;
        default:  // an abandon or anything else: no answer
            return true;
        }
        TDirectorySearch search;
        search.Id = messageId;
        std::size_t in = 0;
        std::string base, scope;
        // Only the first two fields of the search, base and scope, are read. The filter and the
        // wanted attributes are passed over, so a script cannot answer by them.
        ReadElement(op, in, tag, base);
        ReadElement(op, in, tag, scope);
        search.Base = base;
        std::string controls;
        if (ReadElement(Message, at, tag, controls) && tag == 0xA0) {
            std::size_t c = 0;
            std::string control;
            while (ReadElement(controls, c, tag, control)) {
                std::size_t f = 0;
                std::string type, field, value;
                ReadElement(control, f, tag, type);
                // An optional criticality flag may stand between the type and the value. Keeping
                // only octet strings (0x04) steps over it.
                while (ReadElement(control, f, tag, field))
                    if (tag == 0x04)
                        value = field;
                if (type != "1.2.840.113556.1.4.319")
                    continue;
                std::size_t v = 0;
                std::string sequence, size, cookie;
                // The value is opened once more to reach the sequence inside it, which holds the
                // page size and the cookie the client hands back.
                ReadElement(value, v, tag, sequence);
                std::size_t s = 0;
                ReadElement(sequence, s, tag, size);
                ReadElement(sequence, s, tag, cookie);
                search.Paged = true;
                search.PageSize = IntegerOf(size);
                search.Cookie = cookie;
            }
        }
        // An empty base with scope 0 asks for the root entry, which is answered here without the
        // script and without being counted. The mechanisms go out as several values of one
        // attribute; with none offered the entry has no attributes.
        if (base.empty() && IntegerOf(scope) == 0) {
            std::string values;
            {
                std::lock_guard<std::mutex> hold(Lock);
                for (const std::string& m : Mechanisms)
                    values += Octets(m);
            }
            const std::string attributes =
                values.empty() ? std::string()
                               : Tlv(0x30, Octets("supportedSASLMechanisms") + Tlv(0x31, values));
            return Reply.Send(Tlv(0x30, Integer(0x02, messageId) + Tlv(0x64, Octets("") + Tlv(0x30, attributes))) +
                              Result(0x65, messageId, 0));
        }
        // Counted before the script runs, so a test can see a search whose answer is still under
        // way.
        ++Searches;
        return Script(search, Reply);
    }

    // Bytes gather in buffer until a whole message is there. A request split over several receives
    // waits for its rest, and two that arrive together are answered in order before more is read.
    void Serve(SOCKET Client)
    {
        TReply reply(*this, Client);
        std::string buffer;
        char chunk[4096];
        for (;;) {
            std::size_t at = 0;
            unsigned char tag = 0;
            std::string message;
            if (ReadElement(buffer, at, tag, message)) {
                buffer.erase(0, at);
                if (!Answer(message, reply))
                    break;
                continue;
            }
            const int n = reply.Receive(chunk, sizeof chunk);
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        // Ends the traffic but leaves the handle open; the thread's closing steps in Accept close
        // it under Lock.
        shutdown(Client, SD_BOTH);
    }

    void Accept()
    {
        for (;;) {
            TSocketHandle client(accept(Listener.Get(), nullptr, nullptr));
            // The stop is checked after accept returns because the destructor wakes this thread
            // with a connection of its own, which must not be served.
            if (!client || Stopped())
                return;
            std::lock_guard<std::mutex> hold(Lock);
            // Joining under Lock cannot deadlock: a thread enters its id in Finished as its last
            // step under Lock, so once the id is seen here that thread needs the lock no more.
            // Erasing the id also keeps a later thread that gets the same id from being taken for
            // finished.
            std::erase_if(Threads, [this](std::thread& t) {
                if (std::erase(Finished, t.get_id()) == 0)
                    return false;
                t.join();
                return true;
            });
            // Lock is held until the socket and the thread are both listed, so even a connection
            // that ends at once finds its entry in Open to remove.
            Open.push_back(client.Get());
            Threads.emplace_back([this, socket = client.Release()] {
                Serve(socket);
                std::lock_guard<std::mutex> closing(Lock);
                // The socket leaves Open before it is closed, both under Lock. Otherwise
                // DropConnections or the destructor could shut down a handle the system had
                // already given to something else.
                std::erase(Open, socket);
                closesocket(socket);
                Finished.push_back(std::this_thread::get_id());
            });
        }
    }
};

// Tries up to 20 times to get a listening socket. If none works, Address stays empty, Port stays 0
// and no acceptor runs.
TScriptedDirectory::TScriptedDirectory(TDirectoryScript Script, bool Port389) : state_(std::make_shared<TState>())
{
    state_->Script = std::move(Script);
    // The process id is mixed into the seed so that test processes running side by side tend to
    // pick different addresses.
    std::mt19937 random(std::random_device{}() ^ GetCurrentProcessId());
    for (int tries = 0; tries < 20; ++tries) {
        TSocketHandle listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(Port389 ? (127u << 24) | (210u + random() % 40) << 16 |
                                                      (1u + random() % 250) << 8 | (1u + random() % 250)
                                                : INADDR_LOOPBACK);
        // Port 0 lets the system choose; getsockname below then writes the real port into address.
        address.sin_port = htons(Port389 ? 389 : 0);
        int size = sizeof address;
        if (!listener || bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener.Get(), 4) != 0 ||
            getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            continue;
        wchar_t text[32];
        const unsigned long ip = ntohl(address.sin_addr.s_addr);
        swprintf(text, 32, L"%lu.%lu.%lu.%lu", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
        state_->Address = text;
        state_->Port = ntohs(address.sin_port);
        state_->Listener = std::move(listener);
        // Started last, since Accept uses Listener at once.
        state_->Acceptor = std::thread([state = state_.get()] { state->Accept(); });
        return;
    }
}

// Shuts the sockets down without closing them, since the serving threads own the handles and close
// them on their way out. The listener is untouched, so a client can connect again.
void TScriptedDirectory::DropConnections()
{
    std::lock_guard<std::mutex> hold(state_->Lock);
    for (SOCKET open : state_->Open)
        shutdown(open, SD_BOTH);
}

// The order matters: the stop is set before the acceptor is woken, and the acceptor is joined
// before the threads are collected, so no new connection can slip in. Without a listener the
// acceptor was never started, and joining it would throw.
TScriptedDirectory::~TScriptedDirectory()
{
    SetEvent(state_->Stopping.Get());
    if (state_->Listener) {
        // A connection to itself wakes the acceptor, which then sees the stop.
        TSocketHandle wake(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address{};
        int size = sizeof address;
        getsockname(state_->Listener.Get(), reinterpret_cast<sockaddr*>(&address), &size);
        connect(wake.Get(), reinterpret_cast<sockaddr*>(&address), size);
        state_->Acceptor.join();
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(state_->Lock);
        for (SOCKET open : state_->Open)
            shutdown(open, SD_BOTH);
        // The threads are taken out under Lock but joined after it is released, because each needs
        // Lock to finish; joining them while holding it would deadlock.
        threads.swap(state_->Threads);
    }
    for (std::thread& t : threads)
        t.join();
}

void TScriptedDirectory::OfferMechanisms(const std::vector<std::string>& Mechanisms)
{
    // Connection threads read the list under the same lock, so a root entry shows either the old
    // list or the new one, not a mixture.
    std::lock_guard<std::mutex> hold(state_->Lock);
    state_->Mechanisms = Mechanisms;
}

std::wstring TScriptedDirectory::Address() const { return state_->Address; }
int TScriptedDirectory::Port() const { return state_->Port; }
int TScriptedDirectory::Searches() const { return state_->Searches; }

} // namespace testing_support
