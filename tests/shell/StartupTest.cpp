// Start-up and shut-down of the editor program in its run modes, with a
// temporary registry and per-user folder.
#include "ShellTestSupport.h"
#include "common/ScratchProgramFolder.h"

#include "editing/CommandCodes.h"
#include "library/search/view/SearchWebView.h"
#include "model/tree/EqModel.h"
#include "platform/Archive.h"
#include "platform/Folders.h"
#include "platform/LangTable.h"
#include "platform/SafeFile.h"
#include "sheet/CKwEESheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"
#include "shell/OfficeLink.h"
#include "shell/ShellTexts.h"
#include "shell/core/AfxFile.h"
#include "shell/core/RecognitionClient.h"
#include "uikit/CKwMenu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace toliva::test {
namespace {

class StartupTest : public ProgramFixture {
protected:
    // A program started with the arguments from the given program folder
    // (empty: the real one beside the tests).
    bool start(const QStringList& arguments, const QString& folder = QString(), bool editorLibrary = true) {
        return startProgram(
            arguments,
            [&](CTolivaApp& program) {
                // Once loaded, the library is found by its name alone for the
                // rest of the process: a missing one is stood in.
                if (!editorLibrary) program.loadEditorLibrary = [](const QString&) { return SourceEditorLibrary{}; };
            },
            folder);
    }
    void exit() { stopProgram(); }

    QString desktopEntry() const { return home() + QStringLiteral("applications/toliva.desktop"); }
    QString mimePackage() const { return home() + QStringLiteral("mime/packages/toliva-equation.xml"); }
};

#ifdef TOLIVA_PATH
// The program starts without the web engine: only the book search's view
// library names its libraries among those it needs to be loaded.
TEST(ProgramLibrariesTest, OnlyTheSearchViewLibraryNeedsTheWebEngine) {
    const auto needsWebEngine = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // The names of the libraries needed lie in the file as plain text.
        return file.readAll().contains("libQt6WebEngineCore.so");
    };
    EXPECT_FALSE(needsWebEngine(test::ProgramInCopy(QStringLiteral(TOLIVA_PATH))));
    EXPECT_TRUE(needsWebEngine(programFolder() + QStringLiteral(TOLIVA_SEARCH_VIEW_LIBRARY)));
}
#endif

