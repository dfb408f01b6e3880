// What loading the document's equation met reaches the user, in the user's
// language, through the program's own ways in: a document made by a newer
// version (opened from the command line and from the menu), a damaged
// defaults file "KwELayout.dat" (at start-up and at Ctrl+N), and equation
// fonts missing from the program folder (at start-up, at Ctrl+N, and a family
// a layout loads on first use).
#include "ModelFixtures.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "../sheet/SheetTestSupport.h"
#include "editing/CommandCodes.h"
#include "model/layout/EqFonts.h"
#include "model/layout/EqLayoutSettings.h"
#include "model/tree/EqNotes.h"
#include "platform/AppContext.h"
#include "platform/Archive.h"
#include "shell/core/AfxFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include <string>
#include <vector>

namespace toliva::test {
namespace {

// The program's own font files looked for in another folder for the life of
// the guard (fonts once loaded stay with the run, so the shipped folder
// cannot lose them): the program then runs as one installed with that
// "Fonts/" folder.
class FontFolderGuard {
public:
    explicit FontFolderGuard(const QString& folder) { SetPrivateFontFolder(folder); }
    ~FontFolderGuard() { SetPrivateFontFolder(QString()); }
    FontFolderGuard(const FontFolderGuard&) = delete;
    FontFolderGuard& operator=(const FontFolderGuard&) = delete;
};

class EquationNotesTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The defaults file of new equations lies in the per-user folder of
        // this test's home, as the program's own.
        m_userFolder = app().userFolder;
        m_tempFolder = app().tempFolder;
        app().userFolder.clear();
        app().createUserFolders();
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        app().userFolder = m_userFolder;
        app().tempFolder = m_tempFolder;
    }

    void start(int lanSel, const QStringList& arguments = {}) {
        writeString(kLanguage, QStringLiteral("LanSel"), QString::number(lanSel));
        ASSERT_TRUE(startProgram(arguments));
        frame().resize(1000, 700);
        QApplication::processEvents();
    }
    static QString codeOf(int lanSel) { return lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en"); }

    // The texts shown so far (those posted after a layout too), taken.
    std::vector<QString> takeShown() {
        // A key's layout is posted, and what it noted is posted after it.
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
        std::vector<QString> texts;
        for (const auto& entry : messages.shown) texts.push_back(entry.text);
        messages.shown.clear();
        return texts;
    }

    // A document file of x+1, as a newer version or as this version writes it.
    QString documentOf(const QString& name, bool newer) {
        EqModel eq(builtInStyle());
        EqBuilder b(&eq);
        b.text(b.line(), u"x+1", EqTypeCharItalic);
        QByteArray archive = newer ? newerVersionStream(&eq) : EquationToBytes(&eq);
        {
            Archive ar(&archive, Archive::Store);  // appends the rest of the document's archive
            ar.writeU8(0);
            ar.writeF32(300);
            ar.writeF32(200);
        }
        const QString path = home() + name;
        QString reason;
        EXPECT_TRUE(WriteAfxFile(path, archive, &reason)) << reason.toStdString();
        return path;
    }

    // Opens a file as the user does: the menu's Open, the file picked.
    void openFromMenu(const QString& path) {
        dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
        sheet().trackMenu = [](CKwMenu&, QPoint) { return unsigned(CMD_FILE_OPEN); };
        sheet().ShowMainMenu(QPoint(10, 10));
        QApplication::processEvents();
    }

    static QString note(EqNoteKind kind, const QString& code, const QString& argument = {}) {
        return NoteText({kind, argument}, code);
    }

private:
    QString m_userFolder;
    QString m_tempFolder;
};

TEST_F(EquationNotesTest, ADocumentOfANewerVersionOpensWithTheWarning) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        const QString code = codeOf(lanSel);
        const QString newer = documentOf(QStringLiteral("newer.afx"), true);
        const QString current = documentOf(QStringLiteral("current.afx"), false);
        const std::vector<QString> warned{note(EqNoteKind::NewerVersion, code)};
        ASSERT_FALSE(warned[0].isEmpty());

        // From the command line: the warning once the window shows, and the
        // document read on.
        start(lanSel, {newer});
        EXPECT_EQ(takeShown(), warned);
        EXPECT_EQ(doc().GetPathName(), QFileInfo(newer).absoluteFilePath());
        const std::string text = equationText(*doc().equation());
        EXPECT_NE(text.find('x'), std::string::npos) << text;
        EXPECT_NE(text.find('1'), std::string::npos) << text;

        // From the menu: a document of this version says nothing; the newer
        // one warns each time it is opened.
        openFromMenu(current);
        EXPECT_EQ(doc().GetPathName(), QFileInfo(current).absoluteFilePath());
        EXPECT_TRUE(takeShown().empty());
        for (int time = 0; time < 2; ++time) {
            openFromMenu(newer);
            EXPECT_EQ(doc().GetPathName(), QFileInfo(newer).absoluteFilePath());
            EXPECT_EQ(takeShown(), warned) << time;
        }
        // Typing lays the equation out again: nothing more is said.
        key(&sheet(), Qt::Key_Y, {}, QStringLiteral("y"));
        EXPECT_TRUE(takeShown().empty());
        stopProgram();
    }
}

