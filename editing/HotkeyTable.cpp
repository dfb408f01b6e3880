/*
 * Keeps the user's hotkey table, a 6 x 66 grid of symbol keys indexed by modifier slot and key
 * index, and moves it to and from the 3,960-byte file form through ToBytes and FromBytes. Load,
 * LoadUserFile, Save, ImportFile and ExportFile all go through that byte form. LoadUserFile
 * records the bytes it read and the table as it then stood; Save compares against that record,
 * which stays empty until LoadUserFile runs. Key events arrive as virtual-key codes
 * (VirtualKeyFromQt), and SlotOf with the key index turns them into the one entry Match looks at.
 * The free functions at the end serve the hot-key dialogs.
 */
#include "editing/HotkeyTable.h"

#include "model/tree/EqTypes.h"
#include "platform/AppContext.h"
#include "platform/DialogService.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <qnamespace.h>

#include <algorithm>
#include <array>

namespace toliva {

namespace {

// Indexed by slot number in the order SlotOf assigns: the text GetKeysText puts before a key name.
constexpr const char* kSlotPrefixes[HotkeyTable::kSlots] = {
    "Ctrl+", "Ctrl+Shift+", "Ctrl+Shift+Alt+", "Ctrl+Alt+", "Alt+", "Alt+Shift+",
};

const QString kHotkeyLanguageFile = QStringLiteral("LANG_05.xml");
const QString kClearLanguageFile = QStringLiteral("LANG_04.xml");
const QString kFolderKey = QStringLiteral("Software\\Toliva\\FDInit");
const QString kFolderValue = QStringLiteral("LID_9");
// Description and pattern, each closed by a bar.
const QString kFileFilter = QStringLiteral("Toliva Hotkeys (*.hks)|*.hks|");

// The letter's key index.
constexpr int letter(char c) { return 14 + (c - 'A'); }

// An entry held for a tile-sheet item: kind and code both equal the marker value, and its
// character carries the item's hot-key id, which Match passes to the tile sheet.
bool isTileMarker(const SymbolKey& key) { return key.kind == kTileHotkeyMarker && key.code == kTileHotkeyMarker; }

// The file dialog of hotkey files; on OK the chosen folder is kept for next time.
bool pickHotkeyFile(bool save, QString* path) {
    // The last folder is read from and written to this key; the read falls back to an empty folder
    // when the value is missing.
    RegKey key;
    OpenRegKey(kFolderKey, key);
    FileDialogRequest request;
    request.save = save;
    request.filter = kFileFilter;
    request.defaultExtension = QStringLiteral("*.hks");
    if (save) request.defaultName = QStringLiteral("Untitled.hks");
    request.overwritePrompt = true;
    ReadRegString(key, kFolderValue, request.initialFolder, QString());

    QString chosen;
    if (!dialogService().pickFile(request, &chosen) || chosen.isEmpty()) return false;
    // Stored with a trailing slash, and only when it fits the registry string limit; a longer
    // folder is not remembered, but the chosen file is still returned.
    QString folder = QFileInfo(chosen).absolutePath();
    if (!folder.endsWith(u'/')) folder += u'/';
    if (folder.size() <= kRegStringMaxChars) WriteRegString(key, kFolderValue, folder);
    *path = chosen;
    return true;
}

}  // namespace

HotkeyTable::HotkeyTable() = default;

int HotkeyTable::KeyIndexOfVirtualKey(int vk) { return HotkeyKeyIndexOfVirtualKey(vk); }

int HotkeyTable::VirtualKeyOfIndex(int index) {
    // Bounds are checked here, so any int is accepted; -1 outside 0 to 65.
    return index >= 0 && index < kKeys ? kHotkeyVirtualKeys[size_t(index)] : -1;
}

// Shift alone or no modifier gives -1, so such keys never reach an entry; Alt+Shift gives 5,
// Ctrl+Alt gives 3.
int HotkeyTable::SlotOf(bool ctrl, bool shift, bool alt) {
    if (ctrl) {
        if (shift && alt) return 2;
        if (shift) return 1;
        if (alt) return 3;
        return 0;
    }
    if (alt) return shift ? 5 : 4;
    return -1;
}

// The inverse of SlotOf; any other slot gives no modifiers and vk -1.
HotkeyTable::Binding HotkeyTable::ModifiersOfSlot(int slot) {
    Binding b;
    switch (slot) {
    case 0: b.ctrl = true; break;
    case 1: b.ctrl = b.shift = true; break;
    case 2: b.ctrl = b.shift = b.alt = true; break;
    case 3: b.ctrl = b.alt = true; break;
    case 4: b.alt = true; break;
    case 5: b.alt = b.shift = true; break;
    default: break;
    }
    return b;
}

void HotkeyTable::SetDefaults() {
    // Every entry is emptied first, so no binding from an earlier table or file survives next to
    // the defaults.
    for (auto& slot : entries)
        for (auto& e : slot) e = SymbolKey{};
    // Entries are {kind, code, character}; letter('D') is key index 14 + 3 = 17.
    entries[0][letter('D')] = {6, 176, 0};  // degree sign, upright
    entries[0][letter('F')] = {3, EqTypeFraction, 0};
    entries[0][letter('H')] = {3, EqTypeSuperscript, 0};
    entries[0][letter('J')] = {3, EqTypeSubSuperscript, 0};
    entries[0][letter('L')] = {3, EqTypeSubscript, 0};
    entries[0][letter('R')] = {3, EqTypeSqrt, 0};
    // Ctrl+P: this exact triple is what earlier tables and files hold, and
    // files and look-ups compare it, so it stays as it is. A kind-4 key
    // inserts its code as a character; as code 2 is a control character,
    // insertion takes the carried character (U+03C0, pi) instead whenever a
    // kind-4 code is below 32 and the character is not 0.
    entries[0][letter('P')] = {4, 2, 960};
    entries[1][letter('I')] = {3, EqTypeIntegralBoth, 0};
    entries[1][letter('P')] = {6, 8706, 0};  // partial differential
    entries[1][letter('S')] = {3, EqTypeSumBoth, 0};
}

QByteArray HotkeyTable::ToBytes() const {
    // Zero-filled to the full size up front; the loops below fill exactly 396 records of 10 bytes,
    // so the size never depends on the entries.
    QByteArray bytes(kFileBytes, '\0');
    char* p = bytes.data();
    // Key-major order, record index = key * 6 + slot; FromBytes undoes the same order.
    for (int key = 0; key < kKeys; ++key)
        for (int slot = 0; slot < kSlots; ++slot) {
            const SymbolKey& e = entries[slot][key];
            qToLittleEndian<int32_t>(e.code, p);
            qToLittleEndian<int32_t>(e.kind, p + 4);
            qToLittleEndian<uint16_t>(e.ch, p + 8);
            p += kRecordBytes;
        }
    return bytes;
}

int HotkeyTable::FromBytes(const QByteArray& bytes) {
    // Whole records only, at most 396: a 25-byte input gives 2 records and leaves the half record
    // and every later entry as it was; bytes past 3,960 are not read.
    const int available = int(std::min<qsizetype>(bytes.size() / kRecordBytes, kSlots * kKeys));
    const char* p = bytes.constData();
    for (int index = 0; index < available; ++index, p += kRecordBytes) {
        // Record index to slot and key: index 7 is slot 7 % 6 = 1 and key 7 / 6 = 1, that is
        // Ctrl+Shift with Up.
        SymbolKey& e = entries[index % kSlots][index / kSlots];
        e.code = qFromLittleEndian<int32_t>(p);
        e.kind = qFromLittleEndian<int32_t>(p + 4);
        e.ch = qFromLittleEndian<uint16_t>(p + 8);
    }
    return available;
}

bool HotkeyTable::Load(const QString& path) {
    QByteArray bytes;
    // A missing or unreadable file is not an error here: the defaults replace the table and the
    // call succeeds.
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) {
        SetDefaults();
        return true;
    }
    // Only a count of 396 is success; a short file has still left its whole records in the table.
    if (FromBytes(bytes) == kSlots * kKeys) return true;
    showMessage(QStringLiteral("failed to open file : ") + path);
    return false;
}

