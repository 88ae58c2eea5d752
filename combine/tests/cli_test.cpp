// The command line: its statuses, the files it will not replace, a file
// that appears while it is written, long names, JSON names in UTF-8, the
// help and the version.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "combine/cli.h"
#include "combine/marks.h"
#include "combine/rules.h"
#include "combine/tests/support.h"

namespace {

using namespace combine_test;

// ---------------------------------------------------------------------------
// The command line: its statuses, and the files it will not replace.

TEST_F(Folder, ExitStatuses) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  std::string loose = slurp(dir / "dead.dat");
  // Both feet free in every direction: the frame floats.
  loose.replace(0, loose.find('\n') + 1, "4 5 2 0 2\n");
  loose.replace(loose.find("0 0 0  1 1 1  1 1 1  1 1 1  0 0 0"), 33,
                "1 1 1  1 1 1  1 1 1  1 1 1  1 1 1");
  spill(dir / "loose.dat", loose);
  spill(dir / "loose.combo", "case G loose.dat\ncombination C = G\n");
  spill(dir / "mine.txt", "my own notes\n");
  struct Row {
    const char* line;
    int status;
    const char* err;  // words of the standard error; "" for none at all
  } rows[] = {
      {"portal.combo", 0, ""},
      {"portal.combo --json --csv tables -o report.json", 0, ""},
      {"-- portal.combo", 0, ""},
      {"", 2, "no combination file"},
      {"--frobnicate portal.combo", 2, "unknown option --frobnicate"},
      {"portal.combo portal.combo", 2, "more than one combination file"},
      {"portal.combo -o", 2, "-o needs a name"},
      {"portal.combo -o a -o b", 2, "-o given twice"},
      {"portal.combo --jobs 0", 2, "--jobs needs a number"},
      {"portal.combo -o mine.txt", 2, "will not write mine.txt: it exists and was not written by pframe-combine"},
      {"portal.combo -o dead.dat", 2, "which this run reads"},
      {"portal.combo -o portal.combo", 2, "which this run reads"},
      {"portal.combo -o .", 2, "it is a folder"},
      {"portal.combo --csv mine.txt", 2, "it is not a folder"},
      {"portal.combo --svg mine.txt", 2, "was not written by pframe-combine"},
      {"portal.combo -o same.svg --svg same.svg", 2, "same.svg is named for two outputs"},
      {"portal.combo -o envelopes.txt --svg ./envelopes.txt", 2, "named for two outputs"},
      {"portal.combo --svg envelopes.svg -o envelopes.txt", 0, ""},
      {"portal.combo --svg envelopes.svg -o envelopes.txt", 0, ""},
      {"nothere.combo", 1, "cannot open the combination file"},
      {"loose.combo", 1, "loose.dat:"},
      {"portal.combo -o no/such/folder/report.txt", 1, "cannot write"},
      {"portal.combo -o /dev/full", 1, "/dev/full"},
  };
  for (const Row& r : rows) {
    const Shell run = shell(dir, kCombine + " " + r.line);
    EXPECT_EQ(run.status, r.status) << r.line << "\n" << run.err;
    if (*r.err == 0)
      EXPECT_EQ(run.err, "") << r.line;
    else
      EXPECT_NE(run.err.find(r.err), std::string::npos) << r.line << "\n" << run.err;
    // A refusal comes before anything is written.
    if (r.status == 2) {
      EXPECT_EQ(run.out, "") << r.line;
    }
  }
  EXPECT_EQ(slurp(dir / "mine.txt"), "my own notes\n");
  EXPECT_EQ(slurp(dir / "dead.dat"), slurp(kExamples / "dead.dat"));
  EXPECT_EQ(slurp(dir / "portal.combo"), slurp(kExamples / "portal.combo"));
}

