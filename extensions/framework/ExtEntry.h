// The body of a library's one export: the checks, then the command's work on
// the page. Each library's entry calls this with a factory of its page.
#pragma once

#include "extensions/api/ExtApi.h"

namespace toliva {

class CKwUDPage;

using PageFactory = CKwUDPage* (*)(QWidget* host);

int32_t DispatchExtCommand(void** page, HostBlock* block, QWidget* host, int32_t* command, PageFactory factory);

}  // namespace toliva
