// Font values derived from the glyphs (standard stems, vertical metrics,
// alignment zones, font bounding box) and the preparation of a font for
// output (the glyphs output formats expect, in the places they expect them).

#include "geometry/outputprep.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <vector>

#include "geometry/autohint.h"
#include "geometry/bounds.h"
#include "geometry/fontzones.h"
#include "geometry/hintoverlap.h"
#include "model/font.h"
#include "model/fontutil.h"
#include "model/mastercontext.h"

namespace morvane {

namespace {

constexpr int32_t kStemTableSize = 512;
// Hints needed in a direction before its standard stems are chosen.
constexpr int32_t kMinStemHints = 17;

// The masters a parameter record exists for.
int32_t ParamMasters(const CFontObject& font) { return std::clamp(font.MasterCount(), 1, kMaxMasters); }

bool IsGhostWidth(int16_t w) { return w == kGhostWidthHigh || w == -kGhostWidthHigh || w == kGhostWidthLow; }

int16_t AbsWidth(int16_t w) { return static_cast<int16_t>(w < 0 ? -w : w); }

// The widths of one direction: an occurrence count and every master's
// absolute width per entry.
class StemHistogram {
public:
    explicit StemHistogram(int32_t masters) : masters_(masters) {}

    void Add(const HintPair* row, int32_t rowMasters, int32_t reference)
    {
        ++counted_;
        const int16_t w = reference < rowMasters ? AbsWidth(row[reference].width) : 0;
        for (Entry& e : entries_)
            if (e.widths[reference] == w) {
                ++e.count;
                return;
            }
        if (static_cast<int32_t>(entries_.size()) >= kStemTableSize) return;
        Entry e;
        for (int32_t m = 0; m < masters_; ++m) e.widths[m] = m < rowMasters ? AbsWidth(row[m].width) : 0;
        entries_.push_back(e);
    }

