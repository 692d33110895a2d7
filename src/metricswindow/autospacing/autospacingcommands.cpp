/*
 * Runs automatic metrics, automatic kerning and the kerning reset on the sample string's records
 * or on the whole font. A command first checks that it applies, then works at once on the current
 * record when Shift is held, or takes its scope and numbers from a modal dialog. After the change
 * it announces the glyph or the whole font and has the bar updated. The progress display, the
 * renderer and the quick save question are set from outside and kept in globals. The real window
 * is reached through a small adapter built for each call.
 */
#include "metricswindow/autospacing/autospacingcommands.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <QApplication>

#include "geometry/transform.h"
#include "metrics/autospacingruns.h"
#include "metricswindow/autospacing/autospacingdialogs.h"
#include "metricswindow/metricswindow.h"
#include "platform/window.h"
#include "render/spacingraster.h"
#include "shell/documentfont.h"

namespace morvane {

namespace {

constexpr uint32_t kBarSideBearings = METRICSBAR_LEFT | METRICSBAR_RIGHT;
constexpr uint32_t kBarKerning = METRICSBAR_KERNING;
constexpr uint32_t kBarPairCount = METRICSBAR_PAIRS;
constexpr int32_t kMetricsModeMetrics = METRICS_MODE_METRICS;
constexpr int32_t kMetricsModeKerning = METRICS_MODE_KERNING;

// Borrowed: it is not deleted here, so whoever sets it keeps it alive while a run may use it.
ISpacingRunProgress* g_runProgress = nullptr;
SpacingRenderer g_renderer;

const SpacingRenderer& Renderer()
{
    // An empty renderer is filled with the polygon fill on first use, which is also how setting a
    // null one brings the default back.
    if (!g_renderer)
        g_renderer = PolygonSpacingRenderer();
    return g_renderer;
}

// The high bit of GetKeyState tells whether the key is down; the low bit is the toggle state and
// is masked out.
bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void GlyphChanging(IAutoSpacingWindow& window, int32_t glyphIndex) { window.NotifyGlyphChanging(glyphIndex); }

void FontChanged(IAutoSpacingWindow& window, int32_t glyphIndex) { window.NotifyFontChanged(glyphIndex); }

GlyphIndices StringGlyphs(const IAutoSpacingWindow& window)
{
    // One entry per record in string order; repeated glyphs and the -1 of a character without
    // glyph are passed on as they stand.
    GlyphIndices glyphs;
    for (int32_t i = 0; i < window.RecordCount(); ++i)
        glyphs.push_back(window.RecordGlyph(i));
    return glyphs;
}

// A run over the whole font: the wait cursor and the progress dialog while
// it lasts.
class CWholeFontRun {
public:
    // The progress is remembered here so that Hide reaches the object that got Show, even if the
    // global is replaced in between.
    CWholeFontRun(const char* title, const char* text) : m_progress(g_runProgress)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_progress != nullptr)
            m_progress->Show(title, text);
    }
    ~CWholeFontRun()
    {
        if (m_progress != nullptr)
            m_progress->Hide();
        QApplication::restoreOverrideCursor();
    }
    // A copy would hide the progress and pop Qt's stack of override cursors a second time.
    CWholeFontRun(const CWholeFontRun&) = delete;
    CWholeFontRun& operator=(const CWholeFontRun&) = delete;
    ProgressCallback* Progress() const { return m_progress; }

private:
    ISpacingRunProgress* m_progress;
};

// Every glyph may have changed: the main frame marks the document and
// drops every chart image.
void WholeFontChanged(IAutoSpacingWindow& window, uint32_t bits)
{
    // One notice with -1 stands for the run, which is given no callback for single glyphs.
    FontChanged(window, -1);
    window.UpdateMetricsBar(bits);
}

bool HasCurrent(const IAutoSpacingWindow& window) { return window.CurrentRecord() >= 0; }

int32_t CapitalBase(const IAutoSpacingWindow& window)
{
    return window.Font()->AverageCapitalWidth(window.Master());
}

