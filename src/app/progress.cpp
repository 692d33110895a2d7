/*
 * Shows the progress of a long operation in two ways: as text, meter and prompt in front of a
 * status bar's other panes, and as an application-modal dialog with a Cancel button. The status
 * bar keeps its state in m_panes, and Rebuild makes one label per pane from it. The dialog is
 * reached through g_ProgressDlg; the functions that drive it do nothing while that is null, so
 * CreateProgressDialog has to come first. They turn positions into percentages, and
 * ProgressDialogCallback pumps events and reports the cancel flag to the running operation.
 */
#include "app/progress.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/placement.h"
#include "app/spacingprogress.h"
#include "app/strings.h"
#include "platform/gdi.h"

namespace morvane {

// Set by CreateProgressDialog and cleared by the dialog's destructor, so it does not dangle when
// the main frame deletes its child.
CProgressDlg* g_ProgressDlg = nullptr;

// ---- meter

CProgressMeter::CProgressMeter(QWidget* parent) : QWidget(parent) {}

// Bounds given the wrong way round are swapped, which std::clamp needs: its lower bound must not
// exceed the upper. The position is pulled into the new range at once.
void CProgressMeter::SetRange(int32_t low, int32_t high)
{
    if (high < low)
        std::swap(low, high);
    if (low == m_low && high == m_high)
        return;
    m_low = low;
    m_high = high;
    m_pos = std::clamp(m_pos, m_low, m_high);
    update();
}

void CProgressMeter::SetPos(int32_t position)
{
    if (position == m_pos)
        return;
    m_pos = std::clamp(position, m_low, m_high);
    update();
}

void CProgressMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    int w = width(), h = height();
    if (w < 2 || h < 2)
        return;
    // One-pixel bevel: shadow on the left and top, highlight on the right
    // and bottom.
    painter.fillRect(0, 0, w, 1, pal.color(QPalette::Dark));
    painter.fillRect(0, 0, 1, h, pal.color(QPalette::Dark));
    painter.fillRect(0, h - 1, w, 1, pal.color(QPalette::Light));
    painter.fillRect(w - 1, 0, 1, h, pal.color(QPalette::Light));
    QRect inner(1, 1, w - 2, h - 2);
    int64_t filled = 0;
    // An empty range would divide by zero, so it shows no fill. Otherwise the fill is the
    // position's share of the inner width, rounded down: a meter 102 wide has 100 inside, and
    // position 50 of 0..200 fills 25 pixels.
    if (m_high != m_low)
        filled = static_cast<int64_t>(m_pos - m_low) * inner.width() / (static_cast<int64_t>(m_high) - m_low);
    painter.fillRect(inner, pal.color(QPalette::Button));
    if (filled > 0)
        painter.fillRect(QRect(inner.left(), inner.top(), static_cast<int>(filled), inner.height()), QColor(0, 0, 255));
}

// ---- status bar

CProgressStatusBar::CProgressStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    // The meter has to exist before the first Rebuild, which looks at its parent.
    m_meter = new CProgressMeter(this);
    m_meter->hide();
    m_created = true;
    m_panes.push_back(DefaultPane(ID_SEPARATOR));
    Rebuild();
}

CProgressStatusBar::~CProgressStatusBar() = default;

// The width also selects how Rebuild lays the pane out: -1 stretches, 0 hides, a positive value is
// fixed in pixels. The progress text and meter start at 0 and stay hidden until SetProgress gives
// them a width.
CProgressStatusBar::Pane CProgressStatusBar::DefaultPane(uint32_t id) const
{
    Pane pane;
    pane.id = id;
    if (id == ID_SEPARATOR) {
        pane.width = -1;
        pane.borders = false;
    } else if (id == ID_PROGRESS_PROMPT) {
        pane.text = LoadString(IDS_PRESS_ESC);
        pane.width = -1;
        pane.borders = false;
    } else if (id == ID_PROGRESS_TEXT || id == ID_PROGRESS_METER) {
        pane.width = 0;
        pane.borders = false;
    } else {
        pane.width = 80;
    }
    return pane;
}

// Replaces the panes after the leading ones, which are three in progress mode and one otherwise.
// An id that was already among the extra panes keeps its text and width; a new one gets the
// defaults. A count of 0 leaves just the leading panes.
bool CProgressStatusBar::SetExtraPanes(const uint32_t* ids, int32_t count)
{
    std::vector<Pane> panes;
    size_t lead = m_progressMode != 0 ? 3 : 1;
    for (size_t i = 0; i < lead && i < m_panes.size(); ++i)
        panes.push_back(m_panes[i]);
    for (int32_t i = 0; i < count; ++i) {
        auto kept = std::find_if(m_panes.begin() + static_cast<ptrdiff_t>(std::min(lead, m_panes.size())),
                                 m_panes.end(), [&](const Pane& p) { return p.id == ids[i]; });
        panes.push_back(kept != m_panes.end() ? *kept : DefaultPane(ids[i]));
    }
    m_panes = std::move(panes);
    Rebuild();
    return true;
}

