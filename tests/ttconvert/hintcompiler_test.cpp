// The hint compiler: control values and pre-program from the engine's stems
// and zones, and each kind's glyph instructions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ttconvert/hint_helpers.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"
#include "ttconvert/tools_helpers.h"

namespace morvane {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::AddCommand;
using testing::TestCommand;

// Control values: H stems 80, 95 (0, 1), V stem 90 (2), top zone 500/15
// (3, 4), bottom zone 0/15 (5, 6).
class HintCompilerTest : public ::testing::Test {
protected:
    // Gives every test the same small font at 48 ppem. The single threshold row belongs to H stem
    // 0; H stem 1 and the V stem have none, which is why just one call to function 8 shows up in
    // the pre-program.
    void SetUp() override
    {
        font_ = testing::MakeHintFont(
            testing::FontValues{}.Upm(1000).Blues({-15, 0, 500, 515}).StemH({80, 95}).StemV({90}));
        const StemPpemThresholds row{{19, 32, 44, 57}};
        font_->ttParams.hStems.SetRows(&row, 1);
        testing::TestContour contour;
        // Twenty points cover the point numbers the cases use, except the 300 of the word-sized
        // delta, which is there for its encoding alone.
        for (int16_t i = 0; i < 20; ++i) contour.push_back({static_cast<int16_t>(i * 10), static_cast<int16_t>(i * 7)});
        glyph_ = testing::MakeQuadGlyph({contour});
        engine_.Bind(font_.get(), glyph_.get());
        engine_.SetPpem(48);
    }
    // Replaces the engine's commands, compiles them in the order given, without ExecuteCommands,
    // and returns the unmerged bytes. An empty result means that no glyph program was made.
    Bytes Compile(const std::vector<TestCommand>& commands, CHintCompiler& compiler)
    {
        engine_.ClearCommands();
        for (const TestCommand& c : commands) AddCommand(engine_, c);
        compiler.SetEngine(&engine_);
        EXPECT_EQ(compiler.Compile(), 0);
        return compiler.GlyphProgram() ? compiler.GlyphProgram()->CopyOut() : Bytes{};
    }
    std::unique_ptr<CFontObject> font_;
    std::unique_ptr<CGlyph> glyph_;
    CHintEngine engine_;
};

TEST_F(HintCompilerTest, ControlValuesAndPreProgram)
{
    CHintCompiler compiler;
    ASSERT_TRUE(compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0).Ok());
    compiler.SetEngine(&engine_);
    compiler.BuildControlValues();
    // A zone gives two values, its flat edge and its height: the pair 500, 515 becomes 500 and 15,
    // and the pair -15, 0 becomes 0 and 15.
    EXPECT_EQ(compiler.ControlValues().Values(), (std::vector<int16_t>{80, 95, 90, 500, 15, 0, 15}));
    EXPECT_EQ(compiler.functionCount, 10);
    // Functions 0 and 2 over the three stems, function 8 for H stem 0, then
    // function 7 over the two zones.
    EXPECT_EQ(compiler.PreProgram()->CopyOut(),
              (Bytes{0xBB, 0, 0, 0, 3, 0, 2, 0, 0, 0x2B, 0x2B, 0xBD, 0, 0, 0, 57, 0, 44, 0, 32, 0, 19, 0, 8, 0x2B,
                     0xBA, 0, 3, 0, 2, 0, 7, 0x2B}));
}

