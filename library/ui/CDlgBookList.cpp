/*
 * A side-panel widget that shows the book tree under a tool bar and runs the user's commands on
 * it. Every command first rebuilds m_pSelNode and m_pSelItem from the tree through
 * UpdateSelection, changes the books through m_library, saves the user's index through
 * keepUserIndex, and only then adjusts the tree items. Calls go to the owner when a page opens,
 * the list slides out or nodes are removed. A packet import runs as a PacketImportTask that a 50
 * ms timer polls; while it runs, every command that changes the books returns at once.
 * OnInitDialog must run after construction to load the pictures and fill the tree.
 */
#include "library/ui/CDlgBookList.h"

#include "library/data/LibraryContext.h"
#include "library/ui/SidePanelSlide.h"
#include "panels/CDialogSetString.h"
#include "panels/CDlgToolbar.h"
#include "panels/PanelContext.h"
#include "platform/MessageSink.h"
#include "platform/UserFiles.h"
#include "uikit/CKwMenu.h"
#include "uikit/KitDialogs.h"
#include "uikit/LangTable.h"

#include <QCursor>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace toliva {

namespace {

// The language file and its three sections: messages, dialog texts and context-menu texts.
const QString kLangFile = QStringLiteral("LANG_11.xml");
const QString kMessages = QStringLiteral("gMSG_1");
const QString kDialogs = QStringLiteral("gDLG_3");
const QString kMenuTexts = QStringLiteral("gPOP_2");

// A COLORREF keeps red in the low byte, then green, then blue; 0x0000FF becomes pure red.
QColor fromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Every node that is not a folder counts as a page, book pages and extension pages alike; null is
// not a page.
bool isPage(const CKwTBT* node) { return node && node->kind != CKwTBT::Folder; }

// The packet messages of "gMSG_1".
enum PacketMessage {
    kMsgPacketNoPages = 16,
    kMsgPacketTooLarge = 17,
    kMsgPacketDamaged = 18,
    kMsgPacketNotStored = 19,
    kMsgPacketIndexNotSaved = 20,
    kMsgPacketImporting = 21,
    kMsgPacketCancel = 22,
};
// How often m_importTimer polls the running import for progress and for its end.
constexpr int kImportPollMs = 50;

}  // namespace

// The language table is opened before anything reads texts. The tree is built here but left empty
// until OnInitDialog fills it.
CDlgBookList::CDlgBookList(BookListOwner* owner, const BookListContext& context, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_context(context), m_lang(std::make_unique<LangTable>()) {
    setObjectName(QStringLiteral("book_list"));
    setProperty("templateId", kTemplateId);
    setAutoFillBackground(false);
    OpenLangTable(*m_lang, m_context.languageCode, kLangFile);
    m_library = std::make_unique<BookLibrary>(*m_context.library);

    m_tree = WithCtrlId(new QTreeWidget(this), kTreeId);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setIconSize(QSize(19, 19));
    // The viewport's mouse presses and the tree's own events both pass through eventFilter, so
    // that right clicks reach ShowContextMenu.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    // Keeps the selection fields in step with every change of the current item.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateSelection(); });
    // A double click makes the item current and opens it only when it is a page; folders get no
    // action here.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item) m_tree->setCurrentItem(item);
        UpdateSelection();
        if (isPage(m_pSelNode)) OpenSelected();
    });

    makeToolbar();
    // The default input is a modal CDialogSetString; anything but OK gives nullopt, which every
    // caller treats as cancel.
    askLine = [this](const QString& title, const QString& prompt, const QString& initial) -> std::optional<QString> {
        CDialogSetString dialog(m_context.languageCode, this);
        dialog.m_strTitle = title;
        dialog.m_strPrompt = prompt;
        dialog.m_strText = initial;
        if (dialog.DoModal() != IDOK) return std::nullopt;
        return dialog.m_strText;
    };
    cursorPos = [] { return QCursor::pos(); };
}

void CDlgBookList::makeToolbar() {
    // Without a panel context there is no tool bar and m_toolbar stays null; layout and the pin
    // button both check for that.
    if (!m_context.panel) return;
    PanelContext look = *m_context.panel;
    // The copied look carries the list's language, so the bar's texts follow the list rather than
    // the panel.
    look.languageCode = m_context.languageCode;
    m_toolbar = new CDlgToolbar(this, look, this);
    m_toolbar->setObjectName(QStringLiteral("book_list_toolbar"));
    m_toolbar->LoadButtons(QStringLiteral("tb_book_list"));
    m_toolbar->show();
}

