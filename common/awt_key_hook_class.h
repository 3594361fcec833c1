// The class file of wyvra.gui.tessel.keyboard.AwtKeyHook, compiled from
// common/java at build time and carried inside the library.
#pragma once

#include <cstddef>

extern const unsigned char kAwtKeyHookClassBytes[];
extern const std::size_t kAwtKeyHookClassSize;
