#pragma once
// The Preferences sheet: the font chart page edits the font chart options,
// the glyph edit and autohinting pages edit the program options. Each page
// is driven by its table of settings; the pages work on copies and the
// targets change only when the sheet closes with OK.

#include <cstdint>
#include <functional>

#include "app/chartoptions.h"
#include "app/propertysheet.h"
#include "model/options.h"

namespace morvane {

class IProfile;

// Bits of "PaintStyle" the glyph edit page edits; the others are left alone.
enum : int32_t {
    PAINT_SNAP_GRID = 0x08,
    PAINT_SNAP_MARGINS = 0x20,
};
// Bits of "OverlapMode": the fill rule (set for ATM's even-odd fill, clear
// for PostScript's winding fill) and contour orientation correction.
enum : uint16_t {
    OVERLAP_EVEN_ODD = 0x01,
    OVERLAP_CORRECT_ORIENTATION = 0x02,
};

// Dialog 505 "Font Window": the cell size, captions and template of the
// chart, its fonts picked with the font dialog.
class CFontChartOptionsPage : public CSettingsPage<CFontChartOptions> {
public:
    explicit CFontChartOptionsPage(const CFontChartOptions& options);
};

// Dialog 116 "Glyph Edit": grid, fit values, the two snapping bits of
// "PaintStyle" and exactly the two bits of "OverlapMode".
class COptEditPage : public CSettingsPage<CProgramOptions> {
public:
    explicit COptEditPage(const CProgramOptions& options);
};

// Dialog 117 "Autohinting".
class COptHintsPage : public CSettingsPage<CProgramOptions> {
public:
    explicit COptHintsPage(const CProgramOptions& options);
};

class COptionsSheet : public CPropertySheet {
public:
    // "Options", opening at the chart options' last page; the chart page is
    // filled from the chart options, the others from g_Options.
    explicit COptionsSheet(CFontChartOptions& chartOptions);

    // After IDOK the pages are copied into the chart options and g_Options.
    int DoModal();

    CFontChartOptionsPage& ChartPage() { return *m_chartPage; }
    COptEditPage& EditPage() { return *m_editPage; }
    COptHintsPage& HintsPage() { return *m_hintsPage; }

protected:
    void OnOkCommand() override;

private:
    CFontChartOptions& m_chartOptions;
    CFontChartOptionsPage* m_chartPage;
    COptEditPage* m_editPage;
    COptHintsPage* m_hintsPage;
    int32_t m_okPage = -1;
};

// What the Preferences command asks of the rest of the program; each may be
// left empty.
struct PreferencesHost {
    // Before the sheet: the glyph window's canvas values (paint style and
    // edit grid) into g_Options; true when there was a canvas.
    std::function<bool()> canvasToOptions;
    // After OK: the active font's generated-name pattern reset.
    std::function<void()> resetNamePattern;
    // After OK, when there was a canvas: g_Options' values back into it.
    std::function<void()> optionsToCanvas;
};

// The Preferences command: runs the sheet; after OK stores g_Options and the
// chart options in the profile's "Options" section (when there is a profile)
// and sends WM_OPTIONSCHANGED to every window below the main window. Cancel
// keeps nothing. Answers IDOK or IDCANCEL.
int RunPreferences(QWidget* mainWindow, CFontChartOptions& chartOptions, IProfile* profile,
                   const PreferencesHost& host = {});

}  // namespace morvane
