/*
 * Backs the context menu of an object hit in the glyph editor: it picks the submenu for the hit
 * kind, works out which items are enabled or checked, and runs the chosen command. The index that
 * comes with a hit kind is a node index or a row of the guides, hints or links, so it means
 * nothing without the kind. Edits of the outline, hints and glyph guides run as lambdas inside
 * ApplyGlyphEdit, while selection and font guides are changed directly and the host is told here.
 * The returned result says whether anything changed and how much to repaint.
 */
#include "editor/tools/editpopup.h"

#include "geometry/booleanops.h"
#include "geometry/contours.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"

namespace morvane {

namespace {

// Every kind not listed falls to the vertical axis, nodes included, so the result only means
// something for guide, hint and link kinds.
int32_t AxisOfKind(int32_t kind)
{
    switch (kind) {
        case EDIT_HIT_H_GUIDE:
        case EDIT_HIT_H_HINT:
        case EDIT_HIT_H_LINK:
        case EDIT_HIT_H_FONT_GUIDE:
            return HINT_AXIS_H;
        default:
            return HINT_AXIS_V;
    }
}

const OutlineNode* HitNode(const CGlyph& glyph, int32_t index)
{
    // Both ends are checked, so callers may pass -1 or one past the last node and get null.
    // NextNodeType relies on this when it asks for index + 1.
    return index >= 0 && index < glyph.NodeCount() ? glyph.NodeAt(index) : nullptr;
}

// The type of the node after the hit one in the outline; a move past the last.
uint8_t NextNodeType(const CGlyph& glyph, int32_t index)
{
    const OutlineNode* next = HitNode(glyph, index + 1);
    return next ? next->Type() : static_cast<uint8_t>(NODE_MOVE);
}

// Learns the answer by trying the reversal: a return of 0 from ReverseLink counts as a ghost link.
// A glyph without hints counts as one too, which disables the menu item.
bool IsGhostLink(const CGlyph& glyph, int32_t index, int32_t axis)
{
    if (!glyph.Hints()) return true;
    // Asked on a copy: the test must not swap the link's ends.
    CHintSet probe;
    probe.Assign(glyph.Hints());
    return probe.ReverseLink(index, axis, false) == 0;
}

// The hover is kept as a kind and an index, and a removal shifts the rows behind it: once row 2 of
// 5 is gone, index 2 names the old row 3. It is therefore dropped after a change instead of being
// adjusted.
void ClearCurrentObject(const GlyphCommandTarget& target)
{
    if (!target.edit) return;
    target.edit->hoverKind = HOVER_NONE;
    target.edit->hoverItem = -1;
}

// Any id other than smooth and fixed comes out as sharp, so callers must first narrow the id to
// the three connection commands.
uint16_t ConnectionOf(uint32_t id)
{
    return id == ID_EDIT_SMOOTH ? NODE_SMOOTH : id == ID_EDIT_FIXED ? NODE_FIXED : NODE_SHARP;
}

// Removes row index of the array; false when there is no such row.
template <typename T>
bool RemoveRow(CDynArray<T>* rows, int32_t index)
{
    if (!rows || index < 0 || index >= rows->Count()) return false;
    rows->RemoveRows(index, 1);
    return true;
}

// When nothing changed, the requested repaint is dropped and the default result is returned.
EditPopupResult Changed(bool changed, EditRepaint repaint)
{
    return changed ? EditPopupResult{true, repaint} : EditPopupResult{};
}

// Deletes the object that kind and index name. In each branch the object's bounds go into the
// context before the removal, because afterwards the row or node is gone and its area could no
// longer be worked out for the GlyphBox repaint.
EditPopupResult DeleteObject(const GlyphCommandTarget& target, int32_t kind, int32_t index)
{
    CMasterContext& context = *target.context;
    const int32_t axis = AxisOfKind(kind);
    context.ResetBounds();
    if (kind == EDIT_HIT_H_FONT_GUIDE || kind == EDIT_HIT_V_FONT_GUIDE) {
        // The font's guides are no part of the glyph's undo state.
        CGuideSet* guides = target.font ? target.font->fontGuides.get() : nullptr;
        // Checked before the bounds are touched, so a stale index or a font without guides leaves
        // everything as it was.
        if (!guides || index < 0 || index >= guides->Guides(axis).Count()) return {};
        context.AddGuideBounds(guides, axis, index);
        guides->Guides(axis).RemoveRows(index, 1);
        ClearCurrentObject(target);
        // This branch bypasses ApplyGlyphEdit, so the host has to be notified by hand.
        if (target.host) target.host->GlyphChanged();
        return {true, EditRepaint::GlyphBox};
    }
    const bool changed = ApplyGlyphEdit(target, GLYPH_TAG_PASTE, [&](CGlyph& work) {
        switch (kind) {
            case EDIT_HIT_NODE:
                if (HitNode(work, index)) {
                    // The master count is passed along so that the node's positions in the masters
                    // are covered, not just one of them.
                    context.AddNodeBounds(work.NodeAt(index), work.MasterCount());
                    DeleteNode(work, context, index, HIT_PART_NODE);
                }
                break;
            case EDIT_HIT_H_GUIDE:
            case EDIT_HIT_V_GUIDE:
                context.AddGuideBounds(work.Guides(), axis, index);
                // A glyph may have no guide set; RemoveRow accepts the null and does nothing.
                RemoveRow(work.Guides() ? &work.Guides()->Guides(axis) : nullptr, index);
                break;
            case EDIT_HIT_H_HINT:
            case EDIT_HIT_V_HINT:
                context.AddHintBounds(work.Hints(), axis, index);
                // The hint status is refreshed only when a row was really removed.
                if (RemoveRow(work.Hints() ? &work.Hints()->Hints(axis) : nullptr, index)) work.UpdateHintStatus();
                break;
            case EDIT_HIT_H_LINK:
            case EDIT_HIT_V_LINK:
                context.AddLinkBounds(&work, axis, index);
                // Links() already yields a pointer, unlike Guides() and Hints(), whose result
                // needs its address taken here.
                if (RemoveRow(work.Hints() ? work.Hints()->Links(axis) : nullptr, index)) work.UpdateHintStatus();
                break;
            default:
                break;
        }
        return std::string();
    });
    if (changed) ClearCurrentObject(target);
    return Changed(changed, EditRepaint::GlyphBox);
}

}  // namespace

// Font guides share the submenu of glyph guides, and the four metric lines share one. Kinds
// without a submenu give -1, which the caller must test for before using the number.
int32_t EditPopupSubmenu(int32_t kind)
{
    switch (kind) {
        case EDIT_HIT_NODE:
            return 2;
        case EDIT_HIT_SELECTION:
            return 4;
        case EDIT_HIT_H_GUIDE:
        case EDIT_HIT_V_GUIDE:
        case EDIT_HIT_H_FONT_GUIDE:
        case EDIT_HIT_V_FONT_GUIDE:
            return 5;
        case EDIT_HIT_H_HINT:
        case EDIT_HIT_V_HINT:
            return 6;
        case EDIT_HIT_ORIGIN_LINE:
        case EDIT_HIT_ADVANCE_LINE:
        case EDIT_HIT_BASELINE:
        case EDIT_HIT_SECOND_LINE:
            return 7;
        case EDIT_HIT_H_LINK:
        case EDIT_HIT_V_LINK:
            return 8;
        default:
            return -1;
    }
}

// Items start as enabled and unchecked, and only the ids handled below deviate from that.
void EditPopupItemState(const CGlyph& glyph, int32_t kind, int32_t index, uint32_t id, int32_t& enabled,
                        int32_t& checked)
{
    enabled = 1;
    checked = 0;
    // Handled before the node lookup because index is a link row here. A link row beyond the node
    // count would otherwise leave at the null check with the item still enabled.
    if (id == ID_EDIT_REVERSE_LINK) {
        enabled = IsGhostLink(glyph, index, AxisOfKind(kind)) ? 0 : 1;
        return;
    }
    const OutlineNode* node = HitNode(glyph, index);
    // From here on index is read as a node index, whatever the kind.
    if (!node) return;
    switch (id) {
        case ID_EDIT_SHARP:
        case ID_EDIT_SMOOTH:
        case ID_EDIT_FIXED:
            // The connection can be chosen only where a curve is involved, through the node's own
            // type or the next node's. A line node followed by a curve qualifies; one followed by
            // another line is disabled and, through the test below, also unchecked. For the last
            // node only its own type counts.
            enabled = node->Type() == NODE_CURVE || NextNodeType(glyph, index) == NODE_CURVE ? 1 : 0;
            checked = enabled && node->Connection() == ConnectionOf(id) ? 1 : 0;
            break;
        case ID_EDIT_SELECT_CONTOUR:
            checked = IsContourSelected(glyph, index) ? 1 : 0;
            break;
        case ID_EDIT_SELECT_NODE:
            checked = node->IsSelected() ? 1 : 0;
            break;
        case ID_EDIT_MAKE_NODE_FIRST:
            // A move node already starts its contour.
            enabled = node->IsMove() ? 0 : 1;
            break;
        case ID_EDIT_MAKE_CONTOUR_FIRST:
            // Contour 0 is already first, so contour 1 is the lowest one that can be moved up.
            enabled = ContourIndexOfNode(glyph, index) > 0 ? 1 : 0;
            break;
        default:
            break;
    }
}

// Glyph and context are required; edit, host and font may be null. Node commands test onNode
// before they start, and their lambdas then use index on the work glyph without a further check,
// so that glyph must hold the same nodes as target.glyph when the lambda begins.
EditPopupResult RunEditPopupCommand(const GlyphCommandTarget& target, int32_t kind, int32_t index, uint32_t id)
{
    if (!target.glyph || !target.context) return {};
    CGlyph& glyph = *target.glyph;
    CMasterContext& context = *target.context;
    const int32_t axis = AxisOfKind(kind);
    const bool onNode = HitNode(glyph, index) != nullptr;
    // Called before conversions and contour commands, which can add, drop or reorder nodes and so
    // make a remembered node stale.
    auto resetActive = [&] {
        if (target.edit) target.edit->ResetActiveNode();
    };

    switch (id) {
        case ID_EDIT_SHARP:
        case ID_EDIT_SMOOTH:
        case ID_EDIT_FIXED: {
            if (!onNode) return {};
            context.ResetBounds();
            context.AddNodeBounds(glyph.NodeAt(index), glyph.MasterCount());
            const uint16_t connection = ConnectionOf(id);
            return Changed(ApplyGlyphEdit(target, GLYPH_TAG_PASTE,
                                          [&](CGlyph& work) {
                                              OutlineNode* node = work.NodeAt(index);
                                              // The old connection bits are cleared before the new
                                              // ones are set; OR alone would mix two connections.
                                              // The other header bits stay as they are.
                                              node->header = static_cast<uint16_t>(
                                                  (node->header & ~NODE_CONNECTION_MASK) | connection);
                                              return std::string();
                                          }),
                           EditRepaint::GlyphBox);
        }
        case ID_EDIT_SELECT_CONTOUR:
            // Selection is no undo step.
            if (!onNode) return {};
            context.ResetBounds();
            // One command works as a toggle: a contour that counts as selected is deselected, any
            // other is selected.
            if (IsContourSelected(glyph, index))
                DeselectContour(glyph, context, index);
            else
                SelectContour(glyph, context, index);
            if (target.host) target.host->GlyphChanged();
            return {true, EditRepaint::GlyphBox};
        case ID_EDIT_SELECT_NODE:
            if (!onNode) return {};
            // XOR flips only the selection bit. No bounds are gathered for this, hence the full
            // repaint.
            glyph.NodeAt(index)->header ^= NODE_SELECTED;
            if (target.host) target.host->GlyphChanged();
            return {true, EditRepaint::All};
        case ID_EDIT_DELETE:
            return DeleteObject(target, kind, index);
        case ID_EDIT_CONVERT:
            if (!onNode) return {};
            resetActive();
            return Changed(ApplyGlyphEdit(target, GLYPH_TAG_PASTE,
                                          [&](CGlyph& work) {
                                              // A move node is treated like a line node. Types
                                              // outside these four leave the outline alone.
                                              switch (work.NodeAt(index)->Type()) {
                                                  case NODE_LINE:
                                                  case NODE_MOVE:
                                                      LineToCurve(work, context, index);
                                                      break;
                                                  case NODE_CURVE:
                                                      CurveToLine(work, context, index);
                                                      break;
                                                  case NODE_QOFFCURVE:
                                                      ConvertQuadRunToCubic(work, context, index);
                                                      break;
                                                  default:
                                                      break;
                                              }
                                              return std::string();
                                          }),
                           EditRepaint::GlyphBox);
        case ID_EDIT_MAKE_NODE_FIRST:
        case ID_EDIT_MAKE_CONTOUR_FIRST:
        case ID_EDIT_DELETE_CONTOUR:
        case ID_EDIT_REVERSE_CONTOUR:
        case ID_EDIT_SUBTRACT_CONTOUR: {
            if (!onNode) return {};
            resetActive();
            const int32_t master = target.Master();
            return Changed(ApplyGlyphEdit(target, GLYPH_TAG_PASTE,
                                          [&](CGlyph& work) {
                                              switch (id) {
                                                  case ID_EDIT_MAKE_NODE_FIRST:
                                                      SetContourStart(work, index);
                                                      break;
                                                  case ID_EDIT_MAKE_CONTOUR_FIRST:
                                                      // Position 0 puts the contour in front of all
                                                      // others.
                                                      MoveContour(work, index, 0);
                                                      break;
                                                  case ID_EDIT_DELETE_CONTOUR:
                                                      DeleteContour(work, index);
                                                      break;
                                                  case ID_EDIT_REVERSE_CONTOUR:
                                                      ReverseContour(work, index);
                                                      break;
                                                  default:
                                                      // Only the subtract command reaches this default,
                                                      // since the outer cases admit just five ids. A
                                                      // nonzero code is turned into a text and handed back
                                                      // to ApplyGlyphEdit as the reason for the failure.
                                                      if (const int32_t code = GlyphSubtractContour(work, index, master))
                                                          return BooleanFailureText("The contour cannot be subtracted",
                                                                                    code);
                                                      break;
                                              }
                                              return std::string();
                                          }),
                           EditRepaint::All);
        }
        case ID_EDIT_LINK_TO_HINT:
        case ID_EDIT_REVERSE_HINT:
        case ID_EDIT_REVERSE_LINK: {
            // The lambda below dereferences the hint set without a test, so a glyph without hints
            // has to leave here.
            if (!glyph.Hints()) return {};
            context.ResetBounds();
            // Only the hint reversal has a hint row in index; the other two commands start from a
            // link row, so the bounds must come from the matching list.
            if (id == ID_EDIT_REVERSE_HINT)
                context.AddHintBounds(glyph.Hints(), axis, index);
            else
                context.AddLinkBounds(&glyph, axis, index);
            const bool changed = ApplyGlyphEdit(target, GLYPH_TAG_PASTE, [&](CGlyph& work) {
                CHintSet& hints = *work.Hints();
                if (id == ID_EDIT_LINK_TO_HINT)
                    hints.ConvertLinkToHint(work, index, axis);
                else if (id == ID_EDIT_REVERSE_HINT)
                    hints.ReverseHint(index, axis);
                else
                    hints.ReverseLink(index, axis, true);
                work.UpdateHintStatus();
                return std::string();
            });
            if (changed) ClearCurrentObject(target);
            return Changed(changed, EditRepaint::GlyphBox);
        }
        default:
            return {};
    }
}

}  // namespace morvane
