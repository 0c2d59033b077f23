// Checking an item database against the invariants its users rely on.
#pragma once

#include <string>
#include <vector>

#include "platform/os/code.h"

// Checks the open database (ItemDbToolOpen, for reading is enough):
//   - the engine's own check (SQLite integrity, key and order columns, owners);
//   - the schema in the file against the one the engine would create: every
//     table, index, trigger or view missing, extra or changed;
//   - every major section under a division, every minor section under a major
//     section, every second- and third-level "By Name" heading under its parent;
//   - every item a member of its minor section, with MIN_SEC equal to that
//     section's code;
//   - unique keys unique, and no formula code in both formula types;
//   - every formula code an item names exists, every formula validates and
//     its calls resolve within the depth limit;
//   - every assembly member that names an item (and is not picked at
//     takeoff) names an existing one.
// Each problem found is one UTF-8 line in *problems. Returns 0 when the
// checks ran (whatever they found), else the message of the failure that
// stopped them (*problems then ends with it, unless out of memory left no
// room for the line).
[[nodiscard]] Code DbCheckRun(std::vector<std::string>* problems);
