// Formula recognition: the picture it sends, the request of the maker's
// servers, the replies it trusts and the three ways of asking, against
// servers on the loopback interface (one address per test, so the servers'
// fixed ports never clash), a scripted network and a local folder.
#include "shell/core/RecognitionClient.h"

#include "shell/dialogs/CRecognitionSettingsDlg.h"

#include "common/LoopbackHttpServer.h"
#include "common/ScratchRegistryHome.h"
#include "common/TestSupport.h"
#include "platform/Folders.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/NetworkService.h"
#include "platform/RegKey.h"
#include "platform/ShellService.h"
#include "uikit/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace toliva {
namespace {

using test::LoopbackHttpServer;
using test::LoopbackRequest;

// Loads item `item` of the "gMSG" group from the English LANG_13.xml table and turns each '|' into
// a newline, so the result can be compared directly with the text recorded by the message sink.
QString messageText(int item) {
    LangTable table(QStringLiteral("en"), QStringLiteral("LANG_13.xml"));
    return LoadLangString(table, QStringLiteral("gMSG"), item).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// Writes one string value under the recognition key of the scratch registry; later reads by the
// client and the dialog see it.
void setValue(const QString& name, const QString& text) {
    RegKey key;
    OpenRegKey(kRecognitionKey, key);
    WriteRegString(key, name, text);
}

// Stores the mode as "SerOpt" and the patience as "WaitSec". The default of 6 is the stored wait
// that the timing table below maps to 59 folder checks, a 6 s wait, 2 s transfers and 5 polls.
void setMode(int mode, float wait = 6.0f) {
    RegKey key;
    OpenRegKey(kRecognitionKey, key);
    WriteRegDword(key, QStringLiteral("SerOpt"), mode);
    WriteRegFloat(key, QStringLiteral("WaitSec"), wait);
}

// A fresh registry, a folder, recorded messages and a client that never
// waits for real (it counts its waits instead).
class RecognitionTest : public ::testing::Test {
protected:
    // The initializers depend on declaration order: `folder` is declared before `home` and `sink`
    // before `messages`, so `folder.path()` and `&sink` refer to fully built members. Reordering
    // the fields would break this.
    RecognitionTest() : home(folder.path()), messages(&sink) {
        // Each wait is recorded in milliseconds instead of being slept. A test that needs an
        // outside thread to finish sets realSleep to get a short real pause per wait.
        client.sleep = [this](int ms) {
            sleeps.push_back(ms);
            if (realSleep) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        // A fixed clock makes the stamp inside the request id predictable, so the servers test can
        // check bytes 60 to 75 of the decoded record.
        client.now = [] { return QDateTime(QDate(2025, 2, 22), QTime(10, 30, 5)); };
        // Always choosing index 0 makes the first server tried deterministic; one test replaces
        // this to check the count it is given.
        client.randomIndex = [](int) { return 0; };
        // The test picture is a 40×20 white PNG written by the same conversion the client uses.
        // Its bytes are kept to compare with what is uploaded, posted or copied into the exchange
        // folder.
        image = folder.file(QStringLiteral("src0.png"));
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        EXPECT_TRUE(ConvertToGrayPng(picture, image, 72));
        imageBytes = test::readFile(image);
    }

    // Returns the texts of the shown messages in the order they appeared, so whole sequences such
    // as three messages in a row can be compared.
    std::vector<QString> shownTexts() const {
        std::vector<QString> texts;
        for (const auto& e : sink.shown) texts.push_back(e.text);
        return texts;
    }

    test::ScratchFolder folder;
    test::ScratchRegistryHome home;
    RecordingMessageSink sink;
    ScopedMessageSink messages;
    RecognitionClient client;
    std::vector<int> sleeps;
    // Stays false unless a test needs the client's waits to give another thread time to act.
    bool realSleep = false;
    QString image;
    QByteArray imageBytes;
};

// ---- the request record and the timing

TEST(RecognitionRecordTest, CrcAndRecordLayout) {
    // "123456789" is the standard check input for CRC-16/MODBUS, and 0x4B37 is its published check
    // value, so this pins the exact variant used.
    const QByteArray check("123456789");
    EXPECT_EQ(Crc16Modbus(reinterpret_cast<const uint8_t*>(check.constData()), 9), 0x4B37);

    // The 16 bytes compared include the terminating zero of the 15-character literal, so the stamp
    // field is zero-terminated inside the record.
    const RecognitionRequestRecord record = MakeRequestRecord(QDateTime(QDate(2025, 2, 22), QTime(9, 5, 7)));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(record.data()) + 60, 16), QByteArray("20250222_090507", 16));
    // The CRC covers the first 76 bytes and is stored low byte first in bytes 76 and 77, making
    // the record 78 bytes long.
    const uint16_t crc = Crc16Modbus(record.data(), 76);
    EXPECT_EQ(record[76], crc & 0xFF);
    EXPECT_EQ(record[77], crc >> 8);
    // 78 bytes are 26 groups of 3, so Base64 yields 26 × 4 = 104 characters with no '=' padding.
    // Decoding gives back the record exactly.
    const QString id = EncodeBase64Block(record);
    EXPECT_EQ(id.size(), 104);
    EXPECT_FALSE(id.contains(QLatin1Char('=')));
    EXPECT_EQ(QByteArray::fromBase64(id.toLatin1()), QByteArray(reinterpret_cast<const char*>(record.data()), 78));
}

// By the table: waits below 3 are raised to 3; NaN, ±infinity and 1e9 fall back to 6; 600 is kept.
// Checks are ten per second less one (6 → 59). Polls are a third of the wait plus three (9 → 6).
// The transfer timeout is a third of the wait but at least 2 (3 → 2, 600 → 200).
TEST(RecognitionRecordTest, PatienceFromTheStoredWait) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float stored;
        int checks, wait, timeout, polls;
    };
    const Case cases[] = {
        {6.0f, 59, 6, 2, 5}, {1.0f, 29, 3, 2, 4}, {-5.0f, 29, 3, 2, 4},
        {9.0f, 89, 9, 3, 6}, {nan, 59, 6, 2, 5},  {inf, 59, 6, 2, 5},
        {-inf, 59, 6, 2, 5}, {1e9f, 59, 6, 2, 5}, {600.0f, 5999, 600, 200, 203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(LocalFolderCheckCount(c.stored), c.checks);
        const ServerTiming t = ServerTimingFor(c.stored);
        EXPECT_EQ(t.waitSeconds, c.wait);
        EXPECT_EQ(t.transferTimeout, c.timeout);
        EXPECT_EQ(t.polls, c.polls);
    }
}

