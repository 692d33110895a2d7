#pragma once
// A scroll-bar control that reports the scroll codes to its owner and leaves
// the position to the owner: a click on an arrow or the page area, a drag of
// the thumb or a key asks the owner to scroll, and the bar shows the
// position the owner sets (a drag shows the thumb where it is dragged until
// the release).

#include <cstdint>
#include <functional>

#include <QScrollBar>

namespace morvane {

class CMessageTarget;

// Scroll codes.
enum : int32_t {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

// The messages a bar sends its owner: the code in the low word of wParam,
// the position's low 16 bits in the high word, the bar in lParam.
enum : uint32_t {
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
};

// What SetScrollInfo sets and GetScrollInfo answers.
enum : uint32_t {
    SIF_RANGE = 0x01,
    SIF_PAGE = 0x02,
    SIF_POS = 0x04,
    SIF_DISABLENOSCROLL = 0x08,
    SIF_TRACKPOS = 0x10,
    SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS,
};

struct SCROLLINFO {
    uint32_t fMask = 0;
    int32_t nMin = 0;
    int32_t nMax = 0;
    uint32_t nPage = 0;
    int32_t nPos = 0;
    int32_t nTrackPos = 0;
};

class CScrollBarCtrl : public QScrollBar {
public:
    // Gets the code and the position it concerns: the dragged position for
    // the thumb codes, the bar's position for the others.
    using Handler = std::function<void(int32_t code, int32_t position)>;

    explicit CScrollBarCtrl(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CScrollBarCtrl() override;

    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    // The owner gets WM_HSCROLL or WM_VSCROLL (after the handler, if any).
    void SetOwner(CMessageTarget* owner) { m_owner = owner; }

    // Sets what the mask names; the position is kept within the range the
    // page leaves (min .. max - page + 1). With SIF_DISABLENOSCROLL a range
    // the page covers whole disables the bar, and a range that scrolls again
    // enables it. Answers the position.
    int32_t SetScrollInfo(const SCROLLINFO& info);
    void GetScrollInfo(SCROLLINFO& info) const;
    // Answers the previous position.
    int32_t SetScrollPos(int32_t position);
    int32_t GetScrollPos() const { return m_pos; }
    void SetScrollRange(int32_t minimum, int32_t maximum);
    void EnableScrollBar(bool enable);
    bool IsScrollBarEnabled() const { return isEnabled(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The wheel belongs to the window the bar scrolls.
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnAction(int action);
    void OnThumbMoved(int position);
    void OnThumbReleased();
    void Deliver(int32_t code, int32_t position);
    // Gives the bar the range, page and position held here.
    void Show();
    int32_t LastPosition() const;

    Handler m_handler;
    CMessageTarget* m_owner = nullptr;
    int32_t m_min = 0;
    int32_t m_max = 100;
    uint32_t m_page = 0;
    int32_t m_pos = 0;
    int32_t m_trackPos = 0;
    bool m_enabled = true;
    bool m_disabledNoScroll = false;
    bool m_mouseDown = false;
    bool m_stepping = false;
    bool m_showing = false;
};

}  // namespace morvane
