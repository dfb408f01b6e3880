/*
 * Holds the tree and record steps behind the sheet's small commands: toggling a character type
 * among the four upright, italic and bold forms, parsing and clamping base font sizes, storing a
 * line alignment in a matrix's flag word or in the equation's options, reading and rewriting
 * settings files through a scratch record, and building LaTeX and find text. Each function works
 * only on what it is handed and reports what changed, and the caller refreshes afterwards.
 */
#include "editing/CommandWork.h"

#include "editing/Selection.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqNotes.h"
#include "platform/RegKey.h"
#include "tex/LaTeX.h"

#include <algorithm>
#include <cmath>

namespace toliva {

// ---- typing style

int BoldToggledType(int type) {
    switch (type) {
    case EqTypeCharUpright: return EqTypeCharBold;
    case EqTypeCharItalic: return EqTypeCharBoldItalic;
    case EqTypeCharBold: return EqTypeCharUpright;
    case EqTypeCharBoldItalic: return EqTypeCharItalic;
    default: return type;
    }
}

int ItalicToggledType(int type) {
    switch (type) {
    case EqTypeCharUpright: return EqTypeCharItalic;
    case EqTypeCharItalic: return EqTypeCharUpright;
    case EqTypeCharBold: return EqTypeCharBoldItalic;
    case EqTypeCharBoldItalic: return EqTypeCharBold;
    default: return type;
    }
}

// ---- base font size

QString FontSizeText(float size) { return QString::asprintf("%g", double(size)); }

bool ParseFontSizeText(const QString& text, float* size) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text that does not parse leaves *size untouched. A number out of range is clamped, not
    // refused: " 50 " gives 36 and "2" gives 4.
    if (!ok || !std::isfinite(value)) return false;
    *size = float(std::clamp(value, double(kMinBaseFontSize), double(kMaxBaseFontSize)));
    return true;
}

void ApplyBaseFontSize(EqLayoutSettings& s, float size) {
    s.fontSize = std::clamp(size, kMinBaseFontSize, kMaxBaseFontSize);
    // The second size is capped after the clamp. For base 12 the cap is 4, so size2 5 becomes 4
    // and size2 3 stays 3.
    s.size2 = std::min(s.size2, s.fontSize / 3.0f);
}

bool ApplyDocEnvSize(EqModel* eq, const QString& defaultText) {
    if (!eq) return false;
    QString text = defaultText;
    RegKey key;
    if (OpenRegKey(kWordCmdsKey, key)) {
        QString stored;
        int value = 0;
        // The string is tried first, with defaultText as its fallback. A DWORD is tried only when
        // no string can be read, so a number stored either way ends up as text for the one parse
        // below.
        if (ReadRegString(key, QStringLiteral("DocEnvSize"), stored, defaultText)) text = stored;
        else if (ReadRegDword(key, QStringLiteral("DocEnvSize"), value, 0)) text = QString::number(value);
    }
    bool ok = false;
    const double size = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(size) || size <= 2) return false;
    const float base = float(std::min(size, double(kMaxBaseFontSize)));
    EqLayoutSettings& s = eq->settings;
    // The second size keeps its ratio: old base 12, size2 4 and new base 10.5 give 4 * 10.5 / 12 =
    // 3.5. A zero or non-finite old base gives no ratio, so size2 is then left alone.
    if (std::isfinite(s.fontSize) && s.fontSize > 0) s.size2 = s.size2 * base / s.fontSize;
    s.fontSize = base;
    eq->needsLayout = 1;
    InvalidateAllLineCaches(eq);
    return true;
}

// ---- line alignment

int MatrixAlignmentBits(int alignment) {
    switch (alignment) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 2;
    default: return 3;  // 3 and the mark
    }
}

LineAlignmentChange ApplyLineAlignment(EqModel* eq, int alignment) {
    LineAlignmentChange change;
    const bool known = (alignment >= 0 && alignment <= 3) || alignment == kAlignSetMark;
    if (!eq || !known) return change;
    // Inside a calculation result the caret stands on the result.
    EqElement* caret = GetEquationCaret(eq);
    if (!caret) return change;
    // The reference is the element after the caret. At a chain's end there is none, so the chain's
    // head stands in.
    EqElement* reference = caret->next ? caret->next : FindChainStart(caret);
    if (alignment == kAlignSetMark) SetAlignMark(reference);
    change.applied = true;
    change.value = alignment == kAlignSetMark ? 3 : alignment;
    EqElement* parent = reference->parent;
    if (parent && IsMatrixType(parent->type)) {
        // Only the low four bits are replaced. Flags 0x12 with centre (matrix bits 0) become 0x10.
        parent->ch = uint16_t((parent->ch & ~0xFu) | unsigned(MatrixAlignmentBits(alignment)));
        change.matrix = parent;
    } else {
        eq->settings.options[EqLayoutSettings::OptLineAlignment] = uint8_t(change.value);
    }
    return change;
}

// ---- settings files

bool ReadSettingsOrDefaults(EqModel* eq, const QString& path, EqLayoutSettings& s, EqNotes* notes) {
    // Read into a scratch record: a damaged file leaves nothing half read.
    EqLayoutSettings read;
    const bool ok = !path.isEmpty() && ReadLayoutSettingsFile(nullptr, path, read, notes);
    if (ok) s = read;
    else SetDefaultLayoutSettings(s);
    // The fonts follow the record the equation now holds.
    if (eq && &s == &eq->settings) SetupEquationFonts(eq);
    return ok;
}

bool UpdateSettingsFile(const QString& path, const std::function<void(EqLayoutSettings&)>& change, EqNotes* notes) {
    if (path.isEmpty()) return false;
    EqLayoutSettings s;
    // Whether the read worked is ignored. An unreadable or missing file starts from the built-in
    // defaults, and the write below creates or replaces it. No equation is passed, so no fonts are
    // set up.
    ReadSettingsOrDefaults(nullptr, path, s, notes);
    change(s);
    return WriteLayoutSettingsFile(nullptr, path, s);
}

// ---- text

QString OfficeLaTeXText(const EqModel& eq, TeXWriteContext context, bool display, int delimCode) {
    if (IsEquationEmpty(&eq)) return {};
    const bool latexStyle = delimCode > 1;
    if (display) context.delimiters = latexStyle ? LaTeXDisplayBracket : LaTeXDisplayDollars;
    else context.delimiters = latexStyle ? LaTeXInlineParen : LaTeXInlineDollar;
    QString text = EquationToLaTeX(eq, context);
    // Each CR LF pair goes first, then any remaining LF. A carriage return on its own is not
    // removed.
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString FirstCharacterRun(const SheetSelection& selection) {
    QString text;
    // Only characters without accents or other payload can ever match.
    for (const EqElement* e : selection.items) {
        // Leading non-plain elements are skipped. The first plain character starts the run and the
        // next non-plain element ends it, so fraction, a, b, superscript, c gives "ab". Each ch
        // becomes one UTF-16 unit.
        if (IsCharType(e->type) && e->payload.empty()) text += QChar(e->ch);
        else if (!text.isEmpty()) break;
    }
    return text;
}

}  // namespace toliva
