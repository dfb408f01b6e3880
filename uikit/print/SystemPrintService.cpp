/*
 * Adds the system's printers to the PDF print service. Printer names come first from QPrinterInfo,
 * and open() hands any name QPrinterInfo does not know to PdfPrintService::open. Both targets set
 * up a high-resolution QPrinter for the whole paper from the request and pass it to the
 * PagedPrintTarget base through begin(), which their destructors pair with end(). The PDF target
 * draws into a temporary file and copies it over the chosen path only in finished().
 */
#include "uikit/print/SystemPrintService.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace toliva {
namespace {

class PrinterTarget : public PagedPrintTarget {
public:
    PrinterTarget(const QPrinterInfo& info, const PrintRequest& request)
        : m_printer(std::make_unique<QPrinter>(info, QPrinter::HighResolution)) {
        m_printer->setDocName(request.jobName);
        m_printer->setColorMode(request.colour ? QPrinter::Color : QPrinter::GrayScale);
        // Drawing coordinates start at the paper's corner rather than at the printable area.
        m_printer->setFullPage(true);
        begin(m_printer.get(), request);
    }
    ~PrinterTarget() override {
        // A job left unfinished is not sent to the printer.
        if (isActive()) m_printer->abort();
        end();
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

// A PDF file through Qt's printer: drawn into a private file in the
// temporary folder, then written whole over the chosen one.
class PrinterPdfTarget : public PagedPrintTarget {
public:
    PrinterPdfTarget(const QString& path, const PrintRequest& request)
        : m_path(path), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
        // The scratch file is deleted when the target is destroyed.
        m_scratch.setAutoRemove(true);
        // If the scratch file cannot be created, begin() is never called.
        if (!m_scratch.open()) return;
        // Opening only creates the file and fixes its unique name; it is closed so the printer can
        // write to that name.
        m_scratch.close();
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_scratch.fileName());
        m_printer->setDocName(request.jobName);
        m_printer->setCreator(QStringLiteral("Toliva"));
        m_printer->setColorMode(request.colour ? QPrinter::Color : QPrinter::GrayScale);
        m_printer->setFullPage(true);
        begin(m_printer.get(), request);
    }
    ~PrinterPdfTarget() override { end(); }
    QString outputFile() const override { return m_path; }

protected:
    bool finished() override {
        QByteArray bytes;
        // The chosen file is written only after the scratch PDF has been read back. If either step
        // fails, finished() returns false.
        return ReadFileCapped(m_scratch.fileName(), kMaxInputFileBytes, &bytes, nullptr) &&
               WriteFileSafely(m_path, bytes, nullptr);
    }

private:
    QString m_path;
    // Declared before m_printer, so the printer is destroyed before the scratch file is removed.
    QTemporaryFile m_scratch{QDir::tempPath() + QStringLiteral("/toliva-print-XXXXXX.pdf")};
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace

std::unique_ptr<PagedPrintTarget> SystemPrintService::pdfTarget(const QString& path, const PrintRequest& request) {
    return std::make_unique<PrinterPdfTarget>(path, request);
}

QStringList SystemPrintService::printerNames() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    // The PDF entry follows the installed printers.
    names += PdfPrintService::printerNames();
    return names;
}

std::unique_ptr<PrintTarget> SystemPrintService::open(const PrintRequest& request, PrintOpenStatus* status) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(request.printer);
    // The base service gets the same status pointer and sets it itself.
    if (info.isNull()) return PdfPrintService::open(request, status);
    auto target = std::make_unique<PrinterTarget>(info, request);
    // Activity after construction decides the outcome. An inactive target is destroyed here, and
    // its destructor then skips abort().
    const bool active = target->isActive();
    if (status) *status = active ? PrintOpenStatus::Opened : PrintOpenStatus::Failed;
    if (!active) return nullptr;
    return target;
}

}  // namespace toliva
