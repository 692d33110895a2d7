// The font document: every format opens through it (with its metrics files,
// whatever the extension's case), a Multiple Master font becomes its
// instance, failures and cancels keep the old font and the old file, and the
// document font caches chart images and follows glyph moves.

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <new>

#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>

#include "app/app_helpers.h"
#include "app/document.h"
#include "app/mainframe.h"
#include "shell/messages.h"
#include "app/progress.h"
#include "app/strings.h"
#include "app/truetyperoad.h"
#include "base/safesave.h"
#include "model/font_helpers.h"
#include "model/glyph.h"

namespace morvane {
namespace {

using test::MessageRecorder;
using test::FramedDocument;
using test::ScratchFolder;

// The shipped encoding files are in place for each test.
class FontDocument : public testing::ShippedEncodings {};
// Same base as FontDocument, under a second name: gtest takes the suite name from the fixture
// class, so the tests of the font object, its windows and its undo history are reported and
// filtered apart from those of opening and saving.
class DocumentFont : public testing::ShippedEncodings {};

// A small font written by the native writer: three glyphs with outlines.
std::string WriteNativeFixture(const ScratchFolder& scratch, const std::string& name = "fixture.gsd")
{
    // A separate document writes the fixture and is gone at return, so a test shares nothing with
    // it but the file.
    CFontDocument document;
    document.OnNewDocument();
    CDocumentFont& font = *document.Font();
    for (const char* glyph : {"A", "B", "C"}) {
        int32_t index = font.AddNewGlyph(glyph);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns the path.
        EXPECT_GE(index, 0);
    }
    const std::string path = scratch.File(name);
    // The recorder is not handed to the document; being in scope is enough for it to collect the
    // messages. The callers in this file make their own recorder after this call, so two are not
    // alive at once.
    MessageRecorder ui;
    EXPECT_TRUE(document.OnSaveDocument(path)) << document.LastFailure();
    return path;
}

// Puts an Escape key press in Qt's queue and returns at once; the key is delivered when events are
// next processed, which the tests expect to happen inside the read or write that follows. Call it
// directly before that operation, or something else may take the key. The event must come from
// new, since postEvent takes ownership and deletes it.
void QueueEscape(QWidget& target)
{
    QApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

// None of these files exists, so the answer must come from the text of the path. With two
// extensions the last decides: "x.ttf.pfb" is Type 1 binary and not TrueType.
TEST(FontFileType, IsToldByTheLastExtensionWhateverItsCase)
{
    EXPECT_EQ(FontFileTypeOfPath("a/b.gsd"), FontFileType::Native);
    EXPECT_EQ(FontFileTypeOfPath("B.PFA"), FontFileType::Type1Text);
    EXPECT_EQ(FontFileTypeOfPath("x.ttf.pfb"), FontFileType::Type1Binary);
    EXPECT_EQ(FontFileTypeOfPath("x.TtF"), FontFileType::TrueType);
    EXPECT_EQ(FontFileTypeOfPath("noext"), FontFileType::Unknown);
    EXPECT_EQ(FontFileTypeOfPath("x.otf"), FontFileType::Unknown);
}

// The same types told from leading bytes, with no path given. The near misses matter as much as
// the hits: "%!PS-AdobeFont" is a Type 1 font but "%!PS-Adobe-3.0 EPSF" is not, although both
// begin with "%!PS-Adobe", and a lone 0x80 is too little to decide on.
TEST(FontFileType, IsToldByTheFirstBytesWhateverTheName)
{
    struct Case {
        std::string first;
        FontFileType type;
    };
    // A plain literal ends at its first zero byte when it becomes a std::string, so the 0x80 0x01
    // case passes three bytes and the "true" case four. The two entries whose signature needs its
    // zeros give the length, 8 and 6; keep that length right when changing them.
    const Case cases[] = {
        {std::string("\x1AWTV10\x03\0", 8), FontFileType::Native},
        {"\x80\x01\x10\x00\x00\x00%!PS", FontFileType::Type1Binary},
        {"%!PS-AdobeFont-1.0: NimbusSans-Regular", FontFileType::Type1Text},
        {"%!FontType1-1.0: lmr10", FontFileType::Type1Text},
        {std::string("\0\x01\0\0\0\x12", 6), FontFileType::TrueType},
        {"true\0\x0B", FontFileType::TrueType},
        {"OTTO", FontFileType::Unknown},
        {"\x89PNG\r\n\x1A\n", FontFileType::Unknown},
        {"%!PS-Adobe-3.0 EPSF", FontFileType::Unknown},
        {"Dear user,", FontFileType::Unknown},
        {"\x80", FontFileType::Unknown},
        {"", FontFileType::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontFileTypeOfContent(c.first), c.type) << c.first;
}

TEST_F(FontDocument, FontsOpenByTheirContentAndOtherFilesNameThemselves)
{
    ScratchFolder scratch;
    // A native document under a TrueType name: if the extension chose the reader, this open would
    // fail.
    std::filesystem::copy_file(WriteNativeFixture(scratch), scratch.File("document.ttf"));
    std::vector<std::string> fonts = {scratch.File("document.ttf")};
    // Fonts that are not installed are left out of the list instead of skipping the test; the
    // renamed native document keeps the list from being empty.
    for (const char* system : {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", test::kLmr10, test::kDejaVu})
        if (std::filesystem::exists(system))
            fonts.push_back(system);
    if (std::filesystem::exists(test::kDejaVu)) {
        // A name without an extension, which FontFileTypeOfPath calls Unknown, so just the content
        // can tell that this is TrueType.
        std::filesystem::copy_file(test::kDejaVu, scratch.File("DejaVu Sans"));
        fonts.push_back(scratch.File("DejaVu Sans"));
    }
    CFontDocument document;
    document.OnNewDocument();
    MessageRecorder ui;
    for (const std::string& font : fonts) {
        EXPECT_TRUE(document.OnOpenDocument(font)) << font << ": " << document.LastFailure();
        // The smallest font here, the fixture, was written with three glyphs, so more than two
        // shows that its glyphs arrived.
        EXPECT_GT(document.Font()->GlyphCount(), 2) << font;
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list. The same form is used in other tests.
    EXPECT_TRUE(ui.texts.empty()) << ui.texts.front();

    test::WriteText(scratch.File("notes.ttf"), "Some notes, not a font.\n");
    // The length 16 counts the 8 bytes of the PNG signature, 4 of the chunk length and 4 of
    // "IHDR"; without it the string would stop at the first zero.
    test::WriteText(scratch.File("picture.pfb"), std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
    test::WriteText(scratch.File("empty.pfa"), "");
    // Taken after the successful opens, so this is the last font read above. Each refused file
    // must leave this very object in place, not an equal copy.
    CDocumentFont* old = document.Font();
    for (const char* name : {"notes.ttf", "picture.pfb", "empty.pfa"}) {
        const std::string path = scratch.File(name);
        EXPECT_FALSE(document.OnOpenDocument(path)) << name;
        EXPECT_EQ(document.Font(), old);
        ASSERT_FALSE(ui.texts.empty());
        EXPECT_EQ(ui.texts.back(), document.LastFailure());
        // The refusal has to name the file and also the extensions a user can open, so the message
        // helps someone who picked the wrong file.
        for (const std::string& part : {path, std::string(".gsd"), std::string(".pfb"), std::string(".ttf")})
            EXPECT_NE(ui.texts.back().find(part), std::string::npos) << part << " in " << ui.texts.back();
    }
}

TEST_F(FontDocument, TheNativeDocumentOpensAndSavesInPlace)
{
    ScratchFolder scratch;
    const std::string path = WriteNativeFixture(scratch);
    CFontDocument document;
    document.OnNewDocument();
    MessageRecorder ui;
    ASSERT_TRUE(document.OnOpenDocument(path)) << document.LastFailure();
    CDocumentFont* font = document.Font();
    for (const char* name : {"A", "B", "C"})
        EXPECT_NE(font->FindGlyph(name), nullptr) << name;
    // Checked before SetPathName below, so the path in the font can only come from the open
    // itself.
    EXPECT_STREQ(font->documentPath.Text(), path.c_str());
    EXPECT_EQ(font->Host(), &document);
    // The test calls OnOpenDocument directly and so sets the document's path name itself;
    // DoFileSave then has a name to write to and needs no prompt.
    document.SetPathName(path);
    document.SetModifiedFlag();
    ASSERT_TRUE(document.DoFileSave());
    EXPECT_FALSE(document.IsModified());
    // Saving created "space" (the option's default is to create it).
    int32_t space = -1;
    // FindGlyphIndex answers 1 when the glyph is there and gives its index through the second
    // argument; the index itself is not checked here.
    EXPECT_EQ(font->FindGlyphIndex("space", space), 1);
    EXPECT_TRUE(ui.texts.empty());
}

TEST_F(FontDocument, Type1FontsOpenWithTheMetricsBesideThemInBothFormsAndAnyCase)
{
    if (!std::filesystem::exists(test::kLmr10) || !test::RunCommand("t1ascii --version"))
        GTEST_SKIP() << "needs lmodern's lmr10.pfb with its AFM and t1utils";
    ScratchFolder scratch;
    CFontDocument document;
    document.OnNewDocument();
    MessageRecorder ui;
    ASSERT_TRUE(document.OnOpenDocument(test::kLmr10)) << document.LastFailure();
    // Kept for the comparison with the text form of the same font further down.
    const int32_t glyphs = document.Font()->GlyphCount();
    EXPECT_GT(glyphs, 100);
    // The kerning comes from the AFM: the PFB has none.
    EXPECT_GT(document.Font()->CountKerningPairs(0), 100);
    // The TrueType vertical values follow the font's ascender and descender.
    const MasterParams& master = document.Font()->masterParams.masters[0];
    EXPECT_EQ(document.Font()->ttParams.typoAscender, master.ascender);
    EXPECT_EQ(document.Font()->ttParams.typoDescender, master.descender);

    // The same font as a PFA with a capitalised extension.
    const std::string pfa = scratch.File("LMR10.PFA");
    // t1ascii rewrites the binary font as text without changing its glyphs, so the count must
    // match. No AFM lies beside this copy in the scratch folder, so the kerning is not compared
    // again.
    ASSERT_TRUE(test::RunCommand("t1ascii " + test::Quote(test::kLmr10) + " " + test::Quote(pfa)));
    ASSERT_TRUE(document.OnOpenDocument(pfa)) << document.LastFailure();
    EXPECT_EQ(document.Font()->GlyphCount(), glyphs);
    EXPECT_TRUE(ui.texts.empty());
}

TEST_F(FontDocument, TrueTypeFontsOpenThroughTheImporter)
{
    CFontDocument document;
    document.OnNewDocument();
    std::unique_ptr<CDocumentFont> probe;
    // The path does not exist, so the import fails in every build; the reason tells the two cases
    // apart. "not available" means the importer is absent and the test is skipped, while another
    // reason means it is there and merely found no file. The other TrueType tests probe the same
    // way.
    if (ImportTrueTypeFont("/nonexistent.ttf", probe, nullptr).reason.find("not available") != std::string::npos)
        GTEST_SKIP() << "the TrueType importer is not in this build";
    MessageRecorder ui;
    ASSERT_TRUE(document.OnOpenDocument(test::kDejaVu)) << document.LastFailure();
    EXPECT_GT(document.Font()->GlyphCount(), 1000);
}

TEST_F(FontDocument, WhatATrueTypeFontLosesIsToldAndABitmapOnlyFontSaysItHasNoOutlines)
{
    std::unique_ptr<CDocumentFont> probe;
    if (ImportTrueTypeFont("/nonexistent.ttf", probe, nullptr).reason.find("not available") != std::string::npos)
        GTEST_SKIP() << "the TrueType importer is not in this build";
    if (!test::RunCommand("/usr/bin/python3 -c 'import fontTools'")) GTEST_SKIP() << "fontTools is not installed";
    ScratchFolder scratch;
    const std::string bitmaps = scratch.File("bitmaps.ttf");
    // The script named by MORVANE_TT_ORACLE builds the bitmap-only font on the spot. Its output is
    // sent away to keep the test log short, and a failing exit status stops the test here.
    ASSERT_TRUE(test::RunCommand("/usr/bin/python3 " + test::Quote(MORVANE_TT_ORACLE) + " fixture bitmaps " +
                                 test::Quote(bitmaps) + " >/dev/null"));
    CFontDocument document;
    document.OnNewDocument();
    MessageRecorder ui;
    ASSERT_TRUE(document.OnOpenDocument(bitmaps)) << document.LastFailure();
    // Exactly one box, with the same words as LastOpenNotice, so the box and the stored notice
    // cannot drift apart.
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ui.texts[0], document.LastOpenNotice());
    for (const char* part : {"has no outlines", "embedded bitmaps", "EBLC", "EBDT", bitmaps.c_str()})
        EXPECT_NE(ui.texts[0].find(part), std::string::npos) << part << " in " << ui.texts[0];

    // A font with outlines: its layout tables are named on the status bar,
    // without a message box in the way.
    ASSERT_TRUE(document.OnOpenDocument(test::kDejaVu)) << document.LastFailure();
    // Still the one box from the first font: this open added none, and its notice is found only
    // through LastOpenNotice.
    EXPECT_EQ(ui.texts.size(), 1u);
    for (const char* part : {"GSUB", "GPOS", "without these parts"})
        EXPECT_NE(document.LastOpenNotice().find(part), std::string::npos) << part << " in " << document.LastOpenNotice();
    // The notice of the earlier font must have been replaced, not added to; otherwise its "no
    // outlines" would still be found here.
    EXPECT_EQ(document.LastOpenNotice().find("no outlines"), std::string::npos);
}

TEST_F(FontDocument, AFontOfBitmapsBesideOutlinesSaysSoAndABitmapOnlyOneIsRefusedForIt)
{
    std::unique_ptr<CDocumentFont> probe;
    if (ImportTrueTypeFont("/nonexistent.ttf", probe, nullptr).reason.find("not available") != std::string::npos)
        GTEST_SKIP() << "the TrueType importer is not in this build";
    const std::string wine = "/usr/share/wine/fonts/courier.ttf";
    const std::string terminus = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
    if (!std::filesystem::exists(wine) || !std::filesystem::exists(terminus))
        GTEST_SKIP() << "needs fonts-wine and fonts-terminus-otb";
    CFontDocument document;
    document.OnNewDocument();
    MessageRecorder ui;
    // Wine's courier.ttf: bitmap strikes beside one outline glyph. A message
    // box says so, not only the status bar.
    ASSERT_TRUE(document.OnOpenDocument(wine)) << document.LastFailure();
    ASSERT_EQ(ui.texts.size(), 1u);
    for (const char* part : {"holds embedded bitmaps", "does not edit", "EBDT", "EBLC", wine.c_str()})
        EXPECT_NE(ui.texts[0].find(part), std::string::npos) << part << " in " << ui.texts[0];
    // A Terminus .otb: strikes and no outlines to read; refused for that.
    EXPECT_FALSE(document.OnOpenDocument(terminus));
    for (const char* part : {"embedded bitmaps", "does not edit", "EBDT"})
        EXPECT_NE(document.LastFailure().find(part), std::string::npos) << part << " in " << document.LastFailure();
}

TEST_F(FontDocument, AFontSavedAsTrueTypeReadsInFontToolsAndOpensAgain)
{
    ScratchFolder scratch;
    const std::string gsd = WriteNativeFixture(scratch);
    CFontDocument document;
    document.OnNewDocument();
    MessageRecorder ui;
    ASSERT_TRUE(document.OnOpenDocument(gsd));
    const std::string ttf = scratch.File("Fixture.TTF");
    // A failed save has two meanings here: "not available" means the exporter is absent and the
    // test is skipped; any other reason is a real failure and is shown.
    if (!document.OnSaveDocument(ttf)) {
        if (document.LastFailure().find("not available") != std::string::npos)
            GTEST_SKIP() << "the TrueType exporter is not in this build";
        FAIL() << document.LastFailure();
    }
    // Remembered instead of skipping at once, because GTEST_SKIP leaves the test. Opening the file
    // again below needs no Python and should still run; the skip is reported at the very end.
    const bool haveFontTools = test::RunCommand("/usr/bin/python3 -c 'import fontTools'");
    if (haveFontTools) {
        // fontTools reads a table when it is first asked for, so naming f['glyf'] makes it parse
        // the outlines too. An exception or a failed assert gives a nonzero exit status, which
        // RunCommand turns into false.
        EXPECT_TRUE(test::RunCommand("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
                                     "f = TTFont(sys.argv[1]); assert 'A' in f.getGlyphOrder(); f['glyf']\" " +
                                     test::Quote(ttf)));
    }
    std::unique_ptr<CDocumentFont> probe;
    if (ImportTrueTypeFont("/nonexistent.ttf", probe, nullptr).reason.find("not available") != std::string::npos)
        GTEST_SKIP() << "the TrueType importer is not in this build";
    ASSERT_TRUE(document.OnOpenDocument(ttf)) << document.LastFailure();
    EXPECT_NE(document.Font()->FindGlyph("B"), nullptr);
    if (!haveFontTools) GTEST_SKIP() << "python3-fonttools is not installed; its check was left out";
}

TEST_F(FontDocument, AnUnknownExtensionIsRefusedWithItsMessageOnSave)
{
    ScratchFolder scratch;
    CFontDocument document;
    document.OnNewDocument();
    document.SetModifiedFlag();
    MessageRecorder ui;
    EXPECT_FALSE(document.OnSaveDocument(scratch.File("font.otf")));
    // A refused save wrote nothing, so the changes must still count as unsaved.
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ui.texts[0], LoadString(IDS_UNKNOWN_EXTENSION));
    EXPECT_FALSE(std::filesystem::exists(scratch.File("font.otf")));
}

TEST_F(FontDocument, AnUnreadableFontKeepsTheOldOneAndNamesTheFileAndTheReason)
{
    ScratchFolder scratch;
    const std::string gsd = WriteNativeFixture(scratch);
    std::string bytes = test::ReadText(gsd);
    // Half of a valid file: the start is still that of a native document, so the failure comes
    // from the missing rest and not from an unknown type.
    test::WriteText(scratch.File("cut.gsd"), bytes.substr(0, bytes.size() / 2));
    test::WriteText(scratch.File("bad.pfb"), "\x80\x01 not a font at all");
    test::WriteText(scratch.File("cut.ttf"), test::ReadText(test::kDejaVu).substr(0, 5000));
    CFontDocument document;
    document.OnNewDocument();
    CDocumentFont* old = document.Font();
    MessageRecorder ui;
    // "missing.pfa" is not written above on purpose; it is the case of a file that does not exist.
    for (const std::string name : {"cut.gsd", "bad.pfb", "missing.pfa", "cut.ttf"}) {
        const std::string path = scratch.File(name);
        EXPECT_FALSE(document.OnOpenDocument(path)) << name;
        EXPECT_EQ(document.Font(), old);
        ASSERT_FALSE(ui.texts.empty());
        EXPECT_NE(ui.texts.back().find(path), std::string::npos) << ui.texts.back();
        // The wording of the reason is left open: the message just has to be more than 20
        // characters longer than the path, which a bare file name would not be.
        EXPECT_GT(ui.texts.back().size(), path.size() + 20) << "a reason follows the name: " << ui.texts.back();
    }
}

// Stands for a reader or writer that runs out of memory.
class OutOfMemory : public ProgressCallback {
public:
    // Both calls throw, so it does not matter which of them a reader or writer makes first. The
    // exception then rises from the middle of the work, where the document has to catch it and
    // turn it into a message.
    int32_t SetRange(int32_t, int32_t) override { throw std::bad_alloc(); }
    int32_t SetPosition(int32_t) override { throw std::bad_alloc(); }
};

TEST_F(FontDocument, AFolderAPipeOrAnAllocationFailureIsAMessage)
{
    ScratchFolder scratch;
    CFontDocument document;
    document.OnNewDocument();
    CDocumentFont* old = document.Font();
    MessageRecorder ui;
    for (const std::string ext : {"gsd", "ttf", "pfb", "pfa"}) {
        const std::string folder = scratch.File("folder." + ext), pipe = scratch.File("pipe." + ext);
        std::filesystem::create_directory(folder);
        // Opening a pipe for reading waits until someone opens it for writing, and nobody does
        // here. The document therefore has to find out what the path is before it opens it, or
        // this test would hang instead of failing.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        for (const auto& [path, reason] : {std::pair{folder, "it is a folder"}, std::pair{pipe, "it is a named pipe"}}) {
            EXPECT_FALSE(document.OnOpenDocument(path)) << path;
            EXPECT_EQ(document.Font(), old);
            ASSERT_FALSE(ui.texts.empty());
            EXPECT_NE(ui.texts.back().find(path), std::string::npos) << ui.texts.back();
            EXPECT_NE(ui.texts.back().find(reason), std::string::npos) << ui.texts.back();
        }
    }

    OutOfMemory outOfMemory;
    // The document gets a bare pointer to a local object, which has to stay alive for as long as
    // the override is set.
    document.SetProgressOverride(&outOfMemory);
    // A condition and not a skip, so the save half below also runs where this font is not
    // installed.
    if (std::filesystem::exists(test::kLmr10)) {
        EXPECT_FALSE(document.OnOpenDocument(test::kLmr10));
        EXPECT_EQ(document.Font(), old);
        ASSERT_FALSE(ui.texts.empty());
        EXPECT_NE(ui.texts.back().find("not enough memory"), std::string::npos) << ui.texts.back();
    }
    document.Font()->AddNewGlyph("A");
    const std::string target = scratch.File("out.pfb");
    // A recognisable old content: if the writer emptied or replaced the target before it had
    // finished, the comparison at the end would show it.
    test::WriteText(target, "the previous file");
    EXPECT_FALSE(document.OnSaveDocument(target));
    ASSERT_FALSE(ui.texts.empty());
    EXPECT_NE(ui.texts.back().find(target), std::string::npos) << ui.texts.back();
    EXPECT_NE(ui.texts.back().find("not enough memory"), std::string::npos) << ui.texts.back();
    EXPECT_EQ(test::ReadText(target), "the previous file");
    // outOfMemory was declared after the document and is destroyed before it, so the pointer is
    // taken back while it is still valid.
    document.SetProgressOverride(nullptr);
}

TEST_F(FontDocument, AFailedWriterNamesTheFileAndKeepsTheModifiedFlag)
{
    ScratchFolder scratch;
    CFontDocument document;
    document.OnNewDocument();
    document.SetModifiedFlag();
    MessageRecorder ui;
    // The folder is missing, so no file can be created at this path and there is no earlier one to
    // keep.
    const std::string path = scratch.File("no-such-folder/font.gsd");
    EXPECT_FALSE(document.OnSaveDocument(path));
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_NE(ui.texts[0].find(path), std::string::npos);
    // With no file there, nothing is said about one being kept; with one,
    // the message says it is unchanged.
    EXPECT_EQ(ui.texts[0].find("unchanged"), std::string::npos) << ui.texts[0];
    const std::string folder = scratch.File("kept");
    std::filesystem::create_directory(folder);
    // A folder in the file's place cannot be written over.
    std::filesystem::create_directory(folder + "/font.ttf");
    EXPECT_FALSE(document.OnSaveDocument(folder + "/font.ttf"));
    // The count goes from one to two: each failed save gives exactly one message.
    ASSERT_EQ(ui.texts.size(), 2u);
    EXPECT_NE(ui.texts[1].find("unchanged"), std::string::npos) << ui.texts[1];
}

// A font whose Aring is a seac on a grave it does not have, and whose
// Private dictionary holds a LanguageGroup, in t1asm's syntax.
const char* const kFontWithAFailedGlyph =
    "%!PS-AdobeFont-1.0: Failing 001.000\n11 dict begin\n/FontInfo 2 dict dup begin\n/version (001.000) readonly def\n"
    "end readonly def\n/FontName /Failing def\n/Encoding StandardEncoding def\n/PaintType 0 def\n/FontType 1 def\n"
    "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 600 700} readonly def\ncurrentdict end\n"
    "currentfile eexec\ndup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
    "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/password 5839 def\n/LanguageGroup 1 def\n"
    "/Subrs 1 array\ndup 0 {\n\treturn\n\t} NP\nND\n2 index /CharStrings 3 dict dup begin\n"
    "/.notdef {\n\t0 500 hsbw\n\tendchar\n\t} ND\n"
    "/A {\n\t0 600 hsbw\n\t0 0 rmoveto\n\t300 0 rlineto\n\t0 500 rlineto\n\tclosepath\n\tendchar\n\t} ND\n"
    "/Aring {\n\t0 600 hsbw\n\t0 100 0 65 193 seac\n\t} ND\n"
    "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n"
    "cleartomark\n";

TEST_F(FontDocument, WhatCouldNotBeReadIsToldOnOpenAndOnEverySave)
{
    if (!test::RunCommand("t1asm --version"))
        GTEST_SKIP() << "needs t1asm (t1utils)";
    ScratchFolder scratch;
    const std::string text = scratch.File("failing.txt"), pfb = scratch.File("failing.pfb");
    // The stream is a temporary that is closed at the end of this statement, so the whole text is
    // on disk before t1asm reads it.
    std::ofstream(text, std::ios::binary) << kFontWithAFailedGlyph;
    ASSERT_TRUE(test::RunCommand("t1asm -b " + test::Quote(text) + " " + test::Quote(pfb)));
    CFontDocument document;
    document.OnNewDocument();
    MessageRecorder ui;
    ASSERT_TRUE(document.OnOpenDocument(pfb)) << document.LastFailure();
    // Aring's seac asks for the characters 65 and 193 of the standard encoding, A and grave. The
    // font has A but no grave, so the accented glyph cannot be built and is named in the notes,
    // while the font still opens.
    EXPECT_NE(document.LastNotes().find("'Aring'"), std::string::npos) << document.LastNotes();
    EXPECT_NE(document.LastNotes().find("LanguageGroup 1"), std::string::npos) << document.LastNotes();
    EXPECT_EQ(ui.Count("'Aring'"), 1);

    // Saved as Type 1 the glyph is written empty, and the save says so; the
    // native file keeps the mark, so a later Type 1 save says so again.
    ASSERT_TRUE(document.OnSaveDocument(scratch.File("saved.pfb"))) << document.LastFailure();
    EXPECT_NE(document.LastNotes().find("written empty: 'Aring'"), std::string::npos) << document.LastNotes();
    ASSERT_TRUE(document.OnSaveDocument(scratch.File("saved.gsd"))) << document.LastFailure();
    // LastNotes describes the latest operation alone: a native save loses nothing, so the note of
    // the Type 1 save before it must be gone.
    EXPECT_TRUE(document.LastNotes().empty()) << document.LastNotes();
    ASSERT_TRUE(document.OnOpenDocument(scratch.File("saved.gsd"))) << document.LastFailure();
    ASSERT_TRUE(document.OnSaveDocument(scratch.File("again.pfb"))) << document.LastFailure();
    EXPECT_NE(document.LastNotes().find("written empty: 'Aring'"), std::string::npos) << document.LastNotes();
    // Two of the three saves say it: saved.pfb and again.pfb, but not saved.gsd. The second comes
    // after a round trip through the native file, which shows that the mark was stored there.
    EXPECT_EQ(ui.Count("written empty"), 2);
}

TEST_F(FontDocument, AMultipleMasterFontOpensAsItsInstanceAndTheNextSaveAsksForAName)
{
    if (!test::RunCommand("t1asm --version"))
        GTEST_SKIP() << "needs t1asm (t1utils)";
    ScratchFolder scratch;
    const std::string pfb = scratch.File("testmm.pfb");
    ASSERT_TRUE(test::RunCommand("t1asm -b " + test::Quote(MORVANE_TEST_DATA "/type1/testmm.txt") + " " +
                                 test::Quote(pfb)));
    CFontDocument document;
    document.OnNewDocument();
    int prompts = 0;
    std::string asked;
    // Takes the place of the Save As dialog. The name comes in as the suggestion and goes out as
    // the choice, and true means it was accepted. The lambda captures locals by reference, so it
    // must not be called after this test ends.
    document.SetSaveNamePrompt([&](std::string& name) {
        ++prompts;
        asked = name;
        name = scratch.File("instance.gsd");
        return true;
    });
    MessageRecorder ui;
    ASSERT_TRUE(document.OnOpenDocument(pfb)) << document.LastFailure();
    // The document now carries the path of the Multiple Master font, exactly the file that the
    // save below must not overwrite with the single instance.
    document.SetPathName(pfb);
    EXPECT_EQ(document.Font()->MasterCount(), 1);
    EXPECT_TRUE(document.Converted());
    EXPECT_EQ(ui.Count("Multiple Master"), 1);
    EXPECT_EQ(ui.texts.size(), 1u);

    EXPECT_TRUE(document.DoFileSave());
    EXPECT_EQ(prompts, 1);
    // The prompt is offered the opened file's own path; the document then takes the name that was
    // chosen instead.
    EXPECT_EQ(asked, pfb);
    EXPECT_EQ(document.PathName(), scratch.File("instance.gsd"));

    // Opening another font makes Save write in place again.
    ASSERT_TRUE(document.OnOpenDocument(scratch.File("instance.gsd")));
    document.SetPathName(scratch.File("instance.gsd"));
    EXPECT_FALSE(document.Converted());
    EXPECT_TRUE(document.DoFileSave());
    // Still one prompt: the second save used the path name directly.
    EXPECT_EQ(prompts, 1);
}

TEST_F(FontDocument, EscapeWhileReadingOrWritingCancelsAndKeepsTheOldFontAndFile)
{
    if (!std::filesystem::exists(test::kLmr10))
        GTEST_SKIP() << "needs lmodern's lmr10.pfb";
    ScratchFolder scratch;
    // A document with a main window is needed here: the Escape key is posted to the frame, and its
    // status bar shows the progress.
    FramedDocument framed;
    CMainFrame& frame = framed.frame;
    CFontDocument& document = framed.document;
    CDocumentFont* old = document.Font();
    MessageRecorder ui;

    QueueEscape(frame);
    EXPECT_FALSE(document.OnOpenDocument(test::kLmr10));
    EXPECT_EQ(document.Font(), old);
    // A cancel is the user's own choice, so it fails without a message, unlike a font that cannot
    // be read.
    EXPECT_TRUE(ui.texts.empty()) << ui.texts.front();
    // The cancelled read must also take the status bar out of progress mode, not just give up the
    // new font.
    EXPECT_FALSE(frame.StatusBar().InProgressMode());

    // Read it for real, then cancel a save over an existing file.
    ASSERT_TRUE(document.OnOpenDocument(test::kLmr10));
    const std::string target = scratch.File("out.pfb");
    test::WriteText(target, "the previous file");
    // Set so that the check after the cancelled save means something: the flag has to survive it.
    document.SetModifiedFlag();
    QueueEscape(frame);
    EXPECT_FALSE(document.OnSaveDocument(target));
    EXPECT_EQ(test::ReadText(target), "the previous file");
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(ui.texts.empty());
    // Temporary files of a save carry kSafeSaveMarker in their names, so finding it in the scratch
    // folder would mean that the cancel left one behind.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        EXPECT_EQ(entry.path().filename().string().find(kSafeSaveMarker), std::string::npos)
            << "no temporary file is left";

    // The same for a TrueType file.
    const std::string ttf = scratch.File("out.ttf");
    test::WriteText(ttf, "the previous TrueType file");
    QueueEscape(frame);
    EXPECT_FALSE(document.OnSaveDocument(ttf));
    EXPECT_EQ(test::ReadText(ttf), "the previous TrueType file");
    EXPECT_TRUE(ui.texts.empty());

    // Without Escape the save goes through, with the metrics files beside it.
    EXPECT_TRUE(document.OnSaveDocument(target));
    EXPECT_NE(test::ReadText(target), "the previous file");
    EXPECT_TRUE(std::filesystem::exists(scratch.File("out.afm")));
    EXPECT_TRUE(std::filesystem::exists(scratch.File("out.inf")));
}

TEST_F(FontDocument, CompanionMetricsFilesThatFailAreReported)
{
    ScratchFolder scratch;
    CFontDocument document;
    document.OnNewDocument();
    document.Font()->AddNewGlyph("A");
    // A folder where the AFM should go.
    std::filesystem::create_directory(scratch.File("font.afm"));
    MessageRecorder ui;
    // The save counts as done once the font itself is written, so it returns true and clears the
    // modified flag; the failed metrics file costs only a message that names the font.
    EXPECT_TRUE(document.OnSaveDocument(scratch.File("font.pfb"))) << document.LastFailure();
    EXPECT_FALSE(document.IsModified());
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_NE(ui.texts[0].find("metrics"), std::string::npos) << ui.texts[0];
    EXPECT_NE(ui.texts[0].find(scratch.File("font.pfb")), std::string::npos);
}

TEST_F(FontDocument, DerivedVerticalMetricsRoundHalvesDown)
{
    CFontObject font(0);
    font.masterParams.masters[0].ascender = 700;
    font.masterParams.masters[0].descender = -200;
    font.ttParams.ascender = 1000;
    font.ttParams.descender = 250;
    // The typographic ascender and descender are taken over from the first master, sign included:
    // 700 and -200. The other descender, 250, is a positive depth. Both gaps end in a half and
    // round down to 67 and 47, where std::round would give 68 and 48.
    DeriveTrueTypeVerticalMetrics(font);
    EXPECT_EQ(font.ttParams.typoAscender, 700);
    EXPECT_EQ(font.ttParams.typoDescender, -200);
    EXPECT_EQ(font.ttParams.typoLineGap, 67);  // round(67.5)
    EXPECT_EQ(font.ttParams.lineGap, 47);      // round(47.5)
}

TEST_F(FontDocument, SavingAsTrueTypeCreatesTheMissingGlyphs)
{
    ScratchFolder scratch;
    CFontDocument document;
    document.OnNewDocument();
    document.Font()->AddNewGlyph("A");
    MessageRecorder ui;
    // The result is not checked: the glyphs are looked for in the document's own font, which the
    // save adds them to, and not in the file.
    document.OnSaveDocument(scratch.File("font.ttf"));
    int32_t index = -1;
    for (const char* name : {".notdef", ".null", "space"})
        EXPECT_EQ(document.Font()->FindGlyphIndex(name, index), 1) << name;
    // Glyph 2 is the carriage return: an empty glyph with an advance.
    ASSERT_GE(document.Font()->GlyphCount(), 4);
    EXPECT_EQ(document.Font()->GlyphAt(2)->NodeCount(), 0);
}

TEST_F(FontDocument, SaveModifiedAsksWithTheFileNameAndFollowsTheAnswer)
{
    ScratchFolder scratch;
    CFontDocument document;
    document.OnNewDocument();
    document.SetPathName(scratch.File("my font.gsd"), false);
    MessageRecorder ui;
    // With nothing to save the answer is true, meaning go on, and no question is asked.
    EXPECT_TRUE(document.SaveModified());
    EXPECT_TRUE(ui.texts.empty());
    document.SetModifiedFlag();
    // One answer is used up for each question, in this order. Cancel returns false, so the caller
    // must stop. No returns true but leaves the flag set, which is why the next call asks again.
    // Yes saves the file and clears the flag.
    ui.answers = {IDCANCEL, IDNO, IDYES};
    EXPECT_FALSE(document.SaveModified());
    // The question shows the file name without its folder.
    EXPECT_EQ(ui.texts.back(), "Save changes to my font.gsd?");
    EXPECT_TRUE(document.SaveModified());
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.SaveModified());
    EXPECT_FALSE(document.IsModified());
    EXPECT_TRUE(std::filesystem::exists(scratch.File("my font.gsd")));
}

TEST_F(DocumentFont, DeletingAGlyphBeforeTheEditedOneRenumbersTheWindowAndTheUndoHistory)
{
    FramedDocument framed;
    CMainFrame& frame = framed.frame;
    CFontDocument& document = framed.document;
    CDocumentFont& font = *document.Font();
    const int32_t a = font.AddNewGlyph("A");
    font.AddNewGlyph("B");
    const int32_t c = font.AddNewGlyph("C");
    frame.EditGlyph(c, false);
    ASSERT_EQ(frame.GetEditedGlyphIndex(), c);
    // Gives the undo history an entry for C under its present index, so the deletion below has a
    // key to renumber.
    font.undoRing.Push(font.GlyphAt(c), c, 2);
    ASSERT_EQ(font.undoRing.Key(), c);

    font.DeleteSlotRange(font.SlotOfGlyph(a), font.SlotOfGlyph(a), 0);
    // A stood before C, so C moves down by one: with A, B and C at 0, 1 and 2, C is at 1
    // afterwards. The window and the history both hold an index and not a pointer, and each must
    // follow, or they would point past C.
    const int32_t moved = c - 1;
    EXPECT_EQ(frame.GetEditedGlyphIndex(), moved);
    EXPECT_EQ(font.undoRing.Key(), moved);
    EXPECT_STREQ(font.GlyphAt(moved)->Name(), "C");
    // Undo gives back a copy of C, for C.
    std::unique_ptr<CGlyph> copy = font.undoRing.Undo(font.GlyphAt(moved), moved, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Name(), "C");
    // The index before C now belongs to B, which has no history; an entry found here would give B
    // the outline of another glyph.
    EXPECT_EQ(font.undoRing.CanUndo(moved - 1), 0);

    // Deleting the edited glyph itself clears the window.
    font.DeleteSlotRange(font.SlotOfGlyph(moved), font.SlotOfGlyph(moved), 0);
    // -1 means that no glyph is being edited. Keeping the old index would show a different glyph
    // or reach past the end of the font.
    EXPECT_EQ(frame.GetEditedGlyphIndex(), -1);
}

TEST_F(DocumentFont, TheHubMarksTheDocumentAndReachesTheWindows)
{
    FramedDocument framed;
    CMainFrame& frame = framed.frame;
    CFontDocument& document = framed.document;
    CDocumentFont& font = *document.Font();
    const int32_t a = font.AddNewGlyph("A");
    // Fills the cached image first; without it the check that the image is empty would pass even
    // if the message did nothing.
    ASSERT_NE(font.GetGlyphImage(a, 8, 8), nullptr);
    frame.SendMessage(WM_GLYPHCHANGED, static_cast<uintptr_t>(a), 0);
    EXPECT_TRUE(font.GlyphAt(a)->ChartImage().empty());
    EXPECT_TRUE(document.IsModified());

    // Both effects are reset, the flag here and the image on the next line, so the second half
    // proves what WM_FONTCHANGED does by itself.
    document.SetModifiedFlag(false);
    ASSERT_NE(font.GetGlyphImage(a, 8, 8), nullptr);
    // Here -1 is passed where the message above carried a glyph index, and the cached image of A
    // must still be dropped.
    frame.SendMessage(WM_FONTCHANGED, static_cast<uintptr_t>(-1), 0);
    EXPECT_TRUE(font.GlyphAt(a)->ChartImage().empty());
    EXPECT_TRUE(document.IsModified());
}

}  // namespace
}  // namespace morvane
