// Private messages go by their delivery rule: the three posted ones run after
// the sender's handler has returned, every other one before the send returns.

#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>

#include "shell/messages.h"
#include "platform/window.h"

namespace morvane {
namespace {

// One window records the order in which private messages arrive, and the test compares it with the
// order in which they were delivered. IsPostedMessage splits the list into sent and posted, and
// the event loop then runs once to bring in the posted ones.
class Receiver : public CWindow {
public:
    std::vector<uint32_t> received;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t, intptr_t) override
    {
        received.push_back(message);
        return message == WM_DRAGQUERY ? kDragAccepted : 0;
    }
};

TEST(PrivateMessages, DeliveryFollowsTheRule)
{
    const uint32_t all[] = {WM_PROGRESS, WM_DRAGMODEBEGIN, WM_DRAGMODEEND, WM_CHILDWINDOWHIDDEN,
                            WM_CHILDWINDOWSHOWN, WM_SHOWCHARTPROMPT, WM_SHOWTOOLPROMPT, WM_GLYPHCHANGING,
                            WM_GLYPHCHANGED, WM_FONTCHANGED, WM_UNDOLASTCHANGE, WM_TOOLFINISHED,
                            WM_REFRESHPROPERTIES, WM_UPDATESTATUS, WM_CHARTFOCUSCHANGED, WM_GETIDLEPROMPT,
                            WM_OBJECTSELECTED, WM_OPTIONSCHANGED, WM_EDITGLYPH, WM_DRAGQUERY};
    Receiver r;
    std::vector<uint32_t> sent, posted;
    for (uint32_t m : all) {
        (IsPostedMessage(m) ? posted : sent).push_back(m);
        DeliverMessage(r, m);
    }
    EXPECT_EQ(posted, (std::vector<uint32_t>{WM_CHILDWINDOWHIDDEN, WM_CHILDWINDOWSHOWN, WM_TOOLFINISHED}));
    // The event loop has not run yet, so the posted messages are still missing here.
    EXPECT_EQ(r.received, sent);
    QCoreApplication::processEvents();
    std::vector<uint32_t> expected = sent;
    // The posted ones come after all the sent ones, in their own order, although they were
    // delivered in between.
    expected.insert(expected.end(), posted.begin(), posted.end());
    EXPECT_EQ(r.received, expected);
    // A sent message returns the handler's answer at once.
    EXPECT_EQ(DeliverMessage(r, WM_DRAGQUERY, 2), kDragAccepted);
}

}  // namespace
}  // namespace morvane
