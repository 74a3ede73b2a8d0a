// Streams in memory, over files and over resources.
#include <gtest/gtest.h>
#include "Classes.h"
#include "TestSupport.h"
#include <cstring>

using testing_support::TempDir;

TEST(Streams, MemoryStreamGrowsSeeksAndReadsBack)
{
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    m->WriteBuffer("hello", 5);
    EXPECT_EQ(m->GetSize(), 5);
    EXPECT_EQ(m->GetPosition(), 5);
    m->SetPosition(8);
    m->WriteBuffer("!", 1);
    EXPECT_EQ(m->GetSize(), 9);
    EXPECT_EQ(std::memcmp(m->Memory(), "hello\0\0\0!", 9), 0) << "the gap is zero-filled";

    EXPECT_EQ(m->Seek(-4, soEnd), 5);
    char buf[8] = {};
    EXPECT_EQ(m->Read(buf, 8), 4) << "a read stops at the end";
    EXPECT_EQ(m->Read(buf, 8), 0);
    m->Seek(-9, soCurrent);
    m->ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "hello");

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
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    src->WriteBuffer(data.data(), static_cast<Int64>(data.size()));

    TOwned<TMemoryStream> dst(New<TMemoryStream>());
    src->SetPosition(10);
    EXPECT_EQ(dst->CopyFrom(src.get(), 20), 20);
    EXPECT_EQ(std::memcmp(dst->Memory(), data.data() + 10, 20), 0);
    EXPECT_EQ(dst->CopyFrom(src.get(), 0), static_cast<Int64>(data.size()));
    EXPECT_EQ(dst->GetSize(), static_cast<Int64>(data.size()) + 20);
    EXPECT_EQ(std::memcmp(static_cast<char*>(dst->Memory()) + 20, data.data(), data.size()), 0);
    src->SetPosition(static_cast<Int64>(data.size()) - 5);
    EXPECT_THROW(dst->CopyFrom(src.get(), 10), EReadError);
    EXPECT_EQ(dst->GetSize(), static_cast<Int64>(data.size()) + 20) << "a failed copy adds nothing";
    // A count far past what the source holds, as a damaged file may state it.
    src->SetPosition(0);
    EXPECT_THROW(dst->CopyFrom(src.get(), Int64(3) << 30), EReadError);
    EXPECT_EQ(dst->GetSize(), static_cast<Int64>(data.size()) + 20);

    // Into the middle of what the target holds: the bytes after the copy stay.
    dst->SetPosition(5);
    src->SetPosition(0);
    EXPECT_EQ(dst->CopyFrom(src.get(), 3), 3);
    EXPECT_EQ(dst->GetPosition(), 8);
    EXPECT_EQ(dst->GetSize(), static_cast<Int64>(data.size()) + 20);
    EXPECT_EQ(std::memcmp(static_cast<char*>(dst->Memory()) + 5, data.data(), 3), 0);
    EXPECT_EQ(static_cast<char*>(dst->Memory())[8], data[18]);
}

// A copy that fails leaves the target as it was: its size, every byte and
// its position; a position before the target's memory takes nothing.
TEST(Streams, AFailedCopyLeavesTheTargetAsItWas)
{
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

TEST(Streams, FileStreamCreatesOpensAndSharesAsAsked)
{
    TempDir temp;
    const String name = temp.File(L"данные.bin");
    {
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
        EXPECT_EQ(f->Write("x", 1), 0) << "opened for reading only";
        EXPECT_THROW(f->WriteBuffer("x", 1), EWriteError);

        // Another reader is welcome, a writer is not.
        TOwned<TFileStream> reader(New<TFileStream>(name, fmOpenRead | fmShareDenyNone));
        EXPECT_EQ(reader->GetSize(), 10);
        EXPECT_THROW(New<TFileStream>(name, fmOpenWrite | fmShareDenyNone), EFOpenError);
    }
    {
        TOwned<TFileStream> f(New<TFileStream>(name, fmOpenReadWrite | fmShareExclusive));
        EXPECT_THROW(New<TFileStream>(name, fmOpenRead | fmShareDenyNone), EFOpenError);
        f->Seek(0, soEnd);
        f->WriteBuffer("AB", 2);
        f->SetSize(4);
        EXPECT_EQ(f->GetSize(), 4);
    }
    try {
        New<TFileStream>(temp.File(L"missing.bin"), fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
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
    TempDir temp;
    const String name = temp.File(L"big.bin");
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
