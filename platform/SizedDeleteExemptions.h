// Outside libraries whose own deletes the sanitizer build lets through
// without comparing sizes.
//
// The sanitizer build compares the size each sized delete names with the
// size that was allocated. The browser engine of the book search (Qt
// WebEngine's core library, as Debian ships it) frees one of its own objects
// through a base type smaller than the object each time a page's contents
// go (88 bytes allocated, 24 named: a delete through a base class without a
// virtual destructor inside the library). The release build never notices;
// the checked build would end the program there, before the side panel has
// written what the user made. The engine's code is not ours to mend, so the
// loader points at such a library once it is loaded, and the program's own
// sized delete (SizedDeleteGate.cpp, linked into the programs of the
// sanitizer build) hands the deletes that come from that library's code on
// without the size. Every other delete stays checked.
#pragma once

namespace toliva {

// Remembers the code of the loaded library that holds the address (a
// function of it); false when no loaded library holds it. A library is
// remembered once, however often it is pointed at.
bool ExemptSizedDeletesOfLibraryAt(const void* code);

// Whether code at this address lies in a library remembered by
// ExemptSizedDeletesOfLibraryAt. Safe on any thread and before and after
// main: it only reads a few words and never allocates.
bool IsSizedDeleteExempt(const void* code) noexcept;

}  // namespace toliva
