/*
 * Implements the print dialog: the constructor builds the controls with English fallback texts and
 * reads the stored choices into the m_n fields, and OnInitDialog, run once before the modal loop
 * or the first show, loads the language texts and lists, places the preview area, lists the
 * printers and puts the stored choices into the controls. After that, selection changes copy the
 * controls back into the m_n fields and redraw an off-screen preview picture, which paintEvent
 * copies to the dialog. OK opens a print target with the chosen paper, orientation and colour,
 * lays out a private copy of the sheet's equation, draws its pages through a footer-writing sink,
 * then stores the choices and closes. The preview and printing share the equation copy, the page
 * setup built from the m_n fields and the renderer's drawing lock.
 */
#include "shell/dialogs/CDialogPrint.h"

#include "editing/Undo.h"
#include "model/draw/EqOutput.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "platform/MessageSink.h"
#include "platform/gdiplus/Graphics.h"
#include "sheet/CKwEESheet.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace toliva {
namespace {

const QString kLangFile = QStringLiteral("PRINT.xml");
// The highest item number FillComboFromLangGroup reads from a group.
constexpr int kMaxListItems = 100;
// The preview frame's size in the dialog.
constexpr int kPreviewWidth = 440;
constexpr int kPreviewHeight = 470;

// Tags a widget with the id property that combo(), button() and DialogControl use to find it.
template <typename W>
W* withId(W* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
    return widget;
}

// A combo box's selection, or none when the index lies outside its list.
void selectIndex(QComboBox* combo, int index) {
    // A stored index that no longer fits clears the selection. For example, a stored printer 3
    // with two printers listed leaves no printer chosen, so PrintEquation later reports NoPrinter.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Pages go to a print target: every page after the first starts with a new
// page of the device. The footer is written as text, so that a PDF file
// holds it as text.
class TargetPageSink : public PrintPageSink {
public:
    explicit TargetPageSink(PrintTarget& target) : m_target(target) {}

    void startPage() override {
        // m_started is false until the first page, so only the second and later pages call
        // newPage.
        if (m_started) m_target.newPage();
        m_started = true;
    }
    void endPage() override {}
    void drawFooter(gp::Graphics&, const PageFooter& footer) override {
        // The graphics has put the painter under the footer's transform.
        QPainter* dc = m_target.painter();
        QFont font(footer.fontName);
        // The footer size is rounded to whole pixels and kept at least 1: 15.4 gives 15, and 0.3
        // gives 1.
        font.setPixelSize(std::max(1, int(std::lround(footer.size))));
        dc->save();
        dc->setFont(font);
        dc->setPen(Qt::black);
        // Right-aligned at the point, hanging below it.
        constexpr qreal kRoom = 100000;
        // A rectangle that is kRoom wide and ends at the footer point makes its right edge at.x
        // and its top edge at.y, so AlignRight and AlignTop end the text at the point and hang it
        // below.
        dc->drawText(QRectF(footer.at.x - kRoom, footer.at.y, kRoom, kRoom), Qt::AlignRight | Qt::AlignTop,
                     footer.text);
        dc->restore();
    }

private:
    PrintTarget& m_target;
    bool m_started = false;
};

// Applied to both the preview and the printer graphics, so the two are drawn the same way.
void antiAlias(gp::Graphics& g) {
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
}

}  // namespace

void FillComboFromLangGroup(QComboBox* combo, LangTable& table, const QString& groupKey) {
    if (!combo) return;
    // The first empty item ends the list, so a gap in the numbering drops every later item.
    for (int item = 1; item <= kMaxListItems; ++item) {
        const QString text = LoadLangString(table, groupKey, item);
        if (text.isEmpty()) break;
        combo->addItem(text);
    }
}

CDialogPrint::CDialogPrint(PrintDialogContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
    // The stored choices stay in the m_n fields until OnInitDialog puts them into the controls.
    const PrintChoices stored = ReadPrintChoices();
    m_nPrinter = stored.printer;
    m_nColour = stored.colour;
    m_nPaperSize = stored.paperSize;
    m_nPaperLayout = stored.paperLayout;
    m_nScale = stored.scale;
    m_nCentered = stored.centered;

    setFont(CreateMenuFont());
    // The texts the dialog shows when the language file has none.
    setWindowTitle(QStringLiteral("Print"));
    auto* preview = withId(new QFrame(this), kPreviewFrame);
    preview->setFrameShape(QFrame::NoFrame);
    preview->setFixedSize(kPreviewWidth, kPreviewHeight);

    auto* printers = withId(new QComboBox(this), kPrinters);
    auto* paper = withId(new QComboBox(this), kPaperSizes);
    auto* colours = withId(new QComboBox(this), kColours);
    auto* scales = withId(new QComboBox(this), kScales);
    auto* portrait = withId(new QRadioButton(QStringLiteral("Portrait"), this), kPortrait);
    auto* landscape = withId(new QRadioButton(QStringLiteral("Landscape"), this), kLandscape);
    auto* centered = withId(new QCheckBox(QStringLiteral("Centre on the page"), this), kCentered);
    auto* ok = withId(new QPushButton(QStringLiteral("Print"), this), kOk);
    auto* cancel = withId(new QPushButton(QStringLiteral("Cancel"), this), kCancel);
    ok->setDefault(true);
    for (QComboBox* combo : {printers, paper, colours, scales}) combo->setMinimumWidth(240);

    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(14, 14, 14, 12);
    controls->setSpacing(6);
    auto addRow = [&](int labelId, const QString& text, QWidget* field) {
        controls->addWidget(withId(new QLabel(text, this), labelId));
        controls->addWidget(field);
        controls->addSpacing(6);
    };
    addRow(kPrinterLabel, QStringLiteral("Printer:"), printers);
    addRow(kPaperLabel, QStringLiteral("Paper size:"), paper);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);
    orientation->addStretch(1);
    controls->addLayout(orientation);
    controls->addSpacing(6);
    addRow(kColourLabel, QStringLiteral("Colour:"), colours);
    addRow(kScaleLabel, QStringLiteral("Scale:"), scales);
    controls->addWidget(centered);
    controls->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    controls->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(preview);
    layout->addLayout(controls);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Radios and the check box redraw at once because clicks come only from the user.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(portrait), static_cast<QAbstractButton*>(landscape),
                               static_cast<QAbstractButton*>(centered)})
        connect(b, &QAbstractButton::clicked, this, [this] { OnSelectionChange(); });
    for (QComboBox* combo : {paper, scales})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (m_initialized) OnSelectionChange();
        });
}

