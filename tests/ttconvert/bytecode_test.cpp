// The bytecode layer: emitters and their state cache, the push merger, the
// size limit, the font program against its listing (through fontTools'
// disassembler) and the pre-program and control values.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ttconvert/bytecode.h"
#include "ttconvert/tools_helpers.h"

namespace morvane {
namespace {

using Bytes = std::vector<uint8_t>;

// The buffer remembers axis, rounding state and rp0 and emits an instruction only on a change.
// Init sets this memory to the TrueType defaults, so the first three calls add nothing.
TEST(InstructionBuffer, StateCacheSuppressesRedundantInstructions)
{
    InstructionBuffer b;
    b.Init();
    b.SetVectors(AXIS_X);           // the default: nothing
    b.SetRoundState(ROUND_STATE_GRID);  // the default: nothing
    b.SetRp0(0);                    // the default: nothing
    EXPECT_EQ(b.GetLength(), 0);
    b.SetVectors(AXIS_Y);
    b.SetVectors(AXIS_Y);
    // MIAP takes the control value number from the top of the stack, so point 7 is pushed first
    // and control value 4 second. It also sets rp0 to the point.
    b.EmitMiap(4, 7, true);
    b.EmitMiap(4, 9, true);
    b.SetRp0(9);  // cached by the MIAP
    b.SetRoundState(ROUND_STATE_DOWN);
    b.SetRoundState(ROUND_STATE_DOWN);
    b.SetRoundState(9);  // no such state: nothing emitted, cached
    // Grid rounding is emitted again because the remembered state is now 9; nothing may assume the
    // default still holds.
    b.SetRoundState(ROUND_STATE_GRID);
    b.EmitIup();
    b.EmitIup();
    // In order: SVTCA[y] once, two MIAPs with their pushes, 0x7D for rounding down, 0x18 for
    // rounding to grid, and one IUP for each axis from the two EmitIup calls together.
    EXPECT_EQ(b.Bytes(), (Bytes{0x00, 0xB9, 0, 7, 0, 4, 0x3F, 0xB9, 0, 9, 0, 4, 0x3F, 0x7D, 0x18, 0x30, 0x31}));
}

// Every case starts from a fresh buffer after Init, with rp0 at 0, so its bytes do not depend on
// the cases before it.
TEST(InstructionBuffer, Emitters)
{
    struct Case {
        const char* what;
        void (*emit)(InstructionBuffer&);
        Bytes bytes;
    };
    // Words are pushed high byte first, so -2 is FF FE and 300 is 1, 44. MIRP starts from 0xE0 and
    // adds 0x10 to set rp0, 0x08 for the minimum distance and 0x04 to round: all three give 0xFC.
    // MDRP does the same from 0xC0, but its unrounded form, 0xD0, has no minimum distance either.
    const Case cases[] = {
        {"PUSHB", [](InstructionBuffer& b) { b.PushByte(7); }, {0xB0, 7}},
        {"PUSHB[1]", [](InstructionBuffer& b) { b.PushBytes2(1, 2); }, {0xB1, 1, 2}},
        {"PUSHW", [](InstructionBuffer& b) { b.PushWord(-2); }, {0xB8, 0xFF, 0xFE}},
        {"PUSHW[5]",
         [](InstructionBuffer& b) { b.PushWords6(1, 2, 3, 4, 5, 300); },
         {0xBD, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 44}},
        {"MDAP", [](InstructionBuffer& b) { b.EmitMdap(3, false); }, {0xB8, 0, 3, 0x2E}},
        {"MIRP set rp0 round", [](InstructionBuffer& b) { b.EmitMirp(2, 5, true, true); }, {0xB9, 0, 5, 0, 2, 0xFC}},
        {"MIRP set rp0", [](InstructionBuffer& b) { b.EmitMirp(2, 5, true, false); }, {0xB9, 0, 5, 0, 2, 0xF8}},
        {"MIRP round", [](InstructionBuffer& b) { b.EmitMirp(2, 5, false, true); }, {0xB9, 0, 5, 0, 2, 0xEC}},
        {"MIRP", [](InstructionBuffer& b) { b.EmitMirp(2, 5, false, false); }, {0xB9, 0, 5, 0, 2, 0xE8}},
        {"MDRP from rp0", [](InstructionBuffer& b) { b.EmitMdrp(0, 5, true, true); }, {0xB8, 0, 5, 0xDC}},
        {"MDRP with SRP0", [](InstructionBuffer& b) { b.EmitMdrp(3, 5, true, false); }, {0xB8, 0, 3, 0x10, 0xB8, 0, 5, 0xD0}},
        {"MDRP then from the moved point",
         [](InstructionBuffer& b) {
             b.EmitMdrp(3, 5, true, true);
             // The first MDRP made point 5 the new rp0, so moving from point 5 needs no SRP0 in
             // front.
             b.EmitMdrp(5, 6, true, true);
         },
         {0xB8, 0, 3, 0x10, 0xB8, 0, 5, 0xDC, 0xB8, 0, 6, 0xDC}},
        {"no rp0 cached", [](InstructionBuffer& b) { b.ForgetRp0(); b.SetRp0(0); }, {0xB8, 0, 0, 0x10}},
    };
    for (const Case& c : cases) {
        InstructionBuffer b;
        b.Init();
        c.emit(b);
        EXPECT_EQ(b.Bytes(), c.bytes) << c.what;
    }
}

// Merging collects the values of all pushes into one push at the start. Since the last value
// pushed is used first, later pushes go in first: {1, 2} and then {9} become 9, 1, 2, and the
// first instruction still finds 2 on top.
TEST(InstructionBuffer, MergePushes)
{
    struct Case {
        const char* what;
        Bytes program;
        Bytes merged;
    };
    Bytes many;
    // The count of NPUSHB and NPUSHW is a single byte, so 255 values are the most that one push
    // can hold. With 128 * 2 = 256 the program is left as it is.
    for (int i = 0; i < 128; ++i) many.insert(many.end(), {0xB1, 1, 2, 0x21});  // 256 values
    Bytes most;
    for (int i = 0; i < 85; ++i) most.insert(most.end(), {0xB2, 1, 2, 3, 0x21});  // 255 values
    // 0x40 is NPUSHB, followed by its count and the 255 values.
    Bytes mostMerged = {0x40, 255};
    for (int i = 0; i < 85; ++i) mostMerged.insert(mostMerged.end(), {1, 2, 3});
    std::reverse(mostMerged.begin() + 2, mostMerged.end());
    // Values of one push stay in order; pushes are stacked last first.
    for (size_t k = 2; k < mostMerged.size(); k += 3) std::swap(mostMerged[k], mostMerged[k + 2]);
    // The POPs stay behind the merged push in their old order and number.
    mostMerged.insert(mostMerged.end(), 85, 0x21);
    // One value outside 0 to 255 turns the whole push into words (0x41), as with 300 or -1,
    // because byte pushes are not sign-extended. A word that fits a byte, such as 7, goes in as a
    // byte. A push with fewer values than it announces leaves the program unchanged.
    const Case cases[] = {
        {"bytes only", {0xB1, 1, 2, 0x2B, 0xB0, 9, 0x2F}, {0x40, 3, 9, 1, 2, 0x2B, 0x2F}},
        {"a word above 255", {0xB1, 1, 2, 0x2B, 0xB8, 1, 44, 0x2F}, {0x41, 3, 1, 44, 0, 1, 0, 2, 0x2B, 0x2F}},
        {"a negative word", {0xB8, 0xFF, 0xFF, 0x21}, {0x41, 1, 0xFF, 0xFF, 0x21}},
        {"NPUSHB and NPUSHW", {0x40, 2, 5, 6, 0x5D, 0x41, 1, 0, 7, 0x21}, {0x40, 3, 7, 5, 6, 0x5D, 0x21}},
        {"no pushes", {0x30, 0x31}, {0x30, 0x31}},
        {"255 values", most, mostMerged},
        {"256 values stay", many, many},
        {"a push cut short stays", {0xB1, 1}, {0xB1, 1}},
    };
    for (const Case& c : cases) {
        InstructionBuffer b;
        b.Init();
        b.SetBytes(c.program.data(), static_cast<int32_t>(c.program.size()));
        EXPECT_EQ(b.CopyOutOptimized(), c.merged) << c.what;
    }
}

// A program past the limit is refused as a whole: the flag is set and the copies come out empty,
// so a truncated program can never be taken for a complete one.
TEST(InstructionBuffer, ProgramsPastTheLimitAreRefused)
{
    InstructionBuffer b;
    b.Init();
    // Each PushWord writes three bytes, the opcode and a word, and 21845 * 3 = 65535.
    for (int i = 0; i < 21845; ++i) b.PushWord(i);  // exactly 65535 bytes
    EXPECT_FALSE(b.Overflowed());
    EXPECT_EQ(b.GetLength(), kMaxProgramBytes);
    b.EmitByte(0x21);
    EXPECT_TRUE(b.Overflowed());
    EXPECT_EQ(b.GetLength(), kMaxProgramBytes);  // nothing written past the limit
    EXPECT_TRUE(b.CopyOut().empty());
    // Merging must not bring the refused program back, even though it usually makes programs
    // shorter.
    b.MergePushes();  // nothing for a refused program
    EXPECT_TRUE(b.CopyOutOptimized().empty());

    const Bytes big(70000, 0x21);
    InstructionBuffer c;
    c.Init();
    // The limit holds for bytes set in one go as well as for single emits.
    c.SetBytes(big.data(), static_cast<int32_t>(big.size()));
    EXPECT_TRUE(c.Overflowed());

    // A kept font program: handled while the functions still fit, refused
    // beyond.
    const Bytes kept(60000, 0x21);
    CFontProgramBuffer fits(kept.data(), static_cast<int32_t>(kept.size()), 8);
    EXPECT_FALSE(fits.Overflowed());
    EXPECT_GT(fits.GetLength(), 60000);
    // The third argument is the number of functions already in the kept program; the ten of our
    // own come on top, 8 + 10 = 18.
    EXPECT_EQ(fits.FunctionCount(), 18);
    // This leaves 135 bytes below the limit, which is not enough for the ten functions.
    const Bytes huge(65400, 0x21);
    CFontProgramBuffer refused(huge.data(), static_cast<int32_t>(huge.size()), 8);
    EXPECT_TRUE(refused.Overflowed());
    EXPECT_TRUE(refused.CopyOut().empty());
}

// fontTools' disassembly of a font program as "N: body" lines of the listing.
std::map<int, std::string> FunctionListing(const Bytes& fpgm, int first)
{
    std::map<int, std::string> functions;
    std::vector<std::string> lines = testing::Disassemble(fpgm);
    int current = -1;
    std::string body;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = testing::ListingForm(lines[i]);
        // A function begins with the push of its number followed by FDEF, so the loop has to look
        // one line ahead to tell this push from one inside a body.
        if (i + 1 < lines.size() && lines[i + 1].rfind("FDEF", 0) == 0 && line.rfind("PUSHW ", 0) == 0) {
            // Subtracting first makes the keys start at 0 again, so the result can be compared
            // with the listing wherever the functions were numbered from.
            current = std::stoi(line.substr(6)) - first;
            body.clear();
            // Steps over the FDEF line, which is not part of the body.
            ++i;
            continue;
        }
        if (line == "ENDF") {
            functions[current] = body;
            current = -1;
            continue;
        }
        if (current < 0) continue;  // kept instructions before the functions
        if (!body.empty()) body += ", ";
        body += line;
    }
    return functions;
}

std::map<int, std::string> ExpectedListing(int first)
{
    std::ifstream in(MORVANE_TEST_DATA "/font_program.txt");
    std::map<int, std::string> functions;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The body starts after the first colon and space; the number in front becomes the key
        // below, where stoi stops at the colon.
        std::string body = line.substr(line.find(": ") + 2);
        // Calls name functions by number.
        for (const char* call : {"PUSHW 1, LOOPCALL", "PUSHW 6, LOOPCALL"}) {
            const size_t at = body.find(call);
            // Seven characters are "PUSHW " and one digit. With first = 1, "PUSHW 6, LOOPCALL"
            // becomes "PUSHW 7, LOOPCALL", while the keys of the map stay unshifted.
            if (at != std::string::npos)
                body.replace(at, 7, "PUSHW " + std::to_string(first + (call[6] - '0')));
        }
        functions[std::stoi(line)] = body;
    }
    return functions;
}

