// The program started with the library side panel open, for the tests of the
// panel in the main window.
#pragma once

#include "ShellTestSupport.h"

#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "shell/CTolivaView.h"

#include <QApplication>

namespace toliva::test {

class LibraryProgramFixture : public ProgramFixture {
protected:
    // Starts the program in the language lanSel ("LanSel") with the panel
    // open and its three sheets ready to draw.
    // With programFolder the program runs from there (a copy that a test
    // may change) instead of the build's folder.
    void startWithPanel(int lanSel, const QString& programFolder = QString()) {
        context.lanSel = lanSel;
        SaveLanguageSetting(context);
        context.options |= OptLibraryPanel;
        ASSERT_TRUE(startProgram({}, {}, programFolder));
        ASSERT_EQ(context.lanSel, lanSel);
        frame().resize(1200, 760);
        QApplication::processEvents();
        ASSERT_NE(panel(), nullptr);
        for (int i = 0; i < 3; ++i) panel()->sheet(i)->SetReady(true);
    }
    CDlgMFCB* panel() { return view().sidePanel(); }
};

}  // namespace toliva::test
