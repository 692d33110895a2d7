#pragma once
// What the main frame needs of the open document; the document implements
// it, so that neither header needs the other's.

#include <cstdint>
#include <string>

namespace morvane {

// What the hub needs of the open document.
class IHubDocument {
public:
    virtual ~IHubDocument() = default;
    virtual bool HasFont() const = 0;
    // The font, as passed in WM_FONTCHANGED's lParam.
    virtual intptr_t FontHandle() const = 0;
    // Drops the chart image of a glyph (-1: of every glyph) and redraws it.
    virtual void InvalidateGlyphImage(int32_t index) = 0;
    virtual void SetModifiedFlag() = 0;
    // Asks to save a modified document before the program ends; false
    // keeps the program running.
    virtual bool SaveModified() { return true; }
    // The name the main window's title shows, and whether it has changes
    // not saved.
    virtual std::string TitleName() const { return {}; }
    virtual bool HasChanges() const { return false; }
};

}  // namespace morvane
