// Streams in memory, over files and over resources.
#include <gtest/gtest.h>
#include "Classes.h"
#include "MemorySupport.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include <cstring>
#include <functional>
#include <limits>

using testing_support::TempDir;

TEST(Streams, MemoryStreamGrowsSeeksAndReadsBack)
{
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    m->WriteBuffer("hello", 5);
    EXPECT_EQ(m->GetSize(), 5);
    EXPECT_EQ(m->GetPosition(), 5);
    // Moving past the end grows nothing by itself; the one-byte write at 8 does, giving size 9
    // with bytes 5 to 7 as the gap.
    m->SetPosition(8);
    m->WriteBuffer("!", 1);
    EXPECT_EQ(m->GetSize(), 9);
    EXPECT_EQ(std::memcmp(m->Memory(), "hello\0\0\0!", 9), 0) << "the gap is zero-filled";

    // Size 9 less 4 is position 5, so the read of 8 gets the three gap bytes and "!" and leaves
    // the position at 9. Seeking back 9 from there returns to the start.
    EXPECT_EQ(m->Seek(-4, soEnd), 5);
    char buf[8] = {};
    EXPECT_EQ(m->Read(buf, 8), 4) << "a read stops at the end";
    EXPECT_EQ(m->Read(buf, 8), 0);
    m->Seek(-9, soCurrent);
    m->ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "hello");

    // ReadBuffer left the position at 5, which lies past the new end of 2.
    m->SetSize(2);
    EXPECT_EQ(m->GetPosition(), 2) << "shrinking pulls the position back";
    m->Clear();
    EXPECT_EQ(m->GetSize(), 0);
    EXPECT_EQ(m->GetPosition(), 0);
}

TEST(Streams, ReadBufferPastTheEndRaisesReadError)
{
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    m->WriteBuffer("abc", 3);
    // Two bytes are left from position 1, so a request for 3 must raise rather than hand back a
    // part. Position 10 is itself accepted; it is the read from there that raises.
    m->SetPosition(1);
    char buf[4];
    EXPECT_THROW(m->ReadBuffer(buf, 3), EReadError);
    m->SetPosition(10);
    EXPECT_THROW(m->ReadBuffer(buf, 1), EReadError);
    try {
        m->SetPosition(3);
        m->ReadBuffer(buf, 1);
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), L"Stream read error");
    }
}

TEST(Streams, CopyFromTakesACountOrTheWholeSource)
{
    TOwned<TMemoryStream> src(New<TMemoryStream>());
    std::string data(100000, 'x');
    // Because 7 is odd, the low bytes run through 256 different values before they repeat, so a
    // copy shifted by a few bytes would not compare equal.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    src->WriteBuffer(data.data(), static_cast<Int64>(data.size()));

    TOwned<TMemoryStream> dst(New<TMemoryStream>());
    src->SetPosition(10);
    // A count above zero copies from the source's current position, here bytes 10 to 29.
    EXPECT_EQ(dst->CopyFrom(src.get(), 20), 20);
    EXPECT_EQ(std::memcmp(dst->Memory(), data.data() + 10, 20), 0);
    // A count of 0 takes the source from its start, although its position is 30 by now. The 100000
    // bytes go in after the 20 already copied.
    EXPECT_EQ(dst->CopyFrom(src.get(), 0), static_cast<Int64>(data.size()));
    EXPECT_EQ(dst->GetSize(), static_cast<Int64>(data.size()) + 20);
    EXPECT_EQ(std::memcmp(static_cast<char*>(dst->Memory()) + 20, data.data(), data.size()), 0);
    src->SetPosition(static_cast<Int64>(data.size()) - 5);
    EXPECT_THROW(dst->CopyFrom(src.get(), 10), EReadError);
    EXPECT_EQ(dst->GetSize(), static_cast<Int64>(data.size()) + 20) << "a failed copy adds nothing";
    // A count far past what the source holds, as a damaged file may state it.
    src->SetPosition(0);
    // The count is 3221225472, more than a signed 32-bit int can hold; narrowed to one it would
    // turn negative.
    EXPECT_THROW(dst->CopyFrom(src.get(), Int64(3) << 30), EReadError);
    EXPECT_EQ(dst->GetSize(), static_cast<Int64>(data.size()) + 20);

    // Into the middle of what the target holds: the bytes after the copy stay.
    dst->SetPosition(5);
    src->SetPosition(0);
    EXPECT_EQ(dst->CopyFrom(src.get(), 3), 3);
    EXPECT_EQ(dst->GetPosition(), 8);
    EXPECT_EQ(dst->GetSize(), static_cast<Int64>(data.size()) + 20);
    EXPECT_EQ(std::memcmp(static_cast<char*>(dst->Memory()) + 5, data.data(), 3), 0);
    // The target's first 20 bytes came from data[10] onwards, so its byte 8 is data[18]. The three
    // bytes just copied covered only 5 to 7.
    EXPECT_EQ(static_cast<char*>(dst->Memory())[8], data[18]);
}

