#pragma once
// The metrics window: a dialog bar along the top (mode, size, sample text and
// the value fields of the mode), the string pane below it and a tool bar
// along the bottom. FPREVIEW holds all of it and routes the commands;
// CMetricsWindow is the MDI child the main frame makes (window kind 4): it
// hides instead of closing and takes chart cells dropped on it into the
// sample text.
//
// Commands are routed through CCommandRouter: RegisterCommands puts every
// command of the window into a router (the window's own, which serves its
// tool bar and context menu, and the frame's for the menus). AddCommand adds
// or replaces a command in every router the window serves, so that commands
// written elsewhere hang on the window the same way.

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QWidget>

#include "base/status.h"
#include "metricswindow/metricsstringpane.h"
#include "platform/commands.h"
#include "platform/mdichild.h"
#include "platform/messagetarget.h"
#include "shell/childwindows.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolBar;

namespace morvane {

class CDocumentFont;

// Command ids of the metrics window.
enum : uint32_t {
    ID_METRICS_PREVIEW = 32950,
    ID_METRICS_EDIT_METRICS = 32948,
    ID_METRICS_EDIT_KERNING = 32949,
    ID_METRICS_NEXT = 32969,
    ID_METRICS_PREV = 32970,
    ID_METRICS_NEXT_ALT = 33007,
    ID_METRICS_PREV_ALT = 33006,
    ID_METRICS_OPEN = 33100,
    ID_METRICS_SAVE = 33101,
    ID_METRICS_PRINT = 33102,
    ID_METRICS_QUICK_SAVE = 33103,
    ID_METRICS_QUICK_OPEN = 33104,
    ID_METRICS_AUTO = 33105,
    ID_METRICS_RESET_KERNING = 33106,
    ID_METRICS_CANCEL = 40500,
};

// The longest sample-text line read; the rest of a longer line is dropped.
constexpr size_t kSampleTextLineLength = 1023;
// The most sample texts a list takes, and the most of a file looked at for
// them; what lies beyond is left out and said.
constexpr size_t kSampleTextMaxLines = 1000;
constexpr size_t kSampleTextMaxBytes = size_t{4} << 20;

// What reading sample texts left out.
struct SampleTextReport {
    size_t linesLeftOut = 0;  // non-empty lines past the list's limit
    size_t linesCut = 0;      // lines longer than a sample text may be
    bool restNotRead = false;  // the file goes on past the bytes looked at
    bool Complete() const { return linesLeftOut == 0 && linesCut == 0 && !restNotRead; }
};
// The sentence that says it ("" when nothing was left out).
std::string SampleTextNotice(const std::string& path, const SampleTextReport& report);

// The non-empty lines of sample-text bytes, at most 1000 of them, each cut
// to 1023 bytes; a line ends in a line feed, a carriage return, both, or the
// end of the bytes.
std::vector<std::string> ParseSampleTextLines(std::string_view bytes, SampleTextReport* report = nullptr);
// The same of the first 4 MB of a file, through the checked read; nullopt
// (with the reason) when the file cannot be read, or is a folder, a named
// pipe or a device.
std::optional<std::vector<std::string>> ReadSampleTextFile(const std::string& path, SampleTextReport* report = nullptr,
                                                          IoStatus* failure = nullptr);
// The lines written one per line through the safe save; an empty string on
// success, else the reason.
std::string WriteSampleTextFile(const std::string& path, const std::vector<std::string>& lines);

// The sample text with the glyphs of chart slots first..last appended: a
// slot below 32 or above 255 as "/" and its glyph name, any other as its
// character, preceded by a blank when a glyph name is still open. Slots
// without glyph are passed over.
std::string AppendSlotsToSampleText(const std::string& text, const CFontObject& font, int32_t first, int32_t last);

// The values of the bar, transferred to and from its controls.
struct MetricsBarValues {
    int32_t leftSide = 0;
    int32_t rightSide = 0;
    int32_t advance = 0;
    int32_t showUnderline = 0;
    int32_t underlinePosition = 0;
    int32_t underlineThickness = 0;
    int32_t kerning = 0;
    uint32_t pairCount = 0;
    int32_t mode = 0;
};

class FPREVIEW;

class CMetricsDialogBar : public QWidget {
public:
    explicit CMetricsDialogBar(FPREVIEW& window, QWidget* parent);

    MetricsBarValues values;
    // The members to the controls, and back.
    void ToControls();
    void FromControls();

