#include "uikit/QtMessageSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace toliva {
namespace {

// Marks the boxes notify shows.
constexpr char kNoticeProperty[] = "tolivaNotice";

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first;   // the default button
    QMessageBox::StandardButton escape;  // Escape and the close button
};

ButtonSet buttonSet(unsigned flags) {
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case MB_YESNO: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Cancel};
    default: return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    }
}

QMessageBox::Icon iconOf(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int answerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}

}  // namespace

int QtMessageSink::show(const QString& text, const QString& caption, unsigned flags, void* owner) {
    const ButtonSet set = buttonSet(flags);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return answerOf(set.escape);
    QMessageBox box(iconOf(flags), caption.isEmpty() ? QStringLiteral("Toliva") : caption, text, set.buttons,
                    static_cast<QWidget*>(owner));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(set.first);
    box.setEscapeButton(set.escape);
    return answerOf(box.exec());
}

void QtMessageSink::notify(const QString& text, unsigned flags) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // One notice at a time: the same one again stays as it is; a new one
    // takes the place of the one showing (which told of an older state).
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* shown = qobject_cast<QMessageBox*>(w);
        if (!shown || !shown->property(kNoticeProperty).toBool() || !shown->isVisible()) continue;
        if (shown->text() == text && shown->icon() == iconOf(flags)) {
            shown->raise();
            return;
        }
        shown->close();
    }
    // Over the window being typed in, and gone with it.
    auto* box =
        new QMessageBox(iconOf(flags), QStringLiteral("Toliva"), text, QMessageBox::Ok, QApplication::activeWindow(),
                        Qt::Dialog | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
    box->setTextFormat(Qt::PlainText);
    box->setProperty(kNoticeProperty, true);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    // No button may take a key: Space and Enter stay with the editor.
    for (QAbstractButton* button : box->buttons()) button->setFocusPolicy(Qt::NoFocus);
    box->show();
}

}  // namespace toliva
