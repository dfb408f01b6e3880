// The libcurl service against servers on the loopback interface, hostile
// ones among them: every transfer ends within its timeout and its reply cap,
// and a failed one says so.
#include "platform/NetworkService.h"

#include "common/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace toliva {
namespace {

using test::LoopbackHttpServer;
using test::LoopbackRequest;

// 100 MiB for the hostile streaming servers: shifting 100 left by 20 gives 104857600 bytes, a
// hundred times the 1 MiB reply cap the hostile test sets.
constexpr qint64 kHundredMegabytes = qint64(100) << 20;

// Streams size bytes of 'x' after the head; stops when the client goes.
void stream(int fd, const std::atomic<bool>& stopping, const std::string& head, qint64 size) {
    // If the head cannot be sent, the body is not tried and the handler returns at once.
    if (!LoopbackHttpServer::sendAll(fd, head)) return;
    const std::string chunk(64 * 1024, 'x');
    // Sends in 64 KiB chunks (1600 of them for 100 MiB) and checks the stop flag between chunks. A
    // failed send, as when the client hangs up after hitting its cap or timeout, also ends the
    // loop, so the handler never pushes the whole size into a closed connection.
    for (qint64 sent = 0; sent < size && !stopping; sent += qint64(chunk.size()))
        if (!LoopbackHttpServer::sendAll(fd, chunk)) return;
}

QString urlOf(const char* address, int port, const char* path = "/") {
    return QStringLiteral("http://%1:%2%3").arg(QLatin1String(address)).arg(port).arg(QLatin1String(path));
}

TEST(NetworkServiceTest, PutSendsItsBodyAndHeadersAndKeepsTheReplyBytes) {
    const char* address = "127.0.0.21";
    // Port 0 leaves the choice of port to the server, and the test reads it back with
    // server.port().
    LoopbackHttpServer server(address, 0, [](const LoopbackRequest&, int fd, const std::atomic<bool>&) {
        LoopbackHttpServer::reply(fd, "OK");
    });
    ASSERT_TRUE(server.ok());
    HttpRequest request;
    request.method = HttpRequest::Put;
    // A path with '@' and '+', which the server must receive byte for byte.
    request.url = urlOf(address, server.port(), "/OCR@@@abc+/d");
    request.headers = {QByteArrayLiteral("token: 0123456789a")};
    // 5000 bytes outside ASCII, so any text handling of the body would break the comparison below.
    request.body = QByteArray(5000, '\x89');
    request.timeoutSeconds = 5;
    const HttpReply reply = CurlNetworkService().perform(request);
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArrayLiteral("OK"));
    const std::vector<LoopbackRequest> seen = server.requests();
    // Exactly one request reached the server, and its method, target, header and body are compared
    // as the server recorded them.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, "/OCR@@@abc+/d");
    EXPECT_EQ(seen[0].header("token"), "0123456789a");
    EXPECT_EQ(seen[0].body, std::string(5000, '\x89'));
}

// Each hostile server fails the transfer cleanly: no reply body, a reason,
// and an end (a transfer the timeout did not end would wait for the server
// for ever; a slow machine only makes the one second longer).
TEST(NetworkServiceTest, HostileServersFailCleanlyWithinTheirLimits) {
    struct Case {
        const char* name;
        const char* address;
        LoopbackHttpServer::Handler handler;
    };
    const Case cases[] = {
        {"100 MB announced", "127.0.0.22",
         [](const LoopbackRequest&, int fd, const std::atomic<bool>& stopping) {
             // Declares the full 100 MiB in Content-Length, so only the 1 MiB reply cap or the
             // timeout can stop the client.
             stream(fd, stopping,
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHundredMegabytes) + "\r\n\r\n",
                    kHundredMegabytes);
         }},
        {"100 MB unannounced", "127.0.0.23",
         [](const LoopbackRequest&, int fd, const std::atomic<bool>& stopping) {
             // Sends no Content-Length, so the body ends only at close; the cap has to be enforced
             // while reading, not from the header.
             stream(fd, stopping, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", kHundredMegabytes);
         }},
        {"never answers", "127.0.0.24",
         [](const LoopbackRequest&, int fd, const std::atomic<bool>& stopping) {
             // Never answers; only the one-second timeout can end the transfer.
             LoopbackHttpServer::holdOpen(fd, stopping);
         }},
        {"answers the head only", "127.0.0.25",
         [](const LoopbackRequest&, int fd, const std::atomic<bool>& stopping) {
             // Promises 10 body bytes, sends none and keeps the connection open.
             LoopbackHttpServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
             LoopbackHttpServer::holdOpen(fd, stopping);
         }},
        {"closes mid-reply", "127.0.0.26",
         [](const LoopbackRequest&, int fd, const std::atomic<bool>&) {
             // Sends 5 of the 1000 announced bytes, then the handler returns.
             LoopbackHttpServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n$$x^2");
         }},
        {"not HTTP", "127.0.0.27",
         [](const LoopbackRequest&, int fd, const std::atomic<bool>&) {
             // The length 14 is given because the literal holds a NUL as its third byte, which
             // would otherwise end the string there.
             LoopbackHttpServer::sendAll(fd, std::string("\xff\xfe\x00garbage\r\n\r\n", 14));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case on that case's own address, so no case sees another's
        // connection.
        LoopbackHttpServer server(c.address, 0, c.handler);
        ASSERT_TRUE(server.ok());
        HttpRequest request;
        request.url = urlOf(c.address, server.port());
        request.timeoutSeconds = 1;
        request.connectTimeoutSeconds = 1;
        // 1 << 20 is 1048576 bytes.
        request.maxReplyBytes = 1 << 20;
        const auto start = std::chrono::steady_clock::now();
        const HttpReply reply = CurlNetworkService().perform(request);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(reply.ok);
        EXPECT_TRUE(reply.body.isEmpty());
        EXPECT_FALSE(reply.error.isEmpty());
        // The bound comes from the test support constant, not from the one-second timeouts, so the
        // check only proves that the transfer ended.
        EXPECT_LT(elapsed, std::chrono::milliseconds(test::kPatientWaitMs));
    }
}

// The service hands bytes over as they came: decoding (and refusing what is
// not UTF-8) is the reader's.
TEST(NetworkServiceTest, InvalidUtf8ComesBackAsTheBytesSent) {
    const char* address = "127.0.0.28";
    // The length is given so all ten bytes are sent, including those that are not valid UTF-8.
    const std::string bytes("$$\xff\xfe\xc3(x^2\x80", 10);
    // Captures bytes by reference. server is declared after bytes and so is destroyed first, which
    // stops the handler before bytes goes away.
    LoopbackHttpServer server(address, 0, [&](const LoopbackRequest&, int fd, const std::atomic<bool>&) {
        LoopbackHttpServer::reply(fd, bytes);
    });
    ASSERT_TRUE(server.ok());
    HttpRequest request;
    request.url = urlOf(address, server.port());
    request.timeoutSeconds = 2;
    const HttpReply reply = CurlNetworkService().perform(request);
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.body, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

TEST(NetworkServiceTest, NothingListeningFailsAtOnce) {
    HttpRequest request;
    // No server is started for this address and port, so the connection fails before any reply and
    // status stays 0.
    request.url = QStringLiteral("http://127.0.0.29:6172/OCR@@@id");
    request.timeoutSeconds = 2;
    const HttpReply reply = CurlNetworkService().perform(request);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(reply.error.isEmpty());
}

}  // namespace
}  // namespace toliva
