// Micro-benchmarks of the hot paths of a run: rendering REALs, reading REALs,
// one member's stiffness, the solution of FRAME40, and a whole run
// in-process (everything but the process start-up).
//
// The benchmarks that need units run inside recio::run, with the console on
// /dev/null and FRAME40's files in a scratch directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/phases.h"
#include "equations/equations.h"
#include "equations/factorise.h"
#include "members/members.h"
#include "recio/listread_reader.h"
#include "recio/recio.h"
#include "recio/render.h"

#ifndef PFRAME_BENCH_MODEL
#error "PFRAME_BENCH_MODEL names the directory of FRAME40"
#endif

namespace {

using pframe::S;

// Values as the console trace shows them: stiffness terms, zeros, loads and
// displacements of both signs and many magnitudes.
constexpr float kValues[] = {
    0.0f,       2.4e5f,   -1.2e5f,   6.0e4f, -2.5e4f, 1.0e4f, 3.3333e5f,
    -4.4444e3f, 1.333e-2f, 7.5e-4f, -3.6e-6f, 12.5f,  -0.5f,  1234567.8f,
    99.99996f,  -0.0001f};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

// ---------------------------------------------------------------------------
// Rendering one REAL into a field.

void BM_render_E12_4(benchmark::State& state) {
  std::string field;
  field.reserve(64);
  int i = 0;
  for (auto _ : state) {
    field.clear();
    recio::render::render_exponent(kValues[i], 12, 4, 2, field);
    benchmark::DoNotOptimize(field.data());
    i = i + 1 == kValueCount ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_render_E12_4);

void BM_render_F12_3(benchmark::State& state) {
  std::string field;
  field.reserve(64);
  int i = 0;
  for (auto _ : state) {
    field.clear();
    recio::render::render_fixed(kValues[i], 12, 3, field);
    benchmark::DoNotOptimize(field.data());
    i = i + 1 == kValueCount ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_render_F12_3);

// ---------------------------------------------------------------------------
// Whole formatted statements to the console unit, as the trace and the
// tables write them.



// Runs `body` inside a run whose console is /dev/null and whose data and
// result files are FRAME40's, in a scratch directory.
class Scratch {
 public:
  Scratch() {
    std::strcpy(dir_, "/tmp/pframe-bench-XXXXXX");
    if (::mkdtemp(dir_) == nullptr) std::abort();
    copy(PFRAME_BENCH_MODEL "/FRAME40.DAT", std::string(dir_) + "/FRAME40.DAT");
    environment_.output_fd = ::open("/dev/null", O_WRONLY);
    environment_.error_fd = environment_.output_fd;
    environment_.directory_fd = ::open(dir_, O_RDONLY | O_DIRECTORY);
  }
  ~Scratch() {
    ::close(environment_.output_fd);
    ::close(environment_.directory_fd);
    ::unlink((std::string(dir_) + "/FRAME40.DAT").c_str());
    ::unlink((std::string(dir_) + "/FRAME40.OUT").c_str());
    ::rmdir(dir_);
  }

  // Typed lines come from a pipe filled with the two names.
  int run(benchmark::State& state, void (*body)(benchmark::State&)) {
    int typing[2];
    if (::pipe(typing) != 0) std::abort();
    const char typed[] = "FRAME40.DAT\r\nFRAME40.OUT\r\n";
    if (::write(typing[1], typed, sizeof typed - 1) != sizeof typed - 1) std::abort();
    ::close(typing[1]);
    environment_.input_fd = typing[0];
    const int status = recio::run(environment_, [&] { body(state); });
    ::close(typing[0]);
    return status;
  }

  const recio::Environment& environment() const { return environment_; }
  const char* dir() const { return dir_; }

 private:
  static void copy(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) std::abort();
    char buffer[1 << 14];
    ssize_t n;
    while ((n = ::read(in, buffer, sizeof buffer)) > 0)
      if (::write(out, buffer, static_cast<std::size_t>(n)) != n) std::abort();
    ::close(in);
    ::close(out);
  }

  char dir_[32];
  recio::Environment environment_;
};

void write_E12_4_record(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    recio::write_begin(pframe::UNIT_CONSOLE, "(1X,6E12.4)");
    for (int k = 0; k < 6; ++k) {
      recio::write_real(kValues[i]);
      i = i + 1 == kValueCount ? 0 : i + 1;
    }
    recio::write_end();
  }
  state.SetItemsProcessed(state.iterations() * 6);
}

void BM_write_record_6E12_4(benchmark::State& state) {
  Scratch scratch;
  if (scratch.run(state, write_E12_4_record) != 0) state.SkipWithError("run failed");
}
BENCHMARK(BM_write_record_6E12_4);

void write_F12_3_record(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    recio::write_begin(pframe::UNIT_CONSOLE, "(1X,I2,6F12.3)");
    recio::write_integer(17);
    for (int k = 0; k < 6; ++k) {
      recio::write_real(kValues[i]);
      i = i + 1 == kValueCount ? 0 : i + 1;
    }
    recio::write_end();
  }
  state.SetItemsProcessed(state.iterations() * 6);
}

