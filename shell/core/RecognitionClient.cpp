/*
 * Turns an image of a formula into LaTeX text by one of three routes picked from the stored
 * settings. The local-folder route drops the image into a folder and waits for a result file, the
 * web-service route posts the image as a form upload with a token header, and the servers route
 * sends the image by PUT to a recognition server and then polls it. Recognize reads the settings
 * and dispatches to a route. The servers route builds a fresh request id from a timestamped record
 * with a CRC, then picks a server, uploads and polls, moving on to the next server when an upload
 * fails. The client keeps the server list, the current index and the two URLs that
 * PickRecognitionServer sets before each upload and poll, and every wait and transfer keeps the
 * event loop running while holding back user input.
 */
#include "shell/core/RecognitionClient.h"

#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/NetworkService.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"
#include "platform/Utilities.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace toliva {

namespace {

// Whether this is the thread of the application's event loop (the window's).
bool onEventLoopThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // This is false when no application object exists, and waits then fall back to blocking.
    return app && QThread::currentThread() == app->thread();
}

// Recognition waits for minutes when the user allows it ("WaitSec"). The
// window keeps answering meanwhile: it repaints and answers the window
// manager, while the keys, clicks and a close the user sends wait until
// recognition is done (nothing changes the equation under its feet).
constexpr QEventLoop::ProcessEventsFlags kWhileRecognising = QEventLoop::ExcludeUserInputEvents;

