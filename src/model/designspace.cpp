/*
 * Turns a position on the design axes into one weight per master, blends per-master values with
 * such weights, and goes back from weights to a position. WeightsFromDesign normalizes each
 * coordinate through its axis map and multiplies the axis factors; DesignFromWeights sums the
 * masters' normalized coordinates and maps the sums back. The counts are public fields, so the
 * loops bound them by the array sizes before indexing. Axes and maps must be in place before
 * weights, instance names or master labels are made from them.
 */
#include "model/designspace.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/bytestream.h"
#include "model/rounding.h"
#include "model/types.h"

namespace morvane {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    // The loop ends with the shorter string, so this holds only when both ended together: "wid"
    // does not equal "width".
    return *a == *b;
}

// destSize must be at least 1. A longer source is cut to leave room for the terminator, so a
// 32-byte name keeps 31 characters; null gives an empty string.
void CopyCapped(char* dest, size_t destSize, const char* src)
{
    size_t n = src ? std::strlen(src) : 0;
    if (n >= destSize) n = destSize - 1;
    if (n) std::memcpy(dest, src, n);
    dest[n] = '\0';
}

// Copying the bytes out lets the value lie at any alignment.
template <typename V>
V LoadAt(const void* base, size_t offset)
{
    V v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + offset, sizeof v);
    return v;
}

}  // namespace

// --- WeightVector -----------------------------------------------------------

WeightVector WeightVector::ConstructWithCount(int32_t n)
{
    // The defaults stay in force whatever n is: weight 0 is 1, the others 0.
    WeightVector w;
    w.count = n;
    return w;
}

int32_t WeightVector::SetSingleMaster(int32_t i)
{
    for (double& w : weights) w = 0.0;
    // An index out of range leaves all weights 0.
    if (i >= 0 && i < kMaxMasters) weights[i] = 1.0;
    return i;
}

void WeightVector::Assign(const WeightVector* other)
{
    if (other) *this = *other;
}

int WeightVector::IsPureMaster() const
{
    for (int32_t i = 0; i < UsedCount(); ++i)
        if (weights[i] > 0.0 && weights[i] < 1.0) return 0;
    return 1;
}

void WeightVector::SetEqual()
{
    if (count <= 0) return;
    for (int32_t i = 0; i < UsedCount(); ++i) weights[i] = 1.0 / count;
}

// The sum is rounded once, after the last master: 100 and 101 at weights 0.5 and 0.5 make 100.5,
// which gives 100.
int32_t WeightVector::BlendShort(const void* values, int32_t stride) const
{
    double sum = 0.0;
    for (int32_t i = 0; i < UsedCount(); ++i)
        sum += weights[i] * LoadAt<int16_t>(values, static_cast<size_t>(i) * stride);
    return RoundHalfDown(sum);
}

int32_t WeightVector::BlendInt(const void* values, int32_t stride) const
{
    double sum = 0.0;
    for (int32_t i = 0; i < UsedCount(); ++i)
        sum += weights[i] * LoadAt<int32_t>(values, static_cast<size_t>(i) * stride);
    return RoundHalfDown(sum);
}

double WeightVector::BlendDouble(const void* values, int32_t stride) const
{
    double sum = 0.0;
    for (int32_t i = 0; i < UsedCount(); ++i) sum += weights[i] * LoadAt<double>(values, static_cast<size_t>(i) * stride);
    return sum;
}

ShortPoint& WeightVector::BlendPoint(ShortPoint& out, const ShortPoint* points) const
{
    const int32_t stride = static_cast<int32_t>(sizeof(ShortPoint));
    // Both coordinates are blended before out is written, so out may be one of the points.
    int32_t x = BlendShort(&points[0].x, stride);
    int32_t y = BlendShort(&points[0].y, stride);
    out = ShortPoint(Low16(x), Low16(y));
    return out;
}

void WeightVector::Write(CByteStream& stream) const
{
    stream.PutNumber(count);
    for (int32_t i = 0; i < UsedCount(); ++i) {
        // The small bias keeps a value that was read back from its stored form
        // (a whole number times 1e-8) from drifting down on the next write.
        double scaled = weights[i] * 100000000.0;
        // The bias points away from zero for either sign. A weight of 0.25 is stored as 25000000.
        scaled += scaled < 0 ? -1e-6 : 1e-6;
        stream.PutNumber(TruncToInt(scaled));
    }
}

int WeightVector::Read(CByteStream& stream)
{
    int32_t n;
    if (!stream.TryGetNumber(n) || n > kMaxMasters) return 0;
    // Weights are collected here first, so that data cut short halfway leaves the vector as it
    // was.
    double read[kMaxMasters];
    for (int32_t i = 0; i < n; ++i) {
        int32_t v;
        if (!stream.TryGetNumber(v)) return 0;
        read[i] = v * 0.00000001;
    }
    count = n;
    for (int32_t i = 0; i < n; ++i) weights[i] = read[i];
    return 1;
}

