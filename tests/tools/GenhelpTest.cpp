// The help generator over copies of the help sources: the user guide's table
// of default keys must describe exactly the hotkey table's defaults, and its
// menu paths come from the main menu's table, so a changed default or menu
// stops the build instead of leaving the guide wrong.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <functional>

#include <gtest/gtest.h>

namespace toliva {
namespace {

struct GenhelpRun {
    int exitCode = -1;
    QString errors;
};

// Copies the help sources into the folder, lets change edit "keys.tsv" and
// changeGuide the English user guide, and runs genhelp.
GenhelpRun runOn(const test::ScratchFolder& folder, const std::function<void(QByteArray&)>& change,
                 const std::function<void(QByteArray&)>& changeGuide = {}) {
    const QString sources = folder.file(QStringLiteral("help"));
    for (const char* language : {"en", "cn"}) {
        const QString from = QStringLiteral(TOLIVA_HELP_SOURCES "/") + QLatin1String(language);
        QDir().mkpath(sources + u'/' + QLatin1String(language));
        for (const QString& name : QDir(from).entryList({QStringLiteral("*.html")}, QDir::Files))
            QFile::copy(from + u'/' + name, sources + u'/' + QLatin1String(language) + u'/' + name);
    }
    if (changeGuide) {
        const QString guide = sources + QStringLiteral("/en/Help.html");
        QByteArray text = test::readFile(guide);
        changeGuide(text);
        test::writeFile(guide, text);
    }
    QByteArray keys = test::readFile(QStringLiteral(TOLIVA_HELP_SOURCES "/keys.tsv"));
    change(keys);
    test::writeFile(sources + QStringLiteral("/keys.tsv"), keys);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GENHELP_PATH),
            {QStringLiteral("--sources"), sources, QStringLiteral("--output"), folder.file(QStringLiteral("out")),
             QStringLiteral("--languages"), QStringLiteral(TOLIVA_LANGUAGE_FILES)});
    GenhelpRun run;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = p.exitCode();
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}

TEST(Genhelp, TheKeyTableFollowsTheHotkeyDefaults) {
    const struct {
        const char* name;
        std::function<void(QByteArray&)> change;
        int exitCode;
        const char* said;
    } cases[] = {
        {"as shipped", [](QByteArray&) {}, 0, nullptr},
        {"a default without a description",
         [](QByteArray& keys) {
             const qsizetype at = keys.indexOf("\n3 128 0\t");
             keys.remove(at + 1, keys.indexOf('\n', at + 1) - at);
         },
         1, "the default key 3 128 0 has no description"},
        {"a description of no default", [](QByteArray& keys) { keys += "3 999 0\tNothing\t无\n"; }, 1,
         "describes 3 999 0, which is not a default key"},
        {"a line without both texts", [](QByteArray& keys) { keys += "3 128 0\tFraction\n"; }, 1, "expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder folder;
        const GenhelpRun run = runOn(folder, c.change);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        if (c.said) {
            EXPECT_TRUE(run.errors.contains(QLatin1String(c.said))) << run.errors.toStdString();
            continue;
        }
        for (const char* file : {"en/Help.pdf", "cn/Help.pdf", "en/OCR_Help.pdf", "cn/OCR_Help.pdf"})
            EXPECT_TRUE(test::readFile(folder.file(QStringLiteral("out/") + QLatin1String(file))).startsWith("%PDF-"))
                << file;
    }
}

// A menu path the guide writes by hand, or an entry the main menu lacks,
// stops the run: the guide names the menus through the menu's table.
TEST(Genhelp, TheGuidesMenuPathsFollowTheMainMenu) {
    const auto appending = [](const char* html) {
        return [html](QByteArray& guide) { guide.replace("</body>", QByteArray(html) + "</body>"); };
    };
    const struct {
        const char* name;
        std::function<void(QByteArray&)> changeGuide;
        const char* said;
    } cases[] = {
        {"a path written by hand", appending("<p>Edit &gt; Export as Picture...</p>"), "a menu path written by hand"},
        {"an entry the menu lacks", appending("<p><!-- menu 9999 --></p>"),
         "the main menu has no entry of the command 9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder folder;
        const GenhelpRun run = runOn(
            folder, [](QByteArray&) {}, c.changeGuide);
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.said))) << run.errors.toStdString();
    }
}

// The guides name keys through the hotkey table's names: a key written by
// hand, a name that is no key, or a default hot key named as one of the
// editor's own keys stops the run.
TEST(Genhelp, TheGuidesKeysFollowTheHotkeyTable) {
    const auto appending = [](const char* html) {
        return [html](QByteArray& guide) { guide.replace("</body>", QByteArray(html) + "</body>"); };
    };
    const struct {
        const char* name;
        std::function<void(QByteArray&)> changeGuide;
        const char* said;
    } cases[] = {
        {"a combination written by hand", appending("<p>Ctrl+Q quits</p>"), "\"Ctrl+Q quits\" written by hand"},
        {"a function key written by hand", appending("<p>F9 does</p>"), "\"F9 does\" written by hand"},
        {"a key that is no key", appending("<p><!-- key ctrl+foo --></p>"), "no key is named \"ctrl+foo\""},
        {"a modifier that is none", appending("<p><!-- key hyper+a --></p>"), "no key is named \"hyper+a\""},
        {"a default hot key as the editor's own", appending("<p><!-- key ctrl+f --></p>"),
         "ctrl+f is a default hot key"},
        {"a default hot key with Shift", appending("<p><!-- key ctrl+shift+s --></p>"),
         "ctrl+shift+s is a default hot key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder folder;
        const GenhelpRun run = runOn(
            folder, [](QByteArray&) {}, c.changeGuide);
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.said))) << run.errors.toStdString();
    }
    // Keys the editor keeps for itself, and keys outside the hotkey table,
    // are named.
    test::ScratchFolder folder;
    const GenhelpRun run = runOn(
        folder, [](QByteArray&) {},
        appending("<p><!-- key ctrl+shift+c --> <!-- key alt+Left --> <!-- key ctrl+F3 --> <!-- key shift+Return --> "
                  "<!-- key Prior --> <!-- key alt+1 --></p>"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

}  // namespace
}  // namespace toliva
