// The hand-off between the editor and the screen-capture program.
//
// The editor sets two registry values under HKCU\Software\Pirnel ("KwGEW" =
// CaptureStatePending, "Caller" = CaptureCallerMain), starts the capture
// program and waits while the state is pending and the capture window
// exists. The capture program writes the outcome ("KwGEW" = CaptureStateTaken
// with an image on the clipboard, or CaptureStateNothing) and "Caller" = 0.
//
// "The capture window exists" is a lock: the capture program holds the lock
// file CaptureLockPath() (a QLockFile) from the moment its capture window
// appears until it is gone, and the editor asks IsCaptureWindowOpen(). No
// window title is looked for, so the hand-off works on every desktop.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

class QLockFile;

namespace toliva {

// The registry key of the capture program, below the user's root.
inline const QString kCaptureRegKey = QStringLiteral("Software\\Pirnel");
inline const QString kCaptureStateValue = QStringLiteral("KwGEW");
inline const QString kCaptureCallerValue = QStringLiteral("Caller");

enum CaptureState : int {
    CaptureStatePending = 1,  // the capture runs
    CaptureStateTaken = 2,    // an image is on the clipboard
    CaptureStateNothing = 3,  // cancelled
};
enum CaptureCaller : int { CaptureCallerNone = 0, CaptureCallerMain = 1 };

// ---- the capture program hands its own capture to the editor

// The editor's folder, which the editor records at every start (the unnamed
// value of "Software\Toliva") and the capture program reads.
inline const QString kMainProgramFolderKey = QStringLiteral("Software\\Toliva");
// Under "Software\Toliva\AppSettings": 1 while the editor is to take the
// clipboard's picture at its start, and when the capture program set it
// (milliseconds since the epoch, as text).
inline const QString kCallerIsPirnelValue = QStringLiteral("caller_is_Pirnel");
inline const QString kCallerIsPirnelTimeValue = QStringLiteral("caller_is_Pirnel_time");
// How long the capture program waits for the editor to take the picture.
inline constexpr int kMainProgramTries = 100;
inline constexpr int kMainProgramWaitMs = 600;
inline constexpr qint64 kMainProgramHandoverMs = qint64(kMainProgramTries) * kMainProgramWaitMs;

// Records folder (the editor's own) as the editor's folder.
void RecordMainProgramFolder(const QString& folder);
// The capture program's side: the flag set to 1 with the time nowMs.
void MarkMainProgramHandover(qint64 nowMs);
// Whether a hand-over waits: the flag is set and its time lies within the
// capture program's wait before nowMs (a flag without a time, or left from
// a wait that has ended, does not count).
bool MainProgramHandoverPending(qint64 nowMs);
// The flag back to 0 and its time removed: the picture was taken, or it
// will never be.
void ClearMainProgramHandover();

// "pirnel-capture.lock" in the folder only this user can enter, where the
// programs' sockets are (PrivateRuntimeFolder); empty when there is none.
QString CaptureLockPath();

// The hand-over picture: an X11 clipboard ends with the program that owns
// it, so the capture program also leaves the image it hands to the editor
// here, "pirnel-capture.png" in the per-user runtime folder (the user's data
// folder without one). The editor removes it before it
// starts a capture and reads it (then removes it) when the capture was taken.
QString CaptureHandoverPicturePath();
// Reads the hand-over picture at path (a PNG file of at most
// kMaxInputFileBytes) and removes the file; a null image when there is none
// or it is no picture.
QImage TakeCaptureHandoverPicture(const QString& path = CaptureHandoverPicturePath());

// True while another holder (normally the capture program) holds the lock
// at path; a lock left behind by a process that has died counts as free, and
// so does an empty path.
bool IsCaptureWindowOpen(const QString& path = CaptureLockPath());

// The capture program's side: acquired when its capture window appears,
// released when it goes (or when the object is destroyed).
class CaptureWindowLock {
public:
    explicit CaptureWindowLock(const QString& path = CaptureLockPath());
    ~CaptureWindowLock();
    CaptureWindowLock(const CaptureWindowLock&) = delete;
    CaptureWindowLock& operator=(const CaptureWindowLock&) = delete;

    // False when another holder has it, or it cannot be made (an empty path:
    // no private folder to make it in).
    bool acquire();
    void release();
    bool held() const { return m_held; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

}  // namespace toliva
