// What the user made survives the program's own limits, through the keys of
// the running program (offscreen): structures nested past what an equation
// stream holds are refused as they are made, and an equation that still
// cannot be written is neither saved, copied nor cut away without a word; a
// paste that would nest too deep says why; a file the user made read-only is
// not replaced; the notes file stays within what its reader reads, and one
// that cannot be read at start is named.
#include "LibraryProgramFixture.h"
#include "ShellTestSupport.h"

#include "editing/ClipboardFormats.h"
#include "editing/PictureExport.h"
#include "library/data/FormulaList.h"
#include "library/data/StoredFormula.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "model/tree/EqTypes.h"
#include "platform/SafeFile.h"
#include "platform/UserFiles.h"
#include "platform/WorkAside.h"
#include "shell/core/AfxFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>

#include <sys/stat.h>

namespace toliva::test {
namespace {

const QString kEditRefused =
    QStringLiteral("The equation cannot be nested more than 512 levels deep: the change was not made.");
const QString kCopyRefused = QStringLiteral("The selection is nested more than 512 levels deep and cannot be copied.");
const QString kSaveReason =
    QStringLiteral("The equation is nested more than 512 levels deep, more than an equation file can hold.");

// depth square roots, each in the argument of the one before, in line 0 of
// eq; the innermost argument holds x.
void nestRoots(EqModel* eq, int depth) {
    EqBuilder b(eq);
    EqElement* chain = eq->lines.empty() ? b.line() : eq->lines.front();
    while (chain->next) chain = chain->next;
    for (int i = 0; i < depth; ++i) chain = EqBuilder::arg(b.add(chain, EqTypeSqrt, 1), 0);
    b.add(chain, EqTypeCharItalic, 0, u'x');
    eq->needsLayout = 1;
}

QStringList texts(const RecordingMessageSink& sink) {
    QStringList out;
    for (const auto& m : sink.shown) out << m.text;
    return out;
}

int documentDepth(const QString& path) {
    AfxContent content;
    QString reason;
    if (!ReadAfxFile(path, content, &reason)) return -1;
    return EquationNestingDepth(*content.equation);
}

class KeepingWorkTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(startProgram());
        frame().resize(1000, 700);
        QApplication::processEvents();
    }
    QStringList shownTexts() const { return texts(messages); }
    int depth() { return EquationNestingDepth(*sheet().equation()); }
};

// Ctrl+C of a copy for which no picture can be made at any size (the copy's
// picture bounded to nothing): the equation is on the clipboard, the PNG is
// no longer offered, and the user is told once for that copy, in the
// program's language; a copy whose picture is made says nothing.
TEST_F(KeepingWorkTest, ACopyForWhichNoPictureCanBeMadeSaysSoOnce) {
    const struct {
        int lanSel;
        QString says;
    } cases[] = {
        {1, QStringLiteral("The equation was copied without a picture: no picture of it could be made at any size. "
                           "Programs that paste only pictures get nothing from this copy.")},
        {2,
         QStringLiteral(
             "公式已复制，但没有图片：无法为其生成任何大小的图片。只能粘贴图片的程序无法从这次复制中得到任何内容。")},
    };
    // Every picture made aside is done, and what it posted is handled.
    const auto settle = [] {
        WaitForWorkAside();
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lanSel);
        stopProgram();
        context.lanSel = c.lanSel;
        SaveLanguageSetting(context);
        ASSERT_TRUE(startProgram());
        messages.shown.clear();
        key(&sheet(), Qt::Key_X, {}, QStringLiteral("x"));
        key(&sheet(), Qt::Key_A, Qt::ControlModifier);
        {
            const ScopedCopyPngBounds nothing(0, 0);
            key(&sheet(), Qt::Key_C, Qt::ControlModifier);
            settle();
            // A second copy is a copy of its own, told of its own.
            key(&sheet(), Qt::Key_C, Qt::ControlModifier);
            settle();
        }
        EXPECT_EQ(shownTexts(), (QStringList{c.says, c.says}));
        ASSERT_NE(clipboard.mimeData(), nullptr);
        EXPECT_TRUE(clipboard.mimeData()->hasFormat(kNativeClipboardFormat));
        EXPECT_FALSE(clipboard.mimeData()->hasFormat(kPngFormat));
        EXPECT_TRUE(clipboard.data(kPngFormat).isEmpty());
        settle();
        EXPECT_EQ(messages.shown.size(), 2u) << "asked again, the copy said it again";

        messages.shown.clear();
        key(&sheet(), Qt::Key_C, Qt::ControlModifier);
        settle();
        EXPECT_FALSE(QImage::fromData(clipboard.data(kPngFormat), "PNG").isNull());
        EXPECT_TRUE(messages.shown.empty()) << shownTexts().join('\n').toStdString();
    }
}

