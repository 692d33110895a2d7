// TrueType export: the glyph order, the glyph loop with its hinting, the
// glyph records and the kern table. The font-wide tables are in
// ttexporttables.cpp.
#include "ttconvert/ttexport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/safesave.h"
#include "geometry/autohint.h"
#include "geometry/fontzones.h"
#include "geometry/nodeedit.h"
#include "geometry/outlinewalk.h"
#include "metrics/applymetrics.h"
#include "model/codepages.h"
#include "model/errors.h"
#include "model/font.h"
#include "model/options.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttkern.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"
#include "ttconvert/ttexport_internal.h"
#include "ttconvert/ttimportglyphs.h"
#include "ttconvert/ttpointsink.h"

namespace morvane {

uint32_t TrueTypeExportFlags(const CProgramOptions& options)
{
    uint32_t flags = 0;
    if (options.tteHint) flags |= TTE_HINT;
    if (options.tteAutohint) flags |= TTE_AUTOHINT;
    if (options.tteKeep) flags |= TTE_KEEP;
    if (options.tteVisual) flags |= TTE_STORED;
    return flags;
}

CTrueTypeExporter::CTrueTypeExporter(std::string path) : path_(std::move(path)) {}

CTrueTypeExporter::~CTrueTypeExporter() = default;

bool CTrueTypeExporter::Fail(IoOutcome outcome, int32_t code, std::string reason)
{
    if (error_ == TTE_OK) {
        error_ = code;
        status_ = IoStatus::Failure(outcome, std::move(reason), -1, code);
    }
    return false;
}

bool CTrueTypeExporter::Cancel()
{
    if (error_ == TTE_OK) {
        error_ = TTE_CANCELLED;
        status_ = IoStatus::Cancelled(TTE_CANCELLED);
    }
    return false;
}

int32_t CTrueTypeExporter::Export(const CFontObject& font, ProgressCallback* progress, uint32_t flags,
                                  const uint16_t* codes, const std::vector<int32_t>* glyphList)
{
    std::vector<uint8_t> bytes;
    if (ExportToBytes(font, progress, flags, bytes, codes, glyphList) != TTE_OK) return error_;
    // The previous file is replaced only once the whole new one is written.
    IoStatus st = WriteFileSafely(path_, bytes);
    if (!st) {
        error_ = TTE_NOT_WRITTEN;
        status_ = st;
        status_.code = TTE_NOT_WRITTEN;
    }
    return error_;
}

int32_t CTrueTypeExporter::ExportToBytes(const CFontObject& font, ProgressCallback* progress, uint32_t flags,
                                         std::vector<uint8_t>& out, const uint16_t* codes,
                                         const std::vector<int32_t>* glyphList)
{
    error_ = TTE_OK;
    status_ = IoStatus::Success();
    out.clear();
    try {
        Build(font, progress, flags, codes, glyphList, out);
    } catch (const std::bad_alloc&) {
        Fail(IoOutcome::NoMemory, TTE_NOT_WRITTEN, "out of memory");
    } catch (int code) {
        // The geometry and hinting code throws its error numbers.
        const bool memory = code == ERR_BITMAP_NO_MEMORY || code == GEOM_ERR_NO_MEMORY;
        Fail(memory ? IoOutcome::NoMemory : IoOutcome::BadValue, TTE_NOT_WRITTEN,
             memory ? "out of memory" : "a glyph could not be converted (error " + std::to_string(code) + ")");
    }
    engine_.reset();
    compiler_.reset();
    madeNotdef_.reset();
    positions_.clear();
    nesting_.clear();
    if (error_ != TTE_OK) out.clear();
    return error_;
}

namespace {

// The glyph whose metrics a composite takes (its component with
// USE_MY_METRICS), or -1.
int32_t MetricsComponent(const TTGLYPH& g)
{
    if (g.kind != TT_GLYPH_COMPOSITE) return -1;
    for (const TTComponent& c : g.components)
        if (c.flags & USE_MY_METRICS) return c.glyphIndex;
    return -1;
}

// Composites with USE_MY_METRICS take their component's advance; one whose
// own advance was edited (ownAdvance) keeps it and loses the flag.
void TakeComponentAdvances(glyfTABLE& glyf, const std::vector<uint8_t>& ownAdvance)
{
    // A composite that takes the metrics of a component is as wide as that
    // component's glyph is written, whose advance may have been edited
    // since the font was read; so are composites that take theirs from it.
    const int32_t n = glyf.GlyphCount();
    for (int32_t i = 0; i < n && static_cast<size_t>(i) < ownAdvance.size(); ++i) {
        if (!ownAdvance[static_cast<size_t>(i)]) continue;
        for (TTComponent& c : glyf.Glyph(i)->components) c.flags &= static_cast<uint16_t>(~USE_MY_METRICS);
    }
    enum : uint8_t { kNew, kOnChain, kDone };
    std::vector<uint8_t> state(static_cast<size_t>(std::max(n, 0)), kNew);
    std::vector<int32_t> chain;
    for (int32_t i = 0; i < n; ++i) {
        chain.clear();
        int32_t g = i;
        while (g >= 0 && g < n && state[static_cast<size_t>(g)] == kNew) {
            state[static_cast<size_t>(g)] = kOnChain;
            chain.push_back(g);
            g = MetricsComponent(*glyf.Glyph(g));
        }
        // g ends the chain: outside the file, done (its advance final) or on
        // the chain itself (a circle: the advances stay).
        bool from = g >= 0 && g < n && state[static_cast<size_t>(g)] == kDone;
        for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
            if (from) glyf.Glyph(*k)->advanceWidth = glyf.Glyph(g)->advanceWidth;
            state[static_cast<size_t>(*k)] = kDone;
            from = true;
            g = *k;
        }
    }
}

}  // namespace

