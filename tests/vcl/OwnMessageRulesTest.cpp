// The message guard's rule, said in words, against the table the guard
// reads: each cell is covered by exactly one statement and holds its letter.
#include <gtest/gtest.h>
#include "OwnMessageRules.h"
#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

bool OneOf(TMessageClass Class, std::initializer_list<TMessageClass> Classes)
{
    return std::find(Classes.begin(), Classes.end(), Class) != Classes.end();
}

const struct {
    const char* Words;
    bool (*Covers)(TMessageClass Class, TWay Way);
    char Letter;
} Statements[] = {
    {"a timer message naming a procedure no timer has is refused however it comes, at every window",
     [](TMessageClass Class, TWay) { return Class == mcTimerCall; }, 'R'},
    {"any other post to a window that is not ours passes untouched",
     [](TMessageClass Class, TWay Way) { return Class != mcTimerCall && Way == rwPostedElsewhere; }, 'A'},
    {"a message that means nothing to our code or the platform's controls passes at a window of ours",
     [](TMessageClass Class, TWay Way) { return Class == mcOther && Way != rwPostedElsewhere; }, 'A'},
    {"the class library's numbers at a window of ours are taken only as deliveries of ours",
     [](TMessageClass Class, TWay Way) { return Class == mcControl && Way != rwPostedElsewhere; }, 'W'},
    {"a command whose values only we give, sent to a window of ours, is taken only as a delivery of ours",
     [](TMessageClass Class, TWay Way) { return Class == mcOurCommand && Way == rwSentToOurs; }, 'W'},
    {"a command whose values only we give, posted to a window of ours, is refused as it leaves the queue",
     [](TMessageClass Class, TWay Way) { return Class == mcOurCommand && Way == rwPostedToOurs; }, 'R'},
    {"a command that sets state, a record notification, a handle, an address, an edit command with values "
     "or another device context from elsewhere at a window of ours is refused",
     [](TMessageClass Class, TWay Way) {
         return Way != rwPostedElsewhere &&
                OneOf(Class, {mcOwnThreadCommand, mcThreadOnly, mcHandleRequest, mcUnusableAddress, mcAddress,
                              mcSmallAddress, mcEditCommandWithValues, mcOtherDeviceContext});
     },
     'R'},
};

const char* const ClassNames[MessageClasses] = {
    "control",       "own-thread command", "our command",   "thread only",
    "handle request", "unusable address",  "address",       "small address",
    "edit command with values", "other device context", "timer call", "other"};
const char* const WayNames[Ways] = {"sent to ours", "posted to ours", "posted elsewhere"};

} // namespace

TEST(OwnMessageRules, EveryCellIsTheRuleSaidInWords)
{
    for (int c = 0; c < MessageClasses; ++c)
        for (int w = 0; w < Ways; ++w) {
            const auto Class = static_cast<TMessageClass>(c);
            const auto Way = static_cast<TWay>(w);
            SCOPED_TRACE(std::string(ClassNames[c]) + ", " + WayNames[w]);
            int covering = 0;
            for (const auto& statement : Statements)
                if (statement.Covers(Class, Way)) {
                    ++covering;
                    EXPECT_EQ(Rule(Class, Way), statement.Letter) << statement.Words;
                }
            EXPECT_EQ(covering, 1) << "statements saying what happens here";
        }
}
