// Tests that need a folder only a script can make here (a full disk, a
// symbolic link of the Linux side, a folder that takes no new file): the
// script names it in an environment variable, and without it they skip.
#pragma once

#include <gtest/gtest.h>
#include "TestSupport.h"

class TScriptFolderTest : public testing::Test {
protected:
    TScriptFolderTest(const wchar_t* Variable, const char* Script) : variable_(Variable), script_(Script) {}
    void SetUp() override
    {
        folder = testing_support::FolderNamedBy(variable_);
        if (folder.empty())
            GTEST_SKIP() << "runs under " << script_ << ", which makes its folder";
    }
    // With a trailing delimiter.
    std::wstring folder;

private:
    const wchar_t* variable_;
    const char* script_;
};
