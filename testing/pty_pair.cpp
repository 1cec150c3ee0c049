/*
 * Starts socat with two linked pseudo-terminals whose names live in a temporary directory, and
 * keeps the process for as long as the pair exists. Any failed step in the constructor leaves ok_
 * false.
 */
#include "testing/pty_pair.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "testing/loopback_peer.h"

namespace testing_peers {

bool PtyPair::Available() { return !QStandardPaths::findExecutable("socat").isEmpty(); }

PtyPair::PtyPair() {
  if (!Available() || !dir_.isValid()) return;
  socat_ = std::make_unique<QProcess>();
  socat_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  socat_->start("socat", {"pty,raw,echo=0,link=" + end_a(), "pty,raw,echo=0,link=" + end_b()});
  if (!socat_->waitForStarted(5000)) return;
  // A started process has not necessarily created its links yet, so the pair counts as up only
  // once both exist.
  ok_ = WaitUntil([this] { return QFileInfo::exists(end_a()) && QFileInfo::exists(end_b()); },
                  5000);
}

PtyPair::~PtyPair() {
  if (socat_ && socat_->state() != QProcess::NotRunning) {
    socat_->terminate();
    // Asks socat to end first and kills it only after two seconds without an exit.
    if (!socat_->waitForFinished(2000)) socat_->kill();
    socat_->waitForFinished(2000);
  }
}

QString PtyPair::end_a() const { return dir_.filePath("a"); }
QString PtyPair::end_b() const { return dir_.filePath("b"); }

}  // namespace testing_peers
