#pragma once
// Reading what the controls of a settings table show.

#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace morvane::testing {

// The text a control shows: an edit field's, a label's or a combo box's
// (its chosen entry), a check box's or radio button's state as 0 or 1, a
// push button's caption.
inline std::string ShownText(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text().toStdString();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(control))
        return lines->toPlainText().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->isCheckable() ? (button->isChecked() ? "1" : "0") : button->text().toStdString();
    return "<no control>";
}

}  // namespace morvane::testing
