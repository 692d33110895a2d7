#include "model/options.h"

namespace morvane {

CProgramOptions g_Options;

}  // namespace morvane
