/*
 * Decodes, encodes, flattens, measures and prints glyph outlines. A glyph is empty, simple (points
 * and contour ends) or composite (references to other glyphs), and its kind decides the path taken
 * in almost every operation. The glyf table hands each glyph a cursor over its own bytes, found by
 * sourceOffset and sourceLength, which must be set before the table is read. A glyph that is
 * neither resident nor loaded is loaded for one operation and released after it, so many methods
 * note at the start whether they have to do this. Flatten and CountsOf walk the component
 * references recursively; both keep finished results for shared glyphs and guard against cycles
 * and deep nesting.
 */
#include "truetype/ttglyf.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <string>
#include <unordered_map>

#include "truetype/ttfont.h"
#include "truetype/tthead.h"

namespace morvane {

namespace {

// Keeps the low 16 bits and reads them as a signed value, so 40000 becomes -25536. Coordinates and
// their differences wrap by this rule instead of stopping at a limit, which lets a wrapped
// difference lead back to the same coordinate when it is added again.
int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// (a * b) >> 14 with an arithmetic shift, as a 16-bit value.
int16_t MulF2Dot14(int32_t a, int32_t b) { return Wrap16((a * b) >> 14); }

uint16_t Clamp16(uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); }

// Compares b with the room left above a, since a + b itself could already have wrapped.
uint32_t SaturatingAdd(uint32_t a, uint32_t b)
{
    return b > std::numeric_limits<uint32_t>::max() - a ? std::numeric_limits<uint32_t>::max() : a + b;
}

}  // namespace

// Finds the shift that puts a component in place. With ARGS_ARE_XY_VALUES the arguments are the
// shift. Otherwise arg1 numbers a point among those already placed and arg2 one of the child, and
// the shift moves the second onto the first: placed (100, 50) and child (30, 70) give dx 70 and dy
// -20. Returns false, with a zero shift, if either point does not exist.
bool ComponentOffset(const TTComponent& component, std::span<const TTPoint> placed, std::span<const TTPoint> child,
                     int32_t& dx, int32_t& dy)
{
    dx = dy = 0;
    if (component.flags & ARGS_ARE_XY_VALUES) {
        dx = component.arg1;
        dy = component.arg2;
        return true;
    }
    // Point numbers are unsigned but stored in signed fields; the cast brings back numbers above
    // 32767, so a stored -1 means 65535.
    const auto matched = static_cast<uint16_t>(component.arg1);
    const auto matching = static_cast<uint16_t>(component.arg2);
    if (matched >= placed.size() || matching >= child.size()) return false;
    dx = placed[matched].x - child[matching].x;
    dy = placed[matched].y - child[matching].y;
    return true;
}

void TTComponent::Set(uint16_t glyph, int16_t a1, int16_t a2, bool xyValues, bool roundToGrid, bool useMyMetrics,
                      int16_t xs, int16_t ys, int16_t s01, int16_t s10)
{
    Init();
    glyphIndex = glyph;
    arg1 = a1;
    arg2 = a2;
    xscale = xs;
    yscale = ys;
    scale01 = s01;
    scale10 = s10;
    flags = 0;
    if (xyValues) flags |= ARGS_ARE_XY_VALUES;
    if (roundToGrid) flags |= ROUND_XY_TO_GRID;
    if (useMyMetrics) flags |= USE_MY_METRICS;
    // Offsets beyond 127 either way and point numbers outside 0 to 127 ask for words.
    // WriteComposite adds this flag where an argument needs it but does not take it away.
    const bool words = xyValues ? (std::abs(a1) > 127 || std::abs(a2) > 127) : (a1 > 127 || a2 > 127 || a1 < 0 || a2 < 0);
    if (words) flags |= ARG_1_AND_2_ARE_WORDS;
    // At most one of the three scale flags is set. The matrix is tested first because it carries
    // xs and ys itself; equal scales of 0x4000, which is 1.0 in 2.14 format, need no flag at all.
    // With xs = ys = 0x2000 (0.5) the glyph gets WE_HAVE_A_SCALE.
    if (s01 != 0 || s10 != 0) {
        flags |= WE_HAVE_A_TWO_BY_TWO;
    } else if (xs != ys) {
        flags |= WE_HAVE_AN_X_AND_Y_SCALE;
    } else if (xs != 0x4000) {
        flags |= WE_HAVE_A_SCALE;
        // Under this flag Flatten and WriteComposite take the factor from scale.
        scale = xs;
    }
}

// ---- TTGLYPH -------------------------------------------------------------

TTGLYPH::TTGLYPH() { TTGLYPH::Reset(); }

void TTGLYPH::Reset()
{
    TTStreamed::Reset();
    // Resident but not loaded describes a glyph built in memory: the on-demand tests require both
    // flags to be 0, so nothing is loaded or released for it.
    resident = 1;
    loaded = 0;
    glyphIndex = 0;
    offset = 0;
    endPoints.clear();
    points.clear();
    instructions.clear();
    components.clear();
    leftSideBearing = 0;
    topSideBearing = 0;
    yPels = 1;
    numberOfContours = 0;
    unitsPerEm = 2048;
    SetState(TT_SOURCE_CALCULATED);
    name.SetName("null");
}

std::unique_ptr<TTObject> TTGLYPH::Clone() const
{
    auto copy = std::make_unique<TTGLYPH>();
    copy->CopyFrom(*this);
    copy->SetCloneParent(Parent());
    return copy;
}

void TTGLYPH::CopyFrom(const TTObject& source)
{
    TTObject::CopyFrom(source);
    const auto* g = dynamic_cast<const TTGLYPH*>(&source);
    // A source of another type, or the glyph itself, contributes nothing beyond what the base
    // class copies.
    if (!g || g == this) return;
    resident = g->resident;
    loaded = g->loaded;
    kind = g->kind;
    offset = g->offset;
    length = g->length;
    // The place in the source goes along, since Load needs it for a copy whose data is not in
    // memory.
    sourceOffset = g->sourceOffset;
    sourceLength = g->sourceLength;
    glyphIndex = g->glyphIndex;
    name.Assign(g->name);
    unitsPerEm = g->unitsPerEm;
    advanceWidth = g->advanceWidth;
    leftSideBearing = g->leftSideBearing;
    advanceHeight = g->advanceHeight;
    topSideBearing = g->topSideBearing;
    yPels = g->yPels;
    xMin = g->xMin;
    yMin = g->yMin;
    xMax = g->xMax;
    yMax = g->yMax;
    boxKnown = g->boxKnown;
    numberOfContours = g->numberOfContours;
    endPoints = g->endPoints;
    points = g->points;
    instructions = g->instructions;
    components = g->components;
}

glyfTABLE* TTGLYPH::Table() const { return dynamic_cast<glyfTABLE*>(Parent()); }

