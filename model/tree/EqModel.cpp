/*
 * Keeps one equation's lines, its caret and current colour, and places the laid-out lines on the
 * page. Each line is a chain head held in eq->lines, and placements point at those heads, so
 * clearing the lines must also drop the placements. PlaceEquationLines stacks the lines from top
 * to bottom and records the caret line's vertical span. AlignEquationLines then only moves the x
 * of each placement by the style's alignment option, so it must run after placing. swap exchanges
 * content and re-owns elements so that every element's owner is the equation that holds it.
 */
#include "EqModel.h"
#include "model/layout/EqSpacing.h"

#include <QImage>

#include <algorithm>
#include <utility>

namespace toliva {
namespace {

// Sets owner on every element of the given lines and their child chains.
void reown(const std::vector<EqElement*>& lines, EqModel* owner) {
    // An explicit stack of chains rather than recursion, so a deeply nested tree does not use up
    // the call stack; visit order does not matter because each element only gets the owner.
    std::vector<EqElement*> chains(lines.begin(), lines.end());
    while (!chains.empty()) {
        EqElement* e = chains.back();
        chains.pop_back();
        for (; e; e = e->next) {
            e->owner = owner;
            chains.insert(chains.end(), e->children.begin(), e->children.end());
        }
    }
}

gp::ARGB defaultColour(const EqModel* eq) { return eq->settings.colours[EqLayoutSettings::ColourText]; }

}  // namespace

// The style is loaded before the colour is read, since the current colour comes from the style's
// text colour.
EqModel::EqModel() {
    LoadUserLayoutDefaults(this, settings);
    currentColour = defaultColour(this);
}

EqModel::EqModel(const EqLayoutSettings& s) : settings(s) {
    SetupEquationFonts(this);
    currentColour = defaultColour(this);
}

EqModel::~EqModel() {
    ClearEquation(this);
    placements.clear();
}

void EqModel::swap(EqModel& other) {
    using std::swap;
    // Every field; keep this in step with the class.
    swap(flag0, other.flag0);
    swap(flag1, other.flag1);
    swap(ownsChains, other.ownsChains);
    swap(placements, other.placements);
    swap(lines, other.lines);
    swap(caret, other.caret);
    swap(currentColour, other.currentColour);
    swap(widestLine, other.widestLine);
    swap(totalHeight, other.totalHeight);
    swap(caretLineTop, other.caretLineTop);
    swap(caretLineBottom, other.caretLineBottom);
    swap(minScale, other.minScale);
    swap(markHighlight, other.markHighlight);
    swap(outlineText, other.outlineText);
    swap(needsLayout, other.needsLayout);
    swap(viewLineGap, other.viewLineGap);
    swap(fontKinds, other.fontKinds);
    swap(fontMetrics, other.fontMetrics);
    swap(lastStatus, other.lastStatus);
    swap(settings, other.settings);
    swap(warnNewerVersion, other.warnNewerVersion);
    swap(phantomColour, other.phantomColour);
    swap(outputMode, other.outputMode);
    swap(fontsPending, other.fontsPending);
    swap(fonts, other.fonts);
    swap(viewLayoutKey, other.viewLayoutKey);
    swap(viewLayoutKeyStamp, other.viewLayoutKeyStamp);
    // Both sides are re-owned after the lines are exchanged; otherwise each element would still
    // name the equation it came from.
    reown(lines, this);
    reown(other.lines, &other);
}

void DeleteEqModel(EqModel* eq) { delete eq; }

bool IsEquationEmpty(const EqModel* eq) {
    // A line counts as empty when its head has nothing after it; an equation with no lines at all
    // is empty too.
    return std::all_of(eq->lines.begin(), eq->lines.end(), [](const EqElement* head) { return !head->next; });
}

EqElement* AddEmptyLine(EqModel* eq) {
    // The new head becomes the caret; it has no next element, so the caret takes the head's own
    // colour.
    auto* head = new EqElement(eq);
    head->type = EqTypeChainHead;
    eq->lines.push_back(head);
    SetEquationCaret(eq, head);
    return head;
}

void ClearEquation(EqModel* eq) {
    while (!eq->lines.empty()) {
        EqElement* head = eq->lines.back();
        eq->lines.pop_back();
        DeleteEqElement(head);
    }
    // The placements point at the deleted heads.
    eq->placements.clear();
    // After clearing there is no caret; a later SetEquationCaret(eq, nullptr) adds a fresh empty
    // line.
    eq->caret = nullptr;
    eq->currentColour = defaultColour(eq);
}

EqElement* SetEquationCaret(EqModel* eq, EqElement* e) {
    if (!e) {
        if (eq->lines.empty()) AddEmptyLine(eq);
        else eq->caret = FindChainEnd(eq->lines.back());
        return nullptr;
    }
    eq->caret = e;
    // On a line head the caret continues the colour of the first element after it, and falls back
    // to the head's own colour on an empty line.
    if (e->type != EqTypeChainHead) eq->currentColour = e->colour;
    else eq->currentColour = e->next ? e->next->colour : e->colour;
    // The colour is taken from e before the caret moves up to an enclosing calculation result.
    if (EqElement* result = FindCalcResultAncestor(e)) {
        eq->caret = result;
        return result;
    }
    return nullptr;
}

EqElement* GetEquationCaret(EqModel* eq) {
    // Reading the caret can move it, so this writes back to eq->caret.
    if (EqElement* result = FindCalcResultAncestor(eq->caret)) eq->caret = result;
    return eq->caret;
}

bool EquationHasMarks(const EqModel* eq) {
    return std::any_of(eq->lines.begin(), eq->lines.end(),
                       [](const EqElement* head) { return HasMarkedElement(head); });
}

void ClearEquationMarks(EqModel* eq, bool alsoSecond) {
    for (EqElement* head : eq->lines) ClearElementMarks(head, alsoSecond);
}

void InvalidateLineCache(EqModel* eq, EqElement* e) {
    // With no element given, the caret's line is the one invalidated.
    if (!e) e = eq->caret;
    if (EqElement* head = FindLineHead(e)) {
        head->lineBitmap.reset();
        head->viewLayoutKept = false;
        head->chainPlaced = false;
    }
}

void InvalidateAllLineCaches(EqModel* eq) {
    for (EqElement* head : eq->lines) {
        head->lineBitmap.reset();
        head->viewLayoutKept = false;
        head->chainPlaced = false;
    }
}

void PlaceEquationLines(EqModel* eq, float x, float y, float scale, size_t count) {
    // totalHeight starts at minus one gap so that n lines add only n-1 gaps: lines of height 10
    // and 12 with gap 2 give -2 + 12 + 14 = 24.
    const float gap = SpacingOf(eq, SpacingLineGap) * eq->settings.fontSize * scale;
    eq->widestLine = 0;
    eq->totalHeight = -gap;
    eq->caretLineTop = 0;
    eq->caretLineBottom = 0;
    const EqElement* caretLine = FindLineHead(GetEquationCaret(eq));
    eq->placements.clear();
    count = std::min(count, eq->lines.size());
    eq->placements.reserve(count);
    float top = y;
    for (size_t i = 0; i < count; ++i) {
        EqElement* head = eq->lines[i];
        LinePlacement p;
        p.head = head;
        p.x = x;
        // y is the baseline, so the next line's top is this baseline plus descent plus gap.
        p.y = top + head->chainAscent;
        p.width = head->chainWidth;
        p.ascent = head->chainAscent;
        p.descent = head->chainDescent;
        eq->placements.push_back(p);
        top = p.y + gap + head->chainDescent;
        eq->widestLine = std::max(eq->widestLine, head->chainWidth);
        // caretLineTop is taken before this line is added and caretLineBottom after, so the span
        // includes the gap above the line: a caret on a first line of height 10 with gap 2 gives
        // -2 to 10.
        if (head == caretLine) eq->caretLineTop = eq->totalHeight;
        eq->totalHeight += gap + head->chainAscent + head->chainDescent;
        if (head == caretLine) eq->caretLineBottom = eq->totalHeight;
    }
}

namespace {

// The distance from a line's start to its alignment point.
float lineAlignOffset(const EqElement* head) {
    // A line whose head carries the align mark aligns at its right end; otherwise the offset comes
    // from a mark further on, else from the relation, else the head's width when the line has
    // content.
    if (head->alignMark) return head->chainWidth;
    float a = 0;
    float marked = 0;
    if (OffsetToAlignMark(head->next, &marked)) a = head->width + marked;
    else a = OffsetToRelation(head);
    if (a <= 0 && head->next) a = head->width;
    return a;
}

}  // namespace

void AlignEquationLines(EqModel* eq, float x, float y, float width, float height) {
    // target is never narrower than the widest line, so centred (1) and right-aligned (2) lines
    // never start left of x; any other option leaves the placed x.
    const float target = std::max(width - 20, eq->widestLine);
    switch (eq->settings.options[EqLayoutSettings::OptLineAlignment]) {
    case 1:
        for (LinePlacement& p : eq->placements) p.x = x + target / 2 - p.width / 2;
        break;
    case 2:
        for (LinePlacement& p : eq->placements) p.x = x + target - p.width;
        break;
    case 3: {
        if (eq->placements.empty()) break;
        float left = 0;
        float right = 0;
        bool first = true;
        for (LinePlacement& p : eq->placements) {
            p.alignOffset = lineAlignOffset(p.head);
            // left is the largest offset and right the largest width past it: widths 30 and 20
            // with offsets 10 and 15 give left 15, right 20, widestLine 35, and x shifts of 5 and
            // 0.
            left = first ? p.alignOffset : std::max(left, p.alignOffset);
            right = first ? p.width - p.alignOffset : std::max(right, p.width - p.alignOffset);
            first = false;
        }
        eq->widestLine = left + right;
        for (LinePlacement& p : eq->placements) p.x = x + left - p.alignOffset;
        break;
    }
    default: break;
    }
}

}  // namespace toliva
