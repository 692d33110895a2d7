#pragma once
// The glyph window's commands on the edited glyph, callable without a
// window: each takes the glyph, the font and the view's master context and
// reports through a host, which records the undo state, repaints and tells
// the main frame. A command that would change nothing records no undo state
// and sends no change notice; an operation that fails leaves the glyph as it
// was and the host shows why.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "geometry/autohint.h"
#include "geometry/editstate.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/mastercontext.h"

class QWidget;

namespace morvane {

// Undo tags the glyph commands record with their undo state.
enum : int32_t {
    GLYPH_TAG_PASTE = 3,      // Paste, Paste Glyph
    GLYPH_TAG_REPLACE = 30,   // Remove Hints, Reset Glyph, Open EPS
    GLYPH_TAG_AUTOHINT = 31,  // Autohinting
    GLYPH_TAG_OUTLINE = 32,   // Remove Overlap, Delete, Snap to Guides, Decompose
    GLYPH_TAG_EXTREMES = 33,  // Nodes at Extremes
};

// Message ids of the glyph commands.
enum : uint32_t {
    IDS_EPS_CANNOT_IMPORT = 59560,
    IDS_EPS_OPEN_TITLE = 59278,
    IDS_EPS_FILTER = 59279,
    IDS_EPS_SAVE_TITLE = 59280,
};

// The window side of a glyph command.
class IGlyphCommandHost {
public:
    virtual ~IGlyphCommandHost() = default;
    // Before the glyph changes: the undo state with its tag.
    virtual void GlyphChanging(int32_t tag) = 0;
    // After it changed (or its selection did): repaint, tell the main frame.
    virtual void GlyphChanged() = 0;
    // The glyph was replaced or emptied: select it again and fit the view
    // to it, then as GlyphChanged.
    virtual void GlyphReplaced() = 0;
    // The font changed as a whole (an EPS drawing came in).
    virtual void FontChanged() = 0;
    // A message with the exclamation icon.
    virtual void ShowMessage(const std::string& text) = 0;
    // The wait cursor, while a longer command runs.
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

// The message box the commands' windows show their messages in (the
// application's, with the exclamation icon); without one a message goes to
// the standard error.
using CommandMessageBox = std::function<void(QWidget* parent, const std::string& text)>;
void SetCommandMessageBox(CommandMessageBox box);
void ShowCommandMessage(QWidget* parent, const std::string& text);

// What a command works on. The glyph may be null (no glyph on the canvas).
struct GlyphCommandTarget {
    CFontObject* font = nullptr;
    int32_t glyphIndex = -1;
    CGlyph* glyph = nullptr;
    CMasterContext* context = nullptr;  // master and view scale
    GlyphEditState* edit = nullptr;     // its active node is reset by the commands
    IGlyphCommandHost* host = nullptr;

    int32_t Master() const { return context && context->masterIndex > 0 ? context->masterIndex : 0; }
};

// Whether two glyphs hold the same data (outline bytes, selection included,
// and the glyph record).
bool SameGlyph(const CGlyph& a, const CGlyph& b);

// When an edit that leaves the glyph as it was is an undo step of its own.
enum class UndoStep {
    WhenChanged,  // nothing is recorded or sent
    Always,       // the command is one Undo, whatever it did: an Undo after
                  // it never takes back an earlier edit instead
};

// Runs an operation on a copy of the target's glyph. The operation returns 0
// or an error text; with an error the glyph stays as it was and the host
// shows the text. When the copy differs afterwards (or the step is Always)
// the host records the undo state with the tag, the glyph takes the copy's
// data and the host is told; otherwise nothing is sent. Returns true when the
// host was told.
bool ApplyGlyphEdit(const GlyphCommandTarget& target, int32_t tag,
                    const std::function<std::string(CGlyph& work)>& operation,
                    UndoStep step = UndoStep::WhenChanged);

// Why an operation of the boolean engine failed: the action ("The overlap
// cannot be removed"), then the engine's code put in words.
std::string BooleanFailureText(const std::string& action, int32_t code);

// Snap to Guides' reach: three view pixels in font units at the view's x
// scale, truncated, limited to 1..100.
int32_t SnapToGuidesTolerance(double scaleX);

// The commands; each returns true when the glyph (or its selection) changed.
bool RemoveHintsCommand(const GlyphCommandTarget& target);
bool AutohintCommand(const GlyphCommandTarget& target, const AutohintSettings& settings);
bool RemoveOverlapCommand(const GlyphCommandTarget& target, int32_t overlapMode);
bool DeleteSelectionCommand(const GlyphCommandTarget& target);
bool NodesAtExtremesCommand(const GlyphCommandTarget& target);
bool SnapToGuidesCommand(const GlyphCommandTarget& target);
bool DecomposeCommand(const GlyphCommandTarget& target);
bool SelectAllCommand(const GlyphCommandTarget& target);
bool DeselectCommand(const GlyphCommandTarget& target);
bool ResetGlyphCommand(const GlyphCommandTarget& target);

}  // namespace morvane
