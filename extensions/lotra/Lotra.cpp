// Lotra: the unit converter page.
#include "extensions/framework/CKwUDPageUC.h"
#include "extensions/framework/ExtEntry.h"

namespace {
// Passed to DispatchExtCommand so the shared dispatcher can build this extension's own page type
// on the host widget it is given.
toliva::CKwUDPage* makePage(QWidget* host) { return new toliva::CKwUDPageUC(host); }
}  // namespace

// Plain C name and default visibility, so the host can look this entry up by its exact name.
extern "C" __attribute__((visibility("default"))) int32_t __exp_tlext_cmd(void** page, toliva::HostBlock* block,
                                                                          QWidget* host, int32_t* command) {
    return toliva::DispatchExtCommand(page, block, host, command, &makePage);
}
