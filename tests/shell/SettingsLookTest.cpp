// The equation settings and print dialogs as a person sees them, in both
// languages, saved under screenshots/ for a look; and a size typed on the
// Layout page that shows in the sheet after OK.
#include "tests/common/TestSupport.h"
#include "tests/shell/SettingsDialogSupport.h"

#include "editing/CommandCodes.h"
#include "platform/PrintService.h"
#include "shell/dialogs/CDialogPrint.h"
#include "shell/pages/CEEDPP_Layout.h"
#include "uikit/Utilities.h"

#include "platform/AppContext.h"
#include "uikit/CDlgGU.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace toliva::test {
namespace {

// Captures the widget's current pixels into name.png in the screenshot folder, replacing any
// earlier file of that name.
void save(QWidget& widget, const QString& name) {
    widget.grab().save(QDir(screenshotFolder()).filePath(name + QStringLiteral(".png")));
}

// What is wrong with the captions that a window shows: a check box, radio
// button or label smaller than its caption needs (the mark and the text in
// one line, or the wrapped lines), a push button narrower or lower than its
// text, a caption cut by the widget it stands in, two captions over each
// other, or a caption not in the interface font.
std::string captionText(QWidget* w) {
    // Only buttons and labels have a caption here. Any other widget yields an empty string, which
    // is used only to name widgets in overlap messages.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    return {};
}

// Walks every descendant that is visible relative to top and measures only button and label
// captions. Each gets a size check, a font check and a containment check up the parent chain. Each
// measured rectangle is then compared with every later one for overlap, which takes time quadratic
// in the number of captions.
std::vector<std::string> captionFaults(QWidget* top) {
    std::vector<std::string> faults;
    std::vector<std::pair<QWidget*, QRect>> shown;
    const QFont uiFont = CreateMenuFont();
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top)) continue;
        // Anything with a scroll area between it and top, such as list contents, is skipped; the
        // climb stops before reaching top itself.
        bool inList = false;
        for (QWidget* up = w->parentWidget(); up && up != top; up = up->parentWidget())
            inList = inList || qobject_cast<QAbstractScrollArea*>(up);
        if (inList) continue;
        QString text;
        QSize need;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            // A button without text has no caption to check.
            if (text.isEmpty()) continue;
            const QFontMetrics metrics(button->font());
            // Mnemonic ampersands are removed so that the measured width matches the drawn text.
            const QString shown = QString(text).remove(QLatin1Char('&'));
            // Check boxes and radio buttons need the style's mark width, plus the label spacing,
            // plus the text width; their height is the taller of the mark and the text line. For
            // example, a 13-pixel mark, a 4-pixel gap and 80 pixels of text need 97 pixels.
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                const bool radio = qobject_cast<QRadioButton*>(w);
                const QStyle* style = w->style();
                const int mark = style->pixelMetric(
                    radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, w);
                const int markHeight = style->pixelMetric(
                    radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, nullptr, w);
                const int gap = style->pixelMetric(
                    radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
                need = QSize(mark + gap + metrics.horizontalAdvance(shown), std::max(markHeight, metrics.height()));
            } else need = QSize(metrics.horizontalAdvance(shown) + 8, metrics.height() + 4);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            // A label showing a pixmap is an image, not a caption.
            if (text.isEmpty() || !label->pixmap().isNull()) continue;
            // A wrapped label may take any width, so only its height at the current width is
            // checked, and a width of 1 can never fail. An unwrapped label must meet its
            // minimumSizeHint.
            need = label->wordWrap() ? QSize(1, label->heightForWidth(label->width())) : label->minimumSizeHint();
        } else {
            continue;
        }
        const std::string name = text.toStdString();
        // A caption is reported when either dimension is below what it needs.
        if (w->width() < need.width() || w->height() < need.height())
            faults.push_back("\"" + name + "\" is " + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                             ", needs " + std::to_string(need.width()) + "x" + std::to_string(need.height()));
        // Only the family and the point size are compared, so weight or style differences pass.
        if (w->font().family() != uiFont.family() || w->font().pointSize() != uiFont.pointSize())
            faults.push_back("\"" + name + "\" is in " + w->font().family().toStdString() + " " +
                             std::to_string(w->font().pointSize()) + " pt");
        // Whole inside every widget it stands in.
        QRect box = w->rect();
        QWidget* at = w;
        for (; at != top; at = at->parentWidget()) {
            box.translate(at->pos());
            if (!at->parentWidget()->rect().contains(box)) {
                faults.push_back("\"" + name + "\" is cut by its window");
                break;
            }
        }
        // Every measured caption, faulty or not, takes part in the overlap pass.
        shown.emplace_back(w, box);
    }
    // Each pair is tested once (j > i). Rectangles that only touch at an edge share no area, so
    // QRect::intersects does not report them.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i].second.intersects(shown[j].second))
                faults.push_back("\"" + captionText(shown[i].first) + "\" lies over \"" + captionText(shown[j].first) +
                                 "\"");
    return faults;
}