TEST_F(HintCompilerTest, GlyphPrograms)
{
    CHintCompiler compiler;
    ASSERT_TRUE(compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0).Ok());
    compiler.SetEngine(&engine_);
    compiler.BuildControlValues();
    // One compiler serves all the cases in turn, so a case also shows that no state is left over
    // from the glyph program before it.
    struct Case {
        const char* what;
        std::vector<TestCommand> commands;
        // A program that opens with 0x00 (SVTCA to y) has y commands; x is the default and needs
        // no instruction. The closing 0x30 0x31 are the two IUP instructions, and they are there
        // even when no command yields code.
        Bytes bytes;
    };
    // In a link, 0x10 sets rp0 to the first point. The V stem link from point 0 leaves it out
    // because rp0 starts at 0, while after a stem's CALL the same link from point 0 writes it
    // again. Delta bytes hold ppem minus 9 in the upper four bits and the step in the lower: at 20
    // ppem amount 2 is 11 x 16 + 9 = 185. Each instruction spans 16 sizes, so 20 to 30 splits
    // after 24 (249), and nothing is left above 56.
    const Case cases[] = {
        {"bottom zone and a y stem with a standard width",
         {{2, {0, 0}}, {6, {3, 7, 0}}},
         {0x00, 0xB9, 0, 0, 0, 5, 0x3F, 0xBB, 0, 7, 0, 0, 0, 3, 0, 4, 0x2B, 0x30, 0x31}},
        {"a stem without a standard width", {{5, {3, 7, -1}}}, {0xBA, 0, 7, 0, 3, 0, 3, 0x2B, 0x30, 0x31}},
        {"the stem's rp0 is not trusted",
         {{5, {3, 7, -1}}, {3, {0, 4, -2, 0}}},
         {0xBA, 0, 7, 0, 3, 0, 3, 0x2B, 0xB8, 0, 0, 0x10, 0xB8, 0, 4, 0xDC, 0x30, 0x31}},
        {"only band and empty kinds",
         {{9, {0, 0}}, {10, {0, 0}}, {11, {0, 0}}, {12, {0, 0, -1}}, {15, {0, 0}}, {16, {0, 1}}, {17, {0, 1}},
          {18, {0, 0, 0}}, {19, {0, 0, 0}}},
         {0x30, 0x31}},
        {"top zone", {{1, {2, 0}}}, {0x00, 0xB9, 0, 2, 0, 3, 0x3F, 0x30, 0x31}},
        {"zone without a control value: rounded only", {{1, {2, 5}}}, {0x00, 0xB8, 0, 2, 0x2F, 0x30, 0x31}},
        {"two y commands, one SVTCA", {{2, {0, 0}}, {8, {5, 0}}},
         {0x00, 0xB9, 0, 0, 0, 5, 0x3F, 0xB8, 0, 5, 0x2F, 0x30, 0x31}},
        {"x only: no SVTCA", {{7, {5, 0}}}, {0xB8, 0, 5, 0x2F, 0x30, 0x31}},
        {"round up then back to grid", {{7, {5, 2}}}, {0x7C, 0xB8, 0, 5, 0x2F, 0x18, 0x30, 0x31}},
        {"round to half grid", {{8, {5, 3}}}, {0x00, 0x19, 0xB8, 0, 5, 0x2F, 0x18, 0x30, 0x31}},
        {"link with a standard width", {{4, {1, 6, 1, 0}}}, {0x00, 0xB8, 0, 1, 0x10, 0xB9, 0, 6, 0, 1, 0xFC, 0x30, 0x31}},
        {"link x with a V stem", {{3, {0, 6, 0, 0}}}, {0xB9, 0, 6, 0, 2, 0xFC, 0x30, 0x31}},
        {"link, one-pixel minimum", {{3, {2, 6, -2, 0}}}, {0xB8, 0, 2, 0x10, 0xB8, 0, 6, 0xDC, 0x30, 0x31}},
        {"link, no stem, no rounding", {{3, {2, 6, -1, -1}}}, {0xB8, 0, 2, 0x10, 0xB8, 0, 6, 0xD0, 0x30, 0x31}},
        {"link, no stem, rounded down",
         {{3, {2, 6, -1, 1}}},
         {0xB8, 0, 2, 0x10, 0xB8, 0, 6, 0xD0, 0x7D, 0xB8, 0, 6, 0x2F, 0x18, 0x30, 0x31}},
        {"interpolation", {{14, {5, 1, 9}}}, {0x00, 0xBA, 0, 5, 0, 1, 0, 9, 0x11, 0x12, 0x39, 0x30, 0x31}},
        {"delta over two bands",
         {{21, {4, 2, 20, 30}}},
         {0x00, 0x40, 11, 185, 4, 201, 4, 217, 4, 233, 4, 249, 4, 5, 0x5D,
          0x40, 13, 9, 4, 25, 4, 41, 4, 57, 4, 73, 4, 89, 4, 6, 0x71, 0x30, 0x31}},
        {"delta in the third band, negative", {{20, {4, -8, 41, 41}}}, {0x40, 3, 0, 4, 1, 0x72, 0x30, 0x31}},
        {"delta above 56: nothing", {{20, {4, 2, 60, 70}}}, {0x30, 0x31}},
        {"delta of 0 or beyond a pixel: dropped", {{20, {4, 0, 9, 9}}, {20, {4, 9, 9, 9}}, {21, {4, -9, 9, 9}}},
         {0x30, 0x31}},
        {"delta on point 300: words",
         {{20, {300, 1, 9, 10}}},
         {0x41, 5, 0, 8, 1, 44, 0, 24, 1, 44, 0, 2, 0x5D, 0x30, 0x31}},
        {"final delta after the interpolation",
         {{7, {5, 0}}, {23, {3, 8, 9, 9}}},
         {0xB8, 0, 5, 0x2F, 0x30, 0x31, 0x00, 0x40, 3, 15, 3, 1, 0x5D}},
    };
    for (const Case& c : cases) EXPECT_EQ(Compile(c.commands, compiler), c.bytes) << c.what;
    // An empty command list compiles without error but gives no program at all, not even the two
    // IUPs.
    engine_.ClearCommands();
    EXPECT_EQ(compiler.Compile(), 0);
    EXPECT_EQ(compiler.GlyphProgram(), nullptr);
    // The longest case is the delta over two bands: 1 byte for SVTCA, 14 and 16 for the two
    // deltas, and 2 for the IUPs make 33. The empty compile before this line does not reset it.
    EXPECT_EQ(compiler.largestGlyphProgram, 33);
}