// --- Axes -------------------------------------------------------------------

void AxisTypeAbbreviation(char out[6], const char* axisName)
{
    const char* name = axisName ? axisName : "";
    if (EqualNoCase(name, "width"))
        std::strcpy(out, "Wd");
    else if (EqualNoCase(name, "weight"))
        std::strcpy(out, "Wt");
    else if (EqualNoCase(name, "opticalsize"))
        std::strcpy(out, "Op");
    else if (EqualNoCase(name, "serif"))
        std::strcpy(out, "Sr");
    else {
        // An empty name gives an empty type, which EnsureAxisType treats as not yet set.
        size_t n = 0;
        while (n < 2 && name[n]) {
            out[n] = name[n];
            ++n;
        }
        out[n] = '\0';
    }
}

CDesignAxis::CDesignAxis(const char* axisName)
{
    if (axisName) {
        CopyCapped(name, sizeof name, axisName);
        CopyCapped(label, sizeof label, axisName);
        AxisTypeAbbreviation(type, name);
    }
}

// --- CDesignSpace -----------------------------------------------------------

CDesignSpace::CDesignSpace()
{
    CopyCapped(masters[0].label, sizeof masters[0].label, "Untitled");
    masters[0].number = 1;
}

CDesignSpace::CDesignSpace(const CDesignSpace& o) { *this = o; }

CDesignSpace& CDesignSpace::operator=(const CDesignSpace& o)
{
    // Without this check the memcpy calls below would copy blocks onto themselves, which memcpy
    // does not allow.
    if (this == &o) return *this;
    axisCount = o.axisCount;
    // Axes are owned through unique_ptr, so each one is cloned; an axis held here before is freed.
    for (int i = 0; i < kMaxAxes; ++i) axes[i] = o.axes[i] ? std::make_unique<CDesignAxis>(*o.axes[i]) : nullptr;
    std::memcpy(mapPointCounts, o.mapPointCounts, sizeof mapPointCounts);
    std::memcpy(designMaps, o.designMaps, sizeof designMaps);
    std::memcpy(masters, o.masters, sizeof masters);
    masterCount = o.masterCount;
    return *this;
}

int32_t CDesignSpace::MapCount(int32_t axis) const
{
    if (axis < 0 || axis >= kMaxAxes) return 0;
    int32_t n = mapPointCounts[axis];
    return n < 0 ? 0 : (n > kMaxMapPoints ? kMaxMapPoints : n);
}

// Finds the first segment whose upper end reaches v and interpolates in it. With map points 200 ->
// 0 and 800 -> 1, 350 gives 0 + 1 / 600 * 150 = 0.25. Outside the map the result is held at 0 or
// 1. The search relies on design values in ascending order.
double CDesignSpace::NormalizeCoordinate(int32_t axis, double v) const
{
    int32_t n = MapCount(axis);
    if (n < 2) return 0.0;  // no usable map
    const DesignMapPoint* p = designMaps[axis];
    if (v < p[0].design) return 0.0;
    if (v > p[n - 1].design) return 1.0;
    for (int32_t k = 1; k < n; ++k) {
        if (v <= p[k].design) {
            double span = p[k].design - p[k - 1].design;
            // Two points at the same design value would divide by zero; the upper one's value is
            // taken.
            if (span == 0.0) return p[k].normalized;
            return p[k - 1].normalized + (p[k].normalized - p[k - 1].normalized) / span * (v - p[k - 1].design);
        }
    }
    // Only a NaN gets here, since any other v meets the loop's test at the last point at the
    // latest.
    return 1.0;
}

// The inverse of NormalizeCoordinate inside the map, but not held at the ends: with 200 -> 0 and
// 800 -> 1, 0.25 gives 350 and 1.1 gives 860. Values below the first point extend the first
// segment.
double CDesignSpace::DenormalizeCoordinate(int32_t axis, double t) const
{
    int32_t n = MapCount(axis);
    if (n == 0) return 0.0;
    const DesignMapPoint* p = designMaps[axis];
    if (n == 1) return p[0].design;
    int32_t k = 1;
    while (k < n && !(t <= p[k].normalized)) ++k;
    if (k == n) k = n - 1;  // above the last value: extend the last segment
    double span = p[k].normalized - p[k - 1].normalized;
    if (span == 0.0) return p[k - 1].design;
    return p[k - 1].design + (p[k].design - p[k - 1].design) / span * (t - p[k - 1].normalized);
}

