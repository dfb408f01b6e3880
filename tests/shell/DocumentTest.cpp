// The equation document: new documents, opening and saving files, the
// question before unsaved changes are dropped, the capture hand-off and the
// office add-in's jobs carried out through the link.
#include "ShellTestSupport.h"

#include "../sheet/SheetTestSupport.h"
#include "editing/ClipboardFormats.h"
#include "editing/Recognition.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/Archive.h"
#include "platform/CaptureHandoff.h"
#include "platform/Folders.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"
#include "sheet/CKwEESheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaSrvrItem.h"
#include "shell/CTolivaView.h"
#include "shell/OfficeLink.h"
#include "shell/ShellRegistration.h"
#include "shell/core/AfxFile.h"
#include "tests/common/ModelFixtures.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>

namespace toliva::test {
namespace {

class DocumentTest : public ProgramFixture {
protected:
    void start(const QStringList& arguments = {}) { ASSERT_TRUE(startProgram(arguments)); }
    std::string text() { return equationText(*doc().equation()); }

    // A document file holding the equation of a LaTeX text.
    QString documentWith(const QString& name, const QString& latex) {
        CTolivaApp maker(context);
        maker.quitWithFrame = false;
        EXPECT_TRUE(maker.InitInstance({}));
        EXPECT_TRUE(maker.view()->sheet()->InsertLaTeXText(latex));
        const QString path = home() + name;
        EXPECT_TRUE(maker.document()->OnSaveDocument(path));
        madeText = equationText(*maker.document()->equation());
        maker.ExitInstance(0);
        return path;
    }

    std::string madeText;  // the equation documentWith saved
};

TEST_F(DocumentTest, NewDocumentTakesTheOfficeDocumentsFontSize) {
    const float plain = EqModel().settings.fontSize;
    struct Case {
        bool option;
        const char* stored;  // nullptr: missing
        float expected;      // 0: the plain size
    };
    const Case cases[] = {
        {true, "18", 18.0f}, {true, nullptr, 12.0f}, {true, "0", 0},
        {true, "2", 0},      {true, "50", 36.0f},    {false, "18", 0},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        RegistryStore::instance().deleteKey(kWordCmds);
        if (c.stored) writeString(kWordCmds, QStringLiteral("DocEnvSize"), QString::fromLatin1(c.stored));
        context.options = c.option ? (context.options | OptDocFontSizeAfterImport)
                                   : (context.options & ~uint32_t(OptDocFontSizeAfterImport));
        ASSERT_TRUE(doc().OnNewDocument());
        EXPECT_FLOAT_EQ(doc().equation()->settings.fontSize, c.expected ? c.expected : plain);
        EXPECT_EQ(sheet().equation(), doc().equation());
        EXPECT_FALSE(doc().IsModified());
    }
}

TEST_F(DocumentTest, SavedDocumentOpensAgain) {
    const QString path = documentWith(QStringLiteral("sum.afx"), QStringLiteral("a+b"));
    start({path});
    ASSERT_NE(madeText.find('b'), std::string::npos);
    EXPECT_EQ(text(), madeText);
    EXPECT_EQ(doc().GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(theApp->frame()->windowTitle().startsWith(QStringLiteral("Toliva - sum.afx - ")));
}

TEST_F(DocumentTest, AFileThatDoesNotReadLeavesTheDocumentAsItWas) {
    const QString good = documentWith(QStringLiteral("good.afx"), QStringLiteral("x^2"));
    start({good});
    const std::string before = text();
    const EqModel* equation = doc().equation();

    QByteArray bytes;
    ASSERT_TRUE(ReadFileCapped(good, kMaxInputFileBytes, &bytes, nullptr));
    const QString cut = home() + QStringLiteral("cut.afx");
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray archive;
    ASSERT_TRUE(ArchiveOfDocumentFile(bytes, &archive, nullptr));
    file.write(archive.left(archive.size() / 2));
    file.close();

    EXPECT_FALSE(theApp->OpenDocumentFile(cut));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(cut));
    EXPECT_EQ(doc().equation(), equation);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(sheet().equation(), equation);
    EXPECT_EQ(doc().GetPathName(), QFileInfo(good).absoluteFilePath());
}

// A document of many lines opens with its first page laid out and the rest
// laid out from the event loop. What is asked of it before that ends comes
// out as when every line is laid out first: the end (Ctrl+End), the
// selection to the end (Shift+Ctrl+End), the end and back to the start, a
// letter typed at the end, the end of the scroll bar, Select
// All (Ctrl+A), the LaTeX copy (Ctrl+T) and a save. A key does not lay out
// the rest itself: the window goes on answering while the slices do, and
// the view goes to a caret beyond them when they are done.
TEST_F(DocumentTest, ALargeDocumentDoesWhatIsAskedWhileItsLinesAreLaidOutAsWhenAllAre) {
    constexpr int kLines = 3000;
    const QString path = home() + QStringLiteral("large.afx");
    {
        EqModel eq(builtInStyle());
        EqBuilder b(&eq);
        for (int k = 0; k < kLines; ++k) addSampleLine(b, k);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(AfxArchiveBytes(&eq, 300.0f, 200.0f)), 0);
    }
    start();
    frame().resize(700, 500);
    frame().show();

