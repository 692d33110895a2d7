#pragma once
// The pictures of the windows' tool-bar buttons, drawn in code for Morvane:
// simple line figures in the palette's text colour, one cell per picture,
// at the screen's scale.

#include <cstdint>
#include <vector>

#include <QPixmap>
#include <QSize>

class QPainter;

namespace morvane {

enum class ToolIcon : int32_t {
    ArrowLeft,
    ArrowRight,
    Pointer,
    Eraser,
    Pen,
    Ruler,
    ZoomIn,
    ZoomOut,
    Grid,
    Guides,
    Hints,
    Nodes,
    Vectors,
    Connections,
    Preview,
    Open,
    Save,
    Print,
};

// Draws one picture into a cell of the given size (in the program's pixels).
void DrawToolIcon(QPainter& painter, ToolIcon icon, QSize cell);
// The pictures side by side, each `cell` wide, with `scale` image pixels per
// pixel (the pixmap's device pixel ratio).
QPixmap DrawToolStrip(const std::vector<ToolIcon>& icons, QSize cell, qreal scale);

}  // namespace morvane
