// What the user typed into the book search, split into the scorer's four
// kinds of terms.
//
// The text is lowered and ',' ';' and their full-width forms become blanks.
// Then, for the marks '&', '$' and '#' in this order, while two of a mark
// remain, the text between the first two (when not empty) joins that mark's
// terms and the two marks with the text between them are cut out. What is
// left are the plain terms. "&area& $circle$ #ellipse# radius" gives one
// emphasised, one required, one excluded and one plain term.
#pragma once

#include <QString>

namespace toliva {

class CKwTextSearch;

struct SearchQuery {
    QString plain;       // type 0
    QString emphasised;  // type 1, between '&' marks
    QString required;    // type 2, between '$' marks
    QString excluded;    // type 3, between '#' marks

    bool operator==(const SearchQuery&) const = default;
};

SearchQuery ParseQuery(const QString& term);

// Gives the scorer the query's terms (whole words and stop-at-first off):
// each string split at blanks, tabs and line breaks.
void SetupScorer(CKwTextSearch& scorer, const SearchQuery& query);

}  // namespace toliva
