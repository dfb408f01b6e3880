// The capture program.
#include "capture/PirnelApp.h"
#include "capture/PirnelMessages.h"
#include "platform/CaptureHandoff.h"
#include "platform/DialogService.h"
#include "platform/MessageSink.h"
#include "uikit/QtDialogService.h"
#include "uikit/QtMessageSink.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const toliva::PirnelStart start = toliva::ParsePirnelArguments(arguments);

    // A copy that runs already begins the capture itself; this one ends.
    if (toliva::SignalRunningCopy(toliva::SingleInstanceSocketPath(), 2000)) return 0;
    // Started by the editor: the editor looks for the capture window through
    // this lock soon after the start, so it is taken before anything else.
    // Refused here, the capture's start (CPirnelDlg::BeginCapture) tries
    // again and tells the user, once there is an application to show it.
    toliva::CaptureWindowLock lock;
    if (start.startedByEditor) lock.acquire();

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pirnel"));
    QApplication::setQuitOnLastWindowClosed(false);

    toliva::QtMessageSink boxes;
    toliva::QtDialogService dialogs;
    toliva::setDialogService(&dialogs);

    int code = 0;
    {
        toliva::CPirnelApp theApp(start, &lock);
        // Titled "Pirnel", over the window that opened them.
        toliva::PirnelMessageSink messages(
            boxes, [&theApp]() -> QWidget* { return theApp.dialog() ? theApp.dialog()->dialogOwner() : nullptr; });
        toliva::setMessageSink(&messages);
        QObject::connect(&theApp, &toliva::CPirnelApp::finished, &qapp, &QApplication::quit, Qt::QueuedConnection);
        if (theApp.InitInstance()) code = theApp.ExitInstance(QApplication::exec());
        else code = theApp.ExitInstance(0);
        toliva::setMessageSink(nullptr);
    }
    toliva::setDialogService(nullptr);
    return code;
}
