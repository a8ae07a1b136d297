/*
 * Checks password hashing, password verification and the reversible byte scrambling used for
 * stored names and passwords. The hash tests run against a process-wide iteration count. The
 * FastHashes fixture lowers that count in SetUp and puts the default back in TearDown, so later
 * tests see the default. A stored hash is a text of `$`-separated fields: algorithm, iteration
 * count and two further fields. Verification reads its parameters from that text, not from the
 * current setting. The scramble tests check round trips over every byte value and the
 * length-prefixed short-string form on a stream.
 */
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "frame/passwordhash.h"
#include "base/stream/tvstream.h"
#include "frame/scramble.h"

namespace {
// Lowers the iteration count to 1000 so each hash is cheap. TearDown must restore
// kDefaultPasswordIterations, because the setting outlives the test.
struct FastHashes : ::testing::Test {
  void SetUp() override { SetPasswordHashIterations(1000); }
  void TearDown() override { SetPasswordHashIterations(kDefaultPasswordIterations); }
};
}  // namespace

// Fixed-answer checks of the raw derivation with 1 and 4096 iterations and a 32-byte output,
// compared as lower-case hex.
TEST(PasswordHash, Pbkdf2KnownAnswers) {
  // RFC 7914 section 11 / the usual PBKDF2-HMAC-SHA256 vectors.
  EXPECT_EQ(DerivePbkdf2Sha256("password", "salt", 1, 32).toHex(),
            QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
  // The 4096-iteration case uses the real count, so it does not depend on the fixture's lowered
  // setting.
  EXPECT_EQ(DerivePbkdf2Sha256("password", "salt", 4096, 32).toHex(),
            QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"));
}

TEST_F(FastHashes, StoredTextCarriesItsParametersAndVerifiesCaseInsensitively) {
  const QString stored = HashPassword(QStringLiteral("Geheimnis"));
  // The prefix carries the algorithm name and the fixture's count of 1000.
  EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
  EXPECT_TRUE(IsPasswordHash(stored));
  // At most 255 characters, so the text fits a length-prefixed short string.
  EXPECT_LE(stored.size(), 255);  // fits the short-string field
  EXPECT_FALSE(stored.contains(QStringLiteral("Geheimnis"), Qt::CaseInsensitive));
  // Passwords compare after German upper-casing.
  EXPECT_TRUE(VerifyPassword(stored, QStringLiteral("Geheimnis")));
  // Upper-case input matches a mixed-case stored password.
  EXPECT_TRUE(VerifyPassword(stored, QStringLiteral("GEHEIMNIS")));
  // A proper prefix of the password is rejected.
  EXPECT_FALSE(VerifyPassword(stored, QStringLiteral("Geheimni")));
  // An empty candidate never matches a hash made from a non-empty password.
  EXPECT_FALSE(VerifyPassword(stored, QString()));
  // A fresh salt each time.
  EXPECT_NE(HashPassword(QStringLiteral("Geheimnis")), stored);

  // Umlauts and ß must survive the case folding: the password is hashed in lower case and verified
  // in upper case.
  const QString umlaut = HashPassword(QStringLiteral("größe"));
  EXPECT_TRUE(VerifyPassword(umlaut, QStringLiteral("GRÖßE")));

  // The iteration count of the stored text is used, not the current setting.
  SetPasswordHashIterations(2000);
  // The count is now 2000, but the text still says 1000, so verification with 1000 succeeds.
  EXPECT_TRUE(VerifyPassword(stored, QStringLiteral("geheimnis")));
}

TEST_F(FastHashes, EmptyAndForeignStoredTexts) {
  // An empty password gives an empty stored text rather than a hash.
  EXPECT_EQ(HashPassword(QString()), QString());
  EXPECT_TRUE(VerifyPassword(QString(), QString()));
  // An empty stored text matches only an empty password.
  EXPECT_FALSE(VerifyPassword(QString(), QStringLiteral("x")));
  // A clear or foreign text never matches, not even itself.
  for (const char* foreign : {"geheim", "pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$10$$AAAA",
                              "pbkdf2-sha256$10$AAAA", "pbkdf2-sha256$x$AAAA$AAAA",
                              "pbkdf2-sha256$10$A*A$AAAA", "md5$10$AAAA$AAAA",
                              "pbkdf2-sha256$20000000$AAAA$AAAA"}) {
    // Among the rejected forms are clear text, a count of zero, an empty field after the count,
    // too few fields, a non-numeric count, a `*` inside a field, another algorithm name and a very
    // large count.
    EXPECT_FALSE(IsPasswordHash(QString::fromLatin1(foreign))) << foreign;
    // Passing each text as its own password shows that clear text stored in the field never
    // verifies.
    EXPECT_FALSE(VerifyPassword(QString::fromLatin1(foreign), QString::fromLatin1(foreign))) << foreign;
  }
}

TEST(Scramble, ReversibleLengthPreservingAndSeedDependent) {
  // All 256 byte values, so every input byte goes through the scrambler.
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  for (uint8_t seed : {scrambleseed::UserName, scrambleseed::UserPassword, scrambleseed::AdminPassword}) {
    // For each seed: same length, a changed result, and an exact restore.
    const QByteArray s = ScrambleText(all, seed);
    EXPECT_EQ(s.size(), all.size());
    EXPECT_NE(s, all);
    EXPECT_EQ(UnscrambleText(s, seed), all);
  }
  // The seed changes the output for the same input.
  EXPECT_NE(ScrambleText("Meier", scrambleseed::UserName), ScrambleText("Meier", scrambleseed::AdminPassword));
}

TEST(Scramble, ShortStringRoundTripOfUmlauts) {
  tTVMemoryStream s;
  WriteScrambledStr(s, QStringLiteral("Jürgen Öß"), scrambleseed::UserName);
  WriteScrambledStr(s, QString(), scrambleseed::UserName);
  const QByteArray data = s.Data();
  // The length byte is 9 for the nine characters of "Jürgen Öß", so each umlaut and ß takes a
  // single byte.
  EXPECT_EQ(static_cast<uint8_t>(data[0]), 9);
  EXPECT_FALSE(data.contains("rgen"));
  // One length byte plus nine text bytes puts the next string at offset 10.
  EXPECT_EQ(static_cast<uint8_t>(data[10]), 0);  // the empty text is one 0 byte
  s.SetPosition(0);
  // Reading from position 0 returns both strings in the order they were written.
  EXPECT_EQ(ReadScrambledStr(s, scrambleseed::UserName), QStringLiteral("Jürgen Öß"));
  EXPECT_EQ(ReadScrambledStr(s, scrambleseed::UserName), QString());
  // Status 0 means neither read ran past the data.
  EXPECT_EQ(s.Status, 0);
}