// Ctrl+F 513 times: the 513th fraction is refused with a message and leaves
// no undo step; the 512 made before save, copy and undo as usual.
TEST_F(KeepingWorkTest, AFractionPastTheNestingLimitIsRefusedAndTheDocumentSaves) {
    for (int i = 0; i < kMaxStreamDepth; ++i) key(&sheet(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(depth(), kMaxStreamDepth);
    ASSERT_TRUE(messages.shown.empty()) << shownTexts().join('\n').toStdString();
    const QByteArray before = EquationToBytes(sheet().equation());

    key(&sheet(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(shownTexts(), QStringList{kEditRefused});
    EXPECT_EQ(EquationToBytes(sheet().equation()), before);
    // Typing goes on in the innermost numerator.
    key(&sheet(), Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(depth(), kMaxStreamDepth);
    // A fraction around all of it would nest it one deeper: refused too.
    const QByteArray typed = EquationToBytes(sheet().equation());
    key(&sheet(), Qt::Key_A, Qt::ControlModifier);
    key(&sheet(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shownTexts(), (QStringList{kEditRefused, kEditRefused}));
    EXPECT_EQ(EquationToBytes(sheet().equation()), typed);
    messages.shown.pop_back();

    const QString path = home() + QStringLiteral("deep.afx");
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    key(&sheet(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.shown.size(), 1u) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(documentDepth(path), kMaxStreamDepth);
    EXPECT_FALSE(doc().IsModified());

    key(&sheet(), Qt::Key_A, Qt::ControlModifier);
    key(&sheet(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(clipboard.mimeData(), nullptr);
    EXPECT_TRUE(clipboard.mimeData()->hasFormat(kNativeClipboardFormat));

    // The x and the 512th fraction are the last two steps.
    key(&sheet(), Qt::Key_Z, Qt::ControlModifier);
    key(&sheet(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(depth(), kMaxStreamDepth - 1);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// A tree deeper than a stream holds that reached the sheet anyway: Ctrl+S
// says why and writes nothing, Ctrl+C says why and leaves the clipboard,
// Ctrl+X deletes nothing; the program goes on and the equation is whole.
TEST_F(KeepingWorkTest, AnEquationTooDeepToWriteIsNeitherSavedNorCopiedNorCutAway) {
    const QString path = home() + QStringLiteral("kept.afx");
    ASSERT_TRUE(test::writeFile(path, "old"));
    nestRoots(sheet().equation(), kMaxStreamDepth + 1);
    doc().SetModifiedFlag(true);
    clipboard.setText(QStringLiteral("before"));

    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    key(&sheet(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(path)) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains(kSaveReason)) << messages.shown[0].text.toStdString();
    EXPECT_EQ(test::readFile(path), QByteArray("old"));
    EXPECT_TRUE(doc().IsModified());

    key(&sheet(), Qt::Key_A, Qt::ControlModifier);
    key(&sheet(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, kCopyRefused);
    EXPECT_EQ(clipboard.text(), QStringLiteral("before"));

    key(&sheet(), Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].text, kCopyRefused);
    EXPECT_EQ(depth(), kMaxStreamDepth + 1);
}

// A 512-deep equation pasted inside a fraction would nest one level too
// deep: nothing goes in and the user is told why. At the top level it goes
// in; a clipboard with no equation format at all stays as silent as before.
TEST_F(KeepingWorkTest, APasteThatWouldNestTooDeepSaysWhy) {
    EqModel deep;
    nestRoots(&deep, kMaxStreamDepth);
    const QByteArray stream = EquationToBytes(&deep);
    const auto offer = [&](const QString& format, const QByteArray& bytes) {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(format, bytes);
        clipboard.setMimeData(std::move(mime));
    };

    key(&sheet(), Qt::Key_F, Qt::ControlModifier);
    const QByteArray before = EquationToBytes(sheet().equation());
    offer(kNativeClipboardFormat, stream);
    key(&sheet(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString& told = messages.shown[0].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Nothing was pasted.\n"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("would be nested more than 512 levels deep"))) << told.toStdString();
    EXPECT_EQ(EquationToBytes(sheet().equation()), before);

    for (const char* format : {"text/html", "image/svg+xml"}) {
        SCOPED_TRACE(format);
        offer(QString::fromLatin1(format), QByteArray("<b>x</b>"));
        key(&sheet(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(EquationToBytes(sheet().equation()), before);
    }

    // Without the fraction, at the top level: it fits.
    key(&sheet(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(depth(), 0);
    offer(kNativeClipboardFormat, stream);
    key(&sheet(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages.shown.size(), 1u) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(depth(), kMaxStreamDepth);
}

// Ctrl+V of a LaTeX text longer than the reader's token cap, lines of roots
// joined by " \\" and a line feed, whose cut lands inside a root's group:
// the whole lines before the cut are pasted, and the user is told that only
// the first part was read.
TEST_F(KeepingWorkTest, ALongLaTeXTextPastesTheLinesThatFitAndSaysSo) {
    for (int count : {400, 452, 520}) {
        SCOPED_TRACE(count);
        QString latex;
        for (int n = 0; n < count; ++n) latex += QStringLiteral("\\sqrt{c_{%1}} \\\\\n").arg(n);
        latex.chop(4);
        key(&sheet(), Qt::Key_A, Qt::ControlModifier);
        key(&sheet(), Qt::Key_Delete);
        messages.shown.clear();
        clipboard.setText(latex);
        key(&sheet(), Qt::Key_V, Qt::ControlModifier);
        const EqModel& eq = *sheet().equation();
        ASSERT_GT(eq.lines.size(), 300u);
        ASSERT_LT(eq.lines.size(), size_t(count));
        for (size_t n = 0; n < eq.lines.size(); ++n) {
            const EqElement* root = eq.lines[n]->next;
            ASSERT_TRUE(root && root->type == EqTypeSqrt && !root->next) << "line " << n;
            const EqElement* c = root->children[0]->next;
            ASSERT_TRUE(c && c->ch == u'c' && c->next && c->next->type == EqTypeSubscript) << "line " << n;
            const EqElement* digit = c->next->children[0]->next;
            QString number;
            for (; digit; digit = digit->next) number += QChar(digit->ch);
            ASSERT_EQ(number, QString::number(n)) << "line " << n;
        }
        ASSERT_EQ(messages.shown.size(), 1u) << shownTexts().join('\n').toStdString();
        EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("only the first 4096 tokens were read")))
            << messages.shown[0].text.toStdString();
        EXPECT_FALSE(messages.shown[0].text.contains(QStringLiteral("without its argument")))
            << messages.shown[0].text.toStdString();
    }
}

// A document the user made read-only is not replaced by Ctrl+S: the save
// names the file and the reason, the file and the changes stay. The mode
// bits decide, so this holds when the tests run as the super-user too.
TEST_F(KeepingWorkTest, ADocumentMadeReadOnlyIsNotReplaced) {
    const QString path = home() + QStringLiteral("mine.afx");
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    key(&sheet(), Qt::Key_A, {}, QStringLiteral("a"));
    key(&sheet(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(messages.shown.empty()) << shownTexts().join('\n').toStdString();
    const QByteArray saved = test::readFile(path);
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_EQ(::chmod(EncodeFileName(path).constData(), 0444), 0);

    key(&sheet(), Qt::Key_B, {}, QStringLiteral("b"));
    ASSERT_TRUE(doc().IsModified());
    key(&sheet(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(path)) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains(FileErrorText(EACCES))) << messages.shown[0].text.toStdString();
    EXPECT_EQ(test::readFile(path), saved);
    EXPECT_TRUE(doc().IsModified());
    struct stat st;
    ASSERT_EQ(::stat(EncodeFileName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);

    // Made writable again, the same key saves.
    ASSERT_EQ(::chmod(EncodeFileName(path).constData(), 0644), 0);
    key(&sheet(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(test::readFile(path), saved);
    EXPECT_FALSE(doc().IsModified());
}

class NotesFileTest : public LibraryProgramFixture {
protected:
    QString notesPath() const { return theApp->m_strUserFolder + QStringLiteral("KwMEMO.dat"); }
    CKwENHList& notes() { return panel()->sheet(CDlgMFCB::kNotes)->list(); }
    QStringList shownTexts() const { return texts(messages); }
};

// Notes whose pictures together pass what the notes reader reads (as a very
// long document filed into the notes on every save makes): the file stays
// within the limit, the next start reads every note, and the note stored
// without its picture gets it drawn anew.
TEST_F(NotesFileTest, NotesTooLargeWithTheirPicturesAreStoredSoTheyReadBack) {
    startWithPanel(1);
    context.options |= OptFileIntoNotes;
    EqModel eq;
    EqBuilder b(&eq);
    b.text(b.line(), u"abc", EqTypeCharItalic);
    const QByteArray stream = EquationToBytes(&eq);
    constexpr int kCount = 3;
    const qsizetype pictureBytes = qsizetype(kMaxInputFileBytes / 2 - 1024);
    notes().items.clear();
    for (int i = 0; i < kCount; ++i) {
        auto item = std::make_unique<CKwENH_EEL>();
        item->stream = stream;
        item->title = QStringLiteral("note %1").arg(i);
        item->picture.bytes = QByteArray(pictureBytes, char('0' + i));
        item->picture.width = 10;
        item->picture.height = 10;
        notes().items.push_back(std::move(item));
    }
    notes().changed = true;
    key(&sheet(), Qt::Key_Y, {}, QStringLiteral("y"));
    const QString path = home() + QStringLiteral("filed.afx");
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    key(&sheet(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(messages.shown.empty()) << shownTexts().join('\n').toStdString();
    const int stored = notes().count();
    ASSERT_GE(stored, kCount);
    const QString notesFile = notesPath();
    stopProgram();

    const qint64 size = QFileInfo(notesFile).size();
    EXPECT_GT(size, 0);
    EXPECT_LE(size, kMaxInputFileBytes);
    messages.shown.clear();
    startWithPanel(1);
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join('\n').toStdString();
    ASSERT_EQ(notes().count(), stored);
    // The pictures the file left out are drawn aside once the notes show.
    const auto allDrawn = [&] {
        for (int i = 0; i < stored; ++i)
            if (!notes().item(i)->picture.hasBytes()) return false;
        return true;
    };
    for (int turn = 0; turn < 1000 && !allDrawn(); ++turn) {
        WaitForWorkAside();
        QApplication::processEvents();
    }
    for (int i = 0; i < stored; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(notes().item(i)->picture.hasBytes());
    }
}

// A notes file larger than the reader reads is named at start as such, and
// left as it is when no note was added.
TEST_F(NotesFileTest, ANotesFileThatCannotBeReadIsNamedAtStart) {
    ASSERT_TRUE(startProgram());
    const QString path = notesPath();
    stopProgram();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxInputFileBytes + 1));
    }
    messages.shown.clear();
    startWithPanel(1);
    EXPECT_EQ(texts(messages), QStringList{TooLargeToReadText(path)});
    EXPECT_EQ(notes().count(), 0);
    stopProgram();
    EXPECT_EQ(QFileInfo(path).size(), kMaxInputFileBytes + 1);
}

}  // namespace
}  // namespace toliva::test
