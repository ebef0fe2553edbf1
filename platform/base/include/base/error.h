// The platform's error codes, carried by every platform library's results (base/error_or.h). The
// numbers follow the long-established DOS-style codes so that logs and messages read familiarly;
// 0 is success. They belong to the kernel services, whose namespace they keep.
#pragma once

#include <cstdint>

namespace kernel {

enum class Error : uint16_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  NotEnoughMemory = 8,
  InvalidDrive = 15,
  NotReady = 21,
  WriteFault = 29,
  ReadFault = 30,
  GeneralFailure = 31,
  SharingViolation = 32,
  DiskFull = 39,
  InvalidParameter = 87,
  BufferOverflow = 111,
  InvalidName = 123,
  ModuleNotFound = 126,
  EntryNotFound = 127,
  Busy = 170,
  BadExecutableFormat = 193,
  NameTooLong = 206,
  Timeout = 640,
};

constexpr bool Ok(Error e) { return e == Error::None; }
constexpr uint16_t Code(Error e) { return static_cast<uint16_t>(e); }

}  // namespace kernel
