// The book search dialog: the search page in a web view, its script talking
// back through a web channel to the dispatch object, the search itself in a
// SearchSession. The web view comes from the view library beside the program
// (SearchWebView.h), loaded when a dialog is first made.
//
// The side panel makes it on first use (ShowBookSearch) with itself as
// parent and keeps it; destroying it stops and joins a running search.
#pragma once

#include "library/search/core/SearchSession.h"
#include "library/search/view/SearchWebView.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace toliva {

class SearchDispatch;
class SearchWebView;

// The factory of the view library in the program folder (the context's
// library.programFolder), loaded once for the run; null, with the loader's
// reason in error, when the library cannot be loaded or has no factory.
TolivaSearchViewFactory LoadSearchViewLibrary(const QString& programFolder, QString* error = nullptr);

class CDHTMLSearch : public QDialog {
    Q_OBJECT
public:
    // The object name the page's script finds the dispatch object under.
    static constexpr char kExternalName[] = "external";

    // Without the view library the dialog has no page: it shows nothing and
    // runs no search (ShowBookSearch refuses to make it then).
    CDHTMLSearch(SearchContext context, QWidget* parent = nullptr);
    ~CDHTMLSearch() override;

    // Reads the term from the page and starts the search.
    void StartSearch();
    // After a language change: the captions and the pieces' folder of the
    // new language, and the page written again in it.
    void ApplyLanguage(int lanSel);
    // Reloads (with reload) the captions; sets the window title.
    void UpdateCaptions(bool reload);
    // Shows the page file and the result count in the title.
    void OnNavigateHome();

    // What the key filter does with a key press in the page: true when it
    // goes no further.
    bool TranslateAccelerator(QEvent* event);

    SearchSession& Session() { return *m_session; }
    // The web view (a QWebEngineView of the view library); null without it.
    QWidget* View() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Closing (or hiding) the dialog stops a running search and joins it.
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Host;
    void WatchChildren(QObject* object);
    void OnLoadFinished(bool ok);

    std::unique_ptr<Host> m_host;
    std::unique_ptr<SearchSession> m_session;
    SearchWebView* m_view = nullptr;
    QPointer<SearchDispatch> m_dispatch;
    bool m_zoomPending = false;
};

// Shows the search dialog held in slot, making it first (with parent as its
// parent) when there is none; brings it to the front. When the view library
// cannot be loaded the user is told (through the context's message sink)
// and the result is null.
CDHTMLSearch* ShowBookSearch(std::unique_ptr<CDHTMLSearch>& slot, const SearchContext& context, QWidget* parent);

}  // namespace toliva