// Every test here starts from a fixed metric, and gives the dialog context the same CreateMenuFont
// font that captionFaults compares against.
class SettingsLookTest : public SettingsDialogFixture {
protected:
    void SetUp() override {
        SettingsDialogFixture::SetUp();
        // 15 is 12 * 1.0 + 3, the same metric that the size loop below uses at 100%.
        settings.uiMetric = 15;
        context.uiFont = CreateMenuFont();
    }
};

// In each language, every page is shown and saved. Then each Layout section is selected through
// control 1267's current row, checking that m_nSection follows the row.
TEST_F(SettingsLookTest, EveryPageInBothLanguages) {
    for (const int lanSel : {1, 2}) {
        app.lanSel = lanSel;
        const QString lang = app.languageCode();
        CEESettingDlg& dlg = open();
        dlg.show();
        for (int page = 0; page < CEESettingDlg::kPageCount; ++page) {
            dlg.ShowPage(page);
            EXPECT_TRUE(dlg.page(page)->isVisible());
            EXPECT_FALSE(dlg.page(page)->windowTitle().isEmpty()) << page;
            save(dlg, QStringLiteral("eqsettings_%1_page%2").arg(lang).arg(page));
        }
        // Every section of the Layout page.
        dlg.ShowPage(CEESettingDlg::PageLayout);
        CEEDPP_Layout* layout = dlg.layoutPage();
        for (int section = 0; section < CEEDPP_Layout::kSectionCount; ++section) {
            auto* list = qobject_cast<QListWidget*>(layout->control(1267));
            ASSERT_NE(list, nullptr);
            list->setCurrentRow(section);
            EXPECT_EQ(layout->m_nSection, section);
            // Section numbers are padded to two digits, so section 3 is saved as
            // eqsettings_<lang>_layout03 and the files sort in order.
            save(dlg, QStringLiteral("eqsettings_%1_layout%2").arg(lang).arg(section, 2, 10, QLatin1Char('0')));
        }
        dlg.hide();
    }
}

// Every caption of the equation settings dialog (each page, each section of
// the Layout page) and of the interface settings dialog shows whole in the
// interface font, at every interface size and in both languages.
TEST_F(SettingsLookTest, EveryCaptionShowsWholeAtEverySize) {
    // The interface dialog below is set up through the global toliva::app(), so its scale and
    // language are saved here and put back after both loops.
    const float savedScale = toliva::app().uiScale;
    const int savedLanguage = toliva::app().lanSel;
    for (const int lanSel : {1, 2}) {
        for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
            // The size label is a whole percentage: for example, int(1.25f * 100) gives "125".
            const QString size = QString::number(int(scale * 100));
            SCOPED_TRACE(testing::Message() << "LanSel " << lanSel << ", " << size.toStdString() << "%");
            app.lanSel = lanSel;
            app.uiScale = scale;
            // The metric grows with the scale: 1.0 gives 15, 1.25 gives 18, 1.5 gives 21 and 2.0
            // gives 27.
            settings.uiMetric = int(scale * 12 + 3);
            const QString lang = app.languageCode();
            CEESettingDlg& dlg = open();
            dlg.show();
            for (int page = 0; page < CEESettingDlg::kPageCount; ++page) {
                dlg.ShowPage(page);
                QCoreApplication::processEvents();
                // Only the Layout page has several sections; every other page is checked once, as
                // section 0.
                const int sections = page == CEESettingDlg::PageLayout ? CEEDPP_Layout::kSectionCount : 1;
                for (int section = 0; section < sections; ++section) {
                    if (page == CEESettingDlg::PageLayout)
                        qobject_cast<QListWidget*>(dlg.layoutPage()->control(1267))->setCurrentRow(section);
                    SCOPED_TRACE(testing::Message() << "page " << page << ", section " << section);
                    for (const std::string& fault : captionFaults(&dlg)) ADD_FAILURE() << fault;
                    // Captions are checked in every Layout section, but screenshots are kept only
                    // for sections 0 and 8.
                    if (page == CEESettingDlg::PageLayout && section != 0 && section != 8) continue;
                    save(dlg, QStringLiteral("captions_%1_%2_page%3_%4").arg(lang, size).arg(page).arg(section));
                }
            }
            dlg.hide();
            // Releases the fixture's settings dialog before the interface dialog is built and
            // before the next pass opens one with a new language and scale.
            dialog.reset();

            toliva::app().uiScale = scale;
            toliva::app().lanSel = lanSel;
            // The interface settings window is configured field by field, then OnInitDialog builds
            // its contents before it is shown and measured.
            CDlgGU look;
            look.pageFolder = QStringLiteral("AppSet");
            look.widthFactor = 0.72f;
            look.showButton3 = true;
            look.showButton1389 = true;
            look.OnInitDialog();
            look.show();
            QCoreApplication::processEvents();
            for (const std::string& fault : captionFaults(&look)) ADD_FAILURE() << "interface settings: " << fault;
            save(look, QStringLiteral("captions_%1_%2_interface").arg(lang, size));
        }
    }
    toliva::app().uiScale = savedScale;
    toliva::app().lanSel = savedLanguage;
}

