/*
 * Hosts the book search in a dialog. A web view shows the page file that the SearchSession writes,
 * and the page's script reaches the session through a web channel that publishes the
 * SearchDispatch object. The nested Host is how the session acts on the view: it reads the term,
 * runs scripts, loads a page and sets the title. The constructor wires the view, the restricted
 * page, the channel and its bootstrap script before the session shows the start page, so the first
 * load already has the channel. An event filter spread over the view's widget children turns key
 * presses and wheel turns into search actions, or swallows them.
 */
#include "library/search/CDHTMLSearch.h"

#include "library/search/SearchDispatch.h"

#include <QFile>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

namespace toliva {

namespace {

// The page goes nowhere but to the page file: links in results call the
// dispatch object, so any other navigation (a link in a page's text, a
// script) is refused, and no new windows open. It is silent: script
// messages are not printed and its alert, confirm and prompt boxes never
// show (they would be modal boxes outside the program's message sink).
class SearchWebPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    // The one local file the main frame may load. Host::showPage sets it before each load, so only
    // the page file the session last asked for is accepted.
    QString allowedPath;

protected:
    // Console messages are dropped, and the modal boxes are answered without showing: confirm and
    // prompt report false, as if cancelled.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

    // Sub-frames never navigate. The main frame goes only to a local file whose path equals
    // allowedPath exactly, so result links must act through the dispatch object rather than
    // through an address.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame) return false;
        return url.isLocalFile() && url.toLocalFile() == allowedPath;
    }
};

// The web channel's own script, then the channel opened and the dispatch
// object published as window.tolivaExternal; the page's script may define
// tolivaChannelReady() to hear when it is there.
QString ChannelBootstrap() {
    // The web channel's client script from Qt's resource. It must come first, because the
    // bootstrap below calls its QWebChannel constructor.
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString script;
    if (file.open(QIODevice::ReadOnly)) script = QString::fromUtf8(file.readAll());
    // %1 becomes kExternalName, so with "external" the page gets window.tolivaExternal =
    // channel.objects.external. The guard does nothing on a page without the qt transport.
    script += QStringLiteral(
                  "\n(function() {\n"
                  "  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;\n"
                  "  new QWebChannel(qt.webChannelTransport, function(channel) {\n"
                  "    window.tolivaExternal = channel.objects.%1;\n"
                  "    if (typeof window.tolivaChannelReady === 'function') window.tolivaChannelReady();\n"
                  "  });\n"
                  "})();\n")
                  .arg(QLatin1String(CDHTMLSearch::kExternalName));
    return script;
}

}  // namespace

// Implements SearchPageHost for the session by acting on the dialog's view. It keeps a raw pointer
// back to the dialog, which owns it through m_host and so outlives it.
class CDHTMLSearch::Host : public SearchPageHost {
public:
    explicit Host(CDHTMLSearch* dialog) : m_dialog(dialog) {}

    // Asynchronous: done receives the value of the element with id sTarget, or an empty string
    // when the page has no such element, later from the script callback. This happens only after
    // readTerm has returned.
    void readTerm(std::function<void(const QString&)> done) override {
        m_dialog->m_view->page()->runJavaScript(
            QStringLiteral("(function(){var e=document.getElementById('sTarget');return e?String(e.value):'';})()"),
            [done = std::move(done)](const QVariant& value) { done(value.toString()); });
    }
    // Fire and forget: the script's result is discarded.
    void runScript(const QString& script) override { m_dialog->m_view->page()->runJavaScript(script); }
    // The navigation filter is widened to path before the load, or acceptNavigationRequest would
    // refuse it. m_zoomPending makes OnLoadFinished apply the zoom once after this load.
    void showPage(const QString& path) override {
        auto* page = static_cast<SearchWebPage*>(m_dialog->m_view->page());
        page->allowedPath = path;
        m_dialog->m_zoomPending = true;
        m_dialog->m_view->load(QUrl::fromLocalFile(path));
    }
    void setTitle(const QString& title) override { m_dialog->setWindowTitle(title); }

private:
    CDHTMLSearch* m_dialog;
};

