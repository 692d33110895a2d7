// The glyph window's commands on a glyph, without a window: what they change,
// the undo state and notices they send, and the glyph clipboard's refusal of
// bytes that are not a whole record.

#include "editor/commands/glyphcommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/commands/glyphclipboard.h"
#include "geometry/hittest.h"
#include "model/bytestream.h"
#include "editor/command_helpers.h"
#include "model/glyph_helpers.h"
#include "model/viewflags.h"

namespace morvane {
namespace {

using testing::AddComponent;
using testing::AddNode;
using testing::RecordingHost;
using testing::AddSquare;
using testing::Nodes;
using testing::NodeValue;
using testing::Pos;

using Fixture = testing::CommandFixture;

// Replaces the clipboard's content with one payload of the given format, so a test can offer the
// paste commands bytes that no copy command would produce. ASSERT_TRUE returns from the function
// it stands in, so a clipboard that fails to open ends this helper but not the calling test, which
// goes on with the old content.
void PutPayload(ClipboardFormat format, const std::vector<uint8_t>& bytes)
{
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.OpenClipboard());
    clipboard.EmptyClipboard();
    clipboard.SetClipboardData(format, bytes);
}

// --- Copy and Paste of a selection ---------------------------------------------------

TEST(GlyphClipboard, PasteAfterCopyAddsTheSelectionOffsetAndSelectedInEveryMaster)
{
    Fixture f(2);
    f.SelectNodes(4, 7);  // the second square
    // The snapshot comes after SelectNodes, so the headers of nodes 4 to 7 already carry
    // NODE_SELECTED. The checks below rely on this: old nodes are compared with the bit masked
    // out, pasted ones with it still set.
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    ASSERT_TRUE(CopySelectionCommand(f.Target()));
    EXPECT_TRUE(f.host.events.empty());  // copying changes nothing

    // The four copied nodes go behind the eight existing ones, so pasted node i is compared with
    // its source at i - 4: node 8 with node 4, node 11 with node 7.
    ASSERT_TRUE(PasteSelectionCommand(f.Target()));
    EXPECT_EQ(f.host.events, (std::vector<std::string>{"changing", "changed"}));
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_PASTE});
    const std::vector<NodeValue> after = Nodes(*f.Glyph());
    ASSERT_EQ(after.size(), 12u);
    for (size_t i = 0; i < 8; ++i) {
        // Masking the bit out of the expected header shows that paste deselects the old nodes. The
        // pasted contour is then the whole selection and the next command acts on it alone.
        EXPECT_EQ(after[i].header, before[i].header & ~NODE_SELECTED) << i;
        EXPECT_EQ(after[i].points, before[i].points) << i;
    }
    for (size_t i = 8; i < 12; ++i) {
        EXPECT_EQ(after[i].header, before[i - 4].header) << i;  // selected
        // One point for each of the two masters. It is an ASSERT because the loop below indexes
        // the points. The offset of 50 must show up in both masters, or the pasted contour would
        // sit differently in each.
        ASSERT_EQ(after[i].points.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(after[i].points[k].x, before[i - 4].points[k].x + 50);
            EXPECT_EQ(after[i].points[k].y, before[i - 4].points[k].y + 50);
        }
    }
    // Undo brings the glyph back without the pasted contours.
    ASSERT_NE(f.host.undoState, nullptr);
    EXPECT_EQ(Nodes(*f.host.undoState), before);
}

// Both commands must return false before they touch the clipboard. Emptying it first and then
// finding nothing to copy would lose the text put there beforehand. No event may reach the host
// either, as the glyph has not changed.
TEST(GlyphClipboard, CopyWithNothingSelectedLeavesTheClipboardAsItWas)
{
    Fixture f;
    {
        // The block ends this clipboard object before the commands run. A second object opened
        // afterwards reads the text back.
        CClipboard clipboard;
        ASSERT_TRUE(clipboard.OpenClipboard());
        clipboard.EmptyClipboard();
        clipboard.SetClipboardText("kept");
    }
    EXPECT_FALSE(CopySelectionCommand(f.Target()));
    EXPECT_FALSE(CutSelectionCommand(f.Target()));
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.OpenClipboard());
    EXPECT_EQ(clipboard.GetClipboardText(), std::optional<std::string>("kept"));
    EXPECT_TRUE(f.host.events.empty());
}

