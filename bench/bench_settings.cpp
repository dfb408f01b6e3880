// The program's settings at start and at exit: every group read from a store
// that holds them all, and the save of a run that changed one value (the
// others are compared with what the store held at load).
#include "platform/AppContext.h"
#include "platform/RegistryStore.h"
#include "shell/settings/AppSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>

using namespace toliva;

namespace {

// A scratch registry whose settings were all written by a first run.
void storeWithSettings() {
    static QTemporaryDir home;
    static const bool set = [] {
        setenv("TOLIVA_HOME", home.path().toLocal8Bit().constData(), 1);
        RegistryStore::resetInstance();
        AppContext app;
        AppSettings s;
        LoadAppSettings(app, s);
        s.viewMode = 1;
        SaveAppSettings(app, s);
        return true;
    }();
    (void)set;
}

void BM_LoadSettings(benchmark::State& state) {
    storeWithSettings();
    for (auto _ : state) {
        AppContext app;
        AppSettings s;
        LoadAppSettings(app, s);
        benchmark::DoNotOptimize(s.recentBooks);
    }
}

void BM_SaveChangedSetting(benchmark::State& state) {
    storeWithSettings();
    AppContext app;
    AppSettings s;
    LoadAppSettings(app, s);
    int ratio = 0;
    for (auto _ : state) {
        s.texPaneRatio = 0.3f + float(++ratio % 2) * 0.1f;
        benchmark::DoNotOptimize(SaveAppSettings(app, s));
    }
}

}  // namespace

BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveChangedSetting)->Unit(benchmark::kMicrosecond);
