// The editor program.
#include "platform/AppContext.h"
#include "platform/DialogService.h"
#include "platform/IdleMemory.h"
#include "platform/MessageSink.h"
#include "platform/NetworkService.h"
#include "platform/PrintService.h"
#include "platform/SafeFile.h"
#include "shell/CTolivaApp.h"
#include "uikit/QtDialogService.h"
#include "uikit/QtMessageSink.h"
#include "uikit/print/SystemPrintService.h"

#include <QAccessible>
#include <QApplication>

#include <malloc.h>
#include <unistd.h>

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Memory freed at the top of the heap stays with the program, up to
    // 512 MB, instead of going back to the system at once (until the
    // program is idle, below): undoing in a very
    // long line frees the line and reads it back at once, and every page
    // handed back would be faulted in again.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    // Setting that fixes the size from which a block is mapped on its own at
    // 128 KB: every undo snapshot of such a line (tens of MB) would be mapped
    // and faulted in anew at every step. Blocks up to 64 MB come from the
    // heap, whose freed pages the next snapshot takes again.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
    // The network library is set up once, by the first transfer, and torn
    // down once at exit.
    toliva::CurlGlobalScope curl;
    // The book search's web view is loaded with the search (it makes the
    // drawing context it shares with the program's windows then): the start
    // neither loads the web engine nor makes an OpenGL context. Its helper
    // processes refuse to start for the superuser inside their sandbox; a
    // run as root goes without it unless told.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Toliva"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The accessibility bridge joins the session bus when it is first asked
    // for. Where no bus is known, the bus library asks a helper for one by
    // forking this process, which leaves every page of the heap
    // copy-on-write: asked for as the first window shows, after a large
    // document was read, the first writes to that document then fault page
    // by page and hold the window for seconds. Asked for here, before
    // anything is read, the fork copies next to nothing.
    QAccessible::isActive();

    // What those settings keep goes back to the system once the user has
    // paused: a large copy or save leaves hundreds of megabytes behind.
    toliva::IdleMemoryTrim idleTrim;

    toliva::QtMessageSink messages;
    toliva::setMessageSink(&messages);
    toliva::QtDialogService dialogs;
    toliva::setDialogService(&dialogs);
    toliva::SystemPrintService printers;
    toliva::setPrintService(&printers);

    int code = 1;
    {
        toliva::CTolivaApp theApp(toliva::app());
        // The arguments as the system gave them: a file name that is not
        // valid UTF-8 keeps its bytes (QApplication::arguments() would turn
        // them into U+FFFD and name another file).
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << toliva::DecodeFileName(argv[i]);
        if (theApp.InitInstance(arguments)) code = theApp.ExitInstance(QApplication::exec());
        else  // registering and unregistering end the run by design
            code = theApp.ExitInstance(theApp.m_cmdInfo.shellCommand == toliva::CommandLineInfo::AppRegister ||
                                               theApp.m_cmdInfo.shellCommand == toliva::CommandLineInfo::AppUnregister
                                           ? 0
                                           : 1);
    }
    toliva::setPrintService(nullptr);
    toliva::setDialogService(nullptr);
    toliva::setMessageSink(nullptr);
    return code;
}
