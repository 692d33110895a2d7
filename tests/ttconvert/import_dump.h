/*
 * Turns a font model into text lines that can be compared with another tool's output. DumpFont
 * walks the font and formats names, glyphs, kerning and TrueType data. For a printed glyph it
 * calls GlyphShape, which plays the outline into an AreaSink and adds the areas of the components.
 * The Hex overloads write bytes as digits, so names and programs of whatever content stay on one
 * line.
 */
#pragma once
// What an imported font holds, printed one fact a line in the form of
// ttimport_oracle.py, so that the model can be compared with what fontTools
// predicts from the same file (the tests) or by hand (morvane_ttimportdump).

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/bounds.h"
#include "geometry/outlinewalk.h"
#include "geometry/pathsink.h"
#include "geometry/segments.h"
#include "model/font.h"

namespace morvane::importtest {

// The signed area of a walk (the integral of x dy over its closed contours),
// exact for lines, quadratic and cubic pieces (3-point Gauss-Legendre on
// polynomials of degree 5 at most).
class AreaSink : public CPathSink {
public:
    // The sum is not cleared here, so a second path would add to the first; GlyphShape takes a new
    // sink for each outline.
    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override
    {
        // The contour before must be closed while start_ still holds its first point; on the first
        // contour open_ is false and nothing is added.
        Close();
        start_ = current_ = {double(p.x), double(p.y)};
        open_ = true;
    }
    void QuadTo(const QuadSegment& q, int) override
    {
        // Quadratic points arrive in half units and are halved as doubles: 7 becomes 3.5, where
        // integer division would lose the half.
        const Pt a{q.p0.x / 2.0, q.p0.y / 2.0}, b{q.p1.x / 2.0, q.p1.y / 2.0}, c{q.p2.x / 2.0, q.p2.y / 2.0};
        Integrate([&](double t) {
            const double u = 1 - t;
            return std::make_tuple(u * u * a.x + 2 * u * t * b.x + t * t * c.x,
                                   2 * u * (b.y - a.y) + 2 * t * (c.y - b.y));
        });
        current_ = c;
    }
    void CurveTo(const CubicSegment& s) override
    {
        const Pt a{double(s.p0.x), double(s.p0.y)}, b{double(s.p1.x), double(s.p1.y)},
            c{double(s.p2.x), double(s.p2.y)}, d{double(s.p3.x), double(s.p3.y)};
        Integrate([&](double t) {
            const double u = 1 - t;
            const double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
            const double dy = 3 * u * u * (b.y - a.y) + 6 * u * t * (c.y - b.y) + 3 * t * t * (d.y - c.y);
            return std::make_tuple(x, dy);
        });
        current_ = d;
    }
    void LineTo(const IntPoint& p) override { Line({double(p.x), double(p.y)}); }
    void ClosePath() override { Close(); }
    int EndPath() override
    {
        Close();
        return 0;
    }
    double Area() const { return area_; }

private:
    struct Pt {
        double x = 0, y = 0;
    };
    template <class F>
    void Integrate(F f)
    {
        // The nodes lie in 0 to 1 and the weights sum to 1, so no further scaling is needed.
        static const double nodes[3] = {0.1127016653792583, 0.5, 0.8872983346207417};
        static const double weights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
        for (int i = 0; i < 3; ++i) {
            auto [x, dy] = f(nodes[i]);
            area_ += weights[i] * x * dy;
        }
    }
    void Line(Pt p)
    {
        // The mean x times the rise in y is exact for a straight edge. In a square of side 10
        // walked counterclockwise from the origin only the right side counts, 10 * 10 = 100;
        // clockwise gives -100.
        area_ += (current_.x + p.x) / 2 * (p.y - current_.y);
        current_ = p;
    }
    void Close()
    {
        // The edge back to the first point adds nothing when the contour already ends there, so
        // explicit and implied closing give the same area.
        if (open_) Line(start_);
        open_ = false;
    }
    Pt start_, current_;
    bool open_ = false;
    double area_ = 0;
};

inline std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    // A dash stands for no bytes, so the line keeps the same number of fields.
    return s.empty() ? "-" : s;
}
inline std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }
inline std::string Hex(const char* text)
{
    return Hex(reinterpret_cast<const uint8_t*>(text ? text : ""), text ? std::char_traits<char>::length(text) : 0);
}

