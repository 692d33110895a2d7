#pragma once
// A glyph to and from an EPS drawing. The import places the drawing on the
// baseline at x 0, 70 % of an em tall, and appends it to the glyph as its
// only selected contours; the export writes one master.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "editor/commands/glyphcommands.h"

class QWidget;

namespace morvane {

// The remembered folders of the EPS dialogs and the file dialog itself, as
// the application keeps them.
class IEpsFileHost {
public:
    virtual ~IEpsFileHost() = default;
    // The folder last remembered for the key ("EPSOpen", "EPSSave"); empty for none.
    virtual std::string RememberedFolder(std::string_view key) = 0;
    virtual void RememberFolder(std::string_view path, std::string_view key) = 0;
    // A message with the exclamation icon.
    virtual void ShowMessage(const std::string& text) = 0;
};

// The application's folders and messages for the glyph window's EPS
// commands (null: none set).
void SetEpsFileHost(IEpsFileHost* files);
IEpsFileHost* EpsFileHost();

// The share of an em an imported drawing is tall.
constexpr double kEpsImportHeight = 0.7;

// A glyph of the given master count holding the drawing's master 0 moved to
// the origin and scaled to 70 % of the em, in every master, every node
// selected. Null, with the reason, for a drawing without height.
std::unique_ptr<CGlyph> PlaceEpsDrawing(const COutline& drawing, int32_t masters, int32_t unitsPerEm,
                                        IoStatus* status = nullptr);

// The drawing appended to the target's glyph (the glyph at the target's
// index when it has none) as its only selected nodes: undo tag 30, then the
// host's FontChanged. A drawing without height is refused with message
// 59560 and changes nothing. Returns true when the glyph changed.
bool ImportEpsDrawing(const GlyphCommandTarget& target, const COutline& drawing);
// ImportEpsDrawing of a file; an unreadable file gives message 59560.
bool ImportEpsFile(const GlyphCommandTarget& target, const std::string& path);

// Writes master 0 of the glyph (every component decomposed into outline
// first; a glyph whose components cannot all be is refused, naming it).
IoStatus ExportGlyphAsEps(const CGlyph& glyph, const GlyphList& glyphs, const std::string& path);

// The commands with their file dialogs. A failed write is reported.
void SaveGlyphAsEps(CFontObject* font, const CGlyph* glyph, QWidget* parent, IEpsFileHost& files);
void OpenEpsIntoGlyph(const GlyphCommandTarget& target, QWidget* parent, IEpsFileHost& files);

// The text of message 59560.
std::string EpsCannotImportText();

}  // namespace morvane
