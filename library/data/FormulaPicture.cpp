#include "library/data/FormulaPicture.h"

#include "library/data/StoredFormula.h"

#include "model/draw/EqDraw.h"
#include "model/draw/EqOutput.h"
#include "model/layout/EqFonts.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/PassStop.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/emf/EmfRecorder.h"
#include "platform/gdiplus/Graphics.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace toliva {

namespace {

// The top of the laid-out equation (laid out from (0, 0); the caller holds
// the pass) drawn into a bitmap of at most kFormulaRasterPixels, at most
// kFormulaRasterWidth wide, and stored as a metafile that stretches it over
// that part's size: width x height is the whole picture's size with the
// margin, of which only the top part is drawn.
QByteArray recordTopOfPicture(EqModel* eq, double width, double height) {
    const double scale = std::min(1.0, double(kFormulaRasterWidth) / width);
    const int w = std::max(1, int(std::ceil(width * scale)));
    const double rows = double(kFormulaRasterPixels) / w;
    const double shown = std::min(height, rows / scale);
    const int h = std::max(1, int(std::floor(shown * scale)));
    QImage bitmap(w, h, QImage::Format_RGB32);
    if (bitmap.isNull()) return {};
    bitmap.fill(Qt::white);
    {
        QPainter painter(&bitmap);
        painter.scale(double(w) / width, double(h) / shown);
        gp::PainterGraphics g(&painter);
        SetPictureAntiAlias(g);
        const float m = kFormulaPictureMargin;
        for (const LinePlacement& p : eq->placements) {
            if (PassStopped()) break;
            const float y = p.y + m;
            if (y - p.ascent > float(shown) || y + p.descent < 0) continue;
            DrawElement(p.head, g, p.x + m, y, nullptr, 1.0f, false);
        }
    }
    if (PassStopped()) return {};
    const QSizeF size(width, shown);
    emf::EmfRecorder recorder(size);
    {
        QPainter painter(&recorder);
        painter.drawImage(QRectF(QPointF(0, 0), size), bitmap);
    }
    return recorder.toEmf();
}

// Lays the lines out for output at scale 1 from (0, 0), as a picture lays
// them out, from the first on until they are taller than limit (all of them
// when they are not): only those lines are placed. Whether all were.
bool layOutTop(gp::Graphics* graphics, EqModel* eq, double limit) {
    eq->outputMode = 1;
    eq->phantomColour = 0x00FFFFFF;
    MeasureFontMetrics(graphics, eq);
    eq->needsLayout = 1;
    eq->minScale = eq->settings.size2 / eq->settings.fontSize;
    const float gap = SpacingOf(eq, SpacingLineGap) * eq->settings.fontSize;
    eq->placements.clear();
    eq->widestLine = 0;
    eq->totalHeight = -gap;
    float top = 0;
    for (EqElement* head : eq->lines) {
        if (PassStopped() || double(eq->totalHeight) > limit) return false;
        head->viewLayoutKept = false;
        LayoutElement(head, graphics, 1.0f, 0);
        LinePlacement p;
        p.head = head;
        p.y = top + head->chainAscent;
        p.width = head->chainWidth;
        p.ascent = head->chainAscent;
        p.descent = head->chainDescent;
        eq->placements.push_back(p);
        top = p.y + gap + head->chainDescent;
        eq->widestLine = std::max(eq->widestLine, head->chainWidth);
        eq->totalHeight += gap + head->chainAscent + head->chainDescent;
    }
    AlignEquationLines(eq, 0, 0, eq->widestLine, eq->totalHeight);
    return true;
}

}  // namespace

QByteArray RecordFormulaPicture(const RenderContext& render, EqModel* eq) {
    if (!eq) return {};
    // Every list picture is drawn at the same size, whatever the style.
    const float oldSize = eq->settings.fontSize;
    eq->settings.fontSize = 12.0f;
    if (oldSize > 0) eq->settings.size2 *= 12.0f / oldSize;
    eq->settings.spacing[SpacingLineGap] = 0.5f;
    eq->outputMode = 2;

    {
        const RenderScope pass(eq, render);
        const PictureOutputFlags flags(eq);
        gp::PainterGraphics measuring(nullptr);
        SetPictureAntiAlias(measuring);
        // Only as many lines as the largest picture shows are laid out: a
        // document of thousands of lines is pictured in milliseconds.
        const bool whole = layOutTop(&measuring, eq, kFormulaVectorSide);
        if (PassStopped()) return {};
        const double width = double(eq->widestLine) + 2 * kFormulaPictureMargin;
        const double height = double(eq->totalHeight) + 2 * kFormulaPictureMargin;
        if (!std::isfinite(width) || !std::isfinite(height)) return {};
        // A large equation's vectors would make a picture of megabytes that
        // takes a second and more to play at every drawing: its top is kept
        // as a bitmap of bounded size instead.
        if (!whole || height > kFormulaVectorSide || width > kFormulaVectorSide ||
            width * height > double(kFormulaVectorPixels))
            return recordTopOfPicture(eq, width, height);
    }
    return RecordEquationMetafile(render, eq, kFormulaPictureMargin);
}

void PlayFormulaPicture(const QByteArray& emf, QPainter* painter, const QRectF& target) {
    if (!painter || emf.isEmpty()) return;
    emf::EmfPlayer::play(emf, painter, target);
}

}  // namespace toliva
