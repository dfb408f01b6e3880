// The book search on an X server: on a fresh home the side panel's Search
// button clicked, words typed into the search page and Enter pressed, the
// first result clicked; the panel opens that page and the program keeps it
// as the last page when it ends. The program runs from a copy of the build's
// program folder; keys and clicks are real X events (xdotool). Where the
// button lies comes from the same tool bar laid out here; where the result
// lies, from the page's link colour on the screen. Pictures of the search
// are left in screenshots/.
#include "JourneySupport.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/SidePanelSlide.h"
#include "panels/CDlgToolbar.h"
#include "panels/PanelContext.h"

#include <QApplication>
#include <QColor>

#include <cstdlib>

namespace toliva {
namespace {

using test::xdotool;

// Wide enough for all of the side panel's buttons.
constexpr QSize kWideWindow{1500, 800};

// The page's result links: #1a4f9c.
bool linkColoured(const QColor& c) {
    return std::abs(c.red() - 0x1a) < 10 && std::abs(c.green() - 0x4f) < 10 && std::abs(c.blue() - 0x9c) < 10;
}

class BookSearchJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("book-search-journey"));
    }

    // Where the side panel's Search button lies on the screen; (-1, -1)
    // when the panel's tool bar has no room for it.
    QPoint searchButton() {
        const QRect panel = mainLayout().sidePanel;
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        PanelContext context;
        context.uiScale = context.dpiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
        context.programFolder = programs + QLatin1Char('/');
        const QRect bar = LayOutSidePanel(QRect(QPoint(0, 0), panel.size()), context.uiScale).toolbar;
        CDlgToolbar toolbar(nullptr, context, nullptr);
        if (!toolbar.LoadButtons(QStringLiteral("tb_rsb"))) return {-1, -1};
        toolbar.m_nSpacing = 1;  // as the panel packs it
        toolbar.resize(bar.size());
        toolbar.RecalcLayout();
        for (const auto& button : toolbar.buttons())
            if (button->command == CDlgMFCB::kCmdSearch && !button->overflow && !button->rect.isEmpty())
                return mainWindow.topLeft() + panel.topLeft() + bar.topLeft() + button->rect.center();
        return {-1, -1};
    }
};

TEST_F(BookSearchJourney, ASearchOfTheShippedBooksOpensTheFoundPage) {
    setLanguage("1");
    QProcessEnvironment env = editorEnvironment();
    // The browser's own libraries are not built with the memory checks.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               QStringLiteral("detect_leaks=0:abort_on_error=0:new_delete_type_mismatch=0:alloc_dealloc_mismatch=0"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    startEditor(programs + QStringLiteral("/toliva"), {}, env);
    ASSERT_FALSE(waitForMainWindow(kWideWindow).isEmpty()) << "the editor's window did not appear";
    const QPoint button = searchButton();
    ASSERT_GE(button.x(), 0) << "the side panel shows no Search button";

    const QStringList before = windowsOf(editor.processId());
    clickAt(button);
    const QString dialog = waitForNewWindow(before);
    ASSERT_FALSE(dialog.isEmpty()) << "the Search button opened no window";
    const QRect box = test::WindowRect(dialog);
    // The first point of the page below its search bar (whose lower edge is
    // #c8c8dc) in the colour; (-1, -1) when there is none.
    const auto belowTheBar = [&](const std::function<bool(const QColor&)>& wanted) {
        const QImage shot = test::screenshot(QString(), box);
        int y = 0;
        while (y < shot.height() && shot.pixelColor(4, y) != QColor(0xc8, 0xc8, 0xdc)) ++y;
        for (++y; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (wanted(shot.pixelColor(x, y))) return QPoint(x, y);
        return QPoint(-1, -1);
    };
    // The page is there once its bar shows, and ready once it stands still.
    ASSERT_TRUE(pollUntil([&] { return belowTheBar([](const QColor&) { return true; }).x() >= 0; }))
        << "the search page did not show";
    ASSERT_TRUE(waitForStill(box));
    test::screenshot(QStringLiteral("book-search-start-en.png"), box);

    // The words box takes the focus when the page has loaded; on a busy
    // machine that may come after the window is drawn, so the box is
    // clicked, and the words typed once it shows its focus border (#3b7dd8).
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    const auto wordsBox = [&] {
        const QImage shot = test::screenshot(QString(), box);
        const auto border = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c == QColor(0xa9, 0xb4, 0xc2) || c == QColor(0x3b, 0x7d, 0xd8);
        };
        // The boxes' row: the first line with a long run of border colour;
        // the words box is the second box on it, after the scope box.
        for (int y = 0; y < shot.height() && shot.pixelColor(4, y) != QColor(0xc8, 0xc8, 0xdc); ++y) {
            int run = 0;
            for (int x = 0; x < shot.width() && run < 40; ++x) run = border(x, y) ? run + 1 : 0;
            if (run < 40) continue;
            const int middle = y + 8;
            QList<int> edges;
            for (int x = 0; x < shot.width(); ++x)
                if (border(x, middle) && (edges.isEmpty() || x > edges.last() + 2)) edges << x;
            if (edges.size() >= 4) return QPoint(edges[2] + 12, middle);
            return QPoint(-1, -1);
        }
        return QPoint(-1, -1);
    };
    QPoint words(-1, -1);
    ASSERT_TRUE(pollUntil([&] {
        words = wordsBox();
        return words.x() >= 0;
    })) << "the search page shows no words box";
    clickAt(box.topLeft() + words);
    ASSERT_TRUE(pollUntil([&] {
        const QImage shot = test::screenshot(QString(), box);
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, words.y()) == QColor(0x3b, 0x7d, 0xd8)) return true;
        return false;
    })) << "the words box did not take the focus";
    type(QStringLiteral("Eigenvalues"));
    keys({QStringLiteral("Return")});
    QPoint link(-1, -1);
    ASSERT_TRUE(pollUntil([&] {
        link = belowTheBar(linkColoured);
        return link.x() >= 0;
    })) << "the search listed nothing";
    test::screenshot(QStringLiteral("book-search-results-en.png"), box);
    const QRect panel = mainLayout().sidePanel.translated(mainWindow.topLeft());
    const QImage pageBefore = test::screenshot(QString(), panel);
    clickAt(box.topLeft() + link);

    // The panel shows the page, and the program keeps it as the last page.
    ASSERT_TRUE(pollUntil([&] { return test::screenshot(QString(), panel) != pageBefore; }))
        << "the panel still shows the page it showed";
    test::screenshot(QStringLiteral("book-search-opened-en.png"), mainWindow);
    focusMainWindow();
    keys({QStringLiteral("ctrl+w")});
    ASSERT_TRUE(editor.waitForFinished(-1));
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_EQ(registryString(QStringLiteral("Software\\Toliva\\AppSettings"), QStringLiteral("CTSLastBookPN")),
              QStringLiteral("KwBooks\\BP\\B0018.abk"));
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
