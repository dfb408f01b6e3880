// The result page: its exact text for a small tree, what is escaped, the
// encoding, the pieces, and the web addresses.
#include "SearchTestSupport.h"

#include "library/search/core/SearchPage.h"

#include <QUrl>

namespace toliva::test {
namespace {

// Each test gets a pieces folder under the library's program folder holding four short pieces, a
// page path in the temp folder, and seven captions. The exact-text tests below rebuild the page
// from these same literals, so changing any of them means changing the expected pages too.
class SearchPageTest : public SearchFixture {
protected:
    SearchPageTest() {
        // HTML/1/ is the folder SearchHtmlFolder gives for both 0 and 1 in the last test.
        folder = library.programFolder + QStringLiteral("HTML/1/");
        QDir().mkpath(folder);
        putPiece("SEG_HEAD.htm", "<title>T</title></head><body><p id=\"state\">");
        putPiece("SEG_1.htm", "</p><input id=\"sTarget\" value=\"");
        // With the last argument of WriteSearchPage true, SEG_1x is used and its select shows in
        // the page; with false, SEG_1 is used. The first two tests show each case.
        putPiece("SEG_1x.htm", "</p><select><option value=\"4\"></select><input id=\"sTarget\" value=\"");
        putPiece("SEG_2.htm", "\">");
        captions.items = {"Search", "pages", "State", "Hint", "Nothing found", "Encyclopedia", "Web"};
        pagePath = library.tempFolder + QStringLiteral("index.htm");
    }

    // Fails the test if a piece cannot be written, so the pages are never built from an incomplete
    // folder.
    void putPiece(const char* name, const char* text) {
        ASSERT_TRUE(writeFile(folder + QString::fromLatin1(name), QByteArray(text)));
    }

    QString writtenPage() const { return QString::fromUtf8(readFile(pagePath)); }

    // Every written page starts with this prefix: doctype, a UTF-8 meta tag, and a base href set
    // to the pieces folder as a fully encoded file URL. Relative references inside the pieces
    // therefore resolve against that folder.
    QString head() const {
        return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<base href=\"") +
               QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded) + QStringLiteral("\">\n");
    }

    QString folder;
    QString pagePath;
    SearchCaptions captions;
};

// The page is assembled in this order: the head, SEG_HEAD, the state text, SEG_1x, the term,
// SEG_2, the result body, and the closing tags. Each result's link carries its index in the list
// (0, 1). Each listed text has its matched word wrapped in an SRLH1 span and ends with a space
// before </b>.
TEST_F(SearchPageTest, TheResultPageOfASmallTreeIsExact) {
    CKwTBT books;
    CKwTBT* algebra = books.AddChild(QStringLiteral("Algebra"), CKwTBT::Folder, 0);
    addPage(*algebra, QStringLiteral("Roots"), 3, {QStringLiteral("Quadratic roots"), {}, {}, {}});
    addPage(*algebra, QStringLiteral("Powers"), 4, {QStringLiteral("Powers and roots"), {}, {}, {}});
    const std::vector<SearchResult> results =
        RunSearch(library, SnapshotPages(books, library), ParseQuery(QStringLiteral("roots")), 0);
    ASSERT_TRUE(WriteSearchPage(pagePath, folder, QStringLiteral("State"), QStringLiteral("roots"),
                                BuildResultBody(results, captions), true));
    EXPECT_EQ(writtenPage(), head() +
                                 "<title>T</title></head><body><p id=\"state\">State"
                                 "</p><select><option value=\"4\"></select><input id=\"sTarget\" value=\"roots\">\n"
                                 "<div class=\"SRL\">\n<ul>\n"
                                 // The page whose name holds the word too scores higher.
                                 "<li><a onclick=\"srLinkBtnClik(0)\" value=\"0\">&nbsp;Algebra / Roots</a>"
                                 "<b>Quadratic <span class=\"SRLH1\">roots</span> </b></li>\n"
                                 "<li><a onclick=\"srLinkBtnClik(1)\" value=\"1\">&nbsp;Algebra / Powers</a>"
                                 "<b>Powers and <span class=\"SRLH1\">roots</span> </b></li>\n"
                                 "</ul>\n</div>\n"
                                 "<div class=\"linkWWW\">\n"
                                 "<span class=\"linkWWWa\"><a onclick=\"linkWikiClik(2)\">Encyclopedia</a></span>"
                                 "<span class=\"linkWWWb\">&nbsp;&nbsp;&nbsp;</span>"
                                 "<span class=\"linkWWWa\"><a onclick=\"linkWikiClik(3)\">Web</a></span></div>\n\n"
                                 "</body>\n</html>");
}