TEST_F(SettingsLookTest, PrintDialogInBothLanguages) {
    // One named printer is offered through a recording service that ScopedPrintService installs
    // for this test's scope.
    RecordingPrintService printers;
    printers.names = {QStringLiteral("Office laser")};
    ScopedPrintService scoped(&printers);
    // Static, so the render context is read from the data folder only once and then reused.
    static const RenderContext render = RenderContext::FromDataFolder();
    for (const int lanSel : {1, 2}) {
        app.lanSel = lanSel;
        PrintDialogContext printContext{app, render, GetUIFontName(), 15, QStringLiteral("Orbits.afx")};
        CDialogPrint dlg(printContext);
        // The dialog is given the fixture's sheet as its target before OnInitDialog runs.
        dlg.m_pTarget = sheet.get();
        dlg.OnInitDialog();
        dlg.show();
        save(dlg, QStringLiteral("print_%1").arg(app.languageCode()));
        dlg.hide();
    }
}

// A base size typed on the Layout page reaches the sheet when OK is pressed,
// through the sheet's own settings command: the sheet's picture changes and
// the equation grows.
TEST_F(SettingsLookTest, LayoutChangeShowsInTheSheetAfterOK) {
    // Runs the dialog on the sheet, types the size and presses OK.
    class TypingDialogs : public UnavailableEditDialogs {
    public:
        explicit TypingDialogs(EquationSettingsContext& context) : context(context) {}
        // Replaces the modal run with a script: show the Layout page, type 24 into control 1100
        // and call OnOK. If that control is not a line edit the script cancels, and the font-size
        // check in the test then fails. The method returns 1 only when DoModal reports IDOK.
        int equationSettings(EqModel*, bool officeMode) override {
            CEESettingDlg dlg(context);
            dlg.m_bRestricted = officeMode;
            dlg.m_pTarget = sheet;
            dlg.runModal = [](CEESettingDlg& d) {
                d.ShowPage(CEESettingDlg::PageLayout);
                auto* base = qobject_cast<QLineEdit*>(d.layoutPage()->control(1100));
                if (!base) return IDCANCEL;
                base->setText(QStringLiteral("24"));
                d.OnOK();
                return IDOK;
            };
            return dlg.DoModal() == IDOK ? 1 : 0;
        }
        EquationSettingsContext& context;
        CKwEESheet* sheet = nullptr;
    } dialogs(context);
    // The sheet must be known to the dialogs before ExecuteCommand, because equationSettings
    // targets it.
    dialogs.sheet = sheet.get();
    sheet->setEditDialogs(&dialogs);

    // Refreshes first, so that the "before" image and height reflect a laid-out equation.
    sheet->Refresh(0);
    const QImage before = sheet->grab().toImage();
    before.save(QDir(screenshotFolder()).filePath(QStringLiteral("sheet_before_settings.png")));
    const float heightBefore = eq->totalHeight;

    // The command goes through the sheet's own handler, which calls equationSettings on the
    // installed dialogs.
    sheet->ExecuteCommand(CMD_EQ_SETTINGS);
    EXPECT_EQ(eq->settings.fontSize, 24.0f);
    const QImage after = sheet->grab().toImage();
    after.save(QDir(screenshotFolder()).filePath(QStringLiteral("sheet_after_settings.png")));
    EXPECT_NE(before, after);
    // The height must grow by more than half again, not merely change.
    EXPECT_GT(eq->totalHeight, heightBefore * 1.5f);
    // The local dialogs object ends with this test, so the sheet is detached from it first.
    sheet->setEditDialogs(nullptr);
}

}  // namespace
}  // namespace toliva::test