// Cutting nodes 0 to 3 leaves the second square's four nodes, and pasting brings the count back to
// eight. The contour returns at the end of the outline and not in its old place, so its first node
// is now number 4.
TEST(GlyphClipboard, CutCopiesThenDeletesTheSelection)
{
    Fixture f;
    f.SelectNodes(0, 3);
    ASSERT_TRUE(CutSelectionCommand(f.Target()));
    EXPECT_EQ(f.Glyph()->NodeCount(), 4);
    // Checked before the paste, which records a tag of its own. The single entry shows that a cut
    // is one undo step, recorded as an outline change.
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_OUTLINE});
    EXPECT_TRUE(PasteSelectionCommand(f.Target()));
    EXPECT_EQ(f.Glyph()->NodeCount(), 8);
    // The first square's corner at (100, 100) comes back with the paste offset: 100 + 50 = 150 on
    // both axes.
    EXPECT_EQ(Pos(*f.Glyph(), 4), ShortPoint(150, 150));
}

// The record holds points for two masters and the target glyph has one, so it cannot be laid over
// the outline. The paste returns false without a message: the empty event list rules out a notice
// as well as an undo state.
TEST(GlyphClipboard, ASelectionOfAnotherMasterCountIsIgnoredSilently)
{
    Fixture two(2);
    two.SelectNodes(0, 3);
    ASSERT_TRUE(CopySelectionCommand(two.Target()));
    Fixture one(1);
    const std::vector<NodeValue> before = Nodes(*one.Glyph());
    EXPECT_FALSE(PasteSelectionCommand(one.Target()));
    EXPECT_EQ(Nodes(*one.Glyph()), before);
    EXPECT_TRUE(one.host.events.empty());
}

TEST(GlyphClipboard, SelectionBytesThatAreNotOneWholeRecordAreRefusedAndTheGlyphKept)
{
    Fixture source(1);
    source.SelectNodes(0, 7);
    // The record holds selected nodes, so the selection has to be made first. With all eight
    // selected it covers both squares.
    const std::vector<uint8_t> record = *WriteSelectionRecord(*source.Glyph());

    std::vector<std::vector<uint8_t>> hostile;
    // Every proper prefix of the record, from zero bytes up to one byte short, so a reader that
    // stops early at any field is covered.
    for (size_t n = 0; n < record.size(); ++n) hostile.emplace_back(record.begin(), record.begin() + n);
    std::vector<uint8_t> longer = record;
    longer.push_back(0);
    hostile.push_back(longer);
    // Counts that run far past the bytes.
    for (size_t at = 0; at < 3 && at < record.size(); ++at) {
        // Each of the first three bytes in turn is raised to 0x7F while the length stays the same,
        // so a count stored there promises more data than follows.
        std::vector<uint8_t> big = record;
        big[at] = 0x7F;
        hostile.push_back(big);
    }

    Fixture f(1);
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    for (const std::vector<uint8_t>& bytes : hostile) {
        IoStatus why;
        // Each payload is tried twice: directly, where the reader has to return null and give a
        // reason, and then through the clipboard and the command, where the only outcome allowed
        // is false with the glyph and the host untouched.
        EXPECT_EQ(ReadSelectionRecord(bytes, 1, &why), nullptr) << bytes.size();
        EXPECT_FALSE(why.Ok());
        PutPayload(GlyphSelectionClipboardFormat(), bytes);
        EXPECT_FALSE(PasteSelectionCommand(f.Target()));
    }
    EXPECT_EQ(Nodes(*f.Glyph()), before);
    EXPECT_TRUE(f.host.events.empty());

    // Every byte changed in turn: whatever is taken reads whole and is pasted
    // as a consistent outline.
    for (size_t at = 0; at < record.size(); ++at)
        for (uint8_t value : {uint8_t{0}, uint8_t{0xFF}, uint8_t{0x81}}) {
            std::vector<uint8_t> bytes = record;
            bytes[at] = value;
            std::unique_ptr<COutline> read = ReadSelectionRecord(bytes, 1);
            // A changed byte may still give a readable record, for example when it only alters a
            // coordinate, so null is accepted here. What does get read must keep the master count
            // asked for and stay within 16 units of Used() for each input byte, which keeps a
            // small record from growing into a huge outline.
            if (read) {
                EXPECT_EQ(read->MasterCount(), 1);
                EXPECT_LE(read->Used(), static_cast<int32_t>(bytes.size()) * 16);
            }
        }
}

