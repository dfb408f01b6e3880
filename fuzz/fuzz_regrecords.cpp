// Bytes as values of the registry records other than the application
// settings: the capture program's settings, the recognition settings, the
// matrix and rule-line dialogs' values, the equation settings' values, the
// symbol panels' group colours and a dialog's placement. Every record is
// first written by its own writer, so that each of its names is there; the
// bytes then replace, retype or delete those values one by one, and every
// reader must come back with values inside its ranges.
#include "FuzzWidgets.h"

#include "capture/PirnelSettings.h"
#include "panels/MatrixDialogWork.h"
#include "platform/AppContext.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "shell/core/RecognitionClient.h"
#include "shell/dialogs/DialogPlacement.h"
#include "shell/settings/AppSettings.h"
#include "shell/settings/EquationSettingsValues.h"

#include <QWidget>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using namespace toliva;

const QString kPlacementKey = QStringLiteral("Software\\Toliva\\Dlgs\\FuzzPlacement");

// Every (key, name) the writers left, below the roots.
std::vector<std::pair<QString, QString>> writtenValues() {
    std::vector<std::pair<QString, QString>> out;
    RegistryStore& store = RegistryStore::instance();
    std::vector<QString> keys = {QStringLiteral("Software\\Toliva"), QStringLiteral("Software\\Pirnel")};
    while (!keys.empty()) {
        const QString key = keys.back();
        keys.pop_back();
        for (const QString& name : store.valueNames(key)) out.emplace_back(key, name);
        for (const QString& sub : store.subkeys(key)) keys.push_back(key + QLatin1Char('\\') + sub);
    }
    return out;
}

struct Fixture {
    Fixture() {
        fuzz::startWidgetsApplication();
        reference.setGeometry(100, 100, 400, 300);
        dialog.setGeometry(150, 150, 200, 100);
    }
    // The records as their writers leave them.
    void writeAll() {
        RegistryStore::instance().deleteKey(QStringLiteral("Software\\Toliva"));
        RegistryStore::instance().deleteKey(QStringLiteral("Software\\Pirnel"));
        CaptureSettings capture;
        WriteHotKeySettings(capture);
        WritePenSettings(capture.penWidthIndex, capture.penColourIndex);
        StoreRecognitionSettings(RecognitionSettings{});
        SaveMatrixDialogValues(MatrixDialogValues{});
        SaveRuleLineStyle(3);
        StoreWriteDefaultsOnOK(true);
        StoreSettingsPageIndex(2);
        StoreLayoutSectionIndex(1);
        StoreExportResolution(300);
        StoreOfficeOptions(app, OfficeOptions{});
        RegKey key;
        if (OpenRegKey(kPlacementKey, key)) SaveDialogPlacement(&reference, &dialog, key);
    }
    AppContext app;
    QWidget reference;
    QWidget dialog;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startWidgetsApplication();
    std::atexit([] { delete qApp; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    fixture.writeAll();
    RegistryStore& store = RegistryStore::instance();
    size_t at = 0;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (const auto& [key, name] : writtenValues()) {
        if (at >= size) break;
        const uint8_t op = next();
        switch (op % 5) {
        case 0: break;  // kept
        case 1: {       // a string of the next bytes
            const int length = next();
            QByteArray bytes;
            for (int i = 0; i < length && at < size; ++i) bytes.append(char(next()));
            store.set(key, name, 1, RegistryStore::encodeString(QString::fromUtf8(bytes)));
            break;
        }
        case 2: {  // a number of the next four bytes
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) v = (v << 8) | next();
            store.set(key, name, 4, RegistryStore::encodeDword(v));
            break;
        }
        case 3: store.deleteValue(key, name); break;
        default: {  // raw bytes of any type
            const uint32_t type = next() % 12;
            const int length = next() % 16;
            QByteArray bytes;
            for (int i = 0; i < length && at < size; ++i) bytes.append(char(next()));
            store.set(key, name, type, bytes);
            break;
        }
        }
    }

    const CaptureSettings capture = ReadCaptureSettings();
    if (capture.penWidthIndex < 0 || capture.penWidthIndex > 4 || capture.penColourIndex < 0 ||
        capture.penColourIndex > 4)
        __builtin_trap();
    const RecognitionSettings recognition = LoadRecognitionSettings();
    (void)recognition;
    const MatrixDialogValues matrix = LoadMatrixDialogValues();
    (void)matrix;
    const int rule = LoadRuleLineStyle();
    if (rule < 0 || rule > 7) __builtin_trap();
    ReadWriteDefaultsOnOK();
    ReadSettingsPageIndex();
    ReadLayoutSectionIndex();
    ReadStoredExportResolution();
    ReadOfficeOptions(fixture.app);
    LoadPanelGroupColours();
    RegKey key;
    if (OpenRegKey(kPlacementKey, key)) {
        QWidget dialog;
        RestoreDialogPlacement(&fixture.reference, key, &dialog);
        const QRect placed = dialog.geometry();
        if (placed.width() < 0 || placed.height() < 0) __builtin_trap();
    }
    return 0;
}
