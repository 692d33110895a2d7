#pragma once
// INF files: the names and a few font-wide values that Windows font
// installers read beside a Type 1 font. Flags as the AFM writer's.

#include <cstdint>
#include <string>

#include "base/status.h"

#include "model/metricsinfo.h"

namespace morvane {

// Result code 4 when the file cannot be written.
IoStatus WriteInf(const CMetricsInfo& info, const char* path, int32_t flags);

// The INF that goes with the AFM at afmPath: beside the file the AFM is
// written to (beside the file a symbolic link points to), with the
// extension ".inf".
std::string InfPathBeside(const std::string& afmPath);
// Writes the AFM at afmPath and its INF (InfPathBeside) as one save: both
// files new, or, when either cannot be written, both as they were (result
// code 4; the failing file is named in the status's where).
IoStatus WriteAfmAndInf(const CMetricsInfo& info, const std::string& afmPath, int32_t flags);
std::string InfText(const CMetricsInfo& info, int32_t flags);

}  // namespace morvane
