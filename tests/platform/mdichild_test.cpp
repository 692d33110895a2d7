// The MDI child base: its kind reports, status routing and its normal
// rectangle in a placement stored in a temporary INI file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "platform/iniprofile.h"
#include "platform/mdichild.h"
#include "platform/placement.h"
#include "platform_helpers.h"

namespace morvane {
namespace {

class MdiChildTest : public testing::Test {
protected:
    TempProfile m_temp;
    std::unique_ptr<CIniProfile>& m_profile = m_temp.profile;
};

TEST_F(MdiChildTest, AMinimisedChildKeepsItsNormalRectangleAndABarIsNeverRestored)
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
    SaveWindowPlacement(m_profile.get(), child, "FontChart", "Window", 7);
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
    LoadWindowPlacement(m_profile.get(), again, "FontChart", "Window", 7);
    EXPECT_EQ(again->size(), QSize(350, 250));
}

class KindHost : public IChildWindowHost {
public:
    std::vector<int32_t> kinds;
    int helps = 0;
    CPTMDIChildWnd* child = nullptr;
    std::vector<std::pair<uint32_t, std::string>> panes;
    void SetActiveWindowKind(int32_t kind) override { kinds.push_back(kind); }
    bool SetStatusPaneText(uint32_t paneId, const std::string& text) override
    {
        panes.emplace_back(paneId, text);
        return paneId == 112;
    }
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

    // Status text goes to the host's panes; a pane it does not show answers
    // false, and a child without a host sets nothing.
    EXPECT_TRUE(glyph->SetStatusPaneText(112, "X: 10"));
    EXPECT_FALSE(glyph->SetStatusPaneText(115, "Symbol: A"));
    EXPECT_EQ(host.panes.size(), 2u);
    CPTMDIChildWnd orphan(nullptr);
    EXPECT_FALSE(orphan.SetStatusPaneText(112, "X: 10"));
}

}  // namespace
}  // namespace morvane
