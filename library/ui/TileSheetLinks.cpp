/*
 * Resolves a tile sheet's services: each accessor returns the service handed in through the
 * context, or the process's installed one when that pointer is null.
 */
#include "library/ui/TileSheetLinks.h"

#include "platform/ClipboardService.h"
#include "platform/DialogService.h"
#include "platform/MessageSink.h"

namespace toliva {

MessageSink& TileSheetContext::messageSink() const { return messages ? *messages : toliva::messageSink(); }
DialogService& TileSheetContext::dialogService() const { return dialogs ? *dialogs : toliva::dialogService(); }
ClipboardService& TileSheetContext::clipboardService() const {
    return clipboard ? *clipboard : toliva::clipboardService();
}

}  // namespace toliva
