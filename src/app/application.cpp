#include "app/application.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include "app/appprofile.h"
#include "app/chartwnd.h"
#include "app/docmanager.h"
#include "app/fontinfo.h"
#include "app/glyphwindow.h"
#include "app/help.h"
#include "app/mainframe.h"
#include "app/metricsfactory.h"
#include "shell/messages.h"
#include "app/optionssheet.h"
#include "app/programicon.h"
#include "app/splash.h"
#include "base/safesave.h"
#include "metrics/autospacingruns.h"
#include "app/msgbox.h"
#include "app/strings.h"
#include "model/encoding.h"
#include "model/glyphnames.h"
#include "model/options.h"
#include "model/programfolder.h"
#include "platform/commands.h"
#include "platform/iniprofile.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

namespace morvane {

namespace {

// Every entry of the program folder with the name of one of the program's
// files (an encoding, a pairs list, the sample texts) that start-up or the
// windows pass over because it cannot be read as a file, and why; empty when
// there is none. Reading them never waits on a named pipe.
std::string ProgramFolderNotice()
{
    std::vector<std::string> passed = g_EncodingFiles.PassedOver();
    FindPairsLists(g_ProgramFolder, &passed);
    const std::string preview = g_ProgramFolder + "preview.txt";
    std::error_code error;
    if (std::filesystem::symlink_status(preview, error).type() != std::filesystem::file_type::not_found) {
        std::vector<uint8_t> none;
        const IoStatus status = ReadFileStart(preview, 0, none);
        if (!status.Ok())
            passed.push_back(preview + ": " + status.Message());
    }
    if (passed.empty())
        return {};
    std::string text = "These entries of the program folder cannot be read as files and were passed over:";
    for (const std::string& entry : passed)
        text += "\n" + entry;
    return text;
}

}  // namespace

CFontEditorApp g_App;

// Lets the splash see every event first, and opens files dropped on the
// main window.
class CSplashFilter : public QObject {
public:
    explicit CSplashFilter(CFontEditorApp& app) : m_app(app) {}
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (PreTranslateSplashMessage(receiver, event))
            return true;
        if (receiver == m_app.MainFrame() && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QList<QUrl> urls = drop->mimeData()->urls();
            if (urls.isEmpty() || !urls.front().isLocalFile())
                return false;
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop && m_app.DocManager() != nullptr)
                m_app.DocManager()->OpenDocumentFile(urls.front().toLocalFile().toStdString());
            return true;
        }
        return false;
    }

private:
    CFontEditorApp& m_app;
};

CFontEditorApp::CFontEditorApp() = default;

CFontEditorApp::~CFontEditorApp()
{
    if (m_started)
        ExitInstance();
}

CFontDocument* CFontEditorApp::GetDocument() const
{
    return m_docManager ? m_docManager->Document() : nullptr;
}

CDocumentFont* CFontEditorApp::GetFont() const
{
    CFontDocument* document = GetDocument();
    return document != nullptr ? document->Font() : nullptr;
}

