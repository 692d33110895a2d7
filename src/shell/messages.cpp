/*
 * Routes the program's private messages to a window, either queued or handled at once, as
 * IsPostedMessage decides. The helpers with typed arguments pack them into wParam and lParam and
 * go through DeliverMessage, so the rule is kept in one place.
 */
#include "shell/messages.h"

#include <vector>

#include <QPointer>
#include <QWidget>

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

void SendMessageToDescendants(QWidget* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (window == nullptr)
        return;
    // A handler may create or close windows: the list is taken first, and a
    // window gone by its turn is passed over.
    const QList<QWidget*> found = window->findChildren<QWidget*>();
    std::vector<QPointer<QWidget>> targets(found.begin(), found.end());
    for (const QPointer<QWidget>& w : targets) {
        if (w.isNull())
            continue;
        // The cast goes across from QWidget, so plain Qt widgets are skipped. SendMessage is
        // called directly: here even a message of the posted kind is handled at once.
        if (auto* target = dynamic_cast<CMessageTarget*>(w.data()))
            target->SendMessage(message, wParam, lParam);
    }
}

intptr_t SendGlyphChanged(CMessageTarget& window, int32_t glyphIndex, intptr_t lParam)
{
    return DeliverMessage(window, WM_GLYPHCHANGED, static_cast<uintptr_t>(glyphIndex), lParam);
}

intptr_t SendFontChanged(CMessageTarget& window, uintptr_t wParam, CDocumentFont* font)
{
    // The font travels as a bare pointer, which works because WM_FONTCHANGED is sent, not posted.
    return DeliverMessage(window, WM_FONTCHANGED, wParam, reinterpret_cast<intptr_t>(font));
}

void PostChildWindowShown(CMessageTarget& window, int32_t kind)
{
    DeliverMessage(window, WM_CHILDWINDOWSHOWN, static_cast<uintptr_t>(kind), 0);
}

void PostChildWindowHidden(CMessageTarget& window, int32_t kind)
{
    DeliverMessage(window, WM_CHILDWINDOWHIDDEN, static_cast<uintptr_t>(kind), 0);
}

}  // namespace morvane