// --- Copy Glyph and Paste Glyph --------------------------------------------------------

TEST(GlyphClipboard, CopyGlyphOfACompositePutsPlainOutlineAndPasteGlyphReplacesTheGlyph)
{
    // The component refers to the fixture's glyph O by index and shifts it by 1000 in x. Copying
    // has to resolve that reference, because a glyph index means nothing in another font.
    Fixture f(1);
    auto composite = std::make_unique<CGlyph>(1);
    composite->SetName("Oslash");
    CGlyphComponent component;
    component.glyphIndex = f.index;
    component.offsets[0] = ShortPoint(1000, 0);
    composite->EnsureComponents().AppendValue(component);
    const int32_t compositeIndex = f.font.AddGlyph(std::move(composite), 0);
    CGlyph* source = f.font.GlyphAt(compositeIndex);

    // Built by hand because the fixture's own target is O, not the composite. The host is null:
    // this copy has nothing to report to it.
    GlyphCommandTarget copyTarget{&f.font, compositeIndex, source, &f.context, &f.edit, nullptr};
    ASSERT_TRUE(CopyGlyphCommand(copyTarget));
    EXPECT_EQ(source->ComponentCount(), 1);  // the glyph itself keeps its component

    CClipboard clipboard;
    ASSERT_TRUE(clipboard.OpenClipboard());
    std::optional<std::vector<uint8_t>> bytes = clipboard.GetClipboardData(GlyphClipboardFormat());
    // Closed before the paste commands below, which need the clipboard themselves.
    clipboard.CloseClipboard();
    ASSERT_TRUE(bytes);
    std::unique_ptr<CGlyph> onClipboard = ReadGlyphRecord(*bytes, 1);
    ASSERT_NE(onClipboard, nullptr);
    EXPECT_EQ(onClipboard->ComponentCount(), 0);
    EXPECT_EQ(onClipboard->NodeCount(), 8);
    // The corner of O at (100, 100) plus the component's offset (1000, 0) gives (1100, 100), so
    // the offset was applied when the component became outline.
    EXPECT_EQ(Pos(*onClipboard, 0), ShortPoint(1100, 100));

    // Into a font without an "Oslash" the glyph comes with its name.
    Fixture other(1);
    ASSERT_TRUE(PasteGlyphCommand(other.Target()));
    EXPECT_STREQ(other.Glyph()->Name(), "Oslash");
    EXPECT_EQ(Pos(*other.Glyph(), 0), ShortPoint(1100, 100));

    // Taken before the paste so that the undo state can be compared with the old outline at the
    // end.
    const std::vector<NodeValue> old = Nodes(*f.Glyph());
    ASSERT_TRUE(PasteGlyphCommand(f.Target()));
    EXPECT_EQ(f.host.events, (std::vector<std::string>{"changing", "replaced"}));
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_PASTE});
    EXPECT_EQ(Pos(*f.Glyph(), 0), ShortPoint(1100, 100));
    // "Oslash" is still a glyph of this font: the pasted glyph keeps the
    // name O, so that no two glyphs share a name.
    EXPECT_STREQ(f.Glyph()->Name(), "O");
    // Starts at -1 so that a failed lookup cannot pass for the composite's index in the check
    // after it.
    int32_t found = -1;
    EXPECT_TRUE(f.font.FindGlyphIndex("Oslash", found));
    EXPECT_EQ(found, compositeIndex);
    ASSERT_NE(f.host.undoState, nullptr);
    EXPECT_STREQ(f.host.undoState->Name(), "O");
    EXPECT_EQ(Nodes(*f.host.undoState), old);
}

