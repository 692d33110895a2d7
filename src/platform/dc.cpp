/*
 * Carries out drawing calls on one of two outputs: a bitmap, whose pixels are worked out here, or
 * a painter target, to which most calls are forwarded first thing. Coordinates come in logical and
 * are shifted by the viewport origin to device pixels; clipping is held in device pixels and
 * rebuilt by UpdateClip whenever the bitmap or the clip changes. Filled figures are first
 * collected in a Mask, outline before fill, and then written by ApplyMask. Copies and fills by
 * raster operation go through PatBlt and StretchBlt, and text is painted by Qt through PaintOn.
 * Pens, brushes, fonts and selected bitmaps are borrowed pointers that must outlive their
 * selection.
 */
#include "platform/dc.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdlib>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintDevice>
#include <QPen>

#include "platform/dcpainter.h"

namespace morvane {

namespace {

// The colour part of a 32-bit image pixel. The top byte is stored as 0xFF and masked off on
// reading, so comparisons and raster operations see colour alone.
constexpr uint32_t kRgbMask = 0xFFFFFFu;

// On and off lengths of the cosmetic pen styles, in pixels.
struct DashPattern {
    // The number of entries of lengths in use. It is even, so that on and off lengths keep
    // alternating when the pattern repeats.
    int count;
    int32_t lengths[6];
    // The sum of the lengths in use. Each period must divide 24, because DrawCosmeticLine keeps
    // its dash position modulo 24; another period would make the pattern jump at each wrap.
    int32_t period;
};
// Indexed by style - PS_DASH, so the rows must stay in the order of the style values.
constexpr DashPattern kDashPatterns[] = {
    {2, {18, 6}, 24},                // PS_DASH
    {2, {3, 3}, 6},                  // PS_DOT
    {4, {9, 6, 3, 6}, 24},           // PS_DASHDOT
    {6, {9, 3, 3, 3, 3, 3}, 24},     // PS_DASHDOTDOT
};

}  // namespace

// Hands out the same table that DashOn reads, so that a caller drawing dashes by other means gets
// matching lengths. A style without dashes gives an empty list.
std::vector<double> PenDashLengths(int style)
{
    if (style < PS_DASH || style > PS_DASHDOTDOT)
        return {};
    const DashPattern& p = kDashPatterns[style - PS_DASH];
    return std::vector<double>(p.lengths, p.lengths + p.count);
}

namespace {

// Tells whether a dashed pen marks the pixel at pos, by taking the lengths off one by one; even
// entries are on, odd ones off. For PS_DASHDOT and pos 16: 16 - 9 = 7, 7 - 6 = 1, and 1 < 3 at
// entry 2, so the pixel is on. pos must not be negative. Styles without dashes are on everywhere.
bool DashOn(int style, int32_t pos)
{
    if (style < PS_DASH || style > PS_DASHDOTDOT)
        return true;
    const DashPattern& p = kDashPatterns[style - PS_DASH];
    int32_t at = pos % p.period;
    for (int i = 0; i < p.count; ++i) {
        if (at < p.lengths[i])
            return (i & 1) == 0;
        at -= p.lengths[i];
    }
    return true;
}

// Rectangles are half open, so two that merely share an edge do not meet. No overlap gives the
// default rectangle and not an inverted one, which keeps sizes computed from the result from going
// negative.
IntRect Intersect(const IntRect& a, const IntRect& b)
{
    IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return IntRect{};
    return r;
}

bool IsEmpty(const IntRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Accepts the corners in either order: (10, 5, 2, 9) becomes (2, 5, 10, 9). Figures drawn from
// right to left or upward depend on this.
IntRect Ordered(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return IntRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Sets the pixels x0 .. x1 - 1 of row y of a monochrome bitmap to white (1)
// or black (0), whole bytes at once.
void FillMonochromeSpan(CGdiBitmap& bitmap, int32_t y, int32_t x0, int32_t x1, bool white)
{
    // The span and the row are not checked against the bitmap, so callers must clip them first. An
    // empty or reversed span does nothing.
    if (x0 >= x1)
        return;
    uint8_t* row = bitmap.Bits().data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.Stride());
    // The leftmost pixel is the highest bit of a byte. For x0 = 3 and x1 = 13 the bytes are 0 and
    // 1, head is 0x1F (pixels 3 to 7) and tail is 0xF8 (pixels 8 to 12).
    const int32_t first = x0 >> 3, last = (x1 - 1) >> 3;
    const uint8_t head = static_cast<uint8_t>(0xFFu >> (x0 & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFFu << (7 - ((x1 - 1) & 7)));
    auto set = [white](uint8_t& byte, uint8_t bits) {
        byte = white ? static_cast<uint8_t>(byte | bits) : static_cast<uint8_t>(byte & ~bits);
    };
    // Start and end share a byte, so just the bits in both masks belong to the span: x0 = 2, x1 =
    // 5 gives 0x3F & 0xF8 = 0x38, pixels 2 to 4. Setting head and tail separately would spill over
    // the rest of the byte.
    if (first == last) {
        set(row[first], static_cast<uint8_t>(head & tail));
        return;
    }
    set(row[first], head);
    // The whole bytes strictly between the two ends; the range is empty when the end bytes are
    // neighbours.
    std::fill(row + first + 1, row + last, white ? uint8_t{0xFF} : uint8_t{0x00});
    set(row[last], tail);
}

// The image pixels of one row of a bitmap: a colour row through its scan
// line, fetched once for the row; a monochrome one pixel by pixel.
class RowPixels {
public:
    // y counts image rows, that is pixel rows times the bitmap's scale, and must lie in the image.
    // The row pointer is kept, so the object must not outlive a change of the bitmap's image.
    RowPixels(CGdiBitmap* bitmap, int32_t y)
        : m_bitmap(bitmap), m_y(y),
          m_row(bitmap->IsMonochrome() ? nullptr : reinterpret_cast<uint32_t*>(bitmap->Image().scanLine(y)))
    {
    }
    uint32_t Get(int32_t x) const { return m_row != nullptr ? (m_row[x] & kRgbMask) : m_bitmap->ImagePixel(x, m_y); }
    void Set(int32_t x, uint32_t rgb)
    {
        // The alpha byte is set to opaque with each write, whatever the caller passes in the low
        // 24 bits.
        if (m_row != nullptr)
            m_row[x] = 0xFF000000u | rgb;
        else
            m_bitmap->SetImagePixel(x, m_y, rgb);
    }

private:
    CGdiBitmap* m_bitmap;
    int32_t m_y;
    uint32_t* m_row;
};

// The reading counterpart of RowPixels. It uses constScanLine because the non-const scanLine of a
// QImage would detach shared image data and copy it merely to read.
class ConstRowPixels {
public:
    ConstRowPixels(const CGdiBitmap* bitmap, int32_t y)
        : m_bitmap(bitmap), m_y(y),
          m_row(bitmap->IsMonochrome() ? nullptr
                                       : reinterpret_cast<const uint32_t*>(bitmap->Image().constScanLine(y)))
    {
    }
    uint32_t Get(int32_t x) const { return m_row != nullptr ? (m_row[x] & kRgbMask) : m_bitmap->ImagePixel(x, m_y); }

private:
    const CGdiBitmap* m_bitmap;
    int32_t m_y;
    const uint32_t* m_row;
};

// Sets each image pixel of the pixel (x, y) to mix(its value).
template <class F>
void MixImagePixels(CGdiBitmap* bitmap, int32_t x, int32_t y, F&& mix)
{
    // A pixel covers Scale() by Scale() image pixels. At scale 2 the pixel (3, 5) is image columns
    // 6 and 7 of rows 10 and 11. Each is mixed from its own old value, so an inverting operation
    // keeps detail finer than a pixel.
    const int32_t s = bitmap->Scale();
    for (int32_t iy = y * s; iy < (y + 1) * s; ++iy) {
        RowPixels row(bitmap, iy);
        for (int32_t ix = x * s; ix < (x + 1) * s; ++ix)
            row.Set(ix, mix(row.Get(ix)));
    }
}

QFont ToQFont(const CGdiFont* font)
{
    QFont q;
    if (font == nullptr)
        return q;
    if (!font->faceName.empty())
        q.setFamily(AnsiToQString(font->faceName));
    // A negative height is the character height itself and zero selects 13 pixels. So -13 gives
    // 13, 20 gives 16, and 1, which would round down to 0, is raised to 1.
    int32_t h = font->height;
    // A positive height is the cell height; the character height is about
    // four fifths of it.
    int pixels = h < 0 ? -h : (h > 0 ? std::max(1, h * 4 / 5) : 13);
    // Qt accepts only pixel sizes above zero; the upper bound keeps an extreme height from asking
    // for enormous glyphs.
    q.setPixelSize(std::clamp(pixels, 1, 2000));
    // Weights are reduced to two steps, with 600 the first that counts as bold.
    q.setWeight(font->weight >= 600 ? QFont::Bold : QFont::Normal);
    q.setItalic(font->italic);
    q.setUnderline(font->underline);
    q.setStrikeOut(font->strikeOut);
    // Without smoothing a glyph pixel is either text colour or untouched, with no blended shades
    // at the edges.
    q.setStyleStrategy(QFont::NoAntialias);
    return q;
}

}  // namespace

// The stock objects are static and shared by all contexts: a returned pointer stays valid for the
// rest of the program, must not be deleted, and a change made through it would show everywhere. An
// id other than white or null gives the black pen.
CGdiPen* GetStockPen(int id)
{
    static CGdiPen white{PS_SOLID, 0, 0xFFFFFF}, black{PS_SOLID, 0, 0}, null{PS_NULL, 0, 0};
    switch (id) {
    case WHITE_PEN:
        return &white;
    case NULL_PEN:
        return &null;
    default:
        return &black;
    }
}

// The id is the index into the array, so the order of the brushes must follow the ids from
// WHITE_BRUSH to NULL_BRUSH. An id outside that range falls back to white.
CGdiBrush* GetStockBrush(int id)
{
    static CGdiBrush brushes[] = {CGdiBrush::MakeSolid(0xFFFFFF), CGdiBrush::MakeSolid(0xC0C0C0),
                                  CGdiBrush::MakeSolid(0x808080), CGdiBrush::MakeSolid(0x404040),
                                  CGdiBrush::MakeSolid(0), CGdiBrush::MakeNull()};
    if (id < WHITE_BRUSH || id > NULL_BRUSH)
        id = WHITE_BRUSH;
    return &brushes[id];
}

// Any id but SYSTEM_FONT gives the lighter, smaller font. The negative heights mean character
// heights of 13 and 11 pixels in ToQFont.
CGdiFont* GetStockFont(int id)
{
    static CGdiFont system{-13, 0, 700, false, false, false, 0, "Sans Serif"};
    static CGdiFont gui{-11, 0, 400, false, false, false, 0, "Sans Serif"};
    return id == SYSTEM_FONT ? &system : &gui;
}

// Collects what a figure does to each pixel before anything is written. Outline edges and fill
// overlap, and under an inverting mode such as R2_XORPEN a pixel written twice would be restored;
// one mark per pixel means one write. The box is already cut to the clip box, so memory grows with
// the visible part and not with the figure.
struct CDC::Mask {
    IntRect box;  // device pixels covered by marks
    std::vector<uint8_t> marks;
    // ApplyMask uses these values as indices into its table of colours, so the two must be changed
    // together.
    enum : uint8_t { None = 0, PenOn = 1, PenGap = 2, Fill = 3 };

    // An empty box leaves marks empty, which the drawing methods take as the sign that there is
    // nothing to draw.
    explicit Mask(const IntRect& b) : box(b)
    {
        if (!IsEmpty(box))
            marks.assign(static_cast<size_t>(box.right - box.left) * static_cast<size_t>(box.bottom - box.top), None);
    }
    bool Contains(int32_t x, int32_t y) const
    {
        return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
    }
    // Does not check its arguments; where a position may lie outside the box, call Contains first.
    uint8_t& At(int32_t x, int32_t y)
    {
        return marks[static_cast<size_t>(y - box.top) * static_cast<size_t>(box.right - box.left) +
                     static_cast<size_t>(x - box.left)];
    }
    // Marks the fill pixels of row y in [x0, x1) that carry no pen mark.
    void FillSpan(int32_t y, int32_t x0, int32_t x1)
    {
        // The span is cut to the box here, so callers may pass the unclipped figure. Pen marks
        // already present are kept, which is why the outline has to be drawn into the mask before
        // the fill.
        if (y < box.top || y >= box.bottom)
            return;
        x0 = std::max(x0, box.left);
        x1 = std::min(x1, box.right);
        if (x0 >= x1)
            return;
        uint8_t* m = &At(x0, y);
        for (uint8_t* end = m + (x1 - x0); m != end; ++m)
            *m = *m == None ? uint8_t{Fill} : *m;
    }
};

// A memory context starts on a small bitmap of its own, so there is something to draw on until
// another is selected. m_memory is what lets SelectBitmap work.
CDC::CDC() : m_ownBitmap(std::make_unique<CGdiBitmap>(1, 1, 1)), m_memory(true)
{
    m_state.pen = GetStockPen(BLACK_PEN);
    m_state.brush = GetStockBrush(WHITE_BRUSH);
    m_state.font = GetStockFont(SYSTEM_FONT);
    m_state.bitmap = m_ownBitmap.get();
    UpdateClip();
}

// Draws on a bitmap owned by the caller, which must outlive the context. Since m_memory is not set
// here, SelectBitmap will not exchange it.
CDC::CDC(CGdiBitmap* target)
{
    m_state.pen = GetStockPen(BLACK_PEN);
    m_state.brush = GetStockBrush(WHITE_BRUSH);
    m_state.font = GetStockFont(SYSTEM_FONT);
    m_state.bitmap = target;
    UpdateClip();
}

// The clip comes from the bounds of the painter target here, so UpdateClip has to run after that
// target is built.
CDC::CDC(QPainter* painter) : m_painterTarget(std::make_unique<CPainterTarget>(painter))
{
    m_state.pen = GetStockPen(BLACK_PEN);
    m_state.brush = GetStockBrush(WHITE_BRUSH);
    m_state.font = GetStockFont(SYSTEM_FONT);
    UpdateClip();
}

// Defined here, where CPainterTarget is a complete type, as the unique_ptr holding it needs in
// order to delete it.
CDC::~CDC() = default;

// Returns the pen selected before, so the caller can put it back. A null pen is refused and
// changes nothing, which keeps the state's pointer usable; brush and font follow the same rule.
CGdiPen* CDC::SelectPen(CGdiPen* pen)
{
    if (pen == nullptr)
        return nullptr;
    std::swap(pen, m_state.pen);
    return pen;
}

CGdiBrush* CDC::SelectBrush(CGdiBrush* brush)
{
    if (brush == nullptr)
        return nullptr;
    std::swap(brush, m_state.brush);
    return brush;
}

CGdiFont* CDC::SelectFont(CGdiFont* font)
{
    if (font == nullptr)
        return nullptr;
    std::swap(font, m_state.font);
    return font;
}

// The context's own bitmap is never handed out: nullptr stands for it in both directions. Passing
// back whatever an earlier call returned therefore restores the former state, even when that was
// nullptr. A context that is not a memory context also returns nullptr, without changing anything.
CGdiBitmap* CDC::SelectBitmap(CGdiBitmap* bitmap)
{
    if (!m_memory)
        return nullptr;
    CGdiBitmap* previous = m_state.bitmap;
    m_state.bitmap = bitmap != nullptr ? bitmap : m_ownBitmap.get();
    // The new bitmap may be smaller, and the clip rectangles are what keeps the pixel code inside
    // it.
    UpdateClip();
    return previous == m_ownBitmap.get() ? nullptr : previous;
}

// A mode out of range is ignored, yet the current one is still returned; a caller cannot tell
// refusal from the result. The other mode setters do the same.
int CDC::SetROP2(int mode)
{
    int old = m_state.rop2;
    if (mode >= R2_BLACK && mode <= R2_WHITE)
        m_state.rop2 = mode;
    return old;
}

int CDC::SetBkMode(int mode)
{
    int old = m_state.bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_state.bkMode = mode;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    std::swap(color, m_state.bkColor);
    return color;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    std::swap(color, m_state.textColor);
    return color;
}

int CDC::SetPolyFillMode(int mode)
{
    int old = m_state.polyFillMode;
    if (mode == ALTERNATE || mode == WINDING)
        m_state.polyFillMode = mode;
    return old;
}

int CDC::SetStretchBltMode(int mode)
{
    int old = m_state.stretchMode;
    if (mode >= BLACKONWHITE && mode <= COLORONCOLOR)
        m_state.stretchMode = mode;
    return old;
}

// The clip is kept in device pixels, so moving the origin moves later drawing but not the clip,
// and UpdateClip is not needed.
IntPoint CDC::SetViewportOrg(int32_t x, int32_t y)
{
    IntPoint old = m_state.viewportOrg;
    m_state.viewportOrg = IntPoint(x, y);
    return old;
}

// In device pixels: BrushBits subtracts it from device positions, so moving the viewport alone
// does not shift a hatch along with the figure.
IntPoint CDC::SetBrushOrg(int32_t x, int32_t y)
{
    IntPoint old = m_state.brushOrg;
    m_state.brushOrg = IntPoint(x, y);
    return old;
}

// Copies the whole state, with pointers to the selected objects and not the objects. The result is
// the level for RestoreDC, starting at 1. The dash position lies outside the state and is not
// saved.
int CDC::SaveDC()
{
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool CDC::RestoreDC(int level)
{
    if (m_saved.empty())
        return false;
    size_t index;
    // A negative level counts back from the latest save, a positive one names the number SaveDC
    // returned. With three saves, -1 picks index 2 and level 2 picks index 1. Negating in 64 bits
    // keeps the lowest int from overflowing.
    if (level < 0) {
        if (static_cast<size_t>(-static_cast<int64_t>(level)) > m_saved.size())
            return false;
        index = m_saved.size() - static_cast<size_t>(-static_cast<int64_t>(level));
    } else {
        if (level == 0 || static_cast<size_t>(level) > m_saved.size())
            return false;
        index = static_cast<size_t>(level) - 1;
    }
    m_state = m_saved[index];
    // Drops the restored level together with those saved after it, so a level can be restored
    // once.
    m_saved.resize(index);
    UpdateClip();
    return true;
}

// Rebuilds m_clipRects and m_clipBox from the state and the size of the output. It must run after
// each change of bitmap or clip. As each rectangle is cut to the output, passing InClip also
// proves that a pixel exists, and the drawing code relies on that instead of checking bounds.
void CDC::UpdateClip()
{
    m_clipRects.clear();
    m_clipBox = IntRect{};
    CGdiBitmap* target = Target();
    IntRect bounds;
    if (m_painterTarget != nullptr)
        bounds = m_painterTarget->Bounds();
    else if (target != nullptr && !target->IsNull())
        bounds = IntRect{0, 0, target->Width(), target->Height()};
    // Nothing to draw on: the list and the box stay empty, so InClip refuses every pixel.
    if (IsEmpty(bounds))
        return;
    if (!m_state.hasClip) {
        m_clipRects.push_back(bounds);
        m_clipBox = bounds;
        return;
    }
    // The box surrounds all the rectangles and can hold pixels that lie in none. With x ranges 0
    // to 10 and 20 to 30 it runs from 0 to 30, and x = 15 is in the box but clipped, so the box
    // alone does not decide visibility.
    bool first = true;
    for (const IntRect& r : m_state.clip) {
        IntRect c = Intersect(r, bounds);
        if (IsEmpty(c))
            continue;
        m_clipRects.push_back(c);
        if (first) {
            m_clipBox = c;
            first = false;
        } else {
            m_clipBox = IntRect{std::min(m_clipBox.left, c.left), std::min(m_clipBox.top, c.top),
                                std::max(m_clipBox.right, c.right), std::max(m_clipBox.bottom, c.bottom)};
        }
    }
}

// Takes device pixels, unlike IntersectClipRect, and replaces the former clip. Null removes the
// clip altogether. The corners are not put in order, so a reversed rectangle leaves nothing
// visible.
void CDC::SelectClipRect(const IntRect* deviceRect)
{
    if (deviceRect == nullptr) {
        m_state.hasClip = false;
        m_state.clip.clear();
    } else {
        m_state.hasClip = true;
        m_state.clip.assign(1, *deviceRect);
    }
    UpdateClip();
}

void CDC::SelectClipRects(const std::vector<IntRect>& deviceRects)
{
    // hasClip is separate from the list because an empty list means that nothing is visible, not
    // that there is no clip.
    m_state.hasClip = true;
    m_state.clip = deviceRects;
    UpdateClip();
}

void CDC::IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The rectangle is logical and is fixed in device pixels with the origin of this moment; later
    // moves of the origin do not carry it along.
    IntRect r = Ordered(left + m_state.viewportOrg.x, top + m_state.viewportOrg.y, right + m_state.viewportOrg.x,
                        bottom + m_state.viewportOrg.y);
    std::vector<IntRect> clipped;
    if (!m_state.hasClip) {
        clipped.push_back(r);
    } else {
        for (const IntRect& c : m_state.clip) {
            IntRect i = Intersect(c, r);
            if (!IsEmpty(i))
                clipped.push_back(i);
        }
    }
    // Set even when nothing is left over, so that a clip with no common area hides all drawing.
    m_state.hasClip = true;
    m_state.clip = std::move(clipped);
    UpdateClip();
}

// Converts back to logical coordinates. An empty box is shifted as well, so test its extent rather
// than comparing it with zeros.
IntRect CDC::GetClipBox() const
{
    IntRect b = m_clipBox;
    return IntRect{b.left - m_state.viewportOrg.x, b.top - m_state.viewportOrg.y, b.right - m_state.viewportOrg.x,
                   b.bottom - m_state.viewportOrg.y};
}

bool CDC::RectVisible(const IntRect& rect) const
{
    IntRect r = Ordered(rect.left + m_state.viewportOrg.x, rect.top + m_state.viewportOrg.y,
                        rect.right + m_state.viewportOrg.x, rect.bottom + m_state.viewportOrg.y);
    // Tests each rectangle and not the clip box, so an area in the gap between two of them counts
    // as hidden.
    for (const IntRect& c : m_clipRects) {
        if (!IsEmpty(Intersect(c, r)))
            return true;
    }
    return false;
}

bool CDC::PtVisible(int32_t x, int32_t y) const
{
    return InClip(x + m_state.viewportOrg.x, y + m_state.viewportOrg.y);
}

bool CDC::InClip(int32_t x, int32_t y) const
{
    // The box rejects most far-off pixels cheaply, and an empty clip always. With a single
    // rectangle the box is that rectangle, so passing this test settles the matter.
    if (x < m_clipBox.left || x >= m_clipBox.right || y < m_clipBox.top || y >= m_clipBox.bottom)
        return false;
    if (m_clipRects.size() == 1)
        return true;
    for (const IntRect& c : m_clipRects) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return true;
    }
    return false;
}

// Turns a colour into what the target can hold. A monochrome bitmap gets white when the three
// channels add up to 384 or more: 0x808080 makes exactly 384 and is white, 0x7F7F7F makes 381 and
// is black, and pure red with 255 is black.
uint32_t CDC::DevicePenBits(COLORREF c) const
{
    uint32_t bits = ColorToPixel(c);
    if (Target() != nullptr && Target()->IsMonochrome()) {
        uint32_t sum = ((bits >> 16) & 0xFF) + ((bits >> 8) & 0xFF) + (bits & 0xFF);
        return sum >= 384 ? kRgbMask : 0;
    }
    return bits;
}

void CDC::Plot(int32_t x, int32_t y, uint32_t bits)
{
    if (!InClip(x, y))
        return;
    MixImagePixels(Target(), x, y, [&](uint32_t d) { return ApplyRop2(m_state.rop2, bits, d) & kRgbMask; });
}

// Finds the brush colour at a device pixel. False means that the pixel is to be left alone, and
// bits is then not set. opaqueGaps decides whether the space between hatch lines takes the
// background colour or counts as left alone.
bool CDC::BrushBits(const CGdiBrush& brush, int32_t x, int32_t y, bool opaqueGaps, uint32_t& bits) const
{
    switch (brush.kind) {
    case CGdiBrush::Solid:
        bits = DevicePenBits(brush.color);
        return true;
    case CGdiBrush::Null:
        return false;
    case CGdiBrush::Hatch: {
        // The pattern repeats every 8 pixels. Masking with 7 works for positions left of or above
        // the origin too: an offset of -1 gives 7, where % would give -1.
        int32_t px = (x - m_state.brushOrg.x) & 7, py = (y - m_state.brushOrg.y) & 7;
        bool on = false;
        switch (brush.hatch) {
        case HS_HORIZONTAL:
            on = py == 4;
            break;
        case HS_VERTICAL:
            on = px == 4;
            break;
        case HS_FDIAGONAL:
            on = px == py;
            break;
        case HS_BDIAGONAL:
            on = px == 7 - py;
            break;
        case HS_CROSS:
            on = py == 4 || px == 4;
            break;
        default:
            on = px == py || px == 7 - py;
            break;
        }
        if (on) {
            bits = DevicePenBits(brush.color);
            return true;
        }
        if (!opaqueGaps)
            return false;
        bits = DevicePenBits(m_state.bkColor);
        return true;
    }
    case CGdiBrush::Pattern: {
        if (!brush.pattern)
            return false;
        // Just the top left 8 by 8 pixels of the pattern are used, so it should be at least that
        // large.
        int32_t px = (x - m_state.brushOrg.x) & 7, py = (y - m_state.brushOrg.y) & 7;
        uint32_t p = brush.pattern->Pixel(px, py);
        // A monochrome pattern has no colours of its own: its ones take the background colour and
        // its zeros the text colour, as set when drawing, not when the brush was made.
        if (brush.pattern->IsMonochrome())
            bits = DevicePenBits(p ? m_state.bkColor : m_state.textColor);
        else
            bits = DevicePenBits(PixelToColor(p));
        return true;
    }
    }
    return false;
}

bool CDC::PenDraws() const
{
    return m_state.pen != nullptr && m_state.pen->style != PS_NULL;
}

// Starts the dash pattern anew, while LineTo goes on with it; a chain of lines after one MoveTo
// carries its dashes round the corners.
IntPoint CDC::MoveTo(int32_t x, int32_t y)
{
    IntPoint old = m_state.position;
    m_state.position = IntPoint(x, y);
    m_dashPos = 0;
    return old;
}

// The end pixel is left out, and the next line of a chain begins by drawing it. A corner is thus
// written once, which matters for inverting modes. The position moves on even when nothing is
// drawn.
void CDC::LineTo(int32_t x, int32_t y)
{
    IntPoint from = m_state.position;
    m_state.position = IntPoint(x, y);
    if (m_painterTarget != nullptr) {
        const IntPoint line[2] = {from, m_state.position};
        m_painterTarget->Polyline(*this, line, 2);
        return;
    }
    if (Target() == nullptr || !PenDraws())
        return;
    int32_t ox = m_state.viewportOrg.x, oy = m_state.viewportOrg.y;
    if (m_state.pen->width > 1)
        DrawWideLine(from.x + ox, from.y + oy, x + ox, y + oy);
    else
        DrawCosmeticLine(from.x + ox, from.y + oy, x + ox, y + oy, nullptr);
}

// The pixels of a one-pixel line from (x0, y0) to (x1, y1) without its end
// pixel: along the major axis one pixel per step, the minor coordinate the
// exact one rounded to nearest (halves toward the start). Only the steps
// whose major coordinate lies in the clip box are walked.
void CDC::DrawCosmeticLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Mask* mask)
{
    // Differences are taken in 64 bits, since two far apart 32-bit coordinates can differ by more
    // than 32 bits hold.
    int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
    int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    int64_t steps = std::max(adx, ady);
    int style = m_state.pen->style;
    // The phase is read before it is advanced, and advanced by the full length before any early
    // return. Dashes of the following lines thus do not depend on how much of this one was
    // clipped.
    int32_t dashStart = m_dashPos;
    m_dashPos = static_cast<int32_t>((m_dashPos + steps) % 24);
    if (steps == 0)
        return;
    bool xMajor = adx >= ady;
    int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    int64_t smaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    int64_t smin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    int64_t amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
    // With a mask its box sets the limits, otherwise the clip box. Both are half open, hence the -
    // 1 for the last coordinate below.
    const IntRect& box = mask != nullptr ? mask->box : m_clipBox;
    int64_t lo = xMajor ? box.left : box.top, hi = (xMajor ? box.right : box.bottom) - 1;
    if (lo > hi)
        return;
    // Steps i with major0 + smaj * i in [lo, hi].
    int64_t i0, i1;
    // Going left from 100 with lo = 0 and hi = 49, step 51 is the first inside and step 100 the
    // last. The range is then cut to the line itself, and steps - 1 leaves out the end pixel.
    if (smaj > 0) {
        i0 = lo - major0;
        i1 = hi - major0;
    } else {
        i0 = major0 - hi;
        i1 = major0 - lo;
    }
    i0 = std::max<int64_t>(i0, 0);
    i1 = std::min<int64_t>(i1, steps - 1);
    if (i0 > i1)
        return;
    // minor offset at step i = floor((2 i amin + amaj - 1) / (2 amaj)).
    int64_t denom = 2 * amaj;
    // Starting at i0 by formula gives the same pixels as walking from the start, so clipping does
    // not bend the line. From (0, 0) to (4, 2) denom is 8 and num runs 3, 7, 11, 15, so q is 0, 0,
    // 1, 1: the pixels are (0, 0), (1, 0), (2, 1), (3, 1), with the half at step 1 rounded to the
    // start.
    int64_t num = 2 * i0 * amin + amaj - 1;
    int64_t q = num / denom, r = num % denom;
    uint32_t penBits = DevicePenBits(m_state.pen->color);
    uint32_t gapBits = DevicePenBits(m_state.bkColor);
    bool opaque = m_state.bkMode == OPAQUE;
    bool solid = style < PS_DASH || style > PS_DASHDOTDOT;
    for (int64_t i = i0; i <= i1; ++i) {
        int32_t maj = static_cast<int32_t>(major0 + smaj * i);
        int32_t mnr = static_cast<int32_t>(minor0 + smin * q);
        int32_t px = xMajor ? maj : mnr, py = xMajor ? mnr : maj;
        bool on = solid || DashOn(style, static_cast<int32_t>((dashStart + i) % 24));
        // Only the major coordinate was limited above; the minor one can still leave the box, so
        // the mask needs its own test, as Plot has with InClip. In transparent mode a gap leaves
        // no mark, and a fill may then claim the pixel.
        if (mask != nullptr) {
            if (mask->Contains(px, py) && (on || opaque))
                mask->At(px, py) = on ? Mask::PenOn : Mask::PenGap;
        } else if (on) {
            Plot(px, py, penBits);
        } else if (opaque) {
            Plot(px, py, gapBits);
        }
        // Adds the slope without dividing again. As amin is at most amaj, 2 * amin is at most
        // denom, so one carry per step is enough.
        r += 2 * amin;
        if (r >= denom) {
            r -= denom;
            ++q;
        }
    }
}

void CDC::DrawWideLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    CGdiBitmap* t = Target();
    if (t->IsMonochrome())
        return;
    QPainter painter(&t->Image());
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Qt does not know m_clipRects, so their union is handed to the painter. Both the region and
    // the line's end points are in device pixels, and no translation is set.
    QRegion clip;
    for (const IntRect& c : m_clipRects)
        clip += QRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    painter.setClipRegion(clip);
    QPen pen(QColor::fromRgb(ColorToPixel(m_state.pen->color)));
    pen.setWidth(m_state.pen->width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // These raster modes combine the line with the pixels beneath, so that drawing the same line a
    // second time takes it away again.
    if (m_state.rop2 == R2_XORPEN)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    else if (m_state.rop2 == R2_NOTXORPEN)
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.drawLine(x0, y0, x1, y1);
}

// Built from MoveTo and LineTo, so dashes run on through the corners and the very last point is
// not drawn. The current position is put back afterwards, as this call must not move it.
void CDC::Polyline(const IntPoint* points, int32_t count)
{
    if (count < 2)
        return;
    if (m_painterTarget != nullptr) {
        m_painterTarget->Polyline(*this, points, count);
        return;
    }
    IntPoint saved = m_state.position;
    MoveTo(points[0].x, points[0].y);
    for (int32_t i = 1; i < count; ++i)
        LineTo(points[i].x, points[i].y);
    m_state.position = saved;
}

void CDC::PolyPolyline(const IntPoint* points, const int32_t* counts, int32_t polylines)
{
    for (int32_t i = 0; i < polylines; ++i) {
        Polyline(points, counts[i]);
        // Also steps over lists too short to draw, so the next polyline finds its own points; a
        // negative count counts as none.
        points += std::max<int32_t>(counts[i], 0);
    }
}

// Writes each marked pixel once: pen marks in the pen or background colour, fill marks in the
// brush colour. A null brush or a pixel for which BrushBits returns false stays as it is. The mask
// must lie in the clip box.
void CDC::ApplyMask(const Mask& mask, const CGdiBrush* brush, bool withPen)
{
    if (mask.marks.empty())
        return;
    uint32_t penBits = withPen ? DevicePenBits(m_state.pen->color) : 0;
    uint32_t gapBits = DevicePenBits(m_state.bkColor);
    bool opaque = m_state.bkMode == OPAQUE;
    size_t k = 0;
    CGdiBitmap* target = Target();
    // A solid brush has one colour; a mask inside the one clip rectangle
    // needs no test per pixel.
    const bool solid = brush != nullptr && brush->kind == CGdiBrush::Solid;
    const uint32_t solidBits = solid ? DevicePenBits(brush->color) : 0;
    // With several clip rectangles the mask may span a gap between them, so the test per pixel is
    // then needed.
    const bool inside = m_clipRects.size() == 1 && mask.box.left >= m_clipBox.left &&
                        mask.box.right <= m_clipBox.right && mask.box.top >= m_clipBox.top &&
                        mask.box.bottom <= m_clipBox.bottom;
    const int rop2 = m_state.rop2;
    const bool scaled = target->Scale() != 1;
    const int32_t width = mask.box.right - mask.box.left;
    // Copying a solid brush and pen into a bitmap inside the clip: each run
    // of equal marks is one fill of the row (a filled glyph is a few runs per
    // row, not a decision per pixel); in a monochrome bitmap its bits are set
    // or cleared a byte at a time.
    if (!scaled && inside && rop2 == R2_COPYPEN && (solid || brush == nullptr)) {
        const bool mono = target->IsMonochrome();
        // Indexed by the mark, in the order None, PenOn, PenGap, Fill. The Fill entry is read just
        // for a solid brush.
        const uint32_t run[4] = {0, penBits, gapBits, solidBits};
        for (int32_t y = mask.box.top; y < mask.box.bottom; ++y, k += static_cast<size_t>(width)) {
            const uint8_t* marks = mask.marks.data() + k;
            uint32_t* row = mono ? nullptr : reinterpret_cast<uint32_t*>(target->Image().scanLine(y)) + mask.box.left;
            // Marks 1 1 3 3 3 0 become two fills, columns 0 to 1 in the pen colour and 2 to 4 in
            // the brush colour, and the last column is skipped.
            for (int32_t i = 0; i < width;) {
                const uint8_t m = marks[i];
                int32_t j = i + 1;
                while (j < width && marks[j] == m)
                    ++j;
                if (m != Mask::None && (m != Mask::Fill || solid)) {
                    if (mono)
                        FillMonochromeSpan(*target, y, mask.box.left + i, mask.box.left + j, run[m] != 0);
                    else
                        std::fill(row + i, row + j, 0xFF000000u | run[m]);
                }
                i = j;
            }
        }
        return;
    }
    for (int32_t y = mask.box.top; y < mask.box.bottom; ++y) {
        // On a scaled bitmap a mask row covers several image rows and MixImagePixels fetches them
        // itself; row 0 is then a placeholder that is not written through.
        RowPixels row(target, scaled ? 0 : y);
        for (int32_t x = mask.box.left; x < mask.box.right; ++x, ++k) {
            uint8_t m = mask.marks[k];
            if (m == Mask::None)
                continue;
            // Pen marks are decided first, so the brush is asked only about the inside of the
            // figure. Hatch gaps follow the background mode here, whereas FillRect paints them
            // regardless.
            uint32_t bits = 0;
            if (m == Mask::PenOn)
                bits = penBits;
            else if (m == Mask::PenGap)
                bits = gapBits;
            else if (solid)
                bits = solidBits;
            else if (brush == nullptr || !BrushBits(*brush, x, y, opaque, bits))
                continue;
            if (!inside && !InClip(x, y))
                continue;
            if (scaled)
                MixImagePixels(target, x, y, [&](uint32_t d) {
                    return rop2 == R2_COPYPEN ? bits : ApplyRop2(rop2, bits, d) & kRgbMask;
                });
            else
                row.Set(x, rop2 == R2_COPYPEN ? bits : ApplyRop2(rop2, bits, row.Get(x)) & kRgbMask);
        }
    }
}

void CDC::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_painterTarget != nullptr) {
        m_painterTarget->Rectangle(*this, left, top, right, bottom);
        return;
    }
    if (Target() == nullptr)
        return;
    IntRect r = Ordered(left + m_state.viewportOrg.x, top + m_state.viewportOrg.y, right + m_state.viewportOrg.x,
                        bottom + m_state.viewportOrg.y);
    bool pen = PenDraws() && m_state.pen->width <= 1;
    // Without an outline the figure loses its last column and row: for 0 to 10 it covers pixels 0
    // to 9 with a pen and 0 to 8 without.
    if (!PenDraws()) {
        r.right -= 1;
        r.bottom -= 1;
    }
    Mask mask(Intersect(r, m_clipBox));
    if (mask.marks.empty())
        return;
    if (pen) {
        // The outline starts its dashes at the corner and carries them round all four sides;
        // afterwards the phase of a running LineTo chain is put back.
        int32_t saved = m_dashPos;
        m_dashPos = 0;
        // Clockwise from the top left corner, each corner once.
        DrawCosmeticLine(r.left, r.top, r.right - 1, r.top, &mask);
        DrawCosmeticLine(r.right - 1, r.top, r.right - 1, r.bottom - 1, &mask);
        DrawCosmeticLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1, &mask);
        DrawCosmeticLine(r.left, r.bottom - 1, r.left, r.top, &mask);
        // For a single pixel all four sides have no steps and mark nothing, since each leaves out
        // its end; this loop supplies the missing marks.
        if (r.right - r.left == 1 || r.bottom - r.top == 1) {
            // A figure one pixel thick: the outline is the figure.
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    if (mask.Contains(x, y) && mask.At(x, y) == Mask::None)
                        mask.At(x, y) = Mask::PenOn;
        }
        m_dashPos = saved;
    }
    for (int32_t y = r.top; y < r.bottom; ++y)
        mask.FillSpan(y, r.left, r.right);
    ApplyMask(mask, m_state.brush, pen);
    // Drawn after the fill, so that the inner half of the wide outline stays on top of it.
    if (PenDraws() && m_state.pen->width > 1) {
        // A wide pen straddles the outline of the one-pixel pen.
        DrawWideLine(r.left, r.top, r.right - 1, r.top);
        DrawWideLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
        DrawWideLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
        DrawWideLine(r.left, r.bottom - 1, r.left, r.top);
    }
}

