#include "ttconvert/ttimportglyphs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "geometry/quadconvert.h"
#include "geometry/sinks.h"
#include "geometry/transform.h"
#include "model/errors.h"
#include "model/glyph.h"
#include "truetype/ttglyf.h"
#include "ttconvert/ttimport.h"

namespace morvane {

namespace {

// Fewer glyphs than this per thread are not worth a thread.
constexpr int32_t kGlyphsPerWorker = 64;

// The progress reports fall on every fifth glyph index.
constexpr int32_t kProgressStep = 5;

// How often the calling thread reports the progress of the workers.
constexpr std::chrono::milliseconds kProgressInterval{10};

// Point matching reaches only the first 65536 points placed before a
// component: the points after them are never collected.
constexpr size_t kMatchablePoints = 0x10000;

// The TrueType data the export writes back: metrics, box, points (those of
// the flattened outline for a composite made simple) and instructions.
void KeepGlyphData(CGlyph& glyph, const TTGLYPH& record, const TTOutline* flattened)
{
    glyph.DeleteTrueTypeData();
    // An empty glyph keeps its metrics: its advance goes back as it was.
    CGlyphTTData& d = glyph.EnsureTTData();
    d.advanceWidth = record.advanceWidth;
    d.leftSideBearing = record.leftSideBearing;
    d.advanceHeight = record.advanceHeight;
    d.topSideBearing = record.topSideBearing;
    d.glyphByte = record.yPels;
    d.box.xMin = record.xMin;
    d.box.yMin = record.yMin;
    d.box.xMax = record.xMax;
    d.box.yMax = record.yMax;
    if (flattened) {
        d.contourCount = static_cast<int16_t>(flattened->ends.size());
        d.contourEnds = flattened->ends;
        d.points = flattened->points;
        // The records it was made of, by the file's glyph indexes (the
        // import names them once every glyph has its name).
        for (const TTComponent& c : record.components)
            d.components.push_back({c.flags, c.arg1, c.arg2, c.scale, c.xscale, c.scale01, c.scale10, c.yscale,
                                    c.glyphIndex, ShortPoint(), ScalePair(), std::string()});
    } else if (record.kind == TT_GLYPH_EMPTY) {
        d.contourCount = 0;
    } else if (record.kind == TT_GLYPH_SIMPLE) {
        d.contourCount = record.numberOfContours;
        d.contourEnds = record.endPoints;
        d.points = record.points;
    } else {
        d.contourCount = record.numberOfContours < 0 ? record.numberOfContours : static_cast<int16_t>(-1);
        // The records beside the components made of them, one for one.
        const ComponentArray* made = glyph.Components();
        if (made && made->Count() == static_cast<int32_t>(record.components.size())) {
            for (int32_t k = 0; k < made->Count(); ++k) {
                const TTComponent& c = record.components[static_cast<size_t>(k)];
                const CGlyphComponent& m = made->Get(k);
                d.components.push_back({c.flags, c.arg1, c.arg2, c.scale, c.xscale, c.scale01, c.scale10, c.yscale,
                                        m.glyphIndex, m.offsets[0], m.scales[0], std::string()});
            }
        }
    }
    d.instructions = record.instructions;
}

// What the glyphs of one import may hold together: outline nodes and kept
// TrueType points. Each glyph is charged before its outline is built, so a
// font whose composites multiply its points stops at the budget. The
// glyph named is the first, in index order, at which the glyphs charged
// pass it: the same however many threads convert them.
class NodeBudget {
public:
    NodeBudget(int32_t glyphCount, int64_t limit)
        : limit_(limit), cost_(static_cast<size_t>(std::max(glyphCount, 0)), kUnmeasured)
    {
    }
    // False once the glyphs charged so far pass the budget.
    bool Charge(int32_t index, int64_t nodes)
    {
        cost_[static_cast<size_t>(index)] = nodes;
        return used_.fetch_add(nodes) + nodes <= limit_;
    }
    bool Passed() const { return used_.load() > limit_; }
    // The first glyph at which the glyphs charged, taken in index order up
    // to the first not charged, pass the budget; -1 when they do not.
    int32_t FirstOver() const
    {
        int64_t sum = 0;
        for (size_t i = 0; i < cost_.size() && cost_[i] != kUnmeasured; ++i) {
            sum += cost_[i];
            if (sum > limit_) return static_cast<int32_t>(i);
        }
        return -1;
    }
    IoStatus Failure(int32_t glyphIndex) const
    {
        IoStatus status = IoStatus::Failure(
            IoOutcome::TooMany,
            "the font's glyphs take more than " + std::to_string(limit_) + " nodes and TrueType points with this one",
            -1, TTIMPORT_FAILED);
        status.At("glyph " + std::to_string(glyphIndex));
        return status;
    }

private:
    static constexpr int64_t kUnmeasured = -1;
    const int64_t limit_;
    std::atomic<int64_t> used_{0};
    // By glyph index, written by the thread that converts the glyph.
    std::vector<int64_t> cost_;
};

// Converts one glyph after another; each thread has its own, with its own
// work storage, status and copies of the glyph records.
class GlyphConverter {
public:
    GlyphConverter(const GlyphConversion& conversion, const glyfTABLE& glyf) : conversion_(conversion), glyf_(glyf)
    {
    }

