/*
 * Runs the book search for the dialog. SearchSession keeps the captions, scope, state text, term
 * and last results, writes the page file through SearchPage's helpers, and acts on the view only
 * through its SearchPageHost. A search reads the term from the page asynchronously and gathers the
 * pages on the window's thread. It then runs RunSearch on one worker thread and hands the results
 * back as a queued call to Finish, which shows the result page. m_running blocks a second start,
 * and m_cancel both stops the worker and makes Finish drop its results.
 */
#include "library/search/core/SearchSession.h"

#include "library/data/BookTree.h"
#include "platform/MessageSink.h"
#include "platform/ShellService.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <QEvent>
#include <algorithm>

namespace toliva {

// Return and Enter search. Escape and F5 are always swallowed, N and F only with Ctrl; plain F
// passes.
SearchKeyAction SearchKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return SearchKeyAction::Search;
    case Qt::Key_Escape:
    case Qt::Key_F5: return SearchKeyAction::Swallow;
    case Qt::Key_N:
    case Qt::Key_F: return (modifiers & Qt::ControlModifier) ? SearchKeyAction::Swallow : SearchKeyAction::Pass;
    default: return SearchKeyAction::Pass;
    }
}

// Any wheel turn with Ctrl held is swallowed.
bool SearchSwallowsWheel(Qt::KeyboardModifiers modifiers) { return (modifiers & Qt::ControlModifier) != 0; }

SearchSession::SearchSession(SearchContext context, SearchPageHost* host, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_host(host) {
    m_htmlFolder = SearchHtmlFolder(m_context.library.programFolder, m_context.lanSel);
    // The program folder may be read-only: the page is written among the
    // user's scratch files and finds its pieces through its base address.
    m_pageFile = m_context.library.tempFolder + QStringLiteral("index.htm");
    // With an empty temp folder the page file is the bare relative "index.htm", and no folder is
    // made.
    if (!m_context.library.tempFolder.isEmpty()) QDir().mkpath(m_context.library.tempFolder);
    // When a host is given, the title is set here already.
    UpdateCaptions(true);
}

SearchSession::~SearchSession() {
    // Cancel is set before the join so RunSearch can stop early. A Finish still queued after
    // destruction is dropped.
    m_cancel.store(true);
    JoinWorker();
}

void SearchSession::JoinWorker() {
    if (m_worker.joinable()) m_worker.join();
}

// Resets the scope to 0 and the state text to caption 3, but does not rewrite the page;
// RewritePage does that.
void SearchSession::SetLanguage(int lanSel) {
    m_context.lanSel = lanSel;
    m_htmlFolder = SearchHtmlFolder(m_context.library.programFolder, lanSel);
    UpdateCaptions(true);
    m_scope = 0;
    m_stateText = m_captions.item(3);
}

// Before the first completed search this is the start page, afterwards the result page with the
// last results.
void SearchSession::RewritePage() {
    if (m_searched) {
        ShowResultPage();
    } else {
        ShowStartPage();
    }
}

void SearchSession::UpdateCaptions(bool reload) {
    if (reload) m_captions = LoadSearchCaptions(SearchLanguageCode(m_context.lanSel));
    if (m_host) m_host->setTitle(SearchWindowTitle(m_captions, m_results.size()));
}

void SearchSession::ShowStartPage() {
    // The state text always returns to caption 3 here. A failed write is ignored, and the host
    // shows whatever file is there.
    m_stateText = m_captions.item(3);
    WriteSearchPage(m_pageFile, m_htmlFolder, m_stateText, QString(), StartPageBody(), false);
    if (m_host) m_host->showPage(m_pageFile);
}

// Code 1 searches. Codes 2 and 3 read the term, keep it and open the encyclopedia or web-search
// address. Any other code does nothing. The QPointer guards the asynchronous callback against a
// destroyed session.
void SearchSession::Command(int code) {
    if (code == 1) {
        StartSearch();
        return;
    }
    if (code != 2 && code != 3) return;
    if (!m_host) return;
    QPointer<SearchSession> self(this);
    m_host->readTerm([self, code](const QString& term) {
        if (!self) return;
        self->m_term = term;
        const int lanSel = self->m_context.lanSel;
        shellService().openUrl(code == 2 ? EncyclopediaAddress(term, lanSel) : WebSearchAddress(term, lanSel));
    });
}

// For example, 7 becomes 4 and -1 becomes 0. Scope 4 searches within the previous results (see
// StartWithTerm).
void SearchSession::SetScope(int scope) { m_scope = std::clamp(scope, 0, 4); }

void SearchSession::SetStateText(const QString& text) { m_stateText = text; }

void SearchSession::OpenLink(int index) {
    // A negative or too-large index from the page opens nothing.
    if (index < 0 || size_t(index) >= m_results.size()) return;
    if (!m_context.bookRoot || !m_context.openPage) return;
    CKwTBT* root = m_context.bookRoot();
    if (!root) return;
    // The tree may have changed since the search: the page is found again by
    // its file, and nothing opens when it is gone.
    if (CKwTBT* node = FindPageNode(*root, m_results[size_t(index)].page)) m_context.openPage(node);
}

void SearchSession::StartSearch() {
    if (!m_host) return;
    QPointer<SearchSession> self(this);
    m_host->readTerm([self](const QString& term) {
        if (self) self->StartWithTerm(term);
    });
}

void SearchSession::StartWithTerm(const QString& term) {
    const QString& hint = m_captions.item(4);
    // An empty or blank term, or the hint text itself, shows the hint in a message box instead of
    // searching.
    if (term.trimmed().isEmpty() || term == hint) {
        MessageSink* sink = m_context.library.messages ? m_context.library.messages : &messageSink();
        sink->show(hint, m_captions.item(1), MB_OK | MB_ICONINFORMATION, nullptr);
        return;
    }
    // A start while a search runs is ignored.
    if (m_running.load()) return;
    // A finished previous thread must be joined before m_worker is reassigned; assigning over a
    // joinable std::thread terminates the program.
    JoinWorker();
    m_term = term;
    if (m_host) m_host->runScript(QStringLiteral("TolivaCall(%1);").arg(1));

    // The pages to search: the previous results' pages when searching within
    // them, else every page of the books as they are now. Copies only.
    std::vector<SearchPageRef> pages;
    // Scope 4 with no previous results falls through to every page.
    if (m_scope == 4 && !m_results.empty()) {
        for (const SearchResult& result : m_results) pages.push_back(result.page);
    } else if (m_context.bookRoot) {
        if (const CKwTBT* root = m_context.bookRoot()) pages = SnapshotPages(*root, m_context.library);
    }
    const SearchQuery query = ParseQuery(term);
    // The worker's copy carries no message sink, renderer or random source.
    LibraryContext library = m_context.library;
    library.messages = nullptr;
    library.render = nullptr;
    library.random = nullptr;
    // The scope is copied, so a later SetScope does not change a running search.
    const int scope = m_scope;

    // Both flags are set before the thread starts, so a fast Finish sees running and not
    // cancelled.
    m_running.store(true);
    m_cancel.store(false);
    // Capturing this relies on the destructor setting cancel and joining this thread.
    m_worker = std::thread([this, library = std::move(library), pages = std::move(pages), query, scope]() {
        std::vector<SearchResult> results = RunSearch(library, pages, query, scope, &m_cancel);
        // Handed back through the session's event loop; dropped when the
        // session is gone by then (it joins this thread before it goes).
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)]() mutable { Finish(std::move(results)); },
            Qt::QueuedConnection);
    });
}

