// Makes the shipped help documents: every "<language>/<name>.html" under the
// sources folder becomes "<output>/<language>/<name>.pdf" (A4, the page's
// text and tables as HTML lays them out).
//
//   genhelp --sources data/sources/help --output bin/Help --languages data/Languages
//
// A page may hold the line "<!-- default keys -->": it becomes the rows of the
// editor's default hot keys, one row per key the built-in table binds, with
// the combinations as the shortcut settings page names them (the key names of
// "LANG_05.xml" in the page's language) and the key's description from
// "keys.tsv" beside the language folders ("kind code char<TAB>English<TAB>中文").
// A default key without a description, or a description of a key that is no
// longer a default, stops the run: the table follows the program's defaults.
//
// The menus the pages name come from the main menu's table in the same way:
// "<!-- menu CODE -->" becomes the path to the entry of the command code
// ("View > LaTeX Mode", the captions of "LANG_03.xml" in the page's language
// without their key hints), "<!-- menu top -->" the list of the main menu's
// own entries. A code the main menu lacks stops the run, and so does a menu
// path written by hand (" &gt; " in a page's text): a changed menu cannot
// leave the guide naming entries that are not there.
//
// Keys are named the same way: "<!-- key ctrl+shift+c -->" (the key as
// xdotool names it: ctrl, shift and alt, then a letter, a digit, an arrow,
// F1 to F12, Escape, Return, Tab, Home, End, Prior, Next, Delete, BackSpace,
// space, comma or period) becomes the combination as the shortcut settings page writes it
// in the page's language. A key name that is not one of those, or a
// combination written by hand ("Ctrl+", "Alt+", "Shift+" or F1 to F12 in a
// page's text), stops the run. In the user guide (the page with the default
// keys) a key it names with Ctrl or Alt must be one the editor keeps for
// itself or no default hot key: a default hot key runs its symbol instead.
#include "editing/HotkeyTable.h"
#include "editing/MenuModel.h"
#include "platform/LangTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

namespace {

using toliva::HotkeyTable;
using toliva::SymbolKey;
using KeyId = std::tuple<int, int, int>;

const QString kDefaultKeysMark = QStringLiteral("<!-- default keys -->");

KeyId idOf(const SymbolKey& key) { return {key.kind, key.code, key.ch}; }

// "keys.tsv": the description of each default key in both languages.
bool readKeyDescriptions(const QString& path, std::map<KeyId, QStringList>* out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    int lineNumber = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        ++lineNumber;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList fields = line.split(u'\t');
        const QStringList numbers = fields.value(0).split(u' ', Qt::SkipEmptyParts);
        bool ok[3] = {false, false, false};
        if (fields.size() != 3 || numbers.size() != 3) {
            fprintf(stderr, "genhelp: %s:%d: expected \"kind code char<TAB>English<TAB>Chinese\"\n", qPrintable(path),
                    lineNumber);
            return false;
        }
        const KeyId id{numbers[0].toInt(&ok[0]), numbers[1].toInt(&ok[1]), numbers[2].toInt(&ok[2])};
        if (!ok[0] || !ok[1] || !ok[2]) {
            fprintf(stderr, "genhelp: %s:%d: the key is not three numbers\n", qPrintable(path), lineNumber);
            return false;
        }
        (*out)[id] = {fields[1], fields[2]};
    }
    return true;
}

