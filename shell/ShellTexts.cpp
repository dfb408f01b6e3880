/*
 * Looks up the program's message texts and the untitled-document name in the language table for a
 * language code, falling back to built-in English, and picks or opens the maker's link for a
 * language number.
 */
#include "shell/ShellTexts.h"

#include "platform/LangTable.h"
#include "platform/ShellService.h"

namespace toliva {

QString ShellMessage(const QString& languageCode, ShellMessageItem item) {
    LangTable table(languageCode, QStringLiteral("LANG_07.xml"));
    QString text = LoadLangString(table, QStringLiteral("gMSG_1"), item);
    // An empty lookup result takes the English fallback; an item that no case lists stays empty.
    if (text.isEmpty()) {
        switch (item) {
        case MsgEditorLibraryMissing:
            text = QStringLiteral("The editor component library cannot be loaded, so Toliva will close.");
            break;
        case MsgCannotOpenFile: text = QStringLiteral("failed to open file : "); break;
        case MsgCannotSaveFile: text = QStringLiteral("failed to save file : "); break;
        case MsgAskToSave: text = QStringLiteral("Save changes to %1?"); break;
        case MsgCannotOpenLink: text = QStringLiteral("The link for the office add-in cannot be opened: "); break;
        case MsgDataFileMissing:
            text = QStringLiteral(
                "A file Toliva needs is missing or cannot be read, so Toliva will close.|"
                "Please reinstall Toliva.|");
            break;
        case MsgSettingsNotSaved:
            text = QStringLiteral("The settings could not be saved; this run's changes are lost:|");
            break;
        case MsgNestedTooDeep:
            text = QStringLiteral(
                "The equation is nested more than 512 levels deep, more than an equation file can hold.");
            break;
        }
    }
    // Applies to loaded and fallback text alike, so MsgDataFileMissing ends in a line break and
    // the path appended to it starts a line of its own.
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return text;
}

QString UntitledDocumentName(const QString& languageCode) {
    LangTable table(languageCode, QStringLiteral("LANG_07.xml"));
    const QString name = LoadLangString(table, QStringLiteral("gDOC_1"), 1);
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

QString MakerLink(int kind, int lanSel) {
    // lanSel 0 or 1 picks the first link of each pair, and 2 or above picks the second.
    const bool chinese = lanSel >= 2;
    // Any kind other than MakerContact, not just MakerProductPage, yields the product page.
    if (kind == MakerContact)
        return chinese ? QStringLiteral("mailto:toliva-cn@ravelt.example")
                       : QStringLiteral("mailto:toliva@ravelt.example");
    return chinese ? QStringLiteral("https://www.ravelt.example/cn/toliva")
                   : QStringLiteral("https://www.ravelt.example/toliva");
}

bool OpenMakerLink(int kind, int lanSel) { return shellService().openUrl(MakerLink(kind, lanSel)); }

}  // namespace toliva