void CDC::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_painterTarget != nullptr) {
        m_painterTarget->Ellipse(*this, left, top, right, bottom);
        return;
    }
    if (Target() == nullptr)
        return;
    IntRect r = Ordered(left + m_state.viewportOrg.x, top + m_state.viewportOrg.y, right + m_state.viewportOrg.x,
                        bottom + m_state.viewportOrg.y);
    bool pen = PenDraws();
    if (!pen) {
        r.right -= 1;
        r.bottom -= 1;
    }
    // Besides saving work, this keeps the half axes below from being zero, by which the test
    // divides.
    if (IsEmpty(r))
        return;
    // Pixels whose centres lie in the ellipse inscribed in the box.
    double cx = (r.left + r.right) * 0.5, cy = (r.top + r.bottom) * 0.5;
    // In a box of 4 by 4 the half axes are 2. Pixel (0, 0) gives 0.5625 + 0.5625 = 1.125 and is
    // outside, while (1, 0) gives 0.0625 + 0.5625 = 0.625 and is inside, so the corners are cut.
    double ax = (r.right - r.left) * 0.5, ay = (r.bottom - r.top) * 0.5;
    auto inside = [&](int32_t x, int32_t y) {
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            return false;
        double u = (x + 0.5 - cx) / ax, v = (y + 0.5 - cy) / ay;
        // The small allowance keeps rounding errors from dropping pixels that lie exactly on the
        // curve on one side and not on the other.
        return u * u + v * v <= 1.0 + 1e-9;
    };
    IntRect grown{r.left, r.top, r.right, r.bottom};
    Mask mask(Intersect(grown, m_clipBox));
    if (mask.marks.empty())
        return;
    for (int32_t y = mask.box.top; y < mask.box.bottom; ++y) {
        for (int32_t x = mask.box.left; x < mask.box.right; ++x) {
            if (!inside(x, y))
                continue;
            // A pixel with an outside neighbour above, below, left or right is outline. The test
            // looks at the whole figure and not at the mask box, so no false outline appears where
            // the clip cuts it.
            bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            mask.At(x, y) = (pen && edge) ? Mask::PenOn : Mask::Fill;
        }
    }
    ApplyMask(mask, m_state.brush, pen);
}

