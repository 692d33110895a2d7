/*
 * Routes modal calls through one global pointer, g_modalUi, which starts at a static object
 * running real Qt dialogs and can be switched to another implementation. A CScriptedModalUi
 * installs itself when constructed and puts its predecessor back when destroyed, so callers of
 * ModalUi() get its queued answers without any change on their side. Scripted objects whose
 * lifetimes overlap must therefore be destroyed in the reverse order of their creation. The
 * pointer owns nothing: whatever is installed must outlive its use.
 */
#include "platform/modal.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/commands.h"

namespace morvane {

// Qt wants blanks between patterns, so "Fonts" with "*.pfb;*.pfa" becomes "Fonts (*.pfb *.pfa)".
// The replacement runs over the whole text, so a semicolon inside the description turns into a
// blank too.
QString FileDialogFilterText(const std::string& description, const std::string& patterns)
{
    // A description that already shows its patterns in parentheses, as
    // "Type 1 (*.pfb)", is not given them a second time.
    QString text = QString::fromStdString(description);
    if (!text.trimmed().endsWith(u')'))
        text += " (" + QString::fromStdString(patterns) + ")";
    return text.replace(';', ' ');
}

namespace {

class CQtModalUi : public IModalUi {
public:
    int RunDialog(QDialog& dialog) override { return dialog.exec(); }

    std::optional<FileDialogResult> RunFileDialog(QWidget* parent, const FileDialogRequest& request) override
    {
        QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.folder));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A save may name a file that does not exist yet, so it takes AnyFile whatever mustExist
        // says.
        dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                        : (request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
        if (!request.overwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // The list keeps the order of request.filters, so an index into one is an index into the
        // other, both for the initial filter and for the result.
        QStringList filters;
        for (const auto& [description, patterns] : request.filters)
            filters << FileDialogFilterText(description, patterns);
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 0 && request.filterIndex < filters.size())
            dialog.selectNameFilter(filters[request.filterIndex]);
        if (!request.fileName.empty())
            dialog.selectFile(QString::fromStdString(request.fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        FileDialogResult result;
        result.path = dialog.selectedFiles().front().toStdString();
        // The dialog reports the chosen filter as text, which is looked up in the list. Of two
        // identical texts the first is found; a text not found gives -1 and is reported as 0.
        result.filterIndex = static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter()));
        if (result.filterIndex < 0)
            result.filterIndex = 0;
        return result;
    }

    std::optional<QFont> RunFontDialog(QWidget* parent, const QFont& initial, const std::string& title) override
    {
        bool ok = false;
        QFont font = QFontDialog::getFont(&ok, initial, parent, QString::fromStdString(title));
        return ok ? std::optional<QFont>(font) : std::nullopt;
    }

    std::optional<PrintDialogResult> RunPrintDialog(QWidget* parent) override
    {
        QPrinter printer;
        QPrintDialog dialog(&printer, parent);
        // The result carries just a printer name and an output file, so a selection or page range
        // chosen here could not be passed on.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return PrintDialogResult{printer.printerName().toStdString(), printer.outputFileName().toStdString()};
    }

    uint32_t RunPopup(QMenu& menu, QPoint globalPos) override
    {
        // The chosen action is answered, not triggered.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        // Blocked actions emit no triggered signal, while exec() still returns the one picked. The
        // blockers have to live past exec(), and they unblock the actions when the function
        // returns.
        for (QAction* action : menu.actions())
            blockers.push_back(std::make_unique<QSignalBlocker>(action));
        QAction* chosen = menu.exec(globalPos);
        return CCommandRouter::CommandId(chosen);
    }
};

CQtModalUi g_qtModalUi;
IModalUi* g_modalUi = &g_qtModalUi;

}  // namespace

IModalUi& ModalUi() { return *g_modalUi; }

IModalUi* SetModalUi(IModalUi* ui)
{
    IModalUi* old = g_modalUi;
    g_modalUi = ui != nullptr ? ui : &g_qtModalUi;
    return old;
}

// m_previous is declared last in the class, so the queues are already constructed when this object
// becomes the one in use.
CScriptedModalUi::CScriptedModalUi() : m_previous(SetModalUi(this)) {}

CScriptedModalUi::~CScriptedModalUi() { SetModalUi(m_previous); }

int CScriptedModalUi::RunDialog(QDialog& dialog)
{
    ++dialogsRun;
    if (dialogs.empty())
        return QDialog::Rejected;
    // The script leaves the queue before it runs, so a script that opens another dialog takes the
    // next entry and not itself.
    DialogScript script = std::move(dialogs.front());
    dialogs.pop_front();
    return script(dialog);
}

std::optional<FileDialogResult> CScriptedModalUi::RunFileDialog(QWidget*, const FileDialogRequest& request)
{
    // The request is recorded before the queue is looked at, so it can be inspected even when no
    // answer was scripted. A queued nullopt acts as a cancelled dialog.
    fileRequests.push_back(request);
    if (files.empty())
        return std::nullopt;
    auto answer = files.front();
    files.pop_front();
    return answer;
}

std::optional<QFont> CScriptedModalUi::RunFontDialog(QWidget*, const QFont&, const std::string&)
{
    if (fonts.empty())
        return std::nullopt;
    auto answer = fonts.front();
    fonts.pop_front();
    return answer;
}

std::optional<PrintDialogResult> CScriptedModalUi::RunPrintDialog(QWidget*)
{
    if (printers.empty())
        return std::nullopt;
    auto answer = printers.front();
    printers.pop_front();
    return answer;
}

uint32_t CScriptedModalUi::RunPopup(QMenu&, QPoint)
{
    ++popupsRun;
    if (popups.empty())
        return 0;
    uint32_t id = popups.front();
    popups.pop_front();
    return id;
}

}  // namespace morvane
