#pragma once
// The application profile in an INI file through QSettings. Values are bytes
// in the Windows ANSI code page; a value written by hand with commas (which
// QSettings reads as a list) reads back as one string, its parts joined with
// ", ".

#include <memory>
#include <string>

#include "model/profile.h"

class QSettings;

namespace morvane {

class CIniProfile : public IProfile {
public:
    // The profile in the given file.
    explicit CIniProfile(const std::string& path);
    ~CIniProfile() override;

    // The user's profile: Morvane/Morvane.ini under the configuration folder
    // ($XDG_CONFIG_HOME, else ~/.config).
    static std::string DefaultPath();

    int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) override;
    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) override;
    void WriteInt(std::string_view section, std::string_view key, int32_t value) override;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
    // Writes pending changes to the file; false when that failed.
    bool Flush();

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace morvane
