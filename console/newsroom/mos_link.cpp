/*
 * Runs the two connections to a MOS gateway and keeps the running-order store in step with what
 * arrives on them. Socket signals feed received bytes into a buffer per direction, and whole
 * messages go from there to the log and then to a handler that updates the store and may answer.
 * Service must be called regularly, since connecting, listening, dropping failed sockets and
 * sending running-order requests all happen in its ticks. On the outgoing side the work is a
 * chain: the connection asks for the configuration, its arrival triggers the request for all
 * running orders, and the ticks then request each one's stories.
 */
#include "console/newsroom/mos_link.h"

#include <QDateTime>

#include "console/foundation/common_helpers.h"
#include "console/foundation/timecode.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace newsroom {

namespace {

const QString kMosLogFolder = QStringLiteral("C:\\MOS LOGS\\");
const QString kCrLf = QStringLiteral("\r\n");

bool Contains(const QString& message, const char16_t* text) {
  return message.contains(QStringView(text));
}

}  // namespace

// Reads the digits up to the first other character, so " 10541/tcp" gives 10541. "70000" gives 0
// because it exceeds 65535, and "123456" gives 0 because it has more than five digits. Callers
// take 0 as no port.
quint16 MosPortNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype digits = 0;
  while (digits < trimmed.size() && trimmed[digits].isDigit()) ++digits;
  if (digits == 0 || digits > 5) return 0;
  const uint value = trimmed.left(digits).toUInt();
  return value <= 65535 ? static_cast<quint16>(value) : 0;
}

MosLink::MosLink(NewsLinkContext context, const platform::Clock& clock,
                 const platform::DataRoot& data, MosLinkOptions options, LinkLogSink log,
                 QObject* parent)
    : QObject(parent),
      context_(context),
      clock_(clock),
      data_(data),
      options_(std::move(options)),
      log_(std::move(log)) {
  const std::int64_t now = clock_.MonotonicMs();
  // Nothing is connected or listened on here; the first tick of each direction falls due one
  // interval later.
  next_in_due_ = now + kMosTickMs;
  next_out_due_ = now + kMosTickMs;
  connect(&out_, &QTcpSocket::connected, this, &MosLink::OnOutConnected);
  connect(&out_, &QTcpSocket::readyRead, this, &MosLink::OnOutReadyRead);
  connect(&out_, &QTcpSocket::disconnected, this, &MosLink::OnOutDisconnected);
  connect(&out_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    // A close by the gateway is handled as such; anything else waits for the tick to close.
    if (error != QAbstractSocket::RemoteHostClosedError) out_failed_ = true;
  });
  connect(&in_server_, &QTcpServer::newConnection, this, &MosLink::OnNewInConnection);
}

MosLink::~MosLink() {
  // Signals are cut before the abort, because the disconnected signal would otherwise run a
  // handler of an object that is being destroyed.
  out_.disconnect(this);
  out_.abort();
  if (in_) {
    in_->disconnect(this);
    in_->abort();
  }
}

bool MosLink::SettingsComplete() const {
  const foundation::MosSettings& s = context_.settings.MosSettings;
  return !s.NmgIp.isEmpty() && MosPortNumber(s.NmgPort) > 0 && !s.MosId.isEmpty() &&
         !s.NcsId.isEmpty();
}

quint16 MosLink::ListenPort() const {
  return options_.listen_port != 0 ? options_.listen_port
                                   : MosPortNumber(context_.settings.MosSettings.NmgPort);
}

bool MosLink::InConnected() const { return in_ && in_->state() == QAbstractSocket::ConnectedState; }

void MosLink::Service() {
  const std::int64_t now = clock_.MonotonicMs();
  // A message held behind a start that never ended is read once the gateway has been quiet.
  if (now >= next_in_due_) {
    // Keeps the rhythm when slightly late but does not replay missed ticks. A tick due at 5000 and
    // run at 5200 is next due at 6000; run at 8000, it is next due at 8001.
    next_in_due_ = std::max(next_in_due_ + kMosTickMs, now + 1);
    // Expired messages are handled before the tick, while the socket they may have to be answered
    // on has not yet been dropped by it.
    ReadIn(in_buffer_.Expire(now));
    TickIn();
  }
  if (now >= next_out_due_) {
    next_out_due_ = std::max(next_out_due_ + kMosTickMs, now + 1);
    ReadOut(out_buffer_.Expire(now));
    TickOut();
  }
}

