// Devices by name, each served by a driver that the platform registers.
#include <map>
#include <mutex>

#include "kernel/device.h"
#include "state.h"

namespace kernel {
namespace {

// Maps normalised device names to shared drivers under one mutex; an opened Device holds its own
// reference and calls the driver without that mutex, so unregistering does not disturb it.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<DeviceDriver>> drivers;
};

// Never deleted, so the registry stays usable while static objects are destroyed at exit.
Registry& Devices() {
  static Registry& r = *new Registry;
  return r;
}

std::string Key(std::string_view name) {
  std::string key = detail::UpperAscii(name);
  // Tested after upper-casing, so "\dev\dos$" also becomes "DOS$".
  if (key.starts_with("\\DEV\\")) key.erase(0, 5);
  return key;
}

}  // namespace

ErrorOr<void> RegisterDevice(std::string_view name, std::shared_ptr<DeviceDriver> driver) {
  std::string key = Key(name);
  if (key.empty() || !driver) return Error::InvalidParameter;
  Registry& r = Devices();
  std::lock_guard lock(r.mutex);
  // Registering a name again replaces its driver for later opens; devices already open keep the
  // old one.
  r.drivers[key] = std::move(driver);
  return Error::None;
}

void UnregisterDevice(std::string_view name) {
  Registry& r = Devices();
  std::lock_guard lock(r.mutex);
  r.drivers.erase(Key(name));
}

ErrorOr<Device> Device::Open(std::string_view name) {
  Registry& r = Devices();
  std::lock_guard lock(r.mutex);
  auto it = r.drivers.find(Key(name));
  if (it == r.drivers.end()) return Error::FileNotFound;
  Device device;
  device.driver_ = it->second;
  return device;
}

ErrorOr<size_t> Device::Write(std::span<const uint8_t> data) {
  // A closed or default-made Device has no driver.
  if (!driver_) return Error::InvalidHandle;
  return driver_->Write(data);
}

ErrorOr<void> Device::Control(uint8_t category, uint8_t function, std::span<uint8_t> data, std::span<uint8_t> parameters) {
  return driver_ ? driver_->Control(category, function, data, parameters) : Error::InvalidHandle;
}

}  // namespace kernel
