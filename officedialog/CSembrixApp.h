// The office command dialog program: started by the office add-in, it shows
// one command's form (CSembrixDlg) and ends when the form is done.
#pragma once

#include "platform/AppContext.h"

#include <QString>

namespace toliva {

class CSembrixDlg;

class CSembrixApp {
public:
    CSembrixApp() = default;

    // Interface scale and text size from the screen, the per-user folders,
    // the program folder and the language; then runs the dialog modally.
    // Returns false: the program ends when the dialog is done.
    bool InitInstance();
    // The program's exit code.
    int ExitInstance();

    // Reads the screen's scale, creates the per-user folders and reads the
    // language, which a new user's store first gets from the locale as the
    // installer leaves it (InstallLanguageDefaults); Qt's own texts follow it
    // (what InitInstance does before the dialog).
    void InitSettings();
    // Hands the settings to a dialog before its OnInitDialog.
    void ConfigureDialog(CSembrixDlg& dialog) const;

    // The user's locale, which picks the language of a store that names none
    // (tests choose it).
    QString userLocale = UserLocaleName();

    QString programFolder;   // trailing '/'
    QString userFolder;      // <user data>/Sembrix/
    QString tempFolder;      // <user data>/Sembrix/Temp/
    int languageNumber = 2;  // "LanSel", default 2
    QString languageCode;    // "cn" for 2, else "en"
    float dpiScale = 1.0f;   // logical pixels per inch / 96
    int textSize = 25;       // the grid's text size: 25 x dpiScale, truncated
    int dialogResult = 0;    // what the dialog ended with
};

// Asks the dialog to close (as its close command does) when the process is
// told to stop (SIGTERM, SIGINT, SIGHUP), so the add-in gets "Cancel"
// instead of a slot that never finishes. Install the handlers first thing in
// main; a signal that comes before the dialog exists is kept until
// WatchStopSignals hands it on.
void InstallStopSignalHandlers();
void WatchStopSignals(CSembrixDlg& dialog);

}  // namespace toliva