TEST(FontProgram, DisassemblesAsItsListing)
{
    if (!testing::HaveFontTools()) GTEST_SKIP() << "needs python3-fonttools";
    const std::map<int, std::string> expected = ExpectedListing(0);
    ASSERT_EQ(expected.size(), 10u);
    CFontProgramBuffer fresh;
    EXPECT_EQ(fresh.FunctionCount(), 10);
    EXPECT_EQ(FunctionListing(fresh.CopyOut(), 0), expected);

    // After a kept font program the functions are numbered on from its count
    // and call each other by those numbers.
    const Bytes kept = {0xB0, 0, 0x2C, 0xB0, 1, 0x21, 0x2D};  // function 0: PUSHB 1, POP
    CFontProgramBuffer appended(kept.data(), static_cast<int32_t>(kept.size()), 1);
    const Bytes out = appended.CopyOut();
    ASSERT_GE(out.size(), kept.size());
    // The kept program must come first and unchanged, since its own calls rely on its function
    // numbers.
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), out.begin()));
    // Just the part behind the kept bytes is disassembled, with the numbers counted from 1.
    EXPECT_EQ(FunctionListing(Bytes(out.begin() + static_cast<ptrdiff_t>(kept.size()), out.end()), 1),
              ExpectedListing(1));
}