// The result is an error code taken from Error(), unlike that of Read, where 1 means success;
// callers therefore compare it with 0. A glyph already loaded, or without source bytes, is left as
// it is.
int TTGLYPH::Load()
{
    if (loaded || sourceLength == 0) return 0;
    glyfTABLE* table = Table();
    if (!table) return Fail(TT_ERR_NO_FILE, "the glyph belongs to no glyf table");
    BeCursor c = table->GlyphData(sourceOffset, sourceLength);
    if (c.Failed()) {
        Fail(TT_ERR_SHORT_READ, "glyph " + std::to_string(glyphIndex) + " lies outside the glyf table");
        return TT_ERR_SHORT_READ;
    }
    SetInput(&c);
    Read();
    // The cursor is local to this call, so the glyph must not keep its address.
    SetInput(nullptr);
    // Has to follow Read, which sets unitsPerEm to 0. Without a font or a head table it stays 0,
    // and GetScaledPoints then delivers no points.
    if (const TTF* font = table->Font())
        if (const auto* head = font->GetTableAs<headTABLE>(TT_head)) unitsPerEm = head->unitsPerEm;
    return Error();
}

// Releases the points, contour ends and instructions of a loaded glyph; the next Load decodes them
// again from the source. Changes made to them in memory are lost, so this is meant for glyphs that
// were loaded on demand.
void TTGLYPH::FreeData()
{
    if (!loaded) return;
    // The counts and the components stay: the composite statistics need no
    // second load.
    releasedPoints_ = static_cast<int>(points.size());
    releasedInstructions_ = static_cast<int>(instructions.size());
    countsKnown_ = true;
    points.clear();
    // clear() alone would keep the memory reserved.
    points.shrink_to_fit();
    endPoints.clear();
    endPoints.shrink_to_fit();
    instructions.clear();
    instructions.shrink_to_fit();
    loaded = 0;
}

int TTGLYPH::Read()
{
    BeCursor* in = Input();
    if (!in) return Fail(TT_ERR_NO_FILE, "no file to read from");
    ClearError();
    SetState(TT_SOURCE_IMPORTED);
    BeCursor& c = *in;
    numberOfContours = c.I16();
    xMin = c.I16();
    yMin = c.I16();
    xMax = c.I16();
    yMax = c.I16();
    if (c.Failed()) return FailGlyph(TT_ERR_SHORT_READ, " ends early");
    if (xMin > xMax || yMin > yMax) return FailGlyph(TT_ERR_BAD_GLYPH, " has an inverted bounding box");
    boxKnown = true;
    // The glyph's own bytes do not say this; Load fills it in from head.
    unitsPerEm = 0;
    points.clear();
    endPoints.clear();
    instructions.clear();
    components.clear();
    // The sign of the contour count separates the two forms. Zero contours still make a simple
    // glyph, one without points.
    kind = numberOfContours >= 0 ? TT_GLYPH_SIMPLE : TT_GLYPH_COMPOSITE;
    const int ok = kind == TT_GLYPH_SIMPLE ? ReadSimple(c) : ReadComposite(c);
    if (!ok) {
        // A failed parse may leave contour ends whose points were never read, so the partial
        // arrays are dropped and loaded is not set.
        points.clear();
        endPoints.clear();
        instructions.clear();
        components.clear();
        return 0;
    }
    loaded = 1;
    return 1;
}

int TTGLYPH::FailGlyph(int code, const std::string& what)
{
    return Fail(code, "glyph " + std::to_string(glyphIndex) + what);
}

// Decodes the arrays in the order they are stored: contour ends, instructions, flags, all x, all
// y. Read has made sure that numberOfContours is not negative. Any failure returns 0 and leaves
// the clearing of the arrays to Read.
int TTGLYPH::ReadSimple(BeCursor& c)
{
    const auto n = static_cast<size_t>(numberOfContours);
    // Tested before the resize, so that memory is taken only for ends the data can hold.
    if (!c.Has(2 * n)) return FailGlyph(TT_ERR_SHORT_READ, " ends in its contour end points");
    endPoints.resize(n);
    // Starting at -1 allows a first end of 0. Strictly rising ends give each contour at least one
    // point: ends 3 and 7 describe two contours of four points, 8 points in all.
    int32_t previous = -1;
    for (uint16_t& e : endPoints) {
        e = c.U16();
        if (static_cast<int32_t>(e) <= previous)
            return FailGlyph(TT_ERR_BAD_GLYPH, ": its contour end points do not increase");
        previous = e;
    }
    // It would mean 65536 points, one more than AddContour and Flatten accept.
    if (n > 0 && endPoints.back() == 0xFFFF)
        return FailGlyph(TT_ERR_BAD_GLYPH, ": its last contour end point is 65535");
    const size_t count = n ? static_cast<size_t>(endPoints.back()) + 1 : 0;
    const uint16_t instructionLength = c.U16();
    std::span<const uint8_t> code = c.Bytes(instructionLength);
    if (c.Failed()) return FailGlyph(TT_ERR_SHORT_READ, " ends in its instructions");
    instructions.assign(code.begin(), code.end());

    // Every point needs at least one flag byte's share: a count the data
    // cannot hold is refused before anything is made for it.
    if (count > c.Remaining() * 256) return FailGlyph(TT_ERR_SHORT_READ, " ends in its flags");
    points.assign(count, TTPoint().Init());
    for (size_t i = 0; i < count;) {
        const uint8_t f = c.U8();
        points[i++].flags = f;
        if (f & TT_REPEAT) {
            const uint8_t repeat = c.U8();
            // The run stops at the last point even if the repeat count goes further. In memory the
            // repeat bit says that the next point has the same flags, so the end of the run loses
            // it: a repeat count of 3 makes four points, of which the first three keep the bit.
            for (uint8_t r = 0; r < repeat && i < count; ++r)
                points[i++].flags = (r + 1 == repeat) ? (f & ~TT_REPEAT) : f;
        }
        if (c.Failed()) return FailGlyph(TT_ERR_SHORT_READ, " ends in its flags");
    }
    // Coordinates are stored as differences from the previous point. A short one is a byte with
    // its sign in the SAME bit (set means positive). A long one is a signed word, or takes no
    // bytes at all if SAME says the coordinate does not change. Short differences of 10 with SAME
    // and 4 without it lead to 10 and then 6.
    int32_t v = 0;
    for (TTPoint& p : points) {
        if (p.flags & TT_X_SHORT) {
            const uint8_t d = c.U8();
            v += (p.flags & TT_X_SAME) ? d : -static_cast<int32_t>(d);
        } else if (!(p.flags & TT_X_SAME)) {
            v += c.I16();
        }
        v = Wrap16(v);
        p.x = static_cast<int16_t>(v);
    }
    // All x values precede the first y value in the data, which is why a second pass is needed.
    v = 0;
    for (TTPoint& p : points) {
        if (p.flags & TT_Y_SHORT) {
            const uint8_t d = c.U8();
            v += (p.flags & TT_Y_SAME) ? d : -static_cast<int32_t>(d);
        } else if (!(p.flags & TT_Y_SAME)) {
            v += c.I16();
        }
        v = Wrap16(v);
        p.y = static_cast<int16_t>(v);
    }
    // One test after both passes is enough because the cursor keeps its failed state.
    if (c.Failed()) return FailGlyph(TT_ERR_SHORT_READ, " ends in its coordinates");
    return 1;
}

