#pragma once
// The first row of each key of a list that is searched by key again and
// again while it is filled (the kerning pairs of a glyph kerned against
// thousands of others), so that filling it costs no search of the whole
// list per row. A short list, or one searched only now and then, is simply
// searched. The index takes in rows appended since it last looked; the
// owner drops it whenever rows are removed, moved or change their key.

#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>

namespace morvane {

class CFirstRowIndex {
public:
    static constexpr int32_t kIndexFrom = 64;
    static constexpr int32_t kSearchesBeforeIndex = 16;

    // The first row of rows 0 .. count - 1 whose key keyAt(row) is key, or -1.
    template <typename KeyAt>
    int32_t Find(int32_t key, int32_t count, KeyAt keyAt)
    {
        auto search = [&]() -> int32_t {
            for (int32_t r = 0; r < count; ++r)
                if (keyAt(r) == key) return r;
            return -1;
        };
        if (rows_ && count < covered_) Drop();
        // Removing pair after pair would otherwise build the index each time.
        if (count < kIndexFrom || (!rows_ && ++searches_ <= kSearchesBeforeIndex)) return search();
        try {
            if (!rows_) {
                rows_ = std::make_unique<std::unordered_map<int32_t, int32_t>>();
                rows_->reserve(static_cast<size_t>(count));
                covered_ = 0;
            }
            for (; covered_ < count; ++covered_) rows_->emplace(keyAt(covered_), covered_);
        } catch (const std::bad_alloc&) {
            Drop();
            return search();
        }
        const auto found = rows_->find(key);
        return found == rows_->end() ? -1 : found->second;
    }

    void Drop()
    {
        rows_.reset();
        covered_ = 0;
        searches_ = 0;
    }

private:
    std::unique_ptr<std::unordered_map<int32_t, int32_t>> rows_;
    int32_t covered_ = 0;   // rows 0 .. covered_ - 1 are in rows_
    int32_t searches_ = 0;  // searches of the list since the index went
};

}  // namespace morvane
