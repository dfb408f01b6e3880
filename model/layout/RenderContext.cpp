/*
 * Builds a context that owns a library loaded from the data folder, and lends a context to an
 * equation for one scope, restoring the context the equation held before.
 */
#include "RenderContext.h"

#include "EqMeasure.h"
#include "model/draw/SymbolLibrary.h"

namespace toliva {

RenderContext RenderContext::FromDataFolder() {
    auto library = std::make_shared<SymbolLibrary>();
    LoadSymbolLibrary(*library);
    RenderContext context(*library, FontTextMeasurer());
    // The shared pointer is handed to the context so that the context and every copy of it keep
    // the library alive.
    context.m_ownedSymbols = std::move(library);
    return context;
}

RenderScope::RenderScope(EqModel* eq, const RenderContext& context)
    : m_eq(eq), m_previous(eq ? eq->renderContext : nullptr) {
    if (eq) eq->renderContext = &context;
}

RenderScope::~RenderScope() {
    if (m_eq) m_eq->renderContext = m_previous;
}

}  // namespace toliva