// ---- the replies

TEST(RecognitionReplyTest, WebServiceMarkers) {
    struct Case {
        QByteArray reply;
        std::optional<QString> latex;
    };
    const Case cases[] = {
        {R"({"status": true, "res": {"latex": "\\frac{a}{b}", "conf": 0.98}})", QStringLiteral("\\frac{a}{b}")},
        // The end marker without its closing quote, and text before the start.
        {R"(xx"res": {"latex": "x^{2}", "conf)", QStringLiteral("x^{2}")},
        {R"("res": {"latex": "\\\\alpha", "conf")", QStringLiteral("\\\\alpha")},
        {R"("res": {"latex": "ab", "conf")", std::nullopt},   // 2 characters are not a result
        {R"("res": {"latex": "\\a", "conf")", std::nullopt},  // "\a" once the pair is made one
        {R"("res": {"latex": "x^2"})", std::nullopt},         // no end marker
        {R"({"res": {"text": "x^2", "conf": 1}})", std::nullopt},
        {R"("res": {"latex": ")", std::nullopt},  // not longer than the start marker
        {"", std::nullopt},
        {QByteArray("\"res\": {\"latex\": \"\xff\xfex^2\", \"conf\""), std::nullopt},  // not UTF-8
        {R"("res": {"latex": "\u03b1+1", "conf")", QStringLiteral("\\u03b1+1")},
        {"\"res\": {\"latex\": \"\xce\xb1+1\", \"conf\"", QStringLiteral(u"\u03b1+1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        EXPECT_EQ(ParseWebServiceReply(c.reply), c.latex);
    }
}

// A poll result needs the "$$" prefix and valid UTF-8 after it. Even a single space counts, with
// no length minimum, unlike the web reply. Upload acceptance is an exact, case-insensitive match
// of "ok", with no trimming of whitespace or newlines.
TEST(RecognitionReplyTest, PollAndUploadAnswers) {
    struct Poll {
        QByteArray reply;
        std::optional<QString> latex;
    };
    const Poll polls[] = {
        {"", std::nullopt},     {"$$", std::nullopt},         {"$$x^2", QStringLiteral("x^2")}, {"x^2", std::nullopt},
        {"$x^2", std::nullopt}, {"$$ ", QStringLiteral(" ")}, {"$$\xff\xfe", std::nullopt},
    };
    for (const Poll& p : polls) {
        SCOPED_TRACE(p.reply.toStdString());
        EXPECT_EQ(ParsePollReply(p.reply), p.latex);
    }
    for (const char* yes : {"OK", "ok", "Ok"}) EXPECT_TRUE(IsUploadAccepted(yes)) << yes;
    for (const char* no : {"", "OK\n", "NO", "OKAY", " ok"}) EXPECT_FALSE(IsUploadAccepted(no)) << no;
}

// ---- the picture

TEST_F(RecognitionTest, PictureIsGreyIndexedAt72Dpi) {
    // Three pixels each show one part of the conversion: the red weight, the blue weight, and
    // blending with alpha.
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 0, 255, 255));
    source.setPixel(2, 0, qRgba(255, 255, 255, 128));
    const QString path = folder.file(QStringLiteral("grey.png"));
    ASSERT_TRUE(ConvertToGrayPng(source, path, 72));
    const QByteArray png = test::readFile(path);
    // 33 bytes are the 8-byte signature plus the 25-byte IHDR chunk. That makes offset 24 the bit
    // depth and offset 25 the colour type. Either palette or grey is accepted as the grey form.
    ASSERT_GT(png.size(), 33);
    EXPECT_EQ(uint8_t(png[24]), 8);                                               // bit depth
    EXPECT_TRUE(uint8_t(png[25]) == 3 || uint8_t(png[25]) == 0) << int(png[25]);  // palette or grey
    const qsizetype phys = png.indexOf("pHYs");
    ASSERT_GT(phys, 0);
    // Skipping the 4-byte chunk type reaches the first field of the pHYs data, the X pixels per
    // unit, stored big-endian.
    EXPECT_EQ(QByteArray(png.constData() + phys + 4, 4), QByteArray("\x00\x00\x0b\x13", 4));  // 2835 per metre
    const QImage back(path);
    EXPECT_EQ(qGray(back.pixel(0, 0)), 76);   // 0.299 x 255
    EXPECT_EQ(qGray(back.pixel(1, 0)), 29);   // 0.114 x 255
    EXPECT_EQ(qGray(back.pixel(2, 0)), 128);  // white at half alpha over black
}