void CDC::Polygon(const IntPoint* points, int32_t count) { PolyPolygon(points, &count, 1); }

void CDC::PolyPolygon(const IntPoint* points, const int32_t* counts, int32_t polygons)
{
    if (m_painterTarget != nullptr) {
        m_painterTarget->PolyPolygon(*this, points, counts, polygons);
        return;
    }
    if (Target() == nullptr || polygons <= 0)
        return;
    // The points are shifted once, so that outline, region and wide lines all work from the same
    // device coordinates.
    std::vector<IntPoint> device;
    int32_t total = 0;
    for (int32_t i = 0; i < polygons; ++i)
        total += std::max<int32_t>(counts[i], 0);
    device.reserve(static_cast<size_t>(total));
    IntBox box;
    for (int32_t i = 0; i < total; ++i) {
        IntPoint p(points[i].x + m_state.viewportOrg.x, points[i].y + m_state.viewportOrg.y);
        device.push_back(p);
        box.xMin = std::min(box.xMin, p.x);
        box.xMax = std::max(box.xMax, p.x);
        box.yMin = std::min(box.yMin, p.y);
        box.yMax = std::max(box.yMax, p.y);
    }
    if (box.IsEmpty())
        return;
    bool pen = PenDraws() && m_state.pen->width <= 1;
    // The box holds its largest coordinates while IntRect excludes its right and bottom, hence the
    // + 1; otherwise the outline at the far edges would be lost.
    Mask mask(Intersect(IntRect{box.xMin, box.yMin, box.xMax + 1, box.yMax + 1}, m_clipBox));
    if (mask.marks.empty())
        return;
    if (pen) {
        int32_t saved = m_dashPos;
        const IntPoint* p = device.data();
        for (int32_t i = 0; i < polygons; ++i) {
            int32_t n = std::max<int32_t>(counts[i], 0);
            m_dashPos = 0;
            // The modulo closes the figure from the last point to the first. Two points give a
            // line there and back, which marks both ends; a single point has no line and is marked
            // separately below.
            for (int32_t k = 0; k < n && n > 1; ++k) {
                const IntPoint& a = p[k];
                const IntPoint& b = p[(k + 1) % n];
                DrawCosmeticLine(a.x, a.y, b.x, b.y, &mask);
            }
            if (n == 1 && mask.Contains(p[0].x, p[0].y))
                mask.At(p[0].x, p[0].y) = Mask::PenOn;
            p += n;
        }
        m_dashPos = saved;
    }
    std::vector<int32_t> countsCopy(counts, counts + polygons);
    CGdiRegion region = CGdiRegion::FromPolyPolygon(device.data(), countsCopy.data(), polygons,
                                                    m_state.polyFillMode);
    std::vector<int32_t> spans;
    for (int32_t y = mask.box.top; y < mask.box.bottom; ++y) {
        region.RowSpans(y, spans);
        // The spans come as pairs of start and end columns. Pixels the outline has marked keep
        // their mark.
        for (size_t i = 0; i + 1 < spans.size(); i += 2)
            mask.FillSpan(y, spans[i], spans[i + 1]);
    }
    ApplyMask(mask, m_state.brush, pen);
    if (PenDraws() && m_state.pen->width > 1) {
        const IntPoint* p = device.data();
        for (int32_t i = 0; i < polygons; ++i) {
            int32_t n = std::max<int32_t>(counts[i], 0);
            for (int32_t k = 0; k < n && n > 1; ++k)
                DrawWideLine(p[k].x, p[k].y, p[(k + 1) % n].x, p[(k + 1) % n].y);
            p += n;
        }
    }
}

