/*
 * Builds the editing sheet's menus as plain entry trees from a MenuState, and finds the elements
 * the element submenus act on. Every entry goes through a Builder, which keeps separators from
 * leading a list or following one another; trimSeparators later removes the trailing ones, level
 * by level. FindElementMenuTargets walks from the caret out through the structures that hold its
 * chain; BuildElementSubmenus turns those targets into submenus, which BuildContextMenu puts
 * first. When a code is chosen, DropTargetsNotIn drops targets that left the equation, and
 * StructureTarget picks the one the code is meant for.
 */
#include "editing/MenuModel.h"

#include "editing/CommandCodes.h"
#include "editing/EditOps.h"
#include "editing/HitTest.h"
#include "editing/MatrixOps.h"
#include "editing/Selection.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "platform/RegKey.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace toliva {

namespace {

// Language n is menu identifier 8000 + n, and the dispatcher takes them up
// to 8999: a larger count in the registry reads no further.
constexpr int kMaxLanguages = 999;

// The matrix flag word's fields.
constexpr uint16_t kMatrixAlignMask = 0x000F;
// Bits 4-7 of the flag word; only the value 1 here (0x10, script size) is set or tested in this
// file.
constexpr uint16_t kMatrixScriptMask = 0x00F0;
// Bits 8-11: the line spacing code, set from the row spacing entries.
constexpr uint16_t kMatrixSpacingMask = 0x0F00;
// The alignment bits of codes 161 to 165: left, centre, right, at the
// marks, at the decimal point.
constexpr uint16_t kMatrixAlignOfCode[5] = {1, 0, 2, 3, 4};
// The number formats: 0 the style's default, 1 to 9 decimals, 10 to 13 the
// other formats (codes 512 to 525); the angle units 0 to 4 (526 to 530).
constexpr int kLastNumberFormat = CMD_NUMBER_ANGLE_FIRST - CMD_NUMBER_FORMAT_FIRST - 1;
// The angle unit entries run from 0 up to and including this value.
constexpr int kLastAngleUnit = 4;

// Entries are appended through this: separators never lead, never follow
// one another and never end a menu.
class Builder {
public:
    // Holds a reference, so the list must outlive the Builder. The entry references that item,
    // text and popup return stay valid only until the next append to the same list, so callers
    // fill a submenu's children before adding its next sibling.
    explicit Builder(MenuEntries& out) : m_out(out) {}

