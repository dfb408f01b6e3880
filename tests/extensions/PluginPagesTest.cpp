// The two plug-ins as the program meets them: loaded by absolute path from
// the program folder, driven through their one export on a host window that
// paints them, typed into through their edit box. Set TOLIVA_SHOT_DIR to keep
// a picture of each page in each language.
#include "extensions/ExtTestSupport.h"
#include "extensions/PluginHost.h"
#include "platform/DynamicLibrary.h"
#include "platform/Utilities.h"

#include <gtest/gtest.h>

#include <QLineEdit>

using namespace toliva;
using namespace toliva::test;

namespace {

class PluginPages : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ExtFixtureBase::setDword(QStringLiteral("Software\\Toliva\\TBP"), QStringLiteral("AppUISS"), 1);
        RegKey key;
        OpenRegKey(kLanguageKey, key);
        WriteRegString(key, QStringLiteral("LanSel"), QString::number(GetParam()));
    }
    void load(const char* file) {
        ASSERT_TRUE(LoadPlugin(library, host, file));
        host.layoutPage();
        ASSERT_EQ(host.send(EXTCMD_GET_TITLE), EXTRES_DONE);
        host.setWindowTitle(host.block.strTitle);
        host.send(EXTCMD_REDRAW);
    }
    void TearDown() override {
        if (host.page) {
            EXPECT_EQ(host.send(EXTCMD_DESTROY), EXTRES_DONE);
        }
        EXPECT_EQ(host.page, nullptr);
        host.block.strTitle = QString();  // may point into the library's constants
        library.close();
    }
    void clickAt(int x, int y) {
        host.block.x = x;
        host.block.y = y;
        EXPECT_EQ(host.send(EXTCMD_BUTTON_DOWN), EXTRES_HIT);
        EXPECT_EQ(host.send(EXTCMD_BUTTON_UP), EXTRES_HIT);
    }
    QLineEdit* editBox() { return host.findChild<QLineEdit*>(QStringLiteral("1252")); }
    QImage shot(const QString& name) {
        QImage image = host.grab().toImage();
        const QByteArray dir = qgetenv("TOLIVA_SHOT_DIR");
        if (!dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/%1-%2.png").arg(name).arg(GetParam()));
        return image;
    }
    static int inkPixels(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
        return n;
    }

    DynamicLibrary library;
    PageHost host;
};

TEST_P(PluginPages, UnitConverter) {
    load("libLotra.so");
    EXPECT_EQ(host.block.strTitle, GetParam() == 2 ? QStringLiteral("单位换算") : QStringLiteral("Unit Converter"));
    ASSERT_EQ(host.send(EXTCMD_GET_HEIGHT), EXTRES_DONE);
    EXPECT_EQ(host.block.y, 520);
    // Type 1 into the base row (metre): the chosen rows follow.
    clickAt(150, 78 + 38 + 70);
    QLineEdit* edit = editBox();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisibleTo(&host));
    edit->setText(QStringLiteral("1"));
    const QImage image = shot(QStringLiteral("lotra"));
    EXPECT_GT(inkPixels(image), 5000);
}

TEST_P(PluginPages, NumberBaseConverter) {
    load("libQuend.so");
    EXPECT_EQ(host.block.strTitle,
              GetParam() == 2 ? QStringLiteral("进制转换") : QStringLiteral("Number Base Converter"));
    ASSERT_EQ(host.send(EXTCMD_GET_HEIGHT), EXTRES_DONE);
    EXPECT_EQ(host.block.y, 400);
    clickAt(150, 78 + 70);  // the decimal row's value
    QLineEdit* edit = editBox();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("255"));
    // A context menu on a row offers the colour.
    std::vector<ExtMenuItem*> list;
    host.block.pMenuList = &list;
    host.block.x = 150;
    host.block.y = 78 + 95 + 20;
    EXPECT_EQ(host.send(EXTCMD_BUILD_MENU), EXTRES_NONE);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->id, EXTMENU_SET_COLOR);
    for (ExtMenuItem* item : list) delete item;
    host.block.pMenuList = nullptr;
    const QImage image = shot(QStringLiteral("quend"));
    EXPECT_GT(inkPixels(image), 5000);
}

INSTANTIATE_TEST_SUITE_P(Languages, PluginPages, ::testing::Values(1, 2));

}  // namespace
