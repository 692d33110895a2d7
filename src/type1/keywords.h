#pragma once
// The fixed vocabulary shared by the Type 1 reader (text to id) and writer
// (id to text): font dictionary, FontInfo, Private, Multiple Master and CID
// keys, a few operators, the CID comment lines and the program's own
// "/ParaTypeSeac". Ids run from 1 to 88 and never change.
//
// The table and its index are compile-time constants: a lookup works at any
// moment, from any thread, with no start-up step to forget or repeat.

#include <array>
#include <cstdint>
#include <string_view>

namespace morvane {

enum Type1Keyword : int32_t {
    T1K_NONE = 0,
    T1K_PRIVATE = 1,
    T1K_FONTINFO,
    T1K_CHARSTRINGS,
    T1K_FONTMATRIX,
    T1K_ENCODING,
    T1K_BLUEVALUES,
    T1K_OTHERBLUES,
    T1K_FAMILYBLUES,
    T1K_FAMILYOTHERBLUES,
    T1K_BLUESCALE,  // 10
    T1K_BLUESHIFT,
    T1K_BLUEFUZZ,
    T1K_STDHW,
    T1K_STDVW,
    T1K_STEMSNAPH,
    T1K_STEMSNAPV,
    T1K_FORCEBOLD,
    T1K_LANGUAGEGROUP,
    T1K_RNDSTEMUP,
    T1K_LENIV,  // 20
    T1K_MINFEATURE,
    T1K_PASSWORD,
    T1K_EXPANSIONFACTOR,
    T1K_UNIQUEID,
    T1K_OTHERSUBRS,
    T1K_SUBRS,
    T1K_ERODE,
    T1K_RD,
    T1K_ND,
    T1K_NP,  // 30
    T1K_DASHBAR,
    T1K_BARDASH,
    T1K_BAR,
    T1K_FONTBBOX,
    T1K_VERSION,
    T1K_ITALICANGLE,
    T1K_NOTICE,
    T1K_FULLNAME,
    T1K_FAMILYNAME,
    T1K_WEIGHT,  // 40
    T1K_ISFIXEDPITCH,
    T1K_UNDERLINEPOSITION,
    T1K_UNDERLINETHICKNESS,
    T1K_PAINTTYPE,
    T1K_FONTNAME,
    T1K_END,
    T1K_EEXEC,
    T1K_DEF,
    T1K_BLENDDESIGNPOSITIONS,
    T1K_BLENDDESIGNMAP,  // 50
    T1K_BLENDAXISTYPES,
    T1K_WEIGHTVECTOR,
    T1K_BLEND,
    T1K_FORCEBOLDTHRESHOLD,
    T1K_CDEVPROC,
    T1K_CIDCOUNT,
    T1K_CIDFONTNAME,
    T1K_CIDFONTTYPE,
    T1K_CIDFONTVERSION,
    T1K_CIDMAPOFFSET,  // 60
    T1K_CIDSYSTEMINFO,
    T1K_REGISTRY,
    T1K_ORDERING,
    T1K_SUPPLEMENT,
    T1K_FDARRAY,
    T1K_FDBYTES,
    T1K_GDBYTES,
    T1K_UIDBASE,
    T1K_XUID,
    T1K_STARTDATA,  // 70
    T1K_BEGINDATA,
    T1K_ADOBEGINFONTDICT,
    T1K_BINARY,
    T1K_ADOENDFONTDICT,
    T1K_ADOBEGINPRIVATEDICT,
    T1K_ADOENDPRIVATEDICT,
    T1K_SUBRMAPOFFSET,
    T1K_SDBYTES,
    T1K_SUBRCOUNT,
    T1K_COPYRIGHT,  // 80
    T1K_PUT,
    T1K_CURRENTDICT,
    T1K_DICT,
    T1K_BEGIN,
    T1K_FONTTYPE,
    T1K_DUP,
    T1K_CLOSEFILE,
    T1K_PARATYPESEAC,  // 88
};

constexpr int32_t kType1KeywordCount = 88;

namespace type1keywords_detail {

// Names in id order: entry n - 1 is keyword id n.
inline constexpr std::array<std::string_view, kType1KeywordCount> kNames = {
    "/Private", "/FontInfo", "/CharStrings", "/FontMatrix", "/Encoding",
    "/BlueValues", "/OtherBlues", "/FamilyBlues", "/FamilyOtherBlues", "/BlueScale",
    "/BlueShift", "/BlueFuzz", "/StdHW", "/StdVW", "/StemSnapH",
    "/StemSnapV", "/ForceBold", "/LanguageGroup", "/RndStemUp", "/lenIV",
    "/MinFeature", "/password", "/ExpansionFactor", "/UniqueID", "/OtherSubrs",
    "/Subrs", "/Erode", "/RD", "/ND", "/NP",
    "/-|", "/|-", "/|", "/FontBBox", "/version",
    "/ItalicAngle", "/Notice", "/FullName", "/FamilyName", "/Weight",
    "/isFixedPitch", "/UnderlinePosition", "/UnderlineThickness", "/PaintType", "/FontName",
    "end", "eexec", "def", "/BlendDesignPositions", "/BlendDesignMap",
    "/BlendAxisTypes", "/WeightVector", "/Blend", "/ForceBoldThreshold", "/CDevProc",
    "/CIDCount", "/CIDFontName", "/CIDFontType", "/CIDFontVersion", "/CIDMapOffset",
    "/CIDSystemInfo", "/Registry", "/Ordering", "/Supplement", "/FDArray",
    "/FDBytes", "/GDBytes", "/UIDBase", "/XUID", "StartData",
    "%%BeginData", "%ADOBeginFontDict", "Binary", "%ADOEndFontDict", "%ADOBeginPrivateDict",
    "%ADOEndPrivateDict", "/SubrMapOffset", "/SDBytes", "/SubrCount", "/Copyright",
    "put", "currentdict", "dict", "begin", "/FontType",
    "dup", "closefile", "/ParaTypeSeac",
};

constexpr unsigned char LowerAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

// Order of the index: by length, then by text without regard to case.
constexpr bool SortsBefore(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return LowerAscii(a[i]) < LowerAscii(b[i]);
    }
    return false;
}

// For each sorted position, the table index (id - 1) stored there.
constexpr std::array<int32_t, kType1KeywordCount> MakeSortedIds()
{
    std::array<int32_t, kType1KeywordCount> ids{};
    for (int32_t i = 0; i < kType1KeywordCount; ++i) ids[static_cast<size_t>(i)] = i;
    for (size_t i = 1; i < ids.size(); ++i) {  // insertion sort: 88 entries
        const int32_t v = ids[i];
        size_t j = i;
        while (j > 0 && SortsBefore(kNames[static_cast<size_t>(v)], kNames[static_cast<size_t>(ids[j - 1])])) {
            ids[j] = ids[j - 1];
            --j;
        }
        ids[j] = v;
    }
    return ids;
}

inline constexpr std::array<int32_t, kType1KeywordCount> kSortedIds = MakeSortedIds();

constexpr std::array<int32_t, kType1KeywordCount> MakeOrder()
{
    std::array<int32_t, kType1KeywordCount> order{};
    for (int32_t p = 0; p < kType1KeywordCount; ++p) order[static_cast<size_t>(kSortedIds[static_cast<size_t>(p)])] = p;
    return order;
}

inline constexpr std::array<int32_t, kType1KeywordCount> kOrder = MakeOrder();

constexpr size_t kMaxKeywordLength = 24;

// For each name length, the first sorted position of that length, or -1.
constexpr std::array<int32_t, kMaxKeywordLength + 2> MakeFirstByLength()
{
    std::array<int32_t, kMaxKeywordLength + 2> first{};
    for (auto& f : first) f = -1;
    for (int32_t p = kType1KeywordCount - 1; p >= 0; --p)
        first[kNames[static_cast<size_t>(kSortedIds[static_cast<size_t>(p)])].size()] = p;
    return first;
}

inline constexpr std::array<int32_t, kMaxKeywordLength + 2> kFirstByLength = MakeFirstByLength();

}  // namespace type1keywords_detail