TEST(CommandLineTest, SwitchesAndFile) {
    struct Case {
        QStringList arguments;
        CommandLineInfo::ShellCommand command;
        bool embedded, automated;
        QString file;
    };
    const Case cases[] = {
        {{}, CommandLineInfo::FileNew, false, false, {}},
        {{"a.afx"}, CommandLineInfo::FileOpen, false, false, "a.afx"},
        {{"/Embedding"}, CommandLineInfo::FileNothing, true, false, {}},
        {{"-embedding"}, CommandLineInfo::FileNothing, true, false, {}},
        {{"/Automation"}, CommandLineInfo::FileNothing, false, true, {}},
        {{"/Unregserver"}, CommandLineInfo::AppUnregister, false, false, {}},
        {{"-UNREGISTER"}, CommandLineInfo::AppUnregister, false, false, {}},
        {{"/Regserver"}, CommandLineInfo::AppRegister, false, false, {}},
        {{"-unknown", "b.afx"}, CommandLineInfo::FileOpen, false, false, "b.afx"},
        {{"/home/u/c.afx"}, CommandLineInfo::FileOpen, false, false, "/home/u/c.afx"},
        {{"/Embedding", "/tmp/x.afx"}, CommandLineInfo::FileNothing, true, false, "/tmp/x.afx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLineInfo info = ParseCommandLine(c.arguments);
        EXPECT_EQ(info.shellCommand, c.command);
        EXPECT_EQ(info.runEmbedded, c.embedded);
        EXPECT_EQ(info.runAutomated, c.automated);
        EXPECT_EQ(info.fileName, c.file);
    }
}

TEST_F(StartupTest, StandAloneOpensAnEmptyEquationReadyToType) {
    writeString(kWordCmds, QStringLiteral("WaitingConvert"), QStringLiteral("left by the add-in"));
    ASSERT_TRUE(start({}));
    CMainFrame* frame = theApp->frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    CKwEESheet* sheet = theApp->view()->sheet();
    EXPECT_EQ(frame->focusWidget(), sheet);
    ASSERT_NE(sheet->equation(), nullptr);
    EXPECT_EQ(sheet->equation(), theApp->document()->equation());
    EXPECT_TRUE(IsEquationEmpty(sheet->equation()));
    EXPECT_FALSE(theApp->m_bAddinMode);
    EXPECT_TRUE(theApp->m_hLaTeXControlLib.loaded);
    EXPECT_TRUE(theApp->settings().loaded);
    // The program's own recognition client serves the sheet.
    EXPECT_NE(dynamic_cast<RecognitionClient*>(theApp->recognition), nullptr);
    EXPECT_EQ(&sheet->recognition(), theApp->recognition);
    EXPECT_TRUE(QFileInfo::exists(context.userFolder + QStringLiteral("UserBooks/BP")));
    // The desktop registration waits for the window's first frame, then
    // follows it at once.
    EXPECT_TRUE(theApp->afterFirstFramePending());
    EXPECT_FALSE(QFileInfo::exists(desktopEntry()));
    QElapsedTimer clock;
    clock.start();
    while (theApp->afterFirstFramePending() && clock.elapsed() < test::kPatientWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(sheet->hasBeenShown());
    EXPECT_TRUE(QFileInfo::exists(desktopEntry()));
    EXPECT_TRUE(QFileInfo::exists(mimePackage()));
    EXPECT_TRUE(messages.shown.empty());

    exit();
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("TolivaOccupy")), "0");
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("DocEnvSize")), "0");
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingConvert")), "left by the add-in");
    EXPECT_TRUE(hasValue(kAppSettings, QStringLiteral("dw1")));  // the settings were saved
}

TEST_F(StartupTest, OnlyAnExactOneIsAddinMode) {
    struct Case {
        const char* stored;
        bool addin;
        const char* after;
    };
    const Case cases[] = {{"1", true, "0"}, {"1 ", false, "1 "}, {"true", false, "true"}, {"0", false, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeString(kWordCmds, QStringLiteral("DoNoWinVerb"), QString::fromLatin1(c.stored));
        CTolivaApp probe(context);
        probe.ReadAddinMode();
        EXPECT_EQ(probe.m_bAddinMode, c.addin);
        EXPECT_EQ(readString(kWordCmds, QStringLiteral("DoNoWinVerb")), c.after);
    }
}

TEST_F(StartupTest, AddinModeReadsAndSavesNoSettingsAndNeedsNoEditorLibrary) {
    writeString(kWordCmds, QStringLiteral("DoNoWinVerb"), QStringLiteral("1"));
    writeString(kLanguage, QStringLiteral("LanSel"), QStringLiteral("1"));
    const QString folder = programFolderWith({QStringLiteral("Dat/KwSLData.dat")});
    ASSERT_TRUE(start({}, folder, false));
    EXPECT_TRUE(theApp->m_bAddinMode);
    EXPECT_FALSE(theApp->m_hLaTeXControlLib.loaded);
    EXPECT_FALSE(theApp->settings().loaded);
    EXPECT_EQ(context.options, 0u);
    EXPECT_EQ(context.languageCode(), "en");
    EXPECT_FLOAT_EQ(context.eeScale, 4.0f);  // the dialogs see the defaults, not zeros
    EXPECT_TRUE(messages.shown.empty());
    exit();
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("DoNoWinVerb")), "0");
    EXPECT_FALSE(hasValue(kAppSettings, QStringLiteral("dw1")));
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("TolivaOccupy")), "0");

    // The value was consumed: the next run is an ordinary one.
    ASSERT_TRUE(start({}));
    EXPECT_FALSE(theApp->m_bAddinMode);
    exit();
}

