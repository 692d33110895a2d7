// Decomposing components: a component's glyph, placed, becomes part of the
// glyph's own outline.

#include <algorithm>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/font.h"
#include "model/hintset.h"

namespace morvane {

namespace {

// Decomposition follows the components of components: at most this many
// levels deep, never round a circle of references, and resolving at most
// kDecomposeBudget components in one call (a composite whose parts would
// take more stays a composite).
constexpr int32_t kMaxComponentDepth = 16;
constexpr int32_t kDecomposeBudget = 4096;

}  // namespace

// One decomposition: the composite glyphs being resolved (outermost first),
// the resolutions left and the nodes it may still make (every copy of a
// glyph's nodes counted, at every level).
struct DecomposeWalk {
    std::vector<int32_t> chain;
    int32_t budget = kDecomposeBudget;
    int64_t nodesLeft = kFontNodeBudget;
    bool outOfNodes = false;

    bool Spend(int64_t nodes)
    {
        if (outOfNodes || nodes > nodesLeft) {
            outOfNodes = true;
            return false;
        }
        nodesLeft -= nodes;
        return true;
    }
};

std::unique_ptr<CGlyph> CGlyph::ResolveComponent(int32_t i, const GlyphList& glyphs, DecomposeWalk& walk) const
{
    if (--walk.budget < 0) return nullptr;
    const CGlyphComponent& c = components_->Get(i);
    const CGlyph* source = glyphs.At(c.glyphIndex);
    // Nodes of another master count cannot join this glyph's outline.
    if (!source || source->MasterCount() != MasterCount()) return nullptr;
    if (!walk.Spend(source->NodeCount())) return nullptr;
    if (source->ComponentCount() == 0) return c.BuildGlyph(glyphs);
    // A component of a composite: its own components become outline first,
    // and then the whole is placed.
    if (walk.chain.size() >= static_cast<size_t>(kMaxComponentDepth) ||
        std::find(walk.chain.begin(), walk.chain.end(), c.glyphIndex) != walk.chain.end())
        return nullptr;
    std::unique_ptr<CGlyph> g = ConstructCopy(source);
    walk.chain.push_back(c.glyphIndex);
    g->DecomposeAllIn(glyphs, walk);
    walk.chain.pop_back();
    if (g->ComponentCount() > 0) return nullptr;
    c.Place(*g);
    return g;
}

void CGlyph::AppendDecomposed(const CGlyph& placed)
{
    const int32_t former = NodeCount();
    if (placed.NodeCount() > 0 && AppendNodesFrom(placed, 0, placed.NodeCount()) != placed.NodeCount())
        ThrowGeomError(GEOM_ERR_NO_MEMORY);
    if (placed.HasContent(GLYPH_HAS_V_HINTS | GLYPH_HAS_H_HINTS | GLYPH_HAS_H_LINKS | GLYPH_HAS_V_LINKS))
        EnsureHints().MergeHints(*placed.hints_, former);
}

int32_t CGlyph::DecomposeComponent(int32_t i, const GlyphList& glyphs)
{
    if (!components_ || i < 0 || i >= components_->Count() || glyphs.IsNull()) return 0;
    DecomposeWalk walk;
    std::unique_ptr<CGlyph> placed = ResolveComponent(i, glyphs, walk);
    if (!placed) return 0;
    DeleteTrueTypeData();
    AppendDecomposed(*placed);
    components_->RemoveRows(i, 1);
    components_->Compact(true);
    if (components_->Count() == 0) components_.reset();
    return 1;
}

int32_t CGlyph::DecomposeAll(const GlyphList& glyphs)
{
    DecomposeWalk walk;
    return DecomposeAllIn(glyphs, walk);
}

std::string DecompositionRefusal(const CGlyph& glyph)
{
    return std::string("glyph '") + (glyph.Name() ? glyph.Name() : "") + "': its components, made outline, take the font past " +
           std::to_string(kFontNodeBudget) + " nodes";
}

int32_t CGlyph::DecomposeAll(const GlyphList& glyphs, int64_t& nodesLeft)
{
    DecomposeWalk walk;
    walk.nodesLeft = nodesLeft;
    const int32_t resolved = DecomposeAllIn(glyphs, walk);
    if (walk.outOfNodes) return -1;
    nodesLeft = walk.nodesLeft;
    return resolved;
}

int32_t CGlyph::DecomposeAllIn(const GlyphList& glyphs, DecomposeWalk& walk)
{
    if (!HasContent(GLYPH_HAS_COMPONENTS) || glyphs.IsNull()) return 0;
    // Every component is resolved against the glyphs as they are now.
    const int32_t count = components_->Count();
    // Each part's own nodes are made and then appended: the least this
    // takes. More than is left is refused before anything is made.
    int64_t least = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* source = glyphs.At(components_->Get(i).glyphIndex);
        if (source && source->MasterCount() == MasterCount()) least += 2 * static_cast<int64_t>(source->NodeCount());
    }
    if (walk.outOfNodes || least > walk.nodesLeft) {
        walk.outOfNodes = true;
        return 0;
    }
    std::vector<std::unique_ptr<CGlyph>> placed(static_cast<size_t>(count));
    int32_t resolved = 0;
    for (int32_t i = 0; i < count; ++i) {
        placed[static_cast<size_t>(i)] = ResolveComponent(i, glyphs, walk);
        if (placed[static_cast<size_t>(i)]) ++resolved;
    }
    int64_t nodes = 0;
    for (const auto& g : placed)
        if (g) nodes += g->NodeCount();
    // Past the nodes allowed the glyph stays as it was.
    if (resolved == 0 || !walk.Spend(nodes)) return 0;

    DeleteTrueTypeData();
    // A glyph that is exactly its first component takes that glyph's
    // TrueType instructions along.
    const CGlyphComponent& c0 = components_->Get(0);
    const CGlyph* source0 = glyphs.At(c0.glyphIndex);
    if (walk.chain.empty() && placed[0] && NodeCount() == 0 && MasterCount() == 1 && c0.offsets[0] == ShortPoint() &&
        c0.scales[0] == ScalePair() && source0 && source0->hintCommands_)
        hintCommands_ = *source0->hintCommands_;

    // One growth for all the parts: appending them one by one would copy
    // the nodes made so far again with each.
    int64_t bytes = Used();
    for (const auto& g : placed)
        if (g) bytes += g->Used();
    if (bytes > Used() && bytes <= 0x7FFFFFFF) ReserveTotal(static_cast<int32_t>(bytes));
    for (const auto& g : placed)
        if (g) AppendDecomposed(*g);
    // Components that could not be resolved stay, in their order.
    int32_t next = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!placed[static_cast<size_t>(i)]) components_->Get(next++) = components_->Get(i);
    components_->SetCount(next);
    components_->Compact(true);
    if (next == 0) components_.reset();
    return resolved;
}

}  // namespace morvane
