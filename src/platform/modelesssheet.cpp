/*
 * Shows one of several kept pages inside a sheet, and gives a floating frame its client and its
 * remembered position. m_active drives the sheet: Enter and a page change both commit through it,
 * so it must still point at the old page when the commit happens. The frame notes its position on
 * hiding and, on showing, restores it first and then corrects it to fit the screen.
 */
#include "platform/modelesssheet.h"

#include <algorithm>

#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/placement.h"

namespace morvane {

CModelessPropertySheet::CModelessPropertySheet(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_keys(new CEnterKeyFilter(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_keys->SetEnterHandler([this] {
        CommitCurrentPage();
        if (m_onEnter)
            m_onEnter();
    });
}

CModelessPropertySheet::~CModelessPropertySheet()
{
    // The filter goes first, so no key reaches a sheet being taken apart.
    delete m_keys;
}

void CModelessPropertySheet::AddPage(CModelessPage* page)
{
    // Null and a page already held are ignored, which lets ShowPage call this for whatever page it
    // is given.
    if (page == nullptr || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    page->hide();
    page->setParent(this);
    m_layout->addWidget(page);
    m_pages.push_back(page);
}

void CModelessPropertySheet::ShowPage(CModelessPage* page)
{
    if (page == m_active)
        return;
    // The commit comes before m_active changes, or the new page would be applied in place of the
    // one being left. The old page is hidden before the new one shows, so the layout never holds
    // two visible pages, and OnSetActive runs while the new page is still hidden.
    CommitCurrentPage();
    AddPage(page);
    CModelessPage* left = m_active;
    m_active = page;
    if (left != nullptr)
        left->hide();
    if (page != nullptr) {
        page->OnSetActive();
        page->show();
    }
}

QSize CModelessPropertySheet::LargestPageSize() const
{
    QSize largest(0, 0);
    for (CModelessPage* page : m_pages) {
        // A page never shown has not had its style applied yet, and its size hints could change
        // once it has. Widths and heights grow separately: pages of 200x300 and 250x180 give
        // 250x300.
        page->ensurePolished();
        largest = largest.expandedTo(page->sizeHint()).expandedTo(page->minimumSizeHint());
    }
    const QMargins margins = m_layout->contentsMargins();
    return largest.grownBy(margins);
}

void CModelessPropertySheet::HoldLargestPageSize() { setMinimumSize(LargestPageSize()); }

void CModelessPropertySheet::CommitCurrentPage()
{
    if (m_active != nullptr)
        m_active->OnApply();
}

CMiniFrameWnd::CMiniFrameWnd(QWidget* owner, const std::string& title)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(AnsiToQString(title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the frame's size to the layout's size hint, so it follows the client and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CMiniFrameWnd::SetClient(QWidget* client)
{
    if (m_client != nullptr) {
        layout()->removeWidget(m_client);
        // The old client is detached at once but deleted from the event loop, so it may still be
        // running one of its own handlers.
        m_client->setParent(nullptr);
        m_client->deleteLater();
    }
    m_client = client;
    if (client != nullptr) {
        layout()->addWidget(client);
        setFocusProxy(client);
    }
}

void CMiniFrameWnd::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_remembered = pos();
    m_hasRemembered = true;
}

void CMiniFrameWnd::showEvent(QShowEvent* event)
{
    if (m_hasRemembered)
        move(m_remembered);
    KeepWindowOnScreen(*this);
    QWidget::showEvent(event);
}

}  // namespace morvane