void CDlgBookList::ApplyLanguage(const QString& languageCode) {
    m_context.languageCode = languageCode;
    OpenLangTable(*m_lang, languageCode, kLangFile);
    // The bar's buttons were loaded in the old language, so the bar is rebuilt and its pin state
    // and geometry applied again.
    delete m_toolbar;
    m_toolbar = nullptr;
    makeToolbar();
    UpdatePinButton();
    layoutChildren();
}

CDlgBookList::~CDlgBookList() {
    // The timers stop first, so no poll or hover check runs while the members are torn down.
    m_hoverTimer.stop();
    m_importTimer.stop();
    // An import still running stops and takes back what it stored.
    m_import.reset();
    // The tree goes after the books its items point at: it says nothing more.
    disconnect(m_tree, nullptr, this, nullptr);
    m_tree->blockSignals(true);
    // Writes only when the indexes were read, so a list that was never filled writes nothing.
    keepUserIndex();
}

void CDlgBookList::OnInitDialog() {
    // A second call does nothing, so the pictures load and the tree fills only once.
    if (m_initialised) return;
    m_initialised = true;
    // Drawn at the default size of 19, the same as the tree's icon size set in the constructor.
    m_images = LoadBookTreeImages(m_context.programFolder);
    RefreshTree();
    UpdatePinButton();
    layoutChildren();
}

// With no option word the list is never pinned; otherwise bit 0x8 decides.
bool CDlgBookList::pinned() const { return m_context.options && (*m_context.options & kPinnedBit) != 0; }

// ---- the tree

void CDlgBookList::LoadIndexes() {
    // Reads the indexes at most once; later calls find them loaded.
    if (!m_library->indexesLoaded()) m_library->LoadIndexes();
}

void CDlgBookList::RefreshTree() {
    // Signals are blocked so that clearing and filling do not call UpdateSelection on items being
    // deleted.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    // clear() deleted the old items, so both item pointers are dropped; m_pSelNode is kept and
    // looked up again.
    m_pSelItem = nullptr;
    m_pFolderItem = nullptr;
    LoadIndexes();
    FillTree(root(), *m_tree, nullptr, m_images);
    // The items are new: find the selected node's again.
    if (m_pSelNode) {
        m_pSelItem = FindNodeItem(*m_tree, m_pSelNode);
        if (!m_pSelItem) m_pSelNode = nullptr;
    }
}

void CDlgBookList::SelectNode(CKwTBT* node) {
    // A node with no item is ignored; otherwise its ancestors are opened so that scrollToItem can
    // reach it.
    QTreeWidgetItem* item = FindNodeItem(*m_tree, node);
    if (!item) return;
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
    m_tree->setCurrentItem(item);
    item->setSelected(true);
    m_tree->scrollToItem(item);
    UpdateSelection();
}

CKwTBT* CDlgBookList::FindPageByFile(const QString& file) const { return m_library->FindPageByFile(file); }

void CDlgBookList::UpdateSelection() {
    QTreeWidgetItem* item = m_tree->currentItem();
    // With no current item the first top-level item stands in; an empty tree leaves both fields
    // null.
    if (!item) item = m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
    m_pSelItem = item;
    m_pSelNode = NodeOfItem(item);
}

void CDlgBookList::OpenSelected() {
    if (!isPage(m_pSelNode) || !m_owner) return;
    // Opening a page directly clears the flag that a rename sets.
    m_bRenamePending = false;
    m_owner->OpenPage(m_pSelNode, true);
}

// ---- messages and questions

void CDlgBookList::showMessage(int item) { LangMessageBox(*m_lang, kMessages, item, MB_OK | MB_ICONINFORMATION); }

// Title and prompt are items of the dialog section; with no askLine the question counts as
// cancelled.
std::optional<QString> CDlgBookList::ask(int titleItem, int promptItem, const QString& initial) {
    if (!askLine) return std::nullopt;
    return askLine(LoadLangString(*m_lang, kDialogs, titleItem), LoadLangString(*m_lang, kDialogs, promptItem),
                   initial);
}

