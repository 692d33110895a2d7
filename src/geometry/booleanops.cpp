/*
 * Runs the boolean engine on outlines and glyphs in two stages. The Build functions check the
 * master, record the contours into an engine, run it and write the kept shape into a separate
 * result. The public functions adopt that result only when the code is 0, so an early return
 * leaves the target untouched. Glyphs take the extra path through AdoptIntoGlyph, because their
 * hints refer to nodes that the new outline replaces.
 */
#include "geometry/booleanops.h"

#include <new>

#include "geometry/boolean.h"
#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"
#include "geometry/transform.h"
#include "model/errors.h"
#include "model/hintset.h"

namespace morvane {

namespace {

// The master count is tested first: master 5 of a two-master outline gives
// GEOM_ERR_SEVERAL_MASTERS, while master 1 or -1 of a one-master outline gives OUTLINE_ERR_RANGE.
int32_t CheckMaster(const COutline& outline, int32_t master)
{
    if (outline.MasterCount() > 1) return GEOM_ERR_SEVERAL_MASTERS;
    return master == 0 ? 0 : OUTLINE_ERR_RANGE;
}

// Writes the engine's kept shape into result (the master count of model).
int32_t WriteResult(const CContourBooleanEngine& engine, const COutline& model, COutline& result)
{
    result.Init(model.MasterCount());
    COutlineBuilderSink builder(&result);
    engine.Kept().WriteTo(builder);
    // Every builder error becomes GEOM_ERR_NO_MEMORY; a partly written result is then dropped by
    // the callers.
    return builder.Error() == OUTLINE_OK ? 0 : GEOM_ERR_NO_MEMORY;
}

// Runs f, turning the exceptions of the recording into their codes.
template <typename F>
int32_t Guarded(F&& f)
{
    // Exceptions of other types pass through to the caller.
    try {
        return f();
    } catch (const GeomError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return GEOM_ERR_NO_MEMORY;
    }
}

int32_t BuildRemoveOverlap(const COutline& outline, int32_t master, int32_t flags, COutline& result)
{
    if (int32_t code = CheckMaster(outline, master)) return code;
    return Guarded([&] {
        CContourBooleanEngine engine;
        WalkToPen(outline, engine, master);
        if (int32_t code = engine.RemoveOverlap(flags)) return code;
        return WriteResult(engine, outline, result);
    });
}

int32_t BuildSubtraction(const COutline& outline, const COutline& other, int32_t master, COutline& result)
{
    if (int32_t code = CheckMaster(outline, master)) return code;
    return Guarded([&] {
        CContourBooleanEngine a, b;
        WalkToPen(outline, a, master);
        // Only outline went through CheckMaster, so other may have several masters. As master is 0
        // here, the else branch runs just when other has no masters, and b records an empty path.
        if (master < other.MasterCount()) {
            WalkToPen(other, b, master);
        } else {
            b.BeginPath();
            b.EndPath();
        }
        if (int32_t code = a.Subtract(b, OVERLAP_FIX_ORIENTATION)) return code;
        return WriteResult(a, outline, result);
    });
}

// The outline without the contour holding the node, and that contour.
int32_t SplitContour(const COutline& outline, int32_t node, COutline& rest, COutline& contour)
{
    if (node < 0 || node >= outline.NodeCount()) return OUTLINE_ERR_RANGE;
    // ContourEnd is inclusive: a contour on nodes 4 to 7 gives first 4 and count 4.
    const int32_t first = outline.ContourStart(node), count = outline.ContourEnd(node) - first + 1;
    contour.Init(outline.MasterCount());
    if (contour.AppendNodesFrom(outline, first, count) != count) return GEOM_ERR_NO_MEMORY;
    rest.Init(outline.MasterCount());
    rest.CopyNodes(outline);
    // Checked before deleting, since first and count fit only a complete copy.
    if (rest.Error() != OUTLINE_OK) return GEOM_ERR_NO_MEMORY;
    rest.DeleteNodes(first, count);
    return 0;
}

int32_t BuildContourSubtraction(const COutline& outline, int32_t node, int32_t master, COutline& result)
{
    if (int32_t code = CheckMaster(outline, master)) return code;
    return Guarded([&] {
        COutline rest, contour;
        // The outer guard covers the split; BuildSubtraction has its own.
        if (int32_t code = SplitContour(outline, node, rest, contour)) return code;
        return BuildSubtraction(rest, contour, master, result);
    });
}

}  // namespace

void AdoptIntoGlyph(CGlyph& glyph, COutline& result)
{
    CHintSet* hints = glyph.Hints();
    // Must come before AdoptNodes, while the links still match the old node numbers.
    if (hints) hints->SaveLinks(glyph);
    glyph.AdoptNodes(result);
    // The kept TrueType points no longer match; the connections are new.
    glyph.ResetDerivedData();
    DetectSmoothNodes(glyph, nullptr);
    // Comes last, when the new nodes are in place.
    if (hints) hints->RestoreLinks(glyph);
}

int32_t RemoveOverlap(COutline& outline, int32_t master, int32_t flags)
{
    COutline result;
    if (int32_t code = BuildRemoveOverlap(outline, master, flags, result)) return code;
    outline.AdoptNodes(result);
    return 0;
}

int32_t SubtractOutline(COutline& outline, const COutline& other, int32_t master)
{
    COutline result;
    if (int32_t code = BuildSubtraction(outline, other, master, result)) return code;
    // All reading of other is finished here, so it may be the same object as outline.
    outline.AdoptNodes(result);
    return 0;
}

int32_t SubtractContour(COutline& outline, int32_t node, int32_t master)
{
    COutline result;
    if (int32_t code = BuildContourSubtraction(outline, node, master, result)) return code;
    // From here on, node no longer identifies the caller's contour, as the nodes are renumbered.
    outline.AdoptNodes(result);
    return 0;
}

int32_t GlyphRemoveOverlap(CGlyph& glyph, int32_t master, int32_t flags)
{
    COutline result;
    if (int32_t code = BuildRemoveOverlap(glyph, master, flags, result)) return code;
    AdoptIntoGlyph(glyph, result);
    return 0;
}

int32_t GlyphSubtractOutline(CGlyph& glyph, const COutline& other, int32_t master)
{
    COutline result;
    if (int32_t code = BuildSubtraction(glyph, other, master, result)) return code;
    AdoptIntoGlyph(glyph, result);
    return 0;
}

int32_t GlyphSubtractContour(CGlyph& glyph, int32_t node, int32_t master)
{
    COutline result;
    if (int32_t code = BuildContourSubtraction(glyph, node, master, result)) return code;
    AdoptIntoGlyph(glyph, result);
    return 0;
}

}  // namespace morvane
