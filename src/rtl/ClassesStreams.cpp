// Streams: the base class, file handles, memory and resources.
#include "Classes.h"
#include "OverwrittenBytes.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Moves bytes between callers and files, memory blocks or module resources through a common set of
// Read, Write and Seek calls. The buffer methods of the base class repeat those calls until the
// whole count is done and turn a shortfall into an exception. Copying between streams is built on
// them and undoes a failed copy into memory or a file, using a store of overwritten bytes that
// starts in memory and spills to a temporary file. Memory streams share one pointer, size and
// position, so a change of the storage must be followed by a new SetPointer.
constexpr Int64 LastPosition = std::numeric_limits<Int64>::max();

// A position plus a count or an offset, made only when it does not wrap: a
// far position plus a few bytes must not come out negative, before the
// memory.
bool PositionSum(Int64 Position, Int64 Offset, Int64& Sum) { return !__builtin_add_overflow(Position, Offset, &Sum); }

} // namespace

// ---------------------------------------------------------------------------
// TStream

void TStream::ReadBuffer(void* Buffer, Int64 Count)
{
    auto* p = static_cast<Byte*>(Buffer);
    while (Count > 0) {
        // Read takes an int, so large counts go in pieces of at most 1 GB. A short read is no
        // error: the loop goes on from where it stopped, and just a result of zero or less ends
        // it.
        int chunk = static_cast<int>(std::min<Int64>(Count, 0x40000000));
        int got = Read(p, chunk);
        if (got <= 0)
            throw EReadError(L"Stream read error");
        p += got;
        Count -= got;
    }
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count)
{
    auto* p = static_cast<const Byte*>(Buffer);
    while (Count > 0) {
        int chunk = static_cast<int>(std::min<Int64>(Count, 0x40000000));
        int put = Write(p, chunk);
        if (put <= 0)
            throw EWriteError(L"Stream write error");
        p += put;
        Count -= put;
    }
}

// A count of zero means the whole source, which is rewound first; another count starts at the
// source's current position. The result is the number of bytes asked for, since a shortfall raises
// an exception.
Int64 TStream::CopyFrom(TStream* Source, Int64 Count)
{
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->GetSize();
    }
    const Int64 total = Count;
    // Written as a subtraction because the sum of position and count is what could wrap.
    if (Count > 0 && GetPosition() > LastPosition - Count)
        throw EWriteError(L"Stream write error");
    // Into memory the source reads straight into the target's bytes: no
    // second copy through a buffer. The target is sized at once for up to
    // 64 MB and grows with what arrives beyond, since a damaged file may
    // overstate the count. A failed copy leaves the target as it was: the
    // bytes it overwrites are kept aside (appending, the usual case, keeps
    // nothing), and the size and position go back.
    if (auto* memory = dynamic_cast<TMemoryStream*>(this)) {
        const Int64 start = memory->GetPosition(), oldSize = memory->GetSize();
        // Before the memory there is nothing to write to.
        if (start < 0)
            throw EWriteError(L"Stream write error");
        // The start may lie past the end of the data, so the pointer is held at the end and the
        // clamp then keeps nothing. With a size of 100, a start of 80 and a count of 50, the 20
        // bytes from 80 to 99 are kept and the stream grows to 130.
        const Byte* old = static_cast<const Byte*>(memory->Memory()) + std::min(start, oldSize);
        const std::vector<Byte> overwritten(old, old + std::clamp<Int64>(oldSize - start, 0, std::max<Int64>(Count, 0)));
        Int64 done = 0;
        try {
            memory->SetSize(std::max(oldSize, start + std::min<Int64>(Count, Int64(64) << 20)));
            while (done < Count) {
                const int chunk = static_cast<int>(std::min<Int64>(Count - done, 0x100000));
                if (start + done + chunk > memory->GetSize())
                    memory->SetSize(start + done + chunk);
                // Memory() is asked again in each round because SetSize may have moved the
                // storage.
                Source->ReadBuffer(static_cast<Byte*>(memory->Memory()) + start + done, chunk);
                done += chunk;
            }
        } catch (...) {
            // The size goes back first, so that the kept bytes land in storage of the old size.
            // The position comes last, because SetSize may have pulled it in.
            memory->SetSize(oldSize);
            std::copy(overwritten.begin(), overwritten.end(), static_cast<Byte*>(memory->Memory()) + start);
            memory->SetPosition(start);
            throw;
        }
        memory->SetPosition(start + done);
        return total;
    }
    // A failed copy into a file leaves it as it was too: the bytes it
    // writes over are read first (where the file can be read), and the
    // size and position go back. What fails in putting them back is not
    // what the caller is told: the error that stopped the copy is.
    auto* file = dynamic_cast<THandleStream*>(this);
    const Int64 start = file ? GetPosition() : 0, oldSize = file ? GetSize() : 0;
    TOverwrittenBytes overwritten;
    // Pieces are at most 61440 bytes, and a smaller count gets a buffer of just its own size.
    std::vector<Byte> buffer(static_cast<std::size_t>(std::clamp<Int64>(Count, 0, 0xF000)));
    try {
        while (Count > 0) {
            int chunk = static_cast<int>(std::min<Int64>(Count, static_cast<Int64>(buffer.size())));
            Source->ReadBuffer(buffer.data(), chunk);
            // The file offset this piece will be written to: with a start of 1000, the first full
            // piece goes to 1000 and the second to 62440. Only the part below the old size covers
            // existing bytes and has to be kept.
            const Int64 at = start + static_cast<Int64>(total - Count);
            if (file && at < oldSize)
                overwritten.Keep(file, at, std::min<Int64>(chunk, oldSize - at));
            WriteBuffer(buffer.data(), chunk);
            Count -= chunk;
        }
    } catch (...) {
        if (file) {
            try {
                // Bytes appended past the old end are cut off here; those inside it are then
                // rewritten by PutBack, which seeks to the start itself.
                if (GetSize() > oldSize)
                    SetSize(oldSize);
                overwritten.PutBack(this, start);
            } catch (...) {
            }
            // Outside the inner try, so the position is put back even when restoring the bytes
            // failed.
            SetPosition(start);
        }
        throw;
    }
    return total;
}

