/*
 * Fills a report text: its pattern comes from the language table, or from the built-in English
 * when the table gives none, and the numbered arguments are put into it.
 */
#include "ReportText.h"

namespace toliva {

QString FillReportPattern(const QString& pattern, const QStringList& args) {
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // digitValue gives -1 for a non-digit, so only one digit is read: "%12" becomes the first
        // argument followed by "2".
        const int n = c == u'%' && i + 1 < pattern.size() ? pattern[i + 1].digitValue() : -1;
        if (n >= 1 && n <= args.size()) {
            out += args[n - 1];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString ReportText(LangTable* table, const QString& group, int item, const char* english, const QStringList& args) {
    QString pattern;
    if (table) pattern = LoadLangString(*table, group, item);
    // A missing table and an empty table entry both fall back to the English.
    if (pattern.isEmpty()) pattern = QString::fromUtf8(english);
    return FillReportPattern(pattern, args);
}

}  // namespace toliva
