/*
 * Builds the word entry dialog and two helpers, the character bar and the bottom button row, which
 * CDlgCreateConst reuses. The bar is created with this dialog as its owner. Its clicks arrive as
 * posted messages: event hands them to DispatchPostedMessage, and OnWindowMessage types the
 * matching character into the word edit. OnInitDialog fills the controls from the caller's fields
 * once. OnOK and accept refuse an empty word, and only a non-empty word writes the word, style and
 * enable state back.
 */
#include "panels/CDlgCreateAW.h"
#include "panels/PanelDialog.h"

#include "panels/CDlgToolbar.h"
#include "panels/EntryRules.h"
#include "platform/MessageSink.h"
#include "uikit/LangTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace toliva {

CDlgToolbar* CDlgCreateAW::CreateCharacterBar(QObject* owner, const PanelContext& context, QWidget* parent) {
    auto* bar = new CDlgToolbar(owner, context, parent);
    bar->setObjectName(QStringLiteral("tb_grkb"));
    bar->m_nGridCols = 10;
    bar->m_nGridRows = 4;
    bar->LoadButtons(QStringLiteral("tb_grkb"));
    // Ten cells a row of about 30 points, four rows.
    const float scale = context.uiScale > 0 ? context.uiScale : 1.0f;
    bar->setMinimumSize(int(std::lround(300 * scale)), int(std::lround(112 * scale)));
    bar->show();
    return bar;
}

CDlgCreateAW::CDlgCreateAW(const PanelContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("CDlgCreateAW"));
    setModal(true);
    m_wordLabel = WithCtrlId(new QLabel(QStringLiteral("Word:"), this), kWordLabel);
    m_word = WithCtrlId(new QLineEdit(this), kWord);
    m_wordLabel->setBuddy(m_word);
    m_styleGroup = WithCtrlId(new QGroupBox(QStringLiteral("Style"), this), kStyleGroup);
    const char* names[] = {"Regular", "Italic", "Bold", "Bold Italic"};
    // The styles sit two by two, with regular and italic in the first row and bold and bold italic
    // in the second. Style i gets id kRegular + i, so the ids run from 1259 to 1262.
    auto* styles = new QGridLayout(m_styleGroup);
    for (int i = 0; i < 4; ++i) {
        m_styles[size_t(i)] = WithCtrlId(new QRadioButton(QString::fromLatin1(names[i]), m_styleGroup), kRegular + i);
        styles->addWidget(m_styles[size_t(i)], i / 2, i % 2);
    }
    m_barPlace = WithCtrlId(new QWidget(this), kBarPlace);
    auto* barLayout = new QVBoxLayout(m_barPlace);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_bar = CreateCharacterBar(this, m_context, m_barPlace);
    barLayout->addWidget(m_bar);
    m_enabled = WithCtrlId(new QCheckBox(QStringLiteral("Enabled"), this), kEnabled);
    m_ok = WithCtrlId(new QPushButton(QStringLiteral("OK"), this), kOk);
    m_cancel = WithCtrlId(new QPushButton(QStringLiteral("Cancel"), this), kCancel);
    m_ok->setDefault(true);

    auto* wordRow = new QHBoxLayout;
    wordRow->addWidget(m_wordLabel);
    wordRow->addWidget(m_word, 1);
    QHBoxLayout* buttons = CDlgCreateAW::EntryButtonRow(m_enabled, m_ok, m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(wordRow);
    layout->addWidget(m_styleGroup);
    layout->addWidget(m_barPlace);
    layout->addLayout(buttons);
    // The dialog's size is fixed to what the layout needs, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgCreateAW::~CDlgCreateAW() = default;

QHBoxLayout* CDlgCreateAW::EntryButtonRow(QCheckBox* enabled, QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addWidget(enabled);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

int CDlgCreateAW::DoModal() { return RunPanelDialog(*this, runModal); }

void CDlgCreateAW::OnInitDialog() {
    if (m_initialized) return;
    m_initialized = true;
    m_word->setText(m_strWord);
    m_enabled->setChecked(m_nEnabled != 0);
    // A style above 3 falls back to regular; the field is unsigned, so no value lies below 0.
    m_styles[m_nStyle <= 3 ? m_nStyle : 0]->setChecked(true);
    LangTable texts(m_context.languageCode, QStringLiteral("LANG_02.xml"));
    SetDialogLangTexts(texts, QStringLiteral("gCS_2"), this,
                       {{0, 1},
                        {kOk, 2},
                        {kCancel, 3},
                        {kEnabled, 4},
                        {kWordLabel, 5},
                        {kRegular, 6},
                        {kItalic, 7},
                        {kBold, 8},
                        {kBoldItalic, 9},
                        {kStyleGroup, 11}});
    // The enable box is hidden before adjustSize, so the size is taken without it. The dialog is
    // moved only once it has its final size.
    if (m_nMode > 0) m_enabled->hide();
    adjustSize();
    if (m_nMode > 1) move(m_nX, m_nY);
    m_word->selectAll();
    m_word->setFocus();
}

void CDlgCreateAW::OnOK() {
    const QString word = m_word->text();
    // An empty word keeps the dialog open: the warning is shown, then the word edit gets the focus
    // and its whole text selected.
    if (word.isEmpty()) {
        LangTable texts(m_context.languageCode, QStringLiteral("LANG_02.xml"));
        messageSink().show(LoadLangString(texts, QStringLiteral("gMSG_2"), 2), QString(), MB_OK | MB_ICONWARNING,
                           this);
        m_word->setFocus();
        m_word->selectAll();
        return;
    }
    accept();
}

// OnOK calls accept only for a non-empty word, so the two never call each other in a loop. An
// accept reached some other way with an empty word ends in OnOK's warning.
void CDlgCreateAW::accept() {
    // Every way of closing with OK keeps the empty word out.
    if (m_word->text().isEmpty()) return OnOK();
    m_strWord = m_word->text();
    // The style starts as regular and takes the index of the checked button among italic, bold and
    // bold italic; with bold checked it becomes 2.
    m_nStyle = 0;
    for (int i = 1; i < 4; ++i)
        if (m_styles[size_t(i)]->isChecked()) m_nStyle = uint8_t(i);
    // A hidden check box is not the user's: the caller's value stays.
    if (m_nMode <= 0) m_nEnabled = m_enabled->isChecked() ? 1 : 0;
    QDialog::accept();
}

intptr_t CDlgCreateAW::OnWindowMessage(int message, intptr_t wParam, intptr_t) {
    if (message != WM_TOOLBAR_COMMAND) return 0;
    // A command that maps to no character is ignored. A character is inserted at the cursor,
    // replacing any selection.
    const QString c = CharacterOfCommand(wParam);
    if (!c.isEmpty()) m_word->insert(c);
    return 0;
}

bool CDlgCreateAW::event(QEvent* event) {
    // Posted messages from the character bar are handled before the dialog's own event handling
    // sees them.
    if (DispatchPostedMessage(event, this)) return true;
    return QDialog::event(event);
}

}  // namespace toliva
