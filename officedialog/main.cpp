// Sembrix, the office command dialog program.
#include "officedialog/CSembrixApp.h"
#include "platform/DialogService.h"
#include "platform/MessageSink.h"
#include "uikit/QtDialogService.h"
#include "uikit/QtMessageSink.h"

#include <QApplication>

int main(int argc, char** argv) {
    // First, so that a stop request at any time still ends with "Cancel".
    toliva::InstallStopSignalHandlers();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sembrix"));

    toliva::QtMessageSink messages;
    toliva::setMessageSink(&messages);
    toliva::QtDialogService dialogs;
    toliva::setDialogService(&dialogs);

    int code = 0;
    {
        toliva::CSembrixApp theApp;
        theApp.InitInstance();
        code = theApp.ExitInstance();
    }
    toliva::setDialogService(nullptr);
    toliva::setMessageSink(nullptr);
    return code;
}
