// Reading a token stream one token at a time, bounded by its capacity. Used
// inside the formula folder only.
#pragma once

#include <cstdint>
#include <cstring>

#include "formula/formula_format.h"

struct FormulaWalk {
  const uint8_t* stream;
  int size;  // the stream's capacity: nothing at or beyond it is read
  int pos;   // next byte to read
};

// Reads the token at the walk's position and its operand bytes (as a
// little-endian number; a real's four bytes are its bit pattern). False when
// the token or its operand would lie beyond the capacity; the position is
// then left at the token.
inline bool FormulaWalkNext(FormulaWalk* w, uint8_t* token, uint32_t* operand) {
  if (w->pos >= w->size) return false;
  uint8_t t = w->stream[w->pos];
  int n = FormulaOperandSize(t);
  if (w->pos + 1 + n > w->size) return false;
  uint32_t value = 0;
  std::memcpy(&value, w->stream + w->pos + 1, n);
  w->pos += 1 + n;
  *token = t;
  *operand = value;
  return true;
}

// The byte at the walk's position without moving, or -1 beyond the capacity.
inline int FormulaWalkPeek(const FormulaWalk& w, int ahead = 0) {
  return w.pos + ahead < w.size ? w.stream[w.pos + ahead] : -1;
}
