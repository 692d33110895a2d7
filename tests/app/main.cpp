// The application tests run inside an application object, without a display,
// and with the user's folders (profile, data, cache) in a scratch folder, so
// no test writes into the home folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QClipboard>

// Every test meets an empty clipboard: what an earlier test copied would
// otherwise enable Paste and the like in the next one.
class ClearClipboard : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { QGuiApplication::clipboard()->clear(); }
};

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/morvane-app-home-XXXXXX";
    const std::string home = mkdtemp(pattern);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        std::string folder = home + "/" + name;
        std::filesystem::create_directories(folder);
        setenv(name, folder.c_str(), 1);
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ClearClipboard);
    int result = RUN_ALL_TESTS();
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return result;
}