int TTGLYPH::ReadComposite(BeCursor& c)
{
    // Declared outside the loop because the flags of the last component are needed after it.
    uint16_t flags = 0;
    do {
        TTComponent comp;
        comp.flags = flags = c.U16();
        comp.glyphIndex = c.U16();
        if (flags & ARG_1_AND_2_ARE_WORDS) {
            comp.arg1 = c.I16();
            comp.arg2 = c.I16();
        } else {
            const uint8_t a = c.U8();
            const uint8_t b = c.U8();
            const bool xy = flags & ARGS_ARE_XY_VALUES;
            // The same byte is a signed offset or an unsigned point number, depending on the flag:
            // 0xFE is -2 or 254.
            comp.arg1 = xy ? static_cast<int8_t>(a) : a;
            comp.arg2 = xy ? static_cast<int8_t>(b) : b;
        }
        if (flags & WE_HAVE_A_SCALE) {
            comp.scale = c.I16();
        } else if (flags & WE_HAVE_AN_X_AND_Y_SCALE) {
            comp.xscale = c.I16();
            comp.yscale = c.I16();
        } else if (flags & WE_HAVE_A_TWO_BY_TWO) {
            // The order of the file is xscale, scale01, scale10, yscale; WriteComposite has to
            // keep to it.
            comp.xscale = c.I16();
            comp.scale01 = c.I16();
            comp.scale10 = c.I16();
            comp.yscale = c.I16();
        }
        // Tested in each round, so that the loop ends with the data even if the flags go on
        // promising components.
        if (c.Failed()) return FailGlyph(TT_ERR_SHORT_READ, " ends in its components");
        components.push_back(comp);
    } while (flags & MORE_COMPONENTS);
    // Only the last component's flags decide whether instructions follow, and WriteComposite sets
    // the bit there alone.
    if (flags & WE_HAVE_INSTRUCTIONS) {
        const uint16_t instructionLength = c.U16();
        std::span<const uint8_t> code = c.Bytes(instructionLength);
        if (c.Failed()) return FailGlyph(TT_ERR_SHORT_READ, " ends in its instructions");
        instructions.assign(code.begin(), code.end());
    }
    return 1;
}

// Derives the coding flags of every point from the coordinates, so that WriteSimple and the text
// output show how each difference will be stored. The results hold only until a point is moved,
// added or removed.
void TTGLYPH::ComputePointFlags()
{
    int16_t px = 0, py = 0;
    for (TTPoint& p : points) {
        // Only these two bits carry information the coordinates do not have; the other bits of the
        // low byte are worked out anew.
        uint32_t f = p.flags & (TT_ON_CURVE | TT_OVERLAP_SIMPLE);
        const int16_t dx = Wrap16(p.x - px);
        const int16_t dy = Wrap16(p.y - py);
        // Zero must be tested first, because SAME means "unchanged" without the short bit and
        // "positive" with it. A difference of -40 becomes a short byte 40 without SAME; 300 gets
        // neither bit and is stored as a word.
        if (dx == 0) {
            f |= TT_X_SAME;
        } else if (dx > -256 && dx < 256) {
            f |= TT_X_SHORT | (dx > 0 ? TT_X_SAME : 0);
        }
        if (dy == 0) {
            f |= TT_Y_SAME;
        } else if (dy > -256 && dy < 256) {
            f |= TT_Y_SHORT | (dy > 0 ? TT_Y_SAME : 0);
        }
        // Bits above the low byte are not part of the file's flags and are kept.
        p.flags = (p.flags & ~0xFFu) | f;
        px = p.x;
        py = p.y;
    }
    // The repeat bit marks a point whose flag byte the next point repeats.
    constexpr uint32_t kCompared = 0x77;
    // The mask leaves out the repeat bit, which this loop is changing. The last point has no
    // successor and loses the bit.
    for (size_t i = 0; i < points.size(); ++i) {
        const bool same = i + 1 < points.size() && (points[i].flags & kCompared) == (points[i + 1].flags & kCompared);
        points[i].flags = same ? (points[i].flags | TT_REPEAT) : (points[i].flags & ~TT_REPEAT);
    }
}

// Appends the glyph's bytes to the output. An empty glyph adds none, which gives it a length of 0.
// A glyph that is not in memory is loaded for the call and released again, so that writing a font
// on demand holds few outlines at a time.
int TTGLYPH::Write()
{
    BeBuilder* out = Output();
    if (!out) return Fail(TT_ERR_NO_FILE, "no file to write to");
    const bool onDemand = !resident && !loaded;
    if (onDemand && Load() != 0) return 0;
    if (kind == TT_GLYPH_SIMPLE) {
        WriteSimple(*out);
    } else if (kind == TT_GLYPH_COMPOSITE) {
        WriteComposite(*out);
    }
    // Keeps glyph ends on even positions: the short loca format stores offsets divided by 2.
    if (out->Size() % 2) out->U8(0);
    if (onDemand) FreeData();
    return 1;
}

void TTGLYPH::WriteSimple(BeBuilder& b)
{
    // The flags are always derived from the coordinates: they cannot then
    // disagree with them.
    ComputePointFlags();
    numberOfContours = static_cast<int16_t>(endPoints.size());
    b.I16(numberOfContours).I16(xMin).I16(yMin).I16(xMax).I16(yMax);
    for (uint16_t e : endPoints) b.U16(e);
    // The count precedes the code and is written even when there are no instructions.
    b.U16(static_cast<uint16_t>(instructions.size())).Bytes(instructions.data(), instructions.size());
    constexpr uint32_t kWritten = 0x77;
    for (size_t i = 0; i < points.size();) {
        const uint32_t f = points[i].flags & kWritten;
        // Counts how many following points share this flag byte, at most 255, the limit of the
        // repeat byte. For 300 equal flags the first round covers 256 points and the second 44, so
        // four bytes are written. The bit comes from the run found here, not from the points,
        // because the mask removes theirs.
        size_t run = 0;
        while (run < 255 && i + 1 + run < points.size() && (points[i + 1 + run].flags & kWritten) == f) ++run;
        if (run) {
            b.U8(static_cast<uint8_t>(f | TT_REPEAT)).U8(static_cast<uint8_t>(run));
        } else {
            b.U8(static_cast<uint8_t>(f));
        }
        i += 1 + run;
    }
    int16_t prev = 0;
    for (const TTPoint& p : points) {
        // Must be the same wrapped difference that ComputePointFlags used: the flags already
        // written tell a reader how many bytes follow for this point.
        const int16_t d = Wrap16(p.x - prev);
        if (p.flags & TT_X_SHORT) {
            b.U8(static_cast<uint8_t>(d < 0 ? -d : d));
        } else if (!(p.flags & TT_X_SAME)) {
            b.I16(d);
        }
        prev = p.x;
    }
    prev = 0;
    for (const TTPoint& p : points) {
        const int16_t d = Wrap16(p.y - prev);
        if (p.flags & TT_Y_SHORT) {
            b.U8(static_cast<uint8_t>(d < 0 ? -d : d));
        } else if (!(p.flags & TT_Y_SAME)) {
            b.I16(d);
        }
        prev = p.y;
    }
}