TEST_F(Folder, ReplacesOnlyWhatItMade) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  // Its own report is replaced, and so are its own tables and data files.
  ASSERT_EQ(shell(dir, kCombine + " portal.combo -o report.txt --csv t --data d").status, 0);
  spill(dir / "report.txt", slurp(dir / "report.txt") + "stale\n");
  ASSERT_EQ(shell(dir, kCombine + " portal.combo -o report.txt --csv t --data d").status, 0);
  EXPECT_EQ(slurp(dir / "report.txt").find("stale"), std::string::npos);
  // A file in its place that it did not make: nothing at all is written,
  // not even the files it may replace.
  fs::path table;
  for (const auto& e : fs::directory_iterator(dir / "t")) table = e.path();
  ASSERT_FALSE(table.empty());
  spill(table, "a,b\n1,2\n");
  spill(dir / "report.txt", slurp(dir / "report.txt") + "stale\n");
  const Shell run = shell(dir, kCombine + " portal.combo -o report.txt --csv t");
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("will not write"), std::string::npos) << run.err;
  EXPECT_EQ(slurp(table), "a,b\n1,2\n");
  EXPECT_NE(slurp(dir / "report.txt").find("stale"), std::string::npos);
  // A hand-written data file where a combination's would go.
  spill(dir / "d" / "ULS3.DAT", "1 2 0 1 0\n");
  EXPECT_EQ(shell(dir, kCombine + " portal.combo --data d").status, 2);
  EXPECT_EQ(slurp(dir / "d" / "ULS3.DAT"), "1 2 0 1 0\n");
}

// What stands in a folder, hidden files too, sorted.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that takes the report's place while the report is written (held
// between its write and its move by the run's hook) is kept, whether
// nothing stood there at the check or an earlier report did; the run ends
// with 1, an output that cannot be written, and leaves nothing hidden.
TEST_F(Folder, AFileThatAppearsWhileItIsWrittenIsKept) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  const std::vector<std::string> before = listing(dir);
  const fs::path out = dir / "race.txt";
  const std::string older = std::string(combine::kTextMark) + "older\n";
  const std::string theirs = "my own notes\n";
  enum class Before { kNothing, kReport };
  enum class During { kNothing, kTheirs, kReport, kRemoved };
  const struct Row {
    Before before;
    During during;
    int status;
    const char* reason;  // words of the standard error; "" for none
  } rows[] = {
      {Before::kNothing, During::kNothing, 0, ""},
      {Before::kNothing, During::kTheirs, 1, "a file appeared there"},
      // Even a report of its own: it was not there at the check.
      {Before::kNothing, During::kReport, 1, "a file appeared there"},
      {Before::kReport, During::kNothing, 0, ""},
      {Before::kReport, During::kTheirs, 1, "no longer a file of pframe-combine"},
      {Before::kReport, During::kReport, 0, ""},
      {Before::kReport, During::kRemoved, 0, ""},
  };
  for (const Row& r : rows) {
    const std::string what = std::to_string(int(r.before)) + "/" + std::to_string(int(r.during));
    fs::remove(out);
    if (r.before == Before::kReport) spill(out, older);
    std::string there;  // what stands at the output before the move
    int paused = 0;
    const auto pause = [&](const std::string& path) {
      ++paused;
      EXPECT_EQ(path, out.string()) << what;
      if (r.during == During::kRemoved) fs::remove(out);
      if (r.during == During::kTheirs || r.during == During::kReport) {
        there = r.during == During::kTheirs ? theirs : older + "again\n";
        std::ofstream(out, std::ios::binary | std::ios::trunc) << there;
      }
    };
    std::string stdout_text, err;
    const int status = combine::run(
        {(dir / "portal.combo").string(), "--jobs", "1", "-o", out.string()},
        stdout_text, err, pause);
    EXPECT_EQ(paused, 1) << what;
    EXPECT_EQ(status, r.status) << what << "\n" << err;
    const std::string now = slurp(out);
    if (r.status == 0) {
      EXPECT_EQ(err, "") << what;
      EXPECT_EQ(now.rfind(combine::kTextMark, 0), 0u) << what;
      EXPECT_EQ(now.find("older"), std::string::npos) << what;
    } else {
      EXPECT_EQ(now, there) << what;
      EXPECT_NE(err.find("will not write " + out.string() + ": "), std::string::npos) << err;
      EXPECT_NE(err.find(r.reason), std::string::npos) << what << ": " << err;
      EXPECT_NE(err.find("it is left as it is"), std::string::npos) << err;
    }
    std::vector<std::string> after = before;
    after.push_back("race.txt");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(listing(dir), after) << what;
  }
}

