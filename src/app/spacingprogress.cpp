#include "app/spacingprogress.h"

#include "app/progress.h"

namespace morvane {

void CSpacingProgressDialog::Show(const std::string& title, const std::string& text)
{
    m_cancel = 0;
    if (g_ProgressDlg == nullptr)
        return;
    ProgressSetTitle(title);
    ProgressSetText(text);
    // The run's own flag: the dialog must not keep a flag of an earlier user.
    ProgressShow(&m_cancel);
}

void CSpacingProgressDialog::Hide()
{
    ProgressHide();
}

int32_t CSpacingProgressDialog::SetRange(int32_t low, int32_t high)
{
    return CProgressDlgCallback().SetRange(low, high);
}

int32_t CSpacingProgressDialog::SetPosition(int32_t position)
{
    return CProgressDlgCallback().SetPosition(position);
}

void BindSpacingRunProgress()
{
    static CSpacingProgressDialog s_progress;
    SetSpacingRunProgress(&s_progress);
}

}  // namespace morvane
