// The rules of a tile's hot key without a window: the key list of the
// hot-key dialog, which combinations the editor keeps for itself, how a
// combination is numbered, and the ".hkt" files a tile's hot key leaves in
// the user folder.
//
// A tile's key code is a number into the hot-key key table, from 1
// (TileKeyCodeOfVirtualKey); the dialog lists the same keys in keyboard
// order. Both are turned into each other through the virtual-key code.
//
// ".hkt" file "KwQRHK_<n>.hkt": a uint32 byte count (little-endian), then
// that many bytes of the tile's picture (an enhanced metafile).
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace toliva {

// The dialog's key list is the editor's (HotkeyDialogKeys in
// editing/HotkeyTable.h).
// A tile's key code (1 to 66) to its dialog position, and back; 0 for none.
int DialogPositionOfTileKeyCode(int keyCode);
int TileKeyCodeOfDialogPosition(int position);

// The combination as one number: the virtual-key code plus 0x10000 for
// Ctrl, 0x100000 for Shift and 0x1000000 for Alt.
int ComposeHotkeyCombination(int vk, bool ctrl, bool shift, bool alt);
// The number in a ".hkt" file's name: (vk + 4096 with Ctrl) + 0x10000 with
// Shift + 0x100000 with Alt.
int HktFileNumber(int vk, bool ctrl, bool shift, bool alt);
// userFolder (with its trailing separator) + "KwQRHK_<n>.hkt".
QString HktFilePath(const QString& userFolder, int number);

// The file's bytes for a picture, and the picture read back from them:
// nothing when the count is missing or does not match the bytes that follow.
QByteArray MakeHktBytes(const QByteArray& picture);
std::optional<QByteArray> ReadHktBytes(const QByteArray& file);
// Writes the file; false (nothing said) when it cannot be written.
bool WriteHktFile(const QString& path, const QByteArray& picture);

}  // namespace toliva
