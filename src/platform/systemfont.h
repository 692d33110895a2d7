#pragma once
// Outlines of installed fonts, the way the text pen asks for them: a face
// chosen by fontconfig from a logical font description (face name, weight,
// italic, a positive height as the cell height in device units), a glyph
// loaded by FreeType without hinting, and its outline as native outline
// records: polygons whose start point is on the curve, each followed by runs
// of straight lines and of quadratic splines (off-curve points with implied
// on-curve midpoints, the run's last point on the curve), coordinates in
// 16.16 fixed point with y up, and the glyph's advance.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "platform/gdi.h"

namespace morvane {

// Record types of the native outline format.
enum : uint16_t {
    TT_POLYGON_TYPE = 24,
    TT_PRIM_LINE = 1,
    TT_PRIM_QSPLINE = 2,
    TT_PRIM_CSPLINE = 3,  // cubic runs of PostScript-flavoured faces: two controls, then the end
};

// A 16.16 fixed-point point; the integer part of a coordinate is its value
// shifted right by 16 (rounded down for negative values).
struct FixedPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const FixedPoint&) const = default;
};

// One curve record of a polygon: a run of points that starts where the
// previous record (or the polygon's start) ended.
struct OutlineCurve {
    uint16_t type = TT_PRIM_LINE;
    std::vector<FixedPoint> points;
};

// One closed polygon: the start point, then the records. A closing straight
// line back to the start is implied; a closing spline ends on the start.
struct OutlinePolygon {
    uint16_t type = TT_POLYGON_TYPE;
    FixedPoint start;
    std::vector<OutlineCurve> curves;
};

struct SystemGlyphOutline {
    std::vector<OutlinePolygon> polygons;  // empty for a blank glyph (a space)
    int32_t advance = 0;                    // horizontal advance, whole device units
    int32_t advance26_6 = 0;                // the same in 1/64 units, before rounding
    uint32_t glyphIndex = 0;                // 0: the face's missing-glyph outline
    uint32_t unicode = 0;                   // the character looked up
};

// A face chosen for a logical font, at the size its height asks for.
class CSystemFont {
public:
    ~CSystemFont();
    CSystemFont(const CSystemFont&) = delete;
    CSystemFont& operator=(const CSystemFont&) = delete;

    // Chooses and opens the face. A face name that is not installed falls
    // back to what fontconfig chooses for the request; FaceName says which
    // face was used. A positive height is the cell height (the face's
    // Windows ascent plus descent, or its ascender minus descender when it
    // has no such values), a negative one the em height; 0 or more than
    // 16384 is refused.
    static std::unique_ptr<CSystemFont> Create(const CGdiFont& request, IoStatus& status);

    // The outline of one byte of the Windows ANSI code page, mapped to
    // Unicode first. A character the face lacks gives the face's
    // missing-glyph outline.
    IoStatus GetGlyphOutline(uint8_t ansiCharacter, SystemGlyphOutline& outline) const;
    // The same for a Unicode character.
    IoStatus GetGlyphOutlineForUnicode(uint32_t unicode, SystemGlyphOutline& outline) const;

    // The family name of the face used, in the Windows ANSI code page, and
    // whether it is not the family asked for.
    const std::string& FaceName() const { return m_faceName; }
    bool Substituted() const { return m_substituted; }
    const std::string& FilePath() const { return m_file; }
    int32_t FaceIndex() const { return m_faceIndex; }
    // The em size the height maps to, in 1/64 device units.
    int32_t EmSize26_6() const { return m_em26_6; }

private:
    CSystemFont() = default;
    struct FreeTypeFace;

    std::unique_ptr<FreeTypeFace> m_face;
    std::string m_faceName;
    std::string m_file;
    int32_t m_faceIndex = 0;
    int32_t m_em26_6 = 0;
    bool m_substituted = false;
};

// The Unicode value of a byte of the Windows ANSI code page; a byte the code
// page leaves undefined keeps its own value.
uint32_t AnsiCharacterToUnicode(uint8_t character);

}  // namespace morvane
