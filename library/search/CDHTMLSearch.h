// The book search dialog: the search page in a web view, its script talking
// back through a web channel to the dispatch object, the search itself in a
// SearchSession.
//
// The side panel makes it on first use (ShowBookSearch) with itself as
// parent and keeps it; destroying it stops and joins a running search.
#pragma once

#include "library/search/SearchSession.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QWebChannel;
class QWebEngineView;

namespace toliva {

class SearchDispatch;

class CDHTMLSearch : public QDialog {
    Q_OBJECT
public:
    // The object name the page's script finds the dispatch object under.
    static constexpr char kExternalName[] = "external";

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
    QWebEngineView* View() const { return m_view; }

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
    QWebEngineView* m_view = nullptr;
    QWebChannel* m_channel = nullptr;
    QPointer<SearchDispatch> m_dispatch;
    bool m_zoomPending = false;
};

// Shows the search dialog held in slot, making it first (with parent as its
// parent) when there is none; brings it to the front.
CDHTMLSearch* ShowBookSearch(std::unique_ptr<CDHTMLSearch>& slot, const SearchContext& context, QWidget* parent);

}  // namespace toliva