void CDlgBookList::keepUserIndex() {
    // Written at once, so that a page file made or deleted here and the
    // index that names it never part, whatever becomes of the program.
    // A write that fails is said at once: the books made since would be gone
    // at the next start.
    QString reason;
    // Only written after the indexes were read; on failure the message names the index path and
    // the reason.
    if (m_library->indexesLoaded() && !m_library->SaveUserIndex(&reason))
        ShowLibraryMessage(m_library->context(), SaveFailureText(m_library->UserIndexPath(), reason));
}

void CDlgBookList::insertAndSelect(CKwTBT* node, QTreeWidgetItem* parentItem) {
    // The index is written before the tree changes. The new item is appended, then the level is
    // sorted so that the item lands in its place by name.
    keepUserIndex();
    QTreeWidgetItem* item = InsertNodeItem(node, *m_tree, parentItem, m_images);
    // The folder is opened so that the new child is visible when it is selected.
    if (parentItem) parentItem->setExpanded(true);
    SortTreeLevel(*m_tree, parentItem);
    m_tree->setCurrentItem(item);
    item->setSelected(true);
    UpdateSelection();
}

// ---- the commands

void CDlgBookList::NewBook() {
    // Refused while an import runs. Dialog items 1 and 2 give title and prompt, and a nonzero
    // outcome message is shown in place of inserting. New books go to the top level.
    if (m_import) return;
    const std::optional<QString> name = ask(1, 2, QString());
    if (!name) return;
    const BookLibrary::Outcome outcome = m_library->NewBook(*name);
    if (outcome.message) return showMessage(outcome.message);
    if (outcome.node) insertAndSelect(outcome.node, nullptr);
}

bool CDlgBookList::FindUserFolder() {
    // A selected page under the user folder "Recipes" moves both item and node up to "Recipes".
    // When the check fails, both folder fields stay null.
    UpdateSelection();
    m_pFolderNode = nullptr;
    m_pFolderItem = nullptr;
    QTreeWidgetItem* item = m_pSelItem;
    CKwTBT* node = m_pSelNode;
    // A page (or an extension page) takes the new node into its folder: a
    // node put inside a page would lie where no list of pages finds it.
    if (isPage(node)) {
        item = item ? item->parent() : nullptr;
        node = node->parent;
    }
    // The target must be a user folder that has a parent.
    if (!node || !node->parent || node->source != CKwTBT::User || node->kind != CKwTBT::Folder) {
        showMessage(BookLibrary::MsgNotInUserFolder);
        return false;
    }
    m_pFolderNode = node;
    m_pFolderItem = item;
    return true;
}

void CDlgBookList::NewFolder() {
    if (m_import) return;
    // The folder is checked before the name is asked, so the user is never asked for a name that
    // could not be used.
    if (!FindUserFolder()) return;
    const std::optional<QString> name = ask(1, 2, QString());
    if (!name) return;
    const BookLibrary::Outcome outcome = m_library->NewFolder(m_pFolderNode, *name);
    if (outcome.message) return showMessage(outcome.message);
    if (outcome.node) insertAndSelect(outcome.node, m_pFolderItem);
}

void CDlgBookList::NewPage() {
    if (m_import) return;
    // As with folders, a refused target shows its message before any question.
    if (!FindUserFolder()) return;
    const std::optional<QString> name = ask(1, 2, QString());
    if (!name) return;
    const BookLibrary::Outcome outcome = m_library->NewPage(m_pFolderNode, *name);
    if (outcome.message) return showMessage(outcome.message);
    if (outcome.node) insertAndSelect(outcome.node, m_pFolderItem);
}

void CDlgBookList::RenameSelected() {
    if (m_import) return;
    UpdateSelection();
    if (!m_pSelNode || !m_pSelItem) return;
    // Dialog items 4 and 5, with the current name filled in.
    const std::optional<QString> name = ask(4, 5, m_pSelNode->name);
    if (!name) return;
    const BookLibrary::Outcome outcome = m_library->Rename(m_pSelNode, *name);
    if (outcome.message) return showMessage(outcome.message);
    // The text is read back from the node rather than taken from the input, so the item shows
    // whatever name the library kept.
    m_pSelItem->setText(0, m_pSelNode->name);
    keepUserIndex();
    // The renamed item may now sort elsewhere in its level; sorting moves the current item, so it
    // is set back.
    SortTreeLevel(*m_tree, m_pSelItem->parent());
    m_tree->setCurrentItem(m_pSelItem);
    m_bRenamePending = true;
}

