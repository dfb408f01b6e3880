// The print dialog: its lists and remembered choices, the preview, printing
// through the print service (a recording one, and the PDF entry writing a
// real file), the two failures, and what OK and Cancel store.
#include "shell/dialogs/CDialogPrint.h"

#include "ShellTestSupport.h"

#include "editing/CommandCodes.h"
#include "model/draw/EqOutput.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "platform/LangTable.h"
#include "platform/PrintService.h"
#include "platform/gdiplus/Graphics.h"
#include "sheet/CKwEESheet.h"
#include "shell/dialogs/ShellEditDialogs.h"
#include "tests/common/ModelFixtures.h"
#include "tests/common/TestSupport.h"
#include "uikit/print/SystemPrintService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <memory>

namespace toliva {
namespace {

// Fixture for the print dialog tests. Each test starts with a three-line equation shown on a sheet
// and a recording print service offering two printer names. Tests build the dialog either
// directly, to call PrintEquation, or through run, to answer a modal session.
class PrintDialogTest : public test::ShellFixture {
protected:
    // The base fixture is set up first. The two names become the printer list's entries at indices
    // 0 and 1, which later tests select by index.
    void SetUp() override {
        test::ShellFixture::SetUp();
        printers.names = {QStringLiteral("Office laser"), QStringLiteral("Label writer")};
        eq = std::make_unique<EqModel>(test::builtInStyle());
        EqBuilder b(eq.get());
        for (int i = 0; i < 3; ++i) test::addSampleLine(b, i);
        // The sheet receives eq's raw pointer, so eq must outlive it; TearDown releases them in
        // the reverse order.
        sheet = std::make_unique<CKwEESheet>(app, render);
        sheet->SetEquation(eq.get());
    }
    void TearDown() override {
        // The sheet holds eq's raw pointer, so it is destroyed first, then the model it points at,
        // then the base fixture.
        sheet.reset();
        eq.reset();
        test::ShellFixture::TearDown();
    }

    // Lines enough for a page and a half of A4 at scale 1 (3 lines there
    // already).
    void makeLong() {
        // Lays out one sample line at scale 1 to measure it. A line's step is its height plus the
        // first spacing setting times the font size.
        EqModel one(test::builtInStyle());
        EqBuilder sample(&one);
        test::addSampleLine(sample, 0);
        gp::RecordingGraphics measuring;
        LayoutForOutput(render, &measuring, &one, {0, 0}, 1.0f);
        const float step = one.totalHeight + one.settings.spacing[0] * one.settings.fontSize;
        // Assume a step of 100 units and 10 page units per millimetre. Then 1.5 × (2970 − 60) /
        // 100 = 43.65, which rounds to 44 lines. lround keeps the count whole.
        const int lines = int(std::lround(1.5 * (297 * kPageUnitsPerMillimetre - 60) / step));
        EqBuilder b(eq.get());
        for (int i = 3; i < lines; ++i) test::addSampleLine(b, i);
    }
    // The target is set before OnInitDialog so initialisation sees the sheet. The dialog is
    // returned unrun, so tests can set controls and call PrintEquation themselves.
    std::unique_ptr<CDialogPrint> dialog() {
        auto dlg = std::make_unique<CDialogPrint>(context);
        dlg->m_pTarget = sheet.get();
        dlg->OnInitDialog();
        return dlg;
    }
    // Runs the dialog, answering it with act.
    int run(const std::function<int(CDialogPrint&)>& act) {
        // runModal is replaced by act, so DoModal's answer is whatever act returns after clicking
        // the dialog's buttons.
        CDialogPrint dlg(context);
        dlg.m_pTarget = sheet.get();
        dlg.runModal = act;
        return dlg.DoModal();
    }
    // Collects the text of each message shown so far, in order, so a test can compare them in one
    // check.
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto& e : messages.shown) out.push_back(e.text);
        return out;
    }

    AppContext app;
    RenderContext render = RenderContext::FromDataFolder();
    // Declared after app and render because members are initialised in declaration order and this
    // context is built from both. The job name here reappears as the print job's name and, as
    // "Orbits.pdf", as the save picker's default name.
    PrintDialogContext context{app, render, QStringLiteral("Segoe UI"), 15, QStringLiteral("Orbits.afx")};
    RecordingPrintService printers;
    // Declared after printers for the same reason: it is constructed with the recording service's
    // address.
    ScopedPrintService scopedPrinters{&printers};
    std::unique_ptr<EqModel> eq;
    std::unique_ptr<CKwEESheet> sheet;
};

