#include "SafeFile.h"

#include "LangTable.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStringList>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toliva {
namespace {

// Lone surrogates U+DC80..U+DCFF stand for the bytes 0x80..0xFF that are not
// part of valid UTF-8.
constexpr char16_t kByteEscape = 0xDC00;

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at p (at most n bytes), 0 when none.
int validSequence(const uint8_t* p, qsizetype n, char32_t* code) {
    const uint8_t b = p[0];
    if (b < 0x80) {
        *code = b;
        return 1;
    }
    int length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong forms
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high) return 0;
    char32_t c = b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i])) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    *code = c;
    return length;
}

void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

bool fail(QString* reason, const QString& text) {
    if (reason) *reason = text;
    return false;
}

bool failWithError(QString* reason, int error) { return reason ? fail(reason, FileErrorText(error)) : false; }

// The items of group "gERR_1" in "LANG_07.xml", with the text used when the
// language file has none.
enum FileErrorItem { ErrNotFound = 1, ErrNoPermission, ErrDiskFull, ErrReadOnly, ErrDamaged, ErrNotRegular };

QString fileErrorItem(FileErrorItem item) {
    static const char* const kFallback[] = {
        "",
        "The file or folder does not exist.",
        "You have no permission to use this file or folder.",
        "There is not enough space on the disk.",
        "The disk or folder is read-only.",
        "The file is damaged or is not a Toliva document.",
        "This is not a regular file: a folder, a pipe or a device cannot be opened as a file.",
    };
    // Reading the language file may fail and ask for the reason in turn: that
    // inner reason is the built-in text.
    static thread_local bool looking = false;
    QString text;
    if (!looking) {
        looking = true;
        text = LangText(QStringLiteral("LANG_07.xml"), QStringLiteral("gERR_1"), item);
        looking = false;
    }
    return text.isEmpty() ? QString::fromLatin1(kFallback[item]) : text;
}

QString tooLarge(qint64 size, qint64 maxBytes) {
    return size >= 0 ? QStringLiteral("the file is %1 bytes, more than the limit of %2 bytes").arg(size).arg(maxBytes)
                     : QStringLiteral("the file is larger than the limit of %1 bytes").arg(maxBytes);
}

}  // namespace

QString FileErrorText(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return fileErrorItem(ErrNotFound);
    case EACCES:
    case EPERM: return fileErrorItem(ErrNoPermission);
    case ENOSPC:
    case EDQUOT: return fileErrorItem(ErrDiskFull);
    case EROFS: return fileErrorItem(ErrReadOnly);
    default: return QString::fromStdString(std::system_category().message(error));
    }
}

QString DamagedFileText() { return fileErrorItem(ErrDamaged); }

QString NotRegularFileText() { return fileErrorItem(ErrNotRegular); }

int OpenFileForReading(const QString& path, QString* reason) {
    if (path.isEmpty()) {
        fail(reason, QStringLiteral("no file name"));
        return -1;
    }
    // Non-blocking: opening a FIFO for reading otherwise waits for a writer,
    // and a device may wait for its hardware.
    const QByteArray native = EncodeFileName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all (ENXIO): said as what it is.
        struct stat st;
        if (error == ENXIO && ::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            fail(reason, NotRegularFileText());
        else failWithError(reason, error);
        return -1;
    }
    struct stat st;
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (!error && !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(reason, NotRegularFileText());
        return -1;
    }
    const int flags = error ? -1 : ::fcntl(fd, F_GETFL);
    if (!error && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) error = errno;
    if (error) {
        ::close(fd);
        failWithError(reason, error);
        return -1;
    }
    return fd;
}

