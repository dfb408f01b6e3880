// Qt's own texts in the program's language: the desktop's catalogue put in
// and taken out again, and what a message box and the colour dialog then
// show.
#include "uikit/QtMessageSink.h"
#include "uikit/QtTranslations.h"

#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace toliva {
namespace {

// The standard buttons' texts the next box shows, in the order laid out;
// the box is then answered with Escape.
QStringList buttonsOfNextBox(unsigned flags) {
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            for (QMessageBox::StandardButton b :
                 {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
                if (QAbstractButton* button = box->button(b)) texts << button->text();
            box->reject();
            return;
        }
    });
    QtMessageSink sink;
    sink.show(QStringLiteral("?"), {}, flags, nullptr);
    return texts;
}

// The text of a dialog's Cancel button.
QString cancelOf(QDialog& dialog) {
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QAbstractButton* cancel = box->button(QDialogButtonBox::Cancel)) return cancel->text();
    return {};
}

class QtTranslationsTest : public ::testing::Test {
protected:
    // Whatever a case leaves, the next test sees Qt in English.
    void TearDown() override { ApplyQtLanguage(QStringLiteral("en")); }
};

TEST_F(QtTranslationsTest, CatalogueOfEachLanguage) {
    EXPECT_EQ(QtCatalogueName(QStringLiteral("cn")), QStringLiteral("qtbase_zh_CN"));
    for (const char* code : {"en", "", "de", "CN", "zh"}) EXPECT_TRUE(QtCatalogueName(QLatin1String(code)).isEmpty());
}

TEST_F(QtTranslationsTest, MessageBoxesAndDialogsFollowTheLanguage) {
    const QStringList english = {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")};
    EXPECT_EQ(buttonsOfNextBox(MB_YESNOCANCEL), english);

    // Chinese: the desktop's catalogue (Debian's qt6-translations-l10n).
    ASSERT_TRUE(ApplyQtLanguage(QStringLiteral("cn")))
        << "Qt's Chinese catalogue is missing (tools/install-deps.sh installs qt6-translations-l10n)";
    EXPECT_EQ(buttonsOfNextBox(MB_YESNOCANCEL),
              (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")}));
    EXPECT_EQ(buttonsOfNextBox(MB_OKCANCEL), (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    QColorDialog colours;
    EXPECT_EQ(colours.windowTitle(), QStringLiteral("选择颜色"));
    EXPECT_EQ(cancelOf(colours), QStringLiteral("取消"));
    // Twice is once: the second catalogue takes the first one's place.
    EXPECT_TRUE(ApplyQtLanguage(QStringLiteral("cn")));
    EXPECT_EQ(buttonsOfNextBox(MB_OKCANCEL), (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));

    // Back to English: the buttons of the open dialog too.
    EXPECT_TRUE(ApplyQtLanguage(QStringLiteral("en")));
    EXPECT_EQ(buttonsOfNextBox(MB_YESNOCANCEL), english);
    EXPECT_EQ(cancelOf(colours), QStringLiteral("Cancel"));
}

TEST_F(QtTranslationsTest, AMissingCatalogueLeavesQtInEnglish) {
    ASSERT_TRUE(ApplyQtLanguage(QStringLiteral("cn")));
    const test::ScratchFolder empty;
    EXPECT_FALSE(ApplyQtLanguage(QStringLiteral("cn"), empty.path()));
    EXPECT_EQ(buttonsOfNextBox(MB_OK), QStringList{QStringLiteral("OK")});
}

}  // namespace
}  // namespace toliva