    // The full form: the caption is the item of the group in the named language file.
    MenuEntry& item(const QString& file, const QString& group, int item, int code, const QString& icon = {},
                    unsigned flags = 0) {
        MenuEntry e;
        e.file = file;
        e.group = group;
        e.item = item;
        e.code = code;
        e.icon = icon;
        e.flags = flags;
        m_out.push_back(std::move(e));
        return m_out.back();
    }
    // The same, with the caption taken from kMenuCaptionFile.
    MenuEntry& item(const QString& group, int n, int code, const QString& icon = {}, unsigned flags = 0) {
        return item(kMenuCaptionFile, group, n, code, icon, flags);
    }
    // An entry whose file stays empty, so the text itself is the caption (language names, "X.XX").
    MenuEntry& text(const QString& caption, int code, unsigned flags = 0) {
        MenuEntry e;
        e.text = caption;
        e.code = code;
        e.flags = flags;
        m_out.push_back(std::move(e));
        return m_out.back();
    }
    // A submenu carries code 0 and MenuPopup; its entries are added through a Builder on its
    // children.
    MenuEntry& popup(const QString& file, const QString& group, int n, const QString& icon = {}) {
        return item(file, group, n, 0, icon, MenuPopup);
    }
    MenuEntry& popup(const QString& group, int n, const QString& icon = {}) {
        return popup(kMenuCaptionFile, group, n, icon);
    }
    // Only leading and doubled separators are refused here; one at the end of a list stays until
    // trimSeparators.
    void separator() {
        if (m_out.empty() || m_out.back().isSeparator()) return;
        MenuEntry e;
        e.flags = MenuSeparator;
        m_out.push_back(std::move(e));
    }
    // Appends the entry as it is, with no separator check; callers route separators through
    // separator() instead.
    void append(const MenuEntry& e) { m_out.push_back(e); }

private:
    MenuEntries& m_out;
};

// The MenuChecked flag when on, else no flags.
unsigned checkedIf(bool on) { return on ? MenuChecked : 0u; }

// No separator at the end of a menu or of a submenu.
void trimSeparators(MenuEntries& entries) {
    while (!entries.empty() && entries.back().isSeparator()) entries.pop_back();
    // Each submenu loses its own trailing separators too, at any depth.
    for (MenuEntry& e : entries)
        if (e.isPopup()) trimSeparators(e.children);
}

// Bold italic counts as italic and, below, as bold, so both style entries are checked for it.
bool isItalicType(int type) { return type == EqTypeCharItalic || type == EqTypeCharBoldItalic; }
bool isBoldType(int type) { return type == EqTypeCharBold || type == EqTypeCharBoldItalic; }

// The typing style submenu: italic and bold, checked by the typing type.
void addStyleSubmenu(Builder& b, const MenuState& state) {
    // The popup gets its entries through a second Builder on its children.
    MenuEntry& style = b.popup(QStringLiteral("gSM_Edit"), 1);
    Builder s(style.children);
    s.item(QStringLiteral("gSM_Edit"), 3, CMD_TOGGLE_ITALIC, {}, checkedIf(isItalicType(state.typingType)));
    s.item(QStringLiteral("gSM_Edit"), 4, CMD_TOGGLE_BOLD, {}, checkedIf(isBoldType(state.typingType)));
}

// The character types of the selection: 1 to 4, then 16 and 17.
void addCharacterTypeSubmenus(Builder& b) {
    // Entries 4 to 7 of the group carry codes CMD_CHAR_UPRIGHT to CMD_CHAR_UPRIGHT + 3; types 16
    // and 17 sit in a second submenu.
    MenuEntry& types = b.popup(QStringLiteral("gCS_2"), 23);
    Builder t(types.children);
    for (int i = 0; i < 4; ++i) t.item(QStringLiteral("gCS_2"), 4 + i, CMD_CHAR_UPRIGHT + i);
    MenuEntry& more = b.popup(QStringLiteral("gCS_2"), 44);
    Builder m(more.children);
    m.item(QStringLiteral("gCS_2"), 42, CMD_CHAR_TYPE_16);
    m.item(QStringLiteral("gCS_2"), 43, CMD_CHAR_TYPE_17);
}

// One separator follows the pair: after undo only when there is no redo, else after redo. With
// neither, nothing is added.
void addUndoRedo(Builder& b, const MenuState& state) {
    const QString g = QStringLiteral("gCS_2");
    if (state.canUndo) {
        b.item(g, 1, CMD_UNDO, QStringLiteral("tb\\Undo"));
        if (!state.canRedo) b.separator();
    }
    if (state.canRedo) {
        b.item(g, 2, CMD_REDO, QStringLiteral("tb\\Redo"));
        b.separator();
    }
}

// Any usable clipboard gives paste; kind 2 (text) also gives paste as text.
void addPaste(Builder& b, const MenuState& state) {
    const QString g = QStringLiteral("gCS_2");
    if (state.clipboardKind != 0) b.item(g, 12, CMD_PASTE, QStringLiteral("tb\\Paste"));
    if (state.clipboardKind == 2) b.item(g, 38, CMD_PASTE_TEXT);
}

// Cut and the three copies need a selection; without one nothing is added.
void addCopies(Builder& b, const MenuState& state) {
    if (!state.hasSelection) return;
    const QString g = QStringLiteral("gCS_2");
    b.item(g, 10, CMD_CUT, QStringLiteral("tb\\Cut"));
    b.item(g, 9, CMD_COPY, QStringLiteral("tb\\Copy"));
    b.item(g, 24, CMD_COPY_LATEX);
    b.item(g, 40, CMD_COPY_MATHML);
}

// Find and replace and clear marks are always there; find selection and replace marked depend on
// the state.
void addFind(Builder& b, const MenuState& state) {
    const QString g = QStringLiteral("gCS_2");
    if (state.selectionSearchable) b.item(g, 34, CMD_FIND_SELECTION, QStringLiteral("menu\\Find"));
    if (state.hasMarks) b.item(g, 35, CMD_REPLACE_MARKED);
    b.item(g, 25, CMD_FIND_REPLACE, QStringLiteral("menu\\FindText"));
    b.item(g, 26, CMD_CLEAR_MARKS);
}

// The colour entry is set off by separators and is left out when there is no selection or role
// colours are drawn.
void addColourEntry(Builder& b, const MenuState& state) {
    if (!state.hasSelection || state.roleColours) return;
    b.separator();
    b.item(QStringLiteral("gSM_Edit"), 6, CMD_COLOUR, QStringLiteral("menu\\Color"));
    b.separator();
}

// A submenu contributes only its children's codes; separators and entries with code 0 are skipped.
void collectCodes(const MenuEntries& entries, std::vector<int>& out) {
    for (const MenuEntry& e : entries) {
        if (e.isPopup()) collectCodes(e.children, out);
        else if (!e.isSeparator() && e.code != 0) out.push_back(e.code);
    }
}

// The first of e and its enclosing structures that pred accepts.
template <typename Pred>
EqElement* atOrAround(EqElement* e, Pred pred) {
    // e itself is tried first; then, starting from the head of e's chain, each structure whose
    // argument holds the chain, going outward until a chain head has no parent.
    if (e && pred(e)) return e;
    for (EqElement* head = e ? FindChainStart(e) : nullptr; head && head->parent; head = FindChainStart(head->parent))
        if (pred(head->parent)) return head->parent;
    return nullptr;
}

// Like atOrAround, but e itself is never returned: only structures that enclose it.
template <typename Pred>
EqElement* around(EqElement* e, Pred pred) {
    for (EqElement* head = e ? FindChainStart(e) : nullptr; head && head->parent; head = FindChainStart(head->parent))
        if (pred(head->parent)) return head->parent;
    return nullptr;
}

}  // namespace

