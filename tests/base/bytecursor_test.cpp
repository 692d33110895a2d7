/*
 * Checks reading and writing of binary fields in both byte orders, and that a failed read stays
 * failed. The last test passes one field list to a writer and then to a reader, so the two cannot
 * disagree on order or width.
 */
#include "base/bytecursor.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(ByteCursor, ReadsBothOrdersAndFailsForGoodAtTheEnd)
{
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
    BeCursor be(bytes);
    EXPECT_EQ(be.U16(), 0x1234);
    EXPECT_EQ(be.U16(), 0x5678);
    EXPECT_TRUE(be.Ok());
    EXPECT_EQ(be.U16(), 0);  // one byte left
    EXPECT_TRUE(be.Failed());
    // The offset is where the failed read began, not the end at 5.
    EXPECT_EQ(be.FailOffset(), 4u);
    EXPECT_EQ(be.U8(), 0);  // stays failed
    EXPECT_TRUE(be.Failed());

    LeCursor le(bytes);
    EXPECT_EQ(le.U32(), 0x78563412u);
    EXPECT_EQ(le.I8(), static_cast<int8_t>(0x9A));
    EXPECT_TRUE(le.AtEnd());
    EXPECT_TRUE(le.Ok());
}

TEST(ByteCursor, SubRangesStayInsideTheirParent)
{
    const std::vector<uint8_t> bytes(10, 7);
    BeCursor c(bytes);
    EXPECT_TRUE(c.Sub(4, 6).Ok());
    EXPECT_TRUE(c.Sub(4, 7).Failed());
    EXPECT_TRUE(c.Sub(11, 0).Failed());
    // 2 + SIZE_MAX wraps to 1, so a plain sum would pass the range check.
    EXPECT_TRUE(c.Sub(2, SIZE_MAX).Failed());
    BeCursor t = c.Take(3);
    EXPECT_EQ(t.Size(), 3u);
    EXPECT_EQ(c.Offset(), 3u);
    // 3 + 8 exceeds 10; unlike Sub, a failing Take also fails its parent.
    EXPECT_TRUE(c.Take(8).Failed());
    EXPECT_TRUE(c.Failed());
}

struct Header {
    uint16_t a = 0;
    int32_t b = 0;
    double c = 0;
};
template <typename V, typename H>
void VisitFields(V& v, H& h)
{
    v.U16(h.a);
    v.I32(h.b);
    v.F64(h.c);
}

TEST(ByteCursor, OneFieldListReadsWhatItWrote)
{
    Header out{0xBEEF, -5, 1.25};
    BeBuilder b;
    FieldWriter<ByteOrder::Big> w(b);
    VisitFields(w, out);
    // 2 + 4 + 8 bytes, without the struct's padding.
    ASSERT_EQ(b.Size(), 14u);
    EXPECT_EQ(b.Vector()[0], 0xBE);

    Header in;
    BeCursor c(b.Vector());
    FieldReader<ByteOrder::Big> r(c);
    VisitFields(r, in);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(in.a, out.a);
    EXPECT_EQ(in.b, out.b);
    EXPECT_EQ(in.c, out.c);
}

}  // namespace
}  // namespace morvane
