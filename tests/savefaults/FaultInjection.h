// Fault injection into the file operations of this process, for the tests
// of every save path.
//
// The test program itself defines the C library's write, sync and rename
// functions (FaultInjection.cpp). The executable comes first in the dynamic
// linker's search, so every caller in the process reaches them: our own
// file layer, Qt's files and SQLite alike. Each passes the call on to the
// next definition (the sanitizer's interceptor, then the C library), so the
// sanitizers see every call as before and no preloaded library is needed.
//
// While a folder is watched, each write, sync and rename of a file or folder
// under it is counted in the order the program makes them; the operation
// numbered failAt fails: with a full disk, an input/output error, or as if
// the program were killed just before it. A kill keeps the files under the
// folder as they stand at that moment (KilledState) and lets the program go
// on as after a failed call; what it does afterwards is no longer on the disk
// of a killed program, so the test looks at the kept state.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace toliva::test::faults {

enum class Fault { NoSpace, IoError, Kill };

struct Operation {
    enum Kind { Write, Sync, Rename } kind;
    QString path;  // the file or folder written, synced or renamed to
};

// Starts counting the operations under root (an absolute folder); the one
// numbered failAt (from 1) fails with fault, none when failAt is 0.
void Watch(const QString& root, int failAt, Fault fault);
// Stops watching; the operations seen since Watch.
std::vector<Operation> Stop();
// Whether the operation numbered failAt was reached.
bool Struck();
// The regular files under the watched folder (paths relative to it) when
// the kill struck.
const std::map<QString, QByteArray>& KilledState();

// The regular files under root now (relative paths), read without counting.
std::map<QString, QByteArray> FilesUnder(const QString& root);

const char* FaultName(Fault fault);
const char* KindName(Operation::Kind kind);

}  // namespace toliva::test::faults
