// What the program keeps of the user's work when it ends: two copies on one
// home keep each other's changes, a damaged word list outlives a run that
// did not change it, and a save that fails at exit is said before the
// program is gone.
#include "LibraryProgramFixture.h"
#include "TestSupport.h"

#include "editing/CommandCodes.h"
#include "editing/HotkeyTable.h"
#include "editing/WordLists.h"
#include "library/data/FormulaList.h"
#include "panels/CDlgToolbar.h"
#include "platform/SafeFile.h"
#include "platform/UserFiles.h"
#include "platform/WorkAside.h"
#include "shell/ShellTexts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace toliva::test {
namespace {

bool hasWord(const WordLists& lists, const char* word) {
    return std::any_of(lists.words.begin(), lists.words.end(), [&](const AutoWord& w) { return w.word == word; });
}

class UserFilesAtExitTest : public LibraryProgramFixture {
protected:
    // A second copy of the program on the same home, started after the first.
    void startSecond() {
        second = std::make_unique<CTolivaApp>(secondContext);
        second->quitWithFrame = false;
        ASSERT_TRUE(second->InitInstance({}));
        second->frame()->resize(1200, 760);
        QApplication::processEvents();
        ASSERT_NE(second->view()->sidePanel(), nullptr);
        for (int i = 0; i < 3; ++i) second->view()->sidePanel()->sheet(i)->SetReady(true);
    }
    void stopSecond() {
        if (second) second->ExitInstance(0);
        second.reset();
    }
    void TearDown() override {
        stopSecond();
        LibraryProgramFixture::TearDown();
    }
    // Files an equation typed as text into the notes, as a copy does.
    static void copyIntoNotes(CKwEESheet& sheet, const char16_t* text) {
        sheet.InsertPlainText(text);
        sheet.SelectAll();
        sheet.Copy();
    }
    QStringList shownTexts() const {
        QStringList out;
        for (const RecordingMessageSink::Entry& e : messages.shown) out << e.text;
        return out;
    }
    QString userFile(const char* name) const {
        return QDir(theApp->m_strUserFolder).filePath(QString::fromLatin1(name));
    }

