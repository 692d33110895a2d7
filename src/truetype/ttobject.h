#pragma once
// The object tree of a TrueType file in memory: TTObject (a node with a
// source state and an error code), TTStreamed (an object that reads itself
// from the font's bytes and writes itself big-endian) and TTF_TABLE (one
// sfnt table with its directory values, raw bytes and checksum).
//
// The font file is read into memory once; an object's "input" is a cursor
// over those bytes and its "output" a builder that the font turns into the
// file. An object without its own input or output uses its parent's.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytecursor.h"
#include "base/status.h"

namespace morvane {

enum TTSourceState : int {
    TT_SOURCE_NONE = 0,
    TT_SOURCE_INITIATED = 1,
    TT_SOURCE_IMPORTED = 2,
    TT_SOURCE_CALCULATED = 3,
};

enum TTError : int {
    TT_ERR_NONE = 0,
    TT_ERR_NO_MEMORY = 1,
    TT_ERR_NO_FILE = 2,
    TT_ERR_BAD_GLYPH = 3,
    TT_ERR_SHORT_READ = 4,
    // A value in a complete file that cannot be right (a count, an offset or
    // an order that the format forbids).
    TT_ERR_BAD_DATA = 5,
};

// The kind of failure an error code stands for.
IoOutcome TrueTypeErrorOutcome(int error);

// "none", "initiated", "imported", "calculated"; "" for another value.
const char* SourceStateName(int state);

// The 4 tag bytes in file order as one value, so that a tag read from a
// file as 4 single bytes compares equal.
constexpr uint32_t TTTag(const char (&t)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(t[3]));
}
std::string TagText(uint32_t tag);

// Text writer of the text forms: nests blocks by braces, two blanks a
// level, breaks lines at the first blank from column 72, never breaks or
// interprets quoted text, writes no empty line.
class IndentingTextStream {
public:
    void Put(char c);
    void Put(std::string_view s)
    {
        for (char c : s) Put(c);
    }
    IndentingTextStream& operator<<(std::string_view s)
    {
        Put(s);
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    int level_ = 0;
    char quote_ = 0;
    int column_ = 0;
    bool atLineStart_ = true;
    bool noIndent_ = false;
};

// Field lines of the text forms: "key = value".
void WriteFieldText(IndentingTextStream& s, std::string_view key, int64_t value, int base = 10, int width = 0);
void WriteFieldText(IndentingTextStream& s, std::string_view key, std::string_view quotedText);
// "key[n] = {", the items right-aligned to width, a tab between items and a
// new line before every tenth, then "}".
void WriteArrayText(IndentingTextStream& s, std::string_view key, std::span<const int64_t> items, int base = 10,
                    int width = 3);
// Instruction bytes: "key = {" and "}" around nothing; nothing for 0 bytes.
void WriteCodeBlockText(IndentingTextStream& s, std::string_view key, size_t count);
// A number in base 10 or 16 (lower case), right-aligned to width; a width of
// 1 to 3 prints only the low byte.
std::string FormatNumber(int64_t value, int base, int width);

class TTObject {
public:
    TTObject() = default;
    virtual ~TTObject();
    TTObject(const TTObject&) = delete;
    TTObject& operator=(const TTObject&) = delete;

    virtual void DeleteChildren();
    virtual const char* GetName() const;
    virtual const char* GetLabel() const;
    virtual const char* GetTypeName() const { return "type_TTObject"; }
    // A copy with this object's parent, not added to the parent's children.
    virtual std::unique_ptr<TTObject> Clone() const;
    virtual void CopyFrom(const TTObject& source);
    virtual void WriteText(IndentingTextStream& s) const;
    virtual void WriteFieldsText(IndentingTextStream&) const {}
    virtual void Reset()
    {
        ClearError();
        state_ = TT_SOURCE_INITIATED;
    }

    // Appends child (owned) and returns its 1-based position.
    int AddChild(std::unique_ptr<TTObject> child);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    TTObject* Child(int i) const
    {
        return i >= 0 && i < ChildCount() ? children_[static_cast<size_t>(i)].get() : nullptr;
    }
    TTObject* Parent() const { return parent_; }

    int State() const { return state_; }
    void SetState(int state) { state_ = state; }
    int Error() const { return error_; }
    // Why the last failure happened, in a phrase; empty when none is known.
    const std::string& ErrorReason() const { return reason_; }
    // Records a failure and returns 0, the result of a failed read or write.
    int Fail(int code, std::string reason = {});
    void ClearError()
    {
        error_ = TT_ERR_NONE;
        reason_.clear();
    }
    // Takes over a child's failure.
    void TakeError(const TTObject& from)
    {
        error_ = from.error_;
        reason_ = from.reason_;
    }

    void SetName(std::string name) { name_ = std::move(name); }
    void SetLabel(std::string label) { label_ = std::move(label); }

protected:
    // A clone has its original's parent without being its child.
    void SetCloneParent(TTObject* parent) { parent_ = parent; }

    std::string name_;
    std::string label_;

private:
    int state_ = TT_SOURCE_NONE;
    int error_ = TT_ERR_NONE;
    std::string reason_;
    TTObject* parent_ = nullptr;
    std::vector<std::unique_ptr<TTObject>> children_;
};

class TTStreamed : public TTObject {
public:
    const char* GetTypeName() const override { return "type_TTStreamed"; }

    virtual int Read() { return 0; }
    virtual int ReadFromFile(BeCursor* input)
    {
        input_ = input;
        return Read();
    }
    virtual int LoadFromFile(BeCursor* input, int /*flags*/) { return ReadFromFile(input); }
    virtual int Write() { return 0; }
    virtual int WriteToFile(BeBuilder* output)
    {
        output_ = output;
        return Write();
    }
    virtual int SaveToFile(BeBuilder* output, int /*flags*/) { return WriteToFile(output); }
    virtual void Dump(std::FILE*) const {}

