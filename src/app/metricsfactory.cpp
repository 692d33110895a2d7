/*
 * Extends a chain of window factories with the metrics window. The returned factory builds that
 * window for its own kind, ties its hooks back to the frame and installs its commands; another
 * kind goes to the wrapped factory, or gives null when there is none.
 */
#include "app/metricsfactory.h"

#include "app/chartwnd.h"
#include "app/mainframe.h"
#include "metricswindow/autospacing/autospacingcommands.h"
#include "metricswindow/files/installfilecommands.h"
#include "metricswindow/metricswindow.h"

namespace morvane {

ChildWindowFactory MetricsWindowFactory(ChildWindowFactory others)
{
    return [others](CMainFrame& frame, int32_t kind) -> CPTMDIChildWnd* {
        if (kind != KIND_METRICS)
            return others ? others(frame, kind) : nullptr;
        auto* window = new CMetricsWindow(&frame, &frame);
        CMainFrame* host = &frame;
        window->hooks.editGlyph = [host](int32_t glyphIndex) { host->EditGlyph(glyphIndex, true); };
        window->hooks.hide = [host] { host->HideMetricsWindow(); };
        // Looks the chart up at each call, since it may not be made yet. On false, first and last
        // stay as the caller set them.
        window->hooks.chartSelection = [host](int32_t& first, int32_t& last) {
            auto* chart = dynamic_cast<CChartWnd*>(host->ChildWindow(KIND_CHART));
            if (chart == nullptr || !chart->CellView().HasSelection())
                return false;
            first = chart->CellView().SelectionStart();
            last = chart->CellView().SelectionEnd();
            return true;
        };
        window->RegisterCommands(frame.Router(), true);
        InstallMetricsFileCommands(*window);
        InstallAutoSpacingCommands(*window);
        // A run over the whole font first offers the quick save of the
        // metrics it may destroy.
        SetQuickSaveConfirmation([](FPREVIEW& metrics) { return ConfirmQuickSave(metrics); });
        return window;
    };
}

}  // namespace morvane
