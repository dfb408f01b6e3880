// Drawing recorded into an enhanced metafile and played back must look like
// the same drawing made directly, and the file must satisfy libUEMF.
#include "EmfTestSupport.h"

#include "platform/emf/EmfCheck.h"
#include "platform/emf/EmfFormat.h"
#include "platform/emf/EmfInfo.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainterPath>

using namespace toliva::emf;
using namespace toliva::emf::test;

namespace {

// Shared size for recording, direct drawing and playback, so the two images can be compared pixel
// by pixel.
const QSize kSize(240, 180);

// A cubic and a quadratic curve filled together, then the same self-intersecting star with both
// fill rules: odd-even leaves the inner pentagon empty, winding fills it.
void curves(QPainter& p) {
    QPainterPath a;
    a.moveTo(20, 150);
    a.cubicTo(40, 10, 120, 10, 140, 150);
    a.quadTo(80, 100, 20, 150);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 200));
    p.drawPath(a);
    QPainterPath star;  // self-intersecting: the fill rule shows
    star.moveTo(190, 20);
    star.lineTo(225, 130);
    star.lineTo(150, 60);
    star.lineTo(230, 60);
    star.lineTo(155, 130);
    star.closeSubpath();
    star.setFillRule(Qt::OddEvenFill);
    p.setBrush(QColor(200, 40, 40));
    p.drawPath(star);
    // The second star is moved down 40 px so that the two fills do not overlap.
    star.translate(0, 40);
    star.setFillRule(Qt::WindingFill);
    p.setBrush(QColor(40, 160, 60));
    p.drawPath(star);
}

