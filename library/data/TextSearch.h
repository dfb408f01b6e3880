// The relevance scorer of the book search: whether one page's text matches a
// query and how well.
//
// A query holds four lists of terms: plain (type 0), emphasised (type 1,
// between '&' marks), required (type 2, between '$' marks) and excluded
// (type 3, between '#' marks). Every occurrence of every term is found in
// one pass over the text by a table-driven matcher (CIVStringSet), each
// occurrence is confirmed character by character, and the score weighs
// required over emphasised over plain terms and earlier terms of a list over
// later ones; an excluded term that occurs gives 0.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace toliva {

class CKwTBT;

// A term of a query, or a hit of a term in a text.
struct SearchHit {
    int32_t type = 0;
    QString term;
    // A term: how often it was confirmed in the text. A kept hit: its
    // 1-based order of confirmation.
    int32_t count = 0;
    // The index in the text where it was found.
    int32_t position = 0;
};

// Finds the words of a set in a text, one at a time, left to right.
//
// The words are kept in a state table: one row of 128 entries per state,
// indexed by a character's low 7 bits. An entry's low 16 bits are the next
// state (0 none), its high 16 bits the 1-based number of a word that ends
// with this step (0 none); state 0 is the start. Matching looks at the low 7
// bits only, so characters that share them (letters of other scripts) can
// stand for each other in a hit: such a lookalike hit is still reported, but
// CKwTextSearch::CheckHit throws it away, and it hides no real hit after it.
//
// From a start position the scan follows the table; the first word that ends
// is the hit (the shortest word beginning there), and the next scan resumes
// after it, so hits do not overlap. A partial match that breaks off, or that
// runs into the end of the text, restarts the scan at the character after
// its start.
class CIVStringSet {
public:
    static constexpr int kRowWidth = 128;
    static constexpr int kInitialRows = 256;
    static constexpr int kRowStep = 64;
    // The table's capacity fits 16 bits in whole steps: 1023 x 64 rows.
    static constexpr int kMaxRows = 65472;
    static constexpr int kMaxStates = 65535;
    static constexpr int kMaxWordNumber = 0xFFFF;

    // An empty set with a zero-filled table of kInitialRows rows.
    CIVStringSet();
    virtual ~CIVStringSet();
    CIVStringSet(const CIVStringSet&) = delete;
    CIVStringSet& operator=(const CIVStringSet&) = delete;

    // The words added, in order; a word's index here is what FindNext gives.
    QStringList words;

    // Adds a word to the table under its number (1 to 65535), the table
    // growing as needed. False (nothing changed) for an empty word, a number
    // outside 1 to 65535, or when the table would need more than kMaxRows
    // rows or kMaxStates states. Does not append to words: the caller does
    // that when the word was added, so that a word's number is its index + 1.
    bool AddWord(const QString& word, int number);

    // Makes text the text to scan, from position 0.
    void SetText(const QString& text);
    // The start of the next hit from the resume position, with the word's
    // index (its number - 1) in wordIndex; -1 when no more words occur.
    int FindNext(int& wordIndex);

    int Capacity() const { return m_capacity; }
    int CharacterTotal() const { return m_characterTotal; }
    int StateCount() const { return m_stateCount; }
    int ResumePosition() const { return m_resume; }

private:
    // Makes room for rows rows (rounded up to a whole step), keeping the rows
    // in use. False when that is more than kMaxRows or memory runs out.
    bool Grow(int rows);
    uint32_t* Row(int state) const { return m_table.get() + size_t(state) * kRowWidth; }
    // The index of a word whose characters equal the text's from start for
    // length characters, trying index first; -1 when none does.
    int ExactWord(int index, int start, int length) const;

    std::unique_ptr<uint32_t[]> m_table;
    int m_capacity = 0;
    int m_characterTotal = 0;
    uint16_t m_stateCount = 0;
    QString m_text;
    int32_t m_resume = 0;
};

// Scores one text against the terms of a query. The search makes one per
// page; the node is the page's, not owned.
class CKwTextSearch {
public:
    explicit CKwTextSearch(CKwTBT* node = nullptr);
    virtual ~CKwTextSearch();
    CKwTextSearch(const CKwTextSearch&) = delete;
    CKwTextSearch& operator=(const CKwTextSearch&) = delete;

    // Adds a term of the type (1, 2, 3; anything else is 0) unless text is
    // empty. Returns 1 when added, else 0.
    int AddTerm(int type, const QString& text);
    // Splits text at any of the delimiter characters (runs of them separate
    // once, empty pieces are skipped) and adds each piece as a term.
    void AddTerms(const QString& text, int type, const QString& delimiters);

    // Sets the text to score (kept as given; ScoreText lowers a copy).
    void SetText(const QString& text);
    void SetNode(CKwTBT* node) { m_node = node; }

    // Scores the text: lowers it, finds and confirms the hits of all terms
    // and computes the score. Returns whether the score is above 0. Running
    // it again starts afresh (counts and kept hits are reset first).
    bool ScoreText();

    // Every occurrence of every term in text, in order, into output (emptied
    // first): {type, term, count, position} copied from the term's record,
    // whose position is set to the occurrence. Nothing without an output;
    // lookalikes of a term in another script are included (see CheckHit).
    void FindHits(const QString& text, std::vector<SearchHit>* output);
    // The first term equal to word, through the lists of types 0, 1, 2, 3.
    SearchHit* FindTerm(const QString& word);
    // Whether the text holds the hit's term at the hit's position, character
    // for character; when it does, counts the term in every list
    // (CountTermHit).
    bool CheckHit(const SearchHit& hit);
    // In each of the four lists, raises the count of the first term equal to
    // term.
    void CountTermHit(const QString& term);

    CKwTBT* Node() const { return m_node; }
    int32_t Score() const { return m_score; }
    // The confirmed hits in the order found (increasing positions), each
    // with its order number (from 1) as its count.
    const std::vector<SearchHit>& Hits() const { return m_hits; }
    // The text as given, before lowering.
    const QString& OriginalText() const { return m_original; }
    // The text as scored (lowered by ScoreText).
    const QString& Text() const { return m_text; }
    // The terms of a type (0 to 3; anything else gives list 0).
    const std::vector<SearchHit>& Terms(int type) const;

private:
    static int ListIndex(int type);

    CKwTBT* m_node = nullptr;
    QString m_text;
    QString m_original;
    std::vector<SearchHit> m_hits;
    int32_t m_score = 0;
    std::array<std::vector<SearchHit>, 4> m_terms;
};

// Lowers each character on its own (simple case mapping), keeping the text's
// length, so that a position in the lowered text is the same position in the
// text as given. Terms and page texts are lowered alike.
QString LowerKeepingPositions(const QString& text);

}  // namespace toliva
