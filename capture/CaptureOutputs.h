// The ends of a capture: the five outputs of the command bar and the Enter
// key, and the values that tell the caller how the capture ended.
//
// Registry (HKCU):
//   Software\Pirnel              "KwGEW" 2 image taken / 3 nothing, "Caller" (reset to 0),
//                                "iExp" the save dialog's last file type, 0-based
//   Software\Pirnel\FDInit       "LID_5" the save dialog's last folder
//   Software\Toliva              unnamed: the main program's folder (it records it at start)
//   Software\Toliva\AppSettings  "caller_is_Pirnel" 1 until the main program took the image,
//                                "caller_is_Pirnel_time" when it was set
//   Software\Gablen              unnamed: the drawing product's folder
//   Software\Gablen\MP\AppSettings "caller_is_Pirnel"
#pragma once

#include "capture/CaptureModel.h"
#include "platform/CaptureHandoff.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class QObject;

namespace toliva {

// The file types of the save dialog, in the dialog's order; the language
// file's "gCS_1" (extensions), "gCS_2" (proposed names) and "gCS_3"
// (filters) have one item for each.
inline constexpr int kSaveFileTypes = 5;

// What the outputs need from the program around them.
struct CaptureOutputContext {
    QString programFolder;     // with a trailing '/'
    QString tempFolder;        // the program's temporary folder, with a trailing '/'
    QString languageCode;      // "en" or "cn"
    QObject* owner = nullptr;  // the capture window, for the dialogs
    // Waits the given milliseconds while the program's events run (the
    // clipboard is served meanwhile). Empty: a local event loop.
    std::function<void(int)> wait;
    // Shows (true) or hides the current command bar around the save dialog.
    std::function<void(bool)> showBar;
    // Shows the wait cursor (true) or restores the cursor.
    std::function<void(bool)> waitCursor;
    // The wait for the main program: tries and milliseconds between them.
    int mainProgramTries = kMainProgramTries;
    int mainProgramWaitMs = kMainProgramWaitMs;
};

// The save dialog's file type (1 .. kSaveFileTypes) for the stored "iExp":
// iExp + 1, and the last type for a value out of range.
int SaveFilterIndexOf(int iExp);
// The file type (1 .. kSaveFileTypes) a chosen path's extension names; 0 for
// an extension of no type.
int SaveFilterIndexOfPath(const QString& path, const QString& languageCode);

// Writes the image in the format the path's extension names, safely (the
// old file stays when writing fails). False with the reason otherwise.
bool WriteImageByExtension(const QString& path, const QImage& image, QString* reason);

// Asks for a file (last folder "LID_5" under "Software\Pirnel\FDInit",
// file type from "iExp") and writes the image there; stores the type and
// the folder. False when the user cancelled or the file could not be
// written (which is reported).
bool SaveCaptureToFile(const QImage& image, const CaptureOutputContext& context);

// Writes the image as "TEM%04d_%04d.bmp" into the temporary folder and
// opens it with the user's image editor. The file is left there for the
// editor; such files older than a day are removed on the next hand-over.
// Returns the file's path (empty when it could not be written).
QString OpenCaptureInPaint(const QImage& image, const CaptureOutputContext& context);

// The main program: "toliva" in the folder the editor recorded, else beside
// this program; empty when neither holds it.
QString MainProgramPath(const QString& programFolder);
// Marks the hand-over (the flag with its time), starts the main program by
// its path and waits (events running) until it sets the flag back to 0, at
// most the context's tries. A program found nowhere is reported and started
// by its name. When it cannot be started or the wait ends without it taking
// the picture, the hand-over is cleared. Returns whether it took it.
bool SendCaptureToMainProgram(const CaptureOutputContext& context);
// The same for the drawing product, without waiting.
void SendCaptureToDrawingProgram(const CaptureOutputContext& context);

// The whole output of one command 4 to 8 for the given output image and
// caller: saves (4), or puts the image on the clipboard and, for the
// program's own capture, hands it on (6 to 8). For the main program as the
// caller the image is also left as the hand-over picture, since the
// clipboard may end with this program. Returns whether an image was
// delivered (the capture then ends as taken). A null image delivers nothing.
bool DeliverCaptureImage(int command, const QImage& image, int caller, const CaptureOutputContext& context);

// The end of a capture: "KwGEW" = 2 when an image was delivered, else 3,
// and "Caller" = 0.
void WriteCaptureEnd(bool imageDelivered);

// The caller code of the capture that starts: "Caller" under "Software\Pirnel", default 0.
int ReadCaptureCaller();

}  // namespace toliva