CDialogPrint::~CDialogPrint() = default;

int CDialogPrint::DoModal() {
    // Initialising here means a test runner gets a dialog that already holds its texts and
    // choices; the m_initialized flag stops the later showEvent from doing it again.
    OnInitDialog();
    if (runModal) return runModal(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDialogPrint::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDialogPrint::OnInitDialog() {
    // showEvent and DoModal both call this, so it must not run twice: the combo lists would fill
    // again.
    if (m_initialized) return;
    LangTable table(m_context.app.languageCode(), kLangFile);
    static constexpr int kPairs[][2] = {{0, 1},           {kOk, 2},          {kCancel, 3},     {kPrinterLabel, 4},
                                        {kPaperLabel, 5}, {kColourLabel, 6}, {kScaleLabel, 7}, {kPortrait, 8},
                                        {kLandscape, 9},  {kCentered, 10},   {-1, -1}};
    SetDialogLangTexts(table, QStringLiteral("gCS_1"), this, kPairs);
    FillComboFromLangGroup(combo(kPaperSizes), table, QStringLiteral("gPSize"));
    FillComboFromLangGroup(combo(kColours), table, QStringLiteral("gColor"));
    FillComboFromLangGroup(combo(kScales), table, QStringLiteral("gScale"));

    // The preview takes the client area left of the frame's right edge.
    if (layout()) layout()->activate();
    if (QWidget* frame = DialogControl(this, kPreviewFrame)) {
        const QRect f = frame->geometry();
        // QRect built from two corners counts both of them. For a frame at x 0 that is 440 wide in
        // a dialog 500 high, the area runs from (0, 1) to (438, 499), which makes it 439 by 499.
        setPreviewArea(QRect(QPoint(0, 1), QPoint(f.x() + f.width() - 2, std::max(1, height() - 1))));
    }

    // The combo box is filled in the same order as m_printerNames, so its index picks the printer
    // name in PrintEquation.
    EnumeratePrinters();
    selectIndex(combo(kPrinters), m_nPrinter);
    selectIndex(combo(kColours), m_nColour);
    selectIndex(combo(kPaperSizes), m_nPaperSize);
    selectIndex(combo(kScales), m_nScale);
    button(kPortrait)->setChecked(m_nPaperLayout == PaperPortrait);
    button(kLandscape)->setChecked(m_nPaperLayout == PaperLandscape);
    DoDataExchange(false);
    // Set only at the end, so the list signals fired above do not reach OnSelectionChange.
    m_initialized = true;
}

void CDialogPrint::EnumeratePrinters() {
    m_printerNames = printService().printerNames();
    combo(kPrinters)->addItems(m_printerNames);
}

void CDialogPrint::DoDataExchange(bool saveAndValidate) {
    auto* check = button(kCentered);
    // Only the check box passes through here; the lists and radios are read by ReadControls.
    if (saveAndValidate) m_nCentered = check->isChecked() ? 1 : 0;
    else check->setChecked(m_nCentered != 0);
}

void CDialogPrint::ReadControls() {
    m_nPaperSize = combo(kPaperSizes)->currentIndex();
    // Any state other than Portrait being checked, including no radio checked, counts as
    // landscape.
    m_nPaperLayout = button(kPortrait)->isChecked() ? PaperPortrait : PaperLandscape;
    m_nColour = combo(kColours)->currentIndex();
    m_nScale = combo(kScales)->currentIndex();
}

void CDialogPrint::OnSelectionChange() {
    DoDataExchange(true);
    ReadControls();
    RenderPreview();
    // Only the preview region is repainted, from the picture RenderPreview has just drawn.
    update(m_previewArea);
}

gp::SizeF CDialogPrint::GetPaperSize() const { return toliva::GetPaperSize(m_nPaperSize, m_nPaperLayout); }

PageSetup CDialogPrint::pageSetup() const {
    PageSetup setup;
    setup.page = GetPaperSize();
    setup.scaleIndex = m_nScale;
    setup.margin = m_fMargin;
    setup.footerFont = m_context.uiFontName;
    setup.footerSize = float(m_context.uiMetric);
    setup.centred = m_nCentered != 0;
    return setup;
}

EqModel* CDialogPrint::printedEquation() {
    EqModel* source = m_pTarget ? m_pTarget->equation() : nullptr;
    if (!source) return nullptr;
    // The copy is made once and then reused by every later preview and by printing, so edits to
    // the sheet's equation after that point do not reach it.
    if (!m_printEq) {
        m_printEq = std::make_unique<EqModel>(source->settings);
        CopyEquationContent(source, m_printEq.get());
    }
    return m_printEq.get();
}

void CDialogPrint::layoutEquation(gp::Graphics& g) {
    EqModel* eq = printedEquation();
    if (!eq) return;
    LayoutForOutput(m_context.render, &g, eq, {0, 0}, 1.0f);
    // The laid-out width and height are kept for equationSize().
    m_fEqWidth = eq->widestLine;
    m_fEqHeight = eq->totalHeight;
}

void CDialogPrint::setPreviewArea(const QRect& area) {
    m_previewArea = area;
    // Clearing the ready flag makes the next paintEvent draw the preview again at the new size.
    m_bPreviewReady = false;
}

void CDialogPrint::RenderPreview() {
    if (m_previewArea.isEmpty()) return;
    // The picture is allocated again only when the area's size changes; otherwise it is just
    // refilled with white.
    if (m_preview.size() != m_previewArea.size())
        m_preview = QImage(m_previewArea.size(), QImage::Format_ARGB32_Premultiplied);
    if (m_preview.isNull()) return;
    m_preview.fill(Qt::white);

    // A default unique_lock holds nothing, so the renderer's lock is taken only when the context
    // provides one; it stays held until the picture is finished.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_context.render.drawingLock) lock = std::unique_lock<std::recursive_mutex>(*m_context.render.drawingLock);
    QPainter dc(&m_preview);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    gp::PainterGraphics g(&dc);
    antiAlias(g);
    layoutEquation(g);

    const float areaWidth = float(m_previewArea.width()), areaHeight = float(m_previewArea.height());
    const gp::SizeF paper = GetPaperSize();
    // The paper dimensions are kept at least 1, so the fitted page never has zero size.
    const float pageWidth = std::max(paper.width, 1.0f), pageHeight = std::max(paper.height, 1.0f);
    const float f = PreviewFitFactor({areaWidth, areaHeight}, {pageWidth, pageHeight});
    // The page is centred and the offsets are cut to whole pixels. For example, a 439-wide area
    // and an 850-wide page fitted at 0.4 (340 pixels) gives F = trunc(99 / 2) = 49.
    const float F = std::trunc((areaWidth - pageWidth * f) / 2), G = std::trunc((areaHeight - pageHeight * f) / 2);
    m_previewFit = f;
    m_previewCorner = {F, G};

    const gp::GraphicsState state = g.Save();
    g.TranslateTransform(F, G);
    g.ScaleTransform(f, f);
    // The preview passes no page sink, while printing passes one that writes footers.
    DrawPage(m_context.render, g, printedEquation(), pageSetup(), nullptr);
    g.Restore(state);

    // The grey around the page covers whatever the lines drew beyond it.
    const float right = F + pageWidth * f, bottom = G + pageHeight * f;
    const gp::SolidBrush band(kBandColour);
    // The four bands are left of the page, right of it, above it and below it; the last two lie
    // between F and right so they do not overlap the side bands.
    g.FillRectangle(band, 0, 0, F, areaHeight);
    g.FillRectangle(band, right, 0, areaWidth - right, areaHeight);
    g.FillRectangle(band, F, 0, right - F, G);
    g.FillRectangle(band, F, bottom, right - F, areaHeight - bottom);
    // Smoothing is turned off so the 1-pixel frames stay sharp. The inner frame hugs the page, and
    // the outer one lies one pixel further out on every side.
    g.SetSmoothingMode(gp::SmoothingModeNone);
    g.DrawRectangle(gp::Pen(kPageFrameColour, 1.0f), F, G, pageWidth * f + 1, pageHeight * f + 1);
    g.DrawRectangle(gp::Pen(kOuterFrameColour, 1.0f), F - 1, G - 1, pageWidth * f + 3, pageHeight * f + 3);
    m_bPreviewReady = true;
}

void CDialogPrint::BlitPreview(QPainter& dc) {
    if (!m_preview.isNull()) dc.drawImage(m_previewArea.topLeft(), m_preview);
}

void CDialogPrint::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_previewArea.isEmpty()) return;
    // The preview is drawn lazily after setPreviewArea or the first show.
    if (!m_bPreviewReady) RenderPreview();
    QPainter dc(this);
    BlitPreview(dc);
    // x is one pixel past the preview's right edge, so the separator line sits just outside the
    // picture.
    const int x = m_previewArea.x() + m_previewArea.width();
    dc.setPen(QColor::fromRgb(kSeparatorColour));
    dc.drawLine(x, m_previewArea.top(), x, m_previewArea.bottom());
}