void CDlgBookList::DeleteSelected() {
    if (m_import) return;
    UpdateSelection();
    CKwTBT* node = m_pSelNode;
    QTreeWidgetItem* item = m_pSelItem;
    // Only user nodes can be deleted; shipped books are left alone.
    if (!node || !item || node->source != CKwTBT::User) return;
    if (LangYesNoBox(this, *m_lang, kMessages, 3, 2) != IDYES) return;
    // The panel lets go of a page below the node before the node goes.
    if (m_owner) m_owner->NodesRemoved(node);
    // The neighbour is taken before the item goes, to become the next selection.
    QTreeWidgetItem* next = m_tree->itemAbove(item);
    {
        const QSignalBlocker block(m_tree);
        // The item is deleted before its node, so no item ever points at a destroyed node. Signals
        // stay blocked until both fields are reset, and UpdateSelection then runs once.
        delete item;
        m_pSelItem = nullptr;
        m_pSelNode = nullptr;
        m_library->Delete(node);
        keepUserIndex();
        // Deleting the first row leaves no row above it, so the new first top-level item is
        // chosen.
        if (!next && m_tree->topLevelItemCount() > 0) next = m_tree->topLevelItem(0);
        if (next) m_tree->setCurrentItem(next);
    }
    UpdateSelection();
    // Asked afterwards, so that a page shown from a deleted file is let go.
    if (m_owner) m_owner->ClearMissingCurrentPage();
}

void CDlgBookList::TogglePin() {
    if (!m_context.options) return;
    if (pinned()) {
        *m_context.options &= ~kPinnedBit;
        // Unpinned, the list watches the pointer and slides out when it leaves; pinned, it stays.
        StartHoverTimer();
    } else {
        *m_context.options |= kPinnedBit;
        StopHoverTimer();
    }
    UpdatePinButton();
}

void CDlgBookList::UpdatePinButton() {
    // The pin is the fifth button, index 4, so a bar with fewer buttons is skipped. The state is
    // set only when it differs.
    if (!m_toolbar || m_toolbar->buttons().size() < 5) return;
    const int state = pinned() ? 21 : 1;
    if (m_toolbar->buttonState(4) != state) m_toolbar->SetButtonState(4, state, true);
}

bool CDlgBookList::packetFile(bool save, QString& path) {
    // The test hook replaces the file dialog entirely.
    if (pickPacketFile) return pickPacketFile(save, path);
    // Filters are "|"-separated pairs of label and pattern. Opening also offers all files, and
    // saving proposes "Untitled.xpk" with "*.xpk" as its default.
    const QString filter = save ? QStringLiteral("Toliva User Books Packet Files (*.xpk)|*.xpk|")
                                : QStringLiteral("Toliva User Books Packet Files (*.xpk)|*.xpk|All Files (*.*)|*.*||");
    return PickFileWithLastFolder(filter, this, path, QString::fromLatin1(kLastFolderKey), save,
                                  save ? QStringLiteral("*.xpk") : QString(), kPacketFolderSite,
                                  save ? QStringLiteral("Untitled.xpk") : QString());
}

void CDlgBookList::ExportPacket() {
    if (m_import) return;
    LoadIndexes();
    switch (m_library->CheckExport()) {
    case BookLibrary::ExportCheck::NoUserBooks: return showMessage(BookLibrary::MsgNoUserBooks);
    // NoPages returns with no message from this list.
    case BookLibrary::ExportCheck::NoPages: return;
    case BookLibrary::ExportCheck::Ready: break;
    }
    QString path;
    if (!packetFile(true, path)) return;
    // The callback lets the owner write the shown page first, so that the packet carries its
    // latest state.
    const BookLibrary::PacketResult result = m_library->ExportPacket(path, [this] {
        if (m_owner) m_owner->SaveShownPage();
    });
    // A packet that cannot be written is said so: the user believes their
    // books were carried out otherwise.
    if (result == BookLibrary::PacketResult::CannotOpen)
        ShowLibraryMessage(*m_context.library,
                           QStringLiteral("failed to open file : ") + QDir::toNativeSeparators(path));
}

