/*
 * Implements the RegKey functions over the RegistryStore singleton. Every read goes through
 * readValue, which requires an open key, the expected type and a size within the buffer limit, and
 * records the type it found in lastType. Integers, booleans and floats share the 4-byte
 * little-endian DWORD path. Every write goes through writeValue, which stores the store's reason
 * in lastError. A key is opened with OpenRegKey, used, then closed by CloseRegKey or by its
 * destructor.
 */
#include "platform/RegKey.h"

#include <bit>
#include <optional>

namespace toliva {
namespace {

// The value when the key is open and the value exists with the expected type
// and fits the read buffer; records the type found in the key.
std::optional<QByteArray> readValue(RegKey& key, const QString& name, uint32_t type) {
    // Set to the expected type first, so a closed key or a missing value leaves lastType at that
    // type.
    key.lastType = type;
    if (!key.opened) return std::nullopt;
    auto v = RegistryStore::instance().query(key.path, name);
    if (!v) return std::nullopt;
    key.lastType = v->type;
    // For example, a string longer than 260 units plus its terminator (522 bytes) counts as
    // missing.
    if (v->type != type || v->data.size() > kRegValueBufferBytes) return std::nullopt;
    return std::move(v->data);
}

std::optional<uint32_t> readDword(RegKey& key, const QString& name) {
    auto data = readValue(key, name, REG_DWORD);
    // A DWORD of any other length counts as missing.
    if (!data || data->size() != 4) return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(data->constData());
    // Little-endian: the bytes 01 02 00 00 give 0x201, which is 513.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool writeValue(RegKey& key, const QString& name, uint32_t type, const QByteArray& data) {
    key.lastType = type;
    if (!key.opened) return false;
    const RegWriteResult written = RegistryStore::instance().set(key.path, name, type, data);
    // Replaced on every write with the store's reason for that write.
    key.lastError = written.reason;
    return written.ok;
}

}  // namespace

RegKey::~RegKey() { CloseRegKey(*this); }

bool OpenRegKey(const QString& subkey, RegKey& key) {
    // Clears the previous path, flag and error before the new key is opened.
    CloseRegKey(key);
    key.lastType = REG_SZ;
    RegistryStore& store = RegistryStore::instance();
    if (store.keyExists(subkey)) {
        key.opened = true;
    } else {
        // On failure, lastError keeps the store's reason and path stays empty.
        const RegWriteResult created = store.createKey(subkey);
        key.opened = created.ok;
        key.lastError = created.reason;
    }
    if (key.opened) key.path = subkey;
    return key.opened;
}

void CloseRegKey(RegKey& key) {
    key.opened = false;
    key.path.clear();
    key.lastError.clear();
}

bool ReadRegString(RegKey& key, const QString& name, QString& out, const QString& def) {
    auto data = readValue(key, name, REG_SZ);
    if (!data) {
        out = def;
        return false;
    }
    out = RegistryStore::decodeString(*data);
    return true;
}

bool ReadRegDword(RegKey& key, const QString& name, int& out, int def) {
    const auto v = readDword(key, name);
    // Values above INT_MAX wrap around: 0xFFFFFFFF reads as -1.
    out = v ? int(*v) : def;
    return v.has_value();
}

bool ReadRegFloat(RegKey& key, const QString& name, float& out, float def) {
    const auto v = readDword(key, name);
    // The stored bits are reinterpreted as a float: 0x3F800000 gives 1.0f.
    out = v ? std::bit_cast<float>(*v) : def;
    return v.has_value();
}

// Returns the value itself rather than success; any nonzero DWORD reads as true.
bool ReadRegBool(RegKey& key, const QString& name, bool def) {
    const auto v = readDword(key, name);
    return v ? *v != 0 : def;
}

bool WriteRegString(RegKey& key, const QString& name, const QString& text) {
    return writeValue(key, name, REG_SZ, RegistryStore::encodeString(text.left(kRegStringMaxChars)));
}

bool WriteRegDword(RegKey& key, const QString& name, int value) {
    return writeValue(key, name, REG_DWORD, RegistryStore::encodeDword(uint32_t(value)));
}

bool WriteRegBool(RegKey& key, const QString& name, bool value) { return WriteRegDword(key, name, value ? 1 : 0); }

bool WriteRegFloat(RegKey& key, const QString& name, float value) {
    // Passes the float's raw bits through as an int, so ReadRegFloat gets back the same value.
    return WriteRegDword(key, name, std::bit_cast<int>(value));
}

bool WriteRegValue(RegKey& key, const QString& name, const RegValue& value) {
    // The type and bytes are stored exactly as given, with no check of length or type.
    return writeValue(key, name, value.type, value.data);
}

}  // namespace toliva
