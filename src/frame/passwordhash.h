#pragma once
// Stored passwords: a salted PBKDF2-HMAC-SHA256 hash whose parameters travel in the stored
// text, so the iteration count can be raised later without breaking older entries:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>"
// Passwords compare case-insensitively (both sides in German upper case), so the hash is
// taken of the upper-cased password. The empty password is stored as the empty text.
#include <QByteArray>
#include <QString>

inline constexpr int kDefaultPasswordIterations = 310000;

// The iteration count of new hashes (tests lower it to stay fast).
void SetPasswordHashIterations(int iterations);
int PasswordHashIterations();

// The stored text of a password ("" for the empty password).
QString HashPassword(const QString& password);
// Whether `password` matches the stored text. A stored text that is not a hash of ours (for
// example a clear or scrambled password of another writer) matches nothing but the empty
// stored text matches only the empty password.
bool VerifyPassword(const QString& stored, const QString& password);
// Whether the text has the form of a stored hash.
bool IsPasswordHash(const QString& stored);

// PBKDF2-HMAC-SHA256 itself (exposed for the known-answer test).
QByteArray DerivePbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                              int keyLength);
