#pragma once
// Adobe Font Metrics files: the keyword vocabulary, and reading and writing
// a metrics snapshot. Readers and writers return a status. Writers go
// through a safe save: a failed write leaves the old file as it was. Flags
// bits 0-1 of the AFM and INF writers choose the encoding words (see
// AfmEncodingIsStandard).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"

#include "model/metricsinfo.h"

namespace morvane {

constexpr int32_t kAfmKeywordCount = 54;
extern const char* const g_AfmKeywords[kAfmKeywordCount];

// The number of the first keyword equal to word ignoring case; -1 for none.
int AfmKeywordIndex(std::string_view word);

// The longest glyph name.
constexpr size_t kAfmMaxName = 255;

// Result code 4 on failure: a file that cannot be read, or a value that
// does not read (the status names its line).
IoStatus ReadAfm(CMetricsInfo& info, const char* path);
IoStatus ReadAfmText(CMetricsInfo& info, std::span<const uint8_t> text);
// Result code 4 when the file cannot be written.
IoStatus WriteAfm(const CMetricsInfo& info, const char* path, int32_t flags);
std::string AfmText(const CMetricsInfo& info, int32_t flags);
// True when the AFM and INF writers name the standard encoding: flags
// bits 0-1 equal to 1, or 2 with encoding kind 1 or 2, or 0 with encoding
// kind 1 or 2 (the writer then names the encoding the snapshot has); never
// for charset kinds 2 and 4.
bool AfmEncodingIsStandard(const CMetricsInfo& info, int32_t flags);

}  // namespace morvane
