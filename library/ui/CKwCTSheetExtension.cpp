// The extension host of the tile sheet: binding a library that adds a page
// to the book-page sheet, and the numbered commands sent to it.
//
// The sheet keeps one binding at most. A binding makes the sheet's list
// read-only, so the empty list behind the page is never saved; unbinding
// clears the flag again, so the next book page opened can be edited and
// saved. Every command goes out only while a library, its entry and its page
// are there and the list is read-only.
#include "library/ui/CKwCTSheet.h"

#include "library/data/LibraryContext.h"
#include "library/ui/ExtensionBinding.h"
#include "library/ui/TileSheetLayout.h"
#include "platform/AppContext.h"
#include "uikit/CKwMenu.h"

#include <QCursor>

namespace toliva {

struct TileSheetExtension {
    ExtensionBinding binding;
};

void TileSheetExtensionDeleter::operator()(TileSheetExtension* binding) const { delete binding; }

bool CKwCTSheet::LoadExtension(const QString& path) {
    UnloadExtension();
    // Only a library of the program folder, whatever folders the entry names.
    const QString file = ExtensionLibraryFile(path, m_context.library.programFolder);
    if (file.isEmpty()) return false;
    std::unique_ptr<TileSheetExtension, TileSheetExtensionDeleter> extension(new TileSheetExtension);
    ExtHostServices& services = extension->binding.services();
    services.messages = &m_context.messageSink();
    services.dialogs = &m_context.dialogService();
    // The page's popup lists are shown as the sheet's own menus.
    services.trackPopup = [this](const std::vector<ExtPopupEntry>& entries, QPoint at) -> int {
        CKwMenu menu(this);
        for (const ExtPopupEntry& e : entries)
            menu.AppendItem(MF_STRING | (e.checked ? MF_CHECKED : 0u), unsigned(e.id), e.text);
        return int(trackMenu ? trackMenu(menu, at) : menu.TrackPopupMenu(at));
    };
    if (!extension->binding.Bind(file, this)) return false;
    m_extension = std::move(extension);
    m_list->readOnly = true;
    return true;
}

void CKwCTSheet::UnloadExtension() {
    // The page is destroyed before its library goes (ExtensionBinding).
    m_extension.reset();
    // The flag holds only while a page is bound.
    if (m_list) m_list->readOnly = false;
}

bool CKwCTSheet::IsExtensionBound() const {
    return m_extension && m_extension->binding.IsBound() && m_list && m_list->readOnly;
}

namespace {

bool sendXY(TileSheetExtension& ext, int32_t command, int x, int y) {
    HostBlock& block = ext.binding.block();
    block.x = x;
    block.y = y;
    ext.binding.Send(command);
    return true;
}

}  // namespace

bool CKwCTSheet::SendPageSize(int width, int height) {
    return IsExtensionBound() && sendXY(*m_extension, EXTCMD_SET_SIZE, width, height);
}

bool CKwCTSheet::SendPageOrigin(int x, int y) {
    return IsExtensionBound() && sendXY(*m_extension, EXTCMD_SET_POSITION, x, y);
}

bool CKwCTSheet::SendPageLayout() {
    if (!IsExtensionBound()) return false;
    m_extension->binding.Send(EXTCMD_LAYOUT);
    return true;
}

bool CKwCTSheet::SendPageRedraw() {
    if (!IsExtensionBound()) return false;
    m_extension->binding.Send(EXTCMD_REDRAW);
    return true;
}

bool CKwCTSheet::SendPagePaint(QPainter* painter) {
    if (!IsExtensionBound() || !painter) return false;
    HostBlock& block = m_extension->binding.block();
    block.pDC = painter;
    m_extension->binding.Send(EXTCMD_PAINT);
    block.pDC = nullptr;  // the painter lives only as long as the paint
    return true;
}

bool CKwCTSheet::SendPageButtonDown(int mouseFlags, int x, int y) {
    if (!IsExtensionBound()) return false;
    HostBlock& block = m_extension->binding.block();
    block.nCommandId = mouseFlags;
    block.x = x;
    block.y = y;
    return m_extension->binding.Send(EXTCMD_BUTTON_DOWN) == EXTRES_HIT;
}

bool CKwCTSheet::SendPageButtonUp(int mouseFlags, int x, int y) {
    if (!IsExtensionBound()) return false;
    HostBlock& block = m_extension->binding.block();
    block.nCommandId = mouseFlags;
    block.x = x;
    block.y = y;
    return m_extension->binding.Send(EXTCMD_BUTTON_UP) == EXTRES_HIT;
}

bool CKwCTSheet::GetPageTitle(QString* title) {
    if (!IsExtensionBound() || !title) return false;
    m_extension->binding.Send(EXTCMD_GET_TITLE);
    *title = OwnedText(m_extension->binding.block().strTitle);
    return true;
}

int CKwCTSheet::GetPageHeight() {
    if (!IsExtensionBound()) return 0;
    m_extension->binding.Send(EXTCMD_GET_HEIGHT);
    return m_extension->binding.block().y;
}

bool CKwCTSheet::AppendPageMenu(int x, int y, CKwMenu& menu) {
    if (!IsExtensionBound()) return false;
    std::vector<ExtMenuItem*> items;
    HostBlock& block = m_extension->binding.block();
    block.x = x;
    block.y = y;
    block.pMenuList = &items;
    m_extension->binding.Send(EXTCMD_BUILD_MENU);
    block.pMenuList = nullptr;
    for (ExtMenuItem* item : items) {
        if (!item) continue;
        if (item->id == 0) menu.AppendItem(MF_SEPARATOR, 0, QString());
        else
            menu.AppendItem(MF_STRING | MF_OWNERDRAW, unsigned(item->id), OwnedText(item->text),
                            OwnedText(item->icon));
        delete item;
    }
    return true;
}

bool CKwCTSheet::SendPageMenuCommand(unsigned id) {
    if (!IsExtensionBound() || id < unsigned(kFirstPageMenuId)) return false;
    m_extension->binding.block().nCommandId = int32_t(id);
    m_extension->binding.Send(EXTCMD_MENU_COMMAND);
    return true;
}

void CKwCTSheet::LayoutExtensionPage(bool rerender) {
    if (!IsExtensionBound()) return;
    const QRect client = m_client.isValid() ? m_client : rect();
    const ExtensionPagePlacement place =
        PlaceExtensionPage(client.width(), client.height(), m_context.library.uiScale, m_scrollPos);
    SendPageSize(place.width, place.height);
    SendPageOrigin(place.x, place.y);
    SendPageLayout();
    if (rerender) RenderAndUpdate();
}

}  // namespace toliva
