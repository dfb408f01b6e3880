#include "library/search/dialog/CDHTMLSearch.h"

#include "library/search/core/SearchDispatch.h"

#include "platform/DynamicLibrary.h"
#include "platform/MessageSink.h"
#include "platform/SizedDeleteExemptions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <QVariant>
#include <QWheelEvent>

#include <map>

// Qt Gui's setter of the program's shared drawing context (exported, but
// declared only among Qt's private headers).
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace toliva {

namespace {

// The web engine draws its pages through a drawing context shared with the
// program's windows, and finds it as it is loaded. A program that says so
// before its application object exists gets one made at start (an OpenGL
// context, some 100 ms); the program leaves that to the first search, and
// the context is made here, before the view library loads the engine. It
// lives to the end of the process, as the engine holds it.
void EnsureSharedDrawingContext() {
    if (QOpenGLContext::globalShareContext() || !QCoreApplication::instance()) return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace

TolivaSearchViewFactory LoadSearchViewLibrary(const QString& programFolder, QString* error) {
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString path = folder + QStringLiteral(TOLIVA_SEARCH_VIEW_LIBRARY);
    // A library loaded stays for the run: its views may outlive any dialog.
    static std::map<QString, std::unique_ptr<DynamicLibrary>> loaded;
    if (auto found = loaded.find(path); found != loaded.end())
        return reinterpret_cast<TolivaSearchViewFactory>(found->second->symbol(TOLIVA_SEARCH_VIEW_FACTORY));
    EnsureSharedDrawingContext();
    auto library = std::make_unique<DynamicLibrary>();
    if (!library->open(path)) {
        if (error) *error = library->errorString();
        return nullptr;
    }
    auto factory = reinterpret_cast<TolivaSearchViewFactory>(library->symbol(TOLIVA_SEARCH_VIEW_FACTORY));
    if (!factory) {
        if (error) *error = path + QStringLiteral(": no ") + QLatin1String(TOLIVA_SEARCH_VIEW_FACTORY);
        return nullptr;
    }
    // The engine came with the view library. It frees some of its own
    // objects with a smaller size than it allocated as a page's contents go:
    // the sanitizer build lets those deletes of its code through.
    if (auto engineCode = reinterpret_cast<TolivaSearchViewEngineCode>(library->symbol(TOLIVA_SEARCH_VIEW_ENGINE)))
        ExemptSizedDeletesOfLibraryAt(engineCode());
    loaded.emplace(path, std::move(library));
    return factory;
}

class CDHTMLSearch::Host : public SearchPageHost {
public:
    explicit Host(CDHTMLSearch* dialog) : m_dialog(dialog) {}

    void readTerm(std::function<void(const QString&)> done) override {
        if (!m_dialog->m_view) return;
        m_dialog->m_view->evaluate(
            QStringLiteral("(function(){var e=document.getElementById('sTarget');return e?String(e.value):'';})()"),
            [done = std::move(done)](const QVariant& value) { done(value.toString()); });
    }
    void runScript(const QString& script) override {
        if (m_dialog->m_view) m_dialog->m_view->runScript(script);
    }
    void showPage(const QString& path) override {
        if (!m_dialog->m_view) return;
        m_dialog->m_zoomPending = true;
        m_dialog->m_view->showFile(path);
    }
    void setTitle(const QString& title) override { m_dialog->setWindowTitle(title); }

private:
    CDHTMLSearch* m_dialog;
};

CDHTMLSearch::CDHTMLSearch(SearchContext context, QWidget* parent)
    : QDialog(parent), m_host(std::make_unique<Host>(this)) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(int(390 * context.dpiScale), int(500 * context.dpiScale));
    resize(minimumSize().expandedTo(QSize(int(520 * context.dpiScale), int(640 * context.dpiScale))));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_session = std::make_unique<SearchSession>(std::move(context), m_host.get());
    m_dispatch = new SearchDispatch(m_session.get(), this);
    if (TolivaSearchViewFactory create = LoadSearchViewLibrary(m_session->Context().library.programFolder)) {
        m_view = create(this);
        QWidget* view = m_view->widget();
        layout->addWidget(view);
        m_view->publish(QLatin1String(kExternalName), m_dispatch);
        m_view->onLoadFinished = [this](bool ok) { OnLoadFinished(ok); };
        view->installEventFilter(this);
        WatchChildren(view);
    }

    m_session->UpdateCaptions(true);
    m_session->ShowStartPage();
}

CDHTMLSearch::~CDHTMLSearch() {
    // The page goes first, with its channel, so that its script calls the
    // dispatch object no more; then the search: a running worker is stopped
    // and joined (it hands its results to the session, which asks for the
    // page no more once the view is gone).
    if (m_view) {
        QWidget* view = m_view->widget();
        m_view = nullptr;
        delete view;
    }
    m_session.reset();
}

void CDHTMLSearch::hideEvent(QHideEvent* event) {
    if (m_session) m_session->StopSearch();
    QDialog::hideEvent(event);
}

void CDHTMLSearch::WatchChildren(QObject* object) {
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) {
            child->installEventFilter(this);
            WatchChildren(child);
        }
    }
}

void CDHTMLSearch::StartSearch() { m_session->StartSearch(); }

void CDHTMLSearch::ApplyLanguage(int lanSel) {
    m_session->SetLanguage(lanSel);
    // A running search writes its page in the new language when it ends.
    if (!m_session->IsRunning()) m_session->RewritePage();
}

void CDHTMLSearch::UpdateCaptions(bool reload) { m_session->UpdateCaptions(reload); }

void CDHTMLSearch::OnNavigateHome() {
    m_host->showPage(m_session->PageFile());
    m_session->UpdateCaptions(false);
}

QWidget* CDHTMLSearch::View() const { return m_view ? m_view->widget() : nullptr; }

void CDHTMLSearch::OnLoadFinished(bool ok) {
    if (m_zoomPending) {
        m_view->setZoomFactor(qBound(0.25, double(m_session->Context().uiScale), 5.0));
        m_zoomPending = false;
    }
    if (ok) m_view->runScript(QStringLiteral("if (document.body) document.body.setAttribute('scroll', 'auto');"));
    // The view makes its input widget when it first shows a page.
    WatchChildren(m_view->widget());
}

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

bool CDHTMLSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            child->installEventFilter(this);
            WatchChildren(child);
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) {
        if (TranslateAccelerator(event)) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDHTMLSearch::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do not close the dialog.
    if (SearchKeyFor(event->key(), event->modifiers()) != SearchKeyAction::Pass) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

CDHTMLSearch* ShowBookSearch(std::unique_ptr<CDHTMLSearch>& slot, const SearchContext& context, QWidget* parent) {
    if (!slot) {
        QString error;
        if (!LoadSearchViewLibrary(context.library.programFolder, &error)) {
            const QString text =
                context.lanSel >= 2
                    ? QStringLiteral("书籍搜索无法打开：它的网页组件未能载入。\n")
                    : QStringLiteral("The book search cannot open: its web page component did not load.\n");
            if (context.library.messages)
                context.library.messages->show(text + error, {}, MB_OK | MB_ICONERROR, parent);
            else showMessage(text + error, MB_OK | MB_ICONERROR);
            return nullptr;
        }
        slot = std::make_unique<CDHTMLSearch>(context, parent);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot.get();
}

}  // namespace toliva
