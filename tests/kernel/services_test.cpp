#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel/kernel.h"

namespace {

using kernel::Error;
using namespace std::chrono_literals;

TEST(Semaphore, SetWaitsUntilAnotherThreadClears) {
  kernel::SemHandle a = 0, b = 0;
  ASSERT_EQ(kernel::CreateSemaphore("\\SEM\\DOS$", a), Error::None);
  ASSERT_EQ(kernel::CreateSemaphore("\\sem\\dos$", b), Error::None);  // not exclusive, same semaphore
  EXPECT_EQ(kernel::WaitSemaphore(a, 0), Error::None);                // starts clear
  ASSERT_EQ(kernel::SetSemaphore(a), Error::None);
  EXPECT_EQ(kernel::WaitSemaphore(b, 20), Error::Timeout);
  std::thread clearer([&] {
    std::this_thread::sleep_for(20ms);
    kernel::ClearSemaphore(b);
  });
  EXPECT_EQ(kernel::WaitSemaphore(a), Error::None);
  clearer.join();
  EXPECT_EQ(kernel::CloseSemaphore(a), Error::None);
  EXPECT_EQ(kernel::CloseSemaphore(a), Error::InvalidHandle);
  kernel::SemHandle c = 0;
  EXPECT_EQ(kernel::OpenSemaphore("\\SEM\\DOS$", c), Error::None);  // b keeps it alive
  EXPECT_EQ(kernel::CloseSemaphore(b), Error::None);
  EXPECT_EQ(kernel::CloseSemaphore(c), Error::None);
  EXPECT_EQ(kernel::OpenSemaphore("\\SEM\\DOS$", c), Error::FileNotFound);
  EXPECT_EQ(kernel::CreateSemaphore("DOS$", c), Error::InvalidName);
  EXPECT_EQ(kernel::SetSemaphore(12345), Error::InvalidHandle);
}

struct Flag {
  std::atomic<bool>* destroyed;
  ~Flag() { *destroyed = true; }
};

TEST(Threads, EndingAThreadUnwindsItAndLeavesTheCriticalSection) {
  std::atomic<bool> destroyed = false, afterEnd = false;
  kernel::ThreadId id = 0;
  ASSERT_EQ(kernel::CreateThread(
                [&] {
                  Flag f{&destroyed};
                  kernel::EnterCriticalSection();
                  kernel::EndThread();
                  afterEnd = true;
                },
                998, id),
            Error::None);
  ASSERT_EQ(kernel::WaitThread(id), Error::None);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(afterEnd);
  // The critical section was left when the thread ended, so this does not wait for ever.
  kernel::EnterCriticalSection();
  kernel::EnterCriticalSection();  // it nests
  kernel::ExitCriticalSection();
  kernel::ExitCriticalSection();
  EXPECT_EQ(kernel::WaitThread(id), Error::None);
  EXPECT_EQ(kernel::WaitThread(id + 100), Error::InvalidHandle);
}

TEST(Threads, EndingAThreadStartedElsewhere) {
  std::atomic<bool> destroyed = false;
  std::thread other([&] {
    Flag f{&destroyed};
    kernel::EnterCriticalSection();
    kernel::EndThread();
  });
  other.join();
  EXPECT_TRUE(destroyed);
  kernel::EnterCriticalSection();
  kernel::ExitCriticalSection();
}

TEST(Threads, CriticalSectionKeepsOthersOut) {
  std::atomic<int> inside = 0, most = 0;
  std::vector<kernel::ThreadId> ids(4);
  for (kernel::ThreadId& id : ids) {
    ASSERT_EQ(kernel::CreateThread(
                  [&] {
                    for (int i = 0; i < 50; ++i) {
                      kernel::EnterCriticalSection();
                      most = std::max(most.load(), ++inside);
                      --inside;
                      kernel::ExitCriticalSection();
                    }
                  },
                  4096, id),
              Error::None);
  }
  for (kernel::ThreadId id : ids) kernel::WaitThread(id);
  EXPECT_EQ(most, 1);
}

TEST(SharedMemory, GivingAndFetchingBookkeeping) {
  void* block = nullptr;
  ASSERT_EQ(kernel::AllocSharedMemory(64, block), Error::None);
  EXPECT_EQ(static_cast<uint8_t*>(block)[63], 0);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 1u);
  // Another process fetches access and is given the block at a drop; the source then lets go.
  const uint32_t other = kernel::QueryProcessId() + 1;
  ASSERT_EQ(kernel::GetSharedMemory(block, other), Error::None);
  ASSERT_EQ(kernel::GiveSharedMemory(block, other), Error::None);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 2u);
  ASSERT_EQ(kernel::FreeSharedMemory(block), Error::None);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 1u);  // the block outlives the source's release
  EXPECT_EQ(kernel::FreeSharedMemory(block), Error::AccessDenied);
  ASSERT_EQ(kernel::FreeSharedMemory(block, other), Error::None);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 0u);
  EXPECT_EQ(kernel::GetSharedMemory(block), Error::InvalidParameter);

  // Within one process, giving to oneself adds nothing: one release ends the block.
  ASSERT_EQ(kernel::AllocSharedMemory(16, block), Error::None);
  ASSERT_EQ(kernel::GiveSharedMemory(block, kernel::QueryProcessId()), Error::None);
  ASSERT_EQ(kernel::FreeSharedMemory(block), Error::None);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 0u);
}

