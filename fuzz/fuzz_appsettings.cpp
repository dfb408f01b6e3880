// Feeds bytes as the stored values of the program's settings: any type, size
// and contents under any of their names. The load must keep every clamp
// (finite floats included), and what it saves must load back the same.
//
// Input: one byte of screen scale, then records of
// [name index][type][length][length bytes of data].
#include "shell/settings/AppSettings.h"

#include "platform/RegistryStore.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace toliva;

// Settings key wiped before each input, so values stored by one run cannot reach the next.
const QString kRoot = QStringLiteral("Software\\Toliva");

// Every value the settings declare, as (key, name).
const std::vector<std::pair<QString, QString>>& names() {
    // Built once and reused; record name indexes are taken modulo its size, so it must not be
    // empty.
    static const std::vector<std::pair<QString, QString>> all = AppSettingNames();
    return all;
}

void useScratchHome() {
    // The lambda runs only on the first call, so the per-process folder is made and the store
    // reset once per fuzzing process.
    static const bool once = [] {
        const QString home = QDir::tempPath() + QStringLiteral("/toliva-fuzz-appsettings-%1").arg(getpid());
        QDir().mkpath(home);
        setenv("TOLIVA_HOME", home.toLocal8Bit().constData(), 1);
        // The store is reset after TOLIVA_HOME changes so that it picks up the scratch folder.
        RegistryStore::resetInstance();
        return true;
    }();
    (void)once;
}

// Aborts rather than returning, so the fuzzer records any broken rule as a crash.
void check(bool ok) {
    if (!ok) std::abort();
}

// Compares bits, not values: a NaN equals itself here, and 0.0 differs from -0.0, so a save that
// changes a float's bits is caught.
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void checkClamps(const AppContext& app, const AppSettings& s) {
    check(app.uiScale == 1.0f || app.uiScale == 1.25f || app.uiScale == 1.5f || app.uiScale == 1.75f ||
          app.uiScale == 2.0f);
    check(std::isfinite(app.eeScale) && app.eeScale >= 0.2f && app.eeScale <= 20.0f);
    check(std::isfinite(s.texPaneRatio));
    check(std::isfinite(s.libraryPanelRatio) && s.libraryPanelRatio >= 0.1f && s.libraryPanelRatio <= 0.8f);
    check(s.recentBooks >= 5 && s.recentBooks <= 100);
    check(s.clipFrames >= 2 && s.clipFrames <= 100);
    check(s.buttonRound >= 1 && s.buttonRound <= 100);
    // The style follows the roundness, for example 81 gives 2, 31 gives 1 and 30 gives 0.
    check(s.buttonRoundStyle == (s.buttonRound > 80 ? 2 : s.buttonRound > 30 ? 1 : 0));
    // For example, a scale of 1.25 gives int(1.25 * 12 + 3) = 18.
    check(s.uiMetric == int(app.uiScale * 12 + 3));
    check(s.charCodeMode == 2);
    check(s.loaded && s.keepEquationPictures);
}

void checkSame(const AppContext& a, const AppSettings& s, const AppContext& b, const AppSettings& t) {
    // Fields are compared one by one between the first load and the reload after saving.
    check(a.options == b.options && a.texDelimCode == b.texDelimCode && same(a.eeScale, b.eeScale) &&
          a.captureFormat == b.captureFormat);
    check(a.lanSel == b.lanSel && a.uiScale == b.uiScale && a.resultBackColour == b.resultBackColour);
    check(s.viewMode == t.viewMode && same(s.texPaneRatio, t.texPaneRatio) &&
          same(s.libraryPanelRatio, t.libraryPanelRatio));
    check(s.ctsEnhli == t.ctsEnhli && s.recentBooks == t.recentBooks && s.ctsBack0 == t.ctsBack0 &&
          s.ctsBack1 == t.ctsBack1 && s.ctsBack2 == t.ctsBack2 && s.ctsLabel == t.ctsLabel);
    check(s.lastBookPath == t.lastBookPath && s.lastBookName == t.lastBookName);
    check(s.tilesAero == t.tilesAero && s.tilesGrad == t.tilesGrad && s.clipFrames == t.clipFrames &&
          s.resEchoType == t.resEchoType);
    check(s.autoCheckUpdate == t.autoCheckUpdate && s.calledByCapture == t.calledByCapture);
    check(s.uiBack == t.uiBack && s.uiSizeStep == t.uiSizeStep && s.panelOptions == t.panelOptions);
    check(s.scrTabBack == t.scrTabBack && s.markerBar == t.markerBar && s.buttonRound == t.buttonRound &&
          s.buttonAero == t.buttonAero && s.buttonGrad == t.buttonGrad && s.tabGrad == t.tabGrad);
    check(s.iconSizeFolder == t.iconSizeFolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    useScratchHome();
    RegistryStore& store = RegistryStore::instance();
    store.deleteKey(kRoot);
    if (size == 0) return 0;
    // Byte 0 gives 0.5 and byte 255 gives 0.5 + 255 / 64 = 4.484375.
    const float dpiScale = 0.5f + data[0] / 64.0f;
    size_t at = 1;
    // A record needs its three header bytes; a shorter tail is ignored.
    while (at + 3 <= size) {
        const auto& [key, name] = names()[data[at] % names().size()];
        const uint32_t type = data[at + 1] % 5;
        // The length is cut to what is left: with size 10, at 1 and a length byte of 200, it
        // becomes min(200, 6) = 6.
        const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
        const QByteArray bytes(reinterpret_cast<const char*>(data + at + 3), qsizetype(length));
        at += 3 + length;
        // The key is created before the value is set under it.
        store.createKey(key);
        store.set(key, name, type, bytes);
    }

    AppContext app;
    AppSettings s;
    s.display.dpiScale = dpiScale;
    // Loads with the same display scale that the reload below uses, so the two runs can be
    // compared.
    LoadAppSettings(app, s);
    checkClamps(app, s);
    LoadPanelGroupColours();

    // Saved values are read back into new objects, so nothing carries over from the first load.
    SaveAppSettings(app, s);
    AppContext again;
    AppSettings reloaded;
    reloaded.display.dpiScale = dpiScale;
    LoadAppSettings(again, reloaded);
    checkSame(app, s, again, reloaded);
    return 0;
}
