// The command link against a media server of the test's own on a real loopback connection: the
// server answers the link's identification and then each job query as the case scripts it (late
// copies, coalesced sends, replies cut and finished after a pause, stray bytes, a slow line), and
// each query's answer is checked against the one the server meant for it.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Brennic/base_socket.h"
#include "Modules/Brennic/server_commands.h"
#include "Modules/Brennic/services.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic::command_link_outside {

using Bytes = std::vector<std::uint8_t>;
using SteadyClock = std::chrono::steady_clock;

std::int64_t MsSince(SteadyClock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - from).count();
}

void PutBe32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// The job the server hands out while the link identifies itself; it is done at once.
constexpr std::uint32_t kIdentificationJob = 0x00FF0001;

// The answer the server means for the n-th job query of a run that asked for `job`.
std::uint32_t AnswerValue(std::uint32_t job, int n) {
  return (job << 16) | static_cast<std::uint32_t>(n & 0xFFFF);
}
Bytes JobStatusReply(std::uint32_t value) {
  Bytes b = {0xD4, 0xB3};
  PutBe32(b, value);
  return b;
}

// One send of the server: `bytes` at `at_ms` after the request that it answers came in.
struct Send {
  std::int64_t at_ms;
  Bytes bytes;
};

// What the server sends for the n-th job query it receives (counted from 0 in each run) asking
// for `job`; a script keeps what it needs of the queries before.
using Script = std::function<std::vector<Send>(int n, std::uint32_t job)>;

class FakeMediaServer {
 public:
  explicit FakeMediaServer(bool no_delay = true) : no_delay_(no_delay) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listen_fd_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Loop(); });
  }
  ~FakeMediaServer() {
    stop_.store(true);
    thread_.join();
    if (client_fd_ >= 0) ::close(client_fd_);
    ::close(listen_fd_);
  }

  std::uint16_t port() const { return port_; }
  void SetScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
    job_queries_ = 0;
  }
  int connections() const { return connections_.load(); }
  // Every job query the server answered: when it came in and the answer it meant for it.
  struct Answered {
    SteadyClock::time_point at;
    std::uint32_t value;
  };
  std::vector<Answered> answered() const {
    std::lock_guard lock(mutex_);
    return answered_;
  }

 private:
  struct Due {
    SteadyClock::time_point at;
    Bytes bytes;
  };

  void Loop() {
    Bytes in;
    while (!stop_.load()) {
      int wait_ms = 20;
      {
        std::lock_guard lock(mutex_);
        const auto now = SteadyClock::now();
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const Due& a, const Due& b) { return a.at < b.at; });
        while (!pending_.empty() && pending_.front().at <= now) {
          if (client_fd_ >= 0) {
            const Bytes& b = pending_.front().bytes;
            std::size_t sent = 0;
            while (sent < b.size()) {
              const ssize_t n = ::send(client_fd_, b.data() + sent, b.size() - sent, MSG_NOSIGNAL);
              if (n <= 0) break;
              sent += static_cast<std::size_t>(n);
            }
          }
          pending_.erase(pending_.begin());
        }
        if (!pending_.empty()) {
          const auto left =
              std::chrono::duration_cast<std::chrono::milliseconds>(pending_.front().at - now)
                  .count();
          wait_ms = static_cast<int>(std::clamp<std::int64_t>(left, 0, 20));
        }
      }
      pollfd p[2] = {{listen_fd_, POLLIN, 0}, {client_fd_, POLLIN, 0}};
      const int count = client_fd_ >= 0 ? 2 : 1;
      if (::poll(p, count, wait_ms) <= 0) continue;
      if ((p[0].revents & POLLIN) != 0) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          const int flag = no_delay_ ? 1 : 0;
          ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
          std::lock_guard lock(mutex_);
          if (client_fd_ >= 0) ::close(client_fd_);
          client_fd_ = fd;
          pending_.clear();
          in.clear();
          connections_.fetch_add(1);
        }
        continue;
      }
      if (count == 2 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(client_fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
          std::lock_guard lock(mutex_);
          ::close(client_fd_);
          client_fd_ = -1;
          pending_.clear();
          continue;
        }
        in.insert(in.end(), buffer, buffer + n);
        TakeRequests(in);
      }
    }
  }

  void TakeRequests(Bytes& in) {
    for (;;) {
      if (in.size() < 2 || (in[0] == 0xCF && in.size() < 3)) return;
      const std::size_t length = RequestLength(in.data());
      if (in.size() < length) return;
      const Bytes request(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
      in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
      Answer(request);
    }
  }

  void Answer(const Bytes& r) {
    const auto now = SteadyClock::now();
    std::lock_guard lock(mutex_);
    auto at_once = [&](Bytes b) { pending_.push_back({now, std::move(b)}); };
    if (r[0] == 0xC0 && r[1] == 0xC3) return at_once({0xD1, 0xC3, 0x08});
    if (r[0] == 0xC1 && r[1] == 0xC7) return at_once({0xD4, 0xC7, 0x00, 0x00, 0x00, 0x78});
    if (r[0] == 0xC4 && r[1] == 0xB1) return at_once({0xDF, 0xB1, 0x03, 'X', 'Y', '1'});
    if (r[0] == 0xCF && r[1] == 0xB9) {
      Bytes b = {0xD4, 0xB9};
      PutBe32(b, kIdentificationJob);
      return at_once(b);
    }
    if (r[0] == 0xC4 && r[1] == 0xB3 && r.size() >= 6) {
      const std::uint32_t job = Be32(r.data() + 2);
      if (job == kIdentificationJob || !script_) return at_once(JobStatusReply(1));
      const int n = job_queries_++;
      answered_.push_back({now, AnswerValue(job, n)});
      for (Send& s : script_(n, job)) {
        pending_.push_back({now + std::chrono::milliseconds(s.at_ms), std::move(s.bytes)});
      }
      return;
    }
    at_once({0x10, 0x01});
  }

  const bool no_delay_;
  int listen_fd_ = -1;
  int client_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  Script script_;
  int job_queries_ = 0;
  std::vector<Due> pending_;
  std::vector<Answered> answered_;
  std::thread thread_;
};

