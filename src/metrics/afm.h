#pragma once
// The keyword vocabulary of Adobe Font Metrics files. Reading and writing
// are CMetricsInfo::ReadAfm and CMetricsInfo::WriteAfm (model/metricsinfo.h).

#include <cstdint>
#include <string_view>

namespace morvane {

constexpr int32_t kAfmKeywordCount = 54;
extern const char* const g_AfmKeywords[kAfmKeywordCount];

// The number of the first keyword equal to word ignoring case; -1 for none.
int AfmKeywordIndex(std::string_view word);

// The longest glyph name.
constexpr size_t kAfmMaxName = 255;

}  // namespace morvane
