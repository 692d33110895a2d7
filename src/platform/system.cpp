/*
 * Keeps one list of pointer hides, each tagged with a window or null, and derives both the show
 * count and the blank override cursor from it. ShowCursor adds or drops an entry,
 * RestorePointerHiddenBy removes a window's entries, and both then tell ShowBlank whether any are
 * left; it touches Qt's cursor stack only when that answer changes. The rest stands apart: a
 * counted beep, a few metrics from the application style and the small system font as a logical
 * font.
 */
#include "platform/system.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStyle>

#include "platform/window.h"

namespace morvane {

namespace {

// One entry per hide in force: the window it belongs to (null: none).
std::vector<const QObject*>& Hides()
{
    static std::vector<const QObject*> hides;
    return hides;
}

bool g_blankPushed = false;
int32_t g_beeps = 0;

// Puts the blank pointer over the program, or takes it away, leaving any
// other pointer pushed over it (a wait cursor) in place.
void ShowBlank(bool blank)
{
    // Without an application the flag stays as it was, so a later call can still push the cursor.
    if (blank == g_blankPushed || QGuiApplication::instance() == nullptr)
        return;
    g_blankPushed = blank;
    if (blank) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        return;
    }
    std::vector<QCursor> above;
    while (const QCursor* top = QGuiApplication::overrideCursor()) {
        if (top->shape() == Qt::BlankCursor) {
            QGuiApplication::restoreOverrideCursor();
            break;
        }
        // Copied before the restore, which frees the cursor that top points to.
        above.push_back(*top);
        QGuiApplication::restoreOverrideCursor();
    }
    // Pushed back lowest first, so the cursor that was on top ends on top again.
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        QGuiApplication::setOverrideCursor(*it);
}

}  // namespace

int32_t ShowCursor(bool show)
{
    std::vector<const QObject*>& hides = Hides();
    if (show) {
        if (!hides.empty())
            hides.pop_back();
    } else {
        const QObject* owner = CWindow::GetCapture();
        if (owner == nullptr)
            owner = CWindow::InputWindow();
        hides.push_back(owner);
    }
    ShowBlank(!hides.empty());
    return PointerShowCount();
}

int32_t PointerShowCount() { return -static_cast<int32_t>(Hides().size()); }

void RestorePointerHiddenBy(const QObject* window)
{
    if (window == nullptr)
        return;
    std::vector<const QObject*>& hides = Hides();
    hides.erase(std::remove(hides.begin(), hides.end(), window), hides.end());
    ShowBlank(!hides.empty());
}

void MessageBeep(uint32_t)
{
    ++g_beeps;
    QApplication::beep();
}

int32_t MessageBeepCount() { return g_beeps; }

int32_t GetSystemMetrics(int32_t index)
{
    QStyle* style = QApplication::style();
    if (style == nullptr)
        return 0;
    switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVSCROLL: return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXFRAME:
    case SM_CYFRAME: return std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    default: return 0;
    }
}

CGdiFont SystemSmallFont()
{
    CGdiFont font;
    // The font database needs a GUI application; a plain QCoreApplication is not enough.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        font.height = 8;
        font.faceName = "Small Fonts";
        return font;
    }
    const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    // Negative because this is an em height, not a cell height; QFontInfo gives pixels even where
    // the font was set in points.
    font.height = -std::clamp(QFontInfo(small).pixelSize(), 1, 200);
    font.weight = small.weight() >= QFont::DemiBold ? 700 : 400;
    font.faceName = QStringToAnsi(small.family());
    return font;
}

}  // namespace morvane
