// Makes the shipped help documents: every "<language>/<name>.html" under the
// sources folder becomes "<output>/<language>/<name>.pdf" (A4, the page's
// text and tables as HTML lays them out).
//
//   genhelp --sources data/sources/help --output bin/Help
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int s = int(args.indexOf(QStringLiteral("--sources"))), o = int(args.indexOf(QStringLiteral("--output")));
    if (s < 0 || o < 0 || s + 1 >= args.size() || o + 1 >= args.size()) {
        fprintf(stderr, "usage: genhelp --sources <folder> --output <folder>\n");
        return 2;
    }
    const QDir sources(args[s + 1]);
    const QString output = args[o + 1];
    int made = 0;
    QDirIterator it(sources.path(), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString html = it.next();
        QFile file(html);
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "genhelp: cannot read %s\n", qPrintable(html));
            return 1;
        }
        QString rel = sources.relativeFilePath(html);
        rel.chop(4);
        const QString pdf = output + u'/' + rel + QStringLiteral("pdf");
        QDir().mkpath(QFileInfo(pdf).absolutePath());
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        doc.setHtml(QString::fromUtf8(file.readAll()));
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Toliva"));
        doc.print(&writer);
        if (!QFileInfo(pdf).isFile() || QFileInfo(pdf).size() == 0) {
            fprintf(stderr, "genhelp: cannot write %s\n", qPrintable(pdf));
            return 1;
        }
        ++made;
    }
    if (made == 0) {
        fprintf(stderr, "genhelp: no help sources in %s\n", qPrintable(sources.path()));
        return 1;
    }
    return 0;
}
