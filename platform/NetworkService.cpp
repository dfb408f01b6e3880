/*
 * Carries out HTTP transfers with libcurl, loaded on first use under call_once. perform builds one
 * easy handle per request and sets its options from the HttpRequest. The reply is streamed into a
 * Transfer through writeReply, which enforces the reply cap; PUT bodies are fed through
 * readUpload, and progress polls the cancel flag. The curl result is then mapped into an
 * HttpReply. unique_ptrs with custom deleters free the handle, header list and form when perform
 * returns. The service in use is an atomic pointer with a static CurlNetworkService fallback.
 */
#include "platform/NetworkService.h"

#include "platform/LoadedLibrary.h"

#include <curl/curl.h>

#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace toliva {
namespace {

// Atomic so that a service installed on one thread is seen by transfers on others. Not owned.
std::atomic<NetworkService*> g_service{nullptr};

// libcurl, loaded with its global set-up by the first transfer: the program
// starts without mapping and relocating it and the twenty libraries it
// brings (TLS, Kerberos, LDAP, SSH, ...).
struct CurlLibrary {
    // Each member has the signature of the libcurl function of the same name, and is filled by
    // ResolveFunction in curlLibrary.
    CURLcode (*global_init)(long);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    curl_mime* (*mime_init)(CURL*);
    void (*mime_free)(curl_mime*);
    curl_mimepart* (*mime_addpart)(curl_mime*);
    CURLcode (*mime_name)(curl_mimepart*, const char*);
    CURLcode (*mime_data)(curl_mimepart*, const char*, size_t);
    CURLcode (*mime_filename)(curl_mimepart*, const char*);
    CURLcode (*mime_type)(curl_mimepart*, const char*);
};

// A lambda that returns normally still completes the once_flag, so a failed load is not retried
// and g_curl stays null for the process.
std::once_flag g_curlOnce;
const CurlLibrary* g_curl = nullptr;

// The library, set up; null when it cannot be loaded.
const CurlLibrary* curlLibrary() {
    std::call_once(g_curlOnce, [] {
        void* handle = OpenLibraryOnUse("libcurl.so.4");
        if (!handle) return;
        // Static so that g_curl points at storage that lasts the process. The handle is never
        // closed, so the pointers stay valid.
        static CurlLibrary c;
        const bool all = ResolveFunction(handle, "curl_global_init", c.global_init) &&
                         ResolveFunction(handle, "curl_global_cleanup", c.global_cleanup) &&
                         ResolveFunction(handle, "curl_easy_init", c.easy_init) &&
                         ResolveFunction(handle, "curl_easy_cleanup", c.easy_cleanup) &&
                         ResolveFunction(handle, "curl_easy_setopt", c.easy_setopt) &&
                         ResolveFunction(handle, "curl_easy_perform", c.easy_perform) &&
                         ResolveFunction(handle, "curl_easy_getinfo", c.easy_getinfo) &&
                         ResolveFunction(handle, "curl_easy_strerror", c.easy_strerror) &&
                         ResolveFunction(handle, "curl_slist_append", c.slist_append) &&
                         ResolveFunction(handle, "curl_slist_free_all", c.slist_free_all) &&
                         ResolveFunction(handle, "curl_mime_init", c.mime_init) &&
                         ResolveFunction(handle, "curl_mime_free", c.mime_free) &&
                         ResolveFunction(handle, "curl_mime_addpart", c.mime_addpart) &&
                         ResolveFunction(handle, "curl_mime_name", c.mime_name) &&
                         ResolveFunction(handle, "curl_mime_data", c.mime_data) &&
                         ResolveFunction(handle, "curl_mime_filename", c.mime_filename) &&
                         ResolveFunction(handle, "curl_mime_type", c.mime_type);
        // global_init runs only when all seventeen symbols resolved; a missing symbol or a failed
        // init leaves g_curl null.
        if (!all || c.global_init(CURL_GLOBAL_ALL) != CURLE_OK) return;
        g_curl = &c;
    });
    return g_curl;
}

// Per-transfer state shared by the three callbacks. It lives on perform's stack for the length of
// easy_perform.
struct Transfer {
    const HttpRequest* request = nullptr;
    QByteArray body;
    bool tooLong = false;
    // Bytes of request.body already handed to libcurl by readUpload.
    qsizetype uploaded = 0;
};

size_t writeReply(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Example: with the 4 MiB cap (4194304), 4194000 bytes held and a 500-byte chunk gives
    // 4194500, which is over the cap, so tooLong is set before anything is appended.
    if (t->body.size() + qint64(n) > t->request->maxReplyBytes) {
        t->tooLong = true;
        return 0;  // the transfer stops with a write error
    }
    t->body.append(data, qsizetype(n));
    return n;
}

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const QByteArray& body = t->request->body;
    // Takes the lesser of libcurl's buffer and what is left. Example: a 10000-byte body with a
    // 4096-byte buffer gives 4096, 4096, 1808, then 0, which ends the upload.
    const size_t n = std::min(size * count, size_t(body.size() - t->uploaded));
    std::memcpy(buffer, body.constData() + t->uploaded, n);
    t->uploaded += qsizetype(n);
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    // A non-zero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, reported below as
    // cancelled. It is only called because NOPROGRESS is set to 0.
    return t->request->cancel && t->request->cancel->load() ? 1 : 0;
}