    // Glyph index of glyf: charged to the budget, converted, autohinted (on
    // request), its smooth nodes found. False, with Status() naming the
    // glyph, when it cannot be read or built. Once the budget is passed the
    // glyph is left unbuilt (out stays empty): the import fails.
    bool Convert(int32_t index, std::unique_ptr<CGlyph>& out, NodeBudget& budget)
    {
        std::unique_ptr<CGlyph> glyph;
        TTOutline outline;
        int32_t shift = 0;
        TTGLYPH* record = Copy(index);
        if (!record) return Fail(IoOutcome::BadValue, "the glyph cannot be read", index);
        if (!Read(*record, glyph, outline, shift)) return false;
        // At most one node per point and one more per contour (an on-curve
        // start for a contour that has none).
        const CGlyphTTData* kept = glyph->TTData();
        const auto nodes = static_cast<int64_t>(outline.points.size() + outline.ends.size() +
                                                (kept ? kept->points.size() : 0));
        if (!budget.Charge(index, nodes)) return true;
        if (!outline.points.empty() && !BuildOutline(*glyph, index, outline, shift)) return false;
        if (glyph->NodeCount() > 0) {
            if (glyph->NodeCount() > 10) glyph->BuildIndex();
            if (conversion_.flags & TTIMPORT_AUTOHINT) {
                Autohint(*glyph, 0, nullptr, 0, conversion_.unitsPerEm, conversion_.autohint);
                glyph->UpdateHintStatus();
            }
            const int32_t master = 0;
            DetectSmoothNodes(*glyph, &master);
            glyph->DropIndex();
        }
        out = std::move(glyph);
        return true;
    }

    const IoStatus& Status() const { return status_; }

private:
    // Everything taken from the record: the glyph with its advance, status,
    // components and kept TrueType data, and the outline (composites
    // flattened) with the shift that puts its leftmost point at the left
    // side bearing.
    bool Read(TTGLYPH& record, std::unique_ptr<CGlyph>& out, TTOutline& outline, int32_t& shift);
    bool BuildOutline(CGlyph& glyph, int32_t glyphIndex, const TTOutline& outline, int32_t shift);

    bool Fail(IoOutcome outcome, std::string reason, int32_t glyphIndex)
    {
        status_ = IoStatus::Failure(outcome, std::move(reason), -1, TTIMPORT_FAILED);
        status_.At("glyph " + std::to_string(glyphIndex));
        return false;
    }
    int32_t Scaled(int32_t v) const { return ScaleUnits(v, conversion_.scale); }

