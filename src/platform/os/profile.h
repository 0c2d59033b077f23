// Profiles: INI files read and written with the semantics of the classic
// profile calls, which the program's code is written against.
//
// A file is a list of lines ended by LF, CR LF or a lone CR, in Windows-1252
// (bytes are never converted; a NUL byte is an ordinary character). "[name]"
// starts a section (text after the ']' is ignored; a '[' line without ']' is
// ignored); "key=value" lines inside a section are its keys; lines starting
// with ';' are comments; every other line is kept but means nothing. Section
// and key names match without regard to case (Windows-1252 folding), with the
// blanks and tabs around them, in the file and in the arguments, ignored. Keys
// above the first section belong to none and are never found. When a section
// or a key appears twice, the first one is the one read and written.
//
// `file` is a bare name ("Tarvik.ini", "system.ini", "win.ini") inside the
// settings directory, or, when it contains '/', a path used as given; null
// means "win.ini". A file longer than kProfileMaxBytes is read up to that
// length and is never written. A missing or unreadable file reads as empty.
//
// The last file read is kept parsed in memory while its size, inode and times
// stay the same, but only once it has been unchanged for a few seconds, so a
// change made in the same clock tick as the read is never missed. One thread
// only.
#pragma once

#include <cstddef>

inline constexpr size_t kProfileMaxBytes = size_t{1} << 20;

// Copies the value of `key` in `section` into `buf`: at most size-1 characters
// and a NUL; returns the number copied. The value is the text after the first
// '=' with blanks and tabs trimmed and one pair of enclosing quotes ('...' or
// "...") removed. A missing key or section copies `def` instead (null means
// empty; its trailing blanks are removed). A null `key` copies the section's
// key names, a null `section` every section name (each header in file order),
// as a list: each name NUL-terminated, then one more NUL; the return counts
// every byte but the last NUL. A list that does not fit is cut and ended with
// two NULs, and the return is size-2. A null `buf` or size 0 returns 0.
int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf, size_t size,
                            const char* file);

// The leading decimal number of the value (blanks skipped, optional sign,
// saturated to the int range). A value that does not start with a number, an
// empty one included, gives 0; a missing (or null) key or section gives
// `def`. Negative numbers come back negative, not wrapped to unsigned.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

// Sets `key` in `section` to `value`. The first matching key keeps its line
// and spelling and only the text after its '=' changes; a new key goes on a
// new line after the last key of the section; a new section goes at the end of
// the file, which is created when missing. A null `value` deletes every line
// of the key in that section; a null `key` deletes each section of that name
// with all its lines. Every other byte of the file is kept; new lines end as
// the file's first line does (LF for a new file). The file is replaced durably
// and atomically, under a fresh side name, keeping its mode and group. Writers
// of one file in any number of processes take turns: each holds the lock file
// ".NAME.lock" beside it across reading, changing and replacing it, so no
// write is lost; readers take no lock and always find the old or the new
// file whole. A value is written as given; blanks around it or enclosing
// quotes are removed again when it is read (ProfileValueQuote keeps them).
// Returns true when the file holds the change (or needed none: deleting what
// is not there creates no file). Returns false, leaving the file untouched,
// when memory runs out, the file cannot be read or replaced, it is or would
// grow longer than kProfileMaxBytes, or a name or value holds a line end (also
// refused: ']' in a section name; '=' in a key, an empty key, or a key starting
// with ';' or '['). All three arguments null forget the parsed copy in memory
// and return true.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// Sets `key` to `value` so that it reads back exactly: a value with blanks at
// either end, or enclosed in a pair of quotes itself, is written inside double
// quotes. Otherwise as WritePrivateProfileString (a null value deletes).
bool WritePrivateProfileValue(const char* section, const char* key, const char* value, const char* file);

// The same on "win.ini" of the settings directory.
int GetProfileString(const char* section, const char* key, const char* def, char* buf, size_t size);
int GetProfileInt(const char* section, const char* key, int def);
bool WriteProfileString(const char* section, const char* key, const char* value);

// Frees the parsed copy of the last file read. CoreInit calls it; leak checks
// call it before counting live blocks.
void ProfileCacheDrop();
