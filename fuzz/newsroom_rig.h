#pragma once

// The newsroom links as the console composes them, for the newsroom targets: a playlist per
// newsroom system (1 iNews, 2 KTRX, 3 MOS, 4 none), a logged-in operator, a manual clock and
// the MOS logs in the scratch folder. A new rig per input, so that no rundown outlives it.
// Below it, the runs the link targets send after their fuzzed bytes, and the one property each
// checks of what the reader read of them.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "console/foundation/privilege.h"
#include "console/newsroom/link_frame_reader.h"
#include "console/newsroom/newsroom_links.h"
#include "console/newsroom/newsroom_test_support.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace fuzz {

inline const platform::DataRoot& NewsroomDataRoot() {
  static const platform::DataRoot root = [] {
    const std::filesystem::path path = ScratchFolder() / "newsroom";
    std::filesystem::create_directories(path);
    return platform::DataRoot(QString::fromStdString(path.string()));
  }();
  return root;
}

struct NewsroomRig {
  // `modes`: bit 0 iNews in Unicode, bits 1..3 status return of playlists 1..3.
  explicit NewsroomRig(std::uint8_t modes) {
    users.slot[1].name = QStringLiteral("op");
    users.slot[1].privilege = foundation::kPrivilegeOperator;
    users.logged_in_user = 1;
    settings.INewsSettings.Unicode = (modes & 1) != 0;
    const std::int16_t systems[] = {0, newsroom::INews, newsroom::BraskOlympics, newsroom::Mos, 0};
    for (int p = 1; p <= 4; ++p) {
      settings.PlaylistSettings[static_cast<std::size_t>(p)].NewsSystem = systems[p];
      settings.PlaylistSettings[static_cast<std::size_t>(p)].StatusReturn = (modes >> p) & 1;
    }
    settings.MosSettings.NmgIp = QStringLiteral("127.0.0.1");
    newsroom::NewsroomOptions options;
    options.inews.port = 0;
    options.ktrx.port = 0;
    links = std::make_unique<newsroom::NewsroomLinks>(
        newsroom::NewsroomServices{
            store, settings, users, messages, panels, clock, NewsroomDataRoot(), {}},
        options);
  }

  // The operator picks File > News Link entry `entry` for the playlist; then the rows follow.
  // A bind merges the running order into the whole 1000-row playlist, which the operator does
  // now and then, not per message: a few per input reach every path, while a long run of them
  // would only turn into a false time-out.
  void Bind(int playlist, int entry) {
    if (binds_left_ == 0) return;
    --binds_left_;
    links->BindNewsLinkRundown(playlist, entry);
    links->BuildStoriesIfLinkChanged(playlist);
    links->MergeStoriesIntoPlaylist(playlist);
  }
  void Advance(std::int64_t ms) {
    clock.AdvanceMs(ms);
    links->Service();
  }

  platform::ManualClock clock{std::chrono::system_clock::from_time_t(1718000000)};
  rundown::RundownStore store;
  foundation::SettingsStore settings;
  foundation::UserTable users;
  newsroom::test::RecordedMessages messages;
  newsroom::test::SetPanels panels;
  std::unique_ptr<newsroom::NewsroomLinks> links;

 private:
  int binds_left_ = 4;
};

// What the link and MOS runs below share: the places of what a run holds, the reads it arrives
// in, and the check that what was read is what the run says.
struct Span {
  qsizetype from = 0;  // stream offsets
  qsizetype to = 0;
  bool operator==(const Span&) const = default;
};

struct RunRead {
  qsizetype end = 0;  // the stream offset the read ends at
  std::int64_t pause_ms = 0;
};

