/*
 * Lets property pages work on the glyph of an edit window that may close while they still hold
 * this target. Calls look the frame up afresh through EditFrame and go on to its canvas; if either
 * is missing, queries give null, -1, or an empty name or rectangle, and notices do nothing.
 * GlyphChanging belongs before an edit and GlyphChanged after it.
 */
#include "editor/properties/frametarget.h"

#include "editor/canvas/editcanvas.h"
#include "editor/window/completeeditframe.h"
#include "model/font.h"

namespace morvane {

// The undo tag of a change made on a property page.
constexpr int32_t kPropertyChangeTag = 1;

// m_alive watches the same object as m_frame: a QPointer turns null when its QObject is destroyed.
// Use m_frame only through EditFrame, which checks that first.
CEditFrameTarget::CEditFrameTarget(CCompleteEditFrame* frame) : m_frame(frame), m_alive(frame) {}

CCompleteEditFrame* CEditFrameTarget::EditFrame() const { return m_alive.isNull() ? nullptr : m_frame; }

CEditCanvas* CEditFrameTarget::Canvas() const
{
    CCompleteEditFrame* frame = EditFrame();
    return frame != nullptr ? frame->Canvas() : nullptr;
}

CGlyph* CEditFrameTarget::Glyph()
{
    CEditCanvas* canvas = Canvas();
    return canvas != nullptr && canvas->HasGlyph() ? canvas->Glyph() : nullptr;
}

int32_t CEditFrameTarget::GlyphIndex() const
{
    CEditCanvas* canvas = Canvas();
    return canvas != nullptr ? canvas->GlyphIndex() : -1;
}

CMasterContext& CEditFrameTarget::Context()
{
    CEditCanvas* canvas = Canvas();
    // A reference needs an object, so without a canvas callers get m_spare; what they write there
    // stays in this target and reaches no canvas.
    return canvas != nullptr ? canvas->Context() : m_spare;
}

std::string CEditFrameTarget::FontName() const
{
    CEditCanvas* canvas = Canvas();
    const CFontObject* font = canvas != nullptr ? canvas->Font() : nullptr;
    const char* name = font != nullptr ? font->fontInfo.fontName.Get() : nullptr;
    return name != nullptr ? name : "";
}

IntRect CEditFrameTarget::ClientRect() const
{
    CEditCanvas* canvas = Canvas();
    return canvas != nullptr ? IntRect{0, 0, canvas->width(), canvas->height()} : IntRect{};
}

void CEditFrameTarget::GlyphChanging()
{
    if (CEditCanvas* canvas = Canvas())
        canvas->NotifyGlyphChanging(kPropertyChangeTag);
}

void CEditFrameTarget::GlyphChanged()
{
    if (CEditCanvas* canvas = Canvas())
        canvas->NotifyGlyphChanged();
}

void CEditFrameTarget::InvalidateGlyphBox()
{
    if (CEditCanvas* canvas = Canvas())
        canvas->InvalidateGlyphBox();
}

void CEditFrameTarget::InvalidateAll()
{
    if (CEditCanvas* canvas = Canvas())
        canvas->InvalidateAll();
}

void CEditFrameTarget::SetCurrentObject(int32_t kind, int32_t index)
{
    if (CCompleteEditFrame* frame = EditFrame())
        frame->SetCurrentObject(kind, index);
}

}  // namespace morvane
