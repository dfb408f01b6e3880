// The list operations: adding equations, moving items, captions, the search
// text, saving when changed, and the compaction of one file.
#include "library/data/FormulaList.h"

#include "LibraryTestSupport.h"
#include "common/ModelFixtures.h"

#include "model/layout/PassStop.h"
#include "model/tree/EqStream.h"
#include "platform/SafeFile.h"
#include "platform/UserFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace toliva {
namespace {

using test::LibraryFixture;

std::unique_ptr<EqModel> sampleEquation(int k = 1) {
    auto eq = std::make_unique<EqModel>(test::builtInStyle());
    EqBuilder b(eq.get());
    test::addSampleLine(b, k);
    return eq;
}

// The titles of the list's items, joined.
QString titles(const CKwENHList& list) {
    QStringList out;
    for (const auto& item : list.items) out << item->title;
    return out.join(u' ');
}

void addTitled(CKwENHList& list, const QString& names, uint32_t colour = 0) {
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts)) {
        auto item = std::make_unique<CKwENH_EEL>(colour);
        item->title = name;
        list.items.push_back(std::move(item));
    }
}

// The context without a renderer: nothing is drawn with it.
LibraryContext WithoutRenderer(const LibraryContext& context) {
    LibraryContext c = context;
    c.render = nullptr;
    return c;
}

class FormulaListTest : public LibraryFixture {
protected:
    // The picture a note of eq gets when it is drawn at once.
    QByteArray pictureDrawnAtOnce(EqModel* eq) {
        CKwENHList drawn(kNotesList);
        if (!drawn.AddEquation(context, 0, eq, false)) return {};
        return drawn.items[0]->picture.bytes;
    }
};

