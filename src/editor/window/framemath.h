#pragma once
// The arithmetic of the glyph window, apart from its widgets: the ruler
// ticks, the places of the six children around the canvas, the scroll-bar
// ranges and steps, the zoom choices, the stored view word and the title.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/types.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"

namespace morvane {

class CFontObject;
class CGlyph;
class IProfile;

// --- Rulers -------------------------------------------------------------------------
// Kinds of a ruler tick.
enum : int32_t { RULER_TICK_MINOR = 0, RULER_TICK_HALF = 1, RULER_TICK_LABEL = 2 };

// Steps between ticks and between labels, in tens of design units.
struct RulerSpacing {
    int32_t tick = 1;
    int32_t label = 10;
};

struct RulerTick {
    int32_t index = 0;    // the tick stands at 10 * index design units
    int32_t kind = RULER_TICK_MINOR;
    int32_t pos = 0;      // view pixel along the ruler
    int32_t nextLabel = 0;  // view pixel of the next label along the ruler (labels only)
};

// labelRoom: the pixels a label needs along the ruler; labels are spaced at
// least that far apart (and at least 23 pixels on the horizontal ruler, 16 on
// the vertical one).
RulerSpacing ComputeRulerSpacing(const CViewMapping& mapping, bool horizontal, int32_t labelRoom = 0);
// The ticks of a ruler whose band runs from `from` to `to` view pixels (x for
// the horizontal ruler, y for the vertical one), in drawing order.
std::vector<RulerTick> HorizontalRulerTicks(const CViewMapping& mapping, int32_t from, int32_t to,
                                            int32_t labelRoom = 0);
std::vector<RulerTick> VerticalRulerTicks(const CViewMapping& mapping, int32_t from, int32_t to,
                                          int32_t labelRoom = 0);

// --- Layout -------------------------------------------------------------------------
// A child's place: x, y, width, height.
struct ChildPlace {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend constexpr bool operator==(const ChildPlace&, const ChildPlace&) = default;
};

struct FrameLayout {
    ChildPlace hScroll, vScroll, corner, hRuler, vRuler, canvas;
};

// rw, rh: the rulers' thickness; sw, sh: the vertical bar's width and the
// horizontal bar's height; top: the tool bar's height.
FrameLayout ComputeFrameLayout(int32_t cx, int32_t cy, int32_t rw, int32_t rh, int32_t sw, int32_t sh, int32_t top);

// --- Scroll bars --------------------------------------------------------------------
struct ScrollAxis {
    int32_t min = 0;
    int32_t max = 0;
    int32_t line = 10;
    int32_t page = 100;
    int32_t pos = 0;
    bool enabled = false;
};

// The ranges, steps and positions for a glyph whose bounds (design units) are
// shown through the mapping in a client area of the size; null bounds: no
// glyph (both bars disabled, ranges 0..0).
void ComputeScrollAxes(const ShortBox* bounds, int32_t clientWidth, int32_t clientHeight,
                       const CViewMapping& mapping, ScrollAxis& horizontal, ScrollAxis& vertical);
// The position a scroll code asks for from `old` (thumb: the position the bar
// passed). Answers old for codes that do not move.
int32_t ScrollTarget(int32_t code, int32_t old, const ScrollAxis& axis, int32_t thumb);

// The kinds of warning sound the window gives (the message-box kinds).
constexpr uint32_t kBeepDefault = 0x0;
constexpr uint32_t kBeepStop = 0x10;

// --- Zoom ---------------------------------------------------------------------------
constexpr int32_t kZoomChoiceCount = 8;
// "Custom", "Fit", "25%", ... "200%".
const char* ZoomChoiceText(int32_t preset);
// The zoom percent of presets 1 to 7 (0: fit); -1 for the others.
int32_t ZoomPresetPercent(int32_t preset);
constexpr int32_t kDefaultZoomPreset = 5;
// The preset of the zoom step after a view of the given scale, from the
// scales the presets 2 to 7 give (by preset; the others unused): the preset
// of the next larger scale zooming in, of the next smaller one zooming out;
// 0 when there is none. Scales within a hundredth count as the same.
int32_t NextZoomStep(double scale, const std::array<double, kZoomChoiceCount>& presetScales, bool in);
// Moves the mapping's offsets so that the design point lies at the view
// point again.
void KeepDesignPointAt(CViewMapping& mapping, double designX, double designY, IntPoint at);

// --- View word ----------------------------------------------------------------------
constexpr uint32_t kViewWordDefault = VIEW_DEFAULT;
// Bits that describe a drag in progress and never outlive it.
constexpr uint32_t kViewTransientBits = VIEW_NO_LINKS;
constexpr std::string_view kGlyphEditSection = "GlyphEdit";
constexpr std::string_view kViewOptionsKey = "ViewOptions";
uint32_t LoadViewWord(IProfile& profile);
void SaveViewWord(IProfile& profile, uint32_t word);

// --- Title --------------------------------------------------------------------------
// The title up to its first blank.
std::string TitleFirstWord(std::string_view title);
// The title of the window showing the slot `code` of the font (null: none):
// "<word> - [<code>] <glyph name> from <font name>"; the word alone without
// a font or with code -1.
// glyph: the glyph shown (null for an empty slot, which is named by the
// encoding or, past it, by the font's generated name).
std::string ComposeGlyphTitle(std::string_view title, CFontObject* font, int32_t code, const CGlyph* glyph);

}  // namespace morvane