TEST_F(EquationNotesTest, ADamagedDefaultsFileIsNamedAtStartUpAndAtEveryNewDocument) {
    const QString defaults = UserLayoutSettingsPath();
    ASSERT_TRUE(defaults.startsWith(home())) << defaults.toStdString();
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        const QString code = codeOf(lanSel);
        // A defaults file of another style, cut to 100 bytes.
        EqLayoutSettings style = builtInStyle();
        style.colours[EqLayoutSettings::ColourText] = 0xFF102030;
        ASSERT_TRUE(WriteLayoutSettingsFile(nullptr, defaults, style));
        QByteArray bytes = readFile(defaults);
        ASSERT_GT(bytes.size(), 100);
        ASSERT_TRUE(writeFile(defaults, bytes.left(100)));
        const std::vector<QString> named{note(EqNoteKind::DamagedDefaults, code, defaults)};
        ASSERT_TRUE(named[0].endsWith(defaults));

        start(lanSel);
        EXPECT_EQ(takeShown(), named);
        // The built-in defaults are taken, and the file is left as it is.
        const gp::ARGB builtInText = builtInStyle().colours[EqLayoutSettings::ColourText];
        EXPECT_EQ(doc().equation()->settings.colours[EqLayoutSettings::ColourText], builtInText);
        EXPECT_EQ(readFile(defaults), bytes.left(100));

        // Ctrl+N reads the file again: said again, once.
        key(&sheet(), Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(takeShown(), named);
        EXPECT_EQ(sheet().equation(), doc().equation());
        EXPECT_EQ(doc().equation()->settings.colours[EqLayoutSettings::ColourText], builtInText);

        // A whole file is read without a word.
        ASSERT_TRUE(writeFile(defaults, bytes));
        key(&sheet(), Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(takeShown().empty());
        EXPECT_EQ(doc().equation()->settings.colours[EqLayoutSettings::ColourText], 0xFF102030u);
        stopProgram();
        QFile::remove(defaults);
    }
}

TEST_F(EquationNotesTest, MissingEquationFontsAreSaidOncePerEquation) {
    const QString fonts = home() + QStringLiteral("Fonts/");
    ASSERT_TRUE(QDir().mkpath(fonts));
    const FontFolderGuard guard(fonts);
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        const std::vector<QString> said{note(EqNoteKind::MissingFonts, codeOf(lanSel))};
        ASSERT_FALSE(said[0].isEmpty());

        start(lanSel);
        EXPECT_EQ(takeShown(), said);
        // Typing, in the sans-serif style too, whose family loads on first
        // use: the equation has said it.
        key(&sheet(), Qt::Key_A, {}, QStringLiteral("a"));
        key(&sheet(), Qt::Key_5, Qt::ControlModifier);
        key(&sheet(), Qt::Key_B, {}, QStringLiteral("b"));
        EXPECT_TRUE(takeShown().empty());
        // A new equation loads its fonts again (the changes not saved).
        messages.answers.push_back(IDNO);
        key(&sheet(), Qt::Key_N, Qt::ControlModifier);
        std::vector<QString> shown = takeShown();
        ASSERT_FALSE(shown.empty());
        shown.erase(shown.begin());  // the question
        EXPECT_EQ(shown, said);
        stopProgram();
    }
}

TEST_F(EquationNotesTest, AFamilyMissingAtItsFirstUseIsSaidAfterTheLayout) {
    // The math fonts and the monospace font, not the sans-serif one.
    const QString fonts = home() + QStringLiteral("Fonts/");
    QStringList files{PrivateFontFolder() + QStringLiteral("cmtt.ttf")};
    for (int sizeMode = 0; sizeMode < 4; ++sizeMode) files += MathFontFiles(sizeMode);
    for (const QString& file : files) {
        const QString to = fonts + QFileInfo(file).absoluteFilePath().mid(PrivateFontFolder().size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).absolutePath()));
        ASSERT_TRUE(QFile::copy(file, to)) << file.toStdString();
    }
    const FontFolderGuard guard(fonts);
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        const std::vector<QString> said{note(EqNoteKind::MissingFonts, codeOf(lanSel))};
        start(lanSel);
        EXPECT_TRUE(takeShown().empty());
        key(&sheet(), Qt::Key_A, {}, QStringLiteral("a"));
        EXPECT_TRUE(takeShown().empty());
        // Ctrl+5 types sans-serif: the first such character is laid out with
        // the family missing.
        key(&sheet(), Qt::Key_5, Qt::ControlModifier);
        key(&sheet(), Qt::Key_B, {}, QStringLiteral("b"));
        EXPECT_EQ(takeShown(), said);
        key(&sheet(), Qt::Key_C, {}, QStringLiteral("c"));
        EXPECT_TRUE(takeShown().empty());
        stopProgram();
    }
}

}  // namespace
}  // namespace toliva::test
