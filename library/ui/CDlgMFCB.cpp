#include "library/ui/CDlgMFCB.h"

#include "library/data/LibraryContext.h"
#include "library/data/PageLists.h"
#include "library/ui/CKwCTSheet.h"
#include "panels/CDlgToolbar.h"
#include "panels/PanelContext.h"
#include "platform/AppContext.h"
#include "platform/MessageSink.h"
#include "platform/SafeFile.h"
#include "platform/UserFiles.h"
#include "platform/WorkAside.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <QWheelEvent>

#include <utility>

namespace toliva {

namespace {

const QString kLangFile = QStringLiteral("LANG_11.xml");
const QString kNotesFile = QStringLiteral("KwMEMO.dat");
const QString kTilesFile = QStringLiteral("KwTiles.dat");
const QString kShippedTiles = QStringLiteral("KwBooks\\KwTiles.dat");
// Items of "gMSG_1": why a drop is refused.
constexpr int kDropLocked = 12, kDropNoPage = 13, kDropExtensionPage = 14, kDropNoList = 15;

QColor fromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The wait cursor for the length of one operation.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CDlgMFCB::CDlgMFCB(const SidePanelContext& context, QWidget* owner)
    : QWidget(owner), m_context(context), m_owner(owner), m_lang(std::make_unique<LangTable>()) {
    setObjectName(QStringLiteral("side_panel"));
    setProperty("templateId", kTemplateId);
    // Equations dropped on the sheets come here (the sheets take no drops);
    // the view reads them.
    setAcceptDrops(true);
    m_language = m_context.sheets.app.languageCode();
    OpenLangTable(*m_lang, m_language, kLangFile);
    // Three sheets, hidden until a view is chosen, then the tool bar.
    for (int kind = 0; kind < 3; ++kind) {
        auto* sheet = new CKwCTSheet(m_context.sheets, uint8_t(kind), this, this);
        sheet->setObjectName(QStringLiteral("sheet_%1").arg(kind));
        sheet->hide();
        m_sheets[size_t(kind)] = sheet;
    }
    makeToolbar();
}

void CDlgMFCB::makeToolbar() {
    PanelContext look = m_context.panel;
    look.languageCode = m_language;
    m_toolbar = new CDlgToolbar(this, look, this);
    m_toolbar->setObjectName(QStringLiteral("side_panel_toolbar"));
    m_toolbar->LoadButtons(QStringLiteral("tb_rsb"));
    // Packed like the view's bars, so that all seven fit a panel of a
    // quarter of the window.
    m_toolbar->m_nSpacing = 1;
    m_toolbar->setVisible(!m_bookListShown);
}

CDlgMFCB::~CDlgMFCB() {
    m_slideIn.stop();
    m_slideOut.stop();
    if (m_initialised) {
        // The notes' pictures being drawn aside go on meanwhile.
        const QDeadlineTimer pictureWait(kNotesPictureWaitMs);
        const LibraryContext& lib = m_context.sheets.library;
        const int limit = m_context.settings.recentBooks;
        QString reason;
        if (!SaveUserPageList(lib.userFolder + kHistoryFileName, m_history, m_historyRead, limit, &reason))
            reportUnsaved(lib.userFolder + kHistoryFileName, reason);
        reason.clear();
        if (!SaveUserPageList(lib.userFolder + kFavouritesFileName, m_favourites, m_favouritesRead, limit, &reason))
            reportUnsaved(lib.userFolder + kFavouritesFileName, reason);
        // A write of the notes in progress ends first: what it wrote is
        // not written again.
        m_notesWriteTimer.stop();
        finishNotesWrite();
        // A note whose picture is being drawn aside gets it from there,
        // waited for within the exit's time, not drawn again here: one not
        // there by then is written without it and drawn at the next start.
        m_sheets[kNotes]->TakePicturesDrawnAside(pictureWait);
        saveUserList(kNotes);
        saveUserList(kTiles);
        SaveShownPage();
    }
    // Then the search (its web view may end the process on its way out in a
    // checked build; the files are written by then), which reads the book
    // list's books while it runs.
    if (closeSearch) {
        const std::function<void()> close = std::move(closeSearch);
        closeSearch = nullptr;
        close();
    }
    // The book list writes the user's index as it goes; it goes before the
    // sheets, which it does not use.
    delete m_bookList;
    m_bookList = nullptr;
}

void CDlgMFCB::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    LayoutChildren();
    const LibraryContext& lib = m_context.sheets.library;

