// The LaTeX reader's driver: math segments of a text, one segment into
// lines, and the merge of half brackets.
#include "LaTeXReader.h"

#include "LaTeXTokens.h"
#include "TreeBuilders.h"
#include "model/layout/EqFonts.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTreeOps.h"
#include "tex/TeXCode.h"

#include <algorithm>
#include <vector>

namespace toliva {
namespace {

// ---- Segments -------------------------------------------------------------------

struct Mark {
    int pos;
    int code;    // 1 \(  2 \)  3 \[  4 \]  5 $$  6 $
    int text;    // where the innermost text command around the mark starts, -1 for none
    bool inner;  // inside a brace group or a math environment
};

// The name of the environment that "\begin{" or "\end{" at text[at] (the
// backslash) opens or closes; empty for anything else. *after is where the
// word ends.
QStringView environmentWord(QStringView text, int at, bool* begin, int* after) {
    const int letters = CountCommandLetters(text.mid(at + 1));
    const QStringView word = text.mid(at + 1, letters);
    if (word != u"begin" && word != u"end") return {};
    int k = at + 1 + letters;
    while (k < text.size() && text[k] == u' ') ++k;
    if (k >= text.size() || text[k] != u'{') return {};
    const qsizetype close = text.indexOf(QLatin1Char('}'), k);
    if (close < 0) return {};
    *begin = word == u"begin";
    *after = int(close) + 1;
    return text.mid(k + 1, close - k - 1).trimmed();
}

struct Segment {
    int start;
    int length;
};

// Where each '{' of the text is closed (the index of its '}'), or -1.
// Escaped braces and comments do not count.
std::vector<int> braceMatches(QStringView text) {
    const int n = int(text.size());
    std::vector<int> close(size_t(n), -1);
    std::vector<int> open;
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\\') {
            ++i;
        } else if (c == u'%') {
            while (i + 1 < n && text[i + 1] != u'\n' && text[i + 1] != u'\r') ++i;
        } else if (c == u'{') {
            open.push_back(i);
        } else if (c == u'}' && !open.empty()) {
            close[size_t(open.back())] = i;
            open.pop_back();
        }
    }
    return close;
}

// After a text command at text[at] (the backslash): where its argument ends
// (after the '}') when it has one in braces, else -1. Dollars and "\(" there
// are math inside the text, no delimiters.
int textArgumentEnd(QStringView text, int at, const std::vector<int>& braces, CTeXCode* table) {
    const int n = int(text.size());
    const int letters = CountCommandLetters(text.mid(at + 1));
    if (letters == 0 || !table) return -1;
    const QString name = text.mid(at + 1, letters).toString();
    int kind = 0, v1 = 0, v2 = 0;
    if (!table->LookupTeXName(name, &kind, &v1, &v2) || !latex::IsTextStyleCommand(kind, v1, name)) return -1;
    int k = at + 1 + letters;
    while (k < n && (text[k] == u' ' || text[k] == u'\t')) ++k;
    return k < n && text[k] == u'{' && braces[size_t(k)] >= 0 ? braces[size_t(k)] + 1 : -1;
}

