// The shell's answers to what the logic layers ask while they work: the
// estimate file commands' questions, messages, file dialog, title, sheet and
// hourglass; the item database's timed notes; the store's "Sorting..." note.
#pragma once

// Installs every answer (the program calls it at startup, after CoreInit).
void ShellHooksInstall();