TEST_F(FormulaListTest, AddsAnEquationWhereItsKindPutsIt) {
    struct Case {
        const char* name;
        uint8_t kind;
        int index;
        const char* order;  // "+" is the new item
    };
    const Case cases[] = {
        {"notes: before the item at the index", kNotesList, 1, "A + B C"},
        {"notes: first without one", kNotesList, -1, "+ A B C"},
        {"notes: first past the end", kNotesList, 3, "+ A B C"},
        {"tiles: appended without one", kTilesList, 7, "A B C +"},
        {"page: before the item", kBookPageList, 0, "+ A B C"},
        {"page: appended", kBookPageList, -1, "A B C +"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKwENHList list(c.kind);
        list.path = userFile(QStringLiteral("page.abk"));
        addTitled(list, QStringLiteral("A B C"));
        auto eq = sampleEquation();
        const float size = eq->settings.fontSize;
        ASSERT_TRUE(list.AddEquation(context, c.index, eq.get(), false));
        EXPECT_TRUE(list.changed);
        for (auto& item : list.items)
            if (item->title.isEmpty()) {
                item->title = QStringLiteral("+");
                EXPECT_TRUE(item->picture.hasBytes());
                EXPECT_EQ(item->stream, EquationToBytes(eq.get()));
            }
        EXPECT_EQ(titles(list), QString::fromLatin1(c.order));
        // The caller's equation keeps its style.
        EXPECT_EQ(eq->settings.fontSize, size);
    }
}

// An equation added with its picture later keeps its stream at once; its
// picture, the one an item added at once gets, is drawn when the list asks
// for the pictures due, and by the save before anything is written, for
// the items the save writes.
TEST_F(FormulaListTest, APictureDrawnLaterIsThePictureDrawnAtOnceAndIsSaved) {
    auto eq = sampleEquation(2);
    CKwENHList atOnce(kNotesList);
    ASSERT_TRUE(atOnce.AddEquation(context, 0, eq.get(), false));
    const QByteArray picture = atOnce.items[0]->picture.bytes;
    ASSERT_FALSE(picture.isEmpty());

    CKwENHList later(kNotesList);
    ASSERT_TRUE(later.AddEquation(context, 0, eq.get(), false, true));
    CKwENH_EEL& item = *later.items[0];
    EXPECT_EQ(item.stream, EquationToBytes(eq.get()));
    EXPECT_FALSE(item.picture.hasBytes());
    EXPECT_TRUE(item.pictureDue);
    EXPECT_TRUE(later.changed);
    EXPECT_TRUE(later.DrawDuePictures(context));
    EXPECT_EQ(item.picture.bytes, picture);
    EXPECT_FALSE(item.pictureDue);
    EXPECT_FALSE(later.DrawDuePictures(context)) << "drawn once";

    // Three due notes, of which the save writes two: those two get their
    // pictures before they are written; the third is still due.
    context.clipFrames = 2;
    CKwENHList notes(kNotesList);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(notes.AddEquation(context, 0, eq.get(), false, true));
    const QString path = userFile(QStringLiteral("KwMEMO.dat"));
    ASSERT_TRUE(notes.Save(context, path));
    EXPECT_EQ(notes.items[0]->picture.bytes, picture);
    EXPECT_EQ(notes.items[1]->picture.bytes, picture);
    EXPECT_TRUE(notes.items[2]->pictureDue);
    // What was written holds the pictures (read without drawing any).
    const LibraryContext noRender = WithoutRenderer(context);
    CKwENHList back(kNotesList);
    ASSERT_TRUE(back.Load(noRender, path));
    ASSERT_EQ(back.count(), 2);
    for (const auto& saved : back.items) EXPECT_EQ(saved->picture.bytes, picture);
}

TEST_F(FormulaListTest, AddingIsRefusedWithoutWhatItNeeds) {
    auto eq = sampleEquation();
    CKwENHList page(kBookPageList);
    EXPECT_FALSE(page.AddEquation(context, 0, eq.get(), false));
    EXPECT_EQ(page.count(), 0);
    EXPECT_FALSE(page.changed);

    CKwENHList notes(kNotesList);
    EXPECT_FALSE(notes.AddEquation(context, 0, nullptr, false));
    const LibraryContext noRender = WithoutRenderer(context);
    EXPECT_FALSE(notes.AddEquation(noRender, 0, eq.get(), false));
    EXPECT_EQ(notes.count(), 0);
}

TEST_F(FormulaListTest, CtrlReplacesTheEquationOfTheItemAtTheIndex) {
    CKwENHList list(kTilesList);
    addTitled(list, QStringLiteral("A B"));
    list.items[1]->stream = "old";
    list.items[1]->redraw = false;
    auto eq = sampleEquation();
    ASSERT_TRUE(list.AddEquation(context, 1, eq.get(), true));
    EXPECT_EQ(titles(list), QStringLiteral("A B"));
    EXPECT_EQ(list.items[1]->stream, EquationToBytes(eq.get()));
    EXPECT_TRUE(list.items[1]->picture.hasBytes());
    EXPECT_TRUE(list.items[1]->redraw);
    // Without an item there, Ctrl adds one.
    ASSERT_TRUE(list.AddEquation(context, 5, eq.get(), true));
    EXPECT_EQ(list.count(), 3);
}

TEST_F(FormulaListTest, ANewTileTakesTheColourOfARandomTile) {
    context.tileColour = 0xAA0000;
    CKwENHList list(kTilesList);
    auto eq = sampleEquation();
    ASSERT_TRUE(list.AddEquation(context, -1, eq.get(), false));
    EXPECT_EQ(list.items[0]->colour, 0xAA0000u);

    list.items[0]->colour = 1;
    ASSERT_TRUE(list.AddEquation(context, -1, eq.get(), false));
    list.items[1]->colour = 2;
    randomValue = 7;  // 7 mod 2: the second
    ASSERT_TRUE(list.AddEquation(context, -1, eq.get(), false));
    EXPECT_EQ(list.items[2]->colour, 2u);

    // Other lists use the title-tab colour.
    context.labelColour = 0x0B0B0B;
    CKwENHList notes(kNotesList);
    ASSERT_TRUE(notes.AddEquation(context, 0, eq.get(), false));
    EXPECT_EQ(notes.items[0]->colour, 0x0B0B0Bu);
}

TEST_F(FormulaListTest, MovesAnItem) {
    struct Case {
        int target, source;
        bool after, append;
        const char* order;
    };
    const Case cases[] = {
        {0, 2, false, false, "C A B D"},  {0, 2, true, false, "A C B D"},  {3, 0, false, false, "B C A D"},
        {3, 0, true, false, "B C D A"},   {9, 1, false, true, "A C D B"},  {9, 1, false, false, "B A C D"},
        {4, 0, false, true, "B C D A"},   {2, 2, false, false, "A B C D"}, {0, 7, false, false, "A B C D"},
        {-1, 3, false, false, "D A B C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.target << " " << c.source << " " << c.after << " " << c.append);
        CKwENHList list(kTilesList);
        addTitled(list, QStringLiteral("A B C D"));
        list.MoveItem(c.target, c.source, c.after, c.append);
        EXPECT_EQ(titles(list), QString::fromLatin1(c.order));
        EXPECT_EQ(list.changed, QString::fromLatin1(c.order) != QStringLiteral("A B C D") || c.target == 4);
    }
}

TEST_F(FormulaListTest, EditsAndAddsCaptionsInTileListsOnly) {
    struct Asked {
        QString title, prompt, initial;
    };
    std::vector<Asked> asked;
    std::optional<QString> answer = QStringLiteral("Greek");
    const AskLineFunction ask = [&](const QString& title, const QString& prompt, const QString& initial) {
        asked.push_back({title, prompt, initial});
        return answer;
    };

    CKwENHList notes(kNotesList);
    EXPECT_FALSE(notes.EditCaption(context, false, ask));
    EXPECT_TRUE(asked.empty());

    CKwENHList tiles(kTilesList);
    context.labelColour = 0x445566;
    ASSERT_TRUE(tiles.EditCaption(context, false, ask));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Edit Text"));
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Enter the text:"));
    EXPECT_EQ(asked[0].initial, QString());
    EXPECT_EQ(titles(tiles), QStringLiteral("Greek"));
    EXPECT_TRUE(tiles.items[0]->IsCaption());
    EXPECT_EQ(tiles.items[0]->colour, 0x445566u);
    EXPECT_TRUE(tiles.changed);

    addTitled(tiles, QStringLiteral("x y"));
    tiles.current = 2;
    answer = QStringLiteral("Roman");
    ASSERT_TRUE(tiles.EditCaption(context, false, ask));
    EXPECT_EQ(titles(tiles), QStringLiteral("Greek x Roman y"));

    tiles.current = 0;
    EXPECT_TRUE(tiles.IsCurrentCaption());
    answer = QStringLiteral("Greek letters");
    ASSERT_TRUE(tiles.EditCaption(context, true, ask));
    EXPECT_EQ(asked.back().initial, QStringLiteral("Greek"));
    EXPECT_EQ(titles(tiles), QStringLiteral("Greek letters x Roman y"));

    // Cancelled: nothing changes.
    tiles.changed = false;
    answer.reset();
    EXPECT_FALSE(tiles.EditCaption(context, false, ask));
    EXPECT_EQ(tiles.count(), 4);
    EXPECT_FALSE(tiles.changed);

    // The shipped near-white setting gives a caption that reads on the list.
    context.labelColour = 0xF0E6EA;
    answer = QStringLiteral("Near white");
    tiles.current = -1;
    ASSERT_TRUE(tiles.EditCaption(context, false, ask));
    EXPECT_GE(ColourContrast(tiles.items.back()->colour, tiles.colour), 4.5);

    context.language = QStringLiteral("cn");
    answer = QStringLiteral("z");
    tiles.EditCaption(context, false, ask);
    EXPECT_EQ(asked.back().title, QStringLiteral("编辑文字"));
}

TEST(CaptionColourTest, KeptWhereReadableElseShadedJustEnough) {
    EXPECT_NEAR(ColourContrast(0x000000, 0xFFFFFF), 21.0, 0.01);
    EXPECT_NEAR(ColourContrast(0xF0E6EA, 0xFFFFFF), 1.2, 0.05);
    struct Case {
        uint32_t colour, background;
        bool kept;
    };
    const Case cases[] = {
        {0xF0E6EA, 0xFFFFFF, false},  // the shipped setting on a white list
        {0xF0E6EA, 0xF0F0F0, false}, {0x445566, 0xFFFFFF, true},
        {0x8B0000, 0xFFFFFF, true},  {0xF0E6EA, 0x202020, true},  // light on a dark list reads
        {0x303030, 0x202020, false},                              // dark on dark is lightened
        {0x00FFFF, 0xFFFFFF, false},                              // pure yellow
        {0xFFFFFF, 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const uint32_t out = ReadableCaptionColour(c.colour, c.background);
        EXPECT_GE(ColourContrast(out, c.background), 4.5);
        EXPECT_EQ(out == c.colour, c.kept);
        if (c.kept) continue;
        // Just enough: one step less would not read.
        const bool darkened = (out & 0xFF) <= (c.colour & 0xFF) && ((out >> 8) & 0xFF) <= ((c.colour >> 8) & 0xFF);
        EXPECT_EQ(darkened, ColourContrast(0, c.background) >= ColourContrast(0xFFFFFF, c.background));
        EXPECT_LT(ColourContrast(out, c.background), 6.0);
    }
}

TEST_F(FormulaListTest, TellsWhatTheCurrentItemIs) {
    CKwENHList tiles(kTilesList);
    addTitled(tiles, QStringLiteral("a b"));
    tiles.items[0]->MakeCaption(QStringLiteral("a"));
    tiles.items[1]->attached.bytes = "picture";
    EXPECT_FALSE(tiles.IsCurrentCaption());
    EXPECT_FALSE(tiles.CurrentHasPicture());
    tiles.current = 0;
    EXPECT_TRUE(tiles.IsCurrentCaption());
    EXPECT_FALSE(tiles.CurrentHasPicture());
    tiles.current = 1;
    EXPECT_FALSE(tiles.IsCurrentCaption());
    EXPECT_TRUE(tiles.CurrentHasPicture());
    tiles.current = 2;
    EXPECT_FALSE(tiles.CurrentHasPicture());

    CKwENHList page(kBookPageList);
    addTitled(page, QStringLiteral("a"));
    page.items[0]->MakeCaption(QStringLiteral("a"));
    page.current = 0;
    EXPECT_FALSE(page.IsCurrentCaption());
}

TEST_F(FormulaListTest, SearchTextByScope) {
    CKwENHList list(kBookPageList);
    list.headers[0] = QStringLiteral("  Algebra,");
    list.headers[1] = QStringLiteral("roots;powers");
    list.headers[2] = QStringLiteral("locked");
    list.headers[3] = QStringLiteral("end\uFF1Bnote\uFF0C");
    addTitled(list, QStringLiteral("quadratic"));
    list.items[0]->memo = QStringLiteral("x=(-b±√Δ)/2a");
    auto untitled = std::make_unique<CKwENH_EEL>();
    list.items.push_back(std::move(untitled));
    const std::pair<int, const char*> cases[] = {
        {0, "Algebra  roots powers quadratic x=(-b±√Δ)/2a end note"},
        {1, "Algebra  roots powers"},
        {2, "quadratic x=(-b±√Δ)/2a"},
        {3, "end note"},
        {4, ""},
    };
    for (const auto& [scope, text] : cases) EXPECT_EQ(list.GetSearchText(scope), QString::fromUtf8(text)) << scope;
}

TEST_F(FormulaListTest, SavesWhenChangedAndItsFileExists) {
    CKwENHList list(kNotesList);
    EXPECT_FALSE(list.SaveIfChanged(context));
    const QString path = userFile(QStringLiteral("KwMEMO.dat"));
    ASSERT_TRUE(list.Save(context, path));
    ASSERT_TRUE(list.Load(context, path));
    EXPECT_FALSE(list.SaveIfChanged(context));

    list.RemoveAll();
    EXPECT_TRUE(list.changed);
    list.headers[0] = QStringLiteral("changed");
    EXPECT_TRUE(list.SaveIfChanged(context));
    EXPECT_FALSE(list.changed);
    CKwENHList back(kNotesList);
    ASSERT_TRUE(back.Load(context, path));
    EXPECT_EQ(back.headers[0], QStringLiteral("changed"));

    QFile::remove(path);
    list.changed = true;
    EXPECT_FALSE(list.SaveIfChanged(context));
    EXPECT_TRUE(list.changed);
    EXPECT_FALSE(QFile::exists(path));
}

// An equation of n lines: each n its own equation.
std::unique_ptr<EqModel> equationOfLines(int n) {
    auto eq = std::make_unique<EqModel>(test::builtInStyle());
    EqBuilder b(eq.get());
    for (int k = 0; k < n; ++k) test::addSampleLine(b, k);
    return eq;
}

// The user's notes written while the program runs: not while nothing
// changed, later while a picture is still to come, then the file holds the
// items with their pictures, and the end of the run writes nothing more
// unless the items changed since. A write finds another copy's file in its
// place: it writes nothing, and the end of the run merges both.
TEST_F(FormulaListTest, AUserFileWrittenWhileTheProgramRunsIsNotWrittenAgainAtTheEnd) {
    using State = CKwENHList::UserFileWriteState;
    const QString path = userFile(QStringLiteral("KwMEMO.dat"));
    const LibraryContext noRender = WithoutRenderer(context);
    auto eq = equationOfLines(1);
    {
        CKwENHList first(kNotesList);
        ASSERT_TRUE(first.AddEquation(context, 0, eq.get(), false));
        ASSERT_TRUE(first.Save(context, path));
    }
    CKwENHList notes(kNotesList);
    ASSERT_TRUE(notes.Load(context, path));
    notes.RememberUserFile(path, false);
    std::shared_ptr<CKwENHList::UserFileWrite> write;
    EXPECT_EQ(notes.BeginUserFileWrite(context, path, &write), State::Nothing);
    EXPECT_FALSE(write);

    auto second = equationOfLines(2);
    ASSERT_TRUE(notes.AddEquation(context, 0, second.get(), false, true));
    EXPECT_EQ(notes.BeginUserFileWrite(context, path, &write), State::Later) << "its picture is still due";
    // Being drawn elsewhere: no longer due, and no picture yet.
    notes.items[0]->pictureDue = false;
    EXPECT_EQ(notes.BeginUserFileWrite(context, path, &write), State::Later) << "its picture is being drawn";
    notes.items[0]->pictureDue = true;
    ASSERT_TRUE(notes.DrawDuePictures(context));
    ASSERT_EQ(notes.BeginUserFileWrite(context, path, &write), State::Started);
    ASSERT_TRUE(write);
    // The items change while it writes: the write has what they were.
    auto third = equationOfLines(3);
    ASSERT_TRUE(notes.AddEquation(context, 0, third.get(), false));
    ASSERT_TRUE(write->Run());
    notes.EndUserFileWrite(*write);
    {
        CKwENHList back(kNotesList);
        ASSERT_TRUE(back.Load(noRender, path));
        ASSERT_EQ(back.count(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(back.items[size_t(i)]->stream, notes.items[size_t(i) + 1]->stream);
            EXPECT_EQ(back.items[size_t(i)]->picture.bytes, notes.items[size_t(i) + 1]->picture.bytes);
        }
    }
    // The third note is not in the file yet: the end of the run writes it.
    QString reason;
    ASSERT_TRUE(notes.SaveUserFile(context, path, &reason)) << reason.toStdString();
    {
        CKwENHList back(kNotesList);
        ASSERT_TRUE(back.Load(noRender, path));
        ASSERT_EQ(back.count(), 3);
        EXPECT_EQ(back.items[0]->stream, notes.items[0]->stream);
    }
    // Written whole, then nothing changed: the end writes nothing.
    auto fourth = equationOfLines(4);
    ASSERT_TRUE(notes.AddEquation(context, 0, fourth.get(), false));
    ASSERT_EQ(notes.BeginUserFileWrite(context, path, &write), State::Started);
    ASSERT_TRUE(write->Run());
    notes.EndUserFileWrite(*write);
    const FileStamp stamp = FileStampOf(path);
    ASSERT_TRUE(notes.SaveUserFile(context, path, &reason)) << reason.toStdString();
    EXPECT_EQ(FileStampOf(path), stamp) << "written again";
    EXPECT_EQ(notes.BeginUserFileWrite(context, path, &write), State::Nothing);

    // Another copy of the program writes its notes in the meantime.
    QByteArray theirs;
    QSet<QByteArray> both;
    {
        CKwENHList other(kNotesList);
        ASSERT_TRUE(other.Load(noRender, path));
        auto fifth = equationOfLines(5);
        ASSERT_TRUE(other.AddEquation(context, 0, fifth.get(), false));
        ASSERT_TRUE(other.Save(context, path));
        theirs = other.items[0]->stream;
        for (const auto& item : other.items) both.insert(item->stream);
    }
    auto sixth = equationOfLines(6);
    ASSERT_TRUE(notes.AddEquation(context, 0, sixth.get(), false));
    const QByteArray ours = notes.items[0]->stream;
    ASSERT_EQ(notes.BeginUserFileWrite(context, path, &write), State::Started);
    const QByteArray before = test::readFile(path);
    EXPECT_FALSE(write->Run());
    EXPECT_FALSE(write->written());
    notes.EndUserFileWrite(*write);
    EXPECT_EQ(test::readFile(path), before) << "the other copy's file written over";
    ASSERT_TRUE(notes.SaveUserFile(context, path, &reason)) << reason.toStdString();
    CKwENHList back(kNotesList);
    ASSERT_TRUE(back.Load(noRender, path));
    const auto holds = [&](const QByteArray& stream) {
        return std::any_of(back.items.begin(), back.items.end(), [&](const auto& i) { return i->stream == stream; });
    };
    EXPECT_TRUE(holds(ours));
    EXPECT_TRUE(holds(theirs));
    for (const auto& item : notes.items) both.insert(item->stream);
    EXPECT_EQ(back.count(), both.size());
    EXPECT_EQ(TakeMergedFiles().size(), 1) << "the merge is said";
}

// A picture the file left out is not drawn by the load (a list of large
// equations would hold the start): the item is due, and asking for the
// pictures due draws it as it was.
TEST_F(FormulaListTest, LoadingLeavesMissingPicturesDueAndTheyAreRebuiltWhenAsked) {
    auto eq = sampleEquation();
    CKwENHList list(kBookPageList);
    list.path = userFile(QStringLiteral("B0001.abk"));
    ASSERT_TRUE(list.AddEquation(context, -1, eq.get(), false));
    const QByteArray picture = list.items[0]->picture.bytes;
    context.keepEquationPictures = false;
    ASSERT_TRUE(list.Save(context, list.path));

    CKwENHList loaded(kBookPageList);
    ASSERT_TRUE(loaded.Load(context, list.path));
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_FALSE(loaded.items[0]->picture.hasBytes());
    EXPECT_TRUE(loaded.items[0]->pictureDue);
    EXPECT_FALSE(loaded.DrawDuePictures(context, -1, QDeadlineTimer(0))) << "drawn after its time";
    EXPECT_TRUE(loaded.items[0]->pictureDue);
    EXPECT_TRUE(loaded.DrawDuePictures(context));
    EXPECT_EQ(loaded.items[0]->picture.bytes, picture);
}

// A picture whose drawing is stopped (the save's time for pictures ran out
// while it was drawn) is given up, not kept in part: the item stays due
// (written with picture byte count 0) and is drawn whole when next asked.
TEST_F(FormulaListTest, APictureStoppedWhileDrawnIsGivenUpAndStaysDue) {
    auto eq = sampleEquation(3);
    const QByteArray picture = pictureDrawnAtOnce(eq.get());
    ASSERT_FALSE(picture.isEmpty());

    CKwENHList notes(kNotesList);
    ASSERT_TRUE(notes.AddEquation(context, 0, eq.get(), false, true));
    {
        const std::atomic<bool> stopped{true};
        const ScopedPassStop stop(&stopped);
        EXPECT_FALSE(notes.items[0]->DrawDuePicture(context));
    }
    EXPECT_TRUE(notes.items[0]->pictureDue);
    EXPECT_FALSE(notes.items[0]->picture.hasBytes());
    EXPECT_TRUE(notes.DrawDuePictures(context, -1, QDeadlineTimer(60000)));
    EXPECT_EQ(notes.items[0]->picture.bytes, picture);
}

// Notes whose pictures could not be drawn before the save (here: nothing to
// draw with) are written with picture byte count 0, a record the reader
// takes whole; the next run draws them from their equations.
TEST_F(FormulaListTest, NotesSavedWithTheirPicturesStillDueAreReadWholeAndRedrawn) {
    auto eq = sampleEquation(2);
    const QByteArray picture = pictureDrawnAtOnce(eq.get());
    ASSERT_FALSE(picture.isEmpty());

    CKwENHList notes(kNotesList);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(notes.AddEquation(context, 0, eq.get(), false, true));
    const LibraryContext noRender = WithoutRenderer(context);
    const QString path = userFile(QStringLiteral("KwMEMO.dat"));
    ASSERT_TRUE(notes.Save(noRender, path));
    for (const auto& item : notes.items) EXPECT_TRUE(item->pictureDue);

    CKwENHList back(kNotesList);
    ASSERT_TRUE(back.Load(context, path));
    EXPECT_FALSE(back.IsPartialLoad());
    ASSERT_EQ(back.count(), 3);
    for (const auto& item : back.items) {
        EXPECT_EQ(item->stream, EquationToBytes(eq.get()));
        EXPECT_FALSE(item->picture.hasBytes());
    }
    EXPECT_TRUE(back.DrawDuePictures(context));
    for (const auto& item : back.items) EXPECT_EQ(item->picture.bytes, picture);
}

// A list never grows past what Load reads: an item whose picture would pass
// the limit is stored without it (Load draws it anew), one too large even
// without it is left out, and the items after it still go in.
TEST_F(FormulaListTest, ASaveStaysWithinWhatLoadReads) {
    auto eq = sampleEquation();
    const QByteArray stream = EquationToBytes(eq.get());
    const qsizetype big = qsizetype(kMaxInputFileBytes / 2 + 1);
    struct Item {
        QByteArray stream;
        qsizetype pictureBytes;
        bool storedWithPicture;  // else without it; null stream: left out
    };
    const Item items[] = {
        {stream, big, true},
        {stream, big, false},
        {QByteArray(kMaxInputFileBytes, 'q'), 0, false},
        {stream, 16, true},
    };
    CKwENHList list(kNotesList);
    for (const Item& i : items) {
        auto item = std::make_unique<CKwENH_EEL>();
        item->stream = i.stream;
        item->picture.bytes = QByteArray(i.pictureBytes, 'p');
        list.items.push_back(std::move(item));
    }
    const QString path = userFile(QStringLiteral("KwMEMO.dat"));
    ASSERT_TRUE(list.Save(context, path));
    EXPECT_LE(QFileInfo(path).size(), kMaxInputFileBytes);

    const LibraryContext noRender = WithoutRenderer(context);
    CKwENHList back(kNotesList);
    ASSERT_TRUE(back.Load(noRender, path));
    EXPECT_FALSE(back.IsPartialLoad());
    EXPECT_TRUE(shownTexts().empty());
    ASSERT_EQ(back.count(), 3);
    const int kept[] = {0, 1, 3};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const Item& i = items[kept[n]];
        EXPECT_EQ(back.item(n)->stream, i.stream);
        EXPECT_EQ(back.item(n)->picture.bytes.size(), i.storedWithPicture ? i.pictureBytes : 0);
    }
    // The item too large on its own is named at the end as not kept.
    const LeftOutItems leftOut = TakeLeftOutItems();
    EXPECT_TRUE(leftOut.keptIn.isEmpty());
    EXPECT_EQ(leftOut.notKept, QStringList{QDir::toNativeSeparators(path) + QStringLiteral(" #3")});
    // With a renderer the missing picture is drawn when asked for.
    CKwENHList drawn(kNotesList);
    ASSERT_TRUE(drawn.Load(context, path));
    EXPECT_TRUE(drawn.item(1)->pictureDue);
    EXPECT_TRUE(drawn.DrawDuePictures(context, 2));
    EXPECT_TRUE(drawn.item(1)->picture.hasBytes());
}

// Pictures give way before an item does: when two pictures fill what the
// reader reads, the item after them is still written, and the picture of
// the older item before it is left out instead (drawn again when shown).
TEST_F(FormulaListTest, AnEarlierPictureGivesWayBeforeAnItemIsLeftOut) {
    auto eq = sampleEquation();
    const QByteArray stream = EquationToBytes(eq.get());
    const QString path = userFile(QStringLiteral("KwMEMO.dat"));
    ASSERT_TRUE(CKwENHList(kNotesList).Save(context, path));
    const qint64 emptyFile = QFileInfo(path).size();
    CKwENH_EEL probe;
    probe.stream = stream;
    probe.picture.bytes = QByteArray(1000, 'p');
    const qint64 overhead = probe.StoredRecord(true).size() - 1000;
    // Two records with their pictures leave less room than a record without.
    const qsizetype picture = qsizetype((kMaxInputFileBytes - emptyFile - 2 * overhead - 8) / 2);
    CKwENHList list(kNotesList);
    for (qsizetype bytes : {picture, picture, qsizetype(0)}) {
        auto item = std::make_unique<CKwENH_EEL>();
        item->stream = stream;
        item->picture.bytes = QByteArray(bytes, 'p');
        list.items.push_back(std::move(item));
    }
    ASSERT_TRUE(list.Save(context, path));
    EXPECT_LE(QFileInfo(path).size(), kMaxInputFileBytes);

    const LibraryContext noRender = WithoutRenderer(context);
    CKwENHList back(kNotesList);
    ASSERT_TRUE(back.Load(noRender, path));
    ASSERT_EQ(back.count(), 3);
    EXPECT_EQ(back.item(0)->picture.bytes.size(), picture);
    EXPECT_FALSE(back.item(1)->picture.hasBytes());
    for (int n = 0; n < 3; ++n) EXPECT_EQ(back.item(n)->stream, stream) << n;
}

// Five notes of a large document that the notes file cannot hold together:
// the file takes what it can, the rest go to new files beside it that
// the program reads (an earlier one of that name is left alone), and the
// end names them.
TEST_F(FormulaListTest, NotesTheFileCannotHoldAreKeptInAFileBeside) {
    TakeLeftOutItems();
    const QString path = userFile(QStringLiteral("KwMEMO.dat"));
    const QString taken = userFile(QStringLiteral("KwMEMO-1.mem"));
    putFile(taken, "someone else's");
    CKwENHList list(kNotesList);
    const qsizetype large = qsizetype(20) << 20;
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
        auto item = std::make_unique<CKwENH_EEL>();
        item->stream = QByteArray(large, c);
        list.items.push_back(std::move(item));
    }
    ASSERT_TRUE(list.Save(context, path));
    EXPECT_LE(QFileInfo(path).size(), kMaxInputFileBytes);
    EXPECT_EQ(test::readFile(taken), QByteArray("someone else's"));

    const LeftOutItems leftOut = TakeLeftOutItems();
    const QString beside = userFile(QStringLiteral("KwMEMO-2.mem"));
    EXPECT_EQ(leftOut.keptIn, QStringList{QDir::toNativeSeparators(beside)});
    EXPECT_TRUE(leftOut.notKept.isEmpty());
    EXPECT_LE(QFileInfo(beside).size(), kMaxInputFileBytes);
    const LibraryContext noRender = WithoutRenderer(context);
    QByteArray firsts;
    for (const QString& file : {path, beside}) {
        CKwENHList back(kNotesList);
        ASSERT_TRUE(back.Load(noRender, file));
        EXPECT_FALSE(back.IsPartialLoad());
        for (const auto& item : back.items) {
            EXPECT_EQ(item->stream.size(), large);
            firsts += item->stream.front();
        }
    }
    EXPECT_EQ(firsts, QByteArray("abcde"));
    // The end of the run says where they are.
    EXPECT_TRUE(LeftOutText(leftOut).contains(QDir::toNativeSeparators(beside)));
}

// Two copies of the program on one home, each with the notes (or tiles) file
// it could not read whole, each filing an item, then ending one after the
// other: the file they read is set aside once, under ".bak" (a ".bak" there
// before stays), and the copy ending second merges with what the first one
// wrote, so every item is kept.
TEST_F(FormulaListTest, TwoCopiesWithAFileReadOnlyInPartKeepBothItemsAndTheFile) {
    struct Case {
        uint8_t kind;
        bool overLimit;
        bool firstEndsFirst;
    };
    const LibraryContext noRender = WithoutRenderer(context);
    const auto equationOf = [](const char16_t* text) {
        auto eq = std::make_unique<EqModel>(test::builtInStyle());
        EqBuilder b(eq.get());
        b.text(b.line(), text, EqTypeCharItalic);
        return eq;
    };
    for (const Case& c :
         {Case{kNotesList, false, true}, Case{kNotesList, false, false}, Case{kNotesList, true, true},
          Case{kNotesList, true, false}, Case{kTilesList, false, true}, Case{kTilesList, true, false}}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << (c.overLimit ? " over the limit" : " cut short")
                                        << (c.firstEndsFirst ? ", first ends first" : ", second ends first"));
        const QString path =
            userFile(c.kind == kTilesList ? QStringLiteral("KwTiles.dat") : QStringLiteral("KwMEMO.dat"));
        for (int n = 1; n <= 3; ++n) QFile::remove(BackupName(path, n));
        TakeKeptCopies();
        TakeMergedFiles();
        // An earlier kept copy of another file.
        putFile(BackupName(path, 1), "an earlier copy");
        QByteArray original;
        std::vector<QByteArray> wholeStreams;
        if (c.overLimit) {
            QFile::remove(path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(kMaxInputFileBytes + 1));
        } else {
            CKwENHList written(c.kind);
            for (const char16_t* text : {u"p+4", u"q+5"}) {
                auto eq = equationOf(text);
                ASSERT_TRUE(written.AddEquation(context, -1, eq.get(), false));
            }
            ASSERT_TRUE(written.Save(context, path));
            for (const auto& item : written.items) wholeStreams.push_back(item->stream);
            original = test::readFile(path);
            original.chop(3);  // into the second item's picture
            putFile(path, original);
            wholeStreams.pop_back();
        }
        const qint64 originalSize = QFileInfo(path).size();
        CKwENHList first(c.kind), second(c.kind);
        for (CKwENHList* copy : {&first, &second}) {
            const bool loaded = copy->Load(context, path);
            EXPECT_EQ(loaded, !c.overLimit);
            copy->RememberUserFile(path, !loaded);
        }
        auto a = equationOf(u"a+1"), b = equationOf(u"b+2");
        ASSERT_TRUE(first.AddEquation(context, 0, a.get(), false, true));
        ASSERT_TRUE(second.AddEquation(context, 0, b.get(), false, true));
        QString reason;
        CKwENHList& early = c.firstEndsFirst ? first : second;
        CKwENHList& late = c.firstEndsFirst ? second : first;
        ASSERT_TRUE(early.SaveUserFile(context, path, &reason)) << reason.toStdString();
        ASSERT_TRUE(late.SaveUserFile(context, path, &reason)) << reason.toStdString();

        EXPECT_EQ(test::readFile(BackupName(path, 1)), QByteArray("an earlier copy"));
        const QString kept = BackupName(path, 2);
        if (c.overLimit) {
            EXPECT_EQ(QFileInfo(kept).size(), originalSize);
        } else {
            EXPECT_EQ(test::readFile(kept), original);
        }
        EXPECT_FALSE(QFileInfo::exists(BackupName(path, 3)));
        EXPECT_EQ(TakeKeptCopies(), QStringList{QDir::toNativeSeparators(kept)});
        EXPECT_EQ(TakeMergedFiles(), QStringList{QDir::toNativeSeparators(path)});

        CKwENHList back(c.kind);
        ASSERT_TRUE(back.Load(noRender, path));
        EXPECT_FALSE(back.IsPartialLoad());
        std::vector<QByteArray> streams;
        for (const auto& item : back.items) streams.push_back(item->stream);
        for (const QByteArray& stream : wholeStreams) EXPECT_EQ(std::count(streams.begin(), streams.end(), stream), 1);
        for (EqModel* eq : {a.get(), b.get()})
            EXPECT_EQ(std::count(streams.begin(), streams.end(), EquationToBytes(eq)), 1);
        EXPECT_EQ(streams.size(), wholeStreams.size() + 2);
    }
}

class CompactionTest : public LibraryFixture {};

TEST_F(CompactionTest, DropsPicturesThatCanBeRebuiltOnly) {
    auto eq = sampleEquation();
    CKwENHList list(kBookPageList);
    list.path = userFile(QStringLiteral("B0002.abk"));
    ASSERT_TRUE(list.AddEquation(context, -1, eq.get(), false));
    auto damaged = std::make_unique<CKwENH_EEL>();
    damaged->stream = "no equation";
    damaged->picture.bytes = "the only picture";
    list.items.push_back(std::move(damaged));
    ASSERT_TRUE(list.Save(context, list.path));
    const qint64 before = QFileInfo(list.path).size();

    ASSERT_TRUE(CompactListFile(context, list.path, kBookPageList));
    EXPECT_LT(QFileInfo(list.path).size(), before);
    EXPECT_TRUE(context.keepEquationPictures);

    const LibraryContext noRender = WithoutRenderer(context);
    CKwENHList back(kBookPageList);
    ASSERT_TRUE(back.Load(noRender, list.path));
    ASSERT_EQ(back.count(), 2);
    EXPECT_FALSE(back.items[0]->picture.hasBytes());
    EXPECT_EQ(back.items[1]->picture.bytes, QByteArray("the only picture"));
}

// A notes file larger than the program reads cannot be copied aside (the
// copy would read it): it is renamed to ".bak", the session's notes are
// written, and the kept file is noted for the message at the end. A damaged
// file that can be read is copied as before, and noted too.
TEST_F(FormulaListTest, AUserListTooLargeToReadIsSetAsideAndTheNewNotesWritten) {
    TakeKeptCopies();
    const QString path = userFile(QStringLiteral("KwMEMO.dat"));
    const qint64 oversize = kMaxInputFileBytes + 1;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(oversize));
    }
    CKwENHList notes(kNotesList);
    EXPECT_FALSE(notes.Load(context, path));
    notes.RememberUserFile(path, true);
    // Unchanged, it stays as it is.
    QString reason;
    ASSERT_TRUE(notes.SaveUserFile(context, path, &reason)) << reason.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), oversize);
    EXPECT_TRUE(TakeKeptCopies().isEmpty());

    auto eq = sampleEquation();
    ASSERT_TRUE(notes.AddEquation(context, 0, eq.get(), false, true));
    ASSERT_TRUE(notes.SaveUserFile(context, path, &reason)) << reason.toStdString();
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".bak")).size(), oversize);
    EXPECT_EQ(TakeKeptCopies(), QStringList{QDir::toNativeSeparators(path + QStringLiteral(".bak"))});
    CKwENHList back(kNotesList);
    ASSERT_TRUE(back.Load(context, path));
    EXPECT_FALSE(back.IsPartialLoad());
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.items[0]->stream, EquationToBytes(eq.get()));

    // A file read in part: copied, the file itself replaced by the save.
    QByteArray cut = test::readFile(path);
    cut.chop(3);
    putFile(path, cut);
    CKwENHList partial(kNotesList);
    ASSERT_TRUE(partial.Load(context, path));
    partial.RememberUserFile(path, false);
    ASSERT_TRUE(partial.AddEquation(context, 0, eq.get(), false, true));
    ASSERT_TRUE(partial.SaveUserFile(context, path, &reason)) << reason.toStdString();
    // The ".bak" there holds other notes: it stays, and the copy takes a
    // name of its own.
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".bak")).size(), oversize);
    EXPECT_EQ(test::readFile(path + QStringLiteral(".2.bak")), cut);
    EXPECT_EQ(TakeKeptCopies(), QStringList{QDir::toNativeSeparators(path + QStringLiteral(".2.bak"))});
}

