/*
 * Draws the program's icon with vector shapes on a 64 x 64 grid, so one drawing serves every size.
 * ProgramIcon collects it at seven sizes and ProgramIconPng encodes it as PNG; both go through
 * ProgramIconImage.
 */
#include "app/programicon.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

namespace morvane {

QImage ProgramIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in 64ths of the icon: at size 32 the factor is 0.5 and the 58-unit
    // tile is 29 pixels wide.
    painter.scale(size / 64.0, size / 64.0);
    // A blue tile ...
    painter.setPen(QPen(QColor(16, 40, 96), 2));
    painter.setBrush(QColor(40, 88, 176));
    painter.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
    // ... with a white letter M drawn as an outline of straight and curved
    // segments ...
    QPainterPath letter;
    letter.moveTo(13, 50);
    letter.lineTo(13, 14);
    letter.lineTo(21, 14);
    letter.quadTo(27, 30, 32, 38);
    letter.quadTo(37, 30, 43, 14);
    letter.lineTo(51, 14);
    letter.lineTo(51, 50);
    letter.lineTo(44, 50);
    letter.lineTo(44, 28);
    letter.quadTo(38, 42, 35, 48);
    letter.lineTo(29, 48);
    letter.quadTo(26, 42, 20, 28);
    letter.lineTo(20, 50);
    letter.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(letter);
    // ... and the points of an outline being edited.
    painter.setBrush(QColor(230, 60, 40));
    // These are four of the letter's own corner points, so a change to the path needs the same
    // change here.
    for (QPointF point : {QPointF(13, 14), QPointF(32, 38), QPointF(51, 14), QPointF(44, 50)})
        painter.drawRect(QRectF(point.x() - 3, point.y() - 3, 6, 6));
    return image;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}

std::string ProgramIconPng(int size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ProgramIconImage(size).save(&buffer, "PNG");
    // The length is passed because PNG data contains zero bytes, which would otherwise end the
    // string early.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace morvane
