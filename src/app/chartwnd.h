#pragma once
// CChartWnd: the font chart, the MDI child (window kind 3) that shows every
// slot of the document's font as a cell under a tool bar with the encoding
// selector. Its commands open, delete and select glyphs by their cells and
// print the chart; cells dropped on it move glyphs between slots. Closing it
// only minimises it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "app/chartcellview.h"
#include "app/childwindows.h"
#include "app/placement.h"
#include "platform/messagetarget.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QScrollBar;
class QToolBar;

namespace morvane {

class CCommandRouter;
class CCmdUI;
class CMainFrame;
class IChartFont;

// Command ids of the chart.
enum : uint32_t {
    ID_CHART_EDIT = 32880,
    ID_CHART_DELETE = 32857,
    ID_CHART_PROPERTIES = 32918,
    ID_CHART_SELECT_ALL = 32847,
    ID_CHART_DESELECT = 32823,
    ID_CHART_SAVE_EPS = 32886,
    ID_FILE_PRINT = 57607,
    ID_FONT_INFO = 32920,
    ID_OPEN_FONT = 32876,
};

// The warning shown when dropped cells land on slots that hold glyphs: the
// names of those glyphs and the choice to keep them under new names.
class CNameConflictDlg : public QDialog {
public:
    CNameConflictDlg(QWidget* parent, uint32_t textId, const std::vector<std::string>& names);
    bool Keep() const;
    void SetKeep(bool keep);
    QListWidget* Names() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
    QCheckBox* m_keep = nullptr;
};

// The encoding selector: entry 0 "Imported" (the font's own encoding, id 0),
// then the encoding files in list order. Enter and Escape do nothing.
class CEncodingBar : public QWidget {
public:
    explicit CEncodingBar(QWidget* parent);
    QComboBox* Combo() const { return m_combo; }
    // The encoding id of an entry, and the entry of an id (-1: none).
    static int32_t IdOfEntry(int32_t entry);
    static int32_t EntryOfId(int32_t id);

private:
    QComboBox* m_combo = nullptr;
};

// What the chart asks of the main frame.
struct ChartWindowHooks {
    // Opens the slot's glyph in the glyph window (flags 1: offer to create it).
    std::function<void(int32_t slot, int32_t flags)> editGlyphAtSlot;
    // Applies an encoding id to the font and refreshes the windows.
    std::function<void(int32_t id)> applyEncoding;
    // Shows a glyph (-1: none) in the properties window, when there is one.
    std::function<void(int32_t glyphIndex)> showInProperties;
    // Makes the properties window when there is none yet (show false), or
    // shows it (show true).
    std::function<void(bool show)> openProperties;
    // Saves a glyph as EPS.
    std::function<void(int32_t glyphIndex)> saveGlyphAsEps;
    // Shows the symbol pane's text (empty: the pane is off).
    std::function<void(const std::string& text)> showSymbol;
};

class CChartWnd : public CPTMDIChildWnd, public CMessageTarget, public IFontChartWindow {
public:
    CChartWnd(IChildWindowHost* host, CMessageTarget* mainFrame, QWidget* parent = nullptr);
    ~CChartWnd() override;

    CChartCellView& CellView() { return *m_view; }
    CEncodingBar& EncodingBar() { return *m_encodingBar; }
    ChartWindowHooks hooks;

    int32_t GetWindowKind() const override { return KIND_CHART; }

    // The font shown (null: none): the cells, the encoding entry, the title.
    void SetFont(IChartFont* font);
    // The document's font, through the chart's view of it.
    void SetFont(CDocumentFont* font) override;
    IChartFont* Font() const { return m_font; }
    void UpdateTitle() override;
    int32_t RefreshCells() override;
    void InvalidateSlot(int32_t slot) override;
    // The slot alone selected and given the focus.
    void SelectSlot(int32_t slot) override;
    // The options changed: the cells are laid out anew.
    void OptionsChanged(const ChartCellOptions& options);

    // The status pane text "Symbol: ..." of the focus cell; empty without.
    std::string StatusText() const;

    // The commands and their update rules, routed through the router.
    void RegisterCommands(CCommandRouter& router);
    void OnEdit();
    void OnDelete();
    void OnProperties();
    void OnSelectAll();
    void OnDeselect();
    void OnSaveEps();
    void OnPrint();
    void UpdateEdit(CCmdUI& ui) const;
    void UpdateDelete(CCmdUI& ui) const;
    void UpdateFocusCommand(CCmdUI& ui) const;
    void UpdateSelectAll(CCmdUI& ui) const;
    void UpdateDeselect(CCmdUI& ui) const;
    void UpdateSaveEps(CCmdUI& ui) const;

    // The drop of dragged cells of a kind on the cell view.
    void OnDrop(uintptr_t kind);

    // Brings the symbol pane up to date with the focus cell.
    void UpdateSymbolPane();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The chart's idle prompt (WM_GETIDLEPROMPT).
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void ShowFocusInProperties();
    void ContextMenu(IntPoint point);

    CMessageTarget* m_mainFrame;
    IChartFont* m_font = nullptr;
    std::unique_ptr<IChartFont> m_documentFont;
    CChartCellView* m_view = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QAction* m_fontInfoButton = nullptr;
    CEncodingBar* m_encodingBar = nullptr;
    CCommandRouter* m_router = nullptr;
};

// The frame's factory with the font chart in it: kind 3 makes a CChartWnd
// wired to the frame (glyph editing, encodings, commands, the options record);
// the other kinds come from `others`.
ChildWindowFactory ChartWindowFactory(ChildWindowFactory others, const CFontChartOptions* options);

}  // namespace morvane
