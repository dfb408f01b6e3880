// Test programs run over a scratch copy of the program folder, so that
// nothing a test does (compacting or editing the shipped book pages, the
// strips' and the user symbols' caches, settings files) writes beside the
// built programs, and no test sees what another one wrote there.
#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace toliva::test {

// Mirrors the folder of the running test program (every file hard-linked;
// copied where no link can be made) into a fresh folder below the build's
// "test-programs" folder, and points programFolder() and programPath() at it
// for the rest of the run. The programs a test starts are taken from there
// too (programFolder() + "toliva"), so they write into the copy. The copy
// goes with the object. Made once in main, before anything reads the folder.
class ScratchProgramFolder {
public:
    ScratchProgramFolder();
    ~ScratchProgramFolder();
    ScratchProgramFolder(const ScratchProgramFolder&) = delete;
    ScratchProgramFolder& operator=(const ScratchProgramFolder&) = delete;

    // False when the copy could not be made; the reason is in error().
    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_error;
};

// The copy of a built program (its path in the build) in the folder
// programFolder() names: what a test starts, so that the program writes into
// the test's copy of the program folder.
QString ProgramInCopy(const QString& builtPath);

// Copies the folder from into to (made when missing): sub-folders are made,
// files hard-linked, or copied where a link cannot be made, symbolic links
// made again. False with the first failure in error.
bool MirrorFolder(const QString& from, const QString& to, QString* error);

}  // namespace toliva::test