void MosLink::TickIn() {
  if (!context_.settings.MosSettings.Enable) return;
  if (in_) {
    // A dead connection is only cleared away in this tick. Listening resumes in the next one, when
    // in_ is null and the listener is still closed.
    if (in_failed_ || in_->state() != QAbstractSocket::ConnectedState) {
      in_->disconnect(this);
      in_->abort();
      in_->deleteLater();
      in_ = nullptr;
      in_failed_ = false;
    }
    return;
  }
  if (in_server_.isListening() || !SettingsComplete()) return;
  // The listen call stands first in the condition so that it is tried even without a log sink.
  // After a failure the server is still not listening, so each later tick tries again.
  if (!in_server_.listen(options_.listen_address, ListenPort()) && log_) {
    log_(QStringLiteral("MOS link cannot listen on port %1: %2")
             .arg(ListenPort())
             .arg(in_server_.errorString()));
  }
}

void MosLink::TickOut() {
  if (!context_.settings.MosSettings.Enable) return;
  // The failed socket is reset in this tick and connected again in a later one, once its state is
  // unconnected.
  if (out_failed_) {
    out_failed_ = false;
    out_.abort();
    return;
  }
  switch (out_.state()) {
    case QAbstractSocket::UnconnectedState:
      if (SettingsComplete()) {
        const foundation::MosSettings& s = context_.settings.MosSettings;
        out_.connectToHost(s.NmgIp, MosPortNumber(s.NmgPort));
      }
      return;
    case QAbstractSocket::ConnectedState:
      break;
    // A connection still being set up or closed is left alone until a later tick.
    default:
      return;
  }
  // Sends at most one request per tick, for the first running order in use that has an ID and has
  // not been requested. Requested is set at once so that the next tick moves on to another.
  for (int i = 0; i <= store_.HighestIndex(); ++i) {
    MosRunningOrder* ro = store_.Entry(i);
    if (ro->InUse == 0 || ro->Requested != 0 || ro->RoId.isEmpty()) continue;
    ro->Requested = -1;
    SendOut(BuildMosRoReq(ro->RoId));
    register_countdown_ = 10;
    break;
  }
  // A request sets the counter to 10 and the same tick lowers it to 9. Nine ticks later it is 0,
  // and the tick after that registers. The value 100 then parks it: neither branch applies until
  // another request sets it back to 10.
  if (register_countdown_ == 0) {
    SendOut(BuildMosClientRegister());
    register_countdown_ = 100;
  } else if (register_countdown_ <= 10) {
    --register_countdown_;
  }
}

void MosLink::OnOutConnected() {
  // Drops any partial message of the previous connection, which would otherwise be joined to the
  // first bytes of this one.
  out_buffer_.Clear();
  SendOut(BuildMosReqConfig());
}

void MosLink::OnOutDisconnected() {
  out_.abort();
  emit RundownNamesChanged();
}

void MosLink::OnOutReadyRead() {
  // Pushing the tick back holds the next running-order request, and the expiry of a held message,
  // until nothing has arrived for a full interval.
  next_out_due_ = clock_.MonotonicMs() + kMosTickMs;
  bool overflowed = false;
  const QStringList messages =
      out_buffer_.Append(out_.readAll(), clock_.MonotonicMs(), &overflowed);
  if (overflowed && log_) {
    log_(QStringLiteral("MOS outgoing buffer full; text before its first open message dropped"));
  }
  ReadOut(messages);
}

void MosLink::ReadOut(const QStringList& messages) {
  for (const QString& message : messages) {
    // Logged before it is handled, so that the received message stands in the log ahead of any
    // answer it causes.
    WriteLog(true, message, false);
    HandleOutMessage(message);
  }
}

bool MosLink::FromGateway(const QHostAddress& peer) const {
  // The address is null when the setting is a host name and not a numeric address. The tolerant
  // comparison lets an IPv4 gateway match when a dual-stack listener reports its peer in
  // IPv4-mapped IPv6 form.
  const QHostAddress gateway(context_.settings.MosSettings.NmgIp.trimmed());
  if (!gateway.isNull()) return gateway.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
  // A gateway named by host name: the address the outgoing connection reached.
  return OutConnected() && out_.peerAddress().isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
}

