// The measures of the catalogue's fonts, kept across starts in the user's cache folder
// ($XDG_CACHE_HOME/pallaster/fonts, else ~/.cache/pallaster/fonts). Listing the fonts measures
// every face (opening it, and its 95 printable characters for the average width), which is most
// of a short start-up's font work; a face whose file is the same file as when it was measured
// (device, inode, size, modification and change time) takes its measures from here instead and
// is opened only when something draws or measures text with it.
//
// The file is outside input: a damaged, foreign or older one is ignored whole and written again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gpi::detail {

// What measuring one face gave; ok false: the file did not open as a font of that size.
struct FaceMeasures {
  bool ok = false;
  int32_t maxAscender = 0;
  int32_t maxDescender = 0;
  int32_t maxBaselineExt = 0;
  int32_t externalLeading = 0;
  int32_t maxCharInc = 0;
  int32_t averageCharWidth = 0;
};

class FontMeasureCache {
 public:
  // Reads the cache file; `version` names the measuring code and FreeType, and a file written
  // under another version is ignored.
  explicit FontMeasureCache(std::string version);
  // The measures of file at pels when the file is unchanged since they were taken.
  std::optional<FaceMeasures> Find(const std::string& file, int32_t pels);
  void Put(const std::string& file, int32_t pels, const FaceMeasures& m);
  // Writes the file again (to a temporary file, renamed over it) when anything was missing or
  // changed; failures leave the cache as it was and are not reported.
  void Save();

 private:
  struct Record {
    std::string file;
    int32_t pels = 0;
    std::string identity;
    FaceMeasures measures;
  };
  void Keep(const Record& r);

  std::string version_;
  std::string path_;
  std::vector<Record> records_;  // read from the file
  std::vector<Record> used_;     // what this catalogue asked for, to be written
  bool changed_ = false;
};

// The cache file's path; empty without a home folder.
std::string FontCachePath();

// The bytes of a gzipped font file (the bitmap faces come so) uncompressed, kept across starts in
// the cache folder ($XDG_CACHE_HOME/pallaster/faces) for the files that are the same files as
// when they were kept (device, inode, size, modification and change time): a face opened from
// them spares inflating the file at every start. None when the file is not a gzip file or does not
// inflate whole; the file is then opened as it stands. The cache file is outside input: a damaged,
// foreign or older one is ignored whole and written again; failures to write change nothing.
struct FaceBytes {
  std::shared_ptr<const void> owner;  // holds bytes
  std::span<const uint8_t> bytes;
};
std::optional<FaceBytes> UncompressedFace(const std::string& file);

}  // namespace gpi::detail
