/*
 * Turns logical drawing objects into pixels and rows: system colours, pattern brushes, fonts by
 * point size, bitmaps and polygon regions, plus text conversion for the ANSI code page. A bitmap
 * stores either packed bits or a QImage, and its pixel methods choose by depth, so callers see one
 * 0x00RRGGBB form. A region keeps its sloping and vertical edges, sorts them into bands at the
 * first row query, and then works out each row from one band. Row queries are const but write to
 * shared mutable buffers, so calls on one region must not overlap.
 */
#include "platform/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QGuiApplication>
#include <QPalette>

#include "model/codepages.h"

namespace morvane {

namespace {

COLORREF FromQColor(const QColor& c)
{
    return RGB(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()), static_cast<uint32_t>(c.blue()));
}

}  // namespace

COLORREF GetSysColor(int index)
{
    if (qGuiApp != nullptr) {
        QPalette p = QGuiApplication::palette();
        switch (index) {
        case COLOR_WINDOW:
            return FromQColor(p.color(QPalette::Base));
        case COLOR_WINDOWTEXT:
            return FromQColor(p.color(QPalette::Text));
        case COLOR_HIGHLIGHT:
            return FromQColor(p.color(QPalette::Highlight));
        case COLOR_HIGHLIGHTTEXT:
            return FromQColor(p.color(QPalette::HighlightedText));
        case COLOR_BTNFACE:
            return FromQColor(p.color(QPalette::Button));
        case COLOR_BTNSHADOW:
            return FromQColor(p.color(QPalette::Dark));
        case COLOR_GRAYTEXT:
            return FromQColor(p.color(QPalette::Disabled, QPalette::Text));
        case COLOR_BTNTEXT:
            return FromQColor(p.color(QPalette::ButtonText));
        case COLOR_BTNHIGHLIGHT:
            return FromQColor(p.color(QPalette::Light));
        case COLOR_3DDKSHADOW:
            return FromQColor(p.color(QPalette::Shadow));
        case COLOR_3DLIGHT:
            return FromQColor(p.color(QPalette::Midlight));
        default:
            break;
        }
    }
    // Reached without an application object, or for an index the palette switch lacks. White and
    // the greys read the same in either byte order; an index not listed here gives 0, black.
    switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
    case COLOR_HIGHLIGHTTEXT:
        return 0xFFFFFF;
    case COLOR_HIGHLIGHT:
        return RGB(0, 0, 128);
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT:
        return 0xC0C0C0;
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT:
        return 0x808080;
    default:
        return 0;
    }
}

CGdiBrush CGdiBrush::MakePattern(const CGdiBitmap& bitmap)
{
    // The brush gets its own copy at scale 1, so later drawing into the source does not change it.
    // A source smaller than 8 x 8 is filled up with white.
    auto pattern = std::make_shared<CGdiBitmap>(8, 8, bitmap.BitsPerPixel());
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            uint32_t p = (x < bitmap.Width() && y < bitmap.Height()) ? bitmap.Pixel(x, y) : 0xFFFFFF;
            pattern->SetPixel(x, y, p);
        }
    }
    CGdiBrush brush;
    brush.kind = Pattern;
    brush.pattern = std::move(pattern);
    return brush;
}

CGdiFont CGdiFont::FromPointSize(int32_t tenthsOfPoint, const std::string& face, bool bold)
{
    // Tenths of a point make the divisor 720, and adding half of it rounds: 100 (10 points) gives
    // 9960 / 720 = 13, so the height is -13. The minus sign marks a character height, not a cell
    // height.
    CGdiFont font;
    // Pixels at 96 per inch: points x 96 / 72, rounded.
    font.height = -static_cast<int32_t>((static_cast<int64_t>(tenthsOfPoint) * 96 + 360) / 720);
    font.weight = bold ? 700 : 400;
    font.faceName = face;
    return font;
}

