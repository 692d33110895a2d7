/*
 * Passes a message on: a posted kind goes through PostMessage and answers 0, another returns
 * SendMessage's answer.
 */
#include "app/messages.h"

#include "platform/messagetarget.h"

namespace morvane {

intptr_t DeliverMessage(CMessageTarget& window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (IsPostedMessage(message)) {
        window.PostMessage(message, wParam, lParam);
        return 0;
    }
    return window.SendMessage(message, wParam, lParam);
}

}  // namespace morvane
