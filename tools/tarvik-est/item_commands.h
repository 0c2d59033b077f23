// The estimate item commands of tarvik-est. Each takes the arguments after
// the command's name and gives the exit status.
#pragma once

// tarvik-est create FILE: a new, initialised estimate; refuses an existing FILE.
int CommandCreate(int argc, char** argv);
// tarvik-est add FILE ITEMS.csv: appends the CSV's items (all or none).
int CommandAdd(int argc, char** argv);
