/*
 * Stores user-data lists to bytes and loads them back, first through a memory file and then over a
 * loopback connection. Store and Add build the inputs, and the expected bytes are spelled out so
 * that a change of the stream format shows up at once. Literals with embedded zeros carry an
 * explicit length, since a plain C string would end at the first zero.
 */
#include "Modules/Brennic/socket_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/Brennic/loopback_test_support.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/transaction_socket.h"

namespace brennic {
namespace {

using BrennicDefinitions::UserDataEntry;
using BrennicDefinitions::UserDataList;

std::string ArchiveBytes(const std::vector<std::uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

std::string Store(const UserDataList& list) {
  MemoryArchiveFile file;
  SocketArchive archive(file, SocketArchive::Mode::kStore);
  StoreUserDataList(list, archive);
  // The archive may still hold these bytes in its buffer, so the file is read only after Close has
  // written them out.
  archive.Close();
  return ArchiveBytes(file.data());
}

void Add(UserDataList& list, std::uint32_t a, std::uint32_t b, std::u16string text) {
  auto e = std::make_unique<UserDataEntry>();
  e->Number1 = a;
  e->Number2 = b;
  e->Text = std::move(text);
  list.push_back(std::move(e));
}

TEST(SocketArchiveTest, StoresTheListByteExact) {
  UserDataList list;
  EXPECT_EQ(Store(list), std::string("\x01\x00\x00\x00\x00", 5));

  // The 21 bytes are 1 for the version, 4 for the count, 8 for the two numbers and 8 for the text
  // item, which therefore starts at offset 13.
  Add(list, 1, 2, u"AB");
  EXPECT_EQ(Store(list), std::string("\x01\x01\x00\x00\x00"
                                     "\x01\x00\x00\x00\x02\x00\x00\x00"
                                     "\xFF\xFE\xFF\x02\x41\x00\x42\x00",
                                     21));

  // 300 is 0x012C, too long for the one-byte length, so FF and two length bytes follow the marker:
  // 13 + 3 + 3 = 19 bytes before 600 bytes of text.
  UserDataList long_text;
  Add(long_text, 0, 0, std::u16string(300, u'x'));
  const std::string out = Store(long_text);
  EXPECT_EQ(out.substr(13, 6), std::string("\xFF\xFE\xFF\xFF\x2C\x01", 6));
  EXPECT_EQ(out.size(), 19u + 600u);

  UserDataList huge;
  Add(huge, 0, 0, std::u16string(0x10000, u'y'));
  EXPECT_EQ(Store(huge).substr(13, 10),
            std::string("\xFF\xFE\xFF\xFF\xFF\xFF\x00\x00\x01\x00", 10));
}

TEST(SocketArchiveTest, LoadsEveryLengthFormAndBothCharacterWidths) {
  UserDataList list;
  Add(list, 7, 8, u"short");
  Add(list, 9, 10, std::u16string(300, u'\u00e9'));
  Add(list, 11, 12, std::u16string(0x10000, u'z'));
  Add(list, 13, 14, u"");
  // The file copies the bytes in its constructor, so the temporary string from Store may go away
  // after this line.
  MemoryArchiveFile stored(Store(list));
  SocketArchive in(stored, SocketArchive::Mode::kLoad);
  UserDataList loaded;
  Add(loaded, 99, 99, u"old");  // replaced, not kept
  LoadUserDataList(loaded, in);
  ASSERT_EQ(loaded.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(loaded[i]->Number1, list[i]->Number1);
    EXPECT_EQ(loaded[i]->Number2, list[i]->Number2);
    EXPECT_EQ(loaded[i]->Text, list[i]->Text);
  }

  // Eight-bit strings are in the system code page.
  MemoryArchiveFile ansi(
      std::string("\x01\x01\x00\x00\x00\x05\x00\x00\x00\x06\x00\x00\x00"
                  "\x03\x41\xE9\x80",
                  17));
  SocketArchive ansi_in(ansi, SocketArchive::Mode::kLoad);
  // The list still holds four entries here, so a size of 1 also proves that loading empties it.
  // Bytes E9 and 80 become U+00E9 and U+20AC, as in code page 1252.
  LoadUserDataList(loaded, ansi_in);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->Text, u"A\u00e9\u20ac");
}

TEST(SocketArchiveTest, DamagedStreamsRaiseTheArchiveErrors) {
  struct Case {
    const char* name;
    std::string bytes;
    ArchiveException::Cause cause;
  };
  // The two oversized strings fail differently. 0x7FFFFFF0 one-byte characters still fit a 32-bit
  // size and run out of data, while 0x80000000 characters of two bytes make 2^32 bytes and are
  // refused as an argument.
  const Case cases[] = {
      {"version 2", std::string("\x02\x00\x00\x00\x00", 5), ArchiveException::Cause::kBadSchema},
      {"count beyond the stream", std::string("\x01\xFF\xFF\xFF\xFF", 5),
       ArchiveException::Cause::kEndOfFile},
      {"string beyond the stream",
       std::string(
           "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xF0\xFF\xFF\x7F", 20),
       ArchiveException::Cause::kEndOfFile},
      {"wide length past 32 bits",
       std::string("\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                   "\xFF\xFE\xFF\xFF\xFF\xFF\x00\x00\x00\x80",
                   23),
       ArchiveException::Cause::kInvalidArgument},
      {"truncated header", std::string("\x01\x01\x00", 3), ArchiveException::Cause::kEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryArchiveFile file(c.bytes);
    SocketArchive archive(file, SocketArchive::Mode::kLoad);
    UserDataList list;
    try {
      LoadUserDataList(list, archive);
      ADD_FAILURE() << "loaded";
    } catch (const ArchiveException& e) {
      EXPECT_EQ(e.cause(), c.cause);
    }
  }
}

TEST(SocketArchiveTest, TheSocketFileCarriesAnArchiveOverAConnection) {
  testing::RecordingRirade rirade;
  const Services services = testing::TestServices(rirade);
  testing::TcpListener listener;
  CTransactionSocket socket(services);
  socket.SetPort(listener.port());
  socket.Connect(u"127.0.0.1");
  testing::TcpPeer peer = listener.Accept();

  COstrelSocketFile file(&socket, 1);
  EXPECT_EQ(file.GetBufferPtr(), COstrelSocketFile::kBufferBlocking);
  EXPECT_EQ(file.Seek(10, 0), 0u);
  EXPECT_THROW(file.GetLength(), ArchiveException);
  EXPECT_THROW(file.Read(nullptr, 1), ArchiveException);
  {
    UserDataList list;
    Add(list, 1, 2, u"AB");
    SocketArchive out(file, SocketArchive::Mode::kStore);
    StoreUserDataList(list, out);
    // Close pushes the buffered bytes to the socket; the peer below waits for exactly 21 of them.
    out.Close();
  }
  EXPECT_EQ(peer.ReceiveExact(21).value_or("").substr(13),
            std::string("\xFF\xFE\xFF\x02\x41\x00\x42\x00", 8));

  ASSERT_TRUE(
      peer.SendAll(std::string("\x01\x01\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00\x02hi", 16)));
  // The peer has sent 16 bytes and stays connected, so the load must finish without waiting for a
  // full 4096-byte block.
  SocketArchive in(file, SocketArchive::Mode::kLoad);
  UserDataList list;
  LoadUserDataList(list, in);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Text, u"hi");

  file.Close();
  EXPECT_EQ(file.socket(), nullptr);
  EXPECT_TRUE(socket.IsOpen()) << "the connection belongs to its owner";
}

}  // namespace
}  // namespace brennic
