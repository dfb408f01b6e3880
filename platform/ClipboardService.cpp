#include "platform/ClipboardService.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include "platform/SafeFile.h"
#include "platform/WorkAside.h"
#include "platform/X11Selection.h"

#include <xcb/xcb.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace toliva {

bool HoldsText(const QMimeData& mime) {
    return mime.hasFormat(QStringLiteral("text/plain")) || mime.hasFormat(QStringLiteral("text/plain;charset=utf-8"));
}

// ---- the shortcuts

void ClipboardService::setText(const QString& text) {
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    setMimeData(std::move(mime));
}

QString ClipboardService::text() const {
    const QMimeData* mime = mimeData();
    return mime && HoldsText(*mime) ? mime->text() : QString();
}

bool ClipboardService::hasText() const {
    const QMimeData* mime = mimeData();
    return mime && HoldsText(*mime);
}

void ClipboardService::setData(const QString& format, const QByteArray& data) {
    auto mime = std::make_unique<QMimeData>();
    mime->setData(format, data);
    setMimeData(std::move(mime));
}

QByteArray ClipboardService::data(const QString& format) const {
    const QMimeData* mime = mimeData();
    return mime ? mime->data(format) : QByteArray();
}

bool ClipboardService::hasFormat(const QString& format) const {
    const QMimeData* mime = mimeData();
    return mime && mime->hasFormat(format);
}

QStringList ClipboardService::formats() const {
    const QMimeData* mime = mimeData();
    return mime ? mime->formats() : QStringList();
}

void ClipboardService::setImage(const QImage& image) {
    auto mime = std::make_unique<QMimeData>();
    mime->setImageData(image);
    setMimeData(std::move(mime));
}

QImage ClipboardService::image() const {
    const QMimeData* mime = mimeData();
    if (!mime || !mime->hasImage()) return {};
    return qvariant_cast<QImage>(mime->imageData());
}

bool ClipboardService::hasImage() const {
    const QMimeData* mime = mimeData();
    return mime && mime->hasImage();
}

// ---- data made on request

struct DeferredMimeData::Ahead {
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    QByteArray bytes;
    // Set once the bytes are no longer wanted.
    std::atomic<bool> stop{false};
};

namespace {

// The formats made ahead, one at a time on one thread of work aside: copies
// in quick succession do not draw side by side, and a drawing whose data is
// gone is stopped or, still waiting, not begun.
struct AheadLane {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool serving = false;
};

AheadLane& aheadLane() {
    // Never destroyed: its thread may end as the program ends.
    static AheadLane* lane = new AheadLane;
    return *lane;
}

void serveAheadLane() {
    AheadLane& lane = aheadLane();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(lane.mutex);
            if (lane.queue.empty()) {
                lane.serving = false;
                return;
            }
            work = std::move(lane.queue.front());
            lane.queue.pop_front();
        }
        work();
    }
}

void queueAhead(std::function<void()> work) {
    AheadLane& lane = aheadLane();
    bool start = false;
    {
        std::lock_guard lock(lane.mutex);
        lane.queue.push_back(std::move(work));
        start = !lane.serving;
        lane.serving = true;
    }
    if (start) RunAside(serveAheadLane);
}

void registerAtEnd();

}  // namespace

DeferredMimeData::~DeferredMimeData() {
    // The data is gone (the clipboard moved on): what is still being made
    // for it is not wanted.
    for (const Deferred& d : m_deferred)
        if (d.ahead) d.ahead->stop = true;
}

void DeferredMimeData::setDeferredData(const QString& format, Maker make) {
    if (!make) return;
    setDeferredData(format, StoppableMaker([make = std::move(make)](const std::atomic<bool>*) { return make(); }));
}

void DeferredMimeData::setDeferredData(const QString& format, StoppableMaker make) {
    if (!make || QMimeData::formats().contains(format)) return;
    for (const Deferred& d : m_deferred)
        if (d.format == format) return;
    m_deferred.push_back(Deferred{format, std::move(make), {}, false, false, false, nullptr});
}

