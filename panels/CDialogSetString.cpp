/*
 * A modal dialog that asks for one line of text under the caller's title and prompt, with an
 * optional check box and an optional Apply button. OnInitDialog copies the caller's fields into
 * the controls once, and accept copies the edited text and check state back. In numeric mode 1,
 * Apply passes the leading number of the text to the caller's callback while the dialog stays
 * open.
 */
#include "panels/CDialogSetString.h"
#include "panels/PanelDialog.h"

#include "platform/MessageSink.h"
#include "uikit/LangTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace toliva {

CDialogSetString::CDialogSetString(const QString& languageCode, QWidget* parent)
    : QDialog(parent), m_languageCode(languageCode) {
    setObjectName(QStringLiteral("CDialogSetString"));
    setModal(true);
    m_prompt = WithCtrlId(new QLabel(this), kPrompt);
    m_prompt->setWordWrap(true);
    m_edit = WithCtrlId(new QLineEdit(this), kEdit);
    m_check = WithCtrlId(new QCheckBox(this), kCheck);
    m_ok = WithCtrlId(new QPushButton(QStringLiteral("OK"), this), kOk);
    m_cancel = WithCtrlId(new QPushButton(QStringLiteral("Cancel"), this), kCancel);
    m_apply = WithCtrlId(new QPushButton(QStringLiteral("Apply"), this), kApply);
    // OK is the default button, so Enter closes with OK; Apply never becomes the default when it
    // has the focus, so Enter does not apply.
    m_ok->setDefault(true);
    m_apply->setAutoDefault(false);
    m_prompt->setBuddy(m_edit);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApplyValue(); });
}

CDialogSetString::~CDialogSetString() = default;

int CDialogSetString::DoModal() { return RunPanelDialog(*this, runModal); }

void CDialogSetString::OnInitDialog() {
    // Filling the controls again would overwrite the user's edits, so only the first call counts.
    if (m_initialized) return;
    m_initialized = true;
    setWindowTitle(m_strTitle);
    m_prompt->setText(m_strPrompt);
    m_check->setVisible(m_bShowCheck);
    m_check->setText(m_strCheckCaption);
    m_check->setChecked(m_bChecked);
    m_edit->setEchoMode(m_bPassword ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setText(m_strText);
    // The preset text is selected so that typing replaces it.
    m_edit->selectAll();
    m_apply->setVisible(m_bShowApply);
    // The buttons' texts; the title and the prompt are the caller's.
    LangTable texts(m_languageCode, QStringLiteral("LANG_02.xml"));
    SetDialogLangTexts(texts, QStringLiteral("gCS_1"), this, {{kOk, 2}, {kCancel, 3}, {kApply, 8}});
    m_edit->setFocus();
}

void CDialogSetString::OnOK() { accept(); }

void CDialogSetString::accept() {
    // A hidden check box keeps the state the caller gave.
    m_bChecked = m_check->isChecked();
    m_strText = m_edit->text();
    QDialog::accept();
}

void CDialogSetString::OnApplyValue() {
    if (m_nNumericMode != 1 || !m_applyValue) return;
    // The text is stored though the dialog stays open, so a later Cancel leaves the applied text
    // in m_strText.
    m_strText = m_edit->text();
    m_applyValue(LeadingNumber(m_strText));
    // Clicking Apply took the focus to the button; it returns to the edit for more typing.
    m_edit->setFocus();
}

float CDialogSetString::LeadingNumber(const QString& text) {
    // A decimal number with an optional exponent, read with the point
    // whatever the user's locale; "nan", "inf" and numbers beyond a float
    // read as 0, as other text does.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    // For "  2.5e3 kg" the match is "  2.5e3", which is trimmed and read as 2500. "kg 5" has no
    // number at its start and gives 0. "1e39" reads as a finite double above 3.0e38 and also gives
    // 0.
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return 0.0f;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 3.0e38) return 0.0f;
    return float(value);
}

}  // namespace toliva
