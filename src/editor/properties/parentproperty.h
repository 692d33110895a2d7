#pragma once
// CParentProperty: the base of the properties window's object pages. A page
// loads its fields from one object of a glyph window (LoadFromObject) and
// writes them back into that same object (ApplyToObject): the glyph window,
// glyph and object it loaded are kept and checked before anything is
// written, so a value typed after the window's current object moved on
// never lands in another object. An apply that finds nothing to change
// sends no change notice.

#include <cstdint>
#include <functional>
#include <string>

#include "editor/properties/propertytarget.h"
#include "platform/controls.h"
#include "platform/modelesssheet.h"

namespace morvane {

class CGlyph;

// Sub-kinds of the guide and hint pages.
enum : int32_t {
    PROP_SUBKIND_NONE = 0,
    PROP_SUBKIND_HORIZONTAL = 1,
    PROP_SUBKIND_VERTICAL = 2,
};

class CParentProperty : public CModelessPage {
public:
    CParentProperty(int32_t templateId, const std::string& title, QWidget* parent = nullptr);

    int32_t TemplateId() const { return m_templateId; }
    const std::string& Title() const { return m_title; }

    // Fills the fields from the object (index: node, guide or hint row;
    // sub-kind: the guide or hint axis) and remembers it as the object the
    // page applies to.
    virtual void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind);
    // Writes the fields into the object loaded; true when the glyph changed.
    virtual bool ApplyToObject() { return false; }
    void SetObjectKind(int32_t kind) { m_objectKind = kind; }
    int32_t ObjectKind() const { return m_objectKind; }

    // The window the page shows an object of (null: none).
    IPropertyTarget* Frame() const { return m_frame; }
    // The window is going away: the page forgets it and applies nothing more.
    void ForgetFrame(IPropertyTarget* frame);

    // What the page's controls call to have the page applied (a field
    // left, an Apply button); without a handler the page applies itself.
    void SetApplyRequest(std::function<void()> request) { m_applyRequest = std::move(request); }

    void OnApply() override { ApplyToObject(); }

protected:
    // The controls' notifications (their ids and EN_/CBN_ codes) reach
    // OnNotify.
    template <class... Controls>
    void HearNotifications(Controls*... controls)
    {
        (controls->SetNotifyHandler([this](int32_t id, uint32_t code) { OnNotify(id, code); }), ...);
    }
    virtual void OnNotify(int32_t, uint32_t) {}

    void RequestApply();
    // The glyph of the object loaded while its window still shows that
    // glyph; null otherwise.
    CGlyph* LoadedGlyph() const;
    // The loaded glyph while it can be edited: its window still shows it
    // and edits one of its masters (master gets it); else null.
    CGlyph* EditableGlyph(int32_t& master) const;
    int32_t LoadedIndex() const { return m_index; }
    int32_t LoadedSubKind() const { return m_subKind; }

private:
    int32_t m_templateId;
    std::string m_title;
    int32_t m_objectKind = 0;
    IPropertyTarget* m_frame = nullptr;
    int32_t m_glyphIndex = -1;
    CGlyph* m_glyph = nullptr;
    int32_t m_index = -1;
    int32_t m_subKind = 0;
    std::function<void()> m_applyRequest;
};

// An integer field with its up-down arrows, ranging -limit..limit.
CSpinEdit* MakeSpinField(int32_t editId, int32_t spinId, int32_t limit, QWidget* parent);
// The field's number (clamped into its range), or the value kept when the
// field holds no number.
inline int32_t SpinValue(const CSpinEdit& spin, int32_t kept) { return spin.GetPos().value_or(kept); }

// A design coordinate as the 16-bit value it is stored as, clamped rather
// than wrapped.
int16_t ClampToShort(int64_t value);

}  // namespace morvane