void DeferredMimeData::makeAhead(const QString& format) {
    for (Deferred& d : m_deferred) {
        if (d.format != format) continue;
        if (d.made || d.ahead || !d.make) return;
        auto ahead = std::make_shared<Ahead>();
        d.ahead = ahead;
        queueAhead([ahead, make = std::move(d.make), self = QPointer<DeferredMimeData>(this), format]() mutable {
            QByteArray bytes;
            if (!ahead->stop) bytes = make(&ahead->stop);
            // What the maker holds goes before the bytes count as made.
            make = nullptr;
            if (ahead->stop) bytes = QByteArray();
            const bool gaveNothing = bytes.isEmpty() && !ahead->stop;
            {
                std::lock_guard lock(ahead->mutex);
                ahead->bytes = std::move(bytes);
                ahead->done = true;
                ahead->doneChanged.notify_all();
            }
            // Nothing made for data still wanted: the data's thread learns
            // it now, not when a program next asks. The application waits
            // for this thread before it goes.
            if (gaveNothing && QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, format] {
                        if (self) self->aheadDone(format);
                    },
                    Qt::QueuedConnection);
        });
        d.make = nullptr;
        // After the work aside's own: the routines at the end run last
        // added first, and this format is to be waited for (within its
        // bound) before the work aside is.
        registerAtEnd();
        return;
    }
}

bool DeferredMimeData::isMade(const QString& format) const {
    for (const Deferred& d : m_deferred) {
        if (d.format != format) continue;
        if (d.made || !d.ahead) return d.made;
        std::lock_guard lock(d.ahead->mutex);
        return d.ahead->done;
    }
    return false;
}

void DeferredMimeData::makeAll() const {
    for (const Deferred& d : m_deferred)
        if (!d.made && !d.withdrawn) retrieveData(d.format, QMetaType(QMetaType::QByteArray));
}

void DeferredMimeData::makeAll(const QDeadlineTimer& deadline) const {
    for (Deferred& d : m_deferred) {
        if (d.made || d.withdrawn) continue;
        if (!d.ahead && deadline.hasExpired()) {
            // No time left to begin it.
            d.make = nullptr;
            d.withdrawn = true;
            continue;
        }
        if (d.ahead) {
            std::unique_lock lock(d.ahead->mutex);
            if (!d.ahead->doneChanged.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
                                                 [&] { return d.ahead->done; })) {
                d.ahead->stop = true;
                lock.unlock();
                d.ahead.reset();
                d.withdrawn = true;
                continue;
            }
        }
        retrieveData(d.format, QMetaType(QMetaType::QByteArray));
    }
}

bool DeferredMimeData::isMakingAhead(const QString& format) const {
    for (const Deferred& d : m_deferred) {
        if (d.format != format) continue;
        if (d.made || !d.ahead) return false;
        std::lock_guard lock(d.ahead->mutex);
        return !d.ahead->done;
    }
    return false;
}

QStringList DeferredMimeData::formats() const {
    QStringList list = QMimeData::formats();
    for (const Deferred& d : m_deferred)
        if (!d.withdrawn) list.append(d.format);
    return list;
}

bool DeferredMimeData::hasFormat(const QString& format) const { return formats().contains(format); }

void DeferredMimeData::takeAhead(Deferred& d) {
    std::unique_lock lock(d.ahead->mutex);
    d.ahead->doneChanged.wait(lock, [&] { return d.ahead->done; });
    d.bytes = std::move(d.ahead->bytes);
    lock.unlock();
    d.ahead.reset();
    d.made = true;
}

QVariant DeferredMimeData::retrieveData(const QString& format, QMetaType type) const {
    for (Deferred& d : m_deferred) {
        if (d.format != format) continue;
        if (d.withdrawn) return {};
        if (!d.made && d.ahead) {
            takeAhead(d);
        } else if (!d.made) {
            // What the maker holds goes as soon as its bytes are there.
            const StoppableMaker make = std::move(d.make);
            d.make = nullptr;
            d.bytes = make(nullptr);
            d.made = true;
        }
        // Offered no more once it could not be made: a program that asks
        // again is refused rather than given nothing.
        if (d.bytes.isEmpty()) gaveNothing(d);
        return d.bytes;
    }
    return QMimeData::retrieveData(format, type);
}

