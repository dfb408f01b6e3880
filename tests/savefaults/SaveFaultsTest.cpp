// Every save path of the editor under a full disk, an input/output error and
// a kill at each of its writes, syncs and renames in turn (FaultInjection.h).
// After each, every file the save touches is whole: as it was before, or as
// the save writes it. When a file is left as it was, the user was told.
// The saves run through the program's own entry points: the menu codes of
// Save and Save As, the export command, the LaTeX pane's menu, the end of a
// run (the notes, the tiles, the word lists and the settings).
#include "FaultInjection.h"

#include "../shell/LibraryProgramFixture.h"
#include "editing/CommandCodes.h"
#include "editing/HotkeyTable.h"
#include "editing/LaTeXEditorStyle.h"
#include "library/data/FormulaList.h"
#include "platform/DialogService.h"
#include "platform/RegistryStore.h"
#include "platform/SafeFile.h"
#include "sheet/CDialogTeXEdt.h"
#include "sheet/CLaTeXWnd.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace toliva::test {
namespace {

using faults::Fault;
using Files = std::map<QString, QByteArray>;

// A file's bytes in a state of the folder, or nullopt when it is missing.
std::optional<QByteArray> fileIn(const Files& files, const QString& name) {
    const auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

bool isTemporary(const QString& name) { return QFileInfo(name).fileName().startsWith(QLatin1String(".toliva-save-")); }

// The registry is a database with a log of its own, never whole files in
// turn; it is checked by opening it (see settledRegistryOpens).
bool isRegistry(const QString& name) {
    return QFileInfo(name).fileName().startsWith(QLatin1String("registry.sqlite"));
}

// The symbol strips' pictures copied for the user (and their stamps) are a
// cache, written when a strip is first drawn, at the next turn of the event
// loop: a run that ends before then leaves them to the next start. They stay
// whole like every file, but one not yet written loses nothing.
bool isPictureCache(const QString& name) {
    const QString suffix = QFileInfo(name).suffix();
    return suffix == QLatin1String("bmp") || suffix == QLatin1String("stamp");
}

std::string describe(const Files& files, const QString& name) {
    const auto bytes = fileIn(files, name);
    return bytes ? std::to_string(bytes->size()) + " bytes" : std::string("missing");
}

// Puts the folder in the state given: each file written, every other
// regular file removed.
void restoreFolder(const QString& root, const Files& state) {
    for (const auto& [name, bytes] : faults::FilesUnder(root)) {
        (void)bytes;
        if (!state.count(name)) QFile::remove(root + QLatin1Char('/') + name);
    }
    for (const auto& [name, bytes] : state) {
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
}

class SaveFaultsTest : public LibraryProgramFixture {
protected:
    // One save path: prepare brings the program to the moment before the
    // save (the folder already holds the old files), save runs it.
    struct SavePath {
        QString root;  // the folder watched
        std::function<void()> prepare;
        std::function<void()> save;
        std::function<void()> afterSave;  // e.g. checks of the registry; may be empty
    };

    // Runs the save once to count its operations, then once under each fault
    // at each operation, checking the files after each.
    void runUnderFaults(const SavePath& path) {
        const Files old = faults::FilesUnder(path.root);
        const bool holdsRegistry =
            std::any_of(old.begin(), old.end(), [](const auto& file) { return isRegistry(file.first); });
        path.prepare();
        ASSERT_FALSE(HasFatalFailure());
        faults::Watch(path.root, 0, Fault::IoError);
        path.save();
        const std::vector<faults::Operation> operations = faults::Stop();
        ASSERT_FALSE(HasFatalFailure());
        const Files saved = faults::FilesUnder(path.root);
        std::set<QString> changed;
        for (const auto& files : {old, saved})
            for (const auto& [name, bytes] : files) {
                (void)bytes;
                if (!isTemporary(name) && !isRegistry(name) && fileIn(old, name) != fileIn(saved, name))
                    changed.insert(name);
            }
        ASSERT_FALSE(changed.empty()) << "the save changed no file";
        ASSERT_FALSE(operations.empty());
        bool renamed = false, synced = false;
        for (const faults::Operation& op : operations) {
            renamed = renamed || op.kind == faults::Operation::Rename;
            synced = synced || op.kind == faults::Operation::Sync;
        }
        EXPECT_TRUE(renamed && synced) << "a save writes a temporary file, syncs it and renames it";
        if (path.afterSave) path.afterSave();

        for (const Fault fault : {Fault::NoSpace, Fault::IoError, Fault::Kill}) {
            for (int at = 1; at <= int(operations.size()); ++at) {
                const faults::Operation& op = operations[size_t(at - 1)];
                SCOPED_TRACE(std::string(faults::FaultName(fault)) + " at operation " + std::to_string(at) + " of " +
                             std::to_string(operations.size()) + ": " + faults::KindName(op.kind) + " " +
                             op.path.toStdString());
                // The registry's database is closed before its files are put back.
                if (holdsRegistry) RegistryStore::resetInstance();
                restoreFolder(path.root, old);
                path.prepare();
                ASSERT_FALSE(HasFatalFailure());
                messages.shown.clear();
                faults::Watch(path.root, at, fault);
                path.save();
                faults::Stop();
                ASSERT_FALSE(HasFatalFailure());
                // A save that goes another way under a fault may not reach
                // the same number of operations.
                if (!faults::Struck()) continue;
                const Files after = fault == Fault::Kill ? faults::KilledState() : faults::FilesUnder(path.root);
                bool allNew = true;
                for (const QString& name : changed) {
                    const auto now = fileIn(after, name);
                    const bool whole = now == fileIn(old, name) || now == fileIn(saved, name);
                    EXPECT_TRUE(whole) << name.toStdString() << " is " << describe(after, name) << ", was "
                                       << describe(old, name) << ", saved " << describe(saved, name);
                    if (!isPictureCache(name)) allNew = allNew && now == fileIn(saved, name);
                }
                if (fault == Fault::Kill) {
                    if (holdsRegistry) expectRegistryOpensSound(after);
                    continue;
                }
                for (const auto& [name, bytes] : after) {
                    (void)bytes;
                    EXPECT_FALSE(isTemporary(name))
                        << "a failed save leaves its temporary file " << name.toStdString();
                }
                if (!allNew) {
                    EXPECT_FALSE(messages.shown.empty()) << "a save that failed was not told";
                }
                if (path.afterSave) path.afterSave();
                if (HasFailure()) return;  // one case tells; the others would repeat it
            }
        }
        if (holdsRegistry) RegistryStore::resetInstance();
        restoreFolder(path.root, old);
    }

    // The registry's files of a state open as a sound database: SQLite's log
    // keeps it whole whatever write the kill cut short.
    static void expectRegistryOpensSound(const Files& state) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        Files registry;
        for (const auto& [name, bytes] : state)
            if (isRegistry(name)) registry[QFileInfo(name).fileName()] = bytes;
        ASSERT_FALSE(registry.empty());
        restoreFolder(folder.path(), registry);
        RegistryStore store(folder.path() + QStringLiteral("/registry.sqlite"));
        EXPECT_EQ(store.openResult().status, RegistryOpenResult::Opened) << store.openResult().reason.toStdString();
    }

    // Ctrl+Tab on the sheet shows the LaTeX pane.
    void showLaTeXPane() {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Tab, Qt::ControlModifier);
            QApplication::sendEvent(&sheet(), &key);
        }
        ASSERT_NE(view().latexPane(), nullptr);
        ASSERT_TRUE(view().latexPane()->editor().isCreated());
    }