    const auto laidOut = [&] { return doc().equation()->placements.size(); };
    const auto key = [&](int code, const QString& text, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QKeyEvent down(QEvent::KeyPress, code, mods, text);
        QApplication::sendEvent(&sheet(), &down);
        QKeyEvent up(QEvent::KeyRelease, code, mods, text);
        QApplication::sendEvent(&sheet(), &up);
    };
    // The event loop until every line is laid out and what waited for that
    // is done.
    const auto layOutTheRest = [&] {
        for (int turn = 0; turn < 1000000 && laidOut() < size_t(kLines); ++turn) QApplication::processEvents();
        ASSERT_EQ(laidOut(), size_t(kLines));
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    };
    // What the window shows, where the caret is, what is selected, the
    // clipboard's text and the bytes of a save.
    struct Seen {
        QImage picture;
        int scrollY = 0;
        std::string caretLine;
        size_t selected = 0;
        QString clipboard;
        QByteArray saved;
    };
    const auto seen = [&] {
        Seen now;
        sheet().grab();
        if (const QImage* shown = sheet().shownPicture()) now.picture = shown->copy(sheet().clientRect());
        now.scrollY = sheet().scrollY();
        const EqElement* caret = FindLineHead(GetEquationCaret(doc().equation()));
        const auto& lines = doc().equation()->lines;
        now.caretLine = std::to_string(std::find(lines.begin(), lines.end(), caret) - lines.begin());
        now.selected = sheet().selection().items.size();
        now.clipboard = clipboard.text();
        return now;
    };
    struct Ask {
        const char* name;
        std::function<void()> act;
        bool laysOutAll = false;  // the scroll bar's end needs every line
    };
    const QString saved = home() + QStringLiteral("saved.afx");
    const Ask asks[] = {
        {"Ctrl+End", [&] { key(Qt::Key_End, QString()); }},
        {"Shift+Ctrl+End", [&] { key(Qt::Key_End, QString(), Qt::ControlModifier | Qt::ShiftModifier); }},
        // The view stays where the caret went last.
        {"Ctrl+End, Ctrl+Home",
         [&] {
             key(Qt::Key_End, QString());
             key(Qt::Key_Home, QString());
         }},
        // Typed into a line not laid out yet.
        {"Ctrl+End, x",
         [&] {
             key(Qt::Key_End, QString());
             key(Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);
         }},
        {"the scroll bar's end",
         [&] {
             // As far as the bar goes, and again, until it goes no further.
             for (int turn = 0; turn < 100000; ++turn) {
                 const int before = sheet().scrollY();
                 sheet().OnVScroll(ScrollAction::ThumbPosition, std::numeric_limits<int>::max() / 2);
                 if (sheet().scrollY() == before && turn > 0) break;
             }
         },
         true},
        {"Ctrl+A", [&] { key(Qt::Key_A, QStringLiteral("a")); }},
        {"Ctrl+T", [&] { key(Qt::Key_T, QStringLiteral("t")); }},
        {"save", [&] { EXPECT_TRUE(doc().OnSaveDocument(saved)); }},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.name);
        Seen asked[2];
        for (int whole = 0; whole < 2; ++whole) {
            clipboard.setText(QString());
            ASSERT_TRUE(theApp->OpenDocumentFile(path));
            sheet().grab();
            ASSERT_GT(laidOut(), 10u);
            ASSERT_LT(laidOut(), size_t(kLines) / 4) << "the first page only";
            if (whole) layOutTheRest();
            ask.act();
            if (!whole) {
                EXPECT_EQ(laidOut() == size_t(kLines), ask.laysOutAll) << "laid out by what was asked";
                layOutTheRest();
            }
            asked[whole] = seen();
            if (QFile::exists(saved)) {
                QFile file(saved);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                asked[whole].saved = file.readAll();
                file.close();
                QFile::remove(saved);
            }
            // The document opens again as it was saved, not with the letter.
            doc().SetModifiedFlag(false);
        }
        EXPECT_EQ(asked[0].scrollY, asked[1].scrollY);
        EXPECT_EQ(asked[0].caretLine, asked[1].caretLine);
        EXPECT_EQ(asked[0].selected, asked[1].selected);
        EXPECT_EQ(asked[0].clipboard, asked[1].clipboard);
        EXPECT_EQ(asked[0].saved, asked[1].saved);
        EXPECT_TRUE(asked[0].picture == asked[1].picture) << "the window shows something else";
    }
}

