// A file written beside the one it replaces, then put in its place.
#include "ReplaceFileStream.h"

String CreateFileBeside(const String& FileName)
{
    const String target = ExpandFileName(FileName);
    wchar_t name[MAX_PATH + 1] = {};
    if (!GetTempFileNameW(ExtractFilePath(target).c_str(), L"~tv", 0, name))
        throw EFCreateError(L"Cannot create file \"" + target + L"\". " + SysErrorMessage(GetLastError()));
    return name;
}

TReplaceFileStream::TReplaceFileStream(const String& FileName)
    : THandleStream(INVALID_HANDLE_VALUE), fileName_(ExpandFileName(FileName)), tempName_(CreateFileBeside(FileName))
{
    handle_ = CreateFileW(tempName_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(tempName_.c_str());
        throw EFCreateError(L"Cannot create file \"" + fileName_ + L"\". " + SysErrorMessage(error));
    }
    file_.Reset(handle_);
}

// Not committed, or the commit failed: the file of the name stays as it was.
TReplaceFileStream::~TReplaceFileStream()
{
    file_.Reset();
    if (!tempName_.empty())
        DeleteFileW(tempName_.c_str());
}

void RaiseWriteError(const String& FileName, DWORD Error)
{
    throw EWriteError(L"Cannot write file \"" + ExpandFileName(FileName) + L"\". " + SysErrorMessage(Error));
}

void TReplaceFileStream::Failed(DWORD Error) const
{
    RaiseWriteError(fileName_, Error);
}

// A write the disk cannot take fails here, with its reason, rather than as
// a short count that says nothing.
int TReplaceFileStream::Write(const void* Buffer, int Count)
{
    if (!file_)
        Failed(ERROR_INVALID_HANDLE);
    const Byte* bytes = static_cast<const Byte*>(Buffer);
    int done = 0;
    while (done < Count) {
        DWORD put = 0;
        if (!WriteFile(handle_, bytes + done, static_cast<DWORD>(Count - done), &put, nullptr))
            Failed(GetLastError());
        if (put == 0)
            Failed(ERROR_DISK_FULL);
        done += static_cast<int>(put);
    }
    return done;
}

void TReplaceFileStream::SetSize(Int64 NewSize)
{
    Seek(NewSize, soBeginning);
    if (!SetEndOfFile(handle_))
        Failed(GetLastError());
}

void TReplaceFileStream::Commit()
{
    if (!file_)
        Failed(ERROR_INVALID_HANDLE);
    if (!FlushFileBuffers(handle_))
        Failed(GetLastError());
    file_.Reset();
    handle_ = INVALID_HANDLE_VALUE;
    PutFileInPlace(tempName_, fileName_);
    tempName_.clear();
}

void PutFileInPlace(const String& Written, const String& FileName)
{
    const auto failed = [&](DWORD Error) { RaiseWriteError(FileName, Error); };
    // Windows replaces no file that is read-only or that another program
    // holds open without letting it go; Wine would, so it is asked first.
    const DWORD attributes = GetFileAttributesW(FileName.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_READONLY)
            failed(ERROR_ACCESS_DENIED);
        const TKernelHandle existing(CreateFileW(FileName.c_str(), DELETE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!existing && GetLastError() == ERROR_SHARING_VIOLATION)
            failed(ERROR_SHARING_VIOLATION);
    }
    if (!MoveFileExW(Written.c_str(), FileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failed(GetLastError());
}