    // A folder of documents beside the home's own files.
    QString documents() {
        const QString folder = home() + QStringLiteral("documents");
        QDir().mkpath(folder);
        return folder;
    }

    // A document made of a LaTeX text, saved at path.
    void makeDocument(const QString& path, const QString& latex) {
        ASSERT_TRUE(startProgram());
        ASSERT_TRUE(sheet().InsertLaTeXText(latex));
        ASSERT_TRUE(doc().OnSaveDocument(path));
        stopProgram();
        messages.shown.clear();
    }
};

TEST_F(SaveFaultsTest, SavingTheDocumentKeepsTheOldOrTheNewFile) {
    const QString file = documents() + QStringLiteral("/sum.afx");
    makeDocument(file, QStringLiteral("a+b"));
    ASSERT_TRUE(startProgram());
    runUnderFaults({documents(),
                    [&] {
                        // The changes a failed save kept are dropped without a question.
                        doc().SetModifiedFlag(false);
                        ASSERT_TRUE(theApp->OpenDocumentFile(file));
                        ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("c")));
                        ASSERT_TRUE(doc().IsModified());
                    },
                    [&] { view().SendFrameCommand(ID_FILE_SAVE); },
                    {}});
}

TEST_F(SaveFaultsTest, SavingTheDocumentUnderAnotherNameKeepsTheOldOrTheNewFile) {
    const QString file = documents() + QStringLiteral("/sum.afx");
    const QString other = documents() + QStringLiteral("/other.afx");
    makeDocument(file, QStringLiteral("a+b"));
    makeDocument(other, QStringLiteral("x"));
    ASSERT_TRUE(startProgram());
    runUnderFaults({documents(),
                    [&] {
                        doc().SetModifiedFlag(false);
                        ASSERT_TRUE(theApp->OpenDocumentFile(file));
                        dialogs.answers.clear();
                        dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(other));
                    },
                    [&] { view().SendFrameCommand(ID_FILE_SAVE_AS); },
                    {}});
}

