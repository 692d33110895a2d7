#pragma once
// CVLinkTool: drags one end of a vertical hint link (a band in x) to another
// node, the vertical counterpart of the horizontal link tool. Released over
// a node that node becomes the grabbed end; released over empty space the
// link stays as it was (a vertical link has no ghost end). The undo state is
// recorded only when the link changes or goes.

#include <cstdint>
#include <memory>
#include <string>

#include "editor/tools/linetools.h"

namespace morvane {

enum : uint32_t {
    IDC_VLINK_FREE = 20036,
    IDC_VLINK_TARGET = 20038,
};

class CVLinkTool : public CHLinkTool {
public:
    // end: 0 the link's first node, 1 its second. The link exists and has
    // no ghost end (MakeVLinkTool checks).
    CVLinkTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t end);

    void LoadCursor() override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    void CommitEdit() override;
    void RemoveItem() override;
};

// The tool for the end of vertical link index, or null when there is no
// such link or one of its ends is a ghost: then nothing starts, nothing is
// recorded.
std::unique_ptr<CGlyphTool> MakeVLinkTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t end);

// The line tools of the Edit tool with the vertical link tool among them.
std::unique_ptr<CGlyphTool> MakeGlyphLineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t kind, int32_t index,
                                              int32_t edge);

}  // namespace morvane
