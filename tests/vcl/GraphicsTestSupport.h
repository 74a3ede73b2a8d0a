// Helpers shared by the graphics tests: fixture files and GDI leak checks.
#pragma once
#include <gtest/gtest.h>
#include "Graphics.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include <vector>

namespace graphics_test {

// A file of tests/fixtures/vcl.
inline String Fixture(const String& name)
{
    return testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\" + name;
}

using testing_support::StreamOf;

// The graphics tests read bytes as numbers.
inline std::vector<Byte> BytesOf(TMemoryStream* stream)
{
    return testing_support::BytesOf<std::vector<Byte>>(stream);
}

inline std::vector<Byte> ReadFixture(const String& name)
{
    TOwned<TMemoryStream> file(New<TMemoryStream>());
    file->LoadFromFile(Fixture(name));
    return BytesOf(file.get());
}

// A fixture whose tests must leave the process's GDI object count as they found it.
class GdiLeakTest : public testing::Test {
protected:
    void SetUp() override { gdiBefore_ = testing_support::GdiObjectCount(); }
    void TearDown() override
    {
        EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore_) << "GDI objects left behind";
    }

private:
    DWORD gdiBefore_ = 0;
};

} // namespace graphics_test
