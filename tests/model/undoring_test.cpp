/*
 * Drives the undo history of one glyph at a time through pushes, undos, redos and notices from the
 * font. Each state is a glyph whose name identifies it, so the expected results read as lists of
 * names. Push files a copy under a glyph key with a tag; the first Undo after it also stores the
 * caller's current state, so that Redo can return to it. Later Undo and Redo calls move the
 * position between stored entries and can therefore take a null glyph.
 */
#include "model/undoring.h"

#include <gtest/gtest.h>

#include <string>

#include "model/font_helpers.h"

namespace morvane {
namespace {

using testing::Numbered;

// A glyph whose name tells which state it is.
std::unique_ptr<CGlyph> State(const std::string& name)
{
    auto g = std::make_unique<CGlyph>(1);
    g->SetName(name.c_str());
    return g;
}

// Keeps a missing glyph, "<null>", apart from a glyph that has no name, which gives an empty
// string.
std::string NameOf(const std::unique_ptr<CGlyph>& g) { return g ? (g->Name() ? g->Name() : "") : "<null>"; }

std::vector<std::string> Entries(const CGlyphUndoRing& ring)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < ring.Count(); ++i) out.push_back(NameOf(ring.EntryAt(i).copy));
    return out;
}

// States s0, s1, s2 pushed for glyph 4.
struct RingOfThree : ::testing::Test {
    void SetUp() override
    {
        // The temporary glyph dies at the end of the statement, so this relies on Push taking a
        // copy.
        for (const char* s : {"s0", "s1", "s2"}) ring.Push(State(s).get(), 4, 100);
    }
    CGlyphUndoRing ring;
};

TEST_F(RingOfThree, UndoThenRedo)
{
    EXPECT_EQ(ring.Count(), 3);
    EXPECT_EQ(ring.Position(), 2);
    EXPECT_EQ(ring.CanRedo(4), 0);
    // The first undo records the current state first.
    EXPECT_EQ(NameOf(ring.Undo(State("s3").get(), 4, 1)), "s2");
    EXPECT_EQ(ring.Count(), 4);
    EXPECT_EQ(ring.Position(), 2);
    EXPECT_EQ(ring.EntryAt(3).tag, 100);
    // With s3 already stored, this undo takes no current state and just steps from entry 2 to
    // entry 1.
    EXPECT_EQ(NameOf(ring.Undo(nullptr, 4, 1)), "s1");
    EXPECT_EQ(ring.Position(), 1);
    EXPECT_EQ(ring.CanRedo(4), 1);
    EXPECT_EQ(NameOf(ring.Redo(nullptr, 1)), "s2");
    EXPECT_EQ(NameOf(ring.Redo(nullptr, 1)), "s3");
    // Stepping past the last entry yields null and leaves the position at 3.
    EXPECT_EQ(NameOf(ring.Redo(nullptr, 1)), "<null>");
    EXPECT_EQ(ring.Position(), 3);
}

TEST_F(RingOfThree, PushAfterUndoDropsTheRedoStates)
{
    ring.Undo(State("s3").get(), 4, 1);
    ring.Undo(nullptr, 4, 1);
    // After two undos the position is 1, at s1. The push replaces that entry and drops those
    // behind it, so s1, s2 and s3 are gone and "new" is entry 1.
    ring.Push(State("new").get(), 4, 5);
    EXPECT_EQ(Entries(ring), (std::vector<std::string>{"s0", "new"}));
    EXPECT_EQ(ring.Position(), 1);
    EXPECT_EQ(ring.CanRedo(4), 0);
    EXPECT_EQ(ring.CanUndo(4), 1);
}

TEST_F(RingOfThree, AnotherGlyphStartsANewHistory)
{
    ring.Push(State("t0").get(), 5, 1);
    EXPECT_EQ(Entries(ring), (std::vector<std::string>{"t0"}));
    EXPECT_EQ(ring.CanUndo(4), 0);
    EXPECT_EQ(ring.CanUndo(5), 1);
}