// A copy that fails leaves the target as it was: its size, every byte and
// its position; a position before the target's memory takes nothing.
TEST(Streams, AFailedCopyLeavesTheTargetAsItWas)
{
    // The target holds 64 bytes and the source 32. From 10, 40 bytes would end at 50, inside the
    // target; from 50 they would cross its end at 64; from 80 they would also leave a gap. At -8
    // the write error must be the one raised, even though 16 bytes from there would reach up to
    // position 8. writeError picks which of the two exceptions is expected.
    const struct {
        const char* what;
        Int64 position, count;
        bool writeError;
    } cases[] = {
        {"a position before the memory", -8, 16, true},
        {"a position before the memory, the whole source", -8, 0, true},
        {"over the middle, more than the source holds", 10, 40, false},
        {"across the end", 50, 40, false},
        {"past the end", 80, 40, false},
    };
    // The target holds capital letters only and the source digits and small letters, so a single
    // byte left over from a failed copy shows in the comparison.
    std::string before(64, '\0');
    for (std::size_t i = 0; i < before.size(); ++i)
        before[i] = static_cast<char>('A' + i % 26);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOwned<TMemoryStream> src(New<TMemoryStream>());
        src->WriteBuffer("0123456789abcdefghijklmnopqrstuv", 32);
        src->SetPosition(0);
        TOwned<TMemoryStream> dst(New<TMemoryStream>());
        dst->WriteBuffer(before.data(), 64);
        dst->SetPosition(c.position);
        if (c.writeError)
            EXPECT_THROW(dst->CopyFrom(src.get(), c.count), EWriteError);
        else
            EXPECT_THROW(dst->CopyFrom(src.get(), c.count), EReadError);
        EXPECT_EQ(dst->GetSize(), 64);
        EXPECT_EQ(std::string(static_cast<const char*>(dst->Memory()), 64), before);
        EXPECT_EQ(dst->GetPosition(), c.position);
    }
}