void TTGLYPH::WriteComposite(BeBuilder& b)
{
    numberOfContours = -1;
    b.I16(-1).I16(xMin).I16(yMin).I16(xMax).I16(yMax);
    for (size_t k = 0; k < components.size(); ++k) {
        TTComponent& comp = components[k];
        const bool last = k + 1 == components.size();
        // Reserved bits go; the overlap and offset-scaling bits stay.
        uint16_t f = comp.flags & 0x1FEF;
        // The list has no count, so the bit must be set on each component but the last; a reader
        // stops at the first one without it.
        f = static_cast<uint16_t>(last ? (f & ~MORE_COMPONENTS) : (f | MORE_COMPONENTS));
        f = static_cast<uint16_t>(last && !instructions.empty() ? (f | WE_HAVE_INSTRUCTIONS)
                                                               : (f & ~WE_HAVE_INSTRUCTIONS));
        // Arguments that do not fit a byte are written as words.
        const bool xy = f & ARGS_ARE_XY_VALUES;
        const auto fits = [xy](int16_t a) { return xy ? (a >= -128 && a <= 127) : (a >= 0 && a <= 255); };
        if (!fits(comp.arg1) || !fits(comp.arg2)) f |= ARG_1_AND_2_ARE_WORDS;
        // The final flags are stored back, because the test after the loop reads them to decide
        // whether the instructions are written.
        comp.flags = f;
        b.U16(f).U16(comp.glyphIndex);
        if (f & ARG_1_AND_2_ARE_WORDS) {
            b.I16(comp.arg1).I16(comp.arg2);
        } else {
            b.U8(static_cast<uint8_t>(comp.arg1)).U8(static_cast<uint8_t>(comp.arg2));
        }
        if (f & WE_HAVE_A_SCALE) {
            b.I16(comp.scale);
        } else if (f & WE_HAVE_AN_X_AND_Y_SCALE) {
            b.I16(comp.xscale).I16(comp.yscale);
        } else if (f & WE_HAVE_A_TWO_BY_TWO) {
            b.I16(comp.xscale).I16(comp.scale01).I16(comp.scale10).I16(comp.yscale);
        }
    }
    if (!components.empty() && (components.back().flags & WE_HAVE_INSTRUCTIONS))
        b.U16(static_cast<uint16_t>(instructions.size())).Bytes(instructions.data(), instructions.size());
}

// Appends one contour and makes the glyph simple. An empty contour changes nothing and is a
// success. The span must not point into this glyph's own points, since the insertion can move
// them.
int TTGLYPH::AddContour(std::span<const TTPoint> contour)
{
    if (contour.empty()) return 1;
    // With at most 65535 points, each contour end fits its 16-bit field. The contour count is
    // limited to 0x7FFF because a negative count would mark the glyph as composite.
    if (points.size() + contour.size() > 0xFFFF || endPoints.size() >= 0x7FFF)
        return Fail(TT_ERR_BAD_GLYPH, "the glyph has too many points or contours");
    points.insert(points.end(), contour.begin(), contour.end());
    // Follows the insertion, since an end is the index of the contour's last point.
    endPoints.push_back(static_cast<uint16_t>(points.size() - 1));
    numberOfContours = static_cast<int16_t>(endPoints.size());
    kind = TT_GLYPH_SIMPLE;
    return 1;
}

// Works on the points in memory, or on the flattened outline of a composite. A simple glyph whose
// data has been released would get an all-zero box, so its points must be present.
void TTGLYPH::ComputeBounds()
{
    int32_t x0 = 0x7FFF, y0 = 0x7FFF, x1 = -0x7FFF, y1 = -0x7FFF;
    TTOutline flat;
    const std::vector<TTPoint>* pts = &points;
    if (kind == TT_GLYPH_COMPOSITE) {
        // A composite that cannot be flattened keeps its old box. Its error stays in the glyph,
        // where glyfTABLE::Write finds it.
        if (GetOutline(flat) != 0) return;
        pts = &flat.points;
    }
    boxKnown = true;
    if (pts->empty()) {
        xMin = yMin = xMax = yMax = 0;
        return;
    }
    for (const TTPoint& p : *pts) {
        x0 = std::min<int32_t>(x0, p.x);
        y0 = std::min<int32_t>(y0, p.y);
        x1 = std::max<int32_t>(x1, p.x);
        y1 = std::max<int32_t>(y1, p.y);
    }
    xMin = static_cast<int16_t>(x0);
    yMin = static_cast<int16_t>(y0);
    xMax = static_cast<int16_t>(x1);
    yMax = static_cast<int16_t>(y1);
}

void TTGLYPH::UpdateBounds()
{
    const int32_t before = xMin;
    const bool known = boxKnown;
    ComputeBounds();
    // The bearing moves with xMin, so the difference between them, which GetScaledPoints uses as
    // its shift, stays the same. If xMin goes from 50 to 70, a bearing of 40 becomes 60. Without
    // an earlier box there is no movement to apply.
    if (known) leftSideBearing = Wrap16(leftSideBearing + (xMin - before));
}

int TTGLYPH::GetOutline(TTOutline& out)
{
    if (glyfTABLE* table = Table()) table->SetState(TT_SOURCE_CALCULATED);
    return GetOutline(out, nullptr, nullptr);
}

// One flattening: the glyphs being flattened (outermost first) and the
// outline of every glyph reached so far, so that a glyph its components
// share is flattened once, whatever the number of references to it.
struct TTFlattenWork {
    TTGLYPH::ComponentLookup lookup = nullptr;
    void* context = nullptr;
    // Holds composites only; a component that is already in it closes a cycle.
    std::vector<uint16_t> path;
    struct Flattened {
        TTOutline outline;
        // Levels of composites below and including the glyph (0: simple).
        int height = 0;
    };
    std::unordered_map<uint16_t, Flattened> done;
    // Points placed into outlines, every level counted.
    uint64_t points = 0;
};

