#include "Undo.h"

#include "model/draw/GlyphOutline.h"
#include "model/shapes/ShapeObject.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "model/tree/EqTreeOps.h"
#include "platform/Archive.h"

#include <algorithm>
#include <vector>

namespace toliva {
namespace {

constexpr qsizetype kSnapshotBuffer = 4096;

// Sets the caret mark on the caret element for the length of one write.
class CaretMarkScope {
public:
    explicit CaretMarkScope(EqElement* caret) : m_caret(caret) {
        if (m_caret) m_caret->phantom = int8_t(m_caret->phantom | kCaretMarkBit);
    }
    ~CaretMarkScope() {
        if (m_caret) m_caret->phantom = int8_t(m_caret->phantom & ~kCaretMarkBit);
    }
    CaretMarkScope(const CaretMarkScope&) = delete;
    CaretMarkScope& operator=(const CaretMarkScope&) = delete;

private:
    EqElement* m_caret;
};

// Clears every caret mark left below e (a stream may carry stray ones) and
// returns the element of the first, in the order FindCaretMark searches:
// an element, its child chains in order, then the element after it.
EqElement* TakeCaretMarks(EqElement* e) {
    EqElement* first = nullptr;
    std::vector<EqElement*> pending;  // the rest of chains, the last one first
    if (e) pending.push_back(e);
    while (!pending.empty()) {
        EqElement* cur = pending.back();
        pending.pop_back();
        for (; cur; cur = cur->next) {
            if (cur->phantom & kCaretMarkBit) {
                cur->phantom = int8_t(cur->phantom & ~kCaretMarkBit);
                if (!first) first = cur;
            }
            if (!cur->children.empty()) {
                if (cur->next) pending.push_back(cur->next);
                pending.insert(pending.end(), cur->children.rbegin(), cur->children.rend());
                break;
            }
        }
    }
    return first;
}

int LineIndexOf(const EqModel* eq, const EqElement* head) {
    const auto it = std::find(eq->lines.begin(), eq->lines.end(), head);
    return it == eq->lines.end() ? -1 : int(it - eq->lines.begin());
}

}  // namespace

bool TakeSnapshot(UndoSnapshot& snapshot, EqModel* eq) {
    if (!eq) return false;
    snapshot.lineIndex = -1;
    QByteArray bytes;
    bytes.reserve(kSnapshotBuffer);
    try {
        CaretMarkScope mark(GetEquationCaret(eq));
        Archive ar(&bytes, Archive::Store);
        SaveEquation(eq, ar, true);
    } catch (const ArchiveException&) {
        return false;
    }
    snapshot.data = std::move(bytes);
    return true;
}

bool TakeLineSnapshot(UndoSnapshot& snapshot, EqModel* eq) {
    if (!eq) return false;
    EqElement* caret = GetEquationCaret(eq);
    if (!caret) return false;
    EqElement* head = FindLineHead(caret);
    const int index = LineIndexOf(eq, head);
    if (index < 0) return false;
    QByteArray bytes;
    bytes.reserve(kSnapshotBuffer);
    try {
        CaretMarkScope mark(caret);
        Archive ar(&bytes, Archive::Store);
        SaveChain(head, ar, true);
    } catch (const ArchiveException&) {
        return false;
    }
    snapshot.lineIndex = index;
    snapshot.data = std::move(bytes);
    return true;
}

bool RestoreSnapshot(const UndoSnapshot& snapshot, EqModel* eq) {
    if (!eq || !LoadEquationAtomically(eq, snapshot.data, true)) return false;
    EqElement* caret = nullptr;
    for (EqElement* head : eq->lines) {
        EqElement* mark = TakeCaretMarks(head);
        if (!caret) caret = mark;
    }
    SetEquationCaret(eq, caret);
    eq->needsLayout = 1;
    return true;
}

bool RestoreLineSnapshot(const UndoSnapshot& snapshot, EqModel* eq) {
    if (!eq || snapshot.lineIndex < 0 || size_t(snapshot.lineIndex) >= eq->lines.size()) return false;
    EqElement* head = eq->lines[size_t(snapshot.lineIndex)];
    // The chain was written in the current element layout, whatever version
    // the equation was read from.
    uint8_t& version = eq->settings.options[EqLayoutSettings::OptVersion];
    const uint8_t oldVersion = version;
    version = EqLayoutSettings::kVersion;
    // The line's elements are read over: a damaged snapshot leaves them,
    // and the caret among them, as they are.
    const bool read = ReloadChain(head, snapshot.data, true);
    version = oldVersion;
    if (!read) return false;
    EqElement* caret = TakeCaretMarks(head);
    SetEquationCaret(eq, caret);
    InvalidateLineCache(eq, head);
    eq->needsLayout = 1;
    return true;
}

EqElement* FindCaretMark(EqElement* e) {
    std::vector<EqElement*> pending;
    if (e) pending.push_back(e);
    while (!pending.empty()) {
        EqElement* cur = pending.back();
        pending.pop_back();
        if (cur->phantom & kCaretMarkBit) {
            cur->phantom = int8_t(cur->phantom & ~kCaretMarkBit);
            return cur;
        }
        // Child chains in order, then the next element: pushed in reverse.
        if (cur->next) pending.push_back(cur->next);
        for (auto it = cur->children.rbegin(); it != cur->children.rend(); ++it) pending.push_back(*it);
    }
    return nullptr;
}

void CopyEquationContent(EqModel* source, EqModel* target) {
    UndoSnapshot snapshot;
    if (TakeSnapshot(snapshot, source)) RestoreSnapshot(snapshot, target);
}

bool UndoHistory::Push(EqModel* eq, bool lineOnly) {
    if (!eq) return false;
    if (!recording) {
        InvalidateLineCache(eq, GetEquationCaret(eq));
        return false;
    }
    ClearRedoStack();
    UndoSnapshot snapshot;
    const bool taken = lineOnly ? TakeLineSnapshot(snapshot, eq) : TakeSnapshot(snapshot, eq);
    if (!taken) return false;
    m_undo.push_back(std::move(snapshot));
    if (lineOnly) InvalidateLineCache(eq, GetEquationCaret(eq));
    else InvalidateAllLineCaches(eq);
    while (int(m_undo.size()) > kDepth) m_undo.pop_front();
    return true;
}

bool UndoHistory::DropUnchanged(EqModel* eq) {
    if (!eq || !recording || m_undo.empty() || m_undo.back().lineIndex >= 0) return false;
    UndoSnapshot now;
    if (!TakeSnapshot(now, eq) || now.data != m_undo.back().data) return false;
    m_undo.pop_back();
    return true;
}

bool UndoHistory::Undo(EqModel* eq) {
    if (!eq || m_undo.empty()) return false;
    swapWithNewest(eq, m_undo, m_redo);
    return true;
}

bool UndoHistory::RevertNewest(EqModel* eq) {
    if (!eq || m_undo.empty()) return false;
    const UndoSnapshot& newest = m_undo.back();
    m_restoredLine = -1;
    if (newest.lineIndex >= 0) {
        if (RestoreLineSnapshot(newest, eq)) m_restoredLine = newest.lineIndex;
    } else {
        RestoreSnapshot(newest, eq);
    }
    m_undo.pop_back();
    return true;
}

bool UndoHistory::Redo(EqModel* eq) {
    if (!eq || m_redo.empty()) return false;
    swapWithNewest(eq, m_redo, m_undo);
    return true;
}

void UndoHistory::swapWithNewest(EqModel* eq, std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to) {
    const UndoSnapshot& newest = from.back();
    // The step gives back one line: when the caret stands in that line, the
    // line as it is now is all the other stack needs, for the other lines
    // are the same before and after the step. Otherwise the whole equation.
    UndoSnapshot current;
    const bool lineStep = newest.lineIndex >= 0;
    const bool taken = (lineStep && TakeLineSnapshot(current, eq) && current.lineIndex == newest.lineIndex) ||
                       TakeSnapshot(current, eq);
    m_restoredLine = -1;
    if (lineStep) {
        if (RestoreLineSnapshot(newest, eq)) m_restoredLine = newest.lineIndex;
    } else {
        RestoreSnapshot(newest, eq);
    }
    from.pop_back();
    if (taken) to.push_back(std::move(current));
}

void UndoHistory::ClearUndoStack() {
    while (!m_undo.empty()) m_undo.pop_back();
}

void UndoHistory::ClearRedoStack() {
    while (!m_redo.empty()) m_redo.pop_back();
}

}  // namespace toliva
