// Pictures of stored formulas: an equation recorded as a metafile framed
// with an 8-pixel margin, and a metafile drawn into a rectangle.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QtGlobal>

class QPainter;

namespace toliva {

class EqModel;
struct RenderContext;

// The largest picture recorded as vectors: of a taller or wider one, or one
// of more pixels, only the top is kept, as a bitmap of at most
// kFormulaRasterPixels and kFormulaRasterWidth.
constexpr double kFormulaVectorSide = 4096;
constexpr qint64 kFormulaVectorPixels = qint64(4) << 20;
constexpr qint64 kFormulaRasterPixels = qint64(1) << 20;
constexpr int kFormulaRasterWidth = 2048;

// Prepares eq for a list picture (base size 12, its second size scaled
// alike, spacing 0 set to 0.5, output mode 2) and records it antialiased,
// text as outlines, at (8, 8) on a metafile of its size plus 16 each way.
// Beyond the vector limits above the metafile instead holds one bitmap of
// the equation's top, as much as the bitmap's limits hold at scale 1 (less
// for an equation wider than kFormulaRasterWidth), stretched over that
// part's size; only the lines of that part are laid out. Empty without an
// equation, or when the thread's passes were stopped meanwhile.
QByteArray RecordFormulaPicture(const RenderContext& render, EqModel* eq);

// Plays the metafile so that its picture rectangle fills target on painter.
void PlayFormulaPicture(const QByteArray& emf, QPainter* painter, const QRectF& target);

}  // namespace toliva
