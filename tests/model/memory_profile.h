/*
 * Lets option tests seed stored text, run Load or Save, and inspect the outcome without touching a
 * real profile. WriteInt goes through WriteString, so numbers and text share one map and one log,
 * while Set fills the map without logging.
 */
#pragma once
// A profile in memory: every value kept as its text under "section/key", as
// a profile file holds it; the keys recorded in the order they were written.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/profile.h"

namespace morvane::testing {

class MemoryProfile : public IProfile {
public:
    std::map<std::string, std::string> values;
    // Holds keys without their section; a key written twice appears twice.
    std::vector<std::string> written;

    int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) override
    {
        auto it = values.find(Name(section, key));
        // The fallback serves absent keys alone; text that is present but not a number goes to the
        // parser, which gives 0 for "abc".
        return it == values.end() ? fallback : ParseProfileInt(it->second);
    }
    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) override
    {
        auto it = values.find(Name(section, key));
        return it == values.end() ? std::string(fallback) : it->second;
    }
    void WriteInt(std::string_view section, std::string_view key, int32_t value) override
    {
        WriteString(section, key, std::to_string(value));
    }
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override
    {
        values[Name(section, key)] = std::string(value);
        written.push_back(std::string(key));
    }
    // Set and Get are tied to the "Options" section.
    void Set(std::string_view key, std::string value) { values[Name("Options", key)] = std::move(value); }
    std::string Get(std::string_view key) { return values[Name("Options", key)]; }

    static std::string Name(std::string_view section, std::string_view key)
    {
        return std::string(section) + "/" + std::string(key);
    }
};

}  // namespace morvane::testing
