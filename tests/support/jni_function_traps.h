// Stand-in JNI function tables start with every slot set to a trap, so a
// call the stand-in does not expect lands somewhere that says so instead of
// jumping to null.
#pragma once

#include <cstddef>

template <typename Table>
void fillWithTraps(Table& table, void (*trap)()) {
  auto* slots = reinterpret_cast<void (**)()>(&table);
  for (std::size_t i = 0; i < sizeof(Table) / sizeof(void (*)()); ++i) slots[i] = trap;
}
