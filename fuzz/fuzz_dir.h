// The fuzzers work in a scratch folder of their own (the files they read are
// written there for every input).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& FuzzScratchDir() {
  static std::string s;
  return s;
}

inline void FuzzEnterScratchDir() {
  std::string& t = FuzzScratchDir();
  t = (std::filesystem::temp_directory_path() / "quarnel-fuzz-XXXXXX").string();
  if (!mkdtemp(t.data())) std::abort();
  std::filesystem::current_path(t);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(FuzzScratchDir(), ec);
  });
  for (const char* d : {"cfg", "roms", "state"}) std::filesystem::create_directory(d);
}

inline void FuzzWriteFile(const char* szPath, const void* p, size_t n) {
  FILE* h = std::fopen(szPath, "wb");
  if (!h) std::abort();
  std::fwrite(p, 1, n, h);
  std::fclose(h);
}
