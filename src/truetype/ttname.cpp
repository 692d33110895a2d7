/*
 * Reads, edits, prints and writes a font's name table, with one child object per text. Read checks
 * the record directory against the table's size and hands each record's bytes to SetData, which
 * fills both text forms. Write goes the other way and rebuilds offsets, lengths and string storage
 * from the texts held in the records. The setters derive one text form from the other through the
 * platform's code page, so platformID has to be in place before a text is set. Lookups scan the
 * records in child order and take the first match.
 */
#include "truetype/ttname.h"

#include <unordered_map>

#include "model/codepages.h"
#include "truetype/ttfont.h"
#include "truetype/ttregistry.h"

namespace morvane {

namespace {

const CodePageMap& MapOf(uint16_t platform)
{
    return *GetCodePageMap(platform == 1 ? kMacRomanCodePage : kWindows1252CodePage);
}

std::u16string ToUnicode(const std::string& text, uint16_t platform)
{
    const CodePageMap& map = MapOf(platform);
    std::u16string out;
    out.reserve(text.size());
    // The unsigned char matters: byte 0xE9 must index entry 233, not a negative one. Each byte
    // gives exactly one 16-bit character.
    for (unsigned char c : text) out.push_back(static_cast<char16_t>(map.unicode[c]));
    return out;
}

// Characters outside the code page become '?': the 16-bit text keeps them.
std::string ToCodePage(const std::u16string& text, uint16_t platform)
{
    // One reverse table per code page, built on first use and kept for later calls: index 1 for
    // Mac Roman, 0 for Windows 1252.
    static std::unordered_map<uint32_t, uint8_t> reverse[2];
    const int which = platform == 1 ? 1 : 0;
    if (reverse[which].empty()) {
        const CodePageMap& map = MapOf(platform);
        // Counting down lets the lowest byte win when several bytes map to the same character,
        // because later assignments overwrite earlier ones.
        for (int c = 255; c >= 0; --c) reverse[which][map.unicode[c]] = static_cast<uint8_t>(c);
    }
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text) {
        const auto it = reverse[which].find(u);
        // A zero character becomes '?' even if the page has an entry for it.
        out.push_back(it == reverse[which].end() || u == 0 ? '?' : static_cast<char>(it->second));
    }
    return out;
}

}  // namespace

TTNameRecord::TTNameRecord(uint16_t platform, uint16_t encoding, uint16_t language, uint16_t nameId, const char* text)
    : platformID(platform), encodingID(encoding), languageID(language), nameID(nameId)
{
    // The initializer list has already set platformID, which SetText needs to choose the code
    // page.
    SetText(text);
}

std::unique_ptr<TTObject> TTNameRecord::Clone() const
{
    auto copy = std::make_unique<TTNameRecord>();
    copy->CopyFrom(*this);
    copy->SetCloneParent(Parent());
    return copy;
}

void TTNameRecord::CopyFrom(const TTObject& source)
{
    TTObject::CopyFrom(source);
    // A source of another type passes on only the base part. Both text forms are copied as they
    // are, not derived again, so 8-bit text survives unchanged.
    if (const auto* r = dynamic_cast<const TTNameRecord*>(&source); r && r != this) {
        platformID = r->platformID;
        encodingID = r->encodingID;
        languageID = r->languageID;
        nameID = r->nameID;
        length = r->length;
        offset = r->offset;
        unicode_ = r->unicode_;
        text_ = r->text_;
    }
}

const char* TTNameRecord::SetText(const char* text)
{
    // Each setter marks the record calculated; a caller that loads from a file has to set the
    // state afterwards, as nameTABLE::Read does.
    SetState(TT_SOURCE_CALCULATED);
    text_ = text ? text : "";
    unicode_ = ToUnicode(text_, platformID);
    return GetDescription();
}

const char* TTNameRecord::SetUnicode(std::u16string text)
{
    SetState(TT_SOURCE_CALCULATED);
    unicode_ = std::move(text);
    text_ = ToCodePage(unicode_, platformID);
    return GetDescription();
}

