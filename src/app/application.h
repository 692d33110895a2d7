#pragma once
// The application object: one, g_App. Its start-up makes every program-wide
// service in a fixed order (splash, drawing resources, scan converter,
// options, glyph-name table, program folder, encoding files, document
// manager with the one document, main frame) and opens the font named on
// the command line; its shut-down removes them again. It owns the commands
// that act on the one document, and Font Info and Preferences.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/chartoptions.h"

namespace morvane {

class CDocumentFont;
class CFontDocument;
class CIniProfile;
class CMainFrame;
class CPTDocManager;
class CSplashFilter;

class CFontEditorApp {
public:
    CFontEditorApp();
    ~CFontEditorApp();
    CFontEditorApp(const CFontEditorApp&) = delete;
    CFontEditorApp& operator=(const CFontEditorApp&) = delete;

    // Start-up; the arguments are the command line after the program name.
    // False when the main frame could not be made (the program ends).
    bool InitInstance(const std::vector<std::string>& arguments);
    // Shut-down; answers the exit code given.
    int ExitInstance(int exitCode = 0);

    CFontDocument* GetDocument() const;
    CDocumentFont* GetFont() const;
    CMainFrame* MainFrame() const { return m_frame.get(); }
    // What start-up passed over among the files of the program folder (an
    // encoding file, a pairs list or preview.txt that is a folder, a named
    // pipe or a device), as the message said it; empty when nothing.
    const std::string& StartupNotice() const { return m_startupNotice; }
    CPTDocManager* DocManager() const { return m_docManager.get(); }

    // The profile file (the user's Morvane.ini unless set before start-up).
    std::string profilePath;
    // Whether start-up shows the main window (tests leave it hidden).
    bool showMainWindow = true;

    // The font chart's options: loaded at start-up, saved at shut-down and
    // when Preferences closes with OK.
    CFontChartOptions& ChartOptions() { return m_chartOptions; }

    void OnNewFont();
    void OnOpenFont();
    void OnSaveFont();
    void OnSaveFontAs();
    void OnFontInfo();
    void OnPreferences();
    void OnAppAbout();

private:
    void AddCommands();

    CFontChartOptions m_chartOptions;
    std::unique_ptr<CIniProfile> m_profile;
    std::unique_ptr<CPTDocManager> m_docManager;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CSplashFilter> m_splashFilter;
    bool m_started = false;
    std::string m_startupNotice;
};

extern CFontEditorApp g_App;

}  // namespace morvane
