// The metrics window tests run inside an application object, without a display,
// and with the user's folders (profile, data, cache) in a scratch folder, so
// no test writes into the home folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>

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
    int result = RUN_ALL_TESTS();
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return result;
}
