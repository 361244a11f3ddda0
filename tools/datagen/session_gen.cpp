// session_gen DESCRIPTION... OUTPUT: builds a session file from text descriptions of its fields
// (data/session/). Later descriptions override earlier ones; together they must give every field,
// so that nothing in a shipped file is left to chance.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "config/profile_text.h"
#include "config/session_file.h"

int main(int argc, char** argv) {
  using namespace pelko::config;
  if (argc < 3) {
    std::cerr << "usage: session_gen DESCRIPTION... OUTPUT\n";
    return 2;
  }
  SessionProfile profile{};
  DescriptionReader reader(profile);
  for (int i = 1; i + 1 < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "session_gen: cannot open " << argv[i] << '\n';
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    DescriptionError error;
    if (!reader.apply(text.str(), error)) {
      std::cerr << argv[i] << ":" << error.line << ": " << error.reason << '\n';
      return 1;
    }
  }
  const auto missing = reader.missing();
  if (!missing.empty()) {
    for (const auto& m : missing) std::cerr << "session_gen: no value for " << m << '\n';
    return 1;
  }
  const std::string out_path = argv[argc - 1];
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(kSessionHeader.data(), static_cast<std::streamsize>(kSessionHeader.size()));
  out.write(reinterpret_cast<const char*>(profile_bytes(profile)),
            static_cast<std::streamsize>(kProfileSize));
  out.close();
  if (!out) {
    std::cerr << "session_gen: cannot write " << out_path << '\n';
    std::remove(out_path.c_str());
    return 1;
  }
  return 0;
}