TEST_F(SaveFaultsTest, ExportingAPictureKeepsTheOldOrTheNewFile) {
    for (const char* name : {"/picture.png", "/picture.emf"}) {
        SCOPED_TRACE(name);
        const QString file = documents() + QLatin1String(name);
        ASSERT_TRUE(WriteFileSafely(file, "an older picture", nullptr));
        if (!theApp) {
            ASSERT_TRUE(startProgram());
            ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("\\frac{a}{b}")));
        }
        runUnderFaults({documents(),
                        [&] {
                            dialogs.answers.clear();
                            dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(file));
                        },
                        [&] { sheet().ExecuteCommand(CMD_EXPORT); },
                        {}});
        QFile::remove(file);
    }
}

TEST_F(SaveFaultsTest, SavingTheLaTeXPanesTextKeepsTheOldOrTheNewFile) {
    const QString file = documents() + QStringLiteral("/source.txt");
    ASSERT_TRUE(WriteFileSafely(file, "\\sqrt{2}", nullptr));
    ASSERT_TRUE(startProgram());
    frame().resize(1000, 700);
    QApplication::processEvents();
    showLaTeXPane();
    ASSERT_FALSE(HasFatalFailure());
    CLaTeXWnd& editor = view().latexPane()->editor();
    ASSERT_TRUE(editor.isCreated());
    editor.SetEditorText(QStringLiteral("\\frac{a}{b}+c"));
    runUnderFaults({documents(),
                    [&] {
                        dialogs.answers.clear();
                        dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(file));
                    },
                    [&] { editor.RunMenuCommand(CLaTeXWnd::MenuSave); },
                    {}});
}

// The LaTeX pane's look, saved in the user's folder as its menu changes it.
TEST_F(SaveFaultsTest, ChangingTheLaTeXPanesLookKeepsTheOldOrTheNewSettingsFile) {
    ASSERT_TRUE(startProgram());
    frame().resize(1000, 700);
    QApplication::processEvents();
    showLaTeXPane();
    ASSERT_FALSE(HasFatalFailure());
    CLaTeXWnd& editor = view().latexPane()->editor();
    editor.style.options[0] = 0;
    editor.ApplyEditorStyle(true);  // the file as the pane keeps it: the old one
    const QString file = UserEditorStylePath(theApp->m_strUserFolder);
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    runUnderFaults({QFileInfo(file).absolutePath(),
                    [&] { editor.style.options[0] = 0; },
                    [&] { editor.RunMenuCommand(CLaTeXWnd::MenuWrap); },
                    {}});
}

