#pragma once
// CDynArray: the program's one growable table. It stores rows of a fixed
// number of elements (its columns): one row per item, one column per master
// for per-master data. Rows are plain bytes: no element constructor or
// destructor runs for a row, and the block is grown in place with realloc in
// steps of about 64 bytes of rows, so that appending one row at a time stays
// linear.

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "model/errors.h"

namespace morvane {

// Growth step in rows for a row of the given size in bytes: 64 / row size for
// rows of up to 64 bytes, 4 for larger rows, 1 without block growth.
constexpr int32_t DynArrayGrowBy(int32_t rowBytes, bool blockGrowth = true)
{
    if (!blockGrowth) return 1;
    if (rowBytes <= 0) return 1;
    return rowBytes <= 64 ? 64 / rowBytes : 4;
}

template <typename T>
class CDynArray {
    static_assert(std::is_trivially_copyable_v<T>, "CDynArray rows are plain bytes");

public:
    // nominalElemSize is the element's size in the stored layouts (a pointer
    // or a packed record may be larger here); it sets the growth step only.
    explicit CDynArray(int32_t columns = 1, int32_t nominalElemSize = static_cast<int32_t>(sizeof(T)))
        : columns_(columns > 0 ? columns : 1), nominalElemSize_(nominalElemSize > 0 ? nominalElemSize : 1)
    {
        ZeroDefault();
        rowSize_ = columns_ * static_cast<int32_t>(sizeof(T));
        growBy_ = DynArrayGrowBy(columns_ * nominalElemSize_);
    }

    ~CDynArray() { FreeBlock(); }

    CDynArray(const CDynArray&) = delete;
    CDynArray& operator=(const CDynArray&) = delete;

    CDynArray(CDynArray&& o) noexcept { MoveFrom(o); }
    CDynArray& operator=(CDynArray&& o) noexcept
    {
        if (this != &o) {
            FreeBlock();
            MoveFrom(o);
        }
        return *this;
    }

    // Re-initialises the array: the block is freed, the default element
    // zeroed, the growth step set by the rule (1 without block growth). A
    // positive column count replaces the current one.
    void Init(bool blockGrowth = true, int32_t columns = 0)
    {
        FreeBlock();
        if (columns > 0) columns_ = columns;
        blockGrowth_ = blockGrowth;
        rowSize_ = columns_ * static_cast<int32_t>(sizeof(T));
        ZeroDefault();
        growBy_ = DynArrayGrowBy(columns_ * nominalElemSize_, blockGrowth);
    }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t Columns() const { return columns_; }
    int32_t GrowBy() const { return growBy_; }
    int32_t RowSize() const { return rowSize_; }
    bool Empty() const { return count_ == 0; }

    T* Data() { return data_; }
    const T* Data() const { return data_; }

    // The value written into rows as they are entered.
    T& Default() { return default_; }
    const T& Default() const { return default_; }

    // Growing row accessor: a row at or beyond the count is added (it and
    // every row before it that was not in use hold the default element). A
    // negative row gives the default element itself.
    T* At(int32_t row)
    {
        if (row < 0) return &default_;
        if (row >= count_) {
            int32_t needed = row + 1 - count_;
            EnsureRoom(needed);
            FillDefault(count_, row + 1);
            count_ = row + 1;
        }
        return data_ + static_cast<size_t>(row) * columns_;
    }

    // Non-growing row accessor for reads: null outside 0..count - 1.
    T* Row(int32_t row) { return row >= 0 && row < count_ ? data_ + static_cast<size_t>(row) * columns_ : nullptr; }
    const T* Row(int32_t row) const
    {
        return row >= 0 && row < count_ ? data_ + static_cast<size_t>(row) * columns_ : nullptr;
    }

    // Element (row, column) of a row in use.
    T& Get(int32_t row, int32_t column = 0)
    {
        assert(row >= 0 && row < count_ && column >= 0 && column < columns_);
        return data_[static_cast<size_t>(row) * columns_ + column];
    }
    const T& Get(int32_t row, int32_t column = 0) const
    {
        assert(row >= 0 && row < count_ && column >= 0 && column < columns_);
        return data_[static_cast<size_t>(row) * columns_ + column];
    }

    // Makes room for n more rows after the count and fills them with the
    // default element; the count does not change.
    void Reserve(int32_t n)
    {
        if (n <= 0) return;
        EnsureRoom(n);
        FillDefault(count_, count_ + n);
    }

    // Sets the count to n (0..capacity). Rows entered this way are those a
    // Reserve made ready.
    void SetCount(int32_t n)
    {
        assert(n >= 0 && n <= capacity_);
        if (n < 0) n = 0;
        if (n > capacity_) n = capacity_;
        count_ = n;
    }

    // Every column of rows first..last (inclusive, clipped to the block)
    // becomes value.
    void FillRows(int32_t first, int32_t last, const T& value)
    {
        if (first < 0) first = 0;
        if (last >= capacity_) last = capacity_ - 1;
        for (int32_t r = first; r <= last; ++r) {
            T* p = data_ + static_cast<size_t>(r) * columns_;
            for (int32_t c = 0; c < columns_; ++c) std::memcpy(static_cast<void*>(p + c), &value, sizeof(T));
        }
    }

