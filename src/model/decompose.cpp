// Decomposing components: a component's glyph, placed, becomes part of the
// glyph's own outline.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/errors.h"
#include "model/font.h"
#include "model/hintset.h"

namespace morvane {

namespace {

// Decomposition follows the components of components, never round a circle
// of references and at most this many levels deep (the stack of a walk
// grows with the levels). Every component resolved takes at least one node
// of the walk's budget, so that components of empty glyphs cannot multiply
// the work either.
constexpr int32_t kMaxComponentDepth = 64;

std::string GlyphLabel(const CGlyph* glyph, int32_t index)
{
    if (glyph && glyph->Name()) return std::string("'") + glyph->Name() + "'";
    return std::to_string(index);
}

}  // namespace

// One decomposition: the composite glyphs being resolved (outermost first),
// the nodes it may still make (every copy of a glyph's nodes counted, at
// every level), and why a component could not be resolved (the first met).
// A strict walk stops at the first component it cannot resolve.
struct DecomposeWalk {
    std::vector<int32_t> chain;
    int64_t nodesLeft = kFontNodeBudget;
    bool outOfNodes = false;
    bool strict = false;
    std::string unresolved;
    // Composite glyphs made outline so far (not yet placed), by glyph index,
    // with the chain length they were made at (they hold for walks no
    // deeper) and the nodes they took, charged again with each use.
    struct Made {
        std::unique_ptr<CGlyph> glyph;
        size_t depth = 0;
        int64_t cost = 0;
    };
    std::unordered_map<int32_t, Made> made;

