// The help documents beside the programs and the pages they link to.
//
// Each language has its own copy: "Help/<language code>/<file>" under the
// program folder ("Help/en/Help.pdf", "Help/cn/OCR_Help.pdf"). A program
// opens the one of its current language through the shell service and, when
// the document is missing or no program on the desktop opens it, says so with
// the path, in texts of its own language file:
//
//   const QString path = HelpDocumentPath(folder, code, QStringLiteral("Help.pdf"));
//   OpenHelpDocumentFile(path, {code, QStringLiteral("LANG_01.xml"), QStringLiteral("gMSG_2")},
//                        [](const QString& text) { showMessage(text, MB_OK | MB_ICONWARNING); });
#pragma once

#include <QString>

#include <functional>

namespace toliva {

// programFolder (with its trailing separator) + "Help/" + languageCode + "/" + fileName.
QString HelpDocumentPath(const QString& programFolder, const QString& languageCode, const QString& fileName);

// Where a program's texts about its help documents are: item 1 of the group
// says that a document is missing, item 2 that no program could open it.
struct HelpTexts {
    QString languageCode;
    QString languageFile;  // "LANG_01.xml"
    QString group;         // "gMSG_2"
};

// Opens the document with its default program through the shell service.
// What went wrong reaches say as the text to show: the document missing, at
// once; no program that opens it, at once or once the desktop's opener has
// given up (say may then run after this call has returned, and must not
// need the caller's window). Returns false when the document is missing.
bool OpenHelpDocumentFile(const QString& path, const HelpTexts& texts,
                          const std::function<void(const QString& text)>& say);

// Item 1 of the group in the language file, followed directly by the path.
QString MissingHelpText(const QString& languageCode, const QString& languageFile, const QString& group,
                        const QString& path);
// Item 2 of the group ('|' a line break), followed directly by the path.
QString NoViewerHelpText(const QString& languageCode, const QString& languageFile, const QString& group,
                         const QString& path);

// The web recognition service's page about its programming interface, which
// the recognition settings' "Web service API" link opens.
QString RecognitionServiceApiPage();

}  // namespace toliva
