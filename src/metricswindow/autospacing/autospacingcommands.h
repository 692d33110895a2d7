#pragma once
// The metrics window's Auto (33105) and Reset Kerning (33106) commands and
// the pair-kerning operations behind them. They work on the window through
// IAutoSpacingWindow: its font, mode, master, the records of the sample
// string and the current record, and what it tells the program around it. Runs over the
// whole font show the program's progress dialog (SetSpacingRunProgress),
// which keeps the rest of the program from being used meanwhile.

#include <cstdint>
#include <functional>
#include <string>

#include "base/progress.h"
#include "geometry/autospacing.h"

class QWidget;

namespace morvane {

class CDocumentFont;
class FPREVIEW;

// What the commands ask of the metrics window.
class IAutoSpacingWindow {
public:
    virtual ~IAutoSpacingWindow() = default;
    // The font shown (null: none).
    virtual CDocumentFont* Font() const = 0;
    virtual int32_t Mode() const = 0;
    virtual int32_t Master() const = 0;
    // The records of the sample string: each one's glyph index (-1 or one
    // naming no glyph for a character without glyph) and its kerning with
    // the next record.
    virtual int32_t RecordCount() const = 0;
    virtual int32_t RecordGlyph(int32_t record) const = 0;
    virtual int32_t RecordKerning(int32_t record) const = 0;
    virtual void SetRecordKerning(int32_t record, int32_t value) = 0;
    // The current record, -1 for none.
    virtual int32_t CurrentRecord() const = 0;
    // WM_GLYPHCHANGING to the main frame before a glyph changes (its undo
    // entry), WM_FONTCHANGED after (-1: the whole font).
    virtual void NotifyGlyphChanging(int32_t glyphIndex) = 0;
    virtual void NotifyFontChanged(int32_t glyphIndex) = 0;
    // The string laid out anew, and the window's bar fields of the bits
    // (METRICSBAR_*) updated.
    virtual void UpdateMetricsBar(uint32_t bits) = 0;
    // Offers a quick save of the metrics before a change to the whole font;
    // 0 stops the change.
    virtual int32_t ConfirmQuickSave() = 0;
    // The parent of the dialogs.
    virtual QWidget* DialogParent() const = 0;
};

// The progress of a run over the whole font, bound by the program to its
// progress dialog; while shown, nothing else of the program can be used.
class ISpacingRunProgress : public ProgressCallback {
public:
    virtual void Show(const std::string& title, const std::string& text) = 0;
    virtual void Hide() = 0;
};
// The progress in use (null: the runs show none and let nothing else run
// until they end). Answers the one it replaces.
ISpacingRunProgress* SetSpacingRunProgress(ISpacingRunProgress* progress);
ISpacingRunProgress* SpacingRunProgress();

// The renderer of the rasters the runs measure (the polygon fill unless
// replaced; null puts it back). Answers the one it replaces.
SpacingRenderer SetSpacingRenderer(SpacingRenderer render);

// Hangs the Auto and Reset Kerning commands on the window.
void InstallAutoSpacingCommands(FPREVIEW& window);
// Asks for the quick save offered before a change to the whole font
// (answers 0 to stop the change); until set, the change goes ahead.
void SetQuickSaveConfirmation(std::function<int32_t(FPREVIEW& window)> confirm);

// Update handlers: Auto with a font in the Metrics or Kerning mode, Reset
// Kerning with a font in the Kerning mode.
bool AutoSpacingEnabled(const IAutoSpacingWindow& window);
bool ResetKerningEnabled(const IAutoSpacingWindow& window);

// Command Auto: in the Metrics mode automatic metrics, in the Kerning mode
// automatic kerning, of the current glyph or pair at once with Shift held,
// else over what the dialog chooses.
void OnAutoMetricsKerning(IAutoSpacingWindow& window);
// Automatic metrics and kerning of one record, announced to the main frame.
void AutoMetricsCurrentGlyph(IAutoSpacingWindow& window, int32_t record, const AutoMetricsParams& params);
void AutoKernCurrentPair(IAutoSpacingWindow& window, int32_t record, const AutoKerningParams& params);

// Command Reset Kerning: the current pair at once with Shift held, else the
// dialog's choice.
void OnResetKerning(IAutoSpacingWindow& window);
// Sets the kerning of the record with the next one when it differs; flag
// set updates the bar's kerning and pair count, else the count only.
void SetPairKerning(IAutoSpacingWindow& window, int32_t record, int32_t value, bool flag);
// The same on the metrics window itself (its kerning field, and the reset
// of the pair a kerning drag asks for).
void SetPairKerning(FPREVIEW& window, int32_t record, int32_t value, bool flag);
// The current pair's kerning goes (Reset Kerning of the current pair).
void OnResetPairKerning(IAutoSpacingWindow& window);

}  // namespace morvane