    // Gives back spare rows: with toBlock, only when more than one growth
    // step is spare, down to a whole number of steps; without, down to the
    // count. An empty array frees its block.
    void Compact(bool toBlock)
    {
        if (count_ == 0) {
            FreeBlock();
            return;
        }
        int32_t newCapacity;
        if (toBlock) {
            if (capacity_ - count_ <= growBy_) return;
            newCapacity = static_cast<int32_t>(
                static_cast<int64_t>(growBy_) * ((static_cast<int64_t>(count_) + growBy_ - 1) / growBy_));
        } else {
            if (count_ >= capacity_) return;
            newCapacity = count_;
        }
        void* p = std::realloc(data_, static_cast<size_t>(newCapacity) * rowSize_);
        if (!p) return;  // the larger block stays valid
        data_ = static_cast<T*>(p);
        capacity_ = newCapacity;
    }

    // Makes this array's rows a copy of the other's. When the row sizes
    // differ, this array takes the other's column count first.
    void Assign(const CDynArray& other)
    {
        if (&other == this) return;
        if (other.columns_ != columns_) Init(blockGrowth_, other.columns_);
        if (other.count_ > count_) {
            EnsureRoom(other.count_ - count_);
            FillDefault(count_, other.count_);
            count_ = other.count_;
        } else {
            count_ = other.count_;
            Compact(true);
        }
        if (data_ && count_ > 0) std::memcpy(static_cast<void*>(data_), other.data_, static_cast<size_t>(count_) * rowSize_);
    }

    // Appends n rows copied from source; returns the first appended row.
    T* Append(const T* source, int32_t n)
    {
        if (n <= 0) return data_ ? data_ + static_cast<size_t>(count_) * columns_ : nullptr;
        // The source may lie inside this array's own block.
        ptrdiff_t inside = -1;
        if (data_ && source >= data_ && source < data_ + static_cast<size_t>(capacity_) * columns_)
            inside = source - data_;
        Reserve(n);
        if (inside >= 0) source = data_ + inside;
        T* dest = data_ + static_cast<size_t>(count_) * columns_;
        std::memmove(static_cast<void*>(dest), source, static_cast<size_t>(n) * rowSize_);
        count_ += n;
        return dest;
    }

    // Appends one row whose every column holds value.
    T* AppendValue(const T& value)
    {
        T* row = At(count_);
        for (int32_t c = 0; c < columns_; ++c) row[c] = value;
        return row;
    }

    // Removes n rows from row first on, moving the later rows down.
    void RemoveRows(int32_t first, int32_t n)
    {
        if (first < 0 || n <= 0 || first >= count_) return;
        if (n > count_ - first) n = count_ - first;
        T* dest = data_ + static_cast<size_t>(first) * columns_;
        std::memmove(static_cast<void*>(dest), dest + static_cast<size_t>(n) * columns_,
                     static_cast<size_t>(count_ - first - n) * rowSize_);
        count_ -= n;
    }

private:
    void ZeroDefault()
    {
        new (&default_) T();
        std::memset(static_cast<void*>(&default_), 0, sizeof(T));
    }

    void MoveFrom(CDynArray& o) noexcept
    {
        count_ = o.count_;
        capacity_ = o.capacity_;
        columns_ = o.columns_;
        growBy_ = o.growBy_;
        std::memcpy(static_cast<void*>(&default_), &o.default_, sizeof(T));
        data_ = o.data_;
        rowSize_ = o.rowSize_;
        nominalElemSize_ = o.nominalElemSize_;
        blockGrowth_ = o.blockGrowth_;
        o.data_ = nullptr;
        o.count_ = o.capacity_ = 0;
    }

    void FreeBlock()
    {
        std::free(data_);
        data_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    void FillDefault(int32_t from, int32_t to)
    {
        if (!data_) return;
        for (int32_t r = from; r < to; ++r) {
            T* p = data_ + static_cast<size_t>(r) * columns_;
            for (int32_t c = 0; c < columns_; ++c) std::memcpy(static_cast<void*>(p + c), &default_, sizeof(T));
        }
    }

    // Makes sure rows count .. count + needed - 1 exist in the block. The new
    // capacity is growBy * ceil((capacity + needed) / growBy). A failed
    // allocation throws and leaves the array as it was.
    void EnsureRoom(int32_t needed)
    {
        if (static_cast<int64_t>(count_) + needed <= capacity_) return;
        int64_t want = static_cast<int64_t>(capacity_) + needed;
        int64_t newCapacity = growBy_ * ((want + growBy_ - 1) / growBy_);
        int64_t bytes = newCapacity * rowSize_;
        // A block is limited to what a 32-bit size can say.
        if (bytes > 0x7FFFFFFF) ThrowGeomError(GEOM_ERR_ARRAY_TOO_BIG);
        void* p = std::realloc(data_, static_cast<size_t>(bytes));
        if (!p) ThrowGeomError(GEOM_ERR_NO_MEMORY);
        data_ = static_cast<T*>(p);
        capacity_ = static_cast<int32_t>(newCapacity);
    }

    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t columns_ = 1;
    int32_t growBy_ = 1;
    T default_;
    T* data_ = nullptr;
    int32_t rowSize_ = 0;
    int32_t nominalElemSize_ = 1;
    bool blockGrowth_ = true;
};

}  // namespace morvane
