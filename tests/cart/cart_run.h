// cart_run.h - running the cartridge through quarnel-run from a test (the
// target defines QUARNEL_RUN and QUARNEL_ROMS), and scratch folders for its files.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace cart {

// quarnel-run on the built ROM zips with the given options; its exit status,
// and its standard output in *out.
inline int Run(const std::string& options, std::string* out = nullptr) {
  const std::string cmd = std::string("'") + QUARNEL_RUN + "' --rompath '" + QUARNEL_ROMS + "' " + options + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::string s;
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) s.append(buf, n);
  const int status = pclose(p);
  if (out) *out = s;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An empty folder of that name under the test's temporary folder, one per test
// process (ctest runs the tests of a file side by side); removed when the
// process ends.
inline std::string Scratch(const std::string& name) {
  struct Made {
    std::vector<std::filesystem::path> dirs;
    ~Made() {
      std::error_code ec;
      for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
    }
  };
  static Made made;
  const std::filesystem::path d =
      std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  made.dirs.push_back(d);
  return d.string();
}

}  // namespace cart