// A depth other than 1 becomes 32. A monochrome bitmap has scale 1 whatever was asked, so its
// image coordinates equal its pixel coordinates.
CGdiBitmap::CGdiBitmap(int32_t width, int32_t height, int bitsPerPixel, int32_t scale)
    : m_width(std::max<int32_t>(width, 0)), m_height(std::max<int32_t>(height, 0)), m_bpp(bitsPerPixel == 1 ? 1 : 32),
      m_scale(bitsPerPixel == 1 ? 1 : std::clamp<int32_t>(scale, 1, 4))
{
    // A size beyond any surface the program draws (2^28 pixels) is refused
    // rather than allocated: the bitmap stays null.
    if (m_width == 0 || m_height == 0 ||
        static_cast<int64_t>(m_width) * m_height * m_scale * m_scale > (int64_t{1} << 28)) {
        m_width = m_height = 0;
        return;
    }
    if (m_bpp == 1) {
        m_bits.assign(static_cast<size_t>(MonochromeStride(m_width)) * static_cast<size_t>(m_height), 0);
    } else {
        m_image = QImage(m_width * m_scale, m_height * m_scale, QImage::Format_RGB32);
        // QImage is null when it could not be allocated; clearing the size makes IsNull() agree
        // with it.
        if (m_image.isNull()) {
            m_width = m_height = 0;
            return;
        }
        // With this ratio a QPainter on the image takes coordinates in program pixels and draws at
        // the finer resolution.
        m_image.setDevicePixelRatio(m_scale);
        m_image.fill(0xFFFFFFFFu);
    }
}

CGdiBitmap CGdiBitmap::MonochromeFromBits(int32_t width, int32_t height, const uint8_t* bits, size_t size)
{
    CGdiBitmap bitmap(width, height, 1);
    // Copies the shorter of the two lengths: surplus input is ignored, and a null bitmap has no
    // bits, so nothing is copied.
    size_t n = std::min(size, bitmap.m_bits.size());
    if (n > 0)
        std::memcpy(bitmap.m_bits.data(), bits, n);
    return bitmap;
}

uint32_t CGdiBitmap::Pixel(int32_t x, int32_t y) const
{
    if (m_bpp == 1) {
        // Eight pixels share a byte, leftmost in the top bit: x = 10 is byte 1 of the row, mask
        // 0x80 >> 2 = 0x20.
        uint8_t byte = m_bits[static_cast<size_t>(y) * static_cast<size_t>(Stride()) + static_cast<size_t>(x >> 3)];
        return (byte & (0x80u >> (x & 7))) ? 0xFFFFFFu : 0u;
    }
    return ImagePixel(x * m_scale, y * m_scale);
}

uint32_t CGdiBitmap::ImagePixel(int32_t x, int32_t y) const
{
    if (m_bpp == 1)
        return Pixel(x, y);
    // The mask drops the top byte, which is stored as 0xFF in this format.
    return reinterpret_cast<const uint32_t*>(m_image.constScanLine(y))[x] & 0xFFFFFFu;
}

void CGdiBitmap::SetImagePixel(int32_t x, int32_t y, uint32_t rgb)
{
    if (m_bpp == 1) {
        SetPixel(x, y, rgb);
        return;
    }
    reinterpret_cast<uint32_t*>(m_image.scanLine(y))[x] = 0xFF000000u | rgb;
}

void CGdiBitmap::SetPixel(int32_t x, int32_t y, uint32_t rgb)
{
    if (m_bpp == 1) {
        uint8_t& byte = m_bits[static_cast<size_t>(y) * static_cast<size_t>(Stride()) + static_cast<size_t>(x >> 3)];
        uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        // 384 is half of 3 x 256, so a grey of 128 turns white and one of 127 (sum 381) turns
        // black.
        if (r + g + b >= 384)
            byte = static_cast<uint8_t>(byte | (0x80u >> (x & 7)));
        else
            byte = static_cast<uint8_t>(byte & ~(0x80u >> (x & 7)));
        return;
    }
    // Fills the whole square of image pixels: at scale 2, pixel (3, 1) covers image columns 6 to 7
    // and rows 2 to 3.
    for (int32_t iy = y * m_scale; iy < (y + 1) * m_scale; ++iy) {
        uint32_t* row = reinterpret_cast<uint32_t*>(m_image.scanLine(iy));
        std::fill(row + x * m_scale, row + (x + 1) * m_scale, 0xFF000000u | rgb);
    }
}

