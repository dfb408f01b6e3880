// A plug-in for the host's tests: it records every command it is sent, in
// order, in a log the test reads through a second export, and answers as the
// test asks through "ExtRecorderSetCreateResult".
#include "extensions/api/ExtApi.h"

#include <QPainter>
#include <QString>

#include <vector>

using namespace toliva;

namespace {

struct Recorded {
    int32_t command;
    int32_t x, y, id;
    bool hadPainter;
};

std::vector<Recorded> g_log;
int32_t g_createResult = EXTRES_DONE;
int32_t g_downResult = EXTRES_HIT;
int g_page = 0;  // the page object: its address is the handle

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t __exp_tlext_cmd(void** page, HostBlock* block, QWidget* host,
                                                                          int32_t* command) {
    if (!ExtCommandAccepted(page, block, host, command)) return EXTRES_NONE;
    g_log.push_back({*command, block->x, block->y, block->nCommandId, block->pDC != nullptr});
    switch (*command) {
    case EXTCMD_CREATE:
        if (g_createResult == EXTRES_DONE) *page = &g_page;
        return g_createResult;
    case EXTCMD_DESTROY: *page = nullptr; return EXTRES_DONE;
    case EXTCMD_GET_TITLE: block->strTitle = QStringLiteral("Recorder"); return EXTRES_DONE;
    case EXTCMD_GET_HEIGHT: block->y = 333; return EXTRES_DONE;
    case EXTCMD_BUTTON_DOWN: return g_downResult;
    case EXTCMD_BUTTON_UP: return EXTRES_HIT;
    case EXTCMD_BUILD_MENU:
        if (block->pMenuList) {
            block->pMenuList->push_back(new ExtMenuItem{0, {}, {}});
            block->pMenuList->push_back(new ExtMenuItem{4097, QStringLiteral("Colour\tCtrl+K"), {}});
        }
        return EXTRES_NONE;
    case EXTCMD_MENU_COMMAND: return EXTRES_NONE;
    default: return EXTRES_DONE;
    }
}

// The log as (command, x, y, id, painter) quintuples, flattened.
extern "C" __attribute__((visibility("default"))) int ExtRecorderLog(int32_t* out, int capacity) {
    int n = 0;
    for (const Recorded& r : g_log) {
        if (n + 5 > capacity) break;
        out[n++] = r.command;
        out[n++] = r.x;
        out[n++] = r.y;
        out[n++] = r.id;
        out[n++] = r.hadPainter ? 1 : 0;
    }
    return n / 5;
}

extern "C" __attribute__((visibility("default"))) void ExtRecorderReset(int32_t createResult, int32_t downResult) {
    g_log.clear();
    g_createResult = createResult;
    g_downResult = downResult;
}
