#pragma once
// A window stand-in for the glyph commands: it records what a command tells
// its window, the glyph as it was when the undo state was asked for (what
// Undo would bring back) and the folders the EPS dialogs remember.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/commands/glypheps.h"
#include "editor/commands/glyphcommands.h"
#include "model/glyph_helpers.h"

namespace morvane::testing {

class RecordingHost : public IGlyphCommandHost, public IEpsFileHost {
public:
    const CGlyph* glyph = nullptr;
    std::vector<std::string> events;
    std::vector<int32_t> tags;
    std::vector<std::string> messages;
    std::unique_ptr<CGlyph> undoState;
    std::map<std::string, std::string> folders;

    void GlyphChanging(int32_t tag) override
    {
        events.push_back("changing");
        tags.push_back(tag);
        if (glyph) undoState = CGlyph::ConstructCopy(glyph);
    }
    void GlyphChanged() override { events.push_back("changed"); }
    void GlyphReplaced() override { events.push_back("replaced"); }
    void FontChanged() override { events.push_back("font"); }
    void ShowMessage(const std::string& text) override
    {
        events.push_back("message");
        messages.push_back(text);
    }
    std::string RememberedFolder(std::string_view key) override { return folders[std::string(key)]; }
    void RememberFolder(std::string_view path, std::string_view key) override
    {
        folders[std::string(key)] = std::filesystem::path(path).parent_path().string();
    }
};

// A font holding one glyph (by default "O": two squares, at (100, 100) 200
// wide and at (400, 100) 100 wide), a view at scale 1 and the host.
struct CommandFixture {
    CFontObject font;
    int32_t index = -1;
    CViewMapping mapping{0, 0, 1.0, -1.0};
    CMasterContext context;
    GlyphEditState edit;
    RecordingHost host;

    explicit CommandFixture(int32_t masters = 1, std::unique_ptr<CGlyph> glyph = nullptr)
    {
        font.designSpace.masterCount = masters;
        font.fontInfo.unitsPerEm = 1000;
        if (!glyph) {
            glyph = std::make_unique<CGlyph>(masters);
            glyph->SetName("O");
            AddSquare(*glyph, 100, 100, 200);
            AddSquare(*glyph, 400, 100, 100);
        }
        index = font.AddGlyph(std::move(glyph), 0);
        context.mapping = &mapping;
        host.glyph = Glyph();
    }
    CGlyph* Glyph() { return font.GlyphAt(index); }
    GlyphCommandTarget Target() { return GlyphCommandTarget{&font, index, Glyph(), &context, &edit, &host}; }
    void SelectNodes(int32_t first, int32_t last)
    {
        for (int32_t i = first; i <= last; ++i) Glyph()->NodeAt(i)->header |= NODE_SELECTED;
    }
};

}  // namespace morvane::testing
