/*
 * Draws the font chart as pages of a CPrintJob grid. PrepareItems fixes the first slot and the
 * number of items, AdjustLayout derives margins, header and cell size from the text heights, and
 * PrintHeader and PrintCell draw into the rectangles they are given. PrintCell adds the first slot
 * to its item number, so PrepareItems has to run before the grid is printed.
 */
#include "app/chartprintjob.h"

#include <cstdio>
#include <ctime>

#include <QImage>
#include <QPainter>

#include "app/strings.h"
#include "model/font.h"
#include "render/glyphpainter.h"

namespace morvane {

namespace {

QRect ToQRect(const IntRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A chart image (rows 16-bit padded, ink 0) as an image with transparent
// paper.
QImage InkImage(const std::vector<uint8_t>& bits, int32_t width, int32_t height)
{
    QImage image(width, height, QImage::Format_Mono);
    // A zero bit is ink, so colour 0 is opaque black; colour 1 is fully transparent and leaves
    // what is already on the page visible.
    image.setColorTable({qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 0)});
    const int32_t stride = GlyphImageStride(width);
    // Rows are copied one at a time because the paddings differ: at a width of 40 the chart image
    // has 6 bytes a row and QImage, which pads to 32 bits, has 8. The 5 bytes that hold pixels are
    // copied.
    for (int32_t y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int32_t b = 0; b < (width + 7) / 8; ++b)
            row[b] = bits[static_cast<size_t>(y * stride + b)];
    }
    return image;
}

}  // namespace

CChartPrintJob::CChartPrintJob(CFontObject& font) : m_font(font) {}

void CChartPrintJob::PrepareItems()
{
    const int32_t last = m_font.LastSlot();
    int32_t s = 0;
    while (s <= last && m_font.GlyphAtSlot(s) == nullptr)
        ++s;
    // Rounding down to a multiple of 12 keeps the columns in step with the slot numbers. With the
    // lowest glyph in slot 33 and the last slot 255, printing starts at 24 and has 232 items.
    m_firstSlot = kColumns * (s / kColumns);
    SetItemCount(last - m_firstSlot + 1);
}

std::string CChartPrintJob::GetTitle() { return LoadString(IDS_CHART_PRINT_TITLE); }

void CChartPrintJob::AdjustLayout()
{
    const int32_t inset = 2 * m_titleHeight;
    m_printable = IntRect{m_printable.left + inset, m_printable.top + inset, m_printable.right - inset,
                          m_printable.bottom - inset};
    SetHeaderHeight(2 * (m_textHeight + m_smallHeight) + m_titleHeight);
    // The width comes from the area already inset above. Cells are taller than wide by two small
    // text heights, which makes room for the text over the glyph.
    const int32_t width = (m_printable.right - m_printable.left) / kColumns;
    SetCellSize(width, width + 2 * m_smallHeight);
}

