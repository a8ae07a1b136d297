// The p-code machine of the general-formula language: a stack of 257 six-byte reals with the
// registers P (next instruction), B (base of the current frame) and T (top cell).
//
// The code image may come from a database, so the machine trusts none of it: every cell index
// is checked against 0..256, every jump target and return address against the code slots,
// every instruction and operation number against the known ones, and a level difference
// against the stack's depth. Any breach ends the run with error 45; more than MaxSteps()
// instructions end it with error 46.
#include <cmath>
#include <numbers>

#include "masterdata/formula/aformelcode.h"

namespace {

constexpr long double kLimitLn = 87.3L;
constexpr long double kTiny = 1E-37L;
constexpr long double kSqrLimit = 9.1E18L;
constexpr long double kPi = std::numbers::pi_v<long double>;

// x as the 6-byte cell holds it: rounded to 40 significant bits (the hidden bit and the 39-bit
// fraction), 0 below the smallest magnitude, the largest of its sign beyond the largest.
// The common case splits the extended value (Veltkamp); the edges go through the packer.
constexpr long double kCellMin = 0x1p-128L;
constexpr long double kCellMax = 0x1.fffffffffep126L;
long double Cell(long double x) {
  if (x == 0) return 0;
  const long double c = x * 16777217.0L;  // 2^24 + 1: keeps 64 - 24 = 40 bits
  const long double hi = c - (c - x);
  const long double a = std::fabs(hi);
  if (a >= kCellMin && a <= kCellMax) return hi;
  tReal48Bytes b{};
  PackReal48(x, b);
  return UnpackReal48(b);
}

// The bounds of EXP and SQR as a cell holds them: a value is compared in the precision it is
// held in, so that the literal 87.3 (or 9.1E18) of a formula meets the bound itself and not a
// neighbour of it.
const long double kExpLimit = UnpackReal48(PackReal48(kLimitLn));
const long double kSqrCellLimit = UnpackReal48(PackReal48(kSqrLimit));

// A real read as an address, count or operation number: rounded to the nearest integer.
// False when it lies outside the range of a 32-bit integer.
bool ToIndex(long double x, int& out) {
  const long double r = std::nearbyint(x);
  if (!(r > -2147483648.0L && r < 2147483647.0L)) return false;
  out = static_cast<int>(r);
  return true;
}

class PCodeMachine {
 public:
  PCodeMachine(tAFormelCode& code, const std::vector<float>& inputs, long double& result,
          std::array<tReal48Bytes, 6>& resultSlots)
      : code_(code), inputs_(inputs), result_(result), slots_(resultSlots) {}

  int32_t Run() {
    for (auto& s : slots_) s.fill(0);
    for (size_t i = 0; i < args_.size(); ++i) {
      args_[i] = UnpackReal48(code_.Code[i].A);
      argValid_[i] = ToIndex(args_[i], argIndex_[i]);
    }
    code_.InputCount = 1;
    code_.ErrorCode = 0;
    const int32_t maxSteps = tAFormelCode::MaxSteps();
    int32_t steps = 0;
    do {
      if (p_ < 0 || p_ >= kAFormelCodeSlots) {
        Error(afeBounds);
        break;
      }
      if (++steps > maxSteps) {
        Error(afeTooManySteps);
        break;
      }
      at_ = static_cast<size_t>(p_++);
      Execute(code_.Code[at_], args_[at_]);
    } while (p_ != 0 && code_.ErrorCode == 0);
    --code_.InputCount;
    if (code_.InputCount == 0) code_.InputCount = 1;
    return code_.ErrorCode;
  }

 private:
  void Error(int32_t n) {
    if (code_.ErrorCode == 0) code_.ErrorCode = n;
  }

  static bool ValidCell(int i) { return i >= 0 && i < kAFormelStackCells; }

  // The cell at i, or nullptr after recording the bounds error.
  long double* At(int i) {
    if (!ValidCell(i)) {
      Error(afeBounds);
      return nullptr;
    }
    return &cells_[static_cast<size_t>(i)];
  }

  bool Push(long double v) {
    if (!ValidCell(t_ + 1)) {
      Error(afeBounds);
      return false;
    }
    cells_[static_cast<size_t>(++t_)] = v;
    return true;
  }

