// The search dialog's web view library is loaded from the program folder
// when the search first opens; a folder without a loadable library opens no
// dialog and tells the user why, in the language of the setting.
#include "SearchTestSupport.h"

#include "library/search/dialog/CDHTMLSearch.h"

#include <QFile>

namespace toliva::test {
namespace {

struct MissingViewCase {
    const char* name;
    // What lies where the library should be; null: nothing.
    const char* fileBytes;
    int lanSel;
    const char* wantText;
};

class SearchViewLibrary : public SearchFixture, public ::testing::WithParamInterface<MissingViewCase> {};

TEST_P(SearchViewLibrary, NoDialogOpensAndTheUserIsToldWhy) {
    const MissingViewCase& c = GetParam();
    const QString path = library.programFolder + QStringLiteral(TOLIVA_SEARCH_VIEW_LIBRARY);
    if (c.fileBytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.fileBytes);
    }
    QString error;
    EXPECT_EQ(LoadSearchViewLibrary(library.programFolder, &error), nullptr);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();

    CKwTBT books;
    SearchContext context = searchContext(&books);
    context.lanSel = c.lanSel;
    std::unique_ptr<CDHTMLSearch> slot;
    EXPECT_EQ(ShowBookSearch(slot, context, nullptr), nullptr);
    EXPECT_EQ(slot, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString text = messages.shown[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.wantText))) << text.toStdString();
    // The loader's reason follows, naming the file.
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_NE(messages.shown[0].flags & MB_ICONERROR, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchViewLibrary,
    ::testing::Values(MissingViewCase{"Missing", nullptr, 1, "The book search cannot open"},
                      MissingViewCase{"NotALibrary", "not a shared library", 1, "The book search cannot open"},
                      MissingViewCase{"MissingChinese", nullptr, 2, "书籍搜索无法打开"}),
    [](const ::testing::TestParamInfo<MissingViewCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace toliva::test