    // The notes; a file there that cannot be read is kept as it is.
    const QString notesPath = lib.userFolder + kNotesFile;
    m_notesUnread = !m_sheets[kNotes]->LoadList(notesPath) && QFileInfo::exists(notesPath);
    // The tiles, or on a first start the shipped ones (written to the user
    // folder on exit).
    const QString tilesPath = lib.userFolder + kTilesFile;
    if (!m_sheets[kTiles]->LoadList(tilesPath)) {
        m_tilesUnread = QFileInfo::exists(tilesPath);
        if (!m_tilesUnread) m_sheets[kTiles]->LoadList(LibraryFilePath(lib, kShippedTiles));
    }
    // The user is told, for the list is empty although he had one.
    for (const auto& [unread, path] : {std::pair{m_notesUnread, notesPath}, std::pair{m_tilesUnread, tilesPath}}) {
        if (!unread) continue;
        // Too large: the file is left as it is (and kept under another name
        // when the list is saved).
        if (QFileInfo(path).size() > kMaxInputFileBytes) ShowLibraryMessage(lib, TooLargeToReadText(path));
        else ShowLibraryMessage(lib, QStringLiteral("failed to open file : ") + path);
    }
    m_sheets[kNotes]->list().RememberUserFile(notesPath, m_notesUnread);
    m_sheets[kTiles]->list().RememberUserFile(tilesPath, m_tilesUnread);
    m_sheets[kTiles]->MarkTileHotkeys();
    m_sheets[kTiles]->PublishTeXLabels();
    m_sheets[kBookPage]->LoadPage(m_context.settings.lastBookPath);
    SelectView(m_context.settings.view, false);
    const int limit = m_context.settings.recentBooks;
    m_history = LoadUserPageList(lib, lib.userFolder + kHistoryFileName, limit, &m_historyRead);
    m_favourites = LoadUserPageList(lib, lib.userFolder + kFavouritesFileName, limit, &m_favouritesRead);
}

// ---- views

void CDlgMFCB::renderIfReady(CKwCTSheet* sheet) {
    if (sheet && sheet->IsReady()) sheet->RenderAndUpdate();
}

void CDlgMFCB::SelectView(int view, bool redraw) {
    if (view < 0 || view > 2) view = kBookPage;
    m_context.settings.view = view;
    m_current = m_sheets[size_t(view)];
    for (CKwCTSheet* sheet : m_sheets) sheet->setVisible(sheet == m_current && !m_bookListShown);
    for (int i = 0; i < 3; ++i) m_toolbar->SetButtonState(i, i == view ? 21 : 1, true);
    if (redraw) renderIfReady(m_current);
}

void CDlgMFCB::saveUserList(int view) {
    const LibraryContext& lib = m_context.sheets.library;
    CKwENHList& list = m_sheets[size_t(view)]->list();
    const QString path = lib.userFolder + (view == kNotes ? kNotesFile : kTilesFile);
    QString reason;
    if (!list.SaveUserFile(lib, path, &reason)) reportUnsaved(path, reason);
}

bool CDlgMFCB::addTo(CKwCTSheet* target, EqModel* eq, bool atPoint, QPoint point, bool ctrlHeld) {
    if (!target) return false;
    const CKwENHList& list = target->list();
    if (list.kind != kNotesList && !list.headers[2].isEmpty()) return false;
    const bool added = target->AddEquation(eq, atPoint, point, ctrlHeld);
    if (m_current && m_current->isVisible()) renderIfReady(m_current);
    if (target != m_current) renderIfReady(target);
    return added;
}

bool CDlgMFCB::AddEquationToSheet(EqModel* eq, bool atCursor, bool toNotes) {
    CKwCTSheet* target = toNotes ? m_sheets[kNotes] : m_current;
    const QPoint point = target ? target->mapFromGlobal(QCursor::pos()) : QPoint();
    if (!toNotes) return addTo(target, eq, atCursor, point, false);
    // Every copy lands here: the note keeps the equation at once, and its
    // picture is drawn after the copy has returned, when the notes are
    // next drawn or saved.
    if (!target || !target->AddEquation(eq, atCursor, point, false, true)) return false;
    // On disk once its picture is there, without holding the window.
    if (m_initialised) m_notesWriteTimer.start(kNotesWriteMs, this);
    return true;
}

void CDlgMFCB::writeNotesAside() {
    m_notesWriteTimer.stop();
    // One at a time: the notes filed meanwhile are looked at when it ends.
    if (m_notesWrite) return;
    const LibraryContext& lib = m_context.sheets.library;
    std::shared_ptr<CKwENHList::UserFileWrite> write;
    switch (m_sheets[kNotes]->list().BeginUserFileWrite(lib, lib.userFolder + kNotesFile, &write)) {
    case CKwENHList::UserFileWriteState::Later: m_notesWriteTimer.start(kNotesWriteMs, this); return;
    case CKwENHList::UserFileWriteState::Nothing: return;
    case CKwENHList::UserFileWriteState::Started: break;
    }
    m_notesWrite = write;
    auto done = std::make_shared<std::promise<void>>();
    m_notesWritten = done->get_future();
    QPointer<CDlgMFCB> self(this);
    RunAside([write, done, self] {
        write->Run();
        done->set_value();
        QMetaObject::invokeMethod(
            qApp,
            [self, written = write.get()] {
                if (self) self->notesWrittenAside(written);
            },
            Qt::QueuedConnection);
    });
}

void CDlgMFCB::notesWrittenAside(const CKwENHList::UserFileWrite* write) {
    if (write != m_notesWrite.get()) return;
    const bool written = write->written();
    finishNotesWrite();
    // Notes filed while it wrote. A file another copy of the program wrote
    // meanwhile is merged at the end of the run (or tried again when the
    // next note is filed), not written over.
    if (written) writeNotesAside();
}

void CDlgMFCB::finishNotesWrite() {
    if (!m_notesWrite) return;
    m_notesWritten.wait();
    m_sheets[kNotes]->list().EndUserFileWrite(*m_notesWrite);
    m_notesWrite.reset();
}

int CDlgMFCB::DropRefusal() const {
    if (!m_current || m_bookListShown) return kDropNoList;
    const CKwENHList& list = m_current->list();
    if (list.readOnly) return kDropExtensionPage;
    if (list.kind != kNotesList && !list.headers[2].isEmpty()) return kDropLocked;
    if (list.kind == kBookPageList && list.path.isEmpty()) return kDropNoPage;
    return 0;
}

bool CDlgMFCB::DropEquation(EqModel* eq, QPoint point, bool ctrlHeld) {
    if (const int refusal = DropRefusal()) {
        LangMessageBox(*m_lang, QStringLiteral("gMSG_1"), refusal, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    CKwCTSheet* target = m_current;
    if (!addTo(target, eq, true, target->mapFrom(this, point), ctrlHeld)) {
        LangMessageBox(*m_lang, QStringLiteral("gMSG_1"), kDropNoList, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // What the user added is on disk at once, not only when the panel goes.
    if (target == m_sheets[kBookPage]) SaveShownPage();
    else saveUserList(target == m_sheets[kNotes] ? kNotes : kTiles);
    return true;
}

// ---- pages

QString CDlgMFCB::currentEntry() const {
    return PageListEntry(m_context.settings.lastBookPath, m_context.settings.lastBookName);
}

bool CDlgMFCB::isExtensionPath(const QString& path) const {
    return path.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive);
}

void CDlgMFCB::OpenPage(CKwTBT* node, bool hideList) {
    WaitCursor wait;
    CKwCTSheet* page = m_sheets[kBookPage];
    if (node) {
        page->list().current = -1;
        SaveShownPage();
        m_context.settings.lastBookPath = node->file;
        m_context.settings.lastBookName = node->titlePath;
        if (page->LoadPage(node->file)) {
            UpdatePageList(m_history, false);
            m_currentPage = node;
        }
    }
    if (hideList && m_bookList) {
        m_bookList->StopHoverTimer();
        SlideOutBookList();
    }
    m_context.settings.view = kBookPage;
    m_current = page;
    for (CKwCTSheet* sheet : m_sheets) sheet->setVisible(sheet == page && !m_bookListShown);
    for (int i = 0; i < 3; ++i) m_toolbar->SetButtonState(i, i == kBookPage ? 21 : 1, true);
    renderIfReady(page);
}

void CDlgMFCB::showMessage(int item) {
    LangMessageBox(*m_lang, QStringLiteral("gMSG_1"), item, MB_OK | MB_ICONINFORMATION);
}

void CDlgMFCB::OpenNextPage() {
    CDlgBookList* list = EnsureBookList();
    const PageStep step = FindNextPage(list->root(), m_currentPage ? m_currentPage : list->selectedNode());
    if (!step.node) return showMessage(step.message ? step.message : 6);
    list->SelectNode(step.node);
    OpenPage(step.node, false);
}

void CDlgMFCB::OpenPreviousPage() {
    CDlgBookList* list = EnsureBookList();
    const PageStep step = FindPreviousPage(list->root(), m_currentPage ? m_currentPage : list->selectedNode());
    if (!step.node) return showMessage(step.message ? step.message : 5);
    list->SelectNode(step.node);
    OpenPage(step.node, false);
}

bool CDlgMFCB::IsCurrentPageFavourite() const {
    return toliva::IsCurrentPageFavourite(m_favourites, m_context.settings.lastBookPath,
                                          m_context.settings.lastBookName);
}

void CDlgMFCB::UpdatePageList(QStringList& list, bool removeOnly) {
    toliva::UpdatePageList(list, currentEntry(), removeOnly);
}

void CDlgMFCB::CompactAllPages() {
    WaitCursor wait;
    CDlgBookList* list = EnsureBookList();
    LibraryContext& lib = m_context.sheets.library;
    toliva::CompactAllPages(lib, list->root(), &m_sheets[kBookPage]->list(), &m_sheets[kNotes]->list(),
                            &m_sheets[kTiles]->list());
    CKwTBT* selected = list->selectedNode();
    if (selected && selected->kind != CKwTBT::Folder) OpenPage(selected, false);
}

void CDlgMFCB::ClearMissingCurrentPage() {
    const QString& path = m_context.settings.lastBookPath;
    // An extension entry names a library, not a page file: it stays.
    if (!path.isEmpty() && (isExtensionPath(path) || PageFileExists(m_context.sheets.library, path))) return;
    m_currentPage = nullptr;
    m_context.settings.lastBookPath.clear();
    m_context.settings.lastBookName.clear();
    m_sheets[kBookPage]->LoadPage(QString());
    renderIfReady(m_sheets[kBookPage]);
}

void CDlgMFCB::NodesRemoved(const CKwTBT* node) {
    for (const CKwTBT* n = m_currentPage; n; n = n->parent)
        if (n == node) {
            m_currentPage = nullptr;
            return;
        }
}

void CDlgMFCB::SaveShownPage() {
    CKwENHList& page = m_sheets[kBookPage]->list();
    const bool changed = page.changed && !page.readOnly && QFileInfo(page.path).isFile();
    // A page that cannot be written (a program folder without write access)
    // is said so: its changes would be lost without a word.
    QString reason;
    if (!page.SaveIfChanged(m_context.sheets.library, &reason) && changed) reportUnsaved(page.path, reason);
}

void CDlgMFCB::reportUnsaved(const QString& path, const QString& reason) {
    if (TellSaveFailure(path)) ShowLibraryMessage(m_context.sheets.library, SaveFailureText(path, reason));
}

void CDlgMFCB::ApplyLanguage() {
    m_language = m_context.sheets.app.languageCode();
    OpenLangTable(*m_lang, m_language, kLangFile);
    // The bars take the texts of the new language.
    delete m_toolbar;
    makeToolbar();
    LayoutChildren();
    for (int i = 0; i < 3; ++i) m_toolbar->SetButtonState(i, m_sheets[size_t(i)] == m_current ? 21 : 1, false);
    if (m_bookList) m_bookList->ApplyLanguage(m_language);
    const QString& path = m_context.settings.lastBookPath;
    if (isExtensionPath(path) && m_sheets[kBookPage]->IsExtensionBound()) {
        m_sheets[kBookPage]->LoadPage(path);
        renderIfReady(m_sheets[kBookPage]);
    }
}

void CDlgMFCB::RedrawSheets() {
    for (CKwCTSheet* sheet : m_sheets) renderIfReady(sheet);
}

bool CDlgMFCB::ScrollByWheel(int delta) {
    if (m_bookListShown || !m_current) return false;
    m_current->ScrollBy(-delta);
    return true;
}

// ---- the book list

CDlgBookList* CDlgMFCB::EnsureBookList() {
    if (!m_bookList) {
        BookListContext context;
        context.library = &m_context.sheets.library;
        context.panel = &m_context.panel;
        context.options = &m_context.sheets.app.options;
        context.uiScale = m_context.panel.uiScale;
        context.uiBack = m_context.panel.uiBack;
        context.languageCode = m_language;
        context.programFolder = m_context.panel.programFolder;
        m_bookList = new CDlgBookList(this, context, this);
        m_bookList->hide();
        if (onBookListCreated) onBookListCreated(*m_bookList);
        m_bookList->OnInitDialog();
        m_bookList->setGeometry(rect());
        CKwTBT* selected = m_bookList->selectedNode();
        if (!selected || selected->kind != CKwTBT::BookPage) {
            if (CKwTBT* page = m_bookList->FindPageByFile(m_context.settings.lastBookPath))
                m_bookList->SelectNode(page);
        }
        // The page shown at start is the node of its file.
        if (!m_currentPage) {
            CKwTBT* page = m_bookList->FindPageByFile(m_context.settings.lastBookPath);
            if (page && page->file == m_context.settings.lastBookPath) m_currentPage = page;
        }
    }
    return m_bookList;
}

void CDlgMFCB::SlideInBookList(bool select) {
    if (m_bookListShown) return;
    CDlgBookList* list = EnsureBookList();
    const QRect client = rect();
    m_slide.StartIn(client.left(), client.top(), client.left() + client.width(), client.top() + client.height());
    list->setGeometry(m_slide.InRect());
    list->show();
    list->raise();
    m_slideOut.stop();
    m_slideIn.start(SidePanelSlide::kIntervalMs, this);
    m_bookListShown = true;
    for (CKwCTSheet* sheet : m_sheets) sheet->hide();
    m_toolbar->hide();
    if (select) {
        if (m_currentPage) list->SelectNode(m_currentPage);
        else if (list->selectedNode()) list->SelectNode(list->selectedNode());
    }
}

void CDlgMFCB::SlideOutBookList() {
    if (!m_bookListShown) return;
    if (m_current) m_current->show();
    m_toolbar->show();
    m_bookListShown = false;
    update();
    m_bookList->StopHoverTimer();
    m_slideIn.stop();
    m_slide.StartOut(m_bookList->width());
    m_slideOut.start(SidePanelSlide::kIntervalMs, this);
}

void CDlgMFCB::OnSlideTimer(int timer) {
    if (!m_bookList) return;
    if (timer == SidePanelSlide::kSlideInTimer) {
        if (m_slide.TickIn()) {
            m_bookList->setGeometry(m_slide.InRect());
            return;
        }
        m_slideIn.stop();
        m_bookList->setGeometry(m_slide.InRect());
        if (!m_bookList->pinned()) m_bookList->StartHoverTimer();
    } else if (timer == SidePanelSlide::kSlideOutTimer) {
        if (m_slide.TickOut()) {
            m_bookList->move(m_slide.x(), m_bookList->y());
            return;
        }
        m_slideOut.stop();
        m_bookList->hide();
        if (m_current) m_current->setFocus();
        if (m_bookList->m_bRenamePending) {
            // The title path of the shown page may have changed.
            m_bookList->m_bRenamePending = false;
            if (m_currentPage) OpenPage(m_currentPage, false);
        }
    }
}

bool CDlgMFCB::slideTimerRunning(int timer) const {
    return timer == SidePanelSlide::kSlideInTimer ? m_slideIn.isActive() : m_slideOut.isActive();
}

void CDlgMFCB::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_slideIn.timerId()) OnSlideTimer(SidePanelSlide::kSlideInTimer);
    else if (event->timerId() == m_slideOut.timerId()) OnSlideTimer(SidePanelSlide::kSlideOutTimer);
    else if (event->timerId() == m_notesWriteTimer.timerId()) writeNotesAside();
    else QWidget::timerEvent(event);
}

// ---- history and favourites

void CDlgMFCB::ShowPageListMenu(QStringList& list, int headerItem) {
    const LibraryContext& lib = m_context.sheets.library;
    list = NormalizePageList(lib, list, m_context.settings.recentBooks);
    const QString group = QStringLiteral("gPOP_3");
    CKwMenu menu(this);
    menu.AppendItem(MF_GRAYED, unsigned(headerItem), *m_lang, group, headerItem,
                    headerItem == 1 ? QStringLiteral("rsb\\History") : QStringLiteral("rsb\\Favourites"));
    menu.AppendItem(MF_SEPARATOR, 0, QString());
    if (list.isEmpty()) menu.AppendItem(MF_GRAYED, 2, *m_lang, group, 2);
    for (int i = 0; i < list.size(); ++i)
        menu.AppendItem(MF_STRING, kFirstPageEntry + unsigned(i), PageListEntryTitle(list[i]),
                        QStringLiteral("bt\\Page"));
    const QPoint at = QCursor::pos();
    const unsigned chosen = trackMenu ? trackMenu(menu, at) : menu.TrackPopupMenu(at);
    if (chosen < kFirstPageEntry || chosen >= kFirstPageEntry + unsigned(list.size())) return;
    const QString file = PageListEntryFile(list[int(chosen - kFirstPageEntry)]);
    CDlgBookList* books = EnsureBookList();
    if (CKwTBT* page = books->FindPageByFile(file)) OpenPage(page, false);
}

void CDlgMFCB::ShowSearch() {
    if (onShowSearch) onShowSearch(*this);
}

// ---- tool bar

void CDlgMFCB::OnToolbarCommand(int command) {
    switch (command) {
    case kCmdNotes:
    case kCmdTiles:
    case kCmdBookPage: SelectView(command - 1, true); break;
    case kCmdFavourites: ShowPageListMenu(m_favourites, 3); break;
    case kCmdHistory: ShowPageListMenu(m_history, 1); break;
    case kCmdSearch: ShowSearch(); break;
    case kCmdBookList: SlideInBookList(false); break;
    default: break;
    }
}

intptr_t CDlgMFCB::OnWindowMessage(int message, intptr_t wParam, intptr_t) {
    if (message == WM_TOOLBAR_COMMAND) OnToolbarCommand(int(wParam));
    return 0;
}

bool CDlgMFCB::event(QEvent* event) {
    if (DispatchPostedMessage(event, this)) return true;
    return QWidget::event(event);
}

// ---- window

void CDlgMFCB::LayoutChildren() {
    const SidePanelPlaces places = LayOutSidePanel(rect(), m_context.panel.uiScale);
    if (m_bookList && !m_slideIn.isActive() && !m_slideOut.isActive()) m_bookList->setGeometry(places.bookList);
    for (CKwCTSheet* sheet : m_sheets) sheet->setGeometry(places.sheets);
    m_toolbar->setGeometry(places.toolbar);
}

void CDlgMFCB::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_bLayoutSuspended) LayoutChildren();
}

void CDlgMFCB::paintEvent(QPaintEvent*) {
    if (m_bookListShown) return;
    QPainter painter(this);
    painter.fillRect(rect(), fromColorRef(m_context.panel.uiBack));
    painter.setPen(QPen(fromColorRef(kLineColour), 1));
    const int y = SidePanelHeaderLineY(0, m_context.panel.uiScale);
    painter.drawLine(0, y, width(), y);
    painter.drawLine(0, 0, 0, height());
    if (m_firstPaint && m_current) {
        m_firstPaint = false;
        // Each sheet draws itself as it becomes ready, the shown one last.
        for (CKwCTSheet* sheet : m_sheets)
            if (sheet != m_current) sheet->SetReady(true);
        m_current->SetReady(true);
    }
}

void CDlgMFCB::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    if (ScrollByWheel(angle.y() != 0 ? angle.y() : angle.x())) event->accept();
    else QWidget::wheelEvent(event);
}

}  // namespace toliva