    // The sample texts of "preview.txt" in the program folder.
    void LoadSampleTexts();
    // Replaces the sample-text list with the lines of a file and selects the
    // first; false when the file cannot be read (the list is left empty).
    // What was left out of the list, or why the file was passed over, is
    // said in a message (a missing preview.txt is not).
    bool ReadSampleTextLines(const std::string& path, bool quietWhenMissing = false);
    // The last such message ("" when there was none).
    const std::string& SampleTextMessage() const { return m_sampleMessage; }
    void OnOpenSampleTexts();
    void OnSaveSampleTexts();
    // "Add": the edit text joins the list unless an equal entry is there.
    void OnAddSampleText();
    // Hides the master selector for a single master (the value controls
    // then sit further left) and shows it otherwise.
    void ShiftForSingleMaster(bool single);
    bool Shifted() const { return m_shifted; }
    // Puts the values of the mode beside the fixed controls where they fit,
    // else on a row of their own; called when the bar's width or the shown
    // values change.
    void UpdateWrap();
    bool Wrapped() const;

    QComboBox* ModeCombo() const { return m_mode; }
    QComboBox* MasterCombo() const { return m_master; }
    QComboBox* SampleCombo() const { return m_sample; }
    QComboBox* SizeCombo() const { return m_size; }
    QCheckBox* UnderlineCheck() const { return m_underline; }
    QSpinBox* UnderlinePositionEdit() const { return m_ulPosition; }
    QSpinBox* UnderlineThicknessEdit() const { return m_ulThickness; }
    QSpinBox* LeftSideEdit() const { return m_left; }
    QSpinBox* RightSideEdit() const { return m_right; }
    QSpinBox* AdvanceEdit() const { return m_advance; }
    QSpinBox* KerningEdit() const { return m_kerning; }
    QLineEdit* PairCountEdit() const { return m_pairs; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* SaveButton() const { return m_save; }
    QWidget* MasterGroup() const { return m_masterGroup; }
    QWidget* MetricsGroup() const { return m_metricsGroup; }
    QWidget* KerningValueGroup() const { return m_kerningValueGroup; }
    QWidget* PairsGroup() const { return m_pairsGroup; }
    QWidget* UnderlineValueGroup() const { return m_underlineValueGroup; }
    // True while the bar writes its controls (their signals are not edits).
    bool Transferring() const { return m_transferring; }

    // As narrow as the wider of the two rows: the bar wraps before it squeezes.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSpinBox* MakeSpin(QWidget* parent);
    int ModeValuesWidth() const;

    QBoxLayout* m_wrap = nullptr;
    QWidget* m_fixedPart = nullptr;
    QWidget* m_valuesPart = nullptr;

    FPREVIEW& m_window;
    bool m_shifted = false;
    bool m_transferring = false;
    QComboBox* m_mode = nullptr;
    QComboBox* m_master = nullptr;
    QComboBox* m_sample = nullptr;
    std::string m_sampleMessage;
    QComboBox* m_size = nullptr;
    QCheckBox* m_underline = nullptr;
    QSpinBox* m_ulPosition = nullptr;
    QSpinBox* m_ulThickness = nullptr;
    QSpinBox* m_left = nullptr;
    QSpinBox* m_right = nullptr;
    QSpinBox* m_advance = nullptr;
    QSpinBox* m_kerning = nullptr;
    QLineEdit* m_pairs = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_masterGroup = nullptr;
    QWidget* m_metricsGroup = nullptr;
    QWidget* m_kerningValueGroup = nullptr;
    QWidget* m_pairsGroup = nullptr;
    QWidget* m_underlineValueGroup = nullptr;
};

// What the window asks of the program around it (each may be empty).
struct MetricsWindowHooks {
    // Opens a glyph in the glyph window.
    std::function<void(int32_t glyphIndex)> editGlyph;
    // The font chart's selected slots (first, last); false without a chart.
    std::function<bool(int32_t& first, int32_t& last)> chartSelection;
    // The window was closed by the user: the frame hides it.
    std::function<void()> hide;
};

class FPREVIEW : public CPTMDIChildWnd, public CMessageTarget, public IMetricsWindow, public IMetricsPaneFrame {
public:
    using Handler = CCommandRouter::Handler;
    using UpdateHandler = CCommandRouter::UpdateHandler;

    // mainFrame receives the change notices (WM_GLYPHCHANGING,
    // WM_FONTCHANGED, WM_SHOWTOOLPROMPT); null in tests of the window alone.
    FPREVIEW(IChildWindowHost* host, CMessageTarget* mainFrame, QWidget* parent = nullptr);
    ~FPREVIEW() override;