void CDlgBookList::ImportPacket() {
    if (m_import) return;
    QString path;
    // The file is picked before the indexes are loaded, so a cancelled pick reads nothing.
    if (!packetFile(false, path)) return;
    LoadIndexes();
    m_importPath = path;
    m_import = std::make_unique<PacketImportTask>(*m_context.library, path);
    // The progress row is built once, on the first import, and reused after that.
    if (!m_importRow) {
        m_importRow = new QWidget(this);
        m_importRow->setObjectName(QStringLiteral("import_progress"));
        m_importRow->setAutoFillBackground(true);
        // The text on a line of its own: the panel is narrow.
        auto* lines = new QVBoxLayout(m_importRow);
        lines->setContentsMargins(4, 2, 4, 2);
        lines->setSpacing(2);
        auto* row = new QHBoxLayout();
        m_importLabel = new QLabel(m_importRow);
        m_importLabel->setWordWrap(true);
        m_importBar = new QProgressBar(m_importRow);
        m_importBar->setTextVisible(false);
        m_importCancel = new QPushButton(m_importRow);
        m_importCancel->setObjectName(QStringLiteral("import_cancel"));
        lines->addWidget(m_importLabel);
        lines->addLayout(row);
        row->addWidget(m_importBar, 1);
        row->addWidget(m_importCancel);
        connect(m_importCancel, &QPushButton::clicked, this, [this] { CancelImport(); });
    }
    m_importLabel->setText(LoadLangString(*m_lang, kMessages, kMsgPacketImporting));
    m_importCancel->setText(LoadLangString(*m_lang, kMessages, kMsgPacketCancel));
    m_importCancel->setEnabled(true);
    // A range of 0..0 shows a busy bar until the task reports a total.
    m_importBar->setRange(0, 0);
    // Laid out before it is shown, so the row first appears at the foot of the tree and raised
    // over it.
    layoutChildren();
    m_importRow->show();
    m_importRow->raise();
    m_importTimer.start(kImportPollMs, this);
}

void CDlgBookList::CancelImport() {
    if (!m_import) return;
    // Only asks the task to stop; the result still arrives through the timer and finishImport. The
    // button is disabled so that the request is not repeated.
    m_import->cancel();
    m_importCancel->setEnabled(false);
}

void CDlgBookList::OnImportTimer() {
    // No task left: the timer stops itself.
    if (!m_import) {
        m_importTimer.stop();
        return;
    }
    const int total = m_import->total();
    // A total of 0 keeps the busy bar; with a total of 40 and 10 pages done, the bar stands at a
    // quarter.
    if (total > 0) {
        m_importBar->setRange(0, total);
        m_importBar->setValue(m_import->done());
    }
    if (m_import->finished()) finishImport();
}

void CDlgBookList::showPacketMessage(int item, const QString& detail) {
    QString text = QStringLiteral("failed to open file : ") + QDir::toNativeSeparators(m_importPath);
    QString reason = LoadLangString(*m_lang, kMessages, item);
    // A non-empty detail is put into the message text through QString::arg.
    if (!detail.isEmpty()) reason = reason.arg(detail);
    ShowLibraryMessage(*m_context.library, text + QLatin1Char('\n') + reason);
}

