#include "library/data/FormulaList.h"

#include "library/data/LibraryContext.h"

#include "model/layout/PassStop.h"
#include "model/tree/EqModel.h"
#include "platform/Archive.h"
#include "platform/LangTable.h"
#include "platform/SafeFile.h"
#include "platform/UserFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

namespace toliva {
namespace {

const QString kFailedToOpen = QStringLiteral("failed to open file : ");
// How long a save may spend drawing the pictures still due.
constexpr qint64 kSavePictureMs = 1500;

uint32_t randomNumber(const LibraryContext& context) {
    if (context.random) return context.random();
    static std::mt19937 generator{static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch())};
    return generator();
}

// What tells whether a file still holds the bytes written: their size and
// two hashes of them under different seeds. Quick over tens of megabytes
// (a cryptographic digest took longer than writing them), and nothing but
// another copy of the program writes that file.
QByteArray contentsDigest(const QByteArray& bytes) {
    const QByteArrayView view(bytes);
    const quint64 parts[3] = {quint64(bytes.size()), quint64(qHash(view, size_t(0x9E3779B97F4A7C15ULL))),
                              quint64(qHash(view, size_t(0xC2B2AE3D27D4EB4FULL)))};
    return QByteArray(reinterpret_cast<const char*>(parts), sizeof parts);
}

bool samePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    return a == b || QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// A flag that a thread of its own sets once the deadline passes: a picture
// drawn under it stops then, however far it got.
class DeadlineFlag {
public:
    explicit DeadlineFlag(QDeadlineTimer deadline) {
        if (deadline.isForever()) return;
        m_thread = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto left = std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
            if (!m_done.wait_for(lock, left, [this] { return m_ended; })) m_flag = true;
        });
    }
    ~DeadlineFlag() {
        if (!m_thread.joinable()) return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    DeadlineFlag(const DeadlineFlag&) = delete;
    DeadlineFlag& operator=(const DeadlineFlag&) = delete;
    const std::atomic<bool>* flag() const { return &m_flag; }

private:
    std::atomic<bool> m_flag{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_ended = false;
    std::thread m_thread;
};

}  // namespace

CKwENHList::CKwENHList(const LibraryContext& context, uint8_t listKind) : kind(listKind), colour(context.listColour) {}

CKwENHList::CKwENHList(uint8_t listKind, uint32_t listColour) : kind(listKind), colour(listColour) {}

CKwENHList::~CKwENHList() = default;

CKwENH_EEL* CKwENHList::item(int index) const {
    return index >= 0 && index < count() ? items[size_t(index)].get() : nullptr;
}

bool CKwENHList::Load(const LibraryContext& context, const QString& filePath) {
    for (QString& header : headers) header.clear();
    path.clear();
    items.clear();
    current = -1;
    changed = false;
    m_partial = false;

    keepFileRead(QString(), QByteArray(), FileStamp());
    std::optional<Archive> ar;
    FileStamp stamp;
    try {
        ar.emplace(Archive::openFile(filePath, Archive::Load, &stamp));
    } catch (const FileException&) {
        return false;
    }
    // The items share these bytes (their streams and pictures are not
    // copied out of them), and the save at the end compares the file with
    // them.
    keepFileRead(filePath, ar->bytes(), stamp);
    try {
        const uint32_t readColour = ar->readU32();
        colour = readColour;
        for (QString& header : headers) header = ar->readString();
        const int32_t n = ar->readI32();
        if (n < 0) throw ArchiveException(ArchiveException::BadFormat, "negative item count");
        // Each record takes bytes of the file, so a count larger than the
        // file can hold ends at its end; only whole items are kept.
        for (int32_t i = 0; i < n; ++i) {
            auto entry = std::make_unique<CKwENH_EEL>(context.labelColour);
            entry->Serialize(*ar, true);
            if (kind == kTilesList) entry->PackHotkey(false);
            // A picture the file left out is drawn when the item is first
            // shown (or saved), not here: a list of large equations would
            // hold the start for as long as drawing them all takes.
            if (!entry->IsCaption() && !entry->picture.hasBytes()) entry->pictureDue = true;
            if (entry->changed) changed = true;
            items.push_back(std::move(entry));
        }
    } catch (const ArchiveException&) {
        m_partial = true;
        ShowLibraryMessage(context, kFailedToOpen + filePath);
    }
    path = filePath;
    return true;
}