void DeferredMimeData::gaveNothing(Deferred& d) const {
    d.withdrawn = true;
    if (d.told) return;
    d.told = true;
    // Said from the event loop: the request that asked may be another
    // program's, answered inside Qt's clipboard.
    auto* self = const_cast<DeferredMimeData*>(this);
    QMetaObject::invokeMethod(
        self, [self, format = d.format] { emit self->formatGaveNothing(format); }, Qt::QueuedConnection);
}

void DeferredMimeData::aheadDone(const QString& format) {
    for (Deferred& d : m_deferred) {
        if (d.format != format || d.made || !d.ahead) continue;
        {
            std::lock_guard lock(d.ahead->mutex);
            if (!d.ahead->done) return;
        }
        takeAhead(d);
        if (d.bytes.isEmpty()) gaveNothing(d);
        return;
    }
}

// ---- the system clipboard

namespace {
QClipboard* systemClipboard() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

// Run as the application begins to end: a clipboard manager asks for every
// format only once the fonts are gone, too late to draw the pictures.
void makeWaitingFormats() {
    QClipboard* c = systemClipboard();
    if (!c || !c->ownsClipboard()) return;
    if (const auto* deferred = qobject_cast<const DeferredMimeData*>(c->mimeData()))
        deferred->makeAll(QDeadlineTimer(kAheadAtEndMs));
}

// Another program's requests for a format of our clipboard that is still
// being made ahead: held back from Qt, which would wait for the format on
// the window's thread, and sent again to the clipboard's window once the
// format is made (or the data is gone), to be answered as any request.
class RequestsForFormatsAhead : public QObject, public QAbstractNativeEventFilter {
public:
    explicit RequestsForFormatsAhead(QObject* parent) : QObject(parent) {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] { passOnMade(); });
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) return false;
        const auto* r = static_cast<const xcb_selection_request_event_t*>(message);
        QClipboard* c = systemClipboard();
        if (!c || !c->ownsClipboard()) return false;
        const auto* data = qobject_cast<const DeferredMimeData*>(c->mimeData());
        if (!data) return false;
        const QString format = QString::fromLatin1(AtomName(QByteArray(), r->target));
        if (format.isEmpty() || !data->isMakingAhead(format)) return false;
        m_held.push_back(Held{{r->time, r->owner, r->requestor, r->selection, r->target, r->property}, data, format});
        if (!m_poll.isActive()) m_poll.start();
        return true;
    }

private:
    struct Held {
        SelectionRequestCopy request;
        QPointer<const DeferredMimeData> data;
        QString format;
    };

    void passOnMade() {
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (it->data && it->data->isMakingAhead(it->format)) {
                ++it;
                continue;
            }
            ResendSelectionRequest(QByteArray(), it->request);
            it = m_held.erase(it);
        }
        if (m_held.empty()) m_poll.stop();
    }

    QTimer m_poll;
    std::vector<Held> m_held;
};

// Made once per application.
void registerAtEnd() {
    static QCoreApplication* registeredFor = nullptr;
    if (!qGuiApp || registeredFor == QCoreApplication::instance()) return;
    registeredFor = QCoreApplication::instance();
    qAddPostRoutine(makeWaitingFormats);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        qApp->installNativeEventFilter(new RequestsForFormatsAhead(qApp));
}

}  // namespace

void SystemClipboardService::setMimeData(std::unique_ptr<QMimeData> mime) {
    QClipboard* c = systemClipboard();
    if (!c) return;
    if (!mime) {
        c->clear();
        return;
    }
    if (qobject_cast<DeferredMimeData*>(mime.get())) registerAtEnd();
    c->setMimeData(mime.release());
}

namespace {

// What a look found the owner stopped sending: every later read of the same
// look gives nothing at once.
struct LookState {
    bool stalled = false;
};

// Another program's clipboard as the look found it: its formats, by the
// names Qt gives the targets its owner told, and each one's data read from
// the owner when first asked for (ReadClipboardData), with the limit of a
// look for every wait. A read that gets nothing for that long ends the look.
class OwnerClipboardData : public QMimeData {
public:
    OwnerClipboardData(const QStringList& targets, std::shared_ptr<LookState> state)
        : m_targets(targets), m_state(std::move(state)) {
        for (const QString& target : targets) {
            const QString format = formatOfTarget(target);
            if (!m_formats.contains(format)) m_formats.append(format);
        }
        for (const QString& image : imageFormats()) {
            if (m_formats.contains(image)) {
                m_formats.append(kQtImage);
                break;
            }
        }
    }

