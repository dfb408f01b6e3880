// Bytes as what a container writes to the embedding socket: its lines
// carried out one after another by an embedded instance (OfficeLink::Execute),
// each answered by "ok", "state ..." or "error ...". Jobs are left out: they
// may open modal dialogs. The paths a line names
// are turned into files of a scratch folder, so that the instance reads and
// writes nothing else; every message, picker, clipboard, program start and
// transfer goes to a stand-in.
#include "shell/CTolivaApp.h"
#include "shell/OfficeLink.h"

#include "platform/AppContext.h"
#include "platform/MessageSink.h"
#include "platform/RegistryStore.h"
#include "tests/common/ScriptedServices.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using namespace toliva;

struct Instance : test::ScriptedServices {
    Instance() {
        static int argc = 1;
        static char name[] = "fuzz_officelink";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        RegistryStore::resetInstance();
        app = std::make_unique<CTolivaApp>(context);
        app->quitWithFrame = false;
        if (!app->InitInstance({QStringLiteral("-Embedding")}) || !app->officeLink()) __builtin_trap();
    }
    std::unique_ptr<QApplication> application;
    AppContext context;
    std::unique_ptr<CTolivaApp> app;
    QTemporaryDir scratch;
};

// The line with the path it names replaced by one of four scratch files
// (by the path's length), so that the file exists or not by turns. A job
// (a verb above 1) may open the program's own modal dialogs, which wait for
// a user: its verb is kept to showing the window.
QString confined(const QString& line, const QTemporaryDir& scratch) {
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space < 0) return line;
    const QString command = line.left(space);
    if (command == QLatin1String("verb")) {
        bool ok = false;
        const int verb = line.mid(space + 1).toInt(&ok);
        return ok && verb > 1 ? QStringLiteral("verb 1") : line;
    }
    if (command != QLatin1String("open") && command != QLatin1String("draw")) return line;
    const QString argument = line.mid(space + 1);
    if (argument.isEmpty()) return line;
    return command + QLatin1Char(' ') + scratch.filePath(QStringLiteral("item%1.afx").arg(argument.size() % 4));
}

Instance* instance = nullptr;
QApplication* keptApplication = nullptr;

}  // namespace

// The font library keeps what it hands out when a window is made anew (a
// close and a later command make the frame again); none of it is this
// program's (the tests' suppressions say the same).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

// The instance lives for the whole run, started before the first input, with
// the window and the item's picture made once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    instance = new Instance();
    OfficeLink& link = *instance->app->officeLink();
    link.Execute(QStringLiteral("open ") + instance->scratch.filePath(QStringLiteral("item0.afx")));
    link.Execute(QStringLiteral("verb 1"));
    link.Execute(QStringLiteral("draw ") + instance->scratch.filePath(QStringLiteral("item1.afx")));
    link.Execute(QStringLiteral("state"));
    // Ended as the program ends. The application object stays: the input
    // devices it owns are gone with the library's own globals by then.
    std::atexit([] {
        instance->app->ExitInstance(0);
        keptApplication = instance->application.release();
        delete instance;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OfficeLink& link = *instance->app->officeLink();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As the socket reads them: lines, each at most as long as a line may be.
    int lines = 0;
    for (const QByteArray& raw : bytes.split('\n')) {
        if (++lines > 16) break;
        const QString line = QString::fromUtf8(raw.left(kMaxOfficeLinkLine)).trimmed();
        if (line.isEmpty()) continue;
        const QString answer = link.Execute(confined(line, instance->scratch));
        if (answer != QLatin1String("ok") && !answer.startsWith(QLatin1String("error ")) &&
            !answer.startsWith(QLatin1String("state ")))
            __builtin_trap();
        QCoreApplication::processEvents();
    }
    instance->messages.shown.clear();
    return 0;
}