// The id of a token (exact, case-sensitive match), or 0 (T1K_NONE) when the
// text is no keyword. Compares only against names of the token's length.
constexpr int32_t FindType1Keyword(std::string_view name)
{
    using namespace type1keywords_detail;
    if (name.empty() || name.size() > kMaxKeywordLength) return T1K_NONE;
    const int32_t start = kFirstByLength[name.size()];
    if (start < 0) return T1K_NONE;
    for (int32_t p = start; p < kType1KeywordCount; ++p) {
        const int32_t index = kSortedIds[static_cast<size_t>(p)];
        const std::string_view candidate = kNames[static_cast<size_t>(index)];
        if (candidate.size() != name.size()) break;
        if (candidate == name) return index + 1;
    }
    return T1K_NONE;
}

// The text of keyword id 1..88; empty for any other id.
constexpr std::string_view Type1KeywordText(int32_t id)
{
    if (id < 1 || id > kType1KeywordCount) return {};
    return type1keywords_detail::kNames[static_cast<size_t>(id - 1)];
}

// The sorted position of a keyword id and the id at a sorted position: the
// two halves of the index, inverse of each other.
constexpr int32_t Type1KeywordSortedPosition(int32_t id)
{
    if (id < 1 || id > kType1KeywordCount) return -1;
    return type1keywords_detail::kOrder[static_cast<size_t>(id - 1)];
}
constexpr int32_t Type1KeywordAtSortedPosition(int32_t position)
{
    if (position < 0 || position >= kType1KeywordCount) return 0;
    return type1keywords_detail::kSortedIds[static_cast<size_t>(position)] + 1;
}

static_assert(FindType1Keyword("eexec") == T1K_EEXEC);
static_assert(FindType1Keyword("/ParaTypeSeac") == T1K_PARATYPESEAC);
static_assert(Type1KeywordText(T1K_CLOSEFILE) == "closefile");

}  // namespace morvane
