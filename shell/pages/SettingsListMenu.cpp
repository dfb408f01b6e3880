/*
 * Builds the eight-item list menu from the language table and runs it through the context's
 * trackMenu hook, or the menu's own loop when there is none. An event filter on the owner and on
 * every child widget, including ones added later, takes all right-button presses and opens the
 * menu only when the press lies over the list.
 */
#include "shell/pages/SettingsListMenu.h"

#include "shell/dialogs/CEESettingDlg.h"

#include "platform/AppContext.h"
#include "uikit/CKwMenu.h"
#include "uikit/KitDialogs.h"
#include "uikit/LangTable.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWidget>

namespace toliva {

SettingsListMenu::SettingsListMenu(EquationSettingsContext& context, QWidget* owner, bool withPictures)
    : QObject(owner), m_context(context), m_owner(owner), m_withPictures(withPictures) {}

SettingsListMenu::~SettingsListMenu() = default;

void SettingsListMenu::Fill(CKwMenu& menu, LangTable& table, bool rowSelected, bool withPictures) {
    const QString group = QString::fromLatin1(kGroup);
    const auto item = [&](unsigned id, const QString& picture = QString()) {
        // The text item's index equals the id, and the picture is dropped when pictures are off.
        menu.AppendItem(MF_OWNERDRAW, id, table, group, int(id), withPictures ? picture : QString());
    };
    const auto separator = [&] { menu.AppendItem(MF_SEPARATOR, 0, QString()); };
    item(kNew);
    // Without a selected row, kDeleteSelected is left out, so the menu position no longer equals
    // the id.
    if (rowSelected) item(kDeleteSelected);
    item(kClear);
    separator();
    item(kDefaultList);
    separator();
    item(kCheckAll);
    item(kUncheckAll);
    separator();
    item(kImport, QStringLiteral("tb\\Open"));
    item(kExport, QStringLiteral("tb\\Save"));
}

unsigned SettingsListMenu::Track(QPoint screenPoint, bool rowSelected) {
    LangTable table(m_context.app.languageCode(), QString::fromLatin1(kLangFile));
    CKwMenu menu(m_owner);
    Fill(menu, table, rowSelected, m_withPictures);
    const unsigned chosen =
        m_context.trackMenu ? m_context.trackMenu(menu, screenPoint) : menu.TrackPopupMenu(screenPoint);
    // An id above kItemCount becomes 0; for example, 9 returns 0.
    return chosen <= unsigned(kItemCount) ? chosen : 0;
}

void SettingsListMenu::TakeRightButton(QWidget* list, std::function<void(QPoint)> open) {
    m_list = list;
    m_open = std::move(open);
    // Filters the owner and all its current children; later children are covered through
    // ChildAdded.
    watch(m_owner);
}

void SettingsListMenu::watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool SettingsListMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Returns false so that the child event still reaches the widget.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
        return false;
    case QEvent::ContextMenu:
        // The press below opens the menu; the system's own context menu
        // (an edit's, a scroll bar's) never shows.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) return false;
        const QPoint screen = mouse->globalPosition().toPoint();
        // Only a visible list opens the menu, and the screen point is mapped into the list's own
        // coordinates. A double-click is swallowed without opening the menu.
        if (event->type() == QEvent::MouseButtonPress && m_list && m_open && m_list->isVisible() &&
            m_list->rect().contains(m_list->mapFromGlobal(screen)))
            m_open(screen);
        return true;
    }
    // The matching right release is swallowed too; other buttons pass on.
    case QEvent::MouseButtonRelease: return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    default: return false;
    }
}

bool SettingsListMenu::AskFilePath(const QString& filter, const QString& defaultName, QWidget* owner, QString& path,
                                   bool save, const QString& defaultExtension) {
    // The default extension and proposed name go only to the save dialog.
    return PickFileWithLastFolder(filter, owner, path, QString::fromLatin1(kLastFolderKey), save,
                                  save ? defaultExtension : QString(), kFileSite, save ? defaultName : QString());
}

}  // namespace toliva
