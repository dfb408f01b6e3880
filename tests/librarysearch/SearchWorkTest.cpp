// The search's work apart from any window: result order, the marked
// snippets, the text each kind of page is scored on, and a whole run.
#include "SearchTestSupport.h"

#include "library/data/TextSearch.h"
#include "library/search/core/SearchWork.h"

namespace toliva::test {
namespace {

// Builds a result with only its score and title path set, so the order test can tell the results
// apart by name alone.
SearchResult resultScoring(int score, const QString& name) {
    SearchResult result;
    result.score = score;
    result.page.titlePath = name;
    return result;
}

// Reduces results to their title paths in result order; the tests compare these lists rather than
// whole results.
std::vector<QString> namesOf(const std::vector<SearchResult>& results) {
    std::vector<QString> out;
    for (const SearchResult& r : results) out.push_back(r.page.titlePath);
    return out;
}

// The results are inserted one by one into an empty vector. Higher scores come first, and among
// equal scores the one inserted later comes first. For example, a, c and f all score 1200 and are
// inserted in that order, so they end up as f, c, a. Likewise e comes before b at 3000.
TEST(ResultOrder, HighestScoreFirstAndTheLaterOfEqualScoresFirst) {
    std::vector<SearchResult> results;
    const std::pair<int, const char*> found[] = {{1200, "a"}, {3000, "b"}, {1200, "c"}, {500, "d"},
                                                 {3000, "e"}, {1200, "f"}, {9000, "g"}};
    // The vector is kept in order as each result arrives, not sorted once at the end.
    for (const auto& [score, name] : found) InsertResult(results, resultScoring(score, QString::fromLatin1(name)));
    EXPECT_EQ(namesOf(results), (std::vector<QString>{"g", "e", "b", "f", "c", "a", "d"}));
}

// Scores text (page text + " " + search path) and returns the snippet.
QString snippetOf(const QString& query, const QString& pageText, const QString& searchPath) {
    CKwTextSearch scorer;
    // The query must be parsed and the scorer set up before any text is given to it.
    SetupScorer(scorer, ParseQuery(query));
    // The search path is scored together with the page text, after a separating space.
    // BuildSnippet is given the path's length so that it can leave that tail out of the snippet.
    scorer.SetText(pageText + u' ' + searchPath);
    scorer.ScoreText();
    return BuildSnippet(scorer, int(searchPath.size()));
}

// Each form of term gets its own class. A plain word is marked SRLH1, a word in ampersands SRLH3
// and a word in dollar signs SRLH2. The lower-case query terms mark capitalised words in the text.
TEST(Snippet, MarksEachKindOfHitInThePagesOwnText) {
    EXPECT_EQ(snippetOf(QStringLiteral("sine &cosine& $angle$"), QStringLiteral("Sine and Cosine of an Angle"),
                        QStringLiteral("Trig")),
              QStringLiteral("<span class=\"SRLH1\">Sine</span> and <span class=\"SRLH3\">Cosine</span> of an "
                             "<span class=\"SRLH2\">Angle</span> "));
}

// "algebra" is found only in the search path "Algebra Roots". The page is still scored, but the
// snippet keeps only the page text and its trailing space, with no mark in it.
TEST(Snippet, AHitOnlyInTheSearchPathLeavesThePageTextUnmarked) {
    EXPECT_EQ(
        snippetOf(QStringLiteral("algebra"), QStringLiteral("Roots of a quadratic"), QStringLiteral("Algebra Roots")),
        QStringLiteral("Roots of a quadratic "));
}

TEST(Snippet, EscapesThePageTextAroundAndInsideTheMarks) {
    // The marks fall on the right characters although escaping lengthens
    // the text before them.
    EXPECT_EQ(snippetOf(QStringLiteral("b"), QStringLiteral("a<b & \"b\"<script>"), QStringLiteral("P")),
              QStringLiteral("a&lt;<span class=\"SRLH1\">b</span> &amp; &quot;<span class=\"SRLH1\">b</span>&quot;"
                             "&lt;script&gt; "));
    // The term itself holds markup characters. It is matched against the raw text, and its escaped
    // form is what goes inside the span.
    EXPECT_EQ(snippetOf(QStringLiteral("<b>"), QStringLiteral("x <b> y"), QStringLiteral("P")),
              QStringLiteral("x <span class=\"SRLH1\">&lt;b&gt;</span> y "));
}

// Builds a "Geometry" folder holding two book pages (numbered 11 and 12) and an extension page
// (numbered 2). The Circle page fills every part, while Square leaves its second and third parts
// empty. This gives each scope some text that only it reads.
class SearchRunTest : public SearchFixture {
protected:
    SearchRunTest() {
        CKwTBT* book = books.AddChild(QStringLiteral("Geometry"), CKwTBT::Folder, 0);
        circle = addPage(*book, QStringLiteral("Circle"), 11,
                         {QStringLiteral("Circle"),
                          QStringLiteral("Area and perimeter"),
                          QStringLiteral("closing words"),
                          {{QStringLiteral("Area"), QStringLiteral("pi r squared")},
                           {QStringLiteral("Perimeter"), QStringLiteral("two pi r")}}});
        square =
            addPage(*book, QStringLiteral("Square"), 12,
                    {QStringLiteral("Square"), {}, {}, {{QStringLiteral("Area"), QStringLiteral("side squared")}}});
        converter = book->AddChild(QStringLiteral("Unit converter"), CKwTBT::ExtensionPage, 2);
    }

