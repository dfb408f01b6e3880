#include "EqStream.h"

#include "EqElement.h"
#include "EqModel.h"
#include "model/draw/GlyphOutline.h"
#include "model/layout/EqFonts.h"
#include "platform/Archive.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace toliva {
namespace {

constexpr uint8_t kAlignFlag = 0x40;
// The smallest element record: type, flags, character, payload length, child
// count and the has-next byte.
constexpr qint64 kMinElementRecord = 16;

bool carriesGlyph(int32_t type) { return IsGlyphSymbolType(type) || IsOwnOutlineBigOperatorType(type); }

void checkDepth(int depth) {
    if (depth > kMaxStreamDepth)
        throw ArchiveException(ArchiveException::BadFormat, "equation stream nested too deeply");
}

// Record values gathered little-endian, as the archive writes them, so that
// a long chain of plain elements costs one archive write per few elements
// rather than one per value.
class PendingBytes {
public:
    void u8(uint8_t v) { m_bytes[m_size++] = v; }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    // Room for at least one whole element record (type to payload length,
    // then the child count and the has-next byte).
    bool roomForRecord() const { return m_size + 32 <= kCapacity; }
    void writeTo(Archive& ar) {
        if (m_size) ar.writeBytes(m_bytes, m_size);
        m_size = 0;
    }

private:
    static constexpr int kCapacity = 96;
    uint8_t m_bytes[kCapacity];
    int m_size = 0;
};

void saveChain(const EqElement* first, Archive& ar, bool markMode, int depth) {
    checkDepth(depth);
    // Whatever else writes to the archive (payload, outline, child chains)
    // finds the values before it written.
    PendingBytes pending;
    for (const EqElement* e = first; e; e = e->next) {
        if (!pending.roomForRecord()) pending.writeTo(ar);
        pending.u32(uint32_t(e->type));
        uint8_t flags = uint8_t(e->phantom) & uint8_t(~kAlignFlag);
        if (e->alignMark) flags |= kAlignFlag;
        pending.u8(flags);
        pending.u16(e->ch);
        pending.u32(gp::ColorrefFromArgb(e->colour));
        if (markMode) {
            pending.u8(e->mark ? 1 : 0);
            pending.u8(e->mark2 ? 1 : 0);
        }
        pending.u32(uint32_t(int32_t(e->payload.size())));
        if (!e->payload.empty()) {
            pending.writeTo(ar);
            ar.writeBytes(e->payload.data(), qint64(e->payload.size()));
        }
        if (carriesGlyph(e->type)) {
            pending.writeTo(ar);
            // The reader takes an outline for every such element: one without
            // its own outline writes an empty record.
            if (e->glyph) {
                SerializeGlyph(*e->glyph, ar);
            } else {
                GlyphOutline empty;
                SerializeGlyph(empty, ar);
            }
        }
        pending.u32(uint32_t(int32_t(e->children.size())));
        if (!e->children.empty()) {
            pending.writeTo(ar);
            for (const EqElement* child : e->children) saveChain(child, ar, markMode, depth + 1);
        }
        pending.u8(e->next ? 1 : 0);
    }
    pending.writeTo(ar);
}

// Reads one element's record (fields up to the glyph) into e.
void loadElementFields(EqElement* e, Archive& ar, bool markMode, uint8_t version) {
    e->type = ar.readI32();
    const uint8_t flags = ar.readU8();
    e->alignMark = (flags & kAlignFlag) ? 1 : 0;
    e->phantom = version < 2 ? 0 : int8_t(flags & uint8_t(~kAlignFlag));
    e->ch = ar.readU16();
    if (version > 2) e->colour = gp::ArgbFromColorref(ar.readU32());
    else e->colour = e->owner->settings.colours[EqLayoutSettings::ColourText];
    if (markMode) {
        e->mark = ar.readU8() ? 1 : 0;
        e->mark2 = ar.readU8() ? 1 : 0;
    }
    const int32_t length = ar.readI32();
    ar.requireItems(length, 1);
    const QByteArray bytes = ar.readByteArray(length);
    e->payload.assign(bytes.begin(), bytes.end());
    if (carriesGlyph(e->type)) {
        e->glyph.reset();
        auto glyph = std::make_unique<GlyphOutline>();
        SerializeGlyph(*glyph, ar);
        if (!GlyphIsEmptyRecord(*glyph)) e->glyph = std::move(glyph);
    }
}

void requireHead(const EqElement* first) {
    if (first->type != EqTypeChainHead)
        throw ArchiveException(ArchiveException::BadFormat, "chain does not start with a head");
}

// Reads a chain into the constructed element first, its new elements taken
// from pool. Every new element is linked into the tree before its record is
// read, so whatever was read stays owned by the equation when the stream
// ends early.
void loadChain(EqElement* first, Archive& ar, bool markMode, int depth, uint8_t version, ElementRecycler& pool) {
    checkDepth(depth);
    EqModel* eq = first->owner;
    for (EqElement* e = first;;) {
        loadElementFields(e, ar, markMode, version);
        if (e == first) requireHead(e);

        const int32_t childCount = ar.readI32();
        ar.requireItems(childCount, kMinElementRecord);
        for (int32_t i = 0; i < childCount; ++i) {
            EqElement* head = pool.take(eq);
            head->type = EqTypeChainHead;
            head->parent = e;
            e->children.push_back(head);
            loadChain(head, ar, markMode, depth + 1, version, pool);
        }

        if (!ar.readU8()) break;
        EqElement* next = pool.take(eq);
        next->prev = e;
        next->parent = e->parent;
        e->next = next;
        e = next;
    }
}

void loadChain(EqElement* first, Archive& ar, bool markMode, int depth, uint8_t version) {
    ElementRecycler fresh;
    loadChain(first, ar, markMode, depth, version, fresh);
}

// Reads a chain's records as loadChain does, each into the one element
// scratch, and keeps nothing: throws where loadChain would.
void skimChain(EqElement* scratch, Archive& ar, bool markMode, int depth, uint8_t version) {
    checkDepth(depth);
    for (bool first = true;; first = false) {
        loadElementFields(scratch, ar, markMode, version);
        if (first) requireHead(scratch);
        const int32_t childCount = ar.readI32();
        ar.requireItems(childCount, kMinElementRecord);
        for (int32_t i = 0; i < childCount; ++i) skimChain(scratch, ar, markMode, depth + 1, version);
        if (!ar.readU8()) break;
    }
}

// The fields that describe how an equation is shown rather than what it
// holds; a scratch equation takes them from the target.
void copyViewState(EqModel& to, const EqModel& from) {
    to.flag0 = from.flag0;
    to.flag1 = from.flag1;
    to.ownsChains = from.ownsChains;
    to.markHighlight = from.markHighlight;
    to.outlineText = from.outlineText;
    to.warnNewerVersion = from.warnNewerVersion;
    to.phantomColour = from.phantomColour;
    to.outputMode = from.outputMode;
}

}  // namespace