TEST_F(HintCompilerTest, ExampleDisassemblesAsStated)
{
    if (!testing::HaveFontTools()) GTEST_SKIP() << "needs python3-fonttools";
    CHintCompiler compiler;
    ASSERT_TRUE(compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0).Ok());
    compiler.SetEngine(&engine_);
    compiler.BuildControlValues();
    // The return value is not needed; the program stays in the compiler and is read from there in
    // both forms below.
    Compile({{2, {0, 0}}, {6, {3, 7, 0}}}, compiler);
    std::vector<std::string> listing;
    for (const std::string& line : testing::Disassemble(compiler.GlyphProgram()->CopyOut()))
        listing.push_back(testing::ListingForm(line));
    EXPECT_EQ(listing, (std::vector<std::string>{"SVTCA[0]", "PUSHW 0 5", "MIAP[1]", "PUSHW 7 0 3 4", "CALL", "IUP[0]",
                                                 "IUP[1]"}));
    listing.clear();
    for (const std::string& line : testing::Disassemble(compiler.GlyphProgram()->CopyOutOptimized()))
        listing.push_back(testing::ListingForm(line));
    // The merged push holds the values of the later CALL first and those of MIAP last, because the
    // stack gives back the last value first: MIAP takes 5 and 0, then CALL takes 4, 3, 0 and 7.
    EXPECT_EQ(listing, (std::vector<std::string>{"NPUSHB 7 0 3 4 0 5", "SVTCA[0]", "MIAP[1]", "CALL", "IUP[0]",
                                                 "IUP[1]"}));
}

