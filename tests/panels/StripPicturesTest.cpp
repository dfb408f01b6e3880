// The main strip's group pictures: the groups the strip shows read theirs as
// they are first drawn (and write their copy in the user folder after that
// paint), the others at the turn of the event loop after the strip's first
// paint, each cached in the user folder as before; a picture asked for sooner
// is read and cached at once.
#include "panels/CKwTBPanel.h"
#include "panels/SymbolBarTables.h"

#include "tests/common/TestSupport.h"
#include "tests/panels/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <memory>

using namespace toliva;

namespace {

constexpr int kStripWidth = 700;

class StripPicturesTest : public test::PanelHomeFixture {
protected:
    std::unique_ptr<CKwTBPanel_Scr> makeStrip() {
        auto strip = std::make_unique<CKwTBPanel_Scr>(context);
        for (int i = 0; i < kMainStripGroupCount; ++i) {
            const MainStripGroup& g = MainStripGroups()[size_t(i)];
            EXPECT_TRUE(strip->AddGroupWithPicture(g.rows, g.cols, g.cellWidth, g.cellHeight, g.id, 0, 0, g.records,
                                                   QStringLiteral("\\T%1.bmp").arg(i + 1, 2, 10, QLatin1Char('0'))));
        }
        strip->LoadGroupPictures(QStringLiteral("TAB_P"));
        strip->SetTabWidths(60, 8);
        strip->resize(kStripWidth, 189);
        return strip;
    }
    QString cacheOf(int builtIndex) const {
        return context.userFolder + QStringLiteral("TAB_P%1").arg(builtIndex + 1, 2, 10, QLatin1Char('0')) +
               context.iconSizeFolder + QStringLiteral(".bmp");
    }
};

TEST_F(StripPicturesTest, GroupsOutOfSightReadTheirPicturesAfterTheFirstPaint) {
    auto strip = makeStrip();
    for (int i = 0; i < strip->groupCount(); ++i) {
        EXPECT_TRUE(strip->group(i)->picturePending()) << i;
        EXPECT_FALSE(QFileInfo::exists(cacheOf(i))) << i;
    }
    strip->show();
    strip->grab();  // the first paint
    int seen = 0, later = 0;
    for (int i = 0; i < strip->groupCount(); ++i) {
        const CKwTBG& g = *strip->group(i);
        const bool inSight = g.x + g.width > 0 && g.x < float(kStripWidth);
        if (inSight) {
            ++seen;
            EXPECT_FALSE(g.picturePending()) << i;
            EXPECT_FALSE(g.pictureStrip().isNull()) << i;
            // Its copy for the user is written after the frame.
            EXPECT_FALSE(QFileInfo::exists(cacheOf(i))) << i;
        } else if (g.picturePending()) {
            ++later;
        }
    }
    EXPECT_GT(seen, 0);
    EXPECT_GT(later, 0) << "every group read its picture before the first paint";

    QElapsedTimer clock;
    clock.start();
    const auto anyPending = [&] {
        for (int i = 0; i < strip->groupCount(); ++i)
            if (strip->group(i)->picturePending()) return true;
        return false;
    };
    while (anyPending() && clock.elapsed() < test::kPatientWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < strip->groupCount(); ++i) {
        EXPECT_FALSE(strip->group(i)->picturePending()) << i;
        EXPECT_FALSE(strip->group(i)->pictureStrip().isNull()) << i;
        EXPECT_TRUE(QFileInfo::exists(cacheOf(i))) << i;
    }
}

TEST_F(StripPicturesTest, APictureAskedForBeforeThePaintIsReadAtOnce) {
    auto strip = makeStrip();
    CKwTBG& group = *strip->group(3);
    ASSERT_TRUE(group.picturePending());
    EXPECT_FALSE(group.pictureStrip().isNull());
    EXPECT_FALSE(group.picturePending());
    EXPECT_TRUE(QFileInfo::exists(cacheOf(3)));
    // A group drawn by another (the more-symbols picker borrows its nodes)
    // reads its owner's picture too.
    CKwTBG& other = *strip->group(5);
    ASSERT_TRUE(other.picturePending());
    const CKwTBN* borrowed = nullptr;
    for (const CKwTBN* node : other.nodes())
        if (node && node->visible && !borrowed) borrowed = node;
    ASSERT_NE(borrowed, nullptr);
    QImage canvas(64, 64, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    group.DrawSymbolPicture(painter, *borrowed, QRectF(0, 0, 64, 64));
    painter.end();
    EXPECT_FALSE(other.picturePending());
}

}  // namespace
