#pragma once
// Writing a font of the model as a Type 1 font, PFB (binary segments) or
// PFA (text with a hexadecimal encrypted part): the font dictionary,
// FontInfo, the Private dictionary with the hint-replacement OtherSubrs,
// Subrs (the five standard ones and one per hint-replacement group) and the
// CharStrings, with seac for accented composites. A Multiple Master font is
// written as its instance at the default weight vector.
//
// The whole file is built in memory and saved through CSafeFile: a failure
// or a cancel leaves the previous file as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "base/progress.h"
#include "base/status.h"
#include "model/designspace.h"
#include "model/hintset.h"
#include "model/masterparams.h"

namespace morvane {

class CFontObject;
class CGlyph;

// One charstring or Subr being built: numbers and commands, growing as
// needed, with the lead bytes "1234" in front.
class CharStringEncoder {
public:
    static constexpr int32_t kLenIV = 4;

    void Rewind() { bytes_.clear(); }
    void PutLeadBytes() { bytes_.insert(bytes_.end(), {'1', '2', '3', '4'}); }
    void PutByte(uint8_t b) { bytes_.push_back(b); }
    void PutEscape(uint8_t b) { bytes_.insert(bytes_.end(), {12, b}); }
    // The Type 1 number coding.
    void PutNumber(int32_t v);
    void PutBytes(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // The bytes written, encrypted with the charstring key.
    std::vector<uint8_t> TakeEncrypted();

    // Hints of one block: H hints as hstem, V hints as vstem (positions
    // relative to the side bearing); three hints of a direction whose middle
    // stem is centred between equal outer ones become hstem3 or vstem3.
    void PutHintBlock(const std::vector<HintPair>& h, const std::vector<HintPair>& v, int32_t sidebearing);

    static bool IsStem3(std::vector<HintPair>& hints, bool vertical);

private:
    std::vector<uint8_t> bytes_;
};

class CType1Writer {
public:
    // textForm: PFA when true, PFB otherwise.
    CType1Writer(std::string path, bool textForm);

    // Writes the font; 1 on success, else 0 with Failure() saying why.
    int32_t WriteFont(CFontObject& font, ProgressCallback* progress);
    // Builds the file's bytes (FileBytes()) without saving them; 0 after a
    // cancel.
    int32_t BuildFont(CFontObject& font, ProgressCallback* progress);
    const IoStatus& Failure() const { return failure_; }
    // The glyphs the last build wrote empty because their outlines could not
    // be read when the font was opened, and a warning naming them ("" when
    // there are none).
    const std::vector<std::string>& FailedGlyphsWrittenEmpty() const { return writtenEmpty_; }
    std::string WrittenEmptyWarning() const;

    // The text of the %%CreationDate line; the current time when not set.
    void SetCreationDate(std::string text) { creationDate_ = std::move(text); }

    // The file's bytes as the last WriteFont built them.
    const std::vector<uint8_t>& FileBytes() const { return file_; }

private:
    struct GlyphHints {
        int32_t initialBlock = -1;
        std::vector<int32_t> groupSubrs;         // Subr number of each group
        std::vector<int32_t> groupStarts;        // node number each group takes over at
    };

    void PrepareFontData(CFontObject& font);
    std::unique_ptr<CGlyph> InstanceCopy(const CGlyph& glyph) const;
    bool QualifiesForSeac(const CFontObject& font, const CGlyph& copy, int32_t& baseCode, int32_t& accentCode) const;
    int32_t InstanceXMin(const CFontObject& font, int32_t glyphIndex) const;
    void WriteFontDictionary(CFontObject& font, std::string& out);
    void WriteEncoding(const CFontObject& font, std::string& out);
    void WritePrivateDictionary(const CFontObject& font, std::string& out);
    void AddStandardSubrs();
    void PrepareHints(CFontObject& font);
    // The glyph's charstring; empty, with failure_ set, when its components
    // would take the decomposition past its budget.
    std::vector<uint8_t> EncodeGlyph(const CFontObject& font, int32_t index);

    std::string path_;
    bool textForm_ = false;
    IoStatus failure_;
    std::string creationDate_;
    std::vector<uint8_t> file_;
    std::vector<std::string> writtenEmpty_;
    // What the decomposition of the font's components may still make.
    int64_t decomposeNodesLeft_ = 0;

    int32_t masters_ = 1;
    WeightVector weights_;
    MasterParams params_;  // the instance's values
    std::vector<int32_t> stemsH_, stemsV_;
    std::vector<std::vector<uint8_t>> subrs_;  // number = position
    std::vector<std::vector<uint8_t>> initialBlocks_;
    std::vector<GlyphHints> glyphHints_;       // by glyph index
};

}  // namespace morvane