bool HotkeyTable::Write(const QString& path) const { return WriteFileSafely(path, ToBytes(), nullptr); }

bool HotkeyTable::Save(const QString& userFolder, QString* reason) {
    // The user file name joined to the given folder, the same path LoadUserFile reads.
    const QString path = QDir(userFolder).filePath(QString::fromLatin1(kUserFileName));
    QByteArray table = ToBytes();
    UserFileSave step;
    QByteArray now;
    // The changed flag compares the current file form with the bytes taken after LoadUserFile; the
    // returned step is Keep, Merge or a plain write, and on Merge the bytes in now are read as the
    // other copy's table.
    if (!PrepareUserFileSave(path, m_userFile, table != m_tableAsRead, &step, &now, reason)) return false;
    if (step == UserFileSave::Keep) return true;
    if (step == UserFileSave::Merge) {
        // Another copy wrote the file: its entries where this copy left the
        // entry as it read it.
        HotkeyTable base, theirs;
        base.FromBytes(m_tableAsRead);
        // When the other copy's file is not a whole table, nothing is merged and this copy's table
        // is written as it stands.
        if (theirs.FromBytes(now) == kSlots * kKeys) {
            for (int s = 0; s < kSlots; ++s)
                for (int k = 0; k < kKeys; ++k)
                    if (entries[s][k] == base.entries[s][k]) entries[s][k] = theirs.entries[s][k];
            // The merged entries are turned back into bytes so the file written and the records
            // below hold the merged table.
            table = ToBytes();
            NoteMergedFile(path);
        }
    }
    if (!WriteFileSafely(path, table, reason)) return false;
    // Both records now describe what was just written, so a second Save with nothing changed
    // passes false as the changed flag.
    m_userFile = {true, true, false, table};
    m_tableAsRead = table;
    return true;
}

