/*
 * Answers a cursor for an id: a stock Qt shape for the system ids, otherwise a drawn cross-hair
 * whose mark depends on the id. Drawn cursors are kept in a static map without a lock and are
 * built from pixmaps, so calls belong on the GUI thread. CWaitCursor shows the wait cursor for the
 * length of a scope.
 */
#include "platform/cursors.h"

#include <map>

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace morvane {

namespace {

// The marks: each a few strokes in a 7 x 7 box beside the cross-hair.
enum class Mark { None, Box, Plus, Minus, Diagonal, Dot, Bar, Corner };

// Works in two passes: the black strokes go into one image, then a copy of it receives the white
// outline.
QCursor DrawCursor(Mark mark)
{
    // 1-bit image and mask: black strokes with a white outline, so the
    // cursor shows on every background.
    constexpr int kSize = 32, kHot = 10;
    QImage shape(kSize, kSize, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    auto set = [&shape](int x, int y) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize)
            shape.setPixel(x, y, qRgba(0, 0, 0, 255));
    };
    for (int i = 0; i <= 2 * kHot; ++i) {
        // Leaves out 9 to 11, so the arms cover 0 to 8 and 12 to 20. After outlining, only the
        // pixel at (10, 10) is still transparent in the gap.
        if (i >= kHot - 1 && i <= kHot + 1)
            continue;  // the hot spot itself stays open
        set(i, kHot);
        set(kHot, i);
    }
    // The box spans 14 to 20, below and right of the hot spot, so the mark's outline at 13 stays
    // clear of the arms' outline at 11.
    const int mx = kHot + 4, my = kHot + 4;
    for (int i = 0; i < 7; ++i) {
        switch (mark) {
        case Mark::Box:
            set(mx + i, my); set(mx + i, my + 6); set(mx, my + i); set(mx + 6, my + i);
            break;
        case Mark::Plus:
            set(mx + i, my + 3); set(mx + 3, my + i);
            break;
        case Mark::Minus:
            set(mx + i, my + 3);
            break;
        case Mark::Diagonal:
            set(mx + i, my + i);
            break;
        case Mark::Dot:
            // A 3 x 3 block in the middle of the box, pixels 16 to 18.
            if (i >= 2 && i <= 4)
                for (int j = 2; j <= 4; ++j)
                    set(mx + i, my + j);
            break;
        case Mark::Bar:
            set(mx + 3, my + i);
            break;
        case Mark::Corner:
            set(mx + i, my); set(mx, my + i);
            break;
        case Mark::None:
            break;
        }
    }
    // The white outline: every transparent pixel next to a black one.
    QImage outlined = shape;
    // Neighbours are read from the untouched shape and white is written to the copy, so the
    // outline stays one pixel wide and does not grow from itself.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (qAlpha(shape.pixel(x, y)) != 0)
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && qAlpha(shape.pixel(nx, ny)) != 0 &&
                        qRed(shape.pixel(nx, ny)) == 0)
                        outlined.setPixel(x, y, qRgba(255, 255, 255, 255));
                }
        }
    return QCursor(QPixmap::fromImage(outlined), kHot, kHot);
}

}  // namespace

QCursor LoadMorvaneCursor(uint32_t id)
{
    switch (id) {
    case IDC_ARROW: return QCursor(Qt::ArrowCursor);
    case IDC_IBEAM: return QCursor(Qt::IBeamCursor);
    case IDC_WAIT: return QCursor(Qt::WaitCursor);
    case IDC_CROSS: return QCursor(Qt::CrossCursor);
    case IDC_SIZEALL: return QCursor(Qt::SizeAllCursor);
    case IDC_NO: return QCursor(Qt::ForbiddenCursor);
    default: break;
    }
    static std::map<uint32_t, QCursor> drawn;
    auto it = drawn.find(id);
    if (it != drawn.end())
        return it->second;
    static const Mark kMarks[] = {Mark::None, Mark::Box, Mark::Plus, Mark::Minus,
                                  Mark::Diagonal, Mark::Dot, Mark::Bar, Mark::Corner};
    // The divisor must match the table's eight entries. An id of 10 gives 2, the plus; ids eight
    // apart look alike but are drawn and stored separately.
    QCursor cursor = DrawCursor(kMarks[id % 8]);
    drawn.emplace(id, cursor);
    return cursor;
}

// Qt stacks override cursors, so nested scopes work as long as each push has its one pop in the
// destructor.
CWaitCursor::CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

CWaitCursor::~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace morvane