namespace {

// A source of Size bytes of a pattern that fails to give any past FailAt,
// noting the most memory the process held while it was read.
class TWatchedSource : public TStream {
public:
    TWatchedSource(Int64 Size, Int64 FailAt) : size_(Size), failAt_(FailAt) {}
    int Read(void* Buffer, int Count) override
    {
        // Memory is sampled on the first read and then on every eighth, so the peak is the highest
        // sample and not a continuous measurement.
        if (reads_++ % 8 == 0)
            peak_ = std::max(peak_, testing_support::MemoryInUse());
        // Gives what is left before the nearer of the two limits, at most Count. With failAt_
        // 70000 and position 65536, a request for 65536 bytes gets 4464 and the next one gets 0. A
        // position past the limit makes the difference negative, which the clamp turns into 0.
        const int n = static_cast<int>(std::clamp<Int64>(std::min<Int64>(failAt_, size_) - position_, 0, Count));
        for (int i = 0; i < n; ++i)
            static_cast<Byte*>(Buffer)[i] = static_cast<Byte>((position_ + i) * 7);
        position_ += n;
        return n;
    }
    int Write(const void*, int) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override
    {
        // The end is measured from size_ and not from failAt_, so the stream goes on claiming its
        // full size while giving fewer bytes. Positions are not checked here; Read copes with
        // those past the limit.
        position_ = (Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : size_) + Offset;
        return position_;
    }
    SIZE_T Peak() const { return peak_; }

private:
    Int64 size_, failAt_, position_ = 0;
    int reads_ = 0;
    SIZE_T peak_ = 0;
};

// A file whose writes fail once it has taken Limit bytes in all.
class TFillingFileStream : public TFileStream {
public:
    // The mode opens a file that is already there, so a test has to write it before making this
    // stream.
    TFillingFileStream(const String& FileName, Int64 Limit) : TFileStream(FileName, fmOpenReadWrite), limit_(Limit) {}
    int Write(const void* Buffer, int Count) override
    {
        // A write that would pass the limit is refused whole and not counted. The tally follows
        // the bytes asked for and not the position, so writing old bytes back over the same place
        // uses up the limit as well.
        if (written_ + Count > limit_)
            return 0;
        written_ += Count;
        return TFileStream::Write(Buffer, Count);
    }

private:
    Int64 limit_, written_ = 0;
};

// Byte i is the low eight bits of i * Step. With Step 13 it equals the watched source's i * 7 only
// where i is a multiple of 128, so nearly every byte that was overwritten and not put back would
// be noticed.
std::string Pattern(std::size_t Size, int Step)
{
    std::string bytes(Size, '\0');
    for (std::size_t i = 0; i < Size; ++i)
        bytes[i] = static_cast<char>(i * Step);
    return bytes;
}

} // namespace

// A copy over 16 MB of a file that fails near its end puts every byte back,
// keeping no more than about a megabyte of them in memory: it used to keep
// all it wrote over.
TEST(Streams, ACopyOverAFileKeepsWhatItWritesOverInBoundedMemory)
{
    TempDir temp;
    const String name = temp.File(L"large.bin");
    constexpr Int64 size = Int64(16) << 20;
    const std::string before = Pattern(static_cast<std::size_t>(size), 13);
    testing_support::WriteBytes(name, before);
    {
        TOwned<TFileStream> file(New<TFileStream>(name, fmOpenReadWrite));
        // The source claims the full 16 MB but stops 1000 bytes short, so the failure comes when
        // almost the whole file has been written over and has to be put back.
        TWatchedSource source(size, size - 1000);
        // Taken while the 16 MB string of expected bytes is already in memory, so that string is
        // not counted against the copy.
        const SIZE_T baseline = testing_support::MemoryInUse();
        EXPECT_THROW(file->CopyFrom(&source, size), EReadError);
        // A peak of 0 would mean that no sample was taken, and the check below would then pass
        // without having measured anything.
        ASSERT_GT(source.Peak(), 0u);
        // SIZE_T is unsigned: without the min, a peak below the baseline would wrap to a huge
        // number. The 4 MB allowed leaves room for other allocations, yet is far below the 16 MB
        // that keeping every overwritten byte would take.
        EXPECT_LT(source.Peak() - std::min(source.Peak(), baseline), SIZE_T(4) << 20)
            << "held while copying: " << (source.Peak() - std::min(source.Peak(), baseline)) << " bytes";
        EXPECT_EQ(file->GetPosition(), 0);
        EXPECT_EQ(file->GetSize(), size);
    }
    // The block above has closed the file by now. Comparing inside EXPECT_TRUE keeps a mismatch
    // from printing two strings of 16 MB, as EXPECT_EQ would.
    EXPECT_TRUE(testing_support::FileBytes(name) == before) << "every byte back";
}