// Math delimiters inside the argument of a text command that stands in
// math ("$\text{if $x$}$", or a text without delimiters outside its text
// commands) are math within that text, not delimiters.
std::vector<Segment> splitSegments(QStringView text, CTeXCode* table) {
    const int n = int(text.size());
    // Without a dollar or a backslash bracket anywhere there is nothing to
    // split: the whole text is math.
    bool delimiters = false;
    for (int i = 0; i < n && !delimiters; ++i) {
        const char16_t c = text[i].unicode();
        const char16_t d = i + 1 < n ? text[i + 1].unicode() : u'\0';
        delimiters = c == u'$' || (c == u'\\' && (d == u'(' || d == u')' || d == u'[' || d == u']'));
    }
    if (!delimiters) return {{0, n}};
    const std::vector<int> braces = braceMatches(text);
    struct TextArgument {
        int start;
        int end;
    };
    std::vector<TextArgument> texts;
    std::vector<Mark> marks;
    // Dollars inside a group ("\ce{$n$ H2O}") or inside an environment of
    // math ("\begin{cases*} 1 & if $x>0$ ...") are math within the
    // formula's text, no delimiters, unless the text has delimiters of its
    // own outside them.
    int braceDepth = 0;
    int environmentDepth = 0;
    auto mark = [&](int pos, int code) {
        marks.push_back({pos, code, texts.empty() ? -1 : texts.back().start, braceDepth > 0 || environmentDepth > 0});
    };
    for (int i = 0; i < n;) {
        while (!texts.empty() && i >= texts.back().end) texts.pop_back();
        const char16_t c = text[i].unicode();
        if (c == u'%') {  // a comment holds no delimiters
            while (i < n && text[i] != u'\n' && text[i] != u'\r') ++i;
            continue;
        }
        if (c == u'{') ++braceDepth;
        if (c == u'}' && braceDepth > 0) --braceDepth;
        if (c == u'\\' && i + 1 < n) {
            if (const int end = textArgumentEnd(text, i, braces, table); end > 0) {
                texts.push_back({i, end});
                i += 2;
                continue;
            }
            bool begin = false;
            int after = 0;
            if (const QStringView name = environmentWord(text, i, &begin, &after);
                !name.isEmpty() && latex::IsMathEnvironmentName(name)) {
                environmentDepth = std::max(0, environmentDepth + (begin ? 1 : -1));
                i = after;
                continue;
            }
            switch (text[i + 1].unicode()) {
            case u'(': mark(i, 1); break;
            case u')':
                if (i != 0) mark(i, 2);
                break;
            case u'[': mark(i, 3); break;
            case u']':
                if (i != 0) mark(i, 4);
                break;
            default: break;
            }
            i += 2;  // an escaped character ("\$", "\\") is no delimiter
        } else if (c == u'$') {
            const bool twice = i + 1 < n && text[i + 1] == u'$';
            mark(i, twice ? 5 : 6);
            i += twice ? 2 : 1;
        } else {
            ++i;
        }
    }
    // Without two delimiters outside text commands, groups and math
    // environments the whole text is math.
    if (std::count_if(marks.begin(), marks.end(), [](const Mark& m) { return m.text < 0 && !m.inner; }) < 2)
        return {{0, n}};
    std::vector<Segment> segments;
    for (size_t k = 0; k < marks.size();) {
        const Mark open = marks[k];
        if (open.code == 2 || open.code == 4) {
            ++k;
            continue;
        }
        // Marks in a text command that starts inside this math are not
        // its end.
        const int closing = open.code == 1 ? 2 : open.code == 3 ? 4 : open.code;
        size_t j = k + 1;
        while (j < marks.size() && (marks[j].code != closing || marks[j].text > open.pos)) ++j;
        if (j == marks.size()) {
            ++k;
            continue;
        }
        const int start = open.pos + (open.code == 6 ? 1 : 2);
        if (marks[j].pos - start >= 1) segments.push_back({start, marks[j].pos - start});
        k = j + 1;
    }
    return segments;
}

// ---- Half brackets --------------------------------------------------------------

uint8_t leftByte(const EqElement* e) { return uint8_t(e->ch >> 8); }
uint8_t rightByte(const EqElement* e) { return uint8_t(e->ch & 0xFF); }

// A left-only bracket whose chain starts with a right-only bracket: the
// outer one takes the inner one's content and right side; what followed the
// inner one inside moves out after the outer one.
bool mergeOnce(EqElement* outer) {
    if (outer->type != EqTypeBracketCustom || outer->children.size() != 1 || rightByte(outer) != 0) return false;
    EqElement* oldHead = outer->children[0];
    EqElement* inner = oldHead->next;
    if (!inner || inner->type != EqTypeBracketCustom || inner->children.size() != 1 || leftByte(inner) != 0)
        return false;

    outer->ch = uint16_t((outer->ch & 0xFF00) | rightByte(inner));
    EqElement* content = inner->children[0];
    inner->children.clear();
    SetChainParent(content, outer);
    outer->children[0] = content;

    EqElement* following = inner->next;
    UnlinkElement(inner);
    if (following) InsertRunAfter(outer, DetachRun(following));
    DeleteEqElement(inner);
    DeleteEqElement(oldHead);
    return true;
}

}  // namespace

namespace latex {

void MergeHalfBrackets(EqElement* lineHead) {
    std::vector<EqElement*> heads{lineHead};
    while (!heads.empty()) {
        EqElement* head = heads.back();
        heads.pop_back();
        for (EqElement* e = head; e; e = e->next) {
            while (mergeOnce(e)) {
            }
            for (EqElement* child : e->children) heads.push_back(child);
        }
    }
}

}  // namespace latex