TEST(GlyphClipboard, PasteGlyphFillsAnEmptyEntry)
{
    Fixture f(1);
    ASSERT_TRUE(CopyGlyphCommand(f.Target()));
    // Appends a null entry: the index is valid but no glyph is stored there. The target below
    // therefore carries a null glyph pointer, and the result has to be fetched through the font by
    // index.
    const int32_t empty = f.font.glyphs.Append(nullptr);
    GlyphCommandTarget target{&f.font, empty, nullptr, &f.context, &f.edit, &f.host};
    ASSERT_TRUE(PasteGlyphCommand(target));
    ASSERT_NE(f.font.GlyphAt(empty), nullptr);
    EXPECT_EQ(Nodes(*f.font.GlyphAt(empty)), Nodes(*f.Glyph()));
    // O stays the name of the glyph copied; the copy takes a name of its own.
    ASSERT_NE(f.font.GlyphAt(empty)->Name(), nullptr);
    EXPECT_STRNE(f.font.GlyphAt(empty)->Name(), "O");
    // Looking the new name up must lead to the new entry, which shows that the font finds the
    // pasted glyph by name and that the name is not shared with an earlier one.
    int32_t found = -1;
    EXPECT_TRUE(f.font.FindGlyphIndex(f.font.GlyphAt(empty)->Name(), found));
    EXPECT_EQ(found, empty);
}

TEST(GlyphClipboard, GlyphRecordsOfAnotherMasterCountOrNotEndingCleanlyAreRefused)
{
    Fixture two(2);
    const std::vector<uint8_t> record = WriteGlyphRecord(*two.Glyph(), GlyphList());
    ASSERT_FALSE(record.empty());
    // The unchanged record reads well with the right master count, so each refusal below comes
    // from the one thing its case alters.
    EXPECT_NE(ReadGlyphRecord(record, 2), nullptr);

    std::vector<uint8_t> trailing = record;
    trailing.push_back(0x0F);
    std::vector<uint8_t> noEnd(record.begin(), record.end() - 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t masters;
    };
    const std::vector<Case> cases = {
        {"another master count", record, 1},
        {"a byte after the end", trailing, 2},
        {"no end byte", noEnd, 2},
        {"cut in half", std::vector<uint8_t>(record.begin(), record.begin() + record.size() / 2), 2},
        {"empty", {}, 2},
    };
    for (const Case& c : cases) {
        IoStatus why;
        EXPECT_EQ(ReadGlyphRecord(c.bytes, c.masters, &why), nullptr) << c.what;
        EXPECT_FALSE(why.reason.empty()) << c.what;
    }

    // Through the command: the one-master glyph is left alone.
    Fixture one(1);
    // The target has one master and the records were written from two, so the command has to
    // refuse each of them and leave outline, name and event list as they were.
    const std::vector<NodeValue> before = Nodes(*one.Glyph());
    for (const Case& c : cases) {
        PutPayload(GlyphClipboardFormat(), c.bytes);
        EXPECT_FALSE(PasteGlyphCommand(one.Target())) << c.what;
    }
    EXPECT_EQ(Nodes(*one.Glyph()), before);
    EXPECT_STREQ(one.Glyph()->Name(), "O");
    EXPECT_TRUE(one.host.events.empty());
}

TEST(GlyphClipboard, ARecordWhoseComponentsLeadBackToTheGlyphItReplacesIsRefusedWithAMessage)
{
    // The font: O (glyph index f.index), and "ring", made of O.
    Fixture f(1);
    auto ring = std::make_unique<CGlyph>(1);
    ring->SetName("ring");
    AddComponent(*ring, f.index, 0, 500);
    const int32_t ringIndex = f.font.AddGlyph(std::move(ring), 0);
    struct Case {
        const char* what;
        int32_t component;  // what the pasted record names
        bool pasted;
    };
    // A component naming O would make O contain itself; one naming ring closes the loop O, ring,
    // O. The case without a component comes last because it succeeds and replaces O, while the
    // refused cases compare against the name O.
    const Case cases[] = {
        {"itself", f.index, false},
        {"a glyph made of it", ringIndex, false},
        {"another glyph", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = std::make_unique<CGlyph>(1);
        record->SetName("pasted");
        AddSquare(*record, 0, 0);
        if (c.component >= 0) AddComponent(*record, c.component, 300, 0);
        CByteStream stream;
        stream.SetGrowable(true);
        // Written straight from the glyph, since Copy Glyph turns components into plain outline
        // and the reference under test would be lost.
        ASSERT_TRUE(record->WriteRecord(stream));
        PutPayload(GlyphClipboardFormat(), std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Tell()));
        const std::vector<NodeValue> before = Nodes(*f.Glyph());
        // The host collects over all cases, so both lists are cleared to let the checks below
        // count this case's message alone.
        f.host.events.clear();
        f.host.messages.clear();
        EXPECT_EQ(PasteGlyphCommand(f.Target()), c.pasted);
        if (c.pasted) continue;
        EXPECT_EQ(Nodes(*f.Glyph()), before);
        EXPECT_STREQ(f.Glyph()->Name(), "O");
        EXPECT_EQ(f.host.events, std::vector<std::string>{"message"});
        ASSERT_EQ(f.host.messages.size(), 1u);
        EXPECT_NE(f.host.messages[0].find("lead back"), std::string::npos) << f.host.messages[0];
    }

    // Copy Glyph of a glyph made of itself puts nothing on the clipboard
    // and says why, naming it.
    PutPayload(GlyphClipboardFormat(), {1, 2, 3});
    // The ring is made of this glyph, so adding it as a component closes the loop that Copy Glyph
    // would otherwise follow without end.
    AddComponent(*f.Glyph(), ringIndex);
    f.host.events.clear();
    f.host.messages.clear();
    EXPECT_FALSE(CopyGlyphCommand(f.Target()));
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_NE(f.host.messages[0].find(std::string("glyph '") + f.Glyph()->Name() + "'"), std::string::npos)
        << f.host.messages[0];
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.OpenClipboard());
    EXPECT_EQ(clipboard.GetClipboardData(GlyphClipboardFormat()), (std::vector<uint8_t>{1, 2, 3}));
    clipboard.CloseClipboard();
}

