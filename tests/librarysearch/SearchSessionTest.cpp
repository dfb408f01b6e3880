// The search session as the page's script drives it: the hint, one search
// at a time, the scopes, the four calls, and a worker run while the book
// tree changes under it.
#include "SearchTestSupport.h"

#include "library/search/core/SearchDispatch.h"
#include "library/search/core/SearchSession.h"
#include "platform/ShellService.h"

#include <QCoreApplication>
#include <QUrl>

namespace toliva::test {
namespace {

// Three pages under one folder, whose texts overlap on purpose: "squared" is in all three, "Area"
// is an item title on the circle and the square only, and "Volume" and "cubed" are on the cube
// only, so each search below has a known set of hits.
class SearchSessionTest : public SearchFixture {
protected:
    SearchSessionTest() {
        // The session's pages point their base address into these copied HTML pieces (HTML/1/ by
        // default, HTML/2/ for Chinese), and the tests look for pieces such as images/tips.png in
        // the written text.
        copyShippedPieces();
        book = books.AddChild(QStringLiteral("Geometry"), CKwTBT::Folder, 0);
        circle =
            addPage(*book, QStringLiteral("Circle"), 21,
                    {QStringLiteral("Circle"), {}, {}, {{QStringLiteral("Area"), QStringLiteral("pi r squared")}}});
        square =
            addPage(*book, QStringLiteral("Square"), 22,
                    {QStringLiteral("Square"), {}, {}, {{QStringLiteral("Area"), QStringLiteral("side squared")}}});
        cube = addPage(*book, QStringLiteral("Cube"), 23,
                       {QStringLiteral("Cube"),
                        {},
                        {},
                        {{QStringLiteral("Volume"), QStringLiteral("side cubed, squared faces")}}});
        // Made after the pages exist; the context's bookRoot returns &books and its openPage
        // records into opened, so opening a result can be checked without any viewer.
        session = std::make_unique<SearchSession>(searchContext(&books), &page);
    }

    // Types the term into the page and presses Enter; waits for the result.
    void search(const QString& term) {
        // Command(1) asks the page for its term; with answerAtOnce set the ScriptedPage answers
        // inside that call, so the search has already started when WaitForSearch blocks on it.
        page.term = term;
        session->Command(1);
        session->WaitForSearch();
    }

    std::vector<QString> found() const {
        std::vector<QString> out;
        // The title path joins the folder and page names with " / ", e.g. "Geometry / Square".
        for (const SearchResult& r : session->Results()) out.push_back(r.page.titlePath);
        return out;
    }

    QString pageText() const { return QString::fromUtf8(readFile(session->PageFile())); }