    // This thread's copy of the record of glyph index (cloned the first
    // time), which it loads and frees on its own; null when there is no
    // such glyph. The table's records are only read while glyphs are
    // converted, so the threads can read glyphs at the same time.
    TTGLYPH* Copy(int index)
    {
        const TTGLYPH* record = glyf_.Glyph(index);
        if (!record) return nullptr;
        if (copies_.empty()) copies_.resize(static_cast<size_t>(glyf_.GlyphCount()));
        std::unique_ptr<TTGLYPH>& copy = copies_[static_cast<size_t>(index)];
        if (!copy) {
            std::unique_ptr<TTObject> clone = record->Clone();
            if (auto* g = dynamic_cast<TTGLYPH*>(clone.get())) {
                (void)clone.release();
                copy.reset(g);
            }
        }
        return copy.get();
    }
    static TTGLYPH* CopyOf(void* converter, int index) { return static_cast<GlyphConverter*>(converter)->Copy(index); }

    const GlyphConversion& conversion_;
    const glyfTABLE& glyf_;
    IoStatus status_;
    // Sized by the glyph at hand: its points (one more per contour for an
    // inserted on-curve start) and contour ends.
    std::vector<int32_t> workX_, workY_;
    std::vector<uint8_t> workOn_;
    std::vector<int32_t> workEnds_;
    // By glyph index; a copy's parent is the glyf table, whose bytes it reads.
    std::vector<std::unique_ptr<TTGLYPH>> copies_;
};

bool GlyphConverter::Read(TTGLYPH& record, std::unique_ptr<CGlyph>& out, TTOutline& outline, int32_t& shift)
{
    const uint32_t flags = conversion_.flags;
    const bool onDemand = !record.resident && !record.loaded;
    if (onDemand && record.Load() != 0) {
        return Fail(TrueTypeErrorOutcome(record.Error()),
                    record.ErrorReason().empty() ? "the glyph cannot be read" : record.ErrorReason(),
                    record.glyphIndex);
    }
    struct Release {
        TTGLYPH& r;
        bool on;
        ~Release()
        {
            if (on) r.FreeData();
        }
    } release{record, onDemand};

    auto glyph = std::make_unique<CGlyph>(1);
    glyph->SetAdvance(0, ShortPoint(Clamp16(Scaled(record.advanceWidth)), Clamp16(Scaled(record.advanceHeight))));
    glyph->SetStatus(glyph->Status() & ~GLYPH_STATUS_LOW_MASK);
    if (record.kind == TT_GLYPH_EMPTY) {
        if (flags & TTIMPORT_KEEP_TT_DATA) KeepGlyphData(*glyph, record, nullptr);
        out = std::move(glyph);
        return true;
    }

    bool flatten = record.kind == TT_GLYPH_COMPOSITE;
    if (record.kind == TT_GLYPH_COMPOSITE && !(flags & TTIMPORT_FLATTEN) && !record.components.empty()) {
        const TTComponent& first = record.components.front();
        glyph->SetStatus((glyph->Status() & ~GLYPH_STATUS_LOW_MASK) |
                         (first.flags & (ROUND_XY_TO_GRID | WE_HAVE_INSTRUCTIONS)));
        flatten = !(first.flags & ARGS_ARE_XY_VALUES);
        for (const TTComponent& c : record.components) {
            const TTGLYPH* child = Copy(c.glyphIndex);
            if (!child) {
                flatten = true;  // the flattening reports the broken reference
                break;
            }
            if ((c.flags & WE_HAVE_A_TWO_BY_TWO) && (c.scale01 != 0 || c.scale10 != 0)) flatten = true;
            if (child->kind == TT_GLYPH_COMPOSITE) flatten = true;
        }
        if (!flatten) {
            // Every component a reference; the points of the simple ones are
            // collected (file units) for the point matching of later ones.
            // Each referenced glyph is read once, however often it is used,
            // and all of them together within the budget of a flattening.
            std::vector<TTPoint> collected;
            std::unordered_map<uint16_t, std::vector<TTPoint>> childPoints;
            uint64_t pointsRead = 0;
            ComponentArray& components = glyph->EnsureComponents();
            components.Reserve(static_cast<int32_t>(record.components.size()));
            for (const TTComponent& c : record.components) {
                TTGLYPH* child = Copy(c.glyphIndex);
                CGlyphComponent comp;
                comp.glyphIndex = c.glyphIndex;
                double sx = 1.0, sy = 1.0;
                if (c.flags & WE_HAVE_A_SCALE) {
                    sx = sy = c.scale / 16384.0;
                } else if (c.flags & (WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO)) {
                    sx = c.xscale / 16384.0;
                    sy = c.yscale / 16384.0;
                }
                comp.scales[0] = {sx, sy};
                const auto scaled = [sx, sy](TTPoint p) {
                    p.x = Clamp16(static_cast<int32_t>(std::ceil(p.x * sx - 0.5)));
                    p.y = Clamp16(static_cast<int32_t>(std::ceil(p.y * sy - 0.5)));
                    return p;
                };
                std::span<const TTPoint> source;
                if (child->kind == TT_GLYPH_SIMPLE) {
                    auto known = childPoints.find(c.glyphIndex);
                    if (known == childPoints.end()) {
                        TTOutline sub;
                        if (child->GetOutline(sub, CopyOf, this) != 0) {
                            return Fail(TrueTypeErrorOutcome(child->Error()), child->ErrorReason(), record.glyphIndex);
                        }
                        pointsRead += sub.points.size();
                        if (pointsRead > kMaxFlattenPoints) {
                            return Fail(IoOutcome::TooMany,
                                        "its components take more than " + std::to_string(kMaxFlattenPoints) +
                                            " points to place",
                                        record.glyphIndex);
                        }
                        known = childPoints.emplace(c.glyphIndex, std::move(sub.points)).first;
                    }
                    source = known->second;
                }
                // Of the component's own points only the matching one is
                // needed; a missing matched point leaves it unmoved.
                TTPoint matchingPoint;
                std::span<const TTPoint> placedChild;
                TTComponent toMatch = c;
                if (!(c.flags & ARGS_ARE_XY_VALUES) && static_cast<uint16_t>(c.arg2) < source.size()) {
                    matchingPoint = scaled(source[static_cast<uint16_t>(c.arg2)]);
                    placedChild = std::span<const TTPoint>(&matchingPoint, 1);
                    toMatch.arg2 = 0;
                }
                int32_t dx = 0, dy = 0;
                ComponentOffset(toMatch, collected, placedChild, dx, dy);
                comp.offsets[0] = ShortPoint(Clamp16(Scaled(dx)), Clamp16(Scaled(dy)));
                for (size_t k = 0; k < source.size() && collected.size() < kMatchablePoints; ++k) {
                    TTPoint p = scaled(source[k]);
                    p.x = Clamp16(p.x + dx);
                    p.y = Clamp16(p.y + dy);
                    collected.push_back(p);
                }
                components.Append(&comp, 1);
            }
            if (flags & TTIMPORT_KEEP_TT_DATA) KeepGlyphData(*glyph, record, nullptr);
            out = std::move(glyph);
            return true;
        }
    }

    if (flatten) {
        if (record.GetOutline(outline, CopyOf, this) != 0) {
            return Fail(TrueTypeErrorOutcome(record.Error()),
                        record.ErrorReason().empty() ? "a composite cannot be resolved" : record.ErrorReason(),
                        record.glyphIndex);
        }
    } else {
        outline.points = record.points;
        outline.ends = record.endPoints;
    }
    if (flags & TTIMPORT_KEEP_TT_DATA) KeepGlyphData(*glyph, record, flatten ? &outline : nullptr);
    shift = static_cast<int16_t>(record.xMin - record.leftSideBearing);
    out = std::move(glyph);
    return true;
}

bool GlyphConverter::BuildOutline(CGlyph& glyph, int32_t glyphIndex, const TTOutline& outline, int32_t shift)
{
    // Points scaled to the font's units per em, the leftmost at the left
    // side bearing. Room for one more point per contour: a contour without
    // an on-curve point gets one.
    const size_t n = outline.points.size();
    const size_t room = n + outline.ends.size();
    workX_.resize(room);
    workY_.resize(room);
    workOn_.resize(room);
    workEnds_.assign(outline.ends.begin(), outline.ends.end());
    for (size_t i = 0; i < n; ++i) {
        const TTPoint& p = outline.points[i];
        workX_[i] = Scaled(static_cast<int16_t>(p.x - shift));
        workY_[i] = Scaled(p.y);
        workOn_[i] = p.OnCurve() ? 1 : 0;
    }

    // Each contour begins with its first on-curve point.
    size_t used = n;
    int32_t start = 0;
    std::vector<int32_t> rx, ry;
    std::vector<uint8_t> ron;
    for (size_t k = 0; k < workEnds_.size(); ++k) {
        const int32_t end = workEnds_[k];
        if (end < start || static_cast<size_t>(end) >= used) {
            return Fail(IoOutcome::BadValue, "its contour ends are out of order or past its points", glyphIndex);
        }
        int32_t firstOn = -1;
        for (int32_t i = start; i <= end; ++i)
            if (workOn_[static_cast<size_t>(i)]) {
                firstOn = i;
                break;
            }
        if (firstOn > start) {
            const auto s = static_cast<std::ptrdiff_t>(start), f = static_cast<std::ptrdiff_t>(firstOn),
                       e = static_cast<std::ptrdiff_t>(end) + 1;
            std::rotate(workX_.begin() + s, workX_.begin() + f, workX_.begin() + e);
            std::rotate(workY_.begin() + s, workY_.begin() + f, workY_.begin() + e);
            std::rotate(workOn_.begin() + s, workOn_.begin() + f, workOn_.begin() + e);
        } else if (firstOn < 0 && end > start) {
            // No on-curve point: one at the midpoint of the first and the last.
            const int32_t mx = (workX_[static_cast<size_t>(start)] + workX_[static_cast<size_t>(end)]) / 2;
            const int32_t my = (workY_[static_cast<size_t>(start)] + workY_[static_cast<size_t>(end)]) / 2;
            const auto s = static_cast<std::ptrdiff_t>(start), u = static_cast<std::ptrdiff_t>(used);
            std::rotate(workX_.begin() + s, workX_.begin() + u, workX_.begin() + u + 1);
            std::rotate(workY_.begin() + s, workY_.begin() + u, workY_.begin() + u + 1);
            std::rotate(workOn_.begin() + s, workOn_.begin() + u, workOn_.begin() + u + 1);
            workX_[static_cast<size_t>(start)] = mx;
            workY_[static_cast<size_t>(start)] = my;
            workOn_[static_cast<size_t>(start)] = 1;
            ++used;
            for (size_t j = k; j < workEnds_.size(); ++j) ++workEnds_[j];
        }
        start = workEnds_[k] + 1;
    }

    glyph.ReserveTotal(static_cast<int32_t>(std::min<size_t>(used * 14, INT32_MAX / 2)));
    COutlineBuilderSink sink(&glyph);
    try {
        CubicCurveBuilder curves(sink);
        const bool cubic = conversion_.flags & TTIMPORT_CUBIC;
        const bool reverse = conversion_.flags & TTIMPORT_REVERSE;
        start = 0;
        for (int32_t end : workEnds_) {
            if (end > start) {
                auto at = [&](int32_t i) {
                    return IntPoint(workX_[static_cast<size_t>(i)], workY_[static_cast<size_t>(i)]);
                };
                if (cubic)
                    curves.Start(at(start));
                else
                    sink.MoveTo(at(start));
                for (int32_t j = 0; j < end - start; ++j) {
                    const int32_t i = reverse ? end - j : start + 1 + j;
                    if (cubic)
                        curves.AddPoint(at(i), workOn_[static_cast<size_t>(i)]);
                    else
                        sink.AddPoint(at(i), workOn_[static_cast<size_t>(i)]);
                }
                if (cubic)
                    curves.Close();
                else
                    sink.ClosePath();
            }
            start = end + 1;
        }
    } catch (const GeomError& e) {
        return Fail(IoOutcome::BadValue, std::string("its outline cannot be built: ") + e.what(), glyphIndex);
    }
    if (sink.EndPath() != OUTLINE_OK) {
        return Fail(IoOutcome::BadValue, "its outline cannot be stored", glyphIndex);
    }
    return true;
}

}  // namespace

int32_t GlyphWorkerCount(int32_t requested, int32_t glyphCount)
{
    int32_t workers = requested;
    if (workers <= 0) {
        const auto processors = static_cast<int32_t>(
            std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(kMaxImportWorkers)));
        workers = std::min(std::max(processors, 1), glyphCount / kGlyphsPerWorker);
    }
    return std::clamp(workers, 1, std::max(std::min(glyphCount, kMaxImportWorkers), 1));
}