// ---- entries

const MenuEntry* FindMenuEntry(const MenuEntries& entries, int code) {
    // Depth first: a submenu is searched inside at its place in the list and never matches by its
    // own code.
    for (const MenuEntry& e : entries) {
        if (e.isPopup()) {
            if (const MenuEntry* inner = FindMenuEntry(e.children, code)) return inner;
        } else if (!e.isSeparator() && e.code == code) {
            return &e;
        }
    }
    return nullptr;
}

// The codes in the order FindMenuEntry would reach them.
std::vector<int> MenuCodes(const MenuEntries& entries) {
    std::vector<int> out;
    collectCodes(entries, out);
    return out;
}

// A greyed submenu of group "gCS_1", item 1, holding codes 19 and 20, reads "gCS_1.1~[19 20]".
QString MenuOutline(const MenuEntries& entries) {
    QStringList parts;
    for (const MenuEntry& e : entries) {
        if (e.isSeparator()) {
            parts << QStringLiteral("|");
        } else if (e.isPopup()) {
            parts << e.group + QLatin1Char('.') + QString::number(e.item) +
                         (e.isGreyed() ? QStringLiteral("~") : QString()) + QLatin1Char('[') +
                         MenuOutline(e.children) + QLatin1Char(']');
        } else {
            QString s = QString::number(e.code);
            if (e.isChecked()) s += QLatin1Char('*');
            if (e.isGreyed()) s += QLatin1Char('~');
            parts << s;
        }
    }
    return parts.join(QLatin1Char(' '));
}

// ---- the language list

std::vector<LanguageName> ReadLanguageList() {
    // An empty list when the key cannot be opened.
    std::vector<LanguageName> out;
    RegKey key;
    if (!OpenRegKey(kLanguageKey, key)) return out;
    QString countText;
    // A missing count reads as "2".
    ReadRegString(key, QStringLiteral("LanNum"), countText, QStringLiteral("2"));
    // Text that is not a number reads as 0 and a negative count lists nothing; counts above 999
    // are cut to 999.
    const int count = std::min(countText.trimmed().toInt(), kMaxLanguages);
    for (int n = 1; n <= count; ++n) {
        QString name;
        ReadRegString(key, QStringLiteral("Lan%1").arg(n), name, QString());
        // Empty names are skipped but the numbers are kept: with Lan2 empty and a count of 3,
        // languages 1 and 3 are listed, keeping their menu identifiers.
        if (!name.isEmpty()) out.push_back({n, name});
    }
    return out;
}

// ---- the two menus

bool SelectionIsSearchable(const std::vector<EqElement*>& items) {
    // An empty selection is not searchable.
    if (items.empty()) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        // Every item must be non-null and not a chain head, and each must be the next of the one
        // before, so the items have to come in chain order with no gaps.
        if (!items[i] || items[i]->type == EqTypeChainHead) return false;
        if (i > 0 && items[i - 1]->next != items[i]) return false;
    }
    return true;
}

