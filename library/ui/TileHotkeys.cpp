#include "library/ui/TileHotkeys.h"

#include "model/SymbolKey.h"
#include "platform/SafeFile.h"

#include <QtEndian>

#include <algorithm>

namespace toliva {

namespace {

// The same order as the editor's own hot-key page.
constexpr std::array<int, 66> kDialogKeys = {
    0xC0, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xBB, 0x6F, 0x6A, 0x6D, 0x51,
    0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50, 0xDB, 0xDD, 0xDC, 0x67, 0x68, 0x69, 0x6B, 0x41,
    0x53, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBA, 0xDE, 0x64, 0x65, 0x66, 0x5A, 0x58, 0x43, 0x56,
    0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0x26, 0x61, 0x62, 0x63, 0x25, 0x28, 0x27, 0x60, 0x6E};

bool isArrow(int vk) { return vk >= 0x25 && vk <= 0x28; }

}  // namespace

const std::array<int, 66>& TileHotkeyDialogKeys() { return kDialogKeys; }

int TileHotkeyDialogPosition(int vk) {
    const auto it = std::find(kDialogKeys.begin(), kDialogKeys.end(), vk);
    return it == kDialogKeys.end() ? 0 : int(it - kDialogKeys.begin()) + 1;
}

int DialogPositionOfTileKeyCode(int keyCode) {
    const int vk = VirtualKeyOfTileKeyCode(keyCode);
    return vk ? TileHotkeyDialogPosition(vk) : 0;
}

int TileKeyCodeOfDialogPosition(int position) {
    if (position < 1 || position > int(kDialogKeys.size())) return 0;
    return TileKeyCodeOfVirtualKey(kDialogKeys[size_t(position - 1)]);
}

bool IsReservedTileHotkey(int vk, bool ctrl, bool shift, bool alt) {
    if (ctrl && !shift && !alt) {
        if (vk >= '1' && vk <= '6') return true;
        static constexpr char kLetters[] = "ACGIMNST";
        if (vk >= 'V' && vk <= 'Z') return true;
        return vk >= 'A' && vk <= 'Z' && std::find(std::begin(kLetters), std::end(kLetters) - 1, char(vk)) !=
                                             std::end(kLetters) - 1;
    }
    if (ctrl && shift && !alt) return vk == 'C' || vk == 'V';
    if (alt && !ctrl && !shift) return vk == 0x0D || isArrow(vk);
    if (ctrl && alt && !shift) return isArrow(vk);
    return false;
}

int ComposeHotkeyCombination(int vk, bool ctrl, bool shift, bool alt) {
    return vk + (ctrl ? 0x10000 : 0) + (shift ? 0x100000 : 0) + (alt ? 0x1000000 : 0);
}

int HktFileNumber(int vk, bool ctrl, bool shift, bool alt) {
    return vk + (ctrl ? 4096 : 0) + (shift ? 0x10000 : 0) + (alt ? 0x100000 : 0);
}

QString HktFilePath(const QString& userFolder, int number) {
    return userFolder + QStringLiteral("KwQRHK_%1.hkt").arg(number);
}

QByteArray MakeHktBytes(const QByteArray& picture) {
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(picture.size()), out.data());
    out += picture;
    return out;
}

std::optional<QByteArray> ReadHktBytes(const QByteArray& file) {
    if (file.size() < 4) return std::nullopt;
    const quint32 count = qFromLittleEndian<quint32>(file.constData());
    if (quint64(count) != quint64(file.size()) - 4) return std::nullopt;
    return file.mid(4);
}

bool WriteHktFile(const QString& path, const QByteArray& picture) {
    return WriteFileSafely(path, MakeHktBytes(picture), nullptr);
}

}  // namespace toliva
