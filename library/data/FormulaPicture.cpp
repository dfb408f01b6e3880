#include "library/data/FormulaPicture.h"

#include "library/data/StoredFormula.h"

#include "model/EqModel.h"
#include "model/EqOutput.h"
#include "model/EqSpacing.h"
#include "model/RenderContext.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/emf/EmfRecorder.h"
#include "platform/gdiplus/Graphics.h"

#include <QPainter>

namespace toliva {

QByteArray RecordFormulaPicture(const RenderContext& render, EqModel* eq) {
    if (!eq) return {};
    // Every list picture is drawn at the same size, whatever the style.
    const float oldSize = eq->settings.fontSize;
    eq->settings.fontSize = 12.0f;
    if (oldSize > 0) eq->settings.size2 *= 12.0f / oldSize;
    eq->settings.spacing[SpacingLineGap] = 0.5f;
    eq->outputMode = 2;

    const RenderScope pass(eq, render);
    const PictureOutputFlags flags(eq);
    emf::EmfRecorder recorder;
    {
        gp::PainterGraphics g(static_cast<QPaintDevice*>(&recorder));
        SetPictureAntiAlias(g);
        eq->outlineText = 1;
        DrawEquation(render, gp::PointF{kFormulaPictureMargin, kFormulaPictureMargin}, g, eq, 1.0f, false, false);
        eq->outlineText = 0;
    }
    // The frame: the laid-out equation with the margin all round.
    recorder.setSize(QSizeF(double(eq->widestLine) + 2 * kFormulaPictureMargin,
                            double(eq->totalHeight) + 2 * kFormulaPictureMargin));
    return recorder.toEmf();
}

void PlayFormulaPicture(const QByteArray& emf, QPainter* painter, const QRectF& target) {
    if (!painter || emf.isEmpty()) return;
    emf::EmfPlayer::play(emf, painter, target);
}

}  // namespace toliva
