/*
 * Fills a combo box with the fixed zoom choices and reports the user's pick by index. That index
 * is the position in ZoomChoiceText's list, for the callback and ShowChoice alike.
 */
#include "editor/window/zoombar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "editor/window/framemath.h"

namespace morvane {

CZoomBar::CZoomBar(std::function<void(int32_t)> onChoice, QWidget* parent)
    : QWidget(parent), CMessageTarget(this), m_combo(new QComboBox(this)), m_onChoice(std::move(onChoice))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(m_combo);
    for (int32_t i = 0; i < kZoomChoiceCount; ++i) m_combo->addItem(QString::fromLatin1(ZoomChoiceText(i)));
    m_combo->setFocusPolicy(Qt::ClickFocus);
    // A choice the user made, not one set by the frame.
    QObject::connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (m_onChoice) m_onChoice(index);
    });
}

CZoomBar::~CZoomBar() = default;

int32_t CZoomBar::Choice() const { return m_combo->currentIndex(); }

void CZoomBar::ShowChoice(int32_t item)
{
    if (item < 0 || item >= kZoomChoiceCount) return;
    // Qt emits activated only for user choices; the block also silences currentIndexChanged for
    // anyone connected through Combo().
    QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(item);
}

}  // namespace morvane
