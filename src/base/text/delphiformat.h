#pragma once
// Message formatting with the directives of the original's Format routine:
// %[index:][-][width][.precision]type with type d, u, x, s, f, e, g, n, m, p and "%%".
// Floating types use the global decimal separator. Directives are case-insensitive.
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <vector>

QString DelphiFormat(const QString& fmt, const std::vector<QVariant>& args);
QString DelphiFormat(const QString& fmt, std::initializer_list<QVariant> args);
