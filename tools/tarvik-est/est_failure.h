// Printing the companions' failures.
#pragma once

#include "platform/os/code.h"

// Prints "tarvik-est: " and the message of `code` formatted with the file
// name `utf8Name` (UTF-8 as given on the command line) to standard error.
void PrintCodeMessage(Code code, const char* utf8Name);
