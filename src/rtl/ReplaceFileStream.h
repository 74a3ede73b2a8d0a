// Files written whole or not at all, keeping what the file they replace had.
#pragma once

#include "Classes.h"

// Why a file could not take new content, in parts, so that a program can say
// it in its user's language; the exception's Message() says it in English.
struct TFileFailure {
    enum TKind {
        ffCreate,   // no file of the name could be made (Error)
        ffWrite,    // the content could not be written or put in place
                    // (Error); the file is as it was
        ffNeither,  // the folder takes no new file (Error) and the file
                    // cannot be written in its place (Cause); it is as it was
        ffRestore,  // written in its place, the content failed (Error) and
                    // the old content could not be put back (Cause)
    };
    TFileFailure(TKind AKind, const String& AFileName, DWORD AError, DWORD ACause)
        : Kind(AKind), FileName(AFileName), Error(AError), Cause(ACause)
    {
    }
    virtual ~TFileFailure() = default;
    // The English text: FileFailureTexts filled in.
    String Text() const;
    TKind Kind;
    String FileName;  // expanded
    DWORD Error;
    DWORD Cause;
};

// The English text of each kind of failure, with "%1" the file, "%2" the
// reason (Error) and "%3" the cause (Cause), for FillIn; a program that
// speaks other languages has them translated.
inline constexpr const wchar_t* FileFailureTexts[] = {
    L"Cannot create file \"%1\". %2",
    L"Cannot write file \"%1\". %2",
    L"Cannot write file \"%1\": its folder takes no new file (%2), and the file cannot be written in its place (%3). "
    L"The file is as it was.",
    L"Cannot write file \"%1\". %2 The file could not be put back as it was (%3) and may be incomplete.",
};

class EFileCreateFailure : public EFCreateError, public TFileFailure {
public:
    EFileCreateFailure(const String& FileName, DWORD Error);
};

class EFileWriteFailure : public EWriteError, public TFileFailure {
public:
    EFileWriteFailure(TKind Kind, const String& FileName, DWORD Error, DWORD Cause = ERROR_SUCCESS);
};

// EFileWriteFailure of kind ffWrite naming the file and the system's reason.
[[noreturn]] void RaiseWriteError(const String& FileName, DWORD Error);

// New content for FileName, written into a file of its own and put in
// FileName's place only at Commit: until then a file of that name stays as
// it was, and a replacement freed without Commit deletes what it wrote.
// - A symbolic link of that name stays: the file it names takes the content.
// - The new file lies beside the one it replaces and takes its place as the
//   platform replaces files, keeping the replaced file's attributes and
//   permissions (set again where the platform's replace did not keep them).
// - A file with more than one hard link, and a file whose folder takes no
//   new file (the new one is then made in the system's folder for
//   temporary files), take the content in their place, so that every link
//   sees it: room for it is taken first, and the bytes it writes over are
//   kept aside and put back, with the old size, when any step fails.
// A read-only file is not replaced, nor one another program holds open.
// Raises EFileCreateFailure where no file can be made at all, and
// EFileWriteFailure where the content cannot be put in place.
class TFileReplacement {
public:
    explicit TFileReplacement(const String& FileName);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // The new file, empty at first, into which the content is written;
    // closed by then at Commit.
    const String& WrittenName() const { return written_; }
    const String& GetFileName() const { return fileName_; }
    void Commit();

private:
    String fileName_;   // as named, expanded
    String target_;     // the file that takes the content
    String written_;
    DWORD noNewFile_ = ERROR_SUCCESS;  // why the folder took no new file
};

// A stream whose bytes replace FileName's at Commit, as TFileReplacement
// puts them; a write the disk cannot take raises EFileWriteFailure.
class TReplaceFileStream : public THandleStream {
public:
    explicit TReplaceFileStream(const String& FileName);
    ~TReplaceFileStream() override;
    int Write(const void* Buffer, int Count) override;
    void SetSize(Int64 NewSize) override;
    // Puts the complete file in FileName's place.
    void Commit();
    const String& GetFileName() const { return replacement_.GetFileName(); }

private:
    [[noreturn]] void Failed(DWORD Error) const;
    TFileReplacement replacement_;
    TKernelHandle file_;
};
