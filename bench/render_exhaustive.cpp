// Every finite float in every REAL field the program writes, rendered by
// recio and by the slow reference of the rendering test (exact digits, and
// the rounding rule applied by integer scaling): the opt-in exhaustive form
// of that test's random cross-check. The exact digits come from recio's
// natural number, all of them, which the fields use only below about 1e-37
// (all 2^32 patterns in half an hour on five threads), or with --glibc from
// glibc's printing of the value, as the test takes them (about twice as
// slow). Prints the
// count of fields compared and the first differences; exits with 1 if there
// is one.
//
// Usage: pframe-render-exhaustive [--glibc] [THREADS] [STRIDE]  (defaults: 4, 1)
// A STRIDE above 1 takes every STRIDE-th bit pattern, for a quick sample.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recio/render.h"
#include "tests/render_reference.h"

namespace {

struct Field {
  char kind;
  int width, digits, exponent_digits;
};

// The REAL descriptors of the program's formats.
constexpr Field kFields[] = {{'F', 4, 1, 0},  {'F', 7, 2, 0},  {'F', 7, 3, 0},
                             {'F', 10, 4, 0}, {'F', 12, 3, 0}, {'E', 12, 3, 2},
                             {'E', 12, 4, 2}, {'E', 13, 3, 2}, {'E', 13, 4, 2}};

bool from_glibc = false;

render_reference::Exact exact(float value) {
  if (from_glibc) return render_reference::exact_of(value);
  char digits[recio::render::kExactDigitsMax];
  render_reference::Exact x;
  x.negative = std::signbit(value);
  const int count = recio::render::exact_digits(value, digits, x.exponent);
  x.digits.assign(digits, static_cast<std::size_t>(count));
  return x;
}

std::atomic<std::uint64_t> compared{0};
std::atomic<int> differences{0};
std::mutex print_lock;

void compare_range(std::uint64_t first, std::uint64_t last, std::uint64_t stride) {
  std::string ours;
  std::uint64_t count = 0;
  for (std::uint64_t bits = first; bits < last; bits += stride) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(value)) continue;
    const render_reference::Exact x = exact(value);
    for (const Field& f : kFields) {
      ours.clear();
      std::string reference;
      if (f.kind == 'F') {
        recio::render::render_fixed(value, f.width, f.digits, ours);
        reference = render_reference::reference_fixed(x, f.width, f.digits);
      } else {
        recio::render::render_exponent(value, f.width, f.digits, f.exponent_digits, ours);
        reference = render_reference::reference_exponent(x, f.width, f.digits,
                                                         f.exponent_digits);
      }
      ++count;
      if (ours != reference && differences.fetch_add(1) < 20) {
        std::lock_guard<std::mutex> lock(print_lock);
        std::printf("%08llx %c%d.%d: \"%s\", reference \"%s\"\n",
                    static_cast<unsigned long long>(bits), f.kind, f.width, f.digits,
                    ours.c_str(), reference.c_str());
      }
    }
  }
  compared += count;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::string(argv[1]) == "--glibc") {
    from_glibc = true;
    first = 2;
  }
  const int threads = argc > first ? std::atoi(argv[first]) : 4;
  const std::uint64_t stride = argc > first + 1 ? std::strtoull(argv[first + 1], nullptr, 10) : 1;
  if (threads < 1 || stride < 1) {
    std::fprintf(stderr, "usage: %s [--glibc] [THREADS] [STRIDE]\n", argv[0]);
    return 2;
  }
  // Bit patterns in interleaved chunks, so that every thread meets every
  // magnitude and the threads end together.
  constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 24;
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (;;) {
        const std::uint64_t chunk = next.fetch_add(kChunk);
        if (chunk >= kPatterns) return;
        // The first pattern of the chunk that the stride takes.
        const std::uint64_t first = (chunk + stride - 1) / stride * stride;
        compare_range(first, chunk + kChunk, stride);
      }
    });
  }
  for (std::thread& t : pool) t.join();
  std::printf("%llu fields of %zu kinds compared with the digits of %s, %d differences\n",
              static_cast<unsigned long long>(compared.load()),
              sizeof kFields / sizeof kFields[0], from_glibc ? "glibc" : "the natural number",
              differences.load());
  return differences.load() == 0 ? 0 : 1;
}
