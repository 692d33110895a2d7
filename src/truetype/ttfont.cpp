/*
 * Turns the bytes of a font into table objects and the objects back into bytes. Reading starts in
 * ReadDirectory, which makes one child for a directory entry, and goes on through ReadTable and
 * ReadChild, which decode a table and copy its failure into the font. positions_ joins the two
 * views of the children: it maps a registry index to a child number counted from 1, so it has to
 * be cleared whenever the children are deleted. Write builds a private buffer in passes (tables,
 * head and maxp again, checksums and directory) and hands it to the output at the end. The entry
 * points for files and byte arrays wrap these calls, and Status turns the stored error into a
 * message.
 */
#include "truetype/ttfont.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <ctime>

#include "base/safesave.h"
#include "truetype/ttcmap.h"
#include "truetype/ttmaxp.h"

namespace morvane {

namespace {

// The 32-bit words of a finished font add up to this value, modulo 2^32. Write gets there by
// storing this constant minus the sum of the file in head.
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;

// The order in which Read reads the tables: each needs those before it
// (maxp makes the glyph objects, loca places them, glyf reads them; hhea
// comes before hmtx).
constexpr int kReadOrder[kTableRegistrySize] = {
    TT_head, TT_maxp, TT_loca, TT_glyf, TT_cmap, TT_hhea, TT_hmtx, TT_name, TT_post, TT_OS2, TT_cvt, TT_EBDT, TT_EBLC,
    TT_EBSC, TT_fpgm, TT_gasp, TT_hdmx, TT_kern, TT_LTSH, TT_prep, TT_PCLT, TT_VDMX, TT_vhea, TT_vmtx, TT_bdat, TT_bloc,
};

// The tables Reset gives a new font. This order decides only the order of the children, since
// Write goes by registry index.
constexpr int kDefaultTables[] = {TT_head, TT_maxp, TT_OS2, TT_name, TT_glyf, TT_post, TT_loca, TT_cmap, TT_hhea, TT_hmtx};

// Overwrites four bytes with v, highest byte first: 0x00010203 is stored as 00 01 02 03. A
// position without room for all four bytes is skipped silently, so the offset must belong to bytes
// already written.
void PatchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    if (at + 4 > bytes.size()) return;
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

// A virtual call in a constructor cannot reach an override of a derived class; the qualified name
// says so openly.
TTF::TTF(int mode) : mode_(mode) { TTF::Reset(); }

TTF::~TTF() = default;

void TTF::Reset()
{
    ClearError();
    failedTable_.clear();
    headBoxMargin_ = 0;
    SetState(TT_SOURCE_INITIATED);
    sfntVersion_ = 0x00010000;
    // Cleared before the loop, so that EnsureTable finds nothing registered and makes a new table
    // for each index.
    positions_.fill(0);
    for (int index : kDefaultTables) EnsureTable(index);
}

// A position of 0 means the font has no such table, because child numbers start at 1 here. An
// index outside the registry gives null as well.
TTF_TABLE* TTF::GetTable(int index) const
{
    if (index < 0 || index >= kTableRegistrySize || ChildCount() == 0) return nullptr;
    const int p = positions_[static_cast<size_t>(index)];
    return p ? dynamic_cast<TTF_TABLE*>(Child(p - 1)) : nullptr;
}

// A second table under the same index takes over the position, while the earlier one stays a child
// that GetTable no longer reaches. DroppedTables recognizes duplicates by this. The font owns the
// table; the pointer returned is a plain view of it.
TTF_TABLE* TTF::AddTable(int index, std::unique_ptr<TTF_TABLE> table)
{
    TTF_TABLE* t = table.get();
    const int p = AddChild(std::move(table));
    if (index >= 0 && index < kTableRegistrySize) positions_[static_cast<size_t>(index)] = p;
    return t;
}

TTF_TABLE* TTF::EnsureTable(int index)
{
    if (TTF_TABLE* t = GetTable(index)) return t;
    TTF_TABLE* t = AddTable(index, CreateTableObject(index, this, 0, 0, 0));
    t->Reset();
    return t;
}

// Copies the failure of a table into the font along with the table's name, which Status gives as
// the place of the failure.
void TTF::TakeChildError(const TTF_TABLE& table)
{
    TakeError(table);
    failedTable_ = table.GetName();
}

int TTF::ReadDirectory(BeCursor* input)
{
    SetInput(input);
    // The directory is parsed once per input. Later calls only report whether the font is still
    // without an error, so a failed table also makes them return 0.
    if (State() == TT_SOURCE_IMPORTED) return Error() == 0;
    if (!input) return Fail(TT_ERR_NO_FILE, "no file to read from");
    // Set before any parsing: after a failed parse, the next call returns 0 with the first error
    // kept instead of parsing again.
    SetState(TT_SOURCE_IMPORTED);
    DeleteChildren();
    positions_.fill(0);
    failedTable_.clear();
    ClearError();

    BeCursor& c = *input;
    c.Seek(0);
    sfntVersion_ = c.U32();
    const uint16_t numTables = c.U16();
    // These three are kept as read and steer nothing here; Write replaces them with values derived
    // from the number of tables.
    searchRange_ = c.U16();
    entrySelector_ = c.U16();
    rangeShift_ = c.U16();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the file is too short for a font header");
    if (sfntVersion_ == TTTag("OTTO"))
        return Fail(TT_ERR_BAD_DATA, "the font has PostScript (CFF) outlines, not TrueType outlines");
    if (sfntVersion_ == TTTag("ttcf")) return Fail(TT_ERR_BAD_DATA, "the file is a font collection, not one font");
    if (sfntVersion_ != 0x00010000 && sfntVersion_ != TTTag("true"))
        return Fail(TT_ERR_BAD_DATA, "the file is not a TrueType font");
    if (numTables == 0) return Fail(TT_ERR_BAD_DATA, "the font has no tables");

    for (uint16_t n = 0; n < numTables; ++n) {
        const uint32_t tag = c.U32();
        const uint32_t checksum = c.U32();
        const uint32_t offset = c.U32();
        const uint32_t length = c.U32();
        if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table directory runs past the end of the file");
        const int index = FindTableIndex(tag, TableRegistryEntry);
        if (index >= 0) {
            // If the directory lists a tag twice, both tables become children and the later one
            // gets the position.
            AddTable(index, CreateTableObject(index, this, length, checksum, offset));
        } else if ((tag >> 24) != ';') {
            // An unregistered table is kept as a plain child so that Dump and DroppedTables can
            // name it. Tags beginning with ';' get no object.
            AddChild(std::make_unique<TTF_TABLE>(tag, this, length, checksum, offset));
        }
    }
    return 1;
}

// Returns 0 for a failed read only; a child already loaded counts as success and is not decoded
// again.
int TTF::ReadChild(int i)
{
    auto* table = dynamic_cast<TTF_TABLE*>(Child(i));
    if (!table || table->Loaded()) return 1;
    table->ReadFromFile(Input());
    if (table->Error() != 0) {
        TakeChildError(*table);
        return 0;
    }
    // Set after a success only, so a table that failed stays open to another attempt, such as the
    // second loop of Read.
    table->SetLoaded(true);
    return 1;
}

// A table the font does not have is no failure and gives 1.
int TTF::ReadTable(int index)
{
    if (index < 0 || index >= kTableRegistrySize || ChildCount() == 0) return 1;
    const int p = positions_[static_cast<size_t>(index)];
    return p ? ReadChild(p - 1) : 1;
}

int TTF::ReadMainTables(BeCursor* input)
{
    if (!ReadDirectory(input)) return 0;
    for (int index : {TT_head, TT_maxp, TT_name, TT_OS2}) {
        const TTF_TABLE* t = GetTable(index);
        // The result can be ignored because ReadChild leaves a failure in the font, where the
        // return below tests it.
        if (t && t->State() != TT_SOURCE_IMPORTED) ReadTable(index);
    }
    return Error() == 0;
}

int TTF::Read()
{
    if (!ReadDirectory(Input())) return 0;
    // A failing table does not stop the others; the font keeps the last
    // failure.
    int lastError = 0;
    std::string lastReason, lastTable;
    auto note = [&] {
        if (Error() != 0) {
            lastError = Error();
            lastReason = ErrorReason();
            lastTable = failedTable_;
        }
    };
    // The first loop follows the dependencies between the registered tables. The second reaches
    // children without a position: unregistered tags and the earlier of two tables with the same
    // tag.
    for (int index : kReadOrder) {
        ReadTable(index);
        note();
    }
    for (int i = 0; i < ChildCount(); ++i) {
        ReadChild(i);
        note();
    }
    if (lastError) {
        Fail(lastError, lastReason);
        // Fail restores the code and the reason; the name of the table is kept apart from them and
        // has to be put back too.
        failedTable_ = lastTable;
        return 0;
    }
    return 1;
}

int TTF::Write()
{
    BeBuilder* target = Output();
    if (!target) return Fail(TT_ERR_NO_FILE, "no file to write to");
    ClearError();
    failedTable_.clear();

    // Only tables that hold a position are written, in registry order.
    std::vector<TTF_TABLE*> tables;
    for (int index = 0; index < kTableRegistrySize; ++index)
        if (TTF_TABLE* t = GetTable(index)) tables.push_back(t);
    if (tables.empty()) return Fail(TT_ERR_BAD_DATA, "the font has no tables to write");
    // The glyph count written is the glyf table's: a font read without one
    // would keep metrics and mappings of glyphs it no longer counts.
    if (const auto* maxp = GetTableAs<maxpTABLE>(TT_maxp); maxp && maxp->numGlyphsRead > 0 && !GetTable(TT_glyf)) {
        std::string reason = "the font has " + std::to_string(maxp->numGlyphsRead) + " glyphs but no glyf table";
        std::string bitmaps;
        for (const std::string& tag : BitmapTables()) bitmaps += (bitmaps.empty() ? "" : ", ") + tag;
        reason += bitmaps.empty() ? " (no TrueType outlines); it cannot be written"
                                  : ": its glyphs are embedded bitmaps (" + bitmaps + "), which are not written";
        return Fail(TT_ERR_BAD_DATA, reason);
    }
    const auto numTables = static_cast<uint16_t>(tables.size());
    // Finds the largest power of two not above the table count, times 16, and its exponent. For 10
    // tables the range doubles at counts 2, 4 and 8, giving searchRange 128, entrySelector 3 and
    // rangeShift 160 - 128 = 32.
    uint16_t searchRange = 16, entrySelector = 0;
    for (uint32_t count = 1; count <= numTables; ++count) {
        if (count * 16 >= static_cast<uint32_t>(searchRange) * 2u) {
            searchRange = static_cast<uint16_t>(searchRange * 2);
            ++entrySelector;
        }
    }
    searchRange_ = searchRange;
    entrySelector_ = entrySelector;
    rangeShift_ = static_cast<uint16_t>(numTables * 16 - searchRange);

    BeBuilder b;
    // An estimate for reserving memory: the header, 16 bytes per directory entry, and up to 3
    // bytes of padding per table. A wrong guess costs a reallocation, nothing else.
    size_t expected = 12 + 16u * numTables;
    for (const TTF_TABLE* t : tables) expected += t->DirectoryLength() + 3;
    b.Reserve(expected + expected / 8);
    b.U32(sfntVersion_).U16(numTables).U16(searchRange_).U16(entrySelector_).U16(rangeShift_);
    const size_t directoryStart = b.Size();
    // Holds the place of the directory, whose offsets, lengths and checksums are known only after
    // the tables are written.
    b.Zeros(16u * numTables);

    for (TTF_TABLE* t : tables) {
        const size_t offset = b.Size();
        t->WriteToFile(&b);
        // The output is a local builder, so no table may keep its address after this function
        // returns.
        t->SetOutput(nullptr);
        if (b.Size() - offset > UINT32_MAX || offset > UINT32_MAX) {
            t->Fail(TT_ERR_BAD_DATA, "the table is too long for a font file");
        }
        // The length is taken before the padding, so the directory states the true size. The
        // second pass over head and maxp relies on this offset and length.
        t->SetPlacement(static_cast<uint32_t>(offset), static_cast<uint32_t>(b.Size() - offset));
        if (t->Error() != 0) {
            TakeChildError(*t);
            return 0;
        }
        // Each table starts at a multiple of 4. A size of 10 gets 2 zeros; the outer remainder
        // turns the 4 that a size of 12 would give into 0.
        b.Zeros((4 - b.Size() % 4) % 4);
    }
    std::vector<uint8_t> bytes = b.Release();

    // head and maxp depend on tables written after them (the loca format,
    // the glyph bounds and counts): written again in place.
    for (int index : {TT_head, TT_maxp}) {
        TTF_TABLE* t = GetTable(index);
        if (!t || t->Length() == 0) continue;
        BeBuilder again;
        rewriting_ = true;
        t->WriteToFile(&again);
        rewriting_ = false;
        t->SetOutput(nullptr);
        if (t->Error() != 0) {
            TakeChildError(*t);
            return 0;
        }
        // The tables behind this one already have their offsets, so the second version must fill
        // exactly the same bytes.
        if (again.Size() != t->Length()) {
            t->Fail(TT_ERR_BAD_DATA, "the table changed its length when written again");
            TakeChildError(*t);
            return 0;
        }
        std::memcpy(bytes.data() + t->Offset(), again.Data(), again.Size());
    }

    // The head's checksum and the file's sum cover a zero adjustment.
    const TTF_TABLE* head = GetTable(TT_head);
    // The adjustment takes bytes 8 to 11 of head, so a shorter table has no room for it.
    const bool hasAdjustment = head && head->Length() >= 12;
    if (hasAdjustment) PatchU32(bytes, head->Offset() + 8, 0);

    size_t entry = directoryStart;
    for (TTF_TABLE* t : tables) {
        // The checksums wait until head and maxp have their final bytes; taken earlier, they would
        // describe the first pass.
        t->ComputeChecksum(bytes);
        PatchU32(bytes, entry, t->Tag());
        PatchU32(bytes, entry + 4, t->Checksum());
        PatchU32(bytes, entry + 8, t->Offset());
        PatchU32(bytes, entry + 12, t->Length());
        entry += 16;
    }
    // Comes last because the sum also covers the directory just filled in. The unsigned
    // subtraction may wrap, which the sum modulo 2^32 allows for.
    if (hasAdjustment) PatchU32(bytes, head->Offset() + 8, kChecksumMagic - SumWords(bytes));

    target->Reserve(target->Size() + bytes.size());
    // The target is first touched here, so a failure in any step above leaves it unchanged.
    target->Bytes(bytes.data(), bytes.size());
    return 1;
}

int64_t TTF::CurrentTime() const
{
    return hasFixedTime_ ? fixedTime_ : static_cast<int64_t>(std::time(nullptr));
}

IoStatus TTF::OpenFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    IoStatus st = ReadWholeFile(path, bytes);
    if (!st) return st;
    ReadFromBytes(std::move(bytes));
    return Status();
}

int TTF::ReadFromBytes(std::vector<uint8_t> bytes)
{
    // The tables are rebuilt from the new bytes.
    DeleteChildren();
    positions_.fill(0);
    // Without leaving the imported state, ReadDirectory would return at once and ignore the new
    // bytes.
    SetState(TT_SOURCE_NONE);
    // The bytes and the cursor are members because glyphs loaded on demand read through them long
    // after this call.
    file_ = std::move(bytes);
    cursor_ = BeCursor(file_);
    return ReadFromFile(&cursor_);
}

int TTF::WriteToBytes(std::vector<uint8_t>& out)
{
    BeBuilder b;
    const int ok = WriteToFile(&b);
    SetOutput(nullptr);
    // out is replaced after a failure too, so the caller has to go by the result and not by the
    // contents.
    out = b.Release();
    return ok;
}

IoStatus TTF::SaveFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // The font is complete in memory before the path is touched; a failed write returns here and
    // leaves the old file alone.
    if (!WriteToBytes(bytes)) return Status();
    return WriteFileSafely(path, bytes);
}

