// Temporary file names, as the classic GetTempFileName makes them: a prefix
// of up to three characters and four hexadecimal digits, ".tmp", in the
// temporary directory ($TMPDIR, else /tmp). The file is created empty, so the
// name is reserved; the caller deletes it.
#pragma once

#include <cstddef>

// Writes the full path into `out`. Returns false when no name could be made.
bool TempFileName(const char* prefix, char* out, size_t size);
// The temporary directory without a trailing separator.
const char* TempFileDir();