void waitAnswering(int ms) {
    if (!onEventLoopThread()) {
        // Off the event-loop thread there is no loop to keep answering, so a plain sleep is
        // enough.
        QThread::msleep(unsigned(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(kWhileRecognising);
}

// A transfer on a thread of its own, the window answering until it is done.
HttpReply performAnswering(const HttpRequest& request) {
    // Off the loop thread, the transfer simply blocks the calling thread.
    if (!onEventLoopThread()) return networkService().perform(request);
    HttpReply reply;
    std::atomic<bool> done = false;
    QObject waker;
    // The thread captures reply, request and done by reference, which is why the join below must
    // come before they go out of scope.
    std::thread transfer([&] {
        reply = networkService().perform(request);
        done = true;
        // Wakes the loop below from its wait for events.
        QMetaObject::invokeMethod(
            &waker, [] {}, Qt::QueuedConnection);
    });
    while (!done) QCoreApplication::processEvents(kWhileRecognising | QEventLoop::WaitForMoreEvents);
    transfer.join();
    return reply;
}

const QString kStartMarker = QStringLiteral("\"res\": {\"latex\": \"");
// The reply's end marker is '", "conf"'; its first eight characters are
// matched, so the marker with or without its closing quote ends the text.
const QString kEndMarker = QStringLiteral("\", \"conf");

// The client block of the request record: the program's name, zero-filled.
constexpr char kClientName[] = "Toliva";

// A reply as text, or nothing when it is not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Any invalid byte sequence sets hasError, and the whole reply is then rejected.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

// ---- settings

RecognitionSettings LoadRecognitionSettings() {
    RecognitionSettings s;
    RegKey key;
    OpenRegKey(kRecognitionKey, key);
    // Each value falls back to its default when missing: the servers mode, kDefaultWaitSeconds,
    // and an empty token and folder.
    ReadRegDword(key, QStringLiteral("SerOpt"), s.mode, RECOGNITION_MODE_SERVERS);
    ReadRegFloat(key, QStringLiteral("WaitSec"), s.waitSec, float(kDefaultWaitSeconds));
    ReadRegString(key, QStringLiteral("SimpleTeX_token"), s.token, QString());
    ReadRegString(key, QStringLiteral("LocalPath"), s.localPath, QString());
    return s;
}

bool StoreRecognitionSettings(const RecognitionSettings& s) {
    RegKey key;
    if (!OpenRegKey(kRecognitionKey, key)) return false;
    bool ok = WriteRegDword(key, QStringLiteral("SerOpt"), s.mode);
    // Each later write runs even after an earlier one fails; ok reports whether all four
    // succeeded.
    ok = WriteRegFloat(key, QStringLiteral("WaitSec"), s.waitSec) && ok;
    ok = WriteRegString(key, QStringLiteral("SimpleTeX_token"), s.token) && ok;
    ok = WriteRegString(key, QStringLiteral("LocalPath"), s.localPath) && ok;
    return ok;
}

double EffectiveWaitSeconds(float stored) {
    const double wait = stored;
    // Non-finite or too-long waits fall back to the default, and short ones are raised to 3
    // seconds. Example: a stored 1 gives 3, and a stored NaN gives kDefaultWaitSeconds.
    if (!std::isfinite(wait) || wait > kMaxWaitSeconds) return kDefaultWaitSeconds;
    return std::max(wait, 3.0);
}

// There is one check every 100 ms, one fewer than would fill the wait. Example: an effective wait
// of 3 seconds gives 29 checks, about 2.9 seconds.
int LocalFolderCheckCount(float storedWait) { return int(std::trunc(10.0 * EffectiveWaitSeconds(storedWait))) - 1; }

ServerTiming ServerTimingFor(float storedWait) {
    ServerTiming t;
    t.waitSeconds = int(EffectiveWaitSeconds(storedWait));
    // Example: an effective wait of 10 seconds gives a transfer timeout of 3 and 6 polls. A
    // 3-second wait gives the 2-second floor and 4 polls.
    t.transferTimeout = std::max(t.waitSeconds / 3, 2);
    t.polls = t.waitSeconds / 3 + 3;
    return t;
}

// ---- the image

bool RecognitionImageTooLarge(const QSize& size) {
    // Example: 1500 by 800 is too large at 1.2 million pixels, although both sides are within
    // 2000. The product is taken in 64 bits so that large sides cannot overflow it.
    return size.width() > 2000 || size.height() > 2000 || qint64(size.width()) * size.height() > 1000000;
}

QImage ConvertToGrayImage(const QImage& source) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage grey(argb.size(), QImage::Format_Indexed8);
    if (grey.isNull()) return grey;
    QList<QRgb> palette(256);
    // An identity grey palette, so each pixel's index is its grey level.
    for (int i = 0; i < 256; ++i) palette[i] = qRgb(i, i, i);
    grey.setColorTable(palette);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = in[x];
            const double luminance = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            // Drawn with its alpha over index 0 (black).
            const double value = luminance * qAlpha(p) / 255.0;
            // Example: opaque white gives 255, white at alpha 128 gives 128, and any fully
            // transparent pixel gives 0.
            out[x] = uchar(std::clamp(int(std::lround(value)), 0, 255));
        }
    }
    return grey;
}

bool ConvertToGrayPng(const QImage& image, const QString& path, int dpi) {
    QImage grey = ConvertToGrayImage(image);
    if (grey.isNull()) return false;
    // Resolution is stored in dots per metre: 72 dpi gives lround(72 / 0.0254) = 2835.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    grey.setDotsPerMeterX(dotsPerMeter);
    grey.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format follows the path's suffix, lower-cased. The image is encoded into memory first,
    // so a failed encoding returns before the file is touched.
    QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(grey)) return false;
    return WriteFileSafely(path, bytes, nullptr);
}

// ---- the request record