IoStatus TTF::Status() const
{
    if (Error() == 0) return IoStatus::Success();
    std::string reason = ErrorReason();
    // An error may carry only a code. It then gets a general phrase, the default standing for
    // codes without one of their own.
    if (reason.empty()) {
        switch (Error()) {
            case TT_ERR_NO_MEMORY: reason = "out of memory"; break;
            case TT_ERR_NO_FILE: reason = "no file"; break;
            case TT_ERR_BAD_GLYPH: reason = "a glyph is malformed"; break;
            case TT_ERR_SHORT_READ: reason = "the data ends early"; break;
            default: reason = "the font is malformed"; break;
        }
    }
    IoStatus st = IoStatus::Failure(TrueTypeErrorOutcome(Error()), reason, -1, Error());
    if (!failedTable_.empty()) st.At("table '" + failedTable_ + "'");
    return st;
}

std::vector<std::string> TTF::DroppedTables() const
{
    std::vector<std::string> dropped;
    for (int i = 0; i < ChildCount(); ++i) {
        const auto* t = dynamic_cast<const TTF_TABLE*>(Child(i));
        if (!t) continue;
        const int index = FindTableIndex(t->Tag(), TableRegistryEntry);
        // A registered table whose position names another child was displaced by a duplicate. If
        // children 3 and 7 share a tag, the position is 8, so child 3 (number 4) is reported. The
        // test for a negative index must come first, as it guards the array access.
        if (index < 0 || positions_[static_cast<size_t>(index)] != i + 1) dropped.emplace_back(t->GetName());
    }
    if (const auto* cmap = GetTableAs<cmapTABLE>(TT_cmap))
        for (const std::string& subtable : cmap->UnkeptSubtables()) dropped.push_back("cmap " + subtable);
    return dropped;
}