void CDlgBookList::finishImport() {
    m_importTimer.stop();
    const bool cancelled = m_import->cancelled();
    // The result is taken out before the task is destroyed.
    PacketImport import = m_import->take();
    m_import.reset();
    if (m_importRow) m_importRow->hide();
    // Cancelled when it had just ended: it is undone all the same.
    if (cancelled) import.result = PacketResult::Cancelled;
    // Merging runs even for a cancelled import, so that it can undo what the task stored.
    const BookLibrary::PacketResult result = m_library->MergePacketImport(import);
    switch (result) {
    case PacketResult::Done: break;
    case PacketResult::Cancelled: return;
    case PacketResult::Nothing: return showPacketMessage(kMsgPacketNoPages, QString());
    case PacketResult::Damaged: return showPacketMessage(kMsgPacketDamaged, QString());
    case PacketResult::TooLarge: return showPacketMessage(kMsgPacketTooLarge, QString());
    case PacketResult::CannotOpen:
        // A CannotOpen result with no reason gets only the plain file line; with a reason, it gets
        // message 19 carrying that reason.
        if (import.reason.isEmpty())
            return ShowLibraryMessage(
                *m_context.library, QStringLiteral("failed to open file : ") + QDir::toNativeSeparators(m_importPath));
        return showPacketMessage(kMsgPacketNotStored, import.reason);
    case PacketResult::IndexNotSaved: {
        // The books are in the tree: they are shown, and the user is told
        // that the list naming them could not be written.
        const QString index = LibraryFilePath(*m_context.library, QStringLiteral("UserBooks\\index.abb"));
        ShowLibraryMessage(
            *m_context.library,
            LoadLangString(*m_lang, kMessages, kMsgPacketIndexNotSaved).arg(QDir::toNativeSeparators(index)));
        break;
    }
    }
    // Reached only for Done and IndexNotSaved; every other result returns before the tree is
    // rebuilt.
    RefreshTree();
}

void CDlgBookList::ShowContextMenu(QPoint screenPoint) {
    // Refused while an import runs. The menu depends on the selection: Open for pages; new page
    // and folder for user folders and user book pages; delete and rename for user nodes; new book,
    // export and import always.
    if (m_import) return;
    UpdateSelection();
    CKwTBT* node = m_pSelNode;
    const bool user = node && node->source == CKwTBT::User;
    CKwMenu menu(this);
    if (isPage(node)) {
        menu.AppendItem(MF_STRING, kMenuOpen, *m_lang, kMenuTexts, kMenuOpen, QStringLiteral("bt\\Page"));
        menu.AppendItem(MF_SEPARATOR, 0, QString());
    }
    if (user && (node->kind == CKwTBT::Folder || node->kind == CKwTBT::BookPage)) {
        menu.AppendItem(MF_STRING, kMenuNewPage, *m_lang, kMenuTexts, kMenuNewPage, QStringLiteral("menu\\NewPage"));
        menu.AppendItem(MF_STRING, kMenuNewFolder, *m_lang, kMenuTexts, kMenuNewFolder,
                        QStringLiteral("bl\\NewFolder"));
    }
    menu.AppendItem(MF_STRING, kMenuNewBook, *m_lang, kMenuTexts, kMenuNewBook, QStringLiteral("bl\\NewBook"));
    if (user) {
        menu.AppendItem(MF_SEPARATOR, 0, QString());
        menu.AppendItem(MF_STRING, kMenuDelete, *m_lang, kMenuTexts, kMenuDelete, QStringLiteral("tb\\Delete"));
        menu.AppendItem(MF_SEPARATOR, 0, QString());
        menu.AppendItem(MF_STRING, kMenuRename, *m_lang, kMenuTexts, kMenuRename, QStringLiteral("menu\\edit"));
    }
    menu.AppendItem(MF_SEPARATOR, 0, QString());
    menu.AppendItem(MF_STRING, kMenuExport, *m_lang, kMenuTexts, kMenuExport, QStringLiteral("tb\\Export"));
    menu.AppendItem(MF_STRING, kMenuImport, *m_lang, kMenuTexts, kMenuImport, QStringLiteral("tb\\Open"));
    // A return of 0, or of any id not listed, does nothing.
    const unsigned chosen = trackMenu ? trackMenu(menu, screenPoint) : menu.TrackPopupMenu(screenPoint);
    switch (chosen) {
    case kMenuOpen: OpenSelected(); break;
    case kMenuNewPage: NewPage(); break;
    case kMenuNewFolder: NewFolder(); break;
    case kMenuNewBook: NewBook(); break;
    case kMenuDelete: DeleteSelected(); break;
    case kMenuRename: RenameSelected(); break;
    case kMenuExport: ExportPacket(); break;
    case kMenuImport: ImportPacket(); break;
    default: break;
    }
}

// ---- tool bar and timer

