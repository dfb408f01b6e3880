#include "sheet/SheetScript.h"

#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWheelEvent>

namespace toliva {

void ShowSheetOffscreen(CKwEESheet& sheet, QSize size, EqModel* eq) {
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    // Off the screen no one can answer a menu: one that opens is closed at
    // once with nothing chosen, unless the caller tracks menus itself.
    if (!sheet.trackMenu) sheet.trackMenu = [](CKwMenu&, QPoint) { return 0u; };
    sheet.resize(size);
    sheet.show();
    sheet.SetEquation(eq);
    sheet.ShowFirstPicture();
}

namespace {

bool parsePoint(const QString& text, QPoint* out) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) return false;
    bool okX = false, okY = false;
    const int x = parts[0].trimmed().toInt(&okX);
    const int y = parts[1].trimmed().toInt(&okY);
    if (!okX || !okY) return false;
    *out = QPoint(x, y);
    return true;
}

bool parseInt(const QString& text, int* out) {
    bool ok = false;
    const int v = text.toInt(&ok, 0);
    if (ok) *out = v;
    return ok;
}

// One key of a US keyboard: its Qt key, the Qt key and text it has with
// Shift, and whether it is on the keypad.
struct KeyDef {
    int key = Qt::Key_unknown;
    QString text;
    int shiftedKey = 0;  // 0: the same key
    QString shiftedText;
    bool keypad = false;
};

// The printable keys of the main block: unshifted and shifted characters.
constexpr std::pair<char, char> kPrintableKeys[] = {
    {'1', '!'},  {'2', '@'}, {'3', '#'},  {'4', '$'}, {'5', '%'}, {'6', '^'}, {'7', '&'},
    {'8', '*'},  {'9', '('}, {'0', ')'},  {'-', '_'}, {'=', '+'}, {'[', '{'}, {']', '}'},
    {'\\', '|'}, {';', ':'}, {'\'', '"'}, {',', '<'}, {'.', '>'}, {'/', '?'}, {'`', '~'},
};

KeyDef printableKey(char base) {
    for (const auto& [plain, shifted] : kPrintableKeys)
        if (plain == base) return {int(plain), QString(QChar(plain)), int(shifted), QString(QChar(shifted)), false};
    return {};
}

// The key a script names (without its prefixes); false when there is none.
bool keyByName(const QString& name, KeyDef* out) {
    if (name.size() == 1) {
        const QChar c = name.at(0);
        if (c.isLetter() && c.unicode() < 128) {
            const char lower = char(c.toLower().unicode());
            *out = {Qt::Key_A + (lower - 'a'), QString(QChar(lower)), 0, QString(QChar(lower)).toUpper(), false};
            return true;
        }
        const KeyDef printable = printableKey(char(c.unicode() < 128 ? c.unicode() : 0));
        if (printable.key != Qt::Key_unknown) {
            *out = printable;
            return true;
        }
        return false;
    }
    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    // Function keys.
    if (name.size() <= 3 && (name.at(0) == u'F' || name.at(0) == u'f')) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24) {
            *out = {Qt::Key_F1 + n - 1, {}, 0, {}, false};
            return true;
        }
    }
    // The keypad.
    if (name.startsWith(QLatin1String("Num"), Qt::CaseInsensitive) && name.size() > 3) {
        const QString rest = name.mid(3);
        if (rest.size() == 1 && rest.at(0).isDigit()) {
            const int d = rest.at(0).digitValue();
            *out = {Qt::Key_0 + d, rest, 0, rest, true};
            return true;
        }
        struct Pad {
            const char* name;
            int key;
            char text;
        };
        static constexpr Pad kPad[] = {{"Multiply", Qt::Key_Asterisk, '*'}, {"Add", Qt::Key_Plus, '+'},
                                       {"Subtract", Qt::Key_Minus, '-'},    {"Decimal", Qt::Key_Period, '.'},
                                       {"Divide", Qt::Key_Slash, '/'},      {"Enter", Qt::Key_Enter, '\r'}};
        for (const Pad& p : kPad)
            if (rest.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
                *out = {p.key, QString(QChar(p.text)), 0, QString(QChar(p.text)), true};
                return true;
            }
        return false;
    }
    struct Named {
        const char* name;
        int key;
        char printable;  // a printable key of the main block, else 0
        char text;       // the control character the key types, else 0
    };
    static constexpr Named kNamed[] = {
        {"Left", Qt::Key_Left, 0, 0},
        {"Right", Qt::Key_Right, 0, 0},
        {"Up", Qt::Key_Up, 0, 0},
        {"Down", Qt::Key_Down, 0, 0},
        {"Home", Qt::Key_Home, 0, 0},
        {"End", Qt::Key_End, 0, 0},
        {"PageUp", Qt::Key_PageUp, 0, 0},
        {"PgUp", Qt::Key_PageUp, 0, 0},
        {"PageDown", Qt::Key_PageDown, 0, 0},
        {"PgDown", Qt::Key_PageDown, 0, 0},
        {"Insert", Qt::Key_Insert, 0, 0},
        {"Ins", Qt::Key_Insert, 0, 0},
        {"Delete", Qt::Key_Delete, 0, 0x7F},
        {"Del", Qt::Key_Delete, 0, 0x7F},
        {"Backspace", Qt::Key_Backspace, 0, '\b'},
        {"Tab", Qt::Key_Tab, 0, '\t'},
        {"Enter", Qt::Key_Return, 0, '\r'},
        {"Return", Qt::Key_Return, 0, '\r'},
        {"Esc", Qt::Key_Escape, 0, 0x1B},
        {"Escape", Qt::Key_Escape, 0, 0x1B},
        {"Space", Qt::Key_Space, 0, ' '},
        {"Apps", Qt::Key_Menu, 0, 0},
        {"Menu", Qt::Key_Menu, 0, 0},
        {"Alt", Qt::Key_Alt, 0, 0},
        {"Ctrl", Qt::Key_Control, 0, 0},
        {"Control", Qt::Key_Control, 0, 0},
        {"Shift", Qt::Key_Shift, 0, 0},
        {"Backquote", 0, '`', 0},
        {"Minus", 0, '-', 0},
        {"Equal", 0, '=', 0},
        {"BracketLeft", 0, '[', 0},
        {"BracketRight", 0, ']', 0},
        {"Backslash", 0, '\\', 0},
        {"Semicolon", 0, ';', 0},
        {"Quote", 0, '\'', 0},
        {"Comma", 0, ',', 0},
        {"Period", 0, '.', 0},
        {"Slash", 0, '/', 0},
    };
    for (const Named& n : kNamed) {
        if (!is(n.name)) continue;
        if (n.printable) {
            *out = printableKey(n.printable);
        } else {
            const QString text = n.text ? QString(QChar(n.text)) : QString();
            *out = {n.key, text, 0, text, false};
        }
        return true;
    }
    return false;
}