// Writes the brush colour straight, without outline or ROP2 mode, and fills hatch gaps with the
// background colour whatever the background mode.
void CDC::FillRect(const IntRect& rect, const CGdiBrush* brush)
{
    if (m_painterTarget != nullptr && brush != nullptr) {
        m_painterTarget->FillRect(*this, rect, *brush);
        return;
    }
    if (Target() == nullptr || brush == nullptr)
        return;
    IntRect r = Intersect(Ordered(rect.left + m_state.viewportOrg.x, rect.top + m_state.viewportOrg.y,
                                  rect.right + m_state.viewportOrg.x, rect.bottom + m_state.viewportOrg.y),
                          m_clipBox);
    CGdiBitmap* t = Target();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            uint32_t bits;
            // Being in the clip box is not enough when the clip has several rectangles, so each
            // pixel is tested.
            if (InClip(x, y) && BrushBits(*brush, x, y, true, bits))
                t->SetPixel(x, y, bits);
        }
    }
}

void CDC::FillSolidRect(const IntRect& rect, COLORREF color)
{
    CGdiBrush brush = CGdiBrush::MakeSolid(color);
    FillRect(rect, &brush);
}

void CDC::InvertRect(const IntRect& rect)
{
    PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, DSTINVERT);
}

void CDC::DrawFocusRect(const IntRect& rect)
{
    if (Target() == nullptr)
        return;
    IntRect r = Ordered(rect.left + m_state.viewportOrg.x, rect.top + m_state.viewportOrg.y,
                        rect.right + m_state.viewportOrg.x, rect.bottom + m_state.viewportOrg.y);
    if (IsEmpty(r))
        return;
    CGdiBitmap* t = Target();
    // Inverts every second pixel, by the parity of its device position. Since inversion undoes
    // itself, drawing the same rectangle again with the same origin and clip removes it.
    auto flip = [&](int32_t x, int32_t y) {
        if (((x + y) & 1) == 0 && InClip(x, y))
            MixImagePixels(t, x, y, [](uint32_t d) { return ~d & kRgbMask; });
    };
    for (int32_t x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        // In a rectangle one pixel high both edges are the same row, and flipping it twice would
        // leave nothing to see. The side columns below skip the corner rows for the same reason.
        if (r.bottom - 1 > r.top)
            flip(x, r.bottom - 1);
    }
    for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left)
            flip(r.right - 1, y);
    }
}

