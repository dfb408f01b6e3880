#include "library/data/FormulaPicture.h"

#include "library/data/StoredFormula.h"

#include "model/draw/EqOutput.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"
#include "platform/emf/EmfPlayer.h"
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

    return RecordEquationMetafile(render, eq, kFormulaPictureMargin);
}

void PlayFormulaPicture(const QByteArray& emf, QPainter* painter, const QRectF& target) {
    if (!painter || emf.isEmpty()) return;
    emf::EmfPlayer::play(emf, painter, target);
}

}  // namespace toliva