    // Takes a fresh snapshot of the tree and parses the query on each call, so files changed
    // earlier in a test are read as they now are. The default scope 0 reads the whole page.
    std::vector<SearchResult> run(const QString& query, int scope = 0) {
        return RunSearch(library, SnapshotPages(books, library), ParseQuery(query), scope);
    }

    // The root of the tree; the three pointers below point at nodes it owns.
    CKwTBT books;
    CKwTBT* circle = nullptr;
    CKwTBT* square = nullptr;
    CKwTBT* converter = nullptr;
};

// The snapshot follows tree order: Circle, Square, then the converter. A book page's file comes
// from its number, so 11 gives B0011.abk. The search path joins the names with spaces, and the
// title path joins them with " / ".
TEST_F(SearchRunTest, PagesAreCopiedWithTheirFilesAndPaths) {
    const std::vector<SearchPageRef> pages = SnapshotPages(books, library);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].file, QStringLiteral("KwBooks\\BP\\B0011.abk"));
    EXPECT_EQ(pages[0].fullPath, circle->GetFullPath(library));
    EXPECT_EQ(pages[0].searchPath, QStringLiteral("Geometry Circle"));
    EXPECT_EQ(pages[0].titlePath, QStringLiteral("Geometry / Circle"));
    EXPECT_EQ(pages[2].kind, CKwTBT::ExtensionPage);
    EXPECT_EQ(pages[2].file, QStringLiteral("Lotra.dll"));
    EXPECT_TRUE(pages[2].fullPath.isEmpty());
}

TEST_F(SearchRunTest, EachScopeReadsItsPartOfThePage) {
    // Each case lists the expected title paths in result order; an empty list means no result.
    const struct {
        const char* query;
        int scope;
        std::vector<QString> found;
    } cases[] = {
        {"squared", 0, {"Geometry / Square", "Geometry / Circle"}},
        {"squared", 1, {}},
        {"perimeter", 1, {"Geometry / Circle"}},
        {"perimeter", 2, {"Geometry / Circle"}},
        {"closing", 2, {}},
        {"closing", 3, {"Geometry / Circle"}},
        // Within the results reads the whole page, as scope 0 does.
        {"closing", 4, {"Geometry / Circle"}},
        // Names of the tree count in every scope; an extension page has
        // nothing else.
        {"converter", 1, {"Geometry / Unit converter"}},
        {"geometry", 3, {"Geometry / Unit converter", "Geometry / Square", "Geometry / Circle"}},
    };
    // On failure the query and scope are streamed into the message, so the failing row can be told
    // apart.
    for (const auto& c : cases) {
        EXPECT_EQ(namesOf(run(QString::fromLatin1(c.query), c.scope)), c.found) << c.query << " scope " << c.scope;
    }
}

TEST_F(SearchRunTest, AResultCarriesItsScoreAndSnippet) {
    // "two" occurs only in Circle's last item text, "two pi r".
    const std::vector<SearchResult> results = run(QStringLiteral("two"));
    ASSERT_EQ(results.size(), 1u);
    // One plain term, found once: 1000 + (1 - 0) x 100 + 1.
    EXPECT_EQ(results[0].score, 1101);
    // The snippet joins every part of the page with single spaces and ends with a space. The third
    // part, "closing words", comes after the items here, although it is given before them when the
    // page is made. The search path "Geometry Circle" is not in the snippet.
    EXPECT_EQ(results[0].snippet, QStringLiteral("Circle Area and perimeter Area pi r squared Perimeter "
                                                 "<span class=\"SRLH1\">two</span> pi r closing words "));
}

TEST_F(SearchRunTest, MissingAndDamagedPagesAreSkippedQuietly) {
    // Square's file is removed outright, while Circle's file is cut short by six bytes.
    QFile::remove(square->GetFullPath(library));
    const QString circleFile = circle->GetFullPath(library);
    QByteArray bytes = readFile(circleFile);
    bytes.chop(6);
    ASSERT_TRUE(writeFile(circleFile, bytes));
    const std::vector<SearchResult> results = run(QStringLiteral("area"));
    // The cut page keeps its whole items (its headers and first item).
    EXPECT_EQ(namesOf(results), (std::vector<QString>{"Geometry / Circle"}));
    // Neither the missing file nor the cut one shows a message.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SearchRunTest, ACancelledRunStopsBeforeTheNextPage) {
    // The flag is set before the run starts. No page is read even though "area" would match both
    // pages, which shows the flag is checked before the first page too.
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(
        RunSearch(library, SnapshotPages(books, library), ParseQuery(QStringLiteral("area")), 0, &cancel).empty());
}

// FindPageNode finds a node again from a snapshot entry by its file. That works for the extension
// page too.
TEST_F(SearchRunTest, APageIsFoundAgainByItsFileUntilItIsGone) {
    const std::vector<SearchPageRef> pages = SnapshotPages(books, library);
    EXPECT_EQ(FindPageNode(books, pages[1]), square);
    EXPECT_EQ(FindPageNode(books, pages[2]), converter);
    // Once Square's node is deleted, its old entry finds nothing, while Circle's entry still finds
    // Circle.
    ASSERT_TRUE(books.DeleteDescendant(library, square, false));
    EXPECT_EQ(FindPageNode(books, pages[1]), nullptr);
    EXPECT_EQ(FindPageNode(books, pages[0]), circle);
}

}  // namespace
}  // namespace toliva::test
