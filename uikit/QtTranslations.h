// Qt's own texts in the program's language: the buttons of every message box
// (OK, Yes, No, Cancel), the colour, file, folder and font dialogs and the
// widgets' context menus. The desktop's Qt catalogue for the language
// (Debian's qt6-translations-l10n: "qtbase_zh_CN.qm" in Qt's translations
// folder) is installed into the application; English needs none. Each program
// calls it at start once its language is known, and again when the user
// picks another language: Qt then retranslates the dialogs that are open and
// makes the next ones in the new language.
#pragma once

#include <QString>

namespace toliva {

// The file name, without its folder and ".qm", of Qt's catalogue for a
// language code of the language files ("cn": "qtbase_zh_CN"); empty for
// English and for any code without one.
QString QtCatalogueName(const QString& languageCode);

// Puts Qt's texts into the language of languageCode ("cn" Chinese, else
// English): loads the catalogue from folder (Qt's translations folder when
// empty) and installs it, replacing the one an earlier call installed; for
// English it removes that one. Returns whether Qt's texts are now in the
// language: false when there is no application or the catalogue is missing
// or cannot be read, and Qt's texts are then English. Nothing is shown.
bool ApplyQtLanguage(const QString& languageCode, const QString& folder = QString());

}  // namespace toliva
