// Window placement and remembered folders against a temporary INI file; the
// MDI child base's kind reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMainWindow>

#include "app/appprofile.h"
#include "app/placement.h"
#include "platform/iniprofile.h"

namespace morvane {
namespace {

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
        SetAppProfile(nullptr);
        m_profile.reset();
        std::filesystem::remove_all(m_dir);
    }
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
    EXPECT_EQ(m_profile->GetInt("General", "MainWndState", -9), 1);
    EXPECT_EQ(m_profile->GetInt("General", "MainWndWidth", -9), 400);
    EXPECT_EQ(m_profile->GetInt("General", "MainWndHeight", -9), 300);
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
    SetAppProfile(m_profile.get());
}

TEST_F(PlacementTest, AMinimisedChildKeepsItsNormalRectangleAndABarIsNeverRestored)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* child = new CPTMDIChildWnd(nullptr);
    child->setWidget(new QWidget);
    area.addSubWindow(child);
    child->setGeometry(20, 30, 400, 300);
    child->show();
    QCoreApplication::processEvents();
    child->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(child->isMinimized());
    ASSERT_LT(child->height(), 100) << "a minimised child is a title bar";
    SaveWindowPlacement(child, "FontChart", "Window", 7);
    EXPECT_EQ(m_profile->GetInt("FontChart", "WindowX", -9), 20);
    EXPECT_EQ(m_profile->GetInt("FontChart", "WindowY", -9), 30);
    EXPECT_EQ(m_profile->GetInt("FontChart", "WindowWidth", -9), 400);
    EXPECT_EQ(m_profile->GetInt("FontChart", "WindowHeight", -9), 300);

    // A title bar stored by an older start is not restored: the window
    // keeps the size it has.
    m_profile->WriteInt("FontChart", "WindowWidth", 196);
    m_profile->WriteInt("FontChart", "WindowHeight", 24);
    auto* again = new CPTMDIChildWnd(nullptr);
    again->setWidget(new QWidget);
    area.addSubWindow(again);
    again->resize(350, 250);
    LoadWindowPlacement(again, "FontChart", "Window", 7);
    EXPECT_EQ(again->size(), QSize(350, 250));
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
    EXPECT_EQ(m_profile->GetInt("General", "MainWndX", -9), -9);
    EXPECT_EQ(GetRememberedFolder("Fonts"), "");
}

TEST_F(PlacementTest, RememberedFoldersHaveNoLengthLimit)
{
    RememberFolder("/usr/share/fonts/a.gsd", "Fonts");
    EXPECT_EQ(GetRememberedFolder("Fonts"), "/usr/share/fonts/");
    std::string deep = "/tmp";
    for (int i = 0; i < 40; ++i)
        deep += "/folder-with-a-long-name-" + std::to_string(i);
    RememberFolder(deep + "/font file.pfb", "EPSOpen");
    EXPECT_EQ(GetRememberedFolder("EPSOpen"), deep + "/");
    // A relative path is taken from the current folder.
    RememberFolder("b.gsd", "EPSSave");
    EXPECT_EQ(GetRememberedFolder("EPSSave"), std::filesystem::current_path().string() + "/");
    EXPECT_EQ(GetRememberedFolder("Nothing"), "");
}

class KindHost : public IChildWindowHost {
public:
    std::vector<int32_t> kinds;
    int helps = 0;
    CPTMDIChildWnd* child = nullptr;
    void SetActiveWindowKind(int32_t kind) override { kinds.push_back(kind); }
    intptr_t OnCommandHelp(uintptr_t, intptr_t) override
    {
        ++helps;
        // A second request while the first runs answers 0.
        EXPECT_EQ(child->OnCommandHelp(0, 0), 0);
        return 42;
    }
};

template <int32_t Kind>
class KindChild : public CPTMDIChildWnd {
public:
    using CPTMDIChildWnd::CPTMDIChildWnd;
    int32_t GetWindowKind() const override { return Kind; }
};

TEST(MdiChildBase, ReportsKindsWithoutZeroInBetween)
{
    KindHost host;
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* chart = new KindChild<3>(&host);
    chart->setWidget(new QWidget);
    auto* glyph = new KindChild<2>(&host);
    glyph->setWidget(new QWidget);
    area->addSubWindow(chart);
    area->addSubWindow(glyph);
    frame.show();
    chart->show();
    glyph->show();
    area->setActiveSubWindow(chart);
    QCoreApplication::processEvents();
    host.kinds.clear();
    area->setActiveSubWindow(glyph);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.kinds, (std::vector<int32_t>{2}));
    area->setActiveSubWindow(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.kinds, (std::vector<int32_t>{2, 0}));

    host.child = glyph;
    EXPECT_EQ(glyph->OnCommandHelp(1, 2), 42);
    EXPECT_EQ(host.helps, 1);
}

}  // namespace
}  // namespace morvane
