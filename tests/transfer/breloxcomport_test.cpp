// The block protocol against the simulated device on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QByteArray>

#include "common/testsupport.h"
#include "transferfixture.h"

namespace te = transfererror;
using testsupport::hex;

namespace {

// Fills n bytes with (i * 7 + 3) & 0xFF, so neighbouring bytes differ: 3, 10, 17 and so on,
// wrapping past 255.
QByteArray sample(int n) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = char((i * 7 + 3) & 0xFF);
  return b;
}

// The length goes in holding the capacity. Only when ReceiveBlock returns 0 does out get the first
// length bytes of the buffer; on any error out is emptied, so callers can check that a failed
// receive leaves no data behind.
int receive(TBreloxComPort& port, QByteArray& out, uint16_t capacity) {
  QByteArray buffer(capacity, '\0');
  uint16_t length = capacity;
  const int r = port.ReceiveBlock(buffer.data(), length);
  out = r == 0 ? buffer.left(length) : QByteArray();
  return r;
}

}  // namespace

// Runs the same block once without and once with the handshake; SCOPED_TRACE tells the two rounds
// apart in a failure.
TEST_F(TransferTest, ReceivedBlockIsAnsweredWithLengthPlusByteSum) {
  for (bool handshake : {false, true}) {
    SCOPED_TRACE(handshake);
    port->UseHandshake = handshake;
    const QByteArray data("Hallo\x00\xFF", 7);
    uint32_t checksum = 0;
    // Only the plain round needs CTS preset high; in the handshake round SendBlockHandshake raises
    // CTS itself and lowers it again at the end.
    sim.SetCTS(!handshake);
    sim.Run([&](DeviceSimulator& d) {
      if (handshake)
        d.SendBlockHandshake(data, &checksum);
      else
        d.SendBlock(data, &checksum);
    });
    QByteArray got;
    EXPECT_EQ(receive(*port, got, 100), 0);
    EXPECT_EQ(sim.Join(), QString());
    EXPECT_EQ(got, data);
    // The checksum is the length plus the byte sum with each byte unsigned: 7 + 72 + 97 + 108 +
    // 108 + 111 + 0 + 255 = 758. The 0xFF byte counts as 255, not -1.
    EXPECT_EQ(checksum, 7u + 'H' + 'a' + 'l' + 'l' + 'o' + 0 + 255);
    // In both modes the port must leave RTS low once the block is done.
    EXPECT_FALSE(port->RTS());
  }
}

// The device takes the 2 length bytes and 3 data bytes, answers with the 4-byte checksum 3 + 65 +
// 66 + 67 = 201, then reads the 2-byte reply.
TEST_F(TransferTest, SentBlockHasLengthDataAndWaitsForTheReplyWord) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  QByteArray wire;
  sim.Run([&](DeviceSimulator& d) {
    wire = d.Read(5);
    d.Write(DeviceSimulator::U32(3 + 'A' + 'B' + 'C'));
    wire += d.Read(2);
  });
  EXPECT_EQ(port->SendBlock("ABC", 3), 0);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(hex(wire), QStringLiteral("03 00 41 42 43 4F 4B"));  // length, data, "OK"
}

TEST_F(TransferTest, EmptyBlockCarriesLengthAndChecksumZero) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  // Preset to 99 and "x" below, so that a checksum or output left untouched would show.
  uint32_t checksum = 99;
  sim.Run([&](DeviceSimulator& d) { d.SendBlock(QByteArray(), &checksum); });
  QByteArray got("x");
  EXPECT_EQ(receive(*port, got, 10), 0);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_TRUE(got.isEmpty());
  // An empty block sums to its length 0 and no bytes, so 0.
  EXPECT_EQ(checksum, 0u);
}

