// The companion's commands that change a database with the program's own
// maintenance logic: the price update and the merge.
#pragma once

// tarvik-db update-prices PATH FILE --column N [--log]
int ToolUpdatePrices(int argc, char** argv);
// tarvik-db merge SOURCE DEST
int ToolMerge(int argc, char** argv);