void CDC::FillRegion(const CGdiRegion& region, const CGdiBrush* brush)
{
    if (Target() == nullptr || brush == nullptr)
        return;
    CGdiBitmap* t = Target();
    IntRect box = region.Box();
    std::vector<int32_t> spans;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        region.RowSpans(y, spans);
        for (size_t i = 0; i + 1 < spans.size(); i += 2) {
            for (int32_t x = spans[i]; x < spans[i + 1]; ++x) {
                // The region is in logical coordinates, so it is shifted pixel by pixel, while
                // clip and brush are looked up in device pixels.
                int32_t dx = x + m_state.viewportOrg.x, dy = y + m_state.viewportOrg.y;
                uint32_t bits;
                if (InClip(dx, dy) && BrushBits(*brush, dx, dy, true, bits))
                    t->SetPixel(dx, dy, bits);
            }
        }
    }
}

bool CDC::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, RasterOp rop)
{
    if (m_painterTarget != nullptr)
        return m_painterTarget->PatBlt(*this, x, y, width, height, rop);
    if (Target() == nullptr)
        return false;
    // Sums are made in 64 bits and clamped, so huge sizes end at the edge of the range instead of
    // wrapping round. Negative sizes are allowed, as Ordered turns the corners.
    int64_t l = static_cast<int64_t>(x) + m_state.viewportOrg.x, t = static_cast<int64_t>(y) + m_state.viewportOrg.y;
    int64_t r = l + width, b = t + height;
    IntRect area = Intersect(Ordered(static_cast<int32_t>(std::clamp<int64_t>(l, INT32_MIN, INT32_MAX)),
                                     static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)),
                                     static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX)),
                                     static_cast<int32_t>(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX))),
                             m_clipBox);
    CGdiBitmap* target = Target();
    const CGdiBrush* brush = m_state.brush;
    // Whiteness and blackness of a colour bitmap inside one clip rectangle:
    // whole rows at once.
    const uint32_t table = (rop >> 16) & 0xFF;
    // A table of all zeros or all ones gives the same result for any pattern and destination, so
    // neither has to be read. One clip rectangle means that area is wholly visible.
    if ((table == 0x00 || table == 0xFF) && !target->IsMonochrome() && m_clipRects.size() == 1 && !IsEmpty(area)) {
        const uint32_t value = table == 0xFF ? 0xFFFFFFFFu : 0xFF000000u;
        const int32_t s = target->Scale();
        for (int32_t py = area.top * s; py < area.bottom * s; ++py) {
            uint32_t* row = reinterpret_cast<uint32_t*>(target->Image().scanLine(py));
            std::fill(row + area.left * s, row + area.right * s, value);
        }
        return true;
    }
    // And of a monochrome one: whole bytes at once.
    if ((table == 0x00 || table == 0xFF) && target->IsMonochrome() && m_clipRects.size() == 1 && !IsEmpty(area)) {
        for (int32_t py = area.top; py < area.bottom; ++py)
            FillMonochromeSpan(*target, py, area.left, area.right, table == 0xFF);
        return true;
    }
    // Clip and pattern go by pixel; the operation by image pixel, so that an
    // inversion of a scaled bitmap keeps the detail of what it inverts.
    const int32_t s = target->Scale();
    for (int32_t py = area.top * s; py < area.bottom * s; ++py) {
        RowPixels row(target, py);
        for (int32_t px = area.left * s; px < area.right * s; ++px) {
            if (!InClip(px / s, py / s))
                continue;
            // A null brush or an empty one counts as black here, not as leaving the pixel alone,
            // because the operation may still change the destination without a pattern, as
            // DSTINVERT does.
            uint32_t p = 0;
            if (brush == nullptr || !BrushBits(*brush, px / s, py / s, true, p))
                p = 0;
            row.Set(px, ApplyRop3(rop, p, 0, row.Get(px)) & kRgbMask);
        }
    }
    return true;
}