bool CFontEditorApp::InitInstance(const std::vector<std::string>& arguments)
{
    // 1, 2: the command line and the splash.
    bool showSplash = true;
    const std::string path = CommandLinePath(arguments, &showSplash);
    m_splashFilter = std::make_unique<CSplashFilter>(*this);
    QCoreApplication::instance()->installEventFilter(m_splashFilter.get());
    EnableSplashScreen(showSplash);
    ShowSplashScreen(nullptr, true);
    // 3, 4: drawing resources and the scan converter.
    g_GdiResources = new CGdiResourceSet();
    StartScanConverter();
    // 5: the options, from the profile.
    m_profile = std::make_unique<CIniProfile>(profilePath.empty() ? CIniProfile::DefaultPath() : profilePath);
    SetAppProfile(m_profile.get());
    g_Options = CProgramOptions();
    g_Options.Load(*m_profile);
    // 6 to 8: the glyph-name table, the program folder, the encoding files.
    g_GlyphNameTable.Clear();
    InitProgramFolder();
    g_EncodingFiles.ScanProgramFolder();
    // 9: the Type 1 keyword table is sorted when the program is built.
    // 10: the font chart's options.
    m_chartOptions.Load(*m_profile, "Options");
    // 11, 12: the document manager with the one document, the recent files.
    m_docManager = std::make_unique<CPTDocManager>();
    m_docManager->RecentFiles().Load();
    // 13 to 16: the main frame.
    m_frame = std::make_unique<CMainFrame>();
    m_frame->SetChildWindowFactory(ChartWindowFactory(
        GlyphWindowFactory(MetricsWindowFactory(nullptr)), &m_chartOptions));
    // Every window of the program, the chart's included, shows the
    // program's own icon.
    QApplication::setWindowIcon(ProgramIcon());
    m_frame->resize(1000, 700);
    m_docManager->SetMainFrame(m_frame.get());
    AddCommands();
    LoadWindowPlacement(m_frame.get(), "General", "MainWnd", PLACEMENT_POSITION | PLACEMENT_SIZE | PLACEMENT_STATE);
    m_frame->FinishStartup();
    // 17: files dropped on the main window open.
    m_frame->setAcceptDrops(true);
    m_started = true;
    // 18: the main window.
    if (showMainWindow) {
        m_frame->show();
        m_frame->repaint();
        if (g_SplashWnd != nullptr)
            g_SplashWnd->raise();
    }
    // The files of the program folder that are not files are named.
    m_startupNotice = ProgramFolderNotice();
    if (!m_startupNotice.empty()) {
        std::fprintf(stderr, "%s\n", m_startupNotice.c_str());
        MsgBoxCaptionId(m_frame.get(), m_startupNotice, IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
    }
    // 19: the font of the command line.
    if (!path.empty())
        m_docManager->OpenDocumentFile(path);
    return true;
}

int CFontEditorApp::ExitInstance(int exitCode)
{
    if (!m_started)
        return exitCode;
    m_started = false;
    m_chartOptions.Save(*m_profile, "Options");
    if (g_SplashWnd != nullptr)
        g_SplashWnd->Hide();
    if (m_splashFilter && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(m_splashFilter.get());
    // The windows go before the document they show.
    if (m_docManager)
        m_docManager->SetMainFrame(nullptr);
    m_frame.reset();
    m_docManager.reset();
    delete g_GdiResources;
    g_GdiResources = nullptr;
    StopScanConverter();
    g_GlyphNameTable.Clear();
    if (m_profile)
        m_profile->Flush();
    SetAppProfile(nullptr);
    m_profile.reset();
    return exitCode;
}

void CFontEditorApp::AddCommands()
{
    CCommandRouter& router = m_frame->Router();
    router.Add(32878, [this] { OnNewFont(); });
    router.Add(32876, [this] { OnOpenFont(); });
    router.Add(57601, [this] { OnOpenFont(); });
    router.Add(32877, [this] { OnSaveFont(); });
    router.Add(32879, [this] { OnSaveFontAs(); });
    router.Add(32920, [this] { OnFontInfo(); });
    router.Add(32860, [this] { OnPreferences(); });
    router.Add(57664, [this] { OnAppAbout(); });
    for (uint32_t id : {57666u, 57668u, 57669u, 57670u, 57671u})
        router.Add(id, [this] { OpenHelp(m_frame.get()); });
    for (int32_t i = 0; i < CRecentFileList::kSize; ++i) {
        router.Add(
            57616 + static_cast<uint32_t>(i), [this, i] { m_docManager->OpenRecentFile(i); },
            [this, i](CCmdUI& ui) { ui.Enable(i < static_cast<int32_t>(m_docManager->RecentFiles().Files().size())); });
    }
    // Keys of menu 128 and the frame's accelerators.
    router.Action(32876)->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    router.Action(32877)->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    router.Action(32860)->setShortcut(QKeySequence(QStringLiteral("F10")));
    // Print goes to the active window; the glyph window has a Ctrl+P of its
    // own, which the frame gives way to while that window has the keyboard.
    router.Action(57607)->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    router.Action(57670, "Help")->setShortcut(QKeySequence(QStringLiteral("F1")));
    m_frame->addAction(router.Action(57670));
}

void CFontEditorApp::OnNewFont()
{
    if (m_docManager)
        m_docManager->NewFont();
}

void CFontEditorApp::OnOpenFont()
{
    if (m_docManager)
        m_docManager->PromptAndOpenFont();
}

void CFontEditorApp::OnSaveFont()
{
    if (CFontDocument* document = GetDocument())
        document->OnFileSave();
}

void CFontEditorApp::OnSaveFontAs()
{
    if (CFontDocument* document = GetDocument())
        document->OnFileSaveAs();
}

void CFontEditorApp::OnFontInfo()
{
    CDocumentFont* font = GetFont();
    if (font == nullptr)
        return;
    FontInfoHost host;
    host.nameChanged = [this, font] {
        if (!m_frame)
            return;
        if (IFontChartWindow* chart = m_frame->FontChart())
            chart->UpdateTitle();
        if (IGlyphWindow* glyph = m_frame->GlyphWindow())
            glyph->RefreshTitle();
        if (IMetricsWindow* metrics = m_frame->MetricsWindow())
            metrics->SetFont(font);
    };
    host.fontChanged = [font] { font->SetModified(true); };
    RunFontInfo(font, host);
}

void CFontEditorApp::OnPreferences()
{
    PreferencesHost host;
    host.resetNamePattern = [this] {
        if (CDocumentFont* font = GetFont())
            font->ResetNamePattern();
    };
    RunPreferences(m_frame.get(), m_chartOptions, AppProfile(), host);
}

void CFontEditorApp::OnAppAbout()
{
    EnableSplashScreen(true);
    ShowSplashScreen(m_frame.get(), false);
}

}  // namespace morvane
