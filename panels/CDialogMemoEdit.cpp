/*
 * Edits the title, memo and picture settings of one list item, building its controls in code and
 * passing each button and key to a MemoEditModel that holds the item's state. Whenever the model
 * changes, the two edit boxes are refilled from it and a preview is redrawn into a cached bitmap.
 * That bitmap is first rendered by paintEvent; until that first render, refreshPreview does
 * nothing. Every step to the previous or next item, and OK, first copies the edit boxes back into
 * the model. DoModal runs OnInitDialog, which sets the texts and focus only once per dialog.
 */
#include "panels/CDialogMemoEdit.h"

#include "library/data/LibraryContext.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "uikit/LangTable.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace toliva {

namespace {

// This one language file serves both the dialog's control texts and the help message.
const QString kLang11 = QStringLiteral("LANG_11.xml");

// Returns an empty title when the key cannot be opened or the value is missing.
QString readDefaultTitle() {
    RegKey key;
    QString title;
    if (OpenRegKey(kMemoEditKey, key)) ReadRegString(key, kMemoDefaultTitleValue, title, QString());
    return title;
}

}  // namespace

CDialogMemoEdit::CDialogMemoEdit(const LibraryContext& context, const QString& languageCode, QWidget* parent)
    : QDialog(parent), m_context(context), m_language(languageCode), m_model(context) {
    setObjectName(QStringLiteral("CDialogMemoEdit"));
    auto* grid = new QGridLayout(this);
    // WithCtrlId tags each widget with its id, so button(id), DialogControl and SetDialogLangTexts
    // can find it later by number.
    auto* titleLabel = WithCtrlId(new QLabel(this), kTitleLabel);
    m_title = WithCtrlId(new QLineEdit(this), kTitle);
    auto* memoLabel = WithCtrlId(new QLabel(this), kMemoLabel);
    m_memo = WithCtrlId(new QPlainTextEdit(this), kMemo);
    m_memo->setFixedHeight(70);
    auto* preview = WithCtrlId(new QWidget(this), kPreview);
    preview->setMinimumSize(420, 260);
    // Mouse events pass through the preview to the dialog, so wheel turns over the picture reach
    // wheelEvent.
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Turning autoDefault off keeps Enter from pressing whichever button last had focus; only OK,
    // set as the default below, answers Enter.
    auto makeButton = [this](int id) {
        auto* b = WithCtrlId(new QPushButton(this), id);
        b->setAutoDefault(false);
        return b;
    };
    auto* pictureRow = new QHBoxLayout;
    for (int id : {kLoadPicture, kRemovePicture, kColour, kOffsetLess, kOffsetMore, kScaleMore, kScaleLess})
        pictureRow->addWidget(makeButton(id));
    auto* bottomRow = new QHBoxLayout;
    for (int id : {kHelp, kPrevious, kNext}) bottomRow->addWidget(makeButton(id));
    bottomRow->addStretch(1);
    auto* ok = makeButton(kOk);
    ok->setDefault(true);
    bottomRow->addWidget(ok);
    bottomRow->addWidget(makeButton(kCancel));
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(memoLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_memo, 1, 1);
    grid->addWidget(preview, 2, 0, 1, 2);
    grid->addLayout(pictureRow, 3, 0, 1, 2);
    grid->addLayout(bottomRow, 4, 0, 1, 2);
    grid->setRowStretch(2, 1);

    // These lookups depend on the WithCtrlId tags above; a button built without its id would give
    // null here.
    connect(button(kOk), &QPushButton::clicked, this, [this]() { OnOK(); });
    connect(button(kCancel), &QPushButton::clicked, this, [this]() { reject(); });
    connect(button(kLoadPicture), &QPushButton::clicked, this, [this]() { OnLoadPicture(); });
    connect(button(kRemovePicture), &QPushButton::clicked, this, [this]() { OnRemovePicture(); });
    connect(button(kColour), &QPushButton::clicked, this, [this]() { OnColour(); });
    // The Ctrl state is read when the click happens, so Ctrl+click on an offset button passes
    // ctrlHeld = true.
    connect(button(kOffsetLess), &QPushButton::clicked, this,
            [this]() { ChangeOffset(-5, QGuiApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(button(kOffsetMore), &QPushButton::clicked, this,
            [this]() { ChangeOffset(5, QGuiApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(button(kScaleMore), &QPushButton::clicked, this, [this]() { ChangeScale(0.1f); });
    connect(button(kScaleLess), &QPushButton::clicked, this, [this]() { ChangeScale(-0.1f); });
    connect(button(kHelp), &QPushButton::clicked, this, [this]() { OnHelp(); });
    connect(button(kPrevious), &QPushButton::clicked, this, [this]() { OnPrevious(); });
    connect(button(kNext), &QPushButton::clicked, this, [this]() { OnNext(); });
    // textEdited fires only for typing, not for the setText in refreshControls, so refilling the
    // box never feeds back into TitleChanged.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.TitleChanged(text);
        refreshPreview();
    });
}

// Releases the preview bitmap that GetCachedCompatibleBitmap keeps in m_preview.
CDialogMemoEdit::~CDialogMemoEdit() { FreeCachedBitmap(m_preview); }

QPushButton* CDialogMemoEdit::button(int id) const {
    // DialogControl takes a non-const dialog; the cast gives null when the control with that id is
    // not a QPushButton.
    return qobject_cast<QPushButton*>(DialogControl(const_cast<CDialogMemoEdit*>(this), id));
}

void CDialogMemoEdit::SetItem(CKwENH_EEL* item, bool useDefaultTitle) {
    // The registry is read only when the default title is wanted; otherwise the model gets an
    // empty text.
    m_model.SetItem(item, useDefaultTitle, useDefaultTitle ? readDefaultTitle() : QString());
}

void CDialogMemoEdit::OnInitDialog() {
    // DoModal calls this on every run, but texts, focus, selection and size are set up only the
    // first time.
    if (m_initialized) return;
    m_initialized = true;
    LangTable table(m_language, kLang11);
    SetDialogLangTexts(table, QStringLiteral("gDLG_2"), this,
                       {{0, 1},
                        {kTitleLabel, 2},
                        {kMemoLabel, 3},
                        {kOk, 4},
                        {kCancel, 5},
                        {kLoadPicture, 6},
                        {kRemovePicture, 8},
                        {kColour, 9},
                        {kOffsetLess, 10},
                        {kOffsetMore, 11},
                        {kScaleMore, 12},
                        {kScaleLess, 13},
                        {kHelp, 14},
                        {kPrevious, 15},
                        {kNext, 16}});
    // The boxes are filled from the model before focus and selection are placed on the title.
    refreshControls();
    m_title->setFocus();
    // Selects the title's first character.
    m_title->setSelection(0, 1);
    updateStepButtons();
    adjustSize();
}

int CDialogMemoEdit::DoModal() {
    OnInitDialog();
    // When runModal is set it replaces exec, and its return value is passed back unchanged.
    if (runModal) return runModal(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDialogMemoEdit::refreshControls() {
    m_title->setText(m_model.title);
    m_memo->setPlainText(m_model.memo);
}

void CDialogMemoEdit::updateStepButtons() {
    const bool shown = m_model.StepButtonsShown();
    button(kPrevious)->setVisible(shown);
    button(kNext)->setVisible(shown);
    // Visibility depends on whether the model shows step buttons at all; enabled follows whether a
    // neighbour exists at that end.
    button(kPrevious)->setEnabled(m_model.HasPrevious());
    button(kNext)->setEnabled(m_model.HasNext());
}

// Copies both boxes into the model before the model stores them, so any step or confirm keeps what
// was typed.
void CDialogMemoEdit::StoreFields() {
    m_model.title = m_title->text();
    m_model.memo = m_memo->toPlainText();
    m_model.StoreFields();
}

void CDialogMemoEdit::OnOK() {
    StoreFields();
    RegKey key;
    // The confirmed title is saved as the default title that readDefaultTitle returns next time,
    // whichever way the item was opened.
    if (OpenRegKey(kMemoEditKey, key)) WriteRegString(key, kMemoDefaultTitleValue, m_model.title);
    QDialog::accept();
    setResult(QDialog::Accepted);
}

void CDialogMemoEdit::accept() { OnOK(); }

void CDialogMemoEdit::OnPrevious() {
    StoreFields();
    // When there is no item in that direction, nothing is refreshed, but the fields have already
    // been stored.
    if (!m_model.StepPrevious()) return;
    refreshControls();
    refreshPreview();
    updateStepButtons();
}

void CDialogMemoEdit::OnNext() {
    StoreFields();
    if (!m_model.StepNext()) return;
    refreshControls();
    refreshPreview();
    updateStepButtons();
}

void CDialogMemoEdit::OnLoadPicture() {
    QString path;
    if (!PickFileWithLastFolder(QStringLiteral("Windows Enhanced Metafile (*.emf)|*.emf|"), this, path,
                                QStringLiteral("Software\\Toliva\\FDInit"), false, QString(), 2))
        return;
    // The preview is redrawn only when the model accepted the file.
    if (m_model.LoadPicture(path)) refreshPreview();
}

void CDialogMemoEdit::OnRemovePicture() {
    m_model.RemovePicture();
    refreshPreview();
}

void CDialogMemoEdit::OnColour() {
    // Without a work item there is no colour to start from, so nothing happens.
    if (!m_model.work()) return;
    uint32_t colour = m_model.work()->colour;
    // The colour goes in as the start value and comes back chosen; cancelling the picker leaves
    // the model unchanged.
    if (!PickColourWithCustomColours(colour, 1, QStringLiteral("Software\\Toliva\\CDInit"), true)) return;
    m_model.SetColour(colour);
    // labelColour is optional and, when set, receives the same colour.
    if (labelColour) *labelColour = colour;
    refreshPreview();
}

void CDialogMemoEdit::OnHelp() {
    LangTable table(m_language, kLang11);
    QString text = LoadLangString(table, QStringLiteral("gMSG_1"), 7);
    // In the help text each '|' becomes a line break.
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    messageSink().show(text, windowTitle(), MB_OK | MB_ICONINFORMATION, this);
    update();
}

void CDialogMemoEdit::ChangeOffset(float d, bool ctrlHeld) {
    if (m_model.ChangeOffset(d, ctrlHeld)) refreshPreview();
}

void CDialogMemoEdit::ChangeScale(float d) {
    if (m_model.ChangeScale(d)) refreshPreview();
}

const QImage& CDialogMemoEdit::RenderPreview() {
    // The rect follows the placeholder widget on each render; if the widget cannot be found, the
    // last rect is kept.
    if (QWidget* frame = DialogControl(this, kPreview)) m_previewRect = frame->geometry();
    // The floors of 40 by 60 keep the bitmap usable before the layout has given the preview a
    // size.
    const int W = std::max(40, m_previewRect.width());
    const int H = std::max(60, m_previewRect.height());
    QImage* image = GetCachedCompatibleBitmap(m_preview, W, H);
    image->fill(Qt::white);
    QPainter p(image);
    p.setPen(QColor(200, 200, 220));
    p.drawRect(0, 0, W - 1, H - 1);
    if (CKwENH_EEL* work = m_model.work()) {
        // The item is fitted to a height of (H - 20) / 2 - 40 and a width of W - 24: for 420 by
        // 260 that is 80 by 396.
        work->FitToBox(float((H - 20) / 2 - 40), float(W - 24), 1.6f, m_context.uiScale);
        const int u = int(work->GetHeight(m_context.uiScale));
        // The item is centred vertically: with H = 260 and u = 80, t = 130 - 40 = 90, so it spans
        // rows 90 to 169, from x = 2 to W - 3.
        const int t = H / 2 - u / 2;
        work->Draw(m_context, &p, QRect(QPoint(2, t), QPoint(W - 2 - 1, t + u - 1)));
        p.setPen(QColor(200, 200, 240));
        for (int y = 0; y < H; y += 2) p.drawPoint(W / 2, y);
        for (int x = 2; x < W - 2; x += 2) {
            p.drawPoint(x, t - 2);
            p.drawPoint(x, t + u + 2);
        }
        // With an attached picture, its base scale is written top left as a percentage: 0.75 shows
        // "75%".
        if (work->attached.hasBytes()) {
            QFont font(m_context.uiFontName);
            font.setPixelSize(std::max(1, int(m_context.uiScale * 12 + 3)));
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPoint(10, 10 + QFontMetrics(font).ascent()),
                       QString::number(double(work->attached.baseScale) * 100.0, 'g', 6) + QLatin1Char('%'));
        }
    }
    return *image;
}

void CDialogMemoEdit::refreshPreview() {
    // Before the first paint has rendered the bitmap, changes only wait for that paint.
    if (!m_previewReady) return;
    RenderPreview();
    // Only the preview area is invalidated, not the whole dialog.
    update(m_previewRect);
}

void CDialogMemoEdit::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The first paint renders the bitmap once; after that, paints only copy it and refreshPreview
    // re-renders.
    if (!m_previewReady) {
        RenderPreview();
        m_previewReady = true;
    }
    QPainter p(this);
    if (m_preview.bitmap) p.drawImage(m_previewRect.topLeft(), *m_preview.bitmap);
}

void CDialogMemoEdit::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+Left and Ctrl+Right move the picture by 5 as if Ctrl were held on the offset
        // buttons; every other key, Enter and Esc included, goes to QDialog.
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            ChangeOffset(event->key() == Qt::Key_Left ? -5.0f : 5.0f, true);
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void CDialogMemoEdit::wheelEvent(QWheelEvent* event) {
    // The vertical wheel is preferred, and a horizontal-only turn is used when it is zero.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0) return;
    // Shift+wheel shifts the offset by 2, with away-from-user giving -2; a plain wheel changes the
    // scale by 0.05 per event, whatever the delta's size.
    if (event->modifiers() & Qt::ShiftModifier) ChangeOffset(delta > 0 ? -2.0f : 2.0f, false);
    else ChangeScale(delta > 0 ? 0.05f : -0.05f);
    event->accept();
}

}  // namespace toliva
