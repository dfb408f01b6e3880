#include "library/data/TextSearch.h"

#include <QStringView>

#include <algorithm>
#include <limits>
#include <new>

namespace toliva {

namespace {}  // namespace

// Lowers each character on its own (simple case mapping), keeping the text's
// length, so that a position in the lowered text is the same position in the
// text as given (the search marks its hits in the latter).
QString LowerKeepingPositions(const QString& text) {
    QString out = text;
    const qsizetype n = out.size();
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n;) {
        const char16_t u = d[i];
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z') {
                d[i] = char16_t(u + (u'a' - u'A'));
            }
            ++i;
            continue;
        }
        char32_t c = u;
        int units = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
            c = QChar::surrogateToUcs4(u, d[i + 1]);
            units = 2;
        }
        const char32_t lower = QChar::toLower(c);
        if (lower != c && (QChar::requiresSurrogates(lower) ? 2 : 1) == units) {
            if (units == 2) {
                d[i] = QChar::highSurrogate(lower);
                d[i + 1] = QChar::lowSurrogate(lower);
            } else {
                d[i] = char16_t(lower);
            }
        }
        i += units;
    }
    return out;
}

// ---------------------------------------------------------------------------
// CIVStringSet

CIVStringSet::CIVStringSet() : m_table(new uint32_t[size_t(kInitialRows) * kRowWidth]()), m_capacity(kInitialRows) {}

CIVStringSet::~CIVStringSet() = default;

bool CIVStringSet::Grow(int rows) {
    if (rows <= m_capacity) {
        return true;
    }
    if (rows > kMaxRows) {
        return false;
    }
    const int capacity = (rows + kRowStep - 1) / kRowStep * kRowStep;
    std::unique_ptr<uint32_t[]> table(new (std::nothrow) uint32_t[size_t(capacity) * kRowWidth]());
    if (!table) {
        return false;
    }
    // Every state in use (0 to the state count) keeps its row. No state is
    // numbered beyond the character total (each character takes at most one
    // new state), so these are the rows the character total covers.
    const int used = std::min(m_capacity, int(m_stateCount) + 1);
    std::copy(m_table.get(), m_table.get() + size_t(used) * kRowWidth, table.get());
    m_table = std::move(table);
    m_capacity = capacity;
    return true;
}

bool CIVStringSet::AddWord(const QString& word, int number) {
    const qsizetype length = word.size();
    if (length == 0 || number < 1 || number > kMaxWordNumber) {
        return false;
    }
    // The rows a word can touch lie below the character total with the word
    // counted; a word cannot take more new states than it has characters.
    const qsizetype rows = qsizetype(m_characterTotal) + length;
    if (rows > kMaxRows || qsizetype(m_stateCount) + length > kMaxStates) {
        return false;
    }
    if (!Grow(int(rows))) {
        return false;
    }
    uint32_t state = 0;
    for (qsizetype i = 0; i < length; ++i) {
        uint32_t& entry = Row(int(state))[word.at(i).unicode() & 0x7F];
        uint32_t next = entry & 0xFFFF;
        const bool fresh = next == 0;
        if (fresh) {
            ++m_stateCount;
            next = m_stateCount;
        }
        if (i == length - 1) {
            entry = (uint32_t(number) << 16) | next;
        } else if (fresh) {
            entry = (entry & 0xFFFF0000u) | next;
        }
        state = next;
    }
    m_characterTotal += int(length);
    return true;
}

void CIVStringSet::SetText(const QString& text) {
    m_text = text;
    m_resume = 0;
}

int CIVStringSet::ExactWord(int index, int start, int length) const {
    const QStringView found = QStringView(m_text).mid(start, length);
    if (index >= words.size()) {
        return index;  // a word added without its text: the table's word stands
    }
    if (QStringView(words.at(index)) == found) {
        return index;
    }
    // Words that differ only above the low 7 bits share one path through
    // the table, and the last one added owns its end: look for the one the
    // text holds.
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i).size() == length && QStringView(words.at(i)) == found) {
            return int(i);
        }
    }
    return -1;
}

int CIVStringSet::FindNext(int& wordIndex) {
    const int n = int(m_text.size());
    const char16_t* text = reinterpret_cast<const char16_t*>(m_text.utf16());
    int position = std::max(0, m_resume);
    int start = position;
    uint32_t state = 0;
    for (;;) {
        if (position >= n) {
            if (state == 0) {
                break;
            }
            // The text ended inside a partial match: a shorter word may still
            // begin after its start.
            position = start + 1;
            state = 0;
            continue;
        }
        if (state == 0) {
            start = position;
        }
        const uint32_t entry = Row(int(state))[text[position] & 0x7F];
        const int number = int(entry >> 16);
        if (number != 0) {
            const int length = position - start + 1;
            const int exact = ExactWord(number - 1, start, length);
            if (exact >= 0) {
                wordIndex = exact;
                m_resume = position + 1;
            } else {
                // Only the low 7 bits agree: reported (the caller's check
                // drops it), but it must not hide a word that begins inside it.
                wordIndex = number - 1;
                m_resume = start + 1;
            }
            return start;
        }
        const uint32_t next = entry & 0xFFFF;
        if (state != 0 && next == 0) {
            // The partial match broke off: try again from the character
            // after its start.
            position = start + 1;
            state = 0;
            continue;
        }
        ++position;
        state = next;
    }
    m_resume = n;
    return -1;
}

