#include "shell/CTolivaView.h"
#include "shell/ViewSettings.h"
#include "shell/dialogs/CDlgWritingPad.h"

namespace toliva {

bool CTolivaView::ShowWritingPad() {
    if (!m_sheet) return false;
    // Created once, kept until the view goes.
    if (!m_pWritingPad) {
        m_pWritingPad = new CDlgWritingPad(*m_sheet, this);
        // The pad's settings button opens the recognition settings.
        m_pWritingPad->showRecognitionSettings = [this] { m_settings->ShowRecognitionSettings(m_pWritingPad); };
    }
    m_pWritingPad->show();
    m_pWritingPad->raise();
    m_pWritingPad->activateWindow();
    return true;
}

}  // namespace toliva
