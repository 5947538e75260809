// The searches' ring queue against std::deque: pushes and pops that carry
// the front round the end of the ring, then growth from that state, with the
// order, the size and the values ahead of the front kept throughout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "search/ring_queue.h"

namespace {

// Pushes `push` values, then pops `pop`.
struct Step {
  std::size_t push;
  std::size_t pop;
};

struct Case {
  std::string name;
  std::vector<Step> steps;
};

// The ring first holds 1024 values and doubles when a push finds it full.
const std::vector<Case> kCases = {
    {"growth with the front at the start", {{1024, 0}, {1, 0}}},
    {"growth with the front in the middle", {{1024, 500}, {500, 0}, {1, 0}}},
    {"growth with the front on the last slot", {{1024, 1023}, {1023, 0}, {1, 0}}},
    {"growth with the front on the second slot", {{1024, 1}, {1, 0}, {1, 0}}},
    {"growth after the ring emptied at its end", {{1024, 1024}, {1025, 0}}},
    {"growth after the ring emptied in its middle", {{700, 700}, {1025, 0}}},
    {"wrapping many times before growth", {{1000, 990}, {990, 990}, {990, 990}, {1014, 0}, {3, 0}}},
    {"growth twice, wrapped each time", {{1024, 300}, {300, 0}, {1024, 700}, {1724, 0}, {1, 0}}},
    {"growth, then wrapping in the larger ring", {{1025, 0}, {0, 1000}, {2023, 0}, {0, 2000}, {5000, 0}}},
    {"one at a time round the ring, then growth", {{1, 0}, {1, 1}, {1, 1}, {1023, 0}, {1, 0}, {1, 0}}},
};

template <class T>
void RunCase(const Case& c) {
  gridseek::RingQueue<T> queue;
  std::deque<T> model;
  T next = 1;
  const auto check = [&](const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(queue.size(), model.size());
    ASSERT_EQ(queue.empty(), model.empty());
    if (model.empty()) return;
    for (const std::size_t ahead : {std::size_t{0}, std::size_t{1}, model.size() / 2, model.size() - 1, model.size(),
                                    model.size() + 7}) {
      ASSERT_EQ(queue.Peek(ahead), ahead < model.size() ? model[ahead] : model.front()) << "ahead " << ahead;
    }
  };
  for (std::size_t s = 0; s < c.steps.size(); ++s) {
    for (std::size_t i = 0; i < c.steps[s].push; ++i) {
      queue.Push(next);
      model.push_back(next);
      ++next;
    }
    ASSERT_NO_FATAL_FAILURE(check("after the pushes of step " + std::to_string(s)));
    for (std::size_t i = 0; i < c.steps[s].pop; ++i) {
      ASSERT_EQ(queue.Pop(), model.front()) << "pop " << i << " of step " << s;
      model.pop_front();
    }
    ASSERT_NO_FATAL_FAILURE(check("after the pops of step " + std::to_string(s)));
  }
  // Everything left comes out in the order it went in.
  while (!model.empty()) {
    ASSERT_EQ(queue.Pop(), model.front());
    model.pop_front();
  }
  EXPECT_TRUE(queue.empty());
}

TEST(RingQueue, WrapAroundThenGrowthKeepsOrderAndSize) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("32-bit values");
      RunCase<std::uint32_t>(c);
    }
    {
      SCOPED_TRACE("64-bit values");
      RunCase<std::uint64_t>(c);
    }
  }
}

TEST(RingQueue, SwapExchangesWholeQueues) {
  gridseek::RingQueue<std::uint32_t> a;
  gridseek::RingQueue<std::uint32_t> b;
  for (std::uint32_t i = 0; i < 1500; ++i) a.Push(i);
  for (std::uint32_t i = 0; i < 1000; ++i) a.Pop();  // a: 1000..1499, its front past the middle
  b.Push(7);
  a.Swap(b);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a.Pop(), 7u);
  ASSERT_EQ(b.size(), 500u);
  for (std::uint32_t i = 1000; i < 1500; ++i) ASSERT_EQ(b.Pop(), i);
  // Each keeps working after the swap, growth included.
  for (std::uint32_t i = 0; i < 3000; ++i) b.Push(i);
  for (std::uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(b.Pop(), i);
  EXPECT_TRUE(a.empty() && b.empty());
}

}  // namespace
