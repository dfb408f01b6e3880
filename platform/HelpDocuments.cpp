#include "platform/HelpDocuments.h"

#include "platform/LangTable.h"
#include "platform/ShellService.h"

namespace toliva {

QString HelpDocumentPath(const QString& programFolder, const QString& languageCode, const QString& fileName) {
    return programFolder + QStringLiteral("Help/") + languageCode + u'/' + fileName;
}

bool OpenHelpDocumentFile(const QString& path) {
    const int result = shellService().openDocument(path);
    return result != ShellFileNotFound && result != ShellPathNotFound;
}

QString MissingHelpText(const QString& languageCode, const QString& languageFile, const QString& group,
                        const QString& path) {
    LangTable table(languageCode, languageFile);
    return LoadLangString(table, group, 1) + path;
}

QString RecognitionServiceApiPage() { return QStringLiteral("https://simpletex.cn/api_doc"); }

}  // namespace toliva
