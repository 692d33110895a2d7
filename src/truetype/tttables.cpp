// Which class each registry index is read into.
#include "truetype/ttbitmap.h"
#include "truetype/ttcmap.h"
#include "truetype/ttdevice.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttinstr.h"
#include "truetype/ttkern.h"
#include "truetype/ttmaxp.h"
#include "truetype/ttname.h"
#include "truetype/ttos2.h"
#include "truetype/ttpost.h"
#include "truetype/ttvert.h"

namespace morvane {

// Hands the caller a newly made object for the table at the given registry index, with length,
// checksum and offset passed on unchanged. An index without a case still gets an object, so the
// caller has a table to work with even for data that no class interprets.
std::unique_ptr<TTF_TABLE> CreateTableObject(int index, TTF* font, uint32_t length, uint32_t checksum,
                                             uint32_t offset)
{
    // Cases match by enumerator, so their order is free. TT_bdat and TT_bloc have no case and take
    // the generic path below. An index added to the enum without a case here falls through in the
    // same way, with no error to show it.
    switch (index) {
        case TT_cvt: return std::make_unique<cvtTABLE>(font, length, checksum, offset);
        case TT_fpgm: return std::make_unique<fpgmTABLE>(font, length, checksum, offset);
        case TT_prep: return std::make_unique<prepTABLE>(font, length, checksum, offset);
        case TT_gasp: return std::make_unique<gaspTABLE>(font, length, checksum, offset);
        case TT_glyf: return std::make_unique<glyfTABLE>(font, length, checksum, offset);
        case TT_head: return std::make_unique<headTABLE>(font, length, checksum, offset);
        case TT_hhea: return std::make_unique<hheaTABLE>(font, length, checksum, offset);
        case TT_hmtx: return std::make_unique<hmtxTABLE>(font, length, checksum, offset);
        case TT_loca: return std::make_unique<locaTABLE>(font, length, checksum, offset);
        case TT_maxp: return std::make_unique<maxpTABLE>(font, length, checksum, offset);
        case TT_cmap: return std::make_unique<cmapTABLE>(font, length, checksum, offset);
        case TT_kern: return std::make_unique<kernTABLE>(font, length, checksum, offset);
        case TT_name: return std::make_unique<nameTABLE>(font, length, checksum, offset);
        case TT_OS2: return std::make_unique<OS2TABLE>(font, length, checksum, offset);
        case TT_post: return std::make_unique<postTABLE>(font, length, checksum, offset);
        case TT_PCLT: return std::make_unique<pcltTABLE>(font, length, checksum, offset);
        case TT_hdmx: return std::make_unique<hdmxTABLE>(font, length, checksum, offset);
        case TT_LTSH: return std::make_unique<ltshTABLE>(font, length, checksum, offset);
        case TT_VDMX: return std::make_unique<vdmxTABLE>(font, length, checksum, offset);
        case TT_EBDT: return std::make_unique<ebdtTABLE>(font, length, checksum, offset);
        case TT_EBLC: return std::make_unique<eblcTABLE>(font, length, checksum, offset);
        case TT_EBSC: return std::make_unique<ebscTABLE>(font, length, checksum, offset);
        case TT_vhea: return std::make_unique<vheaTABLE>(font, length, checksum, offset);
        case TT_vmtx: return std::make_unique<vmtxTABLE>(font, length, checksum, offset);
        default: break;
    }
    // The generic class has no tag of its own, so its key comes from the registry row: index 7
    // takes the key of row 7. An index outside the registry, such as the -1 that FindTableIndex
    // gives for no match, has a null row and gets key 0.
    const TTKeyName* row = TableRegistryEntry(index);
    return std::make_unique<TTF_TABLE>(row ? row->key : 0, font, length, checksum, offset);
}

}  // namespace morvane