// Only mode 0 limits size: a side over 2000 or an area over 1,000,000 is refused. So 1001×1000
// fails while 1000×1000 and 2000×500 pass. Modes 1 and 2, and the unknown mode 7, save anything. A
// refusal shows message 5 and writes no file.
TEST_F(RecognitionTest, SizeLimitOnlyForTheServers) {
    struct Case {
        int mode, width, height;
        bool saved;
    };
    const Case cases[] = {
        {0, 2001, 10, false},  {0, 10, 2001, false}, {0, 1001, 1000, false}, {0, 2000, 500, true},
        {0, 1000, 1000, true}, {1, 2001, 10, true},  {2, 2001, 10, true},    {7, 2001, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.width << "x" << c.height);
        sink.shown.clear();
        setMode(c.mode);
        const QString path = folder.file(QStringLiteral("size.png"));
        // Removing any earlier file makes the existence check reflect only this call.
        QFile::remove(path);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(Qt::black);
        EXPECT_EQ(client.SaveRecognitionImage(picture, path), c.saved);
        EXPECT_EQ(QFileInfo::exists(path), c.saved);
        EXPECT_EQ(shownTexts(), c.saved ? std::vector<QString>{} : std::vector<QString>{messageText(5)});
    }
}

// ---- mode 0, the maker's servers

