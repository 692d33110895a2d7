// Reads an outline's stored form from arbitrary bytes. What is accepted must
// write back to a stream that reads to the same nodes, and the node
// operations must work on it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/bytestream.h"
#include "model/outline.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    CByteStream in;
    in.AttachReadOnly(data, static_cast<int32_t>(size));
    COutline o;
    if (!o.ReadFromStream(in)) {
        if (o.NodeCount() != 0 || o.Used() != 0) std::abort();  // a refused stream leaves the outline alone
        return 0;
    }
    if (o.Used() > 2 * static_cast<int32_t>(size)) std::abort();

    CByteStream out;
    out.SetGrowable(true);
    if (!o.WriteToStream(out)) std::abort();
    CByteStream again;
    again.AttachReadOnly(out.Data(), out.Tell());
    COutline back;
    if (!back.ReadFromStream(again) || back.Used() != o.Used() || back.NodeCount() != o.NodeCount()) std::abort();
    if (o.Used() && std::memcmp(back.Buffer(), o.Buffer(), static_cast<size_t>(o.Used())) != 0) std::abort();

    // Walk and edit what was read.
    o.BuildIndex();
    for (int32_t i = 0; i < o.NodeCount(); ++i) {
        // The index gives the offsets a walk from the start gives.
        if (reinterpret_cast<const uint8_t*>(o.NodeAt(i)) - o.Buffer() !=
            reinterpret_cast<const uint8_t*>(back.NodeAt(i)) - back.Buffer())
            std::abort();
        o.ContourStart(i);
        o.ContourEnd(i);
    }
    ShortBox box;
    o.GetPointBounds(box, o.MasterCount() - 1);
    o.OffsetNodes(-1, ShortPoint(3, -3), 0, -1);
    o.InsertNodesFrom(back, o.NodeCount() / 2, 0, back.NodeCount());
    o.DeleteNodes(1, o.NodeCount() / 3);
    o.AppendNodesFrom(o, 0, 5);
    if (o.NodeCount() > 0) o.InsertNode(o.NodeAt(o.NodeCount() - 1), 0);
    o.CopyMasterToAll(0);
    return 0;
}
