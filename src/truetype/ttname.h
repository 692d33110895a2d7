#pragma once
// The name table: the font's texts once per platform, encoding and language.
// Each record keeps its text as 16-bit characters (char16_t) and as 8-bit
// text in its platform's code page (Mac Roman for platform 1, Windows 1252
// otherwise); the 16-bit text is the one kept whole.

#include <cstdint>
#include <string>

#include "truetype/ttobject.h"

namespace morvane {

class TTNameRecord : public TTObject {
public:
    TTNameRecord() = default;
    TTNameRecord(uint16_t platform, uint16_t encoding, uint16_t language, uint16_t nameId, const char* text);
    const char* GetTypeName() const override { return "type_TTNameRecord"; }
    std::unique_ptr<TTObject> Clone() const override;
    void CopyFrom(const TTObject& source) override;
    void WriteFieldsText(IndentingTextStream& s) const override;

    // The record's text from 8-bit text in its code page.
    const char* SetText(const char* text);
    // The record's text from 16-bit characters.
    const char* SetUnicode(std::u16string text);
    // The text as stored in the file: 16-bit big-endian for platforms 0 and
    // 3, 8-bit otherwise.
    const char* SetData(const uint8_t* bytes, size_t length);
    const char* GetText() const { return text_.c_str(); }
    const std::u16string& GetUnicode() const { return unicode_; }
    // "FontFamily (Microsoft, Unicode, English (American))", or null when
    // the platform, encoding or language has no row.
    virtual const char* GetDescription();
    // Whether the file stores this record's text as 16-bit characters.
    bool IsWide() const { return platformID == 0 || platformID == 3; }

    uint16_t platformID = 0x7FFF, encodingID = 0x7FFF, languageID = 0x7FFF, nameID = 0x7FFF;
    uint16_t length = 0, offset = 0;

private:
    std::u16string unicode_;
    std::string text_;
};

class nameTABLE : public TTF_TABLE {
public:
    nameTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_nameTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream&) const override {}
    void Dump(std::FILE* f) const override;

    TTNameRecord* FindRecord(int platform, int encoding, int language, int nameId) const;
    // The 8-bit text of the first record of the platform and name ID (and
    // the language, unless it is negative); "" when there is none.
    const char* FindText(int language, int nameId, int platform) const;
    TTNameRecord* SetRecord(const TTNameRecord& record);
    uint16_t StringOffset() const { return static_cast<uint16_t>(6 + 12 * ChildCount()); }
    TTNameRecord* Record(int i) const { return dynamic_cast<TTNameRecord*>(Child(i)); }
    int RecordCount() const { return ChildCount(); }

    uint16_t format = 0;
    uint16_t stringOffset = 0;
};

}  // namespace morvane
