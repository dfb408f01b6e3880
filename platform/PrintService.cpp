/*
 * Implements the print service that offers only a PDF entry, a paged target for Qt paint devices,
 * a recording service for tests, and the process-wide choice of service. A paged target is set up
 * in its subclass's constructor through begin(), then drawn on through painter(), advanced with
 * newPage() and closed by finish(); subclass destructors call end(). The PDF target keeps the
 * whole document in memory and writes the file only when finish() succeeds. The recording target
 * paints each page into a white image kept in a Job that the test holds by shared pointer.
 * printService() returns the installed service or the PDF-only one.
 */
#include "platform/PrintService.h"

#include "platform/DialogService.h"
#include "platform/LangTable.h"
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>

namespace toliva {

// open() compares the request's printer with this same text, so the listed entry and the accepted
// one always match; an empty translation falls back to the fixed English text.
QString PdfPrinterEntryName() {
    const QString text = LangText(QStringLiteral("PRINT.xml"), QStringLiteral("gCS_1"), 11);
    return text.isEmpty() ? QStringLiteral("PDF file") : text;
}

// ---- paged targets

bool PagedPrintTarget::begin(QPagedPaintDevice* device, const PrintRequest& request) {
    m_device = device;
    // m_device is stored before the check, so after a failed begin newPage() still refuses. A NaN
    // or non-positive paper side fails the !(x > 0) test.
    if (!device || !(request.paperMillimetres.width() > 0) || !(request.paperMillimetres.height() > 0)) return false;
    device->setPageSize(QPageSize(request.paperMillimetres, QPageSize::Millimeter));
    device->setPageOrientation(request.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Without margins, painter coordinates start at the paper's top-left corner.
    device->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!m_painter.begin(device)) return false;
    // Maps one unit to a hundredth of an inch: a 1200 dpi device gives a scale of 12 device pixels
    // per unit.
    m_painter.scale(device->logicalDpiX() / kPrintUnitsPerInch, device->logicalDpiY() / kPrintUnitsPerInch);
    return true;
}

bool PagedPrintTarget::newPage() {
    if (m_done || !m_device || !m_painter.isActive()) return false;
    return m_device->newPage();
}

bool PagedPrintTarget::finish() {
    // m_done is set before ending the painter, so a second finish() returns false even when the
    // first one failed.
    if (m_done || !m_painter.isActive()) return false;
    m_done = true;
    if (!m_painter.end()) return false;
    return finished();
}

void PagedPrintTarget::end() {
    // Safe to call more than once, which lets destructors call it after finish().
    if (m_painter.isActive()) m_painter.end();
}

namespace {

// A PDF file written whole when the job finishes.
class PdfFileTarget : public PagedPrintTarget {
public:
    PdfFileTarget(const QString& path, const PrintRequest& request) : m_path(path) {
        // Everything is written into memory first, so the file at the path stays unchanged until
        // finished() runs.
        m_buffer.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        m_writer->setTitle(request.jobName);
        m_writer->setCreator(QStringLiteral("Toliva"));
        // The result is dropped here; openPdf() checks isActive() instead.
        begin(m_writer.get(), request);
    }
    // The painter must end while m_writer still exists; members are destroyed only after this
    // body.
    ~PdfFileTarget() override { end(); }
    QString outputFile() const override { return m_path; }

protected:
    // Runs after the painter has ended, once the writer has produced the whole PDF; its result
    // becomes finish()'s result.
    bool finished() override { return WriteFileSafely(m_path, m_buffer.data(), nullptr); }

private:
    QString m_path;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
};

// The file name the picker proposes: the job's name without the document's
// extension and without the characters file names cannot hold.
QString proposedPdfName(const QString& jobName) {
    QString name = jobName.trimmed();
    // " Notes.AFX " becomes "Notes", then "Notes.pdf".
    if (name.endsWith(QLatin1String(".afx"), Qt::CaseInsensitive)) name.chop(4);
    for (QChar& c : name) {
        // Control characters below 0x20 are replaced as well: "a:b" becomes "a_b".
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    }
    if (name.isEmpty()) name = QStringLiteral("Toliva");
    return name + QStringLiteral(".pdf");
}

void report(PrintOpenStatus* status, PrintOpenStatus value) {
    if (status) *status = value;
}

}  // namespace

// ---- the PDF entry

QStringList PdfPrintService::printerNames() { return {PdfPrinterEntryName()}; }

std::unique_ptr<PrintTarget> PdfPrintService::open(const PrintRequest& request, PrintOpenStatus* status) {
    // No other name is known here, so any other printer yields Failed.
    if (request.printer == PdfPrinterEntryName()) return openPdf(request, status);
    report(status, PrintOpenStatus::Failed);
    return nullptr;
}

std::unique_ptr<PagedPrintTarget> PdfPrintService::pdfTarget(const QString& path, const PrintRequest& request) {
    return std::make_unique<PdfFileTarget>(path, request);
}

std::unique_ptr<PrintTarget> PdfPrintService::openPdf(const PrintRequest& request, PrintOpenStatus* status) {
    FileDialogRequest pick;
    pick.save = true;
    pick.filter = QStringLiteral("PDF (*.pdf)|*.pdf||");
    pick.defaultExtension = QStringLiteral("pdf");
    pick.defaultName = proposedPdfName(request.jobName);
    pick.owner = request.owner;
    QString path;
    // Both a cancelled picker and an empty path count as Cancelled.
    if (!dialogService().pickFile(pick, &path) || path.isEmpty()) {
        report(status, PrintOpenStatus::Cancelled);
        return nullptr;
    }
    std::unique_ptr<PagedPrintTarget> target = pdfTarget(path, request);
    // begin() fails, for example, for a paper side of zero.
    if (!target || !target->isActive()) {
        report(status, PrintOpenStatus::Failed);
        return nullptr;
    }
    report(status, PrintOpenStatus::Opened);
    return target;
}

// ---- recording

namespace {

class RecordingTarget : public PrintTarget {
public:
    RecordingTarget(std::shared_ptr<RecordingPrintService::Job> job, double pixelsPerUnit)
        : m_job(std::move(job)), m_pixelsPerUnit(pixelsPerUnit) {
        QSizeF mm = m_job->request.paperMillimetres;
        if (m_job->request.landscape) mm.transpose();
        // A4 portrait at 0.25 pixels per unit: 210 / 25.4 * 100 * 0.25 ≈ 206.7, giving 207 by 292
        // pixels; landscape swaps this to 292 by 207. qMax keeps each side at least 1.
        m_size = QSize(qMax(1, qRound(mm.width() / 25.4 * kPrintUnitsPerInch * pixelsPerUnit)),
                       qMax(1, qRound(mm.height() / 25.4 * kPrintUnitsPerInch * pixelsPerUnit)));
        startPage();
    }
    ~RecordingTarget() override {
        if (m_painter.isActive()) m_painter.end();
    }

