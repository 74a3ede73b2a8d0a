// The units a benchmark program runs on: initialized in link order when the
// guard is made and finalized in reverse when it goes, as the program's
// entry does, also when a benchmark gives up early.
#pragma once
#include <initializer_list>
#include <vector>
#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"
#include "SysUtils.h"

namespace bench {

struct TUnit {
    void (*Initialize)();
    void (*Finalize)();
};

class TStartedUnits {
public:
    explicit TStartedUnits(std::vector<TUnit> Units) : units_(std::move(Units))
    {
        for (const TUnit& unit : units_)
            unit.Initialize();
    }
    ~TStartedUnits()
    {
        for (auto unit = units_.rbegin(); unit != units_.rend(); ++unit)
            unit->Finalize();
    }
    TStartedUnits(const TStartedUnits&) = delete;
    TStartedUnits& operator=(const TStartedUnits&) = delete;

private:
    std::vector<TUnit> units_;
};

// The run time and the visual library, then More.
inline std::vector<TUnit> VisualUnits(std::initializer_list<TUnit> More = {})
{
    std::vector<TUnit> units{{SysUtils_Initialize, SysUtils_Finalize},
                             {Graphics_Initialize, Graphics_Finalize},
                             {Controls_Initialize, Controls_Finalize},
                             {Forms_Initialize, Forms_Finalize}};
    units.insert(units.end(), More);
    return units;
}

} // namespace bench