TEST_F(HintCompilerTest, KeptProgramsAreCalledFromEveryGlyph)
{
    // A kept font program of 5 functions, a kept pre-program and two kept
    // control values; H stems 80, 95 and one threshold record.
    const Bytes fpgm = {0xB0, 0, 0x2C, 0x2D};
    // This program pushes a 1 and pops it again, so it has bytes to compare but no effect.
    const Bytes prep = {0xB0, 1, 0x21};
    // Control values are big-endian words, so these four bytes are 100 and 200.
    const Bytes cvt = {0, 100, 0, 200};
    CHintCompiler compiler;
    ASSERT_TRUE(compiler.Setup(prep.data(), 3, fpgm.data(), 4, cvt.data(), 4, true, 5).Ok());
    // The 5 is taken from the argument, not counted in the program, which defines a single
    // function; the compiler's own 10 come on top.
    EXPECT_EQ(compiler.functionCount, 15);
    compiler.SetEngine(&engine_);
    compiler.BuildControlValues();
    // The kept pre-program stays untouched, so the stem setup that otherwise stands there has to
    // open each glyph program instead.
    EXPECT_EQ(compiler.PreProgram()->CopyOut(), prep);
    EXPECT_EQ(compiler.ControlValues().Values(), (std::vector<int16_t>{100, 200, 80, 95, 90, 500, 15, 0, 15}));
    const Bytes out = compiler.FontProgram()->CopyOut();
    EXPECT_TRUE(std::equal(fpgm.begin(), fpgm.end(), out.begin()));
    // The compiler's functions follow the kept bytes, and the first of them is defined under
    // number 5, right after the kept ones.
    EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), (Bytes{0xB8, 0, 5, 0x2C}));

    // Functions 5 (0) and 7 (2) over the stems from value 2, then function 13
    // (8) for H stem 0 (value 2).
    const Bytes preamble = {0xBB, 0, 2, 0, 3, 0, 7, 0, 5, 0x2B, 0x2B, 0xBD, 0, 2, 0, 57, 0, 44, 0, 32, 0, 19, 0, 13, 0x2B};
    Bytes expected = preamble;
    // Function 3 for an x stem without a standard width is now 3 + 5 = 8.
    expected.insert(expected.end(), {0xBA, 0, 7, 0, 3, 0, 8, 0x2B, 0x30, 0x31});
    EXPECT_EQ(Compile({{5, {3, 7, -1}}}, compiler), expected);
    expected = preamble;
    // The bottom zone's control value was 5 and moves to 7 behind the two kept values.
    expected.insert(expected.end(), {0x00, 0xB9, 0, 0, 0, 7, 0x3F, 0x30, 0x31});
    EXPECT_EQ(Compile({{2, {0, 0}}}, compiler), expected);
}

TEST_F(HintCompilerTest, OversizedProgramsAreRefused)
{
    CHintCompiler compiler;
    ASSERT_TRUE(compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0).Ok());
    compiler.SetEngine(&engine_);
    compiler.BuildControlValues();
    engine_.ClearCommands();
    for (int i = 0; i < 9000; ++i) AddCommand(engine_, {14, {5, 1, 9}});  // 8 bytes each
    // A refused program reports 1, leaves no glyph program behind and does not count towards the
    // largest size.
    EXPECT_EQ(compiler.Compile(), 1);
    EXPECT_EQ(compiler.GlyphProgram(), nullptr);
    EXPECT_EQ(compiler.largestGlyphProgram, 0);

    // 65500 bytes still fit a 16-bit length, unlike the 70000 of the pre-program below, yet both
    // setups have to be refused.
    const Bytes big(65500, 0x21);
    CHintCompiler kept;
    IoStatus s = kept.Setup(nullptr, 0, big.data(), static_cast<int32_t>(big.size()), nullptr, 0, true, 3);
    EXPECT_FALSE(s.Ok());
    EXPECT_NE(s.reason.find("font program"), std::string::npos) << s.reason;
    const Bytes hugePrep(70000, 0x21);
    s = kept.Setup(hugePrep.data(), static_cast<int32_t>(hugePrep.size()), nullptr, 0, nullptr, 0, true, 3);
    EXPECT_FALSE(s.Ok());
}

}  // namespace
}  // namespace morvane
