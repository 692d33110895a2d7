#pragma once
// The main frame: a multiple-document frame whose menu bar and status panes
// follow the kind of the active child window, which relays the readers' and
// writers' progress to its status bar, and which is the hub of the private
// messages: windows send their change notices to it and it forwards them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>

#include "app/childwindows.h"
#include "app/hubdocument.h"
#include "app/placement.h"
#include "base/progress.h"
#include "model/viewmapping.h"
#include "platform/messagetarget.h"

class QMdiArea;
class QMenu;
class QToolBar;

namespace morvane {

class CCommandRouter;
class CDocumentFont;
class CPropertiesFrame;
class CProgressStatusBar;

// WM_PROGRESS code 5's value: the progress mode of the status bar, with the
// text of the id, or the text when the id is -1.
struct ProgressModeRequest {
    int32_t mode = 0;
    int32_t showMeter = 0;
    const char* text = nullptr;
    int32_t textId = -1;
};

class CMainFrame : public QMainWindow, public CMessageTarget, public IChildWindowHost {
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    CCommandRouter& Router() { return *m_router; }
    CProgressStatusBar& StatusBar() { return *m_statusBar; }
    QMdiArea& MdiArea() { return *m_mdi; }

    QToolBar& ToolBar() { return *m_toolBar; }

    void SetDocument(IHubDocument* document) { m_document = document; }
    // The child windows the hub forwards to (null: none yet); set when the
    // frame makes its windows.
    void SetGlyphWindow(CMessageTarget* window) { m_glyphWindow = window; }
    void SetMetricsWindow(CMessageTarget* window) { m_metricsWindow = window; }
    CMessageTarget* GlyphTarget() const { return m_glyphWindow; }
    CMessageTarget* MetricsTarget() const { return m_metricsWindow; }

    // The tool windows, made on first use by the factory (none until one is
    // set).
    void SetChildWindowFactory(ChildWindowFactory factory) { m_factory = std::move(factory); }
    // The window of a kind, null while it is not made.
    CPTMDIChildWnd* ChildWindow(int32_t kind) const;
    IGlyphWindow* GlyphWindow() const;
    IFontChartWindow* FontChart() const;
    IMetricsWindow* MetricsWindow() const;
    void ShowGlyphWindow(bool activate);
    void HideGlyphWindow();
    // Nothing without a font.
    void ShowFontChart();
    void MinimizeFontChart();
    void ShowMetricsWindow(bool activate);
    void HideMetricsWindow();
    // The floating properties window, made on first use and kept until the
    // frame goes; null until then.
    CPropertiesFrame* PropertiesWindow() const { return m_properties; }
    void CreatePropertiesWindow();
    void ShowPropertiesWindow();
    void HidePropertiesWindow();
    // The chart's focused glyph (-1: none) on the properties window's
    // Symbol page, when there is a properties window.
    void ShowSymbolInProperties(int32_t glyphIndex);
    // Opens the glyph in the glyph window (-1 closes its glyph); nothing
    // without a font.
    void EditGlyph(int32_t glyphIndex, bool activate);
    void ClearEditedGlyph();
    int32_t GetEditedGlyphIndex() const;
    void SetFontToWindows(CDocumentFont* font);
    // The windows let go of the font about to be deleted (the glyph window
    // closes its glyph, the metrics window and the chart show none).
    void ReleaseFontInWindows();
    void ShowSlotInFontChart(int32_t slot);
    // Edits the glyph of a chart slot; for an empty slot asks whether to
    // create the glyph first.
    void EditGlyphAtSlot(int32_t slot, bool activate);
    // Shows the font through another encoding (0: the font's own).
    void ApplyEncoding(int32_t encodingId);
    // The recent files shown in the File menus (the document manager's list).
    void SetRecentFilesSource(std::function<std::vector<std::string>()> source) { m_recentFiles = std::move(source); }