// Thick pens with different dash styles, caps and joins, where differences in dash placement or
// cap shape show up.
void thickDashedPens(QPainter& p) {
    QPen a(QColor(20, 20, 20), 6, Qt::DashLine, Qt::RoundCap);
    p.setPen(a);
    p.drawLine(QPointF(10, 20), QPointF(230, 30));
    QPen b(QColor(180, 0, 90), 8, Qt::DashDotLine, Qt::FlatCap);
    p.setPen(b);
    p.drawLine(QPointF(10, 60), QPointF(230, 50));
    QPen c(QColor(0, 120, 160), 5, Qt::CustomDashLine, Qt::SquareCap, Qt::MiterJoin);
    // Qt measures dash patterns in pen widths, so with width 5 this is 15, 7.5, 2.5 and 7.5 px.
    c.setDashPattern({3, 1.5, 0.5, 1.5});
    p.setPen(c);
    p.drawPolyline(QPolygonF({QPointF(20, 160), QPointF(70, 90), QPointF(120, 160), QPointF(170, 90)}));
    QPen d(QColor(90, 60, 0), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(d);
    QPainterPath wave;
    wave.moveTo(180, 170);
    wave.cubicTo(200, 80, 220, 160, 230, 90);
    p.drawPath(wave);
}

// Rectangle, ellipse, rounded rectangle, polygon and pie, each with its own pen and brush.
void filledShapes(QPainter& p) {
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(QColor(250, 200, 0));
    // Fractional coordinates check that positions are not rounded to whole pixels.
    p.drawRect(QRectF(10.5, 10.25, 80, 60));
    p.setBrush(QColor(0, 150, 250));
    p.drawEllipse(QRectF(110, 15, 110, 70));
    p.setPen(QPen(QColor(120, 0, 0), 2));
    p.setBrush(QColor(255, 150, 150));
    p.drawRoundedRect(QRectF(15, 100, 90, 60), 12, 12);
    p.setBrush(QColor(100, 200, 100));
    p.drawPolygon(QPolygonF({QPointF(130, 170), QPointF(175, 95), QPointF(225, 170)}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::darkMagenta);
    // Qt angles are in sixteenths of a degree: the pie starts at 30° and spans 120°.
    p.drawPie(QRectF(150, 110, 50, 50), 30 * 16, 120 * 16);
}

// Rotation, non-uniform scaling after a rotation, and a sheared matrix, each inside save and
// restore; the last rectangle is drawn untransformed to check that the transform really returns.
void transforms(QPainter& p) {
    p.setPen(QPen(Qt::black, 2));
    p.save();
    p.translate(70, 70);
    p.rotate(30);
    p.setBrush(QColor(220, 120, 20));
    p.drawRect(QRectF(-40, -25, 80, 50));
    p.restore();
    p.save();
    p.translate(170, 60);
    p.scale(1.8, 0.7);
    p.rotate(-20);
    p.setBrush(QColor(20, 120, 220));
    p.drawEllipse(QPointF(0, 0), 30, 30);
    p.restore();
    p.save();
    // A full matrix with shear terms, which translate, rotate and scale alone cannot produce.
    p.setTransform(QTransform(1, 0.2, 0.4, 1, 40, 110));
    p.setPen(QPen(QColor(0, 100, 0), 4, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, 120, 40));
    p.restore();
    p.setBrush(QColor(120, 0, 120));
    p.drawRect(QRectF(200, 140, 30, 30));
}

// Nested clips: a rectangle, then an intersected ellipse path, each undone by restore, and finally
// a clip rectangle under a 45° rotation.
void clipsAndRestore(QPainter& p) {
    p.save();
    p.setClipRect(QRectF(20, 20, 100, 60));
    p.setBrush(QColor(200, 0, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, 160, 120));
    p.save();
    QPainterPath round;
    round.addEllipse(QRectF(60, 30, 80, 80));
    p.setClipPath(round, Qt::IntersectClip);
    p.setBrush(QColor(0, 0, 200));
    p.drawRect(QRectF(0, 0, 240, 180));
    p.restore();
    p.setBrush(QColor(0, 160, 0));
    p.drawRect(QRectF(90, 60, 100, 100));  // still cut to the first clip
    p.restore();
    p.setBrush(QColor(240, 180, 0));
    p.drawRect(QRectF(150, 100, 80, 70));  // no clip any more
    p.save();
    p.translate(200, 40);
    p.rotate(45);
    // Under the rotation the clip rectangle becomes a diamond on the page.
    p.setClipRect(QRectF(-20, -20, 40, 40));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(-100, -100, 200, 200));
    p.restore();
}

void text(QPainter& p) {
    // Outlines are unhinted; hinted glyphs would move stems by part of a pixel.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(28);
    p.setFont(f);
    p.setPen(QColor(10, 10, 120));
    // The string includes a superscript and an integral sign, so glyphs outside plain ASCII are
    // covered.
    p.drawText(QPointF(10, 50), QStringLiteral("Toliva x² + ∫"));
    p.save();
    p.translate(60, 150);
    p.rotate(-25);
    // Smaller and italic for the rotated line, which also gives a second font.
    f.setPixelSize(22);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(150, 0, 0));
    p.drawText(QPointF(0, 0), QStringLiteral("rotated"));
    p.restore();
}

// Cosmetic pens stay the same width on the page whatever the transform.
void cosmeticPens(QPainter& p) {
    // A width of 0 makes a cosmetic pen one pixel wide.
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(QPointF(10, 10), QPointF(230, 170));
    p.save();
    // With a 3 x 2 scale, ordinary pens would be stretched, so any wrong handling of cosmetic pens
    // shows.
    p.scale(3, 2);
    QPen c(QColor(0, 0, 200), 3);
    c.setCosmetic(true);
    p.setPen(c);
    p.drawLine(QPointF(10, 80), QPointF(70, 20));
    QPen dotted(QColor(200, 0, 0), 1, Qt::DotLine);
    dotted.setCosmetic(true);
    p.setPen(dotted);
    p.drawRect(QRectF(5, 5, 60, 40));
    p.restore();
}