class Recorder : public kernel::DeviceDriver {
 public:
  Error Write(std::span<const uint8_t> data, size_t& written) override {
    text.assign(data.begin(), data.end());
    written = data.size();
    return Error::None;
  }
  Error Control(uint8_t category, uint8_t function, std::span<uint8_t>, std::span<uint8_t>) override {
    lastControl = category << 8 | function;
    return Error::None;
  }
  std::string text;
  int lastControl = 0;
};

TEST(Devices, OpenWriteAndControl) {
  auto driver = std::make_shared<Recorder>();
  ASSERT_EQ(kernel::RegisterDevice("TEST$", driver), Error::None);
  kernel::Device d;
  ASSERT_EQ(kernel::Device::Open("\\DEV\\test$", d), Error::None);
  const uint8_t bytes[] = {'h', 'i'};
  size_t written = 0;
  ASSERT_EQ(d.Write(bytes, written), Error::None);
  EXPECT_EQ(driver->text, "hi");
  EXPECT_EQ(d.Control(0xD5, 0xAA, {}, {}), Error::None);
  EXPECT_EQ(driver->lastControl, 0xD5AA);
  kernel::UnregisterDevice("TEST$");
  kernel::Device gone;
  EXPECT_EQ(kernel::Device::Open("TEST$", gone), Error::FileNotFound);
  EXPECT_EQ(d.Write(bytes, written), Error::None);  // an open device keeps its driver
  d.Close();
  EXPECT_EQ(d.Write(bytes, written), Error::InvalidHandle);
}

int Probe() { return 42; }

TEST(Modules, RegisteredOrConfigured) {
  kernel::Configure(kernel::Settings{});
  EXPECT_EQ(kernel::LoadModule("RUDIVO").Failure(), Error::ModuleNotFound);
  kernel::Settings s;
  s.modules = {"rudivo"};
  kernel::Configure(s);
  auto rudivo = kernel::LoadModule("RUDIVO");
  ASSERT_EQ(rudivo.Failure(), Error::None);
  EXPECT_EQ(kernel::QueryEntryAddress(*rudivo, "VDMPROPERTYDIALOG").Failure(), Error::EntryNotFound);
  EXPECT_EQ(kernel::FreeModule(*rudivo), Error::None);

  kernel::RegisterModule("Probe", {{"PROBE", reinterpret_cast<void*>(&Probe)}});
  auto probe = kernel::LoadModule("PROBE");
  ASSERT_EQ(probe.Failure(), Error::None);
  auto entry = kernel::QueryEntryAddress(*probe, "PROBE");
  ASSERT_EQ(entry.Failure(), Error::None);
  EXPECT_EQ(reinterpret_cast<int (*)()>(*entry)(), 42);
  EXPECT_EQ(kernel::QueryEntryAddress(*probe + 50, "PROBE").Failure(), Error::InvalidHandle);
}

TEST(SystemInformation, DosSupportByteVersionAndShutdown) {
  kernel::Settings s;
  s.dosSupportByte = 1;
  kernel::Configure(s);
  EXPECT_EQ(kernel::QueryGlobalInfo()[27], 1);
  s.dosSupportByte = 0;
  kernel::Configure(s);
  EXPECT_EQ(kernel::QueryGlobalInfo()[27], 0);
  EXPECT_GE((kernel::QueryVersion() >> 8) / 10, 2);  // a version-2 system
  EXPECT_EQ(kernel::ShutdownFileSystems(), Error::None);
}

}  // namespace
