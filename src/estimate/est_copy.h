// Copying the parts of one open estimate into another: Save As, the
// conversion of older files and Merge all go through EstFileCopy.
#pragma once

#include <cstdint>

#include "platform/os/code.h"

struct EstFileHandle;

// Parts of an estimate (the `parts` mask of EstFileCopy).
inline constexpr int kCopyInformation = 0x01;  // the estimate information block
inline constexpr int kCopyItems = 0x02;        // items of (2,16) and the takeoff data they refer to
inline constexpr int kCopyMarkups = 0x04;      // markups and sales taxes, table (2,20)
inline constexpr int kCopyBonds = 0x08;        // bonds, table (2,21)
inline constexpr int kCopyLists = 0x10;        // work-breakdown lists 40..55 and the assembly list
inline constexpr int kCopyAll = 0x1F;

// Copies the `parts` (-1 or 0: all) of `src` into `dst`. The source is
// committed first and otherwise only read; the destination runs as a bulk
// copy (its tables flushed once at the end) and is committed at the end.
//
// Items keep the names they have in the source: the lists they refer to are
// mapped by name (copied whole with kCopyLists, else only the entries the
// items use), each entry found in the destination's list by its name (an
// assembly by its whole record; entry 0 by its place) or appended, and the
// item's indexes rewritten. Lists 40..47 map to the same
// number (each has a fixed meaning: assembly, supplier, drawing ...); lists
// 48..55 map to the destination list of the same display name (ignoring
// case), else to a new list at the source's number, else at the first free
// number, all among 48..54, the lists item codes reach (list 55, which no
// code reaches, may also stay at 55); with no room a list is not copied and
// the items' codes for it become 0. A destination list keeps its display name; a list the
// copy creates takes the source's. Items of an older source (440 bytes) are
// converted, their supplier and subcontractor names found in or added to
// lists 45 and 46.
//
// Gives 0, or the first failing code (the copy stops there; what was
// appended stays appended and is committed when possible).
[[nodiscard]] Code EstFileCopy(EstFileHandle* dst, EstFileHandle* src, int parts);