  bool Jump(long double target) {
    int p = 0;
    if (!ToIndex(target, p) || p < 0 || p >= kAFormelCodeSlots) {
      Error(afeBounds);
      return false;
    }
    p_ = p;
    return true;
  }

  // A jump to the current instruction's A field.
  bool JumpArg() {
    const int p = argIndex_[at_];
    if (!argValid_[at_] || p < 0 || p >= kAFormelCodeSlots) {
      Error(afeBounds);
      return false;
    }
    p_ = p;
    return true;
  }

  // The frame base L static links out from B, or -1 after recording the bounds error.
  int Base(int l) {
    if (l < 0 || l >= kAFormelStackCells) {
      Error(afeBounds);
      return -1;
    }
    int b = b_;
    for (int i = 0; i < l; ++i) {
      const long double* link = At(b);
      int next = 0;
      if (!link) return -1;
      if (!ToIndex(*link, next)) {
        Error(afeBounds);
        return -1;
      }
      if (next == b) break;  // a link to itself: further steps stay here
      b = next;
    }
    return b;
  }

  // The cell at level difference l and the current instruction's address.
  long double* Variable(int l) {
    const int base = Base(l);
    const int offset = argIndex_[at_];
    if (base < 0) return nullptr;
    if (!argValid_[at_] || !ValidCell(base + offset)) {
      Error(afeBounds);
      return nullptr;
    }
    return &cells_[static_cast<size_t>(base + offset)];
  }

  void Execute(const tAFormelInstruction& in, long double a) {
    switch (in.F) {
      case afLIT:
        Push(a);
        return;
      case afOPR:
        Operation(argValid_[at_] ? argIndex_[at_] : -1);
        return;
      case afLOA:
        if (long double* v = Variable(in.L)) Push(*v);
        return;
      case afSTO: {
        long double* v = Variable(in.L);
        const long double* top = At(t_);
        if (!v || !top) return;
        *v = *top;
        --t_;
        return;
      }
      case afCAL: {
        const int base = Base(in.L);
        if (base < 0) return;
        if (!ValidCell(t_ + 1) || !ValidCell(t_ + 3)) {
          Error(afeBounds);
          return;
        }
        cells_[static_cast<size_t>(t_ + 1)] = base;
        cells_[static_cast<size_t>(t_ + 2)] = b_;
        cells_[static_cast<size_t>(t_ + 3)] = p_;
        const int oldB = b_;
        b_ = t_ + 1;
        if (!JumpArg()) b_ = oldB;
        return;
      }
      case afINT: {
        const int n = argIndex_[at_];
        if (!argValid_[at_] || !ValidCell(t_ + n)) {
          Error(afeBounds);
          return;
        }
        t_ += n;
        return;
      }
      case afJMP:
        JumpArg();
        return;
      case afJPC: {
        const long double* top = At(t_);
        if (!top) return;
        if (*top == 0 && !JumpArg()) return;
        --t_;
        return;
      }
      default:
        if (in.F >= afRETURN && in.F <= afRETURN + 6) {
          const long double* top = At(t_);
          if (!top) return;
          if (in.F == afRETURN)
            result_ = *top;
          else
            PackReal48(*top, slots_[static_cast<size_t>(in.F - afRETURN - 1)]);
          return;
        }
        Error(afeBounds);  // unknown instruction
        return;
    }
  }

  // The two top cells as left (below) and right (on top); false after a bounds error.
  bool Binary(long double*& left, long double& right) {
    const long double* r = At(t_);
    left = At(t_ - 1);
    if (!r || !left) return false;
    right = *r;
    return true;
  }

