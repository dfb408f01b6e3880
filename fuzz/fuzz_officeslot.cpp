// The values the office add-in leaves in the store for the office command
// dialog: the slot number, the command code and its value (a number format,
// a message number, any text). The input's lines are "MSO_ii", the name and
// the value; a first byte below 10 picks a known code instead, so every form
// sees odd values. The dialog reads the slot, sets its form up from the value
// over the real pages, composes the preview, and confirms; the window-free
// readers of the value run on it as well.
#include "FuzzWidgets.h"
#include "officedialog/CSembrixDlg.h"
#include "officedialog/OfficeCommands.h"
#include "platform/RegKey.h"
#include "platform/ShellService.h"
#include "platform/Utilities.h"
#include "uikit/CDlgAMF.h"

#include <cstddef>
#include <cstdint>

using namespace toliva;

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libfreetype\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startWidgetsApplication();
    static RecordingShellService shell;
    static ScopedShellService scopedShell(&shell);
    shell.documents.clear();

    QString name;
    if (size > 0 && data[0] < 10) {
        name = data[0] == 0 ? QStringLiteral("MSG") : QLatin1String(kOfficeCommands[data[0] - 1].code);
        ++data;
        --size;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = text.split(u'\n');
    const QString number = lines.value(0);
    if (name.isNull()) name = lines.value(1);
    const QString value = lines.mid(2).join(u'\n');

    // The readers on their own.
    const std::array<int, 5> parsed = ParseNumberFormat(value);
    NumberFormatChoices choices;
    choices.chapter = parsed[0];
    choices.section = parsed[1];
    choices.equation = parsed[2];
    choices.bracket = parsed[3];
    choices.separator = parsed[4];
    const QString composed = ComposeNumberFormat(choices);
    if (ParseNumberFormat(composed)[2] != parsed[2]) __builtin_trap();
    NumberFormatPreview(value);
    const QString subform = MsgSubformName(name, value);
    if (subform != name && !IsSafeCommandName(subform.mid(name.size() + 1))) __builtin_trap();
    SlotPrefix(TextToInt(number));

    // The dialog over the store.
    {
        RegKey key;
        OpenRegKey(kWordCmdsKey, key);
        WriteRegString(key, kSlotNumberValue, number);
        const QString prefix = SlotPrefix(TextToInt(number));
        WriteRegString(key, prefix + QStringLiteral("Name"), name);
        WriteRegString(key, prefix + QStringLiteral("Value"), value);
    }
    CSembrixDlg dialog;
    dialog.programFolder = GetModuleFolder();
    dialog.OnInitDialog();
    if (!dialog.PageFolder().isEmpty() && !IsSafeCommandName(dialog.CommandName())) __builtin_trap();
    dialog.OnTimer();
    const int button =
        dialog.CommandType() == OFFICECMD_NONE ? 1 : kOfficeCommands[size_t(dialog.CommandType()) - 1].button;
    dialog.OnCtrlCommand(button);
    dialog.reject();
    if (!dialog.ResultWritten()) __builtin_trap();
    if (dialog.Result().size() > kMaxResultChars) __builtin_trap();
    return 0;
}
