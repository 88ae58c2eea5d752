// A file's fingerprint as a title block and a manifest give it: SHA-256 of
// its bytes, 64 lowercase hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace audit {

std::string sha256_hex(std::string_view bytes);

// The fingerprint of the plain file at `path`, "" where it cannot be read.
std::string sha256_of_file(const std::string& path);

}  // namespace audit
