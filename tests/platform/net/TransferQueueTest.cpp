#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/net/TransferQueue.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Jobs run one after another, off the owner's thread, and each result comes back on the
// owner's thread in the order posted.
TEST(TransferQueue, RunsJobsInTurnAndHandsEachResultBackOnTheOwnersThread) {
  TransferQueue queue;
  QThread* const owner = QThread::currentThread();
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> onOwner{false};
  std::vector<QString> done;
  for (int i = 0; i < 3; ++i) {
    queue.Post(
        [&, i](const std::atomic<bool>&) {
          overlapped = overlapped || ++running > 1;
          onOwner = onOwner || QThread::currentThread() == owner;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          --running;
          return i == 1 ? Result::Fail(u"refused"_s) : Result::Ok();
        },
        [&, i](const Result& r) {
          EXPECT_EQ(QThread::currentThread(), owner);
          done.push_back(QString::number(i) + (r ? u" ok"_s : u" "_s + r.error()));
        });
  }
  ASSERT_TRUE(test::WaitUntil([&] { return done.size() == 3; }, 20000));
  EXPECT_EQ(done, (std::vector<QString>{u"0 ok"_s, u"1 refused"_s, u"2 ok"_s}));
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(onOwner);
}

// The queue going away cancels the job under way and waits for it; the jobs not begun never
// run, and no result is handed back.
TEST(TransferQueue, GoingAwayCancelsTheRunningJobAndDropsTheRest) {
  auto queue = std::make_unique<TransferQueue>();
  std::atomic<bool> started{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> laterRan{false};
  int delivered = 0;
  queue->Post(
      [&](const std::atomic<bool>& cancel) {
        started = true;
        while (!cancel) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawCancel = true;
        return Result::Fail(u"cancelled"_s);
      },
      [&](const Result&) { ++delivered; });
  queue->Post(
      [&](const std::atomic<bool>&) {
        laterRan = true;
        return Result::Ok();
      },
      [&](const Result&) { ++delivered; });
  ASSERT_TRUE(test::WaitUntil([&] { return started.load(); }, 20000));
  queue.reset();
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(laterRan);
  test::WaitUntil([] { return false; }, 50);  // anything posted back would run now
  EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace tw
