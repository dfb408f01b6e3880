/*
 * A modal editor for one user symbol: a tool bar above a preview canvas, then a row with a code
 * field and the Add and Create New, OK and Cancel buttons. The tool bar posts its clicks to a
 * small receiver object, which passes positive commands to OnToolbarCommand; each command runs one
 * model operation and redraws the canvas only when the model reports a change. OnInitDialog loads
 * either the edited glyph or the stored defaults, sets the language texts and latches the filled
 * or hollow button. The hooks pickCharacter, chooseColour and runSetString replace the built-in
 * dialogs when set, and addGlyph is how finished glyphs reach the panel.
 */
#include "panels/CDlgUserSymEditor.h"

#include "model/draw/GlyphOutline.h"
#include "panels/CDialogSetString.h"
#include "panels/CDlgSelSym.h"
#include "panels/CDlgToolbar.h"
#include "panels/CDlgUserSymPanel.h"
#include "panels/CKwGECanvas.h"
#include "panels/PanelDialog.h"
#include "platform/MessageSink.h"
#include "uikit/KitDialogs.h"
#include "uikit/LangTable.h"
#include "uikit/WindowMessages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace toliva {

namespace {

const QString kLangFile = QStringLiteral("LANG_10.xml");
// List positions in the tool bar (separators count) of the filled and hollow buttons, for
// SetButtonState and buttonState.
constexpr int kFilledPosition = 12;
constexpr int kHollowPosition = 13;
constexpr int kLatched = 21;
constexpr int kNormal = 1;

}  // namespace

// Receives the tool bar's posted commands for the editor.
class UserSymToolbarTarget : public QObject, public MessageTarget {
public:
    // Parented to the editor, so the receiver is deleted with it.
    explicit UserSymToolbarTarget(CDlgUserSymEditor& editor) : QObject(&editor), m_editor(editor) {}
    intptr_t OnWindowMessage(int message, intptr_t wParam, intptr_t) override {
        // Right clicks post -1 and are dropped here; drag codes are positive, reach
        // OnToolbarCommand and fall to its default case.
        if (message == WM_TOOLBAR_COMMAND && wParam > 0) m_editor.OnToolbarCommand(int(wParam));
        return 0;
    }
    bool event(QEvent* event) override {
        // Events that DispatchPostedMessage handles stop here; all others go on to QObject.
        if (DispatchPostedMessage(event, this)) return true;
        return QObject::event(event);
    }

private:
    CDlgUserSymEditor& m_editor;
};

CDlgUserSymEditor::CDlgUserSymEditor(const PanelContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setProperty("ctrlId", 143);
    auto* layout = new QVBoxLayout(this);
    auto* area = WithCtrlId(new QWidget(this), kPlaceholder);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    m_toolbar = new CDlgToolbar(new UserSymToolbarTarget(*this), m_context, area);
    m_toolbar->LoadButtons(QStringLiteral("tb_sym_edt"));
    // At scale 1 this gives 44 pixels, at scale 1.5 it gives 56.
    const int toolbarHeight = int(m_context.uiScale * 24 + 20);
    m_toolbar->setFixedHeight(toolbarHeight);
    // Wide enough for every tool: none goes into the overflow menu.
    m_toolbar->setMinimumWidth(m_toolbar->RowWidthShowingAll(toolbarHeight));
    m_canvas = new CKwGECanvas(m_model, m_context.programFolder, area);
    // The lambda reads m_pSheet at each call, so a sheet set after construction, as
    // RunUserSymEditor does, is the one used.
    m_canvas->renderContext = [this]() -> const RenderContext& { return UserSymEditModel::ContextOf(m_pSheet); };
    // The preview is drawn at the model's zoom (screen pixels per hundredth
    // of the font size), its baseline at the canvas's middle: a box reaching
    // one font size above the baseline and nearly as far below it, with its
    // guides, shows whole.
    const int boxReach = int(UserSymEditModel::kZoomStart * 100 * 1.1);
    // Twice the reach because the baseline sits at the middle, so the reach is needed on both
    // sides; the scaled default wins when it is larger.
    m_canvas->setMinimumSize(std::max(int(420 * m_context.uiScale), 2 * boxReach),
                             std::max(int(220 * m_context.uiScale), 2 * boxReach));
    // The canvas, the code field and the dialog itself all pass their key presses through
    // eventFilter.
    m_canvas->installEventFilter(this);
    areaLayout->addWidget(m_toolbar);
    areaLayout->addWidget(m_canvas, 1);
    layout->addWidget(area, 1);

    auto* row = new QHBoxLayout;
    m_codeLabel = WithCtrlId(new QLabel(QStringLiteral("Code:"), this), kCodeLabel);
    m_codeEdit = WithCtrlId(new QLineEdit(this), kCode);
    m_addAndNew = WithCtrlId(new QPushButton(QStringLiteral("Add and Create New"), this), kAddAndNew);
    m_ok = WithCtrlId(new QPushButton(QStringLiteral("OK"), this), kOk);
    m_cancel = WithCtrlId(new QPushButton(QStringLiteral("Cancel"), this), kCancel);
    m_ok->setDefault(true);
    m_codeEdit->installEventFilter(this);
    installEventFilter(this);
    row->addWidget(m_codeLabel);
    row->addWidget(m_codeEdit);
    row->addStretch(1);
    row->addWidget(m_addAndNew);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addAndNew, &QPushButton::clicked, this, [this] { OnApplyValue(); });
}

