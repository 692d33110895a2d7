// A Multiple Master instance stored as a document and read back.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "../../bench/bench_helpers.h"
#include "model/font.h"
#include "model/glyph_helpers.h"
#include "native/docreader.h"
#include "native/docwriter.h"

namespace morvane {
namespace {

using testing::Nodes;

// A 16-master font: every point of the instance is the blend of the source's,
// and the instance stores and reads back as a document.
TEST(CreateInstanceLarge, SixteenMastersBlendAndDocumentRoundTrip)
{
    // The first two arguments give the master count and the glyph count asserted below.
    const std::unique_ptr<CFontObject> source = bench::MakeMultipleMasterFont(16, 200, 30, 3);
    // A fixed seed makes mt19937 give the same weights on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    WeightVector w = WeightVector::ConstructWithCount(16);
    double sum = 0.0;
    // Each raw weight is 1 to 100, never zero, so the sum can divide them below and bring their
    // total to 1 up to rounding.
    for (int32_t m = 0; m < 16; ++m) sum += (w.weights[m] = 1.0 + rng() % 100);
    for (int32_t m = 0; m < 16; ++m) w.weights[m] /= sum;

    std::unique_ptr<CFontObject> instance;
    source->CreateInstance(instance, w, 1);
    ASSERT_EQ(instance->GlyphCount(), 200);
    for (int32_t i = 0; i < 200; ++i) {
        const CGlyph& from = *source->GlyphAt(i);
        const CGlyph& to = *instance->GlyphAt(i);
        ASSERT_EQ(to.NodeCount(), from.NodeCount());
        for (int32_t n = 0; n < from.NodeCount(); ++n) {
            const OutlineNode* a = from.NodeAt(n);
            const OutlineNode* b = to.NodeAt(n);
            // The point loop takes its bound from a and indexes b with it, so a differing header
            // stops the test first.
            ASSERT_EQ(a->header, b->header);
            for (int32_t p = 0; p < a->PointCount(); ++p) {
                // The 16 masters' versions of a point lie side by side. A stride of one ShortPoint
                // therefore steps from one master's x, or y, to the next master's, while the
                // instance has a single master and uses a stride of 1.
                const ShortPoint* masters = &a->Point(p, 0, 16);
                EXPECT_EQ(b->Point(p, 0, 1).x, w.BlendShort(&masters->x, sizeof(ShortPoint)));
                EXPECT_EQ(b->Point(p, 0, 1).y, w.BlendShort(&masters->y, sizeof(ShortPoint)));
            }
        }
    }

    std::vector<uint8_t> bytes;
    {
        CFontDocWriter writer(&bytes);
        ASSERT_EQ(writer.Write(*instance), 1);
    }
    CFontDocReader reader(bytes.data(), bytes.size());
    CFontObject back;
    std::unique_ptr<CFontObject> second;
    ASSERT_EQ(reader.Read(back, second), 1);
    // Master 1 (ForceBold) weighs far less than the threshold.
    EXPECT_STREQ(back.fontInfo.weightWord.Get(), "normal");
    EXPECT_EQ(back.masterParams.masters[0].stdVW, instance->masterParams.masters[0].stdVW);
    ASSERT_EQ(back.GlyphCount(), 200);
    for (int32_t i = 0; i < 200; ++i) {
        const CGlyph& a = *instance->GlyphAt(i);
        const CGlyph& b = *back.GlyphAt(i);
        EXPECT_STREQ(a.Name(), b.Name());
        // Codes are compared with the source, not the instance, so they must survive both the
        // blend and the document.
        EXPECT_EQ(b.CodeAt(0), source->GlyphAt(i)->CodeAt(0));
        EXPECT_EQ(a.Advance(0), b.Advance(0));
        EXPECT_EQ(Nodes(a), Nodes(b));
        EXPECT_EQ(testing::KernPairs(a), testing::KernPairs(b));
    }
}

}  // namespace
}  // namespace morvane
