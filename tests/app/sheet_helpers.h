#pragma once
// Driving property sheets from a dialog script: controls by their name (or
// dialog id), OK pressed as the user presses it, and the text of a refusal.

#include <gtest/gtest.h>

#include <string>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/msgbox.h"
#include "platform/modal.h"

namespace morvane::testing {

template <class W>
W* Control(QDialog& d, const char* name)
{
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << "control " << name;
    return w;
}

template <class W>
W* Control(QDialog& d, int id)
{
    return Control<W>(d, QString::number(id).toLatin1().constData());
}

// Presses OK; answers the sheet's result (Accepted only when it closed).
inline int ClickOk(QDialog& d)
{
    d.findChild<QPushButton*>("IDOK")->click();
    return d.result();
}

// The next message box is answered with OK and its text kept in text.
inline void ExpectMessage(CScriptedModalUi& ui, std::string& text)
{
    ui.dialogs.push_front([&text](QDialog& box) {
        text = static_cast<CMessageBoxDlg&>(box).TextLabel()->text().toStdString();
        return IDOK;
    });
}

}  // namespace morvane::testing