Qt::KeyboardModifier modifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

// "Ctrl+Shift+X": the key and the modifiers of its prefixes.
bool parseKey(const QString& text, KeyDef* key, Qt::KeyboardModifiers* modifiers) {
    QStringList parts = text.split(QLatin1Char('+'));
    // "Ctrl++" names the key "+" ... which is Shift+= on a US keyboard; a
    // trailing empty part is no key.
    if (parts.isEmpty() || parts.last().isEmpty()) return false;
    const QString name = parts.takeLast();
    Qt::KeyboardModifiers mods;
    for (const QString& p : parts) {
        if (p.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0) mods |= Qt::ControlModifier;
        else if (p.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0) mods |= Qt::ShiftModifier;
        else if (p.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0) mods |= Qt::AltModifier;
        else return false;
    }
    if (!keyByName(name, key)) return false;
    *modifiers = mods;
    return true;
}

// One line of a script: its verb, the text after the verb, and that text cut
// at blanks.
struct ScriptLine {
    QString verb;
    QString rest;
    QStringList args;
};

// What the verbs send to the sheet: its own events, as the window system
// hands them over, and its entry points.
class SheetDriver {
public:
    SheetDriver(CKwEESheet& sheet, HeadlessSheetBackend* backend, Qt::KeyboardModifiers& held)
        : sheet(sheet), backend(backend), held(held) {}

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(sheet.mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&sheet, &e);
    }
    void click(QPoint p) {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // A key pressed and released with the held modifiers.
    void key(int k, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, k, mods | held, text);
        QCoreApplication::sendEvent(&sheet, &e);
        QKeyEvent up(QEvent::KeyRelease, k, mods | held, text);
        QCoreApplication::sendEvent(&sheet, &up);
    }
    // One press or release of a named key, as a US keyboard makes it.
    void namedKey(QEvent::Type type, const KeyDef& def, Qt::KeyboardModifiers mods) {
        const Qt::KeyboardModifier own = modifierOfKey(def.key);
        mods |= held;
        // A modifier key is down in its own press and up in its release.
        if (type == QEvent::KeyPress) mods |= own;
        else mods &= ~Qt::KeyboardModifiers(own);
        const bool shifted = mods & Qt::ShiftModifier;
        const int k = shifted && def.shiftedKey ? def.shiftedKey : def.key;
        // Text without Ctrl and Alt only: the sheet makes the control
        // characters of Ctrl keys itself.
        QString text;
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier))) text = shifted ? def.shiftedText : def.text;
        if (def.keypad) mods |= Qt::KeypadModifier;
        // A key event of a modifier key carries the state from before it
        // (QKeyEvent::modifiers() turns that into the state after it).
        QKeyEvent e(type, k, mods ^ own, text);
        QCoreApplication::sendEvent(&sheet, &e);
    }

    CKwEESheet& sheet;
    HeadlessSheetBackend* backend;
    // Ctrl, Shift and Alt held by "press" until their "release".
    Qt::KeyboardModifiers& held;
};

