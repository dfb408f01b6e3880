#include "capture/CaptureOutputs.h"

#include "capture/PirnelSettings.h"
#include "platform/CaptureHandoff.h"
#include "platform/ClipboardService.h"
#include "platform/GifEncoder.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"
#include "platform/ShellService.h"
#include "platform/Utilities.h"
#include "uikit/KitDialogs.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageWriter>
#include <QTimer>

namespace toliva {

namespace {

const QString kLanguageFile = QStringLiteral("Pirnel.xml");
constexpr int kSaveFolderSite = 5;

void waitWithEvents(const CaptureOutputContext& context, int ms) {
    if (context.wait) {
        context.wait(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The extension (without its dot) of a file type, from "gCS_1".
QString typeExtension(LangTable& texts, int type) {
    QString ext = LoadLangString(texts, QStringLiteral("gCS_1"), type).trimmed();
    while (ext.startsWith(u'*') || ext.startsWith(u'.')) ext.remove(0, 1);
    return ext.toLower();
}

// The program file exeName in the folder that the unnamed value of
// folderKey names; empty when the value is missing or names no program.
QString installedProgram(const QString& folderKey, const QString& exeName) {
    RegKey folderValue;
    OpenRegKey(folderKey, folderValue);
    QString folder;
    ReadRegString(folderValue, QString(), folder, QString());
    if (folder.isEmpty()) return {};
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
    const QFileInfo program(folder + exeName);
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

// Starts a program that is to take the program's own capture: by its path
// when it was found, else (after telling the user) by its name, which the
// desktop may still find. Returns whether it started.
bool startReceivingProgram(const QString& program, const QString& exeName, const CaptureOutputContext& context) {
    if (program.isEmpty()) {
        LangTable texts(context.languageCode, kLanguageFile);
        showMessage(LoadLangString(texts, QStringLiteral("gMsg"), 1).replace(u'|', u'\n'), MB_OK | MB_ICONWARNING);
    }
    return shellService().startProgram(program.isEmpty() ? exeName : program, {});
}

// Removes the image editor's old hand-over files, a day after they were made.
void removeOldEditorFiles(const QString& folder) {
    const QDateTime before = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("TEM*.bmp")}, QDir::Files);
    for (const QFileInfo& file : files)
        if (file.lastModified() < before) QFile::remove(file.absoluteFilePath());
}

}  // namespace

int SaveFilterIndexOf(int iExp) {
    const int index = iExp + 1;
    return index < 1 || index > kSaveFileTypes ? kSaveFileTypes : index;
}

int SaveFilterIndexOfPath(const QString& path, const QString& languageCode) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) return 0;
    LangTable texts(languageCode, kLanguageFile);
    for (int type = 1; type <= kSaveFileTypes; ++type) {
        if (typeExtension(texts, type) == suffix) return type;
        // "jpeg" and "tiff" are the same types as "jpg" and "tif".
        const QString filter = LoadLangString(texts, QStringLiteral("gCS_3"), type).toLower();
        if (filter.contains(QStringLiteral("*.") + suffix + u';') ||
            filter.contains(QStringLiteral("*.") + suffix + u'|'))
            return type;
    }
    return 0;
}

bool WriteImageByExtension(const QString& path, const QImage& image, QString* reason) {
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format == "gif") {
        // Qt has no GIF writer: giflib's, as the editor's export.
        QByteArray bytes;
        return EncodeGif(image, &bytes, reason) && WriteFileSafely(path, bytes, reason);
    }
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        if (reason)
            *reason =
                QStringLiteral("no picture format is known by the extension \"%1\"").arg(QString::fromLatin1(format));
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // JPEG and BMP hold no transparency: the picture goes on white.
    QImage out = image;
    if (format == "jpg" || format == "jpeg" || format == "bmp") out = image.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(out)) {
        if (reason) *reason = writer.errorString();
        return false;
    }
    return WriteFileSafely(path, bytes, reason);
}

bool SaveCaptureToFile(const QImage& image, const CaptureOutputContext& context) {
    LangTable texts(context.languageCode, kLanguageFile);
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    int iExp = 0;
    ReadRegDword(key, QStringLiteral("iExp"), iExp, 0);
    const int type = SaveFilterIndexOf(iExp);
    // The chosen type first, so that the dialog opens on it.
    QString ordered = LoadLangString(texts, QStringLiteral("gCS_3"), type);
    for (int i = 1; i <= kSaveFileTypes; ++i)
        if (i != type) ordered += LoadLangString(texts, QStringLiteral("gCS_3"), i);
    ordered += u'|';
    const QString name = LoadLangString(texts, QStringLiteral("gCS_2"), type);

    if (context.showBar) context.showBar(false);
    QString path;
    const bool confirmed = PickFileWithLastFolder(ordered, context.owner, path, kPirnelFolderKey, true,
                                                  typeExtension(texts, type), kSaveFolderSite, name);
    bool saved = false;
    if (confirmed) {
        QString reason;
        saved = WriteImageByExtension(path, image, &reason);
        if (saved) {
            const int chosen = SaveFilterIndexOfPath(path, context.languageCode);
            WriteRegDword(key, QStringLiteral("iExp"), (chosen > 0 ? chosen : type) - 1);
        } else {
            // The capture would be lost without a word.
            showMessage(LoadLangString(texts, QStringLiteral("gMsg"), 2).replace(u'|', u'\n') + path + u'\n' + reason,
                        MB_OK | MB_ICONWARNING);
        }
    }
    if (context.showBar) context.showBar(true);
    return saved;
}

