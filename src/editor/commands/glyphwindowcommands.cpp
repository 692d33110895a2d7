/*
 * Binds command ids to the glyph commands, each with a rule for when it is enabled, and registers
 * the Edit tool's popups. A handler gathers the frame's current font, glyph, canvas context and
 * edit state into a GlyphCommandTarget when it runs, and the command reports back through a
 * FrameHost to the canvas, the undo list or the main frame. The enable rules run separately and
 * look at the glyph of that moment. Handlers and rules capture the frame by pointer, so the frame
 * must outlive their registration.
 */
#include "editor/commands/glyphwindowcommands.h"

#include <memory>
#include <optional>

#include "editor/canvas/editcanvas.h"
#include "editor/commands/glyphclipboard.h"
#include "editor/commands/glyphcommands.h"
#include "editor/commands/glypheps.h"
#include "editor/tools/editpopup.h"
#include "editor/window/completeeditframe.h"
#include "model/options.h"
#include "platform/commands.h"
#include "platform/cursors.h"
#include "shell/messages.h"

namespace morvane {

namespace {

// The window as the host of a command.
class FrameHost : public IGlyphCommandHost {
public:
    explicit FrameHost(CCompleteEditFrame& frame) : frame_(frame) {}

    // With a main frame the notice goes out through the canvas. Without one the frame pushes the
    // undo state itself, under the same tag, so a window standing alone can still undo.
    void GlyphChanging(int32_t tag) override
    {
        if (frame_.MainFrame() != nullptr)
            frame_.Canvas()->NotifyGlyphChanging(tag);
        else
            frame_.PushUndo(frame_.GlyphIndex(), tag);
    }
    void GlyphChanged() override
    {
        frame_.Canvas()->InvalidateAll();
        frame_.Canvas()->NotifyGlyphChanged();
    }
    void GlyphReplaced() override
    {
        // The glyph is selected again before the view is fitted, so the fit works on the new
        // outline; the usual repaint and change notice come last.
        frame_.SelectGlyph(frame_.GlyphIndex(), true);
        frame_.FitView();
        GlyphChanged();
    }
    void FontChanged() override
    {
        // The main frame tells every window; without one, the window
        // itself is the only one to tell.
        if (frame_.MainFrame() != nullptr)
            DeliverMessage(*frame_.MainFrame(), WM_FONTCHANGED, static_cast<uintptr_t>(frame_.GlyphIndex()),
                           reinterpret_cast<intptr_t>(frame_.Font()));
        else
            frame_.OnFontChanged(frame_.GlyphIndex(), frame_.Font());
    }
    void ShowMessage(const std::string& text) override { ShowCommandMessage(&frame_, text); }
    // Waits are not counted: a second BeginWait replaces the held cursor, and a single EndWait
    // ends it.
    void BeginWait() override { wait_.emplace(); }
    void EndWait() override { wait_.reset(); }

private:
    CCompleteEditFrame& frame_;
    // Empty except between BeginWait and EndWait. If a command returns without EndWait, the cursor
    // object still goes away with the host at the end of the run.
    std::optional<CWaitCursor> wait_;
};

// The popups the Edit tool asks for (menu 288, by submenu).
void RegisterEditPopups()
{
    using Item = CCompleteEditFrame::PopupItem;
    // Entries shared by several popups; a separator is an item with id 0 and no text.
    const Item cancel{ID_EDIT_CANCEL, "Cancel"}, properties{ID_EDIT_PROPERTIES, "&Properties"}, separator{0, ""};
    CCompleteEditFrame::RegisterPopup(kEditPopupMenu, 2,
                                      {{ID_EDIT_SHARP, "Sha&rp"},
                                       {ID_EDIT_SMOOTH, "&Smooth"},
                                       {ID_EDIT_FIXED, "&Fixed"},
                                       separator,
                                       {ID_EDIT_SELECT_NODE, "S&elect Node"},
                                       {ID_EDIT_SELECT_CONTOUR, "Selec&t Contour"},
                                       {ID_EDIT_CONVERT, "Con&vert"},
                                       {ID_EDIT_DELETE, "&Delete Node"},
                                       separator,
                                       {ID_EDIT_MAKE_NODE_FIRST, "&Make Node First"},
                                       {ID_EDIT_MAKE_CONTOUR_FIRST, "Make Contour &First"},
                                       {ID_EDIT_REVERSE_CONTOUR, "&Reverse Contour"},
                                       {ID_EDIT_SUBTRACT_CONTOUR, "&Substract Contour"},
                                       {ID_EDIT_DELETE_CONTOUR, "De&lete Contour"},
                                       separator,
                                       properties,
                                       cancel});
    // Cut, Copy and Delete here carry the ids that RegisterGlyphCommands binds to the selection
    // commands, unlike the other popups, whose Delete is ID_EDIT_DELETE.
    CCompleteEditFrame::RegisterPopup(kEditPopupMenu, 4,
                                      {{57635, "Cu&t"},
                                       {57634, "&Copy"},
                                       {32857, "&Delete"},
                                       separator,
                                       {ID_EDIT_SELECT_CONTOUR, "Selec&t Contour"},
                                       separator,
                                       properties,
                                       cancel});
    CCompleteEditFrame::RegisterPopup(kEditPopupMenu, 5, {{ID_EDIT_DELETE, "&Delete"}, separator, properties, cancel});
    CCompleteEditFrame::RegisterPopup(
        kEditPopupMenu, 6,
        {{ID_EDIT_REVERSE_HINT, "&Reverse"}, {ID_EDIT_DELETE, "&Delete"}, separator, properties, cancel});
    CCompleteEditFrame::RegisterPopup(kEditPopupMenu, 7, {properties, cancel});
    CCompleteEditFrame::RegisterPopup(kEditPopupMenu, 8,
                                      {{ID_EDIT_LINK_TO_HINT, "Convert to &Hint"},
                                       {ID_EDIT_REVERSE_LINK, "&Reverse"},
                                       {ID_EDIT_DELETE, "&Delete"},
                                       separator,
                                       properties,
                                       cancel});
}

// The application's EPS folders and messages, once it set them.
IEpsFileHost& EpsFiles(CCompleteEditFrame& frame)
{
    // Looked up on each call, so a host set after the commands were registered is still picked up.
    if (IEpsFileHost* files = EpsFileHost()) return *files;
    // The fallback remembers no folder and shows messages without a parent window. It is static
    // because the returned reference has to stay valid after the call.
    static struct : IEpsFileHost {
        std::string RememberedFolder(std::string_view) override { return {}; }
        void RememberFolder(std::string_view, std::string_view) override {}
        void ShowMessage(const std::string& text) override { ShowCommandMessage(nullptr, text); }
    } none;
    (void)frame;
    return none;
}

}  // namespace

void RegisterGlyphCommands(CCompleteEditFrame& frame, CCommandRouter& r)
{
    RegisterEditPopups();
    CCompleteEditFrame* f = &frame;
    // Each command runs on the frame's glyph with a host made for the run.
    auto run = [f](auto body) {
        // The body is copied into the handler, while everything about the frame is read afresh on
        // each run, so a handler keeps working after the window moves to another glyph.
        return [f, body] {
            // The target takes references into the canvas, so without a canvas the command does
            // nothing.
            if (f->Canvas() == nullptr) return;
            // The host lives on the stack for this one run; a command must not keep the target or
            // its host pointer after returning.
            FrameHost host(*f);
            CEditCanvas& c = *f->Canvas();
            body(GlyphCommandTarget{f->Font(), f->GlyphIndex(), f->Glyph(), &c.Context(), &c.EditState(), &host});
        };
    };
    auto when = [f](auto rule) {
        // HasGlyph is tested first, so a rule gets a valid glyph and needs no null check of its
        // own.
        return [f, rule](CCmdUI& ui) { ui.Enable(f->HasGlyph() && rule(*f->Glyph())); };
    };
    auto any = [](const CGlyph&) { return true; };
    auto nodes = [](const CGlyph& g) { return g.NodeCount() > 0; };
    auto selected = [](const CGlyph& g) { return g.HasSelectedNodes() != 0; };

    r.Add(57635, run([](const GlyphCommandTarget& t) { CutSelectionCommand(t); }), when(selected));
    r.Add(57634, run([](const GlyphCommandTarget& t) { CopySelectionCommand(t); }), when(selected));
    // Needs both a glyph to paste into and something suitable to paste; the rule ignores the
    // glyph's own content.
    r.Add(57637, run([](const GlyphCommandTarget& t) { PasteSelectionCommand(t); }),
          when([](const CGlyph&) { return CanPasteSelection(); }));
    r.Add(32857, run([](const GlyphCommandTarget& t) { DeleteSelectionCommand(t); }), when(selected));
    r.Add(32847, run([](const GlyphCommandTarget& t) { SelectAllCommand(t); }),
          when([](const CGlyph& g) { return g.HasUnselectedNodes() != 0; }));
    r.Add(32823, run([](const GlyphCommandTarget& t) { DeselectCommand(t); }), when(selected));
    r.Add(32839, run([](const GlyphCommandTarget& t) { CopyGlyphCommand(t); }), when(any));
    // Does not go through the common rule, because that one demands an existing glyph. A font and
    // a non-negative index are enough here, so a glyph can be pasted into a slot that has none,
    // and the command may receive a null glyph.
    r.Add(32840, run([](const GlyphCommandTarget& t) { PasteGlyphCommand(t); }),
          [f](CCmdUI& ui) { ui.Enable(f->Font() != nullptr && f->GlyphIndex() >= 0 && CanPasteGlyph()); });
    r.Add(33004, run([](const GlyphCommandTarget& t) { ResetGlyphCommand(t); }), when(any));
    // The two flags are combined, so hints in either direction alone enable the command.
    r.Add(32885, run([](const GlyphCommandTarget& t) { RemoveHintsCommand(t); }),
          when([](const CGlyph& g) { return g.HasContent(GLYPH_HAS_H_HINTS | GLYPH_HAS_V_HINTS) != 0; }));
    // The options are read when the command runs, not at registration, so changed settings apply
    // to the next run; the same holds for the overlap mode below.
    r.Add(32816, run([](const GlyphCommandTarget& t) { AutohintCommand(t, AutohintSettings::FromOptions(g_Options)); }),
          when(any));
    r.Add(32894, run([](const GlyphCommandTarget& t) { RemoveOverlapCommand(t, g_Options.overlapMode); }), when(nodes));
    r.Add(32974, run([](const GlyphCommandTarget& t) { SnapToGuidesCommand(t); }), when(nodes));
    r.Add(32874, run([](const GlyphCommandTarget& t) { NodesAtExtremesCommand(t); }), when(any));
    r.Add(33013, run([](const GlyphCommandTarget& t) { DecomposeCommand(t); }),
          when([](const CGlyph& g) { return g.ComponentCount() > 0; }));
    // The frame is captured a second time here because the dialog needs it as parent window, which
    // the target does not carry.
    r.Add(32899, run([f](const GlyphCommandTarget& t) { OpenEpsIntoGlyph(t, f, EpsFiles(*f)); }), when(any));
    r.Add(32886, run([f](const GlyphCommandTarget& t) { SaveGlyphAsEps(t.font, t.glyph, f, EpsFiles(*f)); }),
          when(nodes));
}

}  // namespace morvane
