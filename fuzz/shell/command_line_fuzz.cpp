// The command line: any words, split at NUL bytes of the input, give a file
// name that fits and never an option.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"tarvik"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  CommandLine cl;
  CommandLineParse(static_cast<int>(argv.size()), argv.data(), &cl);
  size_t n = strnlen(cl.file, sizeof cl.file);
  if (n == sizeof cl.file) abort();
  if (n > 0 && (cl.file[0] == '-' || cl.file[0] == ' ')) abort();
  return 0;
}
