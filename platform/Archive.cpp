/*
 * Implements Archive, a little-endian reader and writer over one QByteArray: a caller's buffer,
 * the archive's own copy of given bytes, or a file's whole contents. Every read goes through take,
 * which throws EndOfFile past the end; every write goes through put, which appends. A file opened
 * for storing collects its bytes in m_own and writes them only when close is called. Counts read
 * from the data are checked with requireItems before anything is allocated for them.
 */
#include "Archive.h"

#include "SafeFile.h"

#include <QStringDecoder>

#include <cstring>

namespace toliva {

FileException::FileException(Cause cause, const QString& path, const QString& reason)
    : std::runtime_error(
          (QLatin1String(cause == CannotOpen ? "cannot open " : "cannot write ") + path + QLatin1String(": ") + reason)
              .toStdString()),
      m_cause(cause),
      m_path(path),
      m_reason(reason) {}

Archive::Archive(Mode mode) : m_mode(mode) {}

Archive::Archive(QByteArray* buffer, Mode mode) : m_mode(mode), m_buf(buffer) {}

Archive::Archive(const QByteArray& bytes) : m_mode(Load), m_own(bytes) { m_buf = &m_own; }

// When the source read its own m_own, m_buf is pointed at this object's m_own, since the old
// pointer would refer to the moved-from member.
Archive::Archive(Archive&& o) noexcept
    : m_mode(o.m_mode),
      m_own(std::move(o.m_own)),
      m_buf(o.m_buf == &o.m_own ? &m_own : o.m_buf),
      m_pos(o.m_pos),
      m_path(std::move(o.m_path)),
      m_closed(o.m_closed) {
    o.m_buf = nullptr;
    // The source ends with no buffer and marked closed, so close on it does nothing.
    o.m_closed = true;
}

Archive::~Archive() = default;

Archive Archive::openFile(const QString& path, Mode mode, FileStamp* stamp) {
    Archive ar(mode);
    // The private constructor leaves m_buf null; file archives always work in m_own.
    ar.m_buf = &ar.m_own;
    if (path.isEmpty()) throw FileException(FileException::CannotOpen, path, QStringLiteral("no file name"));
    if (mode == Load) {
        QString reason;
        if (!ReadFileCapped(path, kMaxInputFileBytes, &ar.m_own, &reason, stamp))
            throw FileException(FileException::CannotOpen, path, reason);
    } else {
        ar.m_path = path;
    }
    return ar;
}

void Archive::close() {
    if (m_mode != Store || m_path.isEmpty() || m_closed) return;
    // Marked closed before writing, so after a failed write a later close does not try again.
    m_closed = true;
    QString reason;
    if (!WriteFileSafely(m_path, *m_buf, &reason)) throw FileException(FileException::CannotWrite, m_path, reason);
}

qint64 Archive::bytesLeft() const {
    if (!m_buf) return 0;
    // While storing this is m_pos, the bytes written by this archive, not counting any a caller's
    // buffer already held.
    return m_mode == Load ? m_buf->size() - m_pos : m_pos;
}

void Archive::requireItems(qint64 count, qint64 itemSize) const {
    if (m_mode != Load) return;
    if (count < 0) throw ArchiveException(ArchiveException::BadFormat, "negative count in archive");
    // Dividing the bytes left instead of multiplying keeps a huge count from overflowing: 1000
    // items of 2 bytes with 1500 left fails because 1000 > 750. An itemSize of 0 or less skips
    // this check.
    if (itemSize > 0 && count > bytesLeft() / itemSize)
        throw ArchiveException(ArchiveException::EndOfFile, "count exceeds the bytes left in archive");
}

const char* Archive::take(qint64 size) {
    if (m_mode != Load) throw ArchiveException(ArchiveException::WrongMode, "read on a storing archive");
    // The bytes left, as bytesLeft() counts them while loading.
    if (size < 0 || !m_buf || size > m_buf->size() - m_pos)
        throw ArchiveException(ArchiveException::EndOfFile, "unexpected end of archive");
    const char* p = m_buf->constData() + m_pos;
    m_pos += size;
    return p;
}

void Archive::put(const void* data, qint64 size) {
    if (m_mode != Store) throw ArchiveException(ArchiveException::WrongMode, "write on a loading archive");
    // Grown in place rather than through append, which goes the general
    // insert path for every value; resize grows the capacity geometrically
    // and keeps the size exact after every value.
    if (size > 0) {
        const qsizetype at = m_buf->size();
        m_buf->resize(at + size);
        // put is the only write path, so m_pos advances by exactly the bytes appended.
        std::memcpy(m_buf->data() + at, data, size_t(size));
    }
    m_pos += size;
}

void Archive::writeU8(uint8_t v) { put(&v, 1); }

void Archive::writeU16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    put(b, 2);
}