TEST_F(CompactionTest, SkipsFilesThatDoNotLoadWhole) {
    EXPECT_FALSE(CompactListFile(context, userFile(QStringLiteral("missing.abk")), kBookPageList));
    EXPECT_FALSE(QFile::exists(userFile(QStringLiteral("missing.abk"))));

    auto eq = sampleEquation();
    CKwENHList list(kBookPageList);
    list.path = userFile(QStringLiteral("B0003.abk"));
    ASSERT_TRUE(list.AddEquation(context, -1, eq.get(), false));
    ASSERT_TRUE(list.AddEquation(context, -1, eq.get(), false));
    ASSERT_TRUE(list.Save(context, list.path));
    QByteArray bytes = test::readFile(list.path);
    bytes.chop(10);
    putFile(list.path, bytes);
    EXPECT_FALSE(CompactListFile(context, list.path, kBookPageList));
    EXPECT_EQ(test::readFile(list.path), bytes);
    EXPECT_FALSE(QFile::exists(list.path + QStringLiteral(".bak")));
}

// A notes file of notes whose pictures are large and all different, as the
// program reads it at start: the items' pictures and streams are shared with
// the bytes read, not copied out of them.
class SharedPicturesTest : public LibraryFixture {
protected:
    static QByteArray pattern(int seed, qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        uint32_t v = uint32_t(seed) * 2654435761u + 1;
        for (qsizetype i = 0; i < size; ++i) {
            v = v * 1664525u + 1013904223u;
            bytes[i] = char(v >> 24);
        }
        return bytes;
    }
    // Three notes with their pictures, written to the notes file; the items
    // as they were made.
    void writeNotes() {
        CKwENHList list(kNotesList);
        for (int i = 0; i < 3; ++i) {
            auto eq = sampleEquation(i + 1);
            auto item = std::make_unique<CKwENH_EEL>(0x00102030u + uint32_t(i));
            item->StoreEquation(eq.get());
            item->title = QStringLiteral("note %1").arg(i);
            item->picture.bytes = pattern(i, 300000 + i);
            item->picture.width = 100 + float(i);
            item->picture.height = 40;
            item->attached.bytes = pattern(100 + i, 5000 + i);
            item->attached.width = 20;
            item->attached.height = 30;
            streams.push_back(item->stream);
            pictures.push_back(item->picture.bytes);
            attached.push_back(item->attached.bytes);
            list.items.push_back(std::move(item));
        }
        ASSERT_TRUE(list.Save(context, path()));
        original = test::readFile(path());
    }
    QString path() const { return userFile(QStringLiteral("KwMEMO.dat")); }
    // Every note written by writeNotes is in the file at path, whole.
    void expectNotesWhole(const QString& file, int first) {
        CKwENHList back(kNotesList);
        const LibraryContext noRender = WithoutRenderer(context);
        ASSERT_TRUE(back.Load(noRender, file));
        EXPECT_FALSE(back.IsPartialLoad());
        ASSERT_GE(back.count(), first + 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const CKwENH_EEL& item = *back.items[size_t(first + i)];
            EXPECT_EQ(item.stream, streams[size_t(i)]);
            EXPECT_EQ(item.picture.bytes, pictures[size_t(i)]);
            EXPECT_EQ(item.attached.bytes, attached[size_t(i)]);
        }
    }
    std::vector<QByteArray> streams, pictures, attached;
    QByteArray original;
};

