// The pane's view of the assembly buffer: reading the assembly an estimate
// row belongs to, and its names and formulas over the buffer's bytes.
//
// The pane keeps the buffer (itemdb/assembly_buffer.h) as the bytes of a
// global block; everything here reads those bytes bounded by the block's
// size, whatever its counts say, so a buffer changed from outside cannot
// lead a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_format.h"
#include "itemdb/assembly_buffer.h"
#include "platform/os/code.h"

struct EstFileHandle;

// Reads the estimate's assembly `index` (its code from the estimate's
// assembly list) with its members from the item database. 0 with *out (freed
// with AssemblyBufferFree); 663 when the entry or the assembly cannot be had.
[[nodiscard]] Code TakeoffAssemblyRead(EstFileHandle* h, int16_t index, AssemblyBuffer** out);
// The bytes a buffer occupies (its head and its member slots).
size_t TakeoffAssemblyBytes(const AssemblyBuffer& buffer);

// Members held in `size` bytes of buffer: the count, bounded by the slots
// that lie inside them.
int TakeoffAssemblyMembers(const uint8_t* buffer, size_t size);
// The assembly's name (n = 0) or member n's description, cut to `outSize`
// ("" for a member the buffer does not hold).
void TakeoffAssemblyText(const uint8_t* buffer, size_t size, int n, char* out, size_t outSize);
// Makes member n's formula (n = 0 the assembly's own) current in the buffer
// and copies the image out. 0; kNotFound for a member the buffer does not hold.
[[nodiscard]] Code TakeoffAssemblyMember(uint8_t* buffer, size_t size, int n, AssemblyFormulaImage* out);
