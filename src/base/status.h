#pragma once
// What a reader or writer tells its caller beside the result codes the file
// formats define: whether it worked, and if not, what kind of failure it was,
// why and where, so the user can be shown "cannot open: record 1505 is 35
// bytes, expected 36" and a caller can tell a cancel from a damaged file
// without knowing any format's codes.

#include <cstdint>
#include <string>

namespace morvane {

// The kinds of outcome every reader and writer reports.
enum class IoOutcome : uint8_t {
    Ok,
    Cancelled,    // the progress callback asked to stop
    CannotOpen,   // the file is missing, unreadable or no regular file
    CannotWrite,  // the file (or its temporary copy) could not be made, written or put in place
    ReadOnly,     // the file or its folder may not be written
    NotAFont,     // the bytes are not of the expected kind at all
    Truncated,    // the data ends inside something
    BadValue,     // a value is malformed or contradicts another
    TooMany,      // a count, length or size beyond what is accepted
    OutOfRange,   // a number outside the range it may take
    NoMemory,     // the work needs more memory than there is
    Missing,      // something the work needs is not there (a path, an encoding, an outline)
    Unsupported,  // well formed, but not something this program can read or express
};

class IoStatus {
public:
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

    IoOutcome Outcome() const { return outcome_; }
    bool Ok() const { return outcome_ == IoOutcome::Ok; }
    bool IsCancelled() const { return outcome_ == IoOutcome::Cancelled; }
    explicit operator bool() const { return Ok(); }

    static IoStatus Success() { return {}; }
    // A failure of the given kind (IoOutcome::Ok is taken as BadValue: a
    // failure is never reported as success).
    static IoStatus Failure(IoOutcome outcome, std::string why, int64_t at = -1, int32_t resultCode = 1)
    {
        IoStatus s;
        s.outcome_ = outcome == IoOutcome::Ok ? IoOutcome::BadValue : outcome;
        s.code = resultCode == 0 ? 1 : resultCode;
        s.reason = std::move(why);
        s.offset = at;
        return s;
    }
    // The progress callback asked to stop.
    static IoStatus Cancelled(int32_t resultCode = 1, int64_t at = -1)
    {
        return Failure(IoOutcome::Cancelled, "cancelled", at, resultCode);
    }
    IoStatus& At(std::string what)
    {
        where = std::move(what);
        return *this;
    }

    // "record 1505 is 35 bytes, expected 36 (at byte 1234)": the reason, with
    // where and the offset when they are known; "" on success.
    std::string Message() const;

private:
    IoOutcome outcome_ = IoOutcome::Ok;
};

}  // namespace morvane