    CKwTBT books;
    CKwTBT* book = nullptr;
    CKwTBT* circle = nullptr;
    CKwTBT* square = nullptr;
    CKwTBT* cube = nullptr;
    ScriptedPage page;
    // Declared after books and page, so it is destroyed before them; the tests reset it early to
    // destroy a session while a worker or a term read is still pending.
    std::unique_ptr<SearchSession> session;
};

TEST_F(SearchSessionTest, TheStartPageIsWrittenAmongTheUsersScratchFiles) {
    session->ShowStartPage();
    EXPECT_EQ(session->PageFile(), library.tempFolder + QStringLiteral("index.htm"));
    ASSERT_EQ(page.shownPages, std::vector<QString>{session->PageFile()});
    // Before any search, the state text is caption 3.
    EXPECT_EQ(session->StateText(), session->Captions().item(3));
    const QString text = pageText();
    EXPECT_TRUE(text.contains(QStringLiteral("<img src=\"images/tips.png\" />")));
    // Although the file lives in the temp folder, its base address makes relative pictures resolve
    // against the program's HTML/1/ folder.
    EXPECT_TRUE(text.contains(
        QStringLiteral("<base href=\"") +
        QUrl::fromLocalFile(library.programFolder + QStringLiteral("HTML/1/")).toString(QUrl::FullyEncoded)));
    EXPECT_TRUE(
        text.contains(QStringLiteral("id=\"pageState\">") + session->Captions().item(3) + QStringLiteral("</span>")));
    EXPECT_FALSE(QFile::exists(library.programFolder + QStringLiteral("HTML/1/index.htm")));
    EXPECT_EQ(page.titles.back(), session->Captions().item(1));
}

TEST_F(SearchSessionTest, AMissingTempFolderIsMadeForThePage) {
    SearchContext context = searchContext(&books);
    // Two folder levels that do not exist yet, so the session must create the whole path before
    // writing index.htm.
    context.library.tempFolder = library.tempFolder + QStringLiteral("not/yet/");
    SearchSession fresh(context, &page);
    fresh.ShowStartPage();
    EXPECT_TRUE(QFileInfo(context.library.tempFolder + QStringLiteral("index.htm")).isFile());
}

TEST_F(SearchSessionTest, NoWordsOrTheHintItselfShowTheHintAndSearchNothing) {
    // Empty text, blanks only, and text equal to the hint (caption 4) each count as no words.
    for (const QString& term : {QString(), QStringLiteral("   "), session->Captions().item(4)}) {
        messages.shown.clear();
        page.term = term;
        session->Command(1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, session->Captions().item(4));
        EXPECT_FALSE(session->IsRunning());
        EXPECT_TRUE(page.scripts.empty());
    }
}

TEST_F(SearchSessionTest, ASecondEnterWhileASearchRunsStartsNothing) {
    page.term = QStringLiteral("area");
    session->Command(1);
    ASSERT_TRUE(session->IsRunning());
    page.term = QStringLiteral("volume");
    // Both the second Command and StartWithTerm come while the first search runs; neither one
    // starts a search or runs a script.
    session->Command(1);
    session->StartWithTerm(QStringLiteral("volume"));
    EXPECT_EQ(page.scripts, std::vector<QString>{QStringLiteral("TolivaCall(1);")});
    session->WaitForSearch();
    EXPECT_FALSE(session->IsRunning());
    EXPECT_EQ(session->Term(), QStringLiteral("area"));
    EXPECT_EQ(found(), (std::vector<QString>{"Geometry / Square", "Geometry / Circle"}));
    EXPECT_EQ(page.shownPages.back(), session->PageFile());
    // The title is caption 1, then " : " and the count of results (here 2), then caption 2.
    EXPECT_EQ(page.titles.back(), session->Captions().item(1) + QStringLiteral(" : 2 ") + session->Captions().item(2));
    EXPECT_TRUE(pageText().contains(QStringLiteral("value=\"area\"")));
}

TEST_F(SearchSessionTest, TheTermIsReadFromThePageWhenItAnswers) {
    // Reads are queued, so Command only asks for the term; no search starts until answerReads
    // hands the term back.
    page.answerAtOnce = false;
    page.term = QStringLiteral("cubed");
    session->Command(1);
    EXPECT_FALSE(session->IsRunning());
    page.answerReads();
    session->WaitForSearch();
    EXPECT_EQ(found(), std::vector<QString>{"Geometry / Cube"});
    // An answer that comes after the session has gone does nothing.
    session->Command(1);
    // A read is still queued when the session goes; answering it afterwards must not reach the
    // destroyed session.
    session.reset();
    page.answerReads();
}

TEST_F(SearchSessionTest, WithinTheResultsSearchesOnlyTheLastResultsAndResetsWhenNothingIsFound) {
    // Within the results with none yet searches every page.
    SearchDispatch dispatch(session.get());
    // Scope 4 is "within the results"; with no earlier results it still searches every page.
    dispatch.TolivaEXTCMDFormVal(4);
    search(QStringLiteral("area"));
    EXPECT_EQ(found(), (std::vector<QString>{"Geometry / Square", "Geometry / Circle"}));
    EXPECT_EQ(session->Scope(), 4);

    dispatch.TolivaEXTCMDFormString(QStringLiteral("Looking in: the pages found last time"));
    search(QStringLiteral("squared"));
    // The cube holds the word too, but was not among the last results.
    EXPECT_EQ(found(), (std::vector<QString>{"Geometry / Circle", "Geometry / Square"}));
    EXPECT_EQ(session->StateText(), QStringLiteral("Looking in: the pages found last time"));
    EXPECT_TRUE(pageText().contains(QStringLiteral("Looking in: the pages found last time</span>")));

    // "volume" is only on the cube, which is outside the last results, so nothing is found; the
    // scope drops back to 0 and the state text back to caption 3.
    search(QStringLiteral("volume"));
    EXPECT_TRUE(found().empty());
    EXPECT_EQ(session->Scope(), 0);
    EXPECT_EQ(session->StateText(), session->Captions().item(3));
    EXPECT_TRUE(pageText().contains(session->Captions().item(5)));

    // With the scope back at 0, the same word now searches every page and finds the cube.
    search(QStringLiteral("volume"));
    EXPECT_EQ(found(), std::vector<QString>{"Geometry / Cube"});
}

TEST_F(SearchSessionTest, TheScopeIsKeptInRange) {
    SearchDispatch dispatch(session.get());
    // Scopes are clamped to 0..4: -3 gives 0, while 5 and 1 << 30 give 4.
    for (const auto& [given, kept] : {std::pair{-3, 0}, {0, 0}, {2, 2}, {4, 4}, {5, 4}, {1 << 30, 4}}) {
        dispatch.TolivaEXTCMDFormVal(given);
        EXPECT_EQ(session->Scope(), kept) << given;
    }
}

TEST_F(SearchSessionTest, AResultOpensItsPageWhileThePageIsThere) {
    search(QStringLiteral("squared"));
    ASSERT_EQ(found(), (std::vector<QString>{"Geometry / Cube", "Geometry / Square", "Geometry / Circle"}));
    SearchDispatch dispatch(session.get());
    // Results are indexed from 0 in the listed order (Cube, Square, Circle), so 1 opens the
    // square; -1 and 3 are out of range and open nothing.
    dispatch.TolivaEXTCMDOpenLink(1);
    dispatch.TolivaEXTCMDOpenLink(-1);
    dispatch.TolivaEXTCMDOpenLink(3);
    EXPECT_EQ(opened, std::vector<CKwTBT*>{square});
    // The page goes from the tree: its result opens nothing; the others
    // still open theirs.
    ASSERT_TRUE(books.DeleteDescendant(library, square, false));
    dispatch.TolivaEXTCMDOpenLink(1);
    dispatch.TolivaEXTCMDOpenLink(0);
    EXPECT_EQ(opened, (std::vector<CKwTBT*>{square, cube}));
}

TEST_F(SearchSessionTest, TheWebLinksOpenTheTermAsAnEncodedAddress) {
    RecordingShellService shell;
    ScopedShellService scoped(&shell);
    SearchDispatch dispatch(session.get());
    page.term = QStringLiteral("a&b c");
    // Command 2 opens Wikipedia and 3 opens Baidu with the term percent-encoded ("&" becomes %26,
    // the space %20); commands 0 and 4 open no address and start no search.
    dispatch.TolivaEXTCMD(2);
    dispatch.TolivaEXTCMD(3);
    dispatch.TolivaEXTCMD(0);
    dispatch.TolivaEXTCMD(4);
    EXPECT_EQ(shell.urls, (std::vector<QString>{"https://en.wikipedia.org/wiki/a%26b%20c",
                                                "https://www.baidu.com/baidu?word=a%26b%20c"}));
    EXPECT_FALSE(session->IsRunning());
}

TEST_F(SearchSessionTest, TheStateTextGoesIntoTheNextPageEscaped) {
    SearchDispatch dispatch(session.get());
    // Markup in the state text must come out as entities, so it cannot close the span and add a
    // script.
    dispatch.TolivaEXTCMDFormString(QStringLiteral("</span><script>x()</script>"));
    search(QStringLiteral("cube"));
    EXPECT_TRUE(pageText().contains(QStringLiteral("&lt;/span&gt;&lt;script&gt;x()&lt;/script&gt;</span>")));
}

TEST_F(SearchSessionTest, ChineseUsesTheSecondFolderAndItsCaptions) {
    SearchContext context = searchContext(&books);
    // Language 2 chooses the HTML/2/ folder and the "cn" captions.
    context.lanSel = 2;
    SearchSession chinese(context, &page);
    EXPECT_EQ(chinese.HtmlFolder(), library.programFolder + QStringLiteral("HTML/2/"));
    EXPECT_EQ(chinese.Captions().item(1), LoadSearchCaptions(QStringLiteral("cn")).item(1));
    chinese.ShowStartPage();
    EXPECT_TRUE(QString::fromUtf8(readFile(chinese.PageFile())).contains(QStringLiteral("要查找的词")));
}

TEST_F(SearchSessionTest, ALanguageChangeWritesThePageAgainInTheNewLanguage) {
    SearchDispatch dispatch(session.get());
    dispatch.TolivaEXTCMDFormVal(2);
    dispatch.TolivaEXTCMDFormString(QStringLiteral("Looking in: formula titles and notes"));
    search(QStringLiteral("squared"));
    const size_t shown = page.shownPages.size();
    // After a language change, the scope returns to 0 and the state text to the new caption 3; the
    // term and the three results of "squared" are kept in the rewritten page.
    session->SetLanguage(2);
    session->RewritePage();
    ASSERT_EQ(page.shownPages.size(), shown + 1);
    const SearchCaptions cn = LoadSearchCaptions(QStringLiteral("cn"));
    EXPECT_EQ(session->Scope(), 0);
    EXPECT_EQ(session->StateText(), cn.item(3));
    EXPECT_EQ(page.titles.back(), SearchWindowTitle(cn, 3));
    const QString text = pageText();
    EXPECT_TRUE(text.contains(cn.item(6)));
    EXPECT_TRUE(text.contains(QStringLiteral("HTML/2/\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("value=\"squared\"")));
    EXPECT_EQ(text.count(QStringLiteral("<li>")), 3);
}

// The worker reads copies: the tree may lose, gain and rename pages, and
// their files may go, while it runs.
TEST_F(SearchSessionTest, AWorkerRunsWhileTheTreeIsEdited) {
    CKwTBT* user = books.AddChild(QStringLiteral("Mine"), CKwTBT::Folder, 0);
    user->SetSourceRecursive(CKwTBT::User);
    std::vector<CKwTBT*> pages;
    // 120 user pages make a run long enough for the tree to be edited while the worker reads.
    for (int i = 0; i < 120; ++i) {
        pages.push_back(addPage(*user, QStringLiteral("Page %1").arg(i), 100 + i,
                                {QStringLiteral("Sheet %1").arg(i),
                                 {},
                                 {},
                                 {{QStringLiteral("Item"), QStringLiteral("common words here")}}}));
    }
    for (int round = 0; round < 3; ++round) {
        page.term = QStringLiteral("common");
        session->Command(1);
        ASSERT_TRUE(session->IsRunning());
        // While it runs: pages deleted with their files, renamed, added.
        for (int i = round; i < int(pages.size()); i += 3) {
            if (!pages[size_t(i)]) continue;
            ASSERT_TRUE(books.DeleteDescendant(library, pages[size_t(i)], true));
            pages[size_t(i)] = nullptr;
        }
        for (CKwTBT* node : pages) {
            if (node) node->name += QStringLiteral(" renamed");
        }
        user->ResolveAll();
        // A page added mid-run may or may not be among this run's results; only the edits' safety
        // is checked.
        pages.push_back(
            addPage(*user, QStringLiteral("Late %1").arg(round), 300 + round,
                    {QStringLiteral("Late"), {}, {}, {{QStringLiteral("Item"), QStringLiteral("common")}}}));
        session->WaitForSearch();
        EXPECT_FALSE(session->IsRunning());
        EXPECT_FALSE(session->Results().empty());
        // Every result opens its page only when the page is still there.
        opened.clear();
        SearchDispatch dispatch(session.get());
        for (size_t i = 0; i < session->Results().size(); ++i) dispatch.TolivaEXTCMDOpenLink(int(i));
        // Any page that was opened must still be a live entry in pages, so results of deleted
        // pages open nothing.
        for (CKwTBT* node : opened) EXPECT_NE(std::find(pages.begin(), pages.end(), node), pages.end());
    }
}

TEST_F(SearchSessionTest, ASessionGoingAwayStopsAndJoinsItsWorker) {
    CKwTBT* more = books.AddChild(QStringLiteral("More"), CKwTBT::Folder, 0);
    // Sixty more pages keep the worker busy long enough to still be running at the reset.
    for (int i = 0; i < 60; ++i) {
        addPage(*more, QStringLiteral("P%1").arg(i), 400 + i, {QStringLiteral("area %1").arg(i), {}, {}, {}});
    }
    page.term = QStringLiteral("area");
    session->Command(1);
    ASSERT_TRUE(session->IsRunning());
    session.reset();
    // Its hand-over, if already posted, goes nowhere.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.shownPages.empty());
}

TEST_F(SearchSessionTest, StoppingASearchJoinsItsWorkerAndKeepsThePage) {
    search(QStringLiteral("area"));
    const auto before = found();
    const size_t shown = page.shownPages.size();
    CKwTBT* more = books.AddChild(QStringLiteral("More"), CKwTBT::Folder, 0);
    for (int i = 0; i < 60; ++i) {
        addPage(*more, QStringLiteral("P%1").arg(i), 400 + i, {QStringLiteral("area %1").arg(i), {}, {}, {}});
    }
    page.term = QStringLiteral("area");
    session->Command(1);
    ASSERT_TRUE(session->IsRunning());
    // StopSearch returns only after the worker has ended, so IsRunning is false at once.
    session->StopSearch();
    EXPECT_FALSE(session->IsRunning());
    QCoreApplication::processEvents();
    // The stopped search shows nothing: the last results and page stay.
    EXPECT_EQ(found(), before);
    EXPECT_EQ(page.shownPages.size(), shown);
    // A later search runs whole.
    search(QStringLiteral("area"));
    // The sixty "area N" pages now make the list longer than the first two results.
    EXPECT_GT(found().size(), before.size());
}

}  // namespace
}  // namespace toliva::test
