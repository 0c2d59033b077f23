// The whole item database as one JSON document (UTF-8), for people and
// scripts to read:
//   { "divisions": [...], "major_sections": [...], "minor_sections": [...],
//     "names1": [...], "names2": [...], "names3": [...], "classes": [...],
//     "job_costs": [...], "formulas": [...], "items": [...], "assemblies": [...],
//     "assembly_members": [...] }
// Each array holds one object per record with the keys and value forms of
// the CSV columns (db_csv_format.h); codes and amounts are JSON numbers,
// empty optional fields null.
#pragma once

#include <string>

#include "platform/os/code.h"

// Dumps the open database (for reading is enough). 0, or the failure of
// DbExport (*reason says which).
[[nodiscard]] Code DbDump(std::string* json, std::string* reason);
