// The book search as the program opens it: the panel's search button makes
// the dialog with the panel as its parent, its page searches the shipped
// books, a result opens its page in the panel, and a language choice turns
// the dialog's texts.
//
// The web view runs in a child copy of this program (the browser's own
// processes do not start well inside a process that has run other tests),
// with the browser's sandbox and GPU off; the parent checks its report. With
// TOLIVA_SEARCH_SHOTS naming a folder (under an X server) the child saves
// pictures of the screen there.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "WebViewTestSupport.h"

#include "library/search/dialog/CDHTMLSearch.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaView.h"
#include "shell/ShellLibraryLink.h"
#include "uikit/WindowMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace toliva::test {
namespace {

constexpr char kChildVariable[] = "TOLIVA_SHELL_SEARCH_CHILD";

class SidePanelSearchChild : public ProgramFixture {};

TEST_F(SidePanelSearchChild, DISABLED_TheSearchButtonSearchesTheShippedBooks) {
    const int lanSel = qEnvironmentVariableIntValue("TOLIVA_SEARCH_LANSEL") == 2 ? 2 : 1;
    const QString language = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
    context.lanSel = lanSel;
    SaveLanguageSetting(context);
    context.options |= OptLibraryPanel;
    ASSERT_TRUE(startProgram());
    frame().resize(1100, 720);
    frame().show();
    QApplication::processEvents();
    CDlgMFCB* panel = view().sidePanel();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 3; ++i) panel->sheet(i)->SetReady(true);

    panel->OnWindowMessage(WM_TOOLBAR_COMMAND, CDlgMFCB::kCmdSearch, 0);
    CDHTMLSearch* dialog = view().library()->search();
    ASSERT_NE(dialog, nullptr) << "the search button made no dialog";
    EXPECT_EQ(dialog->parentWidget(), panel);
    EXPECT_TRUE(dialog->isVisible());
    // A second press shows the same dialog.
    panel->OnWindowMessage(WM_TOOLBAR_COMMAND, CDlgMFCB::kCmdSearch, 0);
    EXPECT_EQ(view().library()->search(), dialog);
    dialog->move(frame().geometry().topLeft() + QPoint(120, 40));

    auto* web = qobject_cast<QWebEngineView*>(dialog->View());
    ASSERT_NE(web, nullptr) << "the dialog has no web view";
    ASSERT_TRUE(waitUntil([&] {
        return evaluate(web, QStringLiteral("!!window.tolivaExternal && !!document.getElementById('sTarget')"))
            .toBool();
    })) << "the page never reached the dispatch object";

    bool finished = false;
    QObject::connect(&dialog->Session(), &SearchSession::searchFinished, [&](bool) { finished = true; });
    evaluate(web, QStringLiteral("document.getElementById('sTarget').value = 'matrix'; startSearch(); 1"));
    ASSERT_TRUE(waitUntil([&] { return finished; })) << "no search ran";
    int results = 0;
    ASSERT_TRUE(waitUntil([&] {
        results = evaluate(web, QStringLiteral("document.querySelectorAll('.SRL li').length")).toInt();
        return results > 0;
    })) << "the shipped books gave no result for matrix";
    EXPECT_EQ(dialog->Session().Term(), QStringLiteral("matrix"));
    const QString shots = qEnvironmentVariable("TOLIVA_SEARCH_SHOTS");
    if (!shots.isEmpty()) {
        wait(800);
        const QString file = shots + QStringLiteral("/wire_search_matrix_%1.png").arg(language);
        EXPECT_TRUE(dialog->screen()->grabWindow(0).save(file)) << file.toStdString();
    }

    // The first result opens its page in the panel.
    panel->SelectView(CDlgMFCB::kNotes, false);
    evaluate(web, QStringLiteral("srLinkBtnClik(0); 1"));
    EXPECT_TRUE(waitUntil([&] { return panel->currentSheet() == panel->sheet(CDlgMFCB::kBookPage); }));
    EXPECT_FALSE(theApp->settings().lastBookPath.isEmpty());
    EXPECT_NE(panel->currentPage(), nullptr);

    // Another language: the dialog's title follows.
    const QString title = dialog->windowTitle();
    context.lanSel = lanSel == 2 ? 1 : 2;
    view().ApplyLanguage();
    EXPECT_TRUE(waitUntil([&] { return dialog->windowTitle() != title; })) << title.toStdString();

    stopProgram();
}

TEST(SidePanelSearch, TheSearchButtonOpensAWorkingSearchDialog) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        runWebViewChild(kChildVariable,
                        QStringLiteral("SidePanelSearchChild.DISABLED_TheSearchButtonSearchesTheShippedBooks"),
                        {{QStringLiteral("TOLIVA_SEARCH_LANSEL"), QString::number(lanSel)}});
    }
}

}  // namespace
}  // namespace toliva::test
