// Where a key's cell lies on the main window's symbol strip: the strip is
// built here from the program's own group tables, laid out for the strip's
// size on the screen, and asked where the tab of the cell's group and the
// cell itself stand once that group is shown. Journeys that use it link
// toliva_panels.
#pragma once

#include "JourneySupport.h"
#include "model/tree/SymbolKey.h"
#include "panels/CKwTBG.h"
#include "panels/CKwTBPanel.h"
#include "panels/PanelContext.h"
#include "panels/SymbolBarTables.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QRectF>
#include <QResizeEvent>
#include <QScreen>

#include <optional>

namespace toliva::test {

struct StripCellPlace {
    QPoint tab{-1, -1};   // the tab of the cell's group, within the strip
    QPoint cell{-1, -1};  // the cell once its group shows, within the strip
    bool found() const { return cell.x() >= 0; }
};

// The places of the key's cell on a strip of the given size, for the program
// folder the editor runs from. Built in a throwaway home: the strip keeps its
// order when it goes.
inline StripCellPlace StripCellOf(const SymbolKey& key, const QString& programs, QSize stripSize) {
    std::optional<ThrowawayHome> throwaway(std::in_place);
    PanelContext context;
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    context.uiScale = context.dpiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
    context.programFolder = programs + QLatin1Char('/');
    context.userFolder = throwaway->path() + QLatin1Char('/');
    StripCellPlace place;
    {
        CKwTBPanel_Scr strip(context);
        const auto& groups = MainStripGroups();
        for (size_t i = 0; i < groups.size(); ++i) {
            const MainStripGroup& g = groups[i];
            strip.AddGroupWithPicture(g.rows, g.cols, g.cellWidth, g.cellHeight, g.id, 0, 0, g.records,
                                      QString::asprintf("\\T%02d.bmp", int(i) + 1));
        }
        strip.SetTabWidths(int(context.uiScale * 60.0f), 8);
        QResizeEvent resize(stripSize, QSize());
        QCoreApplication::sendEvent(&strip, &resize);
        for (int g = 0; g < strip.groupCount() && !place.found(); ++g) {
            const CKwTBG* group = strip.group(g);
            for (const TBCell& c : group->cells()) {
                if (!c.node || c.node->key() != key) continue;
                const StripTab& t = strip.tabs()[size_t(g)];
                place.tab = QRectF(t.x, t.y, t.width, t.height).center().toPoint();
                strip.SetCurrentGroup(g);
                const TBCell& placed = strip.group(g)->cells()[size_t(&c - group->cells().data())];
                place.cell = QRectF(placed.x, placed.y, placed.width, placed.height).center().toPoint();
                break;
            }
        }
    }
    return place;
}

}  // namespace toliva::test
