// Speed of the formula language: compiling a numeric formula of 250 characters (goal: under
// 100 µs) and evaluating a compiled formula of 20 nodes (goal: one million evaluations in
// under a second, that is under 1 µs each).
#include <benchmark/benchmark.h>

#include <memory>

#include "masterdata/formula/formel.h"

namespace {

// A leaf node that returns the value it is bound to, with the type fixed when it was made.
class Variable : public tFormel {
 public:
  Variable(uint16_t type, const tFormelWert* value) : tFormel(type, 1), value_(value) {}
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override {
    // Both members are copied, so the value can be read as either type.
    buffer.Int = value_->Int;
    buffer.Real = value_->Real;
    resultType = Type;
    error = 0;
  }

 private:
  const tFormelWert* value_;
};

// Variables X (integer) and Y (real).
class BenchFormel : public tFormel {
 public:
  // X is 7 and Y is 2.5.
  explicit BenchFormel(uint16_t type) : tFormel(type) {
    x.Int = 7;
    y.Real = 2.5L;
  }
  // Resolves X and Y to leaf nodes bound to the members x and y, so later changes to them show in
  // every evaluation. Any other name yields null.
  std::unique_ptr<tFormel> FindVariable(const QString& name, const QString&, int&, uint16_t,
                                        int& error, int&) override {
    error = 0;
    if (name == u"X") return std::make_unique<Variable>(ftInteger, &x);
    if (name == u"Y") return std::make_unique<Variable>(ftReal, &y);
    return nullptr;
  }
  tFormelWert x, y;
};

// Counts the node itself plus all nodes below it.
int CountNodes(const tFormel& f) {
  int n = 1;
  for (int i = 0; i < f.ChildCount(); ++i) n += CountNodes(*f.Child(i));
  return n;
}

// Nine SQRT terms bring 18 characters to 225, five " + X" to 245, and " + 1" to 249. One '0' then
// pads the last number to 10 at 250 characters.
QString Formula250() {
  QString text = QStringLiteral("ROUND(X * 1.5 + Y)");
  while (text.size() + 23 <= 240) text += QStringLiteral(" + SQRT(ABS(X - Y) * 2)");
  while (text.size() + 4 <= 246) text += QStringLiteral(" + X");
  text += QStringLiteral(" + 1");
  while (text.size() < 250) text += u'0';
  return text;
}

void BM_Compile250(benchmark::State& state) {
  const QString text = Formula250();
  // The same object is compiled again on every iteration.
  BenchFormel f(ftReal);
  for (auto _ : state) {
    int error = 0;
    int errPos = 0;
    f.Compile(text, error, errPos);
    if (error) state.SkipWithError("compile failed");
  }
  state.counters["chars"] = static_cast<double>(text.size());
  // The node count of the last compilation.
  state.counters["nodes"] = CountNodes(f);
}
BENCHMARK(BM_Compile250)->Unit(benchmark::kMicrosecond);

void BM_Evaluate20Nodes(benchmark::State& state) {
  BenchFormel f(ftReal);
  int error = 0;
  int errPos = 0;
  // The check below makes sure this text compiles into exactly 20 nodes; otherwise the benchmark
  // is skipped.
  f.Compile(QStringLiteral("X * 2 + Y * 3 - (X - Y) / 4 + ABS(-X) + Y"), error, errPos);
  if (error || CountNodes(f) != 20) {
    state.SkipWithError("the formula is not the one of 20 nodes");
    return;
  }
  for (auto _ : state) {
    tFormelWert v;
    uint16_t type = 0;
    f.Evaluate(v, type, error);
    benchmark::DoNotOptimize(v.Real);
  }
  state.counters["nodes"] = CountNodes(f);
}
BENCHMARK(BM_Evaluate20Nodes)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
