// The search dialog with a real web view: the page's script reaches the
// dispatch object through the web channel, the term is read from the page,
// the results come back as a page whose hostile texts stay inert, a result
// opens its page, and the zoom follows the interface scale.
//
// The web view runs in a child copy of this program (the browser's own
// processes do not start well inside a process that has run other tests),
// with the browser's sandbox and GPU off; the parent checks its report.
#include "SearchTestSupport.h"
#include "WebViewTestSupport.h"

#include "library/search/dialog/CDHTMLSearch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

#include <cstdlib>

namespace toliva::test {
namespace {

constexpr char kChildVariable[] = "TOLIVA_SEARCH_WEBVIEW_CHILD";

class SearchWebViewChild : public SearchFixture {};

TEST_F(SearchWebViewChild, DISABLED_RunsThePageInAWebView) {
    copyShippedPieces();
    copyViewLibrary();
    CKwTBT books;
    CKwTBT* book = books.AddChild(QStringLiteral("Geometry"), CKwTBT::Folder, 0);
    const QString hostile =
        QStringLiteral("<img src=x onerror=\"window.pwned=1\"> \"Circle\" <script>window.pwned=2</script>");
    CKwTBT* circle = addPage(
        *book, hostile, 31,
        {QStringLiteral("Circle"), {}, {}, {{QStringLiteral("Area"), QStringLiteral("pi r squared <b onclick=x>")}}});
    addPage(*book, QStringLiteral("Square"), 32,
            {QStringLiteral("Square"), {}, {}, {{QStringLiteral("Area"), QStringLiteral("side squared")}}});

    const int lanSel = qEnvironmentVariableIntValue("TOLIVA_SEARCH_LANSEL");
    SearchContext context = searchContext(&books);
    context.lanSel = lanSel;
    context.uiScale = 1.25f;
    CDHTMLSearch dialog(context);
    dialog.resize(560, 640);
    dialog.show();
    auto* view = qobject_cast<QWebEngineView*>(dialog.View());
    ASSERT_NE(view, nullptr) << "the dialog has no web view";
    ASSERT_TRUE(waitUntil([&] { return evaluate(view, QStringLiteral("!!window.tolivaExternal")).toBool(); }))
        << "the page never reached the dispatch object";
    // The channel may be there before the page's body is.
    EXPECT_TRUE(waitUntil([&] {
        return evaluate(view, QStringLiteral("!!document.querySelector('.searchTips img')")).toBool();
    })) << "the start page never showed";
    EXPECT_EQ(evaluate(view, QStringLiteral("['TolivaEXTCMD', 'TolivaEXTCMDFormVal', 'TolivaEXTCMDFormString', "
                                            "'TolivaEXTCMDOpenLink'].map(function(m) { return typeof "
                                            "window.tolivaExternal[m]; }).join()"))
                  .toString(),
              QStringLiteral("function,function,function,function"));
    EXPECT_TRUE(waitUntil([&] { return qAbs(view->zoomFactor() - 1.25) < 1e-6; }));
    const QString shots = qEnvironmentVariable("TOLIVA_SEARCH_SHOTS");
    const QString language = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
    if (!shots.isEmpty()) {
        waitUntil([] { return false; }, 800);
        dialog.screen()->grabWindow(0).save(shots + QStringLiteral("/search-start-%1.png").arg(language));
    }

    // The words typed into the page, with quotes and markup in them; the
    // search button calls the dispatch object, which reads them back.
    const QString term = QStringLiteral("squared \"><script>window.pwned=3</script>");
    bool finished = false;
    QObject::connect(&dialog.Session(), &SearchSession::searchFinished, [&](bool) { finished = true; });
    evaluate(view, QStringLiteral("document.getElementById('sTarget').value = %1; startSearch(); 1")
                       .arg(QStringLiteral("'squared \"><script>window.pwned=3</script>'")));
    ASSERT_TRUE(waitUntil([&] { return finished; })) << "no search ran";
    EXPECT_EQ(dialog.Session().Term(), term);
    ASSERT_TRUE(waitUntil([&] {
        return evaluate(view, QStringLiteral("document.querySelectorAll('.SRL li').length")).toInt() == 2;
    })) << "the results never showed";
    EXPECT_EQ(evaluate(view, QStringLiteral("document.getElementById('sTarget').value")).toString(), term);
    EXPECT_EQ(evaluate(view, QStringLiteral("document.querySelectorAll('.SRL a')[1].textContent")).toString(),
              QChar(0xA0) + QStringLiteral("Geometry / ") + hostile);
    EXPECT_EQ(evaluate(view, QStringLiteral("document.querySelectorAll('script').length")).toInt(), 1);
    EXPECT_EQ(evaluate(view, QStringLiteral("document.querySelectorAll('img, b[onclick]').length")).toInt(), 0);
    EXPECT_EQ(evaluate(view, QStringLiteral("document.querySelectorAll('.SRLH1').length")).toInt(), 2);
    EXPECT_EQ(evaluate(view, QStringLiteral("String(window.pwned)")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(dialog.windowTitle(), SearchWindowTitle(dialog.Session().Captions(), 2));

    // Enter in the page starts a search through the dialog's key filter.
    int loads = 0;
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool) { ++loads; });
    finished = false;
    evaluate(view,
             QStringLiteral(
                 "document.getElementById('sTarget').value = 'area'; document.getElementById('sTarget').focus(); 1"));
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(input, &enter);
    ASSERT_TRUE(waitUntil([&] { return finished; })) << "Enter started no search";
    EXPECT_EQ(dialog.Session().Term(), QStringLiteral("area"));

    // A result's link opens its page through the channel: the circle, the
    // earlier of two equal scores, is listed second.
    ASSERT_TRUE(waitUntil([&] { return loads > 0; }));
    EXPECT_EQ(evaluate(view, QStringLiteral("document.querySelectorAll('.SRL li').length")).toInt(), 2);
    evaluate(view, QStringLiteral("srLinkBtnClik(1); 1"));
    EXPECT_TRUE(waitUntil([&] { return opened == std::vector<CKwTBT*>{circle}; }));

    // Escape neither reaches the page nor closes the dialog; a wheel turn
    // with Ctrl held leaves the zoom as it is.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view->focusProxy() ? view->focusProxy() : view, &escape);
    QKeyEvent escapeToDialog(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escapeToDialog);
    EXPECT_TRUE(dialog.isVisible());
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->focusProxy() ? view->focusProxy() : view, &wheel);
    waitUntil([] { return false; }, 300);
    EXPECT_NEAR(view->zoomFactor(), 1.25, 1e-6);

    // The page shows no boxes of its own and goes nowhere but its file.
    EXPECT_EQ(evaluate(view, QStringLiteral("alert('x'); confirm('y') ? 1 : 2")).toInt(), 2);
    evaluate(view, QStringLiteral("location.href = 'file:///etc/hostname'; 1"));
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(view->url().toLocalFile(), dialog.Session().PageFile());
    EXPECT_EQ(evaluate(view, QStringLiteral("document.querySelectorAll('.SRL li').length")).toInt(), 2);

    // Pictures for the eye, when asked for (under an X server).
    if (!shots.isEmpty()) {
        waitUntil([] { return false; }, 800);
        const QString file = shots + QStringLiteral("/search-results-%1.png").arg(language);
        EXPECT_TRUE(dialog.screen()->grabWindow(0).save(file)) << file.toStdString();
    }
}

TEST(SearchWebView, ThePageWorksInARealWebView) {
    runWebViewChild(kChildVariable, QStringLiteral("SearchWebViewChild.DISABLED_RunsThePageInAWebView"));
}

}  // namespace
}  // namespace toliva::test
