#pragma once
// The metrics window's runs over the whole font (automatic metrics and
// kerning) report to the shared progress dialog, which is application modal
// while a run lasts: nothing else can open, close or edit the font in the
// meantime.

#include <cstdint>
#include <string>

#include "metricswindow/autospacing/autospacingcommands.h"

namespace morvane {

class CSpacingProgressDialog : public ISpacingRunProgress {
public:
    void Show(const std::string& title, const std::string& text) override;
    void Hide() override;
    int32_t SetRange(int32_t low, int32_t high) override;
    int32_t SetPosition(int32_t position) override;

private:
    int32_t m_cancel = 0;
};

// Binds the runs to the progress dialog (once the dialog is made).
void BindSpacingRunProgress();

}  // namespace morvane
