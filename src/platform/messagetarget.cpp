/*
 * Queues posted messages for the receiver's event loop and supplies the default handler.
 */
#include "platform/messagetarget.h"

namespace morvane {

void CMessageTarget::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // QPointer becomes null when the object is destroyed, so the queued call can tell.
    QPointer<QObject> alive(m_self);
    QMetaObject::invokeMethod(
        m_self,
        [alive, this, message, wParam, lParam] {
            if (alive)
                WindowProc(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

intptr_t CMessageTarget::WindowProc(uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace morvane
