// The clipboard service: one write puts several formats at once, the formats
// are listed in the order they were offered, pictures go in and come out,
// and every write replaces what was there; the same for the clipboard of
// tests and for the system clipboard (offscreen).
#include "platform/ClipboardService.h"
#include "platform/WorkAside.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace toliva {
namespace {

const QString kEquation = QStringLiteral("application/x-qt-windows-mime;value=\"KWEE_CLIPBOARD_FORMAT\"");
const QString kPicture = QStringLiteral("image/emf");
const QString kText = QStringLiteral("text/plain");

QImage picture() {
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(0xFF336699);
    image.setPixel(1, 1, 0xFFFF0000);
    return image;
}

struct Service {
    const char* name;
    std::function<std::unique_ptr<ClipboardService>()> make;
};

class ClipboardServiceTest : public ::testing::TestWithParam<Service> {
protected:
    void SetUp() override { service = GetParam().make(); }
    void TearDown() override { service->clear(); }
    std::unique_ptr<ClipboardService> service;
};

TEST_P(ClipboardServiceTest, OneWriteHoldsSeveralFormatsInTheirOrder) {
    auto mime = std::make_unique<QMimeData>();
    mime->setData(kEquation, QByteArray("\x01\x02\x00\x03", 4));
    mime->setData(kPicture, "EMF");
    mime->setText(QStringLiteral("a+b"));
    service->setMimeData(std::move(mime));
    const QStringList formats = service->formats();
    const qsizetype equation = formats.indexOf(kEquation);
    const qsizetype pictureAt = formats.indexOf(kPicture);
    ASSERT_GE(equation, 0) << formats.join(' ').toStdString();
    ASSERT_GE(pictureAt, 0);
    EXPECT_LT(equation, pictureAt);
    EXPECT_EQ(service->data(kEquation), QByteArray("\x01\x02\x00\x03", 4));
    EXPECT_EQ(service->data(kPicture), QByteArray("EMF"));
    EXPECT_EQ(service->text(), QStringLiteral("a+b"));
    EXPECT_TRUE(service->hasFormat(kText));
    EXPECT_FALSE(service->hasImage());
    EXPECT_TRUE(service->image().isNull());

    // The next write replaces all of it.
    service->setData(kPicture, "other");
    EXPECT_FALSE(service->hasFormat(kEquation));
    EXPECT_FALSE(service->hasFormat(kText));
    EXPECT_TRUE(service->text().isEmpty());
    EXPECT_EQ(service->data(kPicture), QByteArray("other"));
}

TEST_P(ClipboardServiceTest, APictureGoesInAndComesOut) {
    service->setImage(picture());
    EXPECT_TRUE(service->hasImage());
    const QImage out = service->image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(out.size(), QSize(5, 3));
    EXPECT_EQ(out.pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(out.pixel(0, 0), 0xFF336699u);
    EXPECT_TRUE(service->text().isEmpty());

    // A list of files is no text.
    auto files = std::make_unique<QMimeData>();
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.png"))});
    service->setMimeData(std::move(files));
    EXPECT_TRUE(service->text().isEmpty());
    EXPECT_FALSE(service->hasImage());

    // Text that some programs offer only with its character set named.
    service->setData(QStringLiteral("text/plain;charset=utf-8"), QString::fromUtf8("x\u00B2").toUtf8());
    EXPECT_TRUE(service->hasText());
    EXPECT_EQ(service->text(), QString::fromUtf8("x\u00B2"));

    service->clear();
    EXPECT_TRUE(service->formats().isEmpty());
    EXPECT_FALSE(service->hasImage());
    EXPECT_FALSE(service->hasText());
}

// Costly formats are offered at once and made on the first request only,
// through the service as a program reading the clipboard sees them.
TEST_P(ClipboardServiceTest, DeferredFormatsAreOfferedAtOnceAndMadeOnceWhenAskedFor) {
    const QString kPng = QStringLiteral("image/png");
    const QString kSvg = QStringLiteral("image/svg+xml");
    int pngMade = 0;
    int svgMade = 0;
    auto mime = std::make_unique<DeferredMimeData>();
    mime->setData(kEquation, "eq");
    mime->setDeferredData(kPng, [&] { return QByteArray("png").repeated(++pngMade); });
    mime->setDeferredData(kSvg, [&] { return QByteArray("svg").repeated(++svgMade); });
    // A format held already or deferred already stays as it is.
    mime->setDeferredData(kEquation, [] { return QByteArray("other"); });
    mime->setDeferredData(kPng, [] { return QByteArray("other"); });
    const DeferredMimeData* held = mime.get();
    service->setMimeData(std::move(mime));

    EXPECT_EQ(service->formats(), (QStringList{kEquation, kPng, kSvg}));
    EXPECT_TRUE(service->hasFormat(kSvg));
    EXPECT_EQ(pngMade + svgMade, 0) << "nothing is made by offering it";
    EXPECT_EQ(service->data(kEquation), QByteArray("eq"));
    EXPECT_EQ(service->data(kSvg), QByteArray("svg"));
    EXPECT_EQ(service->data(kSvg), QByteArray("svg"));
    EXPECT_EQ(svgMade, 1);
    EXPECT_EQ(pngMade, 0);
    if (service->mimeData() == held) {
        EXPECT_TRUE(held->isMade(kSvg));
        EXPECT_FALSE(held->isMade(kPng));
    }
    EXPECT_EQ(service->data(kPng), QByteArray("png"));
    EXPECT_EQ(pngMade, 1);
    EXPECT_TRUE(service->data(QStringLiteral("image/gif")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Services, ClipboardServiceTest,
    ::testing::Values(Service{"Memory", [] { return std::make_unique<MemoryClipboardService>(); }},
                      Service{"SystemOffscreen", [] { return std::make_unique<SystemClipboardService>(); }}),
    [](const ::testing::TestParamInfo<Service>& info) { return std::string(info.param.name); });

TEST(MemoryClipboardServiceTest, CountsWritesAndClears) {
    MemoryClipboardService clipboard;
    EXPECT_EQ(clipboard.mimeData(), nullptr);
    auto mime = std::make_unique<QMimeData>();
    mime->setData(kEquation, "x");
    mime->setData(kPicture, "y");
    clipboard.setMimeData(std::move(mime));
    EXPECT_EQ(clipboard.writes, 1);
    clipboard.setText(QStringLiteral("t"));
    clipboard.setImage(picture());
    EXPECT_EQ(clipboard.writes, 3);
    clipboard.setMimeData(nullptr);
    EXPECT_EQ(clipboard.clears, 1);
    EXPECT_EQ(clipboard.mimeData(), nullptr);
}

// A format made ahead is made on a thread of its own from the start; a
// request before it is done waits for it, and data that goes before its
// thread is done leaves the thread to end by itself.
TEST(DeferredMimeDataTest, AFormatMadeAheadIsMadeOnAThreadOfItsOwnAndWaitedForWhenAskedEarly) {
    const QString png = QStringLiteral("image/png");
    const QString emf = QStringLiteral("image/emf");
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> madeElsewhere{false};
    DeferredMimeData data;
    data.setDeferredData(png, [gate, caller, &madeElsewhere] {
        gate.wait();
        madeElsewhere = std::this_thread::get_id() != caller;
        return QByteArray("PNG");
    });
    data.setDeferredData(emf, [] { return QByteArray("EMF"); });
    data.makeAhead(png);
    data.makeAhead(QStringLiteral("image/none"));
    EXPECT_TRUE(data.isMakingAhead(png));
    EXPECT_FALSE(data.isMade(png));
    EXPECT_FALSE(data.isMakingAhead(emf));
    EXPECT_EQ(data.formats(), (QStringList{png, emf}));
    release.set_value();
    EXPECT_EQ(data.data(png), QByteArray("PNG"));
    EXPECT_TRUE(madeElsewhere);
    EXPECT_TRUE(data.isMade(png));
    EXPECT_FALSE(data.isMakingAhead(png));
    EXPECT_EQ(data.data(emf), QByteArray("EMF"));

    // Data that goes first: its making is told to stop, and ends.
    std::atomic<bool> sawStop{false};
    {
        DeferredMimeData gone;
        gone.setDeferredData(png, DeferredMimeData::StoppableMaker([&sawStop](const std::atomic<bool>* stop) {
                                 while (!*stop) std::this_thread::yield();
                                 sawStop = true;
                                 return QByteArray("late");
                             }));
        gone.makeAhead(png);
    }
    WaitForWorkAside();
    // Not begun before the data went, or begun and stopped.
    SUCCEED() << sawStop.load();
}

// Copies in quick succession: their pictures are made one at a time, the
// making for each copy the clipboard has let go is stopped (or never
// begun), and the last copy's picture is made.
TEST(DeferredMimeDataTest, FormatsMadeAheadAreMadeOneAtATimeAndStoppedWhenTheirDataGoes) {
    const QString png = QStringLiteral("image/png");
    constexpr int kCopies = 20;
    std::atomic<int> running{0}, mostAtOnce{0}, begun{0}, stopped{0};
    const auto makerOf = [&](int copy) {
        return DeferredMimeData::StoppableMaker([&, copy](const std::atomic<bool>* stop) {
            const int now = ++running;
            int most = mostAtOnce;
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
            }
            ++begun;
            // Each copy but the last draws until it is told to stop.
            while (copy != kCopies - 1 && !*stop) std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (*stop) ++stopped;
            --running;
            return QByteArray("PNG");
        });
    };
    MemoryClipboardService clipboard;
    for (int copy = 0; copy < kCopies; ++copy) {
        auto data = std::make_unique<DeferredMimeData>();
        data->setDeferredData(png, makerOf(copy));
        data->makeAhead(png);
        // The clipboard lets the copy before go.
        clipboard.setMimeData(std::move(data));
    }
    EXPECT_EQ(clipboard.data(png), QByteArray("PNG"));
    WaitForWorkAside();
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_GE(begun.load(), 1);
    EXPECT_EQ(stopped.load(), begun.load() - 1) << "every copy but the last was stopped, when begun";
}

// A format that could not be made is no longer offered; at the end of the
// application one still being made past the bound is stopped and withdrawn.
TEST(DeferredMimeDataTest, AFormatThatGaveNothingOrIsNotDoneByTheEndIsWithdrawn) {
    const QString png = QStringLiteral("image/png");
    const QString svg = QStringLiteral("image/svg+xml");
    {
        DeferredMimeData data;
        data.setDeferredData(svg, [] { return QByteArray(); });
        data.setDeferredData(png, [] { return QByteArray("PNG"); });
        EXPECT_TRUE(data.hasFormat(svg));
        EXPECT_TRUE(data.data(svg).isEmpty());
        EXPECT_FALSE(data.hasFormat(svg));
        EXPECT_EQ(data.formats(), QStringList{png});
    }
    std::atomic<bool> sawStop{false};
    DeferredMimeData data;
    data.setData(QStringLiteral("text/plain"), "x");
    data.setDeferredData(svg, [] { return QByteArray("SVG"); });
    data.setDeferredData(png, DeferredMimeData::StoppableMaker([&sawStop](const std::atomic<bool>* stop) {
                             while (!*stop) std::this_thread::yield();
                             sawStop = true;
                             return QByteArray("late");
                         }));
    data.makeAhead(png);
    data.makeAll(QDeadlineTimer(50));
    EXPECT_EQ(data.formats(), (QStringList{QStringLiteral("text/plain"), svg}));
    EXPECT_TRUE(data.isMade(svg));
    EXPECT_TRUE(data.data(png).isEmpty());
    WaitForWorkAside();
    EXPECT_TRUE(sawStop);
}

// A format whose maker gave nothing is said once, from the event loop:
// made ahead, as soon as it is done with no program asking; made on
// request, after the request; asked for again, not said again. A making
// stopped because the data went, or not done by the end, says nothing.
TEST(DeferredMimeDataTest, AFormatThatGaveNothingIsSaidOnceFromTheEventLoop) {
    const QString png = QStringLiteral("image/png");
    const QString svg = QStringLiteral("image/svg+xml");
    const auto settle = [] {
        WaitForWorkAside();
        for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    };
    for (const bool askedBeforeDone : {false, true}) {
        SCOPED_TRACE(askedBeforeDone ? "asked before the events ran" : "not asked");
        DeferredMimeData data;
        QStringList said;
        QObject::connect(&data, &DeferredMimeData::formatGaveNothing, [&](const QString& f) { said << f; });
        data.setData(kText, "x");
        data.setDeferredData(png, [] { return QByteArray(); });
        data.setDeferredData(svg, [] { return QByteArray(); });
        data.makeAhead(png);
        if (askedBeforeDone) {
            EXPECT_TRUE(data.data(png).isEmpty());
            EXPECT_TRUE(said.isEmpty()) << "said inside the request";
        }
        settle();
        EXPECT_EQ(said, QStringList{png});
        EXPECT_EQ(data.formats(), (QStringList{kText, svg}));
        EXPECT_TRUE(data.data(png).isEmpty());
        EXPECT_TRUE(data.data(svg).isEmpty());
        EXPECT_TRUE(data.data(svg).isEmpty());
        EXPECT_EQ(said, QStringList{png}) << "said inside the request";
        settle();
        EXPECT_EQ(said, (QStringList{png, svg}));
        EXPECT_EQ(data.formats(), QStringList{kText});
    }

    int saidOfGone = 0;
    {
        std::atomic<bool> began{false};
        auto data = std::make_unique<DeferredMimeData>();
        QObject::connect(data.get(), &DeferredMimeData::formatGaveNothing, [&] { ++saidOfGone; });
        data->setDeferredData(png, DeferredMimeData::StoppableMaker([&began](const std::atomic<bool>* stop) {
                                  began = true;
                                  while (!*stop) std::this_thread::yield();
                                  return QByteArray();
                              }));
        data->makeAhead(png);
        while (!began) std::this_thread::yield();
        data.reset();
    }
    {
        DeferredMimeData data;
        QObject::connect(&data, &DeferredMimeData::formatGaveNothing, [&] { ++saidOfGone; });
        data.setDeferredData(png, DeferredMimeData::StoppableMaker([](const std::atomic<bool>* stop) {
                                 while (!*stop) std::this_thread::yield();
                                 return QByteArray();
                             }));
        data.makeAhead(png);
        data.makeAll(QDeadlineTimer(50));
        EXPECT_FALSE(data.hasFormat(png));
        settle();
    }
    settle();
    EXPECT_EQ(saidOfGone, 0);
}

TEST(SystemClipboardServiceTest, ItIsTheApplicationsClipboard) {
    SystemClipboardService service;
    service.setText(QStringLiteral("seen by Qt"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("seen by Qt"));
    QGuiApplication::clipboard()->setText(QStringLiteral("set by Qt"));
    EXPECT_EQ(service.text(), QStringLiteral("set by Qt"));
    service.clear();
}

}  // namespace
}  // namespace toliva