// Flattens into out, which is emptied first, and returns the error code. With a lookup the
// components come from there instead of the glyf table, so a glyph without a table can be
// flattened too.
int TTGLYPH::GetOutline(TTOutline& out, ComponentLookup lookup, void* context)
{
    out.points.clear();
    out.ends.clear();
    SetState(TT_SOURCE_CALCULATED);
    TTFlattenWork work;
    work.lookup = lookup;
    work.context = context;
    // An error left from earlier would stop the component loop of Flatten and be returned as its
    // result.
    ClearError();
    int height = 0;
    Flatten(out, 0, height, work);
    if (Error() != 0) {
        // The caller gets a whole outline or an empty one, not the part finished before the
        // failure.
        out.points.clear();
        out.ends.clear();
    }
    return Error();
}

// Appends the glyph's outline to out and sets height to its levels of composites. A composite
// fetches each component from work.done, or flattens it first, then transforms, shifts and appends
// a copy. Errors end up in this glyph, and the caller takes them from its child, so they travel up
// to the outermost glyph.
int TTGLYPH::Flatten(TTOutline& out, int depth, int& height, TTFlattenWork& work)
{
    const bool onDemand = !resident && !loaded;
    if (onDemand && Load() != 0) return Error();
    height = 0;
    // Counts the points about to be placed against the budget.
    const auto spend = [&](size_t count) {
        // Counted across all levels, since a few glyphs that refer to each other many times can
        // multiply into a huge number of points.
        work.points += count;
        if (work.points <= kMaxFlattenPoints) return true;
        FailGlyph(TT_ERR_BAD_GLYPH,
                  ": its components take more than " + std::to_string(kMaxFlattenPoints) + " points to flatten");
        return false;
    };
    if (kind == TT_GLYPH_SIMPLE) {
        if (spend(points.size())) {
            const auto base = static_cast<uint32_t>(out.points.size());
            out.points.insert(out.points.end(), points.begin(), points.end());
            for (uint16_t e : endPoints) out.ends.push_back(static_cast<uint16_t>(base + e));
        }
    } else if (kind == TT_GLYPH_COMPOSITE) {
        glyfTABLE* table = Table();
        if (depth >= kMaxComponentDepth) {
            FailGlyph(TT_ERR_BAD_GLYPH, ": its components nest too deep");
        } else if (!table && !work.lookup) {
            FailGlyph(TT_ERR_BAD_GLYPH, " belongs to no glyf table");
        }
        // The loop below does not run if an error was set above, and it is left by break, so this
        // entry is taken off again in every case.
        work.path.push_back(glyphIndex);
        int deepest = 0;
        for (size_t k = 0; k < components.size() && Error() == 0; ++k) {
            const TTComponent& comp = components[k];
            // A glyph in done finished its own flattening, so it cannot be on the path; the search
            // for a cycle is needed for new glyphs only.
            auto found = work.done.find(comp.glyphIndex);
            if (found == work.done.end()) {
                if (std::find(work.path.begin(), work.path.end(), comp.glyphIndex) != work.path.end()) {
                    Fail(TT_ERR_BAD_GLYPH, "glyph " + std::to_string(glyphIndex) +
                                               ": its components lead back to glyph " + std::to_string(comp.glyphIndex));
                    break;
                }
                TTGLYPH* child = work.lookup ? work.lookup(work.context, comp.glyphIndex) : table->Glyph(comp.glyphIndex);
                if (!child) {
                    Fail(TT_ERR_BAD_GLYPH, "glyph " + std::to_string(glyphIndex) + ": a component names glyph " +
                                               std::to_string(comp.glyphIndex) + ", which is not there");
                    break;
                }
                TTFlattenWork::Flattened flat;
                // Flattened into an outline of its own and without any transform, so that other
                // references can use the result as well.
                if (child->Flatten(flat.outline, depth + 1, flat.height, work) != 0) {
                    TakeError(*child);
                    break;
                }
                found = work.done.emplace(comp.glyphIndex, std::move(flat)).first;
            } else if (depth + found->second.height >= kMaxComponentDepth) {
                // Flattened before nearer the top: here its composites would
                // lie deeper than composites may nest.
                FailGlyph(TT_ERR_BAD_GLYPH, ": its components nest too deep");
                break;
            }
            deepest = std::max(deepest, found->second.height);
            const TTOutline& childOutline = found->second.outline;
            // Taken before anything of this component is appended; it is the number that its first
            // point will get.
            const size_t base = out.points.size();
            if (base + childOutline.points.size() > 0xFFFF) {
                FailGlyph(TT_ERR_BAD_GLYPH, " has more than 65535 points when flattened");
                break;
            }
            if (!spend(childOutline.points.size())) break;
            // A copy, because the outline in done must stay untransformed for the next reference
            // to the same glyph.
            TTOutline sub = childOutline;
            if (comp.flags & WE_HAVE_A_SCALE) {
                for (TTPoint& p : sub.points) {
                    // The factor is in 2.14 format: 0x2000 times 300, shifted right by 14, gives
                    // 150.
                    p.x = MulF2Dot14(comp.scale, p.x);
                    p.y = MulF2Dot14(comp.scale, p.y);
                }
            } else if (comp.flags & (WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO)) {
                for (TTPoint& p : sub.points) {
                    // Both old values are saved, as the new y still needs the x that the next
                    // statement overwrites.
                    const int16_t x = p.x, y = p.y;
                    // The 2 x 2 transform as FreeType and the format's
                    // documentation apply it: scale10 takes y into x.
                    p.x = Wrap16(MulF2Dot14(comp.xscale, x) + MulF2Dot14(comp.scale10, y));
                    p.y = Wrap16(MulF2Dot14(comp.scale01, x) + MulF2Dot14(comp.yscale, y));
                }
            }
            int32_t dx = 0, dy = 0;
            // Follows the scaling, so a child point is matched where the transform has put it.
            // out.points holds just the earlier components at this moment, and those are the
            // points arg1 can name.
            if (!ComponentOffset(comp, out.points, sub.points, dx, dy)) {
                FailGlyph(TT_ERR_BAD_GLYPH, ": a component matches a point that is not there");
                break;
            }
            if (dx || dy)
                for (TTPoint& p : sub.points) {
                    p.x = Wrap16(p.x + dx);
                    p.y = Wrap16(p.y + dy);
                }
            if (comp.flags & (WE_HAVE_A_SCALE | WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO)) {
                const int16_t det = Wrap16(MulF2Dot14(comp.xscale, comp.yscale) - MulF2Dot14(comp.scale01, comp.scale10));
                // A negative determinant mirrors the outline and turns the direction of its
                // contours, for example with xscale -1 and yscale 1. Reversing the points within
                // each contour turns it back; the ends stay valid because no point leaves its
                // contour.
                if (det < 0) {
                    size_t s = 0;
                    for (uint16_t e : sub.ends) {
                        std::reverse(sub.points.begin() + static_cast<std::ptrdiff_t>(s),
                                     sub.points.begin() + static_cast<std::ptrdiff_t>(e) + 1);
                        s = static_cast<size_t>(e) + 1;
                    }
                }
            }
            // The child's ends count from 0 and move up by the points before them: with a base of
            // 10, ends 3 and 7 become 13 and 17.
            for (uint16_t e : sub.ends) out.ends.push_back(static_cast<uint16_t>(base + e));
            out.points.insert(out.points.end(), sub.points.begin(), sub.points.end());
        }
        work.path.pop_back();
        // A composite of simple glyphs has height 1, a composite of those 2. Used as a component
        // at depth 3, a glyph of height 2 has its deepest composite at depth 5, the sum that is
        // tested for glyphs taken from done.
        height = deepest + 1;
    }
    if (onDemand) FreeData();
    return Error();
}

