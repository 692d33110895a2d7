/*
 * Moves contours and whole glyphs through the clipboard as serialized records. A copy command
 * builds its record in memory first and opens the clipboard only once there are bytes to store. A
 * paste takes the bytes, has them read and checked into a separate object, and touches the target
 * only after that. The selection paste then goes through ApplyGlyphEdit; the whole-glyph paste
 * makes its own host calls, since ApplyGlyphEdit needs an existing glyph and the entry to fill may
 * be empty.
 */
#include "editor/commands/glyphclipboard.h"

#include "geometry/contours.h"
#include "model/bytestream.h"
#include "model/errors.h"
#include "model/glyphrecord.h"

namespace morvane {

namespace {

// Tell is the write position here, so just the bytes written so far are copied, and the result
// outlives the stream.
std::vector<uint8_t> StreamBytes(const CByteStream& stream)
{
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Tell());
}

// A read-only stream over the bytes (empty for none).
void AttachBytes(CByteStream& stream, std::span<const uint8_t> bytes)
{
    // The cast relies on the caller having refused sizes above INT32_MAX, as ReadWholeRecord does.
    stream.AttachReadOnly(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// False when the clipboard cannot be opened or emptied, or does not take the data. The bytes must
// be complete before the call, because the old content is given up before the new is stored.
bool PutOnClipboard(ClipboardFormat format, const std::vector<uint8_t>& bytes)
{
    CClipboard clipboard;
    if (!clipboard.OpenClipboard()) return false;
    // Emptied only now that there is something to put there.
    if (!clipboard.EmptyClipboard()) return false;
    return clipboard.SetClipboardData(format, bytes);
}

std::optional<std::vector<uint8_t>> TakeFromClipboard(ClipboardFormat format)
{
    // Asked before opening, so a paste that finds nothing of its kind does not take hold of the
    // clipboard.
    if (!CClipboard::IsClipboardFormatAvailable(format)) return std::nullopt;
    CClipboard clipboard;
    if (!clipboard.OpenClipboard()) return std::nullopt;
    return clipboard.GetClipboardData(format);
}

}  // namespace

ClipboardFormat GlyphSelectionClipboardFormat() { return RegisterClipboardFormat(kGlyphSelectionFormatName); }

ClipboardFormat GlyphClipboardFormat() { return RegisterClipboardFormat(kGlyphFormatName); }

void RegisterGlyphClipboardFormats()
{
    GlyphSelectionClipboardFormat();
    GlyphClipboardFormat();
}

std::optional<std::vector<uint8_t>> WriteSelectionRecord(const CGlyph& glyph)
{
    std::unique_ptr<COutline> selection = CopySelection(glyph);
    // No outline and an outline without nodes both count as nothing selected; the copy command
    // then returns before it reaches the clipboard.
    if (!selection || selection->NodeCount() == 0) return std::nullopt;
    CByteStream stream;
    stream.SetGrowable(true);
    if (!selection->WriteToStream(stream)) return std::nullopt;
    return StreamBytes(stream);
}

namespace {

// Reads a record of the kind (what: "selection", "glyph") with read, which
// answers 1 for a record read whole; anything but one whole record of the
// master count is refused.
template <typename T, typename Read>
std::unique_ptr<T> ReadWholeRecord(std::span<const uint8_t> bytes, int32_t masters, const char* what,
                                   const char* owner, IoStatus* status, Read read)
{
    // Every refusal leaves through here: the caller's status, if given, gets the reason and the
    // byte position, and the partly read object is freed with its unique_ptr.
    auto fail = [&](IoOutcome outcome, std::string why, int64_t at) -> std::unique_ptr<T> {
        if (status) *status = IoStatus::Failure(outcome, std::string("the ") + what + " record " + why, at);
        return nullptr;
    };
    if (bytes.empty()) return fail(IoOutcome::Truncated, "is empty", 0);
    // Stream positions are int32_t, so a longer span could not be attached without its length
    // being cut.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail(IoOutcome::TooMany, "is too large", 0);
    CByteStream stream;
    AttachBytes(stream, bytes);
    // One master is just the starting state; the count compared further down is the one the object
    // has after the read.
    auto record = std::make_unique<T>(1);
    int32_t whole = 0;
    // A memory failure during the read becomes an ordinary refusal, so the paste commands need no
    // handler for GeomError.
    try {
        whole = read(*record, stream);
    } catch (const GeomError&) {
        return fail(IoOutcome::NoMemory, "needs more memory than there is", stream.Tell());
    }
    // Both tests are needed: a reader may answer 1 and still have run past the end of the bytes.
    if (whole != 1 || stream.Overran()) return fail(IoOutcome::BadValue, "cannot be read", stream.Tell());
    // Bytes left over are refused as well: a record that ends at byte 90 of 100 fails here, with
    // 90 as the reported position.
    if (stream.Tell() != static_cast<int32_t>(bytes.size()))
        return fail(IoOutcome::BadValue, "does not end where its bytes end", stream.Tell());
    // A glyph record of two masters read for a font of one gives "the glyph record has 2 masters,
    // the font 1".
    if (record->MasterCount() != masters)
        return fail(IoOutcome::BadValue,
                    "has " + std::to_string(record->MasterCount()) + " masters, the " + owner + " " +
                        std::to_string(masters),
                    0);
    if (status) *status = IoStatus::Success();
    return record;
}

}  // namespace

std::unique_ptr<COutline> ReadSelectionRecord(std::span<const uint8_t> bytes, int32_t masters, IoStatus* status)
{
    return ReadWholeRecord<COutline>(bytes, masters, "selection", "glyph", status,
                                     [](COutline& outline, CByteStream& stream) { return outline.ReadFromStream(stream); });
}

std::unique_ptr<CGlyph> ReadGlyphRecord(std::span<const uint8_t> bytes, int32_t masters, IoStatus* status)
{
    // The end byte must close the record.
    return ReadWholeRecord<CGlyph>(bytes, masters, "glyph", "font", status,
                                   [](CGlyph& glyph, CByteStream& stream) { return glyph.ReadRecord(stream); });
}

std::vector<uint8_t> WriteGlyphRecord(const CGlyph& glyph, const GlyphList& glyphs, std::string* why)
{
    // Decomposition rewrites the outline, so it runs on a copy and the glyph in the font keeps its
    // components.
    std::unique_ptr<CGlyph> copy = CGlyph::ConstructCopy(&glyph);
    // The record travels without its components: all of them become
    // outline, or nothing is copied.
    int64_t nodesLeft = kFontNodeBudget;
    std::string reason;
    if (copy->ComponentCount() > 0 && copy->DecomposeAll(glyphs, nodesLeft, &reason) < 0) {
        if (why) *why = DecompositionRefusal(glyph, reason);
        return {};
    }
    CByteStream stream;
    stream.SetGrowable(true);
    // This failure leaves why as it was, so CopyGlyphCommand returns false without showing a
    // message.
    if (!copy->WriteRecord(stream)) return {};
    return StreamBytes(stream);
}

bool CopySelectionCommand(const GlyphCommandTarget& target)
{
    if (!target.glyph) return false;
    std::optional<std::vector<uint8_t>> record = WriteSelectionRecord(*target.glyph);
    if (!record) return false;
    return PutOnClipboard(GlyphSelectionClipboardFormat(), *record);
}

bool CutSelectionCommand(const GlyphCommandTarget& target)
{
    // The deletion waits for a successful copy; otherwise a clipboard that could not be opened
    // would cost the user the contours.
    if (!CopySelectionCommand(target)) return false;
    return DeleteSelectionCommand(target);
}

bool CopyGlyphCommand(const GlyphCommandTarget& target)
{
    if (!target.glyph) return false;
    const GlyphList list = target.font ? target.font->glyphs.List() : GlyphList();
    std::string why;
    std::vector<uint8_t> record = WriteGlyphRecord(*target.glyph, list, &why);
    // An empty record stands for failure. A message appears only when there is a reason to give
    // and a host to show it.
    if (record.empty()) {
        if (!why.empty() && target.host) target.host->ShowMessage("The glyph was not copied: " + why + ".");
        return false;
    }
    return PutOnClipboard(GlyphClipboardFormat(), record);
}

bool PasteSelectionCommand(const GlyphCommandTarget& target)
{
    if (!target.glyph) return false;
    std::optional<std::vector<uint8_t>> bytes = TakeFromClipboard(GlyphSelectionClipboardFormat());
    if (!bytes) return false;
    // No status is asked for: refused bytes end the command quietly, with the glyph untouched.
    std::unique_ptr<COutline> pasted = ReadSelectionRecord(*bytes, target.glyph->MasterCount());
    if (!pasted || pasted->NodeCount() == 0) return false;
    // The pasted nodes are selected here and the glyph's own are deselected below, so the
    // selection moves to the new contours.
    pasted->SelectAllNodes();
    // A point copied from (100, 200) arrives at (150, 250).
    pasted->OffsetNodes(-1, ShortPoint{kPasteOffset, kPasteOffset}, 0, -1);
    return ApplyGlyphEdit(target, GLYPH_TAG_PASTE, [&](CGlyph& work) {
        work.DeselectAllNodes();
        work.ResetDerivedData();
        // A short count means that not all nodes went in. The returned text makes ApplyGlyphEdit
        // discard the work copy, so the glyph never keeps half a paste.
        if (work.AppendNodesFrom(*pasted, 0, pasted->NodeCount()) != pasted->NodeCount())
            return std::string("The pasted contours do not fit into the glyph.");
        return std::string();
    });
}

bool PasteGlyphCommand(const GlyphCommandTarget& target)
{
    // The glyph itself may be null, as an empty entry is a valid target; only the font and an
    // index are required.
    if (!target.font || target.glyphIndex < 0) return false;
    std::optional<std::vector<uint8_t>> bytes = TakeFromClipboard(GlyphClipboardFormat());
    if (!bytes) return false;
    std::unique_ptr<CGlyph> pasted = ReadGlyphRecord(*bytes, target.font->MasterCount());
    if (!pasted) return false;
    // A glyph may not be made of itself.
    if (ComponentsLeadTo(target.font->glyphs.List(), *pasted, target.glyphIndex)) {
        if (target.host)
            target.host->ShowMessage("The glyph was not pasted: its components lead back to the glyph it would replace.");
        return false;
    }
    pasted->DeleteTrueTypeData();
    // A name another glyph of the font carries stays with that glyph: two
    // glyphs of one name are one glyph in a saved font. The edited glyph
    // keeps its own name then, an empty entry takes a generated one.
    int32_t holder = -1;
    // The search puts the index of the name's owner into holder. Pasting a glyph named A into
    // entry 7 while entry 3 is A gives holder 3, a clash; pasting it over entry 3 is none, because
    // that glyph is the one being replaced.
    if (pasted->Name() != nullptr && target.font->FindGlyphIndex(pasted->Name(), holder) != 0 &&
        holder != target.glyphIndex) {
        if (target.glyph != nullptr && target.glyph->Name() != nullptr) {
            pasted->SetName(target.glyph->Name());
        } else {
            char generated[kGeneratedNameSize];
            target.font->MakeUniqueGlyphName(target.glyphIndex, generated);
            pasted->SetName(generated);
        }
    }
    // Sent once nothing can refuse the paste any more, and while the old content is still in
    // place.
    if (target.host) target.host->GlyphChanging(GLYPH_TAG_PASTE);
    if (target.glyph) {
        // The glyph object stays where the window and the font hold it.
        target.glyph->AssignGlyph(pasted.get());
        // The name may have changed inside an object the collection already holds, so the
        // collection has to be told.
        target.font->glyphs.NamesChanged();
    } else {
        target.font->glyphs.Set(target.glyphIndex, std::move(pasted));
    }
    // The active node referred to the outline that has just been replaced.
    if (target.edit) target.edit->ResetActiveNode();
    if (target.host) target.host->GlyphReplaced();
    return true;
}

// Looks at the format alone, so true does not promise that the paste will accept the record.
bool CanPasteSelection() { return CClipboard::IsClipboardFormatAvailable(GlyphSelectionClipboardFormat()); }

bool CanPasteGlyph() { return CClipboard::IsClipboardFormatAvailable(GlyphClipboardFormat()); }

}  // namespace morvane