bool IsRegularFile(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// The file a write to native replaces: native itself, or the file a symbolic
// link names. Refuses anything but a regular file or a missing one.
bool writeTarget(QByteArray* native, mode_t* mode, bool* exists, QString* reason) {
    struct stat st;
    *exists = ::stat(native->constData(), &st) == 0;
    if (!*exists) {
        if (errno != ENOENT) return failWithError(reason, errno);
        // A symbolic link naming nothing is not replaced by a file either.
        if (::lstat(native->constData(), &st) == 0) return fail(reason, NotRegularFileText());
        return true;
    }
    if (!S_ISREG(st.st_mode)) return fail(reason, NotRegularFileText());
    // A file the user made read-only is not replaced, even though the new
    // contents would only be renamed over it. The mode bits decide for a
    // file no one may write (they hold for the super-user too); access()
    // answers the rest (owner, group, access lists).
    if ((st.st_mode & 0222) == 0 || (::access(native->constData(), W_OK) != 0 && errno == EACCES))
        return failWithError(reason, EACCES);
    *mode = st.st_mode & 07777;
    struct stat link;
    if (::lstat(native->constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(native->constData(), nullptr);
        if (!resolved) return failWithError(reason, errno);
        *native = QByteArray(resolved);
        std::free(resolved);
    }
    return true;
}

// Writes all of bytes to fd; 0 or the error number.
int writeAll(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

// The temporary files of WriteFileSafely: ".toliva-save-" + the writer's
// process id in decimal + "-" + up to eight lower-case hex digits + ".tmp".
// Files of older versions have no process id: ".toliva-save-<hex>.tmp".
constexpr char kTempPrefix[] = ".toliva-save-";
constexpr char kTempSuffix[] = ".tmp";

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Whether name is a temporary file of WriteFileSafely; *pid is its writer,
// or -1 when the name does not tell.
bool isOwnTemporaryName(const char* name, long long* pid) {
    const size_t length = std::strlen(name);
    const size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
    if (length <= prefix + suffix) return false;
    if (std::strncmp(name, kTempPrefix, prefix) != 0 || std::strcmp(name + length - suffix, kTempSuffix) != 0)
        return false;
    const std::string_view middle(name + prefix, length - prefix - suffix);
    const size_t dash = middle.find('-');
    std::string_view hex = middle;
    *pid = -1;
    if (dash != std::string_view::npos) {
        const std::string_view digits = middle.substr(0, dash);
        if (digits.empty() || digits.size() > 10 || digits.front() == '0') return false;
        long long value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        *pid = value;
        hex = middle.substr(dash + 1);
    }
    if (hex.empty() || hex.size() > 8) return false;
    for (const char c : hex)
        if (!isLowerHex(c)) return false;
    return true;
}

// Whether the process pid may still run: a process of another user counts
// as running too.
bool processRuns(long long pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    if (pid == ::getpid()) return true;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// The folders whose leftovers this process has already looked for.
std::mutex g_sweptMutex;
std::set<QByteArray> g_sweptFolders;

}  // namespace

QByteArray TemporaryFileName(const QByteArray& folder, qint64 pid) {
    return folder + "/" + kTempPrefix + QByteArray::number(pid) + "-" +
           QByteArray::number(QRandomGenerator::global()->generate(), 16) + kTempSuffix;
}

void RemoveStaleTemporaryFiles(const QByteArray& folder, qint64 olderThanSeconds) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const time_t limit = ::time(nullptr) - time_t(olderThanSeconds);
    while (const dirent* entry = ::readdir(dir)) {
        long long pid = -1;
        if (!isOwnTemporaryName(entry->d_name, &pid)) continue;
        struct stat st;
        // Only a regular file of this name, never what a link points at.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file whose writer is gone was left by a killed save of this
        // user; one of another user, or of a process that runs, may be a
        // save in progress and goes only when it is old.
        const bool writerGone = pid > 0 && st.st_uid == ::geteuid() && !processRuns(pid);
        if (writerGone || st.st_mtime < limit) ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

QString DecodeFileName(QByteArrayView native) {
    QString out;
    out.reserve(native.size());
    const auto* p = reinterpret_cast<const uint8_t*>(native.data());
    const qsizetype n = native.size();
    for (qsizetype i = 0; i < n;) {
        char32_t code = 0;
        const int length = validSequence(p + i, n - i, &code);
        if (length == 0) {
            out.append(QChar(char16_t(kByteEscape | p[i])));
            ++i;
            continue;
        }
        if (code < 0x10000) {
            out.append(QChar(char16_t(code)));
        } else {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        }
        i += length;
    }
    return out;
}

QByteArray EncodeFileName(const QString& path) {
    QByteArray out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = path[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(path[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, path[i + 1].unicode()));
            ++i;
        } else if (u >= (kByteEscape | 0x80) && u <= (kByteEscape | 0xFF)) {
            out.append(char(u & 0xFF));
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

QString ResolveShownFileName(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter)) return path;
    struct stat st;
    if (::lstat(EncodeFileName(path).constData(), &st) == 0) return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QByteArray resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QByteArray lead = i == 0 ? QByteArray() : resolved + '/';
        QByteArray next = lead + EncodeFileName(part);
        if (part.contains(QChar::ReplacementCharacter) && ::lstat(next.constData(), &st) != 0) {
            const QByteArray folder = i == 0 ? QByteArray(".") : resolved.isEmpty() ? QByteArray("/") : resolved;
            QByteArray match;
            int matches = 0;
            if (DIR* dir = ::opendir(folder.constData())) {
                while (const dirent* entry = ::readdir(dir)) {
                    if (QFile::decodeName(entry->d_name) != part) continue;
                    match = entry->d_name;
                    ++matches;
                }
                ::closedir(dir);
            }
            if (matches == 1) next = lead + match;
        }
        resolved = next;
    }
    return DecodeFileName(resolved);
}

void RemoveLeftoverSaves(const QStringList& folders) {
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        QByteArray native = EncodeFileName(folder);
        while (native.size() > 1 && native.endsWith('/')) native.chop(1);
        {
            std::lock_guard lock(g_sweptMutex);
            g_sweptFolders.insert(native);
        }
        RemoveStaleTemporaryFiles(native, kStaleTemporarySeconds);
    }
}

bool WriteFileSafely(const QString& path, QByteArrayView bytes, QString* reason) {
    if (path.isEmpty()) return fail(reason, QStringLiteral("no file name"));
    QByteArray target = EncodeFileName(path);
    mode_t mode = 0666;
    bool exists = false;
    if (!writeTarget(&target, &mode, &exists, reason)) return false;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);

    // A save killed before its rename leaves its temporary file behind: such
    // leftovers are removed the first time this process saves into the
    // folder (never another running copy's save in progress).
    {
        std::lock_guard lock(g_sweptMutex);
        if (g_sweptFolders.insert(folder).second) RemoveStaleTemporaryFiles(folder, kStaleTemporarySeconds);
    }

    // A short name of our own, so that a long target name cannot make it too long.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = TemporaryFileName(folder, qint64(::getpid()));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failWithError(reason, errno);
    }
    if (fd < 0) return failWithError(reason, EEXIST);
    if (exists) ::fchmod(fd, mode);  // best effort: the file is written either way

    int error = writeAll(fd, bytes);
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp.constData(), target.constData()) != 0) error = errno;
    if (error) {
        ::unlink(temp.constData());
        return failWithError(reason, error);
    }
    // The rename reaches the disk with the folder.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool WritePngFileSafely(const QString& path, const QImage& image, QString* reason) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(image))
        return fail(reason, QStringLiteral("the PNG encoder failed on a picture of %1 x %2 pixels: %3")
                                .arg(image.width())
                                .arg(image.height())
                                .arg(writer.errorString()));
    return WriteFileSafely(path, bytes, reason);
}

