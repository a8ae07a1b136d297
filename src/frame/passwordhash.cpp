/*
 * Hashes and checks passwords with PBKDF2-SHA256 and stores each result as text in four
 * '$'-separated parts: scheme, iteration count, Base64 salt and Base64 key. Both HashPassword and
 * VerifyPassword pass the password through UpperCaseGerman and UTF-8 before deriving the key. The
 * iteration count for new hashes is a process-wide setting, while verification reads the count and
 * key length from the stored text.
 */
#include "frame/passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include "base/text/codepage.h"

namespace {
constexpr int kSaltLength = 16;
constexpr int kKeyLength = 32;
// A stored count above this cannot be ours and would only stall the login.
constexpr int kMaxIterations = 10000000;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

int& iterationSetting() {
  static int iterations = kDefaultPasswordIterations;
  return iterations;
}

QByteArray passwordBytes(const QString& password) { return UpperCaseGerman(password).toUtf8(); }

// Every byte pair is examined even after a difference, so the time taken depends only on the
// length.
bool equalConstantTime(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

struct Parsed {
  int iterations = 0;
  QByteArray salt;
  QByteArray key;
};

bool parse(const QString& stored, Parsed& p) {
  const QStringList parts = stored.split(QLatin1Char('$'));
  // Exactly four parts with the fixed scheme are required, so an extra '$' in any field rejects
  // the text.
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  bool ok = false;
  p.iterations = parts[1].toInt(&ok);
  if (!ok || p.iterations < 1 || p.iterations > kMaxIterations) return false;
  const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // Strict decoding rejects malformed Base64, and an empty salt or key is refused as well.
  if (!salt || !key || salt.decoded.isEmpty() || key.decoded.isEmpty()) return false;
  p.salt = salt.decoded;
  p.key = key.decoded;
  return true;
}
}  // namespace

void SetPasswordHashIterations(int iterations) {
  // Zero and negative counts become 1.
  iterationSetting() = iterations < 1 ? 1 : iterations;
}

int PasswordHashIterations() { return iterationSetting(); }

QByteArray DerivePbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                              int keyLength) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                            static_cast<quint64>(keyLength));
}

QString HashPassword(const QString& password) {
  // An empty password hashes to an empty string, which VerifyPassword accepts only for an empty
  // password.
  if (password.isEmpty()) return {};
  QByteArray salt(kSaltLength, '\0');
  // Fills the 16 salt bytes as four 32-bit words from the system generator.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                        kSaltLength / static_cast<int>(sizeof(quint32)));
  const int iterations = PasswordHashIterations();
  const QByteArray key = DerivePbkdf2Sha256(passwordBytes(password), salt, iterations, kKeyLength);
  return QStringLiteral("%1$%2$%3$%4")
      .arg(kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
           QString::fromLatin1(key.toBase64()));
}

bool IsPasswordHash(const QString& stored) {
  Parsed p;
  return parse(stored, p);
}

bool VerifyPassword(const QString& stored, const QString& password) {
  if (stored.isEmpty()) return password.isEmpty();
  Parsed p;
  if (!parse(stored, p)) return false;
  const QByteArray key =
      DerivePbkdf2Sha256(passwordBytes(password), p.salt, p.iterations, static_cast<int>(p.key.size()));
  return equalConstantTime(key, p.key);
}