    QPainter* painter() override { return &m_painter; }
    bool newPage() override {
        if (m_job->finished) return false;
        // The painter's transform carries over to the next page, as on a device.
        const QTransform transform = m_painter.worldTransform();
        m_painter.end();
        startPage();
        m_painter.setWorldTransform(transform);
        // Counts only the calls that started a page, so it stays one less than the number of
        // pages.
        ++m_job->newPages;
        return true;
    }
    bool finish() override {
        if (m_job->finished) return false;
        // After this, newPage() and finish() both return false because finished is set.
        m_painter.end();
        m_job->finished = true;
        return true;
    }

private:
    void startPage() {
        // Every page is a new white image of the same size, with the painter's scale applied
        // again.
        m_job->pages.emplace_back(m_size, QImage::Format_ARGB32_Premultiplied);
        m_job->pages.back().fill(Qt::white);
        m_painter.begin(&m_job->pages.back());
        m_painter.scale(m_pixelsPerUnit, m_pixelsPerUnit);
    }

    std::shared_ptr<RecordingPrintService::Job> m_job;
    double m_pixelsPerUnit;
    QSize m_size;
    QPainter m_painter;
};

}  // namespace

std::unique_ptr<PrintTarget> RecordingPrintService::open(const PrintRequest& request, PrintOpenStatus* status) {
    // Requests are recorded even when the configured answer is not Opened.
    requests.push_back(request);
    report(status, answer);
    if (answer != PrintOpenStatus::Opened) return nullptr;
    // Shared with the target, so the test can still read the pages after the target is destroyed.
    auto job = std::make_shared<Job>();
    job->request = request;
    jobs.push_back(job);
    return std::make_unique<RecordingTarget>(job, pixelsPerUnit);
}

// ---- the service in use

namespace {
PrintService* g_print = nullptr;
}

PrintService& printService() {
    // Used whenever no service is installed or after setPrintService(nullptr).
    static PdfPrintService pdfOnly;
    return g_print ? *g_print : pdfOnly;
}

void setPrintService(PrintService* service) { g_print = service; }

// Saves the installed service and restores it in the destructor, so nested scopes unwind correctly
// when destroyed in reverse order.
ScopedPrintService::ScopedPrintService(PrintService* service) : m_previous(g_print) { g_print = service; }
ScopedPrintService::~ScopedPrintService() { g_print = m_previous; }

}  // namespace toliva
