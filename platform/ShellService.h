// Opening documents and web pages with the desktop's default program goes
// through one replaceable service, as messages and pickers do. Tests install
// a recording service; without an installed one the desktop opens them.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace toliva {

// What opening reports, with the codes the callers test: 0 and above 32
// mean opened.
enum ShellOpenResult : int {
    ShellOpened = 42,
    ShellFileNotFound = 2,
    ShellPathNotFound = 3,
    ShellNoAssociation = 31,  // no program opens documents of its type
};

// Told, once the desktop's opener has given up, that no program opened the
// document (with ShellNoAssociation).
using ShellOpenFailed = std::function<void(int result)>;

class ShellService {
public:
    virtual ~ShellService() = default;
    // Opens a file with its default program. A missing file or folder is
    // reported at once (ShellFileNotFound, ShellPathNotFound), as is an
    // opener that cannot be started (ShellNoAssociation). Whether a program
    // took the file the desktop knows only once its opener has run: when it
    // found none, failed is called then, on the calling thread, after this
    // call has returned.
    virtual int openDocument(const QString& path, const ShellOpenFailed& failed) = 0;
    int openDocument(const QString& path) { return openDocument(path, {}); }
    // Opens an address in the web browser; false when it could not be handed on.
    virtual bool openUrl(const QString& url) = 0;
    // Starts a program with arguments; false when it could not be started.
    virtual bool startProgram(const QString& path, const QStringList& arguments) = 0;
};

// The file's own report: not found (the file, or its folder) before opening.
int ShellResultForMissing(const QString& path);

// The desktop's service. Documents go to the desktop's opener ("xdg-open"
// on the PATH, else QDesktopServices), watched until it ends: one that ends
// with a failure found no program for the document. Addresses go to
// QDesktopServices; programs are started by posix_spawn, detached.
class DesktopShellService : public ShellService {
public:
    using ShellService::openDocument;
    int openDocument(const QString& path, const ShellOpenFailed& failed) override;
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& path, const QStringList& arguments) override;
};

// For tests: records every request; documents are reported by the file
// system's answer (missing file or folder) unless a result is forced.
class RecordingShellService : public ShellService {
public:
    using ShellService::openDocument;
    int openDocument(const QString& path, const ShellOpenFailed& failed) override;
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& path, const QStringList& arguments) override;

    std::vector<QString> documents;
    std::vector<QString> urls;
    std::vector<std::pair<QString, QStringList>> programs;
    int forcedResult = 0;  // 0: by the file system
    // What the opener of a document that was found reports once it has run
    // (ShellNoAssociation: no program opened it), posted to the event loop
    // as the desktop's opener reports it; 0: nothing.
    int laterResult = 0;
    bool startSucceeds = true;
};

ShellService& shellService();
void setShellService(ShellService* service);

class ScopedShellService {
public:
    explicit ScopedShellService(ShellService* service);
    ~ScopedShellService();
    ScopedShellService(const ScopedShellService&) = delete;
    ScopedShellService& operator=(const ScopedShellService&) = delete;

private:
    ShellService* m_previous;
};

}  // namespace toliva