TEST_F(PrintDialogTest, ListsAndRememberedChoices) {
    {
        // The block closes the key before any dialog reads the stored choices.
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kPrintKey, key));
        WriteRegDword(key, QStringLiteral("sel_printer"), 1);
        WriteRegDword(key, QStringLiteral("sel_color"), 1);
        WriteRegDword(key, QStringLiteral("sel_paper_size"), 5);
        WriteRegDword(key, QStringLiteral("sel_paper_layout"), 1);
        WriteRegDword(key, QStringLiteral("sel_scale"), 40);  // beyond the list
        WriteRegDword(key, QStringLiteral("print_centered"), 0);
    }
    // The same stored choices must come back in both languages; only the titles and the
    // fit-to-width entry change text.
    for (int lanSel : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "LanSel " << lanSel);
        app.lanSel = lanSel;
        auto dlg = dialog();
        EXPECT_EQ(dlg->windowTitle(), lanSel == 2 ? QStringLiteral("打印") : QStringLiteral("Print"));
        EXPECT_EQ(dlg->combo(CDialogPrint::kPaperSizes)->count(), kPaperCount);
        EXPECT_EQ(dlg->combo(CDialogPrint::kColours)->count(), 2);
        ASSERT_EQ(dlg->combo(CDialogPrint::kScales)->count(), kScaleCount);
        EXPECT_EQ(dlg->combo(CDialogPrint::kScales)->itemText(kScaleFitWidth),
                  lanSel == 2 ? QStringLiteral("适合宽度") : QStringLiteral("Fit to width"));
        for (int id : {int(CDialogPrint::kPortrait), int(CDialogPrint::kLandscape), int(CDialogPrint::kCentered),
                       int(CDialogPrint::kOk), int(CDialogPrint::kCancel)})
            EXPECT_FALSE(dlg->button(id)->text().isEmpty()) << id;

        QComboBox* list = dlg->combo(CDialogPrint::kPrinters);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), QStringLiteral("Office laser"));
        // sel_printer 1 selects the second name, "Label writer".
        EXPECT_EQ(list->currentIndex(), 1);
        EXPECT_EQ(dlg->combo(CDialogPrint::kColours)->currentIndex(), 1);
        EXPECT_EQ(dlg->combo(CDialogPrint::kPaperSizes)->currentIndex(), 5);
        // A stored scale of 40 matches no entry, so the scale list is left with no selection.
        EXPECT_EQ(dlg->combo(CDialogPrint::kScales)->currentIndex(), -1);
        EXPECT_FALSE(dlg->button(CDialogPrint::kPortrait)->isChecked());
        // A stored layout of 1 ticks Landscape, and print_centered 0 leaves the centre box
        // unticked.
        EXPECT_TRUE(dlg->button(CDialogPrint::kLandscape)->isChecked());
        EXPECT_FALSE(dlg->button(CDialogPrint::kCentered)->isChecked());
    }
    // The PDF entry's text in both languages.
    app.lanSel = 1;
    EXPECT_FALSE(LangText(QStringLiteral("PRINT.xml"), QStringLiteral("gCS_1"), 11).isEmpty());
}