TEST_F(StartupTest, MissingEditorLibraryStopsWithTheStoredLanguagesMessage) {
    const QString folder = programFolderWith({QStringLiteral("Dat/KwSLData.dat")});
    struct Case {
        const char* lanSel;  // nullptr: missing
        const char* locale;
        const char* code;
    };
    const Case cases[] = {{"1", "zh_CN.UTF-8", "en"},
                          {"2", "en_US.UTF-8", "cn"},
                          {nullptr, "zh_CN.UTF-8", "cn"},
                          {nullptr, "en_US.UTF-8", "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.locale);
        RegistryStore::instance().deleteKey(kLanguage);
        if (c.lanSel) writeString(kLanguage, QStringLiteral("LanSel"), QString::fromLatin1(c.lanSel));
        messages.shown.clear();
        EXPECT_FALSE(startProgram(
            {},
            [&](CTolivaApp& program) {
                program.loadEditorLibrary = [](const QString&) { return SourceEditorLibrary{}; };
                program.userLocale = QString::fromLatin1(c.locale);
            },
            folder));
        ASSERT_EQ(messages.shown.size(), 1u);
        LangTable table(QString::fromLatin1(c.code), QStringLiteral("LANG_07.xml"));
        QString expected = LoadLangString(table, QStringLiteral("gMSG_1"), 1);
        ASSERT_FALSE(expected.isEmpty());
        expected.replace(QLatin1Char('|'), QLatin1Char('\n'));
        EXPECT_EQ(messages.shown[0].text, expected);
        EXPECT_EQ(theApp->frame(), nullptr);
        exit();
    }
}

// A new user's first start: the locale picks the language, which is stored
// with the list of languages the main menu offers; the list switches the
// running program's language. Values a store already holds stay.
TEST_F(StartupTest, AFreshStoreTakesTheLocalesLanguageAndListsBoth) {
    struct Case {
        const char* locale;
        const char* storedBefore;  // "LanSel" before the start; nullptr: missing
        int lanSel;
    };
    const Case cases[] = {
        {"en_US.UTF-8", nullptr, 1},
        {"zh_CN.UTF-8", nullptr, 2},
        {"zh_TW", nullptr, 2},
        {"C.UTF-8", nullptr, 1},
        {"", nullptr, 1},
        {"zh_CN.UTF-8", "1", 1},
        {"en_US.UTF-8", "02", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.storedBefore ? c.storedBefore : "(missing)"));
        RegistryStore::instance().deleteKey(kLanguage);
        if (c.storedBefore) writeString(kLanguage, QStringLiteral("LanSel"), QString::fromLatin1(c.storedBefore));
        ASSERT_TRUE(
            startProgram({}, [&](CTolivaApp& program) { program.userLocale = QString::fromLatin1(c.locale); }));
        EXPECT_EQ(context.lanSel, c.lanSel);
        EXPECT_EQ(readString(kLanguage, QStringLiteral("LanSel")),
                  c.storedBefore ? QString::fromLatin1(c.storedBefore) : QString::number(c.lanSel));
        EXPECT_EQ(readString(kLanguage, QStringLiteral("LanNum")), "2");
        EXPECT_EQ(readString(kLanguage, QStringLiteral("Lan1")), "English");
        EXPECT_EQ(readString(kLanguage, QStringLiteral("Lan2")), "中文");
        stopProgram();
    }
}