    // The own input or output, else the nearest ancestor's; null when none.
    BeCursor* Input() const;
    BeBuilder* Output() const;
    void SetInput(BeCursor* input) { input_ = input; }
    void SetOutput(BeBuilder* output) { output_ = output; }

private:
    BeCursor* input_ = nullptr;
    BeBuilder* output_ = nullptr;
};

class TTF;

class TTF_TABLE : public TTStreamed {
public:
    TTF_TABLE(uint32_t tag, TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);

    const char* GetName() const override { return tagText_; }
    const char* GetTypeName() const override { return "type_TTF_TABLE"; }
    std::unique_ptr<TTObject> Clone() const override;
    void CopyFrom(const TTObject& source) override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    int Read() override;
    int Write() override;
    void Dump(std::FILE* f) const override;
    // Prints the table's dump header; 0 (and nothing) in state none.
    virtual int DumpHeader(std::FILE* f) const;

    void SetDirectoryEntry(uint32_t length, uint32_t checksum, uint32_t offset);
    // Positions the input at the table and marks it imported; 0 without an
    // input (TT_ERR_NO_FILE).
    int SeekToData();
    // The table's bytes as read from the directory: a cursor over exactly
    // them. Fails (TT_ERR_SHORT_READ, an empty failed cursor) without an
    // input or when they run past the end of the file; marks the table
    // imported.
    bool OpenData(BeCursor& out);
    // 0 without error in state none (nothing to write); TT_ERR_NO_FILE
    // without an output; 1 otherwise.
    int BeginWrite();
    // The sum of the table's big-endian words in file (its offset and
    // length in it), the last word padded with zeros; kept in Checksum().
    uint32_t ComputeChecksum(std::span<const uint8_t> file);

    uint32_t Tag() const { return tag_; }
    TTF* Font() const;
    uint32_t Offset() const { return offset_; }
    uint32_t Length() const { return length_; }
    uint32_t Checksum() const { return checksum_; }
    uint32_t DirectoryOffset() const { return dirOffset_; }
    uint32_t DirectoryLength() const { return dirLength_; }
    uint32_t DirectoryChecksum() const { return dirChecksum_; }
    void SetCloneParentOf(const TTObject& original) { SetCloneParent(original.Parent()); }
    void SetPlacement(uint32_t offset, uint32_t length)
    {
        offset_ = offset;
        length_ = length;
    }
    bool Loaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }

    // The raw bytes (plain tables, fpgm, prep) or values (cvt) of the table.
    std::vector<uint8_t>& Data() { return data_; }
    const std::vector<uint8_t>& Data() const { return data_; }

protected:
    std::vector<uint8_t> data_;

private:
    uint32_t tag_;
    char tagText_[5];
    uint32_t offset_ = 0;
    uint32_t length_ = 0;
    uint32_t checksum_ = 0;
    uint32_t dirOffset_ = 0;
    uint32_t dirLength_ = 0;
    uint32_t dirChecksum_ = 0;
    bool loaded_ = false;
};

// The Clone of a table class T constructible from (font, length, checksum,
// offset): a copy of source with source's parent.
template <class T>
std::unique_ptr<TTObject> CloneTable(const T& source)
{
    auto copy = std::make_unique<T>(nullptr, 0u, 0u, 0u);
    copy->CopyFrom(source);
    copy->SetCloneParentOf(source);
    return copy;
}

// Copies the file fields of a table header from one object to another
// through its field list (T::VisitFields).
template <class T>
void CopyByFields(T& to, const T& from)
{
    BeBuilder b;
    FieldWriter<ByteOrder::Big> w(b);
    T::VisitFields(w, const_cast<T&>(from));
    BeCursor c(b.Vector());
    FieldReader<ByteOrder::Big> r(c);
    T::VisitFields(r, to);
}

// A table whose bytes begin with one record described by T's field list
// (T::VisitFields): the record is copied, read and written through that one
// list.
template <class T>
class TTRecordTable : public TTF_TABLE {
public:
    using TTF_TABLE::TTF_TABLE;
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(static_cast<const T&>(*this)); }
    void CopyFrom(const TTObject& source) override
    {
        TTF_TABLE::CopyFrom(source);
        if (const auto* t = dynamic_cast<const T*>(&source); t && t != this) CopyByFields(static_cast<T&>(*this), *t);
    }

protected:
    // Opens the table's bytes into c and reads the record from their start;
    // 0 (TT_ERR_SHORT_READ, "the table is shorter than <what>") when they
    // end first.
    int ReadRecord(BeCursor& c, const char* what)
    {
        if (!OpenData(c)) return 0;
        FieldReader<ByteOrder::Big> r(c);
        T::VisitFields(r, static_cast<T&>(*this));
        if (c.Failed()) return Fail(TT_ERR_SHORT_READ, std::string("the table is shorter than ") + what);
        return 1;
    }
    int ReadRecord(const char* what)
    {
        BeCursor c;
        return ReadRecord(c, what);
    }
    // Appends the record to the output.
    void WriteRecord()
    {
        FieldWriter<ByteOrder::Big> w(*Output());
        T::VisitFields(w, static_cast<T&>(*this));
    }
};

// Sum of the big-endian 32-bit words of bytes, the last one padded with
// zeros (32-bit wrap-around).
uint32_t SumWords(std::span<const uint8_t> bytes);

}  // namespace morvane
