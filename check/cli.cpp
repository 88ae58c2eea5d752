// pframe-check's command line and its two printers: the words it takes,
// the findings laid out as compiler messages or as JSON Lines (the file
// name kept as UTF-8 where it is, escaped where it is not), the summary of
// each file and the exit status. Every finding comes from audit::check_file.
#include "check/cli.h"

#include <algorithm>
#include <cstdio>

#include "files/text.h"
#include "rules/finding_json.h"

namespace check {

namespace {

// Appends to err only and returns 2, so a caller can end with `return usage_error(...)`.
int usage_error(const std::string& why, std::string& err) {
  err += "pframe-check: " + why +
         "\nUsage: pframe-check [--json] DATAFILE...\n"
         "Try 'pframe-check --help'.\n";
  return 2;
}

}  // namespace

// Adds no newline after a finding, unlike json_lines: finding_line ends its own lines. The
// findings keep the order they have in the check.
std::string text_lines(const audit::FileCheck& check) {
  std::string out;
  for (const audit::Finding& f : check.findings)
    out += audit::finding_line(check.path, f);
  return out;
}

std::string summary_line(const audit::FileCheck& check) {
  // Only 1 takes the singular, so a count of 0 reads "0 errors".
  const auto counted = [](int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
  };
  std::string line =
      check.path + ": " +
      counted(audit::count(check, audit::Severity::kError), "error") + ", " +
      counted(audit::count(check, audit::Severity::kWarning), "warning");
  // Notes are named only when there are some: one error and no notes ends at "1 error, 0
  // warnings", while two notes add ", 2 notes". Errors and warnings are shown even at 0.
  if (const int notes = audit::count(check, audit::Severity::kNote))
    line += ", " + counted(notes, "note");
  return line + "\n";
}

// All three counts are written even at 0, so a script can rely on the same keys in every summary
// object. The path goes through json_string because a file name may hold quotes or bytes that JSON
// does not allow.
std::string json_lines(const audit::FileCheck& check) {
  std::string out;
  for (const audit::Finding& f : check.findings)
    out += audit::finding_json(check.path, f) + "\n";
  // The file's counts, last: a clean file still gets its line, so that a
  // script tells it from a run that printed nothing.
  return out + "{\"file\":" + audit::json_string(check.path) +
         ",\"summary\":true,\"errors\":" +
         std::to_string(audit::count(check, audit::Severity::kError)) +
         ",\"warnings\":" +
         std::to_string(audit::count(check, audit::Severity::kWarning)) +
         ",\"notes\":" + std::to_string(audit::count(check, audit::Severity::kNote)) +
         "}\n";
}

std::string help_text() {
  std::string text =
      "Usage: pframe-check [--json] DATAFILE...\n"
      "\n"
      "Finds the mistakes in pframe data files and says where they are. Each\n"
      "file is read with pframe's own reader and rules, and pframe's phases\n"
      "run silently where their results are needed. Nothing is asked and no\n"
      "file is written.\n"
      "\n"
      "Output: one line per finding, FILE:LINE:COLUMN: SEVERITY: MESSAGE "
      "[CODE],\n"
      "then one summary line per file. LINE is the line of the data file (LF\n"
      "or CR LF ends one), COLUMN the byte of the value concerned. CODE is\n"
      "pframe's error code where pframe ends the run there, else the name of\n"
      "the check.\n"
      "\n"
      "  --json      JSON Lines instead: one object per finding with file,\n"
      "              line, column, severity, code and message, then one per\n"
      "              file with file, summary (true), errors, warnings, notes\n"
      "  --help      this text\n"
      "  --version   the version\n"
      "  --          the end of the options: every later word is a DATAFILE\n"
      "\n"
      "Checks:\n";
  // The list of checks is built from the table of rules, so a rule added there shows up here
  // without an edit.
  for (const audit::Rule& r : audit::rules()) {
    std::string head =
        "  " + std::string(r.name) + " (" + severity_word(r.severity);
    // A code of 0 means the rule has no fixed pframe code, and the heading then shows the severity
    // alone.
    if (r.code != 0) head += ", " + std::to_string(r.code);
    head += ")";
    text += head + "\n" + audit::wrapped(r.checks, "      ", 76);
  }
  text +=
      "\n"
      "Exit status: 0 no file has an error (warnings and notes allowed), 1 a\n"
      "file has an error or cannot be opened, or the output cannot be written\n"
      "(one line on standard error says so), 2 a usage error.\n";
  return text;
}

// Reads every word before checking a file, so a bad option after good file names still gives
// status 2 with nothing in out. Words act from left to right: of --help and an unknown option, the
// first one met decides. Text is appended to out and err, which are not cleared.
int run(const std::vector<std::string>& words, std::string& out,
        std::string& err) {
  bool json = false;
  bool options = true;
  std::vector<std::string> files;
  for (const std::string& w : words) {
    // Tested before the general '-' case, which would refuse "--" as unknown. A second "--" is a
    // file name, since options is false by then.
    if (options && w == "--") {
      options = false;
    } else if (options && (w == "--help" || w == "-h")) {
      out += help_text();
      return 0;
    } else if (options && w == "--version") {
      out += "pframe-check " PFRAME_VERSION "\n";
      return 0;
    } else if (options && w == "--json") {
      // Only sets a flag, so it also applies to files named before it.
      json = true;
    } else if (options && w.size() > 1 && w[0] == '-') {
      // The size test lets a lone "-" through as a file name and keeps w[0] from being read on an
      // empty word.
      return usage_error("unknown option " + w, err);
    } else {
      files.push_back(w);
    }
  }
  if (files.empty()) return usage_error("no data file", err);
  int status = 0;
  for (const std::string& file : files) {
    const audit::FileCheck check = audit::check_file(file);
    if (json) {
      out += json_lines(check);
    } else {
      out += text_lines(check);
      out += summary_line(check);
    }
    // The status only rises: with one bad file and then a clean one, the run still returns 1. A
    // file that cannot be opened counts too, as its failure is an error finding.
    if (audit::count(check, audit::Severity::kError) > 0) status = 1;
  }
  return status;
}

}  // namespace check
