/*
 * Implements two versions of the sheet's dialog service and the shared "not available yet"
 * message. The unavailable service shows that message, naming the dialog, and answers Cancel
 * (false, or 0 for the settings). The scripted service logs every call in asked and in a list for
 * that dialog, then pops its answer from a queue for that dialog. A test fills the queues before
 * driving the sheet and reads the logs afterwards.
 */
#include "editing/EditDialogs.h"

#include "model/draw/GlyphOutline.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"

#include <cstring>

namespace toliva {

QString NotAvailableYetText(const QString& languageCode, Unavailable what) {
    LangTable table(languageCode, QStringLiteral("LANG_01.xml"));
    const QString group = QStringLiteral("gNAY");
    // Item what names the missing piece and item 1 is the shared tail, so the message reads name
    // followed by tail.
    QString name = LoadLangString(table, group, int(what));
    QString tail = LoadLangString(table, group, 1);
    // Without the language file the message still says what happened.
    if (name.isEmpty()) name = QStringLiteral("This function");
    if (tail.isEmpty()) tail = QStringLiteral(" is not available yet.");
    return name + tail;
}

void ShowNotAvailableYet(const QString& languageCode, Unavailable what) {
    showMessage(NotAvailableYetText(languageCode, what), MB_OK | MB_ICONINFORMATION);
}

// ---- the service of a sheet without dialogs

bool UnavailableEditDialogs::askString(StringRequest&) {
    ShowNotAvailableYet(languageCode, Unavailable::StringInput);
    return false;
}

bool UnavailableEditDialogs::chooseMatrix(const MatrixRequest&, MatrixChoice*) {
    ShowNotAvailableYet(languageCode, Unavailable::MatrixDialog);
    return false;
}

bool UnavailableEditDialogs::editMatrixLines(MatrixLinesRequest&) {
    ShowNotAvailableYet(languageCode, Unavailable::MatrixLines);
    return false;
}

bool UnavailableEditDialogs::selectSymbol(int, GlyphOutline*) {
    ShowNotAvailableYet(languageCode, Unavailable::SymbolSelection);
    return false;
}

int UnavailableEditDialogs::equationSettings(EqModel*, bool) {
    ShowNotAvailableYet(languageCode, Unavailable::EquationSettings);
    return 0;
}

void UnavailableEditDialogs::print(EqModel*) { ShowNotAvailableYet(languageCode, Unavailable::PrintDialog); }

// ---- the scripted service

bool ScriptedEditDialogs::askString(StringRequest& request) {
    // The call is logged before the queue is checked, so a cancelled ask still shows up in asked
    // and stringRequests.
    asked.push_back(QStringLiteral("string"));
    stringRequests.push_back(request);
    if (stringAnswers.empty()) return false;
    const StringAnswer answer = stringAnswers.front();
    stringAnswers.pop_front();
    // A Cancel answer is consumed just like an OK. The request's text and check state change only
    // on OK.
    if (!answer.ok) return false;
    request.text = answer.text;
    request.checked = answer.checked;
    return true;
}

bool ScriptedEditDialogs::chooseMatrix(const MatrixRequest& request, MatrixChoice* out) {
    asked.push_back(QStringLiteral("matrix"));
    matrixRequests.push_back(request);
    if (matrixAnswers.empty()) return false;
    const auto answer = matrixAnswers.front();
    matrixAnswers.pop_front();
    if (!answer.first) return false;
    // out may be null. The OK is still reported, with no choice written.
    if (out) *out = answer.second;
    return true;
}

bool ScriptedEditDialogs::editMatrixLines(MatrixLinesRequest& request) {
    asked.push_back(QStringLiteral("lines"));
    linesRequests.push_back(request);
    if (linesAnswers.empty()) return false;
    const LinesAnswer answer = linesAnswers.front();
    linesAnswers.pop_front();
    if (!answer.ok) return false;
    // Exactly the 32 rule bytes of the request are overwritten from the answer.
    std::memcpy(request.rules, answer.rules.data(), sizeof request.rules);
    return true;
}

bool ScriptedEditDialogs::selectSymbol(int type, GlyphOutline* out) {
    asked.push_back(QStringLiteral("symbol"));
    symbolTypes.push_back(type);
    if (symbolAnswers.empty()) return false;
    const bool ok = symbolAnswers.front();
    symbolAnswers.pop_front();
    // OK is returned even when symbolGlyph is unset, and out then keeps what it held.
    if (ok && out && symbolGlyph) CopyGlyph(*out, *symbolGlyph);
    return ok;
}

int ScriptedEditDialogs::equationSettings(EqModel*, bool officeMode) {
    asked.push_back(QStringLiteral("settings"));
    settingsOfficeModes.push_back(officeMode);
    if (settingsAnswers.empty()) return 0;
    const int answer = settingsAnswers.front();
    settingsAnswers.pop_front();
    return answer;
}

void ScriptedEditDialogs::print(EqModel*) {
    asked.push_back(QStringLiteral("print"));
    ++printed;
}

}  // namespace toliva
