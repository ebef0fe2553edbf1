// The platform's error codes, carried by every platform library's results (base/error_or.h). The
// kernel's numbers follow the long-established DOS-style codes so that logs and messages read
// familiarly; the program list's reasons sit in a block of their own above them; 0 is success.
// They belong to the kernel services, whose namespace they keep.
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

  // The program list's reasons (programs/programs.h; programs::ErrorText words them).
  NotFound = 0x1101,        // no item with that handle (or not of the kind the operation needs)
  InvalidTitle = 0x1102,    // missing, empty or longer than 60 bytes
  DuplicateTitle = 0x1103,  // another group, or another program of the same group, has that title
  InvalidRecord = 0x1104,   // record shorter than 64 bytes, bad offset, text too long, or bad type
  NotEmpty = 0x1105,        // destroy group: the group still has programs
  NoRoom = 0x1106,          // no free group or program number left
  BufferTooSmall = 0x1107,  // the buffer cannot hold the answer; ask for the size first
  StoreFailed = 0x1108,     // the database could not be read or written (read-only, full, busy, time-out)
};

constexpr bool Ok(Error e) { return e == Error::None; }
constexpr uint16_t Code(Error e) { return static_cast<uint16_t>(e); }

}  // namespace kernel
