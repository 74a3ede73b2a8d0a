// hintfuzz: feeds mutated hint template streams ("AShh") through
// TsAlphaHints.LoadFromStream until the time limit, then prints how many
// inputs ended which way, the slowest input and the GDI objects left. Every
// input is written to <folder>\current.bin before it is tried, so that one
// that crashes or hangs the process is still there afterwards; a watchdog
// ends the run when one input takes longer than the hang limit. A failed
// load must leave Templates as it was; one that does not is counted apart.
// Inputs whose magic was mutated go through the stream reader alone (the
// component would stop at its message box).
//
// Usage: hintfuzz [seconds [folder [seed [fixtures]]]]
//        (defaults: 180, .\hintfuzz-out, 1, tests\fixtures\skin\hints)
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Forms.h"
#include "FuzzHarness.h"
#include "SysUtils.h"
#include "acAlphaHints.h"
#include "acComponentsStartup.h"
#include "acGraphicsStartup.h"

namespace {

using fuzz::TRandom;

const int32_t Interesting[] = {0, 1, -1, 63, 64, 255, 32767, 32768, 65535, 0x7FFFFFFF, INT32_MIN, -64};

std::string Mutate(std::string bytes, TRandom& r, std::string& name)
{
    if (bytes.empty())
        return bytes;
    switch (r.Below(6)) {
    case 0: {
        name = "flip bits";
        for (uint32_t n = 1 + r.Below(8); n > 0; --n)
            bytes[r.Below(uint32_t(bytes.size()))] ^= char(1u << r.Below(8));
        break;
    }
    case 1:
        name = "cut";
        bytes.resize(r.Below(uint32_t(bytes.size())));
        break;
    case 2: {
        name = "interesting int";
        if (bytes.size() >= 4) {
            const int32_t v = Interesting[r.Below(std::size(Interesting))];
            std::memcpy(&bytes[r.Below(uint32_t(bytes.size() - 3))], &v, 4);
        }
        break;
    }
    case 3: {
        name = "random byte";
        bytes[r.Below(uint32_t(bytes.size()))] = char(r.Below(256));
        break;
    }
    case 4: {
        name = "duplicate block";
        const uint32_t at = r.Below(uint32_t(bytes.size()));
        const uint32_t n = r.Below(uint32_t(bytes.size() - at)) + 1;
        bytes.insert(r.Below(uint32_t(bytes.size())), bytes.substr(at, n));
        break;
    }
    default: {
        name = "insert bytes";
        std::string junk;
        for (uint32_t n = 1 + r.Below(16); n > 0; --n)
            junk += char(r.Below(256));
        bytes.insert(r.Below(uint32_t(bytes.size())), junk);
    }
    }
    return bytes;
}

std::string Try(acAlphaHints::TsAlphaHints* Hints, const std::string& Bytes)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    if (!Bytes.empty())
        stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    stream->SetPosition(0);
    const int before = Hints->GetTemplates()->Count();
    try {
        if (Bytes.size() < 4 || std::memcmp(Bytes.data(), "AShh", 4) != 0) {
            TOwned<TacHintTemplate> detached(New<TacHintTemplate>(nullptr));
            return ReadHintTemplate(stream.get(), detached.get()) ? "read with a wrong magic (WRONG)"
                                                                  : "unknown format";
        }
        TacHintTemplate* t = Hints->LoadFromStream(stream.get());
        if (!t)
            return "no template (WRONG)";
        // Loaded templates go again: the collection stays small.
        Hints->GetTemplates()->Delete(t->GetIndex());
        return "loaded";
    } catch (const EReadError& e) {
        if (Hints->GetTemplates()->Count() != before)
            return "read error with Templates changed (WRONG)";
        String m = e.Message();
        return "read error: " + std::string(m.begin(), m.end());
    } catch (const Exception& e) {
        String m = e.Message();
        return "other exception (WRONG): " + std::string(m.begin(), m.end());
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const double seconds = argc > 1 ? _wtof(argv[1]) : 180;
    const std::wstring folder = argc > 2 ? argv[2] : L"hintfuzz-out";
    TRandom random{argc > 3 ? static_cast<uint64_t>(_wtoi64(argv[3])) : 1};
    const std::wstring fixtures = argc > 4 ? argv[4] : L"tests\\fixtures\\skin\\hints";

    SysUtils_Initialize();
    Graphics_Initialize();
    Controls_Initialize();
    Forms_Initialize();
    SkinGraphics_Initialize();
    acAlphaHints_Initialize();

    std::vector<std::string> corpus;
    for (const wchar_t* name : {L"corners.hint", L"single.hint"}) {
        std::string bytes = fuzz::Load(fixtures + L"\\" + name);
        if (!bytes.empty())
            corpus.push_back(std::move(bytes));
    }
    TOwned<acAlphaHints::TsAlphaHints> hints(New<acAlphaHints::TsAlphaHints>(nullptr));
    {
        // The default template, written with its picture as a bitmap.
        TOwned<TMemoryStream> own(New<TMemoryStream>());
        hints->SaveToStream(own.get());
        corpus.emplace_back(static_cast<const char*>(own->Memory()), static_cast<std::size_t>(own->GetSize()));
    }
    std::printf("%zu seed streams\n", corpus.size());
    {
        fuzz::TRun run(folder);
        run.MarkGdiStart();
        const double deadline = fuzz::Seconds() + seconds;
        while (fuzz::Seconds() < deadline) {
            std::string bytes = corpus[random.Below(uint32_t(corpus.size()))];
            std::string name;
            for (uint32_t n = 1 + random.Below(3); n > 0; --n) {
                std::string step;
                bytes = Mutate(bytes, random, step);
                name += name.empty() ? step : " + " + step;
            }
            run.Timed(name, bytes, [&] { return Try(hints.get(), bytes); });
        }
        run.Stop();
        run.PrintCounts(seconds);
        hints.reset();
        run.PrintGdiLeft();
    }
    acAlphaHints_Finalize();
    SkinGraphics_Finalize();
    Forms_Finalize();
    Controls_Finalize();
    Graphics_Finalize();
    SysUtils_Finalize();
    return 0;
}
