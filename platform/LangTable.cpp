/*
 * Loads a language file into a LangTable's pugixml document from the folder beside the program,
 * from a full path or from bytes. Each load first resets the table, so nothing of an earlier file
 * survives a failed load. Lookups carry state: LoadLangString selects a group and then reads an
 * item from it, while LoadLangItemString alone reuses the last group selected. LangText builds and
 * parses a fresh table on every call.
 */
#include "platform/LangTable.h"

#include "platform/AppContext.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"

#include <QFile>

#include <cstdio>

namespace toliva {
namespace {

// Clears every field except code, so a load that fails leaves null root and group and every lookup
// gives empty text.
void resetTable(LangTable& table, const QString& languageCode) {
    table.code = languageCode;
    table.doc.reset();
    table.keyBuffer.clear();
    table.root = pugi::xml_node();
    table.group = pugi::xml_node();
}

void keepRoot(LangTable& table, const pugi::xml_parse_result& result) {
    // A document that failed to parse may hold the part read before the
    // error; such a table counts as having no root.
    if (result) table.root = table.doc.document_element();
}

}  // namespace

LangTable::LangTable(const QString& languageCode, const QString& fileName) {
    OpenLangTable(*this, languageCode, fileName);
}

void OpenLangTable(LangTable& table, const QString& languageCode, const QString& fileName) {
    OpenLangTableFile(table, languageCode, programFolder() + QStringLiteral("Languages/") + dataName(fileName));
}

void OpenLangTableFile(LangTable& table, const QString& languageCode, const QString& path) {
    resetTable(table, languageCode);
    // Read through the reader that refuses a pipe or a device in its place.
    QByteArray bytes;
    // An unreadable or oversized file returns with the table just reset: code set, root null.
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return;
    keepRoot(table, table.doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void OpenLangTableBuffer(LangTable& table, const QString& languageCode, const QByteArray& bytes) {
    resetTable(table, languageCode);
    keepRoot(table, table.doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void CloseLangTable(LangTable& table) { resetTable(table, QString()); }

QString LoadLangString(LangTable& table, const QString& groupKey, int item) {
    // Without a root, group keeps its reset null value; with a root, a missing group gives a null
    // node, so the item lookup below returns empty.
    if (table.root) table.group = table.root.child(groupKey.toUtf8().constData());
    return LoadLangItemString(table, item);
}

QString LoadLangItemString(LangTable& table, int item) {
    if (!table.group) return {};
    char key[16];
    // Example: item 7 gives "S07" and 123 gives "S123". The 16 bytes hold "S" plus any int.
    std::snprintf(key, sizeof key, "S%02d", item);
    table.keyBuffer = key;
    const pugi::xml_node node = table.group.child(key);
    if (!node) return {};
    // The table's language code is the attribute name on the item element.
    const pugi::xml_attribute attr = node.attribute(table.code.toUtf8().constData());
    if (!attr) return {};
    return QString::fromUtf8(attr.value());
}

QString LangText(const QString& fileName, const QString& groupKey, int item) {
    // The file is read and parsed anew on each call, and the table is freed on return.
    LangTable table(app().languageCode(), fileName);
    return LoadLangString(table, groupKey, item);
}

}  // namespace toliva
