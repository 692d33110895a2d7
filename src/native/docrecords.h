#pragma once
// The records of the native font document (.gsd): their tags, and the records
// that carry glyphs.
//
// Per glyph array entry, in glyph index order:
//   2006  marker           an empty entry
//   2001  blob             the glyph record (CGlyph::WriteRecord); then:
//   2008  blob             the hint links (CHintSet::WriteLinks)    when the glyph has a hint set
//   2007  blob             the background block                     when it has a background image
//   2010  raw 4            the status flags                         when they are not 0
//   2009  blob             reference weights, then the outline      when it has a reference outline
//   2011  raw 4            the reference advance                    right after 2009
//   1250  raw n x 2        the Unicode codes                        when it has codes
//   2012  raw              the component records kept from a        when its kept TrueType data
//                          TrueType composite (below)               has them
// Record 2012 is a u32 count, then per component record: u16 flags, i16
// arg1, arg2, scale, xscale, scale01, scale10, yscale, i32 glyph index, i16
// offset x, offset y, f64 scale x, scale y, u16 name length and the name's
// bytes. Readers that do not know it pass it over; the rest of the glyph's
// kept TrueType data is in its glyph record.
// Font guides: 1294, the guides blob (CGuideSet::Write).
// Kerning section (272 ... 528): per pair a record 1410 whose length says 4
// (the left glyph's index, i32) and which is followed, outside that length,
// by the right glyph's index (i32) and one i16 value per master.
// Older glyph sections (read only): 1236 (or 1239 for the second font), the
// glyph's records, 1231.

#include <cstdint>
#include <memory>

#include "model/glyph.h"
#include "model/guideset.h"

namespace morvane {

class CGlyphArray;
class CRecordInStream;
class CRecordOutStream;

enum DocRecordTag : int32_t {
    // Frame
    DOC_BEGIN = 1,
    DOC_END = 2,
    DOC_BODY_BEGIN = 4,
    DOC_BODY_END = 5,

    // Sections (opening and closing markers)
    DOC_FONT_INFO = 257,
    DOC_ENCODINGS = 262,
    DOC_SECOND_ENCODINGS = 268,
    DOC_MASTER_INFO = 271,
    DOC_KERNING = 272,
    DOC_FONT_INFO_END = 513,
    DOC_ENCODINGS_END = 518,
    DOC_MASTER_INFO_END = 527,
    DOC_KERNING_END = 528,

    // Encodings section
    DOC_ENCODING_NAME = 1500,
    DOC_OWN_ENCODING_NAME = 1501,
    DOC_ENCODING_KIND = 1502,

    // Font-information section
    DOC_FULL_NAME = 1025,
    DOC_FONT_NAME = 1026,
    DOC_FAMILY_NAME = 1027,
    DOC_WEIGHT_WORD = 1028,
    DOC_ITALIC_ANGLE = 1029,
    DOC_UNDERLINE_POSITION = 1030,
    DOC_UNDERLINE_THICKNESS = 1031,
    DOC_FIXED_PITCH = 1034,
    DOC_COPYRIGHT = 1037,
    DOC_NOTICE = 1038,
    DOC_CREATED_BY = 1039,
    DOC_ASCENDER = 1040,
    DOC_DESCENDER = 1041,
    DOC_CAP_HEIGHT = 1042,
    DOC_X_HEIGHT = 1043,
    DOC_UNIQUE_ID = 1044,
    DOC_VERSION_TEXT = 1046,
    DOC_CHARSET_KIND = 1054,
    DOC_OLD_WINDOWS_FAMILY = 1055,
    DOC_MENU_NAME = 1056,
    DOC_METRICS_VALUE_A = 1057,
    DOC_METRICS_VALUE_B = 1058,
    DOC_METRICS_TEXT = 1059,
    DOC_WINDOWS_FAMILY = 1060,
    DOC_TRADEMARK = 1061,
    DOC_DESIGNER = 1062,
    DOC_DESIGNER_URL = 1063,
    DOC_VENDOR_URL = 1064,
    DOC_WIDTH_WORD = 1065,
    DOC_PANOSE = 1118,
    DOC_VENDOR_CODE = 1121,
    DOC_STYLE_NAME = 1127,
    DOC_TT_VERSION_RECORD = 1128,
    DOC_TT_UNIQUE_ID_RECORD = 1129,
    DOC_VERSION_MAJOR = 1130,
    DOC_VERSION_MINOR = 1131,
    DOC_CREATION_YEAR = 1132,
    DOC_XUID = 1133,
    DOC_XUID_COUNT = 1134,
    DOC_UNITS_PER_EM = 1135,
    DOC_TT_CVT = 1261,
    DOC_TT_PREP = 1262,
    DOC_TT_FPGM = 1263,
    DOC_TT_SETTINGS = 1264,
    DOC_TT_GASP = 1265,
    DOC_TT_OLD_STEM_TABLES = 1266,
    DOC_STYLE_FLAGS = 1267,
    DOC_TT_STEM_TABLES = 1268,
    DOC_TT_UNUSED = 1269,
    DOC_TT_LINE_GAP = 1270,
    DOC_MASTER_COUNT = 1503,
    DOC_DEFAULT_WEIGHTS = 1517,
    DOC_BLUE_VALUES_COUNT = 1530,
    DOC_OTHER_BLUES_COUNT = 1531,
    DOC_FAMILY_BLUES_COUNT = 1532,
    DOC_FAMILY_OTHER_BLUES_COUNT = 1533,
    DOC_STEM_SNAP_H_COUNT = 1534,
    DOC_STEM_SNAP_V_COUNT = 1535,

