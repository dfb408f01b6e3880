/*
 * The sink in use is a plain pointer that falls back to a file-scope StderrSink when null, and
 * showMessage and notifyMessage both route through whichever is in effect. RecordingMessageSink
 * pops scripted answers in order, and ScopedMessageSink saves and restores the raw pointer.
 */
#include "MessageSink.h"

#include <cstdio>

namespace toliva {
namespace {

class StderrSink : public MessageSink {
public:
    int show(const QString& text, const QString& caption, unsigned flags, void*) override {
        const QByteArray t = text.toUtf8();
        if (caption.isEmpty()) std::fprintf(stderr, "%s\n", t.constData());
        else std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), t.constData());
        // The low four bits hold the button set. Example: MB_YESNO|MB_ICONQUESTION is 0x24, whose
        // buttons are 0x4, so the answer is IDYES; OK and OK/Cancel boxes get IDOK.
        const unsigned buttons = flags & 0xF;
        return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
    }
};

StderrSink g_stderrSink;
MessageSink* g_sink = nullptr;

}  // namespace

MessageSink& messageSink() { return g_sink ? *g_sink : g_stderrSink; }

void setMessageSink(MessageSink* sink) { g_sink = sink; }

int showMessage(const QString& text, unsigned flags) { return messageSink().show(text, {}, flags, nullptr); }

void notifyMessage(const QString& text, unsigned flags) { messageSink().notify(text, flags); }

int RecordingMessageSink::show(const QString& text, const QString& caption, unsigned flags, void*) {
    shown.push_back({text, caption, flags});
    // Once the script runs out, every further box gets defaultAnswer.
    if (answers.empty()) return defaultAnswer;
    const int a = answers.front();
    answers.pop_front();
    return a;
}

// Saves the raw pointer rather than messageSink(), so a saved null restores the stderr sink.
// Nested guards must end in reverse order.
ScopedMessageSink::ScopedMessageSink(MessageSink* sink) : m_previous(g_sink) { g_sink = sink; }

ScopedMessageSink::~ScopedMessageSink() { g_sink = m_previous; }

}  // namespace toliva
