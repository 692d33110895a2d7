/*
 * Carries out the metrics file commands: each asks the host for the current font, does nothing
 * without one, runs its dialogs through ModalUi and reports failures through ShowFailure. An
 * import goes from reading and comparing the file to the options dialog, the quick-save question,
 * the change of the font and, if asked for, kerning. Quick Save writes a snapshot and records its
 * time, font and master, which CanQuickOpen later checks. The host's master callback must be set
 * whenever its font callback can answer a font, as it is called without a test.
 */
#include "metricswindow/files/metricsfilecommands.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include "metrics/applymetrics.h"
#include "metricswindow/files/metricsfiledialogs.h"
#include "metricswindow/files/metricsfilework.h"
#include "model/font.h"
#include "model/metricsinfo.h"
#include "platform/modal.h"
#include "render/spacingraster.h"

namespace morvane {

namespace {

// The wait cursor while the imported pairs are kerned.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The progress of the kerning of imported pairs when the window gives none:
// a dialog with a Cancel button, shown once the work takes a moment.
class CAutokerningProgress : public ProgressCallback {
public:
    explicit CAutokerningProgress(QWidget* parent)
        : m_dialog(QStringLiteral("Generating kerning..."), QStringLiteral("Cancel"), 0, 1, parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("Autokerning"));
        // setValue processes pending events only for a modal dialog, and that is how a click on
        // Cancel gets noticed while the kerning loop runs.
        m_dialog.setWindowModality(Qt::WindowModal);
    }
    int32_t SetRange(int32_t low, int32_t high) override
    {
        m_dialog.setRange(low, high);
        return Answer();
    }
    int32_t SetPosition(int32_t position) override
    {
        m_dialog.setValue(position);
        return Answer();
    }

private:
    // Asked after each update, so the kerning code learns of a cancel from the return value of its
    // next progress call.
    int32_t Answer() const { return m_dialog.wasCanceled() ? kProgressCancel : 0; }
    QProgressDialog m_dialog;
};

}  // namespace

CMetricsFileCommands::CMetricsFileCommands(Host host)
    : folder(UserDataFolder()), render(PolygonSpacingRenderer()), m_host(std::move(host))
{
}

std::string CMetricsFileCommands::QuickSavePath() const { return folder + kQuickSaveName; }

bool CMetricsFileCommands::QuickSaved() const { return m_host.quickSaved ? m_host.quickSaved() : m_quickSaved; }

int64_t CMetricsFileCommands::QuickSaveTime() const
{
    return m_host.quickSaveTime ? m_host.quickSaveTime() : m_quickSaveTime;
}

bool CMetricsFileCommands::CanQuickOpen() const
{
    const CFontObject* font = m_host.font ? m_host.font() : nullptr;
    if (font == nullptr || !QuickSaved())
        return false;
    // A host that keeps the flag also clears it when the font or master changes, so its flag is
    // enough. Otherwise the snapshot counts only for the same font object and master it was taken
    // from.
    return m_host.quickSaved || (font == m_savedFont && m_host.master() == m_savedMaster);
}

void CMetricsFileCommands::ShowFailure(const std::string& text)
{
    // Stored before the box opens, so LastError already holds the text while the message is
    // showing.
    m_lastError = text;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Morvane"), QString::fromLocal8Bit(text.c_str()),
                    QMessageBox::Ok, m_host.parent);
    ModalUi().RunDialog(box);
}

void CMetricsFileCommands::OnOpenMetrics()
{
    CFontObject* font = m_host.font ? m_host.font() : nullptr;
    if (font == nullptr)
        return;
    FileDialogRequest request;
    request.defaultExt = "afm";
    request.mustExist = true;
    request.filters = {{"Metric Files", "*.afm;*.pfm"},
                       {"Adobe Font Metrics", "*.afm"},
                       {"Printer Font Metrics", "*.pfm"}};
    std::optional<FileDialogResult> chosen = ModalUi().RunFileDialog(m_host.parent, request);
    if (!chosen)
        return;
    const std::string path = chosen->path;
    CMetricsInfo info;
    if (IoStatus read = ReadMetricsFile(info, path); !read) {
        ShowFailure(read.reason);
        return;
    }
    TakeAnsiStandIns(info, *font);
    const int32_t master = m_host.master();
    MetricsComparison comparison;
    CompareWithFont(info, *font, master, comparison);

    CImportMetricsDlg dialog(m_host.parent);
    dialog.report = ImportReportText(path, comparison);
    dialog.OnInitDialog();
    if (ModalUi().RunDialog(dialog) != QDialog::Accepted)
        return;
    // The question is skipped when the chosen file is the quick-save snapshot itself, because a
    // quick save at this point would write over that file. It comes before ApplyMetrics so that
    // the snapshot holds the old metrics.
    if (!SamePathIgnoringCase(path, QuickSavePath()) && ConfirmQuickSave() == 0)
        return;
    // Percent becomes a fraction capped at 1: 5 gives 0.05, while 250 gives 2.5 and is cut to 1.0.
    const double tolerance = std::min(dialog.tolerancePercent * 0.01, 1.0);
    // An answer of 0 ends the command with neither kerning nor a change notice.
    if (ApplyMetrics(*font, &info, dialog.importFlags, tolerance, master) == 0)
        return;
    if (dialog.importFlags & APPLY_KERNING_MARK) {
        CWaitCursor wait;
        ProgressCallback* progress = m_host.progress ? m_host.progress() : nullptr;
        // Declared outside the if so that the dialog lives until the kerning returns; it is built
        // only when the host supplies no progress.
        std::optional<CAutokerningProgress> shown;
        if (progress == nullptr)
            progress = &shown.emplace(m_host.parent);
        AutokernMarkedPairs(*font, master, render, progress);
    }
    // Also reached after a canceled kerning, since ApplyMetrics has already run by then.
    if (m_host.fontChanged)
        m_host.fontChanged();
}

