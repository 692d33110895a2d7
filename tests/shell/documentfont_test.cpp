// The document font reaches the windows only through its host: a glyph
// window behind a host, with no frame and no document of the program,
// receives the font's change notices as typed messages.

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "model/font_helpers.h"
#include "model/glyph.h"
#include "platform/window.h"
#include "shell/childwindows.h"
#include "shell/documentfont.h"
#include "shell/messages.h"

namespace morvane {
namespace {

// A message as received: number, wParam, lParam.
using Received = std::tuple<uint32_t, uintptr_t, intptr_t>;

// A CDocumentFont is run against three fakes, which record what it does to its surroundings. The
// font asks the host for its targets: the glyph window stores each message, the chart each redrawn
// slot, the host the modified flag. The fixture gives the font glyphs A and B at indices 0 and 1,
// then ties font and host together both directly and as the active host, and cuts both ties after
// each test.
class FakeGlyphWindow : public CWindow, public IGlyphWindow {
public:
    std::vector<Received> received;
    int32_t edited = -1;

    void OpenGlyph(int32_t glyphIndex) override { edited = glyphIndex; }
    void CloseGlyph() override { edited = -1; }
    void CloseFont() override {}
    void RefreshTitle() override {}
    int32_t EditedGlyphIndex() const override { return edited; }

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        received.emplace_back(message, wParam, lParam);
        // The fixed 7 lets a test see that SendGlyphChanged hands back this handler's own result.
        return 7;
    }
};

class FakeChart : public IFontChartWindow {
public:
    std::vector<int32_t> invalidated;
    int32_t refreshed = 0;
    void SetFont(CDocumentFont*) override {}
    int32_t RefreshCells() override
    {
        ++refreshed;
        return 1;
    }
    void InvalidateSlot(int32_t slot) override { invalidated.push_back(slot); }
    void SelectSlot(int32_t) override {}
    void UpdateTitle() override {}
};

class FakeHost : public IDocumentFontHost {
public:
    // Borrowed pointers; the fixture owns the font, the window and the chart.
    CDocumentFont* font = nullptr;
    FakeGlyphWindow* glyphWindow = nullptr;
    FakeChart* chart = nullptr;
    bool modified = false;

    CDocumentFont* Font() const override { return font; }
    IFontChartWindow* FontChart() const override { return chart; }
    CMessageTarget* GlyphTarget() const override { return glyphWindow; }
    CMessageTarget* MetricsTarget() const override { return nullptr; }
    // Without a glyph window the answer is -1, the same value the window holds after CloseGlyph.
    int32_t GetEditedGlyphIndex() const override { return glyphWindow != nullptr ? glyphWindow->edited : -1; }
    // Needs glyphWindow to be set, as does ClearEditedGlyph; SetUp sets it before the font gets
    // its host.
    void EditGlyph(int32_t glyphIndex, bool) override { glyphWindow->OpenGlyph(glyphIndex); }
    void ClearEditedGlyph() override { glyphWindow->CloseGlyph(); }
    void SetModifiedFlag(bool value) override { modified = value; }
};

class DocumentFontHostTest : public testing::ShippedEncodings {
protected:
    void SetUp() override
    {
        // The encodings must be in place before the font is made and its slots are built.
        ShippedEncodings::SetUp();
        font = std::make_unique<CDocumentFont>();
        font->RebuildSlots();
        ASSERT_EQ(font->AddNewGlyph("A"), 0);
        ASSERT_EQ(font->AddNewGlyph("B"), 1);
        host.font = font.get();
        host.glyphWindow = &window;
        host.chart = &chart;
        // Attached only after both glyphs are added, so that adding them cannot reach the fakes
        // through the host.
        font->SetHost(&host);
        SetActiveFontHost(&host);
    }
    void TearDown() override
    {
        // Both ties are cut while font and host still exist; the members are destroyed only after
        // TearDown.
        SetActiveFontHost(nullptr);
        font->SetHost(nullptr);
        ShippedEncodings::TearDown();
    }

    FakeGlyphWindow window;
    FakeChart chart;
    FakeHost host;
    // Made once the shipped encodings are there.
    std::unique_ptr<CDocumentFont> font;
};

TEST_F(DocumentFontHostTest, ChangeNoticesReachTheGlyphWindowAsTypedMessages)
{
    EXPECT_EQ(GetActiveFont(), font.get());
    ASSERT_EQ(ActiveFontHost(), &host);
    IGlyphWindow* shown = dynamic_cast<IGlyphWindow*>(ActiveFontHost()->GlyphTarget());
    ASSERT_EQ(shown, &window);

    // A glyph changed: its cell redrawn, the document modified, the glyph
    // window told which glyph and how.
    font->GlyphChanged(1, 5);
    EXPECT_TRUE(host.modified);
    // The chart counts in slots and the message in glyph indices, so index 1 is translated for the
    // chart but arrives as it is in wParam.
    EXPECT_EQ(chart.invalidated, std::vector<int32_t>{font->SlotOfGlyph(1)});
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0], (Received{WM_GLYPHCHANGED, 1, 5}));

    // lParam 1 of a broadcast names the font itself.
    font->Broadcast(WM_GLYPHCHANGED, 3, 1);
    ASSERT_EQ(window.received.size(), 2u);
    // The message number changes too, from WM_GLYPHCHANGED to WM_FONTCHANGED, while wParam 3
    // passes through.
    EXPECT_EQ(window.received[1], (Received{WM_FONTCHANGED, 3, reinterpret_cast<intptr_t>(font.get())}));

    // The typed sender answers the handler's answer.
    EXPECT_EQ(SendGlyphChanged(window, 0, 2), 7);
    EXPECT_EQ(window.received.back(), (Received{WM_GLYPHCHANGED, 0, 2}));

    // Nothing goes anywhere without a host.
    font->SetHost(nullptr);
    font->GlyphChanged(0, 0);
    // Still three: one each from GlyphChanged, Broadcast and SendGlyphChanged.
    EXPECT_EQ(window.received.size(), 3u);
}