TEST_F(TransferTest, ChecksumOfTheLargestBlockUsesAll32Bits) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  // 65535 is the largest length the 16-bit length field can carry. The sum is 65535 + 65535 * 255
  // = 65535 * 256 = 16776960, which needs more than 16 bits.
  const QByteArray data(65535, '\xFF');
  // Receiving: we send the checksum.
  uint32_t checksum = 0;
  sim.Run([&](DeviceSimulator& d) { d.SendBlock(data, &checksum); });
  QByteArray got;
  EXPECT_EQ(receive(*port, got, 65535), 0);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(checksum, 16776960u);
  EXPECT_EQ(got, data);
  // Sending: the device's checksum 16776960 is accepted with "OK".
  QByteArray reply;
  QByteArray received;
  // The reverse direction: the device computes the same sum with Checksum and answers "OK" only if
  // it matches.
  sim.Run([&](DeviceSimulator& d) { received = d.ReceiveBlock(&reply); });
  EXPECT_EQ(port->SendBlock(data.constData(), 65535), 0);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(received, data);
  EXPECT_EQ(reply, QByteArray("OK"));
}

// The device announces 100 bytes against a capacity of 50. The port reports Overflow, still drops
// RTS, and sends nothing during the 50 ms the device listens afterwards, so no checksum goes out.
TEST_F(TransferTest, AnnouncedLengthAboveCapacityGivesSevenWithoutChecksum) {
  port->UseHandshake = true;
  QByteArray after;
  sim.Run([&](DeviceSimulator& d) {
    d.SetCTS(true);
    d.WaitRTS(true);
    d.Write(DeviceSimulator::U16(100) + sample(100));
    d.WaitRTS(false);  // the handshake is still released
    after = d.ReadFor(50);
    d.SetCTS(false);
  });
  QByteArray got;
  EXPECT_EQ(receive(*port, got, 50), te::Overflow);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_TRUE(after.isEmpty()) << hex(after).toStdString();
  EXPECT_FALSE(port->RTS());
}

// For every device reply, a pending abort makes the port send kAbortChecksum instead of the sum
// and return UserAbort. AbortRequested is set anew in each round.
TEST_F(TransferTest, UserAbortBeforeReceiveSendsAbortValueAndGives214) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  for (const char* deviceReply : {"BK", "NO", "OK"}) {
    SCOPED_TRACE(deviceReply);
    port->AbortRequested = true;
    uint32_t checksum = 0;
    sim.Run([&](DeviceSimulator& d) { d.SendBlock("data", &checksum, deviceReply); });
    QByteArray got;
    EXPECT_EQ(receive(*port, got, 10), te::UserAbort);
    EXPECT_EQ(sim.Join(), QString());
    EXPECT_EQ(checksum, kAbortChecksum);
  }
}

// The device sends kAbortChecksum in place of the real sum; the port confirms with "BK" and
// returns UserAbort.
TEST_F(TransferTest, DeviceAbortOnSendIsAnsweredWithBK) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  QByteArray reply;
  const uint32_t abort = kAbortChecksum;
  sim.Run([&](DeviceSimulator& d) { d.ReceiveBlock(&reply, &abort); });
  EXPECT_EQ(port->SendBlock("12345", 5), te::UserAbort);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(reply, QByteArray("BK"));
}

// The device's checksum is correct here, yet the port's own pending abort still makes it answer
// "BK".
TEST_F(TransferTest, OwnAbortOnSendRepliesBK) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  port->AbortRequested = true;
  QByteArray reply;
  sim.Run([&](DeviceSimulator& d) { d.ReceiveBlock(&reply); });
  EXPECT_EQ(port->SendBlock("12345", 5), te::UserAbort);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(reply, QByteArray("BK"));
}

