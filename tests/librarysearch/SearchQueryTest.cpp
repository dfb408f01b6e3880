// How the typed words become the scorer's four kinds of terms, and which
// keys the dialog keeps from the page.
#include "library/data/TextSearch.h"
#include "library/search/core/SearchQuery.h"
#include "library/search/core/SearchSession.h"

#include <gtest/gtest.h>

namespace toliva {
namespace {

std::vector<QString> termsOf(const CKwTextSearch& scorer, int type) {
    std::vector<QString> out;
    for (const SearchHit& term : scorer.Terms(type)) out.push_back(term.term);
    return out;
}

struct QueryCase {
    const char16_t* typed;
    std::vector<QString> plain, emphasised, required, excluded;
};

void PrintTo(const QueryCase& c, std::ostream* out) { *out << QString::fromUtf16(c.typed).toStdString(); }

class QueryTable : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryTable, GivesTheTermsOfEachKind) {
    const QueryCase& c = GetParam();
    CKwTextSearch scorer;
    SetupScorer(scorer, ParseQuery(QString::fromUtf16(c.typed)));
    EXPECT_EQ(termsOf(scorer, 0), c.plain);
    EXPECT_EQ(termsOf(scorer, 1), c.emphasised);
    EXPECT_EQ(termsOf(scorer, 2), c.required);
    EXPECT_EQ(termsOf(scorer, 3), c.excluded);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, QueryTable,
    ::testing::Values(
        // One word of each marked kind and one outside.
        QueryCase{u"&Area& #ellipse# radius", {"radius"}, {"area"}, {}, {"ellipse"}},
        QueryCase{u"$circle$", {}, {}, {"circle"}, {}},
        // Separators of both widths become blanks; letters are lowered.
        QueryCase{
            u"Sine,Cosine;Tangent\uFF1BSecant\uFF0CArc", {"sine", "cosine", "tangent", "secant", "arc"}, {}, {}, {}},
        // Several pairs of one mark join that kind's terms; a pair holding
        // blanks only adds nothing; an empty pair is cut out.
        QueryCase{u"&a b& x &c& &  & &&y", {"x", "y"}, {"a", "b", "c"}, {}, {}},
        // A single mark stays in the plain text.
        QueryCase{u"$5 price", {"$5", "price"}, {}, {}, {}},
        // '&' pairs are taken first, so marks of another kind inside them
        // stay in the term.
        QueryCase{u"a&b$c&d$", {"ad$"}, {"b$c"}, {}, {}}, QueryCase{u"#x#$y$&z&", {}, {"z"}, {"y"}, {"x"}},
        // Tabs and line breaks separate terms too.
        QueryCase{u"one\ttwo\r\nthree", {"one", "two", "three"}, {}, {}, {}},
        // Chinese words stay whole.
        QueryCase{u"&勾股定理& 三角形", {"三角形"}, {"勾股定理"}, {}, {}}));

TEST(Query, LowersEachCharacterWithoutChangingTheLength) {
    // Each character is lowered on its own: the capital I with a dot never
    // becomes two characters, so positions in lowered text match the text
    // as given, as the scorer's own lowering does.
    const QString typed = QString::fromUtf16(u"\u03A3\u0130STANBUL \U0001D400x");
    const QString lowered = LowerKeepingPositions(typed);
    EXPECT_EQ(lowered.size(), typed.size());
    EXPECT_EQ(lowered, QString::fromUtf16(u"\u03C3") + QChar(char16_t(QChar::toLower(char32_t(0x130)))) +
                           QString::fromUtf16(u"stanbul \U0001D400x"));
    EXPECT_EQ(ParseQuery(typed).plain, lowered);
}

TEST(SearchKeys, EnterSearchesAndTheBrowsersOwnKeysGoNoFurther) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        SearchKeyAction action;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, SearchKeyAction::Search},
        {Qt::Key_Enter, Qt::KeypadModifier, SearchKeyAction::Search},
        {Qt::Key_Escape, Qt::NoModifier, SearchKeyAction::Swallow},
        {Qt::Key_F5, Qt::NoModifier, SearchKeyAction::Swallow},
        {Qt::Key_N, Qt::ControlModifier, SearchKeyAction::Swallow},
        {Qt::Key_F, Qt::ControlModifier, SearchKeyAction::Swallow},
        {Qt::Key_N, Qt::NoModifier, SearchKeyAction::Pass},
        {Qt::Key_F, Qt::ShiftModifier, SearchKeyAction::Pass},
        {Qt::Key_A, Qt::ControlModifier, SearchKeyAction::Pass},
        {Qt::Key_Backspace, Qt::NoModifier, SearchKeyAction::Pass},
    };
    for (const auto& c : cases) EXPECT_EQ(SearchKeyFor(c.key, c.modifiers), c.action) << c.key;
    EXPECT_TRUE(SearchSwallowsWheel(Qt::ControlModifier));
    EXPECT_FALSE(SearchSwallowsWheel(Qt::NoModifier));
    EXPECT_FALSE(SearchSwallowsWheel(Qt::ShiftModifier));
}

}  // namespace
}  // namespace toliva
