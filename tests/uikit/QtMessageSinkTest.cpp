/*
 * Tests a message sink that turns MB_* flag words into a Qt message box and answers with the
 * matching ID* value. Modal shows are checked by arming a zero-delay timer before calling show.
 * The timer records the visible box into a Seen and then clicks a button or sends Escape, which
 * lets show return. Notices from notify are checked differently: the test lists the visible boxes
 * after processEvents.
 */
#include "uikit/QtMessageSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace toliva {
namespace {

// What the box showed when the zero-timer found it.
struct Seen {
    // Stays false when no visible box turned up, so each test asserts it before trusting the other
    // fields.
    bool found = false;
    QMessageBox::StandardButtons buttons;
    // Left at NoButton when the box has no default button, because the guard skips the lookup.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
};

// Once the box runs, notes what it shows and presses `press` (or Escape when
// press is NoButton).
void pressOnNextBox(Seen* seen, QMessageBox::StandardButton press) {
    // The timer fires on the first pass of an event loop; since the caller asserts found right
    // after show returns, that pass is the one show runs while the box is up. Only the first
    // visible QMessageBox is handled.
    QTimer::singleShot(0, [seen, press] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            seen->found = true;
            seen->buttons = box->standardButtons();
            if (box->defaultButton()) seen->defaultButton = box->standardButton(box->defaultButton());
            seen->icon = box->icon();
            seen->caption = box->windowTitle();
            seen->text = box->text();
            seen->format = box->textFormat();
            seen->parent = box->parentWidget();
            // box->button gives null for a standard button the box lacks, which sends that case
            // down the Escape path.
            QAbstractButton* button = press == QMessageBox::NoButton ? nullptr : box->button(press);
            if (button) {
                button->click();
            } else {
                // Escape, also for a missing button: the answer then tells, not a hang.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // sendEvent delivers the key at once, inside the timer's callback.
                QApplication::sendEvent(box, &escape);
            }
            return;
        }
    });
}

// Escape answers per button set: with Ok alone it is IDOK, with Yes and No alone it is IDNO, and
// with Cancel present it is IDCANCEL.
TEST(QtMessageSink, ShowsTheFlagsButtonsAndIconAndAnswersWithThePressedButton) {
    using B = QMessageBox;
    struct Case {
        unsigned flags;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;  // NoButton: Escape
        int answer;
    } cases[] = {
        {MB_OK, B::Ok, B::Ok, B::NoIcon, B::Ok, IDOK},
        {MB_OK | MB_ICONERROR, B::Ok, B::Ok, B::Critical, B::NoButton, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, B::Ok | B::Cancel, B::Ok, B::Warning, B::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, B::Ok | B::Cancel, B::Ok, B::Warning, B::Cancel, IDCANCEL},
        {MB_OKCANCEL, B::Ok | B::Cancel, B::Ok, B::NoIcon, B::NoButton, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, B::Yes | B::No, B::Yes, B::Question, B::Yes, IDYES},
        {MB_YESNO | MB_ICONQUESTION, B::Yes | B::No, B::Yes, B::Question, B::No, IDNO},
        {MB_YESNO, B::Yes | B::No, B::Yes, B::NoIcon, B::NoButton, IDNO},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, B::Yes | B::No | B::Cancel, B::Yes, B::Information, B::Yes, IDYES},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, B::Yes | B::No | B::Cancel, B::Yes, B::Information, B::No, IDNO},
        {MB_YESNOCANCEL, B::Yes | B::No | B::Cancel, B::Yes, B::NoIcon, B::Cancel, IDCANCEL},
        {MB_YESNOCANCEL, B::Yes | B::No | B::Cancel, B::Yes, B::NoIcon, B::NoButton, IDCANCEL},
    };
    // One sink serves every case, so each show must leave no box behind.
    QtMessageSink sink;
    for (const Case& c : cases) {
        // Tags any failure with the case's flags and pressed button.
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", press " << c.press);
        Seen seen;
        pressOnNextBox(&seen, c.press);
        // The timer must be armed before this call, because show only returns once the box is
        // answered.
        EXPECT_EQ(sink.show("Save the changes?", "Caption", c.flags, nullptr), c.answer);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.caption, "Caption");
    }
}

// An empty caption falls back to the program's name, markup is shown literally as plain text, and
// the owner becomes the box's parent.
TEST(QtMessageSink, ShowsPlainTextOverTheOwnerWithTheProgramsNameByDefault) {
    QWidget owner;
    QtMessageSink sink;
    Seen seen;
    pressOnNextBox(&seen, QMessageBox::Ok);
    EXPECT_EQ(sink.show("<b>a.afx</b>\nsecond line", {}, MB_OK, &owner), IDOK);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, "Toliva");
    EXPECT_EQ(seen.text, "<b>a.afx</b>\nsecond line");
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.parent, &owner);
}

// The notices showing, as the user sees them.
QStringList shownNotices() {
    // Only visible boxes count, so hidden or closed ones drop out.
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible()) texts << box->text();
    }
    return texts;
}

TEST(QtMessageSink, ANoticeShowsOnceAndANewOneTakesItsPlace) {
    QWidget typedIn;
    typedIn.show();
    QtMessageSink sink;
    sink.notify("not converted: \\frac{", MB_OK | MB_ICONWARNING);
    sink.notify("not converted: \\frac{", MB_OK | MB_ICONWARNING);
    // notify does not block, and the boxes only show once events run.
    QApplication::processEvents();
    EXPECT_EQ(shownNotices(), QStringList{"not converted: \\frac{"}) << "a repeated notice stacked";

    // Different text: the shown notice is replaced, not joined.
    sink.notify("not converted: \\frac{1", MB_OK | MB_ICONWARNING);
    QApplication::processEvents();
    EXPECT_EQ(shownNotices(), QStringList{"not converted: \\frac{1"});

    // Closed by the user, the same notice shows again.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
    // Lets the clicked box finish closing before the list is read.
    QApplication::processEvents();
    EXPECT_TRUE(shownNotices().isEmpty());
    sink.notify("not converted: \\frac{1", MB_OK | MB_ICONWARNING);
    QApplication::processEvents();
    EXPECT_EQ(shownNotices(), QStringList{"not converted: \\frac{1"});
    // Closes every remaining box so later tests find no visible QMessageBox.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->close();
    QApplication::processEvents();
}

}  // namespace
}  // namespace toliva
