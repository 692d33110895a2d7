#pragma once
// The modal seams: every modal loop of the program (dialogs and message
// boxes, file, font and print dialogs, popup menus) runs through one
// interface. The program uses the Qt implementation; tests put a scripted
// one in its place, so no test ever waits in a modal loop.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QPoint>
#include <QString>

class QDialog;
class QMenu;
class QWidget;

namespace morvane {

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string folder;      // initial folder; empty for the current one
    std::string fileName;    // initial name
    std::string defaultExt;  // without the dot
    // (description, patterns separated by ';') pairs.
    std::vector<std::pair<std::string, std::string>> filters;
    int32_t filterIndex = 0;  // 0-based, the filter shown first
    bool mustExist = false;
    bool overwritePrompt = false;
};

// A filter as the file dialog shows it: the description followed by its
// patterns in parentheses, blanks between the patterns.
QString FileDialogFilterText(const std::string& description, const std::string& patterns);

struct FileDialogResult {
    std::string path;
    int32_t filterIndex = 0;  // 0-based, the filter chosen
};

struct PrintDialogResult {
    std::string printerName;
    std::string outputFile;  // empty: the printer itself
};

class IModalUi {
public:
    virtual ~IModalUi() = default;
    // Runs a dialog modally; answers its result code.
    virtual int RunDialog(QDialog& dialog) = 0;
    virtual std::optional<FileDialogResult> RunFileDialog(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QFont> RunFontDialog(QWidget* parent, const QFont& initial, const std::string& title) = 0;
    virtual std::optional<PrintDialogResult> RunPrintDialog(QWidget* parent) = 0;
    // Answers the command id of the chosen item (0: none). The menu's
    // actions are not triggered.
    virtual uint32_t RunPopup(QMenu& menu, QPoint globalPos) = 0;
};

// The seam in use; the Qt implementation unless replaced.
IModalUi& ModalUi();
// Puts an implementation in place (null: back to Qt's); answers the old one.
IModalUi* SetModalUi(IModalUi* ui);

// A scripted implementation: each call takes the next scripted answer of its
// kind (a dialog script gets the live dialog and may press its keys and
// buttons). Without a script a dialog is rejected and the others answer
// nothing. Every call is counted.
class CScriptedModalUi : public IModalUi {
public:
    using DialogScript = std::function<int(QDialog&)>;

    CScriptedModalUi();
    ~CScriptedModalUi() override;

    std::deque<DialogScript> dialogs;
    std::deque<std::optional<FileDialogResult>> files;
    std::deque<std::optional<QFont>> fonts;
    std::deque<std::optional<PrintDialogResult>> printers;
    std::deque<uint32_t> popups;

    std::vector<FileDialogRequest> fileRequests;
    int dialogsRun = 0;
    int popupsRun = 0;

    int RunDialog(QDialog& dialog) override;
    std::optional<FileDialogResult> RunFileDialog(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QFont> RunFontDialog(QWidget* parent, const QFont& initial, const std::string& title) override;
    std::optional<PrintDialogResult> RunPrintDialog(QWidget* parent) override;
    uint32_t RunPopup(QMenu& menu, QPoint globalPos) override;

private:
    IModalUi* m_previous;
};

}  // namespace morvane
