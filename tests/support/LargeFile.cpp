/*
 * Writes the head first, then reopens the file and moves its end, leaving the gap unwritten.
 */
#include "LargeFile.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include <gtest/gtest.h>

namespace testing_support {

void WriteLargeFile(const std::wstring& path, const std::string& head, ULONGLONG size)
{
    WriteBytes(path, head);
    const TKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // A size below the head's length truncates it: size 4 keeps four bytes of eight.
    EXPECT_TRUE(file && SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()))
        << "cannot make " << path << " " << size << " bytes long";
}

} // namespace testing_support