// Writes the points of a simple glyph, scaled to another em size, and returns their number. The
// result is 0 for a composite, an unknown unitsPerEm or an array with too little room; nothing is
// written then.
int TTGLYPH::GetScaledPoints(TTPoint* out, int capacity, uint16_t scaledUnitsPerEm)
{
    const bool onDemand = !resident && !loaded;
    if (onDemand && Load() != 0) return 0;
    int result = 0;
    if (unitsPerEm != 0 && kind == TT_GLYPH_SIMPLE && capacity >= PointCount()) {
        const int32_t upm = unitsPerEm;
        // Moves the outline so that its left edge lies at the left side bearing: with xMin 60 and
        // a bearing of 50, each x loses 10.
        const int32_t shift = Wrap16(xMin - leftSideBearing);
        for (const TTPoint& p : points) {
            TTPoint q;
            q.flags = p.flags;
            // Adding half of upm before the division rounds a positive value to the nearest unit.
            // An x of 90 scaled from 2048 to 1000 gives 91024 / 2048, that is 44. The products fit
            // 32 bits, since -32768 times 65535 is -2147450880.
            q.x = Wrap16((Wrap16(p.x - shift) * scaledUnitsPerEm + upm / 2) / upm);
            q.y = Wrap16((p.y * scaledUnitsPerEm + upm / 2) / upm);
            out[result++] = q;
        }
    }
    if (onDemand) FreeData();
    return result;
}

void TTGLYPH::WriteFieldsText(IndentingTextStream& s) const
{
    // Printing can load the glyph and refresh its flags, which changes the object although the
    // method is const.
    auto* self = const_cast<TTGLYPH*>(this);
    const bool onDemand = !resident && !loaded;
    if (onDemand) self->Load();
    WriteFieldText(s, "xMin", xMin);
    WriteFieldText(s, "yMin", yMin);
    WriteFieldText(s, "xMax", xMax);
    WriteFieldText(s, "yMax", yMax);
    if (kind == TT_GLYPH_SIMPLE) {
        std::vector<int64_t> ends(endPoints.begin(), endPoints.end());
        WriteArrayText(s, "endpoint", ends, 10, 5);
        // Makes the flags printed agree with the current coordinates, as a write would store them.
        self->ComputePointFlags();
        s << "point[" << FormatNumber(PointCount(), 10, 0) << "] = {\n";
        static const char* const kFlagNames[] = {"OnCurve", "xShort", "yShort", "Repeat", "xSame", "ySame"};
        for (const TTPoint& p : points) {
            s << "{\nx = " << FormatNumber(p.x, 10, 0) << "\ny = " << FormatNumber(p.y, 10, 0) << "\n";
            for (int bit = 0; bit < 6; ++bit)
                if (p.flags & (1u << bit)) s << kFlagNames[bit] << " ";
            s << "\n}\n";
        }
        s << "}\n";
    } else if (kind == TT_GLYPH_COMPOSITE) {
        static const std::pair<uint16_t, const char*> kNames[] = {
            {ARG_1_AND_2_ARE_WORDS, "ARG_1_AND_2_ARE_WORDS"}, {ARGS_ARE_XY_VALUES, "ARGS_ARE_XY_VALUES"},
            {ROUND_XY_TO_GRID, "ROUND_XY_TO_GRID"},           {WE_HAVE_A_SCALE, "WE_HAVE_A_SCALE"},
            {MORE_COMPONENTS, "MORE_COMPONENTS"},             {WE_HAVE_AN_X_AND_Y_SCALE, "WE_HAVE_AN_X_AND_Y_SCALE"},
            {WE_HAVE_A_TWO_BY_TWO, "WE_HAVE_A_TWO_BY_TWO"},   {WE_HAVE_INSTRUCTIONS, "WE_HAVE_INSTRUCTIONS"},
            {USE_MY_METRICS, "USE_MY_METRICS"}};
        s << "component[" << FormatNumber(static_cast<int64_t>(components.size()), 10, 0) << "] = {\n";
        for (const TTComponent& c : components) {
            s << "{\n";
            const bool xy = c.flags & ARGS_ARE_XY_VALUES;
            WriteFieldText(s, xy ? "xoffset" : "tomatch", c.arg1);
            WriteFieldText(s, xy ? "yoffset" : "matched", c.arg2);
            for (const auto& [bit, text] : kNames)
                if (c.flags & bit) s << text << " ";
            s << "\n";
            if (c.flags & WE_HAVE_A_SCALE) {
                WriteFieldText(s, "scale", c.scale);
            } else {
                s << "scale = (" << FormatNumber(c.xscale, 10, 0) << " " << FormatNumber(c.yscale, 10, 0) << ")\n";
            }
            s << "}\n";
        }
        s << "}\n";
    }
    WriteCodeBlockText(s, "instructions", instructions.size());
    if (onDemand) self->FreeData();
}