bool CKwENHList::Save(const LibraryContext& context, const QString& filePath, QString* reason) {
    if (readOnly) return true;
    // The file behind a partial load still holds the items that could not
    // be read: it is kept before it is overwritten the first time.
    const bool overPartial = m_partial && samePath(filePath, path);
    if (overPartial && QFile::exists(filePath) && !KeepBackupCopy(filePath, reason)) return false;
    try {
        // The records first: the file must stay within what Load reads.
        QByteArray head;
        {
            Archive ar(&head, Archive::Store);
            ar.writeU32(colour);
            for (const QString& header : headers) ar.writeString(header);
        }
        int n = count();
        if (kind == kNotesList) n = std::min(n, std::clamp(context.clipFrames, 2, 100));
        // The pictures still due are drawn while the save stays within its
        // time; the rest are written without (drawn from the equation when
        // the list is next shown), so that the program ends within seconds
        // whatever the notes hold.
        DrawDuePictures(context, n, QDeadlineTimer(kSavePictureMs));
        std::vector<QByteArray> records;
        std::vector<CKwENH_EEL*> written;  // the item of each record
        std::vector<CKwENH_EEL*> leftOut;  // the items the file cannot take
        qint64 total = head.size() + qint64(sizeof(int32_t));
        for (int i = 0; i < n; ++i) {
            CKwENH_EEL& entry = *items[size_t(i)];
            if (kind == kTilesList) entry.PackHotkey(true);
            QByteArray record = entry.StoredRecord(context.keepEquationPictures);
            // Too large with its picture: without it (Load draws it anew
            // from the equation).
            if (total + record.size() > kMaxInputFileBytes && context.keepEquationPictures)
                record = entry.StoredRecord(false);
            // Still too large: the pictures of the items written before give
            // way, the oldest first, when that makes room for this item.
            if (total + record.size() > kMaxInputFileBytes && context.keepEquationPictures) {
                std::vector<std::pair<size_t, QByteArray>> giving;
                qint64 freed = 0;
                for (size_t k = records.size(); total - freed + record.size() > kMaxInputFileBytes && k-- > 0;) {
                    QByteArray smaller = written[k]->StoredRecord(false);
                    if (smaller.size() >= records[k].size()) continue;
                    freed += records[k].size() - smaller.size();
                    giving.emplace_back(k, std::move(smaller));
                }
                if (total - freed + record.size() <= kMaxInputFileBytes) {
                    for (auto& [k, smaller] : giving) records[k] = std::move(smaller);
                    total -= freed;
                }
            }
            // Too large even then: kept in a file of its own after this one
            // is written.
            if (total + record.size() > kMaxInputFileBytes) {
                leftOut.push_back(&entry);
                continue;
            }
            total += record.size();
            records.push_back(std::move(record));
            written.push_back(&entry);
        }
        QByteArray file;
        ReserveLarge(&file, total);
        {
            Archive ar(&file, Archive::Store);
            ar.writeBytes(head.constData(), head.size());
            ar.writeI32(int32_t(records.size()));
            for (QByteArray& record : records) {
                ar.writeBytes(record.constData(), record.size());
                record = QByteArray();  // as soon as it is in the file's bytes
            }
        }
        QString failure;
        if (!WriteFileSafely(filePath, file, &failure))
            throw FileException(FileException::CannotWrite, filePath, failure);
        keepFileRead(filePath, file, FileStampOf(filePath));
        if (!leftOut.empty()) keepLeftOut(filePath, head, leftOut);
    } catch (const FileException& e) {
        if (reason) *reason = e.reason();
        return false;
    } catch (const ArchiveException& e) {
        if (reason) *reason = QString::fromUtf8(e.what());
        return false;
    }
    if (overPartial) m_partial = false;
    return true;
}