// The top level: file, edit and view submenus, export and the two settings entries, languages, the
// library panel entry, help, then exit.
MenuEntries BuildMainMenu(const MenuState& state) {
    MenuEntries menu;
    Builder b(menu);

    {
        MenuEntry& file = b.popup(QStringLiteral("gCS_1"), 1);
        Builder f(file.children);
        const QString g = QStringLiteral("gSM_File");
        f.item(g, 1, CMD_FILE_NEW, QStringLiteral("tb\\New"));
        // An embedded document gets no open or save as.
        if (!state.embedded) f.item(g, 2, CMD_FILE_OPEN, QStringLiteral("tb\\Open"));
        f.item(g, 3, CMD_FILE_SAVE, QStringLiteral("tb\\Save"));
        if (!state.embedded) f.item(g, 4, CMD_FILE_SAVE_AS);
        f.separator();
        f.item(g, 5, CMD_PRINT, QStringLiteral("tb\\Print"));
    }
    {
        MenuEntry& edit = b.popup(QStringLiteral("gCS_1"), 2);
        Builder e(edit.children);
        const QString g = QStringLiteral("gCS_2");
        addUndoRedo(e, state);
        e.item(g, 3, CMD_SELECT_ALL);
        e.separator();
        addFind(e, state);
        e.separator();
        e.item(g, 27, CMD_USER_SYMBOLS, QStringLiteral("menu\\UserSym"));
        e.separator();
        e.item(g, 21, CMD_CALC_LINE, QStringLiteral("menu\\CalLine"));
        e.item(g, 22, CMD_CALC_ALL, QStringLiteral("menu\\CalAll"));
        e.separator();
        addCopies(e, state);
        addPaste(e, state);
        e.separator();
        e.item(g, 39, CMD_WRITING_PAD, QStringLiteral("menu\\edit"));
        e.item(g, 45, CMD_CAPTURE_OCR, QStringLiteral("tb\\OCR"));
        e.separator();
        MenuEntry& align = e.popup(QStringLiteral("gSM_Edit"), 2);
        Builder a(align.children);
        // Four line alignment entries; the one equal to lineAlignment (0 to 3) is checked.
        for (int i = 0; i < 4; ++i)
            a.item(QStringLiteral("gSM_Arrange"), 1 + i, CMD_ALIGN_LEFT + i, {}, checkedIf(state.lineAlignment == i));
        addColourEntry(e, state);
        e.item(QStringLiteral("gSM_Edit"), 5, CMD_FONT_SIZE, QStringLiteral("menu\\FontSize"));
        addStyleSubmenu(e, state);
        // The character type submenus need a selection, as the copy entries do.
        if (state.hasSelection) addCharacterTypeSubmenus(e);
    }
    {
        MenuEntry& view = b.popup(QStringLiteral("gCS_1"), 3);
        Builder v(view.children);
        const QString g = QStringLiteral("gSM_View");
        v.item(g, 1, CMD_ZOOM_IN, QStringLiteral("menu\\zoom_in"));
        v.item(g, 2, CMD_ZOOM_OUT, QStringLiteral("menu\\zoom_out"));
        v.item(g, 3, CMD_ZOOM_STANDARD);
        v.item(QStringLiteral("gCS_2"), 31, CMD_COPY_PICTURE, QStringLiteral("menu\\Cap"));
        // The layout option entry is checked by roleColours.
        v.item(g, 4, CMD_TOGGLE_LAYOUT_OPTION, {}, checkedIf(state.roleColours));
        v.item(g, 5, CMD_TOGGLE_LATEX_MODE, {}, checkedIf(state.viewMode == 1));
    }
    b.item(QStringLiteral("gCS_2"), 19, CMD_EXPORT);
    b.item(QStringLiteral("gCS_1"), 5, CMD_EQ_SETTINGS, QStringLiteral("tb\\Settings"));
    b.item(QStringLiteral("gSM_View"), 6, CMD_APP_SETTINGS);
    {
        MenuEntry& languages = b.popup(QStringLiteral("gCS_1"), 6);
        Builder l(languages.children);
        // Each language's code is CMD_LANGUAGE_BASE plus its number; the language in use is
        // checked.
        for (const LanguageName& language : state.languages)
            l.text(language.name, CMD_LANGUAGE_BASE + language.number,
                   checkedIf(language.number == state.currentLanguage));
        // Nothing to choose from: the entry shows, but does not open.
        if (languages.children.empty()) languages.flags |= MenuGreyed;
    }
    b.separator();
    b.item(QStringLiteral("gCS_2"), 28, CMD_TOGGLE_LIBRARY_PANEL, {}, checkedIf(state.libraryPanel));
    {
        MenuEntry& help = b.popup(QStringLiteral("gCS_1"), 8, QStringLiteral("menu\\Help"));
        Builder h(help.children);
        const QString g = QStringLiteral("gSM_Help");
        h.item(g, 1, CMD_APP_ABOUT);
        h.item(g, 2, CMD_HELP, QStringLiteral("menu\\PDF"));
        h.item(g, 5, CMD_OCR_HELP, QStringLiteral("menu\\PDF"));
        h.item(g, 3, CMD_ONLINE, QStringLiteral("menu\\Online"));
        h.item(g, 4, CMD_CHECK_UPDATE);
    }
    b.item(QStringLiteral("gCS_1"), 9, CMD_EXIT);
    // Removes the trailing separators left by the last additions at each level.
    trimSeparators(menu);
    return menu;
}