    bool Failed() const { return outOfNodes || !unresolved.empty(); }
    bool Spend(int64_t nodes)
    {
        if (outOfNodes || nodes > nodesLeft) {
            outOfNodes = true;
            return false;
        }
        nodesLeft -= nodes;
        return true;
    }
    std::nullptr_t Unresolved(std::string why)
    {
        if (unresolved.empty()) unresolved = std::move(why);
        return nullptr;
    }
};

std::unique_ptr<CGlyph> CGlyph::ResolveComponent(int32_t i, const GlyphList& glyphs, DecomposeWalk& walk) const
{
    const CGlyphComponent& c = components_->Get(i);
    const CGlyph* source = glyphs.At(c.glyphIndex);
    if (!source) return walk.Unresolved("a component names glyph " + std::to_string(c.glyphIndex) + ", which does not exist");
    // Nodes of another master count cannot join this glyph's outline.
    if (source->MasterCount() != MasterCount())
        return walk.Unresolved("its component " + GlyphLabel(source, c.glyphIndex) + " has " +
                               std::to_string(source->MasterCount()) + " masters, the glyph " +
                               std::to_string(MasterCount()));
    if (!walk.Spend(std::max<int64_t>(source->NodeCount(), 1))) return nullptr;
    if (source->ComponentCount() == 0) return c.BuildGlyph(glyphs);
    // A component of a composite: its own components become outline first,
    // and then the whole is placed.
    if (std::find(walk.chain.begin(), walk.chain.end(), c.glyphIndex) != walk.chain.end())
        return walk.Unresolved("its components lead back to glyph " + GlyphLabel(source, c.glyphIndex) +
                               ", which is inside itself");
    if (walk.chain.size() >= static_cast<size_t>(kMaxComponentDepth))
        return walk.Unresolved("its components nest more than " + std::to_string(kMaxComponentDepth) + " levels deep");
    std::unique_ptr<CGlyph> g;
    if (auto known = walk.made.find(c.glyphIndex); known != walk.made.end() && known->second.depth >= walk.chain.size()) {
        if (!walk.Spend(known->second.cost)) return nullptr;
        g = ConstructCopy(known->second.glyph.get());
    } else {
        g = ConstructCopy(source);
        const int64_t before = walk.nodesLeft;
        walk.chain.push_back(c.glyphIndex);
        g->DecomposeAllIn(glyphs, walk);
        walk.chain.pop_back();
        if (g->ComponentCount() > 0) return nullptr;
        walk.made[c.glyphIndex] = {ConstructCopy(g.get()), walk.chain.size(), before - walk.nodesLeft};
    }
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

std::string DecompositionRefusal(const CGlyph& glyph, const std::string& why)
{
    return std::string("glyph '") + (glyph.Name() ? glyph.Name() : "") + "' cannot be made outline: " + why;
}

int32_t CGlyph::DecomposeAll(const GlyphList& glyphs, int64_t& nodesLeft, std::string* why)
{
    DecomposeWalk walk;
    walk.nodesLeft = nodesLeft;
    walk.strict = true;
    const int32_t resolved = glyphs.IsNull() && ComponentCount() > 0 ? 0 : DecomposeAllIn(glyphs, walk);
    if (glyphs.IsNull() && ComponentCount() > 0) walk.Unresolved("its components name glyphs of no font");
    if (walk.Failed()) {
        if (why)
            *why = walk.outOfNodes ? "its components, made outline, take the font past " + std::to_string(kFontNodeBudget) +
                                         " nodes"
                                   : walk.unresolved;
        return -1;
    }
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
        // A strict walk takes every component or none.
        else if (walk.strict || walk.outOfNodes) return 0;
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

namespace morvane {

namespace {

// Depth first over the components from the glyphs given as start, each glyph
// entered once: true when a walk comes back to a glyph it is inside of, or
// reaches target. On true, found is that glyph.
bool WalkComponents(const GlyphList& glyphs, const CGlyph& first, int32_t firstIndex, int32_t target,
                    std::vector<uint8_t>& state, int32_t& found)
{
    enum : uint8_t { kNew = 0, kInside = 1, kDone = 2 };
    // (glyph, its index or -1, next component)
    struct Step {
        const CGlyph* glyph;
        int32_t index;
        int32_t next;
    };
    std::vector<Step> stack = {{&first, firstIndex, 0}};
    if (firstIndex >= 0) state[static_cast<size_t>(firstIndex)] = kInside;
    while (!stack.empty()) {
        Step& step = stack.back();
        if (step.next >= step.glyph->ComponentCount()) {
            if (step.index >= 0) state[static_cast<size_t>(step.index)] = kDone;
            stack.pop_back();
            continue;
        }
        const int32_t c = step.glyph->Components()->Get(step.next++).glyphIndex;
        const CGlyph* child = glyphs.At(c);
        if (c == target || (child && state[static_cast<size_t>(c)] == kInside)) {
            found = c;
            return true;
        }
        if (!child || state[static_cast<size_t>(c)] != kNew) continue;
        state[static_cast<size_t>(c)] = kInside;
        stack.push_back({child, c, 0});
    }
    return false;
}

}  // namespace

int32_t FindComponentCycle(const GlyphList& glyphs)
{
    std::vector<uint8_t> state(static_cast<size_t>(glyphs.Count()), 0);
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        const CGlyph* glyph = glyphs.At(i);
        if (!glyph || glyph->ComponentCount() == 0 || state[static_cast<size_t>(i)] != 0) continue;
        int32_t found = -1;
        if (WalkComponents(glyphs, *glyph, i, -1, state, found)) return found;
    }
    return -1;
}

bool ComponentsLeadTo(const GlyphList& glyphs, const CGlyph& glyph, int32_t index)
{
    if (glyph.ComponentCount() == 0) return false;
    std::vector<uint8_t> state(static_cast<size_t>(glyphs.Count()), 0);
    int32_t found = -1;
    // The glyph stands in for the entry at index: the list's glyph there is
    // not walked.
    if (index >= 0 && index < glyphs.Count()) state[static_cast<size_t>(index)] = 2;
    return WalkComponents(glyphs, glyph, -1, index, state, found);
}

}  // namespace morvane