// After the join the queued Finish is delivered at once, so the results are in place when this
// returns.
void SearchSession::WaitForSearch() {
    JoinWorker();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SearchSession::StopSearch() {
    // Without a worker there is nothing to stop or deliver.
    if (!m_worker.joinable()) return;
    m_cancel.store(true);
    JoinWorker();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SearchSession::Finish(std::vector<SearchResult> results) {
    if (m_cancel.load()) {
        // A stopped search: its partial results are not shown.
        m_running.store(false);
        return;
    }
    m_results = std::move(results);
    m_searched = true;
    m_running.store(false);
    // searchFinished reports whether the page file could be written.
    const bool written = ShowResultPage();
    emit searchFinished(written);
}

bool SearchSession::ShowResultPage() {
    const QString body = BuildResultBody(m_results, m_captions);
    // An empty search within results resets the scope to 0 and the state text to caption 3, so the
    // next search covers all pages.
    if (m_scope == 4 && m_results.empty()) {
        m_scope = 0;
        m_stateText = m_captions.item(3);
    }
    // When the write fails, the old page stays loaded and the title is not updated.
    if (!WriteSearchPage(m_pageFile, m_htmlFolder, m_stateText, m_term, body, !m_results.empty())) return false;
    if (m_host) {
        m_host->showPage(m_pageFile);
        m_host->setTitle(SearchWindowTitle(m_captions, m_results.size()));
    }
    return true;
}

}  // namespace toliva
