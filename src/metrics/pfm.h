#pragma once
// Printer Font Metrics files: reading and writing a metrics snapshot.
// Readers return 0 on success, else a non-zero code with the reason in the
// snapshot's status; the writer goes through a safe save.

#include <cstdint>
#include <span>
#include <vector>

#include "model/metricsinfo.h"

namespace morvane {

// 0, 4 (a short file or a table outside it), -2 (last code below the
// first).
int ReadPfm(CMetricsInfo& info, const char* path);
int ReadPfmBytes(CMetricsInfo& info, std::span<const uint8_t> bytes);
// 0, 4 (the file could not be written), -2 (no code of the encoding names
// an entry; nothing written). Sets the font information's weight index.
int WritePfm(CMetricsInfo& info, const char* path, int32_t flags);
int PfmBytes(CMetricsInfo& info, int32_t flags, std::vector<uint8_t>& out);

}  // namespace morvane
