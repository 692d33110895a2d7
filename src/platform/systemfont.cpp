// Installed fonts through fontconfig and FreeType: the face a logical font
// description asks for, and unhinted glyph outlines as native outline
// records.

#include "platform/systemfont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

#include <QString>

#include "model/codepages.h"

namespace morvane {

namespace {

constexpr int32_t kMaxHeight = 16384;
// 16.16 values keep integer parts within 16 bits.
constexpr FT_Pos kMaxCoordinate26_6 = FT_Pos{32767} * 64;

std::string FreeTypeError(const char* what, FT_Error error)
{
    const char* text = FT_Error_String(error);
    return std::string(what) + " (FreeType error " + std::to_string(error) + (text != nullptr ? ": " : "") +
           (text != nullptr ? text : "") + ")";
}

// The fontconfig weight of a logical font weight (0: normal).
int FontconfigWeight(int32_t weight)
{
    if (weight <= 0)
        weight = 400;
    return FcWeightFromOpenType(std::min(weight, 1000));
}

bool SameFamily(const std::string& a, const std::string& b)
{
    // Decoded first so that letters outside ASCII also compare without regard to case.
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

// The design units of the cell height: the Windows ascent and descent of
// the OS/2 table, else the ascender minus the descender, else the em.
int64_t CellUnits(FT_Face face)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF) {
        const int64_t sum = int64_t{os2->usWinAscent} + os2->usWinDescent;
        if (sum > 0)
            return sum;
    }
    // The descender is normally negative, so subtracting it adds the depth: 1900 and -500 give
    // 2400.
    const int64_t sum = int64_t{face->ascender} - face->descender;
    return sum > 0 ? sum : int64_t{face->units_per_EM};
}

// From 1/64 units to 16.16: 64 (one unit) becomes 65536. The coordinates must already be within
// kMaxCoordinate26_6, or the product leaves 32 bits.
FixedPoint ToFixed(FT_Vector v) { return FixedPoint{static_cast<int32_t>(v.x * 1024), static_cast<int32_t>(v.y * 1024)}; }

// Builds the records of one contour of FreeType's outline.
class PolygonBuilder {
public:
    explicit PolygonBuilder(OutlinePolygon& polygon) : m_polygon(polygon) {}

    void Add(uint16_t type, FT_Vector p)
    {
        // A new record begins when the type changes or the last run was ended, so two splines in a
        // row stay apart while neighbouring lines share a record.
        if (m_polygon.curves.empty() || m_polygon.curves.back().type != type || m_closed)
            m_polygon.curves.push_back(OutlineCurve{type, {}});
        m_closed = false;
        m_polygon.curves.back().points.push_back(ToFixed(p));
    }
    // A spline run ends on an on-curve point; the next run starts anew.
    void EndRun() { m_closed = true; }
    bool InRun(uint16_t type) const
    {
        return !m_closed && !m_polygon.curves.empty() && m_polygon.curves.back().type == type;
    }

private:
    OutlinePolygon& m_polygon;
    bool m_closed = false;
};

// Walks one contour and appends it as a polygon. The caller guarantees first <= last with both
// inside the point array; the modulo and the indexing rely on it. A contour of one on-curve point
// gives a polygon with a start and no records.
void AddContour(const FT_Outline& outline, int32_t first, int32_t last, std::vector<OutlinePolygon>& polygons)
{
    const auto tag = [&](int32_t i) { return FT_CURVE_TAG(outline.tags[i]); };
    const int32_t count = last - first + 1;
    // The start: the first on-curve point of the contour, else the midpoint
    // of its last and first points.
    int32_t startIndex = -1;
    for (int32_t i = first; i <= last; ++i) {
        if (tag(i) == FT_CURVE_TAG_ON) {
            startIndex = i;
            break;
        }
    }
    FT_Vector start;
    const bool onStart = startIndex >= 0;
    if (onStart) {
        start = outline.points[startIndex];
    } else {
        const FT_Vector a = outline.points[last], b = outline.points[first];
        start = FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2};
        startIndex = last;  // every point follows the start
    }
    OutlinePolygon polygon;
    polygon.start = ToFixed(start);
    PolygonBuilder builder(polygon);
    // Every point after the start, once round the contour, then the start.
    const int32_t steps = onStart ? count : count + 1;
    // With points 0 to 3 and point 0 on the curve, k visits 1, 2, 3 and then the start. With none
    // on the curve it visits 0, 1, 2, 3 and then the midpoint of 3 and 0.
    for (int32_t k = 1; k <= steps; ++k) {
        const int32_t i = first + (startIndex - first + k) % count;
        const bool atStart = k == steps;
        const FT_Vector p = atStart ? start : outline.points[i];
        const char t = atStart ? static_cast<char>(FT_CURVE_TAG_ON) : tag(i);
        if (t == FT_CURVE_TAG_CONIC) {
            builder.Add(TT_PRIM_QSPLINE, p);
        } else if (t == FT_CURVE_TAG_CUBIC) {
            builder.Add(TT_PRIM_CSPLINE, p);
        } else if (builder.InRun(TT_PRIM_QSPLINE) || builder.InRun(TT_PRIM_CSPLINE)) {
            // An on-curve point after off-curve ones belongs to their record, so it keeps that
            // type and ends the run. A further on-curve point then finds no open run and becomes a
            // line.
            builder.Add(polygon.curves.back().type, p);
            builder.EndRun();
        } else if (!atStart) {
            // The closing line back to the start is implied.
            builder.Add(TT_PRIM_LINE, p);
        }
    }
    polygons.push_back(std::move(polygon));
}

}  // namespace