void HotkeyTable::LoadUserFile(const QString& userFolder) {
    const QString path = QDir(userFolder).filePath(QString::fromLatin1(kUserFileName));
    // The record is reset before reading, so nothing from an earlier load carries over.
    m_userFile = UserFileRead{};
    m_userFile.loaded = true;
    QByteArray bytes;
    if (ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) {
        m_userFile.existed = true;
        m_userFile.fileBytes = bytes;
        // A short file keeps its whole records and the earlier values of the rest; it is marked
        // partial, with its bytes kept in the record.
        if (FromBytes(bytes) != kSlots * kKeys) {
            showMessage(QStringLiteral("failed to open file : ") + path);
            m_userFile.partial = true;
        }
    } else {
        SetDefaults();
        // There but not readable: kept as it is, as a file read in part.
        m_userFile.partial = QFileInfo::exists(path);
    }
    // Taken after the read or the defaults, so Save treats this table, not the file's bytes, as
    // the unchanged state.
    m_tableAsRead = ToBytes();
}

void HotkeyTable::ClearAll(TileHotkeys* tiles) {
    // Caption and text come from the language file of the clear dialog, as entries 1 and 2 of
    // gMSG_2.
    LangTable table(app().languageCode(), kClearLanguageFile);
    const QString caption = LoadLangString(table, QStringLiteral("gMSG_2"), 1);
    const QString text = LoadLangString(table, QStringLiteral("gMSG_2"), 2);
    if (messageSink().show(text, caption, MB_YESNO | MB_ICONQUESTION, nullptr) == IDYES)
        for (auto& slot : entries)
            for (auto& e : slot) e = SymbolKey{};
    if (tiles) tiles->clearShortcuts();
}

bool HotkeyTable::ExportFile() {
    QString path;
    // Write runs only after a path was chosen; a cancelled dialog returns false and writes
    // nothing.
    return pickHotkeyFile(true, &path) && Write(path);
}

bool HotkeyTable::ImportFile() {
    QString path;
    if (!pickHotkeyFile(false, &path)) return false;
    // Only a whole table replaces the user's: a short file or one that
    // cannot be read is reported and changes nothing.
    QByteArray bytes;
    HotkeyTable read;
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr) || read.FromBytes(bytes) != kSlots * kKeys) {
        showMessage(QStringLiteral("failed to open file : ") + path);
        return false;
    }
    // The two-dimensional array is contiguous, so one copy of 396 entries replaces every slot at
    // once.
    std::copy(&read.entries[0][0], &read.entries[0][0] + kSlots * kKeys, &entries[0][0]);
    return true;
}