CDlgUserSymEditor::~CDlgUserSymEditor() {
    // A dialog that never ran holds no values of its own: the stored ones stay.
    if (m_initialized) WriteUserSymDefaults(m_model.saved);
    // The preview and the working glyph are released whether or not the dialog ran.
    m_model.DeletePreview();
    m_model.ClearWorkingGlyph();
}

int CDlgUserSymEditor::DoModal() { return RunPanelDialog<CDlgUserSymEditor>(*this, runModal); }

void CDlgUserSymEditor::OnInitDialog() {
    // Runs once; later calls do nothing.
    if (m_initialized) return;
    m_initialized = true;
    if (m_bEditExisting) {
        m_addAndNew->hide();
        // Editing with no source glyph only hides Add and Create New and leaves the model empty.
        if (m_pSourceGlyph) {
            m_model.SetWorkingGlyph(*m_pSourceGlyph);
            m_model.saved = GlyphMetricsBlock::From(*m_pSourceGlyph);
            m_model.BuildPreview(m_pSheet);
        }
    } else {
        ReadUserSymDefaults(m_model.saved);
        // A new symbol starts with the stored hollow flag.
        m_model.hollow = m_model.saved.hollow != 0;
    }
    LangTable texts(m_context.languageCode, kLangFile);
    SetDialogLangTexts(texts, QStringLiteral("gCS_2"), this,
                       {{0, 1}, {kAddAndNew, 2}, {kOk, 3}, {kCancel, 4}, {kCodeLabel, 5}, {-1, -1}});
    updateHollowButtons();
    refreshControls();
    m_canvas->RenderCanvas();
    m_canvas->update();
    m_canvas->setFocus();
}

void CDlgUserSymEditor::refreshControls() { m_codeEdit->setText(QString::number(m_model.code)); }

void CDlgUserSymEditor::readCode() {
    bool ok = false;
    const int value = m_codeEdit->text().trimmed().toInt(&ok);
    // Text that is not a whole number gives code 0: " 65 " gives 65, "12a" gives 0.
    m_model.code = ok ? value : 0;
}

void CDlgUserSymEditor::updateHollowButtons() {
    if (!m_toolbar) return;
    // Exactly one of the pair is latched: hollow latches the hollow button and leaves filled
    // normal.
    const int filled = m_model.hollow ? kNormal : kLatched;
    const int hollow = m_model.hollow ? kLatched : kNormal;
    // Compared before setting, because both sets skip the redraw; one repaint follows only when a
    // state really differs.
    const bool changed =
        m_toolbar->buttonState(kFilledPosition) != filled || m_toolbar->buttonState(kHollowPosition) != hollow;
    m_toolbar->SetButtonState(kFilledPosition, filled, false);
    m_toolbar->SetButtonState(kHollowPosition, hollow, false);
    if (changed) m_toolbar->update();
}

void CDlgUserSymEditor::afterChange() {
    m_canvas->RenderCanvas();
    m_canvas->update();
}

