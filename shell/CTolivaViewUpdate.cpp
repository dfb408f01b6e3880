#include "shell/CTolivaApp.h"
#include "shell/CTolivaView.h"
#include "shell/dialogs/CDlgCheckUpdate.h"

namespace toliva {

void CTolivaView::ScheduleUpdateCheck() {
    const UpdateCheckConfig& config = m_app.updateCheck;
    if (!UpdateCheckDue(ReadLastUpdateCheckDay(), DayNumber(config.currentDate()))) return;
    m_updateChecker.start(config, true, this, [this](const UpdateCheckResult& result) { finishUpdateCheck(result); });
}

bool CTolivaView::CheckForUpdate() {
    // A check already running answers as this one would.
    m_updateChecker.start(m_app.updateCheck, false, this,
                          [this](const UpdateCheckResult& result) { finishUpdateCheck(result); });
    return true;
}

void CTolivaView::CancelUpdateCheck() { m_updateChecker.cancel(); }

void CTolivaView::finishUpdateCheck(const UpdateCheckResult& result) {
    // A failed transfer stores nothing, so the next start tries again; a
    // reply of the right size stores the day even when it names no build.
    if (result.transferred && result.meaning.answered) {
        WriteLastUpdateCheckDay(DayNumber(m_app.updateCheck.currentDate()));
        if (result.meaning.newer) m_bUpdateNewer = *result.meaning.newer;
    }
    // The user's own check says when it did not reach the server; an
    // automatic one that failed stays silent.
    if (!result.automatic) ShowUpdateDialog(!result.transferred);
    else if (m_bUpdateNewer && m_app.settings().autoCheckUpdate) ShowUpdateDialog(false);
}

void CTolivaView::ShowUpdateDialog(bool unreachable) {
    // No owner: the dialog is application-modal and does not go with a
    // window that closes while it is open.
    CDlgCheckUpdate dialog(m_app.context(), m_app.settings(), m_bUpdateNewer, nullptr);
    dialog.serverUnreachable = unreachable;
    dialog.modalRunner = m_app.runUpdateDialog;
    dialog.DoModal();
}

}  // namespace toliva