TEST_F(RecognitionTest, ServersUploadThenPollUntilTheResult) {
    // Both servers share one loopback address: uploads go to port 6170 and polls to port 6172,
    // matching the URLs checked below.
    const char* address = "127.0.0.31";
    LoopbackHttpServer upload(address, 6170, [](const LoopbackRequest&, int fd, const std::atomic<bool>&) {
        LoopbackHttpServer::reply(fd, "ok");
    });
    int polls = 0;
    // The first two answers are not results (empty, and a bare "$$"), so exactly three GETs are
    // needed. The index stops at 2, so the last answer repeats if more polls came.
    LoopbackHttpServer poll(address, 6172, [&](const LoopbackRequest&, int fd, const std::atomic<bool>&) {
        static const char* answers[] = {"", "$$", "$$x^2"};
        LoopbackHttpServer::reply(fd, answers[std::min(polls++, 2)]);
    });
    ASSERT_TRUE(upload.ok() && poll.ok());
    setMode(RECOGNITION_MODE_SERVERS);
    setValue(QStringLiteral("SvrIP01"), QStringLiteral("1.2.3.45"));  // 8 characters: not a server
    setValue(QStringLiteral("SvrIP02"), QString::fromLatin1(address));

    // The invalid first entry is skipped, and the result arrives on the third poll with no message
    // shown.
    EXPECT_EQ(client.RecognizeFormula(image), QStringLiteral("x^2"));
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(client.servers(), QStringList{QString::fromLatin1(address)});

    // The id from the fixed clock decodes to the 78-byte record, whose stamp field matches that
    // clock.
    const QString id = client.requestId();
    const QByteArray record = QByteArray::fromBase64(id.toLatin1());
    ASSERT_EQ(record.size(), 78);
    EXPECT_EQ(record.mid(60, 16), QByteArray("20250222_103005", 16));
    EXPECT_EQ(client.uploadUrl(), QStringLiteral("http://127.0.0.31:6170/OCR@@@"));
    EXPECT_EQ(client.pollUrl(), QStringLiteral("http://127.0.0.31:6172/OCR@@@"));

    // A single PUT whose target is the upload path followed by the Base64 id, with the PNG bytes
    // unchanged as the body.
    const std::vector<LoopbackRequest> puts = upload.requests();
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    EXPECT_EQ(puts[0].target, "/OCR@@@" + id.toStdString());
    EXPECT_EQ(QByteArray::fromStdString(puts[0].body), imageBytes);
    // All three polls use the same target as the upload, so the server can match a result to its
    // request by the id.
    const std::vector<LoopbackRequest> gets = poll.requests();
    ASSERT_EQ(gets.size(), 3u);
    for (const LoopbackRequest& r : gets) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, "/OCR@@@" + id.toStdString());
    }
    // One 3600 ms wait per poll, independent of the stored WaitSec.
    EXPECT_EQ(sleeps, (std::vector<int>{3600, 3600, 3600}));
}

// Answers by script and records the URLs asked.
class ScriptedNetwork : public NetworkService {
public:
    // Logs each URL and its timeout before answering, so tests can check both the order of servers
    // and the bound given to each transfer.
    HttpReply perform(const HttpRequest& request) override {
        urls.push_back(request.url);
        timeouts.push_back(request.timeoutSeconds);
        return answer(request);
    }
    // The default answer is a default-built reply, which the tests treat as a failed transfer.
    std::function<HttpReply(const HttpRequest&)> answer = [](const HttpRequest&) { return HttpReply{}; };
    QStringList urls;
    std::vector<int> timeouts;
};

// Builds a successful 200 reply carrying the given body.
HttpReply replied(const QByteArray& body) {
    HttpReply r;
    r.ok = true;
    r.status = 200;
    r.body = body;
    return r;
}

// With three servers and a random start of 1, the first call tries only the second server once.
// Later calls continue from the next server and make one more attempt than there are servers,
// wrapping round the list.
TEST_F(RecognitionTest, ServersRotateOneAttemptFirstThenOneMoreThanListed) {
    ScriptedNetwork network;
    ScopedNetworkService scoped(&network);
    setMode(RECOGNITION_MODE_SERVERS);
    for (int i = 1; i <= 3; ++i) setValue(QStringLiteral("SvrIP0%1").arg(i), QStringLiteral("127.0.0.4%1").arg(i));
    // Checks that the random choice is drawn over the three valid entries.
    client.randomIndex = [](int count) {
        EXPECT_EQ(count, 3);
        return 1;
    };
    // Collects only the host of each URL logged so far and clears the log, so each call's sequence
    // of servers is checked on its own.
    const auto uploads = [&] {
        QStringList hosts;
        for (const QString& url : network.urls) hosts << QUrl(url).host();
        network.urls.clear();
        return hosts;
    };

    // All transfers fail, so only the random start is tried, followed by message 6.
    EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
    EXPECT_EQ(uploads(), QStringList{QStringLiteral("127.0.0.42")});
    EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(6)});

    EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
    EXPECT_EQ(uploads(), (QStringList{QStringLiteral("127.0.0.43"), QStringLiteral("127.0.0.41"),
                                      QStringLiteral("127.0.0.42"), QStringLiteral("127.0.0.43")}));
    EXPECT_EQ(sink.shown.size(), 2u);
    // No waits were recorded because no server ever accepted an upload.
    EXPECT_TRUE(sleeps.empty());

    // The second server takes the upload but never has a result: the polls
    // run out (4 at WaitSec 1, each 2 s at most) and no other server is tried.
    setMode(RECOGNITION_MODE_SERVERS, 1.0f);
    // Only the second server accepts the upload, while every poll returns an empty body that holds
    // no result.
    network.answer = [](const HttpRequest& r) {
        if (r.method == HttpRequest::Put)
            return QUrl(r.url).host() == QStringLiteral("127.0.0.42") ? replied("OK") : HttpReply{};
        return replied("");
    };
    network.timeouts.clear();
    EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
    EXPECT_EQ(uploads(),
              (QStringList{QStringLiteral("127.0.0.41"), QStringLiteral("127.0.0.42"), QStringLiteral("127.0.0.42"),
                           QStringLiteral("127.0.0.42"), QStringLiteral("127.0.0.42"), QStringLiteral("127.0.0.42")}));
    EXPECT_EQ(network.timeouts, std::vector<int>(6, 2));
    EXPECT_EQ(sleeps, std::vector<int>(4, 3600));
    EXPECT_EQ(sink.shown.size(), 3u);
    EXPECT_EQ(sink.shown.back().text, messageText(6));
}

