// Visual-styles functions of the drop-down editor controls.
#pragma once

#include "XPVSLoader.h"

XPVS_UNIT_DECLARATIONS(ATXPVS)

namespace ATXPVS {
using TThemeData = xpvs::TThemeData<OpenThemeData, CloseThemeData, DrawThemeBackground>;
} // namespace ATXPVS
