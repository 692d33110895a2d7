// The embedded bitmap tables on arbitrary bytes inside a small font: EBLC,
// EBSC and EBDT read, written, read again and written to the same bytes.
// The input is EBLC and EBSC each as a 16-bit length and its bytes, then
// EBDT.
#include "tt_table_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 18)) return 0;
    using namespace morvane::fuzz;
    ReadWriteReadFont(FontWithTables(SplitTables({"EBLC", "EBSC", "EBDT"}, data, size)));
    return 0;
}
