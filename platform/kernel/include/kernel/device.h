// Devices by name ("DOS$"): the platform registers a driver, callers open the device and send it
// writes and device-control requests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "kernel/error.h"

namespace kernel {

class DeviceDriver {
 public:
  virtual ~DeviceDriver() = default;
  virtual Error Write(std::span<const uint8_t> data, size_t& written) = 0;
  virtual Error Control(uint8_t category, uint8_t function, std::span<uint8_t> data,
                        std::span<uint8_t> parameters) = 0;
};

// Names compare without regard to case; "\DEV\" in front of a name is allowed.
Error RegisterDevice(std::string_view name, std::shared_ptr<DeviceDriver> driver);
void UnregisterDevice(std::string_view name);

// An open device; it keeps its driver alive until closed.
class Device {
 public:
  // FileNotFound when no such device exists.
  static Error Open(std::string_view name, Device& device);
  Error Write(std::span<const uint8_t> data, size_t& written);
  Error Control(uint8_t category, uint8_t function, std::span<uint8_t> data, std::span<uint8_t> parameters);
  void Close() { driver_.reset(); }
  bool IsOpen() const { return driver_ != nullptr; }

 private:
  std::shared_ptr<DeviceDriver> driver_;
};

}  // namespace kernel