    // --- Showing and editing ---
    void SetFont(CDocumentFont* font) override;
    // The font shown, or null.
    CFontObject* Font() const { return m_pane->font; }
    CDocumentFont* DocumentFont() const { return m_documentFont; }
    void SetMode(int32_t mode, bool select, bool force);
    // The pane's prompt on the main frame's status bar, while this window
    // is the active one.
    void ShowPanePrompt();
    int32_t Mode() const { return m_pane->mode; }
    void SetSampleText(const std::string& text);
    const std::string& SampleText() const { return m_pane->Text(); }
    void SetDisplaySize(int32_t points);
    void SetMaster(int32_t master);
    // The master edited in the Metrics and Kerning modes.
    int32_t Master() const { return m_pane->master; }
    void SetShowUnderline(bool show);
    void ApplyMetricEdits();
    void ApplyKerningEdit();
    void ApplyUnderlineEdits();
    // The current record (the glyph, or the pair's left glyph), -1 for none.
    int32_t Current() const { return m_pane->Current(); }
    // The glyph index of the current record, -1 for none.
    int32_t CurrentGlyph() const;
    // The kerning of the pair starting at record `index` stored for the
    // edited master, with the change notices; the pane and bar follow.
    void SetPairKerning(int32_t index, int32_t value);

    // Sends WM_GLYPHCHANGING for a glyph to the main frame (the glyph
    // window keeps the undo step), and WM_FONTCHANGED after a change (the
    // main frame tells every window, this one too).
    void NotifyGlyphChanging(int32_t glyphIndex) override;
    void NotifyFontChanged(int32_t glyphIndex) override;

    // --- What the pane and the commands ask of the window ---
    // The bar's fields of the bits show the current record's values, the
    // commands' states and the pane's prompt follow.
    void UpdateMetricsBar(uint32_t bits) override;
    // The left side bearing's field in the Metrics mode, the kerning's in
    // the Kerning mode, takes the focus with its text selected.
    void FocusValueField(int32_t mode) override;
    // Opens the glyph in the glyph window (hooks.editGlyph).
    void EditGlyph(int32_t glyphIndex) override;
    // The current pair's kerning becomes 0, as SetPairKerning.
    void ResetPairKerning() override;
    void ShowContextMenu(int32_t mode, IntPoint point) override;
    // The prompt on the main frame's status line.
    void ShowPrompt(uint32_t promptId) override;
    // Answered as the window answers the message.
    intptr_t OnDragMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Lays the string out again and repaints the pane (after a change made
    // to the font from outside the pane).
    void RefreshPane();

    CMetricsStringPane& Pane() const { return *m_pane; }
    CMetricsDialogBar& Bar() const { return *m_bar; }
    QToolBar* ToolBar() const { return m_toolBar; }
    CCommandRouter& Router() const { return *m_router; }

    bool QuickSaved() const { return m_quickSaved; }
    void SetQuickSaved(bool saved, std::time_t when);
    std::time_t QuickSaveTime() const { return m_quickSaveTime; }

    // --- Commands ---
    // Puts every command of the window into the router (and the commands
    // added later with AddCommand). A router shared with other windows (the
    // frame's) does not get 32969 and 32970, which the glyph window's next
    // and previous glyph use too; 33007 and 33006 stand for them there.
    void RegisterCommands(CCommandRouter& router, bool shared = false);
    // Adds or replaces a command in every router the window serves.
    void AddCommand(uint32_t id, const std::string& text, Handler handler, UpdateHandler update = {});
    // Runs a command through the window's router, subject to its update
    // handler; answers whether it ran.
    bool Execute(uint32_t id) { return m_router->Execute(id); }
    CCmdUI Query(uint32_t id) const { return m_router->Query(id); }

    void OnNextSymbol();
    void OnPrevSymbol();
    void UpdateNextSymbol(CCmdUI& ui) const;
    void UpdatePrevSymbol(CCmdUI& ui) const;

    // The window title's first word (the window's name).
    std::string TitleWord() const;

    MetricsWindowHooks hooks;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void UpdateMetricsBar(uint32_t bits, bool updatePane);
    void OnGlyphChanged(int32_t glyphIndex);

    CMessageTarget* m_mainFrame;

private:
    void ShowGroups();
    void AddToRouter(CCommandRouter& router, uint32_t id);

    CDocumentFont* m_documentFont = nullptr;
    CMetricsDialogBar* m_bar = nullptr;
    CMetricsStringPane* m_pane = nullptr;
    QToolBar* m_toolBar = nullptr;
    std::unique_ptr<CCommandRouter> m_router;
    std::vector<CCommandRouter*> m_routers;
    std::vector<CCommandRouter*> m_sharedRouters;
    struct Command {
        std::string text;
        Handler handler;
        UpdateHandler update;
    };
    std::map<uint32_t, Command> m_commands;
    bool m_quickSaved = false;
    std::time_t m_quickSaveTime = 0;
};

class CMetricsWindow : public FPREVIEW {
public:
    CMetricsWindow(IChildWindowHost* host, CMessageTarget* mainFrame, QWidget* parent = nullptr);
    int32_t GetWindowKind() const override { return KIND_METRICS; }

    // Chart cells dropped on the window: their glyphs join the sample text.
    void OnDropCells();

protected:
    void closeEvent(QCloseEvent* event) override;
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
};

}  // namespace morvane
