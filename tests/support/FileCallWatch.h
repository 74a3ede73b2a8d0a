// The names the program hands to the platform's file calls (profile reads
// among them), and the class ids of the objects it asks COM for. While a watch
// lives, the test program's own import slots for those calls point at a
// recorder that notes the name and passes the call on unchanged: every call
// the program's code makes is seen; calls the platform's libraries make
// among themselves are not.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

class TFileCallWatch {
public:
    TFileCallWatch();
    ~TFileCallWatch();
    TFileCallWatch(const TFileCallWatch&) = delete;
    TFileCallWatch& operator=(const TFileCallWatch&) = delete;

    // Whether the program imports the call of that name and it is watched.
    bool Watches(const char* Call) const;
    // "Call: name" for each call seen, in order.
    std::vector<std::wstring> Seen() const;
    // The calls seen whose name holds Part, ignoring case.
    std::vector<std::wstring> SeenWith(const std::wstring& Part) const;
};

} // namespace testing_support