// The element submenus come first, then undo and redo, copies and paste, select all, colour, font
// size and style, find, picture and export, and the two calculation entries.
MenuEntries BuildContextMenu(const MenuState& state, const MenuEntries& elementSubmenus) {
    MenuEntries menu;
    Builder b(menu);
    const QString g = QStringLiteral("gCS_2");
    // Separators of the element submenus go through separator(), so their trailing one merges with
    // the separator added after them.
    for (const MenuEntry& e : elementSubmenus) {
        if (e.isSeparator()) b.separator();
        else b.append(e);
    }
    b.separator();
    // Unlike the main menu, undo and redo are not separated from each other.
    if (state.canUndo) b.item(g, 1, CMD_UNDO, QStringLiteral("tb\\Undo"));
    if (state.canRedo) b.item(g, 2, CMD_REDO, QStringLiteral("tb\\Redo"));
    b.separator();
    addCopies(b, state);
    addPaste(b, state);
    b.separator();
    b.item(g, 3, CMD_SELECT_ALL);
    addColourEntry(b, state);
    b.item(QStringLiteral("gSM_Edit"), 5, CMD_FONT_SIZE, QStringLiteral("menu\\FontSize"));
    addStyleSubmenu(b, state);
    if (state.hasSelection) addCharacterTypeSubmenus(b);
    b.separator();
    addFind(b, state);
    b.separator();
    b.item(g, 31, CMD_COPY_PICTURE, QStringLiteral("menu\\Cap"));
    b.item(g, 19, CMD_EXPORT);
    b.separator();
    b.item(g, 21, CMD_CALC_LINE, QStringLiteral("menu\\CalLine"));
    b.item(g, 22, CMD_CALC_ALL, QStringLiteral("menu\\CalAll"));
    // Removes trailing separators, including one left when later additions were all skipped.
    trimSeparators(menu);
    return menu;
}

// ---- element submenus

int VariantPartner(int type) {
    // Searches both sides of each pair, so a type given in either column returns the other.
    for (const auto& [a, b] : kVariantPairs) {
        if (type == a) return b;
        if (type == b) return a;
    }
    return 0;
}

// Every target is null when there is no equation or no caret.
ElementMenuTargets FindElementMenuTargets(EqModel* eq) {
    ElementMenuTargets t;
    EqElement* caret = eq ? GetEquationCaret(eq) : nullptr;
    if (!caret) return t;

    // around, not atOrAround: a caret standing on a bracket does not count, only a bracket whose
    // argument holds the caret.
    t.bracket = around(
        caret, [](const EqElement* e) { return e->type >= kBracketMenuFirstType && e->type <= kBracketMenuLastType; });

    bool anyMove = false;
    // For each of the four directions, whether CheckMatrixLine reports Done when adding and when
    // removing a row or column.
    for (int d = 0; d < 4; ++d) {
        t.addMoves[size_t(d)] = CheckMatrixLine(eq, d, true) == MatrixLineResult::Done;
        t.removeMoves[size_t(d)] = CheckMatrixLine(eq, d, false) == MatrixLineResult::Done;
        anyMove = anyMove || t.addMoves[size_t(d)] || t.removeMoves[size_t(d)];
    }
    // The direction target is only sought when some move applies.
    if (anyMove) {
        // The matrix, or the structure whose argument becomes one.
        t.direction = MatrixAroundCaret(eq);
        // Otherwise the structure whose argument holds the caret's chain; for a caret in a
        // top-level line this is null.
        if (!t.direction) t.direction = FindChainStart(caret)->parent;
        // With no element to take the moves, they are cleared, so no direction submenu appears.
        if (!t.direction) t.addMoves = t.removeMoves = {};
    }

    // The caret element itself counts here, unlike for the bracket.
    t.swap = atOrAround(caret, [](const EqElement* e) { return VariantPartner(e->type) != 0; });
    t.chemForm = atOrAround(caret, [](const EqElement* e) { return e->type == EqTypeChemForm; });
    // A custom space counts when the caret stands on it or just before it.
    if (caret->type == EqTypeSpaceCustom) t.customSpace = caret;
    else if (caret->next && caret->next->type == EqTypeSpaceCustom) t.customSpace = caret->next;
    t.matrix = MatrixAroundCaret(eq);
    // Only a caret that is itself a calculation result gives this target.
    if (caret->type == EqTypeCalcResult) t.result = caret;
    return t;
}