// A home that can keep nothing (TOLIVA_HOME names a file, so neither the
// settings database nor the per-user folder can be made): the program starts
// in the locale's language, as on a fresh home, says once that settings and
// lists cannot be kept, and ends without a word more.
TEST_F(StartupTest, AHomeThatKeepsNothingStartsInTheLocalesLanguageAndSaysSoOnce) {
    const QString file = home() + QStringLiteral("not-a-folder");
    ASSERT_TRUE(writeFile(file, "x"));
    struct Case {
        const char* locale;
        int lanSel;
        const char* code;
    };
    const Case cases[] = {{"en_US.UTF-8", 1, "en"}, {"zh_CN.UTF-8", 2, "cn"}, {"C", 1, "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        qputenv("TOLIVA_HOME", file.toLocal8Bit());
        RegistryStore::resetInstance();
        context.registryChecked = false;
        context.startupNotes.clear();
        context.userFolder.clear();
        context.lanSel = 1;
        messages.shown.clear();
        ASSERT_TRUE(
            startProgram({}, [&](CTolivaApp& program) { program.userLocale = QString::fromLatin1(c.locale); }));
        EXPECT_FALSE(RegistryStore::instance().isOpen());
        EXPECT_EQ(context.lanSel, c.lanSel);
        EXPECT_EQ(context.languageCode(), QLatin1String(c.code));
        LangTable table(QString::fromLatin1(c.code), QStringLiteral("LANG_07.xml"));
        QString said = LoadLangString(table, QStringLiteral("gMSG_1"), 15);
        ASSERT_FALSE(said.isEmpty());
        said.replace(QLatin1Char('|'), QLatin1Char('\n'));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, said + QDir::toNativeSeparators(context.userFolder));
        // The window speaks the language too.
        const QString untitled = LoadLangString(table, QStringLiteral("gDOC_1"), 1);
        ASSERT_FALSE(untitled.isEmpty());
        EXPECT_TRUE(frame().windowTitle().contains(untitled)) << frame().windowTitle().toStdString();
        if (c.lanSel == 1) {
            EXPECT_TRUE(frame().grab().save(screenshotFolder() + QStringLiteral("start_without_store_en.png")));
        }
        // Something changed, then the end of the run: not one more message.
        sheet().InsertPlainText(u"x+1");
        stopProgram();
        for (size_t i = 1; i < messages.shown.size(); ++i)
            ADD_FAILURE() << "also said: " << messages.shown[i].text.toStdString();
    }
    qputenv("TOLIVA_HOME", home().toLocal8Bit());
    RegistryStore::resetInstance();
}

TEST_F(StartupTest, TheMainMenusLanguageListSwitchesTheLanguage) {
    RegistryStore::instance().deleteKey(kLanguage);
    ASSERT_TRUE(startProgram({}, [](CTolivaApp& program) { program.userLocale = QStringLiteral("en_US.UTF-8"); }));
    ASSERT_EQ(context.lanSel, 1);
    for (int chosen : {2, 1}) {
        SCOPED_TRACE(chosen);
        std::vector<std::pair<QString, bool>> offered;  // the list's names and whether each is enabled
        sheet().trackMenu = [&](CKwMenu& menu, QPoint) -> unsigned {
            std::function<void(const QMenu&)> read = [&](const QMenu& m) {
                for (QAction* action : m.actions()) {
                    if (action->menu()) read(*action->menu());
                    else if (const unsigned id = CKwMenu::ActionId(action);
                             id > unsigned(CMD_LANGUAGE_BASE) && id < unsigned(CMD_EXIT))
                        offered.push_back({action->text(), action->isEnabled()});
                }
            };
            read(menu);
            return unsigned(CMD_LANGUAGE_BASE + chosen);
        };
        sheet().ShowMainMenu(QPoint(10, 10));
        EXPECT_EQ(offered, (std::vector<std::pair<QString, bool>>{{"English", true}, {"中文", true}}));
        EXPECT_EQ(context.lanSel, chosen);
    }
    stopProgram();
    EXPECT_EQ(readString(kLanguage, QStringLiteral("LanSel")), "1");
}

