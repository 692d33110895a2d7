#pragma once
// CEditSession: the editing state of one open glyph window. It holds what
// belongs to the view rather than to the glyph (the master context, the view
// mapping, the view flags, the active node and hover item, the drag in
// progress and the current tool) and offers the operations the tools share.
// It reaches the document only through its environment.

#include <cstdint>
#include <memory>

#include "editor/editenvironment.h"
#include "editor/edittool.h"
#include "geometry/editstate.h"
#include "model/mastercontext.h"
#include "model/types.h"
#include "model/viewmapping.h"

namespace morvane {

class CGlyph;

// A hit of the outline: the node, the part (HIT_PART_...) and the segment
// parameter (1.0 for points); node -1 for none.
struct OutlineHit {
    int32_t node = -1;
    int32_t part = 0;
    double t = 1.0;
};

class CEditSession {
public:
    CEditSession(IEditEnvironment& environment, int32_t glyphIndex);
    ~CEditSession();

    CEditSession(const CEditSession&) = delete;
    CEditSession& operator=(const CEditSession&) = delete;

    IEditEnvironment& Environment() const { return environment_; }
    int32_t GlyphIndex() const { return glyphIndex_; }
    // The glyph being edited, or null when the font no longer has it.
    CGlyph* Glyph() const;

    // The context reads the session's mapping and view flags.
    CMasterContext& Context() { return context_; }
    const CMasterContext& Context() const { return context_; }
    CViewMapping& Mapping() { return mapping_; }
    const CViewMapping& Mapping() const { return mapping_; }
    uint32_t ViewFlags() const { return context_.viewFlags; }
    void SetViewFlags(uint32_t flags) { context_.viewFlags = flags; }
    GlyphEditState& EditState() { return edit_; }
    const GlyphEditState& EditState() const { return edit_; }
    // After an outline change made outside the node operations: no node is
    // active and no drag is prepared.
    void ResetEditState();

    // --- Tool ------------------------------------------------------------------------
    CEditTool* Tool() const { return tool_.get(); }
    // The tool before is cancelled first.
    void SetTool(std::unique_ptr<CEditTool> tool);
    void MouseDown(IntPoint point, uint32_t keys);
    void MouseMove(IntPoint point, uint32_t keys);
    void MouseUp(IntPoint point, uint32_t keys);
    bool Key(int32_t key, uint32_t keys);
    void Cancel();

    // --- Moving nodes ------------------------------------------------------------------
    // Hit tolerance in view pixels.
    static constexpr int32_t kHitTolerance = 3;
    // The outline at a view point (HIT_... flags), the active node's handles
    // first.
    OutlineHit HitTest(IntPoint point, uint32_t flags) const;
    // Prepares the drag of the hit, grabbed at the view point, and remembers
    // the glyph for undo. False (nothing changes) without a glyph or a node,
    // or while a drag runs.
    bool BeginDrag(const OutlineHit& hit, IntPoint point);
    // Moves the grabbed point by what the pointer moved since BeginDrag,
    // taken to font units through the mapping, and repaints the old and the
    // new place.
    void DragTo(IntPoint point);
    // Keeps the drag: an undo step, the document modified. Nothing without a
    // drag.
    void EndDrag();
    // Puts the glyph back as it was at BeginDrag and forgets the undo step.
    void CancelDrag();
    bool Dragging() const { return before_ != nullptr; }

private:
    // The glyph's points in the context as a view rectangle.
    IntRect GlyphViewRect(const CGlyph& glyph);

    IEditEnvironment& environment_;
    int32_t glyphIndex_;
    CViewMapping mapping_;
    CMasterContext context_;
    GlyphEditState edit_;
    std::unique_ptr<CEditTool> tool_;
    // While a drag runs: the glyph as it was, the view point grabbed, the
    // font-unit point grabbed and the area the last step painted.
    std::unique_ptr<CGlyph> before_;
    IntPoint grabView_;
    ShortPoint grabFont_;
    IntRect lastPainted_;
};

}  // namespace morvane
