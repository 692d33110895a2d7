#pragma once
// What a reader or writer tells its caller beside the result codes the file
// formats define: whether it worked, and if not, why and where, so the user
// can be shown "cannot open: record 1505 is 35 bytes, expected 36".

#include <cstdint>
#include <string>

namespace morvane {

struct IoStatus {
    // 0 on success; otherwise the format's own result code (or 1 when the
    // format has none).
    int32_t code = 0;
    // What was wrong, in a phrase that reads after "cannot open FILE: ".
    std::string reason;
    // The byte offset where it was found, or -1 when none applies.
    int64_t offset = -1;
    // The record, table or glyph it concerns, when one applies ("record
    // 1505", "table 'glyf'", "glyph 'A'"); empty otherwise.
    std::string where;

    bool Ok() const { return code == 0; }
    explicit operator bool() const { return Ok(); }

    static IoStatus Success() { return {}; }
    static IoStatus Failure(std::string why, int64_t at = -1, int32_t resultCode = 1)
    {
        IoStatus s;
        s.code = resultCode == 0 ? 1 : resultCode;
        s.reason = std::move(why);
        s.offset = at;
        return s;
    }
    IoStatus& At(std::string what)
    {
        where = std::move(what);
        return *this;
    }

    // "record 1505 is 35 bytes, expected 36 (at byte 1234)": the reason, with
    // where and the offset when they are known; "" on success.
    std::string Message() const;
};

}  // namespace morvane
