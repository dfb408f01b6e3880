// The user symbols' windows drawn on an X server without a window manager,
// each opened the way a user opens it (real X keys and clicks): the User
// Symbols panel (F4), its New... button's symbol editor over it, the
// editor's character picker (tool 2) with its font list open, and the
// editor's Scale (tool 5) and Slant (tool 7) input boxes. Each window, and
// what shows of the window behind it, is drawn: far from all black on the
// screen as another program reads it. Where the buttons and tools lie comes
// from the same windows built here; pictures go to screenshots/.
#include "JourneySupport.h"
#include "panels/CDlgSelSym.h"
#include "panels/CDlgToolbar.h"
#include "panels/CDlgUserSymEditor.h"
#include "panels/CDlgUserSymPanel.h"
#include "panels/PanelContext.h"
#include "platform/AppContext.h"
#include "platform/Folders.h"
#include "shell/PanelContextFromSettings.h"
#include "shell/settings/AppSettings.h"
#include "uikit/LangTable.h"

#include <QApplication>
#include <QLayout>
#include <QRegion>

namespace toliva {
namespace {

// The editor's tools: pick a character, scale, slant.
constexpr int kPickTool = 2, kScaleTool = 5, kSlantTool = 7;

class UserSymbolDialogsJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("user-symbol-dialogs"));
    }

    // Where a user clicks, relative to each window's top-left corner, taken
    // from the windows built here as the program builds them (in a
    // throwaway home, so that nothing they read or keep touches the
    // program's).
    struct Places {
        QPoint newButton;              // the panel's New...
        QSize editorSize;              // the editor as laid out
        QPoint pick, scale, slant;     // the editor's tools
        QPoint fontBox, firstRow, ok;  // the picker's font box, a cell of its grid, OK
    };
    Places places() {
        test::ThrowawayHome throwaway(programs);
        Places at;
        {
            AppContext app;
            app.lanSel = 1;
            const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
            app.uiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
            AppSettings settings;
            PanelContext context;
            FillPanelContext(context, app, settings, programs + QLatin1Char('/'));

            CDlgUserSymPanel panel(nullptr, throwaway.path(), context.programFolder, context.languageCode,
                                   context.uiScale);
            panel.OnInitDialog();
            at.newButton = DialogControl(&panel, CDlgUserSymPanel::kNew)->geometry().center();

            CDlgUserSymEditor editor(context);
            editor.OnInitDialog();
            editor.layout()->activate();
            editor.resize(editor.sizeHint());
            editor.layout()->activate();
            at.editorSize = editor.size();
            CDlgToolbar* bar = editor.toolbar();
            bar->RecalcLayout();
            for (const auto& button : bar->buttons()) {
                const QPoint centre = bar->mapTo(&editor, button->rect.center());
                if (button->overflow || button->rect.isEmpty()) continue;
                if (button->command == kPickTool) at.pick = centre;
                if (button->command == kScaleTool) at.scale = centre;
                if (button->command == kSlantTool) at.slant = centre;
            }

            CDlgSelSym picker(context);
            picker.OnInitDialog();
            picker.layout()->activate();
            const QWidget* font = DialogControl(&picker, CDlgSelSym::kFontCombo);
            at.fontBox = font->mapTo(&picker, font->rect().center());
            const QWidget* grid = DialogControl(&picker, CDlgSelSym::kGrid);
            // The middle of the grid's third row, away from the blank first cells.
            const int cell = std::max(1, int(context.uiScale * 36));
            at.firstRow = grid->mapTo(&picker, QPoint(cell * 5 + cell / 2, cell * 2 + cell / 2));
            const QWidget* ok = DialogControl(&picker, CDlgSelSym::kOk);
            at.ok = ok->mapTo(&picker, ok->rect().center());
        }
        return at;
    }

    // The share of the screen's pixels within area, less the parts covered
    // by the windows in front, that are all but black; 1 when nothing of it
    // shows. Saved as screenshots/<name>.
    static double blackShare(const QRect& area, const QList<QRect>& inFront, const QString& name) {
        const QImage shot = test::screenshot(name, area);
        QRegion shown(QRect(QPoint(0, 0), area.size()));
        for (const QRect& front : inFront) shown -= front.translated(-area.topLeft());
        qint64 black = 0, all = 0;
        for (const QRect& part : shown) {
            for (int y = part.top(); y <= part.bottom() && y < shot.height(); ++y)
                for (int x = part.left(); x <= part.right() && x < shot.width(); ++x) {
                    ++all;
                    if (qGray(shot.pixel(x, y)) < 24) ++black;
                }
        }
        return all ? double(black) / double(all) : 1.0;
    }
    // Waits for a window of the editor to open after an action; its id.
    QString opened(const QStringList& before, const char* what) {
        const QString id = waitForNewWindow(before);
        EXPECT_FALSE(id.isEmpty()) << what << " did not open";
        if (!id.isEmpty()) waitForStill(test::WindowRect(id));
        return id;
    }
    // The window is gone (closed by Escape or a button).
    void gone(const QString& id) {
        EXPECT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(id); }));
    }
};

