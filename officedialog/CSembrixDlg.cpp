/*
 * Shows one office command's form and writes back what the user chose. SetUpCommandDialog reads
 * the command slot (prefix, name, value), builds a CDlgAMF grid bound to m_list, prefills the
 * items for the command type and hands the grid the page files of a per-command, per-language
 * folder. Item clicks arrive as posted messages through event and OnWindowMessage into
 * OnCtrlCommand, which runs the type's Commit method for the form's button and cancels for any
 * other item. Each Commit builds a "|"-separated text starting with "OK" and passes it to commit,
 * which writes at most one result per dialog and accepts; every way of closing otherwise writes
 * "Cancel".
 */
#include "officedialog/CSembrixDlg.h"

#include "platform/HelpDocuments.h"
#include "platform/MessageSink.h"
#include "platform/ShellService.h"
#include "uikit/CDlgAMF.h"
#include "uikit/CDlgGU.h"
#include "uikit/CKwEMF.h"
#include "uikit/LangTable.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace toliva {

namespace {

// The FEN form's items.
constexpr int kOwnFormatSwitch = 0;
constexpr int kChapterStyle = 1;
constexpr int kSectionStyle = 2;
constexpr int kEquationStyle = 3;
constexpr int kBracket = 4;
constexpr int kSeparator = 5;
constexpr int kOwnFormatText = 6;

QString oneOrZero(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// If the dialog is deleted before the opener reports a failure, owner.data() is null and the
// warning (gMSG_2 of the language file) is shown without a parent.
void OpenHelpFile(const QString& programFolder, const QString& languageCode, QWidget* parent) {
    // An opener that fails later may find the dialog gone.
    const QPointer<QWidget> owner(parent);
    OpenHelpDocumentFile(
        HelpDocumentPath(programFolder, languageCode, QStringLiteral("Help.pdf")),
        {languageCode, QString::fromLatin1(CSembrixDlg::kLanguageFile), QStringLiteral("gMSG_2")},
        [owner](const QString& text) { messageSink().show(text, QString(), MB_OK | MB_ICONWARNING, owner.data()); });
}

CSembrixDlg::CSembrixDlg(QWidget* parent) : QDialog(parent) {
    // A top-most window with caption and system menu, shown in the task bar.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    // The timer is started only by SetUpFen; OnTimer ignores ticks for any other command type.
    m_timer.setInterval(kPreviewTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CSembrixDlg::OnTimer);
}

CSembrixDlg::~CSembrixDlg() {
    m_timer.stop();
    // Deleting the grid here, before QDialog's destructor runs, also removes it from the dialog's
    // children, so it is not deleted twice.
    delete m_grid;
    m_grid = nullptr;
}

// --- Set-up ----------------------------------------------------------------------------------

void CSembrixDlg::OnInitDialog() {
    setWindowIcons();
    setWindowTitle(QStringLiteral(" "));
    SetUpCommandDialog();
}

void CSembrixDlg::setWindowIcons() {
    CKwEMF picture;
    // A missing or undrawable picture leaves the window's default icon.
    if (!picture.LoadFile(programFolder + QStringLiteral("icons/Sembrix.apx")) || !picture.IsDrawable()) return;
    QIcon icon;
    // The one vector picture is drawn at three sizes so the platform can pick the closest one.
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        picture.DrawToDC(&p, QRect(0, 0, size, size));
        p.end();
        icon.addPixmap(pixmap);
    }
    setWindowIcon(icon);
}

void CSembrixDlg::SetUpCommandDialog() {
    const OfficeCommandSlot slot = ReadOfficeCommandSlot();
    m_prefix = slot.prefix;
    m_name = slot.name;
    m_value = slot.value;

    // Deleting any earlier grid lets a second call replace the form instead of stacking grids.
    delete m_grid;
    m_grid = new CDlgAMF(this);
    m_grid->SetStartPage(0);
    // The grid edits m_list in place; the set-up helpers and the Commit methods read the same
    // list.
    m_grid->propertyList = &m_list;
    m_grid->hide();

    // A scale of zero or below counts as 1. For example, scale 1.5 and widthFactor 1.2 give a
    // width of kTemplateWidth × 1.5, truncated, then × 1.2, truncated again.
    const float scale = uiScale > 0 ? uiScale : 1.0f;
    int height = int(float(kTemplateHeight) * scale);
    int width = int(float(kTemplateWidth) * scale);
    // An unknown command name leaves m_type as it was, the template size and no prefilled items.
    if (const OfficeCommandInfo* info = FindOfficeCommand(m_name)) {
        m_type = info->type;
        height = int(double(height) * info->heightFactor);
        width = int(double(width) * info->widthFactor);
        switch (m_type) {
        case OFFICECMD_FEN: SetUpFen(); break;
        case OFFICECMD_FEQ: SetUpFeq(); break;
        case OFFICECMD_MSB:
        case OFFICECMD_NSB: SetUpMsbNsb(); break;
        // MSG swaps m_name for a subform name, so the page folder below is that subform's.
        case OFFICECMD_MSG: SelectMsgSubform(); break;
        case OFFICECMD_NAR: SetUpNar(); break;
        case OFFICECMD_NNE: SetUpNne(); break;
        case OFFICECMD_SEQ: SetUpSeq(); break;
        default: break;
        }
    }
    move(0, 0);
    resize(width, height);

    // The command name comes from outside: only a plain name becomes a folder.
    m_pageFolder.clear();
    QStringList pages;
    if (IsSafeCommandName(m_name)) {
        m_pageFolder = programFolder + QStringLiteral("GenDef/MSForm/") + m_name + QLatin1Char('/') + languageCode;
        // Only files whose name is longer than four characters become pages.
        for (const QString& path : CDlgGU::CollectPageFiles(m_pageFolder))
            if (QFileInfo(path).fileName().size() > 4) pages << path;
    }
    m_grid->pageFiles = pages;
    // resizeEvent keeps the grid covering the dialog after this.
    m_grid->setGeometry(rect());
    m_grid->Create();
    m_grid->setFocus();
}

void CSembrixDlg::SetUpFen() {
    // The switch must be off while ComposeChoiceText runs, so the comparison below measures what
    // the five parsed choices alone give back.
    setChoice(kOwnFormatSwitch, 0);
    const std::array<int, 5> parsed = ParseNumberFormat(m_value);
    for (int k = 0; k < 5; ++k) setChoice(kChapterStyle + k, parsed[size_t(k)]);
    setChoice(kOwnFormatSwitch, 0);
    setText(kOwnFormatText, m_value);
    // A format the choices cannot give again ("Eq. #E1") starts on the own
    // format, so confirming the form unchanged keeps it.
    if (ComposeChoiceText() != m_value) setChoice(kOwnFormatSwitch, 1);
    // Items 7 and 9 to 12 start as true and choice 8 as its first entry; CommitFen returns them in
    // this order.
    setText(7, QStringLiteral("1"));
    setChoice(8, 0);
    for (int k = 9; k <= 12; ++k) setText(k, QStringLiteral("1"));
    // Starting the preview from the given value makes the first tick repaint only if the composed
    // format renders differently.
    if (m_grid) m_grid->previewText = NumberFormatPreview(m_value);
    m_timer.start();
}

void CSembrixDlg::SetUpFeq() { setChoice(0, 1); }

void CSembrixDlg::SelectMsgSubform() { m_name = MsgSubformName(m_name, m_value); }

void CSembrixDlg::SetUpNar() { setText(0, QStringLiteral("1")); }

void CSembrixDlg::SetUpNne() {
    for (int k = 0; k <= 2; ++k) setText(k, QStringLiteral("1"));
}

void CSembrixDlg::SetUpMsbNsb() {
    setText(0, QStringLiteral("0"));
    setChoice(1, 0);
    setChoice(2, 0);
    setText(3, QString());
    setText(4, QString());
}

void CSembrixDlg::SetUpSeq() {
    setChoice(0, 1);
    setText(1, QStringLiteral("100"));
}

// --- The form's values -----------------------------------------------------------------------

PropertyItem* CSembrixDlg::GetGridItem(int group, int number) { return m_list.GetOrAddItem(group, number); }

// GetOrAddItem creates a missing item, so prefilling works before the grid has read any page.
void CSembrixDlg::setText(int item, const QString& text) {
    if (PropertyItem* p = GetGridItem(0, item)) ParseItemValue(*p, text);
}

void CSembrixDlg::setChoice(int item, int choice) {
    if (PropertyItem* p = GetGridItem(0, item)) p->choice = choice;
}

QString CSembrixDlg::b(int item) const { return oneOrZero(m_list.GetItemBool(0, item)); }

int CSembrixDlg::c(int item) const { return m_list.GetItemChoice(0, item); }

// Separators are stripped so a user's text cannot add fields to the "|"-joined result.
QString CSembrixDlg::t(int item) const { return StripFieldSeparators(m_list.GetItemText(0, item, true)); }

QString CSembrixDlg::ComposeChoiceText() const {
    NumberFormatChoices choices;
    choices.ownFormat = c(kOwnFormatSwitch);
    // The own text is read unstripped here; CommitFen strips the composed result instead.
    choices.ownText = m_list.GetItemText(0, kOwnFormatText, true);
    choices.chapter = c(kChapterStyle);
    choices.section = c(kSectionStyle);
    choices.equation = c(kEquationStyle);
    choices.bracket = c(kBracket);
    choices.separator = c(kSeparator);
    return ComposeNumberFormat(choices);
}

// --- Commands --------------------------------------------------------------------------------

void CSembrixDlg::OnCtrlCommand(int item) {
    if (m_type == OFFICECMD_NONE) return;
    // The command table is indexed from type 1, so its order must match the type codes.
    const OfficeCommandInfo& info = kOfficeCommands[size_t(m_type) - 1];
    switch (m_type) {
    // For MSB, item 8 deletes, the button commits and any other item cancels.
    case OFFICECMD_MSB:
        if (item == 8) CommitMsb();
        else if (item == info.button) CommitMsbNsb();
        else OnCancel();
        return;
    case OFFICECMD_MSG:
        // For MSG the button opens the help; the form closes as cancelled either way.
        if (item == info.button) OpenHelpFile(programFolder, languageCode, this);
        OnCancel();
        return;
    default: break;
    }
    if (item != info.button) {
        OnCancel();
        return;
    }
    switch (m_type) {
    case OFFICECMD_FEN: CommitFen(); break;
    case OFFICECMD_FEQ: CommitFeq(); break;
    case OFFICECMD_NAR: CommitNar(); break;
    case OFFICECMD_NNE: CommitNne(); break;
    case OFFICECMD_NSB: CommitMsbNsb(); break;
    case OFFICECMD_OCC: CommitOcc(); break;
    case OFFICECMD_SEQ: CommitSeq(); break;
    default: break;
    }
}

void CSembrixDlg::CommitFen() {
    const QString bar = QStringLiteral("|");
    const QString format = StripFieldSeparators(ComposeChoiceText());
    // Eight fields, e.g. "OK|<format>|1|0|1|1|1|1" with choice 8 on its first entry.
    commit(QStringLiteral("OK|") + format + bar + b(7) + bar + oneOrZero(c(8) != 0) + bar + b(9) + bar + b(10) + bar +
           b(11) + bar + b(12));
}

void CSembrixDlg::CommitFeq() { commit(QStringLiteral("OK|0|") + oneOrZero(c(0) == 1)); }

void CSembrixDlg::CommitMsb() { commit(QStringLiteral("Delete")); }

void CSembrixDlg::CommitMsbNsb() {
    const QString bar = QStringLiteral("|");
    commit(QStringLiteral("OK|") + b(0) + bar + oneOrZero(c(1) != 0) + bar + oneOrZero(c(2) != 0) + bar + t(3) + bar +
           t(4));
}

void CSembrixDlg::CommitNar() { commit(QStringLiteral("OK|") + b(0)); }

void CSembrixDlg::CommitNne() {
    const QString bar = QStringLiteral("|");
    commit(QStringLiteral("OK|") + t(0) + bar + t(1) + bar + b(2));
}

void CSembrixDlg::CommitOcc() { commit(QStringLiteral("OK")); }

void CSembrixDlg::CommitSeq() { commit(QStringLiteral("OK|") + oneOrZero(c(0) != 0) + QStringLiteral("|") + t(1)); }

void CSembrixDlg::commit(const QString& result) {
    // Once a result is written, further commits do nothing.
    if (m_resultWritten) return;
    // An over-long result writes nothing and keeps the form open; '|' in the language text becomes
    // a line break and %1 gets the limit.
    if (result.size() > kMaxResultChars) {
        // The store would cut the text and the add-in would read a wrong
        // value: the user shortens the texts instead.
        LangTable table(languageCode, QString::fromLatin1(kLanguageFile));
        QString text = LoadLangString(table, QStringLiteral("gMSG_1"), 1);
        if (text.isEmpty()) text = QStringLiteral("The texts are too long. Please shorten them.");
        text.replace(QLatin1Char('|'), QLatin1Char('\n'));
        messageSink().show(text.arg(kMaxResultChars), QString(), MB_OK | MB_ICONWARNING, this);
        return;
    }
    // The result is written before the timer stops and the dialog accepts, so the add-in has it
    // when exec returns.
    WriteCommandResult(result);
    m_timer.stop();
    QDialog::accept();
}

bool CSembrixDlg::WriteCommandResult(const QString& result) {
    // Returns false on a second call, so the first result, OK or Cancel, is the only one stored.
    if (m_resultWritten) return false;
    m_resultWritten = true;
    m_result = result;
    WriteOfficeCommandResult(m_prefix, result);
    return true;
}

void CSembrixDlg::OnCtrlNotify(int) {}

void CSembrixDlg::OnCancel() {
    // After a commit this writes nothing; it only closes the dialog.
    WriteCommandResult(QStringLiteral("Cancel"));
    m_timer.stop();
    QDialog::reject();
}

// Enter closes as cancelled too; only the form's button commits.
void CSembrixDlg::OnOK() { OnCancel(); }

// Escape, the close button and the stop signals all end here, writing "Cancel".
void CSembrixDlg::reject() { OnCancel(); }

void CSembrixDlg::OnTimer() {
    if (!m_grid || m_type != OFFICECMD_FEN) return;
    const QString preview = NumberFormatPreview(ComposeChoiceText());
    // Repaints only when the rendered preview changes, not on every tick.
    if (preview == m_grid->previewText) return;
    m_grid->previewText = preview;
    m_grid->RenderPage();
}

// --- Messages --------------------------------------------------------------------------------

intptr_t CSembrixDlg::OnWindowMessage(int message, intptr_t wParam, intptr_t) {
    switch (message) {
    // wParam carries the clicked item's number.
    case WM_PROPERTY_ITEM_CLICK: OnCtrlCommand(int(wParam)); return 0;
    case WM_COMMAND:
        if (wParam == IDOK) OnOK();
        else if (wParam == IDCANCEL) OnCancel();
        return 0;
    case WM_PROPERTY_ITEM_CHANGED: OnCtrlNotify(int(wParam)); return 0;
    default: return 0;
    }
}

bool CSembrixDlg::event(QEvent* event) {
    // Posted window messages are handled before Qt sees the event.
    if (DispatchPostedMessage(event, this)) return true;
    return QDialog::event(event);
}

void CSembrixDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_grid) m_grid->setGeometry(rect());
}

}  // namespace toliva