// The values lie in a fixed order: horizontal stems, vertical stems, top zones, bottom zones. A
// stem takes one value and a zone two, and the index functions depend on this layout.
TEST(ControlValues, StemsThenZones)
{
    CControlValueList cvt;
    cvt.AllocHStems(2);
    cvt.AddHStem(0, 80);
    cvt.AddHStem(1, 95);
    cvt.AllocVStems(1);
    cvt.AddVStem(0, 90);
    cvt.AllocTopZones(1);
    cvt.AddTopZone(0, 500, 15);
    cvt.AllocBottomZones(2);
    cvt.AddBottomZone(0, 0, 15);
    cvt.AddBottomZone(1, -200, 10);
    EXPECT_EQ(cvt.Values(), (std::vector<int16_t>{80, 95, 90, 500, 15, 0, 15, -200, 10}));
    EXPECT_EQ(cvt.FirstStemIndex(), 0);
    EXPECT_EQ(cvt.StemCount(), 3);
    EXPECT_EQ(cvt.FirstZoneIndex(), 3);
    EXPECT_EQ(cvt.ZoneCount(), 3);
    EXPECT_EQ(cvt.HStemIndex(1), 1);
    EXPECT_EQ(cvt.VStemIndex(0), 2);
    EXPECT_EQ(cvt.TopZoneIndex(0), 3);
    // Three stems, then one top zone of two values, put the bottom zones at 5 and 7. ZoneCount
    // counts zones, not values.
    EXPECT_EQ(cvt.BottomZoneIndex(1), 7);
    // Both lists have two entries, so 2 is the first index past the end.
    for (int32_t bad : {-1, 2, 100}) {
        EXPECT_EQ(cvt.HStemIndex(bad), -1);
        EXPECT_EQ(cvt.BottomZoneIndex(bad), -1);
    }
    EXPECT_EQ(cvt.GetByteLength(), 18);
    const Bytes bytes = cvt.CopyOut();
    // The last zone, -200 and 10, as big-endian words: -200 is 0xFF38.
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0xFF, 0x38, 0, 10}));

    CControlValueList kept;
    kept.InitFrom(bytes.data(), 5);  // an odd byte is dropped
    EXPECT_EQ(kept.Values(), (std::vector<int16_t>{80, 95}));
    // AddValue returns the index of the new value, which follows the two kept ones.
    EXPECT_EQ(kept.AddValue(7), 2);
    // Kept values are not known as stems, so there is no first stem to report.
    EXPECT_EQ(kept.FirstStemIndex(), -1);
}

