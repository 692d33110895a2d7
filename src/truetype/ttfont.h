#pragma once
// A whole TrueType font file: the offset table, the table directory and one
// child object per table. The file is read into memory once, owned by the
// font, and the tables decode their bytes from it; a font is written into
// memory (padding, checksums, checksum adjustment computed there) and saved
// through the safe-save path, so a failed write never touches the old file.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "truetype/ttobject.h"
#include "truetype/ttregistry.h"

namespace morvane {

// Glyph data is loaded on demand.
constexpr int kTTModeOnDemand = 4;

class TTF : public TTStreamed {
public:
    explicit TTF(int mode = 0);
    ~TTF() override;

    const char* GetTypeName() const override { return "type_TTF"; }
    int Read() override;
    int Write() override;
    void Dump(std::FILE* f) const override;
    void Reset() override;
    void WriteText(IndentingTextStream& s) const override;

    // Reads the offset table and the directory and creates the table objects.
    virtual int ReadDirectory(BeCursor* input);
    // The directory, then head, maxp, name and OS/2.
    virtual int ReadMainTables(BeCursor* input);
    virtual int ReadChild(int i);
    virtual int ReadTable(int index);

    // The table of a registry index, or null.
    TTF_TABLE* GetTable(int index) const;
    template <class T>
    T* GetTableAs(int index) const
    {
        return dynamic_cast<T*>(GetTable(index));
    }
    // The table of index when it holds data (read or calculated), or null.
    template <class T>
    T* GetFilledTableAs(int index) const
    {
        T* table = GetTableAs<T>(index);
        return table && table->State() != TT_SOURCE_NONE ? table : nullptr;
    }
    // Adds table under its registry index (replacing the position of one
    // already there) and returns it.
    TTF_TABLE* AddTable(int index, std::unique_ptr<TTF_TABLE> table);
    // The table of index; a new, reset one when the font has none.
    TTF_TABLE* EnsureTable(int index);

    // Reads a whole file; the font keeps the bytes for glyphs loaded on demand.
    IoStatus OpenFile(const std::string& path);
    // Reads a font from bytes, which the font keeps.
    int ReadFromBytes(std::vector<uint8_t> bytes);
    // Writes the font into out (replacing its contents).
    int WriteToBytes(std::vector<uint8_t>& out);
    // Writes the font and saves it safely; the old file survives a failure.
    IoStatus SaveFile(const std::string& path);
    // The last failure as a status with its reason and the table concerned.
    IoStatus Status() const;

    // What a Write leaves out of the tables read: by tag, those outside the
    // registry and a registry table that the directory lists twice; then
    // the cmap subtables the cmap table does not keep, as "cmap (3,10)
    // format 13".
    std::vector<std::string> DroppedTables() const;
    // The tags of the tables of embedded bitmaps the font holds (EBDT,
    // EBLC, CBDT, CBLC, sbix, bdat, bloc), in file order.
    std::vector<std::string> BitmapTables() const;

    // The time (C time, UTC) that a write stamps into head; the clock's
    // unless a fixed time was given (reproducible output).
    int64_t CurrentTime() const;
    void SetFixedTime(int64_t time)
    {
        fixedTime_ = time;
        hasFixedTime_ = true;
    }

    // True while Write writes head and maxp a second time: the glyphs have
    // not changed since the first, so nothing is recalculated.
    bool Rewriting() const { return rewriting_; }

    int Mode() const { return mode_; }
    int HeadBoxMargin() const { return headBoxMargin_; }
    uint32_t SfntVersion() const { return sfntVersion_; }
    uint16_t SearchRange() const { return searchRange_; }
    uint16_t EntrySelector() const { return entrySelector_; }
    uint16_t RangeShift() const { return rangeShift_; }
    int TablePosition(int index) const { return index >= 0 && index < kTableRegistrySize ? positions_[static_cast<size_t>(index)] : 0; }

private:
    void TakeChildError(const TTF_TABLE& table);

    int headBoxMargin_ = 0;
    int mode_ = 0;
    uint32_t sfntVersion_ = 0x00010000;
    uint16_t searchRange_ = 0;
    uint16_t entrySelector_ = 0;
    uint16_t rangeShift_ = 0;
    std::array<int, kTableRegistrySize> positions_{};
    std::vector<uint8_t> file_;
    BeCursor cursor_;
    std::string failedTable_;
    int64_t fixedTime_ = 0;
    bool hasFixedTime_ = false;
    bool rewriting_ = false;
};

// The object of the table class of a registry index (a plain table for
// indexes without a class of their own).
std::unique_ptr<TTF_TABLE> CreateTableObject(int index, TTF* font, uint32_t length, uint32_t checksum,
                                             uint32_t offset);

}  // namespace morvane