QString OpenCaptureInPaint(const QImage& image, const CaptureOutputContext& context) {
    removeOldEditorFiles(context.tempFolder);
    const QString path = context.tempFolder + QStringLiteral("TEM") + MakeRandomFileName() + QStringLiteral(".bmp");
    if (!WriteImageByExtension(path, image, nullptr)) return {};
    // The file stays: the editor may read it long after it started.
    shellService().openDocument(path);
    return path;
}

QString MainProgramPath(const QString& programFolder) {
    const QString exeName = QStringLiteral("toliva");
    QString program = installedProgram(kMainProgramFolderKey, exeName);
    if (program.isEmpty() && !programFolder.isEmpty()) {
        // Both programs ship in one folder.
        const QFileInfo beside(QDir(programFolder).filePath(exeName));
        if (beside.isFile() && beside.isExecutable()) program = beside.absoluteFilePath();
    }
    return program;
}

bool SendCaptureToMainProgram(const CaptureOutputContext& context) {
    const QString program = MainProgramPath(context.programFolder);
    MarkMainProgramHandover(QDateTime::currentMSecsSinceEpoch());
    if (!startReceivingProgram(program, QStringLiteral("toliva"), context)) {
        // Nothing will take the picture: the next start of the editor must
        // not take whatever the clipboard then holds.
        ClearMainProgramHandover();
        return false;
    }
    if (context.waitCursor) context.waitCursor(true);
    bool taken = false;
    for (int i = 0; i < context.mainProgramTries && !taken; ++i) {
        // Events run meanwhile: the main program reads the clipboard from us.
        waitWithEvents(context, context.mainProgramWaitMs);
        RegKey flag;
        OpenRegKey(kAppSettingsKey, flag);
        int value = 1;
        taken = ReadRegDword(flag, kCallerIsPirnelValue, value, 1) && value <= 0;
    }
    if (!taken) ClearMainProgramHandover();
    if (context.waitCursor) context.waitCursor(false);
    return taken;
}

void SendCaptureToDrawingProgram(const CaptureOutputContext& context) {
    const QString exeName = QStringLiteral("Gablen");
    const QString program = installedProgram(QStringLiteral("Software\\Gablen"), exeName);
    RegKey flag;
    OpenRegKey(QStringLiteral("Software\\Gablen\\MP\\AppSettings"), flag);
    WriteRegDword(flag, kCallerIsPirnelValue, 1);
    startReceivingProgram(program, exeName, context);
}

bool DeliverCaptureImage(int command, const QImage& image, int caller, const CaptureOutputContext& context) {
    // A selection with nothing of the image in it gives no picture.
    if (image.isNull() || command < SNAPCMD_SAVE || command > SNAPCMD_TO_DRAWING) return false;
    if (command == SNAPCMD_SAVE) {
        SaveCaptureToFile(image, context);
        return false;
    }
    clipboardService().setImage(image);
    if (caller == CaptureByMain) WritePngFileSafely(CaptureHandoverPicturePath(), image, nullptr);
    if (caller == CaptureBySelf) {
        if (command == SNAPCMD_PAINT) OpenCaptureInPaint(image, context);
        else if (command == SNAPCMD_TO_MAIN) SendCaptureToMainProgram(context);
        else if (command == SNAPCMD_TO_DRAWING) SendCaptureToDrawingProgram(context);
    }
    return true;
}

void WriteCaptureEnd(bool imageDelivered) {
    RegKey key;
    OpenRegKey(kCaptureRegKey, key);
    // The caller first: whoever sees the state end sees the caller cleared.
    WriteRegDword(key, kCaptureCallerValue, CaptureCallerNone);
    WriteRegDword(key, kCaptureStateValue, imageDelivered ? CaptureStateTaken : CaptureStateNothing);
}

int ReadCaptureCaller() {
    RegKey key;
    OpenRegKey(kCaptureRegKey, key);
    int caller = 0;
    ReadRegDword(key, kCaptureCallerValue, caller, 0);
    return caller;
}

}  // namespace toliva