// Cases that have to become bitmaps: partly transparent colour, a gradient, an image, a dense
// pattern and painter opacity.
void bitmapsAndTransparency(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 255, 100));  // alpha: stored as a bitmap
    p.drawEllipse(QRectF(10, 10, 120, 100));
    QLinearGradient g(QPointF(120, 0), QPointF(230, 0));
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::yellow);
    p.setBrush(g);
    p.drawRect(QRectF(120, 20, 110, 60));
    // An 8 x 6 checkerboard scaled ten times up to 80 x 48, so any blurring or shift of the image
    // is visible.
    QImage img(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) img.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(0, 200, 0));
    p.drawImage(QRectF(20, 120, 80, 48), img);
    p.setBrush(QBrush(Qt::black, Qt::Dense4Pattern));  // no metafile hatch
    p.drawRect(QRectF(130, 110, 40, 40));
    // Opacity makes an otherwise opaque brush partly transparent, so it has to become a bitmap
    // too.
    p.setOpacity(0.5);
    p.setBrush(Qt::darkGreen);
    p.drawRect(QRectF(180, 110, 40, 60));
}

// Six hatch brushes drawn side by side, one for each line or cross style.
void hatches(QPainter& p) {
    const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::CrossPattern,
                                     Qt::BDiagPattern, Qt::FDiagPattern, Qt::DiagCrossPattern};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QBrush(QColor(0, 0, 128), styles[i]));
        p.drawRect(QRectF(8 + 40 * i, 16, 32, 64));
    }
}

struct SceneCase {
    const char* name;
    Scene draw;
};

// Each scene is both recorded and drawn directly by the tests below; the name appears in traces
// and in dump file names.
const SceneCase kScenes[] = {
    {"curves", curves},
    {"thickDashedPens", thickDashedPens},
    {"filledShapes", filledShapes},
    {"transforms", transforms},
    {"clipsAndRestore", clipsAndRestore},
    {"text", text},
    {"cosmeticPens", cosmeticPens},
    {"bitmapsAndTransparency", bitmapsAndTransparency},
    {"hatches", hatches},
};

}  // namespace

TEST(EmfRoundTrip, PlaybackMatchesDirectDrawing) {
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(c.name);
        const QByteArray emf = record(c.draw, kSize);
        const QImage direct = drawDirect(c.draw, kSize);
        EmfPlayResult result;
        // An empty target rectangle leaves the choice of target to playInto; result collects the
        // playback status.
        const QImage played = playInto(emf, kSize, QRectF(), &result);
        EXPECT_TRUE(result.valid);
        // Playback must reach the end-of-file record, not stop on an error part way through.
        EXPECT_TRUE(result.reachedEof);
        const double same = agreement(direct, played);
        // Setting TOLIVA_EMF_DUMP prints the score of each scene.
        if (qEnvironmentVariableIsSet("TOLIVA_EMF_DUMP")) printf("%s %.5f\n", c.name, same);
        EXPECT_GE(same, 0.98);
        // On failure, or when dumping, the direct and played images and a difference map are
        // written to /tmp.
        if (same < 0.98 || qEnvironmentVariableIsSet("TOLIVA_EMF_DUMP")) {
            direct.save(QStringLiteral("/tmp/emf_%1_direct.png").arg(c.name));
            played.save(QStringLiteral("/tmp/emf_%1_played.png").arg(c.name));
            QImage diff = played.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < diff.height(); ++y)
                for (int x = 0; x < diff.width(); ++x) {
                    const QRgb a = direct.pixel(x, y), b = played.pixel(x, y);
                    const int d = std::max(
                        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                    // A pixel is marked red if any channel differs by more than 16; otherwise it
                    // shows the played pixel in grey.
                    diff.setPixel(x, y, d > 16 ? qRgb(255, 0, 0) : qRgb(qGray(b), qGray(b), qGray(b)));
                }
            // The difference map is saved at double size so that single pixels are easy to see.
            diff.scaled(diff.size() * 2).save(QStringLiteral("/tmp/emf_%1_diff.png").arg(c.name));
        }
        // Something was drawn at all.
        EXPECT_GT(inkedPixels(played), 200);
    }
}

TEST(EmfRoundTrip, LibUemfAcceptsEveryRecord) {
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(c.name);
        const QByteArray emf = record(c.draw, kSize);
        const MetafileCheck check = checkEmf(emf);
        EXPECT_TRUE(check.ok) << check.problem.toStdString();
        // More than three records shows the scene produced drawing records, not just the header
        // and end of file.
        EXPECT_GT(check.records, 3);
    }
}