  void Operation(int op) {
    if (op == 0) {  // return from a procedure
      const int t = b_ - 1;
      const long double* ret = At(t + 3);
      const long double* dyn = At(t + 2);
      int b = 0;
      if (!ret || !dyn) return;
      if (!ToIndex(*dyn, b) || !ValidCell(b)) {
        Error(afeBounds);
        return;
      }
      if (!Jump(*ret)) return;
      t_ = t;
      b_ = b;
      return;
    }
    if ((op >= 2 && op <= 5) || (op >= 8 && op <= 13)) {
      long double* left = nullptr;
      long double right = 0;
      if (!Binary(left, right)) return;
      const long double l = *left;
      long double v = 0;
      switch (op) {
        case 2: v = l + right; break;
        case 3: v = l - right; break;
        case 4:
          if (l == 0 || right == 0) {
            v = 0;
          } else if (std::log(std::fabs(l)) + std::log(std::fabs(right)) > kLimitLn) {
            Error(35);
            return;
          } else {
            v = l * right;
          }
          break;
        case 5:
          if (right > -kTiny && right < kTiny) {
            Error(39);
            return;
          }
          if (l == 0) {
            v = 0;
          } else if (std::log(std::fabs(l)) - std::log(std::fabs(right)) > kLimitLn) {
            Error(37);
            return;
          } else {
            v = l / right;
          }
          break;
        case 8: v = l == right ? 1 : 0; break;
        case 9: v = l != right ? 1 : 0; break;
        case 10: v = l < right ? 1 : 0; break;
        case 11: v = l >= right ? 1 : 0; break;
        case 12: v = l > right ? 1 : 0; break;
        case 13: v = l <= right ? 1 : 0; break;
        default: break;
      }
      --t_;
      *left = Cell(v);
      return;
    }
    switch (op) {
      case 7:
      case 16:
        return;
      case 14:  // read the next input
        if (code_.InputCount > kAFormelMaxInputs) {
          Error(32);
          return;
        }
        if (Push(code_.InputCount >= 1 && static_cast<size_t>(code_.InputCount) <= inputs_.size()
                     ? Cell(static_cast<long double>(inputs_[static_cast<size_t>(code_.InputCount - 1)]))
                     : 0))
          ++code_.InputCount;
        return;
      case 15:  // output: the value is dropped
        if (At(t_)) --t_;
        return;
      default:
        break;
    }
    if (op != 1 && op != 6 && (op < 17 || op > 27)) {
      Error(afeBounds);  // unknown operation
      return;
    }
    long double* top = At(t_);
    if (!top) return;
    const long double x = *top;
    long double v = 0;
    switch (op) {
      case 1: v = -x; break;
      case 6: v = std::fmod(std::nearbyint(x), 2.0L) != 0 ? 1 : 0; break;
      case 17:
        if (std::fabs(x) >= kSqrCellLimit) {
          Error(40);
          return;
        }
        v = x * x;
        break;
      case 18:
        if (x < 0) {
          Error(41);
          return;
        }
        v = std::sqrt(x);
        break;
      case 19:
        if (x <= 0) {
          Error(42);
          return;
        }
        v = std::log(x);
        break;
      case 20:
        if (x > kExpLimit) {
          Error(43);
          return;
        }
        v = std::exp(x);
        break;
      case 21: v = std::sin(x); break;
      case 22: v = std::cos(x); break;
      case 23: {
        const long double c = std::cos(x);
        if (c > -kTiny && c < kTiny) {
          Error(44);
          return;
        }
        v = std::sin(x) / c;
        break;
      }
      case 24: v = std::trunc(x); break;
      case 25: v = std::atan(x); break;
      case 26: v = x * 180 / kPi; break;
      case 27: v = x * kPi / 180; break;
      default: break;
    }
    *top = Cell(v);
  }

  tAFormelCode& code_;
  const std::vector<float>& inputs_;
  long double& result_;
  std::array<tReal48Bytes, 6>& slots_;
  std::array<long double, kAFormelStackCells> cells_{};
  std::array<long double, kAFormelCodeSlots> args_{};
  // The A fields read as integers (argValid_ false: outside the 32-bit range).
  std::array<int, kAFormelCodeSlots> argIndex_{};
  std::array<bool, kAFormelCodeSlots> argValid_{};
  size_t at_ = 0;  // slot of the instruction being executed
  int t_ = 0;
  int b_ = 1;
  int p_ = 0;
};

}  // namespace

int32_t tAFormelCode::Run(const std::vector<float>& inputs, long double& result,
                          std::array<tReal48Bytes, 6>& resultSlots) {
  PCodeMachine machine(*this, inputs, result, resultSlots);
  return machine.Run();
}