TEST_F(PrintDialogTest, OkPrintsThenStoresTheSixValuesAndCancelStoresNone) {
    // Choices are changed and then Cancel is clicked. The lambda turns the dialog's result into
    // IDOK or IDCANCEL, so the expected IDCANCEL shows the dialog was rejected.
    EXPECT_EQ(run([](CDialogPrint& dlg) {
                  dlg.combo(CDialogPrint::kPaperSizes)->setCurrentIndex(3);
                  dlg.combo(CDialogPrint::kColours)->setCurrentIndex(1);
                  dlg.combo(CDialogPrint::kScales)->setCurrentIndex(6);
                  dlg.button(CDialogPrint::kPortrait)->click();
                  dlg.button(CDialogPrint::kCentered)->click();
                  dlg.button(CDialogPrint::kCancel)->click();
                  return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
              }),
              IDCANCEL);
    // After Cancel, nothing is written to the key and no print request is made.
    EXPECT_FALSE(test::hasValue(kPrintKey, QStringLiteral("sel_paper_size")));
    EXPECT_TRUE(printers.requests.empty());

    EXPECT_EQ(run([](CDialogPrint& dlg) {
                  dlg.combo(CDialogPrint::kPrinters)->setCurrentIndex(1);
                  dlg.combo(CDialogPrint::kPaperSizes)->setCurrentIndex(5);
                  dlg.combo(CDialogPrint::kColours)->setCurrentIndex(1);
                  dlg.combo(CDialogPrint::kScales)->setCurrentIndex(3);
                  dlg.button(CDialogPrint::kLandscape)->click();
                  dlg.button(CDialogPrint::kCentered)->click();
                  dlg.button(CDialogPrint::kOk)->click();
                  return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
              }),
              IDOK);
    // The choices are stored in the order printer, colour, paper, layout, scale, centred, matching
    // the choices made. The centred value is 0 after one click, so the box started ticked.
    EXPECT_EQ(ReadPrintChoices(), (PrintChoices{1, 1, 5, 1, 3, 0}));
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(printers.jobs.size(), 1u);
    const RecordingPrintService::Job& job = *printers.jobs.front();
    EXPECT_EQ(job.request.printer, QStringLiteral("Label writer"));
    // Paper index 5 is 148 × 210 mm. Colour index 1 gives a print without colour.
    EXPECT_EQ(job.request.paperMillimetres, QSizeF(148, 210));
    EXPECT_TRUE(job.request.landscape);
    EXPECT_FALSE(job.request.colour);
    EXPECT_EQ(job.request.jobName, QStringLiteral("Orbits.afx"));
    EXPECT_TRUE(job.finished);
    ASSERT_EQ(job.pages.size(), 1u);
    // A5 landscape at a quarter pixel per unit.
    EXPECT_EQ(job.pages[0].size(), QSize(207, 146));
}

TEST_F(PrintDialogTest, LongEquationPrintsEveryPage) {
    // Paper index 4 is the size the PDF test later reads back as A4 (595 × 842 points). Scale
    // index 0 is used with it.
    makeLong();
    auto dlg = dialog();
    dlg->combo(CDialogPrint::kPrinters)->setCurrentIndex(0);
    dlg->combo(CDialogPrint::kPaperSizes)->setCurrentIndex(4);
    dlg->button(CDialogPrint::kPortrait)->click();
    dlg->combo(CDialogPrint::kScales)->setCurrentIndex(0);
    EXPECT_EQ(dlg->PrintEquation(), CDialogPrint::Printed);
    ASSERT_EQ(printers.jobs.size(), 1u);
    const RecordingPrintService::Job& job = *printers.jobs.front();
    EXPECT_TRUE(job.finished);
    ASSERT_GE(job.pages.size(), 2u);
    // A new page is started between each pair of pages, one fewer than the pages drawn.
    EXPECT_EQ(job.newPages, int(job.pages.size()) - 1);
    // Each page must hold more than 20 dark pixels (grey below 128), so no blank page is sent.
    for (const QImage& page : job.pages) {
        int ink = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 128;
        EXPECT_GT(ink, 20);
    }
    // The sheet's own equation keeps its layout: printing lays out a copy.
    EXPECT_EQ(eq->outputMode, 0);
}

TEST_F(PrintDialogTest, NoPrinterAtTheIndexSaysSoAndPrintsNothing) {
    // With no names the printer list is empty, so OK finds no printer at the selected index.
    printers.names.clear();
    EXPECT_EQ(run([](CDialogPrint& dlg) {
                  dlg.button(CDialogPrint::kOk)->click();
                  return IDOK;
              }),
              IDOK);
    // Only this message is shown, and no request reaches the service.
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("Cannot connect the printer.")});
    EXPECT_TRUE(printers.requests.empty());
}

TEST_F(PrintDialogTest, PrinterThatCannotBeSetUpStopsThePrint) {
    // The recording service answers each open with Failed.
    printers.answer = PrintOpenStatus::Failed;
    auto dlg = dialog();
    dlg->combo(CDialogPrint::kPrinters)->setCurrentIndex(0);
    EXPECT_EQ(dlg->PrintEquation(), CDialogPrint::PrinterSetupFailed);
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("Failed to select custom printer")});
    // Exactly one request is made, and the failure stops the print before any job is made.
    EXPECT_EQ(printers.requests.size(), 1u);
    EXPECT_TRUE(printers.jobs.empty());
}

