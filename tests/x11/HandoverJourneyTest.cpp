// The capture program and the editor as a new user meets them, on an X
// server, from a copy of the built program folder and a fresh home: Pirnel
// started by hand captures a window and "send to Toliva" starts the editor
// beside it by its absolute path; the picture reaches the editor's
// recognition (a local folder the test answers), the recognised formula is
// in the sheet and both hand-over values are clear. The editor's Ctrl+C
// offers PNG and SVG to other programs (read back with xclip, file and
// rsvg-convert). Without an editor beside it, the hand-over says so and
// leaves the flag clear. Runs under xvfb-run (tests/CMakeLists.txt).
#include "JourneySupport.h"
#include "platform/CaptureHandoff.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace toliva {
namespace {

using test::runTool;
using test::xdotool;

// The window the user captures: a plain colour with a mark in its corner.
class TargetWindow : public QRasterWindow {
public:
    TargetWindow() {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setTitle(QStringLiteral("handover target"));
        setGeometry(kRect);
    }
    static constexpr QRect kRect{200, 150, 320, 180};
    static constexpr QColor kFill{200, 30, 160};
    static constexpr QColor kMark{250, 250, 60};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), kRect.size()), kFill);
        p.fillRect(QRect(0, 0, 40, 40), kMark);
    }
};

QString number(int v) { return QString::number(v); }

class HandoverJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"xclip", "rsvg-convert", "file"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                TOLIVA_SKIP_UNLESS_CI() << tool << " is not on PATH (tools/install-deps.sh installs it)";
        if (IsSkipped()) return;
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(recognizer.isValid());
        // The test reads and writes the same registry as the two programs.
        qputenv("TOLIVA_HOME", home.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        RegistryStore::resetInstance();
        // Recognition through a local folder, which this test answers.
        RegKey ocr;
        ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Toliva\\OCR"), ocr));
        ASSERT_TRUE(WriteRegDword(ocr, QStringLiteral("SerOpt"), 2));
        ASSERT_TRUE(WriteRegFloat(ocr, QStringLiteral("WaitSec"), 600.0f));
        ASSERT_TRUE(WriteRegString(ocr, QStringLiteral("LocalPath"), recognizer.path()));
        RegKey language;
        ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Toliva\\Language"), language));
        ASSERT_TRUE(WriteRegString(language, QStringLiteral("LanSel"), QStringLiteral("1")));
        RegistryStore::resetInstance();
    }
    void TearDown() override {
        if (pirnel.state() != QProcess::NotRunning) {
            pirnel.kill();
            pirnel.waitForFinished(-1);
        }
        // The editor Pirnel started is no child of this test.
        if (editorPid > 0) QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), number(editorPid)});
        EditorJourney::TearDown();
        RegistryStore::resetInstance();
    }

    // Pirnel started by hand from the program folder's copy: it begins a capture.
    void startPirnel() {
        QProcessEnvironment env = editorEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Nothing on the search path could stand in for the editor.
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        pirnel.setProcessEnvironment(env);
        pirnel.setProcessChannelMode(QProcess::ForwardedChannels);
        pirnel.start(programs + QStringLiteral("/Pirnel"), {});
        ASSERT_TRUE(pirnel.waitForStarted(-1));
    }
    QString window(const QString& name) {
        QString id;
        test::waitUntil(
            [&] {
                QString found;
                xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name},
                        &found);
                id = found.section(QLatin1Char('\n'), 0, 0);
                return !id.isEmpty();
            },
            kPollMs);
        return id;
    }
    void move(QPoint at) {
        EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(at.x()), number(at.y())}));
        QThread::msleep(80);
    }
    void click(QPoint at) {
        move(at);
        EXPECT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QThread::msleep(300);
    }
    static QColor pixel(QPoint at) {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0) : QColor();
    }
    static QImage screenshot(const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return {};
        const QImage shot = screen->grabWindow(0).toImage();
        shot.save(test::screenshotFolder() + name);
        return shot;
    }
    // Hovers over the target until the capture's selection has snapped to it
    // (outside it the screen turns grey), clicks it, then presses the
    // command bar's "send to Toliva" (the seventh of its eight buttons).
    void captureTargetAndSend(const QString& shotName) {
        ASSERT_FALSE(window(QStringLiteral("Pirnel & Fenwo")).isEmpty()) << "the capture window did not appear";
        move(QPoint(60, 60));
        const QPoint centre = TargetWindow::kRect.center();
        move(centre);
        EXPECT_TRUE(test::waitUntil(
            [] {
                const QColor c = pixel(TargetWindow::kRect.topLeft() - QPoint(6, 6));
                return c.red() == c.green() && c.green() == c.blue();
            },
            kPollMs));
        QThread::msleep(200);
        click(centre);
        screenshot(shotName);
        const QRect& s = TargetWindow::kRect;
        const int barWidth = 8 * 60 + 40;
        const int left = s.center().x() - barWidth / 2;
        click(QPoint(left + 60 * 6 + 50, s.bottom() + 1 + 10 + 40));
    }

    int flag() {
        RegistryStore::resetInstance();
        RegKey key;
        OpenRegKey(kAppSettingsKey, key);
        int v = -1;
        ReadRegDword(key, kCallerIsPirnelValue, v, -1);
        return v;
    }
    QString stringValue(const QString& keyPath, const QString& name) {
        RegistryStore::resetInstance();
        RegKey key;
        OpenRegKey(keyPath, key);
        QString v;
        ReadRegString(key, name, v, QStringLiteral("(missing)"));
        return v;
    }
    QByteArray clipboard(const QString& target) {
        QProcess p;
        p.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
        p.waitForFinished(-1);
        return p.readAllStandardOutput();
    }

    QTemporaryDir runtime;
    QTemporaryDir recognizer;
    QProcess pirnel;
    qint64 editorPid = 0;
};