namespace {

int32_t Cancelled(IoStatus& status)
{
    status = IoStatus::Cancelled(TTIMPORT_CANCELLED);
    return TTIMPORT_CANCELLED;
}

// One glyph after the other on the calling thread.
int32_t ConvertInOrder(const glyfTABLE& glyf, const GlyphConversion& conversion, ProgressCallback* progress,
                       std::vector<std::unique_ptr<CGlyph>>& out, IoStatus& status)
{
    GlyphConverter converter(conversion, glyf);
    const auto count = static_cast<int32_t>(out.size());
    NodeBudget budget(count, conversion.nodeBudget);
    for (int32_t i = 0; i < count; ++i) {
        if (!converter.Convert(i, out[static_cast<size_t>(i)], budget)) {
            status = converter.Status();
            return TTIMPORT_FAILED;
        }
        if (budget.Passed()) {
            status = budget.Failure(i);
            return TTIMPORT_FAILED;
        }
        if (i % kProgressStep == 0 && ProgressPosition(progress, i) != 0) return Cancelled(status);
    }
    return TTIMPORT_OK;
}

// What the workers of one conversion share.
struct GlyphPool {
    GlyphPool(const glyfTABLE& table, const GlyphConversion& settings, std::vector<std::unique_ptr<CGlyph>>& glyphs)
        : glyf(table),
          conversion(settings),
          out(glyphs),
          count(static_cast<int32_t>(glyphs.size())),
          budget(count, settings.nodeBudget)
    {
    }