void Archive::writeU32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    put(b, 4);
}

void Archive::writeF32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    writeU32(bits);
}

void Archive::writeF64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // The low word goes first, matching readF64, which joins lo and hi in that order.
    writeU32(uint32_t(bits));
    writeU32(uint32_t(bits >> 32));
}

void Archive::writeBytes(const void* data, qint64 size) { put(data, size); }

void Archive::writeString(const QString& s) {
    const qint64 n = s.size();
    writeU8(0xFF);
    writeU16(0xFFFE);
    // "abc" is stored as FF FE FF 03 followed by 61 00 62 00 63 00; a 300-unit string gets FF then
    // the two bytes 2C 01 as its length.
    if (n < 0xFF) {
        writeU8(uint8_t(n));
    } else if (n < 0xFFFE) {
        writeU8(0xFF);
        writeU16(uint16_t(n));
    } else {
        writeU8(0xFF);
        writeU16(0xFFFF);
        writeU32(uint32_t(n));
    }
    for (QChar c : s) writeU16(c.unicode());
}

uint8_t Archive::readU8() { return static_cast<uint8_t>(*take(1)); }

uint16_t Archive::readU16() {
    auto p = reinterpret_cast<const uint8_t*>(take(2));
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Archive::readU32() {
    auto p = reinterpret_cast<const uint8_t*>(take(4));
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float Archive::readF32() {
    uint32_t bits = readU32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double Archive::readF64() {
    uint64_t lo = readU32();
    uint64_t hi = readU32();
    uint64_t bits = lo | (hi << 32);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void Archive::readBytes(void* data, qint64 size) {
    const char* p = take(size);
    if (size > 0) std::memcpy(data, p, size_t(size));
}

QByteArray Archive::readByteArray(qint64 size) {
    requireItems(size, 1);
    const char* p = take(size);
    return QByteArray(p, size);
}

QByteArray Archive::readSharedBytes(qint64 size) {
    requireItems(size, 1);
    const qint64 at = m_pos;
    take(size);
    // at is taken before take advances m_pos, so the slice starts at the first byte that was
    // consumed.
    return SharedSlice(*m_buf, qsizetype(at), qsizetype(size));
}

QByteArray SharedSlice(const QByteArray& whole, qsizetype offset, qsizetype size) {
    // Empty or out-of-range requests give an empty array, and an exact whole is returned as
    // itself, shared.
    if (size <= 0 || offset < 0 || offset > whole.size() || size > whole.size() - offset) return QByteArray();
    if (offset == 0 && size == whole.size()) return whole;
    // A new reference to whole's block, pointing at the part.
    QByteArray::DataPointer part = const_cast<QByteArray&>(whole).data_ptr();
    // Without a d pointer there is no block to share, so the bytes are copied.
    if (!part.d) return QByteArray(whole.constData() + offset, size);
    part.ptr += offset;
    part.size = size;
    return QByteArray(std::move(part));
}

QString Archive::readString() {
    bool unicode = false;
    uint32_t n = 0;
    for (;;) {
        uint8_t b = readU8();
        // A first byte below 0xFF is the whole length, which is how an unmarked 8-bit string
        // begins.
        if (b < 0xFF) {
            n = b;
            break;
        }
        uint16_t w = readU16();
        // 0xFFFE is the Unicode marker, and another length prefix follows it; a second marker in
        // the same string is rejected.
        if (w == 0xFFFE) {
            if (unicode) throw ArchiveException(ArchiveException::BadFormat, "repeated string marker");
            unicode = true;
            continue;
        }
        if (w < 0xFFFF) {
            n = w;
            break;
        }
        n = readU32();
        break;
    }
    if (unicode) {
        // Checked before the QString of n units is allocated, so a forged length cannot force a
        // large allocation.
        requireItems(n, 2);
        QString s(qsizetype(n), Qt::Uninitialized);
        for (uint32_t i = 0; i < n; ++i) s[qsizetype(i)] = QChar(readU16());
        return s;
    }
    requireItems(n, 1);
    return DecodeEightBitString(QByteArrayView(take(n), qsizetype(n)));
}

QString DecodeEightBitString(QByteArrayView bytes) {
    // Files written on one system are read on others: the one 8-bit form
    // every system shares is UTF-8; older files that are not UTF-8 keep
    // their bytes, one character each.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // On any decoding error the whole byte run is taken as Latin-1, one character per byte.
    if (utf8.hasError()) return QString::fromLatin1(bytes);
    return text;
}

}  // namespace toliva