uint32_t AnsiCharacterToUnicode(uint8_t character)
{
    const CodePageMap* map = GetCodePageMap(kWindows1252CodePage);
    // With no map every byte keeps its own value, as does one whose entry is 0xFFFF.
    const uint16_t u = map != nullptr ? map->unicode[character] : 0xFFFF;
    return u == 0xFFFF ? character : u;
}

struct CSystemFont::FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        // The face goes first, since closing the library frees its faces as well. Either can be
        // null when Create stopped half way.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// Defined here because the unique_ptr member needs the complete FreeTypeFace to delete it.
CSystemFont::~CSystemFont() = default;

// Asks fontconfig for a file and face index, opens them with FreeType, then turns the height into
// an em size. Each failure returns null with the reason in status; what FreeType had already
// opened is released by the font's destructor.
std::unique_ptr<CSystemFont> CSystemFont::Create(const CGdiFont& request, IoStatus& status)
{
    status = IoStatus::Success();
    if (request.height == 0 || request.height > kMaxHeight || request.height < -kMaxHeight) {
        status = IoStatus::Failure(IoOutcome::OutOfRange, "the font height " + std::to_string(request.height) + " is outside 1 to " +
                                   std::to_string(kMaxHeight));
        return nullptr;
    }
    const QByteArray family = AnsiToQString(request.faceName).toUtf8();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        status = IoStatus::Failure(IoOutcome::NoMemory, "fontconfig could not make a pattern");
        return nullptr;
    }
    if (!family.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FontconfigWeight(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Preferences in the match, not a filter, which is why the opened face is checked for outlines
    // again below.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: the configured rules first, then defaults
    // for what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        status = IoStatus::Failure(IoOutcome::Missing, "fontconfig found no font for \"" + request.faceName + "\"");
        return nullptr;
    }
    std::unique_ptr<CSystemFont> font(new CSystemFont);
    // These will point into the match, so their text is copied before it is destroyed.
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        font->m_file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        font->m_faceIndex = index;
    // A face may carry its family in several languages: the one asked for
    // counts as no substitution.
    std::string firstFamily;
    // Stays false for a request without a face name, so such a font reports itself as substituted.
    bool asked = false;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matchedFamily) == FcResultMatch; ++i) {
        const std::string name = reinterpret_cast<const char*>(matchedFamily);
        if (i == 0)
            firstFamily = name;
        if (!family.isEmpty() && SameFamily(name, family.toStdString())) {
            firstFamily = name;
            asked = true;
            break;
        }
    }
    FcPatternDestroy(match);
    font->m_faceName = QStringToAnsi(QString::fromUtf8(firstFamily.data(), static_cast<qsizetype>(firstFamily.size())));
    font->m_substituted = !asked;
    if (font->m_file.empty()) {
        status = IoStatus::Failure(IoOutcome::Missing, "fontconfig chose a font without a file");
        return nullptr;
    }

    font->m_face = std::make_unique<FreeTypeFace>();
    FT_Error error = FT_Init_FreeType(&font->m_face->library);
    if (error != 0) {
        status = IoStatus::Failure(IoOutcome::CannotOpen, FreeTypeError("FreeType did not start", error));
        return nullptr;
    }
    error = FT_New_Face(font->m_face->library, font->m_file.c_str(), font->m_faceIndex, &font->m_face->face);
    if (error != 0) {
        status = IoStatus::Failure(IoOutcome::CannotOpen, FreeTypeError("cannot open the font", error)).At(font->m_file);
        return nullptr;
    }
    FT_Face face = font->m_face->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        status = IoStatus::Failure(IoOutcome::Unsupported, "the font has no outlines").At(font->m_file);
        return nullptr;
    }
    // A positive height is the cell: the em is that part of it the em
    // units take of the cell units, in 1/64 units, rounded.
    int64_t em = int64_t{-request.height} * 64;
    if (request.height > 0) {
        // For height 12, em 2048 and cell 2400 this is 768 * 2048 / 2400 = 655.36, so 655, about
        // 10.2 pixels. Doubling and adding the cell rounds to the nearest, and the product needs
        // 64 bits at large heights.
        const int64_t cell = CellUnits(face);
        em = (int64_t{request.height} * 64 * face->units_per_EM * 2 + cell) / (2 * cell);
    }
    // A tiny height still gets an em of 1/64 unit; the upper end, four times kMaxHeight, fits the
    // 32-bit member.
    em = std::clamp<int64_t>(em, 1, int64_t{kMaxHeight} * 64 * 4);
    font->m_em26_6 = static_cast<int32_t>(em);
    // At 72 dpi a point is one pixel, so the em goes in as device units unchanged; width 0 means
    // the same as the height.
    error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em), 72, 72);
    if (error != 0) {
        status = IoStatus::Failure(IoOutcome::OutOfRange, FreeTypeError("the font cannot take the height", error)).At(font->m_file);
        return nullptr;
    }
    return font;
}

