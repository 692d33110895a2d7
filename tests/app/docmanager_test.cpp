// The document manager: the Save As extension rule, the remembered "Fonts"
// folder and the recent-file list across restarts, the modified flag around
// a cancelled open, the command line, and the desktop registration.

#include <gtest/gtest.h>

#include "app/app_helpers.h"
#include "app/appprofile.h"
#include "app/docmanager.h"
#include "app/shellreg.h"
#include "platform/iniprofile.h"

namespace morvane {
namespace {

using test::MessageRecorder;
using test::ScratchFolder;

// A profile in a scratch file, in place while the object lives; a second
// one on the same file is the program started again.
class ProfileInPlace {
public:
    explicit ProfileInPlace(const std::string& path) : m_profile(path), m_old(SetAppProfile(&m_profile))
    {
        m_profile.WriteInt("Options", "RegisterFileTypes", 0);
    }
    ~ProfileInPlace()
    {
        m_profile.Flush();
        SetAppProfile(m_old);
    }
    CIniProfile& Profile() { return m_profile; }

private:
    CIniProfile m_profile;
    IProfile* m_old;
};

TEST(SaveAsName, TakesTheSelectedFiltersExtensionWhenItHasNone)
{
    struct Case {
        const char* typed;
        int filter;
        const char* saved;
    };
    const Case cases[] = {
        {"/f/abc", 2, "/f/abc.pfb"},
        {"/f/abc", 0, "/f/abc.gsd"},
        {"/f/abc", 4, "/f/abc.ttf"},
        {"/f/abc", 5, "/f/abc"},            // "*.*" appends nothing
        {"/f/abc.pfa", 2, "/f/abc.pfa"},    // a short extension stays
        {"/f/abc.long", 3, "/f/abc.long.pfa"},
        {"/f.d/abc", 1, "/f.d/abc.gsd"},    // a dot in a folder is no extension
    };
    const auto& filters = FontFileFilters();
    ASSERT_EQ(filters.size(), 6u);
    for (const Case& c : cases)
        EXPECT_EQ(ApplySaveExtension(c.typed, filters[static_cast<size_t>(c.filter)].second), c.saved) << c.typed;
    // The dialog shows each filter's patterns once.
    for (const auto& [description, patterns] : filters) {
        const std::string shown = FileDialogFilterText(description, patterns).toStdString();
        const std::string first = patterns.substr(0, patterns.find(';'));
        EXPECT_EQ(shown.find(first), shown.rfind(first)) << shown;
        EXPECT_EQ(shown.back(), ')') << shown;
    }
    EXPECT_EQ(FileDialogFilterText("Type 1 (*.pfb)", "*.pfb").toStdString(), "Type 1 (*.pfb)");
    EXPECT_EQ(FileDialogFilterText("Font Files", "*.gsd; *.pfb").toStdString(), "Font Files (*.gsd  *.pfb)");
    EXPECT_EQ(StripShortExtension("/a/font.pfb"), "/a/font");
    EXPECT_EQ(StripShortExtension("/a/font.backup"), "/a/font.backup");
    EXPECT_EQ(ExtensionOfPattern("*.gsd; *.pfb; *.pfa; *.ttf"), "gsd");
}

TEST(DocManager, SaveAsOffersTheNameWithoutExtensionAndAddsTheFiltersOne)
{
    ScratchFolder scratch;
    ProfileInPlace profile(scratch.File("profile.ini"));
    CPTDocManager manager;
    MessageRecorder ui;
    ui.files.push_back(FileDialogResult{scratch.File("abc"), 2});
    manager.Document()->SetPathName(scratch.File("old.gsd"), false);
    manager.Document()->Font()->AddNewGlyph("A");
    manager.Document()->OnFileSaveAs();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_TRUE(ui.fileRequests[0].save);
    EXPECT_EQ(ui.fileRequests[0].fileName, scratch.File("old"));
    EXPECT_EQ(ui.fileRequests[0].title, "Save As");
    EXPECT_EQ(manager.Document()->PathName(), scratch.File("abc.pfb"));
    EXPECT_TRUE(std::filesystem::exists(scratch.File("abc.pfb")));
    // Save As leaves the remembered folder alone.
    EXPECT_EQ(GetRememberedFolder("Fonts"), "");
    EXPECT_TRUE(ui.texts.empty()) << ui.texts.front();
}

TEST(DocManager, TheFontsFolderAndTheRecentFilesOutliveARestart)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.File("fonts"));
    std::vector<std::string> fonts;
    {
        ProfileInPlace profile(scratch.File("profile.ini"));
        CPTDocManager manager;
        MessageRecorder ui;
        for (int i = 0; i < 8; ++i) {
            fonts.push_back(scratch.File("fonts/f" + std::to_string(i) + ".gsd"));
            manager.Document()->OnSaveDocument(fonts.back());
        }
        ui.files.push_back(FileDialogResult{fonts[0], 0});
        manager.PromptAndOpenFont();
        ASSERT_EQ(ui.fileRequests.size(), 1u);
        EXPECT_EQ(ui.fileRequests[0].folder, "");
        EXPECT_TRUE(ui.fileRequests[0].mustExist);
        EXPECT_EQ(ui.fileRequests[0].filters[0].second, "*.gsd; *.pfb; *.pfa; *.t1; *.ttf");
        EXPECT_EQ(manager.Document()->PathName(), fonts[0]);
        for (int i = 1; i < 8; ++i)
            ASSERT_NE(manager.OpenDocumentFile(fonts[static_cast<size_t>(i)]), nullptr);
        ASSERT_EQ(manager.RecentFiles().Files().size(), 6u);
        EXPECT_EQ(manager.RecentFiles().Files().front(), fonts[7]);
    }
    ProfileInPlace profile(scratch.File("profile.ini"));
    CPTDocManager manager;
    manager.RecentFiles().Load();
    ASSERT_EQ(manager.RecentFiles().Files().size(), 6u);
    EXPECT_EQ(manager.RecentFiles().Files()[0], fonts[7]);
    EXPECT_EQ(manager.RecentFiles().Files()[5], fonts[2]);
    MessageRecorder ui;
    manager.OpenRecentFile(3);
    EXPECT_EQ(manager.Document()->PathName(), fonts[4]);
    EXPECT_EQ(manager.RecentFiles().Files()[0], fonts[4]);
    // The next File Open starts in the folder of the last font opened.
    manager.PromptAndOpenFont();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].folder, scratch.File("fonts/"));
    // A recent file that is gone leaves the list.
    std::filesystem::remove(fonts[6]);
    ASSERT_EQ(manager.RecentFiles().Files()[2], fonts[6]);
    manager.OpenRecentFile(2);
    EXPECT_EQ(manager.RecentFiles().Files().size(), 5u);
    EXPECT_EQ(ui.Count(fonts[6]), 1);
}

