#pragma once
// A modeless property sheet that shows one page at a time in a small
// floating frame (the properties window's shell). The owner keeps every page
// alive in the sheet and swaps which one is shown; a page left keeps its
// controls and their values. A page writes its values back (OnApply) when
// the sheet shows another page, when Enter is pressed anywhere in the sheet,
// and whenever the page itself asks (a field left, an Apply button).
//
// Enter is taken before any control sees it: the page is applied, then the
// owner's Enter handler runs; neither the sheet nor the frame closes, so a
// dialog's default-button handling never ends the sheet.

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QVBoxLayout;

namespace morvane {

class CEnterKeyFilter;

class CModelessPage : public QWidget {
public:
    explicit CModelessPage(QWidget* parent = nullptr) : QWidget(parent) {}

    // Writes the page's values into their target.
    virtual void OnApply() {}
    // The page is about to be shown.
    virtual void OnSetActive() {}
};

class CModelessPropertySheet : public QWidget {
public:
    explicit CModelessPropertySheet(QWidget* parent = nullptr);
    ~CModelessPropertySheet() override;

    // The sheet takes the page (hidden until shown).
    void AddPage(CModelessPage* page);
    const std::vector<CModelessPage*>& Pages() const { return m_pages; }
    // Applies the page shown, then shows this one (added first when it is
    // not yet); null shows none. Showing the page already shown does not
    // apply it.
    void ShowPage(CModelessPage* page);
    CModelessPage* GetActivePage() const { return m_active; }
    // The page shown writes its values back; nothing without a page.
    void CommitCurrentPage();

    // The size that holds every page the sheet has; the sheet keeps it from
    // then on (HoldLargestPageSize), so that its frame does not grow page by
    // page past where it was placed.
    QSize LargestPageSize() const;
    void HoldLargestPageSize();

    // Runs after Enter has applied the page.
    void SetEnterHandler(std::function<void()> handler) { m_onEnter = std::move(handler); }

private:
    QVBoxLayout* m_layout;
    std::vector<CModelessPage*> m_pages;
    CModelessPage* m_active = nullptr;
    CEnterKeyFilter* m_keys;
    std::function<void()> m_onEnter;
};

// A small floating frame with a caption, above its owner window, that keeps
// its position while hidden and shows again where it was, moved inside the
// screen's available area where it would reach past it. Closing it only
// hides it. It takes the size of its client.
class CMiniFrameWnd : public QWidget {
public:
    CMiniFrameWnd(QWidget* owner, const std::string& title);

    // The frame takes the client; the focus given to the frame goes to it.
    void SetClient(QWidget* client);
    QWidget* Client() const { return m_client; }

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_client = nullptr;
    QPoint m_remembered;
    bool m_hasRemembered = false;
};

}  // namespace morvane