    int32_t WindowKind() const { return m_kind; }
    // The menu resource installed: 128, 294, 295 or 296.
    int32_t MenuId() const { return m_menuId; }
    void SetActiveWindowKind(int32_t kind) override;
    intptr_t OnCommandHelp(uintptr_t wParam, intptr_t lParam) override;
    // A child's text for one of the panes of its kind; false while the pane
    // is not shown (or progress mode holds the bar).
    bool SetStatusPaneText(uint32_t paneId, const std::string& text) override;
    void UpdateStatusPaneWidths();
    // The message pane's text now.
    std::string MessageText() const;
    void FinishStartup();
    // What the frame brings up to date when the program has nothing else to
    // do (and a test calls at will): every command's enabled and checked
    // state from its update handler, for menus and tool bar alike; menus
    // without commands hidden; the title from the document.
    void UpdateIdleState();
    // The title: the document's name, marked while it has changes, and the
    // program's name.
    void UpdateTitle();

    // The rectangle of a new child of a kind in an MDI client area of
    // width x height; an empty rectangle means the default placement.
    static IntRect ChildRectangle(int32_t kind, int32_t width, int32_t height);

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Asks the document to save; then every window stores its placement.
    void closeEvent(QCloseEvent* event) override;
    // The system's colours changed: the drawing resources follow.
    void changeEvent(QEvent* event) override;

private:
    intptr_t OnProgress(uint32_t code, intptr_t value);
    intptr_t OnMessageString(uint32_t message, uint32_t id, intptr_t text);
    // Paint only, and Escape: answers kProgressCancel when Escape was pressed.
    intptr_t PumpProgress();
    void InstallMenu(int32_t menuId);
    void FillRecentFiles(QMenu* popup);
    void CreateToolBar();
    // The "ToolBars" menu of the tool bar and the status bar.
    void ShowControlBarMenu(QPoint globalPos);
    void AddWindowCommands();
    // A key the window with the keyboard has for itself comes before the
    // frame's: in the glyph window Ctrl+O opens an EPS file, elsewhere a font.
    void GiveKeysToFocusWindow();
    // Makes the window of a kind when it is not there yet; null when the
    // factory has none.
    CPTMDIChildWnd* EnsureChild(int32_t kind);
    void ShowChild(int32_t kind, bool activate);
    void HideChild(int32_t kind);
    bool ChildVisible(int32_t kind) const;
    intptr_t Forward(CMessageTarget* to, uint32_t message, uintptr_t wParam, intptr_t lParam);

    std::unique_ptr<CCommandRouter> m_router;
    QMetaObject::Connection m_focusWatch;
    CProgressStatusBar* m_statusBar = nullptr;
    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolBar = nullptr;
    ChildWindowFactory m_factory;
    CPTMDIChildWnd* m_children[5] = {};
    CPropertiesFrame* m_properties = nullptr;
    std::function<std::vector<std::string>()> m_recentFiles;
    IHubDocument* m_document = nullptr;
    CMessageTarget* m_glyphWindow = nullptr;
    CMessageTarget* m_metricsWindow = nullptr;
    int32_t m_kind = -1;
    int32_t m_menuId = 0;
    int32_t m_lockCount = 0;
    int32_t m_pendingKind = -1;
    int32_t m_waitCursors = 0;
    uint32_t m_lastPrompt = 0;
    // Where the meter stood at the last pump, and when that was.
    int32_t m_pumpedPos = 0;
    QElapsedTimer m_pumpClock;
};

// The progress of a reader or writer, reported to the main frame.
class MainFrameProgressCallback : public ProgressCallback {
public:
    explicit MainFrameProgressCallback(CMessageTarget& frame) : m_frame(frame) {}
    int32_t SetRange(int32_t low, int32_t high) override;
    int32_t SetPosition(int32_t position) override;
    int32_t Pump() override;

private:
    CMessageTarget& m_frame;
};

}  // namespace morvane
