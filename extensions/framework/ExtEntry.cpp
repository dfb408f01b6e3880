/*
 * Turns one host command into a call on the page kept behind the handle. Create builds the page
 * through the factory and destroy deletes it. Every other command updates the page's block and
 * forwards the block's fields.
 */
#include "extensions/framework/ExtEntry.h"

#include "extensions/framework/CKwUDPage.h"
#include "platform/MessageSink.h"

#include <QPainter>

#include <memory>
#include <optional>

namespace toliva {

int32_t DispatchExtCommand(void** handle, HostBlock* block, QWidget* host, int32_t* command, PageFactory factory) {
    if (!ExtCommandAccepted(handle, block, host, command)) return EXTRES_NONE;
    const int32_t code = *command;
    // Messages of this command go where the host says.
    std::optional<ScopedMessageSink> sink;
    // The sink lives until this function returns, so messages shown while the page works, such as
    // a damaged unit table's, reach the host's sink.
    if (block->pServices && block->pServices->messages) sink.emplace(block->pServices->messages);

    if (code == EXTCMD_CREATE) {
        if (*handle) return EXTRES_NONE;  // one page per handle
        CKwUDPage* page = factory(host);
        // m_block is set before Create so that creation can already use the block.
        page->m_block = block;
        page->Create();
        *handle = page;
        return EXTRES_DONE;
    }
    auto* page = static_cast<CKwUDPage*>(*handle);
    page->m_block = block;
    switch (code) {
    case EXTCMD_DESTROY:
        delete page;
        *handle = nullptr;
        return EXTRES_DONE;
    case EXTCMD_SET_ORIGIN: page->SetOrigin(block->x, block->y); return EXTRES_DONE;
    case EXTCMD_SET_SIZE: page->SetSize(block->x, block->y); return EXTRES_DONE;
    case EXTCMD_SET_POSITION: page->SetPosition(block->x, block->y); return EXTRES_DONE;
    case EXTCMD_SET_LAYOUT_SIZE: page->SetLayoutSize(block->x, block->y); return EXTRES_DONE;
    case EXTCMD_LAYOUT: page->Layout(); return EXTRES_DONE;
    case EXTCMD_REDRAW: page->RenderAll(); return EXTRES_DONE;
    case EXTCMD_PAINT:
        if (block->pDC) page->CopyAll(*block->pDC);
        return EXTRES_DONE;
    case EXTCMD_BUTTON_DOWN: return page->PressAt(block->x, block->y);
    case EXTCMD_BUTTON_UP: return page->Release();
    case EXTCMD_GET_TITLE: page->GetTitle(block->strTitle); return EXTRES_DONE;
    case EXTCMD_GET_HEIGHT: block->y = page->GetHeight(); return EXTRES_DONE;
    // The menu commands return EXTRES_NONE even after the page has handled them.
    case EXTCMD_BUILD_MENU: page->BuildContextMenu(&block->x, &block->y, block->pMenuList); return EXTRES_NONE;
    case EXTCMD_MENU_COMMAND: page->OnMenuCommand(block); return EXTRES_NONE;
    default: return EXTRES_NONE;
    }
}

}  // namespace toliva