int ChainNestingDepth(const EqElement* e) {
    int depth = 0;
    for (const EqElement* p = e ? e->parent : nullptr; p; p = p->parent) ++depth;
    return depth;
}

namespace {

// A walk with its own stack: the tree may be deeper than the call stack allows.
int deepestOf(std::vector<std::pair<const EqElement*, int>> todo) {
    int deepest = 0;
    while (!todo.empty()) {
        const auto [chain, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        for (const EqElement* e = chain; e; e = e->next)
            for (const EqElement* child : e->children) todo.emplace_back(child, depth + 1);
    }
    return deepest;
}

}  // namespace

int ChainTreeNestingDepth(const EqElement* head) {
    if (!head) return 0;
    return deepestOf({{head, 0}});
}

int EquationNestingDepth(const EqModel& eq) {
    std::vector<std::pair<const EqElement*, int>> todo;
    for (const EqElement* line : eq.lines) todo.emplace_back(line, 0);
    return deepestOf(std::move(todo));
}

void SaveChain(const EqElement* first, Archive& ar, bool markMode) { saveChain(first, ar, markMode, 0); }

void LoadChain(EqElement* first, Archive& ar, bool markMode, int depth) {
    loadChain(first, ar, markMode, depth, first->owner->settings.options[EqLayoutSettings::OptVersion]);
}

bool ReloadChain(EqElement* head, const QByteArray& bytes, bool markMode) {
    EqModel* eq = head->owner;
    const uint8_t version = eq->settings.options[EqLayoutSettings::OptVersion];
    const int depth = ChainNestingDepth(head);
    try {
        EqElement scratch(eq);
        Archive ar(bytes);
        skimChain(&scratch, ar, markMode, depth, version);
    } catch (const ArchiveException&) {
        return false;
    }
    ElementRecycler old;
    old.takeContentOf(head);
    // The bytes were read through whole above: this read cannot stop early.
    Archive ar(bytes);
    loadChain(head, ar, markMode, depth, version, old);
    return true;
}

void SaveEquation(EqModel* eq, Archive& ar, bool markMode) {
    SerializeLayoutSettings(eq->settings, ar, eq);
    ar.writeI32(int32_t(eq->lines.size()));
    for (const EqElement* line : eq->lines) SaveChain(line, ar, markMode);
}

void LoadEquation(EqModel* eq, Archive& ar, bool markMode) {
    ClearEquation(eq);
    SerializeLayoutSettings(eq->settings, ar, eq);
    // The element layout follows the version of the record in the stream,
    // even when the style itself comes from the defaults file.
    const uint8_t version = eq->settings.options[EqLayoutSettings::OptVersion];
    if (eq->settings.options[EqLayoutSettings::OptOwnStyle] == 0xFF) LoadUserLayoutDefaults(eq, eq->settings);

    const int32_t lineCount = ar.readI32();
    ar.requireItems(lineCount, kMinElementRecord);
    for (int32_t i = 0; i < lineCount; ++i) {
        auto* head = new EqElement(eq);
        head->type = EqTypeChainHead;
        eq->lines.push_back(head);
        loadChain(head, ar, markMode, 0, version);
    }
    eq->needsLayout = 1;
}

bool LoadEquationAtomically(EqModel* eq, const QByteArray& bytes, bool markMode) {
    EqModel scratch(eq->settings);
    copyViewState(scratch, *eq);
    bool read = true;
    try {
        Archive ar(bytes);
        LoadEquation(&scratch, ar, markMode);
    } catch (const ArchiveException&) {
        read = false;
    }
    // What the read reported reaches eq whether or not eq takes the result.
    EqNotes notes = TakeEquationNotes(eq);
    notes.add(TakeEquationNotes(&scratch));
    if (read) {
        eq->swap(scratch);
        SetupEquationFonts(eq);
        eq->needsLayout = 1;
    }
    EquationFonts(eq).notes.add(notes);
    return read;
}

QByteArray EquationToBytes(EqModel* eq, bool markMode) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    SaveEquation(eq, ar, markMode);
    return bytes;
}

}  // namespace toliva
