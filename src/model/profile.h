#pragma once
// The application profile: named sections of keys with integer or text
// values. The core reads and writes its settings through this interface; the
// platform layer stores it in a file. Text values are bytes in the Windows
// ANSI code page.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

class IProfile {
public:
    virtual ~IProfile() = default;

    // The value of a key as an integer: leading blanks, an optional sign and
    // decimal digits (a value that does not start with a number reads as 0);
    // fallback when the key is missing.
    virtual int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) = 0;
    // The whole text of a key; fallback when the key is missing.
    virtual std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) = 0;
    virtual void WriteInt(std::string_view section, std::string_view key, int32_t value) = 0;
    virtual void WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
};

// The integer at the start of a profile text, read as the profile's GetInt
// does: leading blanks, an optional sign, decimal digits; 0 when there are no
// digits. Values beyond 32 bits wrap as an unsigned 32-bit accumulation does.
int32_t ParseProfileInt(std::string_view text);

}  // namespace morvane