COLORREF CGdiBitmap::GetPixelColor(int32_t x, int32_t y) const
{
    // The value for outside cannot be mistaken for a colour, since PixelToColor leaves the top
    // byte 0.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0xFFFFFFFFu;
    return PixelToColor(Pixel(x, y));
}

std::vector<uint8_t> CGdiBitmap::GetBitmapBits() const
{
    if (m_bpp == 1)
        return m_bits;
    // Goes through Pixel(), so a scaled bitmap still gives one value per program pixel, not one
    // per image pixel.
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            uint32_t p = Pixel(x, y);
            out.push_back(static_cast<uint8_t>(p & 0xFF));
            out.push_back(static_cast<uint8_t>((p >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>((p >> 16) & 0xFF));
            out.push_back(0);
        }
    }
    return out;
}

CGdiRegion CGdiRegion::FromPolygon(const IntPoint* points, int32_t count, int fillMode)
{
    return FromPolyPolygon(points, &count, 1, fillMode);
}

CGdiRegion CGdiRegion::FromPolyPolygon(const IntPoint* points, const int32_t* counts, int32_t polygons,
                                       int fillMode)
{
    CGdiRegion region;
    region.m_fillMode = fillMode == WINDING ? WINDING : ALTERNATE;
    IntBox box;
    const IntPoint* p = points;
    for (int32_t i = 0; i < polygons; ++i) {
        int32_t n = counts[i];
        for (int32_t k = 0; k < n; ++k) {
            const IntPoint& a = p[k];
            // The modulo joins the last point to the first, closing each polygon.
            const IntPoint& b = p[(k + 1) % n];
            box.xMin = std::min(box.xMin, a.x);
            box.xMax = std::max(box.xMax, a.x);
            box.yMin = std::min(box.yMin, a.y);
            box.yMax = std::max(box.yMax, a.y);
            // A horizontal edge crosses no row centre, and in RowSpans its zero height would be a
            // divisor. Its points still count for the box.
            if (a.y != b.y)
                region.m_edges.push_back(Edge{a.x, a.y, b.x, b.y});
        }
        // A negative count adds no edges and must not move the pointer back.
        p += std::max<int32_t>(n, 0);
    }
    if (!box.IsEmpty())
        region.m_box = IntRect{box.xMin, box.yMin, box.xMax, box.yMax};
    return region;
}

void CGdiRegion::BuildBands() const
{
    // Set before the early return, so that a region without edges is not built again at each
    // query.
    m_banded = true;
    if (m_edges.empty() || m_box.bottom < m_box.top)
        return;
    const int64_t rows = static_cast<int64_t>(m_box.bottom) - m_box.top + 1;
    m_bands.resize(static_cast<size_t>((rows + kBandRows - 1) / kBandRows));
    for (size_t i = 0; i < m_edges.size(); ++i) {
        const Edge& e = m_edges[i];
        // The rows whose centres the edge crosses: ylo .. yhi - 1.
        const int64_t first = (static_cast<int64_t>(std::min(e.y0, e.y1)) - m_box.top) / kBandRows;
        // The lower end is exclusive: with the region's top at 0, an edge from y = 10 to y = 32
        // gives first 0 and last 31 / 16 = 1, so it enters bands 0 and 1 but not 2.
        const int64_t last = (static_cast<int64_t>(std::max(e.y0, e.y1)) - 1 - m_box.top) / kBandRows;
        for (int64_t b = std::max<int64_t>(first, 0); b <= last && b < static_cast<int64_t>(m_bands.size()); ++b)
            m_bands[static_cast<size_t>(b)].push_back(static_cast<uint32_t>(i));
    }
}