std::vector<std::string> TTF::BitmapTables() const
{
    static constexpr char kTags[][5] = {"EBDT", "EBLC", "CBDT", "CBLC", "sbix", "bdat", "bloc"};
    std::vector<std::string> found;
    for (int i = 0; i < ChildCount(); ++i) {
        const auto* t = dynamic_cast<const TTF_TABLE*>(Child(i));
        if (!t) continue;
        for (const auto& tag : kTags)
            if (t->Tag() == TTTag(tag) && std::find(found.begin(), found.end(), tag) == found.end()) found.emplace_back(tag);
    }
    return found;
}

void TTF::Dump(std::FILE* f) const
{
    std::fprintf(f, "\n*** Morvane.\n*** TrueType font decompiler.\n\n");
    for (int i = 0; i < ChildCount(); ++i) {
        const auto* t = dynamic_cast<const TTF_TABLE*>(Child(i));
        if (!t) continue;
        std::fprintf(f, "* Table '%4.4s' is at offset %8.8" PRIx32 ", its length = %8.8" PRIx32 ", checksum = 0x%8.8" PRIx32 "\n",
                     t->GetName(), t->DirectoryOffset(), t->Length(), t->Checksum());
    }
    for (int i = 0; i < ChildCount(); ++i)
        if (const auto* t = dynamic_cast<const TTF_TABLE*>(Child(i))) t->Dump(f);
}

void TTF::WriteText(IndentingTextStream& s) const
{
    if (!label_.empty()) s << label_ << " ";
    const char* name = GetName();
    if (name && *name) s << "'" << name << "' ";
    s << "= {\n";
    std::vector<const TTF_TABLE*> order;
    // The text covers registered tables only; loca is left out and glyf is moved to the end.
    for (int index = 0; index < kTableRegistrySize; ++index)
        if (index != TT_loca && index != TT_glyf)
            if (const TTF_TABLE* t = GetTable(index)) order.push_back(t);
    if (const TTF_TABLE* glyf = GetTable(TT_glyf)) order.push_back(glyf);
    for (const TTF_TABLE* t : order) {
        s << "* Table '" << t->GetName() << "'\t*(position = " << FormatNumber(t->DirectoryOffset(), 16, 5)
          << " length = " << FormatNumber(t->Length(), 16, 5) << ")\n";
    }
    for (const TTF_TABLE* t : order) t->WriteText(s);
    s << "}\n";
}

}  // namespace morvane
