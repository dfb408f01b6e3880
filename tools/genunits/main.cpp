// genunits --table units.tsv --pictures <svg folder> --output <bin folder>
// Writes ExtDat/KwUCData1.dat and ExtDat/KwUCData2.dat, and every
// <svg folder>/<name>.svg drawn as Pics/UC/<name>.bmp.
#include "UnitSource.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace toliva;

namespace {

// Status 2 marks a usage error, apart from status 1 for failed reading, parsing or writing.
int usage() {
    std::fprintf(stderr, "usage: genunits --table units.tsv --pictures <folder> --output <folder>\n");
    return 2;
}

// The target folder is created first, so ExtDat and Pics/UC need not exist beforehand;
// WriteFileSafely's reason is printed on failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString reason;
    if (!WriteFileSafely(path, bytes, &reason)) {
        std::fprintf(stderr, "genunits: cannot write %s: %s\n", qPrintable(path), qPrintable(reason));
        return false;
    }
    return true;
}

}  // namespace

// QPainter and QSvgRenderer drawing below needs a GUI application object, so one is made before
// anything else.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QString table, pictures, output;
    // Options come in pairs; a lone trailing argument is ignored, and any unknown option ends with
    // the usage text.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString opt = QString::fromLocal8Bit(argv[i]);
        const QString val = QString::fromLocal8Bit(argv[i + 1]);
        if (opt == QLatin1String("--table")) table = val;
        else if (opt == QLatin1String("--pictures")) pictures = val;
        else if (opt == QLatin1String("--output")) output = val;
        else return usage();
    }
    // --pictures is optional; without it only the two tables are written.
    if (table.isEmpty() || output.isEmpty()) return usage();

    QFile f(table);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "genunits: cannot read %s\n", qPrintable(table));
        return 1;
    }
    UnitTable english, chinese;
    QString error;
    if (!ParseUnitSource(QString::fromUtf8(f.readAll()), english, chinese, error)) {
        std::fprintf(stderr, "genunits: %s: %s\n", qPrintable(table), qPrintable(error));
        return 1;
    }
    // The English table is written first; if that write fails, the Chinese one is not attempted.
    if (!writeFile(output + QStringLiteral("/ExtDat/KwUCData1.dat"), WriteUnitTable(english)) ||
        !writeFile(output + QStringLiteral("/ExtDat/KwUCData2.dat"), WriteUnitTable(chinese)))
        return 1;

    if (!pictures.isEmpty()) {
        // Pictures are taken in name order, so the output and the first failure reported do not
        // depend on directory order.
        const QStringList svgs = QDir(pictures).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        for (const QString& name : svgs) {
            QSvgRenderer renderer(pictures + QLatin1Char('/') + name);
            if (!renderer.isValid()) {
                std::fprintf(stderr, "genunits: %s is no picture\n", qPrintable(name));
                return 1;
            }
            // Drawn on white: the page combines the picture with its button by AND.
            QImage image(renderer.defaultSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p);
            p.end();
            // completeBaseName keeps everything before the last dot, so "a.b.svg" becomes
            // "a.b.bmp".
            const QString out =
                output + QStringLiteral("/Pics/UC/") + QFileInfo(name).completeBaseName() + QStringLiteral(".bmp");
            QDir().mkpath(QFileInfo(out).absolutePath());
            // A picture that fails to load or save stops the run with status 1; the tables and any
            // bitmaps already written stay on disk.
            if (!image.save(out, "BMP")) {
                std::fprintf(stderr, "genunits: cannot write %s\n", qPrintable(out));
                return 1;
            }
        }
    }
    return 0;
}
