/*
 * Draws toolbar icons as vector figures in the application palette's colours, at whatever cell
 * size is asked for. DrawToolIcon lays a 16 x 16 grid over one cell at the painter's origin, and
 * its cases, with two small helpers, work in grid units. DrawToolStrip calls it once per icon,
 * moving the origin along, to fill a single transparent pixmap in list order.
 */
#include "platform/toolicons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace morvane {

namespace {

// A magnifier with a plus or a minus in its lens.
void Magnifier(QPainter& p, bool plus)
{
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    // The lens has centre (6, 6) and radius 4.5, so its rim crosses the diagonal near 9.2 and the
    // handle starts at the rim.
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (plus)
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

// A small filled square: a node.
void Node(QPainter& p, QPointF at, const QColor& colour) { p.fillRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3), colour); }

}  // namespace

void DrawToolIcon(QPainter& p, ToolIcon icon, QSize cell)
{
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The figures are drawn on a 16 x 16 grid and scaled to the cell.
    p.scale(cell.width() / 16.0, cell.height() / 16.0);
    // The width is in grid units too and scales with the cell: 2.4 pixels for a 32 x 32 cell.
    QPen pen(ink, 1.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case ToolIcon::ArrowLeft:
    case ToolIcon::ArrowRight: {
        const bool right = icon == ToolIcon::ArrowRight;
        QPolygonF head;
        // The base of the head stays at x = 8, the grid's middle; only the tip moves, to 13 or 3,
        // and the shaft takes the other half.
        head << QPointF(right ? 13 : 3, 8) << QPointF(right ? 8 : 8, 3) << QPointF(right ? 8 : 8, 13);
        p.setBrush(ink);
        p.drawPolygon(head);
        p.drawLine(QPointF(right ? 3 : 8, 8), QPointF(right ? 8 : 13, 8));
        break;
    }
    case ToolIcon::Pointer: {
        QPolygonF arrow;
        arrow << QPointF(4, 2) << QPointF(4, 13) << QPointF(7, 10) << QPointF(9.5, 14.5) << QPointF(11, 13.5)
              << QPointF(8.5, 9.5) << QPointF(12, 9.5);
        p.setBrush(QApplication::palette().color(QPalette::Button));
        p.drawPolygon(arrow);
        break;
    }
    case ToolIcon::Eraser: {
        QPolygonF block;
        block << QPointF(2, 10) << QPointF(8, 4) << QPointF(14, 10) << QPointF(10, 14) << QPointF(6, 14);
        p.drawPolygon(block);
        // Both ends lie on edges of the block, so they must move along if its corners do.
        p.drawLine(QPointF(5, 7), QPointF(11, 13));
        break;
    }
    case ToolIcon::Pen: {
        QPolygonF nib;
        nib << QPointF(2, 14) << QPointF(3, 10) << QPointF(11, 2) << QPointF(14, 5) << QPointF(6, 13);
        p.drawPolygon(nib);
        p.drawLine(QPointF(3, 10), QPointF(6, 13));
        break;
    }
    case ToolIcon::Ruler:
        p.drawRect(QRectF(1.5, 5.5, 13, 5));
        // Ticks at 4, 8 and 12 are long, those at 6 and 10 short.
        for (int x = 4; x <= 12; x += 2)
            p.drawLine(QPointF(x, 5.5), QPointF(x, x % 4 == 0 ? 8.5 : 7.5));
        break;
    case ToolIcon::ZoomIn: Magnifier(p, true); break;
    case ToolIcon::ZoomOut: Magnifier(p, false); break;
    case ToolIcon::Grid:
        for (int v = 2; v <= 14; v += 4) {
            p.drawLine(QPointF(v, 2), QPointF(v, 14));
            p.drawLine(QPointF(2, v), QPointF(14, v));
        }
        break;
    case ToolIcon::Guides: {
        QPen dashed = pen;
        dashed.setStyle(Qt::DashLine);
        dashed.setWidthF(1);
        p.setPen(dashed);
        p.drawLine(QPointF(1, 5), QPointF(15, 5));
        p.drawLine(QPointF(1, 12), QPointF(15, 12));
        p.drawLine(QPointF(10, 1), QPointF(10, 15));
        break;
    }
    case ToolIcon::Hints:
        p.drawLine(QPointF(2, 3), QPointF(14, 3));
        p.drawLine(QPointF(2, 13), QPointF(14, 13));
        p.drawLine(QPointF(4, 3), QPointF(4, 13));
        p.drawLine(QPointF(4, 8), QPointF(2, 6));
        p.drawLine(QPointF(4, 8), QPointF(6, 6));
        p.drawLine(QPointF(11, 3), QPointF(11, 13));
        break;
    case ToolIcon::Nodes: {
        QPainterPath curve(QPointF(2, 13));
        curve.cubicTo(QPointF(4, 2), QPointF(12, 2), QPointF(14, 13));
        p.drawPath(curve);
        Node(p, QPointF(2, 13), ink);
        // At its middle the curve reaches (8, 4.75), the height being (13 + 3 * 2 + 3 * 2 + 13) /
        // 8, so this node sits on it to within a quarter unit.
        Node(p, QPointF(8, 5), ink);
        Node(p, QPointF(14, 13), ink);
        break;
    }
    case ToolIcon::Vectors: {
        QPainterPath curve(QPointF(2, 14));
        curve.cubicTo(QPointF(4, 4), QPointF(12, 4), QPointF(14, 14));
        p.drawPath(curve);
        // The handles join the ends to the curve's own control points, so these numbers must match
        // the cubicTo above.
        p.drawLine(QPointF(2, 14), QPointF(4, 4));
        p.drawLine(QPointF(14, 14), QPointF(12, 4));
        p.drawEllipse(QPointF(4, 4), 1.5, 1.5);
        p.drawEllipse(QPointF(12, 4), 1.5, 1.5);
        break;
    }
    case ToolIcon::Connections:
        p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
        p.drawEllipse(QRectF(7.5, 4.5, 7, 7));
        break;
    case ToolIcon::Preview: {
        QPainterPath letter;
        letter.moveTo(2, 14);
        letter.lineTo(7, 2);
        letter.lineTo(9, 2);
        letter.lineTo(14, 14);
        letter.lineTo(11.5, 14);
        letter.lineTo(10.3, 11);
        letter.lineTo(5.7, 11);
        letter.lineTo(4.5, 14);
        letter.closeSubpath();
        // The triangle lies inside the letter, and the path's default odd-even fill leaves it open
        // as a hole.
        letter.moveTo(6.5, 9);
        letter.lineTo(9.5, 9);
        letter.lineTo(8, 5);
        letter.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(letter);
        break;
    }
    case ToolIcon::Open:
        p.drawRect(QRectF(1.5, 5.5, 12, 8));
        p.drawLine(QPointF(1.5, 5.5), QPointF(3.5, 3.5));
        p.drawLine(QPointF(3.5, 3.5), QPointF(7, 3.5));
        p.drawLine(QPointF(7, 3.5), QPointF(8.5, 5.5));
        break;
    case ToolIcon::Save:
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawRect(QRectF(5, 2.5, 6, 4));
        p.drawRect(QRectF(4.5, 9, 7, 4.5));
        break;
    case ToolIcon::Print:
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawRect(QRectF(1.5, 6.5, 13, 5));
        // Starts above the body's lower edge at 11.5; nothing is filled, so both outlines show
        // where they overlap.
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    }
    p.restore();
}

QPixmap DrawToolStrip(const std::vector<ToolIcon>& icons, QSize cell, qreal scale)
{
    if (icons.empty() || cell.isEmpty())
        return QPixmap();
    const qreal s = scale > 0 ? scale : 1;
    // Device pixels: three 16 x 16 cells at scale 1.5 give 72 x 24. With the ratio set below,
    // painting still uses logical units.
    QPixmap strip(qRound(cell.width() * s * static_cast<qreal>(icons.size())), qRound(cell.height() * s));
    strip.setDevicePixelRatio(s);
    // A new pixmap's contents are undefined until filled, and the icons leave most of the cell
    // unpainted.
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (size_t i = 0; i < icons.size(); ++i) {
        painter.save();
        painter.translate(static_cast<qreal>(i) * cell.width(), 0);
        // Set after the translation, as the clip is in the moved coordinates; it keeps strokes out
        // of the neighbouring cells.
        painter.setClipRect(QRect(QPoint(0, 0), cell));
        DrawToolIcon(painter, icons[i], cell);
        painter.restore();
    }
    return strip;
}

}  // namespace morvane