// These deleters use g_curl directly; they are only made after curlLibrary returned non-null.
struct EasyDeleter {
    void operator()(CURL* c) const { g_curl->easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { g_curl->slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { g_curl->mime_free(m); }
};

}  // namespace

CurlGlobalScope::CurlGlobalScope() = default;
// Cleans up only if a transfer set the library up; with none, there is nothing to undo.
CurlGlobalScope::~CurlGlobalScope() {
    if (g_curl) g_curl->global_cleanup();
}

HttpReply CurlNetworkService::perform(const HttpRequest& request) {
    HttpReply reply;
    const CurlLibrary* curl = curlLibrary();
    // The reply stays with ok false and status 0.
    if (!curl) {
        reply.error = QStringLiteral("the network library could not be loaded");
        return reply;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl->easy_init());
    if (!easy) {
        reply.error = QStringLiteral("the network library could not start a transfer");
        return reply;
    }
    CURL* c = easy.get();
    Transfer transfer;
    transfer.request = &request;
    // The UTF-8 bytes are held in a local that lives until perform returns.
    const QByteArray url = request.url.toUtf8();
    curl->easy_setopt(c, CURLOPT_URL, url.constData());
    curl->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Zero or negative limits become one second; a 0 here would mean no limit to libcurl.
    curl->easy_setopt(c, CURLOPT_TIMEOUT, long(std::max(1, request.timeoutSeconds)));
    curl->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(std::max(1, request.connectTimeoutSeconds)));
    curl->easy_setopt(c, CURLOPT_WRITEFUNCTION, writeReply);
    curl->easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl->easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // Lets libcurl refuse a reply whose announced length is over the cap; writeReply catches
    // replies that announce none.
    curl->easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxReplyBytes));
    // Only the proxy the request names: the library would otherwise read the
    // environment by itself.
    const QByteArray proxy = request.proxy.toUtf8();
    curl->easy_setopt(c, CURLOPT_PROXY, proxy.constData());

    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const QByteArray& line : request.headers) {
        // The returned pointer heads the whole list (the old head once it is not empty). So the
        // old owner is released before taking it, else reset would free the list it is part of. A
        // failed append stops the loop and keeps the earlier lines.
        curl_slist* next = curl->slist_append(headers.get(), line.constData());
        if (!next) break;
        (void)headers.release();
        headers.reset(next);
    }
    // With no header lines, HTTPHEADER is left unset.
    if (headers) curl->easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime;
    switch (request.method) {
    case HttpRequest::Get: curl->easy_setopt(c, CURLOPT_HTTPGET, 1L); break;
    case HttpRequest::Put:
        curl->easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl->easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
        curl->easy_setopt(c, CURLOPT_READDATA, &transfer);
        // The size is given up front, so the whole of request.body is announced before readUpload
        // streams it.
        curl->easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.body.size()));
        break;
    case HttpRequest::Post:
        // When the form has parts, request.body is ignored.
        if (!request.form.empty()) {
            mime.reset(curl->mime_init(c));
            for (const FormPart& part : request.form) {
                curl_mimepart* p = curl->mime_addpart(mime.get());
                curl->mime_name(p, part.name.constData());
                curl->mime_data(p, part.data.constData(), size_t(part.data.size()));
                // The UTF-8 file name is a temporary that lives only for this call.
                if (!part.fileName.isEmpty()) curl->mime_filename(p, part.fileName.toUtf8().constData());
                if (!part.contentType.isEmpty()) curl->mime_type(p, part.contentType.constData());
            }
            curl->easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
        } else {
            // The size is set before COPYPOSTFIELDS, so exactly body.size() bytes are copied, zero
            // bytes inside the body included.
            curl->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl->easy_setopt(c, CURLOPT_COPYPOSTFIELDS, request.body.constData());
        }
        break;
    }

    const CURLcode code = curl->easy_perform(c);
    long status = 0;
    // The status is read whatever the outcome, so a transfer that fails after the headers still
    // reports one; it stays 0 without a response.
    curl->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    reply.status = int(status);
    // ok means the transfer completed: a 404 reply is ok with status 404.
    if (code == CURLE_OK) {
        reply.ok = true;
        reply.body = std::move(transfer.body);
        return reply;
    }
    // tooLong is tested first, because writeReply's refusal otherwise surfaces as libcurl's
    // generic write error text.
    if (transfer.tooLong || code == CURLE_FILESIZE_EXCEEDED)
        reply.error = QStringLiteral("the reply is longer than %1 bytes").arg(request.maxReplyBytes);
    else if (code == CURLE_ABORTED_BY_CALLBACK) reply.error = QStringLiteral("the transfer was cancelled");
    else reply.error = QString::fromUtf8(curl->easy_strerror(code));
    return reply;
}

NetworkService& networkService() {
    // The static is built on first call; an installed service takes precedence over it.
    static CurlNetworkService curl;
    NetworkService* service = g_service.load();
    return service ? *service : curl;
}

void setNetworkService(NetworkService* service) { g_service.store(service); }

// Saves the raw atomic value, so a saved nullptr restores the default on destruction.
ScopedNetworkService::ScopedNetworkService(NetworkService* service) : m_previous(g_service.load()) {
    setNetworkService(service);
}

ScopedNetworkService::~ScopedNetworkService() { setNetworkService(m_previous); }

QString SystemProxyFor(const QString& url) {
    const QString scheme = QUrl(url).scheme().toLower();
    const auto env = [](const char* name) { return QString::fromLocal8Bit(qgetenv(name)); };
    QString proxy;
    if (scheme == QLatin1String("https")) {
        proxy = env("https_proxy");
        if (proxy.isEmpty()) proxy = env("HTTPS_PROXY");
    } else if (scheme == QLatin1String("http")) {
        proxy = env("http_proxy");
        if (proxy.isEmpty()) proxy = env("HTTP_PROXY");
    }
    if (proxy.isEmpty()) proxy = env("all_proxy");
    if (proxy.isEmpty()) proxy = env("ALL_PROXY");
    return proxy;
}

}  // namespace toliva
