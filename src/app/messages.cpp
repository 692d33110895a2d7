#include "app/messages.h"

#include "platform/window.h"

namespace morvane {

intptr_t DeliverMessage(CWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (IsPostedMessage(message)) {
        window.PostMessage(message, wParam, lParam);
        return 0;
    }
    return window.SendMessage(message, wParam, lParam);
}

}  // namespace morvane