// A case file's name in UTF-8 stays that name in the JSON document, as in
// pframe-check's: "Tr\u00C3\u00A4ger" would be another name.
TEST_F(Folder, JsonKeepsANameInUtf8) {
  const std::string name = "Tr\xC3\xA4ger.dat";  // a with an umlaut: C3 A4
  fs::copy_file(kExamples / "dead.dat", dir / name);
  spill(dir / "beam.combo", "case G " + name + "\ncombination C = G\n");
  const Shell run = shell(dir, kCombine + " beam.combo --json");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"" + name + "\""), std::string::npos) << run.out.substr(0, 400);
  EXPECT_EQ(run.out.find("\\u00"), std::string::npos);
}

// The system allows a name of 255 bytes; the file written beside an output
// has a short name of its own, so a long output name is no obstacle.
TEST_F(Folder, LongOutputNames) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  const std::string report = std::string(246, 'r') + ".txt";
  const std::string svg = std::string(246, 's') + ".svg";
  ASSERT_EQ(report.size(), 250u);
  for (int round = 0; round < 2; ++round) {  // written, then replaced
    const Shell run = shell(dir, kCombine + " portal.combo -o " + report + " --svg " + svg);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(slurp(dir / report).rfind(combine::kTextMark, 0), 0u);
    EXPECT_EQ(slurp(dir / svg).rfind(combine::kSvgMark, 0), 0u);
    for (const std::string& name : listing(dir)) EXPECT_NE(name[0], '.') << name;
  }
}

TEST_F(Folder, HelpAndVersion) {
  const Shell version = shell(dir, kCombine + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pframe-combine " PFRAME_VERSION "\n");
  const Shell help = shell(dir, kCombine + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: pframe-combine COMBINATIONS", 0), 0u);
  for (const char* w : {"-o FILE", "--json", "--csv DIR", "--svg FILE", "--data DIR",
                        "--jobs N", "--help", "--version", "Exit status: 0"})
    EXPECT_NE(help.out.find(w), std::string::npos) << w;
  // Every rule of the combination file, with its severity.
  for (const char* r : {"statement (error)", "unknown-name (error)", "repeated-name (error)",
                        "not-a-number (error)", "cannot-open (error)", "frame-differs (error)",
                        "unused-case (warning)", "few-digits (warning)"})
    EXPECT_NE(help.out.find(r), std::string::npos) << r;
  for (const audit::Rule& r : combine::rules())
    EXPECT_NE(help.out.find("  " + std::string(r.name) + " (" +
                            audit::severity_word(r.severity) + ")\n"),
              std::string::npos)
        << r.name;
}

// The guide's list of findings and the manual page's FINDINGS are the table
// of rules: one entry a rule, in its order, with its severity and words.
TEST(Documents, FindingsAreTheTableOfRules) {
  const std::string guide = slurp(kRoot / "docs" / "pframe-combine.md");
  const std::string header = "| finding | severity | what it finds |\n|---|---|---|\n";
  const std::size_t start = guide.find(header);
  ASSERT_NE(start, std::string::npos) << "no list of findings";
  std::vector<std::string> rows;
  std::istringstream lines(guide.substr(start + header.size()));
  for (std::string line; std::getline(lines, line) && line.rfind("| ", 0) == 0;)
    rows.push_back(line);

  const std::string page = slurp(kRoot / "man" / "pframe-combine.1");
  const std::size_t section = page.find(".SH FINDINGS\n");
  ASSERT_NE(section, std::string::npos);
  const std::string findings =
      page.substr(section, page.find("\n.SH ", section + 1) - section + 1);
  const auto roff = [](std::string_view text) {
    std::string out;
    for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  std::size_t k = 0, at = 0;
  for (const audit::Rule& r : combine::rules()) {
    const std::string severity = audit::severity_word(r.severity);
    ASSERT_LT(k, rows.size()) << "no row for " << r.name;
    EXPECT_EQ(rows[k++], "| `" + std::string(r.name) + "` | " + severity + " | " +
                             std::string(r.checks) + " |");
    const std::string entry = ".TP\n.B " + roff(r.name) + "\n(" + severity + ") " +
                              roff(r.checks) + "\n";
    const std::size_t found = findings.find(entry, at);
    EXPECT_NE(found, std::string::npos) << "the manual page's entry, in order: " << entry;
    if (found != std::string::npos) at = found + entry.size();
  }
  EXPECT_EQ(k, rows.size()) << "a row with no rule";
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "no man";
  const std::string command = "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" +
                              (kRoot / "man" / "pframe-combine.1").string() +
                              "' 2>&1 >/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string warnings;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    warnings.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(warnings, "");
}

}  // namespace