int32_t CTrueTypeExporter::Build(const CFontObject& font, ProgressCallback* progress, uint32_t flags,
                                 const uint16_t* codes, const std::vector<int32_t>* glyphList,
                                 std::vector<uint8_t>& out)
{
    flags_ = flags;
    scale_ = 1.0;
    instructionsChangeAdvance_ = false;
    deviceWidths_ = TTDeviceWidths();
    symbol_ = font.fontInfo.charsetKind == 1;
    msEncoding_ = symbol_ && !(flags & TTE_PLAIN) ? 0 : 1;

    TTF ttf(0);
    if (hasFixedTime_) ttf.SetFixedTime(fixedTime_);
    auto* head = ttf.GetTableAs<headTABLE>(TT_head);
    head->unitsPerEm = font.ttParams.unitsPerEm ? font.ttParams.unitsPerEm : 2048;
    ttf.EnsureTable(TT_hhea)->Reset();

    if (flags & TTE_PLAIN) {
        madeNotdef_ = std::make_unique<CGlyph>(1);
        madeNotdef_->SetName(".notdef");
        madeNotdef_->SetAdvance(0, ShortPoint(static_cast<int16_t>(RoundHalfDown(font.fontInfo.unitsPerEm * 0.5)), 0));
    }
    BuildGlyphOrder(font, glyphList);
    if (order_.size() > 0xFFFF)
        return Fail(IoOutcome::TooMany, TTE_NOT_WRITTEN,
                    "the font has " + std::to_string(order_.size()) + " glyphs; a TrueType file holds at most 65535"),
               error_;
    if (ProgressRange(progress, 0, static_cast<int32_t>(order_.size())) != 0)
        return Cancel(), error_;

    ComputeSwitches(font);
    const double fontUpm = font.fontInfo.unitsPerEm ? font.fontInfo.unitsPerEm : 1000;
    if (!on_.keep && !rehinted_) head->unitsPerEm = static_cast<uint16_t>(fontUpm);
    scale_ = head->unitsPerEm / fontUpm;
    keptUnits_ = on_.keep || rehinted_;
    importScale_ = fontUpm / head->unitsPerEm;

    engine_ = std::make_unique<CHintEngine>();
    engine_->Bind(nullptr, nullptr);
    compiler_ = std::make_unique<CHintCompiler>();
    if (!BuildFontPrograms(font, ttf)) return error_;
    if (!ExportGlyphs(font, ttf, progress)) return error_;

    auto* glyf = ttf.GetTableAs<glyfTABLE>(TT_glyf);
    std::vector<uint8_t> ownAdvance(static_cast<size_t>(glyf->GlyphCount()), 0);
    for (int32_t i = 0; i < glyf->GlyphCount(); ++i) {
        const CGlyph* g = GlyphOfPosition(font, i);
        ownAdvance[static_cast<size_t>(i)] = g && g->TTData() && !KeptAdvanceHolds(*g, 0);
    }
    TakeComponentAdvances(*glyf, ownAdvance);
    for (int i = 0; i < glyf->GlyphCount(); ++i) {
        TTGLYPH* g = glyf->Glyph(i);
        // A new record's bearing becomes its xMin; a kept one keeps its
        // distance from the box.
        const bool made = !g->boxKnown;
        g->UpdateBounds();
        if (made) g->leftSideBearing = g->xMin;
        g->topSideBearing = 0;
    }
    BuildFontTables(font, ttf, codes);

    if (!ttf.WriteToBytes(out)) {
        const IoStatus st = ttf.Status();
        return Fail(st.Outcome(), TTE_NOT_WRITTEN, st.Message()), error_;
    }
    return error_;
}


