#pragma once
// Puts the metrics file commands (Open Metrics, Save Metrics, Quick Save,
// Quick Open) and Print into a metrics window, with their enable rules.

#include <functional>
#include <memory>

#include "base/progress.h"

namespace morvane {

class FPREVIEW;
class CMetricsFileCommands;

// The commands live as long as the window's commands; the answer is theirs
// (for tests and for ConfirmQuickSave from the window's other commands).
// progress, when given, shows the kerning of imported pairs.
std::shared_ptr<CMetricsFileCommands> InstallMetricsFileCommands(FPREVIEW& window,
                                                                 std::function<ProgressCallback*()> progress = {});

// The question before an operation that may destroy the metrics or kerning
// of the whole font shown in the window: 1 to go on (after a quick save
// into the window's state when chosen), 0 to stop.
int ConfirmQuickSave(FPREVIEW& window);

}  // namespace morvane
