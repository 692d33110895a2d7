/*
 * Carries out the editing commands on the glyph of a GlyphCommandTarget. The outline and hint
 * commands hand a small operation to ApplyGlyphEdit, which runs it on a copy and writes the result
 * back between two host calls, GlyphChanging and GlyphChanged. An operation answers with a text:
 * an empty one means success, any other is shown to the user and leaves the glyph as it was. The
 * selection commands and the reset do not take this path and write to the glyph directly.
 */
#include "editor/commands/glyphcommands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "geometry/boolean.h"
#include "geometry/booleanops.h"
#include "geometry/fontzones.h"
#include "geometry/nodedrag.h"
#include "geometry/nodeedit.h"
#include "geometry/sinks.h"
#include "model/bytestream.h"
#include "model/errors.h"

namespace morvane {

namespace {

// The glyph record, and the hint links, which the record leaves out.
std::vector<uint8_t> RecordBytes(const CGlyph& glyph)
{
    CByteStream stream;
    stream.SetGrowable(true);
    glyph.WriteRecord(stream);
    if (glyph.Hints()) glyph.Hints()->WriteLinks(stream);
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Tell());
}

void ResetActive(const GlyphCommandTarget& target)
{
    if (target.edit) target.edit->ResetActiveNode();
}

// The wait cursor of the host for the life of the object.
class HostWait {
public:
    // The host may be null; the commands then run without a wait cursor.
    explicit HostWait(IGlyphCommandHost* host) : host_(host)
    {
        if (host_) host_->BeginWait();
    }
    ~HostWait()
    {
        if (host_) host_->EndWait();
    }
    // A copy would call EndWait a second time for a single BeginWait.
    HostWait(const HostWait&) = delete;
    HostWait& operator=(const HostWait&) = delete;

private:
    IGlyphCommandHost* host_;
};

}  // namespace

namespace {

CommandMessageBox& MessageBoxSink()
{
    // A function-local static is built on the first call, so the box can be set or used even while
    // other static objects are being constructed.
    static CommandMessageBox box;
    return box;
}

}  // namespace

// Setting an empty box brings back the output to stderr.
void SetCommandMessageBox(CommandMessageBox box) { MessageBoxSink() = std::move(box); }