// A master's weight is the product over the axes of |1 - x - c|, c being its coordinate: 1 - x for
// a master at 0, x for one at 1. At x = 0.25 on one axis, masters at 0 and 1 get 0.75 and 0.25.
// The weights sum to 1 when the masters fill each corner of the space once. Entries past the
// master count keep their old values.
void CDesignSpace::WeightsFromDesign(const double* design, WeightVector& out) const
{
    int32_t used = masterCount < 1 ? 1 : (masterCount > kMaxMasters ? kMaxMasters : masterCount);
    out.count = used;
    for (int32_t j = 0; j < used; ++j) out.weights[j] = 1.0;
    int32_t axesUsed = axisCount < 0 ? 0 : (axisCount > kMaxAxes ? kMaxAxes : axisCount);
    for (int32_t i = 0; i < axesUsed; ++i) {
        double x = NormalizeCoordinate(i, design[i]);
        for (int32_t j = 0; j < used; ++j) out.weights[j] *= std::fabs(1.0 - x - masters[j].coordinates[i]);
    }
}

void CDesignSpace::DesignFromWeights(const WeightVector& w, double design[kMaxAxes]) const
{
    for (int i = 0; i < kMaxAxes; ++i) design[i] = 0.0;
    int32_t used = masterCount < 1 ? 1 : (masterCount > kMaxMasters ? kMaxMasters : masterCount);
    int32_t axesUsed = axisCount < 0 ? 0 : (axisCount > kMaxAxes ? kMaxAxes : axisCount);
    for (int32_t i = 0; i < axesUsed; ++i) {
        double s = 0.0;
        for (int32_t j = 0; j < used; ++j) {
            // A master the vector has no weight for takes the first weight.
            double wj = j < w.count ? w.weights[j] : w.weights[0];
            s += masters[j].coordinates[i] * wj;
        }
        design[i] = DenormalizeCoordinate(i, s);
    }
}

int32_t CDesignSpace::AxisIndex(const char* name) const
{
    if (!name) return -1;
    for (int32_t i = 0; i < axisCount && i < kMaxAxes; ++i)
        if (axes[i] && EqualNoCase(axes[i]->name, name)) return i;
    return -1;
}

void CDesignSpace::EnsureAxisType(int32_t axis)
{
    if (axis < 0 || axis >= kMaxAxes || !axes[axis]) return;
    if (axes[axis]->type[0] == '\0') AxisTypeAbbreviation(axes[axis]->type, axes[axis]->name);
}

// For base "Foo", one axis of type "Wt" at 350 and a space as separator the result is "Foo_350
// wt"; a further axis adds " 600 wd". It is not const because missing axis types are filled in on
// the way.
std::string CDesignSpace::InstanceName(const char* baseName, const WeightVector& w, const char* separator)
{
    std::string out = baseName ? baseName : "";
    // With a single master there is nothing to tell instances apart, so the base name stands
    // alone.
    if (masterCount == 1) return out;
    const char* sep = separator ? separator : "";
    double design[kMaxAxes];
    DesignFromWeights(w, design);
    for (int32_t i = 0; i < axisCount && i < kMaxAxes; ++i) {
        EnsureAxisType(i);
        if (i == 0) {
            if (!out.empty()) out += '_';
        } else {
            out += sep;
        }
        char number[64];
        std::snprintf(number, sizeof number, "%.0f", design[i]);
        out += number;
        out += sep;
        if (axes[i])
            for (const char* t = axes[i]->type; *t; ++t) out += LowerAscii(*t);
    }
    return out;
}

bool CDesignSpace::AddMaster(const double coordinates[kMaxAxes])
{
    if (masterCount < 0 || masterCount >= kMaxMasters) return false;
    MasterPosition& m = masters[masterCount];
    for (int i = 0; i < kMaxAxes; ++i) m.coordinates[i] = coordinates[i];
    ++masterCount;
    // Numbers count from 1, so the master at index 1 gets number 2. The label uses the axes as
    // they are now, so they should be set up first.
    m.number = masterCount;
    BuildMasterLabel(masterCount - 1);
    return true;
}

// Joins type and rounded coordinate for each axis: types "Wt" and "Wd" at 1 and 0 give "Wt1 Wd0 ",
// trailing space included. A piece is cut at 40 characters and the whole label at 39.
void CDesignSpace::BuildMasterLabel(int32_t master)
{
    if (master < 0 || master >= kMaxMasters) return;
    std::string text;
    for (int32_t i = 0; i < axisCount && i < kMaxAxes; ++i) {
        EnsureAxisType(i);
        char piece[80];
        std::snprintf(piece, sizeof piece, "%s%.0f ", axes[i] ? axes[i]->type : "", masters[master].coordinates[i]);
        text.append(piece, std::strlen(piece) > 40 ? 40 : std::strlen(piece));
    }
    CopyCapped(masters[master].label, sizeof masters[master].label, text.c_str());
}

}  // namespace morvane
