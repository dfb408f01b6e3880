// The search dialog's page: its captions, the result markup and the page
// file written from the shipped pieces.
//
// The pieces lie in the program's "HTML/1/" (English) or "HTML/2/"
// (Chinese) folder: "SEG_HEAD.htm", "SEG_1.htm" (no results), "SEG_1x.htm"
// (with results) and "SEG_2.htm". The page file "index.htm" is written into
// the per-user Temp folder as UTF-8: a head that declares the encoding and
// sets the base address to the pieces' folder (so the style sheet, script
// and pictures beside the pieces are found), then SEG_HEAD.htm, the state
// text, SEG_1.htm or SEG_1x.htm, the term, SEG_2.htm, the body and
// "</body>\n</html>". The state text and the term are escaped here; the body
// is markup built from escaped parts.
#pragma once

#include "library/search/core/SearchWork.h"

#include <QString>

#include <array>
#include <vector>

namespace toliva {

// Items 1 to 7 of "gDLG_4" in "LANG_11.xml": the window title, the title's
// tail after the count, the default state text, the hint when no term is
// given, the no-results text, the encyclopedia and web-search link texts.
struct SearchCaptions {
    std::array<QString, 7> items;
    const QString& item(int number) const { return items[size_t(number - 1)]; }
};
SearchCaptions LoadSearchCaptions(const QString& languageCode);

// The language code of the setting "LanSel": "cn" for 2, else "en".
QString SearchLanguageCode(int lanSel);
// The pieces' folder: programFolder + "HTML/1/" when lanSel is below 2,
// else + "HTML/2/".
QString SearchHtmlFolder(const QString& programFolder, int lanSel);

// The start page's body: the tips picture.
QString StartPageBody();

// The result page's body: the results (each a link that calls
// srLinkBtnClik(i) with its title path and marked snippet) or the
// no-results text, then the two web links (linkWikiClik(2), (3)).
QString BuildResultBody(const std::vector<SearchResult>& results, const SearchCaptions& captions);

// The window title: caption 1 + " : <count> " + caption 2 with results,
// else caption 1.
QString SearchWindowTitle(const SearchCaptions& captions, size_t resultCount);

// Writes the page file at pagePath from the pieces in htmlFolder. A piece
// that cannot be read adds nothing. False when the page file cannot be
// written (the old one stays).
bool WriteSearchPage(const QString& pagePath, const QString& htmlFolder, const QString& stateText, const QString& term,
                     const QString& body, bool hasResults);

// The encyclopedia's article and the web search's query for a term, the term
// percent-encoded; English or Chinese sites by the language setting.
QString EncyclopediaAddress(const QString& term, int lanSel);
QString WebSearchAddress(const QString& term, int lanSel);

}  // namespace toliva
