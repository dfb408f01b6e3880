/*
 * Maps tile key codes and hot-key dialog positions onto each other through the virtual-key code,
 * numbers key combinations, and builds and parses the byte layout of a tile's .hkt file.
 */
#include "library/ui/TileHotkeys.h"

#include "editing/HotkeyTable.h"
#include "model/tree/SymbolKey.h"
#include "platform/SafeFile.h"

#include <QtEndian>

#include <algorithm>

namespace toliva {

int DialogPositionOfTileKeyCode(int keyCode) {
    const int vk = VirtualKeyOfTileKeyCode(keyCode);
    return vk ? HotkeyDialogPosition(vk) : 0;
}

int TileKeyCodeOfDialogPosition(int position) {
    // Positions count from 1; anything outside the dialog's list gives 0.
    if (position < 1 || position > int(HotkeyDialogKeys().size())) return 0;
    return TileKeyCodeOfVirtualKey(HotkeyDialogKeys()[size_t(position - 1)]);
}

int ComposeHotkeyCombination(int vk, bool ctrl, bool shift, bool alt) {
    return vk + (ctrl ? 0x10000 : 0) + (shift ? 0x100000 : 0) + (alt ? 0x1000000 : 0);
}

int HktFileNumber(int vk, bool ctrl, bool shift, bool alt) {
    // Ctrl weighs 4096 here but 0x10000 in ComposeHotkeyCombination: vk 65 with Ctrl gives file
    // number 4161, hence KwQRHK_4161.hkt, against combination 65601.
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
    // The comparison is done in 64 bits, so a count near the 32-bit limit cannot wrap; a 10-byte
    // file must declare 6.
    if (quint64(count) != quint64(file.size()) - 4) return std::nullopt;
    return file.mid(4);
}

bool WriteHktFile(const QString& path, const QByteArray& picture) {
    return WriteFileSafely(path, MakeHktBytes(picture), nullptr);
}

}  // namespace toliva