// ---------------------------------------------------------------------------
// TOverwrittenBytes

Int64 TOverwrittenBytes::Keep(THandleStream* File, Int64 At, Int64 Count)
{
    std::vector<Byte> piece(static_cast<std::size_t>(std::clamp<Int64>(Count, 0, 0x10000)));
    Int64 kept = 0;
    File->SetPosition(At);
    while (kept < Count) {
        const int want = static_cast<int>(std::min<Int64>(Count - kept, static_cast<Int64>(piece.size())));
        const int got = File->Read(piece.data(), want);
        if (got <= 0)
            break;
        Append(piece.data(), static_cast<std::size_t>(got));
        kept += got;
    }
    File->SetPosition(At);
    return kept;
}

// Fills three places in a fixed order: first_ up to MemoryBound, then the temporary file, then
// overflow_. PutBack reads them in the same order, so a later piece must not go to an earlier
// place once a later one is in use.
void TOverwrittenBytes::Append(const Byte* Bytes, std::size_t Count)
{
    // The inner min keeps the unsigned subtraction from going below zero. With room for 10 bytes,
    // a piece of 100 leaves 10 in first_ and passes 90 on.
    const std::size_t inMemory = std::min(Count, MemoryBound - std::min(MemoryBound, first_.size()));
    first_.insert(first_.end(), Bytes, Bytes + inMemory);
    Bytes += inMemory;
    Count -= inMemory;
    size_ += static_cast<Int64>(inMemory);
    if (Count == 0)
        return;
    // The temporary file is tried once; after a failure spillFailed_ sends the remaining bytes to
    // memory.
    if (!spill_ && !spillFailed_) {
        wchar_t folder[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        if (length > 0 && length <= MAX_PATH && GetTempFileNameW(folder, L"~tv", 0, name)) {
            // GetTempFileNameW has already created the file, so it is opened as an existing one.
            // It disappears when the handle closes; if the open fails, no handle will do that and
            // it is deleted by name.
            spill_.Reset(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
            if (!spill_)
                DeleteFileW(name);
        }
        spillFailed_ = !spill_;
    }
    if (overflow_.empty() && !spillFailed_) {
        DWORD put = 0;
        if (WriteFile(spill_.Get(), Bytes, static_cast<DWORD>(Count), &put, nullptr) && put == Count) {
            spilled_ += static_cast<Int64>(Count);
            size_ += static_cast<Int64>(Count);
            return;
        }
        // What part of the piece a failed write left in the file is not
        // kept there: the spill ends before it.
        spillFailed_ = true;
        LARGE_INTEGER end{};
        end.QuadPart = spilled_;
        SetFilePointerEx(spill_.Get(), end, nullptr, FILE_BEGIN);
    }
    overflow_.insert(overflow_.end(), Bytes, Bytes + Count);
    size_ += static_cast<Int64>(Count);
}

// Writes the kept bytes back as one run from Start, which relies on their having been kept in file
// order without gaps.
void TOverwrittenBytes::PutBack(TStream* File, Int64 Start)
{
    File->SetPosition(Start);
    File->WriteBuffer(first_.data(), static_cast<Int64>(first_.size()));
    if (spilled_ > 0) {
        LARGE_INTEGER origin{};
        if (!SetFilePointerEx(spill_.Get(), origin, nullptr, FILE_BEGIN))
            throw EWriteError(L"Stream write error");
        std::vector<Byte> piece(0x10000);
        // Reads no further than spilled_, the count of bytes from complete writes, so the remains
        // of a failed write are not put back.
        for (Int64 done = 0; done < spilled_;) {
            DWORD got = 0;
            const DWORD want = static_cast<DWORD>(std::min<Int64>(spilled_ - done, static_cast<Int64>(piece.size())));
            if (!ReadFile(spill_.Get(), piece.data(), want, &got, nullptr) || got == 0)
                throw EWriteError(L"Stream write error");
            File->WriteBuffer(piece.data(), got);
            done += got;
        }
    }
    File->WriteBuffer(overflow_.data(), static_cast<Int64>(overflow_.size()));
}

// Finds the size by seeking to the end and then returning, so the position is moved for a moment
// even though the caller sees it unchanged.
Int64 TStream::GetSize()
{
    Int64 pos = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// A stream that does not override this ignores a new size without an error.
void TStream::SetSize(Int64) {}

// ---------------------------------------------------------------------------
// THandleStream and TFileStream

int THandleStream::Read(void* Buffer, int Count)
{
    DWORD got = 0;
    if (Count <= 0 || !ReadFile(handle_, Buffer, static_cast<DWORD>(Count), &got, nullptr))
        return 0;
    return static_cast<int>(got);
}

int THandleStream::Write(const void* Buffer, int Count)
{
    DWORD put = 0;
    if (Count <= 0 || !WriteFile(handle_, Buffer, static_cast<DWORD>(Count), &put, nullptr))
        return 0;
    return static_cast<int>(put);
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin)
{
    LARGE_INTEGER distance, result;
    distance.QuadPart = Offset;
    // Indexed by the origin, so the order of the entries must match that of TSeekOrigin.
    static const DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (!SetFilePointerEx(handle_, distance, &result, methods[Origin]))
        return -1;
    return result.QuadPart;
}

// Also moves the file pointer: after a successful call it stands at the new end.
void THandleStream::SetSize(Int64 NewSize)
{
    // A seek that fails leaves the file pointer where it was: the file
    // would be cut there.
    if (NewSize < 0 || Seek(NewSize, soBeginning) != NewSize)
        throw EStreamError(L"Invalid stream size");
    if (!SetEndOfFile(handle_))
        RaiseLastOSError();
}

TFileStream::TFileStream(const String& AFileName, Word Mode)
    : THandleStream(INVALID_HANDLE_VALUE), fileName_(AFileName)
{
    static const DWORD shareModes[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE};
    // The second hex digit of the mode picks the sharing: 0x20 gives index 2, which lets others
    // read but not write. Indexes above 4 are held at 4, the last entry.
    DWORD share = shareModes[std::min((Mode & 0xF0) >> 4, 4)];
    if ((Mode & fmCreate) == fmCreate) {
        handle_ = CreateFileW(AFileName.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            throw EFCreateError(L"Cannot create file \"" + ExpandFileName(AFileName) + L"\". " +
                                SysErrorMessage(GetLastError()));
        // Ownership passes to file_ after the handle has been checked, so an invalid one is not
        // handed over.
        file_.Reset(handle_);
        return;
    }
    static const DWORD access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    // The low two bits choose the access; the value 3 has no entry and is treated as 2, reading
    // and writing.
    handle_ = CreateFileW(AFileName.c_str(), access[std::min(Mode & 3, 2)], share, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw EFOpenError(L"Cannot open file \"" + ExpandFileName(AFileName) + L"\". " +
                          SysErrorMessage(GetLastError()));
    file_.Reset(handle_);
}

// ---------------------------------------------------------------------------
// Memory streams

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size)
{
    memory_ = Ptr;
    size_ = Size;
}

int TCustomMemoryStream::Read(void* Buffer, int Count)
{
    // Seek lets the position lie before the start or past the end, so both are tested here before
    // the remaining count is worked out.
    if (Count <= 0 || position_ < 0 || position_ >= size_)
        return 0;
    Int64 n = std::min<Int64>(Count, size_ - position_);
    std::memcpy(Buffer, static_cast<const Byte*>(memory_) + position_, static_cast<std::size_t>(n));
    position_ += n;
    return static_cast<int>(n);
}

// The target is not held to the bounds of the data. An offset that would wrap raises an error and
// leaves the position as it was.
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin)
{
    const Int64 from = Origin == soCurrent ? position_ : Origin == soEnd ? size_ : 0;
    Int64 target = 0;
    if (!PositionSum(from, Offset, target))
        throw EStreamError(L"Stream seek error");
    position_ = target;
    return position_;
}

// Writes the whole content whatever the current position is, and leaves that position alone.
void TCustomMemoryStream::SaveToStream(TStream* Stream)
{
    if (size_ > 0)
        Stream->WriteBuffer(memory_, size_);
}

void TCustomMemoryStream::SaveToFile(const String& FileName)
{
    TOwned<TFileStream> file(New<TFileStream>(FileName, fmCreate));
    SaveToStream(file.get());
}

int TMemoryStream::Write(const void* Buffer, int Count)
{
    Int64 end = 0;
    if (Count <= 0 || position_ < 0 || !PositionSum(position_, Count, end))
        return 0;
    // Writing past the end grows the stream to cover the gap: with a size of 10 and a position of
    // 20, five bytes make the size 25. Writing inside the data leaves the size alone.
    if (end > GetSize())
        SetSize(end);
    std::memcpy(data_.data() + position_, Buffer, static_cast<std::size_t>(Count));
    position_ = end;
    return Count;
}

void TMemoryStream::SetSize(Int64 NewSize)
{
    if (NewSize < 0)
        throw EStreamError(L"Invalid stream size");
    // Checked before the cast: a 32-bit size_t would wrap a large size.
    if (static_cast<uint64_t>(NewSize) > data_.max_size())
        throw EStreamError(L"Out of memory while expanding memory stream");
    Int64 old = position_;
    try {
        data_.resize(static_cast<std::size_t>(NewSize));
    } catch (const std::bad_alloc&) {
        throw EStreamError(L"Out of memory while expanding memory stream");
    } catch (const std::length_error&) {
        throw EStreamError(L"Out of memory while expanding memory stream");
    }
    // Resizing may move the storage, so the base class must get the new pointer before the next
    // read or write.
    SetPointer(data_.data(), static_cast<Int64>(data_.size()));
    if (old > NewSize)
        position_ = NewSize;
}

void TMemoryStream::Clear()
{
    data_.clear();
    data_.shrink_to_fit();
    SetPointer(nullptr, 0);
    position_ = 0;
}

// Takes the source from its beginning, whatever its position was, and replaces the present
// content. This stream ends at position 0, ready to be read.
void TMemoryStream::LoadFromStream(TStream* Stream)
{
    Stream->SetPosition(0);
    Int64 size = Stream->GetSize();
    SetSize(size);
    if (size > 0)
        Stream->ReadBuffer(data_.data(), size);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName)
{
    TOwned<TFileStream> file(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
    LoadFromStream(file.get());
}

TResourceStream::TResourceStream(HINSTANCE Instance, const String& ResName, LPCWSTR ResType)
{
    Initialize(Instance, ResName.c_str(), ResType, ResName);
}

TResourceStream::TResourceStream(HINSTANCE Instance, int ResID, LPCWSTR ResType)
{
    Initialize(Instance, MAKEINTRESOURCEW(ResID), ResType, IntToStr(ResID));
}

// Takes the name in the form FindResourceW wants, which may be a number packed into a pointer, and
// a separate readable one for the error message.
void TResourceStream::Initialize(HINSTANCE Instance, LPCWSTR Name, LPCWSTR ResType,
                                 const String& displayName)
{
    HRSRC info = FindResourceW(Instance, Name, ResType);
    HGLOBAL global = info ? LoadResource(Instance, info) : nullptr;
    if (!global)
        throw EResNotFound(L"Resource " + displayName + L" not found");
    // Resources stay mapped for the life of the module; nothing to free.
    SetPointer(LockResource(global), SizeofResource(Instance, info));
}

int TResourceStream::Write(const void*, int)
{
    throw EStreamError(L"Can't write to a read-only resource stream");
}

// ---------------------------------------------------------------------------
// TStringStream

TStringStream::TStringStream(const String& AString, TEncoding* AEncoding)
    : encoding_(TEncoding::Shared(AEncoding ? AEncoding : TEncoding::UTF8()))
{
    WriteString(AString);
    // Writing the initial text left the position at its end; going back lets the first read start
    // with that text, and a first write overwrites it.
    SetPosition(0);
}

// Decodes the whole content, not just what follows the position, and leaves the position
// unchanged.
String TStringStream::DataString()
{
    return encoding_->GetString(static_cast<const Byte*>(Memory()),
                                static_cast<std::size_t>(GetSize()));
}

// Count is in bytes, not characters: in UTF-8 an "é" needs 2. The buffer is cut to what was really
// read before decoding, so a short read adds no stray zero characters.
String TStringStream::ReadString(int Count)
{
    TBytes bytes(static_cast<std::size_t>(std::max(0, Count)));
    bytes.resize(static_cast<std::size_t>(Read(bytes.data(), Count)));
    return encoding_->GetString(bytes);
}

void TStringStream::WriteString(const String& AString)
{
    TBytes bytes = encoding_->GetBytes(AString);
    if (!bytes.empty())
        WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}