TEST(DocManager, ACancelledOpenLeavesTheDocumentModified)
{
    ScratchFolder scratch;
    ProfileInPlace profile(scratch.File("profile.ini"));
    CPTDocManager manager;
    CFontDocument& document = *manager.Document();
    document.SetModifiedFlag();
    MessageRecorder ui;
    ui.answers = {IDNO};
    manager.PromptAndOpenFont();
    EXPECT_EQ(ui.Count("Save changes to"), 1);
    EXPECT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_TRUE(document.IsModified());

    // An unreadable choice keeps the flag too, and says so once.
    test::WriteText(scratch.File("bad.pfb"), "no font");
    ui.answers = {IDNO};
    ui.files.push_back(FileDialogResult{scratch.File("bad.pfb"), 0});
    CDocumentFont* old = document.Font();
    manager.PromptAndOpenFont();
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.Font(), old);
    EXPECT_EQ(ui.Count("bad.pfb"), 1);
}

TEST(DocManager, NewFontAsksFirstAndCancelChangesNothing)
{
    ScratchFolder scratch;
    ProfileInPlace profile(scratch.File("profile.ini"));
    CPTDocManager manager;
    CFontDocument& document = *manager.Document();
    document.Font()->AddNewGlyph("A");
    document.SetPathName(scratch.File("a.gsd"), false);
    document.SetModifiedFlag(true);
    CDocumentFont* old = document.Font();
    MessageRecorder ui;
    ui.answers = {IDCANCEL, IDNO};
    manager.NewFont();
    EXPECT_EQ(document.Font(), old);
    EXPECT_EQ(document.Font()->GlyphCount(), 1);
    EXPECT_TRUE(document.IsModified());
    // The new font is told by what it holds: a freed font's address may be
    // given to the next one.
    manager.NewFont();
    EXPECT_EQ(document.Font()->GlyphCount(), 0);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.PathName(), "");
    EXPECT_EQ(document.Title(), "Morvane Font");
    EXPECT_EQ(ui.Count("Save changes to a.gsd?"), 2);
}

