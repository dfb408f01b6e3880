#include "platform/ClipboardService.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include "platform/X11Selection.h"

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

void DeferredMimeData::setDeferredData(const QString& format, Maker make) {
    if (!make || QMimeData::formats().contains(format)) return;
    for (const Deferred& d : m_deferred)
        if (d.format == format) return;
    m_deferred.push_back(Deferred{format, std::move(make), {}, false});
}

bool DeferredMimeData::isMade(const QString& format) const {
    for (const Deferred& d : m_deferred)
        if (d.format == format) return d.made;
    return false;
}

void DeferredMimeData::makeAll() const {
    for (const Deferred& d : m_deferred)
        if (!d.made) retrieveData(d.format, QMetaType(QMetaType::QByteArray));
}

QStringList DeferredMimeData::formats() const {
    QStringList list = QMimeData::formats();
    for (const Deferred& d : m_deferred) list.append(d.format);
    return list;
}

QVariant DeferredMimeData::retrieveData(const QString& format, QMetaType type) const {
    for (Deferred& d : m_deferred) {
        if (d.format != format) continue;
        if (!d.made) {
            // What the maker holds goes as soon as its bytes are there.
            const Maker make = std::move(d.make);
            d.make = nullptr;
            d.bytes = make();
            d.made = true;
        }
        return d.bytes;
    }
    return QMimeData::retrieveData(format, type);
}

// ---- the system clipboard

namespace {
QClipboard* systemClipboard() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

// Run as the application begins to end: a clipboard manager asks for every
// format only once the fonts are gone, too late to draw the pictures.
void makeWaitingFormats() {
    QClipboard* c = systemClipboard();
    if (!c || !c->ownsClipboard()) return;
    if (const auto* deferred = qobject_cast<const DeferredMimeData*>(c->mimeData())) deferred->makeAll();
}
}  // namespace

void SystemClipboardService::setMimeData(std::unique_ptr<QMimeData> mime) {
    QClipboard* c = systemClipboard();
    if (!c) return;
    if (!mime) {
        c->clear();
        return;
    }
    if (qobject_cast<DeferredMimeData*>(mime.get())) {
        static QCoreApplication* registeredFor = nullptr;
        if (registeredFor != QCoreApplication::instance()) {
            registeredFor = QCoreApplication::instance();
            qAddPostRoutine(makeWaitingFormats);
        }
    }
    c->setMimeData(mime.release());
}

namespace {
// The verdict of the last look at another program's clipboard: kept while
// the event that looked runs (a paste, a menu reads several formats), gone
// at the next pass of the event loop and when the clipboard changes.
struct OwnerLook {
    bool made = false;
    bool answers = true;
};
OwnerLook g_look;

bool ownerAnswers(QClipboard* c) {
    // Our own data is read without asking the X server.
    if (c->ownsClipboard() || QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    if (g_look.made) return g_look.answers;
    static QMetaObject::Connection changed;
    if (!changed) changed = QObject::connect(c, &QClipboard::changed, [] { g_look.made = false; });
    const SelectionOwnerAnswer answer = AskClipboardOwner(QByteArray(), kClipboardLookMs);
    g_look.made = true;
    g_look.answers = answer != SelectionOwnerAnswer::Silent;
    QTimer::singleShot(0, c, [] { g_look.made = false; });
    return g_look.answers;
}
}  // namespace

const QMimeData* SystemClipboardService::mimeData() const {
    QClipboard* c = systemClipboard();
    if (!c) return nullptr;
    // An owner that does not answer in time holds nothing for us: Qt would
    // wait for it format by format.
    if (!ownerAnswers(c)) return nullptr;
    return c->mimeData();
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