// ---- glyph order ------------------------------------------------------------

void CTrueTypeExporter::BuildGlyphOrder(const CFontObject& font, const std::vector<int32_t>* glyphList)
{
    const int32_t count = font.GlyphCount();
    order_.clear();
    positions_.assign(static_cast<size_t>(std::max(count, 0)), -1);
    auto place = [&](int32_t glyph) {
        if (glyph >= 0 && glyph < count && positions_[static_cast<size_t>(glyph)] < 0) {
            positions_[static_cast<size_t>(glyph)] = static_cast<int32_t>(order_.size());
            order_.push_back(glyph);
        }
    };

    if (flags_ & TTE_PLAIN) {
        // Position 0 is the made-up .notdef.
        order_.push_back(-1);
        if (glyphList) {
            for (int32_t g : *glyphList) place(g);
        } else {
            for (int32_t g = 0; g < count; ++g) place(g);
        }
        return;
    }
    if (glyphList) {
        for (int32_t g : *glyphList) place(g);
        return;
    }
    if (count == 0) return;
    place(0);
    if (!(flags_ & TTE_CODE_ORDER)) {
        if (font.SlotsBuilt()) {
            const int32_t last = std::min(font.LastSlot(), kEncodedSlots - 1);
            for (int32_t slot = 0; slot <= last; ++slot) {
                const int32_t g = font.GlyphIndexAtSlot(slot);
                if (g > 1) place(g);
            }
        }
    } else {
        for (int32_t g = 1; g < count; ++g) {
            const CGlyph* glyph = font.GlyphAt(g);
            if (!glyph) continue;
            for (int32_t k = 0; k < glyph->CodeCount(); ++k) {
                uint32_t code = glyph->CodeAt(k);
                if (symbol_ && code >= 0xF000) code -= 0xF000;
                if (MacRomanCodeOf(code) >= 0) {
                    place(g);
                    break;
                }
            }
        }
    }
    for (int32_t g = 1; g < count; ++g)
        if (font.GlyphAt(g)) place(g);
}

const CGlyph* CTrueTypeExporter::GlyphOfPosition(const CFontObject& font, int32_t position) const
{
    if (position < 0 || position >= static_cast<int32_t>(order_.size())) return nullptr;
    const int32_t g = order_[static_cast<size_t>(position)];
    return g < 0 ? madeNotdef_.get() : font.GlyphAt(g);
}

void CTrueTypeExporter::ComputeSwitches(const CFontObject& font)
{
    on_ = Switches();
    on_.hint = (flags_ & (TTE_HINT | TTE_PLAIN)) != 0;
    on_.keep = on_.hint && (flags_ & TTE_KEEP);
    on_.stored = on_.hint && (flags_ & (TTE_PLAIN | TTE_STORED));
    on_.autohint = on_.hint && (flags_ & TTE_AUTOHINT);
    bool anyKept = false, anyStored = false, anyToAutohint = false;
    for (size_t i = 0; i < order_.size(); ++i) {
        const CGlyph* g = GlyphOfPosition(font, static_cast<int32_t>(i));
        if (!g) continue;
        const bool kept = g->TTData() && !g->TTData()->instructions.empty();
        const bool stored = g->HintCommands() && !g->HintCommands()->empty();
        anyKept |= kept;
        anyStored |= stored;
        anyToAutohint |= g->NodeCount() > 1 && !(on_.keep && kept) && !(on_.stored && stored);
    }
    on_.keep = on_.keep && anyKept;
    on_.stored = on_.stored && anyStored;
    on_.autohint = on_.autohint && anyToAutohint;

    // Instructions made for one glyph beside the font's own programs and
    // control values do not agree with the kept glyphs: the glyph would
    // stand apart at small sizes. So a glyph whose outline changed (no kept
    // points left) has the whole font hinted anew, in the kept units.
    rehinted_ = false;
    if (!on_.keep || !(on_.autohint || on_.stored)) return;
    for (size_t i = 0; i < order_.size() && !rehinted_; ++i) {
        const CGlyph* g = GlyphOfPosition(font, static_cast<int32_t>(i));
        if (!g || g->NodeCount() <= 1 || HasKeptRecord(font, *g)) continue;
        const bool stored = g->HintCommands() && !g->HintCommands()->empty();
        rehinted_ = on_.autohint || (on_.stored && stored);
    }
    if (rehinted_) on_.keep = false;
}