void CDlgBookList::OnToolbarCommand(int command) {
    switch (command) {
    case kCmdNewBook: NewBook(); break;
    case kCmdNewFolder: NewFolder(); break;
    case kCmdNewPage: NewPage(); break;
    case kCmdPin: TogglePin(); break;
    case kCmdHide:
        // The hover timer stops before the list slides out, so it cannot ask to slide out a second
        // time.
        StopHoverTimer();
        if (m_owner) m_owner->SlideOutBookList();
        break;
    default: break;
    }
}

intptr_t CDlgBookList::OnWindowMessage(int message, intptr_t wParam, intptr_t) {
    // Only the tool bar's message is handled; its wParam carries the command. The result is always
    // 0.
    if (message == WM_TOOLBAR_COMMAND) OnToolbarCommand(int(wParam));
    return 0;
}

bool CDlgBookList::event(QEvent* event) {
    // Posted messages are dispatched before Qt's own handling.
    if (DispatchPostedMessage(event, this)) return true;
    return QWidget::event(event);
}

void CDlgBookList::StartHoverTimer() {
    // Each start waits anew for the pointer to come over the list.
    m_pointerCame = false;
    m_hoverTimer.start(kHoverIntervalMs, this);
}
void CDlgBookList::StopHoverTimer() { m_hoverTimer.stop(); }

void CDlgBookList::OnHoverTimer() {
    // At each 200 ms tick, a pointer inside sets m_pointerCame. A later tick that finds it outside
    // slides the list out.
    const QPoint at = mapFromGlobal(cursorPos ? cursorPos() : QCursor::pos());
    if (rect().contains(at)) {
        m_pointerCame = true;
        return;
    }
    // Opened from a menu that reached past the panel, the list waits for the
    // pointer to come over it before it goes when the pointer leaves.
    if (!m_pointerCame) return;
    StopHoverTimer();
    if (m_owner) m_owner->SlideOutBookList();
}

void CDlgBookList::timerEvent(QTimerEvent* event) {
    // Both timers deliver here and are told apart by their ids.
    if (event->timerId() == m_hoverTimer.timerId()) OnHoverTimer();
    else if (event->timerId() == m_importTimer.timerId()) OnImportTimer();
    else QWidget::timerEvent(event);
}

// ---- window

void CDlgBookList::layoutChildren() {
    // With a width of 200, a height of 500 and h 30, the bar sits at (1,1,200,28) and the tree at
    // (1,30,199,470). Column 0 is left free for the border line.
    const int h = SidePanelHeaderHeight(m_context.uiScale);
    if (m_toolbar) m_toolbar->setGeometry(1, 1, width(), h - 2);
    m_tree->setGeometry(1, h, qMax(0, width() - 1), qMax(0, height() - h));
    // The import's progress row stands over the foot of the tree.
    if (m_importRow) {
        const int rowHeight = m_importRow->sizeHint().height();
        // The row's top is held at or below h, so on a short list it never rises over the bar.
        m_importRow->setGeometry(1, qMax(h, height() - rowHeight), qMax(0, width() - 1), rowHeight);
    }
}

void CDlgBookList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CDlgBookList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int h = SidePanelHeaderHeight(m_context.uiScale);
    // Only the header band is filled; the tree covers the rest.
    painter.fillRect(QRect(0, 0, width(), h), fromColorRef(m_context.uiBack));
    painter.setPen(QPen(fromColorRef(0xDCC8C8), 1));
    const int y = SidePanelHeaderLineY(0, m_context.uiScale);
    painter.drawLine(0, y, width(), y);
    // The left border line at x 0, which layoutChildren leaves uncovered.
    painter.drawLine(0, 0, 0, height());
}

void CDlgBookList::mousePressEvent(QMouseEvent* event) {
    // A right click on the list itself, outside the tree, opens the same menu.
    if (event->button() == Qt::RightButton) {
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

bool CDlgBookList::eventFilter(QObject* watched, QEvent* event) {
    // A right press on the tree's viewport is consumed here, so the tree never handles it itself.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The item under the cursor becomes the selection first.
            if (QTreeWidgetItem* item = m_tree->itemAt(mouse->position().toPoint())) m_tree->setCurrentItem(item);
            ShowContextMenu(mouse->globalPosition().toPoint());
            return true;
        }
    }
    // The tree's own context-menu event is swallowed, so the menu opens once, from the press.
    if (watched == m_tree && event->type() == QEvent::ContextMenu) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace toliva