bool HotkeyTable::HasBinding(const SymbolKey& key) const {
    for (const auto& slot : entries)
        for (const auto& e : slot)
            if (e == key) return true;
    return false;
}

void HotkeyTable::RemoveBinding(const SymbolKey& key) {
    // Clears every match in every slot, unlike SetBinding, which clears only the first match in
    // one slot.
    for (auto& slot : entries)
        for (auto& e : slot)
            if (e == key) e = SymbolKey{};
}

int HotkeyTable::FindKeyInSlot(int slot, const SymbolKey& key) const {
    if (slot < 0 || slot >= kSlots) return -1;
    // Lowest key index first, so with the key bound twice in a slot the one earlier in key order
    // is found.
    for (int i = 0; i < kKeys; ++i)
        if (entries[slot][i] == key) return i;
    return -1;
}

HotkeyTable::Binding HotkeyTable::GetBinding(const SymbolKey& key) const {
    // Slots run 0 to 5, so a key bound under both Ctrl and Alt reports its Ctrl combination.
    for (int slot = 0; slot < kSlots; ++slot) {
        const int index = FindKeyInSlot(slot, key);
        if (index < 0) continue;
        Binding b = ModifiersOfSlot(slot);
        b.vk = VirtualKeyOfIndex(index);
        return b;
    }
    return {};
}

void HotkeyTable::SetBinding(const SymbolKey& key, int keyIndex, bool ctrl, bool shift, bool alt) {
    const int slot = SlotOf(ctrl, shift, alt);
    if (slot < 0) return;
    // A valid index overwrites whatever that entry held, and other copies of the key stay; any
    // other index (such as -1) unbinds only the key's first entry in this slot.
    if (keyIndex >= 0 && keyIndex < kKeys) {
        entries[slot][keyIndex] = key;
        return;
    }
    const int bound = FindKeyInSlot(slot, key);
    if (bound >= 0) entries[slot][bound] = SymbolKey{};
}

QString HotkeyTable::GetKeysText(const SymbolKey& key, bool bare) const {
    LangTable table(app().languageCode(), kHotkeyLanguageFile);
    return GetKeysText(key, bare, table);
}

QString HotkeyTable::GetKeysText(const SymbolKey& key, bool bare, LangTable& table) const {
    // The user-symbol key opens its panel; it has no combination of its own.
    if (key.kind == 6 && key.code == 1) return LoadLangString(table, QStringLiteral("gCS_1"), 3);

    QString text;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int index = FindKeyInSlot(slot, key);
        if (index < 0) continue;
        // Two spaces between combinations: a key bound in slots 0 and 4 gives the slot 0 text, two
        // spaces, then the slot 4 text. Key names in gKP_1 are numbered from 1, hence index + 1.
        if (!text.isEmpty()) text += QStringLiteral("  ");
        text += QString::fromLatin1(kSlotPrefixes[slot]) + LoadLangString(table, QStringLiteral("gKP_1"), index + 1);
    }
    if (bare) return text;
    if (text.isEmpty()) return LoadLangString(table, QStringLiteral("gCS_1"), 1);
    return LoadLangString(table, QStringLiteral("gCS_1"), 2) + QStringLiteral(" : ") + text;
}

bool HotkeyTable::Match(int virtualKey, bool ctrl, bool shift, bool alt, TileHotkeys* tiles,
                        const std::function<void(const SymbolKey&)>& execute) const {
    // Slot before key: a combination without Ctrl or Alt is refused before any look-up, and a key
    // outside the table's 66 returns false so other handling still sees it.
    const int slot = SlotOf(ctrl, shift, alt);
    if (slot < 0) return false;
    const int index = KeyIndexOfVirtualKey(virtualKey);
    if (index < 0) return false;
    const SymbolKey& e = entries[slot][index];
    if (isTileMarker(e)) {
        if (tiles && tiles->takeKey(e.ch, ctrl, shift, alt)) return true;
        // The marker inserts nothing, but the key stays taken: a combination
        // reserved for the tile sheet never reaches other key handling.
        return true;
    }
    // An empty entry leaves the key unused (false); a bound one returns true even when execute is
    // empty.
    if (IsEmptyKey(e)) return false;
    if (execute) execute(e);
    return true;
}

