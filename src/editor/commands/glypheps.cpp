/*
 * Moves outlines between a glyph and EPS files, with the file dialogs on top. Opening runs from
 * OpenEpsIntoGlyph through ImportEpsFile, which reads the file, to ImportEpsDrawing, which has
 * PlaceEpsDrawing build a separate glyph before it touches the target. Saving runs from
 * SaveGlyphAsEps to ExportGlyphAsEps, which writes from a decomposed copy when the glyph has
 * components. Folders and save errors go through an IEpsFileHost, import errors through the
 * command host.
 */
#include "editor/commands/glypheps.h"

#include "eps/epsfile.h"
#include "geometry/bounds.h"
#include "geometry/transform.h"
#include "model/errors.h"
#include "platform/cursors.h"
#include "platform/modal.h"

namespace morvane {

namespace {

FileDialogRequest EpsDialogRequest(bool save, const std::string& folder)
{
    FileDialogRequest request;
    request.save = save;
    request.title = save ? "Save EPS File" : "Open EPS File";
    request.folder = folder;
    request.defaultExt = "eps";
    request.filters = {{"EPS files", "*.ai;*.eps"}};
    request.mustExist = !save;
    request.overwritePrompt = save;
    return request;
}

// The one-master outline widened to the master count, every master taking
// master 0's points.
bool WidenToMasters(const COutline& source, int32_t masters, CGlyph& out)
{
    NodeBuffer buffer;
    const OutlineNode* node = source.NodeAt(0);
    // The walk steps with the source's master count while each copy is laid out for the target
    // count; swapping the two would address the wrong points.
    for (int32_t n = 0; n < source.NodeCount(); ++n, node = node->Next(source.MasterCount())) {
        OutlineNode* copy = buffer.Set(node->header, masters);
        for (int32_t j = 0; j < node->PointCount(); ++j)
            for (int32_t m = 0; m < masters; ++m) copy->Point(j, m, masters) = node->Point(j, 0, source.MasterCount());
        if (!out.AppendNode(copy)) return false;
    }
    return true;
}

}  // namespace

namespace {

IEpsFileHost*& FileHost()
{
    static IEpsFileHost* files = nullptr;
    return files;
}

}  // namespace

// The bare pointer is kept without ownership, so the host must outlive its use or be replaced by
// null first.
void SetEpsFileHost(IEpsFileHost* files) { FileHost() = files; }

IEpsFileHost* EpsFileHost() { return FileHost(); }

std::string EpsCannotImportText() { return "This EPS file cannot be imported"; }

std::unique_ptr<CGlyph> PlaceEpsDrawing(const COutline& drawing, int32_t masters, int32_t unitsPerEm, IoStatus* status)
{
    // Gives the null result and, if the caller passed a status, the reason along with it.
    auto fail = [&](IoOutcome outcome, std::string why) -> std::unique_ptr<CGlyph> {
        if (status) *status = IoStatus::Failure(outcome, std::move(why));
        return nullptr;
    };
    if (masters < 1 || masters > kMaxMasters) return fail(IoOutcome::BadValue, "the master count is not 1 to 16");
    CGlyph flat(1);
    ConstructFromMaster(flat, drawing, 0, nullptr);
    if (flat.NodeCount() == 0) return fail(IoOutcome::Missing, "the drawing has no nodes");
    ShortBox box;
    GetMasterBounds(flat, 0, box);
    // Computed in 32 bits because a box from -20000 to 20000 is 40000 tall, more than a 16-bit
    // coordinate holds.
    const int32_t height = int32_t{box.yMax} - box.yMin;
    if (box.xMin > box.xMax || height <= 0) return fail(IoOutcome::BadValue, "the drawing has no height");
    // Negating -32768 gives 32768, which does not fit int16_t, so that value is refused before the
    // casts.
    if (box.xMin == -32768 || box.yMin == -32768 ||
        ShiftMasters(flat, 0, ShortPoint{static_cast<int16_t>(-box.xMin), static_cast<int16_t>(-box.yMin)}) != 0)
        return fail(IoOutcome::OutOfRange, "the drawing lies too far from the origin");
    // With 1000 units per em and a drawing 350 units tall this is 700 / 350 = 2. The same factor
    // serves both axes, which keeps the proportions.
    const double scale = kEpsImportHeight * unitsPerEm / height;
    if (ScaleMaster(flat, 0, scale, scale, ShortPoint{}, 0) != 0)
        return fail(IoOutcome::OutOfRange, "the scaled drawing does not fit the coordinate range");
    auto placed = std::make_unique<CGlyph>(masters);
    if (!WidenToMasters(flat, masters, *placed)) return fail(IoOutcome::NoMemory, "the drawing cannot be copied");
    placed->SelectAllNodes();
    if (status) *status = IoStatus::Success();
    return placed;
}

bool ImportEpsDrawing(const GlyphCommandTarget& target, const COutline& drawing)
{
    if (!target.font) return false;
    CGlyph* glyph = target.glyph ? target.glyph : target.font->GlyphAt(target.glyphIndex);
    if (!glyph) return false;
    std::unique_ptr<CGlyph> placed;
    try {
        // A GeomError thrown while placing ends in the same refusal as a null result; other
        // exceptions pass on to the caller.
        placed = PlaceEpsDrawing(drawing, glyph->MasterCount(), target.font->fontInfo.unitsPerEm);
    } catch (const GeomError&) {
        placed.reset();
    }
    if (!placed) {
        if (target.host) target.host->ShowMessage(EpsCannotImportText());
        return false;
    }
    // Both refusals return before this call, so a refused drawing records no undo state. The host
    // has to be told while the glyph still holds its old data.
    if (target.host) target.host->GlyphChanging(GLYPH_TAG_REPLACE);
    // The old selection is cleared before the append because the placed nodes arrive already
    // selected.
    glyph->DeselectAllNodes();
    glyph->ResetDerivedData();
    glyph->AppendNodesFrom(*placed, 0, placed->NodeCount());
    if (target.edit) target.edit->ResetActiveNode();
    if (target.host) target.host->FontChanged();
    return true;
}

bool ImportEpsFile(const GlyphCommandTarget& target, const std::string& path)
{
    std::unique_ptr<COutline> drawing = ReadEpsFile(path, 1);
    if (!drawing) {
        if (target.host) target.host->ShowMessage(EpsCannotImportText());
        return false;
    }
    return ImportEpsDrawing(target, *drawing);
}

IoStatus ExportGlyphAsEps(const CGlyph& glyph, const GlyphList& glyphs, const std::string& path)
{
    if (glyph.HasContent(GLYPH_HAS_COMPONENTS)) {
        // Every component becomes outline, or the file is not written.
        std::unique_ptr<CGlyph> copy = CGlyph::ConstructCopy(&glyph);
        int64_t nodesLeft = kFontNodeBudget;
        std::string why;
        // A negative result means some component could not be resolved within the node budget. The
        // return comes before any writing, and the caller's glyph is untouched since only the copy
        // was decomposed.
        if (copy->DecomposeAll(glyphs, nodesLeft, &why) < 0)
            return IoStatus::Failure(IoOutcome::TooMany, DecompositionRefusal(glyph, why));
        return WriteEpsFile(path, copy.get(), 0);
    }
    return WriteEpsFile(path, &glyph, 0);
}

void SaveGlyphAsEps(CFontObject* font, const CGlyph* glyph, QWidget* parent, IEpsFileHost& files)
{
    if (!glyph) return;
    std::optional<FileDialogResult> chosen =
        ModalUi().RunFileDialog(parent, EpsDialogRequest(true, files.RememberedFolder("EPSSave")));
    if (!chosen) return;
    // Remembered before the write, so the folder is kept even when saving fails.
    files.RememberFolder(chosen->path, "EPSSave");
    // Without a font the component lookup gets an empty glyph list.
    const IoStatus written = ExportGlyphAsEps(*glyph, font ? font->glyphs.List() : GlyphList(), chosen->path);
    if (!written) files.ShowMessage("Cannot save " + chosen->path + ": " + written.Message());
}

void OpenEpsIntoGlyph(const GlyphCommandTarget& target, QWidget* parent, IEpsFileHost& files)
{
    if (!target.font) return;
    // Checked before the dialog, so the user is not asked for a file that has no glyph to go into.
    if (!target.glyph && !target.font->GlyphAt(target.glyphIndex)) return;
    std::optional<FileDialogResult> chosen =
        ModalUi().RunFileDialog(parent, EpsDialogRequest(false, files.RememberedFolder("EPSOpen")));
    if (!chosen) return;
    files.RememberFolder(chosen->path, "EPSOpen");
    CWaitCursor wait;
    ImportEpsFile(target, chosen->path);
}

}  // namespace morvane