// The equation written to the file another copy of the program names (its
// office job 255, with the path in the registry).
TEST_F(SaveFaultsTest, WritingTheEquationForAnotherCopyKeepsTheOldOrTheNewFile) {
    const QString file = documents() + QStringLiteral("/handed.eqs");
    ASSERT_TRUE(WriteFileSafely(file, "an older equation", nullptr));
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("\\sqrt{x}")));
    writeString(kWordCmds, QStringLiteral("pCCI"), file);
    runUnderFaults({documents(), [] {}, [&] { sheet().RunOfficeJob(OfficeJobWriteEquationFile); }, {}});
}

// The notes and the tiles exported to a file of the user's from the panel's
// menu.
TEST_F(SaveFaultsTest, ExportingTheNotesAndTheTilesKeepsTheOldOrTheNewFile) {
    startWithPanel(1);
    sheet().InsertPlainText(u"e");
    sheet().SelectAll();
    sheet().Copy();  // the notes hold an equation
    for (const auto& [view, name] :
         {std::pair{int(CDlgMFCB::kNotes), "/mine.mem"}, std::pair{int(CDlgMFCB::kTiles), "/mine.til"}}) {
        SCOPED_TRACE(name);
        const QString file = documents() + QLatin1String(name);
        ASSERT_TRUE(WriteFileSafely(file, "an older list", nullptr));
        runUnderFaults({documents(),
                        [&] {
                            dialogs.answers.clear();
                            dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(file));
                        },
                        [&] { panel()->sheet(view)->RunCommand(CKwCTSheet::CmdExport); },
                        {}});
        QFile::remove(file);
    }
}

// The end of a run saves the notes, the tiles, the user's word lists and
// symbol keys, and the settings into the registry.
TEST_F(SaveFaultsTest, TheFilesSavedAtTheEndOfARunStayWhole) {
    // A run that changes each of them: an equation filed into the notes and
    // added to the tiles, an automatic word, a symbol key and the zoom.
    const auto runOnce = [&](const char16_t* text, int command) {
        startWithPanel(1);
        ASSERT_FALSE(HasFatalFailure());
        sheet().InsertPlainText(text);
        sheet().SelectAll();
        sheet().Copy();  // files the equation into the notes
        panel()->SelectView(CDlgMFCB::kTiles, false);
        CKwENHList& tiles = panel()->sheet(CDlgMFCB::kTiles)->list();
        std::set<const CKwENH_EEL*> before;
        for (const auto& item : tiles.items) before.insert(item.get());
        ASSERT_TRUE(panel()->AddEquationToSheet(sheet().equation(), false, false));
        // A new tile takes the colour of one picked at random: a fixed one
        // makes the saved file the same in every run.
        for (const auto& item : tiles.items)
            if (!before.count(item.get())) item->colour = 0x80C0FF;
        sheet().wordLists().words.push_back({QString::fromUtf16(text) + QStringLiteral("word"), true, 0});
        sheet().hotkeys().SetBinding(SymbolKey{3, 128, 0}, command, true, false, false);
        sheet().ExecuteCommand(CMD_ZOOM_IN);
    };
    runOnce(u"x", 20);
    stopProgram();
    RegistryStore::resetInstance();
    messages.shown.clear();
    runUnderFaults({QDir::cleanPath(home()),
                    [&] {
                        RegistryStore::resetInstance();
                        runOnce(u"y", 21);
                    },
                    [&] { stopProgram(); },
                    [&] {
                        // Whatever failed, the registry opens sound next time.
                        RegistryStore::resetInstance();
                        EXPECT_EQ(RegistryStore::instance().openResult().status, RegistryOpenResult::Opened)
                            << RegistryStore::instance().openResult().reason.toStdString();
                        RegistryStore::resetInstance();
                    }});
}

}  // namespace
}  // namespace toliva::test
