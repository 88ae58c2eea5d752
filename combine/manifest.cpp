// The manifest, one table a line so that it is read back without a JSON
// reader: {"file": NAME, "sha256": HEX, "holds": WORDS}.
#include "combine/manifest.h"

#include <ctime>

#include "combine/marks.h"
#include "files/sha256.h"
#include "files/text.h"

namespace combine {

namespace {

// gmtime_r gives UTC, which the literal Z in the format claims. A four-digit year makes 20
// characters and the terminator, within the 32.
std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &t);
  return text;
}

}  // namespace

std::string table_words(const std::string& file) {
  static const std::map<std::string, std::string> words = {
      {"combinations.csv",
       "each combination: its terms, whether it has a patterned case, the digits to trust"},
      {"displacements.csv", "each combination's joint displacements NX, NY (length) and NF (rad)"},
      {"end_forces.csv",
       "each combination's member end forces NI, QI, NJ, QJ (force) and MI, MJ (force x length)"},
      {"reactions.csv",
       "each combination's support reactions RX, RY (force) and RM (force x length)"},
      {"envelope_sections.csv",
       "each envelope's largest and smallest N, Q, M at the sections of each member, with the "
       "governing combination"},
      {"envelope_extremes.csv",
       "each envelope's extremes of N, Q, M along each member, where and under what"},
      {"envelope_reactions.csv", "each envelope's largest and smallest reactions"},
      {"envelope_displacements.csv", "each envelope's largest and smallest joint displacements"},
  };
  const auto w = words.find(file);
  return w == words.end() ? "a table" : w->second;
}

// plan_sha256 goes between its quotes as given, neither hashed nor escaped here. recorded_tables
// relies on the exact spacing, quotes and line breaks of the table list, so the two must change
// together.
std::string manifest_text(const std::string& plan_path, const std::string& plan_sha256,
                          const std::vector<std::string>& case_files,
                          const std::vector<CsvTable>& tables) {
  using audit::json_string;
  std::string out =
      std::string(kJsonMark) + ", \"manifest\": 1" + ", \"version\": \"" PFRAME_VERSION "\"" +
      ", \"written\": " + json_string(utc_now()) + ",\n" +
      " \"combination_file\": {\"file\": " + json_string(plan_path) + ", \"sha256\": \"" +
      plan_sha256 + "\"},\n" + " \"case_files\": [";
  // The case files are hashed from disk at this moment, while the tables below are hashed from
  // their text in memory.
  for (std::size_t k = 0; k < case_files.size(); ++k)
    out += std::string(k ? ",\n  " : "\n  ") + "{\"file\": " + json_string(case_files[k]) +
           ", \"sha256\": \"" + audit::sha256_of_file(case_files[k]) + "\"}";
  out += "],\n \"tables\": [";
  for (std::size_t k = 0; k < tables.size(); ++k)
    out += std::string(k ? ",\n" : "\n") + "  {\"file\": " + json_string(tables[k].file) +
           ", \"sha256\": \"" + audit::sha256_hex(tables[k].text) +
           "\", \"holds\": " + json_string(table_words(tables[k].file)) + "}";
  return out + "]}\n";
}

std::map<std::string, std::string> recorded_tables(const std::string& path) {
  std::map<std::string, std::string> out;
  std::string bytes, why;
  bool ask = false;
  if (!audit::read_plain_file(path, bytes, why, ask) ||
      bytes.compare(0, kJsonMark.size(), kJsonMark) != 0)
    return out;
  const std::string file_key = "  {\"file\": \"", sha_key = "\"sha256\": \"";
  // The search starts at the table list because the case_files entries also begin with a line
  // break, two spaces and the same key; from the top of the file they would be taken for tables.
  std::size_t at = bytes.find("\"tables\": [");
  if (at == std::string::npos) return out;
  while ((at = bytes.find("\n" + file_key, at)) != std::string::npos) {
    // Steps over the line break and the 12 characters of file_key, 13 in all, to the first
    // character of the name.
    at += 1 + file_key.size();
    const std::size_t name_end = bytes.find('"', at);
    // Without a closing quote name_end is npos, and a find from there gives npos too, so the test
    // below stops both cases before any substr.
    const std::size_t sha = bytes.find(sha_key, name_end);
    if (name_end == std::string::npos || sha == std::string::npos) break;
    // A SHA-256 is 32 bytes, so 64 hex digits. The name is taken without undoing JSON escapes, and
    // a name listed twice keeps its last digest.
    out[bytes.substr(at, name_end - at)] = bytes.substr(sha + sha_key.size(), 64);
  }
  return out;
}

}  // namespace combine
