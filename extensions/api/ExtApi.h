// The boundary between the program and an extension library: one exported
// function and one parameter record that the program owns.
//
// An extension library supplies one page that the tile sheet shows in place
// of a book page. The library has no window of its own: it draws into
// bitmaps it keeps per control, hands them to the painter the host passes
// with EXTCMD_PAINT, and asks the host window to repaint a rectangle when a
// control changes between paints. Its only child widget is the edit box it
// creates on the host window.
//
// The record is ours: on a 64-bit build pointers and the string object do
// not fit a layout of seven 4-byte fields, so HostBlock keeps the fields'
// order with natural alignment, and the static assertions below fix the
// offsets (on x86-64: 0, 8, 16, 20, 24, 32, 56, 64; 72 bytes). Host and libraries are built by the same compiler against the
// same Qt, so the QString and the records the library allocates (titles,
// menu items) are freed by the host safely. The last field, the host's
// services, is an addition of ours: the library reaches message boxes,
// colour pickers and popup menus only through it, so that the host's
// choices (and a test's scripted answers) reach the page.
#pragma once

#include <QPoint>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

class QPainter;
class QWidget;

namespace toliva {

class MessageSink;
class DialogService;

// Command codes (the fourth argument of the entry).
enum ExtCommand : int32_t {
    EXTCMD_CREATE = 1,
    EXTCMD_DESTROY = 2,
    EXTCMD_SET_ORIGIN = 3,
    EXTCMD_SET_SIZE = 4,
    EXTCMD_SET_POSITION = 5,
    EXTCMD_SET_LAYOUT_SIZE = 6,
    EXTCMD_LAYOUT = 7,
    EXTCMD_REDRAW = 8,
    EXTCMD_PAINT = 9,
    EXTCMD_BUTTON_DOWN = 16,
    EXTCMD_BUTTON_UP = 17,
    EXTCMD_GET_TITLE = 32,
    EXTCMD_GET_HEIGHT = 33,
    EXTCMD_BUILD_MENU = 48,
    EXTCMD_MENU_COMMAND = 49,
};

// Results of the entry.
enum ExtResult : int32_t {
    EXTRES_NONE = 0,
    EXTRES_DONE = 1,
    EXTRES_HIT = 2,
};

// Context-menu ids from this value up belong to the page; smaller ids are
// the sheet's own.
inline constexpr int32_t kFirstPageMenuId = 4097;
// The page's colour command.
inline constexpr int32_t EXTMENU_SET_COLOR = 4097;

// One context-menu entry, allocated by the library with new, appended to the
// host's list, removed and deleted by the host. Id 0 is a separator.
struct ExtMenuItem {
    int32_t id = 0;
    QString text;  // a tab splits it into the label and a right-aligned part
    QString icon;  // the host shows "icons/" + icon + ".apx"; empty: none
};

// One entry of a popup list the page asks the host to show.
struct ExtPopupEntry {
    int id = 0;  // returned when chosen; 1 and up
    QString text;
    bool checked = false;
};

// What the host lends the library for modal interactions. Every member may
// be null; the library then uses its own defaults (messages to standard
// error, pickers answering Cancel, popups through QMenu).
struct ExtHostServices {
    MessageSink* messages = nullptr;
    DialogService* dialogs = nullptr;
    // Shows a popup list at a global point; returns the chosen id, 0 for none.
    std::function<int(const std::vector<ExtPopupEntry>&, QPoint)> trackPopup;
};

// The host's parameter record, one per binding, passed with every command.
struct HostBlock {
    int32_t nCommandId = 0;                          // menu id; mouse flags on mouse commands
    std::vector<ExtMenuItem*>* pMenuList = nullptr;  // EXTCMD_BUILD_MENU appends here
    int32_t x = 0;                                   // first coordinate or width
    int32_t y = 0;                                   // second coordinate or height; EXTCMD_GET_HEIGHT
    int32_t reserved = 0;                            // used by no command
    QString strTitle;                                // EXTCMD_GET_TITLE
    QPainter* pDC = nullptr;                         // EXTCMD_PAINT: the host's painter
    ExtHostServices* pServices = nullptr;            // the host's services, or null
};

static_assert(std::is_standard_layout_v<HostBlock>, "HostBlock is shared by separately built libraries");
static_assert(offsetof(HostBlock, nCommandId) == 0);
static_assert(offsetof(HostBlock, pMenuList) == sizeof(void*));
static_assert(offsetof(HostBlock, x) == 2 * sizeof(void*));
static_assert(offsetof(HostBlock, y) == 2 * sizeof(void*) + 4);
static_assert(offsetof(HostBlock, reserved) == 2 * sizeof(void*) + 8);
static_assert(sizeof(void*) != 8 || offsetof(HostBlock, strTitle) == 32);
static_assert(offsetof(HostBlock, pDC) == offsetof(HostBlock, strTitle) + sizeof(QString));
static_assert(offsetof(HostBlock, pServices) == offsetof(HostBlock, pDC) + sizeof(void*));
static_assert(sizeof(void*) != 8 || sizeof(HostBlock) == 72, "64-bit layout of HostBlock");

// The one export of a library: page handle (in/out), the host's record, the
// host window, the command code. Returns an ExtResult.
extern "C" {
using ExtEntryFn = int32_t(void** page, HostBlock* block, QWidget* host, int32_t* command);
}

// The name the entry is exported by.
inline constexpr char kExtEntryName[] = "__exp_tlext_cmd";

// The checks made before any command: a null record, host window or command
// pointer, command 0, and (for every command but create) a missing page are
// refused with EXTRES_NONE. Returns true when the command may run.
inline bool ExtCommandAccepted(void* const* page, const HostBlock* block, const QWidget* host,
                               const int32_t* command) {
    if (!block || !host || !command || !page) return false;
    if (*command == 0) return false;
    if (*command != EXTCMD_CREATE && *page == nullptr) return false;
    return true;
}

}  // namespace toliva