// Without its symbol library (missing, or something that cannot be read in
// its place) the program says which file it needs before it ends.
TEST_F(StartupTest, MissingSymbolLibraryStopsWithAMessageNamingTheFile) {
    const QString folder = programFolderWith({QStringLiteral("libViVeDoV.so")});
    const QString path = folder + QStringLiteral("Dat/KwSLData.dat");
    for (const char* lanSel : {"1", "2"}) {
        for (bool unreadable : {false, true}) {
            SCOPED_TRACE(std::string(lanSel) + (unreadable ? " unreadable" : " missing"));
            writeString(kLanguage, QStringLiteral("LanSel"), QString::fromLatin1(lanSel));
            QDir(path).removeRecursively();
            QFile::remove(path);
            if (unreadable) {
                ASSERT_TRUE(QDir().mkpath(path));  // a folder in the file's place
            }
            messages.shown.clear();
            EXPECT_FALSE(start({}, folder));
            ASSERT_EQ(messages.shown.size(), 1u);
            const QString code =
                QString::fromLatin1(lanSel) == QLatin1String("2") ? QStringLiteral("cn") : QStringLiteral("en");
            LangTable table(code, QStringLiteral("LANG_07.xml"));
            QString expected = LoadLangString(table, QStringLiteral("gMSG_1"), 10);
            ASSERT_FALSE(expected.isEmpty());
            expected.replace(QLatin1Char('|'), QLatin1Char('\n'));
            EXPECT_EQ(messages.shown[0].text, expected + path);
            EXPECT_EQ(theApp->frame(), nullptr);
            exit();
        }
    }
}

TEST_F(StartupTest, EmbeddedStartShowsNoWindowAndListens) {
    ASSERT_TRUE(start({QStringLiteral("-Embedding")}));
    EXPECT_EQ(theApp->m_bRunEmbedded, 1);
    EXPECT_EQ(theApp->frame(), nullptr);
    ASSERT_NE(theApp->officeLink(), nullptr);
    QLocalSocket socket;
    socket.connectToServer(theApp->officeLink()->name());
    EXPECT_TRUE(socket.waitForConnected(test::kPatientWaitMs));
    exit();
}

