// Enter: typed TeX, array cells and line breaks; the TeX prompt hooks and
// what runs on a typed character (TeX typing, automatic formatting).
#include "sheet/CKwEESheet.h"

#include "editing/AutoFormat.h"
#include "editing/ElementWork.h"
#include "editing/TeXCandidates.h"
#include "editing/TypedTeX.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "sheet/EditStep.h"
#include "sheet/SheetLineEvaluation.h"

#include <algorithm>

namespace toliva {

namespace {

// Typed LaTeX that did not convert: the language text, then what the reader
// did not understand.
QString NotConvertedText(const QString& languageCode, const QStringList& report) {
    LangTable table(languageCode, QStringLiteral("LANG_08.xml"));
    QString text = LoadLangString(table, QStringLiteral("gMSG_2"), 1);
    if (text.isEmpty()) text = QStringLiteral("The typed LaTeX could not be converted and stays as typed.");
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    for (const QString& line : report) text += QLatin1Char('\n') + line;
    return text;
}

}  // namespace

void CKwEESheet::OnEnterKey(bool shift) {
    if (!m_eq) return;
    // The first of the changes below takes the step's snapshot; an Enter
    // that changes nothing takes none.
    EditStep step(*this, EditStep::Snapshot::Deferred);
    if (m_sel.exists()) {
        step.take(false);
        DeleteSelection(m_eq, m_sel);
    }
    if (!GetEquationCaret(m_eq)) SetEquationCaret(m_eq, nullptr);
    EqElement* caret = GetEquationCaret(m_eq);

    if (caret && caret->type == EqTypeCharText) {
        // A TeX command being typed.
        step.take(false);
        ConvertTypedTeX();
    } else if (shift && caret && caret->type == EqTypeOperatorEquals && m_app.option(OptAutoCalc) &&
               m_app.calcSwitch == 1) {
        step.take(false);
        m_lineEvaluation->CalcLine(caret, true, true);
    } else if (caret && caret->parent) {
        // In an argument only a column array (or one the argument becomes)
        // takes Enter; elsewhere it does nothing.
        if (EnterMakesArrayCell(m_eq)) {
            step.take(true);
            EnterInStructure(m_eq, m_sel);
        }
    } else if (caret) {
        step.take(false);
        BreakLine(m_eq, m_sel);
    }
    m_pressCaret = nullptr;
    step.finish(EditStep::Show::PictureAndCaret);
}

bool CKwEESheet::ConvertTypedTeX() {
    const bool converted = convertTypedRun(nullptr, true);
    UpdateTeXPrompt();
    return converted;
}

bool CKwEESheet::convertTypedRun(const EqElement* caretPlace, bool tellFailure) {
    if (!m_eq) return false;
    const TypedTeXOutcome outcome = ConvertTypedTeXAt(
        m_eq, texRead, [this](EqModel* scratch) { ExpandItemReferences(scratch); }, caretPlace);
    if (outcome.result == TypedTeXOutcome::Converted) {
        m_sel.forgetElements();
        m_pressCaret = nullptr;
    } else if (outcome.result == TypedTeXOutcome::NotRead && tellFailure) {
        // Typing goes on while the message shows: a box that took the keys
        // would swallow what comes next (a space would press its OK).
        notifyMessage(NotConvertedText(m_app.languageCode(), outcome.report), MB_OK | MB_ICONWARNING);
    }
    return outcome.result == TypedTeXOutcome::Converted;
}

void CKwEESheet::UpdateTeXPrompt() {
    EqElement* caret = m_eq ? GetEquationCaret(m_eq) : nullptr;
    if (m_app.option(OptTeXTyping) && caret && caret->type == EqTypeCharText) {
        // Only a command name being typed keeps the bar: a character that
        // cannot continue the name ends it and stays as typed.
        const QString command = TypedCommandText(caret);
        if (!command.isEmpty() && (m_host->IsPromptBarShowingForSheet() || command == QLatin1String("\\"))) {
            // The bar stands at the caret.
            EnsureLaidOut();
            m_host->ShowPromptBar(command, 1);
            // The bar only shows; typing goes on in the sheet.
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_host->ShowPromptBar(QString(), 0);
}

void CKwEESheet::AcceptTeXCandidate(const QString& text, int kind) {
    if (!m_eq) return;
    const TypedRun command = TypedCommandAt(GetEquationCaret(m_eq));
    if (command.empty()) return;
    EditStep step(*this, EditStep::LineWhen(SelectionScope() == 2), EditStep::Quiet);

    // The command typed so far gives way to the candidate.
    toliva::ClearSelection(m_eq, m_sel, false);
    SelectRun(m_sel, command.first, command.last);
    DeleteSelection(m_eq, m_sel);

    QString typed = text;
    // How many characters from the end of the text the caret waits.
    int back = CandidateCaretBack(kind);
    if (IsMatrixTemplateCode(kind)) back = MatrixTemplateLaTeX(kind, &typed);
    // The bar's candidates are held without their backslash.
    if (!typed.startsWith(QLatin1Char('\\'))) typed.prepend(QLatin1Char('\\'));
    auto typeText = [this](const QString& s) {
        for (QChar c : s) InsertKey(m_eq, m_sel, InsertionKey{EqTypeCharText, c.unicode()});
    };
    auto stepBack = [](EqElement* e, int n) {
        for (; n > 0 && e->prev; --n) e = e->prev;
        return e;
    };
    typeText(typed);

    QString suffix;
    int suffixBack = 0;
    if (TeXCandidateSuffix(kind, &suffix, &suffixBack)) {
        typeText(suffix);
        SetEquationCaret(m_eq, stepBack(GetEquationCaret(m_eq), suffixBack));
    } else {
        EqElement* end = GetEquationCaret(m_eq);
        // The caret's place in the text (for a plain command its end).
        EqElement* place = stepBack(end, int(std::min<qsizetype>(back, typed.size() - 1)));
        // The candidate converts at once, unless typed text follows it (the
        // run goes on beyond what was picked).
        const bool typedFollows = end->next && end->next->type == EqTypeCharText;
        EqElement* before = TypedRunAround(end).first->prev;
        bool converted = false;
        if (!typedFollows && before) {
            // Quietly: a run that cannot convert yet (inside a group still
            // open) stays as typed, and Enter tells why when it still fails.
            converted = convertTypedRun(back > 0 ? place : nullptr, false);
            // A structure picked by its name alone waits in its first empty argument.
            if (converted && back == 0)
                if (EqElement* head = FirstEmptyArgument(before->next, GetEquationCaret(m_eq)))
                    SetEquationCaret(m_eq, head);
        }
        if (!converted) {
            if (back > 0) {
                SetEquationCaret(m_eq, place);
            } else {
                // The space that picked the command stays after it, as typed,
                // so that the name does not run into what follows.
                SetEquationCaret(m_eq, end);
                typeText(QStringLiteral(" "));
            }
        }
    }

    m_pressCaret = nullptr;
    UpdateTeXPrompt();
    step.finish(EditStep::Show::PictureAndCaret);
}

TypedCharacterHook CKwEESheet::characterHook() {
    AutoFormatContext context;
    context.options = m_app.options;
    context.words = &m_words;
    context.autoWords = autoWords;
    context.texWrite = &texWrite;
    return MakeTypedCharacterHook(context);
}

}  // namespace toliva