// Sizes follow context.dpiScale. At 1.5 the minimum is 585 x 750 and the starting size is 780 x
// 960.
CDHTMLSearch::CDHTMLSearch(SearchContext context, QWidget* parent)
    : QDialog(parent), m_host(std::make_unique<Host>(this)) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(int(390 * context.dpiScale), int(500 * context.dpiScale));
    // expandedTo keeps the starting size no smaller than the minimum.
    resize(minimumSize().expandedTo(QSize(int(520 * context.dpiScale), int(640 * context.dpiScale))));

    m_view = new QWebEngineView(this);
    // The page is parented to the view, so it is deleted with the view.
    auto* page = new SearchWebPage(m_view);
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings* settings = page->settings();
    // Local pages may not fetch remote addresses, scripts may not open windows, and a failed load
    // shows no built-in error page.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The session keeps a raw pointer to the Host. m_host is declared before m_session, so it is
    // destroyed after the session.
    m_session = std::make_unique<SearchSession>(std::move(context), m_host.get());
    m_dispatch = new SearchDispatch(m_session.get(), this);
    m_channel = new QWebChannel(this);
    // The name must match the one the bootstrap reads from channel.objects.
    m_channel->registerObject(QLatin1String(kExternalName), m_dispatch);
    page->setWebChannel(m_channel);

    // The script runs at document creation, in the main world, in the main frame only. Each load
    // of the page file thus starts the channel before the page's own scripts run.
    // window.tolivaExternal appears only when the channel answers, hence tolivaChannelReady.
    QWebEngineScript bootstrap;
    bootstrap.setName(QStringLiteral("toliva-channel"));
    bootstrap.setSourceCode(ChannelBootstrap());
    bootstrap.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bootstrap.setWorldId(QWebEngineScript::MainWorld);
    bootstrap.setRunsOnSubFrames(false);
    page->scripts().insert(bootstrap);

    connect(m_view, &QWebEngineView::loadFinished, this, &CDHTMLSearch::OnLoadFinished);
    // The view and its current widget children are filtered now. Later children are caught through
    // ChildAdded and again after each load.
    m_view->installEventFilter(this);
    WatchChildren(m_view);

    m_session->UpdateCaptions(true);
    // Writes the start page and loads it through Host::showPage.
    m_session->ShowStartPage();
}

CDHTMLSearch::~CDHTMLSearch() {
    // The worker hands its results to the session: it stops and is joined
    // before the page and the channel go.
    m_session.reset();
}

// StopSearch joins the worker and delivers its queued Finish at once. Finish drops the results
// because the cancel flag is set.
void CDHTMLSearch::hideEvent(QHideEvent* event) {
    if (m_session) m_session->StopSearch();
    QDialog::hideEvent(event);
}

// Recurses through widget descendants only; non-widget children are neither filtered nor searched
// further.
void CDHTMLSearch::WatchChildren(QObject* object) {
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) {
            child->installEventFilter(this);
            WatchChildren(child);
        }
    }
}

void CDHTMLSearch::StartSearch() { m_session->StartSearch(); }

// Resets the scope and the state text (in SetLanguage) and rewrites the page unless a search runs.
void CDHTMLSearch::ApplyLanguage(int lanSel) {
    m_session->SetLanguage(lanSel);
    // A running search writes its page in the new language when it ends.
    if (!m_session->IsRunning()) m_session->RewritePage();
}

void CDHTMLSearch::UpdateCaptions(bool reload) { m_session->UpdateCaptions(reload); }

// Reloads the existing page file without rewriting it, then sets the title from the current result
// count without reloading captions.
void CDHTMLSearch::OnNavigateHome() {
    m_host->showPage(m_session->PageFile());
    m_session->UpdateCaptions(false);
}

// The zoom is clamped: uiScale 8 gives 5.0 and 0.1 gives 0.25. It is applied even when the load
// failed.
void CDHTMLSearch::OnLoadFinished(bool ok) {
    if (m_zoomPending) {
        m_view->setZoomFactor(qBound(0.25, double(m_session->Context().uiScale), 5.0));
        m_zoomPending = false;
    }
    // Only on a good load is the body given scroll="auto".
    if (ok)
        m_view->page()->runJavaScript(
            QStringLiteral("if (document.body) document.body.setAttribute('scroll', 'auto');"));
    // The view makes its input widget when it first shows a page.
    WatchChildren(m_view);
}

// Enter or Return starts one search per physical press; auto-repeats are swallowed without
// searching. Escape, F5, Ctrl+N and Ctrl+F are swallowed. Ctrl with the wheel is swallowed, so the
// page cannot be zoomed by the user.
bool CDHTMLSearch::TranslateAccelerator(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (SearchKeyFor(key->key(), key->modifiers())) {
        case SearchKeyAction::Search:
            if (!key->isAutoRepeat()) StartSearch();
            return true;
        case SearchKeyAction::Swallow: return true;
        case SearchKeyAction::Pass: return false;
        }
    }
    if (event->type() == QEvent::Wheel) {
        return SearchSwallowsWheel(static_cast<QWheelEvent*>(event)->modifiers());
    }
    return false;
}

// A new widget child, and its own children, get this filter. The ChildAdded event itself still
// goes on (false).
bool CDHTMLSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            child->installEventFilter(this);
            WatchChildren(child);
        }
        return false;
    }
    // Handled keys and wheel turns are accepted and stop here, never reaching the page.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) {
        if (TranslateAccelerator(event)) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// For keys that reach the dialog itself. Any action other than Pass is accepted here without
// starting a search, which keeps Enter from pressing a default button.
void CDHTMLSearch::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do not close the dialog.
    if (SearchKeyFor(event->key(), event->modifiers()) != SearchKeyAction::Pass) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The slot owns the dialog. context and parent are used only when the slot is empty; later calls
// reuse the existing dialog unchanged.
CDHTMLSearch* ShowBookSearch(std::unique_ptr<CDHTMLSearch>& slot, const SearchContext& context, QWidget* parent) {
    if (!slot) slot = std::make_unique<CDHTMLSearch>(context, parent);
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot.get();
}

}  // namespace toliva
