/*
 * Builds tool bars from button tables and keeps their look in step with the commands behind them.
 * A click goes through Run to the command router, and UpdateButtons then asks the router for each
 * button's state. The frame stacks its bars and view in three layouts and refreshes them through
 * UpdateCommandUI, which runs before the event loop goes to sleep and when the child becomes
 * active. Status pane texts are pulled from stored functions in the same pass, but only for the
 * active child.
 */
#include "platform/childframe.h"

#include <QAbstractEventDispatcher>
#include <QHBoxLayout>
#include <QPointer>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/commands.h"

namespace morvane {

CFrameToolBar::CFrameToolBar(CCommandRouter& router, QWidget* parent) : QToolBar(parent), m_router(router)
{
    setMovable(false);
    setFloatable(false);
}

CFrameToolBar::~CFrameToolBar() = default;

// The whole table is checked before anything is removed, so a refused table leaves the bar as it
// was.
bool CFrameToolBar::SetButtons(const std::vector<ToolButtonInfo>& buttons, const QPixmap& strip, QSize cell)
{
    const qreal scale = strip.devicePixelRatio();
    // The strip's width is in device pixels and the cell's in logical ones: 320 pixels at a ratio
    // of 2 are 160 logical, which makes 10 cells of 16 and allows images 0 to 9. A cell without
    // width gives no cells, so any picture is refused.
    const int32_t cells = cell.width() > 0 ? static_cast<int32_t>(strip.width() / scale) / cell.width() : 0;
    for (const ToolButtonInfo& info : buttons) {
        bool picture = (info.style & (TBBS_SEPARATOR | TBBS_SLOT)) == 0;
        if (picture && (info.image < 0 || info.image >= cells))
            return false;
    }
    clear();
    m_items.clear();
    setIconSize(cell);
    for (const ToolButtonInfo& info : buttons) {
        // Separators get an item too, so an index into m_items equals the index in the button
        // table, which SetSlotControl and SlotControl rely on.
        Item item;
        item.info = info;
        if (info.style & TBBS_SLOT) {
            item.slot = new QWidget(this);
            auto* layout = new QHBoxLayout(item.slot);
            layout->setContentsMargins(0, 0, 0, 0);
            item.slot->setFixedWidth(info.width);
            addWidget(item.slot);
        } else if (info.style & TBBS_SEPARATOR) {
            addSeparator();
        } else {
            // Back to device pixels: image 3 with a 16 by 16 cell at a ratio of 2 is cut from x =
            // 96, 32 by 32. Setting the ratio on the copy makes it show at 16 by 16 again.
            const QRect source(qRound(info.image * cell.width() * scale), 0, qRound(cell.width() * scale),
                               qRound(cell.height() * scale));
            QPixmap picture = strip.copy(source);
            picture.setDevicePixelRatio(scale);
            item.button = new QToolButton(this);
            item.button->setIcon(QIcon(picture));
            item.button->setIconSize(cell);
            item.button->setToolTip(QString::fromUtf8(info.tip != nullptr ? info.tip : ""));
            item.button->setAutoRaise(true);
            // A click leaves the keyboard focus where it was, for instance in the view.
            item.button->setFocusPolicy(Qt::NoFocus);
            // Copied because info refers to the caller's table, which may be gone when the button
            // is clicked.
            const uint32_t id = info.id;
            connect(item.button, &QToolButton::clicked, this, [this, id] { Run(id); });
            addWidget(item.button);
        }
        m_items.push_back(item);
    }
    UpdateButtons();
    return true;
}

// The first match wins if two buttons share a command. Separators and slots have no button and are
// passed over, whatever their id.
QToolButton* CFrameToolBar::Button(uint32_t id) const
{
    for (const Item& item : m_items)
        if (item.button != nullptr && item.info.id == id)
            return item.button;
    return nullptr;
}

bool CFrameToolBar::IsButtonChecked(uint32_t id) const
{
    QToolButton* button = Button(id);
    return button != nullptr && button->isChecked();
}

bool CFrameToolBar::IsButtonEnabled(uint32_t id) const
{
    QToolButton* button = Button(id);
    return button != nullptr && button->isEnabled();
}

// On false the control stays with the caller. A null control just empties the slot.
bool CFrameToolBar::SetSlotControl(int32_t index, QWidget* control)
{
    if (index < 0 || index >= ItemCount() || m_items[static_cast<size_t>(index)].slot == nullptr)
        return false;
    Item& item = m_items[static_cast<size_t>(index)];
    delete item.control;
    item.control = control;
    if (control != nullptr) {
        control->setParent(item.slot);
        control->setFixedWidth(item.info.width);
        item.slot->layout()->addWidget(control);
        // Changing a widget's parent hides it, so it has to be shown again.
        control->show();
    }
    return true;
}

QWidget* CFrameToolBar::SlotControl(int32_t index) const
{
    return index >= 0 && index < ItemCount() ? m_items[static_cast<size_t>(index)].control : nullptr;
}

void CFrameToolBar::UpdateButtons()
{
    for (Item& item : m_items) {
        if (item.button == nullptr)
            continue;
        CCmdUI ui = m_router.Query(item.info.id);
        item.button->setEnabled(ui.Enabled());
        // A button shows pressed while its command is checked, whatever its
        // style; a check box keeps its own look when not.
        item.button->setCheckable(ui.Checked() || (item.info.style & TBBS_CHECKBOX) != 0);
        // Comes after setCheckable because Qt ignores setChecked on a button that is not
        // checkable.
        item.button->setChecked(ui.Checked());
    }
}

void CFrameToolBar::Run(uint32_t id)
{
    // The window may be closed by its own command.
    QPointer<CFrameToolBar> self(this);
    m_router.Execute(id);
    // A checkable button flips its own state when clicked; this sets it back to what the command
    // reports.
    if (self != nullptr)
        UpdateButtons();
}

CChildFrame::CChildFrame(IChildWindowHost* host, CCommandRouter& router, QWidget* parent)
    : CPTMDIChildWnd(host, parent), m_router(router)
{
    m_body = new QWidget;
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_top = new QVBoxLayout;
    m_middle = new QVBoxLayout;
    m_bottom = new QVBoxLayout;
    for (QVBoxLayout* part : {m_top, m_middle, m_bottom}) {
        part->setContentsMargins(0, 0, 0, 0);
        part->setSpacing(0);
    }
    layout->addLayout(m_top);
    // The stretch of 1 gives the view all spare height, while the bars keep their own.
    layout->addLayout(m_middle, 1);
    layout->addLayout(m_bottom);
    setWidget(m_body);
    // The buttons follow their commands whenever the program waits for
    // input, as menus do when they open.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // This runs at every pause in input, so update handlers and pane functions should be
            // quick. A hidden frame skips the work. With this as the context object, the
            // connection ends with the frame.
            if (isVisible())
                UpdateCommandUI();
        });
}