int VirtualKeyFromQt(int qtKey, bool keypad) {
    if (keypad) {
        // Keypad digits take 0x60 + digit, so keypad 7 gives 0x67; keypad keys not listed here
        // fall through to the main-block mapping below.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk: return 0x6A;
        case Qt::Key_Plus: return 0x6B;
        case Qt::Key_Minus: return 0x6D;
        case Qt::Key_Period:
        case Qt::Key_Comma: return 0x6E;  // the decimal key in locales with a decimal comma
        case Qt::Key_Slash: return 0x6F;
        case Qt::Key_Enter: return 0x0D;
        default: break;  // keypad arrows, Home, End ... as on the main block
        }
    }
    // Digits, letters and function keys map by offset: Qt::Key_F gives 0x41 + 5 = 0x46, and F3
    // gives 0x70 + 2 = 0x72.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Clear: return 0x0C;  // keypad 5 without Num Lock
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    // The modifier keys themselves, and the system keys beside them.
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Meta: return 0x5B;
    case Qt::Key_Menu:
        return 0x5D;  // the context-menu key
    // Shifted digits of a US layout.
    case Qt::Key_ParenRight: return 0x30;
    case Qt::Key_Exclam: return 0x31;
    case Qt::Key_At: return 0x32;
    case Qt::Key_NumberSign: return 0x33;
    case Qt::Key_Dollar: return 0x34;
    case Qt::Key_Percent: return 0x35;
    case Qt::Key_AsciiCircum: return 0x36;
    case Qt::Key_Ampersand: return 0x37;
    case Qt::Key_Asterisk: return 0x38;
    case Qt::Key_ParenLeft: return 0x39;
    // Punctuation keys, plain and shifted.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default: return -1;
    }
}

namespace {

constexpr std::array<int, 66> kDialogKeys = {
    0xC0, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xBB, 0x6F, 0x6A, 0x6D, 0x51,
    0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50, 0xDB, 0xDD, 0xDC, 0x67, 0x68, 0x69, 0x6B, 0x41,
    0x53, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBA, 0xDE, 0x64, 0x65, 0x66, 0x5A, 0x58, 0x43, 0x56,
    0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0x26, 0x61, 0x62, 0x63, 0x25, 0x28, 0x27, 0x60, 0x6E};

}  // namespace

const std::array<int, 66>& HotkeyDialogKeys() { return kDialogKeys; }

int HotkeyDialogPosition(int vk) {
    // First match, counted from 1; positions follow this list, not the key index the table uses.
    const auto it = std::find(kDialogKeys.begin(), kDialogKeys.end(), vk);
    return it == kDialogKeys.end() ? 0 : int(it - kDialogKeys.begin()) + 1;
}

bool IsReservedHotkey(int vk, bool ctrl, bool shift, bool alt) {
    const bool arrow = vk >= 0x25 && vk <= 0x28;
    // Each branch needs the exact modifier set: Ctrl+A is reserved, Ctrl+Shift+A is not.
    if (ctrl && !shift && !alt) {
        if (vk >= '1' && vk <= '6') return true;
        // end - 1 leaves out the string's terminating zero, so only the 14 letters are searched.
        static constexpr char kLetters[] = "ABCGIMNSTVWXYZ";
        return vk >= 'A' && vk <= 'Z' &&
               std::find(std::begin(kLetters), std::end(kLetters) - 1, char(vk)) != std::end(kLetters) - 1;
    }
    if (ctrl && shift && !alt) return vk == 'C' || vk == 'V';
    // Alt alone reserves Enter and the four arrows; Ctrl+Alt reserves only the arrows.
    if (alt && !ctrl && !shift) return vk == 0x0D || arrow;
    if (ctrl && alt && !shift) return arrow;
    return false;
}

}  // namespace toliva
