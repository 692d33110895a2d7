#include "editor/properties/parentproperty.h"

#include <algorithm>

#include "model/glyph.h"
#include "platform/gdi.h"

namespace morvane {

CParentProperty::CParentProperty(int32_t templateId, const std::string& title, QWidget* parent)
    : CModelessPage(parent), m_templateId(templateId), m_title(title)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(AnsiToQString(title));
}

void CParentProperty::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    m_frame = frame;
    m_glyphIndex = frame != nullptr ? frame->GlyphIndex() : -1;
    m_glyph = frame != nullptr ? frame->Glyph() : nullptr;
    m_index = index;
    m_subKind = subKind;
}

void CParentProperty::ForgetFrame(IPropertyTarget* frame)
{
    if (frame != nullptr && frame == m_frame) {
        m_frame = nullptr;
        m_glyph = nullptr;
        m_glyphIndex = -1;
    }
}

void CParentProperty::RequestApply()
{
    if (m_applyRequest)
        m_applyRequest();
    else
        ApplyToObject();
}

CGlyph* CParentProperty::LoadedGlyph() const
{
    if (m_frame == nullptr || m_glyph == nullptr)
        return nullptr;
    if (m_frame->Glyph() != m_glyph || m_frame->GlyphIndex() != m_glyphIndex)
        return nullptr;
    return m_glyph;
}

CGlyph* CParentProperty::EditableGlyph(int32_t& master) const
{
    CGlyph* glyph = LoadedGlyph();
    const CMasterContext* context = glyph != nullptr ? &m_frame->Context() : nullptr;
    if (context == nullptr || context->masterIndex < 0 || context->masterIndex >= glyph->MasterCount())
        return nullptr;
    master = context->masterIndex;
    return glyph;
}

CSpinEdit* MakeSpinField(int32_t editId, int32_t spinId, int32_t limit, QWidget* parent)
{
    auto* spin = new CSpinEdit(editId, spinId, parent);
    spin->SetRange(-limit, limit);
    return spin;
}

int16_t ClampToShort(int64_t value)
{
    return static_cast<int16_t>(std::clamp<int64_t>(value, -32767, 32767));
}

}  // namespace morvane