TEST(GlyphClipboard, AGlyphLargerThanTheOldFixedBlockTravelsWhole)
{
    auto big = std::make_unique<CGlyph>(2);
    big->SetName("big");
    // Far apart squares: every coordinate takes several bytes.
    for (int i = 0; i < 1000; ++i)
        AddSquare(*big, static_cast<int16_t>(i * 7919 % 20000 - 10000), static_cast<int16_t>(i * 104729 % 20000 - 10000),
                  static_cast<int16_t>(300 + i % 97));
    Fixture f(2, std::move(big));
    // Taken before SelectAllNodes, so both records read back below are compared with the
    // unselected nodes.
    const std::vector<NodeValue> nodes = Nodes(*f.Glyph());
    f.Glyph()->SelectAllNodes();

    ASSERT_TRUE(CopyGlyphCommand(f.Target()));
    ASSERT_TRUE(CopySelectionCommand(f.Target()));
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.OpenClipboard());
    std::optional<std::vector<uint8_t>> selection = clipboard.GetClipboardData(GlyphSelectionClipboardFormat());
    clipboard.CloseClipboard();
    ASSERT_TRUE(selection);
    // 1000 squares of four nodes, with two masters and two coordinates each, make 16,000 numbers,
    // so a size above 30,000 bytes shows that nothing was cut off.
    EXPECT_GT(selection->size(), 30000u);
    std::unique_ptr<COutline> read = ReadSelectionRecord(*selection, 2);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Nodes(*read), nodes);

    const std::vector<uint8_t> record = WriteGlyphRecord(*f.Glyph(), GlyphList());
    EXPECT_GT(record.size(), 30000u);
    std::unique_ptr<CGlyph> glyph = ReadGlyphRecord(record, 2);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(Nodes(*glyph), nodes);
}

// --- Outline commands -------------------------------------------------------------------------

TEST(GlyphCommands, SnapToGuidesReachIsThreePixelsInFontUnitsWithinOneToAHundred)
{
    struct Case {
        double scale;
        int32_t reach;
    };
    // The reach is 3 / scale with the fraction dropped, then held within 1 to 100. At 0.4 it is
    // 7.5, so 7; at 10 it is 0.3, which drops to 0 and is raised to 1; at 0.01 it is 300, lowered
    // to 100.
    for (const Case& c : {Case{0.01, 100}, Case{10.0, 1}, Case{1.0, 3}, Case{0.5, 6}, Case{0.4, 7}, Case{0.001, 100},
                          Case{2.0, 1}})
        EXPECT_EQ(SnapToGuidesTolerance(c.scale), c.reach) << c.scale;
}