// Where putting the bytes back fails too, the caller still learns why the
// copy stopped: the source's error, not the one of the way back.
TEST(Streams, AFailedCopyThatCannotBePutBackRaisesTheErrorThatStoppedIt)
{
    TempDir temp;
    const String name = temp.File(L"ten.bin");
    testing_support::WriteBytes(name, Pattern(200000, 3));
    // The copy may overwrite up to 70000 bytes before the source runs dry. Putting as many back
    // would bring the total to 140000, over the limit of 100000, so the way back fails as well.
    TOwned<TFillingFileStream> file(New<TFillingFileStream>(name, 100000));
    TWatchedSource source(70000, 70000);
    try {
        file->CopyFrom(&source, 200000);
        // ADD_FAILURE records a failure without throwing, so the handlers below see only what
        // CopyFrom raised. The empty EReadError handler is the passing case and has to stand
        // before the one for Exception, which would otherwise catch it.
        ADD_FAILURE() << "no error";
    } catch (const EReadError&) {
    } catch (const Exception& e) {
        ADD_FAILURE() << "raised " << e.what();
    }
}

TEST(Streams, FileStreamCreatesOpensAndSharesAsAsked)
{
    TempDir temp;
    const String name = temp.File(L"данные.bin");
    {
        // Each stream lives in a block of its own, so its handle is closed before the next block
        // opens the same file with another share mode.
        TOwned<TFileStream> f(New<TFileStream>(name, fmCreate));
        f->WriteBuffer("0123456789", 10);
        EXPECT_EQ(f->GetSize(), 10);
    }
    {
        TOwned<TFileStream> f(New<TFileStream>(name, fmOpenRead | fmShareDenyWrite));
        f->SetPosition(3);
        char buf[4] = {};
        f->ReadBuffer(buf, 4);
        EXPECT_EQ(std::string(buf, 4), "3456");
        // Write reports the refusal by returning 0; WriteBuffer turns the same shortfall into an
        // exception.
        EXPECT_EQ(f->Write("x", 1), 0) << "opened for reading only";
        EXPECT_THROW(f->WriteBuffer("x", 1), EWriteError);

        // Another reader is welcome, a writer is not.
        TOwned<TFileStream> reader(New<TFileStream>(name, fmOpenRead | fmShareDenyNone));
        EXPECT_EQ(reader->GetSize(), 10);
        // Windows checks sharing against the handles already open: f denies writing, so the new
        // stream fails even though it denies nothing itself.
        EXPECT_THROW(New<TFileStream>(name, fmOpenWrite | fmShareDenyNone), EFOpenError);
    }
    {
        TOwned<TFileStream> f(New<TFileStream>(name, fmOpenReadWrite | fmShareExclusive));
        EXPECT_THROW(New<TFileStream>(name, fmOpenRead | fmShareDenyNone), EFOpenError);
        f->Seek(0, soEnd);
        f->WriteBuffer("AB", 2);
        // The file had grown to 12 bytes with "AB"; cutting it to 4 leaves "0123", which the
        // memory stream loads further down.
        f->SetSize(4);
        EXPECT_EQ(f->GetSize(), 4);
    }
    try {
        New<TFileStream>(temp.File(L"missing.bin"), fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        // With a start position of 0, rfind can match only at the beginning, so this tests a
        // prefix. The reason that follows it is left unchecked.
        EXPECT_EQ(e.Message().rfind(L"Cannot open file \"" + temp.File(L"missing.bin") + L"\". ", 0), 0u)
            << e.what();
    }
    EXPECT_THROW(New<TFileStream>(temp.File(L"no\\such\\folder.bin"), fmCreate), EFCreateError);

    TOwned<TMemoryStream> m(New<TMemoryStream>());
    m->LoadFromFile(name);
    EXPECT_EQ(std::string(static_cast<char*>(m->Memory()), 4), "0123");
    m->SaveToFile(temp.File(L"copy.bin"));
    TOwned<TFileStream> copy(New<TFileStream>(temp.File(L"copy.bin"), fmOpenRead));
    EXPECT_EQ(copy->GetSize(), 4);
}

TEST(Streams, FilePositionsBeyondFourGigabytes)
{
    // Declared before the stream, so it is destroyed after it, once the file's handle is closed.
    TempDir temp;
    const String name = temp.File(L"big.bin");
    // This is 5368709123, which needs more than 32 bits. Were the upper half lost on the way, the
    // position would come out as 1073741827 and the checks below would fail.
    const Int64 beyond = 5LL * 1024 * 1024 * 1024 + 3;
    TOwned<TFileStream> f(New<TFileStream>(name, fmCreate));
    EXPECT_EQ(f->Seek(beyond, soBeginning), beyond);
    f->WriteBuffer("z", 1);
    EXPECT_EQ(f->GetSize(), beyond + 1);
    EXPECT_EQ(f->Seek(-1, soEnd), beyond);
    char c = 0;
    f->ReadBuffer(&c, 1);
    EXPECT_EQ(c, 'z');
    f->SetSize(0);
}

TEST(Streams, ResourceStreamReadsTheModulesOwnResource)
{
    // A manifest with the number 1 is the one Windows applies to the process of an executable, so
    // the suite has to be linked with one for this test to pass.
    TOwned<TResourceStream> r(New<TResourceStream>(HInstance(), 1, RT_MANIFEST));
    ASSERT_GT(r->GetSize(), 0);
    std::string text(static_cast<std::size_t>(r->GetSize()), '\0');
    r->ReadBuffer(text.data(), r->GetSize());
    EXPECT_NE(text.find("assembly"), std::string::npos);
    EXPECT_THROW(r->WriteBuffer("x", 1), EStreamError);
    try {
        New<TResourceStream>(HInstance(), L"NO_SUCH_RESOURCE", RT_RCDATA);
        ADD_FAILURE();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), L"Resource NO_SUCH_RESOURCE not found");
    }
}