// With no stored servers, the default server is the only entry. Nothing answers, so the call fails
// with message 6 alone.
TEST_F(RecognitionTest, ServersWithNothingAnsweringFailCleanly) {
    setMode(RECOGNITION_MODE_SERVERS);
    client.endpoints.defaultServer = QStringLiteral("127.0.0.33");  // nothing listens there
    EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
    EXPECT_EQ(client.servers(), QStringList{QStringLiteral("127.0.0.33")});
    EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(6)});

    // An image file that does not read is told once per attempt.
    sink.shown.clear();
    // On this second call the single server gets 1 + 1 = 2 attempts. Each attempt fails to read
    // the image and reports message 5, then message 6 ends the call.
    EXPECT_TRUE(client.RecognizeFormula(folder.file(QStringLiteral("missing.png"))).isEmpty());
    EXPECT_EQ(shownTexts(), (std::vector<QString>{messageText(5), messageText(5), messageText(6)}));
}

// The upload reply "oK" is accepted because the match ignores case.
TEST_F(RecognitionTest, ServersIgnoreMalformedPolls) {
    ScriptedNetwork network;
    ScopedNetworkService scoped(&network);
    setMode(RECOGNITION_MODE_SERVERS);
    client.endpoints.defaultServer = QStringLiteral("127.0.0.34");
    int poll = 0;
    network.answer = [&](const HttpRequest& r) {
        if (r.method == HttpRequest::Put) return replied("oK");
        // Invalid UTF-8 after "$$", a bare "$$" and text without the prefix are each skipped, and
        // polling goes on until the fourth answer.
        static const QByteArray answers[] = {QByteArray("$$\xff\xfe", 4), "$$", "x^2"};
        return poll < 3 ? replied(answers[poll++]) : replied("$$\\sqrt{2}");
    };
    EXPECT_EQ(client.RecognizeFormula(image), QStringLiteral("\\sqrt{2}"));
    EXPECT_TRUE(sink.shown.empty());
}

// ---- mode 1, the web service

TEST_F(RecognitionTest, WebServicePostsTheFileWithTheToken) {
    // Port 0 lets the server take a free port, which the URL below reads back.
    const char* address = "127.0.0.32";
    QByteArray answer = R"({"status": true, "res": {"latex": "\\frac{a}{b}", "conf": 0.9}, "request_id": "x"})";
    LoopbackHttpServer server(address, 0, [&](const LoopbackRequest&, int fd, const std::atomic<bool>&) {
        LoopbackHttpServer::reply(fd, answer.toStdString());
    });
    ASSERT_TRUE(server.ok());
    client.endpoints.webServiceUrl =
        QStringLiteral("http://%1:%2/api/latex_ocr").arg(QLatin1String(address)).arg(server.port());
    setMode(RECOGNITION_MODE_WEB_SERVICE);
    setValue(QStringLiteral("SimpleTeX_token"), QStringLiteral("tok-0123456789"));

    // One multipart POST carries the token header and the PNG under the name "file", with the
    // image's own file name.
    EXPECT_EQ(client.RecognizeFormula(image), QStringLiteral("\\frac{a}{b}"));
    EXPECT_TRUE(sink.shown.empty());
    const std::vector<LoopbackRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/api/latex_ocr");
    EXPECT_EQ(seen[0].header("token"), "tok-0123456789");
    EXPECT_NE(seen[0].header("Content-Type").find("multipart/form-data"), std::string::npos);
    const QByteArray body = QByteArray::fromStdString(seen[0].body);
    EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"src0.png\""));
    EXPECT_TRUE(body.contains(imageBytes));

    // Replies without LaTeX, not UTF-8 or too short fail with the message.
    for (const QByteArray& bad : {QByteArray(R"({"status": false, "err_info": "bad token"})"),
                                  QByteArray("\"res\": {\"latex\": \"\xff\xfe\xfd\", \"conf\""),
                                  QByteArray(R"("res": {"latex": "x", "conf")")}) {
        sink.shown.clear();
        answer = bad;
        EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
        EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(1)});
    }
}

