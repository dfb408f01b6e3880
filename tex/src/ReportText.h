// What the readers' reports share: a text's pattern from the language file
// or its built-in English, with the arguments put in.
#pragma once

#include "TeXInternal.h"

#include "platform/LangTable.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>

namespace toliva {

// The language file of the readers' reports.
inline const QString kReportLanguageFile = QStringLiteral("LANG_08.xml");

// The pattern with each %1, %2, %3 replaced by its argument, in one pass (an
// argument's own "%1" stays as it is); a number without an argument stays.
QString FillReportPattern(const QString& pattern, const QStringList& args);

// Item item of the group from the table (null: none), else english, with the
// arguments put in.
QString ReportText(LangTable* table, const QString& group, int item, const char* english, const QStringList& args);

// Item item of a report's group, english holding the built-in English of its
// items (item 1 first): from the table (null: the English), with the
// arguments put in; empty for an item outside english.
template <size_t N>
QString ReportItemText(LangTable* table, const QString& group, int item, const std::array<const char*, N>& english,
                       const QStringList& args) {
    if (item < 1 || size_t(item) > N) return {};
    return ReportText(table, group, item, english[size_t(item - 1)], args);
}

// The same in the language languageCode names, from the reports' file.
template <size_t N>
QString ReportItemIn(const QString& languageCode, const QString& group, int item,
                     const std::array<const char*, N>& english, const QStringList& args) {
    LangTable table(languageCode, kReportLanguageFile);
    return ReportItemText(&table, group, item, english, args);
}

}  // namespace toliva
