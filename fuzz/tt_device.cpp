// The device and vertical metrics tables on arbitrary bytes inside a small
// font of 40 glyphs: hdmx, LTSH, VDMX, vhea and vmtx read, written, read
// again and written to the same bytes. The input is each table but vmtx as
// a 16-bit length and its bytes, then vmtx.
#include "tt_table_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 18)) return 0;
    using namespace morvane::fuzz;
    ReadWriteReadFont(FontWithTables(SplitTables({"hdmx", "LTSH", "VDMX", "vhea", "vmtx"}, data, size)));
    return 0;
}
