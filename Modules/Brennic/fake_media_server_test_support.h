#pragma once

// A scripted video server for the library's tests, in plain C++ with threads of its own (so a
// test may block in Connect while it answers). It listens on an ephemeral command port and on
// that port + 3 for data connections, answers every command of the command service from a clip
// store, runs job scripts, ties a data connection to a transfer by the address and port the
// client names, and streams records that the tests build with the encoder of
// ostrel_encoder_test_support.h. Faults are injected through the responder hook and the
// transfer scripts: negative acknowledgements, dropped links, unsolicited bytes, stalls, peers
// that stop reading, damaged records.
//
// Nothing of the library is linked: the server frames requests with its own copy of the length
// rules, so a fault on either side shows.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brennic::testing {

using Key = std::array<std::uint8_t, 8>;

// A key from up to eight characters, zero-padded.
Key KeyOf(const std::string& text);

struct TransferRequest {
  enum class Kind { kMedia, kUserRead, kUserWrite };
  Kind kind = Kind::kMedia;
  Key key{};
  std::uint32_t address = 0;  // network order, as the client sent it
  std::uint16_t port = 0;     // network order
  std::uint8_t flags = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint16_t extra = 0;  // the third value of a user-data write
  std::uint32_t job = 0;
};

// The server's end of one data connection, as a transfer script sees it.
class DataLink {
 public:
  virtual ~DataLink() = default;
  virtual bool Send(const std::string& bytes) = 0;
  // Everything the client sends until it closes (or the time-out passes).
  virtual std::string ReceiveUntilClosed(int timeout_ms) = 0;
  virtual void Close() = 0;
  // The job's status as the client's queries will see it. A script that sets none gets 1 when
  // it returns.
  virtual void SetJobStatus(std::uint32_t status) = 0;
  // True once the server shuts down: long scripts leave then.
  virtual bool Stopping() const = 0;
};

using TransferScript = std::function<void(const TransferRequest&, DataLink&)>;

struct FakeClip {
  Key key{};
  std::string name;  // 8-bit name for the name commands
  std::array<std::uint8_t, 95> id_data{};
  bool status_present = true;
  std::uint16_t status_value = 0;
  std::map<std::uint8_t, std::string> fields;  // field code -> bytes as the server sends them
  std::uint8_t audio_bits = 16;
  std::uint32_t audio_mask = 3;
  std::map<std::uint8_t, std::uint32_t> values;                // QueryIdValue selector -> value
  std::vector<std::pair<std::uint32_t, std::uint32_t>> marks;  // in, out time-code words
  std::string user_data;    // archive bytes sent on user-data reads; writes replace it
  TransferScript transfer;  // media transfers of this clip; the server's script when empty
};

struct ServerSettings {
  std::uint8_t device_type = 0x00;  // bit 0: 625-line
  std::uint8_t max_id_length = 64;  // 64: wide names of 32 characters
  std::uint32_t description_limit = 1024;
  std::string identity = "QWLX media server";
  std::uint32_t create_job_status = 1;  // final status of create and name jobs
  std::uint32_t media_job_initial_status = 0;
};

class FakeMediaServer {
 public:
  FakeMediaServer();
  ~FakeMediaServer();
  FakeMediaServer(const FakeMediaServer&) = delete;
  FakeMediaServer& operator=(const FakeMediaServer&) = delete;

  std::uint16_t command_port() const { return command_port_; }
  std::uint16_t data_port() const { return static_cast<std::uint16_t>(command_port_ + 3); }

  void Configure(const std::function<void(ServerSettings&)>& change);
  void AddClip(FakeClip clip);
  // Runs `change` on a stored clip under the server's lock; false when the key is unknown.
  bool UpdateClip(const Key& key, const std::function<void(FakeClip&)>& change);
  std::optional<FakeClip> Clip(const Key& key) const;
  void SetTransferScript(TransferScript script);

