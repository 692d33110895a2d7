/*
 * Forwards pointer and key events to the current tool and runs node drags on one glyph as a
 * sequence of begin, steps and finish. BeginDrag takes an undo record and a copy of the glyph,
 * DragTo edits the live glyph, and then EndDrag commits the record or CancelDrag copies the old
 * glyph back and drops it. The copy in before_ doubles as the sign that a drag runs, so the later
 * steps do nothing without it.
 */
#include "editor/editsession.h"

#include "geometry/bounds.h"
#include "geometry/hittest.h"
#include "geometry/nodedrag.h"
#include "geometry/nodeedit.h"
#include "model/glyph.h"

namespace morvane {

namespace {

// The rectangle's right and bottom edges lie outside it, the box's maxima inside, hence the + 1: x
// from 10 to 12 gives left 10 and right 13, and a single point still covers one pixel. An inverted
// box gives the default rectangle instead of crossed edges.
IntRect ViewRectOf(const ShortBox& box)
{
    if (box.xMax < box.xMin || box.yMax < box.yMin) return IntRect{};
    return IntRect{box.xMin, box.yMin, box.xMax + 1, box.yMax + 1};
}

bool IsEmpty(const IntRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

ShortPoint ClampPoint(int64_t x, int64_t y)
{
    return ShortPoint(Saturate16(x), Saturate16(y));
}

}  // namespace

CEditSession::CEditSession(IEditEnvironment& environment, int32_t glyphIndex)
    : environment_(environment), glyphIndex_(glyphIndex)
{
    context_.mapping = &mapping_;
}

CEditSession::~CEditSession() = default;

CGlyph* CEditSession::Glyph() const { return environment_.Glyph(glyphIndex_); }

void CEditSession::ResetEditState()
{
    edit_.ResetActiveNode();
    edit_.drag.reset();
}

// --- Tool ------------------------------------------------------------------------------------

void CEditSession::SetTool(std::unique_ptr<CEditTool> tool)
{
    // Runs before the move below, which destroys the old tool: that tool must still exist to
    // receive its OnCancel.
    Cancel();
    tool_ = std::move(tool);
}

void CEditSession::MouseDown(IntPoint point, uint32_t keys)
{
    if (tool_) tool_->OnMouseDown(*this, point, keys);
}

void CEditSession::MouseMove(IntPoint point, uint32_t keys)
{
    if (tool_) tool_->OnMouseMove(*this, point, keys);
}

void CEditSession::MouseUp(IntPoint point, uint32_t keys)
{
    if (tool_) tool_->OnMouseUp(*this, point, keys);
}

bool CEditSession::Key(int32_t key, uint32_t keys) { return tool_ && tool_->OnKey(*this, key, keys); }

void CEditSession::Cancel()
{
    // The tool goes first, while a running drag is still there for it to end; CancelDrag then ends
    // whatever is left.
    if (tool_) tool_->OnCancel(*this);
    CancelDrag();
}

// --- Moving nodes ----------------------------------------------------------------------------

OutlineHit CEditSession::HitTest(IntPoint point, uint32_t flags) const
{
    OutlineHit hit;
    const CGlyph* glyph = Glyph();
    if (!glyph) return hit;
    hit.node = HitTestOutline(*glyph, context_, kHitTolerance, ClampPoint(point.x, point.y), flags, hit.part, hit.t,
                              &edit_);
    return hit;
}

IntRect CEditSession::GlyphViewRect(const CGlyph& glyph)
{
    ShortBox box;
    ComputeContextBounds(glyph, context_, box);
    return ViewRectOf(box);
}

bool CEditSession::BeginDrag(const OutlineHit& hit, IntPoint point)
{
    CGlyph* glyph = Glyph();
    if (!glyph || Dragging() || hit.node < 0 || hit.node >= glyph->NodeCount()) return false;
    environment_.RememberGlyph(glyphIndex_);
    before_ = CGlyph::ConstructCopy(glyph);
    BeginNodeDrag(*glyph, edit_, context_, hit.node, hit.part, hit.t);
    grabView_ = point;
    grabFont_ = edit_.drag ? edit_.drag->C : ShortPoint();
    lastPainted_ = GlyphViewRect(*glyph);
    return true;
}

// Measures from the grab point, not from the step before, so rounding in the mapping does not add
// up over a long drag. With the grab at design x 200, the pointer at 230 and the node grabbed at
// 195, the target is 225. Differences are taken in 64 bits and saturated only at the end.
void CEditSession::DragTo(IntPoint point)
{
    CGlyph* glyph = Glyph();
    if (!glyph || !Dragging()) return;
    const int64_t dx = int64_t{mapping_.XToDesign(point.x)} - mapping_.XToDesign(grabView_.x);
    const int64_t dy = int64_t{mapping_.YToDesign(point.y)} - mapping_.YToDesign(grabView_.y);
    DragNodes(*glyph, edit_, context_, ClampPoint(grabFont_.x + dx, grabFont_.y + dy));
    const IntRect painted = ViewRectOf(context_.bounds);
    if (!IsEmpty(lastPainted_)) environment_.InvalidateView(lastPainted_);
    if (!IsEmpty(painted)) {
        environment_.InvalidateView(painted);
        // An empty result keeps the last real area, so the next step or EndDrag still repaints it.
        lastPainted_ = painted;
    }
}

void CEditSession::EndDrag()
{
    if (!Dragging()) return;
    before_.reset();
    edit_.drag.reset();
    if (!IsEmpty(lastPainted_)) environment_.InvalidateView(lastPainted_);
    environment_.CommitUndo();
    environment_.MarkModified();
}

void CEditSession::CancelDrag()
{
    if (!Dragging()) return;
    // Must come before the reset below, which frees the copy and ends the drag.
    if (CGlyph* glyph = Glyph()) glyph->AssignGlyph(before_.get());
    before_.reset();
    edit_.drag.reset();
    environment_.DropUndo();
    environment_.InvalidateAll();
}

}  // namespace morvane