    // Appends the chosen widths to the lists (one per master) and the count.
    void Choose(int32_t reference, int32_t maxCount, int32_t (*lists)[kMaxStemSnap], int32_t& count)
    {
        if (counted_ < kMinStemHints || entries_.empty()) return;
        // Most frequent first; equal counts keep the order they were met in.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.count > b.count; });
        const int32_t tolerance = std::max(1, entries_[0].widths[reference] / 15);
        const int32_t candidates =
            std::min({static_cast<int32_t>(entries_.size()) / 5, maxCount, kMaxStemSnap});
        for (int32_t i = 0; i < candidates; ++i) {
            const Entry& e = entries_[static_cast<size_t>(i)];
            if (MinDistanceToValues(lists[reference], count, e.widths[reference]) <= tolerance) continue;
            for (int32_t m = 0; m < masters_; ++m) lists[m][count] = e.widths[m];
            ++count;
        }
    }

private:
    struct Entry {
        int32_t count = 1;
        int16_t widths[kMaxMasters] = {};
    };
    int32_t masters_;
    int32_t counted_ = 0;
    std::vector<Entry> entries_;
};

// Sorts the first count values of master 0's list ascending and moves the
// other masters' values with them, so that entry i stays one stem.
void SortStemLists(int32_t (*lists)[kMaxStemSnap], int32_t masters, int32_t count)
{
    int32_t order[kMaxStemSnap];
    std::iota(order, order + count, 0);
    std::stable_sort(order, order + count, [&](int32_t a, int32_t b) { return lists[0][a] < lists[0][b]; });
    for (int32_t m = 0; m < masters; ++m) {
        int32_t sorted[kMaxStemSnap];
        for (int32_t i = 0; i < count; ++i) sorted[i] = lists[m][order[i]];
        std::copy(sorted, sorted + count, lists[m]);
    }
}

void FillThresholds(StemThresholdTable& table, const int32_t* widths, int32_t count, int32_t unitsPerEm)
{
    std::vector<StemPpemThresholds> rows(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) rows[static_cast<size_t>(i)].Compute(widths[i], unitsPerEm);
    table.SetRows(rows.data(), count);
}

}  // namespace

void ComputeStandardStems(CFontObject& font, int32_t referenceMaster, int32_t maxH, int32_t maxV)
{
    const int32_t masters = ParamMasters(font);
    const int32_t a = std::clamp(referenceMaster, 0, masters - 1);
    StemHistogram h(masters), v(masters);
    font.fontInfo.stemSnapHCount = 0;
    font.fontInfo.stemSnapVCount = 0;
    font.ttParams.hStems.SetRows(nullptr, 0);
    font.ttParams.vStems.SetRows(nullptr, 0);

    for (int32_t i = 0; i < font.glyphs.Count(); ++i) {
        const CGlyph* g = font.glyphs.At(i);
        const CHintSet* hints = g ? g->Hints() : nullptr;
        if (!hints) continue;
        const int32_t rowMasters = std::min(hints->MasterCount(), kMaxMasters);
        const CDynArray<HintPair>& vertical = hints->Hints(HINT_AXIS_V);
        for (int32_t k = 0; k < vertical.Count(); ++k) v.Add(vertical.Row(k), rowMasters, a);
        const CDynArray<HintPair>& horizontal = hints->Hints(HINT_AXIS_H);
        for (int32_t k = 0; k < horizontal.Count(); ++k) {
            const HintPair* row = horizontal.Row(k);
            bool ghost = true;
            for (int32_t m = 0; m < rowMasters; ++m) ghost = ghost && IsGhostWidth(row[m].width);
            if (!ghost) h.Add(row, rowMasters, a);
        }
    }

    int32_t snapH[kMaxMasters][kMaxStemSnap], snapV[kMaxMasters][kMaxStemSnap];
    for (int32_t m = 0; m < kMaxMasters; ++m) {
        const MasterParams& p = font.masterParams.masters[m];
        std::copy(p.stemSnapH, p.stemSnapH + kMaxStemSnap, snapH[m]);
        std::copy(p.stemSnapV, p.stemSnapV + kMaxStemSnap, snapV[m]);
    }
    int32_t countH = 0, countV = 0;
    h.Choose(a, maxH, snapH, countH);
    v.Choose(a, maxV, snapV, countV);
    SortStemLists(snapH, masters, countH);
    SortStemLists(snapV, masters, countV);
    for (int32_t m = 0; m < masters; ++m) {
        std::copy(snapH[m], snapH[m] + countH, font.masterParams.masters[m].stemSnapH);
        std::copy(snapV[m], snapV[m] + countV, font.masterParams.masters[m].stemSnapV);
    }
    font.fontInfo.stemSnapHCount = countH;
    font.fontInfo.stemSnapVCount = countV;
    FillThresholds(font.ttParams.hStems, snapH[0], countH, font.fontInfo.unitsPerEm);
    FillThresholds(font.ttParams.vStems, snapV[0], countV, font.fontInfo.unitsPerEm);
}

// --- Vertical metrics and zones ---------------------------------------------------------

namespace {

// A reference glyph: its character (Unicode) and its standard name.
struct Reference {
    uint16_t code;
    const char* name;
};
using ReferenceList = std::initializer_list<Reference>;

const ReferenceList kAscenderGlyphs = {{'b', "b"}, {'d', "d"}, {'i', "i"}, {'j', "j"}, {'k', "k"}};
const ReferenceList kDescenderGlyphs = {{'g', "g"}, {'j', "j"}, {'p', "p"}, {'q', "q"}};
const ReferenceList kXHeightGlyphs = {{'x', "x"}, {'y', "y"}, {'v', "v"}, {'w', "w"}};
const ReferenceList kCapHeightGlyphs = {{'H', "H"}, {'I', "I"}, {'K', "K"}, {'L', "L"},
                                       {'B', "B"}, {'E', "E"}, {'F', "F"}};
const ReferenceList kBaselineOvershootGlyphs = {{'U', "U"}, {'V', "V"}, {0x041E, "afii10032"}, {'C', "C"},
                                               {'G', "G"}, {'O', "O"}, {0x0398, "Theta"}};
// The x-height and cap-height zones, each script on its own: a height and
// the overshoot above it.
struct ScriptZone {
    ReferenceList heights;
    bool heightsWithComponents;
    ReferenceList overshoots;
};
const ScriptZone kScriptZones[] = {
    {{{'x', "x"}, {'y', "y"}, {'v', "v"}, {'w', "w"}}, true, {{'a', "a"}, {'c', "c"}, {'e', "e"}}},
    {{{0x03BA, "kappa"}}, true, {{0x03C1, "rho"}}},
    {{{0x0445, "afii10087"}}, true, {{0x0430, "afii10065"}, {0x043E, "afii10080"}}},
    {{{'H', "H"}, {'I', "I"}, {'K', "K"}, {'L', "L"}, {'E', "E"}},
     false,
     {{'C', "C"}, {'G', "G"}, {'O', "O"}, {'A', "A"}}},
    {{{0x0395, "Epsilon"}}, false, {{0x0398, "Theta"}}},
    {{{0x041D, "afii10031"}}, false, {{0x041E, "afii10032"}}},
};
const ReferenceList kZoneDescenderGlyphs = {{'p', "p"}, {'q', "q"}, {0x0440, "afii10082"}, {0x03C1, "rho"}};
const ReferenceList kDescenderOvershootGlyphs = {{'g', "g"}, {0x03B7, "eta"}, {0x0443, "afii10085"}};

// The glyphs of a reference list, each found by its character code (the
// lowest glyph index carrying it), else by its name: fonts without glyph
// names still have their letters found. Null where neither finds one.
std::vector<const CGlyph*> FindReferences(const CFontObject& font, const ReferenceList& references)
{
    std::vector<const CGlyph*> found(references.size(), nullptr);
    size_t missing = references.size();
    for (int32_t i = 0; i < font.GlyphCount() && missing > 0; ++i) {
        const CGlyph* g = font.GlyphAt(i);
        if (!g || g->CodeCount() == 0) continue;
        size_t k = 0;
        for (const Reference& r : references) {
            if (!found[k] && g->FindCode(r.code) >= 0) {
                found[k] = g;
                --missing;
            }
            ++k;
        }
    }
    size_t k = 0;
    for (const Reference& r : references) {
        if (!found[k]) found[k] = font.FindGlyph(r.name);
        ++k;
    }
    return found;
}

// Calls f(box of master m, m) for each glyph of the list that exists and has
// nodes, for every master; returns whether any glyph took part.
template <typename F>
bool ForEachReference(const CFontObject& font, const ReferenceList& references, int32_t firstMaster,
                      int32_t lastMaster, bool withComponents, F f)
{
    bool any = false;
    for (const CGlyph* g : FindReferences(font, references)) {
        if (!g || g->NodeCount() == 0) continue;
        any = true;
        for (int32_t m = firstMaster; m <= lastMaster; ++m) {
            ShortBox box;
            GetMasterBounds(*g, m, box, withComponents ? font.glyphs.List() : GlyphList());
            f(box, m);
        }
    }
    return any;
}

// An overshoot beyond the height: taken when it lies on the far side of
// the height by at most 30 % of it.
bool IsOvershoot(int32_t height, int32_t edge, bool above)
{
    if (height == 0 || (above ? edge < height : edge > height)) return false;
    return static_cast<double>(edge - height) / static_cast<double>(height) <= 0.3;
}

}  // namespace

void MeasureVerticalMetrics(CFontObject& font, int32_t master, int32_t flags)
{
    if (master < 0 || master >= ParamMasters(font)) return;
    MasterParams& p = font.masterParams.masters[master];
    auto highest = [&](const ReferenceList& names, int32_t& value) {
        int32_t top = 0;
        bool found = false;
        ForEachReference(font, names, master, master, false, [&](const ShortBox& box, int32_t) {
            if (box.IsEmpty()) return;
            top = found ? std::max<int32_t>(top, box.yMax) : box.yMax;
            found = true;
        });
        if (found && top > 0) value = top;
    };
    if (flags & VMETRIC_ASCENDER) highest(kAscenderGlyphs, p.ascender);
    if (flags & VMETRIC_DESCENDER) {
        int32_t bottom = 0;
        ForEachReference(font, kDescenderGlyphs, master, master, false, [&](const ShortBox& box, int32_t) {
            if (!box.IsEmpty()) bottom = std::min<int32_t>(bottom, box.yMin);
        });
        if (bottom < 0) p.descender = bottom;
    }
    if (flags & VMETRIC_X_HEIGHT) highest(kXHeightGlyphs, p.xHeight);
    if (flags & VMETRIC_CAP_HEIGHT) highest(kCapHeightGlyphs, p.capHeight);
}

void MeasureVerticalMetricsAllScripts(CFontObject& font, int32_t)
{
    if (font.fontInfo.blueValuesCount > 0) return;
    const int32_t masters = ParamMasters(font);
    const int32_t last = masters - 1;
    int32_t z[kMaxMasters][20] = {};

    // Baseline overshoot: bottoms below the baseline by at most 3 % of the em.
    const int32_t limit = -(30 * static_cast<int32_t>(font.fontInfo.unitsPerEm) / 1000);
    ForEachReference(font, kBaselineOvershootGlyphs, 0, last, true, [&](const ShortBox& box, int32_t m) {
        if (!box.IsEmpty() && box.yMin >= limit) z[m][0] = std::min<int32_t>(z[m][0], box.yMin);
    });
    int32_t k = 2;

    // A script's height and its overshoot; the pair is kept only when an
    // overshoot glyph exists. An overshoot glyph that fails the test counts
    // as lying on the height.
    struct Pair {
        int32_t low[kMaxMasters] = {}, high[kMaxMasters] = {};
    };
    std::vector<Pair> pairs;
    for (const ScriptZone& script : kScriptZones) {
        Pair pair;
        bool above = false;
        ForEachReference(font, script.heights, 0, last, script.heightsWithComponents,
                         [&](const ShortBox& box, int32_t m) {
                             if (box.IsEmpty()) return;
                             pair.low[m] = std::max<int32_t>(pair.low[m], box.yMax);
                             above = above || pair.low[m] > 0;
                         });
        if (!above) continue;
        const bool any =
            ForEachReference(font, script.overshoots, 0, last, false, [&](const ShortBox& box, int32_t m) {
                if (box.IsEmpty()) return;
                const int32_t height = pair.low[m], top = box.yMax;
                pair.high[m] = std::max(pair.high[m], IsOvershoot(height, top, true) ? top : height);
            });
        if (any) pairs.push_back(pair);
    }
    // Scripts whose letters share a height share one zone, which reaches from
    // the lowest height to the highest overshoot; a script whose height lies
    // apart (a Greek kappa taller than the Latin x) gets a zone of its own, so
    // that neither zone misses the other's letters.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.low[0] < b.low[0]; });
    // Zones closer than this are one (Type 1 wants 2 x BlueFuzz + 1 units
    // between zones).
    constexpr int32_t kZoneGap = 2;
    std::vector<Pair> zones;
    for (const Pair& pair : pairs) {
        if (!zones.empty() && pair.low[0] <= zones.back().high[0] + kZoneGap) {
            Pair& into = zones.back();
            for (int32_t m = 0; m < masters; ++m) {
                into.low[m] = std::min(into.low[m], pair.low[m]);
                into.high[m] = std::max(into.high[m], pair.high[m]);
            }
        } else {
            zones.push_back(pair);
        }
    }
    static_assert(2 + 2 * std::size(kScriptZones) <= kMaxBlueValues, "every script's zone fits the BlueValues");
    k += 2 * static_cast<int32_t>(zones.size());
    for (size_t i = 0; i < zones.size(); ++i)
        for (int32_t m = 0; m < masters; ++m) {
            z[m][2 + 2 * i] = zones[i].low[m];
            z[m][3 + 2 * i] = zones[i].high[m];
        }

    for (int32_t m = 0; m < masters; ++m) std::copy(z[m], z[m] + k, font.masterParams.masters[m].blueValues);
    font.fontInfo.blueValuesCount = k;

    if (font.fontInfo.otherBluesCount > 0) return;
    for (auto& row : z) std::fill(row, row + 20, 0);
    bool below = false;
    ForEachReference(font, kZoneDescenderGlyphs, 0, last, true, [&](const ShortBox& box, int32_t m) {
        if (box.IsEmpty()) return;
        z[m][0] = std::min<int32_t>(z[m][0], box.yMin);
        below = below || z[m][0] < 0;
    });
    if (!below) return;
    // Without an overshoot glyph there is no pair to store: (0, descender)
    // would not be a zone.
    const bool any = ForEachReference(font, kDescenderOvershootGlyphs, 0, last, false,
                                      [&](const ShortBox& box, int32_t m) {
                                          if (box.IsEmpty()) return;
                                          const int32_t d = z[m][0], b = box.yMin;
                                          z[m][1] = std::min(z[m][1], IsOvershoot(d, b, false) ? b : d);
                                      });
    if (!any) return;
    for (int32_t m = 0; m < masters; ++m) {
        font.masterParams.masters[m].otherBlues[0] = z[m][1];
        font.masterParams.masters[m].otherBlues[1] = z[m][0];
    }
    font.fontInfo.otherBluesCount = 2;
}

// --- Font bounding box ------------------------------------------------------------------

void ComputeFontBBox(CFontObject& font, int32_t master)
{
    int32_t first, last;
    font.MasterRange(master, first, last);
    first = std::max(first, 0);
    last = std::min(last, kMaxMasters - 1);
    const GlyphList list = font.glyphs.List();
    for (int32_t m = first; m <= last; ++m) {
        // From the glyphs alone, so that a glyph that shrank or went leaves
        // no trace in the box.
        ShortBox total;
        for (int32_t i = 0; i < font.glyphs.Count(); ++i) {
            const CGlyph* g = font.glyphs.At(i);
            if (!g) continue;
            CMasterContext context;
            context.masterIndex = m;
            context.gridX = 100;
            context.gridY = 100;
            ShortBox box;
            ComputeContextBounds(*g, context, box, list);
            if (!box.IsEmpty()) total.Union(box);
        }
        font.masterParams.masters[m].fontBBox = total;
    }
}

// --- Output preparation -------------------------------------------------------------

namespace {

// Builds the outline's node-offset index for a scope when a long outline
// lacks one.
class ScopedNodeIndex {
public:
    explicit ScopedNodeIndex(CGlyph& glyph) : glyph_(glyph)
    {
        built_ = glyph.NodeCount() > 10 && !glyph.IndexEnabled();
        if (built_) glyph.BuildIndex();
    }
    ~ScopedNodeIndex()
    {
        if (built_) glyph_.DropIndex();
    }
    ScopedNodeIndex(const ScopedNodeIndex&) = delete;
    ScopedNodeIndex& operator=(const ScopedNodeIndex&) = delete;

private:
    CGlyph& glyph_;
    bool built_ = false;
};

int32_t IndexOf(const CFontObject& font, const char* name)
{
    int32_t index;
    font.FindGlyphIndex(name, index);
    return index;
}

// The glyph of the name (added when missing, with advance 0 when asked)
// swapped to index (unless -1); its index, or -1 when it could not be added.
int32_t EnsureGlyphAt(CFontObject& font, const char* name, int32_t index, bool zeroAdvance)
{
    int32_t at = IndexOf(font, name);
    if (at < 0) {
        at = font.AddNewGlyph(name);
        if (at < 0) return -1;
        if (zeroAdvance)
            for (int32_t m = 0; m < kMaxMasters; ++m) font.glyphs.At(at)->SetAdvance(m, ShortPoint(0, 0));
    }
    if (index >= 0 && at != index) {
        font.SwapGlyphs(index, at);
        at = index;
    }
    return at;
}

// PrepareForOutput's autohinting of one master.
void AutohintUnhinted(CFontObject& font, int32_t master, const AutohintSettings& settings)
{
    AlignmentZone zones[kMaxFontZones];
    int32_t count = 0;
    GetAlignmentZones(font, zones, count, master);
    for (int32_t i = 0; i < font.glyphs.Count(); ++i) {
        CGlyph* g = font.glyphs.At(i);
        if (!g) continue;
        if (g->NodeCount() == 0) {
            g->DeleteHints();
            continue;
        }
        if (!g->HasContent(GLYPH_HAS_H_HINTS | GLYPH_HAS_V_HINTS)) {
            ScopedNodeIndex index(*g);
            Autohint(*g, master, zones, count, 1000, settings);
        }
        g->UpdateHintStatus();
    }
}

}  // namespace

void PrepareForOutput(CFontObject& font, int32_t flags, const AutohintSettings* autohint)
{
    EnsureGlyphAt(font, ".notdef", 0, false);
    if (flags & OUTPUT_TRUETYPE_ORDER) {
        EnsureGlyphAt(font, ".null", 1, true);
        // An empty glyph 2 with an advance serves as the carriage return,
        // unless it is the space, which has a place of its own.
        const CGlyph* g2 = font.GlyphAt(2);
        const bool keep = font.GlyphCount() >= 4 && g2 && g2->NodeCount() == 0 && g2->ComponentCount() == 0 &&
                          g2->Advance(0).x != 0 && !(g2->Name() && std::strcmp(g2->Name(), "space") == 0);
        if (!keep) {
            const char* name = IndexOf(font, "nonmarkingreturn") >= 0 ? "nonmarkingreturn" : "CR";
            EnsureGlyphAt(font, name, 2, false);
        }
    }
    const uint16_t spaceCode = font.fontInfo.charsetKind == 1 ? 0xF020 : 32;
    if ((flags & OUTPUT_SPACE) && IndexOf(font, "space") < 0) {
        const int32_t at = font.AddNewGlyph("space");
        if (CGlyph* g = font.GlyphAt(at)) {
            g->ClearCodes();
            g->AddCode(spaceCode);
        }
    }
    if ((flags & OUTPUT_TRUETYPE_ORDER) && IndexOf(font, "space") >= 0) EnsureGlyphAt(font, "space", 3, false);
    if (flags & OUTPUT_ZONES) MeasureVerticalMetricsAllScripts(font, 0);

    for (int32_t i = 0; i < font.glyphs.Count(); ++i) {
        CGlyph* g = font.glyphs.At(i);
        if (!g || !g->Hints()) continue;
        ScopedNodeIndex index(*g);
        if (g->HasOverlappingHints()) ResolveHintOverlaps(*g);
        g->UpdateHintStatus();
    }

    const AutohintSettings settings = autohint ? *autohint : AutohintSettings();
    for (int32_t m = 0; m < ParamMasters(font); ++m) {
        if (flags & OUTPUT_VERTICAL_METRICS) MeasureVerticalMetrics(font, m, VMETRIC_ALL);
        if (flags & OUTPUT_AUTOHINT) AutohintUnhinted(font, m, settings);
        if (flags & OUTPUT_AVERAGE_WIDTH) font.ComputeAverageWidth(m);
        if (flags & OUTPUT_FONT_BBOX) ComputeFontBBox(font, m);
    }
}

}  // namespace morvane
