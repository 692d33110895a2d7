// Walks an outline read from arbitrary bytes through the path sinks: the
// outline builder alone, and with the extremes, quadratic and cubic filters
// in front. Every rebuild must succeed, the builder's normal form must be
// stable, and the walk must keep its contract (paired contours, pieces only
// inside a contour).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"
#include "model/bytestream.h"
#include "model/outline.h"

using namespace morvane;

namespace {

// Checks the order of the calls of a whole walk.
class ContractSink : public CPathSink {
public:
    void BeginPath() override { Expect(state_ == kIdle, kOutside); }
    void MoveTo(const IntPoint&) override { Expect(state_ == kOutside, kInside); }
    void QuadTo(const QuadSegment&, int) override { Expect(state_ == kInside, kInside); }
    void CurveTo(const CubicSegment&) override { Expect(state_ == kInside, kInside); }
    void LineTo(const IntPoint&) override { Expect(state_ == kInside, kInside); }
    void ClosePath() override { Expect(state_ == kInside || state_ == kOutside, kOutside); }
    int EndPath() override
    {
        Expect(state_ == kOutside, kIdle);
        return 0;
    }

private:
    enum State { kIdle, kOutside, kInside };
    void Expect(bool ok, State next)
    {
        if (!ok) std::abort();
        state_ = next;
    }
    State state_ = kIdle;
};

bool SameNodes(const COutline& a, const COutline& b)
{
    return a.Used() == b.Used() && a.NodeCount() == b.NodeCount() &&
           (a.Used() == 0 || std::memcmp(a.Buffer(), b.Buffer(), static_cast<size_t>(a.Used())) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16)) return 0;
    CByteStream in;
    in.AttachReadOnly(data, static_cast<int32_t>(size));
    COutline o;
    if (!o.ReadFromStream(in)) return 0;
    // The walk's contract holds for outlines that start with a contour.
    if (o.NodeCount() == 0 || o.NodeAt(0)->IsMove()) {
        ContractSink contract;
        WalkToPen(o, contract, 0);
    }
    for (int32_t master = 0; master < o.MasterCount() && master < 2; ++master) {
        COutline normal, again;
        RebuildOutline(o, master, OutlineFilter::kNone, normal);
        RebuildOutline(normal, 0, OutlineFilter::kNone, again);
        if (!SameNodes(normal, again)) std::abort();
        for (OutlineFilter f : {OutlineFilter::kExtremes, OutlineFilter::kQuadratic, OutlineFilter::kCubic}) {
            COutline rebuilt;
            RebuildOutline(o, master, f, rebuilt);
            if (f == OutlineFilter::kQuadratic && rebuilt.HasCurveNodes()) std::abort();
            if (f == OutlineFilter::kCubic && rebuilt.HasQuadraticNodes()) std::abort();
        }
        if (o.NodeCount() > 1) {
            COutline copy;
            copy.CopyNodes(o);
            AddNodesAtExtremes(copy, master);
        }
    }
    COutline every;
    if (RebuildEveryMaster(o, OutlineFilter::kQuadratic, every) && every.MasterCount() != o.MasterCount()) std::abort();
    return 0;
}
