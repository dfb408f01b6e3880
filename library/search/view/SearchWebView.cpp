// The book search's web view library: a Qt WebEngine view with the page kept
// to its file and silent, and a web channel that publishes the dispatch
// object to the page's script.
#include "library/search/view/SearchWebView.h"

#include <QFile>
#include <QVariant>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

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
    QString allowedPath;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame) return false;
        return url.isLocalFile() && url.toLocalFile() == allowedPath;
    }
};

// The web channel's own script, then the channel opened and the object
// published as window.tolivaExternal.
QString ChannelBootstrap(const QString& name) {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString script;
    if (file.open(QIODevice::ReadOnly)) script = QString::fromUtf8(file.readAll());
    script += QStringLiteral(
                  "\n(function() {\n"
                  "  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;\n"
                  "  new QWebChannel(qt.webChannelTransport, function(channel) {\n"
                  "    window.tolivaExternal = channel.objects.%1;\n"
                  "    if (typeof window.tolivaChannelReady === 'function') window.tolivaChannelReady();\n"
                  "  });\n"
                  "})();\n")
                  .arg(name);
    return script;
}

class WebView final : public QWebEngineView, public SearchWebView {
public:
    explicit WebView(QWidget* parent) : QWebEngineView(parent), m_page(new SearchWebPage(this)) {
        setPage(m_page);
        setContextMenuPolicy(Qt::NoContextMenu);
        QWebEngineSettings* settings = m_page->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (onLoadFinished) onLoadFinished(ok);
        });
    }

    QWidget* widget() override { return this; }
    void showFile(const QString& path) override {
        m_page->allowedPath = path;
        load(QUrl::fromLocalFile(path));
    }
    void runScript(const QString& script) override { m_page->runJavaScript(script); }
    void evaluate(const QString& script, std::function<void(const QVariant&)> done) override {
        m_page->runJavaScript(script, [done = std::move(done)](const QVariant& value) { done(value); });
    }
    void setZoomFactor(double factor) override { QWebEngineView::setZoomFactor(factor); }
    void publish(const QString& name, QObject* object) override {
        auto* channel = new QWebChannel(this);
        channel->registerObject(name, object);
        m_page->setWebChannel(channel);
        QWebEngineScript bootstrap;
        bootstrap.setName(QStringLiteral("toliva-channel"));
        bootstrap.setSourceCode(ChannelBootstrap(name));
        bootstrap.setInjectionPoint(QWebEngineScript::DocumentCreation);
        bootstrap.setWorldId(QWebEngineScript::MainWorld);
        bootstrap.setRunsOnSubFrames(false);
        m_page->scripts().insert(bootstrap);
    }

private:
    SearchWebPage* m_page;
};

}  // namespace
}  // namespace toliva

extern "C" __attribute__((visibility("default"))) toliva::SearchWebView* toliva_create_search_view(QWidget* parent) {
    return new toliva::WebView(parent);
}

extern "C" __attribute__((visibility("default"))) const void* toliva_search_view_engine_code() {
    return reinterpret_cast<const void*>(&qWebEngineVersion);
}