bool CTrueTypeExporter::HasKeptRecord(const CFontObject& font, const CGlyph& glyph) const
{
    const CGlyphTTData* tt = glyph.TTData();
    return tt && (!tt->instructions.empty() || (tt->contourCount >= 1 && !tt->points.empty()) ||
                  KeptComponentsResolve(font, *tt));
}

// ---- the glyph loop ------------------------------------------------------------

namespace {

constexpr int32_t kBadNesting = INT32_MAX;


// Components of a glyph that the file holds as a composite (one with
// outline too is written as outline).
int32_t WrittenComponents(const CGlyph* g) { return g && g->NodeCount() == 0 ? g->ComponentCount() : 0; }

}  // namespace

int32_t CTrueTypeExporter::NestingDepth(const CFontObject& font, int32_t glyph) const
{
    const int32_t count = font.GlyphCount();
    if (glyph < 0 || glyph >= count) return 1;
    if (nesting_.size() != static_cast<size_t>(count)) nesting_.assign(static_cast<size_t>(count), -1);
    if (nesting_[static_cast<size_t>(glyph)] >= 0) return nesting_[static_cast<size_t>(glyph)];
    // Depth first without recursion: (glyph, next component).
    std::vector<std::pair<int32_t, int32_t>> stack = {{glyph, 0}};
    nesting_[static_cast<size_t>(glyph)] = -2;
    while (!stack.empty()) {
        auto& [n, k] = stack.back();
        const CGlyph* g = font.GlyphAt(n);
        if (k < WrittenComponents(g)) {
            const int32_t c = g->Components()->Get(k++).glyphIndex;
            if (c >= 0 && c < count && nesting_[static_cast<size_t>(c)] == -1) {
                nesting_[static_cast<size_t>(c)] = -2;
                stack.emplace_back(c, 0);
            }
            continue;
        }
        int32_t depth = 1;
        for (int32_t j = 0; j < WrittenComponents(g); ++j) {
            const int32_t c = g->Components()->Get(j).glyphIndex;
            const int32_t d = c >= 0 && c < count ? nesting_[static_cast<size_t>(c)] : 1;
            // A component still being measured is one this glyph is inside of.
            depth = d < 0 || d == kBadNesting ? kBadNesting : std::max(depth, d + 1);
            if (depth == kBadNesting) break;
        }
        nesting_[static_cast<size_t>(n)] = depth;
        stack.pop_back();
    }
    return nesting_[static_cast<size_t>(glyph)];
}

bool CTrueTypeExporter::ComponentsWritable(const CFontObject& font, const CGlyph& glyph) const
{
    for (int32_t k = 0; k < glyph.ComponentCount(); ++k) {
        const CGlyphComponent& c = glyph.Components()->Get(k);
        if (PositionOf(c.glyphIndex) < 0) return false;
        if (!FitsF2Dot14(c.scales[0].x) || !FitsF2Dot14(c.scales[0].y)) return false;
        if (!FitsInt16(c.offsets[0].x * scale_) || !FitsInt16(c.offsets[0].y * scale_)) return false;
    }
    // The glyph nests one deeper than its deepest component; a cycle or a
    // nesting deeper than the file allows is decomposed.
    for (int32_t k = 0; k < glyph.ComponentCount(); ++k)
        if (NestingDepth(font, glyph.Components()->Get(k).glyphIndex) >= kMaxComponentDepth) return false;
    return true;
}

