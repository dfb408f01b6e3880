// Tile hot keys: the dialog's key list both ways, the combinations the
// editor keeps, the ".hkt" files, and the hot-key dialog of a tile with the
// marks it leaves in the editor's hotkey table.
#include "library/ui/TileHotkeys.h"

#include "TileSheetFixture.h"

#include "editing/HotkeyTable.h"
#include "model/tree/SymbolKey.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "uikit/CDlgGU.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace toliva {
namespace {

// Each of the 66 dialog positions must give a key code from 1 to 66 that maps back to the same
// position. It must also give the virtual key listed at that position in HotkeyDialogKeys, which
// is indexed from 0, hence position - 1.
TEST(TileHotkey, DialogPositionsAndKeyCodesMatchBothWays) {
    for (int position = 1; position <= 66; ++position) {
        const int keyCode = TileKeyCodeOfDialogPosition(position);
        ASSERT_GE(keyCode, 1) << position;
        ASSERT_LE(keyCode, 66);
        EXPECT_EQ(DialogPositionOfTileKeyCode(keyCode), position);
        EXPECT_EQ(VirtualKeyOfTileKeyCode(keyCode), HotkeyDialogKeys()[size_t(position - 1)]);
    }
    // Both numberings start at 1, so 0 and anything past the end (67 positions, key code 99) give
    // 0, the value for no key.
    EXPECT_EQ(TileKeyCodeOfDialogPosition(0), 0);
    EXPECT_EQ(TileKeyCodeOfDialogPosition(67), 0);
    EXPECT_EQ(DialogPositionOfTileKeyCode(0), 0);
    EXPECT_EQ(DialogPositionOfTileKeyCode(99), 0);
    // The dialog lists the backquote key first; the table starts with Left.
    EXPECT_EQ(HotkeyDialogKeys()[0], 0xC0);
    // The two orders differ, so key code 1 is not dialog position 1: its position is wherever
    // virtual key 0x25 sits in the dialog's list.
    EXPECT_EQ(DialogPositionOfTileKeyCode(1), HotkeyDialogPosition(0x25));
}

// Each case pairs a virtual key and its Ctrl, Shift and Alt flags with whether IsReservedHotkey
// refuses it. Ctrl+C, Ctrl+Shift+C and Alt+Left are refused, while Ctrl+7, Ctrl+U, Ctrl+Shift+B
// and Alt+C are free. Every case here with all three modifiers is free.
TEST(TileHotkey, CombinationsTheEditorKeeps) {
    const struct {
        int vk;
        bool ctrl, shift, alt, reserved;
    } cases[] = {
        {'C', true, false, false, true},  {'B', true, false, false, true},  {'1', true, false, false, true},
        {'6', true, false, false, true},  {'7', true, false, false, false}, {'V', true, false, false, true},
        {'Z', true, false, false, true},  {'U', true, false, false, false}, {'T', true, false, false, true},
        {'C', true, true, false, true},   {'V', true, true, false, true},   {'B', true, true, false, false},
        {0x25, false, false, true, true}, {0x28, false, false, true, true}, {0x26, true, false, true, true},
        {0x0D, false, false, true, true}, {'C', false, false, true, false}, {0x25, true, true, true, false},
        {'C', true, true, true, false},
    };
    // On failure the key is printed in hex, followed by the three flags as digits, for example "43
    // 100" for Ctrl+C.
    for (const auto& c : cases)
        EXPECT_EQ(IsReservedHotkey(c.vk, c.ctrl, c.shift, c.alt), c.reserved)
            << std::hex << c.vk << " " << c.ctrl << c.shift << c.alt;
}

// The file number adds 4096 for Ctrl, 0x10000 for Shift and 0x100000 for Alt to the virtual key.
// Ctrl+B is 0x42 + 4096 = 4162, the number used in the path below.
TEST(TileHotkey, CombinationNumbers) {
    EXPECT_EQ(HktFileNumber('B', true, false, false), 0x42 + 4096);
    EXPECT_EQ(HktFileNumber('B', true, true, false), 0x42 + 4096 + 0x10000);
    EXPECT_EQ(HktFileNumber('B', false, false, true), 0x42 + 0x100000);
    // The path is the folder followed by "KwQRHK_", the number and ".hkt", with no separator added
    // to the folder.
    EXPECT_EQ(HktFilePath(QStringLiteral("/u/"), 4162), QStringLiteral("/u/KwQRHK_4162.hkt"));
    // ComposeHotkeyCombination weighs the modifiers on its own scale: Ctrl+Shift+Alt+B is 0x42 +
    // 0x10000 + 0x100000 + 0x1000000.
    EXPECT_EQ(ComposeHotkeyCombination('B', true, true, true), 0x42 + 0x10000 + 0x100000 + 0x1000000);
}

// A ".hkt" file is the picture bytes behind a 4-byte header. ReadHktBytes accepts a file built by
// MakeHktBytes, including one for an empty picture. It rejects input shorter than the header, a
// file one byte short or one byte long, and a bare header whose count the reader refuses.
TEST(TileHotkey, HktBytesRoundTripAndRejectWrongCounts) {
    const QByteArray picture("EMF-bytes");
    const QByteArray file = MakeHktBytes(picture);
    EXPECT_EQ(file.size(), picture.size() + 4);
    EXPECT_EQ(ReadHktBytes(file).value_or(QByteArray()), picture);
    // The fallback "x" tells the two outcomes apart: an accepted empty picture yields an empty
    // array, while a rejection would yield "x".
    EXPECT_EQ(ReadHktBytes(MakeHktBytes({})).value_or(QByteArray("x")), QByteArray());
    EXPECT_FALSE(ReadHktBytes(QByteArray("\x01\x00", 2)));
    EXPECT_FALSE(ReadHktBytes(file.left(file.size() - 1)));
    EXPECT_FALSE(ReadHktBytes(file + "!"));
    EXPECT_FALSE(ReadHktBytes(QByteArray("\xFF\xFF\xFF\xFF", 4)));
}

// ---- the dialog of a tile

class TileHotkeyDialog : public test::TileSheetFixture {
protected:
    // One scripted reply to the dialog. A vk of 0 sets the key choice to 0, and ok chooses between
    // IDOK and IDCANCEL.
    struct Answer {
        bool ctrl = false, shift = false, alt = false;
        int vk = 0;  // 0: no key
        QString label;
        bool ok = true;
    };
    // Answers the hot-key dialog in turn; records what it was opened with.
    void script(CKwCTSheet& sheet, std::vector<Answer> answers) {
        m_answers = std::move(answers);
        // Row 0, items 0 to 2, are the Ctrl, Shift and Alt boxes; item 3 is the key choice as a
        // dialog position; item 4 is the label. Every opening is recorded before it is answered,
        // so a cancelled opening counts too.
        sheet.runHotkeyDialog = [this](CDlgGU& dlg) {
            opened.push_back({dlg.propertyList.GetItemBool(0, 0), dlg.propertyList.GetItemBool(0, 1),
                              dlg.propertyList.GetItemBool(0, 2), dlg.propertyList.GetItemChoice(0, 3),
                              dlg.GetOrAddItem(0, 4)->text});
            // A used-up script cancels, which is what ends the sheet's loop of reopening the
            // dialog after a refusal.
            if (m_answers.empty()) return IDCANCEL;
            const Answer a = m_answers.front();
            m_answers.erase(m_answers.begin());
            dlg.SetItemBool(0, 0, a.ctrl);
            dlg.SetItemBool(0, 1, a.shift);
            dlg.SetItemBool(0, 2, a.alt);
            // The dialog stores a position, not a virtual key, so the answer's key is converted; 0
            // leaves no key chosen.
            dlg.GetOrAddItem(0, 3)->choice = a.vk ? HotkeyDialogPosition(a.vk) : 0;
            dlg.GetOrAddItem(0, 4)->text = a.label;
            return a.ok ? IDOK : IDCANCEL;
        };
    }
    // What the dialog showed when it opened: the three boxes, the key's dialog position and the
    // label text.
    struct Opened {
        bool ctrl, shift, alt;
        int position;
        QString label;
    };
    std::vector<Opened> opened;

private:
    // Answers not yet given, taken from the front one per opening.
    std::vector<Answer> m_answers;
};

// The first two answers are refused, each with a message and a fresh opening; the third, Ctrl+Q,
// is stored.
TEST_F(TileHotkeyDialog, CtrlCAndCtrlBAreRefusedAndTheDialogReopensThenCtrlQIsStored) {
    auto sheet = makeSheet(kTilesList);
    addEquations(sheet->list(), 2);
    // The second tile holds Ctrl+Q already; it loses it.
    CKwENH_EEL* other = sheet->list().item(1);
    // The second tile is given Ctrl+Q in advance, so the test can check that an assigned
    // combination is taken away from the tile that held it, key code and label both.
    other->ctrl = 1;
    other->keyCode = TileKeyCodeOfVirtualKey('Q');
    other->texLabel = QStringLiteral("old");

    // Ctrl+C is the editor's copy, Ctrl+B its bold: both refused.
    script(*sheet, {{true, false, false, 'C', QStringLiteral("x")},
                    {true, false, false, 'B', QStringLiteral("y")},
                    {true, false, false, 'Q', QStringLiteral("\\\\alpha")}});
    // EditTileHotkey acts on the list's current item.
    sheet->list().current = 0;
    sheet->EditTileHotkey();

    // Three openings (two refused, one accepted) but only two messages, because acceptance shows
    // none.
    ASSERT_EQ(opened.size(), 3u);
    ASSERT_EQ(messages.shown.size(), 2u);  // the refusals
    CKwENH_EEL* tile = sheet->list().item(0);
    EXPECT_EQ(tile->ctrl, 1);
    EXPECT_EQ(tile->keyCode, TileKeyCodeOfVirtualKey('Q'));
    // The C++ literal holds two backslashes before "alpha"; the stored label keeps none of them.
    EXPECT_EQ(tile->texLabel, QStringLiteral("alpha"));
    EXPECT_EQ(other->keyCode, 0);
    EXPECT_TRUE(other->texLabel.isEmpty());
    EXPECT_TRUE(sheet->list().changed);
    // The editor gets the labels of all tiles through SetTeXLabels. Only "alpha" is left, since
    // the other tile's label was cleared.
    EXPECT_EQ(editor.labels, QStringList{QStringLiteral("alpha")});

    // The editor's table hands Ctrl+Q to the tiles, marked with the key code.
    const SymbolKey& entry = editor.table.entries[0][HotkeyTable::KeyIndexOfVirtualKey('Q')];
    // A tile's mark sets both kind and code to kTileHotkeyMarker, and ch carries the tile's key
    // code.
    EXPECT_EQ(entry.kind, kTileHotkeyMarker);
    EXPECT_EQ(entry.code, kTileHotkeyMarker);
    EXPECT_EQ(entry.ch, tile->keyCode);
    // The picture went to its ".hkt" file.
    QFile hkt(HktFilePath(context.userFolder, HktFileNumber('Q', true, false, false)));
    ASSERT_TRUE(hkt.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadHktBytes(hkt.readAll()).value_or(QByteArray()), tile->picture.bytes);

    // Pressing it inserts the tile.
    EXPECT_EQ(sheet->InsertItemByHotkey(true, false, false, tile->keyCode), 1);
    ASSERT_EQ(editor.inserted.size(), 1u);
    EXPECT_EQ(editor.inserted[0], tile->stream);
    EXPECT_EQ(sheet->InsertItemByHotkey(true, true, false, tile->keyCode), 0);
}

// The label field of the shared "hot_key" page is a caption in the editor's
// dialog; a tile's dialog lets the user type the label.
TEST_F(TileHotkeyDialog, TheLabelFieldTakesTypedTextInATilesDialogOnly) {
    // The dialog reads its pages from context.programFolder + "GenDef/", so every file of the
    // hot_key page, subfolders included, is first copied there from the program folder.
    const QString pages = QStringLiteral("GenDef/hot_key/");
    for (QDirIterator it(programFolder() + pages, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString copy = context.programFolder + pages + QDir(programFolder() + pages).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        ASSERT_TRUE(QFile::copy(file, copy));
    }
    // The types of the label item's fields on the page.
    const auto labelFieldTypes = [](CDlgGU& dlg) {
        std::vector<int> types;
        for (int page = 0; page < dlg.Grid()->PageCount(); ++page)
            for (const PictureField& field : dlg.Grid()->Page(page)->fields)
                if (field.item == 5) types.push_back(field.type);
        return types;
    };
    // Opened on its own as the editor opens it, the page shows the label field as read-only text.
    CDlgGU editors;
    editors.pageFolder = QStringLiteral("hot_key");
    editors.pageRoot = context.programFolder + QStringLiteral("GenDef/");
    editors.OnInitDialog();
    ASSERT_EQ(labelFieldTypes(editors), std::vector<int>{kFieldReadOnlyText});

    auto sheet = makeSheet(kTilesList);
    addEquations(sheet->list(), 1);
    std::vector<int> types;
    // The same page opened through EditTileHotkey shows that field as editable text.
    sheet->runHotkeyDialog = [&](CDlgGU& dlg) {
        types = labelFieldTypes(dlg);
        // A single backslash here; the stored label and the published label are "quad" without it.
        dlg.GetOrAddItem(0, 4)->text = QStringLiteral("\\quad");
        return IDOK;
    };
    sheet->list().current = 0;
    sheet->EditTileHotkey();
    EXPECT_EQ(types, std::vector<int>{kFieldText});
    EXPECT_EQ(sheet->list().item(0)->texLabel, QStringLiteral("quad"));
    EXPECT_EQ(editor.labels, QStringList{QStringLiteral("quad")});
}

// The dialog opens showing the tile's Shift, Alt, Q and label. Accepting it with no modifier and
// no key clears the key code, the Alt flag and the mark, but the new label is kept.
TEST_F(TileHotkeyDialog, OpensWithTheTilesValuesAndOkWithoutAKeyClearsIt) {
    auto sheet = makeSheet(kTilesList);
    addEquations(sheet->list(), 1);
    CKwENH_EEL* tile = sheet->list().item(0);
    tile->alt = 1;
    tile->shift = 1;
    tile->keyCode = TileKeyCodeOfVirtualKey('Q');
    tile->texLabel = QStringLiteral("lab");
    editor.table.SetBinding({kTileHotkeyMarker, kTileHotkeyMarker, uint16_t(tile->keyCode)},
                            HotkeyTable::KeyIndexOfVirtualKey('Q'), false, true, true);

    script(*sheet, {{false, false, false, 0, QStringLiteral("lab2")}});
    sheet->list().current = 0;
    sheet->EditTileHotkey();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_FALSE(opened[0].ctrl);
    EXPECT_TRUE(opened[0].shift);
    EXPECT_TRUE(opened[0].alt);
    EXPECT_EQ(opened[0].position, HotkeyDialogPosition('Q'));
    EXPECT_EQ(opened[0].label, QStringLiteral("lab"));

    // OK with no key is accepted, not refused: the dialog opened only once.
    EXPECT_EQ(tile->keyCode, 0);
    EXPECT_EQ(tile->alt, 0);
    EXPECT_EQ(tile->texLabel, QStringLiteral("lab2"));
    EXPECT_TRUE(IsEmptyKey(editor.table.entries[5][HotkeyTable::KeyIndexOfVirtualKey('Q')]));
}

// Shift+K has neither Ctrl nor Alt, so it is refused with a message. The dialog then reopens,
// finds the script empty and cancels, and the tile and the list stay as they were.
TEST_F(TileHotkeyDialog, KeyWithoutCtrlOrAltIsRefusedAndCancelKeepsTheTile) {
    auto sheet = makeSheet(kTilesList);
    addEquations(sheet->list(), 1);
    script(*sheet, {{false, true, false, 'K', QString()}});
    // Reset so that only this edit could set the flag.
    sheet->list().changed = false;
    sheet->list().current = 0;
    sheet->EditTileHotkey();
    EXPECT_EQ(opened.size(), 2u);  // refused, asked again, cancelled
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(sheet->list().item(0)->keyCode, 0);
    EXPECT_FALSE(sheet->list().changed);
}

// After Alt+M is given to tile 1, ClearShortcuts empties its key code and label, removes its mark
// from slot 4 and publishes an empty label list.
TEST_F(TileHotkeyDialog, ClearingShortcutsEmptiesTilesAndTheirMarks) {
    auto sheet = makeSheet(kTilesList);
    addEquations(sheet->list(), 2);
    script(*sheet, {{false, false, true, 'M', QStringLiteral("m")}});
    sheet->list().current = 1;
    sheet->EditTileHotkey();
    ASSERT_EQ(sheet->list().item(1)->keyCode, TileKeyCodeOfVirtualKey('M'));
    sheet->ClearShortcuts();
    EXPECT_EQ(sheet->list().item(1)->keyCode, 0);
    EXPECT_TRUE(sheet->list().item(1)->texLabel.isEmpty());
    EXPECT_TRUE(IsEmptyKey(editor.table.entries[4][HotkeyTable::KeyIndexOfVirtualKey('M')]));
    EXPECT_TRUE(editor.labels.isEmpty());
}

}  // namespace
}  // namespace toliva

