// The program's cursors: drawn, stable per id, with the hot spot on the
// cross-hair's open centre.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "platform/cursors.h"

namespace morvane {
namespace {

TEST(Cursors, ProgramCursorsAreDrawnAndStable)
{
    QCursor a = LoadMorvaneCursor(20003), b = LoadMorvaneCursor(20004);
    ASSERT_EQ(a.shape(), Qt::BitmapCursor);
    QImage ia = a.pixmap().toImage(), ib = b.pixmap().toImage();
    EXPECT_NE(ia, ib);
    EXPECT_EQ(LoadMorvaneCursor(20003).pixmap().toImage(), ia);
    QPoint hot = a.hotSpot();
    EXPECT_EQ(qAlpha(ia.pixel(hot)), 0);                       // the centre stays open
    EXPECT_EQ(qAlpha(ia.pixel(hot.x() + 5, hot.y())), 255);    // the cross-hair's arm
    EXPECT_EQ(LoadMorvaneCursor(IDC_ARROW).shape(), Qt::ArrowCursor);
    EXPECT_EQ(LoadMorvaneCursor(IDC_WAIT).shape(), Qt::WaitCursor);
}

}  // namespace
}  // namespace morvane