std::unique_ptr<CGlyph> CTrueTypeExporter::WorkingCopy(const CFontObject& font, const CGlyph& glyph,
                                                       int64_t& nodesLeft, std::string& why) const
{
    // A glyph with both outline and components, or with a component the file
    // cannot hold as one, becomes outline: every component of it (in all
    // masters, before master 0 is taken), or the glyph is refused.
    std::unique_ptr<CGlyph> whole;
    if (glyph.ComponentCount() > 0 && (glyph.NodeCount() > 0 || !ComponentsWritable(font, glyph))) {
        whole = CGlyph::ConstructCopy(&glyph);
        if (whole->DecomposeAll(font.glyphs.List(), nodesLeft, &why) < 0) return nullptr;
    }
    const CGlyph& from = whole ? *whole : glyph;
    if (from.MasterCount() <= 1) return whole ? std::move(whole) : CGlyph::ConstructCopy(&glyph);
    // Master 0 of a Multiple Master glyph, with what the export reads.
    std::unique_ptr<CGlyph> copy = CGlyph::ConstructInstance(&from, 0, nullptr);
    copy->SetName(from.Name());
    copy->CopyCodesFrom(&from);
    copy->SetStatus(from.Status());
    if (from.TTData()) copy->EnsureTTData().CopyFrom(*from.TTData());
    if (const std::vector<uint8_t>* h = from.HintCommands())
        copy->SetHintCommands(h->data(), static_cast<int32_t>(h->size()));
    return copy;
}

bool CTrueTypeExporter::ExportGlyphs(const CFontObject& font, TTF& ttf, ProgressCallback* progress)
{
    auto* glyf = ttf.GetTableAs<glyfTABLE>(TT_glyf);
    const double fontUpm = font.fontInfo.unitsPerEm ? font.fontInfo.unitsPerEm : 1000;
    const int32_t count = static_cast<int32_t>(order_.size());
    int64_t nodesLeft = kFontNodeBudget;
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* source = GlyphOfPosition(font, i);
        std::unique_ptr<CGlyph> copy;
        if (source) {
            std::string why;
            copy = WorkingCopy(font, *source, nodesLeft, why);
            if (!copy) return Fail(IoOutcome::TooMany, TTE_NOT_WRITTEN, DecompositionRefusal(*source, why));
            // Hinted anew, the glyphs keep only their kept advances.
            if (!on_.keep && !rehinted_) copy->DeleteTTData();
            // Kept points, and a composite made simple that goes back as its
            // records, stay as they are.
            const bool keptProgram = on_.keep && HasKeptRecord(font, *copy);
            if (!keptProgram && copy->HasCurveNodes() && ConvertToQuadratic(*copy) < 0)
                return Fail(
                    IoOutcome::Unsupported, TTE_NOT_WRITTEN,
                    std::string("glyph '") + (source->Name() ? source->Name() : "") + "' could not be made quadratic");
        }
        std::unique_ptr<TTGLYPH> record = ConvertGlyph(fontUpm, ttf, copy.get(), font);
        if (record->Error() != 0)
            return Fail(TrueTypeErrorOutcome(record->Error()), TTE_NOT_WRITTEN,
                        "glyph " + std::to_string(i) + ": " + record->ErrorReason());
        if (!(on_.hint && on_.keep)) record->instructions.clear();
        if (copy) HintGlyph(font, *copy, *record);
        copy.reset();
        ttf.SetState(TT_SOURCE_CALCULATED);
        if (record->yPels > 1) instructionsChangeAdvance_ = true;
        glyf->AddGlyph(std::move(record));

        if (i % 5 == 0 && ProgressPosition(progress, i) != 0)
            return Cancel();
    }
    return true;
}

void CTrueTypeExporter::HintGlyph(const CFontObject& font, CGlyph& copy, TTGLYPH& record)
{
    // Only a record made from the outline has the copy's points to hint.
    const bool simpleBare = outlineTurned_ && record.kind == TT_GLYPH_SIMPLE && record.instructions.empty();
    const bool hasStored = copy.HintCommands() && !copy.HintCommands()->empty();
    const bool useAutohinter = on_.autohint && (!on_.stored || !hasStored) && simpleBare && copy.NodeCount() > 1;
    if (useAutohinter && !copy.HasContent(GLYPH_HAS_H_HINTS | GLYPH_HAS_V_HINTS | GLYPH_HAS_H_LINKS |
                                          GLYPH_HAS_V_LINKS)) {
        // The TrueType autohinter works from PostScript hints: the outline
        // autohinter supplies them first.
        copy.DeleteHints();
        copy.BuildIndex();
        AlignmentZone zones[kMaxFontZones];
        int32_t zoneCount = 0;
        GetAlignmentZones(font, zones, zoneCount, 0);
        zoneCount = std::min(zoneCount, kMaxAlignmentZones);
        Autohint(copy, 0, zones, zoneCount, font.fontInfo.unitsPerEm ? font.fontInfo.unitsPerEm : 1000,
                 AutohintSettings::FromOptions(g_Options));
    }
    if (!on_.hint || !(useAutohinter || on_.stored) || !simpleBare) return;
    if (!useAutohinter && !hasStored) return;

    CHintEngine& engine = *engine_;
    engine.SetGlyph(&copy);
    engine.SetPpem(48);
    if (useAutohinter) {
        engine.AutohintGlyph(&copy);
        if (engine.ExecuteCommands() != 0) throw static_cast<int>(ERR_BITMAP_NO_MEMORY);
    } else {
        // Commands naming points the glyph does not have are refused; the
        // others are compiled.
        engine.LoadGlyphCommands(&copy);
    }
    engine.RebuildCommandList();
    compiler_->SetEngine(&engine);
    compiler_->SetPointMap(pointMap_);
    if (compiler_->Compile() == 0 && compiler_->GlyphProgram()) {
        record.instructions = compiler_->GlyphProgram()->CopyOutOptimized();
    } else {
        record.instructions.clear();
    }
    if (!record.instructions.empty()) record.yPels = 25;
    engine.ClearCommands();
}