// Reads of the `size` bytes that end at random places, each after a pause: most short, a quiet
// time (`quiet_ms` or more) after some of the `boundaries` between what was sent and after
// `quiet_inside` (when not -1).
inline std::vector<RunRead> RandomReads(std::minstd_rand& random, qsizetype size,
                                        const std::vector<qsizetype>& boundaries,
                                        qsizetype quiet_inside, std::int64_t quiet_ms,
                                        const std::array<qsizetype, 3>& longest_reads) {
  std::vector<qsizetype> quiet;
  for (const qsizetype boundary : boundaries) {
    if (boundary < size && random() % 8 == 0) quiet.push_back(boundary);
  }
  if (quiet_inside >= 0) quiet.push_back(quiet_inside);
  std::sort(quiet.begin(), quiet.end());
  const qsizetype longest = longest_reads[random() % longest_reads.size()];
  std::vector<RunRead> reads;
  for (qsizetype at = 0; at < size;) {
    qsizetype end = std::min(size, at + 1 + static_cast<qsizetype>(random()) % longest);
    const auto next_quiet = std::upper_bound(quiet.begin(), quiet.end(), at);
    if (next_quiet != quiet.end()) end = std::min(end, *next_quiet);
    const bool after_quiet = std::binary_search(quiet.begin(), quiet.end(), at);
    reads.push_back({end, after_quiet ? quiet_ms + static_cast<std::int64_t>(random() % 1000)
                                      : static_cast<std::int64_t>(random() % 50)});
    at = end;
  }
  return reads;
}

// The ends of the reads, stretch by stretch between quiet times.
inline std::vector<std::vector<qsizetype>> Stretches(const std::vector<RunRead>& reads,
                                                     std::int64_t quiet_ms) {
  std::vector<std::vector<qsizetype>> stretches;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (i == 0 || reads[i].pause_ms >= quiet_ms) stretches.emplace_back();
    stretches.back().push_back(reads[i].end);
  }
  return stretches;
}

// After whatever the fuzzed reads left in `reader`, the connection stays quiet, so that nothing
// waits. Then the bytes arrive in their reads and the connection is quiet again: the reader
// never holds more than its bound and holds nothing at the end. Returns what was read before
// the run and what the run read.
template <class Reader>
auto FeedRun(NewsroomRig& rig, Reader& reader, const QByteArray& bytes,
             const std::vector<RunRead>& reads, std::int64_t quiet_ms) {
  rig.clock.AdvanceMs(quiet_ms);
  auto before = reader.Expire(rig.clock.MonotonicMs());
  FUZZ_CHECK(reader.Buffered() == 0);
  decltype(before) read;
  qsizetype at = 0;
  for (const RunRead& piece : reads) {
    rig.clock.AdvanceMs(piece.pause_ms);
    // The link's tick may or may not have come round in a quiet time.
    if (piece.pause_ms >= quiet_ms && piece.pause_ms % 2 == 0) {
      read += reader.Expire(rig.clock.MonotonicMs());
    }
    read +=
        reader.Append(QByteArrayView(bytes).sliced(at, piece.end - at), rig.clock.MonotonicMs());
    FUZZ_CHECK(reader.Buffered() <= reader.Bound());
    at = piece.end;
  }
  rig.clock.AdvanceMs(quiet_ms);
  read += reader.Expire(rig.clock.MonotonicMs());
  FUZZ_CHECK(reader.Buffered() == 0);
  return std::make_pair(before, read);
}

// What was read of a run: every one of the `untouched` spans once and in order, but those
// `excused`, which may or may not be read; besides them, each where the stream order puts it,
// only spans `allowed` says may be read.
inline bool ReadInStreamOrder(const QByteArray& bytes, const std::vector<Span>& untouched,
                              const std::vector<bool>& excused,
                              const std::function<bool(const Span&)>& allowed,
                              const QList<QByteArray>& read) {
  const std::size_t count = untouched.size();
  auto must_from = [&](std::size_t i) {
    while (i < count && excused[i]) ++i;
    return i;
  };
  qsizetype cursor = 0;
  std::size_t next = 0;
  for (const QByteArray& item : read) {
    const std::size_t must = must_from(next);
    const qsizetype limit = must < count ? untouched[must].from : bytes.size();
    auto is = [&](const Span& span) {
      return span.to - span.from == item.size() &&
             QByteArrayView(bytes).sliced(span.from, item.size()) == item;
    };
    if (must < count && untouched[must].from >= cursor && is(untouched[must])) {
      cursor = untouched[must].to;
      next = must + 1;
      continue;
    }
    qsizetype at = -1;
    for (qsizetype from = cursor; at < 0; ++from) {
      from = bytes.indexOf(item, from);
      if (from < 0 || from + item.size() > limit) break;
      const Span span{from, from + item.size()};
      bool ok = allowed(span);
      for (std::size_t i = next; i < must; ++i) ok = ok || untouched[i] == span;
      if (ok) at = from;
    }
    if (at < 0) return false;
    cursor = at + item.size();
    while (next < count && untouched[next].from < cursor) ++next;
  }
  return must_from(next) == count;
}

