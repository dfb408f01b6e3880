/*
 * Reads a binary table of TeX command names and answers lookups both ways. Each entry holds a
 * kind, two values and a fixed-length UTF-16 name. Entries are grouped into buckets by the first
 * letter of their name, and a name index over those buckets serves LookupTeXName. The table is
 * read lazily on the first lookup, either from the data file or from given bytes. The reverse
 * tables, from values back to names, are built on first use and hold pointers into the entries,
 * and ReadTable drops them with everything else.
 */
#include "tex/TeXCode.h"

#include "model/tree/EqTypes.h"
#include "model/tree/SymbolKey.h"
#include "platform/Archive.h"
#include "platform/Folders.h"

#include <algorithm>
#include <iterator>

namespace toliva {

// A name shorter than kNameUnits ends at its first zero unit; a full-length name has no
// terminator, so the count also stops at kNameUnits.
int TeXNameEntry::nameLength() const {
    int n = 0;
    while (n < CTeXCode::kNameUnits && name[n] != 0) ++n;
    return n;
}

QString TeXNameEntry::nameText() const { return QString(reinterpret_cast<const QChar*>(name), nameLength()); }

// Upper-case ASCII letters give 0 to 25, lower-case letters give 26 to 51, and every other first
// unit, zero included, gives 52; for example, 'c' gives 26 + 2 = 28.
int CTeXCode::BucketOf(char16_t first) {
    if (first >= u'A' && first <= u'Z') return first - u'A';
    if (first >= u'a' && first <= u'z') return 26 + (first - u'a');
    return 52;
}

QString CTeXCode::filePath() const {
    if (!m_path.isEmpty()) return m_path;
    return programFolder() + dataName(QStringLiteral("Dat\\KwTLData.dat"));
}

void CTeXCode::LoadTeXNameTable() {
    if (m_loaded) return;
    const QString path = filePath();
    QByteArray bytes;
    try {
        Archive file = Archive::openFile(path, Archive::Load);
        bytes = file.readByteArray(file.bytesLeft());
    } catch (const FileException&) {
        return;  // stays unloaded; the next lookup tries again
    } catch (const ArchiveException&) {
        return;
    }
    ReadTable(bytes, path);
}

// Writes the layout that ReadTable reads: the entry count, then a size and a start for each
// bucket, then the entries bucket by bucket in their input order. Starts are running totals, so
// sizes 2, 0, 3 give starts 0, 2, 2. Names are written in full, padding included.
QByteArray WriteTeXNameTable(const std::vector<TeXNameEntry>& entries) {
    std::array<std::vector<const TeXNameEntry*>, CTeXCode::kBuckets> buckets;
    for (const TeXNameEntry& e : entries) buckets[size_t(CTeXCode::BucketOf(e.name[0]))].push_back(&e);

    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    ar.writeI32(int32_t(entries.size()));
    int32_t start = 0;
    for (const auto& b : buckets) {
        ar.writeI32(int32_t(b.size()));
        ar.writeI32(start);
        start += int32_t(b.size());
    }
    for (const auto& b : buckets) {
        for (const TeXNameEntry* e : b) {
            ar.writeI32(e->kind);
            ar.writeI32(e->value1);
            ar.writeI32(e->value2);
            for (char16_t unit : e->name) ar.writeU16(unit);
        }
    }
    ar.close();
    return bytes;
}

// Does nothing once a table is loaded, so it must come before the first lookup.
void CTeXCode::LoadTeXNameTableFromBytes(const QByteArray& bytes, const QString& pathForMessage) {
    if (m_loaded) return;
    ReadTable(bytes, pathForMessage);
}

// Reads what the bytes hold. The count and the buckets are checked against
// the bytes that are there: no allocation beyond what the file can fill, and
// no bucket reaching outside the entries that were read.
void CTeXCode::ReadTable(const QByteArray& bytes, const QString& pathForMessage) {
    // The reverse tables are dropped along with the entries, because their pointers into m_entries
    // would dangle once the entries are cleared.
    m_entries.clear();
    m_nameIndex.clear();
    m_bucketSize.fill(0);
    m_bucketStart.fill(0);
    m_operatorNames.clear();
    m_charNames.clear();
    m_glyphNames.clear();
    m_reverseBuilt = false;

    bool damaged = false;
    std::array<int32_t, kBuckets> sizes{};
    std::array<int32_t, kBuckets> starts{};
    Archive ar(bytes);
    try {
        const int32_t declared = ar.readI32();
        for (int b = 0; b < kBuckets; ++b) {
            sizes[b] = ar.readI32();
            starts[b] = ar.readI32();
        }
        // A declared 1000 with room left for 10 entries reads 10, and a negative count reads none;
        // both cases mark the file damaged.
        qint64 wanted = declared;
        const qint64 room = ar.bytesLeft() / kEntryBytes;
        if (wanted < 0) {
            wanted = 0;
            damaged = true;
        }
        if (wanted > room) {
            wanted = room;
            damaged = true;
        }
        // The bound keeps a huge declared count from allocating memory the bytes cannot fill, and
        // the pushes below stay within the reserve.
        m_entries.reserve(size_t(wanted));
        for (qint64 i = 0; i < wanted; ++i) {
            TeXNameEntry e;
            e.kind = ar.readI32();
            e.value1 = ar.readI32();
            e.value2 = ar.readI32();
            for (int k = 0; k < kNameUnits; ++k) e.name[k] = char16_t(ar.readU16());
            m_entries.push_back(e);
        }
    } catch (const ArchiveException&) {
        damaged = true;  // keep what was read in full
    }

    // Ranges are checked against the entries actually read: with 10 entries, a bucket starting at
    // 8 with size 5 is cut to size 2.
    const qint64 n = qint64(m_entries.size());
    for (int b = 0; b < kBuckets; ++b) {
        const qint64 size = sizes[b];
        const qint64 start = starts[b];
        if (size == 0) continue;
        if (size < 0 || start < 0 || start >= n) {
            damaged = true;  // outside the entries: empty
            continue;
        }
        m_bucketStart[b] = int32_t(start);
        m_bucketSize[b] = int32_t(std::min(size, n - start));
        if (size > n - start) damaged = true;
    }
    // A name is looked for only in the bucket of its first letter, and the
    // first entry there wins: an entry in another bucket is never found.
    m_nameIndex.reserve(m_entries.size());
    for (int b = 0; b < kBuckets; ++b) {
        const int end = m_bucketStart[b] + m_bucketSize[b];
        for (int i = m_bucketStart[b]; i < end; ++i) {
            const TeXNameEntry& e = m_entries[size_t(i)];
            const int length = e.nameLength();
            // Empty names are left out of the index as well.
            if (length == 0 || BucketOf(e.name[0]) != b) continue;
            m_nameIndex.try_emplace(std::u16string_view(e.name, size_t(length)), int32_t(i));
        }
    }

    // A damaged table still counts as loaded, so what was read is kept and the file is not read
    // again.
    m_loaded = true;
    if (damaged) m_notes.add(EqNoteKind::DamagedFile, pathForMessage);
}

// Outputs are zeroed only once the table is loaded, so a miss on a loaded table leaves zeros,
// while a bad name or a failed load leaves them untouched.
bool CTeXCode::LookupTeXName(int length, const char16_t* chars, int* kind, int* value1, int* value2) {
    if (length <= 0 || !chars) return false;
    LoadTeXNameTable();
    if (!m_loaded) return false;
    if (kind) *kind = 0;
    if (value1) *value1 = 0;
    if (value2) *value2 = 0;
    if (length > kNameUnits) return false;

    const auto found = m_nameIndex.find(std::u16string_view(chars, size_t(length)));
    if (found == m_nameIndex.end()) return false;
    const TeXNameEntry& e = m_entries[size_t(found->second)];
    if (kind) *kind = e.kind;
    if (value1) *value1 = e.value1;
    if (value2) *value2 = e.value2;
    return true;
}

// Elements and glyphs are keyed by value1, styled characters by value2 with flag 0, and symbol
// characters by value1 with flag 1. File order is kept, so the linear findKey returns the first
// entry that carries a key.
void CTeXCode::BuildTeXReverseTables() {
    m_operatorNames.clear();
    m_charNames.clear();
    m_glyphNames.clear();
    for (const TeXNameEntry& e : m_entries) {
        switch (e.kind) {
        case TeXKeyElement: m_operatorNames.push_back({0, e.value1, &e}); break;
        case TeXKeyStyledChar: m_charNames.push_back({0, e.value2, &e}); break;
        case TeXKeySymbolChar: m_charNames.push_back({1, e.value1, &e}); break;
        case TeXKeyGlyph: m_glyphNames.push_back({0, e.value1, &e}); break;
        default: break;
        }
    }
    m_reverseBuilt = true;
}

bool CTeXCode::EnsureReverseTables() {
    LoadTeXNameTable();
    if (!m_loaded) return false;
    if (!m_reverseBuilt) BuildTeXReverseTables();
    return true;
}

namespace {

const TeXReverseEntry* findKey(const std::vector<TeXReverseEntry>& names, int32_t key) {
    for (const TeXReverseEntry& r : names) {
        if (r.key == key) return &r;
    }
    return nullptr;
}

// The name "alpha" gives "\alpha " with a trailing space; a TeX command name ends at the first
// non-letter, so the space stops a following letter from extending it.
QString commandText(const TeXNameEntry& e) { return QLatin1Char('\\') + e.nameText() + QLatin1Char(' '); }

}  // namespace

bool CTeXCode::TeXNameOfOperator(int operatorType, QString* text) {
    if (!EnsureReverseTables()) return false;
    const TeXReverseEntry* r = findKey(m_operatorNames, operatorType);
    if (!r) return false;
    if (text) *text = commandText(*r->entry);
    return true;
}

bool CTeXCode::TeXNameOfChar(uint16_t code, int elementType, int* classCode, QString* text) {
    if (!EnsureReverseTables()) return false;
    const TeXReverseEntry* r = findKey(m_charNames, code);
    if (!r) return false;
    if (text) *text = commandText(*r->entry);
    // classCode is written only for a symbol-character match in a style other than bold or bold
    // italic; otherwise it keeps the caller's value.
    if (classCode && r->flag == 1 && elementType != EqTypeCharBold && elementType != EqTypeCharBoldItalic)
        *classCode = 8;
    return true;
}

bool CTeXCode::TeXNameOfGlyph(int glyphIndex, QString* text) {
    if (!EnsureReverseTables()) return false;
    const TeXReverseEntry* r = findKey(m_glyphNames, glyphIndex);
    if (!r) return false;
    if (text) *text = commandText(*r->entry);
    return true;
}

namespace {

// Brackets have fixed hints: the pair as one would type it, one per code
// from the round pair on (null: none).
constexpr const char* kBracketHints[] = {
    "TeX : \\left(\\right)",
    "TeX : \\left[\\right]",
    "TeX : \\left\\{\\right\\}",
    "TeX : \\left<\\right>",
    "TeX : \\left|\\right|",
    "TeX : \\left\\|\\right\\|",
    "TeX : \\lfloor\\rfloor",
    "TeX : \\lceil\\rceil",
    "TeX : \\Lbrack\\Rbrack",
    "TeX : \\left[\\right[",
    "TeX : \\left]\\right]",
    "TeX : \\left]\\right[",
    "TeX : \\left(\\right]",
    "TeX : \\left[\\right)",
    "TeX : \\left<\\right.",
    "TeX : \\left\\|\\right>",
    "TeX : \\left(\\right.",
    "TeX : \\left[\\right.",
    "TeX : \\left\\{\\right.",
    "TeX : \\left<\\right.",
    "TeX : \\left|\\right.",
    "TeX : \\left\\|\\right.",
    nullptr,
    "TeX : \\left.\\right)",
    "TeX : \\left.\\right]",
    "TeX : \\left.\\right\\}",
    "TeX : \\left.\\right>",
    "TeX : \\left.\\right|",
    "TeX : \\left.\\right\\|",
};
// There is one slot for each code from EqTypeBracketRound up to, but not including,
// EqTypeBracketRightOnlyLast.
static_assert(std::size(kBracketHints) == EqTypeBracketRightOnlyLast - EqTypeBracketRound);

QString bracketHint(int code) {
    // An out-of-range code or a null slot gives an empty hint, which sends TeXHintText on to the
    // table scan.
    if (code < EqTypeBracketRound || code >= EqTypeBracketRightOnlyLast) return {};
    const char* hint = kBracketHints[code - EqTypeBracketRound];
    return hint ? QString::fromUtf8(hint) : QString();
}

// Styled alphabets of the glyph library: the letter is the index plus the offset.
QString styledLetterHint(int index) {
    struct Range {
        int first, last;
        const char* pattern;
        int offset;
    };
    // Index 2 with offset 63 gives code 65, 'A', which yields "TeX : \mathbb A".
    static const Range kRanges[] = {
        {2, 27, "TeX : \\mathbb ", 63},       {441, 450, "TeX : \\mathbb ", -393},
        {451, 476, "TeX : \\mathbb ", -354},  {32, 57, "TeX : \\mathscr ", 33},
        {58, 83, "TeX : \\mathcal ", 7},      {84, 109, "TeX : \\mathfrak ", -19},
        {110, 135, "TeX : \\mathfrak ", -13}, {355, 380, "TeX : \\mathbfcal ", -290},
        {383, 408, "TeX : \\mathsf ", -318},  {409, 434, "TeX : \\mathsf ", -312},
    };
    for (const Range& r : kRanges) {
        if (index >= r.first && index <= r.last) return QLatin1String(r.pattern) + QChar(char16_t(index + r.offset));
    }
    return {};
}

}  // namespace

// The fixed hints are tried first. If one comes out empty, the first entry of the same kind is
// used whose value1 and value2 equal code and ch, or, for a styled character with ch zero, whose
// value2 equals code.
QString CTeXCode::TeXHintText(int kind, int code, int ch) {
    QString text;
    if (kind == kSymbolKindCommand && ch == 0) {
        if (code == 209) text = QStringLiteral("TeX : \\hphantom");
        else if (code == 210) text = QStringLiteral("TeX : \\vphantom");
        else if (code == 211) text = QStringLiteral("TeX : \\phantom");
    } else if (kind == TeXKeyElement && ch == 0) {
        text = bracketHint(code);
    } else if (kind == TeXKeyGlyph) {
        text = styledLetterHint(code);
    }
    if (!text.isEmpty()) return text;

    LoadTeXNameTable();
    for (const TeXNameEntry& e : m_entries) {
        if (e.kind != kind) continue;
        const bool byCharacter = kind == TeXKeyStyledChar && ch == 0 && e.value2 == code;
        const bool byKey = e.value2 == ch && e.value1 == code;
        if (byCharacter || byKey) return QStringLiteral("TeX : \\") + e.nameText();
    }
    return {};
}

}  // namespace toliva
