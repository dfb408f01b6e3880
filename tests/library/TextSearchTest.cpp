// The book search's relevance scorer: the matcher's table and scan, the
// confirmation of hits, the score's weights, and a property test against a
// plain matcher written out here.
#include "library/data/TextSearch.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <array>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace toliva::test {
namespace {

// Letters that share their low 7 bits with ASCII ones: U+0161 with 'a',
// U+0162 with 'b', U+0163 with 'c', U+4E61 with 'a', U+4E62 with 'b'.
const QChar kSCaron(0x0161);    // š, 7 bits of 'a'
const QChar kSCaronUp(0x0160);  // Š, lowers to š
const QChar kTCedilla(0x0163);  // ţ, 7 bits of 'c'
const QChar kCjkA(0x4E61);      // 7 bits of 'a'
const QChar kCjkB(0x4E62);      // 7 bits of 'b'

struct TermList {
    int type;
    QStringList words;
};

std::unique_ptr<CKwTextSearch> makeScorer(const std::vector<TermList>& terms, const QString& text) {
    auto scorer = std::make_unique<CKwTextSearch>();
    for (const TermList& list : terms) {
        for (const QString& w : list.words) scorer->AddTerm(list.type, w);
    }
    scorer->SetText(text);
    return scorer;
}

// The hits a set reports, as "word@position".
QStringList scanAll(CIVStringSet& set, const QString& text) {
    set.SetText(text);
    QStringList out;
    int index = -1;
    for (int at = set.FindNext(index); at >= 0; at = set.FindNext(index)) {
        out << set.words.value(index) + "@" + QString::number(at);
    }
    return out;
}

void addWords(CIVStringSet& set, const QStringList& words) {
    for (const QString& w : words) {
        ASSERT_TRUE(set.AddWord(w, int(set.words.size()) + 1)) << w.toStdString();
        set.words << w;
    }
}

QString hitsText(const std::vector<SearchHit>& hits) {
    QStringList parts;
    for (const SearchHit& h : hits) {
        parts << QStringLiteral("%1:%2@%3#%4").arg(h.type).arg(h.term).arg(h.position).arg(h.count);
    }
    return parts.join(' ');
}

// ---------------------------------------------------------------------------
// Terms

TEST(TextSearchTerms, AddTermKeepsNonEmptyTextsInTheListOfTheirType) {
    CKwTextSearch s;
    EXPECT_EQ(s.AddTerm(0, QString()), 0);
    EXPECT_EQ(s.AddTerm(1, "amp"), 1);
    EXPECT_EQ(s.AddTerm(2, "req"), 1);
    EXPECT_EQ(s.AddTerm(3, "not"), 1);
    EXPECT_EQ(s.AddTerm(7, "odd"), 1);
    EXPECT_EQ(s.AddTerm(-1, "neg"), 1);
    ASSERT_EQ(s.Terms(0).size(), 2u);
    EXPECT_EQ(s.Terms(0)[0].term, "odd");
    EXPECT_EQ(s.Terms(0)[0].type, 0);
    EXPECT_EQ(s.Terms(0)[1].term, "neg");
    EXPECT_EQ(s.Terms(1)[0].term, "amp");
    EXPECT_EQ(s.Terms(2)[0].term, "req");
    EXPECT_EQ(s.Terms(3)[0].term, "not");
    EXPECT_EQ(s.Terms(3)[0].type, 3);
    EXPECT_EQ(s.Terms(3)[0].count, 0);
}

TEST(TextSearchTerms, AddTermsSplitsAtRunsOfDelimitersAndSkipsEmptyPieces) {
    CKwTextSearch s;
    s.AddTerms(QStringLiteral("  alpha \t beta\r\ngamma\n"), 1, QStringLiteral(" \t\r\n"));
    s.AddTerms(QString(), 1, QStringLiteral(" "));
    s.AddTerms(QStringLiteral("   "), 1, QStringLiteral(" "));
    QStringList got;
    for (const SearchHit& t : s.Terms(1)) got << t.term;
    EXPECT_EQ(got, (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_TRUE(s.Terms(0).empty());
}

TEST(TextSearchTerms, FindTermLooksThroughTheListsInTypeOrder) {
    CKwTextSearch s;
    s.AddTerm(3, "x");
    s.AddTerm(2, "x");
    s.AddTerm(1, "y");
    s.AddTerm(0, "z");
    ASSERT_NE(s.FindTerm("x"), nullptr);
    EXPECT_EQ(s.FindTerm("x")->type, 2);
    EXPECT_EQ(s.FindTerm("y")->type, 1);
    EXPECT_EQ(s.FindTerm("z")->type, 0);
    EXPECT_EQ(s.FindTerm("X"), nullptr);  // exact comparison
    EXPECT_EQ(s.FindTerm("w"), nullptr);
}

TEST(TextSearchTerms, CheckHitConfirmsOnlyTheTermsOwnCharactersAndCountsItInEveryList) {
    CKwTextSearch s;
    s.AddTerm(0, "ab");
    s.AddTerm(0, "ab");  // a second place in one list is not counted
    s.AddTerm(1, "ab");
    s.AddTerm(3, "cd");
    s.SetText(QStringLiteral("xab") + kSCaron + "b");

    EXPECT_TRUE(s.CheckHit(SearchHit{0, "ab", 0, 1}));
    EXPECT_EQ(s.Terms(0)[0].count, 1);
    EXPECT_EQ(s.Terms(0)[1].count, 0);
    EXPECT_EQ(s.Terms(1)[0].count, 1);
    EXPECT_EQ(s.Terms(3)[0].count, 0);

    const std::vector<SearchHit> refused = {
        {0, "ab", 0, 3},   // š is not a
        {0, "ab", 0, 4},   // runs past the end
        {0, "ab", 0, -1},  // before the start
        {0, "ab", 0, 5},  {0, "", 0, 0},
    };
    for (const SearchHit& hit : refused) {
        EXPECT_FALSE(s.CheckHit(hit)) << hit.position;
    }
    EXPECT_EQ(s.Terms(0)[0].count, 1);
}

// ---------------------------------------------------------------------------
// The matcher

TEST(StringSetTable, StartsWith256ZeroRowsAndGrowsInStepsOf64) {
    struct Case {
        int total;
        int capacity;
    };
    const Case cases[] = {{1, 256}, {255, 256}, {256, 256}, {257, 320}, {320, 320}, {321, 384}, {4000, 4032}};
    for (const Case& c : cases) {
        CIVStringSet set;
        EXPECT_EQ(set.Capacity(), 256);
        // Words of distinct letters build separate paths: one state each
        // character, so the state numbers reach the character total.
        QStringList words;
        int left = c.total;
        int n = 0;
        while (left > 0) {
            const int len = std::min(left, 50);
            QString w(len, QChar(u'a' + n % 26));
            w[0] = QChar(0x100 + n);  // distinct low 7 bits for the first 128 words
            words << w;
            left -= len;
            ++n;
        }
        addWords(set, words);
        EXPECT_EQ(set.CharacterTotal(), c.total);
        EXPECT_EQ(set.Capacity(), c.capacity) << c.total;
        EXPECT_LE(set.StateCount(), set.CharacterTotal());
        // Every word is still found after the table grew under it.
        QStringList expected;
        QString text;
        for (const QString& w : words) {
            expected << w + "@" + QString::number(text.size());
            text += w;
        }
        EXPECT_EQ(scanAll(set, text), expected) << c.total;
    }
}

TEST(StringSetTable, SharedPrefixesShareStatesAcrossAGrowth) {
    CIVStringSet set;
    // 250 characters in one word, then words branching from its prefix take
    // the total past 256: their rows hang off rows made before the growth.
    QString longWord;
    for (int i = 0; i < 250; ++i) longWord += QChar(u'a' + (i % 3));
    addWords(set, {longWord, "abd", "abce"});
    EXPECT_EQ(set.CharacterTotal(), 250 + 3 + 4);
    EXPECT_EQ(set.Capacity(), 320);
    EXPECT_EQ(scanAll(set, "abd abce " + longWord), (QStringList{"abd@0", "abce@4", longWord + "@9"}));
}

TEST(StringSetLimits, RefusesWordsBeyondTheLargestTableAndBadNumbers) {
    CIVStringSet set;
    EXPECT_FALSE(set.AddWord(QString(), 1));
    EXPECT_FALSE(set.AddWord("a", 0));
    EXPECT_FALSE(set.AddWord("a", 65536));
    {
        CIVStringSet highest;
        EXPECT_TRUE(highest.AddWord("a", 65535));
    }
    EXPECT_FALSE(set.AddWord(QString(65473, QChar('q')), 1));  // 65473 rows
    EXPECT_EQ(set.CharacterTotal(), 0);
    EXPECT_EQ(set.StateCount(), 0);
    EXPECT_EQ(set.Capacity(), 256);

    // The largest table: 65472 characters, each its own state, which is as
    // many states as a table can ever hold (fewer than 65535).
    QString big(65471, QChar('q'));
    ASSERT_TRUE(set.AddWord(big, 1));
    set.words << big;
    ASSERT_TRUE(set.AddWord("z", 2));
    set.words << "z";
    EXPECT_EQ(set.Capacity(), 65472);
    EXPECT_EQ(set.CharacterTotal(), 65472);
    EXPECT_EQ(set.StateCount(), 65472);
    // Nothing more fits, not even a word that would take no new state.
    EXPECT_FALSE(set.AddWord("y", 3));
    EXPECT_FALSE(set.AddWord("q", 3));
    EXPECT_EQ(set.StateCount(), 65472);
    EXPECT_EQ(scanAll(set, "zz"), (QStringList{"z@0", "z@1"}));
    EXPECT_EQ(scanAll(set, "q" + big), (QStringList{big + "@0"}));
}

TEST(StringSetLimits, AScorerLeavesOutTermsThatDoNotFitAndStillFindsTheRest) {
    CKwTextSearch s;
    s.AddTerm(0, QString(65000, QChar('k')));
    s.AddTerm(0, QString(500, QChar('m')));  // 65500 characters: refused
    s.AddTerm(0, "cat");
    s.SetText(QStringLiteral("a cat ") + QString(500, QChar('m')));
    ASSERT_TRUE(s.ScoreText());
    EXPECT_EQ(hitsText(s.Hits()), "0:cat@2#1");
    // D0 = 1; "cat" is third of three: (3 - 2) x 100 + 1.
    EXPECT_EQ(s.Score(), 1000 + 101);
}

TEST(StringSetScan, ShortestWordEndingFirstWinsAndHitsDoNotOverlap) {
    struct Case {
        QStringList words;
        QString text;
        QStringList hits;
    };
    const Case cases[] = {
        {{"abc", "ab"}, "abcabc", {"ab@0", "ab@3"}},
        {{"abc", "bc"}, "abc", {"abc@0"}},
        {{"aa"}, "aaaaa", {"aa@0", "aa@2"}},
        // A broken partial match rescans from the character after its start.
        {{"abc", "bx"}, "abxbc", {"bx@1"}},
        {{"aab"}, "aaab", {"aab@1"}},
        // The text ends inside a partial match: the shorter word after its
        // start is still found.
        {{"abcd", "bc"}, "xabc", {"bc@2"}},
        {{"abcd", "c"}, "abc", {"c@2"}},
        {{"xyz"}, "xy", {}},
        {{"a"}, "", {}},
    };
    for (const Case& c : cases) {
        CIVStringSet set;
        addWords(set, c.words);
        EXPECT_EQ(scanAll(set, c.text), c.hits) << c.text.toStdString();
        EXPECT_EQ(set.ResumePosition(), c.text.size());
    }
}

TEST(StringSetScan, LookalikesInAnotherScriptAreReportedButHideNothing) {
    CIVStringSet set;
    addWords(set, {"ab", "bc"});
    // š b matches "ab" in 7 bits; the real "bc" that begins inside it is
    // still found.
    EXPECT_EQ(scanAll(set, QString(kSCaron) + "bc"), (QStringList{"ab@0", "bc@1"}));

    // Two words that differ only above the low 7 bits share one path: the
    // one the text holds is reported.
    CIVStringSet twins;
    addWords(twins, {QString(kSCaron), "a"});
    EXPECT_EQ(scanAll(twins, QString("x") + kSCaron + "a"), (QStringList{QString(kSCaron) + "@1", "a@2"}));
}

// ---------------------------------------------------------------------------
// Finding and scoring

TEST(TextSearchHits, FindHitsCopiesTheFirstRecordOfEachTermFound) {
    CKwTextSearch s;
    s.AddTerm(0, "be");
    s.AddTerm(2, "al");
    s.AddTerm(3, "be");
    std::vector<SearchHit> hits = {{9, "stale", 9, 9}};
    s.FindHits("alpha beta", &hits);
    EXPECT_EQ(hitsText(hits), "2:al@0#0 0:be@6#0");
    EXPECT_EQ(s.FindTerm("be")->position, 6);

    s.FindHits(QString(), &hits);
    EXPECT_TRUE(hits.empty());
    s.FindHits("alpha", nullptr);  // nothing to fill
}

TEST(TextSearchScore, TheExamplesOfTheWeights) {
    // Two plain terms, only the first found, twice: 1000 + (2 x 100 + 2).
    auto twice = makeScorer({{0, {"alpha", "beta"}}}, "alpha gamma alpha");
    EXPECT_TRUE(twice->ScoreText());
    EXPECT_EQ(twice->Score(), 1202);
    EXPECT_EQ(hitsText(twice->Hits()), "0:alpha@0#1 0:alpha@12#2");

    auto onlyExcludedAbsent = makeScorer({{3, {"sin"}}}, "cos tan");
    EXPECT_TRUE(onlyExcludedAbsent->ScoreText());
    EXPECT_EQ(onlyExcludedAbsent->Score(), 1);

    auto onlyExcludedPresent = makeScorer({{3, {"sin"}}}, "cos sin tan");
    EXPECT_FALSE(onlyExcludedPresent->ScoreText());
    EXPECT_EQ(onlyExcludedPresent->Score(), 0);

    auto requiredAbsent = makeScorer({{0, {"cos"}}, {2, {"sin"}}}, "cos tan");
    EXPECT_FALSE(requiredAbsent->ScoreText());
    EXPECT_EQ(requiredAbsent->Score(), 0);
}

TEST(TextSearchScore, ATableOfWeightsAndTermOrders) {
    struct Case {
        const char* name;
        std::vector<TermList> terms;
        QString text;
        int score;
    };
    const std::vector<Case> cases = {
        {"no terms", {}, "a b c", 0},
        {"no text", {{0, {"a"}}}, "", 0},
        {"plain first of two", {{0, {"x", "y"}}}, "x", 1000 + 201},
        {"plain second of two", {{0, {"y", "x"}}}, "x", 1000 + 101},
        {"plain both", {{0, {"x", "y"}}}, "x y y", 2000 + 201 + 102},
        {"plain absent", {{0, {"x", "y"}}}, "z", 0},
        {"emphasised", {{1, {"x"}}}, "x x", 10000 + 100 * 102},
        {"emphasised second", {{1, {"w", "x"}}}, "x", 10000 + 100 * 101},
        {"required", {{2, {"x"}}}, "x", 100000 + 1000 * 101},
        {"required first of two", {{2, {"x", "y"}}}, "x", 100000 + 1000 * 201},
        {"required second of two", {{2, {"x", "y"}}}, "y", 100000 + 1000 * 101},
        {"required and plain", {{0, {"p"}}, {2, {"r"}}}, "p r", 201000 + 1101},
        {"all three kinds", {{0, {"a"}}, {1, {"b"}}, {2, {"c"}}}, "a b c", 201000 + 20100 + 1101},
        {"exclusion absent with plain", {{0, {"a"}}, {3, {"z"}}}, "a", 1101},
        {"exclusion present with plain", {{0, {"a"}}, {3, {"z"}}}, "a z", 0},
        {"exclusion present with required", {{2, {"a"}}, {3, {"z"}}}, "a z", 0},
        {"second exclusion present", {{0, {"a"}}, {3, {"y", "z"}}}, "a z", 0},
        {"exclusion and plain both absent", {{0, {"a"}}, {3, {"z"}}}, "b", 0},
        {"one term in two lists", {{0, {"a"}}, {1, {"a"}}}, "a", 1101 + 10000 + 10100},
        {"one term twice in a list", {{0, {"a", "a"}}}, "a", 1000 + 201},
        {"a type outside 1 to 3 is plain", {{9, {"a"}}}, "a", 1101},
        {"upper-case text", {{0, {"alpha"}}, {1, {"beta"}}}, "ALPHA Beta", 1101 + 10000 + 10100},
        {"terms compare exactly", {{0, {"Alpha"}}}, "Alpha", 0},
    };
    for (const Case& c : cases) {
        auto s = makeScorer(c.terms, c.text);
        EXPECT_EQ(s->ScoreText(), c.score > 0) << c.name;
        EXPECT_EQ(s->Score(), c.score) << c.name;
    }
}

TEST(TextSearchScore, RequiredOutweighsEmphasisedOutweighsPlain) {
    auto plain = makeScorer({{0, {"k"}}}, "k k k k k k k k k");
    auto emphasised = makeScorer({{1, {"k"}}}, "k");
    auto required = makeScorer({{2, {"k"}}}, "k");
    plain->ScoreText();
    emphasised->ScoreText();
    required->ScoreText();
    EXPECT_LT(plain->Score(), emphasised->Score());
    EXPECT_LT(emphasised->Score(), required->Score());
}

TEST(TextSearchScore, ALongQueryOfFoundTermsSaturatesInsteadOfTurningNegative) {
    // 250 required terms, all found: 1000 x S2 alone passes 3 x 10^9.
    CKwTextSearch s;
    QString text;
    for (int i = 0; i < 250; ++i) {
        const QString term = QStringLiteral("t%1").arg(i, 3, 10, QChar('0'));
        s.AddTerm(2, term);
        text += term + ' ';
    }
    s.SetText(text);
    EXPECT_TRUE(s.ScoreText());
    EXPECT_EQ(s.Score(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.Hits().size(), 250u);
}

TEST(TextSearchScore, ScoringAgainStartsAfreshAndKeepsTheTextAsGiven) {
    auto s = makeScorer({{0, {"ab"}}}, QStringLiteral("AB ") + kSCaronUp + "x ab");
    ASSERT_TRUE(s->ScoreText());
    const int first = s->Score();
    const QString firstHits = hitsText(s->Hits());
    ASSERT_TRUE(s->ScoreText());
    EXPECT_EQ(s->Score(), first);
    EXPECT_EQ(hitsText(s->Hits()), firstHits);
    EXPECT_EQ(firstHits, "0:ab@0#1 0:ab@6#2");
    EXPECT_EQ(s->OriginalText(), QStringLiteral("AB ") + kSCaronUp + "x ab");
    // Lowered one character at a time: positions hold in both texts.
    EXPECT_EQ(s->Text(), QStringLiteral("ab ") + kSCaron + "x ab");
    EXPECT_EQ(s->OriginalText().mid(s->Hits()[1].position, 2), "ab");
}

TEST(TextSearchScore, LookalikesInAnotherScriptAreNotCounted) {
    // 乡乢 matches "ab" in 7 bits only.
    auto s = makeScorer({{0, {"ab"}}}, QString(kCjkA) + kCjkB + "c");
    std::vector<SearchHit> raw;
    s->FindHits(s->OriginalText(), &raw);
    EXPECT_EQ(raw.size(), 1u);
    EXPECT_FALSE(s->ScoreText());
    EXPECT_TRUE(s->Hits().empty());

    // A lookalike does not hide the real term that begins inside it.
    auto hidden = makeScorer({{0, {"ab", "bc"}}}, QString(kSCaron) + "bc");
    ASSERT_TRUE(hidden->ScoreText());
    EXPECT_EQ(hitsText(hidden->Hits()), "0:bc@1#1");
    EXPECT_EQ(hidden->Score(), 1000 + 101);

    // Excluded lookalikes exclude nothing.
    auto exclusion = makeScorer({{3, {"ab"}}}, QString(kCjkA) + kCjkB);
    EXPECT_TRUE(exclusion->ScoreText());
    EXPECT_EQ(exclusion->Score(), 1);

    // Terms in that script are found among the lookalikes of their own.
    auto cjk = makeScorer({{0, {QString(kCjkA) + kCjkB, "ab"}}}, QString("ab") + kCjkA + kCjkB);
    ASSERT_TRUE(cjk->ScoreText());
    EXPECT_EQ(hitsText(cjk->Hits()), QString("0:ab@0#1 0:") + kCjkA + kCjkB + "@2#2");
}

// ---------------------------------------------------------------------------
// Property test: the scorer against a plain matcher.
//
// The plain matcher: from a position, the shortest word whose characters
// agree with the text's in their low 7 bits is the match there; without one
// the next position is tried. A match whose characters are equal to the
// word's is a hit and the scan goes on after it; a 7-bit lookalike is
// reported (it names the last word added with that pattern), dropped by the
// confirmation, and the scan goes on at the next position.

struct RefHit {
    QString word;
    int position;
    bool real;
};

bool agreeIn7Bits(const QString& word, const QString& text, int at) {
    for (int i = 0; i < word.size(); ++i) {
        if ((word[i].unicode() & 0x7F) != (text[at + i].unicode() & 0x7F)) return false;
    }
    return true;
}

std::vector<RefHit> referenceScan(const QStringList& words, const QString& text) {
    std::vector<RefHit> hits;
    int maxLength = 0;
    for (const QString& w : words) maxLength = std::max(maxLength, int(w.size()));
    int at = 0;
    while (at < text.size()) {
        bool matched = false;
        for (int length = 1; length <= maxLength && at + length <= text.size(); ++length) {
            QString last;
            bool any = false;
            bool real = false;
            for (const QString& w : words) {
                if (w.size() != length || !agreeIn7Bits(w, text, at)) continue;
                any = true;
                last = w;
                if (w == text.mid(at, length)) real = true;
            }
            if (!any) continue;
            if (real) {
                hits.push_back({text.mid(at, length), at, true});
                at += length;
            } else {
                hits.push_back({last, at, false});
                at += 1;
            }
            matched = true;
            break;
        }
        if (!matched) ++at;
    }
    return hits;
}

struct RefScore {
    std::vector<SearchHit> kept;
    int score;
};

RefScore referenceScore(const std::array<QStringList, 4>& terms, const QString& rawText) {
    const QString text = rawText.toLower();
    QStringList words;
    for (const QStringList& list : terms) words += list;
    std::array<std::vector<int>, 4> counts;
    for (int l = 0; l < 4; ++l) counts[l].assign(terms[l].size(), 0);
    RefScore out{{}, 0};
    int order = 0;
    for (const RefHit& hit : referenceScan(words, text)) {
        if (!hit.real) continue;
        int type = -1;
        for (int l = 0; l < 4; ++l) {
            const int i = int(terms[l].indexOf(hit.word));
            if (i < 0) continue;
            if (type < 0) type = l;
            ++counts[l][i];
        }
        out.kept.push_back({type, hit.word, ++order, hit.position});
    }
    const bool anyPositive = !terms[0].isEmpty() || !terms[1].isEmpty() || !terms[2].isEmpty();
    if (out.kept.empty()) {
        out.score = (!anyPositive && !terms[3].isEmpty()) ? 1 : 0;
        return out;
    }
    long long d[4] = {}, s[4] = {};
    for (int l = 0; l < 4; ++l) {
        const int n = int(terms[l].size());
        for (int i = 0; i < n; ++i) {
            if (counts[l][i] > 0) {
                ++d[l];
                s[l] += (n - i) * 100 + counts[l][i];
            }
        }
    }
    if (d[3] > 0 || (!terms[2].isEmpty() && d[2] == 0)) return out;
    out.score = int(100000 * d[2] + 1000 * s[2] + 10000 * d[1] + 100 * s[1] + 1000 * d[0] + s[0]);
    return out;
}

class ScorerProperty : public ::testing::Test {
protected:
    std::mt19937 rng{28061};

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    QString randomText(const QString& alphabet, int minLength, int maxLength) {
        QString out;
        const int n = pick(minLength, maxLength);
        for (int i = 0; i < n; ++i) out += alphabet[pick(0, int(alphabet.size()) - 1)];
        return out;
    }

    // Term letters: a, b, c, and lookalikes of a, b, c from two scripts.
    const QString termLetters = QStringLiteral("abc") + kSCaron + kTCedilla + kCjkA + kCjkB;
    // Text letters add upper case (A, B, Š) and blanks.
    const QString textLetters = termLetters + QStringLiteral("AB ") + kSCaronUp;

    std::array<QStringList, 4> randomTerms() {
        std::array<QStringList, 4> terms;
        for (int l = 0; l < 4; ++l) {
            const int n = pick(0, l == 3 ? 1 : 3);
            for (int i = 0; i < n; ++i) terms[l] << randomText(termLetters, 1, 3);
        }
        return terms;
    }

    // Checks one case, with an unmatched filler word of fillerLength letters
    // put first in the plain list when asked (to reach a table size).
    void checkCase(std::array<QStringList, 4> terms, const QString& text, int targetTotal) {
        if (targetTotal > 0) {
            int total = 0;
            for (const QStringList& list : terms)
                for (const QString& w : list) total += int(w.size());
            ASSERT_GT(targetTotal, total);
            terms[0].prepend(randomText("abc", targetTotal - total, targetTotal - total));
        }
        const RefScore expected = referenceScore(terms, text);
        CKwTextSearch scorer;
        for (int l = 0; l < 4; ++l)
            for (const QString& w : terms[l]) scorer.AddTerm(l, w);
        scorer.SetText(text);
        const bool result = scorer.ScoreText();
        const std::string context = "text [" + text.toStdString() + "] terms [" + terms[0].join(',').toStdString() +
                                    " | " + terms[1].join(',').toStdString() + " | " +
                                    terms[2].join(',').toStdString() + " | " + terms[3].join(',').toStdString() + "]";
        ASSERT_EQ(scorer.Score(), expected.score) << context;
        ASSERT_EQ(result, expected.score > 0) << context;
        ASSERT_EQ(hitsText(scorer.Hits()), hitsText(expected.kept)) << context;

        // The matcher alone: every report, lookalikes included.
        CIVStringSet set;
        QStringList words;
        int total = 0;
        for (const QStringList& list : terms) {
            for (const QString& w : list) {
                ASSERT_TRUE(set.AddWord(w, int(set.words.size()) + 1));
                set.words << w;
                words << w;
                total += int(w.size());
            }
        }
        ASSERT_EQ(set.Capacity(), std::max(256, (total + 63) / 64 * 64)) << context;
        const QString lowered = text.toLower();
        QStringList expectedReports;
        for (const RefHit& h : referenceScan(words, lowered)) {
            expectedReports << h.word + "@" + QString::number(h.position);
        }
        ASSERT_EQ(scanAll(set, lowered), expectedReports) << context;
    }
};

TEST_F(ScorerProperty, AgreesWithThePlainMatcherOnRandomTextsAndTerms) {
    for (int round = 0; round < 4000; ++round) {
        checkCase(randomTerms(), randomText(textLetters, 0, 30), 0);
        if (HasFatalFailure()) return;
    }
}

TEST_F(ScorerProperty, AgreesAtTheEdgesOfTheTablesGrowth) {
    for (int target : {256, 257, 320, 321}) {
        for (int round = 0; round < 300; ++round) {
            checkCase(randomTerms(), randomText(textLetters, 0, 30), target);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace toliva::test
