// Window placement and remembered folders in the application's profile,
// against a temporary INI file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QMainWindow>

#include "app/appprofile.h"
#include "app/placement.h"
#include "platform/iniprofile.h"

namespace morvane {
namespace {

// Gives each test an INI file of its own and checks what the placement and folder functions write
// to it and read back. SetUp names the temporary folder after the process and the test, so runs do
// not share state, and installs the profile through SetAppProfile, a program-wide pointer that the
// functions under test rely on. Tests either put keys into the profile directly and load them, or
// save through the functions and look at the keys. The KeepInside cases at the end are plain
// geometry and use no profile.
class PlacementTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("morvane-placement-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_profile = std::make_unique<CIniProfile>((m_dir / "Morvane.ini").string());
        SetAppProfile(m_profile.get());
    }
    void TearDown() override
    {
        // The program-wide pointer is cleared before the profile it points to is destroyed, and
        // the profile goes before the folder that holds its file.
        SetAppProfile(nullptr);
        m_profile.reset();
        std::filesystem::remove_all(m_dir);
    }
    // The keys are the window name "MainWnd" with a suffix, in the section "General": the same
    // pair the tests pass to LoadWindowPlacement.
    void Store(int x, int y, int w, int h, int state)
    {
        m_profile->WriteInt("General", "MainWndX", x);
        m_profile->WriteInt("General", "MainWndY", y);
        m_profile->WriteInt("General", "MainWndWidth", w);
        m_profile->WriteInt("General", "MainWndHeight", h);
        m_profile->WriteInt("General", "MainWndState", state);
    }

    std::filesystem::path m_dir;
    std::unique_ptr<CIniProfile> m_profile;
};

struct LoadCase {
    const char* what;
    int x, y, w, h;
    uint32_t flags;
    QPoint pos;
    QSize size;
};

// Flag 1 asks for the position and 2 for the size; 7 contains both. A stored width of 0 cancels
// the position too when the size is asked for, but with flag 1 alone the position is still taken.
TEST_F(PlacementTest, LoadCases)
{
    const LoadCase cases[] = {
        {"all", 40, 50, 300, 200, 7, {40, 50}, {300, 200}},
        {"-1/-1 restores the size only", -1, -1, 300, 200, 7, {7, 9}, {300, 200}},
        {"width 0 restores nothing", 40, 50, 0, 200, 7, {7, 9}, {120, 80}},
        {"position only", 40, 50, 0, 0, 1, {40, 50}, {120, 80}},
        {"size only", 40, 50, 300, 200, 2, {7, 9}, {300, 200}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.x, c.y, c.w, c.h, 0);
        QWidget w;
        // The starting rectangle differs from the stored values, so a part that was not restored
        // shows up as 7, 9 or 120 x 80.
        w.move(7, 9);
        w.resize(120, 80);
        LoadWindowPlacement(&w, "General", "MainWnd", c.flags);
        EXPECT_EQ(w.pos(), c.pos);
        EXPECT_EQ(w.size(), c.size);
    }
    // Nothing stored at all: the window keeps what it had.
    QWidget fresh;
    fresh.resize(120, 80);
    LoadWindowPlacement(&fresh, "FontChart", "Window", 7);
    EXPECT_EQ(fresh.size(), QSize(120, 80));
}

TEST_F(PlacementTest, TheMaximisedStateComesBackWithItsRestoredRectangle)
{
    {
        QWidget w;
        w.move(30, 40);
        w.resize(400, 300);
        w.show();
        w.showMaximized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.isMaximized());
        SaveWindowPlacement(&w, "General", "MainWnd", 7);
    }
    // The default of -9 would reveal a missing key. Width and height are those from before
    // maximising, not the size of the maximised window.
    EXPECT_EQ(m_profile->GetInt("General", "MainWndState", -9), 1);
    EXPECT_EQ(m_profile->GetInt("General", "MainWndWidth", -9), 400);
    EXPECT_EQ(m_profile->GetInt("General", "MainWndHeight", -9), 300);
    // The second profile below reads the file, so the values must have reached it first.
    ASSERT_TRUE(m_profile->Flush());

    // A new start reads the file again.
    CIniProfile again((m_dir / "Morvane.ini").string());
    SetAppProfile(&again);
    QWidget w;
    LoadWindowPlacement(&w, "General", "MainWnd", 7);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isMaximized());
    w.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(400, 300));
    EXPECT_EQ(w.pos(), QPoint(30, 40));
    // The profile "again" ends with this function, so the pointer goes back to the fixture's
    // profile before that.
    SetAppProfile(m_profile.get());
}

TEST_F(PlacementTest, WithoutAProfileNothingHappens)
{
    SetAppProfile(nullptr);
    QWidget w;
    w.resize(10, 10);
    SaveWindowPlacement(&w, "General", "MainWnd", 7);
    LoadWindowPlacement(&w, "General", "MainWnd", 7);
    EXPECT_EQ(GetRememberedFolder("Fonts"), "");
    RememberFolder("/tmp/a.gsd", "Fonts");
    SetAppProfile(m_profile.get());
    // Getting the default back proves that saving without a profile did not reach the earlier one.
    EXPECT_EQ(m_profile->GetInt("General", "MainWndX", -9), -9);
    EXPECT_EQ(GetRememberedFolder("Fonts"), "");
}

TEST_F(PlacementTest, RememberedFoldersHaveNoLengthLimit)
{
    RememberFolder("/usr/share/fonts/a.gsd", "Fonts");
    EXPECT_EQ(GetRememberedFolder("Fonts"), "/usr/share/fonts/");
    std::string deep = "/tmp";
    // Forty folder names of 25 characters plus their numbers, after "/tmp", make a path of 1074
    // characters.
    for (int i = 0; i < 40; ++i)
        deep += "/folder-with-a-long-name-" + std::to_string(i);
    RememberFolder(deep + "/font file.pfb", "EPSOpen");
    EXPECT_EQ(GetRememberedFolder("EPSOpen"), deep + "/");
    // A relative path is taken from the current folder.
    RememberFolder("b.gsd", "EPSSave");
    EXPECT_EQ(GetRememberedFolder("EPSSave"), std::filesystem::current_path().string() + "/");
    EXPECT_EQ(GetRememberedFolder("Nothing"), "");
}

// A corner moves only by the overhang: a bottom at 937 + 400 = 1337 exceeds 1024, so y becomes
// 1024 - 400 = 624. For the height of 1100 that sum gives -76, and the top edge wins with 0.
TEST(KeepInside, MovesARectangleNoFurtherThanItTakesIntoTheArea)
{
    const QRect area(0, 0, 1280, 1024);
    const struct {
        QRect wanted;
        QPoint corner;
    } cases[] = {
        {{100, 100, 300, 400}, {100, 100}},    // inside: stays
        {{100, 937, 300, 400}, {100, 624}},    // below the bottom edge
        {{1200, 50, 300, 400}, {980, 50}},     // past the right edge
        {{-40, -10, 300, 400}, {0, 0}},        // above and left of it
        {{5000, 4000, 300, 400}, {980, 624}},  // on no screen at all
        {{500, 500, 300, 1100}, {500, 0}},     // higher than the area
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepInside(c.wanted, area), c.corner) << c.wanted.x() << "," << c.wanted.y();
    // Another area's origin counts; an empty area moves nothing.
    EXPECT_EQ(KeepInside(QRect(0, 0, 100, 100), QRect(1280, 30, 1024, 738)), QPoint(1280, 30));
    EXPECT_EQ(KeepInside(QRect(7, 9, 100, 100), QRect()), QPoint(7, 9));
}

}  // namespace
}  // namespace morvane
