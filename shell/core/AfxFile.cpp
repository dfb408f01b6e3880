/*
 * Reads and writes the equation document file, whose archive holds the equation, an optional
 * metafile and the two extents, either bare or as the "Contents" stream of a compound file.
 * ReadAfxFile takes a capped file read, pulls the archive out through ArchiveOfDocumentFile and
 * parses it into a scratch AfxContent with ReadAfxArchive. WriteAfxFile wraps archive bytes,
 * usually from AfxArchiveBytes, with WrapInCompoundFile and hands them to WriteFileSafely. libgsf
 * is opened at run time by gsf() on the first compound file, and GRef releases each of its objects
 * through that same table.
 */
#include "shell/core/AfxFile.h"

#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/Archive.h"
#include "platform/LoadedLibrary.h"
#include "platform/SafeFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <exception>
#include <mutex>
#include <new>
#include <utility>

namespace toliva {

namespace {

// The first bytes of every compound file.
constexpr char kCompoundMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The length excludes the string literal's terminating zero, so only the signature bytes are
// compared.
constexpr qsizetype kCompoundMagicSize = sizeof(kCompoundMagic) - 1;

// libgsf, loaded and set up by the first compound file read or written:
// the program starts without mapping and relocating it and the libraries it
// brings (GIO, GObject, libxml2, ...). Only files of embedded objects are
// compound files.
struct GsfLibrary {
    decltype(&gsf_init) init;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_error_free) errorFree;
    decltype(&gsf_output_memory_new) outputMemoryNew;
    decltype(&gsf_outfile_msole_new) outfileMsoleNew;
    decltype(&gsf_outfile_new_child) outfileNewChild;
    decltype(&gsf_output_write) outputWrite;
    decltype(&gsf_output_close) outputClose;
    decltype(&gsf_output_is_closed) outputIsClosed;
    decltype(&gsf_output_memory_get_bytes) outputMemoryGetBytes;
    decltype(&gsf_output_size) outputSize;
    decltype(&gsf_input_memory_new) inputMemoryNew;
    decltype(&gsf_infile_msole_new) infileMsoleNew;
    decltype(&gsf_infile_child_by_name) infileChildByName;
    decltype(&gsf_input_size) inputSize;
    decltype(&gsf_input_read) inputRead;
};

// The library, set up; null when it cannot be loaded.
const GsfLibrary* gsf() {
    // A function-local static runs the lambda once, even when threads race here, so a failed load
    // is kept as null and is never retried.
    static const GsfLibrary* loaded = []() -> const GsfLibrary* {
        void* handle = OpenLibraryOnUse("libgsf-1.so.114");
        if (!handle) return nullptr;
        // Static so that the returned pointer outlives the lambda.
        static GsfLibrary g;
        const bool all = ResolveFunction(handle, "gsf_init", g.init) &&
                         ResolveFunction(handle, "g_object_unref", g.objectUnref) &&
                         ResolveFunction(handle, "g_error_free", g.errorFree) &&
                         ResolveFunction(handle, "gsf_output_memory_new", g.outputMemoryNew) &&
                         ResolveFunction(handle, "gsf_outfile_msole_new", g.outfileMsoleNew) &&
                         ResolveFunction(handle, "gsf_outfile_new_child", g.outfileNewChild) &&
                         ResolveFunction(handle, "gsf_output_write", g.outputWrite) &&
                         ResolveFunction(handle, "gsf_output_close", g.outputClose) &&
                         ResolveFunction(handle, "gsf_output_is_closed", g.outputIsClosed) &&
                         ResolveFunction(handle, "gsf_output_memory_get_bytes", g.outputMemoryGetBytes) &&
                         ResolveFunction(handle, "gsf_output_size", g.outputSize) &&
                         ResolveFunction(handle, "gsf_input_memory_new", g.inputMemoryNew) &&
                         ResolveFunction(handle, "gsf_infile_msole_new", g.infileMsoleNew) &&
                         ResolveFunction(handle, "gsf_infile_child_by_name", g.infileChildByName) &&
                         ResolveFunction(handle, "gsf_input_size", g.inputSize) &&
                         ResolveFunction(handle, "gsf_input_read", g.inputRead);
        // gsf_init is called only when every one of the symbols resolved; a library missing any of
        // them counts as absent.
        if (!all) return nullptr;
        g.init();
        return &g;
    }();
    return loaded;
}

// Owns one reference to a GLib object.
template <typename T>
class GRef {
public:
    explicit GRef(T* object = nullptr) : m_object(object) {}
    ~GRef() {
        // Only built from objects made through gsf(), so the table is loaded whenever m_object is
        // set.
        if (m_object) gsf()->objectUnref(m_object);
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object;
};

// Clears the equation's being-loaded-from-a-document mark on every way out.
class LoadingMark {
public:
    // The destructor clears the flag even when LoadEquation throws, so a failed read never leaves
    // the equation marked.
    explicit LoadingMark(EqModel* eq) : m_eq(eq) { m_eq->warnNewerVersion = 1; }
    ~LoadingMark() { m_eq->warnNewerVersion = 0; }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    EqModel* m_eq;
};

// Returns false so that callers can write "return fail(reason, ...)"; a null reason is allowed.
bool fail(QString* reason, const QString& text) {
    if (reason) *reason = text;
    return false;
}

bool isCompoundFile(const QByteArray& bytes) {
    // The size test comes first, so input shorter than the signature is a bare archive.
    return bytes.size() >= kCompoundMagicSize && bytes.startsWith(QByteArrayView(kCompoundMagic, kCompoundMagicSize));
}

}  // namespace

void ReadAfxArchive(Archive& ar, AfxContent& out) {
    auto eq = std::make_unique<EqModel>();
    {
        // Scoped to LoadEquation alone: the mark is cleared before the metafile and extents are
        // read.
        LoadingMark mark(eq.get());
        LoadEquation(eq.get(), ar);
    }
    QByteArray cache;
    if (ar.readU8() != 0) {
        const int32_t size = ar.readI32();
        // The size is checked against the bytes still unread before anything is allocated, so a
        // corrupt size such as 0x7FFFFFFF throws instead of reserving 2 GB. Zero is allowed and
        // leaves the cache empty.
        if (size < 0 || size > ar.bytesLeft())
            throw ArchiveException(ArchiveException::BadFormat, "metafile size beyond the document");
        if (size > 0) cache = ar.readByteArray(size);
    }
    const float extentX = ar.readF32();
    const float extentY = ar.readF32();

    // out is assigned only after every read has succeeded, so a throw from any read leaves it
    // untouched.
    out.equation = std::move(eq);
    out.metafileCache = std::move(cache);
    out.extentX = extentX;
    out.extentY = extentY;
}

void WriteAfxArchive(Archive& ar, EqModel* eq, float extentX, float extentY) {
    SaveEquation(eq, ar);
    // A reader of this archive takes the 0 flag as no cache: it reads no size and leaves
    // metafileCache empty.
    ar.writeU8(0);  // no metafile: the container asks for a fresh picture
    ar.writeF32(extentX);
    ar.writeF32(extentY);
}

QByteArray AfxArchiveBytes(EqModel* eq, float extentX, float extentY) {
    QByteArray bytes;
    // Store mode writes into bytes, which hold the whole archive once WriteAfxArchive returns.
    Archive ar(&bytes, Archive::Store);
    WriteAfxArchive(ar, eq, extentX, extentY);
    return bytes;
}

QByteArray WrapInCompoundFile(const QByteArray& archive) {
    const GsfLibrary* g = gsf();
    if (!g) return {};
    GRef<GsfOutput> sink(g->outputMemoryNew());
    // Any failure returns an empty array, which WriteAfxFile treats as the compound file not being
    // made.
    if (!sink) return {};
    bool ok = false;
    {
        GRef<GsfOutfile> ole(g->outfileMsoleNew(sink.get()));
        if (!ole) return {};
        {
            // The inner scope drops the child stream's reference before the outfile is closed.
            GRef<GsfOutput> contents(g->outfileNewChild(ole.get(), kAfxContentsStream, FALSE));
            if (contents) {
                // An empty archive skips the write and yields an empty "Contents" stream, which
                // ArchiveOfDocumentFile reads back as an empty archive.
                ok = archive.isEmpty() || g->outputWrite(contents.get(), size_t(archive.size()),
                                                         reinterpret_cast<const guint8*>(archive.constData()));
                // The close comes before "&& ok" so that it always runs, even after a failed
                // write.
                ok = g->outputClose(contents.get()) && ok;
            }
        }
        // An outfile is an output (its first member), as GSF_OUTPUT would
        // check through GObject's type system.
        ok = g->outputClose(reinterpret_cast<GsfOutput*>(ole.get())) && ok;
    }
    // Closing the outfile may already have closed the memory sink; closing it a second time is
    // avoided.
    if (!g->outputIsClosed(sink.get())) ok = g->outputClose(sink.get()) && ok;
    if (!ok) return {};
    // The sink still owns these bytes, so they are copied into the QByteArray before the sink's
    // GRef releases it.
    const guint8* bytes = g->outputMemoryGetBytes(reinterpret_cast<GsfOutputMemory*>(sink.get()));
    const gsf_off_t size = g->outputSize(sink.get());
    if (!bytes || size <= 0) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

bool ArchiveOfDocumentFile(const QByteArray& fileBytes, QByteArray* archive, QString* reason) {
    if (!isCompoundFile(fileBytes)) {
        *archive = fileBytes;
        return true;
    }
    const GsfLibrary* g = gsf();
    if (!g) return fail(reason, QStringLiteral("the compound file cannot be read without libgsf"));
    GRef<GsfInput> input(
        g->inputMemoryNew(reinterpret_cast<const guint8*>(fileBytes.constData()), fileBytes.size(), FALSE));
    if (!input) return fail(reason, QStringLiteral("the compound file cannot be read"));
    GError* error = nullptr;
    GRef<GsfInfile> ole(g->infileMsoleNew(input.get(), &error));
    if (!ole) {
        // The message is copied out before errorFree releases the GError that owns it.
        const QString message = error ? QString::fromUtf8(error->message) : QString();
        if (error) g->errorFree(error);
        return fail(reason, message.isEmpty() ? QStringLiteral("the compound file is damaged")
                                              : QStringLiteral("the compound file is damaged: %1").arg(message));
    }
    GRef<GsfInput> contents(g->infileChildByName(ole.get(), kAfxContentsStream));
    if (!contents)
        return fail(reason, QStringLiteral("the compound file holds no \"%1\" stream").arg(kAfxContentsStream));
    // A stream's blocks lie in the file, so no stream is longer than the file.
    const gsf_off_t size = g->inputSize(contents.get());
    // This bound also caps the allocation below at the file's own size, whatever size the stream's
    // header claims.
    if (size < 0 || size > fileBytes.size())
        return fail(reason, QStringLiteral("the compound file's \"%1\" stream is damaged").arg(kAfxContentsStream));
    // Left uninitialised because inputRead fills every byte; a zero size skips the read and gives
    // an empty archive.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (size > 0 && !g->inputRead(contents.get(), size_t(size), reinterpret_cast<guint8*>(bytes.data())))
        return fail(reason, QStringLiteral("the compound file's \"%1\" stream is damaged").arg(kAfxContentsStream));
    *archive = std::move(bytes);
    // *archive is written only here, so every failure path leaves it unchanged.
    return true;
}

std::unique_ptr<EqModel> EquationFromDocumentFile(const QByteArray& fileBytes) {
    QByteArray archive;
    // No reason is asked for, because only success matters to this caller.
    if (!ArchiveOfDocumentFile(fileBytes, &archive, nullptr)) return nullptr;
    AfxContent content;
    try {
        Archive ar(archive);
        ReadAfxArchive(ar, content);
    } catch (const ArchiveException&) {
        return nullptr;
    }
    return std::move(content.equation);
}

bool ReadAfxFile(const QString& path, AfxContent& out, QString* reason) {
    QByteArray fileBytes;
    if (!ReadFileCapped(path, kMaxInputFileBytes, &fileBytes, reason)) return false;
    // Contents that do not read are told as a damaged file in the user's
    // language; the details are for the ones who read the code.
    QByteArray archive;
    if (!ArchiveOfDocumentFile(fileBytes, &archive, nullptr)) return fail(reason, DamagedFileText());
    // Drops this reference to the file's bytes, because only archive is needed for the parse.
    fileBytes = QByteArray();
    AfxContent scratch;
    try {
        Archive ar(archive);
        ReadAfxArchive(ar, scratch);
    } catch (const ArchiveException&) {
        return fail(reason, DamagedFileText());
    } catch (const std::bad_alloc&) {
        return fail(reason, QStringLiteral("not enough memory to read the document"));
    } catch (const std::exception& e) {
        return fail(reason, QStringLiteral("the document cannot be read (%1)").arg(QString::fromUtf8(e.what())));
    }
    // out is replaced only after a full read into scratch, so a failure leaves the caller's
    // content as it was.
    out = std::move(scratch);
    return true;
}

bool WriteAfxFile(const QString& path, const QByteArray& archive, QString* reason) {
    const QByteArray bytes = WrapInCompoundFile(archive);
    if (bytes.isEmpty()) return fail(reason, QStringLiteral("the compound file could not be made"));
    return WriteFileSafely(path, bytes, reason);
}

}  // namespace toliva
