// The command line: the bytes split at NUL into arguments.
#include <vector>

#include "engine/app/App.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  std::string all = fuzzsupport::Text(data, size);
  // Takes the place of argv[0], the program name.
  std::vector<std::string> parts{"pinwood"};
  size_t start = 0;
  // The loop runs one past the last byte to close the final argument: "a\0b" gives "a" and "b",
  // and empty input gives one empty argument.
  for (size_t i = 0; i <= all.size(); ++i)
    if (i == all.size() || all[i] == '\0') {
      parts.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  std::vector<char*> argv;
  // Pointers are taken once parts has stopped growing, as growth could move the strings.
  for (auto& p : parts) argv.push_back(p.data());
  std::string error;
  engine::App::ParseArgs(static_cast<int>(argv.size()), argv.data(), &error);
  return 0;
}
