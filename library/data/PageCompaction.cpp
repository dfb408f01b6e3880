// The compaction of every book page (PageLists.h), apart from the page lists
// so that what needs no formula list links without it.
#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/PageLists.h"

#include <vector>

namespace toliva {

CompactResult CompactAllPages(LibraryContext& context, const CKwTBT& root, CKwENHList* shownPage, CKwENHList* notes,
                              CKwENHList* tiles) {
    CompactResult result;
    // The shown page first: what the user changed on it goes to its file
    // before that file is rewritten.
    if (shownPage) shownPage->SaveIfChanged(context);
    std::vector<CKwTBT*> pages;
    root.CollectPages(pages);
    if (!pages.empty()) context.keepEquationPictures = false;
    for (const CKwTBT* page : pages) {
        if (page->kind != CKwTBT::BookPage) continue;
        const QString path = page->GetFullPath(context);
        if (!path.isEmpty() && CompactListFile(context, path, kBookPageList)) ++result.compacted;
        else ++result.skipped;
    }
    if (notes) notes->Save(context, context.userFolder + QStringLiteral("KwMEMO.dat"));
    if (tiles) tiles->Save(context, context.userFolder + QStringLiteral("KwTiles.dat"));
    return result;
}

}  // namespace toliva