// Another user of the machine cannot stop an embedded instance by taking its
// socket's name first: the socket lies in a folder only this user can enter,
// and whatever lies under the name in the shared temporary folder is not in
// the way.
TEST_F(StartupTest, EmbeddedStartListensWhateverOthersLeftInTheTemporaryFolder) {
    ScratchFolder temp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // A folder that cannot be removed in the name's place, as if another
    // user had made it.
    const QString planted = temp.file(QStringLiteral("toliva-embedding-%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QDir().mkpath(planted + QStringLiteral("/inside")));

    EXPECT_TRUE(start({QStringLiteral("-Embedding")}))
        << (messages.shown.empty() ? std::string() : messages.shown[0].text.toStdString());
    if (theApp && theApp->officeLink()) {
        const QString name = theApp->officeLink()->name();
        EXPECT_EQ(name, OfficeLinkName(QCoreApplication::applicationPid()));
        const QFileInfo folder(QFileInfo(name).absolutePath());
        EXPECT_EQ(folder.absoluteFilePath(), PrivateRuntimeFolder());
        EXPECT_EQ(
            int(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)),
            0);
        QLocalSocket socket;
        socket.connectToServer(name);
        EXPECT_TRUE(socket.waitForConnected(test::kPatientWaitMs));
    }
    exit();
    if (savedRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTemp);
}

TEST_F(StartupTest, UnregisterRemovesTheRegistrationAndEndsTheRun) {
    // A run that ends before its window's first frame registers as it ends.
    ASSERT_TRUE(start({}));
    exit();
    ASSERT_TRUE(QFileInfo::exists(desktopEntry()));
    EXPECT_FALSE(start({QStringLiteral("/Unregserver")}));
    EXPECT_FALSE(QFileInfo::exists(desktopEntry()));
    EXPECT_FALSE(QFileInfo::exists(mimePackage()));
    exit();
}

TEST_F(StartupTest, WaitingConvertIsWrittenOnlyWhenFlagged) {
    ASSERT_TRUE(start({}));
    theApp->m_bWaitingConvert = 1;
    exit();
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingConvert")), "1");
}

TEST_F(StartupTest, FileOnTheCommandLine) {
    // A document made by a first run.
    const QString path = home() + QStringLiteral("one.afx");
    {
        EqModel eq;
        QString reason;
        ASSERT_TRUE(WriteAfxFile(path, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
    }
    ASSERT_TRUE(start({path}));
    EXPECT_EQ(theApp->document()->GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(theApp->recentFiles().files().value(0), QFileInfo(path).absoluteFilePath());
    exit();

    // A file that does not read ends the run after the message.
    const QString damaged = home() + QStringLiteral("damaged.afx");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an equation");
    file.close();
    messages.shown.clear();
    EXPECT_FALSE(start({damaged}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(damaged));
    exit();
}

// Why a document could not be opened is said in the user's language: a
// missing file, and a file that is no document.
TEST_F(StartupTest, WhyAFileDidNotOpenIsSaidInTheUsersLanguage) {
    const QString damaged = home() + QStringLiteral("damaged.afx");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an equation");
    }
    const QString missing = home() + QStringLiteral("missing.afx");
    // A named pipe is refused at once, never waited in.
    const QString pipe = home() + QStringLiteral("x.afx");
    ASSERT_EQ(::mkfifo(EncodeFileName(pipe).constData(), 0600), 0);
    struct Case {
        QString path;
        int item;  // of "gERR_1"
    };
    const Case cases[] = {{missing, 1}, {damaged, 5}, {pipe, 6}};
    const int shippedLanguage = app().lanSel;
    for (int lanSel : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(lanSel));
            // The shipped program's context is the process's own.
            writeString(kLanguage, QStringLiteral("LanSel"), QString::number(lanSel));
            app().lanSel = lanSel;
            messages.shown.clear();
            EXPECT_FALSE(start({c.path}));
            ASSERT_EQ(messages.shown.size(), 1u);
            const QString code = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
            LangTable table(code, QStringLiteral("LANG_07.xml"));
            const QString reason = LoadLangString(table, QStringLiteral("gERR_1"), c.item);
            ASSERT_FALSE(reason.isEmpty());
            EXPECT_EQ(messages.shown[0].text,
                      ShellMessage(code, MsgCannotOpenFile) + c.path + QLatin1Char('\n') + reason);
            exit();
        }
    }
    app().lanSel = shippedLanguage;
}

// A save killed at exit leaves its temporary file beside its target. The
// next start removes those whose process is gone, in the per-user folder and
// beside the documents of the recent-file list, at once; a save of a process
// that still runs stays.
TEST_F(StartupTest, LeftoversOfKilledSavesGoAtTheNextStart) {
    const QString documents = home() + QStringLiteral("documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    writeString(QStringLiteral("Software\\Ravelt Software\\Toliva\\Recent File List"), QStringLiteral("File1"),
                documents + QStringLiteral("/a.afx"));
    ASSERT_TRUE(start({}));
    const QString userFolder = theApp->m_strUserFolder;
    exit();

    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto leftover = [](const QString& folder, qint64 pid) {
        const QByteArray path = TemporaryFileName(EncodeFileName(folder), pid);
        EXPECT_TRUE(writeFile(QFile::decodeName(path), QByteArray(1000, 'x')));
        return QFile::decodeName(path);
    };
    const QString killedBesideDocument = leftover(documents, gone);
    const QString killedInUserFolder = leftover(userFolder, gone);
    const QString inProgress = leftover(documents, ::getpid());

    ASSERT_TRUE(start({}));
    EXPECT_FALSE(QFileInfo::exists(killedBesideDocument));
    EXPECT_FALSE(QFileInfo::exists(killedInUserFolder));
    EXPECT_TRUE(QFileInfo::exists(inProgress));
    exit();
}

}  // namespace
}  // namespace toliva::test