// A 10-character token is refused before any request is made. An 11-character token is sent.
TEST_F(RecognitionTest, WebServiceRefusesShortTokensAndFailsCleanly) {
    ScriptedNetwork network;
    ScopedNetworkService scoped(&network);
    setMode(RECOGNITION_MODE_WEB_SERVICE, 1.0f);
    setValue(QStringLiteral("SimpleTeX_token"), QStringLiteral("0123456789"));  // 10: too short
    EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
    EXPECT_TRUE(network.urls.isEmpty());
    EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(1)});

    setValue(QStringLiteral("SimpleTeX_token"), QStringLiteral("0123456789a"));
    sink.shown.clear();
    EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());  // the transfer failed
    EXPECT_EQ(network.urls, QStringList{client.endpoints.webServiceUrl});
    // The web request's bound is the whole raised wait: 1 becomes 3. The polls in mode 0 use a
    // third of the wait instead.
    EXPECT_EQ(network.timeouts, std::vector<int>{3});
    EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(1)});
}

// ---- mode 2, the local folder

TEST_F(RecognitionTest, LocalFolderTakesTheResultFileAnOutsideProgramWrites) {
    // Leftover result and request files are placed first, so a result read before the new request
    // would show up as "stale".
    const QString exchange = folder.file(QStringLiteral("exchange"));
    ASSERT_TRUE(QDir().mkpath(exchange));
    setMode(RECOGNITION_MODE_LOCAL_FOLDER, 60.0f);
    setValue(QStringLiteral("LocalPath"), exchange);
    test::writeFile(exchange + QStringLiteral("/res.tex"), "stale");
    test::writeFile(exchange + QStringLiteral("/src.png"), "stale");
    // At 60 s the client makes 599 checks, each now pausing 10 ms for real, which gives the
    // outside thread about six seconds.
    realSleep = true;

    // The second round expects an empty file to count as an answer: Recognize succeeds and sets
    // the text to empty.
    for (const QByteArray& result : {QByteArray("\\int_0^1 x\\,dx\r\n+1"), QByteArray()}) {
        SCOPED_TRACE(result.toStdString());
        const QString request = exchange + QStringLiteral("/src.png");
        QFile::remove(request);
        // Stands in for the outside program: it waits up to 5000 ms for the request, checks its
        // bytes, then writes the result to a temporary name and renames it. Because of the rename,
        // a check never sees a half-written file. QFile::rename does not replace an existing file,
        // so the rename lands only once no res.tex is present.
        std::thread outside([&] {
            for (int i = 0; i < 5000 && !QFileInfo::exists(request); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(test::readFile(request), imageBytes);
            test::writeFile(exchange + QStringLiteral("/res.tmp"), result);
            QFile::rename(exchange + QStringLiteral("/res.tmp"), exchange + QStringLiteral("/res.tex"));
        });
        // The placeholder shows that the output is overwritten even when the result is empty.
        QString latex = QStringLiteral("unchanged");
        EXPECT_TRUE(client.Recognize(image, &latex));
        outside.join();
        // CRLF pairs in the result are expected to come back as single newlines.
        EXPECT_EQ(latex, QString::fromUtf8(result).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_TRUE(sink.shown.empty());
    }
}

// The client as the program makes it waits and transfers with the window's
// events running: what answers here is a timer of the window's thread, which
// fires only while they run (a wait that held the thread would end with the
// patience, or the transfer's bound, without an answer).
TEST_F(RecognitionTest, TheWindowsEventsRunWhileRecognitionWaitsAndTransfers) {
    // This client keeps its real clock and waits; only the server choice is fixed.
    RecognitionClient program;
    program.randomIndex = [](int) { return 0; };

    const QString exchange = folder.file(QStringLiteral("exchange"));
    ASSERT_TRUE(QDir().mkpath(exchange));
    setMode(RECOGNITION_MODE_LOCAL_FOLDER, 60.0f);
    setValue(QStringLiteral("LocalPath"), exchange);
    // A zero-delay timer fires only when the event loop runs. The result file therefore appears
    // only if the folder wait lets events run.
    QTimer::singleShot(0, [&] { test::writeFile(exchange + QStringLiteral("/res.tex"), "x^{2}"); });
    EXPECT_EQ(program.RecognizeFormula(image), QStringLiteral("x^{2}"));

    ScriptedNetwork network;
    ScopedNetworkService scoped(&network);
    std::atomic<bool> released = false;
    std::thread::id transferThread;
    // The transfer blocks for up to 60 s until the timer on the main thread releases it. It can
    // succeed only if the transfer runs off the main thread while that thread handles events.
    network.answer = [&](const HttpRequest&) {
        transferThread = std::this_thread::get_id();
        for (int i = 0; i < 60000 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return released ? replied(R"({"res": {"latex": "y_{1}", "conf": 0.9}})") : HttpReply{};
    };
    setMode(RECOGNITION_MODE_WEB_SERVICE);
    setValue(QStringLiteral("SimpleTeX_token"), QStringLiteral("tok-0123456789"));
    QTimer::singleShot(0, [&] { released = true; });
    EXPECT_EQ(program.RecognizeFormula(image), QStringLiteral("y_{1}"));
    EXPECT_NE(transferThread, std::this_thread::get_id());
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(RecognitionTest, LocalFolderChecksAndGivesUp) {
    const QString exchange = folder.file(QStringLiteral("exchange"));
    ASSERT_TRUE(QDir().mkpath(exchange));
    setValue(QStringLiteral("LocalPath"), exchange);
    struct Case {
        float stored;
        size_t checks;
    };
    // Every case waits in 100 ms steps. Stored 1 is raised to 3 (29 checks), while NaN and 3e30
    // fall back to 6 (59 checks).
    for (const Case c : {Case{6.0f, 59}, Case{1.0f, 29}, Case{std::nanf(""), 59}, Case{3e30f, 59}}) {
        SCOPED_TRACE(c.stored);
        setMode(RECOGNITION_MODE_LOCAL_FOLDER, c.stored);
        sleeps.clear();
        sink.shown.clear();
        EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
        EXPECT_EQ(sleeps, std::vector<int>(c.checks, 100));
        EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(3)});
        // Giving up leaves the request in the folder and shows message 3.
        EXPECT_TRUE(QFileInfo::exists(exchange + QStringLiteral("/src.png")));  // left for the outside program
    }

    // A folder named "res.tex" is no result.
    ASSERT_TRUE(QDir().mkpath(exchange + QStringLiteral("/res.tex")));
    setMode(RECOGNITION_MODE_LOCAL_FOLDER, 1.0f);
    sink.shown.clear();
    EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
    EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(3)});

    // An empty path, a path that does not exist, and a path naming a file are each refused at once
    // with message 2, without waiting.
    for (const QString& path : {QString(), folder.file(QStringLiteral("nowhere")), image}) {
        SCOPED_TRACE(path.toStdString());
        setValue(QStringLiteral("LocalPath"), path);
        sink.shown.clear();
        sleeps.clear();
        EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
        EXPECT_TRUE(sleeps.empty());
        EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(2)});
    }
}