void MosLink::OnNewInConnection() {
  while (in_server_.hasPendingConnections()) {
    QTcpSocket* socket = in_server_.nextPendingConnection();
    const QString peer = socket->peerAddress().toString();
    if (in_ || !FromGateway(socket->peerAddress())) {
      if (log_) log_(QStringLiteral("MOS link refused connection from ") + peer);
      socket->abort();
      socket->deleteLater();
      continue;
    }
    if (log_) log_(QStringLiteral("MOS link connection from ") + peer);
    // One incoming connection at a time: no listener while it lasts.
    in_server_.close();
    // A pending socket is a child of the server that accepted it. The new parent ties its life to
    // this link instead.
    socket->setParent(this);
    in_ = socket;
    in_failed_ = false;
    in_buffer_.Clear();
    connect(socket, &QTcpSocket::readyRead, this, &MosLink::OnInReadyRead);
    // Any error marks the connection, a close by the other end included; TickIn then frees the
    // socket and later listens again.
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { in_failed_ = true; });
  }
}

void MosLink::OnInReadyRead() {
  if (!in_) return;
  bool overflowed = false;
  const QStringList messages = in_buffer_.Append(in_->readAll(), clock_.MonotonicMs(), &overflowed);
  if (overflowed && log_) {
    log_(QStringLiteral("MOS incoming buffer full; text before its first open message dropped"));
  }
  ReadIn(messages);
}

void MosLink::ReadIn(const QStringList& messages) {
  for (const QString& message : messages) {
    WriteLog(false, message, false);
    HandleInMessage(message);
  }
}

// Elements are found by text search, and the tests are independent, so one message can pass
// several. The closing bracket in each search text keeps <roList> from matching <roListAll>.
void MosLink::HandleOutMessage(const QString& message) {
  const QString ro_id = GetMosElementValue(QStringLiteral("<roID>"), message);
  const QString message_id = GetMosElementValue(QStringLiteral("<messageID>"), message);
  if (Contains(message, u"<mgwConfig>")) SendOut(BuildMosRoReqAll());
  if (Contains(message, u"<roListAll>")) {
    const QStringList parts = message.split(QStringLiteral("<ro>"));
    // Part 0 is the text before the first tag, so a message with two <ro> elements splits into
    // three parts and the loop reads parts 1 and 2.
    for (qsizetype i = 1; i < parts.size(); ++i) {
      store_.AddMosRunningOrder(GetMosElementValue(QStringLiteral("<roID>"), parts[i]),
                                GetMosElementValue(QStringLiteral("<roSlug>"), parts[i]));
    }
  }
  if (Contains(message, u"<roList>") && !ro_id.isEmpty()) {
    // The order is emptied first and rebuilt from this list, so stories the gateway no longer
    // lists do not stay in it.
    store_.ClearMosStoryOrder(ro_id);
    const QStringList parts = message.split(QStringLiteral("<story>"));
    for (qsizetype i = 1; i < parts.size(); ++i) {
      const QString story_id = GetMosElementValue(QStringLiteral("<storyID>"), parts[i]);
      store_.StoreMosStory(ro_id, story_id,
                           GetMosElementValue(QStringLiteral("<itemSlug>"), parts[i]));
      // Known stories go back into the order too, or a second list would lose them.
      if (!story_id.isEmpty()) store_.InsertMosStoryInOrder(ro_id, story_id, QString());
    }
  }
  if (Contains(message, u"<roStorySend>") || Contains(message, u"<roStoryReplace>")) {
    SendOut(BuildMosRoAck(message_id, ro_id));
  }
}

