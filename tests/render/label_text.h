#pragma once
// Measuring the labels' text on a window's surface: the rows of image pixels
// that hold ink of the text's colour, beside the cap height of the desktop's
// small font at the surface's scale; and running a test again in a copy of
// the test program started at a screen scale of 2.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QFont>
#include <QFontMetrics>

#include "platform/gdi.h"
#include "platform/system.h"

namespace morvane::test {

// The cap height, in image pixels, of the desktop's small font drawn at a
// screen scale.
inline int32_t SmallFontCapHeight(int32_t scale)
{
    const CGdiFont small = SystemSmallFont();
    QFont font(AnsiToQString(small.faceName));
    font.setPixelSize((small.height < 0 ? -small.height : small.height) * scale);
    font.setStyleStrategy(QFont::NoAntialias);
    return QFontMetrics(font).capHeight();
}

// The rows of image pixels inside the rectangle (pixels of the program) that
// hold a pixel of ink; a column inked in every row of the rectangle (a rule,
// a separator) is no text and does not count.
template <class Ink>
int32_t TextInkRows(const CGdiBitmap& surface, const IntRect& rect, Ink ink)
{
    const int32_t s = surface.Scale();
    const int32_t left = std::max(rect.left, 0) * s, right = std::min(rect.right, surface.Width()) * s;
    const int32_t top = std::max(rect.top, 0) * s, bottom = std::min(rect.bottom, surface.Height()) * s;
    std::vector<bool> rule(static_cast<size_t>(std::max(right - left, 0)), true);
    for (int32_t x = left; x < right; ++x)
        for (int32_t y = top; y < bottom && rule[static_cast<size_t>(x - left)]; ++y)
            rule[static_cast<size_t>(x - left)] = ink(surface.ImagePixel(x, y));
    int32_t rows = 0;
    for (int32_t y = top; y < bottom; ++y) {
        bool inked = false;
        for (int32_t x = left; x < right && !inked; ++x)
            inked = !rule[static_cast<size_t>(x - left)] && ink(surface.ImagePixel(x, y));
        rows += inked ? 1 : 0;
    }
    return rows;
}

// The screen scale this run of the test program has (2 in the copy started
// by RunThisTestAtScaleTwo).
inline int32_t TestScale() { return std::getenv("MORVANE_TEST_AT_SCALE_2") != nullptr ? 2 : 1; }

// A screen scale is fixed when the application starts: runs the current test
// in a copy of this program started with a scale of 2 and expects it to pass.
// Does nothing inside that copy.
inline void RunThisTestAtScaleTwo()
{
    if (TestScale() == 2)
        return;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = "MORVANE_TEST_AT_SCALE_2=1 QT_SCALE_FACTOR=2 '" +
                                std::filesystem::read_symlink("/proc/self/exe").string() + "' --gtest_filter=" +
                                info->test_suite_name() + "." + info->name() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace morvane::test