QImage ReadImageFile(const QString& path, const char* format) {
    QByteArray bytes;
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return {};
    if (!format) return QImage::fromData(bytes);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

namespace {

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.valid = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    stamp.takenNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    return stamp;
}

// How long a file must have stood unchanged for its stamp to be settled:
// well beyond any file system's clock tick.
constexpr qint64 kSettledNs = qint64(2) * 1000000000;

}  // namespace

bool FileStamp::settled() const {
    return valid && takenNs - modifiedNs > kSettledNs && takenNs - changedNs > kSettledNs;
}

bool FileUnchangedSince(const QString& path, const FileStamp& stamp) {
    return stamp.settled() && FileStampOf(path) == stamp;
}

FileStamp FileStampOf(const QString& path) {
    struct stat st;
    if (path.isEmpty() || ::stat(EncodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return stampOf(st);
}

void ReserveLarge(QByteArray* bytes, qsizetype size) {
    bytes->reserve(size);
#ifdef MADV_HUGEPAGE
    // The whole large pages inside the buffer, which is not touched yet.
    constexpr quintptr kLargePage = quintptr(2) << 20;
    const quintptr begin = (quintptr(bytes->data()) + kLargePage - 1) & ~(kLargePage - 1);
    const quintptr end = (quintptr(bytes->data()) + quintptr(size)) & ~(kLargePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), size_t(end - begin), MADV_HUGEPAGE);
#endif
}

bool ReadFileCapped(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason, FileStamp* stamp) {
    const int fd = OpenFileForReading(path, reason);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failWithError(reason, error);
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(reason, tooLarge(st.st_size, maxBytes));
    }
    // Read into the buffer itself, not copied there: one byte more than the
    // file had tells its end, and a file grown since is read on. Small pages:
    // the system fills them as it reads, where asking for large ones made a
    // start with tens of megabytes of notes wait for the system to find and
    // clear them.
    QByteArray out;
    out.reserve(qsizetype(st.st_size) + 1);
    out.resize(qsizetype(st.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == out.size()) out.resize(used + 65536);
        const ssize_t n = ::read(fd, out.data() + used, size_t(out.size() - used));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return failWithError(reason, error);
        }
        if (n == 0) break;
        if (used + n > maxBytes) {
            ::close(fd);
            return fail(reason, tooLarge(-1, maxBytes));
        }
        used += n;
    }
    ::close(fd);
    out.truncate(used);
    *bytes = std::move(out);
    if (stamp) *stamp = stampOf(st);
    return true;
}

}  // namespace toliva
