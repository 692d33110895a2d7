// Every reader and writer the document uses tells its caller what happened
// in the same words: a cancel from the progress callback reads as cancelled
// and a file cut short reads as truncated, whatever the format, so the
// document never needs to know a format's own result codes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_helpers.h"
#include "app/document.h"
#include "app/truetyperoad.h"
#include "base/progress.h"
#include "base/safesave.h"
#include "eps/epsfile.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "metrics/afm.h"
#include "metrics/mmm.h"
#include "metrics/pfm.h"
#include "model/metricsinfo.h"
#include "native/docreader.h"
#include "native/docwriter.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"

namespace morvane {
namespace {

using test::ScratchFolder;

// Small fonts are built, saved and read back here, and each route is reduced to one IoStatus that
// the two tests can compare. The helpers ReadType1 to WriteNative hide how the readers and writers
// report: some return a status, others return a number or nothing and must be asked afterwards.
// The cancel test passes an EscapeAt through those helpers and then repeats the work without it.
// The truncation test first writes whole files, measures them, shortens them with Cut and only
// then reads them. Both tests keep their files in a ScratchFolder and start from the font made by
// SquareFont.
class IoOutcomes : public testing::ShippedEncodings {};

// Answers as the main window does when Escape was pressed: at the range
// call, or at the first position report.
class EscapeAt : public ProgressCallback {
public:
    // With false, the range call answers 0, so the work goes on to its first position report and
    // is cancelled there. Code that never reports a position would then finish, and the cancel
    // test would fail for it.
    explicit EscapeAt(bool atRange) : atRange_(atRange) {}
    int32_t SetRange(int32_t, int32_t) override { return atRange_ ? kProgressCancel : 0; }
    int32_t SetPosition(int32_t) override { return kProgressCancel; }

private:
    bool atRange_;
};

// A font of a few square glyphs, enough for every writer.
std::unique_ptr<CDocumentFont> SquareFont()
{
    auto font = std::make_unique<CDocumentFont>(1);
    AssignString(font->fontInfo.fontName, "Squares");
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
        const int32_t index = font->AddNewGlyph(name);
        // A fatal assertion can't be used in a function that returns a value, so a failed add is
        // recorded and the glyph skipped, which keeps a negative index away from GlyphAt.
        EXPECT_GE(index, 0) << name;
        if (index < 0) continue;
        CGlyph* glyph = font->GlyphAt(index);
        testing::AddSquare(*glyph, 50, 0, 400);
        glyph->SetAdvance(0, ShortPoint(500, 0));
    }
    return font;
}

// A failed Open is returned at once and ReadFont is not tried. ReadFont answers nonzero for
// success, and Failure is asked only after a zero. The font read is local and dropped, since only
// the outcome matters to the callers.
IoStatus ReadType1(const std::string& path, ProgressCallback* progress)
{
    CType1Reader reader;
    IoStatus status = reader.Open(path);
    if (!status) return status;
    CDocumentFont font(1);
    if (reader.ReadFont(font, progress) != 0) return IoStatus::Success();
    return reader.Failure();
}

// The text flag goes to the writer's constructor; the tests leave it false for the .pfb files and
// set it for the .pfa one.
IoStatus WriteType1(const std::string& path, CDocumentFont& font, ProgressCallback* progress, bool text = false)
{
    CType1Writer writer(path, text);
    return writer.WriteFont(font, progress) != 0 ? IoStatus::Success() : writer.Failure();
}

IoStatus ReadTrueType(const std::string& path, ProgressCallback* progress)
{
    std::unique_ptr<CDocumentFont> font;
    return ImportTrueTypeFont(path, font, progress);
}

// The constructor can already fail, so that is checked before Read. Read's own result is not used:
// the status is taken from the reader afterwards. No progress callback is passed, which is why the
// cancel test has a native save but no native read.
IoStatus ReadNative(const std::string& path)
{
    CFontDocReader reader(path);
    if (reader.Failed()) return reader.Status();
    CDocumentFont font(1);
    std::unique_ptr<CFontObject> second;
    reader.Read(font, second, 0);
    return reader.Status();
}

IoStatus WriteNative(const std::string& path, CDocumentFont& font, ProgressCallback* progress)
{
    CFontDocWriter writer(path);
    writer.Write(font, nullptr, progress);
    return writer.Status();
}

// Cuts the file to the first part of its bytes.
void Cut(const std::string& path, size_t keep)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes).Ok()) << path;
    // The new length must be smaller than the old one, because resize would otherwise keep the
    // file whole or pad it with zeros. A failed assertion leaves only this function; the calling
    // test carries on.
    ASSERT_LT(keep, bytes.size()) << path;
    bytes.resize(keep);
    ASSERT_TRUE(WriteFileSafely(path, bytes).Ok()) << path;
}