// The area of glyph i of the font with its components placed, and its box;
// false when it has no points.
inline bool GlyphShape(const CFontObject& font, int32_t i, double& area, ShortBox& box)
{
    const CGlyph* g = font.GlyphAt(i);
    if (!g) return false;
    AreaSink sink;
    WalkToPen(*g, sink, 0);
    area = sink.Area();
    const GlyphList list = font.glyphs.List();
    for (int32_t c = 0; c < g->ComponentCount(); ++c) {
        std::unique_ptr<CGlyph> placed = g->Components()->Row(c)->BuildGlyph(list);
        if (!placed) continue;
        AreaSink part;
        WalkToPen(*placed, part, 0);
        // Areas are signed and simply summed, so a contour wound the other way is subtracted and
        // overlapping parts count twice.
        area += part.Area();
    }
    GetMasterBounds(*g, 0, box, list);
    // An inverted box is taken as the sign of no points; area has been written even then.
    return box.xMin <= box.xMax;
}

// One line per fact, as ttimport_oracle.py prints them. reversed: the
// import reversed the contours, so the area is printed with the file's sign.
inline std::vector<std::string> DumpFont(const CFontObject& font, int32_t step, bool reversed)
{
    std::vector<std::string> out;
    char buf[256];
    std::snprintf(buf, sizeof buf, "font %d %d", font.GlyphCount(), font.fontInfo.unitsPerEm);
    out.emplace_back(buf);
    const CFontInfoData& info = font.fontInfo;
    const std::pair<int, const OwnedString*> names[] = {
        {0, &info.copyright},    {1, &info.familyName}, {2, &info.styleName},       {3, &info.ttUniqueIdRecord},
        {4, &info.fullName},     {5, &info.ttVersionRecord}, {6, &info.fontName},   {7, &info.trademark},
        {9, &info.designer},     {10, &info.notice},    {11, &info.vendorUrl},      {12, &info.designerUrl}};
    // An unset field prints no line, rather than a dash.
    for (const auto& [id, field] : names)
        if (*field) out.push_back("name " + std::to_string(id) + " " + Hex(field->Get()));
    // step must be at least 1 for the loop to move forward; a step of 3 over 8 glyphs prints 0, 3
    // and 6.
    for (int32_t i = 0; i < font.GlyphCount(); i += step) {
        const CGlyph* g = font.GlyphAt(i);
        if (!g) continue;
        std::string codes;
        for (int32_t k = 0; k < g->CodeCount(); ++k) {
            std::snprintf(buf, sizeof buf, "%s%x", k ? "," : "", g->CodeAt(k));
            codes += buf;
        }
        std::snprintf(buf, sizeof buf, "glyph %d %s %d %s", i, g->Name() ? g->Name() : "?", g->Advance(0).x,
                      codes.empty() ? "-" : codes.c_str());
        out.emplace_back(buf);
        double area = 0;
        ShortBox box;
        // Reversing a contour flips only the sign of its area, so the box needs no correction.
        if (GlyphShape(font, i, area, box))
            std::snprintf(buf, sizeof buf, "outline %d %.3f %d %d %d %d", i, reversed ? -area : area, box.xMin,
                          box.yMin, box.xMax, box.yMax);
        else
            std::snprintf(buf, sizeof buf, "outline %d -", i);
        out.emplace_back(buf);
        out.push_back("instr " + std::to_string(i) + " " +
                      (g->TTData() ? Hex(g->TTData()->instructions) : std::string("-")));
    }
    // Kerning is gathered from all glyphs whatever the step, then sorted by left glyph, right
    // glyph and value, so the output does not depend on the order of storage.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> kerns;
    for (int32_t i = 0; i < font.GlyphCount(); ++i)
        if (const CGlyph* g = font.GlyphAt(i))
            for (int32_t k = 0; k < g->KernPairCount(); ++k)
                kerns.emplace_back(i, g->KernKeys().Get(k), g->KernValueAt(k, 0));
    std::sort(kerns.begin(), kerns.end());
    for (const auto& [l, r, v] : kerns) {
        std::snprintf(buf, sizeof buf, "kern %d %d %d", l, r, v);
        out.emplace_back(buf);
    }
    const CTrueTypeParams& tt = font.ttParams;
    out.push_back("cvt " + Hex(tt.cvt));
    out.push_back("fpgm " + Hex(tt.fpgm));
    out.push_back("prep " + Hex(tt.prep));
    // Without ranges there is no line at all, unlike the byte tables above, which print a dash
    // when empty.
    if (!tt.gaspRanges.empty()) {
        std::string line = "gasp";
        for (const GaspRangeRecord& r : tt.gaspRanges) line += " " + std::to_string(r.maxPpem) + ":" + std::to_string(r.behaviour);
        out.push_back(line);
    }
    std::snprintf(buf, sizeof buf, "maxp %d %d %d %d %d %d", tt.maxZones, tt.maxTwilightPoints, tt.maxStorage,
                  tt.maxFunctionDefs, tt.maxInstructionDefs, tt.maxStackElements);
    out.emplace_back(buf);
    return out;
}

}  // namespace morvane::importtest
