/*
 * Checks how a two-master font becomes a one-master font for given weights. One test covers the
 * choice of weight name alone; the other two run CreateInstance, first with glyphs into an empty
 * pointer, then without glyphs into a font the caller already holds. In the glyph test the
 * expected values are worked out from the source after each call, so the source has to stay
 * unchanged while instances are made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph_helpers.h"
#include "model/rounding.h"

namespace morvane {
namespace {

using testing::Fill;
using testing::Named;

// The count comes from the list's length and the values keep their order, one per master. The list
// must not be longer than the weights array, since the copy runs to its end.
WeightVector Weights(std::initializer_list<double> values)
{
    WeightVector w = WeightVector::ConstructWithCount(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (double v : values) w.weights[i++] = v;
    return w;
}

struct WeightNameCase {
    const char* word;  // null: none
    WeightVector weights;
    std::string expected;
};

TEST(InstanceWeightName, FromWordAndForceBold)
{
    // Only master 1 sets ForceBold, so its weight decides: 0.6 and exactly 0.5 give "bold", 0.4
    // gives "normal". The word "all" must match whole but in either case, so "allegro" passes
    // through unchanged, and no word at all gives "normal" even at 0.6.
    const WeightNameCase cases[] = {
        {"all", Weights({0.4, 0.6}), "bold"},   {"all", Weights({0.6, 0.4}), "normal"},
        {"ALL", Weights({0.4, 0.6}), "bold"},   {"aLl", Weights({0.5, 0.5}), "bold"},
        {"black", Weights({0.4, 0.6}), "black"}, {nullptr, Weights({0.4, 0.6}), "normal"},
        {"allegro", Weights({0.4, 0.6}), "allegro"},
    };
    for (const WeightNameCase& c : cases) {
        CFontObject font;
        font.designSpace.masterCount = 2;
        font.masterParams.masters[1].forceBold = 1;
        if (c.word) AssignString(font.fontInfo.weightWord, c.word);
        EXPECT_EQ(font.InstanceWeightName(c.weights), c.expected) << (c.word ? c.word : "(none)");
    }
}

using CreateInstance = testing::ShippedEncodings;

TEST_F(CreateInstance, FontWidePartAndGlyphs)
{
    // Two masters, ForceBold on master 1, threshold 0.5; glyph entry 5 empty.
    CFontObject source(1);
    source.designSpace.masterCount = 2;
    AssignString(source.fontInfo.weightWord, "all");
    source.fontInfo.defaultWeights = Weights({0.3, 0.7});
    source.masterParams.masters[1].forceBold = 1;
    source.masterParams.masters[0].stdVW = 40;
    source.masterParams.masters[1].stdVW = 140;
    source.SetEncodingKind(0);
    source.ownEncoding = std::make_unique<CEncodingVector>();
    source.ownEncoding->CopyFrom(source.encoding.get());
    // The "-" stands for a null entry at index 5, which puts uni0416 at index 6; the checks below
    // rely on both positions.
    for (const char* n : {"A", "B", "C", "D", "E", "-", "uni0416"}) {
        if (std::string(n) == "-") {
            source.glyphs.Append(nullptr);
            continue;
        }
        auto g = Named(n, 2);
        g->SetAdvance(0, ShortPoint(400, 0));
        g->SetAdvance(1, ShortPoint(600, 0));
        // A one-letter name uses its own character as the code, so A gets 65.
        g->AddCode(static_cast<uint16_t>(n[0] == 'u' ? 0x0416 : n[0]));
        source.glyphs.Append(std::move(g));
    }
    source.RebuildSlots();

    struct Case {
        WeightVector weights;
        const char* word;
        int32_t forceBold;
    };
    // The source's default weights of 0.3 and 0.7 would give "bold" both times, so the second case
    // also shows that the weights passed in are the ones used.
    for (const Case& c : {Case{Weights({0.4, 0.6}), "bold", 1}, Case{Weights({0.6, 0.4}), "normal", 0}}) {
        std::unique_ptr<CFontObject> target;
        source.CreateInstance(target, c.weights, 1);
        ASSERT_NE(target, nullptr);
        const CFontObject& t = *target;
        EXPECT_STREQ(t.fontInfo.weightWord.Get(), c.word);
        EXPECT_EQ(t.masterParams.masters[0].forceBold, c.forceBold);
        MasterParams blended;
        source.masterParams.Blend(blended, c.weights);
        // Comparing the stored bytes covers every field that Store writes without listing them
        // here.
        uint8_t want[MasterParams::kStoredSize], got[MasterParams::kStoredSize];
        blended.Store(want);
        t.masterParams.masters[0].Store(got);
        EXPECT_EQ(std::vector<uint8_t>(got, got + sizeof got), std::vector<uint8_t>(want, want + sizeof want));

        EXPECT_EQ(t.MasterCount(), 1);
        EXPECT_EQ(t.fontInfo.defaultWeights.weights[0], 1.0);
        EXPECT_EQ(t.fontInfo.defaultWeights.weights[1], 0.0);
        EXPECT_EQ(t.encodingKind, 0);
        ASSERT_NE(t.encoding, nullptr);
        ASSERT_NE(t.ownEncoding, nullptr);
        EXPECT_NE(t.encoding.get(), source.encoding.get());
        EXPECT_STREQ(t.encoding->NameAt(65), "A");

        ASSERT_EQ(t.GlyphCount(), 7);
        EXPECT_EQ(t.GlyphAt(5), nullptr);
        ASSERT_NE(t.GlyphAt(6), nullptr);
        EXPECT_STREQ(t.GlyphAt(6)->Name(), "uni0416");
        EXPECT_EQ(t.SlotOfGlyph(6), source.SlotOfGlyph(6));
        EXPECT_EQ(t.LastSlot(), source.LastSlot());
        for (int32_t i : {0, 6}) {
            const CGlyph* g = t.GlyphAt(i);
            EXPECT_EQ(g->MasterCount(), 1);
            // Weights 0.4 and 0.6 give 160 + 360 = 520; weights 0.6 and 0.4 give 240 + 240 = 480.
            EXPECT_EQ(g->Advance(0).x, RoundHalfDown(400 * c.weights.weights[0] + 600 * c.weights.weights[1]));
            // The Unicode codes stay with the instance.
            EXPECT_EQ(g->CodeCount(), 1);
            EXPECT_EQ(g->CodeAt(0), source.GlyphAt(i)->CodeAt(0));
        }
        EXPECT_EQ(t.FindGlyph("C"), t.GlyphAt(2));
    }
    // The source is as it was.
    EXPECT_EQ(source.MasterCount(), 2);
    EXPECT_STREQ(source.fontInfo.weightWord.Get(), "all");
    EXPECT_EQ(source.GlyphAt(0)->MasterCount(), 2);
    EXPECT_EQ(source.fontInfo.defaultWeights.weights[1], 0.7);
}

TEST_F(CreateInstance, WithoutGlyphsIntoGivenTarget)
{
    CFontObject source(1);
    source.designSpace.masterCount = 2;
    AssignString(source.fontInfo.weightWord, "Black");
    Fill(source, {"A", "B"});
    std::unique_ptr<CFontObject> target = std::make_unique<testing::RecordingFont>(1);
    // CreateInstance takes the pointer by reference and could replace the font; an equal address
    // afterwards shows that it filled the given one.
    CFontObject* given = target.get();
    source.CreateInstance(target, Weights({0.5, 0.5}), 0);
    EXPECT_EQ(target.get(), given);
    EXPECT_STREQ(target->fontInfo.weightWord.Get(), "Black");
    EXPECT_EQ(target->GlyphCount(), 0);
    EXPECT_FALSE(target->SlotsBuilt());
    // One master: the instance name is the base name alone.
    EXPECT_EQ(target->designSpace.InstanceName("Base", Weights({0.5, 0.5}), "_"), "Base");
}

}  // namespace
}  // namespace morvane