// The rows of the default keys in a language ("en" or "cn"); empty with a
// message when the descriptions do not match the defaults.
QString defaultKeyRows(const QString& language, const QString& languagesFolder,
                       const std::map<KeyId, QStringList>& descriptions, bool* ok) {
    HotkeyTable table;
    table.SetDefaults();
    toliva::LangTable names;
    toliva::OpenLangTableFile(names, language, languagesFolder + QStringLiteral("/LANG_05.xml"));
    std::vector<SymbolKey> keys;
    for (const auto& slot : table.entries)
        for (const SymbolKey& key : slot)
            if (!toliva::IsEmptyKey(key) && std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
    QString rows;
    std::map<KeyId, QStringList> unused = descriptions;
    for (const SymbolKey& key : keys) {
        const auto found = descriptions.find(idOf(key));
        if (found == descriptions.end()) {
            fprintf(stderr, "genhelp: the default key %d %d %d has no description in keys.tsv\n", key.kind, key.code,
                    key.ch);
            *ok = false;
            return {};
        }
        unused.erase(idOf(key));
        const QString combination = table.GetKeysText(key, true, names);
        if (combination.isEmpty()) {
            fprintf(stderr, "genhelp: no key names for \"%s\" in LANG_05.xml\n", qPrintable(language));
            *ok = false;
            return {};
        }
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n")
                    .arg(combination.toHtmlEscaped(),
                         found->second[language == QLatin1String("cn") ? 1 : 0].toHtmlEscaped());
    }
    for (const auto& [id, texts] : unused) {
        fprintf(stderr, "genhelp: keys.tsv describes %d %d %d, which is not a default key\n", std::get<0>(id),
                std::get<1>(id), std::get<2>(id));
        *ok = false;
        return {};
    }
    *ok = true;
    return rows;
}

// The main menu with every entry it can show: a document of its own, a
// selection, marks, undo and redo, text on the clipboard.
toliva::MenuEntries fullMainMenu() {
    toliva::MenuState state;
    state.canUndo = state.canRedo = true;
    state.hasSelection = state.selectionSearchable = state.hasMarks = true;
    state.clipboardKind = 2;
    return toliva::BuildMainMenu(state);
}

// The caption an entry shows in a language, without the key hint after its tab.
QString captionOf(const toliva::MenuEntry& entry, const QString& language, const QString& languagesFolder) {
    if (entry.file.isEmpty()) return entry.text;
    toliva::LangTable table;
    toliva::OpenLangTableFile(table, language, languagesFolder + u'/' + entry.file);
    return toliva::LoadLangString(table, entry.group, entry.item).section(u'\t', 0, 0).trimmed();
}

// The entries from the menu's top down to the one of the code; false when
// there is none.
bool pathTo(const toliva::MenuEntries& entries, int code, std::vector<const toliva::MenuEntry*>* path) {
    for (const toliva::MenuEntry& entry : entries) {
        path->push_back(&entry);
        if (!entry.isSeparator() && (entry.code == code || (entry.isPopup() && pathTo(entry.children, code, path))))
            return true;
        path->pop_back();
    }
    return false;
}

// The page's menu markers replaced by the captions of the language; false
// with a message for a code the main menu lacks, an empty caption, or a
// menu path written by hand.
bool replaceMenuMarkers(QString* text, const QString& page, const QString& language, const QString& languagesFolder) {
    const QString byHand = QStringLiteral(" &gt; ");
    if (const qsizetype at = text->indexOf(byHand); at >= 0) {
        const qsizetype line = text->left(at).count(u'\n') + 1;
        fprintf(stderr, "genhelp: %s:%lld: a menu path written by hand; write <!-- menu CODE --> instead\n",
                qPrintable(page), static_cast<long long>(line));
        return false;
    }
    const toliva::MenuEntries menu = fullMainMenu();
    const auto caption = [&](const toliva::MenuEntry& entry) { return captionOf(entry, language, languagesFolder); };
    QStringList top;
    for (const toliva::MenuEntry& entry : menu)
        if (!entry.isSeparator()) top << caption(entry);
    if (top.contains(QString())) {
        fprintf(stderr, "genhelp: %s: an entry of the main menu has no caption in \"%s\"\n", qPrintable(page),
                qPrintable(language));
        return false;
    }
    const QString listSeparator = language == QLatin1String("cn") ? QStringLiteral("、") : QStringLiteral(", ");
    text->replace(QStringLiteral("<!-- menu top -->"), top.join(listSeparator).toHtmlEscaped());

    static const QRegularExpression marker(QStringLiteral("<!-- menu (\\d+) -->"));
    QString out;
    qsizetype from = 0;
    for (auto it = marker.globalMatch(*text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int code = m.captured(1).toInt();
        std::vector<const toliva::MenuEntry*> path;
        if (!pathTo(menu, code, &path)) {
            fprintf(stderr, "genhelp: %s: the main menu has no entry of the command %d\n", qPrintable(page), code);
            return false;
        }
        QStringList captions;
        for (const toliva::MenuEntry* entry : path) captions << caption(*entry);
        if (captions.contains(QString())) {
            fprintf(stderr, "genhelp: %s: the entry of the command %d has no caption in \"%s\"\n", qPrintable(page),
                    code, qPrintable(language));
            return false;
        }
        out += text->mid(from, m.capturedStart() - from);
        out += captions.join(QStringLiteral(" > ")).toHtmlEscaped();
        from = m.capturedEnd();
    }
    out += text->mid(from);
    *text = out;
    return true;
}

// ---- keys

// A key of a "<!-- key ... -->" marker: the virtual key and modifiers, and the
// key's name when the hotkey table has no name for it.
struct GuideKey {
    int vk = -1;
    bool ctrl = false, shift = false, alt = false;
    QString name;
};

bool parseGuideKey(const QString& spec, GuideKey* out) {
    QStringList parts = spec.split(u'+');
    const QString key = parts.takeLast();
    for (const QString& modifier : parts) {
        if (modifier == QLatin1String("ctrl")) out->ctrl = true;
        else if (modifier == QLatin1String("shift")) out->shift = true;
        else if (modifier == QLatin1String("alt")) out->alt = true;
        else return false;
    }
    static const std::map<QString, std::pair<int, QString>> kOthers = {
        {QStringLiteral("Escape"), {0x1B, QStringLiteral("Esc")}},
        {QStringLiteral("Return"), {0x0D, QStringLiteral("Enter")}},
        {QStringLiteral("Tab"), {0x09, QStringLiteral("Tab")}},
        {QStringLiteral("Home"), {0x24, QStringLiteral("Home")}},
        {QStringLiteral("End"), {0x23, QStringLiteral("End")}},
        {QStringLiteral("Prior"), {0x21, QStringLiteral("PgUp")}},
        {QStringLiteral("Next"), {0x22, QStringLiteral("PgDn")}},
        {QStringLiteral("Delete"), {0x2E, QStringLiteral("Delete")}},
        {QStringLiteral("BackSpace"), {0x08, QStringLiteral("Backspace")}},
        {QStringLiteral("space"), {0x20, QStringLiteral("Space")}},
        {QStringLiteral("comma"), {0xBC, QStringLiteral(",")}},
        {QStringLiteral("period"), {0xBE, QStringLiteral(".")}},
        {QStringLiteral("Left"), {0x25, QString()}},
        {QStringLiteral("Up"), {0x26, QString()}},
        {QStringLiteral("Right"), {0x27, QString()}},
        {QStringLiteral("Down"), {0x28, QString()}},
    };
    static const QRegularExpression function(QStringLiteral("^F([1-9]|1[0-2])$"));
    if (const auto found = kOthers.find(key); found != kOthers.end()) {
        out->vk = found->second.first;
        out->name = found->second.second;
    } else if (const QRegularExpressionMatch m = function.match(key); m.hasMatch()) {
        out->vk = 0x70 + m.captured(1).toInt() - 1;
        out->name = key;
    } else if (key.size() == 1 && ((key[0] >= u'a' && key[0] <= u'z') || (key[0] >= u'0' && key[0] <= u'9'))) {
        out->vk = key[0].toUpper().unicode();
    } else {
        return false;
    }
    return true;
}

// The combination as the shortcut settings page writes it: the hotkey
// table's text of a binding of it, its modifiers' prefix for a key the table
// has no place for, and "Shift+" alone before a key name.
QString keyText(const GuideKey& key, toliva::LangTable& names) {
    const toliva::SymbolKey probe{-2, -2, 1};
    const auto bound = [&](int index) {
        HotkeyTable table;
        table.SetBinding(probe, index, key.ctrl, key.shift, key.alt);
        return table.GetKeysText(probe, true, names);
    };
    const int index = HotkeyTable::KeyIndexOfVirtualKey(key.vk);
    if (key.ctrl || key.alt) {
        if (index >= 0) return bound(index);
        // The prefix of the modifiers, from a key the table names alike in
        // every language.
        const QString withA = bound(HotkeyTable::KeyIndexOfVirtualKey('A'));
        return withA.left(withA.size() - 1) + key.name;
    }
    const QString name = index >= 0 ? toliva::LoadLangString(names, QStringLiteral("gKP_1"), index + 1) : key.name;
    return (key.shift ? QStringLiteral("Shift+") : QString()) + name;
}

// The page's key markers replaced by the combinations in the language; false
// with a message for a key written by hand, a key name not known, or (in the
// user guide) a default hot key named as the editor's own.
bool replaceKeyMarkers(QString* text, const QString& page, const QString& language, const QString& languagesFolder,
                       bool userGuide) {
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression byHand(
        QStringLiteral("(Ctrl|Alt|Shift)\\+|(?<![A-Za-z0-9])F(1[0-2]|[1-9])(?![0-9])"));
    QString visible = *text;
    visible.replace(comment, QString());
    if (const QRegularExpressionMatch m = byHand.match(visible); m.hasMatch()) {
        fprintf(stderr, "genhelp: %s: the key \"%s\" written by hand; write <!-- key ... --> instead\n",
                qPrintable(page), qPrintable(visible.mid(m.capturedStart(), 12).section(u'<', 0, 0)));
        return false;
    }
    toliva::LangTable names;
    toliva::OpenLangTableFile(names, language, languagesFolder + QStringLiteral("/LANG_05.xml"));
    HotkeyTable defaults;
    defaults.SetDefaults();
    static const QRegularExpression marker(QStringLiteral("<!-- key (\\S+) -->"));
    QString out;
    qsizetype from = 0;
    for (auto it = marker.globalMatch(*text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        GuideKey key;
        if (!parseGuideKey(m.captured(1), &key)) {
            fprintf(stderr, "genhelp: %s: no key is named \"%s\"\n", qPrintable(page), qPrintable(m.captured(1)));
            return false;
        }
        const int index = HotkeyTable::KeyIndexOfVirtualKey(key.vk);
        const int slot = HotkeyTable::SlotOf(key.ctrl, key.shift, key.alt);
        if (userGuide && index >= 0 && slot >= 0 && !toliva::IsReservedHotkey(key.vk, key.ctrl, key.shift, key.alt) &&
            !toliva::IsEmptyKey(defaults.entries[slot][index])) {
            fprintf(stderr, "genhelp: %s: %s is a default hot key, not a key of the editor's own\n", qPrintable(page),
                    qPrintable(m.captured(1)));
            return false;
        }
        const QString shown = keyText(key, names);
        if (shown.isEmpty()) {
            fprintf(stderr, "genhelp: %s: no name for \"%s\" in \"%s\"\n", qPrintable(page), qPrintable(m.captured(1)),
                    qPrintable(language));
            return false;
        }
        out += text->mid(from, m.capturedStart() - from);
        out += shown.toHtmlEscaped();
        from = m.capturedEnd();
    }
    out += text->mid(from);
    *text = out;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int s = int(args.indexOf(QStringLiteral("--sources"))), o = int(args.indexOf(QStringLiteral("--output")));
    const int l = int(args.indexOf(QStringLiteral("--languages")));
    if (s < 0 || o < 0 || l < 0 || s + 1 >= args.size() || o + 1 >= args.size() || l + 1 >= args.size()) {
        fprintf(stderr, "usage: genhelp --sources <folder> --output <folder> --languages <folder>\n");
        return 2;
    }
    const QDir sources(args[s + 1]);
    const QString output = args[o + 1];
    const QString languagesFolder = args[l + 1];
    std::map<KeyId, QStringList> descriptions;
    const QString keysFile = sources.filePath(QStringLiteral("keys.tsv"));
    if (!readKeyDescriptions(keysFile, &descriptions)) {
        fprintf(stderr, "genhelp: cannot read %s\n", qPrintable(keysFile));
        return 1;
    }
    int made = 0;
    QDirIterator it(sources.path(), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString html = it.next();
        QFile file(html);
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "genhelp: cannot read %s\n", qPrintable(html));
            return 1;
        }
        QString rel = sources.relativeFilePath(html);
        rel.chop(4);
        const QString pdf = output + u'/' + rel + QStringLiteral("pdf");
        QDir().mkpath(QFileInfo(pdf).absolutePath());
        QString text = QString::fromUtf8(file.readAll());
        const bool userGuide = text.contains(kDefaultKeysMark);
        if (!replaceKeyMarkers(&text, html, rel.section(u'/', 0, 0), languagesFolder, userGuide)) return 1;
        if (userGuide) {
            bool ok = false;
            const QString rows = defaultKeyRows(rel.section(u'/', 0, 0), languagesFolder, descriptions, &ok);
            if (!ok) return 1;
            text.replace(kDefaultKeysMark, rows);
        }
        if (!replaceMenuMarkers(&text, html, rel.section(u'/', 0, 0), languagesFolder)) return 1;
        QTextDocument doc;
        // The Chinese pages take their characters from WenQuanYi Micro Hei.
        QFont font(QStringLiteral("DejaVu Sans"), 10);
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
        doc.setDefaultFont(font);
        doc.setHtml(text);
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Toliva"));
        doc.print(&writer);
        if (!QFileInfo(pdf).isFile() || QFileInfo(pdf).size() == 0) {
            fprintf(stderr, "genhelp: cannot write %s\n", qPrintable(pdf));
            return 1;
        }
        ++made;
    }
    if (made == 0) {
        fprintf(stderr, "genhelp: no help sources in %s\n", qPrintable(sources.path()));
        return 1;
    }
    return 0;
}
