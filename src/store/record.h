// Records: blocks of the estimate file listed by tables. A record starts with
// the 16-byte RecordHeader of est_format.h; the store treats the rest as
// bytes (the item layout belongs to the estimate code).
//
// Record indexes are 0-based positions in a table. Flags at header offset 4
// exist in memory only: they are cleared in every block read and written as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"

struct EstFileHandle;

// Reads `size` bytes of the record at `index`; rows of the item cache's table
// that are cached come from the cache. 51 when the index is at or beyond the
// count or its offset is 0, 54 on a read failure, 32 for size 0.
[[nodiscard]] Code RecordRead(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer, size_t size);
// Reads `length` bytes from byte `start` of the record.
[[nodiscard]] Code RecordReadPart(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer,
                                  size_t start, size_t length);
// Reads the header, then min(its size, maxSize) bytes. *got, when given,
// receives the number of bytes read.
[[nodiscard]] Code RecordReadVariable(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void* buffer,
                                      size_t maxSize, size_t* got = nullptr);
// Reads the whole record into a block from MemAlloc that the caller frees
// with MemFree; *size (when given) receives its size. 54 when the header's
// size is below 16 or reaches beyond the end of the file, 65280 when the
// block cannot be allocated.
[[nodiscard]] Code RecordLoad(EstFileHandle* h, int16_t table, int16_t type, int32_t index, void** record,
                              size_t* size = nullptr);

// Overwrites the record in place (it keeps its offset) and marks the file
// changed. For items the sort tables the change could reorder are marked out
// of date. 51 when missing, 55 when `size` exceeds the stored block or the
// write fails.
[[nodiscard]] Code RecordWrite(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const void* record,
                               size_t size);
// Like RecordWrite, but when the index holds offset 0 the record is appended
// and its offset stored there (the fixed slots of table (4,30)).
[[nodiscard]] Code RecordPut(EstFileHandle* h, int16_t table, int16_t type, int32_t index, const void* record,
                             size_t size);

// Appends `count` records of `size` bytes (one after another in `records`)
// and lists them: in the named table (created when missing) or, with table
// 0, in every table of that record type (the main list and the sort tables).
// Each record gets header size = `size`, flags 0 and the record type.
// *firstIndex receives the new index in the table with the smallest id among
// those changed. 53 when a record cannot be written, 65280 when a table would
// exceed 32,736 records or memory runs out.
[[nodiscard]] Code RecordsAppend(EstFileHandle* h, int16_t table, int16_t type, int32_t count, const void* records,
                                 size_t size, int32_t* firstIndex);

// Removes the record's offset from every table of its type (one listing per
// table: the one at `index` in the named table) and lists it in the
// deleted-record table (3,0). 51 when missing. Each table is flushed before
// the next is touched.
[[nodiscard]] Code RecordDelete(EstFileHandle* h, int16_t table, int16_t type, int32_t index);

// For each index from `startIndex`, reads `size` bytes of the record into
// `buffer` and calls callback(index, buffer, context). A non-zero callback
// result stops the walk and is returned. Table (4,30) skips its empty slots;
// in any other table an offset 0 stops the walk with 51. The table stays
// loaded while the callback runs (its own table calls cannot evict it).
using RecordCallback = Code (*)(int32_t index, void* buffer, void* context);
[[nodiscard]] Code RecordsForEach(EstFileHandle* h, int16_t table, int16_t type, int32_t startIndex, void* buffer,
                                  size_t size, RecordCallback callback, void* context);

// Writes a 400-byte scratch record (types 31..34), reusing a free one when
// the free list has any, and gives its offset. A record of type 31 is not
// written: its offset is the free list's placeholder.
[[nodiscard]] Code ScratchRecordWrite(EstFileHandle* h, const void* record, int32_t* offset);

// Reading and writing by file offset (scratch rewrites, sorted insertion).
// RecordReadAt serves 400-byte reads from the item cache while it is keyed
// by offset. 54 / 55 on failure, 51 for offset 0.
[[nodiscard]] Code RecordReadAt(EstFileHandle* h, int32_t offset, void* buffer, size_t size);
[[nodiscard]] Code RecordWriteAt(EstFileHandle* h, int32_t offset, const void* record, size_t size);