// Loaded and saved again, the file is the same byte for byte; an item changed
// in memory changes neither the other items nor what the list compares the
// file with.
TEST_F(SharedPicturesTest, ALoadAndSaveGivesTheFileBackByteForByte) {
    writeNotes();
    CKwENHList list(kNotesList);
    ASSERT_TRUE(list.Load(context, path()));
    ASSERT_EQ(list.count(), 3);
    ASSERT_TRUE(list.Save(context, userFile(QStringLiteral("copy.dat"))));
    EXPECT_EQ(test::readFile(userFile(QStringLiteral("copy.dat"))), original);

    // Written through: the first item's picture and stream become its own.
    list.items[0]->picture.bytes[0] = char(~list.items[0]->picture.bytes[0]);
    list.items[0]->stream.append(char(0));
    list.items[0]->stream.chop(1);
    list.items[0]->stream[0] = list.items[0]->stream[0];
    EXPECT_EQ(list.items[1]->picture.bytes, pictures[1]);
    EXPECT_EQ(list.items[2]->attached.bytes, attached[2]);
    list.items[0]->picture.bytes = pictures[0];
    ASSERT_TRUE(list.Save(context, path()));
    EXPECT_EQ(test::readFile(path()), original);
}

// Whatever becomes of the notes file between the start (which reads it) and
// the end of the run (which writes it with a new note): every note read at
// start is written whole, pictures byte for byte, and what another copy of
// the program added meanwhile is kept too.
TEST_F(SharedPicturesTest, TheFileChangedOnDiskBetweenLoadAndSaveLosesNothing) {
    struct Case {
        const char* name;
        // Settle the file before the load (its stamp then stands for it).
        bool settle;
        std::function<void()> change;
        // Notes another copy added that the save keeps.
        int theirs;
        // The file was found changed, read again and merged.
        bool merged;
    };
    // Another copy's version: the notes as read and one of its own.
    const auto othersVersion = [this] {
        const LibraryContext noRender = WithoutRenderer(context);
        CKwENHList other(kNotesList);
        EXPECT_TRUE(other.Load(noRender, path()));
        auto eq = sampleEquation(7);
        auto item = std::make_unique<CKwENH_EEL>();
        item->StoreEquation(eq.get());
        item->title = QStringLiteral("theirs");
        other.items.push_back(std::move(item));
        const QString written = userFile(QStringLiteral("other.dat"));
        EXPECT_TRUE(other.Save(noRender, written));
        return written;
    };
    const Case cases[] = {
        {"left as it was", true, [] {}, 0, false},
        {"put in its place by another copy", false,
         [&] {
             const QString written = othersVersion();
             ASSERT_EQ(::rename(EncodeFileName(written).constData(), EncodeFileName(path()).constData()), 0);
         },
         1, true},
        {"written over in place by another copy", true,
         [&] {
             const QByteArray bytes = test::readFile(othersVersion());
             QFile file(path());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(file.write(bytes), bytes.size());
         },
         1, true},
        {"the same size written over in place", true,
         [&] {
             QFile file(path());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(original.size() - 1));
             ASSERT_TRUE(file.putChar(char(~original.back())));
         },
         0, true},
        {"cut short", false, [&] { ASSERT_TRUE(QFile::resize(path(), original.size() / 2)); }, 0, false},
        {"removed", false, [&] { ASSERT_TRUE(QFile::remove(path())); }, 0, false},
    };
    TakeMergedFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        streams.clear();
        pictures.clear();
        attached.clear();
        QFile::remove(path());
        writeNotes();
        // A file that has stood a while, as at a start: its stamp is settled.
        if (c.settle) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        CKwENHList notes(kNotesList);
        ASSERT_TRUE(notes.Load(context, path()));
        notes.RememberUserFile(path(), false);
        c.change();
        auto eq = sampleEquation(9);
        ASSERT_TRUE(notes.AddEquation(context, 0, eq.get(), false));
        QString reason;
        ASSERT_TRUE(notes.SaveUserFile(context, path(), &reason)) << reason.toStdString();
        expectNotesWhole(path(), 1);
        CKwENHList back(kNotesList);
        const LibraryContext noRender = WithoutRenderer(context);
        ASSERT_TRUE(back.Load(noRender, path()));
        EXPECT_EQ(back.count(), 4 + c.theirs);
        if (c.theirs) {
            EXPECT_EQ(back.items.back()->title, QStringLiteral("theirs"));
        }
        EXPECT_EQ(!TakeMergedFiles().isEmpty(), c.merged);
    }
}