    // Multiple Master section
    DOC_MASTER_LABEL = 1504,
    DOC_MASTER_POSITION = 1505,
    DOC_AXIS_COUNT = 1513,
    DOC_AXIS_NAME = 1514,
    DOC_MAP_POINT_COUNTS = 1515,
    DOC_DESIGN_MAPS = 1516,
    DOC_INSTANCES = 1247,
    DOC_MASTER_PARAMS = 1536,

    // Glyphs, guides, kerning
    DOC_FONT_GUIDES = 1294,
    DOC_GLYPH = 2001,
    DOC_EMPTY_GLYPH = 2006,
    DOC_GLYPH_BACKGROUND = 2007,
    DOC_GLYPH_LINKS = 2008,
    DOC_GLYPH_REFERENCE = 2009,
    DOC_GLYPH_STATUS = 2010,
    DOC_GLYPH_REFERENCE_ADVANCE = 2011,
    DOC_GLYPH_CODES = 1250,
    DOC_GLYPH_TT_COMPONENTS = 2012,
    DOC_KERN_PAIR = 1410,

    // Older glyph sections
    DOC_OLD_GLYPH = 1236,
    DOC_OLD_SECOND_GLYPH = 1239,
    DOC_OLD_GLYPH_END = 1231,
    DOC_OLD_NAME = 1232,
    DOC_OLD_MASTER_COUNT = 1235,
    DOC_OLD_ADVANCES = 1237,
    DOC_OLD_NODE_BYTES = 1238,
    DOC_OLD_H_HINTS = 1242,
    DOC_OLD_V_HINTS = 1243,
    DOC_OLD_H_GUIDES = 1244,
    DOC_OLD_V_GUIDES = 1245,
    DOC_OLD_ADVANCE_ENTRIES = 1248,
    DOC_OLD_NODE_COUNT = 1249,
    DOC_OLD_COMPONENTS = 1251,
    DOC_OLD_REPLACEMENT = 1520,
    DOC_OLD_OUTLINE = 2002,
    DOC_OLD_HINTS = 2003,
    DOC_OLD_GUIDES = 2004,
    DOC_OLD_ADVANCE_PAIRS = 2005,

    // Closing settings record
    DOC_SETTINGS = 1742,
};

// Glyph names of the older glyph sections have at most this many characters.
constexpr uint32_t kDocOldNameMax = 40;
// A codes record holds at most 64 codes.
constexpr uint32_t kDocCodesMaxLength = 129;
// The stored size of a component of the older glyph sections.
constexpr uint32_t kDocOldComponentSize = 324;

// --- Writing ------------------------------------------------------------------

// The glyph group of a glyph: 2001, then the extras. False for a null glyph
// and at the first failed record.
bool WriteGlyph(CRecordOutStream& out, const CGlyph* glyph);
// The records 2008, 2007, 2010, 2009 with 2011, 1250 and 2012, each when the
// glyph has what it carries.
bool WriteGlyphExtras(CRecordOutStream& out, const CGlyph& glyph);
// The records of a glyph array entry: 2006 for an empty entry, else WriteGlyph.
bool WriteGlyphEntry(CRecordOutStream& out, const CGlyph* glyph);
// The font guides record 1294.
bool WriteFontGuides(CRecordOutStream& out, const CGuideSet& guides);
// The kerning section: every pair of every glyph, left glyphs in index order,
// with masters values each.
bool WriteKerning(CRecordOutStream& out, const GlyphList& glyphs, int32_t masters);

// --- Reading ------------------------------------------------------------------

// Reads the glyph records of a document into a glyph array whose glyphs have
// the given master count. The current glyph is the one the last 2001 (or
// older section) made; the extras apply to it.
class CDocGlyphReader {
public:
    CDocGlyphReader(CGlyphArray& glyphs, int32_t masters) : glyphs_(glyphs), masters_(masters) {}

    // True for the tags Read handles.
    static bool Handles(int32_t tag);
    // Handles one record whose header (tag, length) has just been read.
    // False refuses the document: a glyph record the glyph does not accept,
    // a glyph of another master count than the font's, an extra without a
    // current glyph, a length the record cannot have, a payload that does
    // not read.
    bool Read(CRecordInStream& in, int32_t tag, uint32_t length);
    // An older glyph section (the opening marker has been read): the glyph
    // becomes the array's last entry and the current glyph.
    bool ReadOldSection(CRecordInStream& in);

    CGlyph* Current() const { return current_; }
    // The master count glyphs must have from now on.
    void SetMasters(int32_t masters) { masters_ = masters; }

private:
    bool ReadExtra(CRecordInStream& in, int32_t tag, uint32_t length);

    CGlyphArray& glyphs_;
    int32_t masters_;
    CGlyph* current_ = nullptr;
};

// Reads one older glyph section after its opening marker, up to and with its
// closing 1231. Null when the section is refused: a first record that does
// not make the glyph, a master count other than masters, a record that does
// not read, or the end of the data before 1231.
std::unique_ptr<CGlyph> ReadOldGlyph(CRecordInStream& in, int32_t masters);

// Reads the font guides record (the header has been read) into guides,
// whose master count must be the font's.
bool ReadFontGuides(CRecordInStream& in, uint32_t length, CGuideSet& guides);

// Reads the kerning section after its opening marker, up to and with 528.
// Every 1410 names a left glyph of the array; its pair is appended to that
// glyph's kerning, with masters values. False for a left glyph index that
// names no glyph, a left glyph of another master count, or the end of the
// data before 528.
bool ReadKerning(CRecordInStream& in, const CGlyphArray& glyphs, int32_t masters);

// After reading: every component and kerning pair that names no glyph of the
// array (a negative index, one past its end, an empty entry) is removed.
// Returns the number removed.
int32_t RemoveDanglingReferences(CGlyphArray& glyphs);

}  // namespace morvane
