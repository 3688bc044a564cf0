#include <gtest/gtest.h>
#include <pthread.h>

#include <QThread>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/MainThreadWake.h"
#include "platform/system/WorkerThread.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

// A worker's calls reach the main thread each once and in the order posted, however they
// fall into the wake's turns.
TEST(MainThreadWakeTest, CallsPostedFromAWorkerRunOnTheMainThreadInOrder) {
  constexpr int kCalls = 5000;
  MainThreadWake back;
  std::vector<int> ran;
  bool offThread = false;
  WorkerThread worker;
  worker.Start("tw-test", [&] {
    for (int i = 0; i < kCalls; ++i) {
      back.Post([&, i] {
        offThread |= QThread::currentThread() != back.thread();
        ran.push_back(i);
      });
    }
  });
  ASSERT_TRUE(test::WaitUntil([&] { return ran.size() == size_t(kCalls); }));
  worker.Join();
  EXPECT_FALSE(offThread);
  for (int i = 0; i < kCalls; ++i) {
    ASSERT_EQ(ran[size_t(i)], i);
  }
}

// A call that destroys the wake's owner ends the turn: the calls after it never run.
TEST(MainThreadWakeTest, ACallThatDestroysTheWakeDropsTheRest) {
  auto back = std::make_unique<MainThreadWake>();
  int ran = 0;
  back->Post([&] {
    ++ran;
    back.reset();
  });
  back->Post([&] { ++ran; });
  ASSERT_TRUE(test::WaitUntil([&] { return back == nullptr; }));
  test::WaitUntil([] { return false; }, 50);
  EXPECT_EQ(ran, 1);
}

// The body runs under its name, sees Stop as a stop request and is joined by it; a new
// Start after the end runs again.
TEST(WorkerThreadTest, NamedBodySeesTheStopAndIsJoined) {
  WorkerThread worker;
  std::atomic<bool> sawStop{false};
  std::string name;
  worker.Start("tw-test-stop", [&](std::stop_token stop) {
    char buffer[16] = {};
    ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
    name = buffer;
    while (!stop.stop_requested()) {
      QThread::msleep(1);
    }
    sawStop = true;
  });
  EXPECT_TRUE(worker.Started());
  worker.Stop();
  EXPECT_FALSE(worker.Started());
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(name, "tw-test-stop");

  std::atomic<int> runs{0};
  worker.Start("tw-test", [&] { ++runs; });
  worker.Join();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tw