uint16_t Crc16Modbus(const uint8_t* data, size_t size) {
    // A reflected CRC-16 with initial value 0xFFFF and polynomial 0xA001, processed least
    // significant bit first, with no final XOR.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

RecognitionRequestRecord MakeRequestRecord(const QDateTime& localTime) {
    // Value-initialised, so every byte not written below is zero.
    RecognitionRequestRecord record{};
    std::copy(std::begin(kClientName), std::end(kClientName) - 1, record.begin());
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    // A four-digit year, then month, day, an underscore, then hour, minute and second, each in two
    // digits. That makes 15 characters, and left(15) keeps no more than that.
    const QByteArray stamp = QStringLiteral("%1%2%3_%4%5%6")
                                 .arg(d.year(), 4, 10, QLatin1Char('0'))
                                 .arg(d.month(), 2, 10, QLatin1Char('0'))
                                 .arg(d.day(), 2, 10, QLatin1Char('0'))
                                 .arg(t.hour(), 2, 10, QLatin1Char('0'))
                                 .arg(t.minute(), 2, 10, QLatin1Char('0'))
                                 .arg(t.second(), 2, 10, QLatin1Char('0'))
                                 .toLatin1()
                                 .left(15);
    std::copy(stamp.begin(), stamp.end(), record.begin() + kRequestClientBlockBytes);
    record[75] = 0;
    // Byte 75 is zeroed before the CRC is taken. The CRC covers bytes 0 to 75 and is stored low
    // byte first in bytes 76 and 77.
    const uint16_t crc = Crc16Modbus(record.data(), 76);
    record[76] = uint8_t(crc & 0xFF);
    record[77] = uint8_t(crc >> 8);
    return record;
}

QString EncodeBase64Block(const RecognitionRequestRecord& record) {
    const QByteArray raw(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()));
    return QString::fromLatin1(raw.toBase64());
}

// ---- replies

std::optional<QString> ParseWebServiceReply(const QByteArray& reply) {
    const std::optional<QString> text = decodeUtf8(reply);
    if (!text || text->size() <= kStartMarker.size()) return std::nullopt;
    const qsizetype start = text->indexOf(kStartMarker);
    if (start < 0) return std::nullopt;
    const QString rest = text->mid(start + kStartMarker.size());
    const qsizetype end = rest.indexOf(kEndMarker);
    if (end < 0) return std::nullopt;
    QString latex = rest.left(end);
    // Doubled backslashes become single ones. Example: a reply holding "res": {"latex":
    // "\\frac{a}{b}", "conf gives \frac{a}{b}.
    latex.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    // A result of two characters or fewer is treated as no result.
    if (latex.size() <= 2) return std::nullopt;
    return latex;
}

std::optional<QString> ParsePollReply(const QByteArray& reply) {
    const std::optional<QString> text = decodeUtf8(reply);
    // The reply must start with $$ and carry at least one more character. Example: "$$x+1" gives
    // "x+1", while "$$" alone gives no result.
    if (!text || text->size() < 3 || !text->startsWith(QStringLiteral("$$"))) return std::nullopt;
    return text->mid(2);
}

bool IsUploadAccepted(const QByteArray& reply) {
    // The whole body must be OK in any letter case; "ok" is accepted, but OK followed by a newline
    // is not.
    return reply.compare(QByteArrayLiteral("OK"), Qt::CaseInsensitive) == 0;
}

QString DecodeResultFile(const QByteArray& bytes) {
    std::optional<QString> text = decodeUtf8(bytes);
    // Bytes that are not valid UTF-8 go to DecodeTextFile. Only the UTF-8 path has its CRLF line
    // ends turned into LF.
    if (!text) return DecodeTextFile(bytes);
    text->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return *text;
}

// ---- the client

RecognitionClient::RecognitionClient()
    : sleep(waitAnswering),
      now([] { return QDateTime::currentDateTime(); }),
      randomIndex([](int count) { return int(QRandomGenerator::global()->bounded(count)); }) {}

void RecognitionClient::show(RecognitionMessage item) {
    // The table falls back to English when no languageCode function is set.
    LangTable table(languageCode ? languageCode() : QStringLiteral("en"), kRecognitionMessages);
    QString text = LoadLangString(table, QStringLiteral("gMSG"), int(item));
    // A vertical bar in a message marks a line break.
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    showMessage(text, MB_OK | MB_ICONWARNING);
}