// The font is used without a null check, so this may be called only after AutoSpacingEnabled has
// answered true.
void AutoMetrics(IAutoSpacingWindow& window)
{
    CDocumentFont& font = *window.Font();
    const int32_t base = CapitalBase(window);
    // Shift without a current record falls through to the dialog.
    if (ShiftHeld() && HasCurrent(window)) {
        AutoMetricsCurrentGlyph(window, window.CurrentRecord(), ShortcutMetricsParams(SpacingBase(base)));
        return;
    }
    CAutoMetricsDlg dialog(window.DialogParent());
    dialog.base = base;
    // Going in, the scope tells the dialog whether to offer the current glyph; 0 makes it drop
    // that entry. Coming out, the same field holds the user's choice.
    dialog.result.scope = HasCurrent(window) ? kScopeCurrent : 0;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const AutoMetricsParams& params = dialog.result;
    switch (params.scope) {
    case kScopeCurrent:
        if (HasCurrent(window))
            AutoMetricsCurrentGlyph(window, window.CurrentRecord(), params);
        break;
    case kScopeString:
        // The run reports glyphs through the callback, so the bar needs a single update after the
        // string is done.
        AutoMetricsForString(font, StringGlyphs(window), params, window.Master(), Renderer(),
                             [&](int32_t glyphIndex) { FontChanged(window, glyphIndex); });
        window.UpdateMetricsBar(kBarSideBearings);
        break;
    case kScopeFontOrList: {
        // Asked before the run object exists, so a refusal leaves the font, the cursor and the
        // progress dialog untouched.
        if (window.ConfirmQuickSave() == 0)
            return;
        {
            // The inner block ends the run, and with it the wait cursor and the progress dialog,
            // before the change is announced.
            CWholeFontRun run("Autometrics", "Generating metrics...");
            AutoMetricsForFont(font, params, window.Master(), Renderer(), run.Progress());
        }
        WholeFontChanged(window, kBarSideBearings);
        break;
    }
    default:
        break;
    }
}

// Follows the course of AutoMetrics with pairs in place of glyphs; it too relies on the caller
// having checked the font.
void AutoKerning(IAutoSpacingWindow& window)
{
    CDocumentFont& font = *window.Font();
    const int32_t base = CapitalBase(window);
    if (ShiftHeld() && HasCurrent(window)) {
        AutoKernCurrentPair(window, window.CurrentRecord(), ShortcutKerningParams(SpacingBase(base)));
        return;
    }
    CAutoKerningDlg dialog(window.DialogParent());
    dialog.base = base;
    dialog.result.scope = HasCurrent(window) ? kScopeCurrent : 0;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const AutoKerningParams& params = dialog.result;
    switch (params.scope) {
    case kScopeCurrent:
        if (HasCurrent(window))
            AutoKernCurrentPair(window, window.CurrentRecord(), params);
        break;
    case kScopeString:
        AutoKernString(font, StringGlyphs(window), params, window.Master(), Renderer(),
                       [&](int32_t glyphIndex) { FontChanged(window, glyphIndex); });
        window.UpdateMetricsBar(kBarKerning | kBarPairCount);
        break;
    case kScopeFontOrList: {
        if (window.ConfirmQuickSave() == 0)
            return;
        // A negative choice becomes a huge size_t, so the sign is tested first and the size
        // second. With two paths, choice 1 takes the second one, while -1 or 2 gives an empty
        // path.
        const size_t list = static_cast<size_t>(params.pairsList);
        const std::string path =
            params.pairsList >= 0 && list < dialog.pairsListPaths.size() ? dialog.pairsListPaths[list] : std::string();
        {
            CWholeFontRun run("Autokerning", "Generating kerning...");
            AutoKernPairsList(font, path, params, window.Master(), Renderer(), run.Progress());
        }
        WholeFontChanged(window, kBarKerning | kBarPairCount);
        break;
    }
    default:
        break;
    }
}

}  // namespace

ISpacingRunProgress* SetSpacingRunProgress(ISpacingRunProgress* progress)
{
    return std::exchange(g_runProgress, progress);
}

ISpacingRunProgress* SpacingRunProgress() { return g_runProgress; }

SpacingRenderer SetSpacingRenderer(SpacingRenderer render)
{
    // The old renderer may be empty when no run has needed one yet; setting it again simply
    // restores the default.
    SpacingRenderer old = std::move(g_renderer);
    g_renderer = std::move(render);
    return old;
}

bool AutoSpacingEnabled(const IAutoSpacingWindow& window)
{
    return window.Font() != nullptr &&
           (window.Mode() == kMetricsModeMetrics || window.Mode() == kMetricsModeKerning);
}

