/*
 * Gives the host a clip's record and moves the clip's user data to and from the server. The public
 * transfer calls reset the valid flag, check their input and turn exceptions into false, while
 * Read and Write do the work. Both have the command link start a job, move the list through an
 * archive over a separate transaction socket, and take the result from the job's end status, where
 * 1 means success.
 */
#include "Modules/Brennic/clip_info.h"

#include <chrono>
#include <thread>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/socket_archive.h"
#include "Modules/Brennic/streamer_manager.h"
#include "Modules/Brennic/transaction_socket.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {

// The object frees itself and its record, so it must come from new, and a pointer obtained from
// GetIdData is dead afterwards.
void CClipInfo::Release() { delete this; }

IdDataRecord* CClipInfo::GetIdData(IdDataRecord** record) {
  if (record != nullptr) *record = record_.get();
  return record_.get();
}

bool CClipInfo::ReadUserData(BrennicDefinitions::UserDataList* list, bool force) {
  valid_ = true;
  if (list == nullptr || record_ == nullptr) return false;
  try {
    return Read(*list, force);
  } catch (...) {
    return false;
  }
}

bool CClipInfo::WriteUserData(BrennicDefinitions::UserDataList* list) {
  valid_ = true;
  if (list == nullptr || record_ == nullptr) return false;
  try {
    return Write(*list);
  } catch (...) {
    return false;
  }
}

bool CClipInfo::Read(BrennicDefinitions::UserDataList& list, bool force) {
  CZyrkSocket* link = manager_.CommandSocket();
  if (link == nullptr) return false;
  const ClipId key = RecordKey(*record_);
  std::uint32_t value = 0;
  if (!link->QueryIdValue(17, key, &value)) value = 0;
  // A failed query counts as 0 too. Without force, 0 ends the call as a success with the list left
  // as it was and no transfer started.
  if (value == 0 && !force) return true;

  // The socket is connected first because the job request below has to name its local address and
  // port.
  CTransactionSocket socket(manager_.services());
  socket.SetPort(manager_.TransactionPort());
  socket.SetTuning(manager_.tuning().streamer.data);
  socket.Connect(manager_.ServerHost());
  COstrelSocketFile file(&socket, 1);
  SocketArchive archive(file, SocketArchive::Mode::kLoad);
  std::uint32_t job = 0;
  bool result = false;
  try {
    if (!link->StartUserTransfer(key, socket.LocalAddress(), socket.LocalPort(), true, 17, &job)) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(read_delay_ms));
    LoadUserDataList(list, archive);
    const JobWait wait = link->WaitJob(job, true);
    result = wait.answered && wait.status == 1;
  } catch (...) {
    // A damaged or short stream: the transfer's own end decides whether the clip stays valid.
    if (link->WaitJob(job, true).status != 1) valid_ = false;
    result = false;
  }
  archive.Close();
  file.Close();
  socket.Close();
  return result;
}

bool CClipInfo::Write(const BrennicDefinitions::UserDataList& list) {
  CZyrkSocket* link = manager_.CommandSocket();
  if (link == nullptr) return false;
  const ClipId key = RecordKey(*record_);
  CTransactionSocket socket(manager_.services());
  socket.SetPort(manager_.TransactionPort());
  socket.SetTuning(manager_.tuning().streamer.data);
  socket.Connect(manager_.ServerHost());
  COstrelSocketFile file(&socket, 1);
  std::uint32_t job = 0;
  try {
    if (!link->StartUserTransferEx(key, socket.LocalAddress(), socket.LocalPort(), 0, false, 17,
                                   &job)) {
      return false;
    }
    {
      // The inner block ends the archive's life before the file and socket beneath it are closed.
      // The wait for the job follows that, whereas Read waits with its socket still open.
      SocketArchive archive(file, SocketArchive::Mode::kStore);
      StoreUserDataList(list, archive);
      archive.Close();
    }
    file.Close();
    socket.Close();
    const JobWait wait = link->WaitJob(job, true);
    if (wait.status != 1) valid_ = false;
    return wait.answered && wait.status == 1;
  } catch (...) {
    if (link->WaitJob(job, true).status != 1) valid_ = false;
    return false;
  }
}

}  // namespace brennic
