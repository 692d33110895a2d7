#pragma once
// The fields of the metrics window's dialogs: a number that does not
// validate is refused as these dialogs refuse one, with a beep, the field
// focused and its text selected, and the dialog kept open.

#include <cstdint>
#include <string>

#include "shell/settingstable.h"

namespace morvane {

class CDialogFields : public ISettingFields {
public:
    // A whole number (blanks around it and a sign allowed) in [low, high].
    bool ReadInteger(QLineEdit* field, int32_t& value, int64_t low, int64_t high) override;
    bool ReadReal(QLineEdit* field, double& value, double low, double high) override;
    std::string FormatReal(double value) const override;
    void SetFieldText(QLineEdit* field, const std::string& text) override;
    bool CheckText(QWidget* field, const std::string& text, int32_t maximum) override;

    // Beeps and focuses the field with its text selected.
    static void Refuse(QWidget* field);
};

}  // namespace morvane