void TTGLYPH::Dump(std::FILE* f) const
{
    std::fprintf(f, "\nGlyph # %4i: %8" PRIx32, static_cast<int>(glyphIndex), static_cast<uint32_t>(offset));
    std::fprintf(f, "(%d,%d)..(%d,%d): ", xMin, yMin, xMax, yMax);
    if (kind == TT_GLYPH_EMPTY) {
        std::fprintf(f, "empty.");
    } else if (kind == TT_GLYPH_SIMPLE) {
        std::fprintf(f, "\nglyph.endpoint[%d] = {\n", static_cast<int>(endPoints.size()));
        for (size_t i = 0; i < endPoints.size(); ++i)
            std::fprintf(f, (i + 1) % 10 == 0 ? "%4d\n" : "%4d, ", static_cast<int>(endPoints[i]));
        std::fprintf(f, "}\n");
        // An end at or past the number of points would describe a contour whose points are not all
        // there, so the list is not printed.
        if (!endPoints.empty() && endPoints.back() >= points.size()) {
            std::fprintf(f, "\nThe contour is incorrect.\n");
        } else {
            for (size_t i = 0; i < points.size(); ++i) {
                const uint32_t fl = points[i].flags;
                std::fprintf(f, "%3d:(%d,%d)\t%s%s%s%s%s%s\n", static_cast<int>(i), points[i].x, points[i].y,
                             (fl & TT_ON_CURVE) ? "ON  " : "OFF ", (fl & TT_X_SHORT) ? "xSh " : "",
                             (fl & TT_Y_SHORT) ? "ySh " : "", (fl & TT_REPEAT) ? "Rep " : "",
                             (fl & TT_X_SAME) ? "xSm " : "", (fl & TT_Y_SAME) ? "ySm " : "");
            }
        }
    } else {
        std::fprintf(f, "composite, %d components.", static_cast<int>(components.size()));
        for (size_t k = 0; k < components.size(); ++k) {
            const TTComponent& c = components[k];
            std::fprintf(f, "\n\tcomp#%d [%4d] ", static_cast<int>(k), static_cast<int>(c.glyphIndex));
            if (c.flags & ARGS_ARE_XY_VALUES) {
                std::fprintf(f, "offset = (%d, %d)  ", c.arg1, c.arg2);
            } else {
                std::fprintf(f, "to match: %d, matched: %d  ", c.arg1, c.arg2);
            }
            std::fprintf(f, "\tflags = %04x (", static_cast<unsigned>(c.flags));
            // Indexed by bit number; the empty text holds the place of bit 4, which has no name
            // here.
            static const char* const kShort[] = {"1_2_WORDS ", "XY_VALUES ", "XY_TO_GRID ", "SCALE ", "",
                                                 "MORE ",      "XY_SCALE ",  "TWO_BY_TWO ", "INSTRUCTIONS ",
                                                 "MY_METRICS"};
            for (int bit = 0; bit < 10; ++bit)
                if (c.flags & (1u << bit)) std::fprintf(f, "%s", kShort[bit]);
            std::fprintf(f, ")\n");
            if (c.flags & WE_HAVE_A_SCALE) {
                std::fprintf(f, "scale = %d\n", c.scale);
            } else {
                std::fprintf(f, "xyscale = (%d, %d)\n", c.xscale, c.yscale);
            }
        }
    }
    std::fprintf(f, "\nglyph.instr[%d] = {\n", static_cast<int>(instructions.size()));
    for (size_t i = 0; i < instructions.size(); ++i)
        std::fprintf(f, (i + 1) % 20 == 0 ? "%02x\n" : "%02x, ", instructions[i]);
    std::fprintf(f, "}\n");
}

// ---- glyfTABLE -----------------------------------------------------------

glyfTABLE::glyfTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("glyf"), font, length, checksum, offset)
{
}

TTGLYPH* glyfTABLE::Glyph(int i) const { return dynamic_cast<TTGLYPH*>(Child(i)); }

// Takes ownership of the glyph and returns a plain pointer to it. The index is the child count
// before the insertion, so the first glyph gets 0 and index and position agree.
TTGLYPH* glyfTABLE::AddGlyph(std::unique_ptr<TTGLYPH> glyph)
{
    SetState(TT_SOURCE_CALCULATED);
    TTGLYPH* g = glyph.get();
    g->glyphIndex = static_cast<uint16_t>(ChildCount());
    AddChild(std::move(glyph));
    return g;
}

// Replaces all glyphs by empty shells, which makes earlier glyph pointers invalid. It calls
// AddChild directly, so the table is not marked as calculated the way AddGlyph marks it.
void glyfTABLE::MakeGlyphs(int count)
{
    DeleteChildren();
    for (int i = 0; i < count; ++i) {
        auto g = std::make_unique<TTGLYPH>();
        g->glyphIndex = static_cast<uint16_t>(i);
        AddChild(std::move(g));
    }
}

// Gives a cursor over one glyph's bytes, with the offset counted from the table start. A range
// outside the table gives a cursor that has already failed, so callers test Failed(). The length
// is compared with what remains after the offset, which avoids an overflowing sum: in a table of
// 100 bytes, offset 90 and length 20 fail because 20 is more than 10.
BeCursor glyfTABLE::GlyphData(int32_t offset, int32_t length) const
{
    BeCursor* in = Input();
    if (!in || offset < 0 || length < 0 || static_cast<uint32_t>(offset) > DirectoryLength() ||
        static_cast<uint32_t>(length) > DirectoryLength() - static_cast<uint32_t>(offset))
        return BeCursor().Sub(1, 0);
    return in->Sub(static_cast<size_t>(DirectoryOffset()) + static_cast<uint32_t>(offset), static_cast<uint32_t>(length));
}

// Goes through the glyph objects that already exist; it makes none. The first malformed glyph ends
// the read with 0, and the glyphs after it stay unread.
int glyfTABLE::Read()
{
    BeCursor table;
    if (!OpenData(table)) return 0;
    const TTF* font = Font();
    const bool onDemand = font && (font->Mode() & kTTModeOnDemand);
    for (int i = 0; i < GlyphCount(); ++i) {
        TTGLYPH* g = Glyph(i);
        g->glyphIndex = static_cast<uint16_t>(i);
        // A glyph without bytes is legal, for instance a space.
        if (g->sourceLength == 0) {
            g->kind = TT_GLYPH_EMPTY;
            continue;
        }
        g->resident = onDemand ? 0 : 1;
        if (!onDemand) {
            g->Load();
        } else {
            // On demand, only the ten header bytes are decoded: the box and the kind are then
            // known without the outline, which Load fetches when an operation needs it.
            BeCursor c = GlyphData(g->sourceOffset, g->sourceLength);
            g->numberOfContours = c.I16();
            g->xMin = c.I16();
            g->yMin = c.I16();
            g->xMax = c.I16();
            g->yMax = c.I16();
            g->boxKnown = true;
            g->kind = g->numberOfContours >= 0 ? TT_GLYPH_SIMPLE : TT_GLYPH_COMPOSITE;
            g->SetState(TT_SOURCE_IMPORTED);
            if (c.Failed()) {
                g->Fail(TT_ERR_SHORT_READ, "glyph " + std::to_string(i) + " lies outside the glyf table");
            } else if (g->xMin > g->xMax || g->yMin > g->yMax) {
                g->Fail(TT_ERR_BAD_GLYPH, "glyph " + std::to_string(i) + " has an inverted bounding box");
            }
        }
        if (g->Error() != 0) {
            TakeError(*g);
            return 0;
        }
    }
    return 1;
}