// ---------------------------------------------------------------------------
// CKwTextSearch

CKwTextSearch::CKwTextSearch(CKwTBT* node) : m_node(node) {}

CKwTextSearch::~CKwTextSearch() = default;

int CKwTextSearch::ListIndex(int type) { return (type == 1 || type == 2 || type == 3) ? type : 0; }

const std::vector<SearchHit>& CKwTextSearch::Terms(int type) const { return m_terms[size_t(ListIndex(type))]; }

int CKwTextSearch::AddTerm(int type, const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    const int list = ListIndex(type);
    m_terms[size_t(list)].push_back(SearchHit{list, text, 0, 0});
    return 1;
}

void CKwTextSearch::AddTerms(const QString& text, int type, const QString& delimiters) {
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || delimiters.contains(text.at(i))) {
            if (i > pieceStart) {
                AddTerm(type, text.mid(pieceStart, i - pieceStart));
            }
            pieceStart = i + 1;
        }
    }
}

void CKwTextSearch::SetText(const QString& text) {
    m_original = text;
    m_text = text;
}

SearchHit* CKwTextSearch::FindTerm(const QString& word) {
    for (auto& list : m_terms) {
        for (SearchHit& term : list) {
            if (term.term == word) {
                return &term;
            }
        }
    }
    return nullptr;
}

void CKwTextSearch::FindHits(const QString& text, std::vector<SearchHit>* output) {
    if (!output) {
        return;
    }
    output->clear();
    if (text.isEmpty()) {
        return;
    }
    CIVStringSet set;
    for (const auto& list : m_terms) {
        for (const SearchHit& term : list) {
            if (set.AddWord(term.term, int(set.words.size()) + 1)) {
                set.words.append(term.term);
            }
        }
    }
    set.SetText(text);
    int wordIndex = 0;
    for (int position = set.FindNext(wordIndex); position >= 0; position = set.FindNext(wordIndex)) {
        SearchHit* term = FindTerm(set.words.value(wordIndex));
        if (!term) {
            break;
        }
        term->position = position;
        output->push_back(*term);
    }
}

bool CKwTextSearch::CheckHit(const SearchHit& hit) {
    const qsizetype length = hit.term.size();
    if (length == 0 || hit.position < 0 || hit.position > m_text.size() - length) {
        return false;
    }
    if (QStringView(m_text).mid(hit.position, length) != QStringView(hit.term)) {
        return false;
    }
    CountTermHit(hit.term);
    return true;
}

void CKwTextSearch::CountTermHit(const QString& term) {
    for (auto& list : m_terms) {
        for (SearchHit& t : list) {
            if (t.term == term) {
                ++t.count;
                break;
            }
        }
    }
}

bool CKwTextSearch::ScoreText() {
    m_hits.clear();
    m_score = 0;
    for (auto& list : m_terms) {
        for (SearchHit& term : list) {
            term.count = 0;
            term.position = 0;
        }
    }
    m_text = LowerKeepingPositions(m_original);

    std::vector<SearchHit> hits;
    FindHits(m_text, &hits);
    if (hits.empty() && m_terms[3].empty()) {
        return false;
    }
    int32_t order = 0;
    for (const SearchHit& hit : hits) {
        if (CheckHit(hit)) {
            SearchHit kept = hit;
            kept.count = ++order;
            m_hits.push_back(std::move(kept));
        }
    }
    if (m_hits.empty()) {
        if (m_terms[0].empty() && m_terms[1].empty() && m_terms[2].empty() && !m_terms[3].empty()) {
            m_score = 1;  // only exclusions were asked, and none occurs
            return true;
        }
        if (m_terms[3].empty()) {
            return false;
        }
    }

    // Per list: D, the terms found; S, over those, (N - i) x 100 + count.
    int64_t found[4] = {0, 0, 0, 0};
    int64_t sum[4] = {0, 0, 0, 0};
    for (size_t l = 0; l < 4; ++l) {
        const auto& list = m_terms[l];
        const int64_t n = int64_t(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].count > 0) {
                ++found[l];
                sum[l] += (n - int64_t(i)) * 100 + list[i].count;
            }
        }
    }
    if (found[3] > 0) {
        return false;  // an excluded term occurs
    }
    if (!m_terms[2].empty() && found[2] == 0) {
        return false;  // none of the required terms occurs
    }
    const int64_t score =
        100000 * found[2] + 1000 * sum[2] + 10000 * found[1] + 100 * sum[1] + 1000 * found[0] + sum[0];
    // A long query can weigh more than 32 bits hold: the score saturates.
    m_score = int32_t(std::min<int64_t>(score, std::numeric_limits<int32_t>::max()));
    return m_score > 0;
}

}  // namespace toliva
