// Names and messages of the companion's maintenance commands.
#pragma once

#include <string>

#include "platform/os/code.h"

// Prints the usage of the maintenance commands; returns 2.
int ToolUsage();
// The database name of a command-line argument: ".db" or ".dbd" dropped.
std::string ToolDatabaseName(const char* arg);
// How messages name a database or file (never a connection string).
std::string ToolShownName(const std::string& name);
// The text of message `code` with its argument, in UTF-8, without the
// trailing line ends.
std::string ToolMessageUtf8(Code code, const std::string& arg, const std::string& second = "");
// "tarvik-db: NAME: REASON (MESSAGE)" on standard error; returns 1.
int ToolFailed(const std::string& name, Code code, const std::string& reason);
