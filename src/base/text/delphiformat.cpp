/*
 * Implements a printf-like formatter. It walks the format once, copying plain characters and
 * expanding each directive with the next argument, or with the one an index names. Integers and
 * strings are converted directly. Floating values are formatted by Qt with '.', then regrouped or
 * given the global separator. Any malformed directive, missing argument or failed conversion
 * throws Exception with the format in its message.
 */
#include "base/text/delphiformat.h"

#include <cmath>

#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"

namespace {

// Qt always writes '.'; it is swapped for the global separator.
QString applySeparator(QString s) {
  const QChar sep = DecimalSeparator();
  if (sep != u'.') s.replace(u'.', sep);
  return s;
}

QString groupThousands(const QString& digits) {
  // digits: optional '-' then integer part then optional fraction (with '.')
  QString sign, intPart = digits, frac;
  if (intPart.startsWith(u'-')) { sign = QStringLiteral("-"); intPart.remove(0, 1); }
  const qsizetype dot = intPart.indexOf(u'.');
  if (dot >= 0) { frac = intPart.mid(dot); intPart.truncate(dot); }
  QString grouped;
  for (qsizetype i = 0; i < intPart.size(); ++i) {
    // Groups use '.' when the decimal separator is ',' and ',' otherwise: "-1234567.50" with ','
    // gives "-1.234.567,50".
    if (i > 0 && (intPart.size() - i) % 3 == 0) grouped += DecimalSeparator() == u',' ? u'.' : u',';
    grouped += intPart[i];
  }
  if (!frac.isEmpty()) frac[0] = DecimalSeparator();
  return sign + grouped + frac;
}

QString formatExp(double v, int prec) {
  // d.dddE+ddd with prec significant digits and at least three exponent digits.
  if (prec <= 0 || prec > 18) prec = 15;
  QString s = QString::number(v, 'e', prec - 1);  // e.g. 1.2340e+05
  const qsizetype e = s.indexOf(u'e');
  QString mant = s.left(e);
  QString exp = s.mid(e + 1);
  QChar sign = exp.front();
  exp.remove(0, 1);
  while (exp.size() < 3) exp.prepend(u'0');
  return mant + u'E' + sign + exp;
}

}  // namespace

QString DelphiFormat(const QString& fmt, std::initializer_list<QVariant> args) {
  return DelphiFormat(fmt, std::vector<QVariant>(args));
}

QString DelphiFormat(const QString& fmt, const std::vector<QVariant>& args) {
  QString out;
  size_t argIndex = 0;
  qsizetype i = 0;
  const qsizetype n = fmt.size();
  auto fail = [&]() -> Exception {
    return Exception(QStringLiteral("Format '%1' ungültig oder nicht kompatibel mit Argument").arg(fmt));
  };
  while (i < n) {
    QChar c = fmt[i];
    if (c != u'%') { out += c; ++i; continue; }
    ++i;
    if (i >= n) throw fail();
    if (fmt[i] == u'%') { out += u'%'; ++i; continue; }
    // index
    qsizetype j = i;
    int number = -1;
    auto readNumber = [&](qsizetype& pos) -> int {
      if (pos < n && fmt[pos] == u'*') {
        ++pos;
        if (argIndex >= args.size()) throw fail();
        return args[argIndex++].toInt();
      }
      int v = -1;
      while (pos < n && fmt[pos].isDigit()) {
        v = (v < 0 ? 0 : v) * 10 + fmt[pos].digitValue();
        ++pos;
      }
      return v;
    };
    // The index is probed on the copy j; i moves past it only when a ':' follows. Otherwise the
    // same digits are read again below as the width, and an index also sets where the following
    // directives continue.
    number = readNumber(j);
    if (j < n && fmt[j] == u':') {
      if (number >= 0) argIndex = static_cast<size_t>(number);
      i = j + 1;
    }
    bool left = false;
    if (i < n && fmt[i] == u'-') { left = true; ++i; }
    int width = readNumber(i);
    int prec = -1;
    if (i < n && fmt[i] == u'.') { ++i; prec = readNumber(i); if (prec < 0) prec = 0; }
    if (i >= n) throw fail();
    const QChar type = fmt[i].toLower();
    ++i;
    if (argIndex >= args.size()) throw fail();
    const QVariant& arg = args[argIndex++];
    QString text;
    switch (type.unicode()) {
      case u'd': {
        bool ok = false;
        qlonglong v = arg.toLongLong(&ok);
        if (!ok) throw fail();
        // The magnitude is negated as unsigned so the smallest qlonglong works too. Precision
        // zero-pads the digits after the sign: -5 with ".4" gives "-0005".
        QString digits = QString::number(v < 0 ? -static_cast<qulonglong>(v) : static_cast<qulonglong>(v));
        if (prec > 0) digits = digits.rightJustified(prec, u'0');
        text = (v < 0 ? QStringLiteral("-") : QString()) + digits;
        break;
      }
      case u'u': {
        bool ok = false;
        qulonglong v = arg.toULongLong(&ok);
        if (!ok) throw fail();
        text = QString::number(v);
        if (prec > 0) text = text.rightJustified(prec, u'0');
        break;
      }
      case u'x': {
        bool ok = false;
        qulonglong v = arg.toULongLong(&ok);
        if (!ok) throw fail();
        text = QString::number(v, 16).toUpper();
        if (prec > 0) text = text.rightJustified(prec, u'0');
        break;
      }
      case u's': {
        text = arg.toString();
        if (prec >= 0 && text.size() > prec) text.truncate(prec);
        break;
      }
      case u'f': case u'n': case u'm': {
        bool ok = false;
        double v = arg.toDouble(&ok);
        if (!ok) throw fail();
        // Fixed types default to 2 decimals; 'n' and 'm' are also grouped in thousands.
        if (prec < 0) prec = 2;
        text = QString::number(v, 'f', prec);
        text = type != u'f' ? groupThousands(text) : applySeparator(text);
        break;
      }
      case u'e': {
        bool ok = false;
        double v = arg.toDouble(&ok);
        if (!ok) throw fail();
        text = applySeparator(formatExp(v, prec));
        break;
      }
      case u'g': {
        bool ok = false;
        double v = arg.toDouble(&ok);
        if (!ok) throw fail();
        if (prec <= 0 || prec > 18) prec = 15;
        text = QString::number(v, 'g', prec);
        // Qt switches to an exponent for large or small values. That case is redone in E form
        // without trailing mantissa zeros, so 1e20 gives "1E+020".
        if (text.contains(u'e')) {
          text = formatExp(v, prec);
          // general format drops trailing zeros of the mantissa
          qsizetype e = text.indexOf(u'E');
          QString mant = text.left(e);
          if (mant.contains(u'.')) {
            while (mant.endsWith(u'0')) mant.chop(1);
            if (mant.endsWith(u'.')) mant.chop(1);
          }
          text = mant + text.mid(e);
        }
        text = applySeparator(text);
        break;
      }
      case u'p': {
        // Always 8 upper-case hex digits, longer only when the value needs more.
        text = QString::number(arg.toULongLong(), 16).toUpper().rightJustified(8, u'0');
        break;
      }
      default:
        throw fail();
    }
    // Width only pads, with spaces, on the left unless '-' was given; a longer text is never cut.
    if (width > 0 && text.size() < width)
      text = left ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
    out += text;
  }
  return out;
}