TEST(GlyphCommands, SnapToGuidesUsesTheReachOfTheViewScale)
{
    for (const double scale : {0.01, 10.0}) {
        Fixture f(1);
        CGuideSet& guides = f.Glyph()->EnsureGuides();
        const HintPair guide(150, 0);  // a horizontal guide at y 150
        guides.Guides(1).Append(&guide, 1);
        // The guides are switched on both for display and for snapping before the command runs.
        f.context.viewFlags = VIEW_GUIDES;
        f.context.snapFlags = SNAP_GUIDES;
        f.mapping.scaleX = scale;
        f.mapping.scaleY = -scale;
        // The squares' corners lie 50 units from the guide: within reach at
        // 0.01 (100 units), out of it at 10 (1 unit). Either way the command
        // is one undo step.
        EXPECT_TRUE(SnapToGuidesCommand(f.Target()));
        EXPECT_EQ(Pos(*f.Glyph(), 0).y, scale < 1 ? 150 : 100);
        EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_OUTLINE});
    }
}

// The hint set itself must survive, since it also holds the links. Hints of both directions and
// the replacement list are emptied, while one link in each direction stays.
TEST(GlyphCommands, RemoveHintsEmptiesBothDirectionsAndKeepsTheLinks)
{
    Fixture f(2, testing::MakeRichGlyph());
    ASSERT_TRUE(RemoveHintsCommand(f.Target()));
    const CHintSet* hints = f.Glyph()->Hints();
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->Hints(HINT_AXIS_H).Count(), 0);
    EXPECT_EQ(hints->Hints(HINT_AXIS_V).Count(), 0);
    EXPECT_EQ(hints->Replacement().Count(), 0);
    ASSERT_NE(hints->Links(HINT_AXIS_H), nullptr);
    EXPECT_EQ(hints->Links(HINT_AXIS_H)->Count(), 1);
    EXPECT_EQ(hints->Links(HINT_AXIS_V)->Count(), 1);
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_REPLACE});

    // Nothing left to remove: no undo state, no repaint, no notice.
    f.host.events.clear();
    // The set still exists for its links, so the command has to decide by whether hints are left
    // and not by whether there is a set. The plain fixture covers a glyph without hints.
    EXPECT_FALSE(RemoveHintsCommand(f.Target()));
    Fixture plain(1);
    EXPECT_FALSE(RemoveHintsCommand(plain.Target()));
    EXPECT_TRUE(f.host.events.empty());
    EXPECT_TRUE(plain.host.events.empty());
}

TEST(GlyphCommands, RemoveOverlapMergesAndAFailureKeepsTheGlyphAndSaysSo)
{
    auto overlapping = std::make_unique<CGlyph>(1);
    AddSquare(*overlapping, 0, 0, 200);
    AddSquare(*overlapping, 100, 100, 200);
    Fixture f(1, std::move(overlapping));
    ASSERT_TRUE(RemoveOverlapCommand(f.Target(), 2));
    // The squares cover 0 to 200 and 100 to 300 on both axes. Their union keeps three outer
    // corners of each and gains the two crossings at (200, 100) and (100, 200): 3 + 3 + 2 = 8.
    EXPECT_EQ(f.Glyph()->NodeCount(), 8);  // one contour of eight corners
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_OUTLINE});

    // A point beyond the engine's range: the engine refuses.
    auto far = std::make_unique<CGlyph>(1);
    AddSquare(*far, 0, 0, 200);
    // This square reaches 100 + 9000 = 9100, which is what takes the outline out of range.
    AddSquare(*far, 100, 100, 9000);
    Fixture g(1, std::move(far));
    const std::vector<NodeValue> before = Nodes(*g.Glyph());
    EXPECT_FALSE(RemoveOverlapCommand(g.Target(), 2));
    EXPECT_EQ(Nodes(*g.Glyph()), before);
    // The message is the only event. A "changing" before it would mean an undo state had been
    // recorded for an edit that never took place.
    EXPECT_EQ(g.host.events, std::vector<std::string>{"message"});
    EXPECT_NE(g.host.messages[0].find("overlap"), std::string::npos);
}

TEST(GlyphCommands, CommandsThatChangeNothingSendNothing)
{
    Fixture f(1);  // two squares: no overlap, no curves, no components, nothing selected
    EXPECT_FALSE(DecomposeCommand(f.Target()));
    EXPECT_FALSE(DeleteSelectionCommand(f.Target()));
    EXPECT_FALSE(DeselectCommand(f.Target()));
    EXPECT_TRUE(f.host.events.empty());

    EXPECT_TRUE(SelectAllCommand(f.Target()));
    EXPECT_EQ(f.Glyph()->CountSelectedNodes(), 8);
    EXPECT_EQ(f.host.events, std::vector<std::string>{"changed"});  // selection is no undo step
    // A second Select All finds all eight nodes selected already and returns false, so no needless
    // repaint is asked for. The selection stays and lets the delete below remove every node.
    EXPECT_FALSE(SelectAllCommand(f.Target()));
    EXPECT_TRUE(DeleteSelectionCommand(f.Target()));
    EXPECT_EQ(f.Glyph()->NodeCount(), 0);
}