TEST_F(HandoverJourney, SendToTolivaStartsTheEditorBesideItAndThePictureArrives) {
    copyProgramFolder(QStringLiteral("handover-journey"));
    TargetWindow target;
    target.show();
    ASSERT_TRUE(test::waitUntil([&] { return target.isExposed(); }, kPollMs));
    QThread::msleep(300);
    // A fresh home: no program ever recorded where the editor is.
    EXPECT_EQ(stringValue(kMainProgramFolderKey, QString()), QStringLiteral("(missing)"));

    startPirnel();
    captureTargetAndSend(QStringLiteral("handover-selection-en.png"));

    // The editor's recognition gets the captured picture; the recognised text
    // goes back through the folder as the recognition service would.
    const QString request = recognizer.path() + QStringLiteral("/src.png");
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(request).size() > 0 && !QImage(request).isNull(); }, kPollMs))
        << "no picture reached the editor's recognition";
    const QImage sent(request);
    EXPECT_EQ(sent.size(), TargetWindow::kRect.size());
    // Recognition takes a grey picture of the capture, by luminance.
    const auto luminance = [](const QColor& c) {
        return int(std::lround(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue()));
    };
    EXPECT_EQ(qGray(sent.pixel(300, 170)), luminance(TargetWindow::kFill));
    EXPECT_EQ(qGray(sent.pixel(10, 10)), luminance(TargetWindow::kMark));
    {
        QFile result(recognizer.path() + QStringLiteral("/res.part"));
        ASSERT_TRUE(result.open(QIODevice::WriteOnly));
        result.write("x^2+y^2=r^2");
        result.close();
        ASSERT_TRUE(QFile::rename(result.fileName(), recognizer.path() + QStringLiteral("/res.tex")));
    }

    // The editor took it: the flag and its time are clear, Pirnel's wait ends.
    ASSERT_TRUE(test::waitUntil([&] { return flag() == 0; }, kPollMs)) << "the editor did not take the hand-over";
    EXPECT_EQ(stringValue(kAppSettingsKey, kCallerIsPirnelTimeValue), QString());
    const QString id = window(QStringLiteral("Toliva"));
    ASSERT_FALSE(id.isEmpty()) << "no editor window";
    QString pid;
    ASSERT_TRUE(xdotool({QStringLiteral("getwindowpid"), id}, &pid));
    editorPid = pid.toLongLong();
    // Started by its absolute path in the folder Pirnel runs from; the
    // editor records that folder for the next hand-over.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(editorPid)).symLinkTarget(),
              QFileInfo(programs + QStringLiteral("/toliva")).canonicalFilePath());
    EXPECT_EQ(QDir(stringValue(kMainProgramFolderKey, QString())).canonicalPath(), QDir(programs).canonicalPath());

    // The recognised formula is in the sheet: the LaTeX copy of all of it
    // (Ctrl+A, Ctrl+T).
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    QThread::msleep(1000);
    screenshot(QStringLiteral("handover-editor-en.png"));
    runTool(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("printf marker | xclip -selection clipboard")});
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
    QString latex;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            latex = QString::fromUtf8(clipboard(QStringLiteral("UTF8_STRING")));
            return !latex.isEmpty() && latex != QLatin1String("marker");
        },
        kPollMs));
    QString bare = latex;
    for (const QChar c : {u'{', u'}', u' ', u'$', u'\n'}) bare.remove(c);
    EXPECT_EQ(bare, QStringLiteral("x^2+y^2=r^2")) << latex.toStdString();

    // Ctrl+C offers the picture as PNG and SVG to other programs, after the
    // editor's own formats.
    keys({QStringLiteral("ctrl+c")});
    QStringList targets;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            targets = QString::fromUtf8(clipboard(QStringLiteral("TARGETS"))).split(QLatin1Char('\n'));
            return targets.contains(QStringLiteral("image/png"));
        },
        kPollMs))
        << targets.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(targets.contains(QStringLiteral("image/svg+xml"))) << targets.join(QLatin1Char(' ')).toStdString();
    const QString png = home.path() + QStringLiteral("/copy.png");
    const QString svg = home.path() + QStringLiteral("/copy.svg");
    const QString svgDrawn = home.path() + QStringLiteral("/copy-svg.png");
    ASSERT_TRUE(runTool(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("xclip -selection clipboard -t image/png -o > '%1' && "
                                                              "xclip -selection clipboard -t image/svg+xml -o > '%2'")
                                                   .arg(png, svg)}));
    QString kind;
    ASSERT_TRUE(runTool(QStringLiteral("file"), {QStringLiteral("-b"), png}, &kind));
    EXPECT_TRUE(kind.startsWith(QStringLiteral("PNG image data"))) << kind.toStdString();
    ASSERT_TRUE(runTool(QStringLiteral("rsvg-convert"),
                        {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), svgDrawn, svg}))
        << "the SVG does not render";
    // Both show the same formula: ink of the same proportions.
    const QRect pngInk = test::InkBox(QImage(png));
    const QRect svgInk = test::InkBox(QImage(svgDrawn));
    ASSERT_FALSE(pngInk.isEmpty());
    ASSERT_FALSE(svgInk.isEmpty());
    const double pngAspect = double(pngInk.width()) / pngInk.height();
    const double svgAspect = double(svgInk.width()) / svgInk.height();
    EXPECT_NEAR(pngAspect, svgAspect, 0.15 * pngAspect);
    EXPECT_GT(pngAspect, 3.0);  // a one-line formula, wider than high
}

