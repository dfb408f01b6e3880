// The hit boxes the sheet keeps line by line, after random edit runs driven
// through the sheet's own entry points (typed text, structures, keys, clicks,
// drags, wheel and scroll-bar scrolling both ways, undo and redo): after every
// step they equal the boxes of a walk of every line made afresh, and the
// order they give two elements is the order of that walk. And the lines
// outside the view, which a scroll only notes where they go: read through an
// element of theirs, they stand where placing them afresh puts them.
#include "editing/Selection.h"
#include "model/layout/EqLayout.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/common/ModelFixtures.h"
#include "tests/model/EqLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace toliva {
namespace {

QString randomStep(std::mt19937& rng, QSize client) {
    static const char* const kKeys[] = {"Left",       "Right",      "Up",        "Down",     "Home",
                                        "End",        "Backspace",  "Delete",    "Enter",    "Shift+Enter",
                                        "Shift+Left", "Shift+Down", "Ctrl+Home", "Ctrl+End", "Ctrl+A",
                                        "Esc",        "Ctrl+Z",     "Ctrl+Y",    "PageDown", "PageUp"};
    static const int kStructures[] = {128, 136, 173, 174, 290, 308, 337, 369};
    static const char16_t kChars[] = u"abxyz0123=+-";
    auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    switch (pick(10)) {
    case 0: {
        QString text;
        const int n = 1 + pick(12);
        for (int i = 0; i < n; ++i) text += QChar(kChars[pick(int(std::size(kChars)) - 1)]);
        return QStringLiteral("type ") + text;
    }
    case 1: return QStringLiteral("sym 3 %1 0").arg(kStructures[pick(int(std::size(kStructures)))]);
    case 2:
    case 3: return QStringLiteral("key ") + QLatin1String(kKeys[pick(int(std::size(kKeys)))]);
    case 4: return QStringLiteral("click %1,%2").arg(pick(client.width())).arg(pick(client.height()));
    case 5:
        return QStringLiteral("drag %1,%2 %3,%4")
            .arg(pick(client.width()))
            .arg(pick(client.height()))
            .arg(pick(client.width()))
            .arg(pick(client.height()));
    case 6: return QStringLiteral("wheel %1 shift").arg(pick(2) ? 1 : -1);
    case 7: return QStringLiteral("wheel %1").arg(pick(2) ? 2 : -2);
    case 8: return QStringLiteral("scroll %1,%2").arg(pick(1500)).arg(pick(800));
    default: return pick(2) ? QStringLiteral("undo") : QStringLiteral("redo");
    }
}

bool sameBoxes(const std::vector<HitBox>& a, const std::vector<HitBox>& b, std::string* why) {
    if (a.size() != b.size()) {
        *why = "kept " + std::to_string(a.size()) + " boxes, fresh " + std::to_string(b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const HitBox& x = a[i];
        const HitBox& y = b[i];
        if (x.element != y.element || x.left != y.left || x.top != y.top || x.right != y.right ||
            x.bottom != y.bottom || x.depth != y.depth) {
            *why = "box " + std::to_string(i) + " differs";
            return false;
        }
    }
    return true;
}

// Random runs over 30 sample lines and 3 lines far wider than the view (so
// that sideways scrolling moves lines inside and outside it); check is called
// after every step with the sheet's equation and the script so far.
template <typename Check>
void randomRuns(Check check) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        for (int k = 0; k < 30; ++k) test::addSampleLine(b, k);
        for (int k = 0; k < 3; ++k) b.text(b.line(), std::u16string(200, u'w'), EqTypeCharItalic);
        AppContext app;
        auto owned = std::make_unique<HeadlessSheetBackend>();
        HeadlessSheetBackend* backend = owned.get();
        CKwEESheet sheet(app, test::programContext(), nullptr, std::move(owned));
        ShowSheetOffscreen(sheet, QSize(400, 240), &eq);
        SheetScript script(sheet, backend);

        std::mt19937 rng(seed);
        QStringList steps;
        for (int i = 0; i < 60; ++i) {
            steps << randomStep(rng, sheet.clientRect().size());
            QString error;
            ASSERT_TRUE(script.runLine(steps.back(), &error))
                << steps.back().toStdString() << ": " << error.toStdString();
            ASSERT_NE(sheet.equation(), nullptr);
            check(sheet, rng, steps.join(QLatin1Char('\n')).toStdString());
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(HitBoxesRandomTest, KeptBoxesEqualAFreshWalkAfterEveryStep) {
    randomRuns([](CKwEESheet& sheet, std::mt19937& rng, const std::string& steps) {
        EqModel* shown = sheet.equation();
        const std::vector<HitBox> kept = AllHitBoxes(shown, sheet.selection());
        SheetSelection freshSelection;
        const std::vector<HitBox> fresh = AllHitBoxes(shown, freshSelection);
        std::string why;
        ASSERT_TRUE(sameBoxes(kept, fresh, &why)) << why << " after:\n" << steps;
        // The order of a few pairs against the walk's.
        for (int n = 0; n < 20 && fresh.size() > 1; ++n) {
            const size_t x = size_t(rng() % fresh.size());
            const size_t y = size_t(rng() % fresh.size());
            EXPECT_EQ(WalksBefore(shown, sheet.selection(), fresh[x].element, fresh[y].element), x < y);
        }
    });
}

TEST(HitBoxesRandomTest, ShiftedLinesOutsideTheViewReadWhereAFreshPlacementPutsThem) {
    randomRuns([](CKwEESheet& sheet, std::mt19937&, const std::string& steps) {
        EqModel* shown = sheet.equation();
        for (const LinePlacement& p : shown->placements) {
            if (p.visible || p.head->lineBitmap) continue;
            // Where a placement at the line's point puts each element of it.
            float x = p.x;
            for (EqElement* e = p.head; e; e = e->next) {
                const gp::RectF want{x, p.y - e->ascent, e->width, e->ascent + e->descent};
                x += e->width;
                SettleLineOf(e);
                ASSERT_TRUE(e->rect.x == want.x && e->rect.y == want.y && e->rect.width == want.width &&
                            e->rect.height == want.height)
                    << "line at " << p.x << "," << p.y << " after:\n"
                    << steps;
            }
        }
    });
}

}  // namespace
}  // namespace toliva