TEST_F(DocumentFontHostTest, TheEditedGlyphFollowsItsMoveAndRemoval)
{
    window.edited = 0;
    font->OnGlyphMoved(0, 1);
    EXPECT_EQ(window.edited, 1);
    // Another glyph's removal leaves the edited one alone.
    font->OnGlyphRemoved(0);
    // The index stays 1 and is not shifted down to 0 by this notice.
    EXPECT_EQ(window.edited, 1);
    font->OnGlyphRemoved(1);
    EXPECT_EQ(window.edited, -1);
}

TEST_F(DocumentFontHostTest, AGlyphImageIsRenderedOnceAndDroppedByAChange)
{
    EXPECT_EQ(font->GetGlyphImage(-1, 16, 16), nullptr);
    const std::vector<uint8_t>* first = font->GetGlyphImage(0, 16, 16);
    ASSERT_NE(first, nullptr);
    // One bit a pixel: 16 pixels fill 2 bytes, and 16 rows make 32 bytes.
    EXPECT_EQ(first->size(), 2u * 16u);
    // Mark the cache: a second request hands back the same bytes unrendered.
    font->GlyphAt(0)->SetChartImage(std::vector<uint8_t>(32, 0x5A), 16, 16);
    // The marked image has the size asked for here, so it counts as a hit; a fresh rendering would
    // overwrite the 0x5A.
    const std::vector<uint8_t>* second = font->GetGlyphImage(0, 16, 16);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((*second)[0], 0x5A);
    // Another size is rendered anew.
    const std::vector<uint8_t>* larger = font->GetGlyphImage(0, 32, 32);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->size(), 4u * 32u);
    // Rendering and caching images do not count as a change to the document; dropping one below
    // does.
    EXPECT_FALSE(host.modified);
    font->InvalidateGlyphImage(0);
    EXPECT_TRUE(font->GlyphAt(0)->ChartImage().empty());
    EXPECT_TRUE(host.modified);
}

TEST_F(DocumentFontHostTest, AWholeFontChangeDropsEveryImageAndMarksTheDocument)
{
    ASSERT_NE(font->GetGlyphImage(0, 16, 16), nullptr);
    ASSERT_NE(font->GetGlyphImage(1, 16, 16), nullptr);
    // Zeroed so that only the refresh caused by the invalidation is counted.
    chart.refreshed = 0;
    // Here -1 means the whole font, and the chart is refreshed once, not once for each glyph.
    font->InvalidateGlyphImage(-1);
    EXPECT_TRUE(font->GlyphAt(0)->ChartImage().empty());
    EXPECT_TRUE(font->GlyphAt(1)->ChartImage().empty());
    EXPECT_EQ(chart.refreshed, 1);
    EXPECT_TRUE(host.modified);
}

TEST_F(DocumentFontHostTest, RenamingAndMovingMarkTheDocumentModified)
{
    // No glyph has index -1, so the rename fails and leaves the flag alone.
    EXPECT_FALSE(font->RenameGlyph(-1, "C", false));
    EXPECT_FALSE(host.modified);
    EXPECT_TRUE(font->RenameGlyph(0, "C", false));
    EXPECT_TRUE(host.modified);
    int32_t c = -1;
    ASSERT_EQ(font->FindGlyphIndex("C", c), 1);
    // The slot follows the new name: C sits at its character code, 67.
    EXPECT_EQ(font->SlotOfGlyph(c), 'C');
    // Cleared so that the flag shows the effect of the moves alone.
    host.modified = false;
    // A move onto its own slot is refused and changes nothing.
    EXPECT_FALSE(font->MoveGlyph('C', 'C', false));
    EXPECT_FALSE(host.modified);
    EXPECT_TRUE(font->MoveGlyph('C', 'D', false));
    EXPECT_TRUE(host.modified);
    // Moving to the slot of D also gives the glyph that name.
    EXPECT_NE(font->FindGlyph("D"), nullptr);
    EXPECT_STREQ(font->namePattern, "mv%u");
    EXPECT_STREQ(font->fontInfo.fontName.Text(), "Untitled");
}

}  // namespace
}  // namespace morvane
