// Pieces the fuzz targets share.
#pragma once

#include "model/layout/EqLayoutSettings.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/RenderContext.h"
#include "platform/MessageSink.h"
#include "tests/common/ModelFixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace toliva::fuzz {

using test::builtInStyle;

// Answers every message box with OK, without printing.
using SilentSink = SilentMessageSink;

// Fixed text boxes keep runs fast; drawing still uses the fonts.
class BoxMeasurer final : public TextMeasurer {
public:
    TextMeasure Measure(EqModel*, gp::Graphics*, const EqFont*, const QString&, float em, int) override {
        TextMeasure m;
        m.boxWidth = 0.6f * em;
        m.boxHeight = 1.2f * em;
        m.ink = gp::RectF{0.1f * em, 0.3f * em, 0.4f * em, 0.6f * em};
        return m;
    }
};

// The program's symbol library with fixed text boxes, built on first use.
inline const RenderContext& boxMeasuredContext() {
    static BoxMeasurer measurer;
    static const RenderContext context = [] {
        RenderContext c = RenderContext::FromDataFolder();
        c.measurer = &measurer;
        return c;
    }();
    return context;
}

// Where the targets keep the files they write for each input: the machine's
// memory file system (/dev/shm) when it has one, so that writing a file and
// the saves' flush to the disk cost no disk time; else the temporary folder.
inline QString memoryFolderTemplate() {
    struct statfs fs;
    const bool inMemory =
        ::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC && ::access("/dev/shm", W_OK | X_OK) == 0;
    return (inMemory ? QStringLiteral("/dev/shm") : QDir::tempPath()) + QStringLiteral("/toliva-fuzz-XXXXXX");
}

// Per-user data in a scratch folder in memory (a stream may ask for the
// defaults file), and message boxes silenced.
inline void useScratchHomeAndSilence() {
    static QTemporaryDir home(memoryFolderTemplate());
    setenv("TOLIVA_HOME", home.path().toLocal8Bit().constData(), 1);
    static SilentSink sink;
    setMessageSink(&sink);
}

// For the targets that lay out and draw equations: a scratch home, silenced
// messages, an offscreen application (released at exit, with the fonts the
// runs loaded) and the box-measured symbol library built once.
inline void startDrawingFuzzer(int* argc, char*** argv) {
    useScratchHomeAndSilence();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(*argc, *argv);
    boxMeasuredContext();
    std::atexit([] { delete qApp; });
}

}  // namespace toliva::fuzz
