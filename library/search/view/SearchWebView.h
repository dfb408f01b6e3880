// The web view of the book search, made by a small library of its own
// ("libTolivaSearchView.so" beside the program) that the search dialog loads
// when it first opens. Only that library links the browser engine, so the
// program neither loads nor starts the engine until the search is used.
//
// The interface holds only Qt types the program already has; the view
// behind it is a widget of the library (a child of the parent it was made
// with, which owns it).
#pragma once

#include <QString>

#include <functional>

class QObject;
class QVariant;
class QWidget;

namespace toliva {

class SearchWebView {
public:
    virtual ~SearchWebView() = default;

    // The view as a widget (to lay out, to watch for keys).
    virtual QWidget* widget() = 0;
    // Shows the file; the page goes nowhere but to this file afterwards, no
    // new windows open, and its script messages and boxes stay silent.
    virtual void showFile(const QString& path) = 0;
    // Runs a script in the page; with done, its value comes back later (or
    // never, when the page goes first).
    virtual void runScript(const QString& script) = 0;
    virtual void evaluate(const QString& script, std::function<void(const QVariant& value)> done) = 0;
    virtual void setZoomFactor(double factor) = 0;
    // Publishes object to the page's script as window.tolivaExternal (under
    // name on the page's web channel); the page's script may define
    // tolivaChannelReady() to hear when it is there. Once, before the first
    // page is shown.
    virtual void publish(const QString& name, QObject* object) = 0;
    // Told after each load of a page, with whether it loaded.
    std::function<void(bool ok)> onLoadFinished;
};

}  // namespace toliva

// The library's base name ("libTolivaSearchView.so" beside the program),
// its factory's exported name, and the exported name of the function that
// points into the browser engine's code.
#define TOLIVA_SEARCH_VIEW_LIBRARY "libTolivaSearchView.so"
#define TOLIVA_SEARCH_VIEW_FACTORY "toliva_create_search_view"
#define TOLIVA_SEARCH_VIEW_ENGINE "toliva_search_view_engine_code"

extern "C" {
// Makes the view as a child of parent.
typedef toliva::SearchWebView* (*TolivaSearchViewFactory)(QWidget* parent);
// The address of a function of the browser engine's core library, which
// the view library loads with itself.
typedef const void* (*TolivaSearchViewEngineCode)();
}
