/*
 * Turns the text of dialog fields into checked numbers and formats values for display. The readers
 * store a value only after the parse and the range check succeed, so a refused entry leaves the
 * caller's variable as it was. Refusals end in Refuse, and the false answer tells the caller to
 * stop.
 */
#include "metricswindow/dialogfields.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QLineEdit>

#include "platform/controls.h"
#include "platform/gdi.h"

namespace morvane {

bool CDialogFields::ReadInteger(QLineEdit* field, int32_t& value, int64_t low, int64_t high)
{
    const std::optional<int32_t> parsed = ParseDialogInt(QStringToAnsi(field->text()));
    if (!parsed || *parsed < low || *parsed > high) {
        Refuse(field);
        return false;
    }
    value = *parsed;
    return true;
}

bool CDialogFields::ReadReal(QLineEdit* field, double& value, double low, double high)
{
    bool ok = false;
    const double parsed = field->text().trimmed().toDouble(&ok);
    // The finite test is needed besides the range: NaN compares false with both bounds and would
    // pass.
    if (!ok || !std::isfinite(parsed) || parsed < low || parsed > high) {
        Refuse(field);
        return false;
    }
    value = parsed;
    return true;
}

std::string CDialogFields::FormatReal(double value) const
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

void CDialogFields::SetFieldText(QLineEdit* field, const std::string& text) { field->setText(AnsiToQString(text)); }

bool CDialogFields::CheckText(QWidget* field, const std::string& text, int32_t maximum)
{
    // The limit counts bytes, not characters; a negative maximum means no limit.
    if (maximum >= 0 && text.size() > static_cast<size_t>(maximum)) {
        Refuse(field);
        return false;
    }
    return true;
}

void CDialogFields::Refuse(QWidget* field)
{
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    QApplication::beep();
}

}  // namespace morvane