void BM_write_record_I2_6F12_3(benchmark::State& state) {
  Scratch scratch;
  if (scratch.run(state, write_F12_3_record) != 0) state.SkipWithError("run failed");
}
BENCHMARK(BM_write_record_I2_6F12_3);

// ---------------------------------------------------------------------------
// Reading REAL values through the free-format reader, from an endless record
// stream in memory.

class EndlessInput final : public recio::listread::ListInput {
 public:
  explicit EndlessInput(const char* text) : text_(text) {}
  int next_char() override {
    const char c = text_[position_++];
    if (text_[position_] == '\0') position_ = 0;
    return c == '\n' ? recio::detail::kEndOfRecord : static_cast<unsigned char>(c);
  }
  [[noreturn]] void fail(int, int) override { std::abort(); }

 private:
  const char* text_;
  std::size_t position_ = 0;
};

void BM_read_real(benchmark::State& state) {
  // Values as data files write them: integers, decimals, exponents.
  EndlessInput input("2E5 1.0E4  -3.75 .25 1.2e-05 40 0.001 0 -0.002 0.0005\n");
  recio::listread::ListReader reader(input);
  reader.begin();
  float value = 0;
  for (auto _ : state) {
    reader.read_real(value);
    benchmark::DoNotOptimize(value);
  }
  reader.end();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_read_real);