TEST_F(DocumentTest, SaveThatFailsKeepsTheChangesAndSaysWhy) {
    start();
    ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("y")));
    EXPECT_TRUE(doc().IsModified());
    const QString folder = home() + QStringLiteral("a-folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(doc().OnSaveDocument(folder));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(folder));
    EXPECT_TRUE(doc().IsModified());
    EXPECT_TRUE(doc().GetPathName().isEmpty());
}

// A save killed before its rename leaves a hidden temporary file beside the
// document; saving into that folder again removes those older than a day
// and leaves a younger one (another copy's save may be writing it).
TEST_F(DocumentTest, SavingIntoAFolderRemovesTheLeftoversOfKilledSaves) {
    const QString folder = home() + QStringLiteral("documents/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto leftover = [&](const char* name, int ageHours) {
        QFile file(folder + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a document");
        ASSERT_TRUE(file.flush());  // before the time is set: a later write would set it again
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * ageHours),
                                     QFileDevice::FileModificationTime));
    };
    leftover(".toliva-save-1a2b3c4d.tmp", 30);
    leftover(".toliva-save-beef.tmp", 2);
    start();
    ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("y")));
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(folder + QStringLiteral("kept.afx")));
    ASSERT_TRUE(doc().OnFileSaveAs());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".toliva-save-beef.tmp", "kept.afx"}));
}