// ---- one glyph record -----------------------------------------------------------

namespace {

struct ContourSpan {
    int32_t first = 0, last = 0;
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int64_t area2 = 0;  // twice the signed area: above 0 counter-clockwise
};

// Whether the point lies inside the contour's polygon of points (even-odd).
bool Inside(const std::vector<TTPoint>& points, const ContourSpan& c, int32_t x, int32_t y)
{
    bool in = false;
    for (int32_t i = c.first, j = c.last; i <= c.last; j = i++) {
        const TTPoint& a = points[static_cast<size_t>(i)];
        const TTPoint& b = points[static_cast<size_t>(j)];
        if ((a.y > y) != (b.y > y)) {
            // x < a.x + (y - a.y) (b.x - a.x) / (b.y - a.y), without division.
            const int64_t lhs = int64_t{x - a.x} * (b.y - a.y);
            const int64_t rhs = int64_t{y - a.y} * (b.x - a.x);
            if (b.y > a.y ? lhs < rhs : lhs > rhs) in = !in;
        }
    }
    return in;
}

}  // namespace

std::vector<int32_t> TurnContours(TTGLYPH& record)
{
    std::vector<TTPoint>& points = record.points;
    std::vector<ContourSpan> spans;
    int32_t from = 0;
    for (const uint16_t end : record.endPoints) {
        const int32_t last = std::min<int32_t>(end, static_cast<int32_t>(points.size()) - 1);
        if (last < from) break;
        ContourSpan c;
        c.first = from;
        c.last = last;
        c.xMin = c.xMax = points[static_cast<size_t>(from)].x;
        c.yMin = c.yMax = points[static_cast<size_t>(from)].y;
        for (int32_t i = from, j = last; i <= last; j = i++) {
            const TTPoint& a = points[static_cast<size_t>(j)];
            const TTPoint& b = points[static_cast<size_t>(i)];
            c.area2 += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
            c.xMin = std::min<int32_t>(c.xMin, b.x);
            c.xMax = std::max<int32_t>(c.xMax, b.x);
            c.yMin = std::min<int32_t>(c.yMin, b.y);
            c.yMax = std::max<int32_t>(c.yMax, b.y);
        }
        spans.push_back(c);
        from = last + 1;
    }
    std::vector<int32_t> map(points.size());
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<int32_t>(i);
    for (size_t k = 0; k < spans.size(); ++k) {
        const ContourSpan& c = spans[k];
        // How many other contours hold every point of this one: an even
        // number makes it an outer contour. Contours that cross count as
        // apart.
        int32_t depth = 0;
        for (size_t o = 0; o < spans.size(); ++o) {
            const ContourSpan& other = spans[o];
            if (o == k || c.xMin < other.xMin || c.xMax > other.xMax || c.yMin < other.yMin || c.yMax > other.yMax)
                continue;
            bool all = true;
            for (int32_t i = c.first; i <= c.last && all; ++i)
                all = Inside(points, other, points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y);
            depth += all ? 1 : 0;
        }
        // Outer contours run clockwise, inner ones counter-clockwise; one
        // without area turns as an outline drawn the PostScript way does.
        const bool outer = depth % 2 == 0;
        const bool turn = c.area2 == 0 || (c.area2 > 0) == outer;
        if (!turn) continue;
        std::reverse(points.begin() + c.first + 1, points.begin() + c.last + 1);
        for (int32_t i = c.first + 1; i <= c.last; ++i) map[static_cast<size_t>(i)] = c.first + (c.last - i + 1);
    }
    return map;
}


