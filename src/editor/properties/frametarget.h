#pragma once
// The glyph window as the properties window's target: the pages reach the
// glyph, its index and the master context through the window's canvas, and
// their change notices go to the main frame as the canvas sends them (the
// glyph window then keeps the undo step and the document is marked
// modified). A window that has gone shows no glyph.

#include <QPointer>

#include "editor/properties/propertytarget.h"

namespace morvane {

class CCompleteEditFrame;
class CEditCanvas;

class CEditFrameTarget : public IPropertyTarget {
public:
    explicit CEditFrameTarget(CCompleteEditFrame* frame);

    CCompleteEditFrame* EditFrame() const;

    CGlyph* Glyph() override;
    int32_t GlyphIndex() const override;
    CMasterContext& Context() override;
    std::string FontName() const override;
    IntRect ClientRect() const override;
    void GlyphChanging() override;
    void GlyphChanged() override;
    void InvalidateGlyphBox() override;
    void InvalidateAll() override;
    void SetCurrentObject(int32_t kind, int32_t index) override;

private:
    CEditCanvas* Canvas() const;

    CCompleteEditFrame* m_frame;
    QPointer<QObject> m_alive;
    // Stands in for the canvas's context once the window has gone.
    CMasterContext m_spare;
};

}  // namespace morvane
