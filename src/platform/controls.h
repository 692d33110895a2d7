#pragma once
// Dialog controls of the pages and bars. Each control has its dialog id and
// tells its owner what happened through one handler, called with the id and
// a notification code, as a dialog's parent hears its controls:
//
// - CEditBox: EN_CHANGE whenever its text changes (typed or set), and
//   EN_KILLFOCUS when it loses the keyboard focus.
// - CSpinEdit: an integer edit (the buddy, with the edit box's
//   notifications) and its up-down arrows. The arrows, and the Up and Down
//   keys in the edit, step the number by one within the range (wrapping
//   from one end to the other when asked) and change only the text; nothing
//   is applied until the edit loses the focus. A number typed out of the
//   range is clamped into it when the edit loses the focus, before
//   EN_KILLFOCUS goes out, so the owner never sees it; a text that is no
//   number is left as typed for the owner to refuse.
// - CComboBoxCtrl: a drop-down list, or a combo with an edit of its own.
//   CBN_SELCHANGE when the user changes the selection, CBN_SELENDOK once
//   per choice the user accepts (a click on an item, Enter, or a key that
//   selects in the closed box), never while the user browses the open list;
//   CBN_EDITCHANGE when the user types into its edit; CBN_KILLFOCUS when it
//   loses the focus. Selections set by the program notify nothing.
// - CToolTipRelay: tool tips for the controls of a page or bar, shown while
//   the relay is active.
// - CEnterKeyFilter: Enter (and, when asked, Escape) pressed in any control of
//   a modeless window is taken before the control sees it and runs the
//   window's own handler instead, so no default button or dialog closing
//   reacts to it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

class QToolButton;

namespace morvane {

// Notification codes.
enum : uint32_t {
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    CBN_SELCHANGE = 1,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_SELENDOK = 9,
    // A button clicked by the user.
    BN_CLICKED = 0,
};

// Receives (control id, notification code).
using ControlNotifyHandler = std::function<void(int32_t id, uint32_t code)>;

// The id and handler every control carries.
class CControlNotifier {
public:
    int32_t GetDlgCtrlID() const { return m_id; }
    void SetDlgCtrlID(int32_t id) { m_id = id; }
    void SetNotifyHandler(ControlNotifyHandler handler) { m_handler = std::move(handler); }

protected:
    void Notify(uint32_t code) const
    {
        if (m_handler)
            m_handler(m_id, code);
    }

private:
    int32_t m_id = 0;
    ControlNotifyHandler m_handler;
};

class CEditBox : public QLineEdit, public CControlNotifier {
public:
    explicit CEditBox(int32_t id, QWidget* parent = nullptr);

    // Text in the Windows ANSI code page.
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    // Runs before EN_KILLFOCUS goes out.
    virtual void OnLeaving() {}
};

class CSpinEdit : public QWidget {
public:
    // The edit's id and the up-down arrows' id; range 0..100 until set.
    CSpinEdit(int32_t editId, int32_t spinId, QWidget* parent = nullptr);
    ~CSpinEdit() override;

    CEditBox* Edit() const { return m_edit; }
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }
    int32_t GetDlgCtrlID() const { return m_spinId; }

    // The up arrow steps towards the second limit, which may be the smaller
    // one.
    void SetRange(int32_t low, int32_t high);
    int32_t Lower() const { return m_low; }
    int32_t Upper() const { return m_high; }
    void SetWrap(bool wrap) { m_wrap = wrap; }
    bool Wraps() const { return m_wrap; }

    // Writes the number (clamped into the range) into the edit.
    void SetPos(int32_t value);
    // The edit's number clamped into the range; nothing when the edit holds
    // no number.
    std::optional<int32_t> GetPos() const;
    // One step of the arrows: +1 up, -1 down.
    void Step(int32_t direction);

    // The edit's notifications (EN_CHANGE, EN_KILLFOCUS) under its id.
    void SetNotifyHandler(ControlNotifyHandler handler) { m_edit->SetNotifyHandler(std::move(handler)); }

private:
    class CBuddyEdit;

    CEditBox* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    int32_t m_spinId;
    int32_t m_low = 0;
    int32_t m_high = 100;
    bool m_wrap = false;
};

// A whole decimal integer with an optional sign and blanks around it,
// clamped into 32 bits; nothing for any other text.
std::optional<int32_t> ParseDialogInt(const std::string& text);

class CComboBoxCtrl : public QComboBox, public CControlNotifier {
public:
    // editable: a combo with an edit of its own; else a drop-down list.
    CComboBoxCtrl(int32_t id, bool editable, QWidget* parent = nullptr);

    // Items and texts in the Windows ANSI code page.
    int32_t AddString(const std::string& text);
    void ResetContent();
    int32_t GetCount() const { return count(); }
    int32_t GetCurSel() const { return currentIndex(); }
    // Selects without notifying; -1 clears the selection.
    void SetCurSel(int32_t index);
    // The index of the item whose text is exactly this (case aside, as the
    // system's search is), from after `after`; -1 when none.
    int32_t FindStringExact(int32_t after, const std::string& text) const;
    std::string GetLBText(int32_t index) const;
    // The edit's text (editable), or the selected item's text.
    std::string GetWindowText() const;
    void SetWindowText(const std::string& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_quiet = 0;
};

class CToolTipRelay : public QObject {
public:
    explicit CToolTipRelay(QObject* parent = nullptr);
    ~CToolTipRelay() override;

    // The tip of a control (text in the Windows ANSI code page); a second
    // call for the same control replaces its text.
    void AddTool(QWidget* control, const std::string& text);
    void Activate(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    // The tip the control shows now; empty when none (or inactive).
    std::string TipOf(const QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<const QObject*, std::string> m_tips;
    bool m_active = true;
};

class CEnterKeyFilter : public QObject {
public:
    // Watches the keys of the scope's window, from the scope down. A key
    // meant for a popup of a control (a combo's open list) stays the
    // popup's, which is a window of its own.
    explicit CEnterKeyFilter(QWidget* scope);
    ~CEnterKeyFilter() override;

    // Runs on Enter (either Enter key); without a handler the key is still
    // taken.
    void SetEnterHandler(std::function<void()> handler) { m_onEnter = std::move(handler); }
    // Takes Escape as well, to run this handler (none: Escape does nothing).
    void TakeEscape(std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_scope;
    std::function<void()> m_onEnter;
    std::function<void()> m_onEscape;
    bool m_takesEscape = false;
};

}  // namespace morvane