bool CTrueTypeExporter::KeptComponentsResolve(const CFontObject& font, const CGlyphTTData& tt) const
{
    if (tt.contourCount < 0 || tt.components.empty()) return false;
    for (const CKeptComponent& kept : tt.components) {
        const CGlyph* child = font.GlyphAt(kept.glyphIndex);
        if (!child || !child->Name() || kept.glyphName != child->Name() || PositionOf(kept.glyphIndex) < 0) return false;
    }
    return true;
}

std::unique_ptr<TTGLYPH> CTrueTypeExporter::ConvertGlyph(double /*fontUnitsPerEm*/, TTF& ttf, const CGlyph* glyph,
                                                         const CFontObject& font)
{
    auto record = std::make_unique<TTGLYPH>();
    outlineTurned_ = false;
    if (const auto* head = ttf.GetTableAs<headTABLE>(TT_head)) record->unitsPerEm = head->unitsPerEm;
    if (!glyph) return record;

    // The glyph called "null" takes the standard name of the null glyph,
    // unless the font has a glyph of that name too.
    const char* name = glyph->Name();
    if (name && std::strcmp(name, "null") == 0 && !font.FindGlyph(".null")) name = ".null";
    if (name) record->name.SetName(name);
    record->SetState(TT_SOURCE_CALCULATED);
    record->loaded = 1;

    const CGlyphTTData* tt = glyph->TTData();
    // Keeping the file's data, the component records of a glyph whose
    // components were not edited go back as they were read: offsets, scales
    // and flags (metrics from a component included), without the rounding
    // of the font's own units. So does a composite the import made simple
    // (its components nested or matched by points) while its outline and
    // the glyphs it names are as they were.
    const bool keptFlattened = on_.keep && tt && glyph->ComponentCount() == 0 && KeptComponentsResolve(font, *tt);
    const bool keptComponents =
        on_.keep && tt && glyph->ComponentCount() > 0 && tt->ComponentsUnchanged(*glyph);
    const bool composite = glyph->ComponentCount() > 0 || keptFlattened;
    if (keptFlattened || keptComponents) {
        for (size_t k = 0; k < tt->components.size(); ++k) {
            const CKeptComponent& kept = tt->components[k];
            const int32_t child = keptFlattened ? kept.glyphIndex : glyph->Components()->Get(static_cast<int32_t>(k)).glyphIndex;
            record->AppendComponent({kept.flags, static_cast<uint16_t>(std::max(PositionOf(child), 0)), kept.arg1,
                                     kept.arg2, kept.scale, kept.xscale, kept.scale01, kept.scale10, kept.yscale});
        }
        record->kind = TT_GLYPH_COMPOSITE;
        record->numberOfContours = -1;
    } else if (composite) {
        for (int32_t k = 0; k < glyph->ComponentCount(); ++k) {
            const CGlyphComponent& c = glyph->Components()->Get(k);
            TTComponent comp;
            comp.Set(static_cast<uint16_t>(std::max(PositionOf(c.glyphIndex), 0)),
                     ClampInt16(RoundHalfAway(c.offsets[0].x * scale_)),
                     ClampInt16(RoundHalfAway(c.offsets[0].y * scale_)), true, false, false,
                     ClampInt16(RoundHalfAway(c.scales[0].x * 16384.0)),
                     ClampInt16(RoundHalfAway(c.scales[0].y * 16384.0)), 0, 0);
            // The import keeps the component flags in the status word; only
            // rounding to the grid carries over (the writer sets the rest).
            comp.flags |= static_cast<uint16_t>(glyph->Status() & ROUND_XY_TO_GRID);
            record->AppendComponent(comp);
        }
        record->kind = TT_GLYPH_COMPOSITE;
        record->numberOfContours = -1;
    }

    const bool keptSimple = tt && !composite && tt->contourCount >= 1 && !tt->points.empty();
    const bool keptRoad = on_.keep && tt &&
                          (keptSimple || (!tt->instructions.empty() && composite) || keptFlattened || keptComponents);
    if (!keptRoad) {
        record->advanceWidth = AdvanceOf(*glyph, 0);
        record->advanceHeight = AdvanceOf(*glyph, 1);
        if (!composite && glyph->NodeCount() > 1) {
            bool overflow = false;
            const double s = scale_;
            CTrueTypePointSink sink([&](std::span<const TTPoint> contour) {
                if (s == 1.0) {
                    record->AddContour(contour);
                    return;
                }
                std::vector<TTPoint> scaled(contour.begin(), contour.end());
                for (TTPoint& p : scaled) {
                    const int32_t x = RoundHalfDown(p.x * s), y = RoundHalfDown(p.y * s);
                    overflow |= !FitsInt16(x) || !FitsInt16(y);
                    p.x = ClampInt16(x);
                    p.y = ClampInt16(y);
                }
                record->AddContour(scaled);
            });
            WalkToPen(*glyph, sink, 0);
            pointMap_ = TurnContours(*record);
            outlineTurned_ = true;
            if (overflow) record->Fail(TT_ERR_BAD_GLYPH, "the outline does not fit 16-bit coordinates at the file's units per em");
        }
    } else {
        if (keptSimple) {
            // The kept points, contour by contour (ends checked).
            size_t from = 0;
            for (int32_t k = 0; k < tt->contourCount && record->Error() == 0; ++k) {
                const size_t end = k < static_cast<int32_t>(tt->contourEnds.size()) ? tt->contourEnds[static_cast<size_t>(k)] : 0;
                if (end < from || end >= tt->points.size()) {
                    record->Fail(TT_ERR_BAD_GLYPH, "the kept contour ends are malformed");
                    break;
                }
                std::vector<TTPoint> contour(tt->points.begin() + static_cast<std::ptrdiff_t>(from),
                                             tt->points.begin() + static_cast<std::ptrdiff_t>(end) + 1);
                for (TTPoint& p : contour) p.flags &= TT_ON_CURVE;
                record->AddContour(contour);
                from = end + 1;
            }
        }
        record->instructions = tt->instructions;
        record->advanceWidth = AdvanceOf(*glyph, 0);
        record->leftSideBearing = tt->leftSideBearing;
        record->advanceHeight = AdvanceOf(*glyph, 1);
        record->topSideBearing = tt->topSideBearing;
        record->yPels = tt->glyphByte;
        record->xMin = static_cast<int16_t>(tt->box.xMin);
        record->yMin = static_cast<int16_t>(tt->box.yMin);
        record->xMax = static_cast<int16_t>(tt->box.xMax);
        record->yMax = static_cast<int16_t>(tt->box.yMax);
        record->boxKnown = true;
    }
    return record;
}