void CDlgUserSymEditor::OnToolbarCommand(int command) {
    switch (command) {
    case 1: {
        LangTable texts(m_context.languageCode, kLangFile);
        LangMessageBox(texts, QStringLiteral("gMSG_1"), 4, MB_OK | MB_ICONINFORMATION);
        return;
    }
    case 2: {
        GlyphOutline picked;
        if (pickCharacter) {
            // A hook returning false cancels the pick, as does leaving the picker without OK.
            if (!pickCharacter(picked)) return;
        } else {
            CDlgSelSym picker(m_context, this);
            if (picker.DoModal() != IDOK) return;
            // Copied out while the picker is still in scope, since it is destroyed at the end of
            // this block.
            CopyGlyph(picked, picker.m_glyph);
        }
        m_model.MergePicked(picked, m_pSheet);
        refreshControls();
        // Refreshes the code field and the hollow pair from the model after the merge.
        updateHollowButtons();
        afterChange();
        return;
    }
    case 3:
        if (m_model.Reset(m_pSheet)) {
            refreshControls();
            afterChange();
        }
        return;
    case 4:
        if (m_model.FitToNeighbours()) afterChange();
        return;
    case 5:
    case 7: {
        GlyphOutline* g = m_model.symbol();
        if (!g) return;
        LangTable texts(m_context.languageCode, kLangFile);
        CDialogSetString input(m_context.languageCode, this);
        // Command 5 asks for a scale percentage and command 7 for a slant; they use texts 3 and 4
        // or 1 and 2 of "gDS_2".
        const bool scale = command == 5;
        input.m_strTitle = LoadLangString(texts, QStringLiteral("gDS_2"), scale ? 3 : 1);
        input.m_strPrompt = LoadLangString(texts, QStringLiteral("gDS_2"), scale ? 4 : 2);
        // A scale of 0.5 starts the field at "50.000000"; a slant always starts at "0".
        input.m_strText = scale ? QString::asprintf("%f", double(g->scale) * 100.0) : QStringLiteral("0");
        input.runModal = runSetString;
        if (input.DoModal() != IDOK) return;
        const double value = ParseTypedNumber(input.m_strText);
        const bool done = scale ? m_model.SetScalePercent(value) : m_model.Slant(value);
        if (done) afterChange();
        return;
    }
    case 6: {
        GlyphOutline* g = m_model.symbol();
        if (!g) return;
        uint32_t colour = g->colour;
        const bool ok =
            chooseColour ? chooseColour(colour) : RunColorDialog(colour, QString::fromLatin1(kCustomColourKey));
        // SetColour runs only when the colour dialog or hook confirmed a colour.
        if (ok && m_model.SetColour(colour)) afterChange();
        return;
    }
    case 8:
        if (m_model.FlipHorizontal()) afterChange();
        return;
    case 9:
        if (m_model.FlipVertical()) afterChange();
        return;
    case 10:
    case 11:
        if (!m_model.symbol()) return;
        // Command 11 makes the symbol hollow and command 10 makes it filled.
        if (m_model.SetHollow(command == 11)) {
            updateHollowButtons();
            afterChange();
        }
        return;
    default: return;
    }
}

void CDlgUserSymEditor::OnApplyValue() {
    // Does nothing without a way to add glyphs or without a working symbol.
    if (!addGlyph || !m_model.symbol()) return;
    readCode();
    // When Finish gives no glyph, nothing is added, but the working glyph is still cleared so the
    // next symbol starts empty.
    if (GlyphOutline* g = m_model.Finish(m_model.code)) addGlyph(*g);
    m_model.ClearWorkingGlyph();
    m_model.DeletePreview();
    afterChange();
}

void CDlgUserSymEditor::OnOK() {
    if (m_model.symbol()) {
        readCode();
        if (GlyphOutline* g = m_model.Finish(m_model.code)) {
            if (m_bEditExisting && m_pSourceGlyph) {
                // Editing writes the result back into the source glyph rather than adding a new
                // one.
                CopyGlyph(*m_pSourceGlyph, *g);
                EnsureGlyphOwnPath(*m_pSourceGlyph);
            } else if (addGlyph) {
                addGlyph(*g);
            }
        }
    }
    // The dialog closes as accepted even when there was no symbol or Finish gave none.
    done(QDialog::Accepted);
}

// Routes every accept, the default OK button included, through OnOK so the glyph is stored.
void CDlgUserSymEditor::accept() { OnOK(); }

bool CDlgUserSymEditor::eventFilter(QObject* watched, QEvent* event) {
    // Every key of the dialog goes to the canvas first: the arrows move the
    // symbol wherever the focus is.
    if (event->type() == QEvent::KeyPress && (watched == m_canvas || watched == m_codeEdit || watched == this)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the Ctrl modifier is passed on; keys the canvas does not take continue to QDialog's
        // filter.
        if (m_canvas->HandleKey(key->key(), key->modifiers() & Qt::ControlModifier)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

int RunUserSymEditor(const PanelContext& context, UserSymSheet* sheet, CDlgUserSymPanel& panel, GlyphOutline* source,
                     const std::function<void(CDlgUserSymEditor&)>& prepare) {
    CDlgUserSymEditor editor(context, &panel);
    editor.m_pSheet = sheet;
    // The lambda holds the panel by reference, which stays valid because the editor lives only
    // inside this function.
    editor.addGlyph = [&panel](const GlyphOutline& glyph) { panel.AddGlyph(glyph); };
    editor.m_bEditExisting = source != nullptr;
    editor.m_pSourceGlyph = source;
    // Runs after the fields are set and before the dialog is shown, so a caller can replace hooks
    // or inspect the editor.
    if (prepare) prepare(editor);
    return editor.DoModal();
}

}  // namespace toliva