// Far positions and impossible sizes: each raises and leaves the stream as
// it was (size, bytes, position). A position near the largest one plus a
// few bytes must not wrap to a place before the memory, so those cases run
// in a child process of this suite: written there, they end the process
// rather than the suite.
namespace {

// Set by the parent just before it starts a child, which inherits it. Its presence marks the
// process as a child and its value is the index into FarCases.
const wchar_t* const FarCaseVariable = L"TAVELIN_STREAM_FAR_CASE";
constexpr Int64 Last = std::numeric_limits<Int64>::max();

// A source of 70,000 bytes asked for 200,000: it fails after the first
// buffer of the copy has been written.
void CopyFromShortSource(TStream* Target)
{
    TOwned<TMemoryStream> src(New<TMemoryStream>());
    src->SetSize(70000);
    // The file case starts this at position 4 of 10 bytes, so the first buffer both overwrites old
    // bytes and lengthens the file. RunFarCase then expects both to be undone.
    src->SetPosition(0);
    EXPECT_THROW(Target->CopyFrom(src.get(), 200000), EReadError);
}

void CopyThree(TStream* Target)
{
    TOwned<TMemoryStream> src(New<TMemoryStream>());
    src->WriteBuffer("xyz", 3);
    src->SetPosition(0);
    // The source does hold the three bytes, so the error has to come from the writing side: Last -
    // 1 plus 3 is beyond what Int64 can hold.
    EXPECT_THROW(Target->CopyFrom(src.get(), 3), EWriteError);
}

// One row for each case: file chooses a file or a memory stream, position is where it stands when
// act runs, and inChild asks for a separate process. An act must leave size, bytes and position as
// they were, since RunFarCase checks them afterwards. Parent and child are the same executable, so
// an index means the same row in both.
const struct TFarCase {
    const char* what;
    bool file;
    Int64 position;
    bool inChild;
    std::function<void(TStream*)> act;
} FarCases[] = {
    {"memory: write at the last position", false, Last, true,
     [](TStream* s) {
         EXPECT_EQ(s->Write("abc", 3), 0);
         EXPECT_THROW(s->WriteBuffer("abc", 3), EWriteError);
     }},
    {"memory: copy to just before the last position", false, Last - 1, true, CopyThree},
    {"memory: seek past the last position", false, Last, false,
     [](TStream* s) { EXPECT_THROW(s->Seek(1, soCurrent), EStreamError); }},
    {"memory: seek from the end past the last position", false, 4, false,
     [](TStream* s) { EXPECT_THROW(s->Seek(Last, soEnd), EStreamError); }},
    {"memory: a negative size", false, 4, false, [](TStream* s) { EXPECT_THROW(s->SetSize(-3), EStreamError); }},
    {"memory: a size no memory holds", false, 4, false,
     [](TStream* s) { EXPECT_THROW(s->SetSize(Last), EStreamError); }},
    {"file: a negative size", true, 4, false, [](TStream* s) { EXPECT_THROW(s->SetSize(-3), EStreamError); }},
    {"file: a copy whose source fails part-way", true, 4, false, CopyFromShortSource},
};

void RunFarCase(const TFarCase& c)
{
    SCOPED_TRACE(c.what);
    TempDir temp;
    // The cast gives both branches one type; pointers to two unrelated derived classes have no
    // common type in a conditional expression.
    TOwned<TStream> stream(c.file ? static_cast<TStream*>(New<TFileStream>(temp.File(L"ten.bin"), fmCreate))
                                  : New<TMemoryStream>());
    stream->WriteBuffer("0123456789", 10);
    stream->SetPosition(c.position);
    c.act(stream.get());
    // Checked before the reading below moves the position.
    EXPECT_EQ(stream->GetPosition(), c.position);
    EXPECT_EQ(stream->GetSize(), 10);
    stream->SetPosition(0);
    char bytes[11] = {};
    // Asks for one byte more than expected, so a stream that had grown would show it. The eleventh
    // byte of the buffer stays zero and ends the string for the comparison.
    EXPECT_EQ(stream->Read(bytes, 11), 10);
    EXPECT_STREQ(bytes, "0123456789");
}

// The suite itself, running only the case numbered Index; its exit code.
DWORD RunFarCaseInChild(std::size_t Index)
{
    wchar_t self[MAX_PATH]{};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The path is quoted because it may contain spaces. The filter leaves out the parent test, so
    // the child runs only its own case.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=StreamsChild.*";
    // Must come before CreateProcessW: with no environment block passed, the child gets a copy of
    // this process's variables as they are at that moment.
    SetEnvironmentVariableW(FarCaseVariable, std::to_wstring(Index).c_str());
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it is given the string's own buffer and
    // not a constant.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    // Cleared whether or not the start succeeded; left set, it would make this process take itself
    // for a child.
    SetEnvironmentVariableW(FarCaseVariable, nullptr);
    if (!started)
        return static_cast<DWORD>(-1);
    const TKernelHandle process(pi.hProcess), thread(pi.hThread);
    // A child that hangs is ended after a minute with code 1, so the suite goes on and the case
    // counts as failed.
    if (WaitForSingleObject(process.Get(), 60000) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 1);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.Get(), &code);
    return code;
}

