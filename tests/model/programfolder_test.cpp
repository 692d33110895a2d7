/*
 * Tests cutting a module path down to its folder, the calls that fill the global g_ProgramFolder,
 * and the reset of the global g_Options.
 */
#include "model/programfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "model/options.h"

namespace morvane {
namespace {

TEST(ProgramFolder, FolderOfModulePath)
{
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/usr/lib/morvane/morvane", "/usr/lib/morvane/"},
        {"/morvane", "/"},
        {"morvane", ""},
        {"", ""},
        {"dir/", "dir/"},
    };
    // The folder keeps its closing slash, so a file name can be appended directly. A path without
    // a slash gives an empty folder.
    for (const Case& c : cases) EXPECT_EQ(FolderOfModulePath(c.path), c.folder) << c.path;
}

TEST(ProgramFolder, InitAndSet)
{
    InitProgramFolder();
    ASSERT_FALSE(g_ProgramFolder.empty());
    EXPECT_EQ(g_ProgramFolder.back(), '/');
    // Holds only if the test program is named morvane_model_tests and lies in the folder found.
    EXPECT_TRUE(std::filesystem::exists(g_ProgramFolder + "morvane_model_tests"));

    SetProgramFolder("/tmp/fonts");
    EXPECT_EQ(g_ProgramFolder, "/tmp/fonts/");
    SetProgramFolder("/tmp/fonts/");
    EXPECT_EQ(g_ProgramFolder, "/tmp/fonts/");
    // An empty folder gets no slash added, since "/" alone would mean the root.
    SetProgramFolder("");
    EXPECT_EQ(g_ProgramFolder, "");
}

TEST(ProgramOptions, DefaultsAndReset)
{
    g_Options.overlapMode = 1;
    g_Options.autohintingHRatio = 1.5;
    // Two fields were moved off their defaults first, so a Reset without effect would fail below.
    g_Options.Reset();
    const CProgramOptions& o = g_Options;
    EXPECT_EQ(o.paintStyle, 15);
    EXPECT_EQ(o.editGridX, 100);
    EXPECT_EQ(o.editGridY, 100);
    EXPECT_EQ(o.fitAscender, 900);
    EXPECT_EQ(o.fitDescender, -200);
    EXPECT_EQ(o.trackingDistance, 50);
    EXPECT_EQ(o.autohintingMinHLen, 70);
    EXPECT_EQ(o.autohintingMinVLen, 70);
    EXPECT_EQ(o.autohintingMinHWidth, 20);
    EXPECT_EQ(o.autohintingMinVWidth, 20);
    EXPECT_EQ(o.autohintingMaxHWidth, 200);
    EXPECT_EQ(o.autohintingMaxVWidth, 200);
    EXPECT_EQ(o.autohintingHRatio, 2.0);
    EXPECT_EQ(o.autohintingVRatio, 2.0);
    EXPECT_EQ(o.autohintingRemoveHints, 0);
    EXPECT_EQ(o.overlapMode, 2);
}

}  // namespace
}  // namespace morvane
