// The unit converter as a user in a German locale meets it at interface
// scale 2, played on an X server against the built program (started from a
// hard-linked copy of the program folder, with a home of its own): the page
// opened at start in the side panel, a value typed with real X keys into the
// base row converts rightly into the other rows (read back through the edit
// box and the clipboard: a point, not the locale's comma), and the last row,
// below the panel's lower edge at this scale, is reached by scrolling.
// Screenshots go to screenshots/. Runs under xvfb-run with the xcb platform
// (tests/CMakeLists.txt).
#include "JourneySupport.h"
#include "library/data/BookLibrary.h"
#include "library/data/BookTree.h"
#include "library/data/LibraryContext.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QStandardPaths>
#include <QThread>

#include <vector>

namespace toliva {
namespace {

using test::xdotool;

QString number(int v) { return QString::number(v); }

// The rows' fills on the page: the base unit row and the chosen unit rows.
constexpr QRgb kBaseRowFill = qRgb(0xFF, 0xC8, 0xB4);
constexpr QRgb kUnitRowFill = qRgb(0x8E, 0xD0, 0xFF);

class ConverterJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            TOLIVA_SKIP_UNLESS_CI() << "xclip is not on PATH (tools/install-deps.sh installs it)";
        programs = copyProgramFolder(QStringLiteral("converter-journey")) + QLatin1Char('/');
        context.programFolder = programs;
        context.userFolder = home.path() + QStringLiteral("/Toliva/");
        context.tempFolder = home.path() + QStringLiteral("/");
        context.messages = &messages;
    }

    template <typename Write>
    void withRegistry(Write write) {
        qputenv("TOLIVA_HOME", home.path().toLocal8Bit());
        RegistryStore::resetInstance();
        write();
        RegistryStore::resetInstance();
    }
    static void setString(const QString& key, const QString& name, const QString& text) {
        RegKey k;
        ASSERT_TRUE(OpenRegKey(key, k));
        ASSERT_TRUE(WriteRegString(k, name, text));
    }
    static void setDword(const QString& key, const QString& name, int value) {
        RegKey k;
        ASSERT_TRUE(OpenRegKey(key, k));
        ASSERT_TRUE(WriteRegDword(k, name, value));
    }

    // The shipped book entry of the unit converter.
    const CKwTBT* unitConverterEntry(const CKwTBT& node) {
        if (node.kind == CKwTBT::ExtensionPage && node.number == 2) return &node;
        for (const auto& child : node.children)
            if (const CKwTBT* found = unitConverterEntry(*child)) return found;
        return nullptr;
    }

    // Starts the program in the German locale and waits for its window.
    void start() {
        QProcessEnvironment env = editorEnvironment();
        env.insert(QStringLiteral("LOCPATH"), QStringLiteral(TOLIVA_BINARY_DIR "/locale"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        startEditor(programs + QStringLiteral("toliva"), {}, env);
        id = waitForWindow(QStringLiteral("Toliva"));
        ASSERT_FALSE(id.isEmpty()) << "the window did not appear";
        window = test::WindowRect(id);
        ASSERT_GT(window.width(), 600);
        QThread::msleep(2000);  // the first paint lays the window and the page out
    }
    QImage screen(const QString& name = QString()) const { return test::GrabScreen(window, name); }
    // The rows of one fill inside the window, top to bottom: each a band of
    // lines where the fill spans much of the row's width.
    std::vector<QRect> rowsOf(const QImage& shot, QRgb fill) const {
        std::vector<QRect> rows;
        QRect current;
        for (int y = window.top(); y <= window.bottom() && y < shot.height(); ++y) {
            QRect line;
            for (int x = window.left(); x <= window.right() && x < shot.width(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) == (fill & 0xFFFFFF)) line |= QRect(x, y, 1, 1);
            if (line.width() > 150) {
                current |= line;
            } else if (!current.isEmpty()) {
                if (current.height() > 20) rows.push_back(current);
                current = QRect();
            }
        }
        if (current.height() > 20) rows.push_back(current);
        return rows;
    }
    void click(QPoint at) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(at.x()), number(at.y())});
        QThread::msleep(150);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(800);
    }
    // Where a row's value lies: its white box in the lower third.
    static QPoint valueOf(const QRect& row) { return {row.center().x(), row.top() + row.height() * 5 / 6}; }
    // The text of the edit box over a row: it opens holding the row's value,
    // all selected; Ctrl+C puts that on the clipboard.
    QString valueShownIn(const QRect& row) {
        click(valueOf(row));
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        QString text;
        EXPECT_TRUE(test::runTool(QStringLiteral("xclip"),
                                  {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
                                  &text));
        return text;
    }
    // Wheel steps over a point (4 up, 5 down).
    void wheel(QPoint at, int button, int steps) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(at.x()), number(at.y())});
        for (int i = 0; i < steps; ++i) {
            xdotool({QStringLiteral("click"), number(button)});
            QThread::msleep(120);
        }
        QThread::msleep(800);
    }

    QString id;
    QRect window;
    RecordingMessageSink messages;
    LibraryContext context;
};

