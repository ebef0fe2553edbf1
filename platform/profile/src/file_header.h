// What a database file's own header says about it, read straight from the file before SQLite
// opens it: a profile cut short (or grown) after its last write is refused before anything reads
// the missing part as zeros.
#pragma once

#include <cstdint>
#include <string>

namespace profile {

struct FileHeader {
  bool sqlite = false;     // the file begins with the SQLite header (else SQLite itself decides)
  bool walMode = false;    // the header says the database runs with a write-ahead log
  bool walFrames = false;  // a write-ahead log with committed frames lies beside it
  uint32_t pageSize = 0;
  std::string problem;     // empty when the file agrees with its header
};

// Reads the header of the file at path (which exists and is a regular file). Without frames in a
// write-ahead log the file must be exactly the pages its header counts; with them (a writer still
// running, or one that was killed) the log holds the newest pages and the file only has to be
// whole pages.
FileHeader ReadFileHeader(const std::string& path);

// Whether a write-ahead log with frames lies beside the database at path.
bool WalHasFrames(const std::string& path);

}  // namespace profile
