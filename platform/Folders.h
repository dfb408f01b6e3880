// Where the program's data and the user's data live.
//
// Shipped data lies beside the executable ("Dat/", "Languages/", ...).
// Per-user data lies under the XDG data folder, the registry database under
// the XDG config folder; TOLIVA_HOME moves both to one folder (tests use it).
#pragma once

#include <QString>

namespace toliva {

// The folder of the running executable, with a trailing '/'.
QString programFolder();
// Makes programFolder() answer with another folder, and programPath() with
// the executable's name in it, for the rest of the run. Test programs call it
// once, before anything reads them, to run over a scratch copy of the program
// folder, so nothing they do writes beside the built program. The programs
// never call it.
void SetProgramFolder(const QString& folder);
// The full path of the running executable.
QString programPath();

// The base folder of per-user application data ($TOLIVA_HOME, else
// $XDG_DATA_HOME, else ~/.local/share), without a trailing '/'.
QString userDataBase();
// The folder that holds the registry database ($TOLIVA_HOME, else
// $XDG_CONFIG_HOME/toliva, else ~/.config/toliva), without a trailing '/'.
QString configFolder();

// A folder only this user can enter, for the programs' local sockets, so
// that no other user of the machine can take their names before them:
// $XDG_RUNTIME_DIR when it is a folder of this user closed to everyone else;
// else "toliva-<uid>" in the temporary folder ($TMPDIR, else /tmp), made with
// mode 0700 (one that exists counts only as a real folder of this user closed
// to everyone else); else "run" in configFolder(), made the same way. Empty
// when none of them can be had. No trailing '/'.
QString PrivateRuntimeFolder();

// Turns a relative data name written with backslashes ("Dat\KwSLData.dat")
// into the form used on this system ("Dat/KwSLData.dat").
QString dataName(const QString& name);

// Creates a folder and its parents; an existing folder is no error.
bool ensureFolder(const QString& path);

// The user's desktop folder ($XDG_DESKTOP_DIR as the user-dirs file names
// it, else ~/Desktop), without a trailing '/'.
QString desktopFolder();

// The folder a folder field holds after its "Desktop" or "Work folder" link
// was clicked: "#Desktop#" is the desktop folder, "#WorkPath#" the given work
// folder (its trailing '/' dropped); any other text is a folder already.
QString ResolveFolderLink(const QString& text, const QString& workFolder);

}  // namespace toliva