CChildFrame::~CChildFrame() = default;

// The previous view is deleted, so pointers to it are invalid afterwards. Null leaves the middle
// empty.
void CChildFrame::SetView(QWidget* view)
{
    delete m_view;
    m_view = view;
    if (view != nullptr)
        m_middle->addWidget(view);
}

CFrameToolBar* CChildFrame::AddToolBar(const std::vector<ToolButtonInfo>& buttons, const QPixmap& strip, QSize cell,
                                       bool top)
{
    auto* bar = new CFrameToolBar(m_router, m_body);
    if (!bar->SetButtons(buttons, strip, cell)) {
        delete bar;
        return nullptr;
    }
    (top ? m_top : m_bottom)->addWidget(bar);
    // m_body owns the bar as its parent; this list only tells UpdateCommandUI which bars to
    // refresh. Bars added through AddBar are not in it.
    m_toolBars.push_back(bar);
    return bar;
}

void CChildFrame::AddBar(QWidget* bar, bool top)
{
    if (bar == nullptr)
        return;
    bar->setParent(m_body);
    (top ? m_top : m_bottom)->addWidget(bar);
}

// An empty function removes the source, but the text already in the pane is not cleared here.
void CChildFrame::SetStatusPaneSource(uint32_t paneId, std::function<std::string()> text)
{
    if (text)
        m_paneSources[paneId] = std::move(text);
    else
        m_paneSources.erase(paneId);
}

void CChildFrame::UpdateCommandUI()
{
    for (CFrameToolBar* bar : m_toolBars)
        bar->UpdateButtons();
    // Buttons are refreshed for an inactive child as well, but the panes belong to the main frame
    // and show the active child's texts.
    if (!IsActiveChild())
        return;
    for (const auto& [id, text] : m_paneSources)
        SetStatusPaneText(id, text());
}

void CChildFrame::OnActivationChanged(bool active)
{
    // Puts this child's texts into the panes at once instead of at the next pause. Losing
    // activation needs no work here.
    if (active)
        UpdateCommandUI();
}

}  // namespace morvane
