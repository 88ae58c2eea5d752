// The checker's work on one data file: its bytes, pframe's own run of it
// with the reading watched, the input rules and the frame rules, and the
// one error that a zero pivot and the mechanism behind it make together.
#include "rules/check.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "rules/input_checks.h"
#include "rules/input_rules.h"
#include "files/text.h"
#include "model/store.h"
#include "recio/codes.h"
#include "recio/recio.h"

namespace audit {

namespace {

// The file's text in one pass from its start, keeping what `wanted` asks.
FileText scan_file(int fd, const TextWanted& wanted) {
  off_t at = 0;
  return scan_text(
      [&](char* buffer, std::size_t size) -> std::size_t {
        for (;;) {
          const ssize_t n = ::pread(fd, buffer, size, at);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return 0;
          at += n;
          return static_cast<std::size_t>(n);
        }
      },
      wanted);
}

// A zero pivot is pframe's solver meeting the mechanism that the frame rules
// find: one error says both, at the mechanism's place, with pframe's code.
void merge_zero_pivot(const Analysis& analysis, std::vector<Finding>& input,
                      std::vector<Finding>& frame) {
  if (analysis.zero_pivot == 0) return;
  const auto is_pivot = [](const Finding& f) { return f.zero_pivot; };
  const auto pivot = std::find_if(input.begin(), input.end(), is_pivot);
  const auto mechanism =
      std::find_if(frame.begin(), frame.end(),
                   [](const Finding& f) { return f.is(RuleId::kMechanism); });
  if (pivot == input.end() || mechanism == frame.end()) return;
  mechanism->code = pivot->code;
  mechanism->message += "; " + pivot->message;
  input.erase(pivot);
}

// The frame rules that read the frame as the file draws it give way where
// the input rules found the file read otherwise than meant: groups 4 and 5
// swapped make every coordinate and stiffness another, and a section or a
// temperature load that no real frame has is the cause of the displacements
// that follow from it.
void give_way(const std::vector<Finding>& input, std::vector<Finding>& frame) {
  const auto found = [&](RuleId id) {
    return std::any_of(input.begin(), input.end(),
                       [&](const Finding& f) { return f.is(id); });
  };
  const bool swapped = found(RuleId::kGroupsSwapped);
  const bool explained = swapped || found(RuleId::kRadiusOfGyration) ||
                         found(RuleId::kThermalStrain) ||
                         found(RuleId::kStiffnessNotPositive);
  std::erase_if(frame, [&](const Finding& f) {
    if (f.is(RuleId::kBeyondSmallDisplacements)) return explained;
    return swapped &&
           (f.is(RuleId::kMemberThroughJoint) || f.is(RuleId::kMemberTwice) ||
            f.is(RuleId::kLoadAgainstNeighbours) || f.is(RuleId::kFarTie) ||
            f.is(RuleId::kMemberCarriesNothing));
  });
}

}  // namespace

FileCheck check_file(const std::string& path, const CheckOptions& options) {
  FileCheck check;
  check.path = path;
  std::string why;
  bool ask_pframe = false;
  const int fd = open_plain_file(path, why, ask_pframe);
  if (fd < 0) {
    Finding f;
    f.rule = &rule(RuleId::kCannotOpen);
    f.message = std::string(why == kNotPlain ? "cannot check" : "cannot open") +
                " the data file: " + why;
    // pframe's own report on it, with its code (1032 no such file, 1051 a
    // folder, 1298 an empty device or a pipe that nobody writes), as every
    // report of pframe is an error with its code. pframe opens a pipe
    // without waiting for a writer, and with none it reads as empty: the
    // check never waits for ever on a pipe that nobody writes.
    if (ask_pframe) {
      check.analysis = analyse(path, -1);
      if (check.analysis.status != 0 && check.analysis.code != 0) {
        f.code = check.analysis.code;
        f.message += " (pframe: " + own_words(check.analysis) + ")";
      } else if (why == kNotPlain && check.analysis.status == 0) {
        f.message +=
            " (pframe reads it; it could be read only once: check a copy "
            "in a plain file)";
      }
    }
    check.findings.push_back(f);
    return check;
  }
  check.opened = true;
  Reading reading;
  Recorder recorder(reading);
  check.analysis = analyse(path, -1, &recorder);
  // A name pframe refuses (a blank in it, say) is its error, but the
  // content is checked all the same, read through a name it takes: the
  // user renames the file and meets the content's faults next.
  Analysis content;
  const Analysis* read = &check.analysis;
  if (check.analysis.status != 0 && check.analysis.code == recio::kCodeFileName) {
    {
      Reading again;
      Recorder watch(again);
      content =
          analyse("/proc/self/fd/" + std::to_string(fd), -1, &watch);
      if (content.status == 0 || content.fault_phase != pframe::PHASE_DIALOGUE) {
        reading = std::move(again);
        read = &content;
        input_findings(check.analysis, Reading{}, lay_out(Reading{}), Lines{},
                       check.findings);
        for (Finding& f : check.findings)
          if (f.code == recio::kCodeFileName)
            f.message += " (its content is checked all the same)";
      }
    }
  }
  TextWanted wanted = lines_of(reading);
  wanted.starts_with_number = input::unread_number;
  const FileText lines = scan_file(fd, wanted);
  // A small file's bytes, for the trials of the counts and the group order.
  std::string bytes;
  bool small = false;
  {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size >= 0 && st.st_size <= 256 * 1024) {
      bytes.resize(static_cast<std::size_t>(st.st_size));
      small = ::pread(fd, bytes.data(), bytes.size(), 0) ==
              static_cast<ssize_t>(bytes.size());
    }
  }
  // The text read through the descriptor and the analysis's readings by
  // name must be of one file, unchanged throughout.
  if (!(identity_of(fd) == check.analysis.read)) check.analysis.changed = true;
  ::close(fd);
  const Layout layout = lay_out(reading);
  check.places = places_of(layout);

  input_findings(*read, reading, layout, lines, check.findings,
                 small ? &bytes : nullptr);
  // The rule left for later reads the frame of check.analysis: where the
  // content was read through another name, it is applied here.
  const bool leave = options.leave_buckling && read == &check.analysis;
  std::vector<Finding> frame =
      frame_findings(*read, check.places, leave ? &check.buckling : nullptr);
  merge_zero_pivot(*read, check.findings, frame);
  give_way(check.findings, frame);
  check.findings.insert(check.findings.end(), frame.begin(), frame.end());
  sort_by_place(check.findings);
  return check;
}

void add_buckling(FileCheck& check) {
  if (!check.buckling.pending) return;
  check.buckling.pending = false;
  std::optional<Finding> f = buckling_finding(
      check.analysis.frame, check.buckling.reference_printed, check.buckling.member_ends);
  if (!f) return;
  // The rule is the last of the frame rules, and the sort is stable: among
  // the findings at its place it comes last, as it did among them all.
  check.findings.push_back(std::move(*f));
  sort_by_place(check.findings);
}

int count(const FileCheck& check, Severity severity) {
  int n = 0;
  for (const Finding& f : check.findings) n += f.rule->severity == severity;
  return n;
}

}  // namespace audit
