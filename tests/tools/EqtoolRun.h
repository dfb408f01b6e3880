// Runs eqtool as a program for the tool tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace toliva::test {

struct ToolRun {
    int exitCode = -1;  // -1 when the program did not end normally
    QString out;
    QString err;
};

struct ToolLimits {
    // When above 0, the program's files may grow to at most this many bytes,
    // with SIGXFSZ ignored, so that a write beyond it fails with EFBIG as on
    // a full disk.
    qint64 fileSizeBytes = 0;
    // NAME=VALUE settings added to (or replacing) the environment.
    QList<QByteArray> environment;
};

// Runs eqtool with args, each passed as the bytes EncodeFileName makes of it
// (platform/SafeFile.h), so a name that is not UTF-8 reaches it unchanged.
ToolRun eqtool(const QStringList& args, const ToolLimits& limits = {});

// What "eqtool gallery" made: its folder, the run and the names of the
// pictures (PNG files) in it.
struct Gallery {
    QString folder;
    ToolRun run;
    QStringList pictures;
};

// The folder TOLIVA_EQTOOL_GALLERY names: where ctest has the gallery made
// once for all the gallery cases (tests/CMakeLists.txt); empty when it names
// none.
QString SharedGalleryFolder();
// Makes the gallery in SharedGalleryFolder(), replacing what was there, and
// keeps the run's outcome beside the pictures for the cases that read it.
ToolRun MakeSharedGallery();
// The gallery the cases look at: the one made in SharedGalleryFolder(), or,
// when no folder is named (a test program run by hand), one made in a
// scratch folder at the first call and kept for the rest of the process.
const Gallery& SharedGallery();

}  // namespace toliva::test
