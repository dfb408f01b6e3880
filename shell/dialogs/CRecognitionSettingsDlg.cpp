/*
 * Runs the recognition settings as a property dialog. Run loads the stored settings into the four
 * items of page 0, shows the dialog, and on IDOK reads the items back and stores them. The two
 * link items report clicks as WM_PROPERTY_ITEM_CLICK messages. OnWindowMessage routes those to
 * OnPropertyItemClick and passes every other message to CDlgGU.
 */
#include "shell/dialogs/CRecognitionSettingsDlg.h"

#include "platform/Folders.h"
#include "platform/HelpDocuments.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/ShellService.h"
#include "shell/core/RecognitionClient.h"

#include <QFileInfo>

namespace toliva {

CRecognitionSettingsDlg::CRecognitionSettingsDlg(QWidget* owner, const QString& languageCode,
                                                 const QString& tempFolder, const QString& webServicePage)
    : CDlgGU(owner), m_languageCode(languageCode), m_tempFolder(tempFolder), m_webServicePage(webServicePage) {
    LangTable texts(languageCode, languageFile);
    // The title is text 4 of group gTT_1 in this dialog's language table.
    title = LoadLangString(texts, QStringLiteral("gTT_1"), 4);
    pageFolder = QStringLiteral("OCR");
    widthFactor = 0.86f;
    heightFactor = 1.08f;
    showButton1390 = true;
}

int CRecognitionSettingsDlg::Run(const std::function<int(CDlgGU&)>& run) {
    const RecognitionSettings stored = LoadRecognitionSettings();
    GetOrAddItem(0, 0)->choice = stored.mode;
    SetItemDouble(0, 1, stored.waitSec);
    ParseItemValue(*GetOrAddItem(0, 2), stored.token);
    // The stored folder is shown only when it is non-empty and names an existing directory; a path
    // whose folder was deleted shows tempFolder instead.
    const bool folderSet = !stored.localPath.isEmpty() && QFileInfo(stored.localPath).isDir();
    ParseItemValue(*GetOrAddItem(0, 3), folderSet ? stored.localPath : m_tempFolder);

    // A supplied run callback replaces the modal loop, and its return value is taken as the
    // dialog's result; any result other than IDOK returns without storing anything.
    const int result = run ? run(*this) : DoModal();
    if (result != IDOK) return result;
    RecognitionSettings edited;
    edited.mode = propertyList.GetItemChoice(0, 0);
    // The item is read as a double and narrowed to the float the settings keep.
    edited.waitSec = float(propertyList.GetItemDouble(0, 1));
    edited.token = propertyList.GetItemText(0, 2, false);
    // The "Desktop" and "Work folder" links leave their names in the field.
    edited.localPath = ResolveFolderLink(propertyList.GetItemText(0, 3, false), m_tempFolder);
    // Every field is written back on OK, whether or not the user changed it.
    StoreRecognitionSettings(edited);
    return result;
}

int CRecognitionSettingsDlg::OnPropertyItemClick(int item) {
    // Item 6 opens the web service page; item 5 opens the localized OCR help PDF, showing a
    // warning built from text gMSG_2 of LANG_01.xml when that fails; other items do nothing, and
    // the result is 0 in every case.
    if (item == 6) {
        shellService().openUrl(m_webServicePage);
    } else if (item == 5) {
        OpenHelpDocumentFile(HelpDocumentPath(programFolder(), m_languageCode, QStringLiteral("OCR_Help.pdf")),
                             {m_languageCode, QStringLiteral("LANG_01.xml"), QStringLiteral("gMSG_2")},
                             [](const QString& text) { showMessage(text, MB_OK | MB_ICONWARNING); });
    }
    return 0;
}

intptr_t CRecognitionSettingsDlg::OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) {
    // wParam carries the index of the clicked item.
    if (message == WM_PROPERTY_ITEM_CLICK) return OnPropertyItemClick(int(wParam));
    return CDlgGU::OnWindowMessage(message, wParam, lParam);
}

}  // namespace toliva
