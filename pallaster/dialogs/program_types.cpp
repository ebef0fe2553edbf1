/*
 * Turns a path into an executable kind, and the kind into the types to list and the one to select
 * first. A caller runs PathKind first and passes its result to OfferedTypes and PreferredType,
 * which depend on nothing else but the system version.
 */
#include "dialogs/program_types.h"

#include <cstring>

#include "kernel/kernel.h"
#include "programs/programs.h"
#include "common/context.h"
#include "text/dbcs.h"

namespace pallaster {

namespace {

// The text from the last period, or an empty text when there is none.
const char* Extension(const DbcsInfo& info, const char* path) {
  const char* last = nullptr;
  for (const char* p = findChar(info, path, '.'); p; p = findChar(info, p + 1, '.')) last = p;
  return last ? last : "";
}

}  // namespace

uint16_t PathKind(const char* path) { return PathKind(Starter().dbcs, path); }

uint16_t PathKind(const DbcsInfo& info, const char* path) {
  if (!path || !*path) return kernel::kExeNotSpecified;
  // The kernel's answer outranks the extension, so a file it can examine is judged by its content
  // even if its name ends in .BAT.
  if (const auto kind = kernel::QueryExecutableType(path)) return *kind;
  const char* ext = Extension(info, path);
  if (compareNoCase(info, ext, ".COM") == 0 || compareNoCase(info, ext, ".BAT") == 0) return kernel::kExeDos;
  if (compareNoCase(info, ext, ".CMD") == 0 || std::strcmp(path, "*") == 0) return kernel::kExeWindowCompatible;
  return kernel::kExeNotSpecified;
}

// The high byte holds the major version times ten: 0x1400 gives 20 / 10 = 2, 0x0A00 gives 1.
bool IsVersion2(uint16_t systemVersion) { return (systemVersion >> 8) / 10 >= 2; }

std::vector<uint8_t> OfferedTypes(uint16_t kind, bool version2) {
  using namespace programs;
  std::vector<uint8_t> types;
  auto dos = [&] {
    if (version2) types.push_back(kTypeDosWindowed);
    // Offered on both versions, so the type PreferredType returns for kExeDos is always in the
    // list.
    types.push_back(kTypeDosFullScreen);
  };
  switch (kind) {
    case kernel::kExeNotWindowCompatible:
      types = {kTypeFullScreenText};
      break;
    case kernel::kExeWindowCompatible:
      types = {kTypeWindowedText, kTypeFullScreenText};
      break;
    case kernel::kExeWindowApi:
      types = {kTypeVantry};
      break;
    case kernel::kExeBound + kernel::kExeNotSpecified:
    case kernel::kExeBound + kernel::kExeNotWindowCompatible:
    case kernel::kExeBound + kernel::kExeWindowCompatible:
    case kernel::kExeBound + kernel::kExeWindowApi:
      types = {kTypeWindowedText, kTypeFullScreenText};
      dos();
      break;
    case kernel::kExeDos:
      dos();
      break;
    default:
      // An unknown kind rules nothing out, and only here is kTypeDefault offered.
      types = {kTypeDefault, kTypeVantry, kTypeWindowedText, kTypeFullScreenText};
      dos();
      break;
  }
  return types;
}

uint8_t PreferredType(uint16_t kind) {
  using namespace programs;
  switch (kind) {
    case 1: case 8: case 9: return kTypeFullScreenText;
    case 2: case 10: case 11: return kTypeWindowedText;
    case 3: return kTypeVantry;
    case kernel::kExeDos: return kTypeDosFullScreen;
    default: return kTypeDefault;
  }
}

}  // namespace pallaster
