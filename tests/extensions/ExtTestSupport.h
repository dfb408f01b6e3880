// What the extension tests share: a scratch registry and data folder, a host
// window, tables written to disk, and a page driven through the entry.
#pragma once

#include "common/ScratchRegistryHome.h"
#include "common/TestSupport.h"
#include "extensions/api/ExtApi.h"
#include "extensions/framework/UnitTable.h"
#include "platform/RegKey.h"

#include <QDir>
#include <QWidget>

#include <memory>

namespace toliva::test {

// A registry of its own, a data folder with "ExtDat/", and a host window.
class ExtFixtureBase {
public:
    ExtFixtureBase() : home(scratch.path()) {
        QDir().mkpath(data.path() + QStringLiteral("/ExtDat"));
        host.resize(320, 900);
    }
    QString dataFolder() const { return data.path() + QLatin1Char('/'); }
    void writeTable(int lanSel, const UnitTable& table) {
        writeFile(dataFolder() + QStringLiteral("ExtDat/KwUCData%1.dat").arg(lanSel), WriteUnitTable(table));
    }
    static void setDword(const QString& keyPath, const QString& name, int value) {
        RegKey key;
        OpenRegKey(keyPath, key);
        WriteRegDword(key, name, value);
    }
    static int dword(const QString& keyPath, const QString& name, int def) {
        RegKey key;
        int v = def;
        if (OpenRegKey(keyPath, key)) ReadRegDword(key, name, v, def);
        return v;
    }

    ScratchFolder scratch;
    ScratchFolder data;
    ScratchRegistryHome home;
    QWidget host;
};

inline Unit makeUnit(double factor, double offset, const char* name, const char* symbol, double value = 0.0) {
    Unit u;
    u.factor = factor;
    u.offset = offset;
    u.value = value;
    u.name = QString::fromUtf8(name);
    u.symbol = QString::fromUtf8(symbol);
    return u;
}

}  // namespace toliva::test
