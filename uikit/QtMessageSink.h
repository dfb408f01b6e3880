// The message sink the programs install at start (platform/MessageSink.h):
// every message is a QMessageBox, modal unless it only informs.
#pragma once

#include "platform/MessageSink.h"

namespace toliva {

// Shows a QMessageBox with the flags' buttons (OK, OK/Cancel, Yes/No,
// Yes/No/Cancel) and icon (error, question, warning, information), over owner
// (a QWidget*, or null) and with the caption "Toliva" when none is given. The
// text is shown as plain text. Escape or the window's close button answer
// Cancel, or No when there is no Cancel, or OK when OK stands alone.
// Without a QApplication nothing is shown and that same answer comes back.
class QtMessageSink : public MessageSink {
public:
    int show(const QString& text, const QString& caption, unsigned flags, void* owner) override;
    // The same box with an OK button, but not modal: it is shown without
    // being activated and never takes the focus, so keys go on reaching the
    // window that had them; it closes (and goes) on OK or its close button.
    // One notice shows at a time: the same text again leaves the one showing
    // (a repeated attempt does not stack boxes); another text replaces it.
    void notify(const QString& text, unsigned flags) override;
};

}  // namespace toliva
