#pragma once
// INF files: the names and a few font-wide values that Windows font
// installers read beside a Type 1 font. Flags as the AFM writer's.

#include <cstdint>
#include <string>

#include "model/metricsinfo.h"

namespace morvane {

int WriteInf(CMetricsInfo& info, const char* path, int32_t flags);
std::string InfText(const CMetricsInfo& info, int32_t flags);

}  // namespace morvane