bool RecognitionClient::SaveRecognitionImage(const QImage& image, const QString& path) {
    // The size limit applies only to the servers route. Every route gets a grey image at 72 dpi.
    if (LoadRecognitionSettings().mode == RECOGNITION_MODE_SERVERS && RecognitionImageTooLarge(image.size())) {
        show(MsgImageRefused);
        return false;
    }
    return ConvertToGrayPng(image, path, 72);
}

QString RecognitionClient::RecognizeFormula(const QString& imagePath) {
    QString latex;
    // An empty string stands for failure, and the route has already shown its message.
    return Recognize(imagePath, &latex) ? latex : QString();
}

bool RecognitionClient::Recognize(const QString& imagePath, QString* latex) {
    const RecognitionSettings s = LoadRecognitionSettings();
    switch (s.mode) {
    case RECOGNITION_MODE_LOCAL_FOLDER: return RecognizeByLocalFolder(imagePath, s.waitSec, s.localPath, latex);
    case RECOGNITION_MODE_WEB_SERVICE: return RecognizeByWebService(imagePath, s.waitSec, s.token, latex);
    // Any other mode, including an unknown stored value, uses the servers.
    default: return RecognizeByServers(imagePath, s.waitSec, latex);
    }
}

bool RecognitionClient::RecognizeByLocalFolder(const QString& imagePath, float storedWait, const QString& folder,
                                               QString* latex) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        show(MsgLocalFolderMissing);
        return false;
    }
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString result = base + QStringLiteral("res.tex");
    const QString request = base + QStringLiteral("src.png");
    // Old request and result files are removed first, so a result left by an earlier run is never
    // taken for this image.
    QFile::remove(result);
    QFile::remove(request);
    QByteArray image;
    // The request image is written only when the source could be read, but the wait for a result
    // runs either way.
    if (ReadFileCapped(imagePath, kMaxInputFileBytes, &image, nullptr)) WriteFileSafely(request, image, nullptr);
    const int checks = LocalFolderCheckCount(storedWait);
    for (int i = 0; i < checks; ++i) {
        sleep(100);
        const QFileInfo info(result);
        // A missing result, or a directory of that name, means keep waiting. A result that cannot
        // be read yet is also retried at the next check.
        if (!info.exists() || info.isDir()) continue;
        QByteArray bytes;
        if (ReadFileCapped(result, kMaxInputFileBytes, &bytes, nullptr)) {
            *latex = DecodeResultFile(bytes);
            return true;
        }
    }
    show(MsgLocalFolderTimeout);
    return false;
}

bool RecognitionClient::RecognizeByWebService(const QString& imagePath, float storedWait, const QString& token,
                                              QString* latex) {
    if (token.size() <= 10) {
        show(MsgWebServiceFailed);
        return false;
    }
    HttpRequest request;
    request.method = HttpRequest::Post;
    request.url = endpoints.webServiceUrl;
    request.headers.push_back(QByteArrayLiteral("token: ") + token.toUtf8());
    request.timeoutSeconds = int(EffectiveWaitSeconds(storedWait));
    // The total timeout is the effective wait, and the connection phase gets at most 10 seconds of
    // it.
    request.connectTimeoutSeconds = std::min(request.timeoutSeconds, 10);
    FormPart part;
    part.name = QByteArrayLiteral("file");
    part.fileName = QFileInfo(imagePath).fileName();
    std::optional<QString> parsed;
    if (ReadFileCapped(imagePath, kMaxInputFileBytes, &part.data, nullptr)) {
        request.form.push_back(std::move(part));
        const HttpReply reply = performAnswering(request);
        if (reply.ok) parsed = ParseWebServiceReply(reply.body);
    }
    // An unreadable image, a failed transfer and an unparseable reply all end with the same
    // message.
    if (!parsed) {
        show(MsgWebServiceFailed);
        return false;
    }
    *latex = *parsed;
    return true;
}