// The outline commands are one Undo each even where they find nothing to do,
// so that the Undo after them never takes back an earlier edit instead.
TEST(GlyphCommands, OutlineCommandsThatFindNothingToDoAreStillOneUndoStep)
{
    Fixture f(1);  // two squares: no overlap, no curves, no guides
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    EXPECT_TRUE(RemoveOverlapCommand(f.Target(), 2));
    EXPECT_TRUE(NodesAtExtremesCommand(f.Target()));
    EXPECT_TRUE(SnapToGuidesCommand(f.Target()));
    EXPECT_EQ(Nodes(*f.Glyph()), before);
    // One tag for each command in the order they ran, with a "changing" and "changed" pair for
    // each in the event list, although the nodes are the same as before.
    EXPECT_EQ(f.host.tags, (std::vector<int32_t>{GLYPH_TAG_OUTLINE, GLYPH_TAG_EXTREMES, GLYPH_TAG_OUTLINE}));
    EXPECT_EQ(f.host.events,
              (std::vector<std::string>{"changing", "changed", "changing", "changed", "changing", "changed"}));
}

TEST(GlyphCommands, NodesAtExtremesAndDecomposeRecordTheirTags)
{
    auto round = std::make_unique<CGlyph>(1);
    AddNode(*round, NODE_MOVE, {{0, 0}});
    AddNode(*round, NODE_CURVE, {{200, 0}, {0, 200}, {200, 200}});
    Fixture f(1, std::move(round));
    ASSERT_TRUE(NodesAtExtremesCommand(f.Target()));
    // The curve bulges between its ends, so an extreme lies inside it and at least one node must
    // be added to the original two.
    EXPECT_GT(f.Glyph()->NodeCount(), 2);
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_EXTREMES});

    Fixture g(1);
    auto composite = std::make_unique<CGlyph>(1);
    CGlyphComponent component;
    component.glyphIndex = g.index;
    composite->EnsureComponents().AppendValue(component);
    const int32_t at = g.font.AddGlyph(std::move(composite), 0);
    // Points at the composite, because the fixture's target would give the plain glyph it refers
    // to. Decomposing replaces the single component with that glyph's eight nodes.
    GlyphCommandTarget target{&g.font, at, g.font.GlyphAt(at), &g.context, &g.edit, &g.host};
    ASSERT_TRUE(DecomposeCommand(target));
    EXPECT_EQ(g.font.GlyphAt(at)->ComponentCount(), 0);
    EXPECT_EQ(g.font.GlyphAt(at)->NodeCount(), 8);
    EXPECT_EQ(g.host.tags, std::vector<int32_t>{GLYPH_TAG_OUTLINE});
}

TEST(GlyphCommands, ResetGlyphKeepsOnlyNameAndMasterCount)
{
    Fixture f(2, testing::MakeRichGlyph());
    ASSERT_TRUE(ResetGlyphCommand(f.Target()));
    // The host is told "replaced" and not "changed", as with Paste Glyph: the whole glyph is
    // exchanged and not just its outline edited.
    EXPECT_EQ(f.host.events, (std::vector<std::string>{"changing", "replaced"}));
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_REPLACE});
    EXPECT_EQ(f.Glyph()->MasterCount(), 2);
    EXPECT_STREQ(f.Glyph()->Name(), "Aacute.alternate");
    EXPECT_EQ(f.Glyph()->NodeCount(), 0);
    EXPECT_EQ(f.Glyph()->Hints(), nullptr);
    EXPECT_EQ(f.Glyph()->ComponentCount(), 0);
    EXPECT_EQ(f.Glyph()->TTData(), nullptr);
    // A glyph that has only its name and master count left has nothing to reset, so the second
    // call returns false.
    EXPECT_FALSE(ResetGlyphCommand(f.Target()));
}

}  // namespace
}  // namespace morvane
