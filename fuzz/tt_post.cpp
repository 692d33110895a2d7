// The post table reader on arbitrary bytes inside a small font: read, write,
// read again, write the same bytes again.
#include "tt_table_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvane::fuzz::ReadWriteRead("post", data, size);
    return 0;
}
