// The view's side of the library side panel: making it over the program's
// settings, the tile hot keys the sheet offers it, equations filed into its
// notes or dropped on it, and the stored formulas that references name.
#include "shell/CTolivaView.h"

#include "editing/ClipboardData.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "sheet/CKwEESheet.h"
#include "shell/CTolivaApp.h"
#include "shell/ShellLibraryLink.h"

#include <QDropEvent>
#include <QMimeData>

namespace toliva {

void CTolivaView::CreateSidePanel() {
    m_library = std::make_unique<ShellLibrary>(m_app, *this);
    m_pSidePanel = m_library->CreatePanel(*m_panelContext, this);
    m_pSidePanel->setVisible(m_app.context().option(OptLibraryPanel));
    m_pSidePanel->OnInitDialog();
    // The panel takes drops; the view reads what was dropped.
    m_pSidePanel->installEventFilter(this);
    // The search button opens the book search over the panel's books.
    m_pSidePanel->onShowSearch = [this](CDlgMFCB& panel) { m_library->ShowSearch(panel); };
    // It goes with the panel, once the panel's files are written.
    m_pSidePanel->closeSearch = [this] { m_library->CloseSearch(); };
    // A key bound to the tile marker goes to the tiles' own hot keys.
    m_sheet->tileHotkey = [this](int key, bool ctrl, bool shift, bool alt) {
        CKwCTSheet* tiles = m_pSidePanel ? m_pSidePanel->sheet(CDlgMFCB::kTiles) : nullptr;
        return tiles && tiles->InsertItemByHotkey(ctrl, shift, alt, key) == 1;
    };
}

bool CTolivaView::AddEquationToNotes(const EqModel& eq) {
    if (!m_pSidePanel) return false;
    // The notes keep the equation's stream and draw their picture later
    // from a copy read from it: the equation itself is only written out,
    // which a tree nested too deep for a stream cannot be.
    if (!FitsEquationStream(eq)) return false;
    return m_pSidePanel->AddEquationToSheet(const_cast<EqModel*>(&eq), false, true);
}

void CTolivaView::RedrawLibrarySheets() {
    if (!m_pSidePanel) return;
    m_library->PullSettings();
    m_pSidePanel->RedrawSheets();
}

const EqModel* CTolivaView::LibraryItemEquation(int index) const {
    CKwCTSheet* tiles = m_pSidePanel ? m_pSidePanel->sheet(CDlgMFCB::kTiles) : nullptr;
    if (!tiles || !m_sheet || !m_sheet->equation()) return nullptr;
    auto eq = std::make_unique<EqModel>(m_sheet->equation()->settings);
    if (!tiles->InsertItemByLabel(index, eq.get())) return nullptr;
    m_libraryItem = std::move(eq);
    return m_libraryItem.get();
}

bool CTolivaView::panelDragEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Files go on to the frame, which opens them.
        const QMimeData* data = drag->mimeData();
        if (!data || !IsDroppableData(*data) || data->hasUrls()) return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData() || drop->mimeData()->hasUrls()) return false;
        const QPoint at = m_pSidePanel->mapTo(this, drop->position().toPoint());
        if (OnDrop(*drop->mimeData(), at, drop->modifiers() & Qt::ControlModifier)) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            // Nothing was kept: a source that offered to move its data keeps it.
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
        }
        return true;
    }
    default: return false;
    }
}

bool CTolivaView::dropOnSidePanel(const QMimeData& data, QPoint viewPoint, bool ctrlHeld) {
    std::unique_ptr<EqModel> eq = m_sheet->EquationFromDataObject(data);
    if (!eq || IsEquationEmpty(eq.get())) return false;
    return m_pSidePanel->DropEquation(eq.get(), m_pSidePanel->mapFrom(this, viewPoint), ctrlHeld);
}

}  // namespace toliva