void MosLink::HandleInMessage(const QString& message) {
  const QString ro_id = GetMosElementValue(QStringLiteral("<roID>"), message);
  const QString message_id = GetMosElementValue(QStringLiteral("<messageID>"), message);
  // An ID the store has seen is answered as the store keys it (its first 16 characters).
  bool keyed = false;
  auto mark_changed = [this, &ro_id] {
    store_.SetChangedForAllPlaylists(store_.FindMosRunningOrder(ro_id));
  };
  // Searched without a closing bracket because the operation is carried inside the tag.
  if (Contains(message, u"<roElementAction")) {
    const QString operation = MosElementActionOperation(message);
    const QStringList parts = message.split(QStringLiteral("<element"));
    // The first <element part names the target and the second the source. With the text before
    // them that makes three parts; with fewer, both IDs stay empty and MOVE, INSERT and REPLACE do
    // nothing.
    const QString target =
        parts.size() >= 3 ? GetMosElementValue(QStringLiteral("<storyID>"), parts[1]) : QString();
    const QString source =
        parts.size() >= 3 ? GetMosElementValue(QStringLiteral("<storyID>"), parts[2]) : QString();
    if (operation == u"MOVE") {
      if (!target.isEmpty() && !source.isEmpty()) {
        store_.MoveMosStory(ro_id, source, target);
        keyed = true;
        mark_changed();
      }
    } else if (operation == u"DELETE") {
      // DELETE takes the first story ID of the whole message, so it does not depend on there being
      // two element parts.
      const QString story = GetMosElementValue(QStringLiteral("<storyID>"), message);
      if (!story.isEmpty()) {
        store_.ClearMosStory(ro_id, story);
        store_.DeleteMosStory(ro_id, story);
        keyed = true;
        mark_changed();
      }
    } else if (operation == u"INSERT" || operation == u"REPLACE") {
      if (!target.isEmpty() && !source.isEmpty()) {
        const QString slug = GetMosElementValue(QStringLiteral("<itemSlug>"), parts[2]);
        keyed = true;
        // The source goes into the order, placed by the target, only when StoreMosStory returns
        // false.
        if (!store_.StoreMosStory(ro_id, source, slug)) {
          store_.InsertMosStoryInOrder(ro_id, source, target);
        }
      }
    }
  }
  if (Contains(message, u"<roCreate>")) {
    store_.AddMosRunningOrder(ro_id, GetMosElementValue(QStringLiteral("<roSlug>"), message));
    keyed = true;
    emit RundownNamesChanged();
  }
  if (Contains(message, u"<roDelete>")) {
    // The index is looked up before the entry is reset, as the unbinding of playlists still needs
    // it afterwards.
    const int index = store_.FindMosRunningOrder(ro_id);
    keyed = true;
    if (index >= 0) {
      store_.ResetEntry(index);
      context_.UnbindPlaylistsOf(Mos, index);
    }
    emit RundownNamesChanged();
  }
  // Each message is acknowledged once, also when no branch applied or the running order was
  // unknown. The ID goes back padded if a branch used it on the store, and otherwise as it came.
  SendIn(BuildMosRoAck(message_id, keyed ? PadMosId(ro_id) : ro_id));
}

void MosLink::SendOut(const QString& body) {
  // Without a connection the message is dropped without being queued or logged, so the log holds
  // only what was handed to the socket.
  if (body.isEmpty() || !OutConnected()) return;
  const foundation::MosSettings& s = context_.settings.MosSettings;
  const QString message = BuildMosMessage(s.MosId, s.NcsId, body);
  out_.write(platform::ToUcs2Be(message));
  WriteLog(true, message, true);
}

void MosLink::SendIn(const QString& body) {
  if (body.isEmpty() || !InConnected()) return;
  const foundation::MosSettings& s = context_.settings.MosSettings;
  const QString message = BuildMosMessage(s.MosId, s.NcsId, body);
  in_->write(platform::ToUcs2Be(message));
  WriteLog(false, message, true);
}

QString MosLink::OutLogPath() const {
  // The date is taken anew on each call, so the first record after local midnight goes to a new
  // file.
  return data_.Map(kMosLogFolder +
                   foundation::LocalWallClock(clock_).date().toString(QStringLiteral("yyyyMMdd")) +
                   QStringLiteral("_Out.TXT"));
}

QString MosLink::InLogPath() const {
  return data_.Map(kMosLogFolder +
                   foundation::LocalWallClock(clock_).date().toString(QStringLiteral("yyyyMMdd")) +
                   QStringLiteral("_In.TXT"));
}

// The first flag picks the file by connection and the last one the direction mark. An
// acknowledgement sent on the incoming connection is thus a TX record in the _In file. Text is
// logged as ANSI, while the sockets carry big-endian UCS-2.
void MosLink::WriteLog(bool out, const QString& message, bool sent) {
  if (!context_.settings.MosSettings.LogEnable) return;
  const QString time =
      foundation::LocalWallClock(clock_).time().toString(QStringLiteral("HH:mm:ss"));
  const QString record = time + (sent ? QStringLiteral(" TX:") : QStringLiteral(" RX:")) + kCrLf +
                         message + kCrLf + kCrLf;
  foundation::AppendToLogFile(out ? OutLogPath() : InLogPath(), platform::ToAnsi(record),
                              [this] { data_.MakeFolder(kMosLogFolder); });
}

}  // namespace newsroom
