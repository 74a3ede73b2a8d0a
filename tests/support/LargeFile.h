// Files of any length that cost nothing to make.
#pragma once
#include <windows.h>
#include <string>

namespace testing_support {

// A file of Size bytes that starts with Head and goes on in zeros it does
// not store: the host keeps it sparse, so that it costs nothing to make.
void WriteLargeFile(const std::wstring& path, const std::string& head, ULONGLONG size);

} // namespace testing_support