TEST_F(DocumentTest, UnsavedChangesAreAskedAbout) {
    struct Case {
        int answer;
        bool dialogAccepts;
        bool proceeds;
        bool saved;
    };
    const Case cases[] = {
        {IDNO, false, true, false},
        {IDCANCEL, false, false, false},
        {IDYES, true, true, true},
        {IDYES, false, false, false},  // the save dialog was cancelled
    };
    start();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(doc().OnNewDocument());
        ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("z")));
        const QString path = home() + QStringLiteral("asked%1.afx").arg(n++);
        messages.shown.clear();
        messages.answers = {c.answer};
        dialogs.answers.clear();
        dialogs.answers.push_back(c.dialogAccepts
                                      ? ScriptedDialogService::Answer::withFile(path)
                                      : ScriptedDialogService::Answer::cancel(ScriptedDialogService::Kind::File));
        EXPECT_EQ(doc().SaveModified(), c.proceeds);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].flags & 0xF, unsigned(MB_YESNOCANCEL));
        EXPECT_EQ(QFileInfo::exists(path), c.saved);
        EXPECT_EQ(doc().IsModified(), !c.saved);
    }
    // A document without changes is not asked about.
    ASSERT_TRUE(doc().OnNewDocument());
    messages.shown.clear();
    EXPECT_TRUE(doc().SaveModified());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentTest, AnEmbeddedObjectOfTheProgramPastesAsItsEquation) {
    start();
    ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("k^2")));
    const std::string copied = text();
    std::unique_ptr<QMimeData> data = doc().GetEmbeddedItem()->OnGetClipboardData();
    ASSERT_TRUE(data && data->hasFormat(kEmbeddedItemFormat));
    // Only the object itself, as another program would hand it on.
    const QByteArray object = data->data(kEmbeddedItemFormat);
    ASSERT_TRUE(doc().OnNewDocument());
    auto only = std::make_unique<QMimeData>();
    only->setData(kEmbeddedItemFormat, object);
    clipboard.setMimeData(std::move(only));
    sheet().Paste();
    EXPECT_EQ(text(), copied);
    // An object that does not read inserts nothing.
    ASSERT_TRUE(doc().OnNewDocument());
    auto damaged = std::make_unique<QMimeData>();
    damaged->setData(kEmbeddedItemFormat, object.left(object.size() / 2));
    clipboard.setMimeData(std::move(damaged));
    sheet().Paste();
    EXPECT_EQ(text(), "");
}

class ScriptedRecognition : public RecognitionService {
public:
    bool SaveRecognitionImage(const QImage& image, const QString& path) override { return image.save(path, "PNG"); }
    QString RecognizeFormula(const QString&) override {
        ++calls;
        return answer;
    }
    QString answer;
    int calls = 0;
};

TEST_F(DocumentTest, CaptureHandOffRecognisesTheClipboardImageOnlyWhileTheCaptureProgramWaits) {
    // The capture program marks the hand-over with the time it set the flag;
    // the start takes it only within the capture program's wait, and clears
    // the flag and its time in every case.
    struct Case {
        const char* name;
        qint64 setBeforeMs;  // -1: the flag alone, without a time
        int wantCalls;
    };
    const Case cases[] = {
        {"just set", 0, 1},
        {"set near the end of the wait", kMainProgramHandoverMs - 10000, 1},
        {"left from a wait that ended", kMainProgramHandoverMs + 1000, 0},
        {"a flag without its time", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kAppSettings, key));
        writeString(kAppSettings, kCallerIsPirnelTimeValue, QString());
        if (c.setBeforeMs >= 0) MarkMainProgramHandover(QDateTime::currentMSecsSinceEpoch() - c.setBeforeMs);
        else ASSERT_TRUE(WriteRegBool(key, kCallerIsPirnelValue, true));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        clipboard.setImage(image);
        ScriptedRecognition recognition;
        recognition.answer = QStringLiteral("k+1");
        ASSERT_TRUE(startProgram({}, [&](CTolivaApp& program) { program.recognition = &recognition; }));
        EXPECT_EQ(recognition.calls, c.wantCalls);
        EXPECT_EQ(text().find('k') != std::string::npos, c.wantCalls == 1);
        EXPECT_FALSE(theApp->settings().calledByCapture);
        EXPECT_FALSE(ReadRegBool(key, kCallerIsPirnelValue, true));
        QString time;
        ReadRegString(key, kCallerIsPirnelTimeValue, time, QStringLiteral("missing"));
        EXPECT_TRUE(time.isEmpty()) << time.toStdString();
        EXPECT_FALSE(MainProgramHandoverPending(QDateTime::currentMSecsSinceEpoch()));
        // Taken once.
        ASSERT_TRUE(doc().OnNewDocument());
        EXPECT_EQ(recognition.calls, c.wantCalls);
        // The start records the program's folder for the capture program.
        RegKey folderKey;
        ASSERT_TRUE(OpenRegKey(kMainProgramFolderKey, folderKey));
        QString folder;
        ReadRegString(folderKey, QString(), folder, QString());
        EXPECT_EQ(folder, QFileInfo(programPath()).absolutePath());
        stopProgram();
    }
}