void CKwENHList::keepLeftOut(const QString& filePath, const QByteArray& head,
                             const std::vector<CKwENH_EEL*>& leftOut) {
    const QFileInfo info(filePath);
    const QString extension = kind == kTilesList ? QStringLiteral(".til") : QStringLiteral(".mem");
    const auto describe = [&](const CKwENH_EEL* entry) {
        const auto at =
            std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.get() == entry; });
        QString text =
            QDir::toNativeSeparators(filePath) + QStringLiteral(" #") + QString::number(at - items.begin() + 1);
        if (!entry->title.isEmpty()) text += QLatin1Char(' ') + entry->title;
        return text;
    };
    std::vector<std::pair<const CKwENH_EEL*, QByteArray>> batch;
    qint64 total = head.size() + qint64(sizeof(int32_t));
    int n = 0;
    const auto flush = [&] {
        if (batch.empty()) return;
        // A name no file has yet: nothing there is replaced.
        QString target;
        do {
            target =
                info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + QString::number(++n) + extension);
        } while (QFileInfo::exists(target) || QFileInfo(target).isSymLink());
        QByteArray file;
        ReserveLarge(&file, total);
        {
            Archive ar(&file, Archive::Store);
            ar.writeBytes(head.constData(), head.size());
            ar.writeI32(int32_t(batch.size()));
            for (const auto& [entry, record] : batch) ar.writeBytes(record.constData(), record.size());
        }
        if (WriteFileSafely(target, file, nullptr)) {
            NoteItemsKeptElsewhere(target);
        } else {
            for (const auto& [entry, record] : batch) NoteItemNotKept(describe(entry));
        }
        batch.clear();
        total = head.size() + qint64(sizeof(int32_t));
    };
    for (CKwENH_EEL* entry : leftOut) {
        QByteArray record = entry->StoredRecord(false);
        if (head.size() + qint64(sizeof(int32_t)) + record.size() > kMaxInputFileBytes) {
            NoteItemNotKept(describe(entry));
            continue;
        }
        if (total + record.size() > kMaxInputFileBytes) flush();
        total += record.size();
        batch.emplace_back(entry, std::move(record));
    }
    flush();
}

bool CKwENHList::SaveIfChanged(const LibraryContext& context, QString* reason) {
    if (path.isEmpty() || !changed || !QFile::exists(path)) return false;
    if (!Save(context, path, reason)) return false;
    changed = false;
    return true;
}

CKwENHList::ItemKey CKwENHList::itemKey(const CKwENH_EEL& item) {
    ItemKey key;
    Archive ar(&key.fields, Archive::Store);
    ar.writeU32(item.colour);
    ar.writeString(item.title);
    ar.writeString(item.memo);
    ar.writeString(item.texLabel);
    for (int32_t v : {item.ctrl, item.shift, item.alt, item.keyCode}) ar.writeI32(v);
    key.stream = item.stream;
    return key;
}

std::vector<CKwENHList::ItemKey> CKwENHList::itemKeys() const {
    std::vector<ItemKey> keys;
    keys.reserve(items.size());
    for (const auto& item : items) keys.push_back(itemKey(*item));
    return keys;
}

void CKwENHList::keepFileRead(const QString& filePath, const QByteArray& bytes, const FileStamp& stamp) {
    m_filePath = filePath;
    m_fileBytes = bytes;
    m_fileStamp = stamp;
}

void CKwENHList::RememberUserFile(const QString& userPath, bool unread) {
    m_userFile = UserFileRead{};
    m_userFile.loaded = true;
    // What the last Load read (or Save wrote) of that file, not read again.
    if (!unread && samePath(path, userPath)) {
        if (samePath(m_filePath, userPath) && m_fileStamp.valid) {
            m_userFile.fileBytes = m_fileBytes;
            m_userFile.stamp = m_fileStamp;
            m_userFile.existed = true;
        } else {
            m_userFile.existed =
                ReadFileCapped(userPath, kMaxInputFileBytes, &m_userFile.fileBytes, nullptr, &m_userFile.stamp);
        }
    }
    // A file there that could not be read: which file it was, so that the
    // save sets aside only that one.
    if (unread) m_userFile.stamp = FileStampOf(userPath);
    m_userFile.partial = unread || (m_partial && samePath(path, userPath));
    m_userFile.keys = itemKeys();
}

bool CKwENHList::mergeOtherCopy(const LibraryContext& context, const QString& userPath) {
    LibraryContext quiet = context;
    quiet.messages = nullptr;
    CKwENHList theirs(kind, colour);
    if (!theirs.Load(quiet, userPath) || theirs.IsPartialLoad()) return false;
    mergeWith(theirs);
    NoteMergedFile(userPath);
    return true;
}