// Every target found at the caret is kept unless the selection or the pointed place gives one of
// its own kind.
ElementMenuTargets FindElementMenuTargets(EqModel* eq, const SheetSelection& selection,
                                          std::optional<QPointF> pointed) {
    ElementMenuTargets t = FindElementMenuTargets(eq);
    // With no selection and no point (keyboard menu, nothing selected), the caret's targets are
    // returned unchanged.
    if (!eq || (!selection.exists() && !pointed)) return t;
    // With a selection but no point, the origin is passed as the place.
    const QPointF at = pointed.value_or(QPointF());
    // Asks FindElementForMenu for an element that accepts allows; when none is found, the caret's
    // target of that kind stays.
    const auto pick = [&](EqElement* atCaret, const std::function<bool(const EqElement*)>& accepts) {
        EqElement* e = FindElementForMenu(eq, selection, at, accepts, true);
        return e ? e : atCaret;
    };
    // direction and the moves are not picked again: rows and columns still follow the caret.
    t.bracket = pick(t.bracket, [](const EqElement* e) {
        return e->type >= kBracketMenuFirstType && e->type <= kBracketMenuLastType;
    });
    t.matrix = pick(t.matrix, [](const EqElement* e) { return IsMatrixType(e->type); });
    t.swap = pick(t.swap, [](const EqElement* e) { return VariantPartner(e->type) != 0; });
    t.chemForm = pick(t.chemForm, [](const EqElement* e) { return e->type == EqTypeChemForm; });
    t.customSpace = pick(t.customSpace, [](const EqElement* e) { return e->type == EqTypeSpaceCustom; });
    t.result = pick(t.result, [](const EqElement* e) { return e->type == EqTypeCalcResult; });
    return t;
}

namespace {

// Every element reachable from head: the chain by next and, recursively, every child chain.
void collectElements(EqElement* head, std::unordered_set<const EqElement*>& out) {
    for (EqElement* e = head; e; e = e->next) {
        out.insert(e);
        for (EqElement* child : e->children) collectElements(child, out);
    }
}

}  // namespace

// Without an equation the set stays empty and every target is cleared.
void DropTargetsNotIn(EqModel* eq, ElementMenuTargets* targets) {
    std::unordered_set<const EqElement*> standing;
    if (eq)
        for (EqElement* line : eq->lines) collectElements(line, standing);
    // Each target is checked by pointer against the elements now standing in any line.
    for (EqElement** target : {&targets->bracket, &targets->direction, &targets->swap, &targets->chemForm,
                               &targets->customSpace, &targets->matrix, &targets->result})
        if (*target && !standing.count(*target)) *target = nullptr;
}

// A code maps to a target only by its range; codes of the bracket and direction submenus give
// null.
EqElement* StructureTarget(const ElementMenuTargets& targets, int code) {
    if (code >= CMD_MATRIX_ALIGN_FIRST && code <= CMD_MATRIX_TRANSPOSE) return targets.matrix;
    if (code == CMD_CUSTOM_SPACE_AMOUNT) return targets.customSpace;
    if (code == CMD_CHEM_MARKS) return targets.chemForm;
    if (code == CMD_SWAP_VARIANT) return targets.swap;
    if (code >= CMD_NUMBER_FORMAT_FIRST && code <= CMD_NUMBER_FORMAT_LAST) return targets.result;
    return nullptr;
}