namespace {

// One reading of a segment (or of its first part) into new lines of eq.
struct SegmentReading {
    latex::SegmentError error;
    int truncatedAt = -1;  // where the token cap cut the text, -1 when it did not
    int groupCutAt = -1;   // where the group the cap cut into starts at the top level, -1 for none
    // Where each significant token of the top level starts, and whether it
    // is a line break.
    struct TopToken {
        int start;
        bool lineBreak;
    };
    std::vector<TopToken> topLevel;
    bool tooDeep = false;  // the builder gave up: the structure nests too deeply
};

// Where a part of the text that ends before the token of the top level at
// or before at ends: that token's start, moved back over the line breaks
// before it (a part does not end in an empty line); 0 when none is before.
int cutBefore(const std::vector<SegmentReading::TopToken>& top, int at) {
    size_t k = top.size();
    while (k > 0 && top[k - 1].start > at) --k;
    if (k == 0) return 0;
    --k;
    while (k > 0 && top[k - 1].lineBreak) --k;
    return top[k].start;
}

std::vector<SegmentReading::TopToken> topLevelTokens(latex::TokenTree& tree) {
    std::vector<SegmentReading::TopToken> top;
    for (const latex::LaTeXToken* t = tree.root()->content; t; t = t->next)
        if (latex::isSignificant(t)) top.push_back({t->pos, t->kind == latex::TokLineBreak});
    return top;
}

// Reads segment into new lines at the end of eq; true when they were added.
// cutAt is where the text was cut before (-1 when it was not), so that a
// structure that runs into the cut fails naming the token cap. On failure eq
// is left with the lines it had.
bool readSegmentOnce(EqModel* eq, const TeXReadContext& context, QStringView segment, int cutAt,
                     SegmentReading* reading) {
    latex::TokenTree tree;
    latex::SegmentError& error = reading->error;
    latex::TokenizeLaTeX(tree, segment, context, &reading->truncatedAt, &error, &reading->groupCutAt);
    reading->topLevel = topLevelTokens(tree);
    if (reading->truncatedAt >= 0) cutAt = reading->truncatedAt;
    if (!error.failed) latex::RunLaTeXTreePasses(tree, segment, cutAt, &error);
    if (error.failed) return false;
    const size_t lines = eq->lines.size();
    const bool built = latex::BuildLaTeXLine(eq, tree, segment, &error, context);
    if (built && !error.failed) return true;
    while (eq->lines.size() > lines) {
        DeleteEqElement(eq->lines.back());
        eq->lines.pop_back();
    }
    eq->caret = nullptr;
    reading->tooDeep = !built;
    return false;
}

// Where the part of a reading cut at limit that failed because of the cut
// is to end instead: before the token of the top level that lost its
// partner or its argument to the cut. -1 when the failure is not the cut's.
int cutBeforeFailure(const SegmentReading& reading, int limit) {
    const latex::SegmentError& e = reading.error;
    if (reading.tooDeep || reading.topLevel.empty()) return -1;
    if (e.text.item == LaTeXReportItem::TokenLimitBefore && e.openerAt >= 0)
        return cutBefore(reading.topLevel, e.openerAt);
    // A missing argument is reported where its sequence ends: at the cut.
    if (e.text.item == LaTeXReportItem::MissingArgument && e.position >= reading.topLevel.back().start)
        return cutBefore(reading.topLevel, limit - 1);
    return -1;
}

// Readings of shorter parts tried after a cut by the token cap.
constexpr int kCutTries = 64;

// The longest part of a segment cut by the token cap that ends before a
// token of the top level and reads: the part up to limit first, then each
// try ending before the token that lost its partner or argument to the cut
// in the try before. Returns where the part read ends, -1 when none did
// (eq unchanged).
int readBeforeTheCut(EqModel* eq, const TeXReadContext& context, QStringView segment, int limit,
                     SegmentReading* reading) {
    for (int tries = 0; limit > 0 && tries < kCutTries; ++tries) {
        SegmentReading part;
        if (readSegmentOnce(eq, context, segment.left(limit), limit, &part)) {
            *reading = std::move(part);
            return limit;
        }
        const int next = cutBeforeFailure(part, limit);
        if (next < 0 || next >= limit) break;
        limit = next;
    }
    return -1;
}

}  // namespace