void CGdiRegion::RowSpans(int32_t y, std::vector<int32_t>& spans) const
{
    spans.clear();
    std::vector<Crossing>& crossings = m_scratch;
    crossings.clear();
    if (!m_banded)
        BuildBands();
    const int64_t band = (static_cast<int64_t>(y) - m_box.top) / kBandRows;
    // The test against the top is needed because the division truncates toward zero: a row 5 above
    // the top would also give band 0. A region without edges has no bands and ends here.
    if (y < m_box.top || band >= static_cast<int64_t>(m_bands.size()))
        return;
    // Vertices have whole coordinates, so a row centre never meets one, and two edges sharing a
    // vertex are not both counted there.
    double yc = y + 0.5;
    for (uint32_t index : m_bands[static_cast<size_t>(band)]) {
        const Edge& e = m_edges[index];
        int32_t ylo = std::min(e.y0, e.y1), yhi = std::max(e.y0, e.y1);
        if (yc < ylo || yc >= yhi)
            continue;
        double x = e.x0 + (yc - e.y0) * static_cast<double>(e.x1 - e.x0) / static_cast<double>(e.y1 - e.y0);
        crossings.push_back(Crossing{x, e.y1 > e.y0 ? 1 : -1});
    }
    size_t count = crossings.size();
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    // A pixel is inside when its centre x + 0.5 lies in [start, end).
    auto firstPixel = [](double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); };
    // The alternate rule counts crossings and is inside at odd counts; the winding rule adds
    // directions and is inside when the sum is not 0. For a square within a square, both drawn the
    // same way, the sums 1, 2, 1, 0 give one span, while the counts 1, 2, 3, 4 give two.
    int winding = 0;
    for (size_t i = 0; i < count; ++i) {
        bool wasInside = m_fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
        winding += m_fillMode == WINDING ? crossings[i].dir : 1;
        bool isInside = m_fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
        if (!wasInside && isInside) {
            spans.push_back(firstPixel(crossings[i].x));
        } else if (wasInside && !isInside) {
            int32_t end = firstPixel(crossings[i].x);
            // A span that holds no pixel centre is dropped along with its start, keeping the list
            // in pairs: crossings at 2.6 and 3.4 both round to pixel 3.
            if (end > spans.back())
                spans.push_back(end);
            else
                spans.pop_back();
        }
    }
}

bool CGdiRegion::PtInRegion(int32_t x, int32_t y) const
{
    // The cheap box test comes first and treats right and bottom as outside; only then is the row
    // worked out.
    if (y < m_box.top || y >= m_box.bottom || x < m_box.left || x >= m_box.right)
        return false;
    std::vector<int32_t> spans;
    RowSpans(y, spans);
    for (size_t i = 0; i + 1 < spans.size(); i += 2) {
        if (x >= spans[i] && x < spans[i + 1])
            return true;
    }
    return false;
}

IntRect CGdiRegion::Box() const { return m_box; }

QString AnsiToQString(std::string_view text)
{
    const CodePageMap* map = GetCodePageMap(kWindows1252CodePage);
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char ch : text) {
        uint8_t b = static_cast<uint8_t>(ch);
        // Without a table each byte becomes the character of the same number.
        uint16_t u = map != nullptr ? map->unicode[b] : b;
        // Codes the code page leaves undefined keep their byte value, so
        // that every byte survives the round trip.
        out.append(QChar(u == 0xFFFF ? b : u));
    }
    return out;
}

std::string QStringToAnsi(const QString& text)
{
    const CodePageMap* map = GetCodePageMap(kWindows1252CodePage);
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar qc : text) {
        uint16_t u = qc.unicode();
        char byte = '?';
        if (map != nullptr) {
            for (int b = 0; b < 256; ++b) {
                // The second test undoes the fallback of AnsiToQString for undefined codes. The
                // search runs per UTF-16 unit, so a surrogate pair comes out as two '?'.
                if (map->unicode[b] == u || (map->unicode[b] == 0xFFFF && b == u)) {
                    byte = static_cast<char>(b);
                    break;
                }
            }
        } else if (u < 256) {
            byte = static_cast<char>(u);
        }
        out.push_back(byte);
    }
    return out;
}

}  // namespace morvane