int FarCaseOfThisChild()
{
    wchar_t text[16]{};
    // The result is 0 when the variable is not set, which becomes -1 here, since 0 is a valid case
    // index.
    return GetEnvironmentVariableW(FarCaseVariable, text, 16) > 0 ? _wtoi(text) : -1;
}

} // namespace

TEST(Streams, FarPositionsAndImpossibleSizesRaiseAndKeepTheStream)
{
    // Without this, a child that came to run this test would start children of its own.
    if (FarCaseOfThisChild() >= 0)
        GTEST_SKIP() << "the child runs only its own case";
    for (std::size_t i = 0; i < std::size(FarCases); ++i) {
        if (FarCases[i].inChild)
            EXPECT_EQ(RunFarCaseInChild(i), 0u) << FarCases[i].what << ": the child process failed or ended "
                                                << "by a fault (its output is above)";
        else
            RunFarCase(FarCases[i]);
    }
}

TEST(StreamsChild, OneFarCase)
{
    const int index = FarCaseOfThisChild();
    if (index < 0)
        GTEST_SKIP() << "runs in the child process that the far-position test starts";
    // A fault ends the child at once with its code, with no debugger to wait for.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
    // An index from the environment may be out of range; the assertion ends the test before it
    // reaches the array.
    ASSERT_LT(static_cast<std::size_t>(index), std::size(FarCases));
    RunFarCase(FarCases[index]);
}