// When sending, the device's sum of 12345 does not match "abc" (3 + 97 + 98 + 99 = 300), so the
// port answers "NO".
TEST_F(TransferTest, ChecksumMismatchGivesFiveBothWays) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  // Sending: the device's checksum is wrong, we answer "NO".
  QByteArray reply;
  const uint32_t wrong = 12345;
  sim.Run([&](DeviceSimulator& d) { d.ReceiveBlock(&reply, &wrong); });
  EXPECT_EQ(port->SendBlock("abc", 3), te::BadChecksum);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(reply, QByteArray("NO"));
  // Receiving: the device says our checksum was wrong.
  sim.Run([&](DeviceSimulator& d) { d.SendBlock("abc", nullptr, "NO"); });
  QByteArray got;
  EXPECT_EQ(receive(*port, got, 10), te::BadChecksum);
  EXPECT_EQ(sim.Join(), QString());
}

TEST_F(TransferTest, DeviceStoppingMidBlockGivesTwoAfterTheTimeout) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  // The device announces 100 bytes but writes only 40, then goes silent.
  sim.Run([&](DeviceSimulator& d) { d.Write(DeviceSimulator::U16(100) + sample(40)); });
  QByteArray got;
  EXPECT_EQ(receive(*port, got, 100), te::ReadTimeout);
  EXPECT_EQ(sim.Join(), QString());
  // The wait must run out in program time between 10 and 11 seconds.
  EXPECT_GE(Elapsed(), 10000);
  EXPECT_LT(Elapsed(), 11000);
}

TEST_F(TransferTest, MissingCtsGivesSix) {
  // With the handshake after waiting the timeout, without it at once; RTS ends low.
  struct Case { bool handshake; qint64 minMs, maxMs; };
  for (const Case c : {Case{true, 10000, 11000}, Case{false, 0, 100}}) {
    SCOPED_TRACE(c.handshake);
    port->UseHandshake = c.handshake;
    const qint64 before = clock.Milliseconds();
    QByteArray got;
    EXPECT_EQ(receive(*port, got, 10), te::NotReady);
    EXPECT_FALSE(port->RTS());
    EXPECT_EQ(port->SendBlock("x", 1), te::NotReady);
    EXPECT_FALSE(port->RTS());
    // Two calls were timed, receive and send, so half the time taken is the wait of each one.
    const qint64 per = (clock.Milliseconds() - before) / 2;
    EXPECT_GE(per, c.minMs);
    EXPECT_LT(per, c.maxMs);
  }
}

// The device raises CTS and never lowers it. The receive reports CtsAfterReceive, and the send,
// with CTS still high from the first script, reports CtsAfterSend.
TEST_F(TransferTest, CtsThatDoesNotDropAfterABlockGivesElevenOrTwelve) {
  port->UseHandshake = true;
  sim.Run([&](DeviceSimulator& d) {
    d.SetCTS(true);
    d.WaitRTS(true);
    d.SendBlock("abc");
  });
  QByteArray got;
  EXPECT_EQ(receive(*port, got, 10), te::CtsAfterReceive);
  EXPECT_EQ(sim.Join(), QString());
  sim.Run([&](DeviceSimulator& d) {
    d.WaitRTS(true);
    d.ReceiveBlock();
  });
  EXPECT_EQ(port->SendBlock("abc", 3), te::CtsAfterSend);
  EXPECT_EQ(sim.Join(), QString());
}

TEST_F(TransferTest, ReceiverThatDoesNotDrainGivesThree) {
  // Nobody reads the master side: the pty fills, then our output buffer.
  const QByteArray chunk(4096, 'x');
  int result = 0;
  // Up to 200 chunks of 4096 bytes, 819200 bytes in all; the loop stops at the first non-zero
  // result.
  for (int i = 0; i < 200 && result == 0; ++i) result = port->WriteBytes(chunk.constData(), 4096, false);
  EXPECT_EQ(result, te::WriteTimeout);
  EXPECT_GE(Elapsed(), 10000);
}

TEST_F(TransferTest, WaitDeviceReadyAndReleaseFollowTheHandshakeLines) {
  // With CTS mirroring RTS, the port's own RTS raise makes the device ready.
  sim.SetCtsFollowsRts(true);
  EXPECT_TRUE(port->WaitDeviceReady());
  EXPECT_TRUE(port->RTS());
  // 18 * 55 = 990 ms of program time at least.
  EXPECT_GE(Elapsed(), 18 * 55);  // the settling pause
  EXPECT_TRUE(port->ReleaseDevice());
  EXPECT_FALSE(port->RTS());
  sim.SetCtsFollowsRts(false);
  // Following is off and RTS was just dropped, so CTS stays low and the wait fails.
  EXPECT_FALSE(port->WaitDeviceReady());  // CTS never comes
}