TEST(DocManager, TheSamePathOpenIsAnsweredWithoutReadingAgain)
{
    ScratchFolder scratch;
    ProfileInPlace profile(scratch.File("profile.ini"));
    CPTDocManager manager;
    MessageRecorder ui;
    manager.Document()->OnSaveDocument(scratch.File("a.gsd"));
    ASSERT_NE(manager.OpenDocumentFile("\"" + scratch.File("a.gsd") + "\""), nullptr);
    CDocumentFont* font = manager.GetFont();
    CFontDocument* match = nullptr;
    EXPECT_EQ(manager.Template().MatchDocType(scratch.File("a.gsd"), match), CFontDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(manager.OpenDocumentFile(scratch.File("a.gsd")), manager.Document());
    EXPECT_EQ(manager.GetFont(), font);
    // Choosing the open file again after "No" keeps the changes marked.
    manager.Document()->SetModifiedFlag(true);
    ui.answers = {IDNO};
    ui.files.push_back(FileDialogResult{scratch.File("a.gsd"), 0});
    manager.PromptAndOpenFont();
    EXPECT_EQ(manager.GetFont(), font);
    EXPECT_TRUE(manager.Document()->IsModified());
    EXPECT_EQ(manager.Template().MatchDocType(scratch.File("b.PFA"), match), CFontDocTemplate::yesAttemptNative);
    EXPECT_EQ(manager.Template().MatchDocType(scratch.File("b.otf"), match), CFontDocTemplate::yesAttemptForeign);
}

TEST(CommandLine, PositionalArgumentsAreOnePathJoinedWithBlanks)
{
    bool splash = false;
    EXPECT_EQ(CommandLinePath({"/fonts/My", "Font.gsd"}, &splash), "/fonts/My Font.gsd");
    EXPECT_TRUE(splash);
    EXPECT_EQ(CommandLinePath({"-nologo", "a.pfb"}, &splash), "a.pfb");
    EXPECT_FALSE(splash);
    EXPECT_EQ(CommandLinePath({}, &splash), "");
}

TEST(ShellRegistration, WritesTheDesktopEntryAndMimePackageOnceAndLeavesOwnedTypesAlone)
{
    ScratchFolder scratch;
    // A system folder whose MIME database gives .pfb to another type.
    std::filesystem::create_directories(scratch.File("system/mime"));
    test::WriteText(scratch.File("system/mime/globs2"),
                    "# comment\n50:application/x-font-type1:*.pfb\n50:text/plain:*.txt\n");
    ShellRegistration where;
    where.dataHome = scratch.File("home");
    where.dataDirs = {where.dataHome, scratch.File("system")};
    where.programPath = "/opt/My Fonts/morvane";
    std::vector<std::vector<std::string>> runs;
    where.run = [&](const std::vector<std::string>& args) { runs.push_back(args); };

    ShellRegistrationResult first = RegisterShellFileType(where, "Morvane.Font", "Morvane Font", ".GSD.PFB.PFA.TTF");
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.wroteDesktopEntry);
    EXPECT_TRUE(first.wroteMimePackage);
    EXPECT_EQ(first.claimed, (std::vector<std::string>{"gsd", "pfa", "ttf"}));
    const std::string entry = test::ReadText(scratch.File("home/applications/morvane.desktop"));
    EXPECT_NE(entry.find("Exec=\"/opt/My Fonts/morvane\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-morvane-font;\n"), std::string::npos);
    const std::string package = test::ReadText(scratch.File("home/mime/packages/morvane.xml"));
    EXPECT_NE(package.find("<glob pattern=\"*.gsd\"/>"), std::string::npos);
    EXPECT_EQ(package.find("*.pfb"), std::string::npos);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"update-mime-database", scratch.File("home/mime")}));

    ShellRegistrationResult second = RegisterShellFileType(where, "Morvane.Font", "Morvane Font", ".GSD.PFB.PFA.TTF");
    EXPECT_FALSE(second.wroteDesktopEntry);
    EXPECT_FALSE(second.wroteMimePackage);
    EXPECT_EQ(runs.size(), 2u);
}

TEST(ShellRegistration, TheDesktopsMimeDatabaseTakesThePackage)
{
    if (!test::RunCommand("update-mime-database -v"))
        GTEST_SKIP() << "needs update-mime-database (shared-mime-info)";
    ScratchFolder scratch;
    ShellRegistration where = ShellRegistration::FromEnvironment("/usr/bin/morvane");
    where.dataHome = scratch.File("home");
    where.dataDirs = {where.dataHome, "/usr/share"};
    ShellRegistrationResult result = RegisterShellFileType(where, "Morvane.Font", "Morvane Font", ".GSD.PFB.PFA.TTF");
    ASSERT_TRUE(result.ok);
    // The system's types keep .pfb, .pfa and .ttf.
    if (MimeTypeOfExtension({"/usr/share"}, "ttf").empty())
        GTEST_SKIP() << "the system has no MIME database";
    EXPECT_EQ(result.claimed, (std::vector<std::string>{"gsd"}));
    // The database built from our package knows the program's type.
    EXPECT_EQ(MimeTypeOfExtension({where.dataHome}, "gsd"), kFontMimeType);
    EXPECT_EQ(MimeTypeOfExtension({where.dataHome}, "GSD"), kFontMimeType);
}