void BM_parse_real(benchmark::State& state) {
  const char* const texts[] = {"2E5", "1.0E4", "-3.75", ".25", "1.2e-05", "40"};
  int i = 0;
  for (auto _ : state) {
    double value = 0;
    recio::listread::parse_real(texts[i], std::strlen(texts[i]), value);
    benchmark::DoNotOptimize(value);
    i = i + 1 == 6 ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_parse_real);

// ---------------------------------------------------------------------------
// One member: its local stiffness and its turn to global axes.

void BM_member_KLOCAL_KGLOB(benchmark::State& state) {
  pframe::clear_store();
  const std::int32_t m = 1;
  S.EA(1) = 2.0e5f;
  S.EI(1) = 1.0e4f;
  const float XL = 5.0f, CA = 0.6f, SA = 0.8f;  // an inclined member
  pframe::TMAT(CA, SA, S.T);
  for (auto _ : state) {
    pframe::KLOCAL(m, XL, S.EA, S.EI, S.KM);
    pframe::KGLOB(S.T, S.W, S.KM);
    benchmark::DoNotOptimize(S.KM.v[0][0]);
  }
}
BENCHMARK(BM_member_KLOCAL_KGLOB);

// ---------------------------------------------------------------------------
// The solution of FRAME40: K and P as the assembly and the load
// vector of a real run leave them, restored before every solution.

pframe::Store assembled;

// Terms of step l of the factorisation of `assembled`: products of stored
// entries only.
long factorisation_terms() {
  const pframe::Store& s = assembled;
  auto top = [&](int c) { return c - (s.A(c) - (c == 1 ? 0 : s.A(c - 1))) + 1; };
  long terms = 0;
  for (int i = 1; i <= s.N; ++i)
    for (int j = top(i); j <= i; ++j)
      terms += std::max(0, j - std::max(top(i), top(j)));
  return terms;
}

// K and P back as the load vector left them: only the entries in use, so
// that the copy costs what the model needs, whatever the store holds.
void restore_K() {
  std::memcpy(S.K.v, assembled.K.v, sizeof(float) * static_cast<std::size_t>(assembled.A(assembled.N)));
}
void restore_P() {
  std::memcpy(S.P.v, assembled.P.v, sizeof(float) * static_cast<std::size_t>(assembled.N));
}

void prepare_equations(benchmark::State&) {
  pframe::run_phases(S, pframe::PHASE_DIALOGUE, pframe::PHASE_LOADS);
  assembled = S;
}

// The store as the load vector leaves it, in S and in `assembled`; false
// (and the benchmark skipped) when the model does not assemble.
bool assemble_frame40(benchmark::State& state) {
  Scratch scratch;
  pframe::clear_store();
  if (scratch.run(state, prepare_equations) != 0) {
    state.SkipWithError("FRAME40 did not assemble");
    return false;
  }
  return true;
}

void BM_solve_frame40(benchmark::State& state) {
  if (!assemble_frame40(state)) return;
  for (auto _ : state) {
    restore_K();
    restore_P();
    pframe::solve(S);
    benchmark::DoNotOptimize(S.P.v[0]);
  }
  state.counters["N"] = S.N;
  state.counters["entries"] = S.A(S.N);
}
BENCHMARK(BM_solve_frame40)->Unit(benchmark::kMicrosecond);

// The two forms of the factorisation alone, and the substitutions alone.
template <void (*Factorise)(pframe::Store&)>
void BM_factorise_frame40(benchmark::State& state) {
  if (!assemble_frame40(state)) return;
  for (auto _ : state) {
    restore_K();
    Factorise(S);
    benchmark::DoNotOptimize(S.K.v[0]);
  }
  state.counters["terms"] = static_cast<double>(factorisation_terms());
}
BENCHMARK(BM_factorise_frame40<pframe::solver::factorise>)
    ->Name("BM_factorise_frame40")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_factorise_frame40<pframe::solver::factorise_checked>)
    ->Name("BM_factorise_frame40_checked")->Unit(benchmark::kMicrosecond);

template <void (*Substitute)(pframe::Store&)>
void BM_substitutions_frame40(benchmark::State& state) {
  if (!assemble_frame40(state)) return;
  restore_K();
  pframe::solver::factorise(S);
  for (auto _ : state) {
    restore_P();
    Substitute(S);
    benchmark::DoNotOptimize(S.P.v[0]);
  }
}
void substitute_checked(pframe::Store& s) {
  pframe::solver::forward(s);
  pframe::solver::backward(s);
}
BENCHMARK(BM_substitutions_frame40<pframe::solver::substitute>)
    ->Name("BM_substitutions_frame40")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_substitutions_frame40<substitute_checked>)
    ->Name("BM_substitutions_frame40_checked")->Unit(benchmark::kMicrosecond);

// The copy that restores K and P, to be taken off the solution's time.
void BM_solve_frame40_restore_only(benchmark::State& state) {
  if (!assemble_frame40(state)) return;
  for (auto _ : state) {
    restore_K();
    restore_P();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_solve_frame40_restore_only)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// A whole run of FRAME40 in-process: the program's own work,
// without the process start-up that the whole-run script adds.

void BM_whole_run_in_process(benchmark::State& state) {
  Scratch scratch;
  const char typed[] = "FRAME40.DAT\r\nFRAME40.OUT\r\n";
  recio::Environment environment = scratch.environment();
  for (auto _ : state) {
    state.PauseTiming();
    int typing[2];
    if (::pipe(typing) != 0 ||
        ::write(typing[1], typed, sizeof typed - 1) != sizeof typed - 1)
      std::abort();
    ::close(typing[1]);
    environment.input_fd = typing[0];
    state.ResumeTiming();
    if (pframe::pframe_main(environment) != 0) state.SkipWithError("run failed");
    state.PauseTiming();
    ::close(typing[0]);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_whole_run_in_process)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