bool ReadLaTeXSegment(EqModel* eq, const TeXReadContext& context, LaTeXReadResult* result, QStringView segment,
                      int offset) {
    LaTeXReadResult local;
    LaTeXReadResult& r = result ? *result : local;
    const auto inText = [offset](int at) { return at >= 0 ? offset + at : -1; };
    // What the segment's reading noted, with positions in the whole text.
    const auto collect = [&](latex::SegmentError& e) {
        for (qsizetype k = 0; k < e.unknown.size(); ++k) {
            if (r.unknown.contains(e.unknown[k])) continue;
            r.unknown << e.unknown[k];
            r.unknownPositions << inText(k < e.unknownAt.size() ? e.unknownAt[k] : -1);
            const LaTeXReportText why = size_t(k) < e.unknownWhy.size() ? e.unknownWhy[size_t(k)] : LaTeXReportText{};
            r.unknownReasons << LaTeXReportEnglish(why);
            r.unknownReasonTexts.push_back(why);
        }
        for (const LaTeXReadProblem& p : e.problems) {
            r.problems.push_back(p);
            r.problems.back().position = inText(p.position);
        }
        e.unknown.clear();
        e.unknownAt.clear();
        e.unknownWhy.clear();
        e.problems.clear();
    };
    const auto problem = [&](const LaTeXReportText& text, int at) {
        r.problems.push_back(MakeLaTeXReadProblem(text, at));
        if (r.message.isEmpty()) {
            r.message = r.problems.back().message;
            r.messageText = text;
            r.position = at;
        }
    };
    SegmentReading reading;
    bool read = false;
    int cutAt = -1;  // where the part read ends when the token cap cut the segment
    // The token cap cut into a group: the part before that group's token,
    // as far as it reads; cut after a line break, the part before the line
    // break. (Every token takes a character at least: a shorter segment is
    // never cut.)
    if (segment.size() > kLaTeXTokenCap) {
        latex::TokenTree tree;
        SegmentReading whole;
        latex::TokenizeLaTeX(tree, segment, context, &whole.truncatedAt, &whole.error, &whole.groupCutAt);
        const std::vector<SegmentReading::TopToken> top = topLevelTokens(tree);
        int before = 0;
        if (whole.groupCutAt > 0) before = cutBefore(top, whole.groupCutAt);
        else if (whole.truncatedAt >= 0 && !top.empty() && top.back().lineBreak)
            before = cutBefore(top, top.back().start);
        if (before > 0) {
            cutAt = readBeforeTheCut(eq, context, segment, before, &reading);
            read = cutAt >= 0;
        }
    }
    if (!read) {
        reading = SegmentReading();
        read = readSegmentOnce(eq, context, segment, -1, &reading);
        cutAt = reading.truncatedAt;
        // A structure or an argument cut at the top level: the part before it.
        if (const int before = read || cutAt < 0 ? -1 : cutBeforeFailure(reading, cutAt); before > 0) {
            SegmentReading part;
            if (const int end = readBeforeTheCut(eq, context, segment, before, &part); end >= 0) {
                reading = std::move(part);
                read = true;
                cutAt = end;
            }
        }
    }
    collect(reading.error);
    if (!read) {
        r.error = true;
        problem(reading.tooDeep ? LaTeXReportText{LaTeXReportItem::NestedTooDeeply, {}} : reading.error.text,
                offset + (reading.tooDeep ? 0 : reading.error.position));
        return false;
    }
    if (cutAt >= 0) {
        r.overflow = true;
        problem({LaTeXReportItem::OnlyFirstTokens, {QString::number(kLaTeXTokenCap)}}, offset + cutAt);
    }
    return true;
}

QStringList LaTeXReaderCommandNames() {
    QStringList names;
    latex::AppendTokenizerCommandNames(&names);
    latex::AppendPassCommandNames(&names);
    latex::AppendBuilderCommandNames(&names, false);
    names.removeDuplicates();
    return names;
}

QStringList LaTeXReaderFunctionNames() {
    QStringList names;
    latex::AppendBuilderCommandNames(&names, true);
    return names;
}

bool ReadLaTeXDocument(const QString& text, EqModel* eq, const TeXReadContext& context, LaTeXReadResult* result) {
    LaTeXReadResult local;
    LaTeXReadResult& r = result ? *result : local;
    r = LaTeXReadResult();
    ClearEquation(eq);
    for (const Segment& s : splitSegments(text, context.names)) {
        ++r.segments;
        if (ReadLaTeXSegment(eq, context, &r, QStringView(text).mid(s.start, s.length), s.start)) ++r.converted;
    }
    if (r.overflow) r.notes.add(EqNoteKind::FormulaCut);
    if (eq->lines.empty()) {
        AddEmptyLine(eq);
        r.ok = false;
        if (r.message.isEmpty()) {
            r.messageText = {LaTeXReportItem::NoFormula, {}};
            r.message = LaTeXReportEnglish(r.messageText);
            r.position = 0;
        }
        return false;
    }
    for (EqElement* line : eq->lines) latex::MergeHalfBrackets(line);
    SetEquationCaret(eq, nullptr);
    r.ok = true;
    return true;
}

LaTeXReadResult ReadLaTeXInto(const QString& text, EqModel* eq, const TeXReadContext& context) {
    LaTeXReadResult r;
    EqModel scratch(eq->settings);
    ReadLaTeXDocument(text, &scratch, context, &r);
    // A text that gives nothing to show leaves the equation as it was.
    if (r.ok && IsEquationEmpty(&scratch)) {
        r.ok = false;
        if (r.message.isEmpty()) {
            r.messageText = {LaTeXReportItem::NoFormula, {}};
            r.message = LaTeXReportEnglish(r.messageText);
            r.position = 0;
        }
    }
    if (r.ok) {
        // Notes the caller has not taken yet stay with eq.
        const EqNotes pending = TakeEquationNotes(eq);
        eq->swap(scratch);
        EquationFonts(eq).notes.add(pending);
    }
    return r;
}

}  // namespace toliva
