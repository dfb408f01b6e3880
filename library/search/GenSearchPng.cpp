// Draws an SVG picture of the search pages into a PNG file at its own size:
// gensearchpng <source.svg> <output.png>.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// QGuiApplication must exist before the SVG renderer and painter draw. Exit codes: 2 for a wrong
// argument count, 1 for an unreadable SVG or a failed write, 0 on success.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gensearchpng <source.svg> <output.png>\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "gensearchpng: cannot read %s\n", argv[1]);
        return 1;
    }
    // The image takes the SVG's default size and starts transparent, since a new QImage's pixels
    // are not initialised.
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The output's folder is made first. A failure here shows up as the save failing.
    QDir().mkpath(QFileInfo(out).absolutePath());
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "gensearchpng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