bool ResetKerningEnabled(const IAutoSpacingWindow& window)
{
    return window.Font() != nullptr && window.Mode() == kMetricsModeKerning;
}

void OnAutoMetricsKerning(IAutoSpacingWindow& window)
{
    // Tested here as well as in the update handler, because the functions below dereference the
    // font.
    if (!AutoSpacingEnabled(window))
        return;
    if (window.Mode() == kMetricsModeMetrics)
        AutoMetrics(window);
    else
        AutoKerning(window);
}

void AutoMetricsCurrentGlyph(IAutoSpacingWindow& window, int32_t record, const AutoMetricsParams& params)
{
    CDocumentFont* font = window.Font();
    // An index outside the string, such as the -1 for no current record, is quietly ignored.
    if (font == nullptr || record < 0 || record >= window.RecordCount())
        return;
    const int32_t glyphIndex = window.RecordGlyph(record);
    // Must come before the glyph is touched, since the undo entry is made from this notice.
    GlyphChanging(window, glyphIndex);
    AutoSpaceGlyph(font->GlyphAt(glyphIndex), params, window.Master(), font->glyphs.List(), Renderer(),
                   KeptUnitsPerFontUnit(*font));
    FontChanged(window, glyphIndex);
    window.UpdateMetricsBar(kBarSideBearings);
}

void AutoKernCurrentPair(IAutoSpacingWindow& window, int32_t record, const AutoKerningParams& params)
{
    CDocumentFont* font = window.Font();
    // A pair needs a next record: in a string of five, record 4 is the last, 4 + 1 reaches the
    // count and nothing happens.
    if (font == nullptr || record < 0 || record + 1 >= window.RecordCount())
        return;
    const int32_t left = window.RecordGlyph(record);
    // The pair's kerning is stored with its left glyph, so the left one alone is announced as
    // changing and changed.
    GlyphChanging(window, left);
    AutoKernPair(font->GlyphAt(left), window.RecordGlyph(record + 1), params, window.Master(), font->glyphs.List(),
                 Renderer());
    FontChanged(window, left);
    window.UpdateMetricsBar(kBarKerning | kBarPairCount);
}

void SetPairKerning(IAutoSpacingWindow& window, int32_t record, int32_t value, bool flag)
{
    CDocumentFont* font = window.Font();
    if (font == nullptr || record < 0 || record + 1 >= window.RecordCount())
        return;
    // An equal value ends here, without an undo entry or a change notice.
    if (window.RecordKerning(record) == value)
        return;
    const int32_t left = window.RecordGlyph(record);
    CGlyph* glyph = font->GlyphAt(left);
    // Tested before the notice, so that no undo entry is made for a record whose glyph does not
    // exist.
    if (glyph == nullptr)
        return;
    GlyphChanging(window, left);
    // The font is written before the record: the window's adapter ignores the value passed to
    // SetRecordKerning and lays the pane out again from the font.
    glyph->SetKernValue(window.RecordGlyph(record + 1), value, window.Master(), 0);
    window.SetRecordKerning(record, value);
    FontChanged(window, left);
    window.UpdateMetricsBar(flag ? kBarKerning | kBarPairCount : kBarPairCount);
}

// Needs no test for a current record, as SetPairKerning refuses the -1.
void OnResetPairKerning(IAutoSpacingWindow& window) { SetPairKerning(window, window.CurrentRecord(), 0, true); }

void OnResetKerning(IAutoSpacingWindow& window)
{
    if (!ResetKerningEnabled(window))
        return;
    if (ShiftHeld() && HasCurrent(window)) {
        OnResetPairKerning(window);
        return;
    }
    CResetKerningDlg dialog(window.DialogParent());
    // Preselects the narrowest reset that applies; the dialog enables its first button only when
    // the current pair is passed in.
    dialog.choice = HasCurrent(window) ? kResetCurrentPair : kResetStringPairs;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    CDocumentFont& font = *window.Font();
    const auto told = [&](int32_t glyphIndex) { FontChanged(window, glyphIndex); };
    switch (dialog.choice) {
    case kResetCurrentPair:
        OnResetPairKerning(window);
        break;
    case kResetStringPairs:
        ResetStringPairs(font, StringGlyphs(window), window.Master(), told);
        window.UpdateMetricsBar(kBarKerning | kBarPairCount);
        break;
    case kResetStringGlyphs:
        ResetStringGlyphs(font, StringGlyphs(window), window.Master(), told);
        window.UpdateMetricsBar(kBarKerning | kBarPairCount);
        break;
    // These three reach beyond the string, so they share the quick save question and the notice
    // for the whole font.
    case kResetLimitPairs:
    case kResetSmallPairs:
    case kResetWholeFont:
        if (window.ConfirmQuickSave() == 0)
            return;
        // The unsigned numbers are capped before the cast, so that 3000000000 would become
        // 2147483647 and not a negative limit.
        ResetFontKerning(font, dialog.choice, static_cast<int32_t>(std::min<uint32_t>(dialog.pairLimit, INT32_MAX)),
                         static_cast<int32_t>(std::min<uint32_t>(dialog.minimum, INT32_MAX)), window.Master());
        WholeFontChanged(window, kBarKerning | kBarPairCount);
        break;
    // Reached with -1, the dialog's answer when no button is checked; nothing is changed.
    default:
        break;
    }
}

