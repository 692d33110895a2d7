/*
 * Moves one end of a vertical hint link to another node, building on the horizontal link tool and
 * replacing its cursor, status text, commit and removal. MakeGlyphLineTool sends vertical links to
 * MakeVLinkTool, which refuses a link with a negative end, and leaves other kinds to MakeLineTool.
 * CommitEdit then writes the node under the pointer into the grabbed end.
 */
#include "editor/tools/vlinktool.h"

#include <cstdio>

#include "editor/canvas/editcanvas.h"
#include "editor/tools/editpopup.h"
#include "editor/tools/edittool.h"
#include "model/glyph.h"
#include "model/hintset.h"

namespace morvane {

namespace {

std::string Numbered(const char* label, int32_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s %i", label, value);
    return text;
}

}  // namespace

CVLinkTool::CVLinkTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t end)
    : CHLinkTool(canvas, previous, index, end, HINT_AXIS_V)
{
    // A virtual call made during the base's construction would not reach this class's LoadCursor,
    // so the cursor is chosen here.
    LoadCursor();
    RefreshCursor();
}

void CVLinkTool::LoadCursor() { SetCursorId(m_nodeUnder >= 0 ? IDC_VLINK_TARGET : IDC_VLINK_FREE); }

uint32_t CVLinkTool::GetStatusValues(int32_t&, int32_t&, std::string& xText, std::string& yText)
{
    // The band of a vertical link lies at an x and spans a width.
    xText = Numbered("X:", m_band.position);
    yText = Numbered("W:", m_band.width);
    return STATUS_X_TEXT | STATUS_Y_TEXT;
}

void CVLinkTool::CommitEdit()
{
    CEditCanvas* c = Canvas();
    bool changed = false;
    if (m_hints != nullptr) {
        m_hints->editedLink[1] = -1;
        CDynArray<HintLink>* links = m_hints->Links(HINT_AXIS_V);
        HintLink* link = links != nullptr ? links->Row(m_index) : nullptr;
        // While the glyph is being replaced (Undo, another glyph) the link
        // stays as it is.
        if (!m_leaving && link != nullptr && m_nodeUnder >= 0 &&
            (m_end == 1 ? link->second : link->first) != m_nodeUnder) {
            // The notice precedes the write, so what is recorded still holds the old node.
            // Dropping the end on its own node gets no undo step, as the test above compares the
            // two.
            c->NotifyGlyphChanging(EDIT_TAG_HINT_TOOL);
            (m_end == 1 ? link->second : link->first) = m_nodeUnder;
            changed = true;
        }
    }
    ReportDone(SUBTOOL_HLINE_DONE);
    if (changed) {
        c->Glyph()->UpdateHintStatus();
        c->NotifyGlyphChanged();
    }
    c->PostToolFinished();
    InvalidateLine();
}

void CVLinkTool::RemoveItem()
{
    if (m_hints != nullptr) {
        m_hints->editedLink[1] = -1;
        // Sent before the base removes the link, while it is still in the glyph.
        Canvas()->NotifyGlyphChanging(EDIT_TAG_HINT_TOOL);
    }
    CHLinkTool::RemoveItem();
}

std::unique_ptr<CGlyphTool> MakeVLinkTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t end)
{
    if (canvas == nullptr || !canvas->HasGlyph()) return nullptr;
    const CHintSet* hints = canvas->Glyph()->Hints();
    const CDynArray<HintLink>* links = hints != nullptr ? hints->Links(HINT_AXIS_V) : nullptr;
    const HintLink* link = links != nullptr ? links->Row(index) : nullptr;
    // A negative node index is a ghost end, which this tool cannot handle.
    if (link == nullptr || link->first < 0 || link->second < 0) return nullptr;
    return std::make_unique<CVLinkTool>(canvas, previous, index, end);
}

std::unique_ptr<CGlyphTool> MakeGlyphLineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t kind, int32_t index,
                                              int32_t edge)
{
    if (kind == EDIT_HIT_V_LINK) return MakeVLinkTool(canvas, previous, index, edge);
    return MakeLineTool(canvas, previous, kind, index, edge);
}

}  // namespace morvane