// A run of frames as a client may send it, from a fuzzed seed: frames of any command byte whose
// headers and payloads are drawn from every byte value (in most runs dense with the type byte
// and letters, so that header look-alikes abound), with at most one disturbance among them:
// stray bytes, a count short of its frame, a frame cut short of its count (which runs into the
// next frame, or into its own whole repeat), or a quiet time inside a frame. The disturbance
// may end the run.
struct LinkRun {
  QByteArray bytes;
  // The frames no disturbance touches, in stream order.
  std::vector<Span> untouched;
  // The disturbance's own bytes (the stray bytes, or the spoilt frame), and with them the frame
  // a cut frame runs into, which may be read whole or lost; a repeat is untouched.
  Span bad;
  qsizetype disturbed_to = 0;
  // The cut frame is a copy of the frame behind it.
  bool cut_copy = false;
  std::vector<RunRead> reads;
};

inline LinkRun MakeLinkRun(std::uint32_t seed, const newsroom::LinkFrameRule& rule) {
  std::minstd_rand random(seed);
  const bool dense = random() % 4 != 0;
  auto draw = [&](qsizetype size) {
    QByteArray bytes(size, '\0');
    for (char& c : bytes) {
      const unsigned kind = dense ? random() % 4 : 2;
      c = kind == 0   ? rule.type
          : kind == 1 ? static_cast<char>('A' + random() % 26)
                      : static_cast<char>(random());
    }
    return bytes;
  };
  auto set_count = [&](QByteArray& frame, qsizetype count) {
    frame[0] = static_cast<char>(count >> 8);
    frame[1] = static_cast<char>(count & 0xFF);
  };
  auto frame = [&] {
    QByteArray f = draw(rule.header_size) + draw(static_cast<qsizetype>(random() % 200));
    set_count(f, f.size() - rule.header_size);
    f[rule.type_offset] = rule.type;
    return f;
  };

  LinkRun run;
  std::vector<qsizetype> boundaries;
  auto add = [&](const QByteArray& bytes, bool untouched) {
    if (untouched) run.untouched.push_back({run.bytes.size(), run.bytes.size() + bytes.size()});
    run.bytes += bytes;
    boundaries.push_back(run.bytes.size());
  };
  for (unsigned n = random() % 8; n > 0; --n) add(frame(), true);
  run.bad.from = run.bytes.size();
  qsizetype quiet_inside = -1;
  bool runs_into_next = false;
  QByteArray repeat;
  switch (random() % 5) {
    case 0:
      break;
    case 1:
      add(draw(1 + static_cast<qsizetype>(random() % 8)), false);
      break;
    case 2: {
      const qsizetype short_by = 1 + static_cast<qsizetype>(random() % 7);
      QByteArray f = frame() + draw(short_by);
      set_count(f, f.size() - rule.header_size - short_by);
      add(f, false);
      break;
    }
    case 3: {
      const QByteArray f = frame();
      // A copy may be cut anywhere behind its type byte; another frame's count by a few bytes.
      run.cut_copy = random() % 2 == 0;
      const qsizetype most = f.size() - rule.type_offset - 1;
      const qsizetype cut = run.cut_copy ? 1 + static_cast<qsizetype>(random()) % most
                                         : std::min(1 + static_cast<qsizetype>(random() % 7), most);
      add(f.chopped(cut), false);
      if (run.cut_copy) repeat = f;
      runs_into_next = true;
      break;
    }
    default: {
      const QByteArray f = frame();
      quiet_inside = run.bytes.size() + 1 + static_cast<qsizetype>(random() % (f.size() - 1));
      add(f, false);
      break;
    }
  }
  run.bad.to = run.bytes.size();
  if (runs_into_next) add(run.cut_copy ? repeat : frame(), run.cut_copy);
  run.disturbed_to = run.bytes.size();
  for (unsigned n = random() % 9; n > 0; --n) add(frame(), true);
  run.reads = RandomReads(random, run.bytes.size(), boundaries, quiet_inside,
                          newsroom::kStuckFrameMs, {8, 64, 512});
  return run;
}

// Where the reader's rules leave no way to tell a place that starts no frame of the run from one
// that does: the frames of the run such a place may cost, and the frames it may be read as.
struct RunLeeway {
  std::vector<bool> excused;
  std::vector<Span> takeable;
};