IoStatus CSystemFont::GetGlyphOutline(uint8_t ansiCharacter, SystemGlyphOutline& outline) const
{
    return GetGlyphOutlineForUnicode(AnsiCharacterToUnicode(ansiCharacter), outline);
}

IoStatus CSystemFont::GetGlyphOutlineForUnicode(uint32_t unicode, SystemGlyphOutline& outline) const
{
    // Cleared first so that no earlier glyph shows through. A failure among the contours can still
    // leave some polygons, so the status decides whether the outline may be used.
    outline = SystemGlyphOutline{};
    outline.unicode = unicode;
    FT_Face face = m_face->face;
    outline.glyphIndex = FT_Get_Char_Index(face, unicode);
    // Loading overwrites the face's glyph slot, so calls on one font must not overlap, although
    // the method is const. FT_LOAD_NO_BITMAP keeps an embedded bitmap from coming back in place of
    // the outline.
    FT_Error error = FT_Load_Glyph(face, outline.glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (error != 0)
        return IoStatus::Failure(IoOutcome::BadValue, FreeTypeError("cannot load the glyph", error))
            .At("glyph " + std::to_string(outline.glyphIndex));
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return IoStatus::Failure(IoOutcome::Missing, "the glyph has no outline").At("glyph " + std::to_string(outline.glyphIndex));
    const FT_Outline& source = slot->outline;
    // Every point is checked before any is converted: 32767 * 64 * 1024 is 2147418112, just within
    // 32 bits.
    for (int32_t i = 0; i < source.n_points; ++i) {
        const FT_Vector p = source.points[i];
        if (p.x > kMaxCoordinate26_6 || p.x < -kMaxCoordinate26_6 || p.y > kMaxCoordinate26_6 ||
            p.y < -kMaxCoordinate26_6)
            return IoStatus::Failure(IoOutcome::OutOfRange, "the outline does not fit 16.16 coordinates at this height")
                .At("glyph " + std::to_string(outline.glyphIndex));
    }
    outline.advance26_6 = static_cast<int32_t>(slot->advance.x);
    // Adding 32, half a unit, rounds to the nearest: 655 gives 10 and 672 gives 11.
    outline.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    int32_t first = 0;
    for (int32_t c = 0; c < source.n_contours; ++c) {
        const int32_t last = source.contours[c];
        // Each entry is the index of a contour's last point, and this test secures what AddContour
        // requires. A glyph without contours skips the loop and succeeds with no polygons.
        if (last < first || last >= source.n_points)
            return IoStatus::Failure(IoOutcome::BadValue, "the outline's contour ends are out of order")
                .At("glyph " + std::to_string(outline.glyphIndex));
        AddContour(source, first, last, outline.polygons);
        first = last + 1;
    }
    return IoStatus::Success();
}

}  // namespace morvane
