// The page framework: the scale, the edit box's change reports, and what a
// click on a value row opens.
#include "extensions/ExtTestSupport.h"
#include "extensions/framework/CDlgEditBox.h"
#include "extensions/framework/CKwMMCtrl.h"
#include "extensions/framework/CKwUDPage.h"
#include "extensions/framework/PageSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

using namespace toliva;
using namespace toliva::test;

namespace {

TEST(PageScale, FollowsTheMainWindowsSizeStep) {
    struct Case {
        int step;
        float screen;
        float scale;
    };
    const Case cases[] = {
        {1, 2.0f, 1.0f},
        {2, 1.0f, 1.25f},
        {3, 1.0f, 1.5f},
        {4, 1.0f, 1.75f},
        {5, 1.0f, 2.0f},
        // 0 and any other value follow the screen: 144 dpi is 1.5, 120 dpi 1.25.
        {0, 1.5f, 1.5f},
        {0, 1.25f, 1.25f},
        {0, 1.0f, 1.0f},
        {7, 1.5f, 1.5f},
        {0, 2.0f, 2.0f},
        {-3, 3.0f, 2.0f},
        {0, NAN, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageScaleFromStep(c.step, c.screen), c.scale) << "step " << c.step << " screen " << c.screen;
}

TEST(PageScale, ReadsTheStepWhereTheProgramStoresIt) {
    ScratchFolder home;
    ScratchRegistryHome registry(home.path());
    EXPECT_EQ(ReadPageScale(1.0f), 1.0f);  // missing: automatic
    ExtFixtureBase::setDword(QStringLiteral("Software\\Toliva\\TBP"), QStringLiteral("AppUISS"), 5);
    // The old place of the value is not read.
    ExtFixtureBase::setDword(QStringLiteral("Software\\Toliva\\AppSettings"), QStringLiteral("AppUISS"), 1);
    EXPECT_EQ(ReadPageScale(1.0f), 2.0f);
}

// A page of two value rows, the second with a list part, recording what the
// framework calls.
class TwoRowPage : public CKwUDPage {
public:
    explicit TwoRowPage(QWidget* host) : CKwUDPage(host, 1.0f) {}
    void BuildControls() override {
        for (int k = 1; k <= 2; ++k) {
            auto* row = new CKwMMCtrl_LabelEdit;
            row->kind = 3;
            row->subKind = k;
            row->valueType = 0;
            row->stringValue = QStringLiteral("v%1").arg(k);
            row->hasListPart = k == 2;
            AddControl(row);
        }
    }
    void Layout() override {
        for (size_t k = 0; k < m_controls.size(); ++k) {
            CKwMMCtrl* c = m_controls[k];
            c->relLeft = 0;
            c->relTop = int(k) * 95;
            c->relRight = m_width;
            c->relBottom = int(k) * 95 + 90;
        }
        CKwUDPage::Layout();
    }
    void OnValueEdited(CKwMMCtrl* c, const QString& text) override { edits.push_back({c->subKind, text}); }
    void ShowPopupList(CKwMMCtrl* c) override { popups.push_back(c->subKind); }

    std::vector<std::pair<int, QString>> edits;
    std::vector<int> popups;
};

class PageFramework : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 400);
        page = std::make_unique<TwoRowPage>(&host);
        page->Create();
        page->SetSize(300, 300);
        page->SetPosition(10, 20);
        page->Layout();
    }
    void click(int x, int y) {
        EXPECT_EQ(page->PressAt(x, y), EXTRES_HIT);
        EXPECT_EQ(page->Release(), EXTRES_HIT);
    }
    QLineEdit* edit() { return page->editBox()->edit(); }

    QWidget host;
    std::unique_ptr<TwoRowPage> page;
};

TEST_F(PageFramework, FirstChangeAfterAMoveIsNotReported) {
    click(50, 40);  // row 1, away from any list part
    ASSERT_TRUE(!page->editBox()->isHidden());
    EXPECT_EQ(edit()->text(), QStringLiteral("v1"));
    EXPECT_TRUE(page->edits.empty());  // loading the box is no edit
    edit()->setText(QStringLiteral("12"));
    ASSERT_EQ(page->edits.size(), 1u);
    EXPECT_EQ(page->edits[0], std::make_pair(1, QStringLiteral("12")));

    click(50, 135);  // row 2, its value area
    EXPECT_EQ(edit()->text(), QStringLiteral("v2"));
    EXPECT_EQ(page->edits.size(), 1u);
    edit()->setText(QStringLiteral("7"));
    ASSERT_EQ(page->edits.size(), 2u);
    EXPECT_EQ(page->edits[1], std::make_pair(2, QStringLiteral("7")));
    // The edit box sits on the row's value box.
    EXPECT_TRUE(page->controls()[1]->VisibleRect().contains(page->editBox()->geometry().center()));
}

TEST_F(PageFramework, ArrowOpensThePopupElsewhereTheEditBox) {
    const CKwMMCtrl* row = page->controls()[1];
    // The arrow: 25 .. 5 pixels from the right edge, 5 .. 21 below the top.
    const int arrowX = row->visX + row->Width() - 15, arrowY = row->visY + 12;
    click(arrowX, arrowY);
    EXPECT_EQ(page->popups, std::vector<int>{2});
    EXPECT_FALSE(!page->editBox()->isHidden());
    click(row->visX + 40, row->visY + 70);
    EXPECT_EQ(page->popups.size(), 1u);
    EXPECT_TRUE(!page->editBox()->isHidden());
    // A row without a list part opens the edit box at the same place.
    const CKwMMCtrl* first = page->controls()[0];
    click(first->visX + first->Width() - 15, first->visY + 12);
    EXPECT_EQ(page->popups.size(), 1u);
    EXPECT_EQ(page->editBox()->editing(), first);
}

TEST_F(PageFramework, EnterAndEscapeLeaveTheBoxOpen) {
    host.show();
    click(50, 40);
    ASSERT_TRUE(!page->editBox()->isHidden());
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(edit(), &press);
        EXPECT_TRUE(!page->editBox()->isHidden()) << key;
    }
}

TEST_F(PageFramework, SizeAndPositionHideTheBox) {
    click(50, 40);
    ASSERT_TRUE(!page->editBox()->isHidden());
    page->SetPosition(10, 0);
    EXPECT_FALSE(!page->editBox()->isHidden());
    click(50, 40);
    page->SetSize(200, 300);
    EXPECT_FALSE(!page->editBox()->isHidden());
}

TEST_F(PageFramework, ControlsAreClippedToThePage) {
    // A page 100 high: the second row (95 .. 185) starts inside and is cut.
    page->SetSize(300, 100);
    page->Layout();
    const CKwMMCtrl* second = page->controls()[1];
    EXPECT_EQ(second->VisibleRect(), QRect(10, 115, 300, 5));
    // Scrolled up by 50: the first row is cut at the page's top.
    page->SetPosition(10, 20);
    page->SetOrigin(0, -50);
    page->Layout();
    const CKwMMCtrl* first = page->controls()[0];
    EXPECT_EQ(first->VisibleRect(), QRect(10, 20, 300, 40));
    EXPECT_EQ(first->srcY, 50);
    // Painting copies the visible parts only.
    QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter p(&target);
    page->CopyAll(p);
    p.end();
    EXPECT_NE(target.pixel(100, 30), 0u);
    EXPECT_EQ(target.pixel(100, 10), 0u);
}

}  // namespace