// An empty result list still gives a complete page. The page shows the "Nothing found" caption in
// a noResults div, followed by the same two web links.
TEST_F(SearchPageTest, WithoutResultsThePageSaysSoAndUsesThePlainPiece) {
    ASSERT_TRUE(WriteSearchPage(pagePath, folder, QStringLiteral("State"), QStringLiteral("zzz"),
                                BuildResultBody({}, captions), false));
    EXPECT_EQ(writtenPage(),
              head() +
                  "<title>T</title></head><body><p id=\"state\">State</p><input id=\"sTarget\" value=\"zzz\">\n"
                  "<div class=\"noResults\"><span class=\"noResults2\">Nothing found</span></div>\n"
                  "<div class=\"linkWWW\">\n"
                  "<span class=\"linkWWWa\"><a onclick=\"linkWikiClik(2)\">Encyclopedia</a></span>"
                  "<span class=\"linkWWWb\">&nbsp;&nbsp;&nbsp;</span>"
                  "<span class=\"linkWWWa\"><a onclick=\"linkWikiClik(3)\">Web</a></span></div>\n\n"
                  "</body>\n</html>");
}

// The title, the page text, the state and the term all hold markup characters. In the output, <,
// >, " and ' become &lt;, &gt;, &quot; and &#39;. Only the highlight span around the matched word
// stays real markup.
TEST_F(SearchPageTest, TitlesTermsAndStateTextAreWrittenInert) {
    CKwTBT books;
    const QString hostile = QStringLiteral("<script>alert(\"x\")</script>' onmouseover='go()");
    addPage(books, hostile, 5, {QStringLiteral("<img src=x onerror=alert(1)> matrix"), {}, {}, {}});
    const std::vector<SearchResult> results =
        RunSearch(library, SnapshotPages(books, library), ParseQuery(QStringLiteral("matrix")), 0);
    ASSERT_EQ(results.size(), 1u);
    const QString term = QStringLiteral("matrix\"><script>alert('t')</script>");
    ASSERT_TRUE(WriteSearchPage(pagePath, folder, QStringLiteral("</p><script>s()</script>"), term,
                                BuildResultBody(results, captions), true));
    const QString page = writtenPage();
    EXPECT_FALSE(page.contains(QStringLiteral("<script"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<img"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("' onmouseover")));
    EXPECT_TRUE(page.contains(
        QStringLiteral("&nbsp;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&#39; onmouseover=&#39;go()</a>")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("value=\"matrix&quot;&gt;&lt;script&gt;alert(&#39;t&#39;)&lt;/script&gt;\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<p id=\"state\">&lt;/p&gt;&lt;script&gt;s()&lt;/script&gt;</p>")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt; <span class=\"SRLH1\">matrix</span>")));
}

// The file's bytes are checked directly. The term is found and wrapped inside an unspaced run of
// Chinese text ("三角形" within "直角三角形"), and it is written back as UTF-8.
TEST_F(SearchPageTest, ThePageIsUtf8AndSaysSo) {
    CKwTBT books;
    addPage(books, QStringLiteral("勾股定理"), 6, {QStringLiteral("直角三角形 的 三边"), {}, {}, {}});
    const std::vector<SearchResult> results =
        RunSearch(library, SnapshotPages(books, library), ParseQuery(QStringLiteral("三角形")), 0);
    ASSERT_TRUE(WriteSearchPage(pagePath, folder, QStringLiteral("范围"), QStringLiteral("三角形"),
                                BuildResultBody(results, captions), true));
    const QByteArray bytes = readFile(pagePath);
    EXPECT_TRUE(bytes.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(bytes.contains(
        QStringLiteral("&nbsp;勾股定理</a><b>直角<span class=\"SRLH1\">三角形</span> 的 三边 </b>").toUtf8()));
    EXPECT_TRUE(bytes.contains(QStringLiteral("value=\"三角形\"").toUtf8()));
}

// With SEG_2 gone, nothing stands in for it: the term "t" runs straight into the body "B". Writing
// fails when the page's parent folder does not exist, and also when the page path is a folder,
// which is left in place.
TEST_F(SearchPageTest, AMissingPieceAddsNothingAndAnUnwritablePageKeepsTheOldOne) {
    QFile::remove(folder + QStringLiteral("SEG_2.htm"));
    ASSERT_TRUE(
        WriteSearchPage(pagePath, folder, QStringLiteral("S"), QStringLiteral("t"), QStringLiteral("B"), false));
    EXPECT_EQ(writtenPage(), head() +
                                 "<title>T</title></head><body><p id=\"state\">S</p><input id=\"sTarget\" value=\"tB"
                                 "</body>\n</html>");
    EXPECT_FALSE(WriteSearchPage(library.tempFolder + QStringLiteral("missing/index.htm"), folder, {}, {}, {}, false));
    // A page path that names a folder is not replaced.
    QDir().mkpath(library.tempFolder + QStringLiteral("folder.htm"));
    EXPECT_FALSE(WriteSearchPage(library.tempFolder + QStringLiteral("folder.htm"), folder, {}, {}, {}, false));
    EXPECT_TRUE(QFileInfo(library.tempFolder + QStringLiteral("folder.htm")).isDir());
}

// The second argument picks the language site: 0 gives English, 2 gives Chinese. Space, &, =, /, #
// and ? are percent-encoded, and non-ASCII terms are written as their UTF-8 bytes in %XX form. In
// the web search address, + becomes %2B so it is not read as a space.
TEST(SearchAddresses, TheTermIsPercentEncoded) {
    EXPECT_EQ(EncyclopediaAddress(QStringLiteral("a b&c=d/#?"), 0),
              QStringLiteral("https://en.wikipedia.org/wiki/a%20b%26c%3Dd%2F%23%3F"));
    EXPECT_EQ(EncyclopediaAddress(QStringLiteral("勾股"), 2),
              QStringLiteral("https://zh.wikipedia.org/wiki/%E5%8B%BE%E8%82%A1"));
    EXPECT_EQ(WebSearchAddress(QStringLiteral("x+y \"z\""), 0),
              QStringLiteral("https://www.baidu.com/baidu?word=x%2By%20%22z%22"));
}

// Both caption sets fill items 1 to 7, and no item is the same in both languages. With zero
// results the title is item 1 alone; with 3 it is item 1, then " : 3 ", then item 2.
TEST(SearchCaptionsAndTitle, TheTitleCountsTheResults) {
    const SearchCaptions en = LoadSearchCaptions(QStringLiteral("en"));
    const SearchCaptions cn = LoadSearchCaptions(QStringLiteral("cn"));
    for (int i = 1; i <= 7; ++i) {
        EXPECT_FALSE(en.item(i).isEmpty()) << i;
        EXPECT_FALSE(cn.item(i).isEmpty()) << i;
        EXPECT_NE(en.item(i), cn.item(i)) << i;
    }
    EXPECT_EQ(SearchWindowTitle(en, 0), en.item(1));
    EXPECT_EQ(SearchWindowTitle(en, 3), en.item(1) + QStringLiteral(" : 3 ") + en.item(2));
    // Indexes 0 and 1 both map to HTML/1/, while 2 maps to HTML/2/.
    EXPECT_EQ(SearchHtmlFolder(QStringLiteral("/p/"), 0), QStringLiteral("/p/HTML/1/"));
    EXPECT_EQ(SearchHtmlFolder(QStringLiteral("/p/"), 1), QStringLiteral("/p/HTML/1/"));
    EXPECT_EQ(SearchHtmlFolder(QStringLiteral("/p/"), 2), QStringLiteral("/p/HTML/2/"));
}

}  // namespace
}  // namespace toliva::test
