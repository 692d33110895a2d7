/*
 * Keeps name strings as heap copies, with a null pointer standing for no text. AssignString and
 * the copy constructor pass through DupTrimmed; copy assignment duplicates the stored bytes
 * unchanged.
 */
#include "model/ownedstring.h"

#include <cstring>

namespace morvane {

OwnedString::OwnedString(const OwnedString& o)
{
    if (o.text_) *this = DupTrimmed(o.text_.get());
}

OwnedString& OwnedString::operator=(const OwnedString& o)
{
    if (this != &o) {
        if (o.text_) {
            size_t n = std::strlen(o.text_.get());
            // Allocated before text_ is replaced, so a failed allocation leaves the old string
            // intact.
            auto copy = std::make_unique<char[]>(n + 1);
            std::memcpy(copy.get(), o.text_.get(), n + 1);
            text_ = std::move(copy);
        } else {
            text_.reset();
        }
    }
    return *this;
}

OwnedString DupTrimmed(const char* text)
{
    OwnedString s;
    if (!text) return s;
    size_t len = std::strlen(text);
    while (len > 0) {
        // Unsigned, since a signed char would make bytes 128..255 negative and trim them too.
        unsigned char c = static_cast<unsigned char>(text[len - 1]);
        if (c >= 32 || c == 0) break;
        --len;
    }
    if (len == 0) return s;
    s.text_ = std::make_unique<char[]>(len + 1);
    std::memcpy(s.text_.get(), text, len);
    s.text_[len] = '\0';
    return s;
}

const char* AssignString(OwnedString& field, const char* text)
{
    // The text may be the field's own string: copy before freeing.
    OwnedString copy = DupTrimmed(text);
    field = std::move(copy);
    return field.Get();
}

void FreeString(OwnedString& field) { field.text_.reset(); }

}  // namespace morvane
