// Book index bytes: read into a tree, walk it, store it again and check that
// the stored tree reads back to the same bytes.
#include "library/data/BookTree.h"
#include "library/data/LibraryContext.h"

#include "platform/Archive.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace toliva;

namespace {

QByteArray store(CKwTBT& root) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    SerializeTree(root, ar);
    return bytes;
}

int depthOf(const CKwTBT& node) {
    int deepest = 0;
    for (const auto& child : node.children) deepest = std::max(deepest, 1 + depthOf(*child));
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    CKwTBT root;
    bool whole = true;
    try {
        Archive in(input);
        SerializeTree(root, in);
    } catch (const ArchiveException&) {
        whole = false;
    }
    // Whole or not, the tree never nests beyond the cap and every node knows
    // its parent.
    if (depthOf(root) > kMaxBookIndexDepth) __builtin_trap();
    root.ResolveAll();
    std::vector<CKwTBT*> pages;
    root.CollectPages(pages);
    for (const CKwTBT* page : pages) {
        if (page->kind == CKwTBT::Folder || !page->parent) __builtin_trap();
        page->GetImageIndex();
        if (page->kind == CKwTBT::BookPage && page->source == CKwTBT::Shipped &&
            !page->file.startsWith(QStringLiteral("KwBooks\\BP\\B")))
            __builtin_trap();
    }

    const QByteArray first = store(root);
    CKwTBT back;
    Archive again(first);
    SerializeTree(back, again);  // what was stored must read whole
    if (again.bytesLeft() != 0 || store(back) != first) __builtin_trap();
    if (whole && back.CountNodes() != root.CountNodes()) __builtin_trap();

    // Taking the pages out without their files leaves the rest.
    LibraryContext context;
    const int before = back.CountNodes();
    std::vector<CKwTBT*> backPages;
    back.CollectPages(backPages);
    if (!backPages.empty()) {
        const int removed = backPages.front()->CountNodes();
        if (!back.DeleteDescendant(context, backPages.front(), false)) __builtin_trap();
        if (back.CountNodes() != before - removed) __builtin_trap();
    }
    return 0;
}
