// render: draws an equation stream, or a formula given as LaTeX, as a
// picture, PNG or SVG, and prints the picture's width, height, baseline and
// axis in pixels. LaTeX that converted with parts not understood is drawn
// all the same; what was not understood is printed and the exit code is
// kNotUnderstood.
#include "Commands.h"

#include "editing/PictureExport.h"
#include "model/draw/EqOutput.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Graphics.h"
#include "tex/LaTeX.h"
#include "tex/TeXCode.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace toliva::eqtool {
namespace {

constexpr float kDefaultScale = 4.0f;
constexpr float kMaxScale = 64.0f;

// hasLatex is kept apart from latex so that an empty --latex value still counts as the chosen
// source.
struct RenderArgs {
    QString stream;
    QString latex;
    bool hasLatex = false;
    QString output;
    float scale = kDefaultScale;
    bool markMode = false;
};

bool parseArgs(const QStringList& arguments, RenderArgs* out) {
    QStringList args = arguments;
    // The marks option is taken out of a local copy first; everything left must be option/value
    // pairs.
    out->markMode = takeMarksOption(args);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option at the end without a value fails the whole parse.
        if (i + 1 >= args.size()) return false;
        const QString value = args[++i];
        if (a == u"--stream") {
            out->stream = value;
        } else if (a == u"--latex") {
            out->latex = value;
            out->hasLatex = true;
        } else if (a == u"-o") {
            out->output = value;
        } else if (a == u"--scale") {
            bool ok = false;
            out->scale = value.toFloat(&ok);
            // !(scale > 0) also rejects NaN, since every comparison with NaN is false; 64 itself
            // is allowed.
            if (!ok || !(out->scale > 0) || out->scale > kMaxScale) {
                printError(QStringLiteral("eqtool: the scale must be a number above 0 and at most %1").arg(kMaxScale));
                return false;
            }
        } else {
            return false;
        }
    }
    // Exactly one source: a stream file or LaTeX text.
    if (out->stream.isEmpty() == !out->hasLatex) return false;
    // Only presence is checked here; runRender checks the .png or .svg ending.
    return !out->output.isEmpty();
}

EqLayoutSettings builtInStyle() {
    EqLayoutSettings s;
    SetDefaultLayoutSettings(s);
    return s;
}

// Each writer prints what went wrong.
bool writePng(const RenderContext& render, EqModel* eq, float scale, QSize size, const QString& path) {
    // Premultiplied ARGB filled with transparent leaves everything outside the drawn ink
    // transparent in the PNG.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A null image means the pixel buffer could not be allocated, which large sizes at high scales
    // can cause.
    if (image.isNull()) {
        printError(QStringLiteral("eqtool: not enough memory for a picture of %1 x %2 pixels")
                       .arg(size.width())
                       .arg(size.height()));
        return false;
    }
    image.fill(Qt::transparent);
    {
        // The graphics object is scoped to this block so that it is destroyed before the image is
        // written out.
        gp::PainterGraphics g(&image);
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
        DrawEquationPicture(render, g, eq, scale);
    }
    return writePngFile(path, image);
}

// Drawn into memory first, then written whole.
bool writeSvg(const RenderContext& render, EqModel* eq, float scale, QSize size, const QString& path) {
    // The callback records here whether its painter became active; when it did not, the callback
    // returns false without drawing.
    bool started = true;
    const QByteArray bytes = DrawSvgDocument(size, [&](QPaintDevice* device) {
        gp::PainterGraphics g(device);
        started = g.painter()->isActive();
        if (!started) return false;
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
        DrawEquationPicture(render, g, eq, scale);
        return true;
    });
    if (!started) {
        printError(QStringLiteral("eqtool: the SVG generator cannot start"));
        return false;
    }
    // Nothing reaches the output path unless the whole SVG document was produced in memory.
    return writeWholeFile(path, bytes);
}

}  // namespace

int runRender(const QStringList& arguments) {
    RenderArgs args;
    if (!parseArgs(arguments, &args)) return kUsageError;
    // The extension decides the format, in any letter case: "out.SVG" gives SVG.
    const bool svg = args.output.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    if (!svg && !args.output.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        printError(QStringLiteral("eqtool: the output must be a .png or .svg file"));
        return kUsageError;
    }
    // This check comes after argument parsing, so usage errors are reported first even without a
    // GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        printError(QStringLiteral("eqtool: render needs the font engine of a GUI application"));
        return 1;
    }

    EqModel eq(builtInStyle());
    // Set to false by readLaTeXArgument when part of the LaTeX was not understood; it only affects
    // the final exit code.
    bool understood = true;
    if (args.hasLatex) {
        // Nothing is drawn when nothing converts.
        if (!readLaTeXArgument(args.latex, &eq, &understood)) return 1;
    } else {
        QByteArray bytes;
        if (!readWholeFile(args.stream, &bytes)) return 1;
        // Notes are shown before the result is checked, so they are printed even for a damaged
        // stream.
        const bool read = LoadEquationAtomically(&eq, bytes, args.markMode);
        showNotes(&eq);
        if (!read) {
            printError(QStringLiteral("eqtool: %1: damaged equation stream").arg(args.stream));
            return 1;
        }
    }

    // A first pass that keeps nothing gives the picture's size.
    const RenderContext render = RenderContext::FromDataFolder();
    gp::RecordingGraphics measuring;
    // The metrics from this pass are the ones printed at the end; the real drawing later uses the
    // same model, context and scale.
    const EqPictureMetrics m = DrawEquationPicture(render, measuring, &eq, args.scale);
    QSize size;
    QString reason;
    // The float width and height must convert to a usable pixel size; otherwise the reason is
    // printed.
    if (!gp::PicturePixelSize(m.width, m.height, &size, &reason)) {
        showNotes(&eq);
        printError(QStringLiteral("eqtool: %1").arg(reason));
        return 1;
    }

    const bool written = svg ? writeSvg(render, &eq, args.scale, size, args.output)
                             : writePng(render, &eq, args.scale, size, args.output);
    // Notes raised while drawing are shown whether or not writing succeeded.
    showNotes(&eq);
    if (!written) return 1;
    // Printed only after a successful write, each to two decimals.
    printOut(QStringLiteral("width %1\nheight %2\nbaseline %3\naxis %4\n")
                 .arg(m.width, 0, 'f', 2)
                 .arg(m.height, 0, 'f', 2)
                 .arg(m.baseline(), 0, 'f', 2)
                 .arg(m.axis, 0, 'f', 2));
    // A picture that was fully written can still end with kNotUnderstood when the LaTeX converted
    // only in part.
    return understood ? 0 : kNotUnderstood;
}

}  // namespace toliva::eqtool
