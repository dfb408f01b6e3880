// Every outside effect of the editor answered by script: messages recorded,
// pickers answered as scripted, the clipboard in memory, started programs and
// opened addresses recorded, and no transfer leaving the machine. Tests and
// fuzz harnesses that run the whole program hold one for their lifetime.
#pragma once

#include "platform/ClipboardService.h"
#include "platform/DialogService.h"
#include "platform/MessageSink.h"
#include "platform/NetworkService.h"
#include "platform/ShellService.h"

namespace toliva::test {

// Refuses every transfer: the program checks for updates when it starts, and
// nothing run by script may reach outside the machine. Tests that talk to a
// loopback server install a service of their own.
class OfflineNetworkService : public NetworkService {
public:
    HttpReply perform(const HttpRequest&) override {
        HttpReply reply;
        reply.error = QStringLiteral("offline");
        return reply;
    }
};

struct ScriptedServices {
    RecordingMessageSink messages;
    ScopedMessageSink scopedMessages{&messages};
    ScriptedDialogService dialogs;
    ScopedDialogService scopedDialogs{&dialogs};
    MemoryClipboardService clipboard;
    ScopedClipboardService scopedClipboard{&clipboard};
    RecordingShellService shell;
    ScopedShellService scopedShell{&shell};
    OfflineNetworkService offline;
    ScopedNetworkService scopedNetwork{&offline};
};

}  // namespace toliva::test
