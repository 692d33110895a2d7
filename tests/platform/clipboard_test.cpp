// The clipboard: the program's own formats and text, within the process, and
// the reader's refusal of blocks that are not whole payloads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "base/bytecursor.h"
#include "platform/clipboard.h"

namespace morvane {
namespace {

// Gives 302 bytes, the size named in the refusal messages below. Since 7 is odd, i * 7 passes
// through all 256 byte values, zeros included, and the block ends in 0 and 0xFF. Code that stopped
// at a zero byte or trimmed the end would be caught.
std::vector<uint8_t> SomeBytes()
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7));
    bytes.push_back(0);
    bytes.push_back(0xFF);
    return bytes;
}

// Puts a block on the clipboard as another program could.
void PutBlock(const std::string& mimeType, const std::vector<uint8_t>& block)
{
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(mimeType),
                  QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

TEST(Clipboard, NamesRegisterOnceUnderMimeTypesOfTheProgram)
{
    // The number identifies the name for the process: the same name, in any letter case, gives the
    // same number. The MIME type is the name in lower case with hyphens for spaces, after the
    // program's prefix.
    ClipboardFormat glyph = RegisterClipboardFormat("VT Glyph");
    ClipboardFormat selection = RegisterClipboardFormat("VT Glyph Selection");
    EXPECT_GE(glyph, 0xC000u);
    EXPECT_NE(glyph, selection);
    EXPECT_EQ(RegisterClipboardFormat("VT Glyph"), glyph);
    EXPECT_EQ(RegisterClipboardFormat("vt glyph"), glyph);
    // An empty name gets 0, which is no registered format.
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(ClipboardFormatMimeType(glyph), "application/x-morvane-vt-glyph");
    EXPECT_EQ(ClipboardFormatMimeType(selection), "application/x-morvane-vt-glyph-selection");
    EXPECT_EQ(ClipboardFormatMimeType(CF_TEXT), "text/plain");
    // 0xBFFF lies just below the registered range, and 0xC000 + 5000 lies inside it but was never
    // given out. Both give an empty type.
    EXPECT_EQ(ClipboardFormatMimeType(0xBFFF), "");
    EXPECT_EQ(ClipboardFormatMimeType(0xC000 + 5000), "");
}

TEST(Clipboard, CustomBytesAndTextRoundTripAndAvailabilityIsPerFormat)
{
    ClipboardFormat glyph = RegisterClipboardFormat("VT Glyph");
    ClipboardFormat selection = RegisterClipboardFormat("VT Glyph Selection");
    const std::vector<uint8_t> bytes = SomeBytes();
    {
        CClipboard writer;
        ASSERT_TRUE(writer.OpenClipboard());
        ASSERT_TRUE(writer.EmptyClipboard());
        // Emptying comes before the data is set, so nothing placed by an earlier test can satisfy
        // the checks below.
        EXPECT_FALSE(CClipboard::IsClipboardFormatAvailable(glyph));
        ASSERT_TRUE(writer.SetClipboardData(glyph, bytes));
        // Both formats are set in one session and stay available side by side. The bytes above
        // 0x7F must come back unchanged as well.
        ASSERT_TRUE(writer.SetClipboardText("caf\xE9 \x80"));
        // Closing frees the clipboard for the reader below, as only one object may hold it open.
        writer.CloseClipboard();
    }
    EXPECT_TRUE(CClipboard::IsClipboardFormatAvailable(glyph));
    EXPECT_TRUE(CClipboard::IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(CClipboard::IsClipboardFormatAvailable(selection));
    EXPECT_FALSE(CClipboard::IsClipboardFormatAvailable(0xC000 + 5000));

    CClipboard reader;
    ASSERT_TRUE(reader.OpenClipboard());
    IoStatus why;
    std::optional<std::vector<uint8_t>> back = reader.GetClipboardData(glyph, &why);
    ASSERT_TRUE(back.has_value()) << why.Message();
    EXPECT_EQ(*back, bytes);
    EXPECT_EQ(reader.GetClipboardText(), "caf\xE9 \x80");
    // This format is registered but was not set, and the reason names the type that is absent.
    EXPECT_FALSE(reader.GetClipboardData(selection, &why).has_value());
    EXPECT_NE(why.reason.find("holds no application/x-morvane-vt-glyph-selection"), std::string::npos);

    // Emptying takes every format away.
    ASSERT_TRUE(reader.EmptyClipboard());
    EXPECT_FALSE(CClipboard::IsClipboardFormatAvailable(glyph));
    EXPECT_FALSE(CClipboard::IsClipboardFormatAvailable(CF_TEXT));
}

TEST(Clipboard, OneOpenerAtATimeAndNothingWithoutOpening)
{
    ClipboardFormat glyph = RegisterClipboardFormat("VT Glyph");
    CClipboard first, second;
    // Before OpenClipboard, both setting and emptying are refused.
    EXPECT_FALSE(first.SetClipboardData(glyph, SomeBytes()));
    EXPECT_FALSE(first.EmptyClipboard());
    ASSERT_TRUE(first.OpenClipboard());
    EXPECT_FALSE(second.OpenClipboard());
    ASSERT_TRUE(first.SetClipboardData(glyph, SomeBytes()));
    // Even for the opener, a number that was never registered is refused.
    EXPECT_FALSE(first.SetClipboardData(0xC000 + 5000, SomeBytes()));
    // Data is present by now, but second does not hold the clipboard, so it cannot read it.
    EXPECT_FALSE(second.GetClipboardData(glyph).has_value());
    first.CloseClipboard();
    ASSERT_TRUE(second.OpenClipboard());
    // What first set stays on the clipboard after it closes.
    EXPECT_TRUE(second.GetClipboardData(glyph).has_value());
}

TEST(Clipboard, TheReaderRefusesBlocksThatAreNotWholePayloads)
{
    ClipboardFormat glyph = RegisterClipboardFormat("VT Glyph");
    const std::string type = ClipboardFormatMimeType(glyph);
    // A block is an 8-byte header and then the payload, here 310 bytes in all. The payload length
    // is little-endian in bytes 4 to 7, the field that withLength overwrites while the rest stays
    // valid.
    const std::vector<uint8_t> whole = EncodeClipboardPayload(type, SomeBytes());
    auto withLength = [&](uint32_t length) {
        std::vector<uint8_t> block = whole;
        LeBuilder field;
        field.U32(length);
        std::copy(field.Vector().begin(), field.Vector().end(), block.begin() + 4);
        return block;
    };
    // Each block breaks one rule, and the reason must name that rule. The claim of 0xFFFFFFFF
    // matters because adding the 8 header bytes in 32 bits would wrap to 7 and look small. The
    // 7-byte block is one short of a header. The last block is whole but made for another type, so
    // only the type check can refuse it.
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        const char* reason;
    } cases[] = {
        {"claims more than it holds", withLength(1000000), "claims 1000000 bytes and holds 302"},
        {"claims the most a length can", withLength(0xFFFFFFFF), "claims 4294967295 bytes and holds 302"},
        {"claims less than it holds", withLength(10), "claims 10 bytes and holds 302"},
        {"shorter than its header", std::vector<uint8_t>(whole.begin(), whole.begin() + 7), "shorter than its 8-byte header"},
        {"empty", {}, "shorter than its 8-byte header"},
        {"of another format", EncodeClipboardPayload("application/x-morvane-other", SomeBytes()), "not of the format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old contents must be gone after a refusal, so a caller cannot mistake them for
        // decoded data.
        std::vector<uint8_t> payload{1, 2, 3};
        IoStatus status = DecodeClipboardPayload(type, c.block, payload);
        EXPECT_FALSE(status.Ok());
        EXPECT_NE(status.reason.find(c.reason), std::string::npos) << status.reason;
        EXPECT_TRUE(payload.empty());

        PutBlock(type, c.block);
        // Availability looks at the type alone; the block itself is checked when it is read, which
        // is where the refusal appears.
        EXPECT_TRUE(CClipboard::IsClipboardFormatAvailable(glyph));
        CClipboard reader;
        ASSERT_TRUE(reader.OpenClipboard());
        IoStatus why;
        EXPECT_FALSE(reader.GetClipboardData(glyph, &why).has_value());
        EXPECT_NE(why.reason.find(c.reason), std::string::npos) << why.reason;
    }
    std::vector<uint8_t> payload;
    EXPECT_TRUE(DecodeClipboardPayload(type, whole, payload).Ok());
    EXPECT_EQ(payload, SomeBytes());
    // An empty payload is valid, unlike an empty block: its header is there and claims 0 bytes.
    // The 302 bytes left from the previous call must be replaced.
    EXPECT_TRUE(DecodeClipboardPayload(type, EncodeClipboardPayload(type, {}), payload).Ok());
    EXPECT_TRUE(payload.empty());
}

}  // namespace
}  // namespace morvane