bool CDC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const CDC& source, int32_t sourceX,
                 int32_t sourceY, RasterOp rop)
{
    return StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool CDC::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const CDC& source, int32_t sourceX,
                     int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, RasterOp rop)
{
    if (m_painterTarget != nullptr)
        return m_painterTarget->StretchBlt(*this, x, y, width, height, source, sourceX, sourceY, sourceWidth,
                                           sourceHeight, rop);
    CGdiBitmap* target = Target();
    const CGdiBitmap* src = source.Target();
    // Unlike PatBlt, sizes of zero or below are refused; they would also make the divisions below
    // fail. A copy that is merely clipped away completely counts as success.
    if (target == nullptr || src == nullptr || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    int32_t dl = x + m_state.viewportOrg.x, dt = y + m_state.viewportOrg.y;
    int32_t sl = sourceX + source.m_state.viewportOrg.x, st = sourceY + source.m_state.viewportOrg.y;
    IntRect area = Intersect(IntRect{dl, dt, dl + width, dt + height}, m_clipBox);
    if (IsEmpty(area))
        return true;
    bool fromMono = src->IsMonochrome();
    bool toMono = target->IsMonochrome();
    // The copy goes by image pixels: a scaled bitmap keeps its detail when
    // copied into one of the same scale and an unscaled one is enlarged.
    // Clip and pattern go by pixel.
    const int32_t ts = target->Scale(), ss = src->Scale();
    // From here capitals are positions and sizes in image pixels. A copy of 10 pixels from scale 1
    // to scale 2 has SW = 10 and W = 20 and so counts as stretched, though its sizes in pixels are
    // equal.
    const int64_t DL = int64_t{dl} * ts, DT = int64_t{dt} * ts;
    const int64_t W = int64_t{width} * ts, H = int64_t{height} * ts;
    const int64_t SL = int64_t{sl} * ss, ST = int64_t{st} * ss;
    const int64_t SW = int64_t{sourceWidth} * ss, SH = int64_t{sourceHeight} * ss;
    const int64_t sourceImageWidth = int64_t{src->Width()} * ss, sourceImageHeight = int64_t{src->Height()} * ss;
    const IntRect imageArea{area.left * ts, area.top * ts, area.right * ts, area.bottom * ts};
    bool stretched = SW != W || SH != H;
    // A copy between two colour bitmaps inside one clip rectangle: whole
    // rows at once, clipped to the source.
    if (rop == SRCCOPY && !fromMono && !toMono && src != target && !stretched && m_clipRects.size() == 1) {
        // The bitmaps must differ for this path: within one bitmap a row could be overwritten
        // before it is read, and memcpy does not allow overlap.
        for (int32_t ty = imageArea.top; ty < imageArea.bottom; ++ty) {
            const int64_t sy = ST + (ty - DT);
            if (sy < 0 || sy >= sourceImageHeight)
                continue;
            // Target column x reads source column SL + x - DL. With DL = 10 and SL = -3 the first
            // column that has a source is 13. Columns and rows beyond the source keep what they
            // had.
            const int64_t x0 = std::max<int64_t>(imageArea.left, DL - SL);
            const int64_t x1 = std::min<int64_t>(imageArea.right, DL - SL + sourceImageWidth);
            if (x0 >= x1)
                continue;
            const uint32_t* from =
                reinterpret_cast<const uint32_t*>(src->Image().constScanLine(static_cast<int>(sy))) + (SL + x0 - DL);
            uint32_t* to = reinterpret_cast<uint32_t*>(target->Image().scanLine(ty)) + x0;
            std::memcpy(to, from, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
        }
        return true;
    }
    // Text and background colour of the destination colour a monochrome source; in the other
    // direction the source's own background colour decides which pixels turn white.
    uint32_t zeroBits = DevicePenBits(m_state.textColor), oneBits = DevicePenBits(m_state.bkColor);
    uint32_t sourceBk = ColorToPixel(source.m_state.bkColor);
    // Source pixels converted to the target's form; read before any write so
    // that a blit within one bitmap sees the original pixels.
    auto convert = [&](uint32_t s) -> uint32_t {
        if (fromMono && !toMono)
            return s ? oneBits : zeroBits;
        if (!fromMono && toMono)
            return s == sourceBk ? kRgbMask : 0;
        return s;
    };
    int32_t aw = imageArea.right - imageArea.left, ah = imageArea.bottom - imageArea.top;
    // The first pass fills this buffer and the second writes it out. valid marks the target pixels
    // that had a source; the others are left untouched rather than painted black.
    std::vector<uint32_t> pixels(static_cast<size_t>(aw) * static_cast<size_t>(ah));
    std::vector<uint8_t> valid(pixels.size(), 0);
    for (int32_t py = 0; py < ah; ++py) {
        int64_t ty = imageArea.top + py - DT;  // 0..H-1
        // Each target pixel covers the source range from its own start to the start of the next.
        // Shrinking 10 to 4, column 1 covers 10 / 4 = 2 up to 20 / 4 = 5, that is 2 to 4.
        // Enlarging 2 to 6, column 1 gives 0 up to 0, which the max below widens to one source
        // pixel.
        int64_t sy0 = ST + ty * SH / H;
        int64_t sy1 = stretched ? ST + (ty + 1) * SH / H : sy0 + 1;
        sy1 = std::max(sy1, sy0 + 1);
        for (int32_t px = 0; px < aw; ++px) {
            int64_t tx = imageArea.left + px - DL;
            int64_t sx0 = SL + tx * SW / W;
            int64_t sx1 = stretched ? SL + (tx + 1) * SW / W : sx0 + 1;
            sx1 = std::max(sx1, sx0 + 1);
            // Shrinking combines the covered source pixels: AND keeps black,
            // OR keeps white; otherwise one source pixel is taken.
            bool single = !stretched || m_state.stretchMode == COLORONCOLOR;
            int64_t syEnd = single ? sy0 + 1 : sy1, sxEnd = single ? sx0 + 1 : sx1;
            bool any = false;
            uint32_t acc = 0;
            for (int64_t sy = std::max<int64_t>(sy0, 0); sy < std::min(syEnd, sourceImageHeight); ++sy) {
                const ConstRowPixels sourceRow(src, static_cast<int32_t>(sy));
                for (int64_t sx = std::max<int64_t>(sx0, 0); sx < std::min(sxEnd, sourceImageWidth); ++sx) {
                    uint32_t s = sourceRow.Get(static_cast<int32_t>(sx));
                    // The first pixel found starts the combination. Starting from 0 instead would
                    // make every AND black.
                    if (!any)
                        acc = s;
                    else if (m_state.stretchMode == WHITEONBLACK)
                        acc |= s;
                    else
                        acc &= s;
                    any = true;
                }
            }
            size_t k = static_cast<size_t>(py) * static_cast<size_t>(aw) + static_cast<size_t>(px);
            if (any) {
                // Conversion follows the combining, so AND and OR work on the source's own values
                // and the result is then matched with the background colour.
                pixels[k] = convert(acc);
                valid[k] = 1;
            }
        }
    }
    const CGdiBrush* brush = m_state.brush;
    for (int32_t py = 0; py < ah; ++py) {
        RowPixels row(target, imageArea.top + py);
        for (int32_t px = 0; px < aw; ++px) {
            size_t k = static_cast<size_t>(py) * static_cast<size_t>(aw) + static_cast<size_t>(px);
            int32_t X = imageArea.left + px, Y = imageArea.top + py;
            if (!valid[k] || !InClip(X / ts, Y / ts))
                continue;
            uint32_t p = 0;
            if (brush == nullptr || !BrushBits(*brush, X / ts, Y / ts, true, p))
                p = 0;
            // All source pixels were read in the first pass, so the destination can be read and
            // overwritten in one step even when it is the source bitmap.
            row.Set(X, ApplyRop3(rop, p, pixels[k], row.Get(X)) & kRgbMask);
        }
    }
    return true;
}

namespace {

// Runs a text drawing on the target: directly on a colour bitmap, through a
// colour copy of the area on a monochrome one.
template <class F>
void PaintOn(CPainterTarget* device, CGdiBitmap* target, const std::vector<IntRect>& clipRects, IntPoint origin,
             F&& draw)
{
    QRegion clip;
    for (const IntRect& c : clipRects)
        clip += QRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    if (device != nullptr) {
        if (clip.isEmpty())
            return;
        QPainter& painter = *device->Painter();
        // The painter belongs to someone else, so its clip, translation, font and pen are put back
        // after drawing.
        painter.save();
        // The clip is set before the translation because its rectangles are in device pixels; set
        // afterwards it would be shifted by the origin. The drawing itself then uses logical
        // coordinates.
        painter.setClipRegion(clip);
        painter.translate(origin.x, origin.y);
        draw(painter);
        painter.restore();
        return;
    }
    if (target == nullptr || target->IsNull())
        return;
    if (!target->IsMonochrome()) {
        QPainter painter(&target->Image());
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setClipRegion(clip);
        painter.translate(origin.x, origin.y);
        draw(painter);
        return;
    }
    // The copy takes the text in full colour, and SetPixel then turns the result into what the
    // bitmap can hold. It costs a pass over the whole bitmap in each direction, however short the
    // text.
    QImage copy(target->Width(), target->Height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < target->Height(); ++y)
        for (int32_t x = 0; x < target->Width(); ++x)
            copy.setPixel(x, y, 0xFF000000u | target->Pixel(x, y));
    {
        // The inner block ends the painter before the copy is read back.
        QPainter painter(&copy);
        painter.setClipRegion(clip);
        painter.translate(origin.x, origin.y);
        draw(painter);
    }
    for (int32_t y = 0; y < target->Height(); ++y)
        for (int32_t x = 0; x < target->Width(); ++x)
            target->SetPixel(x, y, copy.pixel(x, y) & kRgbMask);
}

// Font metrics of the device drawn on: a printer's pixels are not the
// screen's.
QFontMetrics MetricsOn(const QFont& font, const CPainterTarget* device)
{
    return QFontMetrics(font, device != nullptr ? device->Painter()->device() : nullptr);
}

}  // namespace

int32_t CDC::DrawText(std::string_view text, IntRect& rect, uint32_t format)
{
    QFont font = ToQFont(m_state.font);
    QFontMetrics metrics = MetricsOn(font, m_painterTarget.get());
    QString s = AnsiToQString(text);
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment are honoured for a single line only; text of several
    // lines starts at the top.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    QRect box(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // For measuring, the height is practically unlimited so that the text is not confined by the
    // rectangle passed in, and the width is at least 1 even for an empty rectangle.
    QRect bounds = metrics.boundingRect(format & DT_CALCRECT ? QRect(box.left(), box.top(), std::max(box.width(), 1),
                                                                     100000)
                                                             : box,
                                        flags, s);
    // Measures without drawing and moves just the right and bottom edges. With word breaks the
    // width given is kept, 200 staying 200, and only the height is adapted; otherwise the width
    // becomes that of the text.
    if (format & DT_CALCRECT) {
        rect.right = rect.left + (format & DT_WORDBREAK ? box.width() : bounds.width());
        rect.bottom = rect.top + bounds.height();
        return bounds.height();
    }
    bool opaque = m_state.bkMode == OPAQUE;
    QColor textColor = QColor::fromRgb(ColorToPixel(m_state.textColor));
    QColor bkColor = QColor::fromRgb(ColorToPixel(m_state.bkColor));
    PaintOn(m_painterTarget.get(), Target(), m_clipRects, m_state.viewportOrg, [&](QPainter& painter) {
        // Intersecting keeps the clip set by PaintOn; replacing it would let text escape the
        // context's clip.
        if (!(format & DT_NOCLIP))
            painter.setClipRect(box, Qt::IntersectClip);
        // Filled before the glyphs, and only behind the text's own bounds rather than the entire
        // rectangle.
        if (opaque)
            painter.fillRect(bounds, bkColor);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(box, flags, s);
    });
    return bounds.height();
}

bool CDC::TextOut(int32_t x, int32_t y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text); }

bool CDC::ExtTextOut(int32_t x, int32_t y, uint32_t options, const IntRect* rect, std::string_view text)
{
    return DrawTextAt(x, y, options, rect, AnsiToQString(text));
}

bool CDC::ExtTextOut(int32_t x, int32_t y, uint32_t options, const IntRect* rect, std::u16string_view text)
{
    // The length is passed along because a string view need not end in a zero.
    return DrawTextAt(x, y, options, rect, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

bool CDC::DrawTextAt(int32_t x, int32_t y, uint32_t options, const IntRect* rect, const QString& s)
{
    QFont font = ToQFont(m_state.font);
    QFontMetrics metrics = MetricsOn(font, m_painterTarget.get());
    // (x, y) is the top left corner of the text cell. Qt places text by its baseline, which is why
    // the ascent is added when drawing.
    QRect cell(x, y, metrics.horizontalAdvance(s), metrics.height());
    QColor textColor = QColor::fromRgb(ColorToPixel(m_state.textColor));
    QColor bkColor = QColor::fromRgb(ColorToPixel(m_state.bkColor));
    bool opaque = m_state.bkMode == OPAQUE;
    PaintOn(m_painterTarget.get(), Target(), m_clipRects, m_state.viewportOrg, [&](QPainter& painter) {
        if (rect != nullptr) {
            QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
            if (options & ETO_OPAQUE)
                painter.fillRect(r, bkColor);
            if (options & ETO_CLIPPED)
                painter.setClipRect(r, Qt::IntersectClip);
        }
        // Skipped when the rectangle has already been filled with the same colour, so an opaque
        // rectangle smaller than the text does not gain a second background around it.
        if (opaque && !(rect != nullptr && (options & ETO_OPAQUE)))
            painter.fillRect(cell, bkColor);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(QPoint(x, y + metrics.ascent()), s);
    });
    return true;
}

IntPoint CDC::GetTextExtent(std::string_view text) const { return ExtentOf(AnsiToQString(text)); }

IntPoint CDC::GetTextExtent(std::u16string_view text) const
{
    return ExtentOf(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

// The height is that of the font and not of the glyphs, so an empty text has width 0 and still a
// full line height.
IntPoint CDC::ExtentOf(const QString& text) const
{
    QFontMetrics metrics = MetricsOn(ToQFont(m_state.font), m_painterTarget.get());
    return IntPoint(metrics.horizontalAdvance(text), metrics.height());
}

// Returns a pair rather than a structure: x is the average character width and y the line height.
IntPoint CDC::GetTextMetrics() const
{
    QFontMetrics metrics = MetricsOn(ToQFont(m_state.font), m_painterTarget.get());
    return IntPoint(metrics.averageCharWidth(), metrics.height());
}

COLORREF CDC::GetPixel(int32_t x, int32_t y) const
{
    // All bits set cannot be a colour, which needs 24 bits, so it tells a failed or clipped read
    // from any real pixel.
    if (Target() == nullptr)
        return 0xFFFFFFFFu;
    int32_t dx = x + m_state.viewportOrg.x, dy = y + m_state.viewportOrg.y;
    if (!InClip(dx, dy))
        return 0xFFFFFFFFu;
    return Target()->GetPixelColor(dx, dy);
}

COLORREF CDC::SetPixel(int32_t x, int32_t y, COLORREF color)
{
    if (Target() == nullptr)
        return 0xFFFFFFFFu;
    int32_t dx = x + m_state.viewportOrg.x, dy = y + m_state.viewportOrg.y;
    if (!InClip(dx, dy))
        return 0xFFFFFFFFu;
    Target()->SetPixel(dx, dy, DevicePenBits(color));
    // Returns what the bitmap now holds, which may differ from the colour asked for: on a
    // monochrome one it has become black or white. The ROP2 mode is not applied.
    return Target()->GetPixelColor(dx, dy);
}

int CDC::GetDeviceCaps(int index) const
{
    // A painter target answers with the size of its page and its own resolution, so callers can
    // scale their layout to it; a bitmap reports 96 dots per inch.
    if (m_painterTarget != nullptr) {
        const IntRect page = m_painterTarget->Bounds();
        switch (index) {
        case HORZRES:
            return page.right - page.left;
        case VERTRES:
            return page.bottom - page.top;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT;
        case LOGPIXELSX:
            return m_painterTarget->DotsPerInchX();
        case LOGPIXELSY:
            return m_painterTarget->DotsPerInchY();
        default:
            return 0;
        }
    }
    const CGdiBitmap* t = Target();
    // With nothing to draw on, the context describes itself as monochrome and of size zero. An
    // index not listed gives 0 on either output.
    bool mono = t == nullptr || t->IsMonochrome();
    switch (index) {
    case HORZRES:
        return t != nullptr ? t->Width() : 0;
    case VERTRES:
        return t != nullptr ? t->Height() : 0;
    case BITSPIXEL:
        return mono ? 1 : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return mono ? 2 : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

}  // namespace morvane
