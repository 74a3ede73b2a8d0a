// The pointer is part of what the user sees: a test that moves it by real
// input leaves it where it found it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

namespace testing_support {

// Puts the pointer back where it was as it goes.
class TPointerKept {
public:
    TPointerKept() { GetCursorPos(&found_); }
    ~TPointerKept() { SetCursorPos(found_.x, found_.y); }
    TPointerKept(const TPointerKept&) = delete;
    TPointerKept& operator=(const TPointerKept&) = delete;

private:
    POINT found_{};
};

// Fails each test that ends with the pointer elsewhere than it began.
class TPointerWatch : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { GetCursorPos(&found_); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        POINT now{};
        GetCursorPos(&now);
        EXPECT_TRUE(now.x == found_.x && now.y == found_.y)
            << "the test left the pointer at " << now.x << ", " << now.y << ", found at " << found_.x << ", "
            << found_.y;
    }
    POINT found_{};
};

// For a test program's static set-up: every test of it is watched.
inline bool WatchThePointer()
{
    testing::UnitTest::GetInstance()->listeners().Append(new TPointerWatch);
    return true;
}

} // namespace testing_support