// ---- the settings dialog

TEST_F(RecognitionTest, SettingsDialogShowsAndStoresTheValues) {
    // Every shell open is forced to fail, so opening the help document shows a message that ends
    // with its path.
    RecordingShellService shell;
    shell.forcedResult = ShellFileNotFound;
    setShellService(&shell);
    RecognitionSettings stored;
    stored.mode = RECOGNITION_MODE_LOCAL_FOLDER;
    stored.waitSec = 1.5f;
    stored.token = QStringLiteral("abc");
    stored.localPath = folder.file(QStringLiteral("gone"));  // not a folder: the temporary folder stands in
    ASSERT_TRUE(StoreRecognitionSettings(stored));

    // Cancel must leave the stored values untouched, while OK stores the edits made inside the
    // modal runner.
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        CRecognitionSettingsDlg dialog(nullptr, QStringLiteral("en"), QStringLiteral("/tmp/toliva/Temp/"),
                                       QStringLiteral("https://example.invalid/api"));
        dialog.modalRunner = [&](CDlgGU& dlg) {
            const CKwPGL& list = dlg.propertyList;
            // Choice 2 is the local-folder mode. The stored path is not a folder, so the field
            // shows the work folder passed to the dialog.
            EXPECT_EQ(list.GetItemChoice(0, 0), 2);
            EXPECT_DOUBLE_EQ(list.GetItemDouble(0, 1), 1.5);
            EXPECT_EQ(list.GetItemText(0, 2, false), QStringLiteral("abc"));
            EXPECT_EQ(list.GetItemText(0, 3, false), QStringLiteral("/tmp/toliva/Temp/"));
            dlg.GetOrAddItem(0, 0)->choice = 1;
            dlg.SetItemDouble(0, 1, 0.5);
            ParseItemValue(*dlg.GetOrAddItem(0, 2), QStringLiteral("token-0123456789"));
            ParseItemValue(*dlg.GetOrAddItem(0, 3), folder.path());
            // Three item clicks in each run. Across the two runs the shell sees the service URL
            // twice and the help document twice, and shows one message per failed open.
            EXPECT_EQ(dlg.OnWindowMessage(WM_PROPERTY_ITEM_CLICK, 6, 0), 0);
            EXPECT_EQ(dlg.OnWindowMessage(WM_PROPERTY_ITEM_CLICK, 5, 0), 0);
            EXPECT_EQ(dlg.OnWindowMessage(WM_PROPERTY_ITEM_CLICK, 4, 0), 0);
            return answer;
        };
        EXPECT_EQ(dialog.Run(), answer);
        const RecognitionSettings now = LoadRecognitionSettings();
        if (answer == IDCANCEL) {
            EXPECT_EQ(now.mode, 2);
            EXPECT_EQ(now.token, QStringLiteral("abc"));
        } else {
            EXPECT_EQ(now.mode, 1);
            EXPECT_EQ(now.waitSec, 0.5f);  // stored as typed; raised to 3 when used
            EXPECT_EQ(now.token, QStringLiteral("token-0123456789"));
            EXPECT_EQ(now.localPath, folder.path());
        }
    }
    setShellService(nullptr);
    EXPECT_EQ(shell.urls, (std::vector<QString>(2, QStringLiteral("https://example.invalid/api"))));
    ASSERT_EQ(shell.documents.size(), 2u);
    EXPECT_TRUE(shell.documents[0].endsWith(QStringLiteral("Help/en/OCR_Help.pdf")));
    ASSERT_EQ(sink.shown.size(), 2u);
    LangTable table(QStringLiteral("en"), QStringLiteral("LANG_01.xml"));
    EXPECT_EQ(sink.shown[0].text, LoadLangString(table, QStringLiteral("gMSG_2"), 1) + shell.documents[0]);
}

