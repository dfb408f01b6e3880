/*
 * Builds a QTreeWidget that mirrors a CKwTBT book tree and keeps it in step with that tree.
 * LoadBookTreeImages draws the seven pictures once. FillTree then walks the nodes depth first: it
 * calls InsertNodeItem for each node and sorts each level after all of that level's items are in.
 * Each item stores its node's address under kNodeRole; NodeOfItem reads it back and FindNodeItem
 * searches for it, so a node must outlive its item. SortTreeLevel is also called on its own after
 * a single item is added or renamed.
 */
#include "library/ui/BookTreeControl.h"

#include "library/data/BookTree.h"
#include "platform/gdiplus/Graphics.h"
#include "uikit/CKwEMF.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <vector>

namespace toliva {

namespace {

// The role under which column 0 stores the node's address as a quintptr; InsertNodeItem writes it
// and NodeOfItem reads it.
constexpr int kNodeRole = Qt::UserRole + 1;

// Base names of the picture files; each name's position is the index GetImageIndex returns, so the
// array must stay in that order.
const char* const kImageNames[7] = {"UserBook", "UserFolder", "UserPage", "Book", "Folder", "Page", "Extension"};

// Pre-order search: the item itself is tested before its children, and the first match met on the
// way down is returned.
QTreeWidgetItem* findIn(QTreeWidgetItem* item, const CKwTBT* node) {
    if (NodeOfItem(item) == node) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = findIn(item->child(i), node)) return found;
    return nullptr;
}

}  // namespace

BookTreeImages LoadBookTreeImages(const QString& programFolder, int size) {
    BookTreeImages images;
    for (int i = 0; i < 7; ++i) {
        CKwEMF picture;
        // A file that fails to load leaves images[i] a null QIcon, so nodes with that index later
        // get an empty icon.
        if (!picture.LoadFile(programFolder + QStringLiteral("icons/bt/") + QLatin1String(kImageNames[i]) +
                              QStringLiteral(".apx")))
            continue;
        // Drawn on a clear ground, so that a selected row's colour shows
        // around the picture.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it ends before the image is turned into a
            // pixmap.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            gp::PainterGraphics graphics(&painter);
            picture.Draw(graphics, gp::RectF{0.0f, 0.0f, float(size), float(size)});
        }
        images[size_t(i)] = QIcon(QPixmap::fromImage(image));
    }
    return images;
}

QTreeWidgetItem* InsertNodeItem(CKwTBT* node, QTreeWidget& tree, QTreeWidgetItem* parent,
                                const BookTreeImages& images) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
    item->setText(0, node->name);
    const int image = node->GetImageIndex();
    // An index outside 0..6 leaves the item without an icon rather than reading past the array.
    if (image >= 0 && image < 7) item->setIcon(0, images[size_t(image)]);
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    return item;
}

void FillTree(const CKwTBT& node, QTreeWidget& tree, QTreeWidgetItem* parent, const BookTreeImages& images) {
    if (node.children.empty()) return;
    for (const auto& child : node.children) {
        QTreeWidgetItem* item = InsertNodeItem(child.get(), tree, parent, images);
        FillTree(*child, tree, item, images);
    }
    // Sorting once, after all siblings and their subtrees are in, costs one sort per level;
    // children C, a, B come out as a, B, C.
    SortTreeLevel(tree, parent);
}

void SortTreeLevel(QTreeWidget& tree, QTreeWidgetItem* parent) {
    // A stable sort of the level's items by text; the items keep their
    // children and their expanded state.
    std::vector<QTreeWidgetItem*> items;
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree.topLevelItem(i);
        items.push_back(item);
    }
    const bool sorted = std::is_sorted(items.begin(), items.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    // A level that is already in order is left untouched, which skips the take-and-reinsert below.
    if (sorted) return;
    QTreeWidgetItem* current = tree.currentItem();
    // Taking items out collapses what lay open below them; remember it.
    std::vector<QTreeWidgetItem*> open;
    for (QTreeWidgetItem* item : items) {
        std::vector<QTreeWidgetItem*> stack{item};
        while (!stack.empty()) {
            QTreeWidgetItem* it = stack.back();
            stack.pop_back();
            if (it->isExpanded()) open.push_back(it);
            for (int i = 0; i < it->childCount(); ++i) stack.push_back(it->child(i));
        }
    }
    // Items are taken from the last index down so that each index still to be taken stays valid.
    for (int i = count - 1; i >= 0; --i) {
        if (parent) parent->takeChild(i);
        else tree.takeTopLevelItem(i);
    }
    // Stable, so items whose texts differ only by case, such as "notes" and "Notes", keep their
    // previous relative order.
    std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    for (QTreeWidgetItem* item : items) {
        if (parent) parent->addChild(item);
        else tree.addTopLevelItem(item);
    }
    for (QTreeWidgetItem* item : open) item->setExpanded(true);
    // Taking the items out changes the tree's current item, so it is set back here.
    if (current) tree.setCurrentItem(current);
}

CKwTBT* NodeOfItem(const QTreeWidgetItem* item) {
    if (!item) return nullptr;
    // An item with no data under the role yields 0, which reads back as null.
    return reinterpret_cast<CKwTBT*>(item->data(0, kNodeRole).value<quintptr>());
}

QTreeWidgetItem* FindNodeItem(QTreeWidget& tree, const CKwTBT* node) {
    // A null node is turned away first, because findIn would otherwise match the first item that
    // carries no node.
    if (!node) return nullptr;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = findIn(tree.topLevelItem(i), node)) return found;
    return nullptr;
}

}  // namespace toliva
