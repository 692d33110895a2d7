/*
 * Checks record files byte by byte and through the reader: a 44-byte header, then records made of
 * a tag, a length and a payload. Writers collect their output apart from the target path, and
 * Commit puts it in place, so a dropped writer must leave the previous document as it was. Readers
 * take a path or a memory block and stay failed after a short read. The last test covers a
 * settings blob of tag and number pairs, which goes through a byte stream instead.
 */
#include "native/recordstream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "native/doc_helpers.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

class RecordStreamTest : public testing::TempDirTest {};

TEST_F(RecordStreamTest, HeaderAndRecordForms)
{
    fs::path p = dir_ / "a.gsd";
    // The sizes sit on either side of the 16-bit limit: 65535 still fits the short form, and 65536
    // needs the long one.
    std::vector<uint8_t> big(65536, 0x55), edge(0xFFFF, 0x66);
    {
        CRecordOutStream out(p.string());
        ASSERT_FALSE(out.Failed());
        EXPECT_TRUE(out.WriteFileHeader());
        // An empty record is just its 4-byte header, at 44 to 47, so record 300 starts at 48.
        EXPECT_TRUE(out.WriteRecord(4, nullptr, 0));
        EXPECT_TRUE(out.WriteRecord(300, big.data(), 65536));
        EXPECT_TRUE(out.WriteRecord(301, edge.data(), 0xFFFF));
        // The trailing tab and carriage return do not survive the round trip: the string reads
        // back as "Bold".
        EXPECT_TRUE(out.WriteStringRecord(1026, "Bold\t\r"));
        EXPECT_TRUE(out.WriteStringRecord(1027, nullptr));
        // Only the low 16 bits are stored, so 0x12345 comes back as 0x2345.
        EXPECT_TRUE(out.WriteShortRecord(1503, 0x12345));
        EXPECT_FALSE(fs::exists(p));  // nothing is in place before the commit
        EXPECT_TRUE(out.Commit());
    }
    std::vector<uint8_t> bytes = testing::Slurp(p.string());
    // Byte 6 is the version, and the 44 at byte 8 is the offset of the first record.
    const std::vector<uint8_t> header = {0x1A, 'W', 'T', 'V', '1', '0', 3, 0, 44, 0, 0, 0};
    ASSERT_GT(bytes.size(), 60u);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    // Zeros fill the header up to the first record at 44.
    for (int i = 12; i < 44; ++i) EXPECT_EQ(bytes[i], 0);
    // The long form: tag | 0x8000, then the length's low and high halves.
    const std::vector<uint8_t> longForm = {0x2C, 0x81, 0x00, 0x00, 0x01, 0x00};
    EXPECT_TRUE(std::equal(longForm.begin(), longForm.end(), bytes.begin() + 48));
    // Record 301 follows the 6-byte long header and the payload of 300. Its tag is 0x12D, hence
    // 0x2D in the low byte, and its length FF FF directly follows the two tag bytes.
    size_t shortAt = 48 + 6 + 65536;
    EXPECT_EQ(bytes[shortAt], 0x2D);
    EXPECT_EQ(bytes[shortAt + 2], 0xFF);
    EXPECT_EQ(bytes[shortAt + 3], 0xFF);

    CRecordInStream in(p.string());
    ASSERT_TRUE(in.ReadFileHeader());
    int32_t tag;
    uint32_t len;
    ASSERT_TRUE(in.FindRecord(300, len));  // skips record 4 on the way
    EXPECT_EQ(len, 65536u);
    // FindRecord has already gone past the payload of 300, so the next header is that of 301.
    // After ReadRecordHeader the caller has to skip or read the payload itself.
    ASSERT_TRUE(in.ReadRecordHeader(tag, len));
    EXPECT_EQ(tag, 301);
    EXPECT_EQ(len, 0xFFFFu);
    ASSERT_TRUE(in.Skip(len));
    OwnedString s;
    ASSERT_TRUE(in.ReadRecordHeader(tag, len));
    ASSERT_TRUE(in.ReadString(s, len));
    EXPECT_STREQ(s.Get(), "Bold");
    ASSERT_TRUE(in.ReadRecordHeader(tag, len));
    EXPECT_EQ(len, 0u);
    ASSERT_TRUE(in.ReadString(s, len));
    // A zero length reads back as a null string, matching the nullptr that was written.
    EXPECT_TRUE(s.IsNull());
    ASSERT_TRUE(in.ReadRecordHeader(tag, len));
    uint8_t v[2];
    ASSERT_TRUE(in.ReadBytes(v, 2));
    EXPECT_EQ(v[0] | (v[1] << 8), 0x2345);
    // At the end a header reads as tag 2, and the end is known.
    ASSERT_TRUE(in.ReadRecordHeader(tag, len));
    EXPECT_EQ(tag, 2);
    EXPECT_TRUE(in.MetEndOfFile());
}

