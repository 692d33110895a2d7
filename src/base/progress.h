#pragma once
// Progress and cancel for long reads and writes. The reader or writer
// announces its range, reports its position, and stops as soon as a call
// answers non-zero (kProgressCancel when the user pressed Escape). The
// application binds this to its status bar; tests bind it to a recorder.

#include <cstdint>

namespace morvane {

constexpr int32_t kProgressCancel = 3000;

class ProgressCallback {
public:
    virtual ~ProgressCallback() = default;
    // Each returns 0 to go on, or the non-zero answer that asks to stop.
    virtual int32_t SetRange(int32_t low, int32_t high) = 0;
    virtual int32_t SetPosition(int32_t position) = 0;
    // Lets the user interface breathe without moving the meter.
    virtual int32_t Pump() { return 0; }
};

// Null-safe calls for code that may run without a callback.
inline int32_t ProgressRange(ProgressCallback* p, int32_t low, int32_t high)
{
    return p ? p->SetRange(low, high) : 0;
}
inline int32_t ProgressPosition(ProgressCallback* p, int32_t position)
{
    return p ? p->SetPosition(position) : 0;
}

}  // namespace morvane