// Carries out a line whose verb it is; false when the arguments do not fit.
// *why may then name the fault, else the verb's usage does.
using VerbRun = bool (*)(SheetDriver& d, const ScriptLine& line, QString* why);

// "key", "press" and "release": which halves of the key they send.
enum class Stroke { Whole, PressOnly, ReleaseOnly };

bool runKeyStroke(SheetDriver& d, const ScriptLine& line, Stroke stroke, QString* why) {
    KeyDef def;
    Qt::KeyboardModifiers mods;
    if (line.args.size() != 1) return false;
    if (!parseKey(line.args[0], &def, &mods)) {
        *why = QStringLiteral("unknown key: %1").arg(line.args[0]);
        return false;
    }
    const Qt::KeyboardModifier own = modifierOfKey(def.key);
    if (stroke != Stroke::ReleaseOnly) d.namedKey(QEvent::KeyPress, def, mods);
    if (stroke == Stroke::PressOnly) {
        d.held |= own;
        return true;
    }
    if (stroke == Stroke::ReleaseOnly) d.held &= ~Qt::KeyboardModifiers(own);
    d.namedKey(QEvent::KeyRelease, def, mods);
    return true;
}

// A line of one number: use is given it; false when the line holds no
// such number or use refuses it.
template <typename Use>
bool withNumber(const ScriptLine& line, Use use) {
    int n = 0;
    return line.args.size() == 1 && parseInt(line.args[0], &n) && use(n);
}

// A line of one point X,Y: the same.
template <typename Use>
bool withPoint(const ScriptLine& line, Use use) {
    QPoint p;
    return line.args.size() == 1 && parsePoint(line.args[0], &p) && use(p);
}

// A verb that hands its one number to an entry point of the sheet.
template <auto entry>
bool numberToSheet(SheetDriver& d, const ScriptLine& line, QString*) {
    return withNumber(line, [&d](int n) {
        (d.sheet.*entry)(n);
        return true;
    });
}

struct Verb {
    const char* name;
    // The error of a line whose arguments do not fit; null for a verb that
    // takes none (with any, the line is no command).
    const char* usage;
    VerbRun run;
};