// A notes file cut short: the whole notes read keep their pictures, the file
// as it was is kept aside at the first save, and the save writes them whole.
TEST_F(SharedPicturesTest, ANotesFileCutShortKeepsItsWholeNotesAndIsSetAside) {
    writeNotes();
    // Into the third note's picture.
    const QByteArray cut = original.left(original.size() - 6000);
    putFile(path(), cut);
    TakeKeptCopies();
    CKwENHList notes(kNotesList);
    ASSERT_TRUE(notes.Load(context, path()));
    ASSERT_TRUE(notes.IsPartialLoad());
    ASSERT_EQ(notes.count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes.items[size_t(i)]->picture.bytes, pictures[size_t(i)]);
        EXPECT_EQ(notes.items[size_t(i)]->attached.bytes, attached[size_t(i)]);
    }
    notes.RememberUserFile(path(), false);
    auto eq = sampleEquation(9);
    ASSERT_TRUE(notes.AddEquation(context, 0, eq.get(), false));
    QString reason;
    ASSERT_TRUE(notes.SaveUserFile(context, path(), &reason)) << reason.toStdString();
    EXPECT_EQ(test::readFile(path() + QStringLiteral(".bak")), cut);
    const LibraryContext noRender = WithoutRenderer(context);
    CKwENHList back(kNotesList);
    ASSERT_TRUE(back.Load(noRender, path()));
    ASSERT_EQ(back.count(), 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.items[size_t(i + 1)]->picture.bytes, pictures[size_t(i)]);
        EXPECT_EQ(back.items[size_t(i + 1)]->attached.bytes, attached[size_t(i)]);
    }
    TakeKeptCopies();
}

}  // namespace
}  // namespace toliva
