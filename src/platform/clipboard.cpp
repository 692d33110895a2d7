/*
 * Offers an open, set, get and close sequence for clipboard data on top of Qt's clipboard. A
 * format number is an index into a list of MIME types, and that type is what Qt and other programs
 * see. Data set by an open object collects in m_set, and each change publishes the whole set
 * again. Formats other than text travel in a block with a tag and a length, which the reading side
 * checks before it hands out the payload. s_owner lets one object at a time hold the clipboard
 * open within the process.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "base/bytecursor.h"
#include "platform/gdi.h"

namespace morvane {

namespace {

// Registered formats count up from here, as the system's own do, so that
// they never meet the standard formats' numbers.
constexpr ClipboardFormat kFirstRegistered = 0xC000;

std::vector<std::string>& RegisteredMimeTypes()
{
    // Entries are only ever appended, so a format number stays valid until the program ends. Being
    // local, the list is also ready for registrations made during static initialisation.
    static std::vector<std::string> types;
    return types;
}

// Names are compared without case, as the system's registration does; the
// MIME type keeps letters and digits and turns every other run into '-'.
std::string MimeTypeOfName(std::string_view name)
{
    std::string type = "application/x-morvane-";
    // A pending separator, written only when another letter or digit follows. "Font Chars (2)"
    // becomes "application/x-morvane-font-chars-2": the space and bracket give one '-', and the
    // closing bracket gives none.
    bool dash = false;
    for (char c : name) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
            alnum = true;
        }
        if (alnum) {
            // The prefix already ends in '-', so a name that starts with other characters does not
            // get a second one.
            if (dash && type.back() != '-')
                type += '-';
            type += c;
            dash = false;
        } else {
            dash = true;
        }
    }
    return type;
}

// FNV-1a of the MIME type: the same tag in every process and every run.
uint32_t FormatTag(std::string_view mimeType)
{
    uint32_t hash = 2166136261u;
    for (char c : mimeType) {
        // The cast keeps bytes above 0x7F from being sign-extended where char is signed, which
        // would change the tag between platforms.
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

// The first name gets 0xC000, the next new one 0xC001. Names that differ only in case or
// punctuation reduce to one MIME type and share a number; 0 means no format.
ClipboardFormat RegisterClipboardFormat(std::string_view name)
{
    if (name.empty())
        return 0;
    std::string type = MimeTypeOfName(name);
    std::vector<std::string>& types = RegisteredMimeTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i] == type)
            return kFirstRegistered + static_cast<ClipboardFormat>(i);
    }
    types.push_back(type);
    return kFirstRegistered + static_cast<ClipboardFormat>(types.size() - 1);
}

// An empty result means the format is unknown, and callers use it as that test.
std::string ClipboardFormatMimeType(ClipboardFormat format)
{
    if (format == CF_TEXT)
        return "text/plain";
    const std::vector<std::string>& types = RegisteredMimeTypes();
    // The lower bound is tested first, so the subtraction gives a proper index. With two names
    // registered, 0xC002 gives index 2 and is refused.
    if (format < kFirstRegistered || format - kFirstRegistered >= types.size())
        return {};
    return types[format - kFirstRegistered];
}

// The block is a u32 tag, a u32 length and then the payload, so 5 bytes of data make a block of
// 13.
std::vector<uint8_t> EncodeClipboardPayload(std::string_view mimeType, std::span<const uint8_t> payload)
{
    LeBuilder out;
    out.U32(FormatTag(mimeType)).U32(static_cast<uint32_t>(payload.size())).Bytes(payload);
    return out.Release();
}

IoStatus DecodeClipboardPayload(std::string_view mimeType, std::span<const uint8_t> block,
                                std::vector<uint8_t>& payload)
{
    // Cleared first, so the caller holds no old data after a failure.
    payload.clear();
    LeCursor in(block);
    uint32_t tag = in.U32();
    uint32_t length = in.U32();
    if (!in.Ok())
        return IoStatus::Failure(IoOutcome::Truncated, "the clipboard block is " + std::to_string(block.size()) +
                                     " bytes, shorter than its 8-byte header",
                                 0);
    if (tag != FormatTag(mimeType))
        return IoStatus::Failure(IoOutcome::BadValue, "the clipboard block is not of the format " + std::string(mimeType), 0);
    // The length must match exactly; extra bytes are refused just like missing ones. The offset 4
    // in the failure is where the length field lies.
    if (length != in.Remaining())
        return IoStatus::Failure(IoOutcome::Truncated, "the clipboard block claims " + std::to_string(length) + " bytes and holds " +
                                     std::to_string(in.Remaining()),
                                 4);
    std::span<const uint8_t> bytes = in.Bytes(length);
    payload.assign(bytes.begin(), bytes.end());
    return IoStatus::Success();
}

const CClipboard* CClipboard::s_owner = nullptr;

// Closing here keeps s_owner from pointing at a destroyed object.
CClipboard::~CClipboard() { CloseClipboard(); }

// Opening again with the same object succeeds and starts an empty set. What the system clipboard
// holds is left alone until data is set or EmptyClipboard is called.
bool CClipboard::OpenClipboard()
{
    if (s_owner != nullptr && s_owner != this)
        return false;
    s_owner = this;
    m_set.clear();
    return true;
}

void CClipboard::CloseClipboard()
{
    // An object that does not hold the clipboard must not release it for the one that does. Data
    // already published stays available after closing.
    if (s_owner == this)
        s_owner = nullptr;
    m_set.clear();
}

bool CClipboard::EmptyClipboard()
{
    if (!IsOpen())
        return false;
    m_set.clear();
    QGuiApplication::clipboard()->clear();
    return true;
}

bool CClipboard::SetClipboardData(ClipboardFormat format, std::span<const uint8_t> data)
{
    std::string type = ClipboardFormatMimeType(format);
    if (!IsOpen() || type.empty())
        return false;
    // Text is kept as plain bytes, since other programs read it as ordinary text; every other
    // format gets the tagged block. Setting a format again replaces its data.
    if (format == CF_TEXT)
        m_set[format].assign(data.begin(), data.end());
    else
        m_set[format] = EncodeClipboardPayload(type, data);
    Publish();
    return true;
}

bool CClipboard::SetClipboardText(std::string_view ansiText)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(ansiText.data());
    return SetClipboardData(CF_TEXT, std::span<const uint8_t>(bytes, ansiText.size()));
}

void CClipboard::Publish()
{
    // The clipboard owns and replaces its data object, so every change gives
    // it a whole new one.
    auto* data = new QMimeData;
    // With text set first and a registered format second, the second call publishes both. Sending
    // only the new one would drop the text.
    for (const auto& [format, bytes] : m_set) {
        if (format == CF_TEXT) {
            data->setText(AnsiToQString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        } else {
            data->setData(QString::fromStdString(ClipboardFormatMimeType(format)),
                          QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        }
    }
    // The clipboard takes ownership of data, so it is neither deleted nor kept here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// Reads what the system clipboard holds now, not m_set, so data from other programs is found too.
// Pass null for why if the reason is not needed.
std::optional<std::vector<uint8_t>> CClipboard::GetClipboardData(ClipboardFormat format, IoStatus* why) const
{
    auto refuse = [why](IoStatus status) -> std::optional<std::vector<uint8_t>> {
        if (why != nullptr)
            *why = std::move(status);
        return std::nullopt;
    };
    std::string type = ClipboardFormatMimeType(format);
    if (!IsOpen())
        return refuse(IoStatus::Failure(IoOutcome::CannotOpen, "the clipboard is not open"));
    if (type.empty())
        return refuse(IoStatus::Failure(IoOutcome::Unsupported, "the clipboard format " + std::to_string(format) + " is not registered"));
    if (format == CF_TEXT) {
        std::optional<std::string> text = GetClipboardText();
        if (!text)
            return refuse(IoStatus::Failure(IoOutcome::Missing, "the clipboard holds no text"));
        return std::vector<uint8_t>(text->begin(), text->end());
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QString mime = QString::fromStdString(type);
    if (data == nullptr || !data->hasFormat(mime))
        return refuse(IoStatus::Failure(IoOutcome::Missing, "the clipboard holds no " + type));
    // The span below points into block, so block has to live until the decoder has copied the
    // payload out.
    QByteArray block = data->data(mime);
    std::vector<uint8_t> payload;
    IoStatus status = DecodeClipboardPayload(
        type, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size())),
        payload);
    if (!status)
        return refuse(std::move(status));
    if (why != nullptr)
        *why = IoStatus::Success();
    return payload;
}

std::optional<std::string> CClipboard::GetClipboardText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!IsOpen() || data == nullptr || !data->hasText())
        return std::nullopt;
    // The text is converted from Unicode to the ANSI bytes that SetClipboardText takes.
    return QStringToAnsi(data->text());
}

// Needs no open clipboard. It tests only that the type is present; GetClipboardData may still
// refuse the block behind it.
bool CClipboard::IsClipboardFormatAvailable(ClipboardFormat format)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr)
        return false;
    if (format == CF_TEXT)
        return data->hasText();
    std::string type = ClipboardFormatMimeType(format);
    return !type.empty() && data->hasFormat(QString::fromStdString(type));
}

}  // namespace morvane
