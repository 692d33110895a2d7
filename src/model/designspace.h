#pragma once
// Multiple Master design space and weight vectors. A font stores every point,
// width, hint and metric once per master (up to 16); an instance is a weighted
// sum of the master values.

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

class CByteStream;
struct ShortPoint;

constexpr int kMaxMasters = 16;
constexpr int kMaxAxes = 4;
constexpr int kMaxMapPoints = 10;

// One blend: a weight per master.
struct WeightVector {
    int32_t count = 1;
    double weights[kMaxMasters] = {1.0};

    WeightVector() = default;
    static WeightVector ConstructWithCount(int32_t n);

    // All 16 weights 0, weight i = 1; the count is unchanged. Returns i.
    int32_t SetSingleMaster(int32_t i);
    // Copies count and all 16 weights; null changes nothing.
    void Assign(const WeightVector* other);
    // 1 when none of the first count weights lies strictly between 0 and 1.
    int IsPureMaster() const;
    // Each of the first count weights becomes 1 / count.
    void SetEqual();

    // Blends per-master values lying stride bytes apart, rounding halves down.
    int32_t BlendShort(const void* values, int32_t stride) const;
    int32_t BlendInt(const void* values, int32_t stride) const;
    double BlendDouble(const void* values, int32_t stride) const;
    // Blends per-master points (4 bytes per master); each result kept to 16 bits.
    ShortPoint& BlendPoint(ShortPoint& out, const ShortPoint* points) const;

    // Stored form: the count, then each weight times 1e8 as whole numbers.
    void Write(CByteStream& stream) const;
    // Returns 1, or 0 (the vector unchanged) for a count above 16 or data cut short.
    int Read(CByteStream& stream);

    int32_t UsedCount() const { return count < 0 ? 0 : (count > kMaxMasters ? kMaxMasters : count); }
};

struct DesignMapPoint {
    double design = 0.0;
    double normalized = 0.0;
};

struct MasterPosition {
    char label[40] = {};
    int32_t number = 0;
    double coordinates[kMaxAxes] = {};
};

struct CDesignAxis {
    char name[32] = {};
    char type[6] = {};
    char label[32] = {};

    explicit CDesignAxis(const char* axisName = nullptr);
};

// "width" -> "Wd", "weight" -> "Wt", "opticalsize" -> "Op", "serif" -> "Sr"
// (ignoring case); any other name gives its first two characters.
void AxisTypeAbbreviation(char out[6], const char* axisName);

class CDesignSpace {
public:
    CDesignSpace();
    ~CDesignSpace() = default;
    CDesignSpace(const CDesignSpace& o);
    CDesignSpace& operator=(const CDesignSpace& o);

    void WeightsFromDesign(const double* design, WeightVector& out) const;
    void DesignFromWeights(const WeightVector& w, double design[kMaxAxes]) const;
    double NormalizeCoordinate(int32_t axis, double value) const;
    double DenormalizeCoordinate(int32_t axis, double value) const;
    int32_t AxisIndex(const char* name) const;
    std::string InstanceName(const char* baseName, const WeightVector& w, const char* separator);
    // Adds a master at the coordinates; false when there are 16 already.
    bool AddMaster(const double coordinates[kMaxAxes]);
    void EnsureAxisType(int32_t axis);
    void BuildMasterLabel(int32_t master);

    int32_t axisCount = 0;
    std::unique_ptr<CDesignAxis> axes[kMaxAxes];
    int32_t mapPointCounts[kMaxAxes] = {};
    DesignMapPoint designMaps[kMaxAxes][kMaxMapPoints] = {};
    MasterPosition masters[kMaxMasters];
    int32_t masterCount = 1;

private:
    int32_t MapCount(int32_t axis) const;
};

}  // namespace morvane