  // Consulted before the built-in answers: a reply to send (empty: send nothing), or nullopt
  // for the built-in answer.
  using Responder = std::function<std::optional<std::string>(const std::string& request)>;
  void SetResponder(Responder responder);
  // The responder's next reply goes out in two parts on its connection: its first `head_bytes`
  // at once, the rest once `release` holds, as a reply held up on its way.
  void HoldBackNextReply(std::size_t head_bytes, std::function<bool()> release);
  // The responder's next reply goes out one byte at a time, `min_gap_ms` to `max_gap_ms` apart,
  // as over a line that delivers slowly.
  void TrickleNextReply(int min_gap_ms, int max_gap_ms);
  // Every reply from now on goes out so (0 and 0: at once again).
  void TrickleReplies(int min_gap_ms, int max_gap_ms);
  // From now on every reply goes out again `delay_ms` after it has gone out whole, as from a
  // server that repeats its answers (0: no more copies).
  void RepeatReplies(int delay_ms);
  // From now on a send waits while the one before it is not acknowledged, and goes out with what
  // else waited once it is, as over a connection that coalesces small sends: the client
  // acknowledges with its next request, or by itself `ack_delay_ms` after a send (0: every send
  // goes out at once again).
  void CoalesceSends(int ack_delay_ms);
  // The copies that have gone on their way (or wait with what waits for an acknowledgement)
  // since the server started: a copy counted after a moment was sent after it.
  int CopiesSent() const { return copies_sent_.load(); }
  // The next `count` requests get a negative acknowledgement with `code`.
  void NakNext(std::uint8_t code, int count = 1);
  // Closes every command connection now.
  void DropCommandConnections();
  // Sends bytes nobody asked for on every command connection.
  void SendUnsolicited(const std::string& bytes);
  // While set the command port is closed, as on a server that is down.
  void RefuseCommandConnections(bool refuse);

  std::vector<std::string> Requests() const;
  // Requests whose first two bytes are cmd1 cmd2.
  std::vector<std::string> RequestsOf(std::uint8_t cmd1, std::uint8_t cmd2) const;
  void ClearRequests();
  int CommandConnectionsAccepted() const { return accepted_.load(); }
  int OpenCommandConnections() const;
  std::vector<TransferRequest> Transfers() const;
  std::uint32_t JobStatus(std::uint32_t job) const;
  // Waits until `predicate` holds on the server's view (polled), up to the time-out.
  bool WaitFor(const std::function<bool()>& predicate, int timeout_ms = 2000) const;

 private:
  struct Connection;
  struct DataConnection;
  class Link;

  void AcceptCommands();
  void AcceptData();
  void Serve(std::shared_ptr<Connection> connection);
  // Sends the copies of a connection as they come due, and its acknowledgements that come by
  // themselves.
  void PaceLine(std::shared_ptr<Connection> connection);
  // A send of the server's, as the connection's line treats it.
  bool Post(Connection& c, const std::string& bytes, int ack_delay_ms);
  // The client's acknowledgement of what was sent: what waited for it goes out.
  void Acknowledge(Connection& c, int ack_delay_ms);
  std::optional<std::string> Answer(const std::string& request);
  std::string StartTransfer(TransferRequest request);
  void RunTransfer(TransferRequest request, TransferScript script);
  std::uint32_t NewJob(std::uint32_t status);
  FakeClip* Find(const Key& key);

  mutable std::mutex lock_;
  std::condition_variable data_arrived_;
  std::atomic<bool> stopping_{false};
  int command_listener_ = -1;
  int data_listener_ = -1;
  std::uint16_t command_port_ = 0;
  std::thread command_acceptor_;
  std::thread data_acceptor_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<Connection>> connections_;
  std::vector<std::shared_ptr<DataConnection>> data_connections_;
  std::atomic<int> accepted_{0};
  bool refuse_ = false;

  ServerSettings settings_;
  std::map<Key, FakeClip> clips_;
  std::map<std::string, Key> names_;
  TransferScript default_script_;
  Responder responder_;
  struct HeldReply {
    std::size_t head_bytes = 0;
    std::function<bool()> release;
  };
  std::optional<HeldReply> held_reply_;
  struct Trickle {
    int min_gap_ms = 0;
    int max_gap_ms = 0;
  };
  std::optional<Trickle> trickle_next_;
  std::optional<Trickle> trickle_all_;
  std::uint32_t trickle_seed_ = 1;
  bool SendReply(Connection& c, const std::string& bytes, const std::optional<Trickle>& trickle);
  int repeat_ms_ = 0;
  int ack_delay_ms_ = 0;
  std::atomic<int> copies_sent_{0};
  int nak_count_ = 0;
  std::uint8_t nak_code_ = 0;
  std::vector<std::string> requests_;
  std::vector<TransferRequest> transfers_;
  std::map<std::uint32_t, std::uint32_t> jobs_;
  std::map<std::uint32_t, Key> job_results_;
  std::uint32_t next_job_ = 100;
  std::uint32_t next_made_id_ = 1;
};

}  // namespace brennic::testing
