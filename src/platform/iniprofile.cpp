/*
 * Stores integers and strings by section and key in an INI file, converting between code page
 * bytes and QString at each access so that callers handle bytes only. Integers are kept as decimal
 * text and read back through GetString. Changes may stay in memory until a sync; Flush and the
 * destructor both force one, but only Flush reports whether it worked.
 */
#include "platform/iniprofile.h"

#include <cstdlib>

#include <QSettings>
#include <QStringList>

#include "platform/gdi.h"

namespace morvane {

namespace {

QString KeyName(std::string_view section, std::string_view key)
{
    return AnsiToQString(section) + QLatin1Char('/') + AnsiToQString(key);
}

}  // namespace

CIniProfile::CIniProfile(const std::string& path)
    : m_settings(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat))
{
}

CIniProfile::~CIniProfile() { m_settings->sync(); }

std::string CIniProfile::DefaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // The XDG rules require an absolute path here, so a relative one is ignored and HOME is used.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/Morvane/Morvane.ini";
}

int32_t CIniProfile::GetInt(std::string_view section, std::string_view key, int32_t fallback)
{
    QString name = KeyName(section, key);
    // The fallback serves a missing key only; a stored value goes to ParseProfileInt whatever its
    // text.
    if (!m_settings->contains(name))
        return fallback;
    return ParseProfileInt(GetString(section, key, ""));
}

std::string CIniProfile::GetString(std::string_view section, std::string_view key, std::string_view fallback)
{
    QVariant value = m_settings->value(KeyName(section, key));
    if (!value.isValid())
        return std::string(fallback);
    if (value.typeId() == QMetaType::QStringList)
        return QStringToAnsi(value.toStringList().join(QStringLiteral(", ")));
    return QStringToAnsi(value.toString());
}

void CIniProfile::WriteInt(std::string_view section, std::string_view key, int32_t value)
{
    m_settings->setValue(KeyName(section, key), QString::number(value));
}

void CIniProfile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    m_settings->setValue(KeyName(section, key), AnsiToQString(value));
}

bool CIniProfile::Flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

}  // namespace morvane