// ---- the office add-in's jobs, through the link's commands

class OfficeJobTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        start({QStringLiteral("-Embedding")});
        storage = home() + QStringLiteral("item.afx");
    }
    QString run(const QString& line) { return theApp->officeLink()->Execute(line); }
    // Lets the posted save and the close timer run.
    bool waitForClose() {
        wait(50);  // the save posted by the verb
        QElapsedTimer clock;
        clock.start();
        while (theApp->frame()->isVisible() || theApp->frame()->closeTimerArmed()) {
            if (clock.elapsed() > test::kPatientWaitMs) return false;
            wait(20);
        }
        return true;
    }
    QString storage;
};

TEST_F(OfficeJobTest, VerbsZeroAndOneShowTheWindowAndRunNoJob) {
    ASSERT_EQ(run(QStringLiteral("open ") + storage), "ok");
    EXPECT_TRUE(doc().IsEmbedded());
    for (const char* verb : {"verb 0", "verb 1"}) {
        theApp->frame()->hide();
        EXPECT_EQ(run(QString::fromLatin1(verb)), "ok");
        wait(50);
        EXPECT_TRUE(theApp->frame()->isVisible());
        EXPECT_FALSE(theApp->frame()->closeTimerArmed());
        EXPECT_FALSE(QFileInfo::exists(storage));
    }
    EXPECT_EQ(run(QStringLiteral("state")), "state visible=1 modified=0 job=1 embedded=1");
    EXPECT_EQ(run(QStringLiteral("nonsense")), "error unknown command: nonsense");
    EXPECT_TRUE(run(QStringLiteral("verb x")).startsWith(QStringLiteral("error")));
}

TEST_F(OfficeJobTest, JobsSaveTheItemCloseAndReportConversions) {
    struct Case {
        int job;
        bool waitingConvert;
    };
    for (const Case c : {Case{3, false}, Case{14, false}, Case{10, true}, Case{32, true}}) {
        SCOPED_TRACE(c.job);
        stopProgram();
        RegistryStore::instance().deleteKey(kWordCmds);
        QFile::remove(storage);
        start({QStringLiteral("-Embedding")});
        QStringList saved;
        ASSERT_EQ(run(QStringLiteral("open ") + storage), "ok");
        doc().onEmbeddingSaved = [&](const QString& path) { saved << path; };
        ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("q")));
        const int option = doc().equation()->settings.ints[0];
        EXPECT_EQ(run(QStringLiteral("verb %1").arg(c.job)), "ok");
        EXPECT_FALSE(theApp->frame()->isVisible());
        ASSERT_TRUE(waitForClose());
        EXPECT_EQ(saved, QStringList{storage});
        EXPECT_EQ(theApp->m_bWaitingConvert, c.waitingConvert ? 1 : 0);

        AfxContent content;
        QString reason;
        ASSERT_TRUE(ReadAfxFile(storage, content, &reason)) << reason.toStdString();
        EXPECT_NE(equationText(*content.equation).find('q'), std::string::npos);
        EXPECT_EQ(content.equation->settings.ints[0], c.job == 3 ? (option ? 0 : 1) : option);
        if (c.job == 32) {
            EXPECT_TRUE(clipboard.mimeData()->hasFormat(QString::fromLatin1(kAfxMimeType)));
        }
        if (c.job == 10) {
            EXPECT_TRUE(clipboard.text().contains(QLatin1Char('q')));
        }

        stopProgram();
        EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingConvert")), c.waitingConvert ? "1" : "<none>");
    }
}

TEST_F(OfficeJobTest, AnEmbeddingThatDoesNotReadIsRefused) {
    QFile file(storage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("junk that is not an archive");
    file.close();
    EXPECT_TRUE(run(QStringLiteral("open ") + storage).startsWith(QStringLiteral("error ")));
}

}  // namespace
}  // namespace toliva::test
