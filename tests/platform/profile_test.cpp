// Program options against a temporary INI profile.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include "model/options.h"
#include "platform/iniprofile.h"

namespace morvane {
namespace {

// Checks how program options are read from and written to an INI file, and how the profile parses
// values and picks its default path. Each fixture test gets a directory named by process id and
// test name, so runs side by side do not share a file. A test writes raw text to the path, or lets
// the options save there, then opens a new profile on it and compares what comes back. The test of
// the default path uses no file and changes only the environment.
class IniProfileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("morvane-profile-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "Morvane.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void WriteFile(const std::string& text)
    {
        // Binary mode writes the bytes as given. The stream closes when the method returns, so the
        // text is on disk before a caller opens a profile on it.
        std::ofstream out(m_path, std::ios::binary);
        out << text;
    }
    std::string ReadFile()
    {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_dir;
    std::string m_path;
};

TEST_F(IniProfileTest, OptionsEdgeCases)
{
    struct Case {
        const char* what;
        const char* file;
        void (*check)(const CProgramOptions&);
    };
    const Case cases[] = {
        {"no file: defaults", nullptr,
         [](const CProgramOptions& o) {
             EXPECT_EQ(o.snapStyle, 0x150051);
             EXPECT_EQ(o.editGridX, 100);
             EXPECT_EQ(o.autohintingHRatio, 2.0);
             EXPECT_EQ(o.tracerCurveFit, 10.0);
             EXPECT_STREQ(o.chartCaptionFontName, "MS Sans Serif");
         }},
        {"grid and preview marks", "[Options]\nEditGridX=50\nEditGridY=25\nChartPreviewMarks=0\n",
         [](const CProgramOptions& o) {
             EXPECT_EQ(o.editGridX, 50);
             EXPECT_EQ(o.editGridY, 25);
             EXPECT_EQ(o.chartPreviewMarks, 0);
             EXPECT_EQ(o.chartSampleSize, 2);
         }},
        {"ratio text", "[Options]\nAutohintingHRatio=1.50\n",
         [](const CProgramOptions& o) { EXPECT_EQ(o.autohintingHRatio, 1.5); }},
        {"curve fit", "[Options]\nTracerCurveFit=100000\n",
         [](const CProgramOptions& o) { EXPECT_DOUBLE_EQ(o.tracerCurveFit, 10.0); }},
        {"long font name",
         "[Options]\nChartCaptionFontName="
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789\n",
         [](const CProgramOptions& o) {
             // The value is longer than the field: it is cut to its first 79 characters, not
             // refused.
             EXPECT_EQ(std::string(o.chartCaptionFontName),
                       "0123456789012345678901234567890123456789012345678901234567890123456789012345678");
         }},
        {"value with commas", "[Options]\nChartTemplateFontName=Small Fonts, -8, 0\n",
         [](const CProgramOptions& o) { EXPECT_STREQ(o.chartTemplateFontName, "Small Fonts, -8, 0"); }},
        {"code page bytes", "[Options]\nChartTemplateFontName=Caf\xC3\xA9 \xE2\x80\xA6\n",
         [](const CProgramOptions& o) { EXPECT_STREQ(o.chartTemplateFontName, "Caf\xE9 \x85"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so the file of the case before has to go first. Otherwise the
        // case with a null file would read old settings instead of the defaults.
        std::filesystem::remove(m_path);
        if (c.file != nullptr)
            WriteFile(c.file);
        CIniProfile profile(m_path);
        // New options for each case, so a key the file lacks shows its default: the grid case
        // still expects a sample size of 2.
        CProgramOptions options;
        options.Load(profile);
        c.check(options);
    }
}

TEST_F(IniProfileTest, SaveAndLoadBack)
{
    CProgramOptions options;
    options.autohintingHRatio = 1.5;
    options.editGridY = -20;
    options.tteExportUnicode = 65535;
    // The byte E9 is e acute in the Windows code page, and the comma checks that a name is not
    // split at it.
    std::strcpy(options.chartCaptionFontName, "Caf\xE9, Bold");
    {
        // The block ends the writing profile before the file is read, so what follows sees only
        // what reached the disk.
        CIniProfile profile(m_path);
        options.Save(profile);
        EXPECT_TRUE(profile.Flush());
    }
    std::string text = ReadFile();
    EXPECT_NE(text.find("[Options]"), std::string::npos);
    EXPECT_NE(text.find("AutohintingHRatio=1.50"), std::string::npos);
    // The curve fit is stored times 10000: the default of 10.0 becomes 100000 and is divided again
    // on loading.
    EXPECT_NE(text.find("TracerCurveFit=100000"), std::string::npos);
    EXPECT_EQ(text.find("HDMX_Start"), std::string::npos);
    CIniProfile profile(m_path);
    CProgramOptions loaded;
    loaded.Load(profile);
    EXPECT_EQ(loaded.autohintingHRatio, 1.5);
    EXPECT_EQ(loaded.editGridY, -20);
    EXPECT_EQ(loaded.tteExportUnicode, 65535);
    EXPECT_STREQ(loaded.chartCaptionFontName, "Caf\xE9, Bold");
    EXPECT_DOUBLE_EQ(loaded.tracerCurveFit, 10.0);
}

TEST_F(IniProfileTest, MissingKeysAndNumbers)
{
    // A number may follow blanks and ends at the first character that is not a digit, so "
    // 42junk" gives 42. Text without a number gives 0; the default of 7 is for a missing key only.
    WriteFile("[GlyphEdit]\nViewOptions=  42junk\nText=abc\n");
    CIniProfile profile(m_path);
    EXPECT_EQ(profile.GetInt("GlyphEdit", "ViewOptions", 7), 42);
    EXPECT_EQ(profile.GetInt("GlyphEdit", "Text", 7), 0);
    EXPECT_EQ(profile.GetInt("GlyphEdit", "Missing", 7), 7);
    EXPECT_EQ(profile.GetString("Other", "Missing", "x"), "x");
}

TEST(IniProfilePath, UnderTheConfigurationFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(CIniProfile::DefaultPath(), "/tmp/cfg/Morvane/Morvane.ini");
    // A variable that was not set is removed again; setting it to an empty string would leave it
    // defined for later tests.
    if (old != nullptr)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace morvane