int glyfTABLE::Write()
{
    if (!BeginWrite()) return 0;
    BeBuilder& b = *Output();
    // Glyph offsets count from the start of the table, not of the output.
    const size_t start = b.Size();
    for (int i = 0; i < GlyphCount(); ++i) {
        TTGLYPH* g = Glyph(i);
        const size_t p = b.Size();
        // Only glyphs kept in memory get a new box; one that is loaded on demand keeps the box
        // read from its header.
        if (g->resident) g->UpdateBounds();
        g->Write();
        g->offset = static_cast<int32_t>(p - start);
        // Includes the padding byte, so the next glyph starts exactly at offset + length.
        g->length = static_cast<int32_t>(b.Size() - p);
        if (g->Error() != 0) {
            TakeError(*g);
            return 0;
        }
    }
    return 1;
}

void glyfTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "%d glyphs\n", GlyphCount());
    if (State() == TT_SOURCE_INITIATED) return;
    for (int i = 0; i < GlyphCount(); ++i) {
        TTGLYPH* g = Glyph(i);
        const bool onDemand = !g->resident && !g->loaded;
        if (onDemand && g->Load() != 0) {
            std::fprintf(f, "\n------glyph read error------\n");
            return;
        }
        // A glyph just loaded for this dump keeps the box from its data.
        if (!onDemand) g->ComputeBounds();
        g->Dump(f);
        if (onDemand) g->FreeData();
    }
}

// Adds up contours, points, instruction bytes and nesting depth of glyph i into memo. state is 0
// for a glyph not visited, 1 while its components are being counted and 2 when its memo entry is
// valid; meeting a 1 again means a cycle. A failure leaves entries at 1, so memo and state cannot
// be used for another walk after it.
bool glyfTABLE::CountsOf(int i, std::vector<TTCompositeCounts>& memo, std::vector<uint8_t>& state, int depth)
{
    const auto at = static_cast<size_t>(i);
    if (state[at] == 2) return true;
    const auto which = [i] { return "glyph " + std::to_string(i); };
    if (state[at] == 1) return Fail(TT_ERR_BAD_GLYPH, which() + ": its components lead back to itself") != 0;
    if (depth >= kMaxComponentDepth) return Fail(TT_ERR_BAD_GLYPH, which() + ": its components nest too deep") != 0;
    TTGLYPH* g = Glyph(i);
    // FreeData keeps the counts and the components, so a glyph released earlier need not be loaded
    // again.
    const bool onDemand = !g->CountsKnown();
    if (onDemand && g->Load() != 0) {
        TakeError(*g);
        return false;
    }
    state[at] = 1;
    TTCompositeCounts c;
    bool ok = true;
    if (g->kind == TT_GLYPH_COMPOSITE) {
        c.instructionBytes = static_cast<uint32_t>(g->InstructionLength());
        uint16_t deepest = 0;
        for (const TTComponent& comp : g->components) {
            // Must precede the recursion, which uses the number as an index into memo and state
            // without a test of its own.
            if (comp.glyphIndex >= GlyphCount()) {
                ok = Fail(TT_ERR_BAD_GLYPH, which() + ": a component names glyph " + std::to_string(comp.glyphIndex) +
                                                ", which is not there") != 0;
                break;
            }
            if (!CountsOf(comp.glyphIndex, memo, state, depth + 1)) {
                ok = false;
                break;
            }
            const TTCompositeCounts& sub = memo[comp.glyphIndex];
            // Shared components can add up past any count: the sums stop
            // at the largest.
            c.contours = SaturatingAdd(c.contours, sub.contours);
            c.points = SaturatingAdd(c.points, sub.points);
            c.instructionBytes = SaturatingAdd(c.instructionBytes, sub.instructionBytes);
            deepest = std::max(deepest, sub.depth);
        }
        c.depth = static_cast<uint16_t>(deepest + 1);
    } else if (g->kind == TT_GLYPH_SIMPLE) {
        c.contours = static_cast<uint32_t>(std::max<int>(g->numberOfContours, 0));
        c.points = static_cast<uint32_t>(g->PointCount());
        c.instructionBytes = static_cast<uint32_t>(g->InstructionLength());
    }
    // Failures in the loop break instead of returning, so that the data loaded here is released in
    // that case too.
    if (onDemand) g->FreeData();
    if (!ok) return false;
    memo[at] = c;
    state[at] = 2;
    return true;
}

// One memo and one state serve all glyphs, so shared components are counted once for the whole
// table. If it returns false, out holds the entries finished so far and zeros for the rest.
bool glyfTABLE::ComputeCompositeCounts(std::vector<TTCompositeCounts>& out)
{
    out.assign(static_cast<size_t>(GlyphCount()), {});
    std::vector<uint8_t> state(out.size(), 0);
    for (int i = 0; i < GlyphCount(); ++i)
        if (!CountsOf(i, out, state, 0)) return false;
    return true;
}

// Sets up a memo for the whole table to answer for one glyph. Going through many glyphs is much
// cheaper with ComputeCompositeCounts.
bool glyfTABLE::CompositeCountsOf(int i, TTCompositeCounts& out)
{
    out = {};
    if (i < 0 || i >= GlyphCount()) return false;
    std::vector<TTCompositeCounts> memo(static_cast<size_t>(GlyphCount()));
    std::vector<uint8_t> state(memo.size(), 0);
    if (!CountsOf(i, memo, state, 0)) return false;
    out = memo[static_cast<size_t>(i)];
    return true;
}

namespace {

// Picks one number from the counts of glyph i. A failed count gives 0 too, so 0 alone does not
// prove that the glyph has none. Each call walks the components anew.
template <class F>
uint16_t OneCount(glyfTABLE& table, int i, F pick)
{
    TTCompositeCounts c;
    return table.CompositeCountsOf(i, c) ? pick(c) : uint16_t{0};
}

}  // namespace

// Sums above 65535 are reported as 65535 here and in the two methods that follow, because the
// results are 16-bit.
uint16_t glyfTABLE::CountContours(int i)
{
    return OneCount(*this, i, [](const TTCompositeCounts& c) { return Clamp16(c.contours); });
}
uint16_t glyfTABLE::CountPoints(int i)
{
    return OneCount(*this, i, [](const TTCompositeCounts& c) { return Clamp16(c.points); });
}
uint16_t glyfTABLE::CountInstructionBytes(int i)
{
    return OneCount(*this, i, [](const TTCompositeCounts& c) { return Clamp16(c.instructionBytes); });
}
// Simple and empty glyphs have depth 0, a composite of simple glyphs has 1.
uint16_t glyfTABLE::ComponentDepth(int i)
{
    return OneCount(*this, i, [](const TTCompositeCounts& c) { return c.depth; });
}

}  // namespace morvane