bool CKwENHList::SaveUserFile(const LibraryContext& context, const QString& userPath, QString* reason) {
    if (readOnly) return true;
    const UserFileRead& read = m_userFile;
    const bool changed = !read.loaded || itemKeys() != read.keys;
    // Nothing changed: what is there stays, be it another copy's list or a
    // file read only in part.
    if (!changed && (read.existed || read.partial)) return true;
    if (read.partial) {
        // The file read only in part (or not at all) is set aside before it
        // is replaced, as long as it is still the one read. One that another
        // copy of the program wrote since is merged as a whole file is; when
        // it cannot be read whole either, it is set aside as well.
        const FileStamp now = FileStampOf(userPath);
        if (now.valid || QFileInfo::exists(userPath)) {
            const bool asRead = now.valid && now == read.stamp;
            if ((asRead || !mergeOtherCopy(context, userPath)) && !KeepBackupCopy(userPath, reason)) return false;
        }
        // Set aside or merged: the save does not keep it again.
        if (samePath(path, userPath)) m_partial = false;
    } else if (read.loaded && !(read.existed && FileUnchangedSince(userPath, read.stamp))) {
        // The file is no longer the one read: read again, and merged when
        // another copy wrote it.
        QByteArray now;
        if (ReadFileCapped(userPath, kMaxInputFileBytes, &now, nullptr) && (!read.existed || !read.sameContents(now)))
            mergeOtherCopy(context, userPath);
    }
    if (!Save(context, userPath, reason)) return false;
    path = userPath;
    RememberUserFile(userPath, false);
    return true;
}

CKwENHList::UserFileWriteState CKwENHList::BeginUserFileWrite(const LibraryContext& context, const QString& userPath,
                                                              std::shared_ptr<UserFileWrite>* write) {
    const UserFileRead& read = m_userFile;
    if (readOnly || !read.loaded || read.partial || !write) return UserFileWriteState::Nothing;
    std::vector<ItemKey> keys = itemKeys();
    if (keys == read.keys) return UserFileWriteState::Nothing;
    int n = count();
    if (kind == kNotesList) n = std::min(n, std::clamp(context.clipFrames, 2, 100));
    // What the file would take, more than it will: within what Load reads,
    // with room to spare, or left to the end of the run, which keeps the
    // rest elsewhere.
    qint64 total = 4096;
    for (const QString& header : headers) total += header.size() * 2 + 16;
    for (int i = 0; i < n; ++i) {
        const CKwENH_EEL& entry = *items[size_t(i)];
        // A picture still to come: the file is written once it is there.
        if (entry.pictureDue || (!entry.IsCaption() && !entry.picture.hasBytes() && context.keepEquationPictures))
            return UserFileWriteState::Later;
        total += entry.stream.size() + entry.picture.bytes.size() + entry.attached.bytes.size() +
                 (entry.title.size() + entry.memo.size() + entry.texLabel.size() + 12) * 2 + 128;
    }
    if (total > kMaxInputFileBytes) return UserFileWriteState::Nothing;

    auto job = std::make_shared<UserFileWrite>();
    // Nothing is drawn and nothing said on the writing thread.
    job->m_context = context;
    job->m_context.render = nullptr;
    job->m_context.messages = nullptr;
    job->m_context.random = nullptr;
    job->m_path = userPath;
    job->m_existed = read.existed;
    job->m_expectedBytes = read.fileBytes;
    job->m_expectedDigest = read.fileDigest;
    job->m_expectedStamp = read.stamp;
    job->m_copy = std::make_unique<CKwENHList>(kind, colour);
    for (int h = 0; h < 4; ++h) job->m_copy->headers[h] = headers[h];
    // The copies share the items' bytes (nothing of tens of megabytes is
    // copied here); the items may change meanwhile without touching them.
    for (int i = 0; i < n; ++i) {
        const CKwENH_EEL& from = *items[size_t(i)];
        auto to = std::make_unique<CKwENH_EEL>(from.colour);
        to->stream = from.stream;
        to->picture = from.picture;
        to->attached = from.attached;
        to->attachedOffset = from.attachedOffset;
        to->title = from.title;
        to->memo = from.memo;
        to->texLabel = from.texLabel;
        to->ctrl = from.ctrl;
        to->shift = from.shift;
        to->alt = from.alt;
        to->keyCode = from.keyCode;
        job->m_copy->items.push_back(std::move(to));
    }
    // The items the file then holds, as the end of the run compares them.
    job->m_keys = std::move(keys);
    *write = std::move(job);
    return UserFileWriteState::Started;
}