void CDialogPrint::ApplyToDevMode(PrintRequest& request) {
    ReadControls();
    const PaperSize paper = PaperAt(m_nPaperSize);
    // The request gets the paper size in millimetres from the paper table, whatever the
    // orientation; orientation travels separately in landscape.
    request.paperMillimetres = QSizeF(paper.widthMm, paper.heightMm);
    request.landscape = m_nPaperLayout != PaperPortrait;
    // Only the first entry of the colour list means colour; any other index, or none selected,
    // prints without colour.
    request.colour = m_nColour == 0;
}

std::unique_ptr<PrintTarget> CDialogPrint::BuildPrinterHandles(const QString& printer, PrintOpenStatus* status) {
    PrintRequest request;
    request.printer = printer;
    request.jobName = m_context.documentTitle;
    request.owner = this;
    ApplyToDevMode(request);
    return printService().open(request, status);
}

CDialogPrint::PrintOutcome CDialogPrint::PrintEquation() {
    // The controls are read again here because the printer and colour lists have no change
    // handler, so the m_n fields could be stale.
    DoDataExchange(true);
    ReadControls();
    m_nPrinter = combo(kPrinters)->currentIndex();
    // This catches index -1, which means no printer is selected or the list is empty.
    if (m_nPrinter < 0 || m_nPrinter >= m_printerNames.size()) {
        showMessage(QStringLiteral("Cannot connect the printer."));
        return NoPrinter;
    }
    // The status starts as Failed, so a null target whose status was never set is reported as a
    // setup failure.
    PrintOpenStatus status = PrintOpenStatus::Failed;
    std::unique_ptr<PrintTarget> target = BuildPrinterHandles(m_printerNames[m_nPrinter], &status);
    if (!target) {
        if (status == PrintOpenStatus::Cancelled) return PrintCancelled;
        // Without a printer there is nothing to print on.
        showMessage(QStringLiteral("Failed to select custom printer"));
        return PrinterSetupFailed;
    }
    {
        std::unique_lock<std::recursive_mutex> lock;
        if (m_context.render.drawingLock) lock = std::unique_lock<std::recursive_mutex>(*m_context.render.drawingLock);
        gp::PainterGraphics g(target->painter());
        antiAlias(g);
        layoutEquation(g);
        TargetPageSink sink(*target);
        DrawPage(m_context.render, g, printedEquation(), pageSetup(), &sink);
    }
    // A printer that fails while printing says nothing; a PDF file that
    // cannot be written is the user's file, and the user hears of it.
    if (!target->finish() && !target->outputFile().isEmpty()) {
        LangTable table(m_context.app.languageCode(), QStringLiteral("LANG_03.xml"));
        // The text for item 2 of gMSG_2 in LANG_03.xml is followed directly by the output file
        // path.
        showMessage(LoadLangString(table, QStringLiteral("gMSG_2"), 2) + target->outputFile(), MB_OK | MB_ICONWARNING);
        return PrintFailed;
    }
    return Printed;
}

void CDialogPrint::OnOK() {
    PrintEquation();
    // The choices are stored and the dialog accepted whatever PrintEquation returned.
    StorePrintChoices(choices());
    done(QDialog::Accepted);
}

PrintChoices CDialogPrint::choices() const {
    PrintChoices c;
    // m_nPrinter changes only in PrintEquation, so before a print this is the stored printer.
    c.printer = m_nPrinter;
    c.colour = m_nColour;
    c.paperSize = m_nPaperSize;
    c.paperLayout = m_nPaperLayout;
    c.scale = m_nScale;
    c.centered = m_nCentered;
    return c;
}

QComboBox* CDialogPrint::combo(int id) const {
    // qobject_cast gives null when the control with this id is of another type.
    return qobject_cast<QComboBox*>(DialogControl(const_cast<CDialogPrint*>(this), id));
}

QAbstractButton* CDialogPrint::button(int id) const {
    return qobject_cast<QAbstractButton*>(DialogControl(const_cast<CDialogPrint*>(this), id));
}

}  // namespace toliva
