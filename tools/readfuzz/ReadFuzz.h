// What a reader under the read fuzzer gives: its seed inputs, a target that
// holds a good value, a load of one input into it, a use of what was loaded
// (a draw, a paint), and a fingerprint that tells whether a refused input
// left the target as it was.
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Classes.h"
#include "FuzzHarness.h"
#include "StreamBytes.h"

namespace readfuzz {

using fuzz::TRandom;

// The generic damage: bit flips, cuts, interesting numbers, copies and
// insertions of blocks, words of the text formats. Name says what was done.
std::string Mutate(std::string Bytes, TRandom& Random, std::string& Name);

class TReader {
public:
    virtual ~TReader() = default;
    virtual std::vector<std::string> Seeds() = 0;
    // One step of damage; readers whose input is a container of files
    // damage one file inside.
    virtual std::string Damage(const std::string& Bytes, TRandom& Random, std::string& Name)
    {
        return Mutate(Bytes, Random, Name);
    }
    // Loads the input into the target: true when it was taken, false (with
    // the reason in Outcome) when it was refused. Exceptions of the class
    // library are refusals; anything else escaping is a fault.
    virtual bool Load(const std::string& Bytes, std::string& Outcome) = 0;
    // What was loaded, used as the program would use it (drawn, painted).
    virtual void Use() {}
    // The target's state, compared around a refused load.
    virtual std::string Fingerprint() = 0;
    // After a load that was taken: the target back to a good value (not measured).
    virtual void Restore() {}
};

// The readers by name, each made once per run; the folder holds files the
// reader writes for itself.
struct TReaderInfo {
    const char* Name;
    const char* What;
    std::unique_ptr<TReader> (*Make)(const std::wstring& Folder);
};
const std::vector<TReaderInfo>& Readers();

// Shared by the readers.
std::wstring FixturesDir();
std::string FixtureBytes(const std::wstring& RelativePath);
std::string Narrow(const std::wstring& Text);
std::wstring Widen(const std::string& Bytes);
std::string Hash(const void* Data, std::size_t Size);
std::string ErrorOutcome(const std::exception& E);
// The processor time this thread has used, in seconds.
double ThreadSeconds();
using testing_support::BytesOf;
using testing_support::StreamOf;
// Runs Action and answers each message box it shows at once; the boxes'
// texts joined by "|".
std::wstring AnsweringBoxes(const std::function<void()>& Action);

} // namespace readfuzz