bool CTrueTypeExporter::KeptAdvanceHolds(const CGlyph& glyph, int axis) const
{
    const CGlyphTTData* tt = glyph.TTData();
    if (!tt || !keptUnits_) return false;
    const ShortPoint advance = glyph.Advance(0);
    const int32_t kept = axis == 0 ? tt->advanceWidth : tt->advanceHeight;
    return Clamp16(ScaleUnits(kept, importScale_)) == (axis == 0 ? advance.x : advance.y);
}

uint16_t CTrueTypeExporter::AdvanceOf(const CGlyph& glyph, int axis) const
{
    // An advance the import read and nobody changed is written as the file
    // had it: scaling it back could land one unit off.
    if (KeptAdvanceHolds(glyph, axis))
        return axis == 0 ? glyph.TTData()->advanceWidth : glyph.TTData()->advanceHeight;
    const ShortPoint advance = glyph.Advance(0);
    const int32_t value = axis == 0 ? advance.x : advance.y;
    return static_cast<uint16_t>(std::clamp(RoundHalfDown(value * scale_), 0, 0xFFFF));
}

// ---- kerning ----------------------------------------------------------------------

void CTrueTypeExporter::BuildKernTable(const CFontObject& font, TTF& ttf)
{
    if (!font.HasKerning()) return;
    auto* kern = dynamic_cast<kernTABLE*>(ttf.EnsureTable(TT_kern));
    if (!kern) return;
    kern->Reset();
    kern->SetState(TT_SOURCE_CALCULATED);
    for (int32_t g = 0; g < font.GlyphCount(); ++g) {
        const CGlyph* glyph = font.GlyphAt(g);
        if (!glyph || glyph->KernPairCount() == 0) continue;
        const int32_t left = PositionOf(g);
        if (left < 0) continue;
        for (int32_t p = 0; p < glyph->KernPairCount(); ++p) {
            const int32_t value = glyph->KernValueAt(p, 0);
            // A pair whose glyph is not in the file, and a pair still waiting
            // for automatic kerning, is not written.
            const int32_t right = PositionOf(glyph->KernKeys().Get(p));
            if (value == 0 || value == KERN_VALUE_AUTOKERN || right < 0) continue;
            kern->SetPair(0, static_cast<uint16_t>(left), static_cast<uint16_t>(right),
                          ClampInt16(RoundHalfDown(value * scale_)));
        }
    }
}

}  // namespace morvane
