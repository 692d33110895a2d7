/*
 * Implements the object tree that font tables build on, the text writer for its readable form, and
 * the reading, writing and checksums of plain tables. Parents own their children, while the parent
 * pointer lets a table without its own input or output use an ancestor's. A table's Read goes
 * through OpenData, which limits it to its directory range, and its Write goes through BeginWrite,
 * which checks state and output. Failures are kept as a code and a reason on the object and
 * reported as 0. WriteText walks the tree and sends everything through IndentingTextStream, which
 * alone decides indentation and line breaks.
 */
#include "truetype/ttobject.h"

#include <cinttypes>
#include <cstring>

#include "truetype/ttfont.h"

namespace morvane {

IoOutcome TrueTypeErrorOutcome(int error)
{
    switch (error) {
        case TT_ERR_NONE:
            return IoOutcome::Ok;
        case TT_ERR_NO_MEMORY:
            return IoOutcome::NoMemory;
        case TT_ERR_NO_FILE:
            return IoOutcome::CannotOpen;
        case TT_ERR_SHORT_READ:
            return IoOutcome::Truncated;
        // Bad glyphs, bad data and unknown codes all end up here.
        default:
            return IoOutcome::BadValue;
    }
}

const char* SourceStateName(int state)
{
    switch (state) {
        case TT_SOURCE_NONE: return "none";
        case TT_SOURCE_INITIATED: return "initiated";
        case TT_SOURCE_IMPORTED: return "imported";
        case TT_SOURCE_CALCULATED: return "calculated";
        default: return "";
    }
}

std::string TagText(uint32_t tag)
{
    std::string s(4, ' ');
    // Takes the highest byte first: 0x6E616D65 gives 'n', 'a', 'm', 'e'.
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(tag >> (24 - 8 * i));
    return s;
}

// ---- text forms ----------------------------------------------------------

void IndentingTextStream::Put(char c)
{
    // Inside quotes only the same quote character has a meaning, so braces, tabs and long text
    // pass through unchanged.
    if (quote_) {
        if (c == quote_) quote_ = 0;
    } else {
        if (c == '\t') {
            // A tab is a soft blank: it vanishes at the start of a line and otherwise counts as a
            // blank that may break the line.
            if (atLineStart_) return;
            c = ' ';
        }
        if (c == ' ' && column_ >= 72) c = '\n';
        if (c == '\n') {
            noIndent_ = false;
            atLineStart_ = true;
            const bool empty = column_ == 0;
            // Drops a line break that would make an empty line, so callers may ask for a new line
            // without knowing the column.
            if (empty) return;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (c == '*') {
            // A '*' switches off indentation, and the blank after '{', until the next line break
            // outside quotes.
            noIndent_ = true;
        }
        // The level changes before the indent is computed. A '}' thus lines up with the outer
        // level, and a '{' that starts a line has its own step taken off again below: at level 0
        // it raises the level to 1 and is indented by 2 * (1 - 1) = 0.
        if (c == '{') ++level_;
        if (c == '}') --level_;
    }
    if (c != '\n' && atLineStart_) {
        if (!noIndent_) {
            const int indent = 2 * (level_ - (c == '{' ? 1 : 0));
            while (column_ < indent) {
                text_.push_back(' ');
                ++column_;
            }
        }
        atLineStart_ = false;
    }
    text_.push_back(c);
    if (c == '\n') {
        // A line break inside quotes resets the column but leaves atLineStart_ alone, so the
        // quoted text after it gets no indent.
        column_ = 0;
    } else {
        ++column_;
        if (c == '{' && !quote_ && !noIndent_) {
            text_.push_back(' ');
            ++column_;
        }
    }
}

std::string FormatNumber(int64_t value, int base, int width)
{
    // Byte-wide columns show the low byte only: -1 in base 16 with width 3 prints as " ff".
    if (width >= 1 && width <= 3) value &= 0xFF;
    const bool negative = value < 0 && base == 10;
    // Adding 1 before negating avoids overflow for the smallest int64_t, whose magnitude does not
    // fit the signed type. For -5 this gives 4 + 1 = 5.
    uint64_t u = negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    // Negative hex values print as 32-bit patterns, so -1 with width 0 gives ffffffff.
    if (base == 16 && value < 0) u = static_cast<uint32_t>(value);
    std::string digits;
    // The loop runs at least once, so 0 prints as "0".
    do {
        const unsigned d = static_cast<unsigned>(u % static_cast<unsigned>(base));
        digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        u /= static_cast<unsigned>(base);
    } while (u);
    if (negative) digits.insert(digits.begin(), '-');
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
    return digits;
}

void WriteFieldText(IndentingTextStream& s, std::string_view key, int64_t value, int base, int width)
{
    s << key << " = " << FormatNumber(value, base, width) << "\n";
}

void WriteFieldText(IndentingTextStream& s, std::string_view key, std::string_view quotedText)
{
    s << key << " = '" << quotedText << "'\n";
}

void WriteArrayText(IndentingTextStream& s, std::string_view key, std::span<const int64_t> items, int base, int width)
{
    // Width 0 keeps the count whole; a width from 1 to 3 would turn 300 into 44.
    s << key << "[" << FormatNumber(static_cast<int64_t>(items.size()), 10, 0) << "] = {\n";
    for (size_t i = 0; i < items.size(); ++i) {
        // The line break before item 0 is swallowed because the header has just ended its line.
        // Items 10, 20 and so on start new lines, and the others are parted by a soft blank.
        s.Put(i % 10 == 0 ? '\n' : '\t');
        s << FormatNumber(items[i], base, width);
    }
    s << "\n}\n";
}

void WriteCodeBlockText(IndentingTextStream& s, std::string_view key, size_t count)
{
    if (count == 0) return;
    if (key.empty()) {
        s << "{";
    } else {
        s << key << " = {";
    }
    s << "\n}\n";
}

// ---- TTObject ------------------------------------------------------------

TTObject::~TTObject() = default;

// Destroys the whole subtree, so pointers obtained earlier from Child must not be used afterwards.
void TTObject::DeleteChildren() { children_.clear(); }

const char* TTObject::GetName() const { return name_.empty() ? "<undefined>" : name_.c_str(); }

const char* TTObject::GetLabel() const { return label_.empty() ? "<undefined>" : label_.c_str(); }

// Creates a plain TTObject, so a derived type has to override this to keep its type and fields.
std::unique_ptr<TTObject> TTObject::Clone() const
{
    auto copy = std::make_unique<TTObject>();
    copy->CopyFrom(*this);
    copy->parent_ = parent_;
    return copy;
}

void TTObject::CopyFrom(const TTObject& source)
{
    if (&source == this) return;
    DeleteChildren();
    name_.clear();
    label_.clear();
    for (const auto& child : source.children_) {
        if (child) {
            // The clone arrives with the source as its parent; AddChild makes this object the
            // parent instead.
            AddChild(child->Clone());
        } else {
            // Empty slots are kept so that child positions match the source.
            children_.push_back(nullptr);
        }
    }
    // Copied after the loop because AddChild clears the error and reason.
    state_ = source.state_;
    error_ = source.error_;
    reason_ = source.reason_;
    name_ = source.name_;
    label_ = source.label_;
}

void TTObject::WriteText(IndentingTextStream& s) const
{
    if (!label_.empty()) s << label_ << " ";
    // GetName is virtual: a table yields its tag here, while a nameless plain object yields
    // "<undefined>".
    const char* name = GetName();
    if (name && *name) s << "'" << name << "' ";
    s << "= {\n";
    WriteFieldsText(s);
    for (const auto& child : children_)
        if (child) child->WriteText(s);
    s << "}\n";
}

// Takes ownership; child must not be null. Success also clears any failure recorded on this
// object.
int TTObject::AddChild(std::unique_ptr<TTObject> child)
{
    child->parent_ = this;
    children_.push_back(std::move(child));
    error_ = TT_ERR_NONE;
    reason_.clear();
    return ChildCount();
}

int TTObject::Fail(int code, std::string reason)
{
    error_ = code;
    reason_ = std::move(reason);
    return 0;
}

// ---- TTStreamed ----------------------------------------------------------

BeCursor* TTStreamed::Input() const
{
    // The search begins with the object itself, so its own cursor wins over an ancestor's.
    // Ancestors that are not streamed are passed over.
    for (const TTObject* o = this; o; o = o->Parent()) {
        const auto* st = dynamic_cast<const TTStreamed*>(o);
        if (st && st->input_) return st->input_;
    }
    return nullptr;
}

BeBuilder* TTStreamed::Output() const
{
    for (const TTObject* o = this; o; o = o->Parent()) {
        const auto* st = dynamic_cast<const TTStreamed*>(o);
        if (st && st->output_) return st->output_;
    }
    return nullptr;
}

// ---- TTF_TABLE -----------------------------------------------------------

TTF_TABLE::TTF_TABLE(uint32_t tag, TTF* font, uint32_t length, uint32_t checksum, uint32_t offset) : tag_(tag)
{
    const std::string t = TagText(tag);
    std::memcpy(tagText_, t.data(), 4);
    tagText_[4] = 0;
    // An empty table counts as loaded, since there are no bytes to fetch.
    loaded_ = length == 0;
    (void)font;  // the font adopts the table with AddChild
    SetDirectoryEntry(length, checksum, offset);
}

TTF* TTF_TABLE::Font() const { return dynamic_cast<TTF*>(Parent()); }

std::unique_ptr<TTObject> TTF_TABLE::Clone() const
{
    auto copy = std::make_unique<TTF_TABLE>(tag_, nullptr, 0, 0, 0);
    copy->CopyFrom(*this);
    copy->SetCloneParentOf(*this);
    return copy;
}

void TTF_TABLE::CopyFrom(const TTObject& source)
{
    TTObject::CopyFrom(source);
    const auto* t = dynamic_cast<const TTF_TABLE*>(&source);
    if (!t || t == this) return;
    data_ = t->data_;
    tag_ = t->tag_;
    std::memcpy(tagText_, t->tagText_, sizeof tagText_);
    offset_ = t->offset_;
    length_ = t->length_;
    checksum_ = t->checksum_;
    dirOffset_ = t->dirOffset_;
    dirLength_ = t->dirLength_;
    dirChecksum_ = t->dirChecksum_;
    loaded_ = t->loaded_;
}

void TTF_TABLE::SetDirectoryEntry(uint32_t length, uint32_t checksum, uint32_t offset)
{
    // An imported table keeps its state; any other falls back to none and is skipped by BeginWrite
    // until its state changes.
    if (State() != TT_SOURCE_IMPORTED) SetState(TT_SOURCE_NONE);
    // Both pairs start equal. SetPlacement later moves only the current pair, so the directory
    // pair still locates the bytes in the input.
    offset_ = dirOffset_ = offset;
    length_ = dirLength_ = length;
    dirChecksum_ = checksum;
    checksum_ = 0;
}

int TTF_TABLE::SeekToData()
{
    BeCursor* in = Input();
    if (!in) return Fail(TT_ERR_NO_FILE, "no file to read from");
    ClearError();
    SetState(TT_SOURCE_IMPORTED);
    if (!in->Seek(dirOffset_)) return Fail(TT_ERR_SHORT_READ, "the table begins past the end of the file");
    return 1;
}

bool TTF_TABLE::OpenData(BeCursor& out)
{
    BeCursor* in = Input();
    if (!in) {
        // Asking an empty cursor for offset 1 yields a failed one, so reads from out cannot pass
        // for good data.
        out = BeCursor().Sub(1, 0);
        Fail(TT_ERR_NO_FILE, "no file to read from");
        return false;
    }
    ClearError();
    // Set before the range check, so the table counts as imported even when its bytes turn out to
    // lie outside the file.
    SetState(TT_SOURCE_IMPORTED);
    // The directory's offset and length are checked against the file before
    // anything is made from them.
    out = in->Sub(dirOffset_, dirLength_);
    if (out.Failed()) {
        Fail(TT_ERR_SHORT_READ, "the table runs past the end of the file");
        return false;
    }
    return true;
}

int TTF_TABLE::BeginWrite()
{
    // Returns 0 without recording a failure, because a table in state none has nothing to write.
    if (State() == TT_SOURCE_NONE) return 0;
    if (!Output()) return Fail(TT_ERR_NO_FILE, "no file to write to");
    ClearError();
    return 1;
}

int TTF_TABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    // Bytes marked as loaded are kept, so a second Read does not replace them. Read does not set
    // the mark itself; that is left to SetLoaded.
    if (!loaded_) data_.assign(c.Data().begin(), c.Data().end());
    return 1;
}

int TTF_TABLE::Write()
{
    if (!BeginWrite()) return 0;
    // BeginWrite has made sure of an output. The amount written follows data_, not the directory
    // length.
    Output()->Bytes(data_.data(), data_.size());
    return 1;
}

void TTF_TABLE::WriteFieldsText(IndentingTextStream& s) const
{
    if (data_.empty()) return;
    std::vector<int64_t> items(data_.begin(), data_.end());
    WriteArrayText(s, "data", items, 16, 3);
}

void TTF_TABLE::Dump(std::FILE* f) const { DumpHeader(f); }

int TTF_TABLE::DumpHeader(std::FILE* f) const
{
    // The 0 also tells an overriding Dump, such as the name table's, to stop before printing its
    // contents.
    if (State() == TT_SOURCE_NONE) return 0;
    std::fprintf(f, "\nTable %4.4s ;source: %s\n", tagText_, SourceStateName(State()));
    return 1;
}

uint32_t SumWords(std::span<const uint8_t> bytes)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4)
        sum += static_cast<uint32_t>(bytes[i]) << 24 | static_cast<uint32_t>(bytes[i + 1]) << 16 |
               static_cast<uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3];
    if (i < bytes.size()) {
        uint32_t last = 0;
        // Pads on the right: a lone last byte 0x80 counts as 0x80000000. The bytes 00 01 02 03 80
        // therefore sum to 0x80010203.
        for (size_t k = 0; k < 4; ++k) last = (last << 8) | (i + k < bytes.size() ? bytes[i + k] : 0u);
        sum += last;
    }
    return sum;
}

uint32_t TTF_TABLE::ComputeChecksum(std::span<const uint8_t> file)
{
    checksum_ = 0;
    // Uses the current placement, not the directory's, so offset_ and length_ must describe the
    // table's place in this very file. An offset past the end leaves the sum at 0.
    if (offset_ <= file.size()) {
        // The padding after the table is part of its last word; beyond the
        // end of the file it counts as zeros.
        const size_t n = std::min<size_t>(length_, file.size() - offset_);
        checksum_ = SumWords(file.subspan(offset_, n));
    }
    return checksum_;
}

}  // namespace morvane
