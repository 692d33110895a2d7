#pragma once
// Printer Font Metrics files: reading and writing a metrics snapshot.
// Readers and writers return a status whose result code is the format's:
// 4 (a file that cannot be read or written, a short file or a table
// outside it) or -2 (last code below the first; nothing encoded); the
// writer goes through a safe save.

#include <cstdint>
#include <span>
#include <vector>

#include "base/status.h"
#include "model/metricsinfo.h"

namespace morvane {

IoStatus ReadPfm(CMetricsInfo& info, const char* path);
IoStatus ReadPfmBytes(CMetricsInfo& info, std::span<const uint8_t> bytes);
// Refuses (code -2, nothing written) when no code of the encoding names an
// entry. Sets the font information's weight index.
IoStatus WritePfm(CMetricsInfo& info, const char* path, int32_t flags);
IoStatus PfmBytes(CMetricsInfo& info, int32_t flags, std::vector<uint8_t>& out);

}  // namespace morvane
