// Copy Picture (Ctrl+Shift+C) as another program on the X server meets it,
// for both choices of the capture format kept in the settings record before
// the program starts: "Metafile" offers the metafile with PNG and SVG beside
// it, "PNG picture" offers the bitmap alone. xclip lists the formats and
// reads them; the PNG decodes and shows the formula's ink, the SVG renders
// (rsvg-convert) to a picture of the same proportions whose fraction bar
// carries as much ink as the PNG's (lines at their width, no hairlines at
// one screen pixel whatever the size). Real keys through
// xdotool, from a copy of the build's program folder and a fresh home.
#include "JourneySupport.h"

#include <QFile>

namespace toliva {
namespace {

using test::runTool;

struct CaptureChoice {
    const char* name;
    int captureFormat;  // "CaptureFormat": 0 "Metafile", 1 "PNG picture"
    bool metafile;      // the metafile and its SVG are offered
};

class CopyPictureJourney : public test::EditorJourney, public ::testing::WithParamInterface<CaptureChoice> {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        for (const char* tool : {"xclip", "rsvg-convert"}) requireTool(tool);
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("copy-picture-journey-") + QLatin1String(GetParam().name));
    }
};

TEST_P(CopyPictureJourney, OffersThePictureInTheChosenCaptureFormat) {
    const CaptureChoice choice = GetParam();
    setLanguage("1");
    setRegistryDword(QStringLiteral("Software\\Toliva\\AppSettings"), QStringLiteral("CaptureFormat"),
                     choice.captureFormat);
    if (HasFatalFailure()) return;
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    type(QStringLiteral("E=mc"));
    keys({QStringLiteral("ctrl+h")});
    type(QStringLiteral("2"));
    keys({QStringLiteral("Right")});
    // A wide fraction: its bar is the longest line of the picture.
    type(QStringLiteral("+"));
    keys({QStringLiteral("ctrl+f")});
    type(QStringLiteral("abcdef"));
    keys({QStringLiteral("Down")});
    type(QStringLiteral("2"));
    keys({QStringLiteral("Right")});

    // Something else on the clipboard first: what follows is the copy's.
    ASSERT_TRUE(runTool(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("printf marker | xclip -selection clipboard")}));
    keys({QStringLiteral("ctrl+shift+c")});
    QStringList targets;
    ASSERT_TRUE(pollUntil([&] {
        QByteArray listed;
        targets = test::clipboardBytes(QStringLiteral("TARGETS"), &listed)
                      ? QString::fromUtf8(listed).split(QLatin1Char('\n'))
                      : QStringList();
        return targets.contains(QStringLiteral("image/png"));
    })) << "Ctrl+Shift+C offered no PNG: "
        << targets.join(QLatin1Char(' ')).toStdString();
    const std::string listed = targets.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(targets.contains(QStringLiteral("image/svg+xml")), choice.metafile) << listed;
    EXPECT_EQ(targets.contains(QStringLiteral("image/emf")), choice.metafile) << listed;

    QByteArray png;
    ASSERT_TRUE(test::clipboardBytes(QStringLiteral("image/png"), &png));
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << "not PNG data";
    const QImage picture = QImage::fromData(png, "png");
    ASSERT_FALSE(picture.isNull()) << "the PNG does not decode";
    const QRect pngInk = test::InkBox(picture);
    ASSERT_FALSE(pngInk.isEmpty()) << "the PNG shows no ink";
    const double pngAspect = double(pngInk.width()) / pngInk.height();
    EXPECT_GT(pngAspect, 2.0);  // a one-line formula, wider than high
    picture.save(test::screenshotFolder() + QStringLiteral("copy-picture-%1.png").arg(QLatin1String(choice.name)));
    if (!choice.metafile) return;

    QByteArray svg;
    ASSERT_TRUE(test::clipboardBytes(QStringLiteral("image/svg+xml"), &svg));
    const QString svgFile = home.path() + QStringLiteral("/copy.svg");
    const QString svgDrawn = home.path() + QStringLiteral("/copy-svg.png");
    {
        QFile file(svgFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg);
    }
    // Drawn as wide as the PNG, the bars compared relative to the ink's
    // height.
    ASSERT_TRUE(runTool(QStringLiteral("rsvg-convert"),
                        {QStringLiteral("-a"), QStringLiteral("-w"), QString::number(picture.width()),
                         QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), svgDrawn, svgFile}))
        << "the SVG does not render";
    const QImage svgPicture(svgDrawn);
    const QRect svgInk = test::InkBox(svgPicture);
    ASSERT_FALSE(svgInk.isEmpty()) << "the SVG shows no ink";
    EXPECT_NEAR(double(svgInk.width()) / svgInk.height(), pngAspect, 0.15 * pngAspect);
    svgPicture.save(test::screenshotFolder() + QStringLiteral("copy-picture-svg.png"));
    const double pngBar = test::HorizontalBarInk(picture), svgBar = test::HorizontalBarInk(svgPicture);
    ASSERT_GT(pngBar, 0.5) << "the PNG shows no fraction bar";
    const double expected = pngBar * svgInk.height() / pngInk.height();
    EXPECT_NEAR(svgBar, expected, 0.3 * expected + 0.3) << "PNG bar " << pngBar << ", SVG bar " << svgBar;
    stopEditor();
}

INSTANTIATE_TEST_SUITE_P(CaptureFormats, CopyPictureJourney,
                         ::testing::Values(CaptureChoice{"metafile", 0, true}, CaptureChoice{"png", 1, false}),
                         [](const ::testing::TestParamInfo<CaptureChoice>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