    const glyfTABLE& glyf;
    const GlyphConversion& conversion;
    std::vector<std::unique_ptr<CGlyph>>& out;
    const int32_t count;
    NodeBudget budget;
    // The next glyph to take, the glyphs converted, the lowest glyph that
    // failed (kNone while none has).
    static constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> done{0};
    std::atomic<int32_t> firstFailure{kNone};
    std::atomic<bool> stop{false};
    // Guards running; wakes the calling thread when a worker ends.
    std::mutex signalLock;
    std::condition_variable signal;
    int32_t running = 0;
};

struct Worker {
    explicit Worker(GlyphPool& pool) : converter(pool.conversion, pool.glyf) {}
    GlyphConverter converter;
    int32_t failedAt = GlyphPool::kNone;
    std::exception_ptr error;
    std::thread thread;
};

void RunWorker(GlyphPool& pool, Worker& worker)
{
    while (!pool.stop.load()) {
        // The glyphs are taken in order, so every glyph below one that
        // failed is still converted: the failure reported is the lowest.
        const int32_t i = pool.next.fetch_add(1);
        if (i >= pool.count || i >= pool.firstFailure.load()) break;
        bool ok = false;
        try {
            ok = worker.converter.Convert(i, pool.out[static_cast<size_t>(i)], pool.budget);
        } catch (...) {
            worker.error = std::current_exception();
        }
        if (!ok) {
            worker.failedAt = i;
            int32_t lowest = pool.firstFailure.load();
            while (i < lowest && !pool.firstFailure.compare_exchange_weak(lowest, i)) {
            }
            break;
        }
        // Past the budget: the glyphs taken are finished, so that the glyph
        // that passed it, in index order, is known.
        if (pool.budget.Passed()) break;
        pool.done.fetch_add(1);
    }
    const std::lock_guard<std::mutex> hold(pool.signalLock);
    --pool.running;
    pool.signal.notify_one();
}

// The progress step (a fifth of the glyph index) that done converted
// glyphs have reached; -1 before the first.
int32_t StepOf(int32_t done) { return done > 0 ? (done - 1) / kProgressStep : -1; }

int32_t ConvertOnWorkers(const glyfTABLE& glyf, const GlyphConversion& conversion, int32_t workers,
                         ProgressCallback* progress, std::vector<std::unique_ptr<CGlyph>>& out, IoStatus& status)
{
    GlyphPool pool(glyf, conversion, out);
    std::vector<std::unique_ptr<Worker>> crew;
    crew.reserve(static_cast<size_t>(workers));
    // Every way out, a throwing progress callback included, stops and joins
    // the workers.
    struct Joiner {
        GlyphPool& pool;
        std::vector<std::unique_ptr<Worker>>& crew;
        ~Joiner()
        {
            pool.stop.store(true);
            for (auto& w : crew)
                if (w->thread.joinable()) w->thread.join();
        }
    } joiner{pool, crew};
    for (int32_t k = 0; k < workers; ++k) {
        auto worker = std::make_unique<Worker>(pool);
        {
            const std::lock_guard<std::mutex> hold(pool.signalLock);
            ++pool.running;
        }
        try {
            worker->thread = std::thread(RunWorker, std::ref(pool), std::ref(*worker));
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started do the work.
            const std::lock_guard<std::mutex> hold(pool.signalLock);
            --pool.running;
            break;
        }
        crew.push_back(std::move(worker));
    }
    if (crew.empty()) return ConvertInOrder(glyf, conversion, progress, out, status);

    bool cancelled = false;
    {
        int32_t reported = -1;
        std::unique_lock<std::mutex> lock(pool.signalLock);
        for (;;) {
            if (progress)
                pool.signal.wait_for(lock, kProgressInterval, [&] { return pool.running == 0; });
            else
                pool.signal.wait(lock, [&] { return pool.running == 0; });
            const bool finished = pool.running == 0;
            const int32_t step = StepOf(pool.done.load());
            if (step > reported && pool.firstFailure.load() == GlyphPool::kNone) {
                reported = step;
                lock.unlock();
                const int32_t answer = ProgressPosition(progress, step * kProgressStep);
                lock.lock();
                if (answer != 0) {
                    cancelled = true;
                    pool.stop.store(true);
                    pool.signal.wait(lock, [&] { return pool.running == 0; });
                    break;
                }
            }
            if (finished) break;
        }
    }
    for (auto& w : crew) w->thread.join();
    if (cancelled) return Cancelled(status);

    const Worker* failed = nullptr;
    for (const auto& w : crew)
        if (w->failedAt != GlyphPool::kNone && (!failed || w->failedAt < failed->failedAt)) failed = w.get();
    const int32_t over = pool.budget.FirstOver();
    if (over >= 0 && (!failed || over < failed->failedAt)) {
        status = pool.budget.Failure(over);
        return TTIMPORT_FAILED;
    }
    if (!failed) return TTIMPORT_OK;
    if (failed->error) std::rethrow_exception(failed->error);
    status = failed->converter.Status();
    return TTIMPORT_FAILED;
}

}  // namespace

int32_t ConvertGlyphs(const glyfTABLE& glyf, const GlyphConversion& conversion, int32_t workers, ProgressCallback* progress,
                      std::vector<std::unique_ptr<CGlyph>>& out, IoStatus& status)
{
    if (workers <= 1) return ConvertInOrder(glyf, conversion, progress, out, status);
    return ConvertOnWorkers(glyf, conversion, workers, progress, out, status);
}

}  // namespace morvane
