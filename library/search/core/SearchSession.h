// The book search without its window: what the page's four calls do, the
// start page, starting a search, the worker thread and the result page.
//
// The session talks to its page through a SearchPageHost: the dialog's host
// is a web view, tests give a scripted one. Everything here runs on the
// thread that made the session, except the worker, which gets copies (the
// pages to search, the query, the scope and the context) and hands its
// results back through that thread's event loop. The results are only ever
// read and replaced on the session's thread; the worker is told to stop and
// joined when the session goes.
#pragma once

#include "library/data/LibraryContext.h"
#include "library/search/core/SearchPage.h"
#include "library/search/core/SearchWork.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace toliva {

class CKwTBT;

// What the book search reads of the program and how it opens a page.
struct SearchContext {
    // Folders (the pieces beside the program, the page file in the Temp
    // folder, the pages in both) and the message sink for the hint.
    LibraryContext library;
    // The language setting "LanSel" (2 Chinese, else English).
    int lanSel = 0;
    // The interface scale: the page's zoom.
    float uiScale = 1.0f;
    // The window's minimum size is scaled by this.
    float dpiScale = 1.0f;
    // The book tree's root as it is now (the side panel's book list); null
    // when there are no books.
    std::function<CKwTBT*()> bookRoot;
    // Opens a page in the side panel without hiding the book list.
    std::function<void(CKwTBT* node)> openPage;
};

// What the session asks of its page and window.
class SearchPageHost {
public:
    virtual ~SearchPageHost() = default;
    // Reads the value of the page's element "sTarget"; done may be called
    // later (the page answers asynchronously) or never (the page is gone).
    virtual void readTerm(std::function<void(const QString& term)> done) = 0;
    // Runs a script in the page.
    virtual void runScript(const QString& script) = 0;
    // Shows the page file (a new navigation, with the zoom applied again).
    virtual void showPage(const QString& path) = 0;
    virtual void setTitle(const QString& title) = 0;
};

// What the dialog does with a key pressed in the page before the page sees
// it: Enter starts the search; Enter, Escape, F5, Ctrl+N and Ctrl+F go no
// further; everything else goes on to the page.
enum class SearchKeyAction { Pass, Swallow, Search };
SearchKeyAction SearchKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);
// A wheel turn with Ctrl held goes no further (the page keeps its zoom).
bool SearchSwallowsWheel(Qt::KeyboardModifiers modifiers);

class SearchSession : public QObject {
    Q_OBJECT
public:
    SearchSession(SearchContext context, SearchPageHost* host, QObject* parent = nullptr);
    // Stops the worker and waits for it.
    ~SearchSession() override;

    // The page's calls.
    // 1 starts the search; 2 opens the encyclopedia's article on the term,
    // 3 the web search's query for it; other codes do nothing.
    void Command(int code);
    // The scope, kept to 0 .. 4.
    void SetScope(int scope);
    void SetStateText(const QString& text);
    // Opens result index (0-based) in the side panel when it exists and its
    // page is still in the book tree.
    void OpenLink(int index);

    // Reads the term from the page, then starts the search (see StartWithTerm).
    void StartSearch();
    // An empty term or the hint text shows the hint as a message; while a
    // search runs nothing happens; otherwise the page's TolivaCall(1) runs
    // and the worker starts.
    void StartWithTerm(const QString& term);
    // With reload, reads the captions again in the current language; sets
    // the window title.
    void UpdateCaptions(bool reload);
    // Writes the start page and shows it.
    void ShowStartPage();
    // Changes the language: the pieces' folder and the captions; the scope
    // goes back to 0 and the state text to the new default (the page of the
    // other language names its scopes in its own words).
    void SetLanguage(int lanSel);
    // Writes and shows the page again: the last results when a search has
    // finished, else the start page.
    void RewritePage();

    bool IsRunning() const { return m_running.load(); }
    // Waits for a running worker and hands its results over now (tests, and
    // closing).
    void WaitForSearch();
    // Stops a running search and joins its worker; what it had found is
    // dropped and the page stays as it was (the dialog closing).
    void StopSearch();

    int Scope() const { return m_scope; }
    const QString& StateText() const { return m_stateText; }
    const QString& Term() const { return m_term; }
    const std::vector<SearchResult>& Results() const { return m_results; }
    const SearchCaptions& Captions() const { return m_captions; }
    const QString& PageFile() const { return m_pageFile; }
    const QString& HtmlFolder() const { return m_htmlFolder; }
    const SearchContext& Context() const { return m_context; }

signals:
    // The result page was written and shown (or could not be written).
    void searchFinished(bool pageWritten);

private:
    void Finish(std::vector<SearchResult> results);
    void JoinWorker();
    bool ShowResultPage();

    SearchContext m_context;
    SearchPageHost* m_host;
    SearchCaptions m_captions;
    QString m_htmlFolder;
    QString m_pageFile;
    int m_scope = 0;
    QString m_stateText;
    QString m_term;
    std::vector<SearchResult> m_results;
    bool m_searched = false;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};

}  // namespace toliva
