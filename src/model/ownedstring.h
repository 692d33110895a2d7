#pragma once
// Owned name strings: a heap copy of the text or nothing. Empty text is always
// held as nothing, and trailing control characters (bytes 1..31) are trimmed
// when a text is stored. Text is bytes in the Windows ANSI code page.

#include <memory>

namespace morvane {

class OwnedString {
public:
    OwnedString() = default;
    OwnedString(const OwnedString& o);
    OwnedString& operator=(const OwnedString& o);
    OwnedString(OwnedString&&) noexcept = default;
    OwnedString& operator=(OwnedString&&) noexcept = default;

    // The text, or null when there is none.
    const char* Get() const { return text_.get(); }
    // The text, or "" when there is none.
    const char* Text() const { return text_ ? text_.get() : ""; }
    bool IsNull() const { return !text_; }
    explicit operator bool() const { return static_cast<bool>(text_); }

    friend OwnedString DupTrimmed(const char* text);
    friend void FreeString(OwnedString& field);

private:
    std::unique_ptr<char[]> text_;
};

// A copy of text without its trailing control characters; nothing when text is
// null, empty or made only of such characters.
OwnedString DupTrimmed(const char* text);

// Replaces the field's string with DupTrimmed(text); returns the new value.
const char* AssignString(OwnedString& field, const char* text);

// Frees the field's string.
void FreeString(OwnedString& field);

}  // namespace morvane
