// What the capture program keeps with the desktop session: the start at
// log-on (an XDG autostart entry), the one running copy per user (a local
// socket; a second start shows the first and ends) and the hand-over of a
// capture to a caller that waits for it.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace toliva {

// ---- start at log-on

// The folder of the user's autostart entries: "$TOLIVA_HOME/autostart" when
// TOLIVA_HOME is set, else "$XDG_CONFIG_HOME/autostart" (~/.config/autostart).
QString AutostartFolder();
// The capture program's entry in it, "Pirnel.desktop".
QString AutostartEntryPath();
// The entry's text: the program started with "/run:auto".
QByteArray AutostartEntryText(const QString& programPath);
// Writes (on) or deletes (off) the entry; false when that failed.
bool WriteAutostartEntry(bool on, const QString& programPath);
// Flips "RunAtStart", writes or deletes the entry, stores the new value and
// returns it.
bool SetRunAtStartup(const QString& programPath);

// ---- one copy per user

// The local socket's full path: in the user's private folder
// (PrivateRuntimeFolder), named per user and per TOLIVA_HOME; empty when
// there is no such folder.
QString SingleInstanceSocketPath();

// Asks the copy listening at the socket to show itself; true when one read
// the request. Needs no application object.
bool SignalRunningCopy(const QString& socketPath, int timeoutMs);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& socketPath = SingleInstanceSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running copy to show itself; true when one answered.
    bool signalRunning(int timeoutMs = 2000);
    // Becomes the running copy: listens on the socket (a socket left by a
    // copy that died is taken over). False when that failed or another copy
    // began listening first (it was asked to show itself).
    bool listen();

signals:
    // A second start asked this copy to show itself.
    void showRequested();

private:
    QString m_path;
    QLocalServer* m_server = nullptr;
};

}  // namespace toliva
