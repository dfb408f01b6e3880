/*
 * Fills a dialog's widgets with texts from a language table and shows language-table messages
 * through the installed message sink. Controls are found by an integer id stored in the widget
 * property kCtrlIdProperty. Both SetDialogLangTexts overloads first select the group, then walk
 * (control id, item) pairs until a pair whose values are both negative. For each pair, applyPair
 * sets the window title when the id is 0 or below, and the matching widget's text otherwise.
 */
#include "uikit/LangTable.h"

#include "platform/MessageSink.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace toliva {
namespace {

void setWidgetText(QWidget* w, const QString& text) {
    // Widgets of any other type keep their text.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
}

void applyPair(LangTable& table, QWidget* dialog, int ctrlId, int item) {
    const QString text = LoadLangItemString(table, item);
    // An empty text leaves the widget's existing text in place.
    if (text.isEmpty()) return;
    if (ctrlId <= 0) {
        dialog->setWindowTitle(text);
    } else if (QWidget* control = DialogControl(dialog, ctrlId)) {
        setWidgetText(control, text);
    }
}

// Makes groupKey the current group; false when the dialog texts cannot be set.
bool selectGroup(LangTable& table, const QString& groupKey, QWidget* dialog) {
    if (!dialog || !table.root) return false;
    // Replaces table.group, so the LoadLangItemString calls that follow read from this group.
    table.group = table.root.child(groupKey.toUtf8().constData());
    return bool(table.group);
}

}  // namespace

QWidget* DialogControl(QWidget* dialog, int ctrlId) {
    if (!dialog) return nullptr;
    // The search is recursive, so grandchildren count; the first match in findChildren order wins.
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        const QVariant id = child->property(kCtrlIdProperty);
        bool ok = false;
        // The ok check skips property values that do not convert to an int.
        if (id.isValid() && id.toInt(&ok) == ctrlId && ok) return child;
    }
    return nullptr;
}

void SetDialogLangTexts(LangTable& table, const QString& groupKey, QWidget* dialog, const int pairs[][2]) {
    if (!pairs || !selectGroup(table, groupKey, dialog)) return;
    // The array must end with a pair like {-1, -1}. A pair like {-1, 3} has only one negative
    // value, so it is applied and sets the window title from item 3.
    for (int i = 0; !(pairs[i][0] < 0 && pairs[i][1] < 0); ++i) applyPair(table, dialog, pairs[i][0], pairs[i][1]);
}

void SetDialogLangTexts(LangTable& table, const QString& groupKey, QWidget* dialog,
                        std::initializer_list<std::array<int, 2>> pairs) {
    if (!selectGroup(table, groupKey, dialog)) return;
    for (const auto& p : pairs) {
        // Pairs after a terminator are ignored.
        if (p[0] < 0 && p[1] < 0) break;
        applyPair(table, dialog, p[0], p[1]);
    }
}

int LangMessageBox(LangTable& table, const QString& groupKey, int item, unsigned flags) {
    QString text = LoadLangString(table, groupKey, item);
    text.replace('|', '\n');
    return messageSink().show(text, QString(), flags, nullptr);
}

int LangYesNoBox(QWidget* owner, LangTable& table, const QString& groupKey, int titleItem, int textItem) {
    const QString caption = LoadLangString(table, groupKey, titleItem);
    const QString text = LoadLangString(table, groupKey, textItem);
    const int answer = messageSink().show(text, caption, MB_YESNO | MB_ICONINFORMATION, owner);
    // Any answer other than IDYES, including a box closed some other way, is returned as IDNO.
    return answer == IDYES ? IDYES : IDNO;
}

}  // namespace toliva
