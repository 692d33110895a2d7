// The editor tests run inside an application object, without a display.

#include <gtest/gtest.h>

#include <cstdlib>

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
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ClearClipboard);
    return RUN_ALL_TESTS();
}