// Save of a font read from Type 1 or TrueType: Ctrl+S asks for a name,
// offering the font document first, and leaves the opened file and the
// metrics beside it as they were; Save As to the same name, confirmed,
// replaces the font, and the metrics beside it only when the user agrees.
TEST(DocManager, SaveOfAnOpenedFontAsksForANameAndKeepsTheOriginal)
{
    struct Case {
        const char* font;
        const char* companion;  // the metrics file beside it, or null
    };
    const Case cases[] = {{test::kLmr10, "/usr/share/fonts/X11/Type1/lmr10.afm"}, {test::kDejaVu, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        if (!std::filesystem::exists(c.font) || (c.companion != nullptr && !std::filesystem::exists(c.companion)))
            GTEST_SKIP() << "needs " << c.font;
        ScratchFolder scratch;
        ProfileInPlace profile(scratch.File("profile.ini"));
        const std::filesystem::path source(c.font);
        const std::string font = scratch.File(source.filename().string());
        const std::string stem = scratch.File(source.stem().string());
        std::filesystem::copy_file(source, font);
        std::string companion;
        if (c.companion != nullptr) {
            companion = stem + ".afm";
            std::filesystem::copy_file(c.companion, companion);
        }
        const std::string fontBytes = test::ReadText(font);
        const std::string companionBytes = companion.empty() ? "" : test::ReadText(companion);

        CPTDocManager manager;
        MessageRecorder ui;
        ASSERT_NE(manager.OpenDocumentFile(font), nullptr);
        CFontDocument& document = *manager.Document();
        EXPECT_TRUE(document.Imported());

        // Ctrl+S, the dialog cancelled.
        document.OnFileSave();
        ASSERT_EQ(ui.fileRequests.size(), 1u);
        EXPECT_TRUE(ui.fileRequests[0].save);
        EXPECT_EQ(ui.fileRequests[0].fileName, stem);
        EXPECT_EQ(ExtensionOfPattern(ui.fileRequests[0].filters[static_cast<size_t>(ui.fileRequests[0].filterIndex)].second),
                  "gsd");
        // Ctrl+S, the name offered taken: a font document beside the font.
        ui.files.push_back(FileDialogResult{stem, 0});
        document.OnFileSave();
        EXPECT_EQ(document.PathName(), stem + ".gsd");
        EXPECT_TRUE(std::filesystem::exists(stem + ".gsd"));
        EXPECT_EQ(test::ReadText(font), fontBytes);
        if (!companion.empty()) {
            EXPECT_EQ(test::ReadText(companion), companionBytes);
            EXPECT_FALSE(std::filesystem::exists(stem + ".inf"));
        }
        EXPECT_TRUE(ui.texts.empty()) << ui.texts.front();

        // Save As to the opened file's name: the dialog confirmed replacing
        // it. The metrics question is answered No first.
        ui.files.push_back(FileDialogResult{font, 0});
        ui.answers.push_back(IDNO);
        document.OnFileSaveAs();
        EXPECT_EQ(document.PathName(), font);
        EXPECT_NE(test::ReadText(font), fontBytes);
        if (!companion.empty()) {
            ASSERT_EQ(ui.texts.size(), 1u);
            EXPECT_NE(ui.texts[0].find(companion), std::string::npos) << ui.texts[0];
            EXPECT_EQ(test::ReadText(companion), companionBytes);
            // Asked again, answered Yes: the metrics are written.
            ui.files.push_back(FileDialogResult{font, 0});
            ui.answers.push_back(IDYES);
            document.OnFileSaveAs();
            EXPECT_EQ(ui.texts.size(), 2u);
            EXPECT_NE(test::ReadText(companion), companionBytes);
            EXPECT_TRUE(std::filesystem::exists(stem + ".inf"));
        } else {
            EXPECT_TRUE(ui.texts.empty());
        }
        // The name is the user's choice now: Ctrl+S writes in place.
        const size_t asked = ui.fileRequests.size();
        document.SetModifiedFlag();
        document.OnFileSave();
        EXPECT_EQ(ui.fileRequests.size(), asked);
        EXPECT_FALSE(document.IsModified());
    }
}

}  // namespace
}  // namespace morvane