void RecognitionClient::PickRecognitionServer() {
    // The list is read only while it is empty: the values SvrIP01 to SvrIP10, keeping those longer
    // than 8 characters. endpoints.defaultServer is used when none qualifies.
    if (m_servers.isEmpty()) {
        RegKey key;
        OpenRegKey(kRecognitionKey, key);
        for (int i = 1; i <= 10; ++i) {
            QString value;
            if (ReadRegString(key, QStringLiteral("SvrIP%1").arg(i, 2, 10, QLatin1Char('0')), value, QString()) &&
                value.size() > 8)
                m_servers.append(value);
        }
        if (m_servers.isEmpty()) m_servers.append(endpoints.defaultServer);
        // The starting server is random. The clamp keeps a randomIndex that returns a value out of
        // range from indexing past the list.
        m_current = std::clamp(randomIndex(int(m_servers.size())), 0, int(m_servers.size()) - 1);
    }
    // Wraps the index back to the first server after RecognizeByServers has advanced it past the
    // end.
    if (m_current < 0 || m_current >= m_servers.size()) m_current = 0;
    const QString base = QStringLiteral("http://") + m_servers[m_current];
    // Upload and poll go to the same host on different ports. The upload and poll calls append the
    // request id to these URLs.
    m_uploadUrl = base + QStringLiteral(":%1/OCR@@@").arg(endpoints.uploadPort);
    m_pollUrl = base + QStringLiteral(":%1/OCR@@@").arg(endpoints.pollPort);
}

bool RecognitionClient::UploadRecognitionImage(const QString& imagePath, int timeoutSeconds) {
    HttpRequest request;
    request.method = HttpRequest::Put;
    // The image is the raw PUT body. A file that cannot be read within kMaxInputFileBytes shows
    // the refusal message.
    if (!ReadFileCapped(imagePath, kMaxInputFileBytes, &request.body, nullptr)) {
        show(MsgImageRefused);
        return false;
    }
    request.url = m_uploadUrl + m_requestId;
    request.timeoutSeconds = timeoutSeconds;
    request.connectTimeoutSeconds = timeoutSeconds;
    const HttpReply reply = performAnswering(request);
    return reply.ok && IsUploadAccepted(reply.body);
}

bool RecognitionClient::PollRecognitionResult(int timeoutSeconds, QString* latex) {
    HttpRequest request;
    request.url = m_pollUrl + m_requestId;
    request.timeoutSeconds = timeoutSeconds;
    request.connectTimeoutSeconds = timeoutSeconds;
    const HttpReply reply = performAnswering(request);
    // A failed transfer or a reply not starting with $$ leaves latex untouched, so the caller can
    // poll again.
    if (!reply.ok) return false;
    const std::optional<QString> result = ParsePollReply(reply.body);
    if (!result) return false;
    *latex = *result;
    return true;
}

bool RecognitionClient::RecognizeByServers(const QString& imagePath, float storedWait, QString* latex) {
    // A new request id for each recognition, built from the current time and shared by the upload
    // and every poll.
    m_requestId = EncodeBase64Block(MakeRequestRecord(now()));
    const ServerTiming timing = ServerTimingFor(storedWait);
    // One attempt per known server, plus one. On a client's first call the list is still empty at
    // this point, so that call makes a single attempt.
    const qsizetype attempts = m_servers.size() + 1;
    for (qsizetype attempt = 0; attempt < attempts; ++attempt) {
        PickRecognitionServer();
        if (UploadRecognitionImage(imagePath, timing.transferTimeout)) {
            for (int poll = 0; poll < timing.polls; ++poll) {
                // Polls are 3.6 seconds apart. Example: an effective wait of 30 seconds gives 13
                // polls, about 47 seconds of waiting plus the transfers.
                sleep(3600);
                if (PollRecognitionResult(timing.transferTimeout, latex)) return true;
            }
            // Once a server has accepted the image, no other server is tried, even when no result
            // arrives.
            break;
        }
        // A refused or failed upload moves on to the next server, and PickRecognitionServer wraps
        // the index.
        ++m_current;
    }
    show(MsgServersFailed);
    return false;
}

}  // namespace toliva
