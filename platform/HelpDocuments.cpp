/*
 * Builds help document paths, opens them through the shell service, and turns numbered items of a
 * language file into the texts shown when a document is missing or nothing opens it.
 */
#include "platform/HelpDocuments.h"

#include "platform/LangTable.h"
#include "platform/ShellService.h"

namespace toliva {

QString HelpDocumentPath(const QString& programFolder, const QString& languageCode, const QString& fileName) {
    return programFolder + QStringLiteral("Help/") + languageCode + u'/' + fileName;
}

bool OpenHelpDocumentFile(const QString& path, const HelpTexts& texts,
                          const std::function<void(const QString& text)>& say) {
    // Captured by value, so the callback stays usable when the shell service calls it after this
    // function has returned.
    const auto noViewer = [texts, path, say](int) {
        if (say) say(NoViewerHelpText(texts.languageCode, texts.languageFile, texts.group, path));
    };
    const int result = shellService().openDocument(path, noViewer);
    if (result == ShellFileNotFound || result == ShellPathNotFound) {
        if (say) say(MissingHelpText(texts.languageCode, texts.languageFile, texts.group, path));
        return false;
    }
    // A missing viewer known at once is reported here; any other result counts as opened.
    if (result == ShellNoAssociation) noViewer(result);
    return true;
}

QString MissingHelpText(const QString& languageCode, const QString& languageFile, const QString& group,
                        const QString& path) {
    LangTable table(languageCode, languageFile);
    // The path follows the item with nothing between them.
    return LoadLangString(table, group, 1) + path;
}

QString NoViewerHelpText(const QString& languageCode, const QString& languageFile, const QString& group,
                         const QString& path) {
    LangTable table(languageCode, languageFile);
    QString text = LoadLangString(table, group, 2);
    text.replace(u'|', u'\n');
    return text + path;
}

QString RecognitionServiceApiPage() { return QStringLiteral("https://simpletex.cn/api_doc"); }

}  // namespace toliva