TEST_F(ConverterJourney, AGermanLocaleAtScaleTwoConvertsRightlyAndReachesTheLastRow) {
    // The unit converter's shipped entry, opened at start in the side panel,
    // on the power group (watt; milliwatt, kilowatt, megawatt, horsepower).
    QString file, title;
    {
        BookLibrary books(context);
        books.LoadIndexes();
        const CKwTBT* entry = unitConverterEntry(books.root());
        ASSERT_NE(entry, nullptr) << "no unit converter among the shipped books";
        file = entry->file;
        title = entry->titlePath;
    }
    withRegistry([&] {
        setString(QStringLiteral("Software\\Toliva\\Language"), QStringLiteral("LanSel"), QStringLiteral("1"));
        setDword(QStringLiteral("Software\\Toliva\\TBP"), QStringLiteral("AppUISS"), 5);
        setString(kAppSettingsKey, QStringLiteral("CTSLastBookPN"), file);
        setString(kAppSettingsKey, QStringLiteral("CTSLastBookName"), title);
        setDword(kAppSettingsKey, QStringLiteral("CTS_enhli"), 2);
        setDword(QStringLiteral("Software\\Toliva\\Ext\\MUC"), QStringLiteral("CurrentGroupI"), 10);
    });
    start();
    if (HasFatalFailure()) return;

    const QImage opened = screen(QStringLiteral("converter-journey-de-scale2.png"));
    const std::vector<QRect> baseRows = rowsOf(opened, kBaseRowFill);
    ASSERT_EQ(baseRows.size(), 1u) << "the base unit row is not on the screen";
    const QRect base = baseRows.front();
    EXPECT_GT(base.height(), 150) << "the page is not drawn at scale 2";

    // 1.5 W typed with X keys: the horsepower row, below the panel's edge,
    // shows 1.5 / 745.69987... with a point.
    click(valueOf(base));
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("1.5"));

    // Scrolled down to the end: the fourth chosen row comes into view whole.
    const QPoint overPage(base.center().x(), base.top() + 10);
    wheel(overPage, 5, 40);
    const QImage scrolled = screen(QStringLiteral("converter-journey-de-scale2-scrolled.png"));
    const std::vector<QRect> rows = rowsOf(scrolled, kUnitRowFill);
    ASSERT_GE(rows.size(), 4u) << "the last row cannot be scrolled into view";
    const QRect last = rows.back();
    EXPECT_LT(last.bottom(), window.bottom());
    EXPECT_EQ(valueShownIn(last), QStringLiteral("0.00201153"));
    // The megawatt row above it.
    EXPECT_EQ(valueShownIn(rows[rows.size() - 2]), QStringLiteral("1.5E-06"));

    // A value typed into the last row converts back into the base row.
    click(valueOf(last));
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("2"));
    wheel(overPage, 4, 40);
    const std::vector<QRect> backAtTop = rowsOf(screen(), kBaseRowFill);
    ASSERT_EQ(backAtTop.size(), 1u);
    EXPECT_EQ(valueShownIn(backAtTop.front()), QStringLiteral("1491.4"));
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
