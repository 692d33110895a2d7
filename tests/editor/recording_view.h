#pragma once
// A glyph window that also records what its canvas told it of the editing
// protocol: the tags of the undo states asked for and the tools that
// finished, into lists the test keeps.

#include <cstdint>
#include <vector>

#include "editor/window/glyphview.h"

namespace morvane::test {

class RecordingGlyphView : public GlyphView {
public:
    using GlyphView::GlyphView;
    std::vector<intptr_t>* tags = nullptr;
    int* finished = nullptr;

    void OnGlyphChanging(int32_t glyphIndex, int32_t tag) override
    {
        if (tags != nullptr) tags->push_back(tag);
        GlyphView::OnGlyphChanging(glyphIndex, tag);
    }

protected:
    void OnToolFinished() override
    {
        if (finished != nullptr) ++*finished;
        GlyphView::OnToolFinished();
    }
};

}  // namespace morvane::test