// Every verb of the script language, in the order of the list in
// SheetScript.h.
const Verb kVerbs[] = {
    {"type", "type needs a text",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         if (line.rest.isEmpty()) return false;
         for (QChar c : line.rest) {
             const ushort u = c.unicode();
             const int k = u >= 0x20 && u < 0x7F ? c.toUpper().unicode() : int(Qt::Key_unknown);
             d.key(k, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
         }
         return true;
     }},
    {"key", "key needs one key name",
     [](SheetDriver& d, const ScriptLine& line, QString* why) { return runKeyStroke(d, line, Stroke::Whole, why); }},
    {"press", "press needs one key name",
     [](SheetDriver& d, const ScriptLine& line, QString* why) {
         return runKeyStroke(d, line, Stroke::PressOnly, why);
     }},
    {"release", "release needs one key name",
     [](SheetDriver& d, const ScriptLine& line, QString* why) {
         return runKeyStroke(d, line, Stroke::ReleaseOnly, why);
     }},
    {"char", "char needs a code from 0 to 65535",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         return withNumber(line, [&d](int code) {
             if (code < 0 || code > 0xFFFF) return false;
             CKwEESheet::KeyMessage m;
             m.kind = CKwEESheet::KeyMessage::Char;
             m.ch = uint16_t(code);
             m.ctrl = d.held & Qt::ControlModifier;
             m.shift = d.held & Qt::ShiftModifier;
             m.alt = d.held & Qt::AltModifier;
             d.sheet.HandleKeyMessage(m);
             return true;
         });
     }},
    {"ime", "ime needs a text",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         if (line.rest.isEmpty()) return false;
         QInputMethodEvent e(QString(), {});
         e.setCommitString(line.rest);
         QCoreApplication::sendEvent(&d.sheet, &e);
         return true;
     }},
    {"preedit", "",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         QInputMethodEvent e(line.rest, {});
         QCoreApplication::sendEvent(&d.sheet, &e);
         return true;
     }},
    {"click", "click needs X,Y",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         return withPoint(line, [&d](QPoint p) {
             d.click(p);
             return true;
         });
     }},
    {"dblclick", "dblclick needs X,Y",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         return withPoint(line, [&d](QPoint p) {
             d.click(p);
             d.mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
             d.mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
             return true;
         });
     }},
    {"drag", "drag needs X1,Y1 X2,Y2",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         QPoint a, b;
         if (line.args.size() != 2 || !parsePoint(line.args[0], &a) || !parsePoint(line.args[1], &b)) return false;
         d.mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
         constexpr int kSteps = 4;
         for (int i = 1; i <= kSteps; ++i)
             d.mouse(QEvent::MouseMove, a + (b - a) * i / kSteps, Qt::NoButton, Qt::LeftButton);
         d.mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
         return true;
     }},
    {"wheel", "wheel needs N (-1000 to 1000) [ctrl|shift]",
     [](SheetDriver& d, const ScriptLine& line, QString* why) {
         const QStringList& args = line.args;
         int notches = 0;
         if (args.isEmpty() || args.size() > 2 || !parseInt(args[0], &notches) || notches < -1000 || notches > 1000)
             return false;
         Qt::KeyboardModifiers mods = Qt::NoModifier;
         if (args.size() == 2) {
             if (args[1] == u"ctrl") {
                 mods = Qt::ControlModifier;
             } else if (args[1] == u"shift") {
                 mods = Qt::ShiftModifier;
             } else {
                 *why = QStringLiteral("wheel takes ctrl or shift, not %1").arg(args[1]);
                 return false;
             }
         }
         const QPointF at(d.sheet.width() / 2.0, d.sheet.height() / 2.0);
         QWheelEvent e(at, d.sheet.mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, mods,
                       Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(&d.sheet, &e);
         return true;
     }},
    {"cmd", "cmd needs a code", numberToSheet<&CKwEESheet::ExecuteCommand>},
    {"sym", "sym needs KIND CODE CHAR",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         const QStringList& args = line.args;
         int kind = 0, code = 0, ch = 0;
         if (args.size() != 3 || !parseInt(args[0], &kind) || !parseInt(args[1], &code) || !parseInt(args[2], &ch) ||
             ch < 0 || ch > 0xFFFF)
             return false;
         d.sheet.ExecuteSymbolKey(SymbolKey{kind, code, uint16_t(ch)});
         return true;
     }},
    {"job", "job needs a number", numberToSheet<&CKwEESheet::RunOfficeJob>},
    {"lang", "lang needs a number", numberToSheet<&CKwEESheet::SelectLanguage>},
    {"undo", nullptr,
     [](SheetDriver& d, const ScriptLine&, QString*) {
         d.sheet.Undo();
         return true;
     }},
    {"redo", nullptr,
     [](SheetDriver& d, const ScriptLine&, QString*) {
         d.sheet.Redo();
         return true;
     }},
    {"size", "size needs W,H (1 to 8192)",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         return withPoint(line, [&d](QPoint p) {
             if (p.x() < 1 || p.y() < 1 || p.x() > 8192 || p.y() > 8192) return false;
             d.sheet.resize(p.x(), p.y());
             return true;
         });
     }},
    {"scroll", "scroll needs X,Y",
     [](SheetDriver& d, const ScriptLine& line, QString*) {
         return withPoint(line, [&d](QPoint p) {
             d.sheet.OnHScroll(ScrollAction::ThumbPosition, p.x());
             d.sheet.OnVScroll(ScrollAction::ThumbPosition, p.y());
             return true;
         });
     }},
    {"caret", nullptr,
     [](SheetDriver& d, const ScriptLine&, QString*) {
         if (d.backend) d.backend->tick(CKwEESheet::kCaretTimer);
         return true;
     }},
};

}  // namespace

SheetScript::SheetScript(CKwEESheet& sheet, HeadlessSheetBackend* backend) : m_sheet(sheet), m_backend(backend) {}

SheetScriptResult SheetScript::run(const QString& script) {
    SheetScriptResult result;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString error;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (!runLine(line, &error)) {
            result.ok = false;
            result.line = i + 1;
            result.error = error;
            return result;
        }
        ++result.commands;
    }
    return result;
}

bool SheetScript::runLine(const QString& line, QString* error) {
    const int space = line.indexOf(QLatin1Char(' '));
    ScriptLine parsed;
    parsed.verb = space < 0 ? line : line.left(space);
    parsed.rest = space < 0 ? QString() : line.mid(space + 1);
    parsed.args = parsed.rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    for (const Verb& verb : kVerbs) {
        if (parsed.verb != QLatin1String(verb.name)) continue;
        if (!verb.usage && !parsed.args.isEmpty()) break;
        SheetDriver driver(m_sheet, m_backend, m_held);
        QString why;
        if (verb.run(driver, parsed, &why)) return true;
        return fail(why.isEmpty() ? QString::fromLatin1(verb.usage) : why);
    }
    return fail(QStringLiteral("unknown command: %1").arg(line));
}

}  // namespace toliva