bool CKwENHList::UserFileWrite::Run() {
    m_written = false;
    // Only over the file as the list knew it: one another copy of the
    // program wrote meanwhile is merged at the end of the run.
    if (m_existed) {
        if (!FileUnchangedSince(m_path, m_expectedStamp)) {
            // Of another size, it is not read to be told so.
            const FileStamp stamp = FileStampOf(m_path);
            if (stamp.valid && m_expectedStamp.valid && stamp.size != m_expectedStamp.size) return false;
            QByteArray now;
            UserFileRead expected;
            expected.fileBytes = m_expectedBytes;
            expected.fileDigest = m_expectedDigest;
            if (!ReadFileCapped(m_path, kMaxInputFileBytes, &now, nullptr) || !expected.sameContents(now))
                return false;
        }
    } else if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink()) {
        return false;
    }
    if (!m_copy->Save(m_context, m_path, nullptr)) return false;
    m_written = true;
    // The written bytes are not kept beside the items, which hold them.
    m_digest = contentsDigest(m_copy->m_fileBytes);
    m_stamp = m_copy->m_fileStamp;
    m_copy.reset();
    return true;
}

bool CKwENHList::UserFileRead::sameContents(const QByteArray& now) const {
    if (fileBytes.isEmpty() && !fileDigest.isEmpty()) return contentsDigest(now) == fileDigest;
    return now == fileBytes;
}

void CKwENHList::EndUserFileWrite(const UserFileWrite& write) {
    if (!write.m_written) return;
    // The bytes last read are no longer the file's.
    keepFileRead(QString(), QByteArray(), FileStamp());
    path = write.m_path;
    m_userFile = UserFileRead{};
    m_userFile.loaded = true;
    m_userFile.existed = true;
    m_userFile.fileDigest = write.m_digest;
    m_userFile.stamp = write.m_stamp;
    m_userFile.keys = write.m_keys;
}

void CKwENHList::mergeWith(CKwENHList& theirs) {
    struct Entry {
        ItemKey key;
        std::unique_ptr<CKwENH_EEL>* item;
    };
    std::vector<Entry> base, ours, other;
    for (const ItemKey& key : m_userFile.keys) base.push_back({key, nullptr});
    for (auto& item : items) ours.push_back({itemKey(*item), &item});
    for (auto& item : theirs.items) other.push_back({itemKey(*item), &item});
    const std::vector<Entry> merged = MergeByKey<Entry, ItemKey>(
        base, ours, other, [](const Entry& e) { return e.key; },
        [](const Entry& a, const Entry& b) { return a.key == b.key; });
    std::vector<std::unique_ptr<CKwENH_EEL>> result;
    result.reserve(merged.size());
    for (const Entry& e : merged) result.push_back(std::move(*e.item));
    items = std::move(result);
    current = -1;
    changed = true;
}

void CKwENHList::RemoveAll() {
    items.clear();
    current = -1;
    changed = true;
}

bool CKwENHList::AddEquation(const LibraryContext& context, int index, EqModel* eq, bool ctrlHeld, bool pictureLater) {
    if (!eq || !context.render) return false;
    if (kind == kBookPageList && path.isEmpty()) return false;
    changed = true;
    if (CKwENH_EEL* existing = ctrlHeld ? item(index) : nullptr) {
        existing->StoreEquation(eq);
        existing->RenderPicture(context);
        existing->redraw = true;
        return true;
    }
    auto entry = std::make_unique<CKwENH_EEL>(context.labelColour);
    entry->StoreEquation(eq);
    // The picture is drawn from a copy: its preparation changes the style of
    // the equation it draws, and the caller's stays as it is.
    if (pictureLater) {
        entry->pictureDue = true;
    } else {
        EqModel scratch;
        if (entry->LoadEquation(&scratch)) CKwENH_EEL::RenderEquationToPicture(context, &scratch, &entry->picture);
    }
    if (kind == kTilesList) {
        entry->colour = items.empty() ? context.tileColour : items[randomNumber(context) % items.size()]->colour;
    }
    if (item(index)) items.insert(items.begin() + index, std::move(entry));
    else if (kind == kNotesList) items.insert(items.begin(), std::move(entry));
    else items.push_back(std::move(entry));
    return true;
}

bool CKwENHList::DrawDuePictures(const LibraryContext& context, int limit, QDeadlineTimer deadline) {
    const size_t n = limit < 0 ? items.size() : std::min(items.size(), size_t(limit));
    bool drew = false;
    if (n == 0 || deadline.hasExpired()) return false;
    // A picture still being drawn when the time is up is given up (and
    // stays due) rather than finished.
    const DeadlineFlag timeUp(deadline);
    const ScopedPassStop stop(timeUp.flag());
    for (size_t i = 0; i < n && !deadline.hasExpired(); ++i)
        if (items[i]->DrawDuePicture(context)) drew = true;
    return drew;
}

