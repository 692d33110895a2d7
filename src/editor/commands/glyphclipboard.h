#pragma once
// The glyph clipboard: the selected contours ("VT Glyph Selection", the
// outline's stored form) and a whole glyph ("VT Glyph", the glyph record).
// Clipboard bytes come from any process: the readers accept only a record
// that reads whole, ends exactly at the end of the bytes and has the master
// count of the glyph or font it goes into. Records are stored whole, however
// large.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "editor/commands/glyphcommands.h"
#include "platform/clipboard.h"

namespace morvane {

inline constexpr const char* kGlyphSelectionFormatName = "VT Glyph Selection";
inline constexpr const char* kGlyphFormatName = "VT Glyph";

// The two formats (registered on first use; the main frame registers them
// at start-up).
ClipboardFormat GlyphSelectionClipboardFormat();
ClipboardFormat GlyphClipboardFormat();
void RegisterGlyphClipboardFormats();

// How far the pasted contours move from where they were copied, in every
// master, so that they do not cover their originals.
constexpr int16_t kPasteOffset = 50;

// The selection's record: the stored form of an outline of the selected
// contours; nothing when no node is selected.
std::optional<std::vector<uint8_t>> WriteSelectionRecord(const CGlyph& glyph);
// The outline of a selection record of the given master count; null, with
// the reason, for anything else.
std::unique_ptr<COutline> ReadSelectionRecord(std::span<const uint8_t> bytes, int32_t masters,
                                              IoStatus* status = nullptr);

// The glyph's record, every component decomposed into outline first;
// nothing, with the reason in why, when a component cannot be.
std::vector<uint8_t> WriteGlyphRecord(const CGlyph& glyph, const GlyphList& glyphs, std::string* why = nullptr);
// A glyph read from a whole-glyph record of the given master count; null,
// with the reason, for anything else.
std::unique_ptr<CGlyph> ReadGlyphRecord(std::span<const uint8_t> bytes, int32_t masters, IoStatus* status = nullptr);

// The clipboard commands. Copy leaves the clipboard as it was when no node
// is selected; the pastes change nothing for bytes they refuse. Each returns
// true when it put something on the clipboard or changed the glyph.
bool CopySelectionCommand(const GlyphCommandTarget& target);
bool CutSelectionCommand(const GlyphCommandTarget& target);
bool CopyGlyphCommand(const GlyphCommandTarget& target);
bool PasteSelectionCommand(const GlyphCommandTarget& target);
// Replaces the font's glyph at the target's index (the entry may be empty);
// a glyph whose components lead back to that entry is refused with a message.
bool PasteGlyphCommand(const GlyphCommandTarget& target);
bool CanPasteSelection();
bool CanPasteGlyph();

}  // namespace morvane
