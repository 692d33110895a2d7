#pragma once
// CFontDocWriter: writes a whole font as a native font document (.gsd).
//
// The document, in order: the file header; markers 1 and 4; the encodings
// section (262 ... 518); the font-information section (257 ... 513); the
// Multiple Master section (271 ... 527); the font guides (1294); one record
// group per glyph array entry (see docrecords.h); the kerning section
// (272 ... 528); the settings record 1742; markers 5 and 2.
//
// The document is written to a temporary file beside the target, and only a
// complete, flushed document replaces the file that was there.

#include <cstdint>
#include <string>
#include <vector>

#include "base/progress.h"
#include "native/recordstream.h"

namespace morvane {

class CFontObject;
class CGlyph;

// Writer flags.
enum : uint16_t {
    DOC_WRITE_ENCODINGS = 0x1,     // the encodings section
    DOC_WRITE_KERNING = 0x2,       // the kerning section
    DOC_WRITE_FONT_DETAILS = 0x4,  // the optional font-information records
};

class CFontDocWriter : public CRecordOutStream {
public:
    // Opens the temporary file; Failed() tells whether that worked.
    explicit CFontDocWriter(const std::string& path);
    // Writes the document into memory (see CRecordOutStream).
    explicit CFontDocWriter(std::vector<uint8_t>* sink);

    // Writes the document and puts it in place. 1 on success (the font's
    // document path then names the file, when there is one). 0 when a record could not be
    // written, a glyph's master count is not the font's, or the file could
    // not be put in place; the file that was at the path is then untouched.
    // The second font is not stored (the program always passes null).
    // progress gets the range {0, glyph count} and every fifth glyph index;
    // a non-zero answer stops the save (Status() then IsCancelled()).
    int32_t Write(CFontObject& font, const CFontObject* second = nullptr, ProgressCallback* progress = nullptr);

    bool WriteEncodings(const CFontObject& font);
    bool WriteFontInfo(const CFontObject& font);
    bool WriteMasterInfo(const CFontObject& font);
    // Every glyph array entry, in order; false when progress asks to stop.
    bool WriteGlyphs(const CFontObject& font, ProgressCallback* progress = nullptr);
    bool WriteKerning(const CFontObject& font);

    uint16_t flags = DOC_WRITE_ENCODINGS | DOC_WRITE_KERNING | DOC_WRITE_FONT_DETAILS;
    // The value stored in the settings record.
    int32_t settingsValue = -1;
};

}  // namespace morvane