namespace {

std::function<int32_t(FPREVIEW&)> g_confirmQuickSave;

// The metrics window as the commands see it.
class CWindowForSpacing : public IAutoSpacingWindow {
public:
    // Holds a reference and no state of its own, so it is cheap to build per command but must not
    // outlive the window.
    explicit CWindowForSpacing(FPREVIEW& window) : m_window(window) {}
    CDocumentFont* Font() const override { return m_window.Font() != nullptr ? m_window.DocumentFont() : nullptr; }
    int32_t Mode() const override { return m_window.Mode(); }
    int32_t Master() const override { return m_window.Master(); }
    int32_t RecordCount() const override { return m_window.Pane().RecordCount(); }
    // The record is passed on unchecked; the commands compare it with RecordCount before they ask.
    int32_t RecordGlyph(int32_t record) const override { return m_window.Pane().Record(record).glyph; }
    int32_t RecordKerning(int32_t record) const override { return m_window.Pane().Record(record).kern; }
    // The layout takes the records' kerning from the font.
    void SetRecordKerning(int32_t, int32_t) override { m_window.RefreshPane(); }
    int32_t CurrentRecord() const override { return m_window.Current(); }
    void NotifyGlyphChanging(int32_t glyphIndex) override { m_window.NotifyGlyphChanging(glyphIndex); }
    void NotifyFontChanged(int32_t glyphIndex) override { m_window.NotifyFontChanged(glyphIndex); }
    void UpdateMetricsBar(uint32_t bits) override
    {
        // The layout comes first, so the records carry the font's new values by the time the bar
        // is updated.
        m_window.RefreshPane();
        m_window.UpdateMetricsBar(bits);
    }
    // Without a question set the answer is 1, and the callers stop only on 0.
    int32_t ConfirmQuickSave() override { return g_confirmQuickSave ? g_confirmQuickSave(m_window) : 1; }
    QWidget* DialogParent() const override { return &m_window; }

private:
    FPREVIEW& m_window;
};

}  // namespace

void SetQuickSaveConfirmation(std::function<int32_t(FPREVIEW& window)> confirm)
{
    g_confirmQuickSave = std::move(confirm);
}

void SetPairKerning(FPREVIEW& window, int32_t record, int32_t value, bool flag)
{
    CWindowForSpacing spacing(window);
    // The adapter is an IAutoSpacingWindow, so this picks the other overload and does not call
    // itself.
    SetPairKerning(spacing, record, value, flag);
}

void InstallAutoSpacingCommands(FPREVIEW& window)
{
    // The handlers copy this pointer, so the window must live as long as its commands can run.
    // Each call builds a fresh adapter and thus sees the window's present font, mode and record.
    FPREVIEW* target = &window;
    window.AddCommand(
        ID_METRICS_AUTO, "&Auto",
        [target] {
            CWindowForSpacing spacing(*target);
            OnAutoMetricsKerning(spacing);
        },
        [target](CCmdUI& ui) { ui.Enable(AutoSpacingEnabled(CWindowForSpacing(*target))); });
    window.AddCommand(
        ID_METRICS_RESET_KERNING, "&Reset Kerning",
        [target] {
            CWindowForSpacing spacing(*target);
            OnResetKerning(spacing);
        },
        [target](CCmdUI& ui) { ui.Enable(ResetKerningEnabled(CWindowForSpacing(*target))); });
}

}  // namespace morvane
