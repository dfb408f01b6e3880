// Quend: the number-base converter page.
#include "extensions/framework/CKwUDPageBDH.h"
#include "extensions/framework/ExtEntry.h"

namespace {
// Hands the shared dispatcher a way to build this extension's page type, CKwUDPageBDH, on the host
// widget.
toliva::CKwUDPage* makePage(QWidget* host) { return new toliva::CKwUDPageBDH(host); }
}  // namespace

// Unmangled and visible, so the host finds it by this exact name; the body matches the other
// extensions apart from makePage.
extern "C" __attribute__((visibility("default"))) int32_t __exp_tlext_cmd(void** page, toliva::HostBlock* block,
                                                                          QWidget* host, int32_t* command) {
    return toliva::DispatchExtCommand(page, block, host, command, &makePage);
}
