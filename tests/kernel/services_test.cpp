/*
 * Exercises the kernel layer's semaphores, threads, critical section, shared memory, devices,
 * modules and system queries through their public calls. Calls that yield a value return an
 * ErrorOr, whose Failure() is asserted to be Error::None before the value is taken out of it.
 * Settings, devices and modules are registered or configured first and looked up by name
 * afterwards, so the order of the calls within a test matters. The thread tests end threads while
 * they hold the critical section and then enter it again, which would hang rather than fail if it
 * had stayed held.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel/kernel.h"

namespace {

using kernel::Error;
using namespace std::chrono_literals;

TEST(Semaphore, SetWaitsUntilAnotherThreadClears) {
  const auto createdA = kernel::CreateSemaphore("\\SEM\\DOS$");
  const auto createdB = kernel::CreateSemaphore("\\sem\\dos$");  // not exclusive, same semaphore
  ASSERT_EQ(createdA.Failure(), Error::None);
  ASSERT_EQ(createdB.Failure(), Error::None);
  const kernel::SemHandle a = *createdA, b = *createdB;
  EXPECT_EQ(kernel::WaitSemaphore(a, 0), Error::None);                // starts clear
  ASSERT_EQ(kernel::SetSemaphore(a), Error::None);
  // Set through a, waited on through b: the timeout shows that both handles share one state.
  EXPECT_EQ(kernel::WaitSemaphore(b, 20), Error::Timeout);
  // The main thread waits without a timeout below, so only this clear, made through the other
  // handle, can release it. The pause makes it likely that the wait has begun, but the test passes
  // in either order.
  std::thread clearer([&] {
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(kernel::ClearSemaphore(b), Error::None);
  });
  EXPECT_EQ(kernel::WaitSemaphore(a), Error::None);
  clearer.join();
  EXPECT_EQ(kernel::CloseSemaphore(a), Error::None);
  // A closed handle is dead at once, even though the semaphore itself lives on through b.
  EXPECT_EQ(kernel::CloseSemaphore(a), Error::InvalidHandle);
  const auto c = kernel::OpenSemaphore("\\SEM\\DOS$");  // b keeps it alive
  ASSERT_EQ(c.Failure(), Error::None);
  EXPECT_EQ(kernel::CloseSemaphore(b), Error::None);
  EXPECT_EQ(kernel::CloseSemaphore(*c), Error::None);
  // The last handle is closed, so the name has gone with it.
  EXPECT_EQ(kernel::OpenSemaphore("\\SEM\\DOS$").Failure(), Error::FileNotFound);
  EXPECT_EQ(kernel::CreateSemaphore("DOS$").Failure(), Error::InvalidName);
  EXPECT_EQ(kernel::SetSemaphore(12345), Error::InvalidHandle);
}

// Shows whether a stack was unwound: the destructor sets an atomic that belongs to the test and
// outlives the thread.
struct Flag {
  std::atomic<bool>* destroyed;
  ~Flag() { *destroyed = true; }
};

TEST(Threads, EndingAThreadUnwindsItAndLeavesTheCriticalSection) {
  std::atomic<bool> destroyed = false, afterEnd = false;
  const auto started = kernel::CreateThread(
      [&] {
        Flag f{&destroyed};
        kernel::EnterCriticalSection();
        // EndThread does not return, yet f must still be destroyed. afterEnd would become true
        // only if control came back here.
        kernel::EndThread();
        afterEnd = true;
      },
      998);
  ASSERT_EQ(started.Failure(), Error::None);
  const kernel::ThreadId id = *started;
  // The thread's lambda refers to this test's locals, so they may be read only after the wait.
  ASSERT_EQ(kernel::WaitThread(id), Error::None);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(afterEnd);
  // The critical section was left when the thread ended, so this does not wait for ever.
  kernel::EnterCriticalSection();
  kernel::EnterCriticalSection();  // it nests
  kernel::ExitCriticalSection();
  kernel::ExitCriticalSection();
  // An ended thread can be waited for again, while an id that was not handed out is refused.
  EXPECT_EQ(kernel::WaitThread(id), Error::None);
  EXPECT_EQ(kernel::WaitThread(id + 100), Error::InvalidHandle);
}

TEST(Threads, EndingAThreadStartedElsewhere) {
  std::atomic<bool> destroyed = false;
  // This thread comes from std::thread, not CreateThread. EndThread must still unwind it, release
  // the critical section and let join return.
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
    const auto started = kernel::CreateThread(
        [&] {
          for (int i = 0; i < 50; ++i) {
            kernel::EnterCriticalSection();
            // The load, the increment and the store are separate steps that rely on the critical
            // section. With one thread inside at a time, inside goes 0, 1, 0 and most stays 1; an
            // overlap could raise inside to 2.
            most = std::max(most.load(), ++inside);
            --inside;
            kernel::ExitCriticalSection();
          }
        },
        4096);
    ASSERT_EQ(started.Failure(), Error::None);
    id = *started;
  }
  // The lambdas refer to inside and most, so each thread has to end before the test returns.
  for (kernel::ThreadId id : ids) EXPECT_EQ(kernel::WaitThread(id), Error::None);
  EXPECT_EQ(most, 1);
}

TEST(SharedMemory, GivingAndFetchingBookkeeping) {
  auto allocated = kernel::AllocSharedMemory(64);
  ASSERT_EQ(allocated.Failure(), Error::None);
  void* block = *allocated;
  // The last of the 64 bytes is read to show that the block arrives filled with zeros.
  EXPECT_EQ(static_cast<uint8_t*>(block)[63], 0);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 1u);
  // Another process fetches access and is given the block at a drop; the source then lets go.
  const uint32_t other = kernel::QueryProcessId() + 1;
  ASSERT_EQ(kernel::GetSharedMemory(block, other), Error::None);
  ASSERT_EQ(kernel::GiveSharedMemory(block, other), Error::None);
  // Getting and giving to the same process count once, so the users go from 1 to 2, not 3.
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 2u);
  ASSERT_EQ(kernel::FreeSharedMemory(block), Error::None);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 1u);  // the block outlives the source's release
  // This process has already let go, so it may not release again although the block still exists.
  EXPECT_EQ(kernel::FreeSharedMemory(block), Error::AccessDenied);
  ASSERT_EQ(kernel::FreeSharedMemory(block, other), Error::None);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 0u);
  EXPECT_EQ(kernel::GetSharedMemory(block), Error::InvalidParameter);

  // Within one process, giving to oneself adds nothing: one release ends the block.
  allocated = kernel::AllocSharedMemory(16);
  ASSERT_EQ(allocated.Failure(), Error::None);
  block = *allocated;
  ASSERT_EQ(kernel::GiveSharedMemory(block, kernel::QueryProcessId()), Error::None);
  ASSERT_EQ(kernel::FreeSharedMemory(block), Error::None);
  EXPECT_EQ(kernel::SharedMemoryUsers(block), 0u);
}

// A driver that keeps the last write and the last control call for the test to look at.
class Recorder : public kernel::DeviceDriver {
 public:
  kernel::ErrorOr<size_t> Write(std::span<const uint8_t> data) override {
    // The span only refers to the caller's bytes, so they are copied. A later write replaces the
    // text.
    text.assign(data.begin(), data.end());
    return data.size();
  }
  kernel::ErrorOr<void> Control(uint8_t category, uint8_t function, std::span<uint8_t>, std::span<uint8_t>) override {
    // The category goes in the high byte and the function in the low one: 0xD5 and 0xAA give
    // 0xD5AA.
    lastControl = category << 8 | function;
    return Error::None;
  }
  std::string text;
  int lastControl = 0;
};

TEST(Devices, OpenWriteAndControl) {
  auto driver = std::make_shared<Recorder>();
  ASSERT_EQ(kernel::RegisterDevice("TEST$", driver), Error::None);
  auto opened = kernel::Device::Open("\\DEV\\test$");
  ASSERT_EQ(opened.Failure(), Error::None);
  kernel::Device& d = *opened;
  const uint8_t bytes[] = {'h', 'i'};
  EXPECT_EQ(d.Write(bytes), kernel::ErrorOr<size_t>(2u));
  EXPECT_EQ(driver->text, "hi");
  EXPECT_EQ(d.Control(0xD5, 0xAA, {}, {}), Error::None);
  EXPECT_EQ(driver->lastControl, 0xD5AA);
  kernel::UnregisterDevice("TEST$");
  EXPECT_EQ(kernel::Device::Open("TEST$").Failure(), Error::FileNotFound);
  EXPECT_EQ(d.Write(bytes).Failure(), Error::None);  // an open device keeps its driver
  d.Close();
  EXPECT_EQ(d.Write(bytes).Failure(), Error::InvalidHandle);
}

// Returns a recognisable value, so that a call through the looked-up address proves it is the
// right function.
int Probe() { return 42; }

TEST(Modules, RegisteredOrConfigured) {
  // Default settings come first, so that modules configured earlier in the process cannot make
  // this load succeed.
  kernel::Configure(kernel::Settings{});
  EXPECT_EQ(kernel::LoadModule("RUDIVO").Failure(), Error::ModuleNotFound);
  kernel::Settings s;
  s.modules = {"rudivo"};
  kernel::Configure(s);
  auto rudivo = kernel::LoadModule("RUDIVO");
  ASSERT_EQ(rudivo.Failure(), Error::None);
  // Naming a module in the settings is enough to load it, but it has no such entry point.
  EXPECT_EQ(kernel::QueryEntryAddress(*rudivo, "VDMPROPERTYDIALOG").Failure(), Error::EntryNotFound);
  EXPECT_EQ(kernel::FreeModule(*rudivo), Error::None);

  kernel::RegisterModule("Probe", {{"PROBE", reinterpret_cast<void*>(&Probe)}});
  auto probe = kernel::LoadModule("PROBE");
  ASSERT_EQ(probe.Failure(), Error::None);
  auto entry = kernel::QueryEntryAddress(*probe, "PROBE");
  ASSERT_EQ(entry.Failure(), Error::None);
  // The type cast to must match Probe's own signature, since the address travels as a plain void*.
  EXPECT_EQ(reinterpret_cast<int (*)()>(*entry)(), 42);
  EXPECT_EQ(kernel::QueryEntryAddress(*probe + 50, "PROBE").Failure(), Error::InvalidHandle);
}

TEST(SystemInformation, DosSupportByteVersionAndShutdown) {
  kernel::Settings s;
  s.dosSupportByte = 1;
  kernel::Configure(s);
  // Byte 27 follows the configured value, and is read again after each Configure to show that the
  // change takes effect.
  EXPECT_EQ(kernel::QueryGlobalInfo()[27], 1);
  s.dosSupportByte = 0;
  kernel::Configure(s);
  EXPECT_EQ(kernel::QueryGlobalInfo()[27], 0);
  // The bits from 8 upwards are divided by 10: a 20 there gives 2 and passes, a 19 gives 1 and
  // fails.
  EXPECT_GE((kernel::QueryVersion() >> 8) / 10, 2);  // a version-2 system
  EXPECT_EQ(kernel::ShutdownFileSystems(), Error::None);
}

}  // namespace
