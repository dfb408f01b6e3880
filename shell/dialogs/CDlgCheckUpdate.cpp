/*
 * Implements the update notice dialog: the constructor builds a message, the automatic-check box
 * and two buttons with English fallback texts. OnInitDialog runs once from DoModal or the first
 * show. It loads the language texts, then replaces the message with either the unreachable-server
 * item or the newer-version item, each with its own fallback. serverUnreachable must therefore be
 * set before either call. The check box starts from the settings' autoCheckUpdate and writes back
 * into it on every click, while OK opens the maker's product page.
 */
#include "shell/dialogs/CDlgCheckUpdate.h"

#include "shell/ShellTexts.h"
#include "shell/settings/AppSettings.h"

#include "platform/AppContext.h"
#include "platform/MessageSink.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toliva {
namespace {

constexpr char kGroup[] = "gDLG_1";
// Item numbers in gDLG_1 for the newer-version and unreachable-server messages; item 4 is the
// default message.
constexpr int kNewerItem = 5;
constexpr int kUnreachableItem = 7;

template <typename W>
W* withId(W* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
    return widget;
}

}  // namespace

CDlgCheckUpdate::CDlgCheckUpdate(const AppContext& app, AppSettings& settings, bool newer, QWidget* parent)
    : QDialog(parent), m_app(app), m_settings(settings), m_bNewer(newer) {
    setFont(CreateMenuFont());
    // The texts the dialog shows when the language file has none.
    setWindowTitle(QStringLiteral("Check for updates"));
    auto* message = withId(new QLabel(QStringLiteral("No newer version of Toliva was found."), this), kMessage);
    message->setWordWrap(true);
    message->setMinimumWidth(300);
    auto* check = withId(new QCheckBox(QStringLiteral("Tell me when a newer version is available"), this), kAutoCheck);
    auto* ok = withId(new QPushButton(QStringLiteral("Visit the web site"), this), kOk);
    auto* cancel = withId(new QPushButton(QStringLiteral("Close"), this), kCancel);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(check, &QCheckBox::clicked, this, [this] { OnCheckAutoUpdate(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(message);
    layout->addWidget(check);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CDlgCheckUpdate::~CDlgCheckUpdate() = default;

int CDlgCheckUpdate::DoModal() {
    OnInitDialog();
    if (modalRunner) return modalRunner(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgCheckUpdate::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgCheckUpdate::OnInitDialog() {
    if (m_initialized) return;
    // The flag is set first, so even an early return or a nested show cannot run the setup twice.
    m_initialized = true;
    LangTable table(m_app.languageCode(), languageFile);
    static constexpr int kPairs[][2] = {{0, 1}, {kOk, 2}, {kCancel, 3}, {kMessage, 4}, {kAutoCheck, 6}, {-1, -1}};
    SetDialogLangTexts(table, QString::fromLatin1(kGroup), this, kPairs);
    // An unreachable server takes precedence over m_bNewer, whose message would otherwise claim a
    // result.
    if (serverUnreachable) {
        // The fallback is set before the language text, so a file without item 7 still shows a
        // sentence about the failure, not the default message.
        messageLabel()->setText(
            QStringLiteral("The update server could not be reached. Check the network "
                           "connection and try again later."));
        static constexpr int kUnreachablePair[][2] = {{kMessage, kUnreachableItem}, {-1, -1}};
        SetDialogLangTexts(table, QString::fromLatin1(kGroup), this, kUnreachablePair);
    } else if (m_bNewer) {
        // The fallback stands when the file has no text for a newer build.
        messageLabel()->setText(QStringLiteral("A newer version of Toliva is available."));
        static constexpr int kNewerPair[][2] = {{kMessage, kNewerItem}, {-1, -1}};
        SetDialogLangTexts(table, QString::fromLatin1(kGroup), this, kNewerPair);
    }
    // The box is filled from the current setting each time the dialog initialises, not from a copy
    // made in the constructor.
    m_nAutoCheck = m_settings.autoCheckUpdate ? 1 : 0;
    DoDataExchange(false);
}

void CDlgCheckUpdate::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) m_nAutoCheck = autoCheckBox()->isChecked() ? 1 : 0;
    else autoCheckBox()->setChecked(m_nAutoCheck != 0);
}

void CDlgCheckUpdate::OnCheckAutoUpdate() {
    DoDataExchange(true);
    // Saved with the other settings when the program ends.
    m_settings.autoCheckUpdate = m_nAutoCheck != 0;
}

void CDlgCheckUpdate::OnOK() {
    // The page opened depends on the language number lanSel.
    OpenMakerLink(MakerProductPage, m_app.lanSel);
    done(QDialog::Accepted);
}

QPushButton* CDlgCheckUpdate::button(int id) const {
    return qobject_cast<QPushButton*>(DialogControl(const_cast<CDlgCheckUpdate*>(this), id));
}

QLabel* CDlgCheckUpdate::messageLabel() const {
    return qobject_cast<QLabel*>(DialogControl(const_cast<CDlgCheckUpdate*>(this), kMessage));
}

QCheckBox* CDlgCheckUpdate::autoCheckBox() const {
    return qobject_cast<QCheckBox*>(DialogControl(const_cast<CDlgCheckUpdate*>(this), kAutoCheck));
}

}  // namespace toliva