namespace toliva {
namespace {

// Shares the sheet fixture; used only for importing a list with hot keys.
class TileHotkeyImport : public test::TileSheetFixture {};

// Imported tiles mark their keys in the editor's table, but never a
// combination the editor keeps nor over one of the editor's own bindings.
TEST_F(TileHotkeyImport, ImportedTilesMarkOnlyFreeCombinations) {
    editor.table.SetDefaults();  // Ctrl+F inserts a fraction
    // A file of three tiles: Ctrl+C (a combination the editor keeps), Ctrl+F (bound by the
    // defaults) and Alt+K (free). It is saved and then imported through a scripted file dialog.
    CKwENHList file(context, kTilesList);
    addEquations(file, 3);
    const struct {
        int vk;
        bool ctrl, alt;
    } keys[] = {{'C', true, false}, {'F', true, false}, {'K', false, true}};
    for (int i = 0; i < 3; ++i) {
        file.item(i)->ctrl = keys[i].ctrl;
        file.item(i)->alt = keys[i].alt;
        file.item(i)->keyCode = TileKeyCodeOfVirtualKey(keys[i].vk);
    }
    ASSERT_TRUE(file.Save(context, tempFile(QStringLiteral("keys.til"))));

    auto sheet = makeSheet(kTilesList);
    ScriptedDialogService dialogs;
    ScopedDialogService scoped(&dialogs);
    dialogs.answers.push_back(test::FileAnswer(tempFile(QStringLiteral("keys.til"))));
    ASSERT_TRUE(sheet->ImportList());
    ASSERT_EQ(sheet->list().count(), 3);

    const auto entry = [&](int slot, int vk) {
        return editor.table.entries[slot][HotkeyTable::KeyIndexOfVirtualKey(vk)];
    };
    // Of the three, only Alt+K gets a tile mark, with its key code in ch; Ctrl+C stays empty and
    // Ctrl+F keeps its binding.
    EXPECT_TRUE(IsEmptyKey(entry(0, 'C')));
    EXPECT_EQ(entry(0, 'F').kind, 3);  // still the fraction
    EXPECT_EQ(entry(4, 'K').kind, kTileHotkeyMarker);
    EXPECT_EQ(entry(4, 'K').ch, TileKeyCodeOfVirtualKey('K'));
}

}  // namespace
}  // namespace toliva