const char* TTNameRecord::SetData(const uint8_t* bytes, size_t n)
{
    if (IsWide()) {
        std::u16string u;
        // Joins big-endian pairs, so 00 41 becomes 0x0041. The bound i + 1 < n drops an odd last
        // byte: 5 bytes give 2 characters.
        for (size_t i = 0; i + 1 < n; i += 2) u.push_back(static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
        return SetUnicode(std::move(u));
    }
    SetState(TT_SOURCE_CALCULATED);
    text_.assign(reinterpret_cast<const char*>(bytes), n);
    unicode_ = ToUnicode(text_, platformID);
    return GetDescription();
}

const char* TTNameRecord::GetDescription()
{
    // The description is built once and kept in name_, where the inherited GetName and WriteText
    // find it too. A name that is already set is returned as it is.
    if (!name_.empty()) return name_.c_str();
    const TTPlatformEncoding* pe = TTPlatformEncodingEntry(FindTTPlatformEncoding(platformID, encodingID));
    const TTLanguage* lang = TTLanguageEntry(FindTTLanguage(platformID, languageID));
    // name_ stays empty here, so a later call looks the rows up again.
    if (!pe || !lang) return nullptr;
    std::string d = TableDescription(nameID, TTNameIdEntry);
    d += std::string(" (") + pe->platformName;
    if (*pe->encodingName) d += std::string(", ") + pe->encodingName;
    if (*lang->languageName) d += std::string(", ") + lang->languageName;
    d += ")";
    name_ = d;
    return name_.c_str();
}

void TTNameRecord::WriteFieldsText(IndentingTextStream& s) const
{
    if (IsWide()) {
        std::vector<int64_t> chars(unicode_.begin(), unicode_.end());
        // Width 5 leaves a blank before four hex digits; a width of 3 or less would make
        // FormatNumber cut each character to its low byte.
        WriteArrayText(s, "UNICODE", chars, 16, 5);
    } else {
        s << " '" << text_ << "'\n";
    }
}

nameTABLE::nameTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("name"), font, length, checksum, offset)
{
}

void nameTABLE::CopyFrom(const TTObject& source)
{
    // The base copy clones the child records, so only the table's own header fields remain to be
    // copied below.
    TTF_TABLE::CopyFrom(source);
    if (const auto* t = dynamic_cast<const nameTABLE*>(&source); t && t != this) {
        format = t->format;
        stringOffset = t->stringOffset;
    }
}

void nameTABLE::Reset()
{
    // The base Reset moves the state to initiated, which lets BeginWrite go ahead. The records
    // stay in place.
    TTF_TABLE::Reset();
    format = 0;
}

int nameTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    // The old records go only after the table's bytes have opened, so a failed open leaves them
    // untouched.
    DeleteChildren();
    format = c.U16();
    const uint16_t count = c.U16();
    stringOffset = c.U16();
    // Each record takes 12 bytes. Checking the whole directory at once means the loop below needs
    // no check after each field.
    if (c.Failed() || !c.Has(size_t{12} * count)) return Fail(TT_ERR_SHORT_READ, "the name records run past the table");
    // This check keeps the unsigned subtraction below from wrapping. An offset equal to the size
    // passes and gives empty storage.
    if (stringOffset > c.Size()) return Fail(TT_ERR_BAD_DATA, "the string storage begins past the end of the table");
    const BeCursor storage = c.Sub(stringOffset, c.Size() - stringOffset);
    for (uint16_t i = 0; i < count; ++i) {
        auto r = std::make_unique<TTNameRecord>();
        r->platformID = c.U16();
        r->encodingID = c.U16();
        r->languageID = c.U16();
        r->nameID = c.U16();
        r->length = c.U16();
        r->offset = c.U16();
        // Record offsets count from the start of the string storage, not of the table. On failure
        // the records added so far remain.
        const BeCursor text = storage.Sub(r->offset, r->length);
        if (text.Failed())
            return Fail(TT_ERR_BAD_DATA, "the text of name record " + std::to_string(i) + " lies outside the table");
        r->SetData(text.Data().data(), text.Size());
        // Has to follow SetData, which marks the record calculated.
        r->SetState(TT_SOURCE_IMPORTED);
        AddChild(std::move(r));
    }
    return 1;
}