// Connected reflects the simulator's DSR, and SetConnected drives the simulator's DTR.
TEST_F(TransferTest, ConnectedReadsDsrAndWritesDtr) {
  EXPECT_FALSE(port->Connected());
  sim.SetDSR(true);
  EXPECT_TRUE(port->Connected());
  port->SetConnected(true);
  EXPECT_TRUE(sim.DTR());
  port->SetConnected(false);
  EXPECT_FALSE(sim.DTR());
}

TEST(TransferErrorTexts, TextsByNumber) {
  struct Case { int nr; const char* text; };
  const Case cases[] = {
      {1, "Timeout !"},
      {2, "Zeitüberlauf beim Lesen von der seriellen Schnittstelle !"},
      {3, "Zeitüberlauf beim Schreiben auf die serielle Schnittstelle !"},
      {4, "Fehlerhafte Übertragung !"},
      {5, "Fehlerhafte Prüfsumme !"},
      {6, "Zentralog nicht zur Datenübertragung bereit !"},
      {7, "Unbekannter Fehler Nr. 7 !"},
      {20, "Unbekannter Fehler Nr. 20 !"},
      {214, "Abbruch durch Benutzer !"},
  };
  // Numbers without a text of their own, such as 7 and 20, give the generic text carrying the
  // number.
  for (const Case& c : cases) EXPECT_EQ(TransferErrorText(c.nr), QString::fromUtf8(c.text)) << c.nr;
  auto& p = testsupport::presenter();
  p.clear();
  // 0 shows nothing; 5 shows exactly one Information message with its text.
  TBreloxComPort::ShowTransferError(0);
  EXPECT_TRUE(p.shown().empty());
  TBreloxComPort::ShowTransferError(5);
  ASSERT_EQ(p.shown().size(), 1u);
  EXPECT_EQ(p.shown()[0].kind, platform::MessageKind::Information);
  EXPECT_EQ(p.shown()[0].text, QStringLiteral("Fehlerhafte Prüfsumme !"));
}

TEST(SerialPortOpen, MissingDeviceRaisesAndASecondOpenFails) {
  TBreloxComPort port;
  port.SetDeviceName(QStringLiteral("/nonexistent/ttyS99"));
  // A device path that does not exist makes SetOpen throw EComPortError.
  EXPECT_THROW(port.SetOpen(true), EComPortError);
  DeviceSimulator sim;
  TBreloxComPort a, b;
  a.SetDeviceName(sim.SlavePath());
  b.SetDeviceName(sim.SlavePath());
  a.SetOpen(true);
  // While a holds the pty slave, a second open of it throws; once a closes, b can open it.
  EXPECT_THROW(b.SetOpen(true), EComPortError);
  a.SetOpen(false);
  EXPECT_NO_THROW(b.SetOpen(true));
}

TEST_F(TransferTest, ReceiveStringTakesOneBlockOfAtMost255Bytes) {
  port->UseHandshake = false;
  sim.SetCTS(true);
  sim.Run([](DeviceSimulator& d) { d.SendBlock("ZLG STUDIE01.KWS"); });
  QByteArray text;
  EXPECT_EQ(port->ReceiveString(text, 255), 0);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(text, QByteArray("ZLG STUDIE01.KWS"));
  // More than the caller allows: 7, and no text.
  sim.Run([](DeviceSimulator& d) { d.Write(DeviceSimulator::U16(300) + QByteArray(300, 'x')); });
  EXPECT_EQ(port->ReceiveString(text, 1000), te::Overflow);
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_TRUE(text.isEmpty());
}
