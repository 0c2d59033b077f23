// The item database's schema as the engine's dictionary text, and the
// creation of an empty item database from it.
//
// The dictionary lists the record types of itemdb/records.h in their number
// order, so the numbers the engine assigns (record type 10000 + n, field
// 1000 * n + k, set 20000 + n) are the ones records.h names; the field lines
// give the buffer layouts of records.h field by field. The text begins with
// the name list in which kSchemaSignature is found.
#pragma once

#include <cstddef>

#include "platform/os/code.h"

// The dictionary text (NUL-terminated) and its length without the NUL.
extern const char kItemDbDictionary[];
extern const size_t kItemDbDictionarySize;

// Creates an empty item database NAME.db with its dictionary NAME.dbd (`name`
// is a path without extension, used as given). Returns 0, or the engine
// message of the failure (ItemDbStatusMessage): an existing database is not
// touched and gives 325. Needs no open database; leaves nothing open.
[[nodiscard]] Code ItemDbCreate(const char* name);
