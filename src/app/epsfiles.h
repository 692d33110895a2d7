#pragma once
// The application's side of the EPS dialogs: the folders they remember in
// the profile and the program's message box.

#include <string>
#include <string_view>

#include "editor/commands/glypheps.h"

class QWidget;

namespace morvane {

class CAppEpsFiles : public IEpsFileHost {
public:
    explicit CAppEpsFiles(QWidget* parent) : m_parent(parent) {}

    std::string RememberedFolder(std::string_view key) override;
    void RememberFolder(std::string_view path, std::string_view key) override;
    void ShowMessage(const std::string& text) override;

private:
    QWidget* m_parent;
};

}  // namespace morvane