namespace {

// An empty submenu with its caption.
MenuEntry submenuEntry(const QString& file, const QString& group, int item) {
    // No code and no children yet; the caller fills them.
    MenuEntry popup;
    popup.file = file;
    popup.group = group;
    popup.item = item;
    popup.flags = MenuPopup;
    return popup;
}

}  // namespace

// Adds are items 2 to 5 with codes CMD_MOVE_FIRST_KIND + d, removes are items 6 to 9 with
// CMD_MOVE_SECOND_KIND + d, in the order left, up, right, down.
MenuEntry BuildDirectionSubmenu(const std::array<bool, 4>& addMoves, const std::array<bool, 4>& removeMoves) {
    MenuEntry popup = submenuEntry(kElementCaptionFile, QStringLiteral("gCS_3"), 1);
    Builder b(popup.children);
    const bool anyAdd = std::find(addMoves.begin(), addMoves.end(), true) != addMoves.end();
    const bool anyRemove = std::find(removeMoves.begin(), removeMoves.end(), true) != removeMoves.end();
    for (int d = 0; d < 4; ++d)
        if (addMoves[size_t(d)]) b.item(kElementCaptionFile, popup.group, d + 2, CMD_MOVE_FIRST_KIND + d);
    // The separator only appears when both groups have entries.
    if (anyAdd && anyRemove) b.separator();
    for (int d = 0; d < 4; ++d)
        if (removeMoves[size_t(d)]) b.item(kElementCaptionFile, popup.group, d + 6, CMD_MOVE_SECOND_KIND + d);
    return popup;
}

// With a null bracket no kind is checked.
MenuEntry BuildBracketSubmenu(const EqElement* bracket) {
    MenuEntry popup = submenuEntry(kMenuCaptionFile, QStringLiteral("gCS_2"), 41);
    Builder b(popup.children);
    for (int i = 0; i < 4; ++i) {
        const int code = CMD_BRACKET_KIND_FIRST + i;
        // The kind is checked when the bracket's type plus kBracketKindTypeOffset equals the
        // entry's code.
        const bool current = bracket && bracket->type + kBracketKindTypeOffset == code;
        b.item(QStringLiteral("gSM_Bra"), 1 + i, code, {}, checkedIf(current));
    }
    return popup;
}

// Each kind of code replaces one field and keeps the rest. With flags 0x0215,
// CMD_MATRIX_ALIGN_FIRST + 2 (right, alignment 2) gives (0x0215 & ~0xF) | 2 = 0x0212, and
// CMD_MATRIX_LINE_FIRST + 3 then gives 0x0312.
uint16_t MatrixFlagsAfterCode(uint16_t flags, int code) {
    if (code >= CMD_MATRIX_ALIGN_FIRST && code <= CMD_MATRIX_ALIGN_LAST)
        return uint16_t((flags & ~kMatrixAlignMask) | kMatrixAlignOfCode[code - CMD_MATRIX_ALIGN_FIRST]);
    // Codes from CMD_MATRIX_LINE_FIRST up to just before CMD_MATRIX_FRAME_ON put their offset in
    // bits 8-11.
    if (code >= CMD_MATRIX_LINE_FIRST && code < CMD_MATRIX_FRAME_ON)
        return uint16_t((flags & ~kMatrixSpacingMask) | uint16_t((code - CMD_MATRIX_LINE_FIRST) << 8));
    // Frame on sets the field of bits 4-7 to exactly 1, clearing its other bits; frame off clears
    // the field.
    if (code == CMD_MATRIX_FRAME_ON) return uint16_t((flags & ~kMatrixScriptMask) | 0x10);
    if (code == CMD_MATRIX_FRAME_OFF) return uint16_t(flags & ~kMatrixScriptMask);
    return flags;
}