TEST_F(RecordStreamTest, HeaderChecks)
{
    auto header = [](uint8_t b7, uint8_t version) {
        // The header, then one empty record 4.
        std::vector<uint8_t> h(48, 0);
        const uint8_t start[9] = {0x1A, 'W', 'T', 'V', '1', '0', version, b7, 44};
        std::copy(start, start + 9, h.begin());
        h[44] = 4;
        return h;
    };
    // Byte 7 may hold 9 where the writer puts 0; the version in byte 6 has to match.
    auto h = header(9, 3);
    EXPECT_TRUE(CRecordInStream(h.data(), h.size()).ReadFileHeader());
    h = header(0, 2);
    EXPECT_FALSE(CRecordInStream(h.data(), h.size()).ReadFileHeader());
    h = header(0, 3);
    h[1] = 'X';
    EXPECT_FALSE(CRecordInStream(h.data(), h.size()).ReadFileHeader());
    h = header(0, 3);
    h[8] = 200;  // first record beyond the end
    EXPECT_FALSE(CRecordInStream(h.data(), h.size()).ReadFileHeader());
    h.resize(20);
    EXPECT_FALSE(CRecordInStream(h.data(), h.size()).ReadFileHeader());
    EXPECT_TRUE(CRecordInStream((dir_ / "missing.gsd").string()).Failed());
}

TEST_F(RecordStreamTest, ShortReadsFailForGood)
{
    // A record promising more than the file holds, and a header cut in two.
    const std::vector<uint8_t> cases[] = {{0x05, 0x00, 0x10, 0x00, 1, 2}, {0x05, 0x80, 0x10, 0x00, 0x01}, {0x05}};
    // The first case has a whole header, tag 5 and length 16, but only two payload bytes. The
    // second has the long-form bit set and five of the six header bytes. The third ends inside the
    // tag. Unlike a clean end, which reads as tag 2, a cut header is a failure.
    for (const auto& data : cases) {
        CRecordInStream in(data.data(), data.size());
        int32_t tag;
        uint32_t len;
        if (in.ReadRecordHeader(tag, len)) {
            uint8_t buf[16];
            EXPECT_FALSE(in.ReadBytes(buf, len));
            OwnedString s;
            EXPECT_FALSE(in.ReadString(s, len));
        }
        EXPECT_TRUE(in.Failed());
        EXPECT_FALSE(in.ReadRecordHeader(tag, len));
        // Once failed, even a request for zero bytes is refused.
        EXPECT_FALSE(in.ReadPayload(0));
    }
}

TEST_F(RecordStreamTest, AnUncommittedSaveLeavesTheOldDocument)
{
    fs::path p = dir_ / "doc.gsd";
    { std::ofstream(p, std::ios::binary) << "old document"; }
    ::chmod(p.c_str(), 0640);
    {
        CRecordOutStream out(p.string());
        out.WriteFileHeader();
        out.WriteRecord(5, "x", 1);
    }  // dropped without Commit: as when a save fails half-way
    EXPECT_EQ(testing::Slurp(p.string()).size(), 12u);
    // One entry means the dropped writer left no working file beside the document.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    {
        CRecordOutStream out(p.string());
        out.WriteFileHeader();
        EXPECT_TRUE(out.Commit());
        // A writer commits once; a second call reports failure.
        EXPECT_FALSE(out.Commit());
    }
    // A committed file without records is the 44-byte header alone.
    EXPECT_EQ(testing::Slurp(p.string()).size(), 44u);
    // The replacement keeps the 0640 mode of the document it replaced.
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The constructor cannot report failure by a result, so a missing folder shows in Failed and
    // in each later call.
    CRecordOutStream nowhere((dir_ / "no-such-folder" / "x.gsd").string());
    EXPECT_TRUE(nowhere.Failed());
    EXPECT_FALSE(nowhere.WriteFileHeader());
    EXPECT_FALSE(nowhere.Commit());
}

TEST(DocSettingsRecord, BlobForm)
{
    DocSettingsRecord r;
    r.codePageEntryCount = 28;
    r.encodingFileCount = 5;
    CByteStream s;
    s.SetGrowable(true);
    r.Write(s);
    // Each tag is followed by a number stored as value + 139, and tag 0 ends the list: 28 becomes
    // 167, 5 becomes 144 and the unset value of -1 becomes 138.
    EXPECT_EQ(std::vector<uint8_t>(s.Data(), s.Data() + s.Tell()),
              (std::vector<uint8_t>{1, 139, 2, 167, 3, 144, 4, 138, 0}));

    DocSettingsRecord back;
    CByteStream in;
    in.AttachReadOnly(s.Data(), s.Tell());
    back.Read(in);
    EXPECT_EQ(back.codePageEntryCount, 28);
    EXPECT_EQ(back.encodingFileCount, 5);
    EXPECT_EQ(back.value, -1);

    DocSettingsRecord here = DocSettingsRecord::FromEnvironment(-1);
    EXPECT_TRUE(here.MatchesEnvironment());
    here.encodingFileCount += 1;
    EXPECT_FALSE(here.MatchesEnvironment());

    // 0x8C is 140, so tag 3 stores 1. Tag 9 stops the reader, and the pair for tag 2 after it
    // leaves codePageEntryCount at 0.
    const uint8_t partial[] = {3, 0x8C, 9, 2, 0x8C};  // an unknown tag ends reading
    DocSettingsRecord p;
    in.AttachReadOnly(partial, sizeof partial);
    p.Read(in);
    EXPECT_EQ(p.encodingFileCount, 1);
    EXPECT_EQ(p.codePageEntryCount, 0);
}

}  // namespace
}  // namespace morvane