// The "Desktop" and "Work folder" links put their names into the field; the
// dialog stores the folder each names, which local recognition then uses.
TEST_F(RecognitionTest, SettingsDialogStoresTheFolderALinkNames) {
    // The work folder is passed with a trailing slash and stored without it.
    const QString work = folder.file(QStringLiteral("Temp"));
    ASSERT_TRUE(QDir().mkpath(work));
    struct Case {
        QString field, stored;
    };
    // The "#Desktop#" and "#WorkPath#" names resolve to folders, while a plain path is stored as
    // typed.
    const Case cases[] = {
        {QStringLiteral("#Desktop#"), desktopFolder()},
        {folder.path(), folder.path()},
        {QStringLiteral("#WorkPath#"), work},  // last: the exchange below uses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        CRecognitionSettingsDlg dialog(nullptr, QStringLiteral("en"), work + u'/', QString());
        dialog.modalRunner = [&](CDlgGU& dlg) {
            dlg.GetOrAddItem(0, 0)->choice = RECOGNITION_MODE_LOCAL_FOLDER;
            dlg.propertyList.SetItemText(0, 3, c.field);
            return IDOK;
        };
        ASSERT_EQ(dialog.Run(), IDOK);
        EXPECT_EQ(LoadRecognitionSettings().localPath, c.stored);
    }

    // The work folder then takes the exchange: the request lands in it.
    setMode(RECOGNITION_MODE_LOCAL_FOLDER, 3.0f);
    sink.shown.clear();
    EXPECT_TRUE(client.RecognizeFormula(image).isEmpty());
    EXPECT_EQ(test::readFile(work + QStringLiteral("/src.png")), imageBytes);
    EXPECT_EQ(shownTexts(), std::vector<QString>{messageText(3)});
}

// Covers every message item the recognition tests expect, in both language tables.
TEST(RecognitionMessagesTest, EveryMessageHasBothLanguages) {
    for (const char* code : {"en", "cn"}) {
        LangTable table(QString::fromLatin1(code), QStringLiteral("LANG_13.xml"));
        for (int item : {1, 2, 3, 5, 6})
            EXPECT_FALSE(LoadLangString(table, QStringLiteral("gMSG"), item).isEmpty()) << code << item;
    }
}

}  // namespace
}  // namespace toliva
