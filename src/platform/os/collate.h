// Collation: how texts are ordered for people. Letters sort alphabetically
// whatever their case, an accented letter beside its base letter, and case
// decides only between texts that are otherwise equal (lower case first), so
// "aluminum" sorts before "Zinc". Blanks and punctuation come before digits,
// digits before letters. Texts are Windows-1252.
#pragma once

#include <cstddef>

// Three-way comparison by the collation: <0, 0 or >0. 0 only for equal texts.
int lstrcmp(const char* a, const char* b);
// The same without regard to case: 0 for texts that differ only in case.
int lstrcmpi(const char* a, const char* b);
// The same over the first `na` and `nb` bytes (or up to a NUL before them).
int TextCollate(const char* a, size_t na, const char* b, size_t nb, bool ignoreCase);
