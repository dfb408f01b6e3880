// The capture program's application object: the command line, the one copy
// per user, the folders, the look, and the capture window's part of the
// program (CPirnelDlg) made and started.
#pragma once

#include "capture/PirnelDlg.h"
#include "capture/PirnelSession.h"
#include "capture/PirnelSettings.h"
#include "platform/CaptureHandoff.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace toliva {

class DesktopSource;

// What main() decides before the application object exists.
struct PirnelStart {
    bool autoStart = false;        // "run:auto" on the command line
    bool startedByEditor = false;  // "Toliva" on the command line
};
PirnelStart ParsePirnelArguments(const QStringList& arguments);

class CPirnelApp : public QObject {
    Q_OBJECT
public:
    // lock: taken by main() already when the editor started the program.
    CPirnelApp(const PirnelStart& start, CaptureWindowLock* lock, QObject* parent = nullptr);
    ~CPirnelApp() override;

    // Becomes the running copy (false: another copy was shown and this one
    // ends), creates the folders, reads the look and starts the window's part.
    // desktop null: the X server's desktop.
    bool InitInstance(DesktopSource* desktop = nullptr);
    int ExitInstance(int code);

    CPirnelDlg* dialog() const { return m_dlg.get(); }
    const QString& tempFolder() const { return m_tempFolder; }
    const PirnelUiRecord& ui() const { return m_ui; }

signals:
    void finished();

private:
    PirnelStart m_start;
    CaptureWindowLock* m_lock;
    QString m_gablenFolder;
    QString m_tempFolder;
    PirnelUiRecord m_ui;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<DesktopSource> m_ownDesktop;
    std::unique_ptr<CPirnelDlg> m_dlg;
};

}  // namespace toliva