void CChartPrintJob::PrintHeader(const IntRect& band, int32_t page)
{
    QPainter& p = Painter();
    const int32_t unit = m_smallHeight / 6;
    const QRect banner(band.left, band.top, band.right - band.left, m_textHeight + 2 * unit);
    p.fillRect(banner, Qt::black);
    p.setPen(Qt::white);
    p.setFont(m_boldFont);
    p.drawText(QRect(band.left + unit, band.top + 2 * unit, band.right - band.left, m_textHeight),
               Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(LoadString(IDS_CHART_PRINT_BANNER)));

    p.setPen(Qt::black);
    const int32_t y1 = band.top + m_textHeight + m_smallHeight;
    const int32_t y2 = band.bottom - (3 * m_smallHeight + 1) / 2;
    const int32_t width = band.right - band.left;
    char date[64] = {};
    const std::time_t now = std::time(nullptr);
    // If the local time can't be had, the zeroed buffer prints as an empty date.
    if (const std::tm* local = std::localtime(&now))
        std::strftime(date, sizeof date, LoadString(IDS_CHART_PRINT_DATE).c_str(), local);
    p.setFont(m_smallFont);
    p.drawText(QRect(band.left, y1, width, m_smallHeight * 2), Qt::AlignRight | Qt::AlignTop, QString::fromLatin1(date));
    p.setFont(m_titleFont);
    p.drawText(QRect(band.left, y1, width, m_titleHeight * 2), Qt::AlignLeft | Qt::AlignTop,
               AnsiToQString(m_font.fontInfo.fontName.Text()));
    char pageText[64];
    // Pages count from zero, so one is added for the reader. The loaded pattern must take exactly
    // two unsigned values.
    std::snprintf(pageText, sizeof pageText, LoadString(IDS_CHART_PRINT_PAGE).c_str(),
                  static_cast<unsigned>(page + 1), static_cast<unsigned>(Pages()));
    p.setFont(m_textFont);
    p.drawText(QRect(band.left, y2 - 2 * m_textHeight, width, 2 * m_textHeight), Qt::AlignRight | Qt::AlignBottom,
               QString::fromLatin1(pageText));
    p.fillRect(QRect(band.left, band.bottom - m_smallHeight, width, std::max(1, m_smallHeight / 2)), Qt::black);
}

void CChartPrintJob::PrintCell(const IntRect& cell, int32_t column, int32_t row, int32_t item, int32_t)
{
    QPainter& p = Painter();
    const int32_t w = std::max(1, m_smallHeight / 8);
    // A cell draws its own right and bottom edges; left and top are added just in the first column
    // and row, so neighbours don't double their shared line.
    if (column == 0)
        p.fillRect(QRect(cell.left, cell.top, w, cell.bottom - cell.top), Qt::black);
    if (row == 0)
        p.fillRect(QRect(cell.left, cell.top, cell.right - cell.left, w), Qt::black);
    p.fillRect(QRect(cell.right - w, cell.top, w, cell.bottom - cell.top), Qt::black);
    p.fillRect(QRect(cell.left, cell.bottom - w, cell.right - cell.left, w), Qt::black);

    const int32_t inset = w + m_gap;
    IntRect inner{cell.left + inset, cell.top + inset, cell.right - inset, cell.bottom - inset};
    const int32_t slot = FirstSlot() + item;
    p.setPen(Qt::black);
    p.setFont(m_textFont);
    p.drawText(ToQRect(inner), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::number(slot));
    inner.top += m_textHeight;
    CGlyph* glyph = m_font.GlyphAtSlot(slot);
    // An empty slot keeps its border and number and ends here.
    if (glyph == nullptr)
        return;
    const char* name = m_font.SlotName(slot);
    p.setFont(m_smallFont);
    p.drawText(ToQRect(inner), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               AnsiToQString(name != nullptr ? name : ""));
    inner.top += (3 * m_smallHeight) / 2;
    inner.bottom -= m_smallHeight / 2;
    // The glyph fitted into the rest, filled black, components included.
    const int32_t size = std::min(inner.right - inner.left, inner.bottom - inner.top);
    // The painter takes the size as 16-bit numbers, hence the upper limit; zero or less means the
    // text left no room for a glyph.
    if (size <= 0 || size > 0x7FFF)
        return;
    CGlyphPainter painter(glyph, m_font.MasterCount());
    bool ok = false;
    std::vector<uint8_t> bits =
        painter.ScanConvert(ProgramScanConverter(), ShortPoint{static_cast<int16_t>(size), static_cast<int16_t>(size)},
                            m_font.glyphs.List(), m_font.fontInfo.unitsPerEm, &ok);
    if (!ok || bits.empty())
        return;
    // The square image is centred sideways and sits at the top of the remaining space.
    const int32_t left = inner.left + ((inner.right - inner.left) - size) / 2;
    p.drawImage(QPoint(left, inner.top), InkImage(bits, size, size));
}

}  // namespace morvane
