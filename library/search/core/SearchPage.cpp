/*
 * Builds the search dialog's page: captions from the language table, body markup for the start or
 * result page, and the page file assembled from the pieces on disk. Callers choose the folder and
 * captions by language, build a body, then pass it with the state text and term to
 * WriteSearchPage. The window title and the two outside addresses come from the same captions and
 * term.
 */
#include "library/search/core/SearchPage.h"

#include "platform/LangTable.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QUrl>

namespace toliva {

SearchCaptions LoadSearchCaptions(const QString& languageCode) {
    LangTable table(languageCode, QStringLiteral("LANG_11.xml"));
    SearchCaptions captions;
    // Items 1..7 go into slots 0..6, so item() takes only numbers from 1 to 7.
    for (int i = 1; i <= 7; ++i) captions.items[size_t(i - 1)] = LoadLangString(table, QStringLiteral("gDLG_4"), i);
    return captions;
}

// Only 2 gives "cn"; every other value, 0 or 3 included, gives "en".
QString SearchLanguageCode(int lanSel) { return lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en"); }

QString SearchHtmlFolder(const QString& programFolder, int lanSel) {
    // 0 or 1 (or below) picks HTML/1/, 2 and above pick HTML/2/. Both end in '/', which the base
    // address in WriteSearchPage relies on.
    return programFolder + (lanSel < 2 ? QStringLiteral("HTML/1/") : QStringLiteral("HTML/2/"));
}

QString StartPageBody() { return QStringLiteral("<div class=\"searchTips\"><img src=\"images/tips.png\" /></div>"); }

QString BuildResultBody(const std::vector<SearchResult>& results, const SearchCaptions& captions) {
    QString body = QStringLiteral("\n");
    if (!results.empty()) {
        body += QStringLiteral("<div class=\"SRL\">\n<ul>\n");
        for (size_t i = 0; i < results.size(); ++i) {
            // The zero-based index i fills both %1. It is the index OpenLink later uses into the
            // same results. The title path is escaped, but the snippet is added as it is, without
            // escaping.
            body += QStringLiteral("<li><a onclick=\"srLinkBtnClik(%1)\" value=\"%1\">&nbsp;").arg(i);
            body += EscapeHtml(results[i].page.titlePath);
            body += QStringLiteral("</a><b>");
            body += results[i].snippet;
            body += QStringLiteral("</b></li>\n");
        }
        body += QStringLiteral("</ul>\n</div>\n");
    } else {
        body += QStringLiteral("<div class=\"noResults\"><span class=\"noResults2\">") + EscapeHtml(captions.item(5)) +
                QStringLiteral("</span></div>\n");
    }
    body += QStringLiteral("<div class=\"linkWWW\">\n");
    // The link arguments 2 and 3 are the codes SearchSession::Command turns into the encyclopedia
    // and web-search addresses.
    body += QStringLiteral("<span class=\"linkWWWa\"><a onclick=\"linkWikiClik(2)\">") + EscapeHtml(captions.item(6)) +
            QStringLiteral("</a></span>");
    body += QStringLiteral("<span class=\"linkWWWb\">&nbsp;&nbsp;&nbsp;</span>");
    body += QStringLiteral("<span class=\"linkWWWa\"><a onclick=\"linkWikiClik(3)\">") + EscapeHtml(captions.item(7)) +
            QStringLiteral("</a></span>");
    body += QStringLiteral("</div>\n\n");
    return body;
}

QString SearchWindowTitle(const SearchCaptions& captions, size_t resultCount) {
    // With caption 1 "Search" and 3 results, the title is "Search : 3 " followed by caption 2.
    if (resultCount == 0) return captions.item(1);
    return captions.item(1) + QStringLiteral(" : %1 ").arg(resultCount) + captions.item(2);
}

namespace {

// A missing, unreadable or oversized piece gives empty bytes, so the page is still written without
// it.
QByteArray ReadPiece(const QString& path) {
    QByteArray bytes;
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return {};
    return bytes;
}

}  // namespace

bool WriteSearchPage(const QString& pagePath, const QString& htmlFolder, const QString& stateText, const QString& term,
                     const QString& body, bool hasResults) {
    QByteArray page;
    page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<base href=\"";
    // The folder's file URL, fully encoded and then escaped for the attribute. Relative paths such
    // as images/tips.png resolve against it.
    page += EscapeHtml(QUrl::fromLocalFile(htmlFolder).toString(QUrl::FullyEncoded)).toUtf8();
    page += "\">\n";
    page += ReadPiece(htmlFolder + QStringLiteral("SEG_HEAD.htm"));
    page += EscapeHtml(stateText).toUtf8();
    // The middle piece is chosen by hasResults.
    page += ReadPiece(htmlFolder + (hasResults ? QStringLiteral("SEG_1x.htm") : QStringLiteral("SEG_1.htm")));
    page += EscapeHtml(term).toUtf8();
    page += ReadPiece(htmlFolder + QStringLiteral("SEG_2.htm"));
    page += body.toUtf8();
    page += "</body>\n</html>";
    return WriteFileSafely(pagePath, page, nullptr);
}

QString EncyclopediaAddress(const QString& term, int lanSel) {
    const QString site =
        lanSel == 2 ? QStringLiteral("https://zh.wikipedia.org") : QStringLiteral("https://en.wikipedia.org");
    // The whole term is percent-encoded, so "a b" gives ".../wiki/a%20b" and a '/' becomes %2F.
    return site + QStringLiteral("/wiki/") + QString::fromLatin1(QUrl::toPercentEncoding(term));
}

QString WebSearchAddress(const QString& term, int lanSel) {
    return QStringLiteral("https://www.baidu.com/baidu?word=") + QString::fromLatin1(QUrl::toPercentEncoding(term));
}

}  // namespace toliva