void ShowCommandMessage(QWidget* parent, const std::string& text)
{
    if (MessageBoxSink())
        MessageBoxSink()(parent, text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

std::string BooleanFailureText(const std::string& action, int32_t code)
{
    // The action is a clause without its full stop, because each case finishes the sentence, as in
    // "The overlap cannot be removed in a glyph of several masters."
    switch (code) {
        case GEOM_ERR_COORD_RANGE:
            return action + ": a point lies too far from the origin.";
        case GEOM_ERR_NO_MEMORY:
            return action + ": there is not enough memory.";
        case GEOM_ERR_SEVERAL_MASTERS:
            return action + " in a glyph of several masters.";
        default:
            return action + " (error " + std::to_string(code) + ").";
    }
}

// Compares from cheap to costly: counts, the used part of the buffers, the status, and last the
// serialized records, which are built only when all the rest agrees.
bool SameGlyph(const CGlyph& a, const CGlyph& b)
{
    if (a.MasterCount() != b.MasterCount() || a.NodeCount() != b.NodeCount() || a.Used() != b.Used()) return false;
    // Used is equal in both by now, so one length serves for both buffers. The zero test matters
    // because memcmp may not be given a null pointer, even for no bytes.
    if (a.Used() > 0 && std::memcmp(a.Buffer(), b.Buffer(), static_cast<size_t>(a.Used())) != 0) return false;
    if (a.Status() != b.Status()) return false;
    return RecordBytes(a) == RecordBytes(b);
}

bool ApplyGlyphEdit(const GlyphCommandTarget& target, int32_t tag,
                    const std::function<std::string(CGlyph& work)>& operation, UndoStep step)
{
    if (!target.glyph) return false;
    std::unique_ptr<CGlyph> work = CGlyph::ConstructCopy(target.glyph);
    std::string failure;
    try {
        // An operation may fail or throw halfway, since only the copy has been touched by then.
        failure = operation(*work);
    } catch (const GeomError& e) {
        failure = "The glyph cannot be changed: there is not enough memory (error " + std::to_string(e.Code()) + ").";
    }
    if (!failure.empty()) {
        if (target.host) target.host->ShowMessage(failure);
        return false;
    }
    // With WhenChanged an edit without effect ends here: no undo step, no host call, and false as
    // the answer. Other steps skip the comparison and go on even when the result equals the old
    // glyph.
    if (step == UndoStep::WhenChanged && SameGlyph(*work, *target.glyph)) return false;
    // The order matters: the host hears of the change while the target still holds the old state.
    // AssignGlyph then fills the same object, so pointers to the glyph stay valid.
    if (target.host) target.host->GlyphChanging(tag);
    target.glyph->AssignGlyph(work.get());
    ResetActive(target);
    if (target.host) target.host->GlyphChanged();
    return true;
}

int32_t SnapToGuidesTolerance(double scaleX)
{
    // Written as a negation so that NaN is caught too; a test for scaleX <= 0.0 would let it
    // through to the cast below.
    if (!(scaleX > 0.0)) return 100;
    // The reach grows as the view gets smaller: scale 0.5 gives 6, scale 4 gives 0.75, cut to 0
    // and raised to 1, and scale 0.01 gives about 300, held at 100. Both limits are tested on the
    // double, so a tiny scale cannot overflow the cast.
    const double reach = std::trunc(3.0 / scaleX);
    if (reach < 1.0) return 1;
    if (reach > 100.0) return 100;
    return static_cast<int32_t>(reach);
}

bool RemoveHintsCommand(const GlyphCommandTarget& target)
{
    return ApplyGlyphEdit(target, GLYPH_TAG_REPLACE, [](CGlyph& work) {
        CHintSet* hints = work.Hints();
        // Without a hint set the copy stays equal to the glyph.
        if (!hints) return std::string();
        // The links are hints of their own kind and stay.
        if (hints->Hints(HINT_AXIS_H).Count() > 0 || hints->Hints(HINT_AXIS_V).Count() > 0) {
            hints->ClearReplacement();
            hints->Hints(HINT_AXIS_H).SetCount(0);
            hints->Hints(HINT_AXIS_V).Init();
        }
        work.UpdateHintStatus();
        return std::string();
    });
}

bool AutohintCommand(const GlyphCommandTarget& target, const AutohintSettings& settings)
{
    if (!target.font) return false;
    // Lives until the command returns, so the wait cursor is also ended on a failed edit or an
    // exception.
    HostWait wait(target.host);
    // The operation below captures these locals by reference, which is valid because
    // ApplyGlyphEdit runs it before returning.
    AlignmentZone zones[kMaxFontZones];
    int32_t count = 0;
    GetAlignmentZones(*target.font, zones, count, target.Master());
    const int32_t master = target.Master();
    return ApplyGlyphEdit(target, GLYPH_TAG_AUTOHINT, [&](CGlyph& work) {
        // TooManyNodes is the one result treated as a failure; after any other the edit is
        // applied.
        if (Autohint(work, master, zones, count, 1000, settings) == AutohintResult::TooManyNodes)
            return std::string("The glyph has too many nodes to be hinted.");
        work.UpdateHintStatus();
        return std::string();
    }, UndoStep::Always);
}

bool RemoveOverlapCommand(const GlyphCommandTarget& target, int32_t overlapMode)
{
    HostWait wait(target.host);
    const int32_t master = target.Master();
    return ApplyGlyphEdit(target, GLYPH_TAG_OUTLINE, [&](CGlyph& work) {
        work.ResetDerivedData();
        // On a code other than 0 the half-processed outline goes away with the work copy, and the
        // code is turned into the message.
        const int32_t code = GlyphRemoveOverlap(work, master, overlapMode);
        return code == 0 ? std::string() : BooleanFailureText("The overlap cannot be removed", code);
    }, UndoStep::Always);
}

bool DeleteSelectionCommand(const GlyphCommandTarget& target)
{
    // Asked on the glyph itself, so no copy is made when there is nothing to delete.
    if (!target.glyph || !target.glyph->HasSelectedNodes()) return false;
    return ApplyGlyphEdit(target, GLYPH_TAG_OUTLINE, [](CGlyph& work) {
        work.ResetDerivedData();
        DeleteSelection(work);
        return std::string();
    });
}

bool NodesAtExtremesCommand(const GlyphCommandTarget& target)
{
    const int32_t master = target.Master();
    return ApplyGlyphEdit(target, GLYPH_TAG_EXTREMES, [&](CGlyph& work) {
        // Only a negative answer is a refusal. With zero or more the edit is applied and recorded,
        // even if the outline comes out the same.
        if (AddNodesAtExtremes(work, master) < 0)
            return std::string("Nodes at the extremes cannot be added: the masters would no longer match.");
        return std::string();
    }, UndoStep::Always);
}

bool SnapToGuidesCommand(const GlyphCommandTarget& target)
{
    if (!target.context) return false;
    HostWait wait(target.host);
    // Done ahead of the edit, so the active node is reset even if the edit is not applied.
    ResetActive(target);
    // A context without a mapping counts as scale 1.0, which gives a reach of 3.
    const double scaleX = target.context->mapping ? target.context->mapping->scaleX : 1.0;
    const int32_t reach = SnapToGuidesTolerance(scaleX);
    CMasterContext& context = *target.context;
    return ApplyGlyphEdit(target, GLYPH_TAG_OUTLINE, [&](CGlyph& work) {
        SnapToGuides(work, context, reach);
        return std::string();
    }, UndoStep::Always);
}

bool DecomposeCommand(const GlyphCommandTarget& target)
{
    if (!target.font) return false;
    const GlyphList list = target.font->glyphs.List();
    return ApplyGlyphEdit(target, GLYPH_TAG_OUTLINE, [&](CGlyph& work) {
        if (work.ComponentCount() > 0 && work.DecomposeAll(list) == 0)
            return std::string("The components of this glyph cannot be decomposed.");
        return std::string();
    });
}

namespace {

// Selection is not recorded for undo; the window repaints all the same.
bool ChangeSelection(const GlyphCommandTarget& target, bool select)
{
    if (!target.glyph) return false;
    // Read before anything is altered: selecting all matters only if some node is unselected,
    // deselecting only if some node is selected.
    const bool changes = select ? target.glyph->HasUnselectedNodes() != 0 : target.glyph->HasSelectedNodes() != 0;
    // The active node is reset even when the selection is already as asked and the command returns
    // false.
    ResetActive(target);
    if (!changes) return false;
    if (select)
        target.glyph->SelectAllNodes();
    else
        target.glyph->DeselectAllNodes();
    if (target.host) target.host->GlyphChanged();
    return true;
}

}  // namespace

bool SelectAllCommand(const GlyphCommandTarget& target) { return ChangeSelection(target, true); }

bool DeselectCommand(const GlyphCommandTarget& target) { return ChangeSelection(target, false); }

bool ResetGlyphCommand(const GlyphCommandTarget& target)
{
    if (!target.glyph) return false;
    // The blank glyph takes over the master count and the name, so these two survive the reset.
    CGlyph empty(target.glyph->MasterCount());
    empty.SetName(target.glyph->Name());
    // The background goes too, which a copy of the empty glyph takes along.
    if (SameGlyph(empty, *target.glyph) && !target.glyph->HasBackground()) return false;
    if (target.host) target.host->GlyphChanging(GLYPH_TAG_REPLACE);
    target.glyph->AssignGlyph(&empty);
    ResetActive(target);
    // The whole content was exchanged, so the host gets GlyphReplaced, as after a whole-glyph
    // paste, and not GlyphChanged.
    if (target.host) target.host->GlyphReplaced();
    return true;
}

}  // namespace morvane
