#pragma once
// The Preferences sheet: the font chart page edits the font chart options,
// the glyph edit and autohinting pages edit the program options. The pages
// work on copies; the targets change only when the sheet closes with OK.

#include <cstdint>
#include <functional>

#include "app/chartoptions.h"
#include "app/propertysheet.h"
#include "model/options.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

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

// Dialog 505 "Font Window".
class CFontChartOptionsPage : public CPropertyPage {
public:
    explicit CFontChartOptionsPage(const CFontChartOptions& options);

    bool UpdateData(bool save) override;
    // The page's values into the options (the last page is not the page's).
    void CopyTo(CFontChartOptions& options) const;

protected:
    void OnInitDialog() override;

private:
    void EnableGroups();
    void ChooseFont(LOGFONT& font);

    int32_t m_sampleSize;
    int32_t m_showCaptions;
    LOGFONT m_captionFont;
    int32_t m_captionMode;
    int32_t m_showTemplate;
    LOGFONT m_templateFont;

    QComboBox* m_sizeCombo = nullptr;
    QCheckBox* m_captionCheck = nullptr;
    QPushButton* m_captionFontButton = nullptr;
    QLabel* m_captionTextLabel = nullptr;
    QComboBox* m_captionCombo = nullptr;
    QCheckBox* m_templateCheck = nullptr;
    QPushButton* m_templateFontButton = nullptr;
};

// Dialog 116 "Glyph Edit".
class COptEditPage : public CPropertyPage {
public:
    explicit COptEditPage(const CProgramOptions& options);

    bool UpdateData(bool save) override;
    // Grid, fit values, the two snapping bits of "PaintStyle" and exactly
    // the two bits of "OverlapMode".
    void CopyTo(CProgramOptions& options) const;

protected:
    void OnInitDialog() override;

private:
    int32_t m_gridX, m_gridY;
    int32_t m_snapGrid, m_snapMargins;
    int32_t m_fitAscender, m_fitDescender;
    int32_t m_correctOrientation;
    int32_t m_atmFill;

    QLineEdit* m_gridXEdit = nullptr;
    QLineEdit* m_gridYEdit = nullptr;
    QCheckBox* m_snapGridCheck = nullptr;
    QCheckBox* m_snapMarginsCheck = nullptr;
    QLineEdit* m_ascenderEdit = nullptr;
    QLineEdit* m_descenderEdit = nullptr;
    QCheckBox* m_orientationCheck = nullptr;
    QRadioButton* m_atmRadio = nullptr;
    QRadioButton* m_postScriptRadio = nullptr;
};

// Dialog 117 "Autohinting".
class COptHintsPage : public CPropertyPage {
public:
    explicit COptHintsPage(const CProgramOptions& options);

    bool UpdateData(bool save) override;
    void CopyTo(CProgramOptions& options) const;

protected:
    void OnInitDialog() override;

private:
    void EnableTrueTypeGroup();

    int32_t m_minHWidth, m_maxHWidth, m_minVWidth, m_maxVWidth;
    int32_t m_minHLen, m_minVLen;
    double m_hRatio, m_vRatio;
    int32_t m_removeHints;
    int32_t m_tteHint, m_tteKeep, m_tteAutohint;

    QLineEdit* m_minHWidthEdit = nullptr;
    QLineEdit* m_maxHWidthEdit = nullptr;
    QLineEdit* m_minVWidthEdit = nullptr;
    QLineEdit* m_maxVWidthEdit = nullptr;
    QLineEdit* m_minHLenEdit = nullptr;
    QLineEdit* m_minVLenEdit = nullptr;
    QLineEdit* m_hRatioEdit = nullptr;
    QLineEdit* m_vRatioEdit = nullptr;
    QCheckBox* m_removeHintsCheck = nullptr;
    QCheckBox* m_tteHintCheck = nullptr;
    QCheckBox* m_tteKeepCheck = nullptr;
    QCheckBox* m_tteAutohintCheck = nullptr;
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