// Puts the panes for ids in front and keeps the old ones from index from onward. With from 1 and
// three ids, {separator, A, B} becomes {text, meter, prompt, A, B}; with from 3 and one id that is
// undone. The panes before from are lost with their text.
void CProgressStatusBar::ReplacePanes(int32_t from, int32_t count, const uint32_t* ids)
{
    std::vector<Pane> panes;
    for (int32_t i = 0; i < count; ++i)
        panes.push_back(DefaultPane(ids[i]));
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < m_panes.size(); ++i)
        panes.push_back(m_panes[i]);
    m_panes = std::move(panes);
    Rebuild();
}

int32_t CProgressStatusBar::GetTextWidth(const std::string& text) const
{
    return QFontMetrics(font()).horizontalAdvance(AnsiToQString(text));
}

void CProgressStatusBar::SetPaneText(int32_t index, const std::string& text)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return;
    m_panes[static_cast<size_t>(index)].text = text;
    // m_labels runs parallel to m_panes after each Rebuild, so the same index fits both and a new
    // text needs no rebuilding. The pane's width does not follow the text.
    m_labels[static_cast<size_t>(index)]->setText(AnsiToQString(text));
}

void CProgressStatusBar::SetPaneWidth(int32_t index, int32_t width)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return;
    m_panes[static_cast<size_t>(index)].width = width;
    // A width can turn a pane from hidden to fixed or stretching, which is decided only while the
    // labels are built.
    Rebuild();
}

void CProgressStatusBar::SetProgress(int32_t mode, bool showMeter, const std::string* text)
{
    if (mode != 0) {
        // The three panes are inserted only on entering progress mode; a later call with a nonzero
        // mode just updates them.
        if (m_progressMode == 0) {
            const uint32_t ids[] = {ID_PROGRESS_TEXT, ID_PROGRESS_METER, ID_PROGRESS_PROMPT};
            ReplacePanes(1, 3, ids);
        }
        // A null text keeps the text and width the pane already has.
        if (text != nullptr) {
            m_panes[0].text = *text;
            m_panes[0].width = GetTextWidth(*text);
        }
        m_panes[0].borders = false;
        m_panes[1].borders = false;
        m_panes[1].width = showMeter ? 100 : 0;
        Rebuild();
        // Rebuild still works from the previous m_meterShown and may have placed the meter
        // already, so it is hidden first and shown again only if this call asks for it.
        m_meter->setVisible(false);
        if (showMeter) {
            m_meter->setParent(m_labels[1]);
            m_meter->setGeometry(m_labels[1]->rect());
            m_meter->show();
        }
    } else if (m_progressMode != 0) {
        const uint32_t ids[] = {ID_SEPARATOR};
        ReplacePanes(3, 1, ids);
        // m_progressMode is still nonzero during the rebuild above, which can put the meter into
        // the new pane 1. Taking it back here, after ReplacePanes, keeps it from staying in an
        // ordinary pane.
        m_meter->setParent(this);
        m_meter->hide();
        showMeter = false;
    }
    m_progressMode = mode;
    m_meterShown = showMeter;
}

void CProgressStatusBar::SetProgressById(int32_t mode, bool showMeter, int32_t textId)
{
    // Tested before the conversion to an unsigned id; -1 means that the current text stays.
    if (textId == -1) {
        SetProgress(mode, showMeter, nullptr);
        return;
    }
    std::string text = LoadString(static_cast<uint32_t>(textId));
    SetProgress(mode, showMeter, &text);
}