// The PDF entry with no printer on the machine: the save picker's file
// holds every page, each with its footer as text.
TEST_F(PrintDialogTest, PdfEntryWritesTheFile) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // Without both tools the test goes through TOLIVA_SKIP_UNLESS_CI with the reason streamed
    // after it.
    if (pdftotext.isEmpty() || pdfinfo.isEmpty())
        TOLIVA_SKIP_UNLESS_CI() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    PdfPrintService pdfOnly;
    // For this scope the dialog sees pdfOnly, whose only name is the PDF entry, as the check on
    // printerNames shows.
    ScopedPrintService scoped(&pdfOnly);
    makeLong();
    const QString path = home() + QStringLiteral("out/orbits.pdf");
    // The folder is made first so the file can be written. The unwritable test leaves its folder
    // missing.
    QDir().mkpath(home() + QStringLiteral("out"));
    // The scripted save picker answers with this path.
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));

    auto dlg = dialog();
    ASSERT_EQ(dlg->printerNames(), QStringList{PdfPrinterEntryName()});
    dlg->combo(CDialogPrint::kPrinters)->setCurrentIndex(0);
    dlg->combo(CDialogPrint::kPaperSizes)->setCurrentIndex(4);
    dlg->combo(CDialogPrint::kScales)->setCurrentIndex(0);
    dlg->button(CDialogPrint::kPortrait)->click();
    EXPECT_EQ(dlg->PrintEquation(), CDialogPrint::Printed);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(dialogs.fileRequests[0].save);
    // The default name keeps the job name "Orbits.afx" but ends in ".pdf".
    EXPECT_EQ(dialogs.fileRequests[0].defaultName, QStringLiteral("Orbits.pdf"));
    ASSERT_TRUE(QFileInfo::exists(path));

    QProcess info;
    info.start(pdfinfo, {path});
    // waitForFinished(-1) waits with no time limit.
    ASSERT_TRUE(info.waitForFinished(-1));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // \b keeps a count such as 20 from passing as 2. makeLong aims at a page and a half, so two
    // pages are expected.
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << infoText.toStdString();
    // A4: 595.3 x 841.9 points.
    const QRegularExpression a4(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts"));
    EXPECT_TRUE(infoText.contains(a4)) << infoText.toStdString();

    QProcess text;
    text.start(pdftotext, {path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    const QString pages = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so perPage[i] is page i + 1's text, where its
    // "Page N" footer should appear.
    const QStringList perPage = pages.split(QLatin1Char('\f'));
    ASSERT_GE(perPage.size(), 2);
    EXPECT_TRUE(perPage[0].contains(QStringLiteral("Page 1"))) << pages.toStdString();
    EXPECT_TRUE(perPage[1].contains(QStringLiteral("Page 2"))) << pages.toStdString();
}

TEST_F(PrintDialogTest, CancelledPdfPickerPrintsNothingSilently) {
    // No answer is queued for the picker, and the test expects PrintCancelled after one file
    // request, so an empty queue stands for a cancelled picker.
    PdfPrintService pdfOnly;
    ScopedPrintService scoped(&pdfOnly);
    auto dlg = dialog();
    dlg->combo(CDialogPrint::kPrinters)->setCurrentIndex(0);
    EXPECT_EQ(dlg->PrintEquation(), CDialogPrint::PrintCancelled);
    EXPECT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(messages.shown.empty());
}

// A PDF file that cannot be written is not reported as printed.
TEST_F(PrintDialogTest, UnwritablePdfFileSaysSo) {
    PdfPrintService pdfOnly;
    ScopedPrintService scoped(&pdfOnly);
    const QString path = home() + QStringLiteral("missing-folder/orbits.pdf");
    // "missing-folder" is never created, so writing the chosen file fails.
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    auto dlg = dialog();
    dlg->combo(CDialogPrint::kPrinters)->setCurrentIndex(0);
    EXPECT_EQ(dlg->PrintEquation(), CDialogPrint::PrintFailed);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The message ends with the path that could not be written.
    EXPECT_TRUE(messages.shown[0].text.endsWith(path)) << messages.shown[0].text.toStdString();
}

// "Centre on the page" through the PDF entry: the ink of the equation (above
// the footer, which sits below the bottom margin) is centred across and down
// an A4 page when the box is ticked, for one line and for several; unticked,
// it starts at the left and top margins.
TEST_F(PrintDialogTest, CentreOnThePagePlacesTheInk) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // Without pdftoppm the test goes through TOLIVA_SKIP_UNLESS_CI with the reason streamed after
    // it.
    if (pdftoppm.isEmpty()) TOLIVA_SKIP_UNLESS_CI() << "pdftoppm (poppler-utils) is not installed";
    PdfPrintService pdfOnly;
    ScopedPrintService scoped(&pdfOnly);
    QDir().mkpath(home() + QStringLiteral("out"));
    constexpr int kDpi = 72;
    // This treats kPrintMargin as hundredths of an inch. A value of 50 would give 36 pixels at 72
    // dpi.
    const double margin = kPrintMargin / 100.0 * kDpi;  // the margin in pixels

    struct Case {
        int lines;
        bool centred;
    };
    // One line and three lines, each with the box ticked and unticked.
    for (const Case c : {Case{1, true}, Case{3, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, centred " << c.centred);
        // Each case builds a new model and points the sheet at it before a dialog is made.
        eq = std::make_unique<EqModel>(test::builtInStyle());
        EqBuilder b(eq.get());
        for (int i = 0; i < c.lines; ++i) test::addSampleLine(b, i);
        // Lines aligned at the left: unticked, the box leaves them there.
        eq->settings.options[EqLayoutSettings::OptLineAlignment] = 0;
        sheet->SetEquation(eq.get());

        // Each case writes its own file, named by line count and 0 or 1 for centred.
        const QString path = home() + QStringLiteral("out/centre-%1-%2.pdf").arg(c.lines).arg(int(c.centred));
        dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
        auto dlg = dialog();
        dlg->combo(CDialogPrint::kPrinters)->setCurrentIndex(0);
        dlg->combo(CDialogPrint::kPaperSizes)->setCurrentIndex(4);
        dlg->combo(CDialogPrint::kScales)->setCurrentIndex(0);
        dlg->button(CDialogPrint::kPortrait)->click();
        // The box's starting state comes from earlier state, so it is clicked only when it differs
        // from the case.
        if (dlg->button(CDialogPrint::kCentered)->isChecked() != c.centred)
            dlg->button(CDialogPrint::kCentered)->click();
        ASSERT_EQ(dlg->PrintEquation(), CDialogPrint::Printed);

        QProcess render;
        // -gray with -singlefile writes out/centre.pgm without a page number. Each case overwrites
        // it.
        render.start(pdftoppm, {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                                QStringLiteral("-singlefile"), path, home() + QStringLiteral("out/centre")});
        ASSERT_TRUE(render.waitForFinished(-1));
        const QImage page(home() + QStringLiteral("out/centre.pgm"));
        ASSERT_FALSE(page.isNull());
        // Rows from page height minus the margin down to the bottom are skipped, so the footer's
        // ink is not counted.
        const int limit = int(page.height() - margin);  // the footer lies below
        QRect ink;
        for (int y = 0; y < limit; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        const QPointF centre = QRectF(ink).center();
        if (c.centred) {
            // Centred ink must fall within 4 pixels across and 6 down of the page's middle.
            EXPECT_NEAR(centre.x(), page.width() / 2.0, 4) << ink.x() << "," << ink.width();
            EXPECT_NEAR(centre.y(), page.height() / 2.0, 6) << ink.y() << "," << ink.height();
        } else {
            // Unticked, the ink must start at the left margin (within 4 pixels) and the top margin
            // (within 12).
            EXPECT_NEAR(ink.left(), margin, 4);
            EXPECT_NEAR(ink.top(), margin, 12);
        }
    }
}

TEST_F(PrintDialogTest, PreviewDrawsThePageInItsArea) {
    auto dlg = dialog();
    const QRect area = dlg->previewArea();
    EXPECT_EQ(area.topLeft(), QPoint(0, 1));
    EXPECT_GT(area.width(), 300);
    EXPECT_GT(area.height(), 300);
    // Changing the paper redraws the preview, and the click then sets portrait.
    dlg->combo(CDialogPrint::kPaperSizes)->setCurrentIndex(4);  // redraws
    dlg->button(CDialogPrint::kPortrait)->click();
    ASSERT_TRUE(dlg->previewReady());
    const QImage& image = dlg->previewImage();
    ASSERT_EQ(image.size(), area.size());
    EXPECT_GT(dlg->equationSize().width, 0);
    const float f = dlg->previewFit();
    const gp::PointF corner = dlg->previewCorner();
    // The fit is the smaller of the two ratios, each leaving 50 pixels of the area free. For an
    // area of 350 × 450 the ratios are 300/(210k) ≈ 1.43/k and 400/(297k) ≈ 1.35/k, so the height
    // decides.
    EXPECT_NEAR(f,
                std::min((area.width() - 50) / (210 * kPageUnitsPerMillimetre),
                         (area.height() - 50) / (297 * kPageUnitsPerMillimetre)),
                1e-4f);
    // The pixel at (2, 2) lies outside the page, in the band. The page's frame sits at the
    // corner's column, and the outer frame is one column to its left.
    EXPECT_EQ(image.pixel(2, 2), CDialogPrint::kBandColour);
    EXPECT_EQ(image.pixel(int(corner.x), int(corner.y) + 20), CDialogPrint::kPageFrameColour);
    EXPECT_EQ(image.pixel(int(corner.x) - 1, int(corner.y) + 20), CDialogPrint::kOuterFrameColour);
    // Inside the page, below the equation and above the footer: white.
    EXPECT_EQ(image.pixel(int(corner.x + 400 * f), int(corner.y + 900 * f)), qRgb(255, 255, 255));

    // An area too small for the border still draws the page the right way up.
    dlg->setPreviewArea(QRect(0, 1, 40, 30));
    // The area is 40 × 30, so both area − 50 terms are negative. The fit falls back to
    // kMinPreviewFit, and the image still matches the area.
    dlg->RenderPreview();
    EXPECT_FLOAT_EQ(dlg->previewFit(), kMinPreviewFit);
    EXPECT_EQ(dlg->previewImage().size(), QSize(40, 30));
}

// The program's service: the system's printers (none may be installed here),
// then the PDF entry; a name that is no printer does not open.
TEST_F(PrintDialogTest, SystemPrintersEndWithThePdfEntry) {
    SystemPrintService system;
    const QStringList names = system.printerNames();
    // The list is never empty because the PDF entry comes last even when the machine has no
    // printers.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.back(), PdfPrinterEntryName());
    PrintRequest request;
    request.printer = QStringLiteral("no such printer \u2013 surely");
    PrintOpenStatus status = PrintOpenStatus::Opened;
    // The open fails with a null target and a Failed status, without ever asking for a file.
    EXPECT_EQ(system.open(request, &status), nullptr);
    EXPECT_EQ(status, PrintOpenStatus::Failed);
    EXPECT_TRUE(dialogs.fileRequests.empty());
}

// The colour operators of a PDF's content streams (each FlateDecode stream
// that inflates), as the numbers that set each colour.
std::vector<std::vector<double>> pdfColourOperands(const QByteArray& pdf) {
    // Walks each "stream" … "endstream" pair. Bodies that do not inflate are skipped. For the
    // others, it records the numbers just before each colour operator.
    std::vector<std::vector<double>> colours;
    static const QByteArrayList kOperators = {"rg", "RG", "sc", "SC", "scn", "SCN", "k", "K", "g", "G"};
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream", at)) >= 0) {
        qsizetype start = at + 6;
        // The body starts after an optional CR and then an optional LF following the keyword.
        if (start < pdf.size() && pdf[start] == '\r') ++start;
        if (start < pdf.size() && pdf[start] == '\n') ++start;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0) break;
        // Searching resumes past "endstream", so the "stream" inside that word is not taken as a
        // new start.
        at = end + 9;
        // qUncompress wants the size ahead of the zlib stream; it grows the
        // buffer when the guess is short.
        QByteArray packed(4, '\0');
        // The guess is eight times the packed size, capped at 1 << 24. A 1000-byte body gives
        // 8000, written big-endian as 00 00 1F 40.
        const quint32 guess = quint32(std::min<qsizetype>((end - start) * 8, 1 << 24));
        for (int i = 0; i < 4; ++i) packed[i] = char((guess >> (24 - 8 * i)) & 0xFF);
        packed += pdf.mid(start, end - start);
        const QByteArray text = qUncompress(packed);
        // qUncompress gives an empty array when the body does not inflate, for example when it
        // uses another filter.
        if (text.isEmpty()) continue;
        std::vector<double> numbers;
        for (const QByteArray& token : text.simplified().split(' ')) {
            bool isNumber = false;
            const double value = token.toDouble(&isNumber);
            if (isNumber) {
                numbers.push_back(value);
                continue;
            }
            // Only numbers directly before the operator count. Given "0.2 0.8 0.7 rg", the result
            // holds {0.2, 0.8, 0.7}.
            if (kOperators.contains(token) && !numbers.empty()) colours.push_back(numbers);
            // A pattern's name may stand between the numbers and "scn".
            if (!token.startsWith('/')) numbers.clear();
        }
    }
    return colours;
}

// Four or more numbers are read as cyan, magenta, yellow and black from the end. Three are read as
// red, green and blue. One or two always count as grey. For example, {0, 0, 0, 0.4} and {0.5, 0.5,
// 0.5} are grey, but {0.2, 0.8, 0.7} is not.
bool isGrey(const std::vector<double>& c) {
    const size_t n = c.size();
    if (n >= 4) return c[n - 4] == 0 && c[n - 3] == 0 && c[n - 2] == 0;  // cyan, magenta, yellow
    if (n == 3) return c[0] == c[1] && c[1] == c[2];
    return true;
}

// The PDF entry of the program's service honours the monochrome choice: its
// file holds no colour operator that is not grey, where a colour print of
// the same page holds red.
TEST_F(PrintDialogTest, AMonochromePdfHoldsOnlyGrey) {
    // The program's real service is installed, and its PDF entry is opened directly, without the
    // dialog.
    SystemPrintService system;
    ScopedPrintService scoped(&system);
    struct Case {
        const char* name;
        bool colour;
        bool wantNonGrey;
    };
    // The colour case must show some non-grey operator, and the monochrome case none.
    for (const Case c : {Case{"colour", true, true}, Case{"monochrome", false, false}}) {
        SCOPED_TRACE(c.name);
        const QString path = home() + QString::fromLatin1(c.name) + QStringLiteral(".pdf");
        dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
        PrintRequest request;
        request.printer = PdfPrinterEntryName();
        request.colour = c.colour;
        request.jobName = QStringLiteral("Orbits.afx");
        // The status starts as Failed, so reading Opened proves that open set it.
        PrintOpenStatus status = PrintOpenStatus::Failed;
        std::unique_ptr<PrintTarget> target = system.open(request, &status);
        ASSERT_EQ(status, PrintOpenStatus::Opened);
        ASSERT_TRUE(target);
        QPainter* painter = target->painter();
        // A red fill, a blue line and text give the colour case non-grey operators to find.
        painter->fillRect(QRectF(100, 100, 200, 100), QColor(220, 30, 40));
        painter->setPen(QColor(20, 40, 200));
        painter->drawLine(QPointF(100, 300), QPointF(400, 320));
        painter->drawText(QPointF(100, 400), QStringLiteral("x + y"));
        // finish must succeed before the file is read.
        ASSERT_TRUE(target->finish());
        EXPECT_EQ(target->outputFile(), path);
        const QByteArray pdf = test::readFile(path);
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        const auto colours = pdfColourOperands(pdf);
        ASSERT_FALSE(colours.empty()) << "no colour operator read";
        const bool nonGrey = std::any_of(colours.begin(), colours.end(), [](const auto& v) { return !isGrey(v); });
        EXPECT_EQ(nonGrey, c.wantNonGrey);
    }
}

// The sheet's print command opens the dialog on the program's equation, with
// the document's title as the job's name; OK prints it.
class PrintCommandTest : public test::ProgramFixture {};

// Installs a one-printer recording service before the program starts. The runPrint hook stands in
// for the modal session.
TEST_F(PrintCommandTest, SheetCommandPrintsTheEquation) {
    RecordingPrintService printers;
    printers.names = {QStringLiteral("Office laser")};
    ScopedPrintService scoped(&printers);
    ASSERT_TRUE(startProgram());
    sheet().InsertLaTeXText(QStringLiteral("a^2+b^2=c^2"));
    int runs = 0;
    // The hook checks the dialog's target and printer list, then clicks OK.
    view().editDialogs()->runPrint = [&](CDialogPrint& dlg) {
        ++runs;
        EXPECT_EQ(dlg.m_pTarget, &sheet());
        EXPECT_EQ(dlg.printerNames(), printers.names);
        dlg.button(CDialogPrint::kOk)->click();
        return IDOK;
    };
    // Exactly one dialog run and one finished job are expected, named by the document's title,
    // with no messages shown.
    sheet().ExecuteCommand(CMD_PRINT);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(printers.jobs[0]->request.jobName, doc().GetTitle());
    EXPECT_TRUE(printers.jobs[0]->finished);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace toliva