int nameTABLE::Write()
{
    if (!BeginWrite()) return 0;
    BeBuilder& b = *Output();
    stringOffset = StringOffset();
    b.U16(format).U16(static_cast<uint16_t>(RecordCount())).U16(stringOffset);
    // The texts collect in a separate builder because the directory precedes them in the file, yet
    // its offsets and lengths are known only as the texts are laid out.
    BeBuilder storage;
    for (int i = 0; i < RecordCount(); ++i) {
        TTNameRecord* r = Record(i);
        const size_t at = storage.Size();
        if (r->IsWide()) {
            for (char16_t u : r->GetUnicode()) storage.U16(static_cast<uint16_t>(u));
        } else {
            const std::string text = r->GetText();
            storage.Bytes(text.data(), text.size());
        }
        if (storage.Size() > 0xFFFF)
            return Fail(TT_ERR_BAD_DATA, "the name texts take more than 64 KB, more than the table can address");
        // The size check in the previous pass keeps the start within 16 bits, so neither cast
        // loses anything. A wide "AB" placed after 10 bytes gets offset 10 and length 4.
        r->offset = static_cast<uint16_t>(at);
        r->length = static_cast<uint16_t>(storage.Size() - at);
        b.U16(r->platformID).U16(r->encodingID).U16(r->languageID).U16(r->nameID).U16(r->length).U16(r->offset);
    }
    b.Bytes(storage.Data(), storage.Size());
    return 1;
}

// The keys are int, so a value outside 16 bits, such as -1, simply matches no record.
TTNameRecord* nameTABLE::FindRecord(int platform, int encoding, int language, int nameId) const
{
    for (int i = 0; i < RecordCount(); ++i) {
        TTNameRecord* r = Record(i);
        if (r->platformID == platform && r->encodingID == encoding && r->languageID == language && r->nameID == nameId)
            return r;
    }
    return nullptr;
}

// A returned text belongs to its record and holds only until that record is changed or deleted.
const char* nameTABLE::FindText(int language, int nameId, int platform) const
{
    for (int i = 0; i < RecordCount(); ++i) {
        const TTNameRecord* r = Record(i);
        if (r->platformID == platform && r->nameID == nameId && (language < 0 || r->languageID == language))
            return r->GetText();
    }
    return "";
}

TTNameRecord* nameTABLE::SetRecord(const TTNameRecord& record)
{
    SetState(TT_SOURCE_CALCULATED);
    if (TTNameRecord* found = FindRecord(record.platformID, record.encodingID, record.languageID, record.nameID)) {
        // An existing record keeps its position and takes over only the text, passed as 16-bit
        // characters because the 8-bit form may have lost some. Passing the table's own record
        // changes nothing in it.
        if (found != &record) found->SetUnicode(record.GetUnicode());
        return found;
    }
    auto copy = std::make_unique<TTNameRecord>();
    copy->CopyFrom(record);
    TTNameRecord* r = copy.get();
    // Ownership moves to the table here; r was taken before the move and stays valid because the
    // object itself does not move.
    AddChild(std::move(copy));
    return r;
}

void nameTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "\n contains %d records.\n", RecordCount());
    for (int i = 0; i < RecordCount(); ++i) {
        TTNameRecord* r = Record(i);
        const char* d = r->GetDescription();
        std::fprintf(f, "\n%s: ", d ? d : "");
        if (r->IsWide()) {
            const std::u16string& u = r->GetUnicode();
            if (u.empty()) {
                std::fprintf(f, "(empty)");
                continue;
            }
            std::fprintf(f, "\nUNICODE.text[%d] = {\n", static_cast<int>(u.size()));
            // Ten values fill a row: the tenth ends with a line break instead of a comma.
            for (size_t k = 0; k < u.size(); ++k)
                std::fprintf(f, (k + 1) % 10 == 0 ? "%04x\n" : "%04x, ", static_cast<unsigned>(u[k]));
            std::fprintf(f, "}\n");
        } else {
            std::fprintf(f, "%s", *r->GetText() ? r->GetText() : "(empty)");
        }
    }
}

}  // namespace morvane
