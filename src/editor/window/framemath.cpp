/*
 * Turns a view mapping (a scale and an offset per axis) and the sizes around the canvas into plain
 * numbers and texts: tick lists, child rectangles, scroll ranges, zoom presets and the title.
 * Nothing is kept between calls, so callers pass in the current mapping, profile or font and apply
 * the result to the widgets themselves. Both ruler builders reject an unusable mapping, let
 * ComputeRulerSpacing choose the steps and then walk the tick indexes through MakeTick. The scroll
 * positions and KeepDesignPointAt rest on the same relation, view = scale * design + offset, and
 * must change together with it.
 */
#include "editor/window/framemath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "model/encoding.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/profile.h"
#include "model/rounding.h"
#include "platform/scrollbar.h"

namespace morvane {

namespace {

// A ruler never draws more ticks than this, whatever the mapping says.
constexpr int32_t kMaxRulerTicks = 4000;

int32_t ToView(const CViewMapping& m, bool horizontal, int32_t design)
{
    return horizontal ? m.XToView(design) : m.YToView(design);
}

int32_t ToDesign(const CViewMapping& m, bool horizontal, int32_t view)
{
    return horizontal ? m.XToDesign(view) : m.YToDesign(view);
}

int32_t TickKind(int32_t index, const RulerSpacing& s)
{
    if (index % s.label == 0) return RULER_TICK_LABEL;
    // The absolute value lets -5 count as a half tick like 5. With a label step of 10 and a tick
    // step of 2 the index 5 is never visited, so such a ruler shows no half ticks.
    if (std::abs(index) % s.label == s.label / 2) return RULER_TICK_HALF;
    return RULER_TICK_MINOR;
}

// The tick of index i (a tenth of the design units) on a ruler along x
// (horizontal) or y.
RulerTick MakeTick(const CViewMapping& m, bool horizontal, int32_t i, const RulerSpacing& s)
{
    RulerTick t;
    t.index = i;
    t.kind = TickKind(i, s);
    t.pos = ToView(m, horizontal, 10 * i);
    if (t.kind == RULER_TICK_LABEL) t.nextLabel = ToView(m, horizontal, 10 * (i + s.label));
    return t;
}

// Squaring drops the sign, so a flipped y axis passes. NaN fails each comparison and infinity the
// upper limit, which holds a scale below a million either way.
bool UsableMapping(const CViewMapping& m)
{
    // A zero or non-finite scale maps nothing: no ticks.
    return m.scaleX * m.scaleX > 0.0 && m.scaleY * m.scaleY > 0.0 && m.scaleX * m.scaleX < 1e12 &&
           m.scaleY * m.scaleY < 1e12;
}

}  // namespace

RulerSpacing ComputeRulerSpacing(const CViewMapping& mapping, bool horizontal, int32_t labelRoom)
{
    RulerSpacing s;
    // Pixels taken by 100 design units, the distance between labels at the default label step of
    // 10.
    int32_t p = std::abs(ToView(mapping, horizontal, 100) - ToView(mapping, horizontal, 0));
    int32_t near = std::max(horizontal ? 23 : 16, labelRoom);
    if (p > std::max(30, near)) {
        s.tick = 1;
    } else if (p > near) {
        s.tick = 2;
    } else {
        int32_t d = std::abs(ToDesign(mapping, horizontal, near) - ToDesign(mapping, horizontal, 0));
        // Rounds up to whole hundreds of design units. At scale 0.1 with 23 pixels needed, d is
        // 230: (230 + 99) / 10 = 32, (32 + 9) / 10 = 4, so a label every 40 indexes, 400 units or
        // 40 pixels. Even d = 0 gives 10, so the steps are never 0 and the remainders taken by
        // them stay defined.
        s.label = ((d + 99) / 10 + 9) / 10 * 10;
        int32_t q = std::abs(ToView(mapping, horizontal, s.label * 10) - ToView(mapping, horizontal, 0));
        s.tick = q < 30 ? s.label / 5 : s.label / 10;
    }
    return s;
}

std::vector<RulerTick> HorizontalRulerTicks(const CViewMapping& mapping, int32_t from, int32_t to, int32_t labelRoom)
{
    std::vector<RulerTick> ticks;
    if (!UsableMapping(mapping)) return ticks;
    RulerSpacing s = ComputeRulerSpacing(mapping, true, labelRoom);
    int32_t left = mapping.XToDesign(from);
    int32_t right = mapping.XToDesign(to);
    int32_t i = left / 10 - 1;
    // The start must be a multiple of the tick step. From 11 with a step of 2 the walk would visit
    // only odd indexes and miss every label.
    i -= i % s.tick;
    for (int32_t last = right / 10 + 1; i <= last && static_cast<int32_t>(ticks.size()) < kMaxRulerTicks;
         i += s.tick) {
        ticks.push_back(MakeTick(mapping, true, i, s));
    }
    return ticks;
}

std::vector<RulerTick> VerticalRulerTicks(const CViewMapping& mapping, int32_t from, int32_t to, int32_t labelRoom)
{
    std::vector<RulerTick> ticks;
    if (!UsableMapping(mapping)) return ticks;
    RulerSpacing s = ComputeRulerSpacing(mapping, false, labelRoom);
    int32_t a = mapping.YToDesign(from);
    int32_t b = mapping.YToDesign(to);
    int32_t high = std::max(a, b);
    int32_t low = std::min(a, b);
    int32_t j = high / 10 + 1;
    // Starts a tick above the band and walks down: for a highest y of 705 and a step of 2, j is 71
    // and the first index 72.
    int32_t i = j - j % s.tick + s.tick;
    // One index past the lowest design y, as the horizontal ruler goes one
    // past each end: division truncates towards zero, so below 0 the index of
    // the value itself would stop short of the band's end.
    int32_t k = low / 10 - 1;
    for (int32_t last = k - k % s.tick; i >= last && static_cast<int32_t>(ticks.size()) < kMaxRulerTicks;
         i -= s.tick) {
        ticks.push_back(MakeTick(mapping, false, i, s));
    }
    return ticks;
}

// The bars and rulers take their strips and the canvas gets the rest. For 800 by 600 with rulers
// of 20, bars of 16 and a tool bar of 24, the canvas is at 20, 44 with size 764 by 540, so it ends
// where the bars begin, at x 784 and y 584.
FrameLayout ComputeFrameLayout(int32_t cx, int32_t cy, int32_t rw, int32_t rh, int32_t sw, int32_t sh, int32_t top)
{
    FrameLayout l;
    l.hScroll = {rw, cy - sh, cx - rw - sw + 1, sh};
    l.vScroll = {cx - sw, top + rh, sw, (cy - rh - sh - top) + 1};
    l.corner = {0, top, rw, rh};
    l.hRuler = {rw, top, cx - rw + 1, rh};
    l.vRuler = {0, top + rh, rw, cy - rh - top};
    l.canvas = {rw, top + rh, cx - rw - sw, cy - rh - sh - top};
    return l;
}

void ComputeScrollAxes(const ShortBox* bounds, int32_t clientWidth, int32_t clientHeight,
                       const CViewMapping& mapping, ScrollAxis& horizontal, ScrollAxis& vertical)
{
    horizontal = ScrollAxis{};
    vertical = ScrollAxis{};
    if (!bounds || !UsableMapping(mapping)) return;
    // Reads min and max, so it must run after both are set. A range of 1500 gives a line of 15 and
    // a page of 150; the floors keep a tiny glyph scrollable.
    auto steps = [](ScrollAxis& a) {
        a.line = std::max((a.max - a.min) / 100, 1);
        a.page = std::max((a.max - a.min) / 10, 10);
        a.enabled = true;
    };
    // At this end the glyph's left edge stands at the right edge of the client area: xMin 50,
    // width 800 and scale 0.5 give -1550.
    horizontal.min = bounds->xMin - RoundHalfDown(clientWidth / mapping.scaleX);
    horizontal.max = bounds->xMax;
    horizontal.pos = RoundHalfDown(-mapping.offsetX / mapping.scaleX);
    steps(horizontal);
    // The vertical position is the distance of the view's top edge below the
    // glyph's top: it runs from the glyph standing at the bottom edge
    // (client height / scale y, negative) to its foot at the top edge.
    vertical.min = RoundHalfDown(clientHeight / mapping.scaleY);
    vertical.max = bounds->yMax - bounds->yMin;
    vertical.pos = RoundHalfDown(mapping.offsetY / mapping.scaleY + bounds->yMax);
    steps(vertical);
}

// The result is not held to the range: a line step stops only at the exact end, and a page step
// does not stop at all.
int32_t ScrollTarget(int32_t code, int32_t old, const ScrollAxis& axis, int32_t thumb)
{
    switch (code) {
    case SB_LINEUP:
        return old == axis.min ? old : old - axis.line;
    case SB_LINEDOWN:
        return old == axis.max ? old : old + axis.line;
    case SB_PAGEUP:
        return old - axis.page;
    case SB_PAGEDOWN:
        return old + axis.page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return thumb;
    case SB_TOP:
        return axis.min;
    case SB_BOTTOM:
        return axis.max;
    default:
        return old;
    }
}

const char* ZoomChoiceText(int32_t preset)
{
    static const char* const kTexts[kZoomChoiceCount] = {"Custom", "Fit", "25%", "50%", "75%", "100%", "150%", "200%"};
    return preset >= 0 && preset < kZoomChoiceCount ? kTexts[preset] : nullptr;
}

int32_t ZoomPresetPercent(int32_t preset)
{
    static const int32_t kPercents[kZoomChoiceCount] = {-1, 0, 25, 50, 75, 100, 150, 200};
    return preset >= 1 && preset < kZoomChoiceCount ? kPercents[preset] : -1;
}

// The preset scales may come in any order, since the loop keeps the nearest one beyond the current
// scale. The search starts at 2, which leaves 0 free to mean that none was found. From 0.5 zooming
// in, a step must exceed 0.505, so 0.5 itself is passed over and 0.75 is taken.
int32_t NextZoomStep(double scale, const std::array<double, kZoomChoiceCount>& presetScales, bool in)
{
    int32_t found = 0;
    for (int32_t preset = 2; preset < kZoomChoiceCount; ++preset) {
        const double step = presetScales[static_cast<size_t>(preset)];
        const bool beyond = in ? step > scale * 1.01 : step < scale * 0.99;
        const double best = found != 0 ? presetScales[static_cast<size_t>(found)] : 0.0;
        if (beyond && (found == 0 || (in ? step < best : step > best)))
            found = preset;
    }
    return found;
}

// The mapping must already hold its new scale. With scale 0.5, design x 300 and view x 200 the
// offset becomes 50.
void KeepDesignPointAt(CViewMapping& mapping, double designX, double designY, IntPoint at)
{
    mapping.offsetX = RoundHalfDown(at.x - mapping.scaleX * designX);
    mapping.offsetY = RoundHalfDown(at.y - mapping.scaleY * designY);
}

uint32_t LoadViewWord(IProfile& profile)
{
    auto word = static_cast<uint32_t>(
        profile.GetInt(kGlyphEditSection, kViewOptionsKey, static_cast<int32_t>(kViewWordDefault)));
    // Masked on reading as well as on saving, so a stored word that carries a drag bit cannot
    // bring it back.
    return word & ~kViewTransientBits;
}

void SaveViewWord(IProfile& profile, uint32_t word)
{
    profile.WriteInt(kGlyphEditSection, kViewOptionsKey, static_cast<int32_t>(word & ~kViewTransientBits));
}

std::string TitleFirstWord(std::string_view title)
{
    title = title.substr(0, 255);
    return std::string(title.substr(0, title.find(' ')));
}

std::string ComposeGlyphTitle(std::string_view title, CFontObject* font, int32_t code, const CGlyph* glyph)
{
    std::string text = TitleFirstWord(title);
    if (!font || code < 0) return text;
    std::string name;
    // A glyph without a name leaves the name empty; it does not fall back to the encoding or the
    // generated name.
    if (glyph) {
        if (const char* n = glyph->Name()) name = n;
    } else if (font->encoding && code < CEncodingVector::kCodes) {
        if (const char* n = font->encoding->NameAt(code)) name = n;
    } else {
        char buffer[kGeneratedNameSize] = {};
        font->FormatGeneratedName(code, buffer);
        name = buffer;
    }
    const char* fontName = font->DisplayName();
    text += " - [" + std::to_string(code) + "] " + name + " from " + (fontName ? fontName : "unnamed font");
    return text;
}

}  // namespace morvane
