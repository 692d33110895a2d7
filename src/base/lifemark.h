#pragma once
// CLifeMark: a member an object carries so that a handler of the object
// that runs a modal loop (a dialog, a pop-up menu, a message box) can tell,
// once the loop returns, whether the object was deleted meanwhile. Events
// handled inside the loop may delete the very tool, pen or window whose
// handler waits; the handler then returns at once, touching nothing of it:
//
//     const LifeWatch alive = Watch();
//     RunDialog(...);
//     if (!alive) return;
//
// Every caller up the stack that goes on using its own object after the
// call checks its own watch in the same way.

#include <memory>

namespace morvane {

class LifeWatch {
public:
    LifeWatch() = default;
    // True while the object the watch was taken from exists.
    explicit operator bool() const { return m_alive && *m_alive; }

private:
    friend class CLifeMark;
    explicit LifeWatch(std::shared_ptr<const bool> alive) : m_alive(std::move(alive)) {}
    std::shared_ptr<const bool> m_alive;
};

class CLifeMark {
public:
    CLifeMark() = default;
    ~CLifeMark() { *m_alive = false; }
    // A copy is another object with a life of its own.
    CLifeMark(const CLifeMark&) : CLifeMark() {}
    CLifeMark& operator=(const CLifeMark&) { return *this; }

    LifeWatch Watch() const { return LifeWatch(m_alive); }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace morvane
