// A file written beside the one it replaces, then put in its place; or,
// where it must be, written into that file itself with a way back.
#include "ReplaceFileStream.h"
#include "FillIn.h"
#include "OverwrittenBytes.h"
#include <vector>

namespace {

// What the platform's replace keeps of the replaced file, where it can be
// set again by name: the attributes a user or a program gives a file (the
// archive bit belongs to the new content, read-only files are not replaced).
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The error of a step that failed; what the file is then is up to the caller.
struct TStepFailed {
    DWORD Error;
};

void Check(bool Done, DWORD Otherwise = ERROR_WRITE_FAULT)
{
    if (!Done) {
        const DWORD error = GetLastError();
        throw TStepFailed{error != ERROR_SUCCESS ? error : Otherwise};
    }
}

// The file that takes the content: the one a symbolic link of the name
// leads to, so that the link stays (Wine shows a link of the Linux side as
// the plain file it leads to, so the name is always followed); else the
// name itself.
String LinkTarget(const String& FileName)
{
    const TKernelHandle file(CreateFileW(FileName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return FileName;
    std::vector<wchar_t> path(MAX_PATH + 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(file.Get(), path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return FileName;
        if (length < path.size()) {
            String target(path.data(), length);
            // "\\?\C:\..." and "\\?\UNC\server\share\..." as ordinary names.
            if (target.rfind(L"\\\\?\\UNC\\", 0) == 0)
                return L"\\\\" + target.substr(8);
            if (target.rfind(L"\\\\?\\", 0) == 0)
                return target.substr(4);
            return target;
        }
        path.resize(length + 1);
    }
    return FileName;
}

// A new, empty file of a temporary name in Folder; empty, with the reason in
// Error, where the folder takes no new file.
String NewFileIn(const String& Folder, DWORD& Error)
{
    wchar_t name[MAX_PATH + 1] = {};
    SetLastError(ERROR_SUCCESS);
    const UINT made = GetTempFileNameW(Folder.c_str(), L"~tv", 0, name);
    const DWORD error = GetLastError();
    // Wine answers with a number even where the folder refused the file.
    if (made && GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES)
        return name;
    Error = error != ERROR_SUCCESS ? error : ERROR_CANNOT_MAKE;
    return String();
}

String TemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return length > 0 && length <= MAX_PATH ? String(folder, length) : String();
}

DWORD LinkCount(const String& FileName)
{
    const TKernelHandle file(CreateFileW(FileName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    return file && GetFileInformationByHandle(file.Get(), &information) ? information.nNumberOfLinks : 1;
}

// Who may do what with a file (its access list), as the platform gives it.
std::vector<Byte> AccessList(const String& FileName)
{
    DWORD needed = 0;
    GetFileSecurityW(FileName.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<Byte> descriptor(needed);
    if (needed == 0 || !GetFileSecurityW(FileName.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                                         &needed))
        descriptor.clear();
    return descriptor;
}

// The attributes and access list the replaced file had, set again where the
// platform's replace did not keep them (Wine's renames the new file over the
// old one). The content is in place by then: what cannot be set again is
// left as the new file has it.
void KeepWhatTheFileHad(const String& FileName, DWORD Attributes, std::vector<Byte>& Access)
{
    const DWORD now = GetFileAttributesW(FileName.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && (now & KeptAttributes) != (Attributes & KeptAttributes)) {
        const DWORD wanted = (now & ~KeptAttributes) | (Attributes & KeptAttributes);
        SetFileAttributesW(FileName.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
    }
    if (!Access.empty() && AccessList(FileName) != Access)
        SetFileSecurityW(FileName.c_str(), DACL_SECURITY_INFORMATION, Access.data());
}

void SetFileSizeTo(HANDLE File, Int64 Size)
{
    LARGE_INTEGER end{};
    end.QuadPart = Size;
    Check(SetFilePointerEx(File, end, nullptr, FILE_BEGIN) && SetEndOfFile(File));
}

void WriteAll(HANDLE File, const Byte* Bytes, DWORD Count)
{
    DWORD put = 0;
    Check(WriteFile(File, Bytes, Count, &put, nullptr));
    if (put != Count)
        throw TStepFailed{ERROR_DISK_FULL};
}

} // namespace

// ---------------------------------------------------------------------------
// The failures

String TFileFailure::Text() const
{
    return FillIn(FileFailureTexts[Kind], {FileName, SysErrorMessage(Error), SysErrorMessage(Cause)});
}

EFileCreateFailure::EFileCreateFailure(const String& FileName, DWORD Error)
    : EFCreateError(String()), TFileFailure(ffCreate, ExpandFileName(FileName), Error, ERROR_SUCCESS)
{
    SetMessage(Text());
}

EFileWriteFailure::EFileWriteFailure(TKind Kind, const String& FileName, DWORD Error, DWORD Cause)
    : EWriteError(String()), TFileFailure(Kind, ExpandFileName(FileName), Error, Cause)
{
    SetMessage(Text());
}

void RaiseWriteError(const String& FileName, DWORD Error)
{
    throw EFileWriteFailure(TFileFailure::ffWrite, FileName, Error);
}

// ---------------------------------------------------------------------------
// TFileReplacement

namespace {

// The file FileName did not take its content for Error; where its folder
// took no new file (NoNewFile), neither way worked.
[[noreturn]] void Refuse(const String& FileName, DWORD NoNewFile, DWORD Error)
{
    if (NoNewFile != ERROR_SUCCESS)
        throw EFileWriteFailure(TFileFailure::ffNeither, FileName, NoNewFile, Error);
    RaiseWriteError(FileName, Error);
}

// The content of Written put into Target itself. Room for more content is
// taken first; every byte written over is kept aside, and on any failure
// goes back with the old size, so that the file is either as it was or new
// and whole. NoNewFile is why the folder took no new file, if it did not.
void WriteInPlace(const String& FileName, const String& Target, const String& Written, DWORD NoNewFile)
{
    const auto refuse = [&](DWORD Error) { Refuse(FileName, NoNewFile, Error); };
    const TKernelHandle target(CreateFileW(Target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target)
        refuse(GetLastError());
    const TKernelHandle source(CreateFileW(Written.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source)
        refuse(GetLastError());
    THandleStream out(target.Get());
    LARGE_INTEGER oldSize{}, newSize{};
    if (!GetFileSizeEx(target.Get(), &oldSize) || !GetFileSizeEx(source.Get(), &newSize))
        refuse(GetLastError());

    TOverwrittenBytes kept;
    DWORD error = ERROR_SUCCESS;
    try {
        if (newSize.QuadPart > oldSize.QuadPart)
            SetFileSizeTo(target.Get(), newSize.QuadPart);
        std::vector<Byte> piece(0x10000);
        for (Int64 at = 0; at < newSize.QuadPart;) {
            const DWORD want = static_cast<DWORD>(std::min<Int64>(newSize.QuadPart - at, static_cast<Int64>(piece.size())));
            DWORD got = 0;
            Check(ReadFile(source.Get(), piece.data(), want, &got, nullptr) && got == want, ERROR_HANDLE_EOF);
            if (at < oldSize.QuadPart &&
                kept.Keep(&out, at, std::min<Int64>(want, oldSize.QuadPart - at)) != std::min<Int64>(want, oldSize.QuadPart - at))
                Check(false, ERROR_READ_FAULT);
            out.SetPosition(at);
            WriteAll(target.Get(), piece.data(), want);
            at += want;
        }
        if (newSize.QuadPart < oldSize.QuadPart) {
            if (kept.Keep(&out, newSize.QuadPart, oldSize.QuadPart - newSize.QuadPart) != oldSize.QuadPart - newSize.QuadPart)
                Check(false, ERROR_READ_FAULT);
            SetFileSizeTo(target.Get(), newSize.QuadPart);
        }
        Check(FlushFileBuffers(target.Get()));
        return;
    } catch (const TStepFailed& failed) {
        error = failed.Error;
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    // What was written over goes back; the error that stopped the write is
    // the one told, unless the file could not be put back.
    try {
        kept.PutBack(&out, 0);
        SetFileSizeTo(target.Get(), oldSize.QuadPart);
        Check(FlushFileBuffers(target.Get()));
    } catch (const TStepFailed& failed) {
        throw EFileWriteFailure(TFileFailure::ffRestore, FileName, error, failed.Error);
    } catch (const Exception&) {
        const DWORD cause = GetLastError();
        throw EFileWriteFailure(TFileFailure::ffRestore, FileName, error, cause != ERROR_SUCCESS ? cause : ERROR_WRITE_FAULT);
    }
    refuse(error);
}

} // namespace

TFileReplacement::TFileReplacement(const String& FileName)
    : fileName_(ExpandFileName(FileName)), target_(LinkTarget(fileName_))
{
    DWORD error = ERROR_SUCCESS;
    written_ = NewFileIn(ExtractFilePath(target_), error);
    if (!written_.empty())
        return;
    const DWORD attributes = GetFileAttributesW(target_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw EFileCreateFailure(fileName_, error);
    // The folder takes no new file, but the file may still take new content.
    noNewFile_ = error;
    DWORD temporaryError = ERROR_SUCCESS;
    written_ = NewFileIn(TemporaryFolder(), temporaryError);
    if (written_.empty())
        throw EFileWriteFailure(TFileFailure::ffNeither, fileName_, noNewFile_, temporaryError);
}

// Not committed, or the commit failed: the file of the name stays as it was.
TFileReplacement::~TFileReplacement()
{
    if (!written_.empty())
        DeleteFileW(written_.c_str());
}

void TFileReplacement::Commit()
{
    const auto failed = [&](DWORD Error) { Refuse(fileName_, noNewFile_, Error); };
    const DWORD attributes = GetFileAttributesW(target_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A file that is there but cannot be looked at (a link to itself)
        // is no new one: Wine's move would put the content in its place.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            failed(error);
        // A new file; one that appeared meanwhile is not replaced unasked.
        if (!MoveFileExW(written_.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH))
            failed(GetLastError());
        written_.clear();
        return;
    }
    // Windows replaces no file that is read-only, and neither does this
    // (Wine would, and its root would write into one).
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        failed(ERROR_ACCESS_DENIED);
    if (noNewFile_ != ERROR_SUCCESS || LinkCount(target_) > 1) {
        WriteInPlace(fileName_, target_, written_, noNewFile_);
        return;
    }
    // Windows replaces no file that another program holds open without
    // letting it go; Wine would, so it is asked first.
    const TKernelHandle existing(CreateFileW(target_.c_str(), DELETE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!existing && GetLastError() == ERROR_SHARING_VIOLATION)
        failed(ERROR_SHARING_VIOLATION);
    std::vector<Byte> access = AccessList(target_);
    if (!ReplaceFileW(target_.c_str(), written_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        failed(GetLastError());
    written_.clear();
    KeepWhatTheFileHad(target_, attributes, access);
}

// ---------------------------------------------------------------------------
// TReplaceFileStream

TReplaceFileStream::TReplaceFileStream(const String& FileName)
    : THandleStream(INVALID_HANDLE_VALUE), replacement_(FileName)
{
    handle_ = CreateFileW(replacement_.WrittenName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw EFileCreateFailure(replacement_.GetFileName(), GetLastError());
    file_.Reset(handle_);
}

TReplaceFileStream::~TReplaceFileStream()
{
    file_.Reset();
}

void TReplaceFileStream::Failed(DWORD Error) const
{
    RaiseWriteError(GetFileName(), Error);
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
    replacement_.Commit();
}