    AppContext secondContext;
    std::unique_ptr<CTolivaApp> second;
};

TEST_F(UserFilesAtExitTest, TwoCopiesOnOneHomeKeepEachOthersWork) {
    startWithPanel(1);
    startSecond();
    CKwEESheet& sheetB = *second->view()->sheet();
    const int notes = panel()->sheet(CDlgMFCB::kNotes)->list().count();

    // The first copy: a note, a zoom, an automatic word, a hot key.
    copyIntoNotes(sheet(), u"a+1");
    sheet().ExecuteCommand(CMD_ZOOM_IN);
    const float zoom = context.eeScale;
    sheet().wordLists().words.push_back({QStringLiteral("first"), true, 0});
    sheet().hotkeys().SetBinding(SymbolKey{3, 128, 0}, 20, true, false, false);
    // The second: another note, a tile setting, another word and hot key.
    copyIntoNotes(sheetB, u"b+2");
    second->settings().tilesGrad = 7;
    sheetB.wordLists().words.push_back({QStringLiteral("second"), true, 0});
    sheetB.hotkeys().SetBinding(SymbolKey{3, 129, 0}, 21, true, false, true);

    stopProgram();
    EXPECT_FALSE(shownTexts().join('\n').contains("Another copy")) << shownTexts().join('\n').toStdString();
    stopSecond();
    // One word for all the files merged.
    const QStringList shown = shownTexts();
    ASSERT_EQ(std::count_if(shown.begin(), shown.end(), [](const QString& t) { return t.contains("Another copy"); }),
              1)
        << shown.join('\n').toStdString();
    const QString merged =
        *std::find_if(shown.begin(), shown.end(), [](const QString& t) { return t.contains("Another copy"); });
    for (const char* name : {"KwMEMO.dat", "KwEAFEAC.dat", "KwSSK.hks"}) EXPECT_TRUE(merged.contains(name)) << name;
    EXPECT_TRUE(TakeMergedFiles().isEmpty());

    startWithPanel(1);
    EXPECT_EQ(context.eeScale, zoom);
    EXPECT_EQ(settings().tilesGrad, 7);
    EXPECT_TRUE(hasWord(sheet().wordLists(), "first"));
    EXPECT_TRUE(hasWord(sheet().wordLists(), "second"));
    EXPECT_EQ(sheet().hotkeys().entries[0][20], (SymbolKey{3, 128, 0}));
    EXPECT_EQ(sheet().hotkeys().entries[3][21], (SymbolKey{3, 129, 0}));
    EXPECT_EQ(panel()->sheet(CDlgMFCB::kNotes)->list().count(), notes + 2);
}

// Two copies on one home whose notes file they could not read whole (larger
// than the program reads, or cut short), each filing a note and ending in
// either order: the start says what is wrong with the file and what becomes
// of it, the file is set aside once (an earlier ".bak" stays), the copy
// ending second merges with the notes the first wrote, and the next start
// has both notes.
TEST_F(UserFilesAtExitTest, TwoCopiesWithANotesFileTheyCouldNotReadKeepItAndBothNotes) {
    for (const bool overLimit : {true, false}) {
        for (const bool firstEndsFirst : {true, false}) {
            SCOPED_TRACE(std::string(overLimit ? "over the limit" : "cut short") +
                         (firstEndsFirst ? ", first ends first" : ", second ends first"));
            startWithPanel(1);
            const QString path = userFile("KwMEMO.dat");
            int whole = 0;
            if (!overLimit) {
                copyIntoNotes(sheet(), u"c+3");
                copyIntoNotes(sheet(), u"d+4");
                whole = panel()->sheet(CDlgMFCB::kNotes)->list().count() - 1;
            }
            stopProgram();
            for (int n = 1; n <= 3; ++n) QFile::remove(BackupName(path, n));
            const QString earlier = QDir(QFileInfo(path).absolutePath()).filePath("KwMEMO.dat.bak");
            ASSERT_TRUE(writeFile(earlier, "an earlier copy"));
            QByteArray original;
            if (overLimit) {
                QFile::remove(path);
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_TRUE(file.resize(kMaxInputFileBytes + 1));
            } else {
                original = readFile(path);
                original.chop(3);  // into the last note
                ASSERT_TRUE(writeFile(path, original));
            }
            messages.shown.clear();
            TakeKeptCopies();
            TakeMergedFiles();

            startWithPanel(1);
            startSecond();
            if (overLimit) {
                const QStringList shown = shownTexts();
                EXPECT_EQ(shown.count(TooLargeToReadText(path)), 2) << shown.join('\n').toStdString();
            }
            copyIntoNotes(sheet(), u"a+1");
            copyIntoNotes(*second->view()->sheet(), u"b+2");
            if (firstEndsFirst) {
                stopProgram();
                stopSecond();
            } else {
                stopSecond();
                stopProgram();
            }
            const QStringList shown = shownTexts();
            const QString kept = BackupName(path, 2);
            EXPECT_EQ(shown.count(KeptCopiesText({QDir::toNativeSeparators(kept)})), 1)
                << shown.join("\n---\n").toStdString();
            EXPECT_EQ(
                std::count_if(shown.begin(), shown.end(),
                              [](const QString& t) { return t.contains("Another copy") && t.contains("KwMEMO"); }),
                1)
                << shown.join("\n---\n").toStdString();
            EXPECT_EQ(readFile(earlier), QByteArray("an earlier copy"));
            if (overLimit) {
                EXPECT_EQ(QFileInfo(kept).size(), kMaxInputFileBytes + 1);
            } else {
                EXPECT_EQ(readFile(kept), original);
            }
            EXPECT_FALSE(QFile::exists(BackupName(path, 3)));

            startWithPanel(1);
            EXPECT_EQ(panel()->sheet(CDlgMFCB::kNotes)->list().count(), whole + 2);
            EXPECT_FALSE(panel()->sheet(CDlgMFCB::kNotes)->list().IsPartialLoad());
            stopProgram();
            QFile::remove(path);
            for (int n = 1; n <= 3; ++n) QFile::remove(BackupName(path, n));
        }
    }
}

// The notes a copy files are on disk while the program runs, pictures and
// all, written without the end of the run: the end leaves that file as it
// is, and writes a note filed just before it.
TEST_F(UserFilesAtExitTest, FiledNotesAreWrittenWhileTheProgramRunsAndNotAgainAtTheEnd) {
    startWithPanel(1);
    const QString path = userFile("KwMEMO.dat");
    CKwENHList& notes = panel()->sheet(CDlgMFCB::kNotes)->list();
    // The notes shown: their pictures are drawn where none can be drawn aside.
    panel()->SelectView(CDlgMFCB::kNotes, true);
    copyIntoNotes(sheet(), u"a+1");
    copyIntoNotes(sheet(), u"b+2");
    const int filed = notes.count();
    // What the file holds now, read as the next start reads it.
    const auto onDisk = [&] {
        auto list = std::make_unique<CKwENHList>(kNotesList);
        list->Load(LibraryContext{}, path);
        return list;
    };
    const auto written = [&] {
        const auto list = onDisk();
        if (list->count() != filed) return false;
        for (int i = 0; i < filed; ++i)
            if (list->items[size_t(i)]->stream != notes.items[size_t(i)]->stream ||
                !list->items[size_t(i)]->picture.hasBytes())
                return false;
        return true;
    };
    const QDeadlineTimer patience(kPatientWaitMs);
    while (!written() && !patience.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    ASSERT_TRUE(written());
    const FileStamp stamp = FileStampOf(path);
    stopProgram();
    EXPECT_EQ(FileStampOf(path), stamp) << "written again at the end";

    startWithPanel(1);
    const QByteArray last = [&] {
        copyIntoNotes(sheet(), u"c+3");
        return panel()->sheet(CDlgMFCB::kNotes)->list().items[0]->stream;
    }();
    stopProgram();
    const auto after = onDisk();
    ASSERT_EQ(after->count(), filed + 1);
    EXPECT_EQ(after->items[0]->stream, last);
    EXPECT_TRUE(after->items[0]->picture.hasBytes());
}

// Holds the threads that draw pictures aside (every one of them) until let
// go: a picture queued meanwhile is being drawn, as far as the program can
// tell, and arrives only after.
class HeldDrawingThreads {
public:
    HeldDrawingThreads() {
        for (int i = 0; i < kQueuedAsideWorkers; ++i)
            QueueAside([state = m_state] {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->changed.wait(lock, [&] { return state->free; });
            });
    }
    ~HeldDrawingThreads() { letGo(); }
    HeldDrawingThreads(const HeldDrawingThreads&) = delete;
    HeldDrawingThreads& operator=(const HeldDrawingThreads&) = delete;
    void letGo() {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->free = true;
        }
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool free = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A note filed just before the end, its picture still being drawn aside as
// the program ends: the end takes the picture from there once it is drawn,
// and the file holds the note with it. When it is not drawn within the
// end's time, the end does not draw it again itself: the note is written
// without it and the next start draws it.
TEST_F(UserFilesAtExitTest, ANoteWhosePictureIsBeingDrawnAsTheProgramEndsIsKeptWithIt) {
    QString path;
    const auto onDisk = [&] {
        auto list = std::make_unique<CKwENHList>(kNotesList);
        list->Load(LibraryContext{}, path);
        return list;
    };
    for (const bool drawnInTime : {true, false}) {
        SCOPED_TRACE(drawnInTime ? "drawn while the program ends" : "not drawn by the end");
        startWithPanel(1);
        path = userFile("KwMEMO.dat");
        HeldDrawingThreads held;
        copyIntoNotes(sheet(), drawnInTime ? u"a+1" : u"b+2");
        const CKwENHList& notes = panel()->sheet(CDlgMFCB::kNotes)->list();
        const int filed = notes.count();
        const QByteArray stream = notes.items[0]->stream;
        ASSERT_FALSE(notes.items[0]->picture.hasBytes());
        // Let go as the window begins to close, before the panel goes, and
        // drawn before the end looks for it (however slow the machine): the
        // end takes it as it is left, without an event loop to bring it.
        if (drawnInTime)
            QObject::connect(view().mainToolbar(), &QObject::destroyed, [&] {
                held.letGo();
                WaitForWorkAside();
            });
        stopProgram();
        held.letGo();
        WaitForWorkAside();
        const auto after = onDisk();
        ASSERT_EQ(after->count(), filed);
        EXPECT_EQ(after->items[0]->stream, stream);
        EXPECT_EQ(after->items[0]->picture.hasBytes(), drawnInTime);
        if (drawnInTime) continue;

        // The next start draws it when the notes are shown.
        startWithPanel(1);
        panel()->SelectView(CDlgMFCB::kNotes, true);
        const CKwENH_EEL& note = *panel()->sheet(CDlgMFCB::kNotes)->list().items[0];
        ASSERT_EQ(note.stream, stream);
        const QDeadlineTimer patience(kPatientWaitMs);
        while (!note.picture.hasBytes() && !patience.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(note.picture.hasBytes());
        stopProgram();
        EXPECT_EQ(onDisk()->items[0]->stream, stream);
    }
}

// "KwEAFEAC.dat" with one bad length byte: said at start, kept as it is by a
// run that changes no word, and kept as ".bak" by the run that does.
TEST_F(UserFilesAtExitTest, ADamagedWordListIsNotOverwrittenUnlessChanged) {
    startWithPanel(1);
    WordLists lists;
    lists.words = {{QStringLiteral("sin"), true, 0}, {QStringLiteral("cos"), true, 0}};
    lists.constants = {{QStringLiteral("g"), true, 9.8}};
    const QString path = userFile("KwEAFEAC.dat");
    stopProgram();
    ASSERT_TRUE(SaveWordLists(lists, QFileInfo(path).absolutePath()));
    QByteArray damaged = readFile(path);
    damaged[22] = char(0x40);  // the second word's length, past the end
    ASSERT_TRUE(writeFile(path, damaged));
    messages.shown.clear();

    startWithPanel(1);
    EXPECT_TRUE(shownTexts().join('\n').contains(QDir::toNativeSeparators(path)))
        << shownTexts().join('\n').toStdString();
    EXPECT_EQ(sheet().wordLists().words.size(), 1u);
    stopProgram();
    EXPECT_EQ(readFile(path), damaged);
    EXPECT_FALSE(QFile::exists(path + ".bak"));

    startWithPanel(1);
    sheet().wordLists().words.push_back({QStringLiteral("tan"), true, 0});
    stopProgram();
    EXPECT_EQ(readFile(path + ".bak"), damaged);
    startWithPanel(1);
    EXPECT_TRUE(hasWord(sheet().wordLists(), "tan"));
}

// Files that cannot be written and a settings store that refuses the write:
// each is said, with its reason, by the time the program has ended.
TEST_F(UserFilesAtExitTest, SavesThatFailAtExitAreSaid) {
    startWithPanel(1);
    const QString hotkeys = userFile("KwSSK.hks");
    const QString history = userFile("KwPLData.dat");
    for (const QString& path : {hotkeys, history}) {
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file goes
    }
    sheet().hotkeys().SetBinding(SymbolKey{3, 128, 0}, 20, true, false, false);
    panel()->history().prepend(QStringLiteral("KwBooks\\BP\\B0025.abk###Powers"));
    sheet().ExecuteCommand(CMD_ZOOM_IN);
    RegistryStore::instance().setBusyTimeout(50);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(RegistryStore::instance().path().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    messages.shown.clear();
    stopProgram();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    RegistryStore::instance().setBusyTimeout(RegistryStore::kDefaultBusyTimeoutMs);

    const QStringList shown = shownTexts();
    for (const QString& path : {hotkeys, history}) {
        const QString prefix = SaveFailureText(path, QString()) + QLatin1Char('\n');
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](const QString& t) { return t.startsWith(prefix) && t.size() > prefix.size(); }))
            << path.toStdString() << "\n"
            << shown.join("\n---\n").toStdString();
    }
    const QString settingsText = ShellMessage(QStringLiteral("en"), MsgSettingsNotSaved);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& t) {
        return t.startsWith(settingsText) && t.contains("locked");
    })) << shown.join("\n---\n").toStdString();
}

}  // namespace
}  // namespace toliva::test
