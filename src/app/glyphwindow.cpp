/*
 * Chains child-window factories: the returned one builds the glyph view itself and passes other
 * kinds to the factory it was given, or answers null when that one is empty. The view reaches the
 * chart, the properties window and the active font through callbacks, so it needs no knowledge of
 * how the frame finds them. The callbacks look their window up at call time, since it may be
 * created after the view.
 */
#include "app/glyphwindow.h"

#include "app/appprofile.h"
#include "app/chartcellview.h"
#include "app/chartwnd.h"
#include "app/mainframe.h"
#include "editor/properties/propertieswindow.h"
#include "editor/window/glyphview.h"
#include "shell/documentfont.h"

namespace morvane {

ChildWindowFactory GlyphWindowFactory(ChildWindowFactory others)
{
    return [others](CMainFrame& frame, int32_t kind) -> CPTMDIChildWnd* {
        if (kind != KIND_GLYPH) return others ? others(frame, kind) : nullptr;
        // The hooks keep this raw pointer, so the frame must outlive their use.
        CMainFrame* host = &frame;
        GlyphViewHooks hooks;
        hooks.activeFont = [] { return static_cast<CFontObject*>(GetActiveFont()); };
        hooks.hideWindow = [host] { host->HideGlyphWindow(); };
        hooks.editGlyphAtSlot = [host](int32_t slot, bool activate) { host->EditGlyphAtSlot(slot, activate); };
        hooks.chartCurrentSlot = [host]() -> int32_t {
            // With no chart window yet the cast of null gives null, and the slot is -1.
            auto* chart = dynamic_cast<CChartWnd*>(host->ChildWindow(KIND_CHART));
            return chart != nullptr ? chart->CellView().FocusItem() : -1;
        };
        hooks.showSlotInFontChart = [host](int32_t slot) { host->ShowSlotInFontChart(slot); };
        hooks.propertiesExist = [host] { return host->PropertiesWindow() != nullptr; };
        hooks.showProperties = [host](int32_t objectKind, CCompleteEditFrame* window, intptr_t object, bool show) {
            // Creating first makes the pointer on the next line valid; an existing window is kept.
            host->CreatePropertiesWindow();
            host->PropertiesWindow()->ShowObject(objectKind, window, static_cast<int32_t>(object));
            if (show)
                host->ShowPropertiesWindow();
        };
        hooks.refreshProperties = [host] {
            if (CPropertiesFrame* properties = host->PropertiesWindow())
                properties->Sheet()->ApplyObjectPage();
        };
        auto* view = new GlyphView(&frame, AppProfile(), std::move(hooks));
        view->SetMainFrame(&frame);
        return view;
    };
}

}  // namespace morvane
