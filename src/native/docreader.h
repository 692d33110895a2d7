#pragma once
// CFontDocReader: reads a native font document (.gsd) into a font.
//
// Every count and length in the document is checked against what it fills
// before anything is copied. The document must end with its closing records
// (5, then 2): a document cut short at any point is refused.

#include <cstdint>
#include <memory>
#include <string>

#include "native/recordstream.h"

namespace morvane {

class CFontObject;

// Reader flags.
enum : uint32_t {
    DOC_READ_REFUSE_MULTIPLE_MASTER = 0x8,  // refuse documents with a Multiple Master section
};

class CFontDocReader : public CRecordInStream {
public:
    // Reads the whole file into memory; Failed() tells whether that worked.
    explicit CFontDocReader(const std::string& path);
    // Reads a document held in memory (a copy is kept).
    CFontDocReader(const uint8_t* data, size_t size);

    // Reads the document into font, which must be a new, empty font made by
    // the caller (its constructor's defaults are what the document does not
    // set). Returns 1 on success. On failure (0) Status() says why and
    // where, and the font is left half filled and must be discarded: the
    // caller keeps the font it had, so a failed open never leaves a
    // half-replaced font. Glyphs of older
    // second-font sections, and the second font's encodings, go into second,
    // which is created when null (and then belongs to the caller).
    int32_t Read(CFontObject& font, std::unique_ptr<CFontObject>& second, uint32_t flags = 0);
    // The same; a null font is created first.
    int32_t Read(std::unique_ptr<CFontObject>& font, std::unique_ptr<CFontObject>& second, uint32_t flags = 0);

    // The sections, each after its opening marker up to and with its closing
    // one. False refuses the document.
    bool ReadEncodings(CFontObject& font);
    bool ReadFontInfo(CFontObject& font);
    bool ReadMasterInfo(CFontObject& font);

    // The value of the settings record when it was written in an
    // environment like this one (the same numbers of encoding files and
    // code-page maps); -1 otherwise.
    int32_t SettingsValue() const { return settingsValue_; }

private:
    int32_t ReadBody(CFontObject& font, std::unique_ptr<CFontObject>& second, uint32_t flags);

    int32_t settingsValue_ = -1;
};

}  // namespace morvane
