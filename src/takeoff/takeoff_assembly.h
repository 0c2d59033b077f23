// The pane's view of the assembly buffer: loading the assembly an estimate
// row belongs to, its names, and making one of its formulas current.
//
// The database side of assemblies (reading one with its members) is not
// part of the program yet: loading reports 663 for every assembly until it
// is, and the pane then shows the row without a formula.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_format.h"
#include "platform/os/code.h"

struct EstFileHandle;

// Loads assembly `index` of the estimate's assembly table (its code) with
// its members from the database into `buffer`. 0 with *members set; 663
// when it cannot be had.
[[nodiscard]] Code TakeoffAssemblyLoad(EstFileHandle* h, int16_t index, uint8_t* buffer, size_t size, int16_t* members);
// The assembly's name (n = 0) or member n's description, cut to `outSize`.
void TakeoffAssemblyText(const uint8_t* buffer, size_t size, int n, char* out, size_t outSize);
// Member n's formula (n = 0 the assembly's own) as an image. 0; kNotFound
// for a member the buffer does not hold.
[[nodiscard]] Code TakeoffAssemblyMember(const uint8_t* buffer, size_t size, int n, AssemblyFormulaImage* out);
