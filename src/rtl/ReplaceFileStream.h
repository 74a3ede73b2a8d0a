// Files written whole or not at all.
#pragma once

#include "Classes.h"

// A file written whole or not at all. The bytes go into a file of a
// temporary name beside FileName, in the same folder, which takes FileName's
// place only at Commit: until then a file of that name stays as it was, and
// a stream freed without Commit deletes what it wrote. The temporary file
// that cannot be made raises EFCreateError, a write or a commit that fails
// EWriteError; each names FileName and the system's reason (a full disk, no
// write access).
class TReplaceFileStream : public THandleStream {
public:
    explicit TReplaceFileStream(const String& FileName);
    ~TReplaceFileStream() override;
    int Write(const void* Buffer, int Count) override;
    void SetSize(Int64 NewSize) override;
    // Puts the complete file in FileName's place.
    void Commit();
    const String& GetFileName() const { return fileName_; }

private:
    [[noreturn]] void Failed(DWORD Error) const;
    String fileName_;
    String tempName_;
    TKernelHandle file_;
};

// A name for a new, empty file beside FileName in the same folder, where it
// can take FileName's place at once; raises EFCreateError naming FileName
// when the folder takes no new file.
String CreateFileBeside(const String& FileName);

// Puts the complete file Written, made by CreateFileBeside, in FileName's
// place; raises EWriteError naming FileName and the reason when FileName
// cannot be replaced (read-only, held open, a folder of that name).
void PutFileInPlace(const String& Written, const String& FileName);
// EWriteError naming the file and the system's reason.
[[noreturn]] void RaiseWriteError(const String& FileName, DWORD Error);