TEST_F(IoOutcomes, ACancelOfEveryReaderAndWriterReadsCancelled)
{
    ScratchFolder scratch;
    std::unique_ptr<CDocumentFont> font = SquareFont();
    const std::string pfb = scratch.File("font.pfb");
    const std::string ttf = scratch.File("font.ttf");
    ASSERT_TRUE(WriteType1(pfb, *font, nullptr).Ok());
    ASSERT_TRUE(ExportTrueTypeFont(ttf, *font, nullptr).Ok());

    struct Case {
        const char* what;
        std::function<IoStatus(ProgressCallback*)> run;
        std::string file;  // the file a cancelled save leaves as it was
    };
    // The lambdas hold references to the paths, the font and the scratch folder, so they must run
    // while these locals live. Reads leave the file name empty, which skips the checks on a kept
    // file.
    const Case cases[] = {
        {"Type 1 read", [&](ProgressCallback* p) { return ReadType1(pfb, p); }, ""},
        {"Type 1 write", [&](ProgressCallback* p) { return WriteType1(scratch.File("out.pfb"), *font, p); },
         scratch.File("out.pfb")},
        {"TrueType import", [&](ProgressCallback* p) { return ReadTrueType(ttf, p); }, ""},
        {"TrueType export", [&](ProgressCallback* p) { return ExportTrueTypeFont(scratch.File("out.ttf"), *font, p); },
         scratch.File("out.ttf")},
        {"native save", [&](ProgressCallback* p) { return WriteNative(scratch.File("out.gsd"), *font, p); },
         scratch.File("out.gsd")},
    };
    for (const Case& c : cases) {
        for (const bool atRange : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (atRange ? ", at the range" : ", at a position"));
            // Written anew in each round, because the uncancelled run at the end of the round
            // before has replaced it with a real font.
            if (!c.file.empty()) test::WriteText(c.file, "the previous file");
            EscapeAt escape(atRange);
            const IoStatus status = c.run(&escape);
            EXPECT_TRUE(status.IsCancelled()) << status.Message();
            EXPECT_EQ(status.Outcome(), IoOutcome::Cancelled);
            EXPECT_FALSE(status.Ok());
            if (!c.file.empty()) {
                EXPECT_EQ(test::ReadText(c.file), "the previous file");
            }
            // Without the cancel the same work succeeds.
            const IoStatus done = c.run(nullptr);
            // This shows that the callback alone caused the cancelled status, and not a fault in
            // the font or the path.
            EXPECT_TRUE(done.Ok()) << done.Message();
            EXPECT_FALSE(done.IsCancelled());
        }
    }
}

TEST_F(IoOutcomes, AFileCutShortReadsTruncatedInEveryReader)
{
    ScratchFolder scratch;
    std::unique_ptr<CDocumentFont> font = SquareFont();
    const std::string pfb = scratch.File("font.pfb");
    const std::string pfa = scratch.File("font.pfa");
    const std::string ttf = scratch.File("font.ttf");
    const std::string gsd = scratch.File("font.gsd");
    ASSERT_TRUE(WriteType1(pfb, *font, nullptr).Ok());
    ASSERT_TRUE(WriteType1(pfa, *font, nullptr, true).Ok());
    ASSERT_TRUE(ExportTrueTypeFont(ttf, *font, nullptr).Ok());
    ASSERT_TRUE(WriteNative(gsd, *font, nullptr).Ok());
    std::vector<uint8_t> bytes;
    // The sizes are taken while the files are still whole; the cuts below are worked out from
    // them.
    ASSERT_TRUE(ReadWholeFile(pfb, bytes).Ok());
    const size_t pfbSize = bytes.size();
    ASSERT_TRUE(ReadWholeFile(pfa, bytes).Ok());
    const size_t pfaSize = bytes.size();
    ASSERT_TRUE(ReadWholeFile(ttf, bytes).Ok());
    const size_t ttfSize = bytes.size();
    ASSERT_TRUE(ReadWholeFile(gsd, bytes).Ok());
    const size_t gsdSize = bytes.size();

    // The AFM text stops after a key with no value, and the EPS text stops inside a prolog that is
    // never ended.
    const std::string afm = "StartFontMetrics 2.0\nFontName Squares\nCapHeight";
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%BeginProlog\n/m {moveto} def\n";
    // A PFM file has a fixed header of 117 bytes, so 60 bytes end inside it.
    const std::vector<uint8_t> pfm(60, 0);
    const std::vector<uint8_t> mmm(200, 0);

    struct Case {
        const char* what;
        std::function<IoStatus()> read;
    };
    // Nothing is read while this table is built. The files are shortened after it and before the
    // loop calls the lambdas.
    const Case cases[] = {
        {"Type 1, cut in its binary part", [&] { return ReadType1(pfb, nullptr); }},
        {"Type 1, cut in a segment header", [&] { return ReadType1(scratch.File("header.pfb"), nullptr); }},
        {"Type 1 text, cut in its encrypted part", [&] { return ReadType1(pfa, nullptr); }},
        {"TrueType", [&] { return ReadTrueType(ttf, nullptr); }},
        {"native document", [&] { return ReadNative(gsd); }},
        {"AFM",
         [&] {
             CMetricsInfo info;
             return ReadAfmText(info,
                                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(afm.data()), afm.size()));
         }},
        {"PFM",
         [&] {
             CMetricsInfo info;
             return ReadPfmBytes(info, pfm);
         }},
        {"MMM",
         [&] {
             CDocumentFont target(1);
             return ReadMmmBytes(target, mmm, 0);
         }},
        {"EPS",
         [&] {
             IoStatus status;
             // The outcome comes back through the last argument, so the call's own result is
             // ignored.
             ReadEpsStream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(eps.data()), eps.size()), 1,
                           &status);
             return status;
         }},
    };
    // A PFB segment header takes six bytes: the 0x80 mark, a type and a four-byte length. These
    // three bytes stop after the first byte of the length.
    test::WriteText(scratch.File("header.pfb"), std::string("\x80\x01\x10", 3));
    // The product is formed before the division, so a file of 100 bytes would keep 200 / 3 = 66.
    Cut(pfb, pfbSize * 2 / 3);
    Cut(pfa, pfaSize * 2 / 3);
    Cut(ttf, ttfSize / 2);
    Cut(gsd, gsdSize / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IoStatus status = c.read();
        EXPECT_EQ(status.Outcome(), IoOutcome::Truncated) << status.Message();
        EXPECT_FALSE(status.Ok());
        EXPECT_FALSE(status.reason.empty());
    }
}

}  // namespace
}  // namespace morvane