TEST(PreProgram, CallsTheFontProgram)
{
    CFontProgramBuffer functions;
    struct Case {
        const char* what;
        int32_t firstStem, stems;
        std::vector<ThresholdCall> calls;
        int32_t firstZone, zones;
        Bytes bytes;
    };
    // The stem case pushes 0, 3, 2, 0: the first CALL takes function 0, the second function 2 with
    // first stem 0 and count 3. A threshold call pushes its sizes last to first and calls function
    // 8; zones go to function 7 with first index and count. Without stems, function 0 is still
    // called.
    const Case cases[] = {
        {"stems, thresholds and zones",
         0, 3, {{1, {10, 20, 30, 40}}}, 3, 2,
         {0xBB, 0, 0, 0, 3, 0, 2, 0, 0, 0x2B, 0x2B,
          0xBD, 0, 1, 0, 40, 0, 30, 0, 20, 0, 10, 0, 8, 0x2B,
          0xBA, 0, 3, 0, 2, 0, 7, 0x2B}},
        {"no stems", -1, 0, {}, 0, 1, {0xB8, 0, 0, 0x2B, 0xBA, 0, 0, 0, 1, 0, 7, 0x2B}},
        {"nothing", -1, 0, {}, -1, 0, {0xB8, 0, 0, 0x2B}},
    };
    for (const Case& c : cases) {
        CPreProgramBuffer prep(&functions);
        prep.EmitStemRounding(c.firstStem, c.stems);
        // Three extra places are for the calls below that are turned away; the count afterwards
        // must not include them.
        prep.AllocThresholdCalls(static_cast<int32_t>(c.calls.size()) + 3);
        for (const ThresholdCall& t : c.calls) prep.AddThresholdCall(t.cvt, t.ppem[0], t.ppem[1], t.ppem[2], t.ppem[3]);
        prep.AddThresholdCall(-1, 1, 2, 3, 4);  // no control value
        prep.AddThresholdCall(2, 0, 2, 3, 4);   // no first size
        prep.AddThresholdCall(2, 1, 0, 3, 4);
        EXPECT_EQ(prep.ThresholdCalls().size(), c.calls.size());
        // The emit calls append in the order they are made, so stems, thresholds and zones must
        // follow each other as in the expected bytes.
        prep.EmitThresholdCalls();
        prep.EmitZoneRounding(c.firstZone, c.zones);
        EXPECT_EQ(prep.FirstIndex(), c.firstZone);
        EXPECT_EQ(prep.IndexCount(), c.zones);
        EXPECT_EQ(prep.CopyOut(), c.bytes) << c.what;
    }
    // As fontTools reads them: stem rounding, a threshold call and zone rounding.
    const bool haveFontTools = testing::HaveFontTools();
    if (haveFontTools) {
        CPreProgramBuffer prep(&functions);
        prep.EmitStemRounding(0, 3);
        prep.AllocThresholdCalls(1);
        prep.AddThresholdCall(1, 10, 20, 30, 40);
        prep.EmitThresholdCalls();
        prep.EmitZoneRounding(3, 2);
        std::vector<std::string> listing;
        for (const std::string& line : testing::Disassemble(prep.CopyOut())) listing.push_back(testing::ListingForm(line));
        EXPECT_EQ(listing, (std::vector<std::string>{"PUSHW 0 3 2 0", "CALL", "CALL", "PUSHW 1 40 30 20 10 8", "CALL",
                                                     "PUSHW 3 2 7", "CALL"}));
    }

    // A kept pre-program gets nothing appended.
    const Bytes kept = {0xB0, 1, 0x21};
    CPreProgramBuffer prep(kept.data(), 3);
    prep.EmitStemRounding(0, 3);
    prep.AddThresholdCall(1, 10, 20, 30, 40);
    prep.EmitThresholdCalls();
    prep.EmitZoneRounding(3, 2);
    EXPECT_EQ(prep.CopyOut(), kept);
    // The call is still recorded in the list, but it leads to no bytes.
    EXPECT_EQ(prep.ThresholdCalls().size(), 1u);
    // The skip comes last so that all byte checks above also run where fontTools is missing.
    if (!haveFontTools) GTEST_SKIP() << "python3-fonttools is not installed; the disassembly check was left out";
}

}  // namespace
}  // namespace morvane