// Between two quiet times the reader is in step at the first byte; the disturbance may put it
// in doubt from its first byte on, and about the frame that ends there. From there a place that
// starts no frame of the run may be taken:
// - in step, when its count ends on a type byte, within a type offset of where a read ends, or
//   on a short tail and a type byte: a whole frame with a short tail looks no different. A
//   repeat of its header inside it, once whole, is read in its place instead;
// - in step, when its count ends on no header and the first place inside it with a whole chain
//   may not win over it (below), as when that is a frame of the run in its payload that its end
//   falls in: the frames of the run it covers are then its payload;
// - in doubt, at a place inside that frame (or inside the frame of the run that ends at the
//   disturbance) that may win over it (one in its header, one whose header its end cuts, one
//   whose frame ends inside it), and out of step at any place, when its chain of counts,
//   through places with the type byte, ends exactly where a read ends (or, at a quiet time,
//   within a type offset of that end), or meets a frame of the run: such a chain cannot be told
//   from frames;
// - out of step, a chain whose last count ends on bytes that start no frame (or, at a quiet
//   time, on a frame that cannot be finished): frames followed by stray bytes look no
//   different. Such a chain never holds the start of a frame of the run, which would win.
// Then the reader goes on in step where the place's frames end. Places are judged in stream
// order, so none behind a frame of the run in the same search is ever judged.
inline RunLeeway LeewayOf(const LinkRun& run, const newsroom::LinkFrameRule& rule) {
  RunLeeway leeway{std::vector<bool>(run.untouched.size(), false), {}};
  if (run.bad.from == run.bad.to) return leeway;
  const QByteArray& bytes = run.bytes;
  const qsizetype t = rule.type_offset;
  const qsizetype h = rule.header_size;
  // Where frames of the run start: the untouched ones, and the one a cut frame runs into.
  std::vector<qsizetype> starts;
  for (const Span& frame : run.untouched) starts.push_back(frame.from);
  if (run.bad.to < run.disturbed_to && !run.cut_copy) {
    starts.insert(std::upper_bound(starts.begin(), starts.end(), run.bad.to), run.bad.to);
  }
  auto is_start = [&](qsizetype at) {
    return std::binary_search(starts.begin(), starts.end(), at);
  };
  auto take = [&](qsizetype from, qsizetype to) {
    leeway.takeable.push_back({from, to});
    for (std::size_t i = 0; i < run.untouched.size(); ++i) {
      if (run.untouched[i].from < to && run.untouched[i].to > from) leeway.excused[i] = true;
    }
  };
  auto end_of = [&](qsizetype at) {
    return at + h +
           ((static_cast<unsigned char>(bytes[at]) << 8) |
            static_cast<unsigned char>(bytes[at + 1]));
  };

  qsizetype s0 = 0;
  for (const std::vector<qsizetype>& ends : Stretches(run.reads, newsroom::kStuckFrameMs)) {
    const qsizetype stretch_start = std::exchange(s0, ends.back());
    const qsizetype stretch_end = ends.back();
    const qsizetype from = std::max(run.bad.from, stretch_start);
    if (from >= std::min(run.disturbed_to, stretch_end)) continue;
    auto type_at = [&](qsizetype at, qsizetype known) {
      return at + t < known && bytes[at + t] == rule.type;
    };
    auto next_start = [&](qsizetype at) {
      const auto next = std::upper_bound(starts.begin(), starts.end(), at);
      return next == starts.end() ? stretch_end : std::min(*next, stretch_end);
    };
    auto read_end_from = [&](qsizetype at) {
      return *std::lower_bound(ends.begin(), ends.end(), at);
    };
    // Whether a whole frame in step whose count ends at `end` may be taken, and whether it may
    // be in doubt, with the bytes up to `known`: taken at once, or perhaps once a frame behind
    // a short tail proves whole or broken.
    auto in_step_outcome = [&](qsizetype end, qsizetype known) {
      bool accept = end + t >= known || type_at(end, known);
      bool doubt = !accept;
      bool behind_a_tail = false;
      for (qsizetype tail = end + 1; doubt && tail <= end + t; ++tail) {
        if (tail + t >= known) {
          accept = true;
          doubt = behind_a_tail;
          break;
        }
        if (type_at(tail, known)) accept = behind_a_tail = true;
      }
      return std::make_pair(accept, doubt);
    };
    // Whether a place inside the whole frame [at, end) may win over it once it is in doubt: a
    // place in its header, one whose header its end cuts, or one whose frame ends inside it.
    auto may_win = [&](qsizetype at, qsizetype end, qsizetype place) {
      return type_at(place, stretch_end) &&
             (place < at + h || place > end - h || end_of(place) < end);
    };
    // The first repeat of the header of the whole frame [at, end) that the bytes up to `known`
    // show: its place once its frame is whole, -2 while it is still arriving, -1 for none.
    auto repeat = [&](qsizetype at, qsizetype end, qsizetype known) {
      for (qsizetype place = at + 1; place < std::min(end, known - t); ++place) {
        const qsizetype length = std::min(h, known - place);
        if (bytes[place + t] != rule.type || QByteArrayView(bytes).sliced(place, length) !=
                                                 QByteArrayView(bytes).sliced(at, length)) {
          continue;
        }
        if (place + (end - at) <= known) return place;
        return known == stretch_end ? qsizetype{-1} : qsizetype{-2};
      }
      return qsizetype{-1};
    };
    struct Region {
      Span span;
      // The frame in doubt whose inside this is, or an empty span out of step.
      Span doubt;
    };
    std::vector<qsizetype> in_step = {from};
    std::vector<Region> regions;
    for (const qsizetype start : starts) {
      if (start < stretch_start || end_of(start) != from || from > stretch_end) continue;
      if (in_step_outcome(from, read_end_from(from)).second) {
        regions.push_back({{start + 1, from}, {start, from}});
      }
    }
    // The frames of a chain from `at` whole at `known`, up to where it meets a frame of the
    // run; none when it is not whole there.
    auto chain_at = [&](qsizetype at, qsizetype known, bool final) {
      std::vector<Span> frames;
      for (qsizetype place = at;;) {
        const qsizetype end = end_of(place);
        const bool whole = end == known || (final && end < known && end + t >= known);
        if (!whole && (end > known || end + t >= known || !type_at(end, known)))
          return std::vector<Span>();
        frames.push_back({place, end});
        if (whole || is_start(end)) return frames;
        place = end;
      }
    };
    auto whole_somewhere = [&](qsizetype at) {
      for (const qsizetype known : ends) {
        if (!chain_at(at, known, known == stretch_end).empty()) return true;
      }
      return false;
    };
    // A place taken on a chain whole at `known`: its frames, and the reader goes on in step
    // where the chain ends.
    auto take_chain = [&](qsizetype at, qsizetype known, bool final) {
      const std::vector<Span> frames = chain_at(at, known, final);
      if (frames.empty()) return;
      for (const Span& frame : frames) take(frame.from, frame.to);
      if (const qsizetype end = frames.back().to; !is_start(end) && end < stretch_end) {
        in_step.push_back(end);
      }
    };
    // Out of step, a chain of whole frames whose last count ends on bytes that start no frame,
    // or, at the quiet, on a frame that cannot be finished: its frames, and out of step behind.
    auto take_pending = [&](qsizetype at) {
      std::vector<Span> frames;
      qsizetype place = at;
      while (type_at(place, stretch_end) && end_of(place) <= stretch_end) {
        frames.push_back({place, end_of(place)});
        place = end_of(place);
      }
      if (frames.empty() || place + t >= stretch_end) return;
      for (const Span& frame : frames) {
        for (const qsizetype start : starts) {
          if (start > frame.from && start < frame.to) return;
        }
      }
      for (const Span& frame : frames) leeway.takeable.push_back(frame);
    };
    const std::size_t size = static_cast<std::size_t>(stretch_end - stretch_start + 1);
    std::vector<bool> stepped(size, false);
    std::vector<bool> judged(size, false);
    std::vector<bool> judged_out_of_step(size, false);
    for (bool changed = true; changed;) {
      changed = false;
      while (!in_step.empty()) {
        const qsizetype at = in_step.back();
        in_step.pop_back();
        if (at >= stretch_end || stepped[static_cast<std::size_t>(at - stretch_start)] ||
            is_start(at)) {
          continue;
        }
        stepped[static_cast<std::size_t>(at - stretch_start)] = true;
        changed = true;
        const qsizetype next = next_start(at);
        if (!type_at(at, stretch_end) || end_of(at) > stretch_end) {
          regions.push_back({{at + 1, next}, {}});
          continue;
        }
        const qsizetype end = end_of(at);
        // The decision waits while a repeat of the header is still arriving.
        qsizetype known = read_end_from(end);
        qsizetype repeat_at = repeat(at, end, known);
        for (auto read = std::lower_bound(ends.begin(), ends.end(), known);
             repeat_at == -2 && ++read != ends.end();) {
          known = *read;
          repeat_at = repeat(at, end, known);
        }
        if (repeat_at >= 0) {
          in_step.push_back(repeat_at);
          continue;
        }
        const auto [accept, doubt] = in_step_outcome(end, known);
        if (accept) {
          take(at, end);
          in_step.push_back(end);
        }
        if (doubt) {
          regions.push_back({{at + 1, end}, {at, end}});
          // The first frame of the run inside it decides, if no place before it does: a
          // whole chain from a place in its payload that straddles its end keeps it.
          const auto first = std::upper_bound(starts.begin(), starts.end(), at);
          const qsizetype first_at = first == starts.end() ? end : std::min(*first, end);
          bool kept = first_at == end || !may_win(at, end, first_at);
          for (qsizetype place = at + 1; !kept && place < first_at; ++place) {
            kept =
                type_at(place, stretch_end) && !may_win(at, end, place) && whole_somewhere(place);
          }
          if (kept) {
            take(at, end);
            in_step.push_back(end);
          }
        }
      }
      for (std::size_t r = 0; r < regions.size(); ++r) {
        const Region region = regions[r];
        const qsizetype region_from = std::max(region.span.from, stretch_start);
        const auto first_start = std::lower_bound(starts.begin(), starts.end(), region_from);
        qsizetype region_to = std::min(region.span.to, stretch_end);
        if (first_start != starts.end()) region_to = std::min(region_to, *first_start);
        const bool out_of_step = region.doubt.from == region.doubt.to;
        for (qsizetype at = region_from; at < region_to; ++at) {
          const std::size_t index = static_cast<std::size_t>(at - stretch_start);
          if (is_start(at) || !type_at(at, stretch_end)) continue;
          if (out_of_step && !judged_out_of_step[index]) {
            judged_out_of_step[index] = true;
            changed = true;
            take_pending(at);
          }
          if (judged[index]) continue;
          if (!out_of_step && !may_win(region.doubt.from, region.doubt.to, at)) continue;
          judged[index] = true;
          changed = true;
          for (const qsizetype known : ends) {
            // A frame before the disturbance is in doubt only once bytes of it have come.
            if (at < from && known <= from) continue;
            take_chain(at, known, false);
          }
          take_chain(at, stretch_end, true);
        }
      }
    }
  }
  return leeway;
}

