#pragma once
// The clipboard: text, and formats of the program's own registered by name
// under MIME types of its own ("VT Glyph" travels as
// application/x-morvane-vt-glyph). The clipboard is opened by one user at a
// time; data set while it is open replaces what the clipboard held with the
// formats set since it was opened.
//
// The program's own formats travel with a small header: the format's tag (a
// hash of its MIME type, the same in every process) and the payload's length,
// both 32-bit little-endian, then the payload. A reader takes only a payload
// whose header names its format and whose length is exactly the bytes that
// follow, so a short or foreign block is refused before anything reads it.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace morvane {

using ClipboardFormat = uint32_t;
// Text in the Windows ANSI code page (the system's own text format).
inline constexpr ClipboardFormat CF_TEXT = 1;

// The format registered under a name (the same name gives the same format);
// 0 for an empty name.
ClipboardFormat RegisterClipboardFormat(std::string_view name);
// The MIME type a format travels under; empty for an unknown format.
std::string ClipboardFormatMimeType(ClipboardFormat format);

// The bytes of a payload of the given MIME type, header included.
std::vector<uint8_t> EncodeClipboardPayload(std::string_view mimeType, std::span<const uint8_t> payload);
// The payload of a block read from the clipboard; a failure says why and
// where when the block is not a whole payload of that MIME type.
IoStatus DecodeClipboardPayload(std::string_view mimeType, std::span<const uint8_t> block,
                                std::vector<uint8_t>& payload);

class CClipboard {
public:
    CClipboard() = default;
    ~CClipboard();  // closes the clipboard when this object has it open
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    // False when another CClipboard has the clipboard open.
    bool OpenClipboard();
    void CloseClipboard();
    bool IsOpen() const { return s_owner == this; }

    // Clears the clipboard; false unless open.
    bool EmptyClipboard();
    // Sets one format; false unless open, or for an unknown format.
    bool SetClipboardData(ClipboardFormat format, std::span<const uint8_t> data);
    bool SetClipboardText(std::string_view ansiText);

    // The payload of a format; nothing unless open, when the format is not
    // there, or when its block is refused (why: the reason).
    std::optional<std::vector<uint8_t>> GetClipboardData(ClipboardFormat format, IoStatus* why = nullptr) const;
    std::optional<std::string> GetClipboardText() const;

    // Whether the clipboard holds the format (open or not).
    static bool IsClipboardFormatAvailable(ClipboardFormat format);

private:
    void Publish();

    // What this opening has set: format -> bytes as they travel.
    std::map<ClipboardFormat, std::vector<uint8_t>> m_set;

    static const CClipboard* s_owner;
};

}  // namespace morvane