    QStringList formats() const override { return m_formats; }
    bool hasFormat(const QString& format) const override { return m_formats.contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (m_state->stalled) return {};
        if (format == kQtImage) {
            // The first picture in a format Qt reads, PNG first.
            for (const QString& image : imageFormats()) {
                if (!m_targets.contains(image)) continue;
                const std::optional<QByteArray> bytes = read(image);
                if (m_state->stalled) return {};
                if (bytes && !bytes->isEmpty()) return QImage::fromData(*bytes);
            }
            return {};
        }
        bool utf8 = false;
        const QString target = targetOfFormat(format, type, &utf8);
        if (target.isEmpty()) return {};
        std::optional<QByteArray> bytes = read(target);
        if (!bytes) return {};
        if (utf8) return type.id() == QMetaType::QString ? QVariant(QString::fromUtf8(*bytes)) : QVariant(*bytes);
        if (format == QLatin1String("text/plain")) {
            if (bytes->endsWith('\0')) bytes->chop(1);
            if (target == QLatin1String("UTF8_STRING")) return QString::fromUtf8(*bytes);
            if (target == QLatin1String("STRING") || target == QLatin1String("TEXT"))
                return QString::fromLatin1(*bytes);
        }
        return *bytes;
    }

private:
    static inline const QString kQtImage = QStringLiteral("application/x-qt-image");

    // As Qt names a target: the string targets are text, the rest keep
    // their names.
    static QString formatOfTarget(const QString& target) {
        if (target == QLatin1String("UTF8_STRING") || target == QLatin1String("STRING") ||
            target == QLatin1String("TEXT"))
            return QStringLiteral("text/plain");
        if (target == QLatin1String("PIXMAP")) return QStringLiteral("image/ppm");
        if (target == QLatin1String("text/x-moz-url")) return QStringLiteral("text/uri-list");
        return target;
    }

    // The target read for a format, as Qt chooses it: text from UTF-8 first,
    // a text asked for as a string in its UTF-8 form when offered (*utf8).
    QString targetOfFormat(const QString& format, QMetaType type, bool* utf8) const {
        *utf8 = false;
        if (format == QLatin1String("text/plain")) {
            for (const char* name : {"UTF8_STRING", "STRING", "TEXT"})
                if (m_targets.contains(QLatin1String(name))) return QLatin1String(name);
        }
        if (format == QLatin1String("text/uri-list") && !m_targets.contains(format) &&
            m_targets.contains(QLatin1String("text/x-moz-url")))
            return QStringLiteral("text/x-moz-url");
        if (format == QLatin1String("image/ppm") && !m_targets.contains(format) &&
            m_targets.contains(QLatin1String("PIXMAP")))
            return {};  // a server-side pixmap: nothing the readers take
        if (type.id() == QMetaType::QString && format.startsWith(QLatin1String("text/")) &&
            !format.contains(QLatin1String("charset="))) {
            const QString withCharset = format + QLatin1String(";charset=utf-8");
            if (m_targets.contains(withCharset)) {
                *utf8 = true;
                return withCharset;
            }
        }
        if (m_targets.contains(format)) {
            *utf8 = format.endsWith(QLatin1String(";charset=utf-8"));
            return format;
        }
        return {};
    }

    // The data of a target, read once; nothing when the owner refused it or
    // stopped sending (which ends the look).
    std::optional<QByteArray> read(const QString& target) const {
        if (auto it = m_read.find(target); it != m_read.end()) return it->second;
        QByteArray bytes;
        const SelectionDataAnswer answer =
            ReadClipboardData(QByteArray(), target.toLatin1(), kClipboardLookMs, kMaxInputFileBytes, &bytes);
        if (answer == SelectionDataAnswer::Stalled) {
            m_state->stalled = true;
            return std::nullopt;
        }
        std::optional<QByteArray> result;
        if (answer == SelectionDataAnswer::Received) result = std::move(bytes);
        m_read.emplace(target, result);
        return result;
    }

