// The office command dialog: reads the command slot the office add-in left
// under "Software\Toliva\WordCmds", shows the command's form in a property
// grid (the pages "GenDef/MSForm/<command>/<language>/*.apx" beside the
// program), and writes one result text back to the slot:
//   a confirming button  "OK|..." composed from the form (or "Delete")
//   any other button     "Cancel"
//   Enter, Esc, closing  "Cancel"
// Exactly one result is written per run; the add-in waits for "Waiting".
//
// The form's values live in group 0 of the property list; a page field with
// item number k shows item k - 1, so "item k" below is the list's item k and
// a button is named by its field's item number.
#pragma once

#include "officedialog/OfficeCommands.h"
#include "uikit/CKwPGL.h"
#include "uikit/WindowMessages.h"

#include <QDialog>
#include <QString>
#include <QTimer>

namespace toliva {

class CDlgAMF;
struct PropertyItem;

class CSembrixDlg : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    // The dialog's size before a command scales it, at interface scale 1.
    static constexpr int kTemplateWidth = 640;
    static constexpr int kTemplateHeight = 620;
    // The number format preview's refresh.
    static constexpr int kPreviewTimerMs = 333;
    // The language file of the dialog's few messages.
    static constexpr const char* kLanguageFile = "MSForm.xml";

    explicit CSembrixDlg(QWidget* parent = nullptr);
    ~CSembrixDlg() override;

    // ---- set before OnInitDialog
    QString programFolder;                        // with a trailing '/'
    QString languageCode = QStringLiteral("en");  // the page folder: "en" or "cn"
    float uiScale = 1.0f;                         // multiplies the template size

    // Icons, the caption " ", then SetUpCommandDialog.
    void OnInitDialog();
    // Reads the slot, sizes and places the window, runs the command's set-up
    // and creates the grid over the command's pages.
    void SetUpCommandDialog();

    // A page field was activated (its item number).
    void OnCtrlCommand(int item);
    // A value of the form changed: nothing to do until the form is confirmed.
    void OnCtrlNotify(int item);
    // The number format preview (FEN only, while the grid exists).
    void OnTimer();
    // Writes "Cancel" and ends the dialog.
    void OnCancel();
    // The grid's Enter: the add-in must not wait for a result that never
    // comes, so it ends the dialog like Cancel.
    void OnOK();

    // Writes the result and "Waiting" to the slot, once per run; later calls
    // do nothing. True when the result was written now.
    bool WriteCommandResult(const QString& result);

    // ---- the form
    // Item number of group (created with every group and item before it).
    PropertyItem* GetGridItem(int group, int number);
    CKwPGL& PropertyList() { return m_list; }
    CDlgAMF* Grid() const { return m_grid; }
    // The format the FEN form's choices give (before any '|' is removed).
    QString ComposeChoiceText() const;

    // ---- what the dialog read and wrote
    OfficeCommand CommandType() const { return m_type; }
    const QString& SlotPrefix() const { return m_prefix; }
    const QString& CommandName() const { return m_name; }
    const QString& CommandValue() const { return m_value; }
    const QString& Result() const { return m_result; }
    bool ResultWritten() const { return m_resultWritten; }
    // The folder the pages were looked for in; empty when the command name
    // may not name a folder.
    const QString& PageFolder() const { return m_pageFolder; }
    bool PreviewTimerActive() const { return m_timer.isActive(); }

    intptr_t OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) override;

    // Esc and the window's close command.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Set-up steps.
    void SetUpFen();
    void SetUpFeq();
    void SelectMsgSubform();
    void SetUpNar();
    void SetUpNne();
    void SetUpMsbNsb();
    void SetUpSeq();
    // Commit steps: each builds the result and hands it to commit().
    void CommitFen();
    void CommitFeq();
    void CommitMsb();  // the Delete button
    void CommitMsbNsb();
    void CommitNar();
    void CommitNne();
    void CommitOcc();
    void CommitSeq();
    // Writes the result and ends the dialog with OK; a result the store
    // would cut is refused with a message and the form stays open.
    void commit(const QString& result);

    // Item values as the result writes them.
    QString b(int item) const;  // "1" or "0"
    int c(int item) const;      // the choice number
    QString t(int item) const;  // the text, '|' removed
    void setText(int item, const QString& text);
    void setChoice(int item, int choice);
    void setWindowIcons();

    CKwPGL m_list;
    CDlgAMF* m_grid = nullptr;
    QTimer m_timer;
    QString m_prefix;
    QString m_name;
    QString m_value;
    QString m_result;
    QString m_pageFolder;
    OfficeCommand m_type = OFFICECMD_NONE;
    bool m_resultWritten = false;
};

// Opens "Help/<language code>/Help.pdf" beside the program through the shell
// service; when the shell reports it missing, says so with its path.
void OpenHelpFile(const QString& programFolder, const QString& languageCode, QWidget* parent);

}  // namespace toliva