void CProgressStatusBar::Rebuild()
{
    // The meter lives in pane 1's label; keep it while the labels go.
    if (m_meter->parentWidget() != this) {
        m_meter->hide();
        m_meter->setParent(this);
    }
    for (QLabel* label : m_labels) {
        removeWidget(label);
        delete label;
    }
    m_labels.clear();
    for (const Pane& pane : m_panes) {
        auto* label = new QLabel(AnsiToQString(pane.text), this);
        label->setFrameShape(pane.borders ? QFrame::Panel : QFrame::NoFrame);
        label->setFrameShadow(QFrame::Sunken);
        if (pane.width >= 0) {
            // The frame takes its width from both sides, so it is added on top: pane.width stays
            // the room for the text.
            label->setFixedWidth(pane.width + (pane.borders ? 2 * label->frameWidth() : 0));
            addWidget(label, 0);
        } else {
            // A text longer than the window is cut at its edge instead of
            // widening the window.
            label->setMinimumWidth(1);
            addWidget(label, 1);
        }
        if (pane.width == 0)
            label->hide();
        m_labels.push_back(label);
    }
    // The old pane 1 is gone, so a meter that was showing moves into the new label.
    if (m_meterShown && m_progressMode != 0 && m_labels.size() > 1) {
        m_meter->setParent(m_labels[1]);
        m_meter->setGeometry(m_labels[1]->rect());
        m_meter->show();
    }
}

std::vector<uint32_t> CProgressStatusBar::PaneIds() const
{
    std::vector<uint32_t> ids;
    for (const Pane& pane : m_panes)
        ids.push_back(pane.id);
    return ids;
}

std::string CProgressStatusBar::PaneText(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_panes.size() ? m_panes[static_cast<size_t>(index)].text
                                                                     : std::string();
}

int32_t CProgressStatusBar::PaneWidth(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_panes.size() ? m_panes[static_cast<size_t>(index)].width : 0;
}

bool CProgressStatusBar::PaneHasBorders(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_panes.size() && m_panes[static_cast<size_t>(index)].borders;
}

// ---- percent bar

CPercentBar::CPercentBar(QWidget* parent) : QWidget(parent) {}

// Stores the value as given; CProgressDlg::SetPercent has already held it to 0..100.
void CPercentBar::SetPercent(int32_t percent)
{
    m_percent = percent;
    update();
}

void CPercentBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    int w = width(), h = height();
    if (w < 4 || h < 4)
        return;
    // A sunken frame two pixels wide.
    painter.fillRect(0, 0, w, 1, pal.color(QPalette::Dark));
    painter.fillRect(0, 0, 1, h, pal.color(QPalette::Dark));
    painter.fillRect(1, 1, w - 2, 1, pal.color(QPalette::Shadow));
    painter.fillRect(1, 1, 1, h - 2, pal.color(QPalette::Shadow));
    painter.fillRect(0, h - 1, w, 1, pal.color(QPalette::Light));
    painter.fillRect(w - 1, 0, 1, h, pal.color(QPalette::Light));
    painter.fillRect(1, h - 2, w - 2, 1, pal.color(QPalette::Midlight));
    painter.fillRect(w - 2, 1, 1, h - 2, pal.color(QPalette::Midlight));
    QRect inner(2, 2, w - 4, h - 4);
    // Rounded down after the multiplication: a bar 204 wide has 200 pixels inside the frame, and
    // 45 percent fills 90 of them.
    int filled = static_cast<int>(static_cast<int64_t>(m_percent) * inner.width() / 100);
    painter.fillRect(inner, QColor(128, 128, 128));
    if (filled > 0)
        painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), QColor(0, 0, 255));
}

// ---- progress dialog

CProgressDlg::CProgressDlg(QWidget* mainFrame) : QDialog(mainFrame)
{
    setWindowTitle(QStringLiteral("Processing..."));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // While the dialog is up only it takes input: the operation behind it
    // holds the font, so nothing else may open, close or edit fonts.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    auto* row = new QHBoxLayout;
    m_bar = new CPercentBar(this);
    m_bar->setMinimumSize(200, 18);
    row->addWidget(m_bar, 1);
    m_percentLabel = new QLabel(this);
    // Reserves room for the widest text, so the bar does not change its width as the number grows.
    m_percentLabel->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("100%")) + 4);
    row->addWidget(m_percentLabel);
    layout->addLayout(row);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    // The pointer is followed at the moment of the click, so the button sets whichever flag
    // ProgressShow installed last.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { *m_cancel = 1; });
    RescaleDialogToFont(this, nullptr, true);
    *m_cancel = 0;
}

CProgressDlg::~CProgressDlg()
{
    if (g_ProgressDlg == this)
        g_ProgressDlg = nullptr;
}

// An unchanged percentage returns early, which spares the repaint when many small steps fall
// within one percent.
void CProgressDlg::SetPercent(int32_t percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_percent)
        return;
    m_percent = percent;
    m_percentLabel->setText(QString::number(percent) + QLatin1Char('%'));
    m_bar->SetPercent(percent);
    // Draws at once instead of waiting for the event loop, so the bar moves even while the
    // operation is not pumping events.
    m_bar->repaint();
}

