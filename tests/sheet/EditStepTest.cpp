// The sheet's edit step: when it takes its snapshot, when it drops it again
// (a whole snapshot that the change left equal to the equation), what it
// leaves of the recording flag and of the document's modified flag, and
// that a step never drops a snapshot it did not take itself.
#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "sheet/CKwEESheet.h"
#include "sheet/EditStep.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/common/ModelFixtures.h"
#include "tests/model/EqLayoutTestSupport.h"

#include <gtest/gtest.h>

namespace toliva {
namespace {

// A document that keeps its modified flag.
class FlagHost : public SheetHost {
public:
    void SetModifiedFlag() override { modified = true; }
    bool IsModified() const override { return modified; }
    void ClearModifiedFlag() override { modified = false; }
    bool modified = false;
};

class EditStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        EqBuilder b(&eq);
        b.text(b.line(), u"ab", EqTypeCharItalic);
        b.text(b.line(), u"c", EqTypeCharItalic);
        auto owned = std::make_unique<HeadlessSheetBackend>();
        backend = owned.get();
        sheet = std::make_unique<CKwEESheet>(app, test::programContext(), &host, std::move(owned));
        ShowSheetOffscreen(*sheet, QSize(400, 200), &eq);
        sheet->SetCaretElement(eq.lines[0]->next->next);
    }

    // A change of the caret's line: a character at its end, where the caret
    // goes.
    void change() {
        EqElement* end = GetEquationCaret(&eq);
        while (end->next) end = end->next;
        SetEquationCaret(&eq, NewChildElement(nullptr, EqTypeCharItalic, u'z', end));
    }

    QByteArray bytes() { return EquationToBytes(&eq, true); }
    int steps() { return sheet->undoHistory().undoCount(); }

    AppContext app;
    FlagHost host;
    EqModel eq{test::builtInStyle()};
    HeadlessSheetBackend* backend = nullptr;
    std::unique_ptr<CKwEESheet> sheet;
};

struct StepCase {
    const char* name;
    EditStep::Snapshot snapshot;
    unsigned options;
    bool changes;
    bool finished;   // finish() called, else the step just goes out of scope
    int stepsAdded;  // on the undo stack afterwards
    bool modified;   // the document's flag afterwards (unmodified before)
};

TEST_F(EditStepTest, AStepKeepsItsSnapshotOnlyWhenItChangedSomethingOrIsALineStep) {
    const StepCase cases[] = {
        {"whole, changed", EditStep::Snapshot::Whole, EditStep::None, true, true, 1, true},
        {"whole, unchanged", EditStep::Snapshot::Whole, EditStep::None, false, true, 0, false},
        {"whole, unchanged, early end", EditStep::Snapshot::Whole, EditStep::None, false, false, 0, false},
        {"whole, changed, early end", EditStep::Snapshot::Whole, EditStep::None, true, false, 1, true},
        {"whole, unchanged, kept", EditStep::Snapshot::Whole, EditStep::Kept, false, true, 1, true},
        {"line, unchanged", EditStep::Snapshot::Line, EditStep::None, false, true, 1, true},
        {"line, changed", EditStep::Snapshot::Line, EditStep::None, true, true, 1, true},
        {"whole, quiet, unchanged", EditStep::Snapshot::Whole, EditStep::Quiet, false, true, 0, false},
        {"whole, quiet, changed, early end", EditStep::Snapshot::Whole, EditStep::Quiet, true, false, 1, true},
        {"deferred, never taken", EditStep::Snapshot::Deferred, EditStep::None, true, true, 0, false},
        {"line, joins the step before", EditStep::Snapshot::Line, EditStep::JoinPrevious | EditStep::Kept, true, true,
         0, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->ClearUndoStack();
        host.modified = false;
        const QByteArray before = bytes();
        {
            EditStep step(*sheet, c.snapshot, c.options);
            EXPECT_EQ(sheet->undoHistory().recording, !(c.options & EditStep::Quiet));
            if (c.changes) change();
            if (c.finished) step.finish();
        }
        EXPECT_EQ(steps(), c.stepsAdded);
        EXPECT_TRUE(sheet->undoHistory().recording);
        EXPECT_EQ(host.modified, c.modified);
        if (c.stepsAdded == 1) {
            // The step gives back the equation as it was before it.
            sheet->Undo();
            EXPECT_EQ(bytes(), before);
        }
    }
}

TEST_F(EditStepTest, ADeferredStepTakesOneSnapshotAtItsFirstTake) {
    const QByteArray before = bytes();
    {
        EditStep step(*sheet, EditStep::Snapshot::Deferred);
        EXPECT_EQ(steps(), 0);
        step.take(true);
        change();
        step.take(false);  // a second take keeps the first snapshot
        change();
        step.finish();
    }
    ASSERT_EQ(steps(), 1);
    EXPECT_GE(sheet->undoHistory().newestUndo()->lineIndex, 0);
    sheet->Undo();
    EXPECT_EQ(bytes(), before);
}

TEST_F(EditStepTest, AQuietStepIsOneStepForTheOperationsItIsBuiltFrom) {
    const QByteArray before = bytes();
    {
        EditStep outer(*sheet, EditStep::Snapshot::Whole, EditStep::Quiet);
        for (int i = 0; i < 3; ++i) {
            EditStep inner(*sheet, EditStep::Snapshot::Whole);
            change();
            inner.finish();
        }
        EXPECT_FALSE(sheet->undoHistory().recording);
        outer.finish();
    }
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(sheet->undoHistory().recording);
    sheet->Undo();
    EXPECT_EQ(bytes(), before);
}

TEST_F(EditStepTest, AStepWithoutASnapshotOfItsOwnDropsNoOtherStep) {
    // The newest step is a whole one that changed nothing (kept as taken).
    { const EditStep kept(*sheet, EditStep::Snapshot::Whole, EditStep::Kept); }
    ASSERT_EQ(steps(), 1);
    host.modified = false;
    {
        EditStep never(*sheet, EditStep::Snapshot::Deferred);
        never.finish();
    }
    sheet->undoHistory().recording = false;
    {
        EditStep off(*sheet, EditStep::Snapshot::Whole);
        off.finish();
    }
    EXPECT_FALSE(sheet->undoHistory().recording);
    sheet->undoHistory().recording = true;
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(host.modified);
}

TEST_F(EditStepTest, AnEnterThatChangesNothingLeavesTheHistoryAsItWas) {
    // The caret in a fraction's numerator: Enter makes no array cell there.
    SheetScript script(*sheet, backend);
    QString error;
    ASSERT_TRUE(script.runLine(QStringLiteral("sym 3 128 0"), &error)) << error.toStdString();
    ASSERT_TRUE(GetEquationCaret(&eq)->parent);
    // The newest step: a whole one that changed nothing.
    { const EditStep kept(*sheet, EditStep::Snapshot::Whole, EditStep::Kept); }
    const int before = steps();
    const QByteArray equation = bytes();
    ASSERT_TRUE(script.runLine(QStringLiteral("key Enter"), &error)) << error.toStdString();
    EXPECT_EQ(bytes(), equation);
    EXPECT_EQ(steps(), before);
}

}  // namespace
}  // namespace toliva
