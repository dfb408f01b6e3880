// What the readers' reports share: a text's pattern from the language file
// or its built-in English, with the arguments put in.
#pragma once

#include "TeXInternal.h"

#include "platform/LangTable.h"

#include <QString>
#include <QStringList>

namespace toliva {

// The language file of the readers' reports.
inline const QString kReportLanguageFile = QStringLiteral("LANG_08.xml");

// The pattern with each %1, %2, %3 replaced by its argument, in one pass (an
// argument's own "%1" stays as it is); a number without an argument stays.
QString FillReportPattern(const QString& pattern, const QStringList& args);

// Item item of the group from the table (null: none), else english, with the
// arguments put in.
QString ReportText(LangTable* table, const QString& group, int item, const char* english, const QStringList& args);

}  // namespace toliva
