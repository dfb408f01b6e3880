// What the main program hands the side panel beyond its sheets: the search
// button opens the book search over the panel's books, and the book entries
// that name the converters show their pages from the program folder.
// Pictures of the converter pages in both languages go to screenshots/.
#include "LibraryProgramFixture.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "library/data/BookTree.h"
#include "library/data/PageLists.h"
#include "library/search/core/SearchSession.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaView.h"
#include "shell/ShellLibraryLink.h"
#include "uikit/CKwMenu.h"
#include "uikit/WindowMessages.h"

#include <QApplication>

#include <optional>

namespace toliva::test {
namespace {

const QString kPage = QStringLiteral("KwBooks\\BP\\B0025.abk");

class SidePanelWiringTest : public LibraryProgramFixture {
protected:
    void start(int lanSel = 1) { startWithPanel(lanSel); }

    // The tools book's entry for the converter of that number.
    CKwTBT* extensionEntry(int number) {
        CDlgBookList* list = panel()->EnsureBookList();
        std::vector<CKwTBT*> pages;
        list->root().CollectPages(pages);
        for (CKwTBT* node : pages)
            if (node->kind == CKwTBT::ExtensionPage && node->number == number) return node;
        return nullptr;
    }
};

TEST_F(SidePanelWiringTest, TheSearchButtonOpensTheSearchOverThePanelsBooks) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        start(lanSel);
        std::optional<SearchContext> asked;
        CDlgMFCB* askedBy = nullptr;
        view().library()->runSearch = [&](const SearchContext& c, CDlgMFCB& p) {
            asked = c;
            askedBy = &p;
        };
        // The button posts its command to the panel.
        panel()->OnWindowMessage(WM_TOOLBAR_COMMAND, CDlgMFCB::kCmdSearch, 0);
        ASSERT_TRUE(asked.has_value()) << "the search button opened nothing";
        EXPECT_EQ(askedBy, panel());
        EXPECT_EQ(asked->lanSel, lanSel);
        EXPECT_EQ(asked->uiScale, theApp->context().uiScale);
        EXPECT_EQ(asked->library.programFolder, theApp->m_strProgramFolder);
        EXPECT_EQ(asked->library.tempFolder, theApp->m_strTempFolder);
        EXPECT_FALSE(asked->library.tempFolder.isEmpty());
        EXPECT_NE(asked->library.messages, nullptr);

        // The books are the book list's, and a result opens its page in the
        // panel with the list left as it is.
        ASSERT_TRUE(asked->bookRoot);
        CKwTBT* root = asked->bookRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root, &panel()->bookList()->root());
        std::vector<CKwTBT*> pages;
        root->CollectPages(pages);
        EXPECT_GT(pages.size(), 20u);
        CKwTBT* page = panel()->bookList()->FindPageByFile(kPage);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(asked->openPage);
        panel()->SelectView(CDlgMFCB::kNotes, false);
        asked->openPage(page);
        EXPECT_EQ(theApp->settings().lastBookPath, kPage);
        EXPECT_EQ(panel()->currentSheet(), panel()->sheet(CDlgMFCB::kBookPage));
        EXPECT_EQ(panel()->currentPage(), page);
        EXPECT_EQ(panel()->history().value(0), PageListEntry(kPage, page->titlePath));

        // Made without a test's hook, the dialog goes before the panel.
        view().library()->runSearch = nullptr;
        view().library()->CloseSearch();
        EXPECT_EQ(view().library()->search(), nullptr);
        stopProgram();
    }
}

TEST_F(SidePanelWiringTest, TheToolsBookShowsBothConvertersAndKeepsThemInTheHistory) {
    for (const auto& [lanSel, language] : {std::pair{1, QStringLiteral("en")}, std::pair{2, QStringLiteral("cn")}}) {
        SCOPED_TRACE(language.toStdString());
        start(lanSel);
        CKwCTSheet* sheet = panel()->sheet(CDlgMFCB::kBookPage);
        const struct {
            int number;
            const char* file;
            const char* shot;
        } entries[] = {{2, "Lotra.dll", "wire_panel_lotra_%1.png"}, {1, "Quend.dll", "wire_panel_quend_%1.png"}};
        for (const auto& entry : entries) {
            SCOPED_TRACE(entry.file);
            CKwTBT* node = extensionEntry(entry.number);
            ASSERT_NE(node, nullptr) << "the shipped books hold no such converter";
            EXPECT_EQ(node->file, QString::fromLatin1(entry.file));
            panel()->OpenPage(node, true);
            ASSERT_TRUE(sheet->IsExtensionBound())
                << "the page's library did not bind from " << theApp->m_strProgramFolder.toStdString();
            QString title;
            EXPECT_TRUE(sheet->GetPageTitle(&title));
            EXPECT_FALSE(title.isEmpty());
            EXPECT_EQ(panel()->currentPage(), node);
            EXPECT_EQ(panel()->history().value(0), PageListEntry(node->file, node->titlePath));
            sheet->RenderAndUpdate();
            QApplication::processEvents();
            const QImage shot = frame().grab().toImage();
            ASSERT_FALSE(shot.isNull());
            EXPECT_TRUE(shot.save(screenshotFolder() + QString::fromLatin1(entry.shot).arg(language)));
        }
        // Both converters stay in the history when its menu is shown.
        unsigned shown = 0;
        panel()->trackMenu = [&](CKwMenu&, QPoint) {
            ++shown;
            return 0u;
        };
        panel()->OnToolbarCommand(CDlgMFCB::kCmdHistory);
        EXPECT_EQ(shown, 1u);
        ASSERT_GE(panel()->history().size(), 2);
        EXPECT_TRUE(panel()->history().value(0).startsWith(QStringLiteral("Quend.dll###")));
        EXPECT_TRUE(panel()->history().value(1).startsWith(QStringLiteral("Lotra.dll###")));
        stopProgram();
    }
}

TEST_F(SidePanelWiringTest, PicturesStayOffAfterCompactingWhenTheSheetsAreRedrawn) {
    start();
    ASSERT_TRUE(view().library()->library().keepEquationPictures);
    panel()->CompactAllPages();
    EXPECT_FALSE(view().library()->library().keepEquationPictures);
    // The settings dialogs redraw the sheets with the settings read again.
    view().RedrawLibrarySheets();
    EXPECT_FALSE(view().library()->library().keepEquationPictures);
}

}  // namespace
}  // namespace toliva::test
