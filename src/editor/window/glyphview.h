#pragma once
// GlyphView: the glyph window, the one MDI child in which the user edits a
// glyph. It adds to the complete edit frame the tool bar with its zoom box,
// the window's commands with their keys and enable rules, the view word kept
// in the profile, the link to the properties window, the entry points through
// which the main frame opens and closes glyphs, and the drop of chart cells.

#include <cstdint>
#include <functional>
#include <memory>

#include "editor/window/completeeditframe.h"
#include "shell/childwindows.h"

namespace morvane {

class CCommandRouter;
class CFontObject;

// What the glyph window asks of the program around it. Every hook may be
// left empty; the window then does without.
struct GlyphViewHooks {
    // The active document's font (null: none).
    std::function<CFontObject*()> activeFont;
    // The window is closed by the user: it is hidden, not destroyed.
    std::function<void()> hideWindow;
    // Edits the glyph at a chart slot (the drop of chart cells).
    std::function<void(int32_t slot, bool activate)> editGlyphAtSlot;
    // The font chart's current slot (-1: none).
    std::function<int32_t()> chartCurrentSlot;
    // "Show Font": the slot in the font chart.
    std::function<void(int32_t slot)> showSlotInFontChart;
    // The properties window: whether it exists; show the page for (kind,
    // frame, object), making the window when needed, and show the window
    // when `show`; apply its current object page.
    std::function<bool()> propertiesExist;
    std::function<void(int32_t kind, CCompleteEditFrame* frame, intptr_t object, bool show)> showProperties;
    std::function<void()> refreshProperties;
    // Has the main frame's status bar take the panes of this window now.
    std::function<void()> updateStatus;
};

// The frame's title before a glyph is shown.
constexpr const char* kGlyphWindowTitle = "Glyph";

class GlyphView : public CCompleteEditFrame, public IGlyphWindow {
public:
    // The view word is read from the profile (null: the default word).
    GlyphView(IChildWindowHost* host, IProfile* profile, GlyphViewHooks hooks, QWidget* parent = nullptr);
    ~GlyphView() override;

    int32_t GetWindowKind() const override { return KIND_GLYPH; }
    CCommandRouter& Commands() const { return *commands; }
    GlyphViewHooks& Hooks() { return m_hooks; }

    // IGlyphWindow
    void OpenGlyph(int32_t glyphIndex) override;
    void CloseGlyph() override;
    void CloseFont() override;
    void RefreshTitle() override;
    int32_t EditedGlyphIndex() const override;

    bool CreateToolBar() override;
    bool CreateZoomBar() override;

    // Stores the view word (each toggle does).
    void SaveViewWord();

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // An open properties window (or, for an object, one opened now) shows
    // the object's page; (0, 0) the glyph's.
    void OnObjectSelected(int32_t kind, int32_t index) override;
    // The title follows a change of the glyph shown or of the whole font.
    void OnFontChanged(int32_t glyphIndex, const CFontObject* font) override;
    // The Meter tool's panel shows the measure.
    void OnMeterUpdate(const MeterRecord& record) override;
    // The status panes follow the tool.
    void OnUpdateStatus() override;
    void OnActivationChanged(bool active) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RegisterCommands();
    void AddKeys();
    void ToggleViewFlag(uint32_t flag);
    // Fills the main window's empty glyph-window popups with this window's
    // commands.
    void FillMainMenus();
    intptr_t OnDrop(uintptr_t kind, intptr_t data);

    GlyphViewHooks m_hooks;
    int32_t m_helpBusy = 0;
};

}  // namespace morvane
