// The help documents beside the programs and the pages they link to.
//
// Each language has its own copy: "Help/<language code>/<file>" under the
// program folder ("Help/en/Help.pdf", "Help/cn/OCR_Help.pdf"). A program
// opens the one of its current language through the shell service and, when
// the shell reports it missing, says so with the path:
//
//   const QString path = HelpDocumentPath(folder, code, QStringLiteral("Help.pdf"));
//   if (!OpenHelpDocumentFile(path))
//       showMessage(MissingHelpText(code, QStringLiteral("LANG_01.xml"), QStringLiteral("gMSG_2"), path));
#pragma once

#include <QString>

namespace toliva {

// programFolder (with its trailing separator) + "Help/" + languageCode + "/" + fileName.
QString HelpDocumentPath(const QString& programFolder, const QString& languageCode, const QString& fileName);

// Opens the document with its default program through the shell service;
// false only when the shell reports the file or its folder missing.
bool OpenHelpDocumentFile(const QString& path);

// Item 1 of the group in the language file, followed directly by the path.
QString MissingHelpText(const QString& languageCode, const QString& languageFile, const QString& group,
                        const QString& path);

// The web recognition service's page about its programming interface, which
// the recognition settings' "Web service API" link opens.
QString RecognitionServiceApiPage();

}  // namespace toliva