void CMetricsFileCommands::OnSaveMetrics()
{
    CFontObject* font = m_host.font ? m_host.font() : nullptr;
    if (font == nullptr)
        return;
    FileDialogRequest request;
    request.save = true;
    request.defaultExt = "afm";
    request.overwritePrompt = true;
    request.filters = {{"Adobe Font Metrics", "*.afm"}, {"Printer Font Metrics", "*.pfm"}};
    std::optional<FileDialogResult> chosen = ModalUi().RunFileDialog(m_host.parent, request);
    if (!chosen)
        return;
    const std::string path = SaveMetricsPath(chosen->path, chosen->filterIndex);
    // Saves with the font's own instance weights, whereas the quick save uses the weights of the
    // single master shown.
    if (IoStatus saved = SaveMetricsFiles(*font, font->instanceWeights, path); !saved)
        ShowFailure(saved.reason);
}

bool CMetricsFileCommands::OnQuickSave()
{
    CFontObject* font = m_host.font ? m_host.font() : nullptr;
    if (font == nullptr)
        return false;
    const int32_t master = m_host.master();
    std::error_code error;
    // The error code keeps this call from throwing, and its value is not examined: if the folder
    // can't be made, writing the snapshot fails and that failure is reported.
    std::filesystem::create_directories(folder, error);
    if (IoStatus saved = WriteMetricsSnapshot(*font, SingleMasterWeights(*font, master), QuickSavePath()); !saved) {
        ShowFailure(saved.reason);
        return false;
    }
    // The state changes only after a successful write, so a failed quick save leaves the earlier
    // record in place. The members are set even when the host keeps its own copy.
    m_quickSaved = true;
    m_quickSaveTime = clock();
    m_savedFont = font;
    m_savedMaster = master;
    if (m_host.setQuickSaved)
        m_host.setQuickSaved(m_quickSaveTime);
    return true;
}

void CMetricsFileCommands::OnQuickOpen()
{
    CFontObject* font = m_host.font ? m_host.font() : nullptr;
    if (font == nullptr || !CanQuickOpen())
        return;
    CQuickOpenDlg dialog(m_host.parent);
    // The elapsed time is held at 0 or more, in case the system clock was set back: saved at 1000
    // and opened at 990 gives 0, not -10.
    dialog.elapsedText = QuickOpenLabel(std::max<int64_t>(clock() - QuickSaveTime(), 0));
    dialog.OnInitDialog();
    if (ModalUi().RunDialog(dialog) != QDialog::Accepted)
        return;
    bool applied = false;
    IoStatus opened = QuickOpenMetrics(*font, m_host.master(), SingleMasterWeights(*font, m_host.master()), dialog.quickSaveFirst, folder,
                                       applied);
    // Tested apart from the status, so views are refreshed whenever something was applied, even if
    // the operation also reports a failure.
    if (applied && m_host.fontChanged)
        m_host.fontChanged();
    if (!opened)
        ShowFailure(opened.reason);
}

int CMetricsFileCommands::ConfirmQuickSave()
{
    CQuickSaveWarningDlg dialog(m_host.parent);
    const int answer = ModalUi().RunDialog(dialog);
    // A quick save that fails answers 0, so the bulk operation does not go ahead without the
    // snapshot the user asked for.
    if (answer == IDC_QUICK_SAVE_CONTINUE)
        return OnQuickSave() ? 1 : 0;
    // Plain OK goes on without saving; any other answer, such as closing the dialog, stops.
    return answer == IDOK_RESULT ? 1 : 0;
}

}  // namespace morvane
