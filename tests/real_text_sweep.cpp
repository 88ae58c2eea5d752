// Every positive finite float through recio::real_text, on a few threads:
// each text must read back through pframe's reader as the same float. Too
// long for the ordinary run (some minutes); ctest runs it with
// `ctest -C long -L long`. Prints the floats whose shortest text had to be
// lengthened, and their count.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recio/real_text.h"

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::stoul(argv[1])) : 4;
  constexpr std::uint32_t kLast = 0x7f7fffff;  // the largest finite float
  std::mutex lock;
  long failed = 0, lengthened = 0;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      long bad = 0, longer = 0;
      for (std::uint32_t bits = 1 + t; bits <= kLast && bits >= 1 + t; bits += threads) {
        const float value = std::bit_cast<float>(bits);
        const std::string text = recio::real_text(value);
        if (!recio::reads_back(text, value)) {
          ++bad;
          const std::lock_guard<std::mutex> hold(lock);
          std::printf("%08x %s does not read back\n", bits, text.c_str());
        }
        char buffer[48];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (text != std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer))) {
          ++longer;
          const std::lock_guard<std::mutex> hold(lock);
          std::printf("%08x %.*s lengthened to %s\n", bits,
                      static_cast<int>(r.ptr - buffer), buffer, text.c_str());
        }
        if (bits > kLast - threads) break;
      }
      const std::lock_guard<std::mutex> hold(lock);
      failed += bad;
      lengthened += longer;
    });
  for (std::thread& t : pool) t.join();
  std::printf("%u positive finite floats: %ld lengthened, %ld do not read back\n",
              kLast, lengthened, failed);
  return failed == 0 ? 0 : 1;
}
