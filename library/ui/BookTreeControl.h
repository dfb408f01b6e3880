// The book tree shown in a tree control: each node an item whose text is the
// node's name, whose picture is the node's picture (CKwTBT::GetImageIndex)
// and whose data is the node itself.
#pragma once

#include <QIcon>
#include <QString>

#include <array>

class QTreeWidget;
class QTreeWidgetItem;

namespace toliva {

class CKwTBT;

// The seven pictures of the book tree, in the order of CKwTBT::GetImageIndex.
using BookTreeImages = std::array<QIcon, 7>;
// The pictures from "icons/bt/*.apx" under the program folder, drawn size x
// size; a missing file leaves its picture empty.
BookTreeImages LoadBookTreeImages(const QString& programFolder, int size = 19);

// Inserts the node's children as items under parent (null: the tree's top
// level), each followed by its own children, then sorts that level by text.
// Nothing happens for a node without children.
void FillTree(const CKwTBT& node, QTreeWidget& tree, QTreeWidgetItem* parent, const BookTreeImages& images);
// One item for a node, appended under parent (null: the top level).
QTreeWidgetItem* InsertNodeItem(CKwTBT* node, QTreeWidget& tree, QTreeWidgetItem* parent,
                                const BookTreeImages& images);
// Sorts the children of parent (null: the top level) by their text, ignoring
// letter case.
void SortTreeLevel(QTreeWidget& tree, QTreeWidgetItem* parent);

// The node an item stands for; null for none.
CKwTBT* NodeOfItem(const QTreeWidgetItem* item);
// The item of a node (depth first over the tree); null when it has none.
QTreeWidgetItem* FindNodeItem(QTreeWidget& tree, const CKwTBT* node);

}  // namespace toliva
