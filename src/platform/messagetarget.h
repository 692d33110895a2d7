#pragma once
// A receiver of window messages. Messages between windows are C++ calls:
// SendMessage runs the receiver's handler before it returns; PostMessage runs
// it after the current handler has returned, from the event loop, and not at
// all when the receiver is gone by then.

#include <cstdint>

#include <QPointer>

namespace morvane {

class CMessageTarget {
public:
    // `self` is the receiver's own object; it decides the receiver's life.
    explicit CMessageTarget(QObject* self) : m_self(self) {}
    virtual ~CMessageTarget() = default;

    // A message the receiver does not handle answers 0.
    intptr_t SendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return WindowProc(message, wParam, lParam);
    }
    void PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

protected:
    virtual intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    QObject* m_self;
};

}  // namespace morvane