// The link to the fake server, identified and ready for queries.
class LinkUnderTest {
 public:
  explicit LinkUnderTest(std::uint16_t port) : link_(MakeServices(), &context_) {
    // Short periods, so that a broken link is made again at once and the queries behind the
    // break are not spent waiting for it.
    LinkTuning tuning;
    tuning.start_poll_ms = 5;
    tuning.first_period_ms = 5;
    tuning.connected_period_ms = 20;
    tuning.closed_period_ms = 10;
    tuning.repair_poll_ms = 5;
    tuning.stop_wait_ms = 100;
    link_.SetLinkTuning(tuning);
    link_.Start(5000, u"127.0.0.1", port, false);
  }
  ~LinkUnderTest() { link_.Stop(); }

  // Waits until the link has identified itself on its connection.
  bool WaitReady(int timeout_ms = 5000) {
    const auto from = SteadyClock::now();
    while (!link_.IsOpen()) {
      if (MsSince(from) > timeout_ms) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  CZyrkSocket& link() { return link_; }

 private:
  static Services MakeServices() {
    Services services;
    services.computer_name = [] { return std::string(); };
    return services;
  }
  LinkContext context_;
  CZyrkSocket link_;
};

// How one query came out.
struct QueryOutcome {
  bool answered = false;
  std::uint32_t value = 0;
  SteadyClock::time_point from, to;
  std::int64_t took_ms = 0;
};

struct RunCount {
  int own = 0;
  int others = 0;  // an answer the server meant for another query
  int lost = 0;
  int wrong = 0;  // an answer the server meant for no query
  std::int64_t slowest_ms = 0;
  std::int64_t total_ms = 0;
  std::vector<QueryOutcome> outcomes;
};

// Runs `jobs.size()` job queries one after another, the n-th asking for jobs[n], `idle_ms`
// apart, and judges each answer by what the server meant for the queries it received: its own is
// the one the server made for the request that came in while that query was out.
RunCount RunQueries(LinkUnderTest& link, const FakeMediaServer& server,
                    const std::vector<std::uint32_t>& jobs, int idle_ms = 0) {
  RunCount count;
  for (std::size_t n = 0; n < jobs.size(); ++n) {
    if (n > 0 && idle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
    QueryOutcome o;
    o.from = SteadyClock::now();
    o.answered = link.link().QueryJobStatus(jobs[n], &o.value);
    o.to = SteadyClock::now();
    o.took_ms = std::chrono::duration_cast<std::chrono::milliseconds>(o.to - o.from).count();
    count.slowest_ms = std::max(count.slowest_ms, o.took_ms);
    count.total_ms += o.took_ms;
    count.outcomes.push_back(o);
  }
  const std::vector<FakeMediaServer::Answered> meant = server.answered();
  for (const QueryOutcome& o : count.outcomes) {
    if (!o.answered) {
      ++count.lost;
      continue;
    }
    bool own = false, other = false;
    for (const FakeMediaServer::Answered& a : meant) {
      if (a.value != o.value) continue;
      if (a.at >= o.from && a.at <= o.to) {
        own = true;
      } else {
        other = true;
      }
    }
    if (own) {
      ++count.own;
    } else if (other) {
      ++count.others;
    } else {
      ++count.wrong;
    }
  }
  return count;
}

std::string Describe(const RunCount& c) {
  std::string out = "own " + std::to_string(c.own) + ", another's " + std::to_string(c.others) +
                    ", lost " + std::to_string(c.lost) + ", no query's " + std::to_string(c.wrong) +
                    "; per query (ms):";
  for (const QueryOutcome& o : c.outcomes) {
    out += " " + std::to_string(o.took_ms) + (o.answered ? "" : " (lost)");
  }
  return out;
}

std::vector<std::uint32_t> DistinctJobs(int count) {
  std::vector<std::uint32_t> jobs;
  for (int i = 0; i < count; ++i) jobs.push_back(static_cast<std::uint32_t>(100 + i));
  return jobs;
}

// A server of the test's own, the link to it identified, and a run of queries on it.
struct Bench {
  explicit Bench(bool no_delay = true) : server(no_delay), link(server.port()) {}
  RunCount Run(Script script, const std::vector<std::uint32_t>& jobs, int idle_ms = 0) {
    if (!link.WaitReady()) {
      ADD_FAILURE() << "the link did not identify itself";
      return {};
    }
    server.SetScript(std::move(script));
    return RunQueries(link, server, jobs, idle_ms);
  }
  FakeMediaServer server;
  LinkUnderTest link;
};

Script Plain() {
  return [](int n, std::uint32_t job) {
    return std::vector<Send>{{0, JobStatusReply(AnswerValue(job, n))}};
  };
}

TEST(CommandLinkFromOutside, EveryQueryOfAPlainServerGetsItsOwnAnswer) {
  Bench bench;
  const RunCount c = bench.Run(Plain(), DistinctJobs(20));
  EXPECT_EQ(c.own, 20) << Describe(c);
}

// The server sends every answer again 1 to 100 ms later, answering at once or after a while: the
// copies come between exchanges, ahead of the next answer or behind it, and every query still
// gets its own answer.
TEST(CommandLinkFromOutside, LateCopiesOfOtherQueriesAnswersArePassedOver) {
  for (const int latency : {0, 20}) {
    for (const int later : {1, 5, 50, 100}) {
      Bench bench;
      const RunCount c = bench.Run(
          [=](int n, std::uint32_t job) {
            const Bytes reply = JobStatusReply(AnswerValue(job, n));
            return std::vector<Send>{{latency, reply}, {latency + later, reply}};
          },
          DistinctJobs(8));
      EXPECT_EQ(c.own, 8) << "answer after " << latency << " ms, copy " << later
                          << " ms later: " << Describe(c);
    }
  }
}

// The same copies from a server whose small sends wait for this end's acknowledgement (its
// line coalesces them), and a copy glued to the next answer, before or behind it.
TEST(CommandLinkFromOutside, CopiesCoalescedWithAnotherQuerysAnswerArePassedOver) {
  {
    Bench bench(false);
    const RunCount c = bench.Run(
        [](int n, std::uint32_t job) {
          const Bytes reply = JobStatusReply(AnswerValue(job, n));
          return std::vector<Send>{{0, reply}, {0, reply}};
        },
        DistinctJobs(8));
    EXPECT_EQ(c.own, 8) << "coalescing server: " << Describe(c);
  }
  for (const bool copy_first : {true, false}) {
    Bench bench;
    auto previous = std::make_shared<Bytes>();
    const RunCount c = bench.Run(
        [=](int n, std::uint32_t job) {
          const Bytes reply = JobStatusReply(AnswerValue(job, n));
          Bytes glued = copy_first ? *previous : reply;
          const Bytes& tail = copy_first ? reply : *previous;
          glued.insert(glued.end(), tail.begin(), tail.end());
          *previous = reply;
          return std::vector<Send>{{0, glued}};
        },
        DistinctJobs(8));
    EXPECT_EQ(c.own, 8) << (copy_first ? "copy first: " : "answer first: ") << Describe(c);
  }
}

// Copies that come while the link is idle between queries are dropped, even of the answer to
// the query asked again next.
TEST(CommandLinkFromOutside, CopiesBetweenExchangesAreDropped) {
  for (const int later : {1, 20}) {
    Bench bench;
    const RunCount c = bench.Run(
        [=](int n, std::uint32_t job) {
          const Bytes reply = JobStatusReply(AnswerValue(job, n));
          return std::vector<Send>{{0, reply}, {later, reply}};
        },
        std::vector<std::uint32_t>(6, 7), 60);
    EXPECT_EQ(c.own, 6) << "copy " << later << " ms later: " << Describe(c);
  }
}

// An answer cut at every byte and finished after a pause, and one that comes a byte at a time:
// each is taken whole.
TEST(CommandLinkFromOutside, AnAnswerInPiecesIsTakenWhole) {
  Bench bench;
  const RunCount c = bench.Run(
      [](int n, std::uint32_t job) {
        const Bytes reply = JobStatusReply(AnswerValue(job, n));
        const auto cut = static_cast<std::ptrdiff_t>(1 + n % 5);
        const std::int64_t pause = n < 5 ? 2 : 12;
        return std::vector<Send>{{0, Bytes(reply.begin(), reply.begin() + cut)},
                                 {pause, Bytes(reply.begin() + cut, reply.end())}};
      },
      DistinctJobs(10));
  EXPECT_EQ(c.own, 10) << Describe(c);
  const RunCount slow = bench.Run(
      [](int n, std::uint32_t job) {
        const Bytes reply = JobStatusReply(AnswerValue(job, n));
        std::vector<Send> sends;
        for (std::size_t i = 0; i < reply.size(); ++i) {
          sends.push_back({static_cast<std::int64_t>(i) * (n % 2 == 0 ? 2 : 8), Bytes{reply[i]}});
        }
        return sends;
      },
      DistinctJobs(4));
  EXPECT_EQ(slow.own, 4) << "a byte at a time: " << Describe(slow);
}

// A stray byte sent with an answer, before it or behind it, costs at most that query: no query
// gets another's answer, and the queries after it get their own on the new connection.
TEST(CommandLinkFromOutside, AStrayByteWithAnAnswerCostsAtMostThatQuery) {
  for (const std::uint8_t value : {0x00, 0xD4}) {
    for (const bool before : {true, false}) {
      Bench bench;
      const RunCount c = bench.Run(
          [=](int n, std::uint32_t job) {
            Bytes reply = JobStatusReply(AnswerValue(job, n));
            if (n == 1) reply.insert(before ? reply.begin() : reply.end(), value);
            return std::vector<Send>{{0, reply}};
          },
          DistinctJobs(4));
      const std::string trace = std::to_string(value) + (before ? " before: " : " behind: ");
      EXPECT_EQ(c.others + c.wrong, 0) << trace << Describe(c);
      EXPECT_LE(c.lost, 1) << trace << Describe(c);
      ASSERT_EQ(c.outcomes.size(), 4U);
      EXPECT_TRUE(c.outcomes[0].answered && c.outcomes[2].answered && c.outcomes[3].answered)
          << trace << Describe(c);
    }
  }
}

// Distinct queries whose answers are the same bytes (every job done) are all answered.
TEST(CommandLinkFromOutside, TheSameAnswerToDistinctQueriesIsTakenEachTime) {
  Bench bench;
  const RunCount c = bench.Run(
      [](int, std::uint32_t) {
        return std::vector<Send>{{0, JobStatusReply(1)}};
      },
      DistinctJobs(4));
  EXPECT_EQ(c.lost, 0) << Describe(c);
  for (const QueryOutcome& o : c.outcomes) EXPECT_EQ(o.value, 1U);
}

// Seeded runs in which each answer is disturbed at random: sent after a while, sent again later,
// glued to a copy of the answer before it, cut and finished after a short pause, or sent a byte
// at a time (a server never sends a copy into the middle of another answer). Every query gets
// its own answer.
TEST(CommandLinkFromOutside, AnswersDisturbedAtRandomReachTheirOwnQueries) {
  struct State {
    std::mt19937 rng;
    Bytes previous;
    int previous_connection = 0;
    SteadyClock::time_point copies_until;
    std::string chosen;
  };
  for (unsigned seed = 1; seed <= 4; ++seed) {
    Bench bench;
    auto state = std::make_shared<State>();
    state->rng.seed(seed);
    const FakeMediaServer* server = &bench.server;
    const RunCount c = bench.Run(
        [=](int n, std::uint32_t job) {
          State& st = *state;
          auto pick = [&st](int count) {
            return static_cast<int>(st.rng() % static_cast<unsigned>(count));
          };
          const Bytes reply = JobStatusReply(AnswerValue(job, n));
          const std::int64_t latency = pick(3) == 0 ? pick(30) : 0;
          const auto at = SteadyClock::now() + std::chrono::milliseconds(latency);
          int choice = pick(5);
          // Pieces of an answer only once every copy sent before is out; a copy of an answer
          // of this connection only.
          if (choice >= 3 && at <= st.copies_until) choice = pick(2);
          if (choice == 2 && st.previous_connection != server->connections()) choice = 0;
          st.chosen += " " + std::to_string(n) + ":" + std::to_string(choice);
          std::vector<Send> sends;
          switch (choice) {
            case 0:
              sends = {{latency, reply}};
              break;
            case 1: {
              const int later = 1 + pick(100);
              sends = {{latency, reply}, {latency + later, reply}};
              st.copies_until =
                  std::max(st.copies_until, at + std::chrono::milliseconds(later + 2));
              break;
            }
            case 2: {
              Bytes glued = st.previous;
              glued.insert(glued.end(), reply.begin(), reply.end());
              sends = {{latency, glued}};
              break;
            }
            case 3: {
              const auto cut = static_cast<std::ptrdiff_t>(1 + pick(5));
              sends = {{latency, Bytes(reply.begin(), reply.begin() + cut)},
                       {latency + 1 + pick(10), Bytes(reply.begin() + cut, reply.end())}};
              break;
            }
            default:
              for (std::size_t i = 0; i < reply.size(); ++i) {
                sends.push_back({latency + static_cast<std::int64_t>(i) * 2, Bytes{reply[i]}});
              }
          }
          st.previous = reply;
          st.previous_connection = server->connections();
          return sends;
        },
        DistinctJobs(15));
    EXPECT_EQ(c.own, 15) << "seed " << seed << ": " << Describe(c) << "; answers:" << state->chosen;
  }
}

// The same query asked again, and the server's copy of its last answer comes ahead of the new
// one, which follows 30 ms behind it: the copy is passed over for the new answer, and the next
// query (for another job) gets its own.
TEST(CommandLinkFromOutside, ACopyAheadOfTheAnswerToTheSameQueryAgainIsPassedOver) {
  Bench bench;
  auto previous = std::make_shared<Bytes>();
  const RunCount c = bench.Run(
      [=](int n, std::uint32_t job) {
        const Bytes reply = JobStatusReply(AnswerValue(job, n));
        std::vector<Send> sends;
        if (n == 1) sends = {{0, *previous}, {30, reply}};
        if (n != 1) sends = {{n == 0 ? 0 : 60, reply}};
        *previous = reply;
        return sends;
      },
      {7, 7, 8});
  EXPECT_EQ(c.own, 3) << Describe(c);
  EXPECT_EQ(c.others, 0) << Describe(c);
}

// The same query asked again, and the server glues its copy of the last answer to the new one,
// before or behind it: the copy is passed over and the query gets its new answer, every time it
// is asked.
TEST(CommandLinkFromOutside, ACopyGluedToTheAnswerToTheSameQueryAgainIsPassedOver) {
  for (const bool copy_first : {true, false}) {
    Bench bench;
    auto previous = std::make_shared<Bytes>();
    const RunCount c = bench.Run(
        [=](int n, std::uint32_t job) {
          const Bytes reply = JobStatusReply(AnswerValue(job, n));
          Bytes glued = copy_first ? *previous : reply;
          const Bytes& tail = copy_first ? reply : *previous;
          glued.insert(glued.end(), tail.begin(), tail.end());
          *previous = reply;
          return std::vector<Send>{{0, glued}};
        },
        std::vector<std::uint32_t>(5, 7));
    EXPECT_EQ(c.own, 5) << (copy_first ? "copy first: " : "answer first: ") << Describe(c);
  }
}

// A server that answers in 150 ms and sends each answer again 5 ms later: the copy of the last
// answer comes 5 ms into the next query, and the link waits behind it longer than the server has
// been taking to answer, so no query takes the answer meant for the one before.
TEST(CommandLinkFromOutside, AServerSlowerThanTheSettleTimeLeavesNoQueryAnothersAnswer) {
  Bench bench;
  const RunCount c = bench.Run(
      [](int n, std::uint32_t job) {
        const Bytes reply = JobStatusReply(AnswerValue(job, n));
        return std::vector<Send>{{150, reply}, {155, reply}};
      },
      DistinctJobs(6));
  EXPECT_EQ(c.others, 0) << Describe(c);
  EXPECT_EQ(c.own, 6) << Describe(c);
}

// A server that answers at once and then, from the fourth query on, only after 250 ms, sending
// every answer again 5 ms later. The copies of the fast answers come 5 ms into the fourth query,
// and nothing else comes in the time the link waits behind them: the first copy is taken, as the
// format cannot tell it from an answer the same as an earlier one (README, "What it does not
// do"). The fourth query's own answer, late, comes first in the fifth, and is passed over for
// the fifth's own; every query after the fourth gets its own answer.
TEST(CommandLinkFromOutside, AServerTurningSlowerThanTheSettleTimeCostsOnlyTheQueryItsCopyLandsIn) {
  Bench bench;
  const std::vector<std::uint32_t> jobs = DistinctJobs(7);
  const RunCount c = bench.Run(
      [](int n, std::uint32_t job) {
        const Bytes reply = JobStatusReply(AnswerValue(job, n));
        const std::int64_t latency = n < 3 ? 0 : 250;
        return std::vector<Send>{{latency, reply}, {latency + 5, reply}};
      },
      jobs);
  EXPECT_EQ(c.wrong + c.lost, 0) << Describe(c);
  EXPECT_LE(c.others, 1) << Describe(c);
  ASSERT_EQ(c.outcomes.size(), jobs.size());
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    if (k == 3) continue;  // the copy of one of the first three answers, or its own
    EXPECT_EQ(c.outcomes[k].value, AnswerValue(jobs[k], static_cast<int>(k)))
        << "query " << k << ": " << Describe(c);
  }
}

// A stray byte (00, 10, D4 or FF) that comes 20 ms after an answer, while the link is idle: the
// next query finds it before its request and drops it, and gets its own answer, as the byte
// touched none.
TEST(CommandLinkFromOutside, AStrayByteBetweenExchangesCostsNoQuery) {
  for (const std::uint8_t value : {0x00, 0x10, 0xD4, 0xFF}) {
    Bench bench;
    const RunCount c = bench.Run(
        [=](int n, std::uint32_t job) {
          const Bytes reply = JobStatusReply(AnswerValue(job, n));
          if (n != 1) return std::vector<Send>{{0, reply}};
          return std::vector<Send>{{0, reply}, {20, Bytes{value}}};
        },
        DistinctJobs(4), 100);
    EXPECT_EQ(c.own, 4) << "stray " << int{value} << ": " << Describe(c);
  }
}

// An answer cut short by k bytes, then sent again whole in two sends, the first of them k bytes
// long (D4 B3 a b c, 5 ms, D4, 50 ms, B3 a b c d): the cut copy completed by the repeat's first
// bytes (D4 B3 a b c D4) is not handed over, the whole repeat is, and the next query is answered.
TEST(CommandLinkFromOutside, ACutAnswerIsNotCompletedByTheStartOfItsRepeat) {
  for (const int k : {1, 2, 4}) {
    Bench bench;
    const RunCount c = bench.Run(
        [=](int n, std::uint32_t job) {
          const Bytes reply = JobStatusReply(AnswerValue(job, n));
          return std::vector<Send>{{0, Bytes(reply.begin(), reply.end() - k)},
                                   {5, Bytes(reply.begin(), reply.begin() + k)},
                                   {55, Bytes(reply.begin() + k, reply.end())}};
        },
        DistinctJobs(3), 100);
    EXPECT_EQ(c.wrong + c.others, 0) << "cut by " << k << ": " << Describe(c);
    EXPECT_EQ(c.own, 3) << "cut by " << k << ": " << Describe(c);
  }
}

// A copy of an answer that the server sends in two pieces while the link is idle, its first
// three bytes 20 ms after the answer and the rest 60 ms after them, with the next query asked in
// between: the query waits for the line to stay quiet behind the piece, and gets its own answer.
TEST(CommandLinkFromOutside, ACopyInPiecesBetweenExchangesCostsNoQuery) {
  Bench bench;
  const RunCount c = bench.Run(
      [](int n, std::uint32_t job) {
        const Bytes reply = JobStatusReply(AnswerValue(job, n));
        if (n != 1) return std::vector<Send>{{0, reply}};
        return std::vector<Send>{{0, reply},
                                 {20, Bytes(reply.begin(), reply.begin() + 3)},
                                 {80, Bytes(reply.begin() + 3, reply.end())}};
      },
      DistinctJobs(4), 50);
  EXPECT_EQ(c.own, 4) << Describe(c);
}

// An answer held up on its way after its first four bytes (D4 B3 a b), and in the pause a copy
// of an acknowledgement (10 01) that came between the exchanges before, which makes a whole reply
// with them (D4 B3 a b 10 01); the rest (c d) comes 20 ms after the copy. That reply is not
// handed over: the rest behind it shows what it is, and the query is lost at most.
TEST(CommandLinkFromOutside, ACopyInsideAnAnswerHeldUpOnItsWayIsNotTakenWithIt) {
  Bench bench;
  const Bytes ack = {0x10, 0x01};
  const RunCount c = bench.Run(
      [=](int n, std::uint32_t job) {
        const Bytes reply = JobStatusReply(AnswerValue(job, n));
        if (n == 0) return std::vector<Send>{{0, reply}, {1, ack}};
        if (n != 1) return std::vector<Send>{{0, reply}};
        return std::vector<Send>{{0, Bytes(reply.begin(), reply.begin() + 4)},
                                 {5, ack},
                                 {25, Bytes(reply.begin() + 4, reply.end())}};
      },
      DistinctJobs(4), 20);
  EXPECT_EQ(c.wrong + c.others, 0) << Describe(c);
  ASSERT_EQ(c.outcomes.size(), 4U);
  EXPECT_TRUE(c.outcomes[0].answered && c.outcomes[2].answered && c.outcomes[3].answered)
      << Describe(c);
}

// An answer whose last bytes come 1 s after its first is handed over once it is whole, not after
// twice that pause more: a pause that long is the server's, not the pace of the line.
TEST(CommandLinkFromOutside, AnAnswerFinishedAfterAPauseIsHandedOverOnceWhole) {
  Bench bench;
  const RunCount c = bench.Run(
      [](int n, std::uint32_t job) {
        const Bytes reply = JobStatusReply(AnswerValue(job, n));
        return std::vector<Send>{{0, Bytes(reply.begin(), reply.begin() + 3)},
                                 {1000, Bytes(reply.begin() + 3, reply.end())}};
      },
      DistinctJobs(1));
  EXPECT_EQ(c.own, 1) << Describe(c);
  EXPECT_LT(c.slowest_ms, 1500) << Describe(c);
}

}  // namespace brennic::command_link_outside