    static QStringList imageFormats() {
        static const QStringList formats = [] {
            QStringList list;
            for (const QByteArray& format : QImageReader::supportedImageFormats())
                list.append(QLatin1String("image/") + QString::fromLatin1(format.toLower()));
            const qsizetype png = list.indexOf(QLatin1String("image/png"));
            if (png > 0) list.move(png, 0);
            return list;
        }();
        return formats;
    }

    QStringList m_targets;
    QStringList m_formats;
    std::shared_ptr<LookState> m_state;
    mutable std::map<QString, std::optional<QByteArray>> m_read;
};

// The last look at another program's clipboard: kept while the event that
// looked runs (a paste, a menu reads several formats), made again at the
// next pass of the event loop and when the clipboard changes. The data of
// the look before stays too, for a reader that still holds it.
struct OwnerLook {
    bool made = false;
    bool answers = true;
    bool noDisplay = false;
    std::shared_ptr<LookState> state;
    std::unique_ptr<OwnerClipboardData> data;
    std::unique_ptr<OwnerClipboardData> previous;
};
OwnerLook g_look;

// The look of this pass of the event loop; null when the owner does not
// tell its formats in time or stopped sending data during the look.
const QMimeData* ownerData(QClipboard* c) {
    if (!g_look.made) {
        static QMetaObject::Connection changed;
        if (!changed) changed = QObject::connect(c, &QClipboard::changed, [] { g_look.made = false; });
        QStringList targets;
        const SelectionOwnerAnswer answer = AskClipboardOwner(QByteArray(), kClipboardLookMs, &targets);
        g_look.made = true;
        g_look.answers = answer != SelectionOwnerAnswer::Silent;
        g_look.noDisplay = answer == SelectionOwnerAnswer::NoDisplay;
        g_look.state = std::make_shared<LookState>();
        g_look.previous = std::move(g_look.data);
        g_look.data = std::make_unique<OwnerClipboardData>(targets, g_look.state);
        QTimer::singleShot(0, c, [] { g_look.made = false; });
    }
    // No connection of our own: Qt's reading is all there is.
    if (g_look.noDisplay) return c->mimeData();
    if (!g_look.answers || g_look.state->stalled) return nullptr;
    return g_look.data.get();
}

}  // namespace

const QMimeData* SystemClipboardService::mimeData() const {
    QClipboard* c = systemClipboard();
    if (!c) return nullptr;
    // Our own data is read without asking the X server; another program's
    // is read here, never through Qt, which would wait for an owner that
    // does not answer format by format.
    if (c->ownsClipboard() || QGuiApplication::platformName() != QLatin1String("xcb")) return c->mimeData();
    return ownerData(c);
}

void SystemClipboardService::clear() {
    if (QClipboard* c = systemClipboard()) c->clear();
}

// ---- the clipboard of tests

MemoryClipboardService::MemoryClipboardService() = default;
MemoryClipboardService::~MemoryClipboardService() = default;

void MemoryClipboardService::setMimeData(std::unique_ptr<QMimeData> mime) {
    if (!mime) {
        clear();
        return;
    }
    m_mime = std::move(mime);
    ++writes;
}

const QMimeData* MemoryClipboardService::mimeData() const { return m_mime.get(); }

void MemoryClipboardService::clear() {
    m_mime.reset();
    ++clears;
}

// ---- the service in use

namespace {
ClipboardService* g_clipboard = nullptr;
}

ClipboardService& clipboardService() {
    static SystemClipboardService system;
    return g_clipboard ? *g_clipboard : system;
}

void setClipboardService(ClipboardService* service) { g_clipboard = service; }

ScopedClipboardService::ScopedClipboardService(ClipboardService* service) : m_previous(g_clipboard) {
    g_clipboard = service;
}
ScopedClipboardService::~ScopedClipboardService() { g_clipboard = m_previous; }

}  // namespace toliva
