/*
 * Binds a metrics window to the metrics file commands by wrapping the window's state in callbacks,
 * then registers menu entries that run those commands. The callbacks ask the window at each call,
 * so a command works on the font and master shown at that moment. The window must outlive the
 * callbacks, which hold a plain pointer to it.
 */
#include "metricswindow/files/installfilecommands.h"

#include "metricswindow/files/metricsfilecommands.h"
#include "metricswindow/metricswindow.h"
#include "metricswindow/print/metricsprintjob.h"
#include "platform/commands.h"

namespace morvane {

namespace {

// The commands' view of the window: what it shows, its notices and its
// quick-save state.
CMetricsFileCommands::Host HostFor(FPREVIEW& window)
{
    FPREVIEW* w = &window;
    CMetricsFileCommands::Host host;
    host.parent = w;
    host.font = [w] { return w->Font(); };
    host.master = [w] { return w->Master(); };
    host.fontChanged = [w] {
        w->NotifyFontChanged(-1);
        w->RefreshPane();
        w->UpdateMetricsBar(METRICSBAR_LEFT | METRICSBAR_RIGHT | METRICSBAR_KERNING | METRICSBAR_PAIRS);
    };
    // With these three set, the quick-save state lives in the window, so separate command objects
    // made for one window agree on it.
    host.quickSaved = [w] { return w->QuickSaved(); };
    host.quickSaveTime = [w] { return static_cast<int64_t>(w->QuickSaveTime()); };
    host.setQuickSaved = [w](int64_t when) { w->SetQuickSaved(true, static_cast<std::time_t>(when)); };
    return host;
}

}  // namespace

// A temporary command object is enough here: a quick save made through it is recorded in the
// window by setQuickSaved.
int ConfirmQuickSave(FPREVIEW& window) { return CMetricsFileCommands(HostFor(window)).ConfirmQuickSave(); }

std::shared_ptr<CMetricsFileCommands> InstallMetricsFileCommands(FPREVIEW& window,
                                                                 std::function<ProgressCallback*()> progress)
{
    FPREVIEW* w = &window;
    CMetricsFileCommands::Host host = HostFor(window);
    // An empty progress is fine; the import then shows its own progress dialog.
    host.progress = std::move(progress);
    auto commands = std::make_shared<CMetricsFileCommands>(std::move(host));

    auto hasFont = [w](CCmdUI& ui) { ui.Enable(w->Font() != nullptr); };
    auto hasFontAndMode = [w](CCmdUI& ui) { ui.Enable(w->Font() != nullptr && w->Mode() != 0); };
    // Each handler holds a copy of the shared pointer, which keeps the command object alive even
    // if the caller drops the returned one.
    window.AddCommand(ID_METRICS_OPEN, "&Open Metrics", [commands] { commands->OnOpenMetrics(); }, hasFont);
    window.AddCommand(ID_METRICS_SAVE, "&Save Metrics", [commands] { commands->OnSaveMetrics(); }, hasFont);
    window.AddCommand(ID_METRICS_QUICK_SAVE, "Quick Save", [commands] { commands->OnQuickSave(); }, hasFontAndMode);
    window.AddCommand(ID_METRICS_QUICK_OPEN, "Quick Open", [commands] { commands->OnQuickOpen(); },
                      [w, commands](CCmdUI& ui) { ui.Enable(w->Mode() != 0 && commands->CanQuickOpen()); });
    auto print = [w] { PrintMetricsWindow(w->Pane(), w); };
    auto always = [](CCmdUI& ui) { ui.Enable(true); };
    window.AddCommand(ID_METRICS_PRINT, "Print", print, always);
    // The frame's Print while this window is the active one.
    window.Router().Add(kPrintCommandId, print, always);
    return commands;
}

}  // namespace morvane