// A drawn window shows its light face with some dark text and lines; one
// left undrawn shows black.
constexpr double kMostlyBlack = 0.5;

TEST_F(UserSymbolDialogsJourney, EachWindowAndTheOneBehindItAreDrawnWithoutAWindowManager) {
    setLanguage("1");
    const Places at = places();
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";

    // F4: the User Symbols panel.
    QStringList before = windowsOf(editor.processId());
    keys({QStringLiteral("F4")});
    const QString panelId = opened(before, "the User Symbols panel");
    ASSERT_FALSE(panelId.isEmpty());
    const QRect panel = test::WindowRect(panelId);
    EXPECT_LT(blackShare(panel, {}, QStringLiteral("user-symbols-panel.png")), kMostlyBlack);

    // New...: the symbol editor in front of the panel.
    before = windowsOf(editor.processId());
    clickAt(panel.topLeft() + at.newButton);
    const QString editorId = opened(before, "the symbol editor");
    ASSERT_FALSE(editorId.isEmpty());
    const QRect symbolEditor = test::WindowRect(editorId);
    ASSERT_EQ(symbolEditor.size(), at.editorSize) << "the editor is not as large as laid out here";
    EXPECT_LT(blackShare(symbolEditor, {}, QStringLiteral("user-symbol-editor.png")), kMostlyBlack);
    EXPECT_LT(blackShare(panel, {symbolEditor}, QStringLiteral("user-symbols-panel-behind-editor.png")), kMostlyBlack)
        << "the panel behind the editor is black";

    // Tool 2: the character picker, then its font list.
    before = windowsOf(editor.processId());
    clickAt(symbolEditor.topLeft() + at.pick);
    const QString pickerId = opened(before, "the character picker");
    ASSERT_FALSE(pickerId.isEmpty());
    const QRect picker = test::WindowRect(pickerId);
    EXPECT_LT(blackShare(picker, {}, QStringLiteral("select-character.png")), kMostlyBlack);
    before = windowsOf(editor.processId());
    clickAt(picker.topLeft() + at.fontBox);
    const QString listId = opened(before, "the font list");
    ASSERT_FALSE(listId.isEmpty());
    const QRect list = test::WindowRect(listId);
    EXPECT_LT(blackShare(list, {}, QStringLiteral("select-character-font-list.png")), kMostlyBlack);
    EXPECT_LT(blackShare(picker, {list}, QStringLiteral("select-character-behind-font-list.png")), kMostlyBlack)
        << "the picker is black while its font list is open";
    keys({QStringLiteral("Escape")});
    gone(listId);
    // A character, then OK: the editor has a symbol to scale and slant.
    clickAt(picker.topLeft() + at.firstRow);
    clickAt(picker.topLeft() + at.ok);
    gone(pickerId);

    // Tools 5 and 7: the one-line input boxes in front of the editor.
    const struct {
        QPoint tool;
        const char* name;
    } inputs[] = {{at.scale, "scale"}, {at.slant, "slant"}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        waitForStill(symbolEditor);
        before = windowsOf(editor.processId());
        clickAt(symbolEditor.topLeft() + input.tool);
        const QString boxId = opened(before, "the input box");
        if (boxId.isEmpty()) continue;
        const QRect box = test::WindowRect(boxId);
        EXPECT_LT(blackShare(box, {}, QStringLiteral("user-symbol-%1-box.png").arg(QLatin1String(input.name))),
                  kMostlyBlack)
            << "the input box is black";
        EXPECT_LT(blackShare(symbolEditor, {box},
                             QStringLiteral("user-symbol-editor-behind-%1.png").arg(QLatin1String(input.name))),
                  kMostlyBlack)
            << "the editor behind the input box is black";
        keys({QStringLiteral("Escape")});
        gone(boxId);
    }

    // The editor cancelled, the panel hidden, the program ended.
    keys({QStringLiteral("Escape")});
    gone(editorId);
    stopEditor();
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