// Every frame no disturbance touches is read once and in order, but those excused; besides
// them only frames cut out of the disturbance's own bytes, the frame a cut frame runs into,
// and frames the leeway allows. Nothing inside a cut copy is read, unless a quiet time before
// its repeat is whole gave the copy up, its repeat unseen.
inline bool ReadAsTheRunSays(const LinkRun& run, const QList<QByteArray>& read,
                             const newsroom::LinkFrameRule& rule) {
  const RunLeeway leeway = LeewayOf(run, rule);
  bool given_up = !run.cut_copy;
  for (std::size_t i = 1; i < run.reads.size(); ++i) {
    const qsizetype at = run.reads[i - 1].end;
    given_up = given_up || (run.reads[i].pause_ms >= newsroom::kStuckFrameMs && at > run.bad.from &&
                            at < run.disturbed_to);
  }
  auto allowed = [&](const Span& span) {
    return (given_up && span.from >= run.bad.from && span.to <= run.bad.to) ||
           span == Span{run.bad.to, run.disturbed_to} ||
           std::find(leeway.takeable.begin(), leeway.takeable.end(), span) != leeway.takeable.end();
  };
  return ReadInStreamOrder(run.bytes, run.untouched, leeway.excused, allowed, read);
}

// The run read by the link's frame reader after whatever the fuzzed reads left in it, read as
// it must be. Returns every frame read, for the link.
inline QList<QByteArray> ReadRunAfterFuzzedBytes(NewsroomRig& rig,
                                                 newsroom::LinkFrameReader& reader,
                                                 const LinkRun& run,
                                                 const newsroom::LinkFrameRule& rule) {
  const auto [before, read] = FeedRun(rig, reader, run.bytes, run.reads, newsroom::kStuckFrameMs);
  FUZZ_CHECK(ReadAsTheRunSays(run, read, rule));
  return before + read;
}

}  // namespace fuzz