// A second call keeps the existing dialog and its parent, but binds the spacing progress again.
void CreateProgressDialog(QWidget* mainFrame)
{
    if (g_ProgressDlg == nullptr)
        g_ProgressDlg = new CProgressDlg(mainFrame);
    BindSpacingRunProgress();
}

// The flag is borrowed, not copied: it is cleared here and Cancel later writes 1 through the
// pointer, so it must stay valid while the dialog can be used. Null goes on using the flag set
// before.
void ProgressShow(int32_t* cancelFlag)
{
    CProgressDlg* dlg = g_ProgressDlg;
    if (dlg == nullptr)
        return;
    if (cancelFlag != nullptr)
        dlg->m_cancel = cancelFlag;
    *dlg->m_cancel = 0;
    // Taken before show, so that it is the window the user was in and ProgressHide can return
    // there.
    dlg->m_remembered = QApplication::activeWindow();
    dlg->show();
    dlg->raise();
    dlg->SetPercent(0);
}

void ProgressHide()
{
    CProgressDlg* dlg = g_ProgressDlg;
    if (dlg == nullptr || dlg->isHidden())
        return;
    // The window of before comes to the front, with the keyboard where the
    // dialog had it.
    QWidget* back = dlg->m_remembered ? dlg->m_remembered.data() : dlg->parentWidget();
    // The dialog is hidden on each path, since HideHandingKeyboardTo hides it itself. That
    // function raises back only when the dialog had the keyboard; otherwise back is raised here
    // without being activated.
    if (back == nullptr)
        dlg->hide();
    else if (!HideHandingKeyboardTo(*dlg, *back))
        back->raise();
}

void ProgressSetTitle(const std::string& text)
{
    if (g_ProgressDlg != nullptr)
        g_ProgressDlg->setWindowTitle(AnsiToQString(text));
}

void ProgressSetText(const std::string& text)
{
    if (g_ProgressDlg != nullptr)
        g_ProgressDlg->MessageLabel()->setText(AnsiToQString(text));
}

// Starts the new range at its low end, which shows as 0 percent.
void ProgressSetRange(int32_t low, int32_t high)
{
    if (g_ProgressDlg == nullptr)
        return;
    g_ProgressDlg->m_low = low;
    g_ProgressDlg->m_high = high;
    ProgressSetPosition(low);
}

void ProgressSetPosition(int32_t position)
{
    CProgressDlg* dlg = g_ProgressDlg;
    if (dlg == nullptr)
        return;
    int64_t percent = 0;
    // Computed in 64 bits so that the product cannot overflow: position 100 in 0..250 gives 10000
    // / 250 = 40. An empty range stays at 0.
    if (dlg->m_high != dlg->m_low)
        percent = (static_cast<int64_t>(position) - dlg->m_low) * 100 / (static_cast<int64_t>(dlg->m_high) - dlg->m_low);
    // The clamp keeps the narrowing to 32 bits within range; SetPercent then makes -1 into 0 and
    // 101 into 100.
    dlg->SetPercent(static_cast<int32_t>(std::clamp<int64_t>(percent, -1, 101)));
}

// Handles the events waiting now and returns. A click on Cancel is delivered here while the
// operation occupies the thread.
void PumpProgressMessages()
{
    if (g_ProgressDlg != nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Code 1 takes a position in data, code 2 a pointer to two integers, low and high, and code 0 only
// pumps. The answer is the cancel flag, nonzero once Cancel was clicked, or 0 when there is no
// dialog.
int32_t ProgressDialogCallback(int32_t code, intptr_t data)
{
    PumpProgressMessages();
    CProgressDlg* dlg = g_ProgressDlg;
    if (dlg == nullptr)
        return 0;
    if (code == 1) {
        ProgressSetPosition(static_cast<int32_t>(data));
    } else if (code == 2) {
        const auto* range = reinterpret_cast<const int32_t*>(data);
        if (range != nullptr)
            ProgressSetRange(range[0], range[1]);
    }
    if (code != 0)
        PumpProgressMessages();
    // Read again because the events just handled may have destroyed the dialog.
    dlg = g_ProgressDlg;
    return dlg != nullptr ? *dlg->CancelFlag() : 0;
}

int32_t CProgressDlgCallback::SetRange(int32_t low, int32_t high)
{
    // The array may live on the stack, because the callback reads it before returning and keeps no
    // pointer to it.
    const int32_t range[2] = {low, high};
    return ProgressDialogCallback(2, reinterpret_cast<intptr_t>(range));
}

int32_t CProgressDlgCallback::SetPosition(int32_t position) { return ProgressDialogCallback(1, position); }

int32_t CProgressDlgCallback::Pump() { return ProgressDialogCallback(0, 0); }

}  // namespace morvane
