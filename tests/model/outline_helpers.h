#pragma once
// Building outlines and streams in tests.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/bytestream.h"
#include "model/outline.h"

namespace morvane::testing {

// Appends a node; points are given point-major (point 0 of every master,
// then point 1, ...).
inline OutlineNode* AddNode(COutline& outline, uint16_t header, std::initializer_list<ShortPoint> points)
{
    NodeBuffer b;
    OutlineNode* node = b.Set(header, outline.MasterCount());
    int32_t i = 0;
    for (ShortPoint p : points) node->Points()[i++] = p;
    return outline.AppendNode(node);
}

inline std::vector<uint8_t> StreamBytes(const CByteStream& s) { return {s.Data(), s.Data() + s.Tell()}; }

inline std::vector<uint8_t> Written(const COutline& outline)
{
    CByteStream s;
    s.SetGrowable(true);
    outline.WriteToStream(s);
    return StreamBytes(s);
}

// A read-only stream over a heap copy of exactly the given bytes, so that a
// read past the end is caught by the address sanitizer.
struct ExactStream {
    explicit ExactStream(const std::vector<uint8_t>& bytes)
        : block(std::make_unique<uint8_t[]>(bytes.size() ? bytes.size() : 1))
    {
        std::copy(bytes.begin(), bytes.end(), block.get());
        stream.AttachReadOnly(block.get(), static_cast<int32_t>(bytes.size()));
    }
    std::unique_ptr<uint8_t[]> block;
    CByteStream stream;
};

inline std::vector<uint8_t> Numbers(std::initializer_list<int32_t> values)
{
    CByteStream s;
    s.SetGrowable(true);
    for (int32_t v : values) s.PutNumber(v);
    return StreamBytes(s);
}

inline std::vector<uint8_t> NodeBytes(const COutline& outline) { return {outline.Buffer(), outline.Buffer() + outline.Used()}; }

}  // namespace morvane::testing