// In both languages of the capture program, which it takes from the drawing
// product's language setting.
class HandoverAloneJourney : public HandoverJourney, public ::testing::WithParamInterface<const char*> {};

TEST_P(HandoverAloneJourney, WithoutTheEditorBesideItTheHandoverSaysSoAndLeavesTheFlagClear) {
    const QString language = QLatin1String(GetParam());
    {
        RegKey gablen;
        ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Gablen\\Language"), gablen));
        ASSERT_TRUE(WriteRegString(gablen, QStringLiteral("LanSel"),
                                   language == QLatin1String("cn") ? QStringLiteral("2") : QStringLiteral("1")));
        RegistryStore::resetInstance();
    }
    copyProgramFolder(QStringLiteral("handover-journey-alone-") + language);
    ASSERT_TRUE(QFile::remove(programs + QStringLiteral("/toliva")));
    TargetWindow target;
    target.show();
    ASSERT_TRUE(test::waitUntil([&] { return target.isExposed(); }, kPollMs));
    QThread::msleep(300);

    startPirnel();
    captureTargetAndSend(QStringLiteral("handover-alone-selection-%1.png").arg(language));
    // Pirnel tells the user it cannot find the program, in a message under
    // its own name; meanwhile the flag is set.
    const QString box = window(QStringLiteral("^Pirnel$"));
    ASSERT_FALSE(box.isEmpty()) << "no message";
    QThread::msleep(500);
    screenshot(QStringLiteral("handover-alone-message-%1.png").arg(language));
    EXPECT_EQ(flag(), 1);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    keys({QStringLiteral("Return")});
    // No program took it: the flag and its time are clear again, so the
    // next start of the editor takes nothing from the clipboard.
    EXPECT_TRUE(test::waitUntil([&] { return flag() == 0; }, kPollMs));
    EXPECT_EQ(stringValue(kAppSettingsKey, kCallerIsPirnelTimeValue), QString());
    EXPECT_FALSE(QFileInfo::exists(recognizer.path() + QStringLiteral("/src.png")));
}

INSTANTIATE_TEST_SUITE_P(Languages, HandoverAloneJourney, ::testing::Values("en", "cn"));

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
