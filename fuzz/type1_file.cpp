// The Type 1 file layer on arbitrary bytes: segments, eexec, tokens and the
// value readers, walked the way the font parser walks a font. Every Subr and
// charstring block read must encrypt back to the bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "type1/cipher.h"
#include "type1/type1reader.h"

using namespace morvane;

namespace {

void CheckBlock(std::vector<uint8_t> block)
{
    const std::vector<uint8_t> original = block;
    uint16_t key = kType1CharStringKey;
    Type1Decrypt(block, key);
    uint16_t back = kType1CharStringKey;
    Type1Encrypt(block, back);
    if (block != original || key != back) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    CType1Reader r;
    if (!r.Load(std::vector<uint8_t>(data, data + size))) {
        if (r.Failure().Message().empty()) std::abort();
        return 0;
    }
    std::string_view t;
    std::vector<uint8_t> block;
    std::string text;
    int32_t room[16];
    double reals[16];
    Type1ArrayShape shape;
    bool inCharStrings = false;
    for (int32_t steps = 0; steps < 200000 && r.GetToken(t); ++steps) {
        int32_t n = 0;
        double v = 0;
        bool b = false;
        switch (CType1Reader::FindKeyword(t)) {
        case T1K_EEXEC: r.StartEexec(); break;
        case T1K_CLOSEFILE: r.EndEexec(); break;
        case T1K_NOTICE: r.ReadString(text); break;
        case T1K_BLUEVALUES: r.ReadIntArray(room, shape); break;
        case T1K_FONTMATRIX: r.ReadRealArray(reals, shape); break;
        case T1K_BLUESCALE: r.ReadReal(v); break;
        case T1K_FORCEBOLD: r.ReadBoolean(b); break;
        case T1K_OTHERSUBRS: r.SkipArray(); break;
        case T1K_FONTBBOX: r.SkipToDef(); break;
        case T1K_DUP:
            // "dup <number> <length> RD <bytes>" in Subrs; a charstring has
            // "<length> RD <bytes>" after its name.
            if (r.ReadInteger(n) && r.ReadInteger(n) && n >= 0 && r.GetToken(t) && r.ReadBlock(block, static_cast<size_t>(n)))
                CheckBlock(block);
            break;
        case T1K_CHARSTRINGS: inCharStrings = true; break;
        default:
            if (inCharStrings && t.size() > 1 && t[0] == '/' && r.ReadInteger(n) && n >= 0 && r.GetToken(t) &&
                r.ReadBlock(block, static_cast<size_t>(n)))
                CheckBlock(block);
            break;
        }
        if (shape.stored > 16) std::abort();
    }
    // A failure always says why.
    if (r.Failed() && r.Failure().Message().empty() && r.Status() != T1READ_OK) std::abort();
    return 0;
}
