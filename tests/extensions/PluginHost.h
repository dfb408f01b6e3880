// A host window for a plug-in page: it drives the page through the
// library's one export, paints a white back buffer and then the page.
#pragma once

#include "extensions/api/ExtApi.h"
#include "platform/DynamicLibrary.h"
#include "platform/Utilities.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace toliva::test {

class PageHost : public QWidget {
public:
    PageHost() { resize(300, 620); }
    int32_t send(int32_t command) { return entry ? entry(&page, &block, this, &command) : EXTRES_NONE; }
    // The page placed as the tile sheet places it at the scale: at most
    // 320 x scale wide, at least 800 x scale high, 78 pixels down.
    void layoutPage(float scale = 1.0f) {
        block.x = int(std::min(float(width()) - 12 * scale, 320 * scale));
        block.y = int(std::max(float(height()) - 83 * scale, 800 * scale));
        send(EXTCMD_SET_SIZE);
        block.x = (width() - block.x) / 2;
        block.y = 78;
        send(EXTCMD_SET_POSITION);
        send(EXTCMD_LAYOUT);
    }
    ExtEntryFn* entry = nullptr;
    void* page = nullptr;
    HostBlock block;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        block.pDC = &p;
        send(EXTCMD_PAINT);
        block.pDC = nullptr;
    }
};

// Loads a plug-in from the program folder by its file name and creates its
// page on the host.
inline ::testing::AssertionResult LoadPlugin(DynamicLibrary& library, PageHost& host, const char* file) {
    if (!library.open(GetModuleFolder() + QString::fromLatin1(file)))
        return ::testing::AssertionFailure() << library.errorString().toStdString();
    host.entry = reinterpret_cast<ExtEntryFn*>(library.symbol(kExtEntryName));
    if (!host.entry) return ::testing::AssertionFailure() << "no entry in " << file;
    if (host.send(EXTCMD_CREATE) != EXTRES_DONE) return ::testing::AssertionFailure() << "no page from " << file;
    return ::testing::AssertionSuccess();
}

}  // namespace toliva::test
