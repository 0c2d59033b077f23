// Estimate files: opening, committing, saving and closing, and the estimate
// information block.
//
// Every change is written through: appends, writes and deletes reach the
// file at once and every index change is flushed and committed, so a crash
// loses at most the edits waiting in the item cache. Saving commits and
// refreshes the backup (".ebk") taken at open; closing without commit puts
// that backup back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/file.h"
#include "store/est_format.h"

struct EstFileHandle;  // one per open estimate; created by EstFileOpen, destroyed by EstFileClose

// openFlags bits.
inline constexpr int kEstOpenTemporary = 0x0001;  // delete the file when it is closed
inline constexpr int kEstOpenKeepBackup =
    0x0002;  // copy the file to NAME.ebk first; restore it on close without commit

// Open styles: OF_READWRITE (2) opens an existing file, OF_CREATE | OF_READWRITE
// (4098) makes a new one; OF_READ (0) opens for reading only (the companions'
// dump and check): such a handle never writes, flushes or locks exclusively,
// and every operation that would change the file fails.

// Opens `name`. Gives 0 and *out; or 58 and *out for a file older than
// version 0x00200000 (its directory upgraded in memory; it is only read, to
// copy the estimate into a new file: every change to it fails). The file is
// locked and checked before its backup is made; the backup is held locked
// until close. Failures leave *out null and the backup name as it was: 60
// when the backup name equals the name, another handle holds the backup, it
// is a link, or it cannot be written, 37 when the file or the backup cannot
// be opened or created (also when another handle holds the file), 54 on a read error,
// 55 when a new file's header cannot be written, 49 wrong magic, 48 a newer
// version or a header larger than 4088, 50 a header out of bounds, 65280 out
// of memory. An information block out of bounds does not refuse the file:
// only EstimateInfoRead and EstimateInfoWrite fail, so its tables can still
// be reached.
[[nodiscard]] Code EstFileOpen(const char* name, int openFlags, unsigned openStyle, EstFileHandle** out);

// Commits first when `commit` is set and stops on failure (the handle stays
// open and is still the caller's). Then closes the file; without commit a
// kept backup is renamed over the file (through a link, over the file it
// names, with that file's mode and group; 61 when that fails; the handle is
// gone anyway), and a temporary file is deleted. Gives 0 otherwise.
[[nodiscard]] Code EstFileClose(EstFileHandle* h, bool commit);

// Writes back dirty cached items, the information block and every table
// with unflushed changes, then the header, and makes it all durable.
// 56 when the header write or the commit fails; other failures their code.
[[nodiscard]] Code EstFileCommit(EstFileHandle* h);

// Commits, clears the changed bit and, when the handle keeps a backup,
// replaces the backup with a copy of the file (37 when it cannot be created,
// 54 on a read error, 55 on a write error). When the commit succeeded but the
// backup could not be replaced, the stale backup is deleted and the handle
// goes on without one, marked changed. The handle keeps its file descriptor
// and lock throughout.
[[nodiscard]] Code EstFileSave(EstFileHandle* h);

// True when the file changed since it was opened or saved, or a cached item
// waits to be written back.
bool EstFileIsChanged(const EstFileHandle* h);

// The file name the handle was opened with, its state bits (kEstStateOld,
// kEstStateChanged of est_format.h) and its open flags.
const char* EstFileName(const EstFileHandle* h);
uint16_t EstFileState(const EstFileHandle* h);
int EstFileFlags(const EstFileHandle* h);
// True for a handle opened with OF_READ: it never writes.
bool EstFileIsReadOnly(const EstFileHandle* h);
// The number of open-table slots this handle uses (4 + N).
int EstFileOpenSlots(const EstFileHandle* h);
// The file header as loaded (the directory as the last flush left it on
// disk), and the file's length; for the companions' dump.
const FileHeader* EstFileHeader(const EstFileHandle* h);
int64_t EstFileLength(const EstFileHandle* h);

// The loaded 1046-byte estimate information block (read on first use), or
// null when it cannot be read. The pointer stays valid until the handle is
// closed; change it only through EstimateInfoWrite.
const uint8_t* EstimateInfoRead(EstFileHandle* h);
// The same with the failure: 0 and the block in *out, or null and 50 when the
// block lies outside the file, 54 on a read error, 65280 out of memory.
[[nodiscard]] Code EstimateInfoLoad(EstFileHandle* h, const uint8_t** out);
// Copies `block` (1046 bytes) into the loaded block, marks the file changed
// and writes it in place. 50 when the header places the block out of the
// file, 54 when it cannot be read, 55 on a write failure.
[[nodiscard]] Code EstimateInfoWrite(EstFileHandle* h, const void* block);

// Bulk copy: between Begin and End index changes are kept in memory and not
// flushed; End flushes every table once (and gives the first failure).
void EstFileBulkBegin(EstFileHandle* h);
[[nodiscard]] Code EstFileBulkEnd(EstFileHandle* h);

// The insert-after-assembly key (paste): while it is not 0, the next items
// appended to the main item table go right after the first run of items with
// that assembly index (or at the end when there is none); the key is then
// cleared.
void EstFileInsertKeySet(EstFileHandle* h, int16_t assemblyIndex);
int16_t EstFileInsertKey(const EstFileHandle* h);
// The file offset of the last record appended, or 0.
int32_t EstFileLastAppended(const EstFileHandle* h);

// Open-table slots: each handle opened afterwards uses 4 + extra slots (extra
// limited to 0..4). The settings push the third number of "Preferences" here
// when they load; until then (or after StoreOpenSlotsSet(-1)) each open reads
// that number from section "Tarvik2" of "Tarvik.ini" through the profile
// functions.
void StoreOpenSlotsSet(int extra);
// The extra slot count the next open will use.
int StoreOpenSlotsExtra();
