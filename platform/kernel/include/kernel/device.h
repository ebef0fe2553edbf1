// Devices by name ("DOS$"): the platform registers a driver, callers open the device and send it
// writes and device-control requests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/error_or.h"
#include "kernel/error.h"

namespace kernel {

class DeviceDriver {
 public:
  virtual ~DeviceDriver() = default;
  // Answers the bytes taken.
  virtual ErrorOr<size_t> Write(std::span<const uint8_t> data) = 0;
  virtual ErrorOr<void> Control(uint8_t category, uint8_t function, std::span<uint8_t> data,
                        std::span<uint8_t> parameters) = 0;
};

// Names compare without regard to case; "\DEV\" in front of a name is allowed.
ErrorOr<void> RegisterDevice(std::string_view name, std::shared_ptr<DeviceDriver> driver);
void UnregisterDevice(std::string_view name);

// An open device; it keeps its driver alive until closed.
class Device {
 public:
  // FileNotFound when no such device exists.
  static ErrorOr<Device> Open(std::string_view name);
  ErrorOr<size_t> Write(std::span<const uint8_t> data);
  ErrorOr<void> Control(uint8_t category, uint8_t function, std::span<uint8_t> data, std::span<uint8_t> parameters);
  void Close() { driver_.reset(); }
  bool IsOpen() const { return driver_ != nullptr; }

 private:
  std::shared_ptr<DeviceDriver> driver_;
};

}  // namespace kernel