MenuEntry BuildMatrixSubmenu(const EqElement* matrix) {
    MenuEntry popup = submenuEntry(kMenuCaptionFile, QStringLiteral("gCS_2"), 29);
    Builder b(popup.children);
    // The five alignment captions come from the element caption file, not kMenuCaptionFile.
    for (int i = 0; i < 5; ++i)
        b.item(kElementCaptionFile, QStringLiteral("gSM_Arrange"), 1 + i, CMD_MATRIX_ALIGN_FIRST + i);
    b.separator();
    for (int i = 0; i < 5; ++i) b.item(QStringLiteral("gLSL_1"), 1 + i, CMD_MATRIX_LINE_FIRST + i);
    b.separator();
    // Script size counts as on only when the field of bits 4-7 is exactly 1; a null matrix counts
    // as off.
    const bool scriptSize = matrix && ((matrix->ch & kMatrixScriptMask) >> 4) == 1;
    // One entry toggles: while on it carries the off code and is checked, while off the on code.
    b.item(QStringLiteral("gCS_1"), 17, scriptSize ? CMD_MATRIX_FRAME_OFF : CMD_MATRIX_FRAME_ON, {},
           checkedIf(scriptSize));
    b.separator();
    // The request is only filled so MatrixLinesRequestOf can say whether the matrix takes rule
    // lines.
    MatrixLinesRequest request;
    b.item(QStringLiteral("gCS_2"), 30, CMD_MATRIX_LINES_DIALOG, {},
           MatrixLinesRequestOf(matrix, &request) ? 0u : unsigned(MenuGreyed));
    b.item(QStringLiteral("gCS_2"), 33, CMD_MATRIX_TRANSPOSE, {},
           CanTransposeMatrix(matrix) ? 0u : unsigned(MenuGreyed));
    return popup;
}

MenuEntry BuildNumberFormatSubmenu(int format, int angle) {
    MenuEntry popup = submenuEntry(kNumberFormatCaptionFile, QStringLiteral("gFL_x"), 1);
    Builder b(popup.children);
    // A format above kLastNumberFormat checks no entry.
    const auto formatFlag = [format](int value) { return checkedIf(format == value && value <= kLastNumberFormat); };
    b.item(kNumberFormatCaptionFile, QStringLiteral("gFL_x"), 2, CMD_NUMBER_FORMAT_FIRST, {}, formatFlag(0));
    b.separator();
    // The captions grow one X per step: 1 gives "X.X", 2 gives "X.XX", up to nine decimals.
    QString decimals = QStringLiteral("X.");
    for (int n = 1; n <= 9; ++n) {
        decimals += QLatin1Char('X');
        b.text(decimals, CMD_NUMBER_FORMAT_FIRST + n, formatFlag(n));
    }
    b.separator();
    // The four other formats are format values 10 to 13.
    for (int i = 0; i < 4; ++i)
        b.item(kNumberFormatCaptionFile, QStringLiteral("gFL_4"), 1 + i, CMD_NUMBER_FORMAT_FIRST + 10 + i, {},
               formatFlag(10 + i));
    b.separator();
    // One entry per angle unit 0 to kLastAngleUnit; the result's unit is checked.
    for (int i = 0; i <= kLastAngleUnit; ++i)
        b.item(kNumberFormatCaptionFile, QStringLiteral("gFL_5"), 1 + i, CMD_NUMBER_ANGLE_FIRST + i, {},
               checkedIf(angle == i));
    return popup;
}

// Swap, chemical marks and custom space are plain entries; the matrix and number format ones are
// submenus.
MenuEntries BuildStructureSubmenus(const ElementMenuTargets& targets) {
    MenuEntries out;
    Builder b(out);
    if (targets.swap) b.item(QStringLiteral("gCS_2"), 37, CMD_SWAP_VARIANT);
    if (targets.chemForm) b.item(QStringLiteral("gCS_2"), 36, CMD_CHEM_MARKS);
    if (targets.customSpace) b.item(QStringLiteral("gCS_2"), 32, CMD_CUSTOM_SPACE_AMOUNT);
    if (targets.matrix) out.push_back(BuildMatrixSubmenu(targets.matrix));
    if (targets.result) {
        // Both start at 0 before GetCalcResultOptions reads the result's options.
        uint8_t format = 0, angle = 0;
        GetCalcResultOptions(targets.result, &format, &angle);
        out.push_back(BuildNumberFormatSubmenu(format, angle));
    }
    return out;
}

// The list ends with a separator when anything was added; BuildContextMenu merges it with its own,
// and trimSeparators removes it if nothing follows.
MenuEntries BuildElementSubmenus(const ElementMenuTargets& targets) {
    MenuEntries out;
    Builder b(out);
    if (targets.direction) {
        MenuEntry direction = BuildDirectionSubmenu(targets.addMoves, targets.removeMoves);
        // A direction submenu with no entries is left out.
        if (!direction.children.empty()) {
            b.append(direction);
            b.separator();
        }
    }
    if (targets.bracket) {
        b.append(BuildBracketSubmenu(targets.bracket));
        b.separator();
    }
    for (const MenuEntry& e : BuildStructureSubmenus(targets)) {
        b.append(e);
        b.separator();
    }
    return out;
}

}  // namespace toliva
