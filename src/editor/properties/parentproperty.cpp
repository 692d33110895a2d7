/*
 * Ties a property page to the object it was loaded from and decides whether it may still write
 * there. LoadFromObject records the window, glyph and indices; LoadedGlyph and EditableGlyph
 * compare them with the window's present state before an apply gets a glyph. The remaining
 * functions convert between field text and numbers within range.
 */
#include "editor/properties/parentproperty.h"

#include <algorithm>
#include <optional>

#include <QLineEdit>

#include "metrics/textnumbers.h"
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
    // Another window closing leaves the page alone. Once its own window is forgotten, LoadedGlyph
    // returns null and applies stop there.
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
    // Both the pointer and the index must match, so a window that has moved to another glyph gives
    // null.
    if (m_frame->Glyph() != m_glyph || m_frame->GlyphIndex() != m_glyphIndex)
        return nullptr;
    return m_glyph;
}

CGlyph* CParentProperty::EditableGlyph(int32_t& master) const
{
    CGlyph* glyph = LoadedGlyph();
    const CMasterContext* context = glyph != nullptr ? &m_frame->Context() : nullptr;
    // An index outside the glyph's masters means no single master is being edited; master is then
    // left unset.
    if (context == nullptr || context->masterIndex < 0 || context->masterIndex >= glyph->MasterCount())
        return nullptr;
    master = context->masterIndex;
    return glyph;
}

bool CParentProperty::ReadInteger(QLineEdit* field, int32_t& value, int64_t low, int64_t high)
{
    // Text that is no number leaves value untouched. With limits of -10000 and 10000, 25000 is
    // read as 10000.
    const std::optional<int32_t> number = ParseDialogInt(QStringToAnsi(field->text()));
    if (!number)
        return false;
    value = static_cast<int32_t>(std::clamp<int64_t>(*number, low, high));
    return true;
}

bool CParentProperty::ReadReal(QLineEdit* field, double& value, double low, double high)
{
    // A decimal number with blanks around it.
    const std::string text = QStringToAnsi(field->text());
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(' ');
    double number = 0;
    if (!ParseDecimal(std::string_view(text).substr(first, last - first + 1), number))
        return false;
    value = std::clamp(number, low, high);
    return true;
}

std::string CParentProperty::FormatReal(double value) const { return FormatFixedPoint(value, 1); }

void CParentProperty::SetFieldText(QLineEdit* field, const std::string& text) { field->setText(AnsiToQString(text)); }

int16_t ClampToShort(int64_t value)
{
    // The range is symmetric and leaves out -32768, so a clamped value can be negated and still
    // fit 16 bits.
    return static_cast<int16_t>(std::clamp<int64_t>(value, -32767, 32767));
}

// The pages hold no text rows; a text longer than its row takes is refused
// like a field that holds no number.
bool CParentProperty::CheckText(QWidget*, const std::string& text, int32_t maximum)
{
    // A negative maximum means no limit; the length is counted in bytes.
    return maximum < 0 || text.size() <= static_cast<size_t>(maximum);
}

}  // namespace morvane