void CKwENHList::MoveItem(int target, int source, bool after, bool append) {
    if (source == target || !item(source)) return;
    std::unique_ptr<CKwENH_EEL> moved = std::move(items[size_t(source)]);
    items.erase(items.begin() + source);
    const int position = target > source ? target - 1 : target;
    if (item(position)) items.insert(items.begin() + position + (after ? 1 : 0), std::move(moved));
    else if (append) items.push_back(std::move(moved));
    else items.insert(items.begin(), std::move(moved));
    changed = true;
}

bool CKwENHList::EditCaption(const LibraryContext& context, bool edit, const AskLineFunction& askLine) {
    if (kind != kTilesList || !askLine) return false;
    CKwENH_EEL* existing = currentItem();
    if (edit && !existing) return false;
    LangTable table(context.language, QStringLiteral("LANG_11.xml"));
    const QString title = LoadLangString(table, QStringLiteral("gDLG_3"), 9);
    const QString prompt = LoadLangItemString(table, 10);
    const std::optional<QString> text = askLine(title, prompt, edit ? existing->title : QString());
    if (!text) return false;
    if (edit) {
        existing->title = *text;
        existing->redraw = true;
    } else {
        auto entry = std::make_unique<CKwENH_EEL>(ReadableCaptionColour(context.labelColour, colour));
        entry->MakeCaption(*text);
        if (existing) items.insert(items.begin() + current, std::move(entry));
        else items.push_back(std::move(entry));
    }
    changed = true;
    return true;
}

bool CKwENHList::IsCurrentCaption() const {
    const CKwENH_EEL* entry = currentItem();
    return kind == kTilesList && entry && entry->IsCaption();
}

bool CKwENHList::CurrentHasPicture() const {
    const CKwENH_EEL* entry = currentItem();
    return entry && entry->attached.hasBytes();
}

QString CKwENHList::GetSearchText(int scope) const {
    QString text;
    const auto add = [&](const QString& part) {
        if (!part.isEmpty()) text += part + u' ';
    };
    if (scope == 0 || scope == 1) {
        add(headers[0]);
        add(headers[1]);
    }
    if (scope == 0 || scope == 2) {
        for (const auto& entry : items) {
            add(entry->title);
            add(entry->memo);
        }
    }
    if (scope == 0 || scope == 3) add(headers[3]);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u';' || u == 0xFF1B || u == 0xFF0C) c = u' ';
    }
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.mid(begin, end - begin);
}

bool CompactListFile(const LibraryContext& context, const QString& filePath, uint8_t kind) {
    // Loading draws no picture: the file is written without them anyway.
    LibraryContext loading = context;
    loading.render = nullptr;
    CKwENHList list(kind);
    if (!list.Load(loading, filePath) || list.IsPartialLoad()) return false;
    LibraryContext saving = context;
    saving.keepEquationPictures = false;
    return list.Save(saving, filePath);
}

namespace {

double relativeLuminance(uint32_t colorRef) {
    const auto channel = [](uint32_t v) {
        const double c = double(v & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colorRef) + 0.7152 * channel(colorRef >> 8) + 0.0722 * channel(colorRef >> 16);
}

}  // namespace

double ColourContrast(uint32_t a, uint32_t b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t ReadableCaptionColour(uint32_t colour, uint32_t background) {
    constexpr double kReadable = 4.5;
    colour &= 0xFFFFFF;
    if (ColourContrast(colour, background) >= kReadable) return colour;
    // Black stands out more than white on a light background.
    const bool darken = ColourContrast(0x000000, background) >= ColourContrast(0xFFFFFF, background);
    const auto mixed = [&](int step) {
        uint32_t out = 0;
        for (int shift : {0, 8, 16}) {
            const int c = int((colour >> shift) & 0xFF);
            const int v = darken ? c * (100 - step) / 100 : c + (255 - c) * step / 100;
            out |= uint32_t(v) << shift;
        }
        return out;
    };
    for (int step = 1; step < 100; ++step)
        if (ColourContrast(mixed(step), background) >= kReadable) return mixed(step);
    return darken ? 0x000000 : 0xFFFFFF;
}

}  // namespace toliva
