// The extension host of the tile sheet: binding a library that adds a page
// to the book-page sheet, and the numbered commands sent to it. Until a
// library can be bound here, nothing binds: LoadExtension answers false and
// every command reports that it was not taken, so the sheet falls back to
// reading the entry as a page file (which shows an empty page).
#include "library/ui/CKwCTSheet.h"

namespace toliva {

struct TileSheetExtension {};

void TileSheetExtensionDeleter::operator()(TileSheetExtension* binding) const { delete binding; }

bool CKwCTSheet::LoadExtension(const QString&) {
    UnloadExtension();
    return false;
}

void CKwCTSheet::UnloadExtension() { m_extension.reset(); }

bool CKwCTSheet::IsExtensionBound() const { return false; }
bool CKwCTSheet::SendPageSize(int, int) { return false; }
bool CKwCTSheet::SendPageOrigin(int, int) { return false; }
bool CKwCTSheet::SendPageLayout() { return false; }
bool CKwCTSheet::SendPageRedraw() { return false; }
bool CKwCTSheet::SendPagePaint(QPainter*) { return false; }
bool CKwCTSheet::SendPageButtonDown(int, int, int) { return false; }
bool CKwCTSheet::SendPageButtonUp(int, int, int) { return false; }
bool CKwCTSheet::GetPageTitle(QString*) { return false; }
int CKwCTSheet::GetPageHeight() { return 0; }
bool CKwCTSheet::AppendPageMenu(int, int, CKwMenu&) { return false; }
bool CKwCTSheet::SendPageMenuCommand(unsigned) { return false; }

void CKwCTSheet::LayoutExtensionPage(bool rerender) {
    if (!IsExtensionBound()) return;
    if (rerender) RenderAndUpdate();
}

}  // namespace toliva
