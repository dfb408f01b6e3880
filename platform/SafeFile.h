// Whole-file reading and writing for every file the programs save or read
// whole.
//
// Writing never loses work: WriteFileSafely writes the new contents to a
// temporary file in the target's folder, checks every write, forces the data
// to the disk and only then renames the temporary file over the target. A
// full disk, a file-size limit or an input/output error leaves the old file
// as it was and reports what happened: the common reasons (not found, no
// permission, disk full, read-only) in the application's language, the
// system's own text for the rest. Only a regular file is replaced: an existing target that
// is a device, a FIFO, a folder or a socket is refused ("not a regular file").
// A symbolic link is followed: the file it names is replaced, the link stays.
// The new file keeps the old one's permissions.
//
// Reading is capped: ReadFileCapped refuses a file larger than the cap it is
// given before it allocates, so hostile input cannot make a reader take
// memory without bound. Every file is opened for reading through
// OpenFileForReading, which never waits: a FIFO, a device, a socket or a
// folder is refused ("not a regular file", in the application's language)
// before anything is read, so a named pipe given as a document cannot hold
// the program in open() or read() forever.
//
// File names: the system's names are bytes, usually but not always UTF-8.
// DecodeFileName keeps every byte that is not part of valid UTF-8 as a lone
// surrogate U+DC80..U+DCFF and EncodeFileName gives the byte back, so any name
// the system hands over opens the same file again. For valid UTF-8 both agree
// with QFile::decodeName and QFile::encodeName. The functions here open files
// through EncodeFileName.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QImage;

namespace toliva {

// The largest equation stream, data file or text file read whole: 64 MiB.
// The largest real ones (symbol library, pictures, formula lists) stay far
// below 1 MiB; the cap only keeps hostile input from taking memory.
constexpr qint64 kMaxInputFileBytes = qint64(64) << 20;

// The reason for a system error number (errno): a text of the language file
// "LANG_07.xml" (group "gERR_1") in the application's language for a file or
// folder that does not exist, a missing permission, a full disk and a
// read-only disk; the system's text for every other number.
QString FileErrorText(int error);
// The reason for a document whose contents cannot be read, in the
// application's language.
QString DamagedFileText();
// The reason for a path that names a folder, a FIFO, a device or a socket
// where a file is read or written, in the application's language.
QString NotRegularFileText();

// Opens the regular file at path for reading (close-on-exec) without ever
// blocking: it is opened non-blocking, checked to be a regular file, and
// only then switched back to blocking reads. Returns the descriptor, or -1
// with the reason in *reason (may be null).
int OpenFileForReading(const QString& path, QString* reason);
// True when path names a regular file (a symbolic link is followed).
bool IsRegularFile(const QString& path);

// The name as the system spells it, and back (see above).
QString DecodeFileName(QByteArrayView native);
QByteArray EncodeFileName(const QString& path);
// A path as Qt shows it (QFile::decodeName turns each byte that is not valid
// UTF-8 into U+FFFD) given back as the file it names: when path names nothing
// as it stands, each of its parts that does not exist is looked up among its
// folder's entries by the name Qt shows for them; with exactly one such entry
// the part becomes that entry's own bytes (see DecodeFileName). Any other
// path comes back as it is.
QString ResolveShownFileName(const QString& path);

// How old a temporary file of WriteFileSafely must be to count as left over
// from a save that was killed when its writer is not known: a day.
constexpr qint64 kStaleTemporarySeconds = 24 * 60 * 60;
// The temporary file of WriteFileSafely for a save into folder (the system's
// bytes) by the process pid: ".toliva-save-<pid>-<hex>.tmp" with a random
// hex part.
QByteArray TemporaryFileName(const QByteArray& folder, qint64 pid);
// Removes leftovers of killed saves in the folder (the system's bytes):
// regular files of this user named as TemporaryFileName names them whose
// writing process no longer runs, and any temporary file of WriteFileSafely
// (also the older ".toliva-save-<hex>.tmp") last changed more than
// olderThanSeconds ago. A save in progress of a running process stays.
// WriteFileSafely does this once per folder and process, the first time it
// saves there; the programs also do it at start-up in the folders they save
// into.
void RemoveStaleTemporaryFiles(const QByteArray& folder, qint64 olderThanSeconds);

// RemoveStaleTemporaryFiles for each folder (as the program spells it);
// later saves there do not look again. The programs call it at start-up
// with the folders they save into.
void RemoveLeftoverSaves(const QStringList& folders);

// Replaces (or creates) the file at path with bytes, as described above.
// Returns false with the reason in *reason (may be null) when the file could
// not be written; the old file is then unchanged. An empty path is refused.
bool WriteFileSafely(const QString& path, QByteArrayView bytes, QString* reason);

// The picture in the file at path (read with ReadFileCapped, decoded as
// format or as its contents tell when format is null); null when the file
// cannot be read or decoded. With a format only Qt's reader of that format
// ("BMP", "PNG") is asked: a reader left to guess asks every installed image
// plug-in first, which loads all of them (and the libraries they need) on
// the first picture read, and the program's own pictures need none of them.
QImage ReadImageFile(const QString& path, const char* format = nullptr);

// Encodes image as PNG in memory and writes it with WriteFileSafely; false
// with the reason when the encoder fails or the file cannot be written.
bool WritePngFileSafely(const QString& path, const QImage& image, QString* reason);

// What tells one version of a file from another without reading it: the
// file's identity, size and times of its last change. Two stamps of the same
// path that are equal (and valid) name the same, unchanged contents: a write
// in place changes the times, a file put in its place the identity.
struct FileStamp {
    bool valid = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0, modifiedNs = 0, changedNs = 0;
    // When the stamp was taken (not compared).
    qint64 takenNs = 0;
    // The file had not changed for a while when the stamp was taken: a
    // write in place within the same tick of the file system's clock (which
    // leaves the times as they were) cannot follow unseen. Only such a stamp
    // may stand for the contents.
    bool settled() const;
    bool operator==(const FileStamp& o) const {
        return valid && o.valid && device == o.device && inode == o.inode && size == o.size &&
               modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
// The stamp of the file at path now; not valid when there is none.
FileStamp FileStampOf(const QString& path);
// Whether the file at path is still the one stamped (a settled stamp), so
// that its contents need not be read again to know it.
bool FileUnchangedSince(const QString& path, const FileStamp& stamp);

// Reads the whole file at path into *bytes. Returns false with the reason in
// *reason (may be null) when it cannot be opened or read, or holds more than
// maxBytes (the reason then names both sizes). *stamp (may be null) gets the
// stamp of the file as it was opened.
bool ReadFileCapped(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason,
                    FileStamp* stamp = nullptr);

// Makes room for size bytes in the empty *bytes, asking the system for large
// pages where it can: filling tens of megabytes of fresh memory page by page
// costs more than reading them from a file.
void ReserveLarge(QByteArray* bytes, qsizetype size);

}  // namespace toliva
