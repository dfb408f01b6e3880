// Reading and writing the DWORD values the capture tests check and preset.
#pragma once

#include "platform/RegKey.h"

#include <QString>

namespace toliva::test {

// The value, or -1 when it cannot be read.
inline int readValue(const QString& keyPath, const QString& name) {
    RegKey key;
    OpenRegKey(keyPath, key);
    int v = -1;
    ReadRegDword(key, name, v, -1);
    return v;
}

inline void writeValue(const QString& keyPath, const QString& name, int value) {
    RegKey key;
    OpenRegKey(keyPath, key);
    WriteRegDword(key, name, value);
}

}  // namespace toliva::test
