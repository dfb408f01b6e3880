// Pictures of stored formulas: an equation recorded as a metafile framed
// with an 8-pixel margin, and a metafile drawn into a rectangle.
#pragma once

#include <QByteArray>
#include <QRectF>

class QPainter;

namespace toliva {

class EqModel;
struct RenderContext;

// Prepares eq for a list picture (base size 12, its second size scaled
// alike, spacing 0 set to 0.5, output mode 2) and records it antialiased,
// text as outlines, at (8, 8) on a metafile of its size plus 16 each way.
// Empty without an equation.
QByteArray RecordFormulaPicture(const RenderContext& render, EqModel* eq);

// Plays the metafile so that its picture rectangle fills target on painter.
void PlayFormulaPicture(const QByteArray& emf, QPainter* painter, const QRectF& target);

}  // namespace toliva