TEST_F(RingOfThree, UndoTooFarKeepsTheCurrentState)
{
    // s3 is stored as entry 3 before the range is checked: 3 - 4 is below 0, so nothing is
    // returned and the position stays at 3. Going back 3 from there reaches s0.
    EXPECT_EQ(NameOf(ring.Undo(State("s3").get(), 4, 4)), "<null>");
    EXPECT_EQ(Entries(ring), (std::vector<std::string>{"s0", "s1", "s2", "s3"}));
    EXPECT_EQ(ring.Position(), 3);
    EXPECT_EQ(NameOf(ring.Undo(nullptr, 4, 3)), "s0");
    EXPECT_EQ(NameOf(ring.Undo(nullptr, 4, 0)), "<null>");
    EXPECT_EQ(NameOf(ring.Redo(nullptr, -1)), "<null>");
}

TEST_F(RingOfThree, FontNotices)
{
    ring.GlyphMoved(3, 2);  // another glyph
    EXPECT_EQ(ring.Key(), 4);
    ring.GlyphMoved(4, 9);
    EXPECT_EQ(ring.Key(), 9);
    EXPECT_EQ(ring.CanUndo(9), 1);
    // The history now belongs to key 9, so removing glyph 4 leaves it alone. A move to -1 empties
    // it, as a removal does.
    ring.GlyphRemoved(4);
    EXPECT_EQ(ring.Count(), 3);
    ring.GlyphMoved(9, -1);
    EXPECT_EQ(ring.Count(), 0);
    ring.Push(State("x").get(), 1, 0);
    ring.GlyphRemoved(1);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_TRUE(ring.Fresh());
}

TEST(UndoRing, HundredAndFirstPushDropsTheOldest)
{
    CGlyphUndoRing ring;
    // 101 pushes into 100 places drop s0, so entry 0 is s1 and entry 99 is s100.
    for (int i = 0; i < 101; ++i) ring.Push(State(Numbered("s", i)).get(), 0, i);
    EXPECT_EQ(ring.Count(), 100);
    EXPECT_EQ(ring.Position(), 99);
    EXPECT_EQ(NameOf(ring.EntryAt(0).copy), "s1");
    EXPECT_EQ(ring.EntryAt(0).tag, 1);
    EXPECT_EQ(NameOf(ring.EntryAt(99).copy), "s100");
    // A full ring undoes as well: the current state pushes out the oldest.
    EXPECT_EQ(NameOf(ring.Undo(State("now").get(), 0, 1)), "s100");
    EXPECT_EQ(NameOf(ring.EntryAt(0).copy), "s2");
}

TEST(UndoRing, EmptyAndNullStates)
{
    CGlyphUndoRing ring;
    EXPECT_EQ(ring.CanUndo(0), 0);
    EXPECT_EQ(ring.Undo(nullptr, 0, 1), nullptr);
    EXPECT_EQ(ring.Redo(nullptr, 1), nullptr);
    // A null state still takes up an entry, so CanUndo says 1 although undoing it hands back null.
    // The position moves all the same, which is why Redo then finds "now".
    ring.Push(nullptr, 2, 0);
    EXPECT_EQ(ring.CanRedo(2), 0);
    EXPECT_EQ(ring.CanUndo(2), 1);
    EXPECT_EQ(ring.Undo(State("now").get(), 2, 1), nullptr);  // nothing to restore
    EXPECT_EQ(NameOf(ring.Redo(nullptr, 1)), "now");
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(ring.Key(), -1);
}

// The copies are the ring's own: changing or destroying the glyph leaves
// them, and what Undo hands out is a fresh copy each time.
TEST(UndoRing, CopiesAreIndependent)
{
    CGlyphUndoRing ring;
    auto g = State("before");
    ring.Push(g.get(), 0, 0);
    g->SetName("after");
    auto undone = ring.Undo(g.get(), 0, 1);
    g.reset();
    ASSERT_NE(undone, nullptr);
    EXPECT_STREQ(undone->Name(), "before");
    undone->SetName("changed");
    EXPECT_EQ(NameOf(ring.Redo(nullptr, 1)), "after");
    EXPECT_EQ(NameOf(ring.Undo(nullptr, 0, 1)), "before");
}

}  // namespace
}  // namespace morvane
