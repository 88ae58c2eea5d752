// pframe-model's command line: the model file read, built and written as
// pframe's data files with the combination file and the map beside them,
// each data file then checked by the checker's rules; or a data file made
// into a model file.
#include "modeller/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>

#include "files/output_file.h"
#include "files/text.h"
#include "modeller/build.h"
#include "modeller/from_data.h"
#include "modeller/model.h"
#include "modeller/rules.h"
#include "modeller/write.h"
#include "recio/streams.h"
#include "rules/check.h"

namespace modeller {

namespace {

// Appends the reason and the short usage to err and returns 2, the exit status for a usage error,
// so run can return this call's result directly.
int usage_error(const std::string& why, std::string& err) {
  err += "pframe-model: " + why +
         "\nUsage: pframe-model MODEL [--to DIR] [--no-check]\n"
         "       pframe-model --from DATAFILE [-o MODEL]\n"
         "Try 'pframe-model --help'.\n";
  return 2;
}

// One static owner, built on the first call, serves every output file; as a static it stays valid
// for any OutputFile made from it.
const audit::Owner& ours() {
  static const audit::Owner owner{
      ".pframe-model-",
      [](std::string_view head) { return made_by_us(head); },
      "it exists and was not written by pframe-model; remove it or choose "
      "another folder",
      "it changed while it was written and is no longer a file of "
      "pframe-model; it is left as it is",
      "a file appeared there while it was written; it is left as it is",
  };
  return owner;
}

// Puts in a slash only where one is missing: "out" and "out/" both give "out/a.dat", while an
// empty folder or "." gives plain "a.dat".
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// One output of the run. The caller fills path and text; file stays null until write_all creates
// it, so the check before writing may use only the first two.
struct Pending {
  std::string path, text;
  std::unique_ptr<audit::OutputFile> file;
};

// Decides every output first: one that may not be written stops them all.
int write_all(std::vector<Pending>& files, const std::string& input, std::string& out,
              std::string& err) {
  for (Pending& p : files) {
    // The file this run reads goes along as an input of every output, with the words that describe
    // it in a message.
    p.file = std::make_unique<audit::OutputFile>(
        ours(), p.path, std::vector<audit::Input>{{input, input + ", which this run reads"}});
    std::string message;
    const audit::OutputFile::Verdict v = p.file->decide(message);
    // A refusal gives 2 and a failure 1, as the help text promises. Either one returns before the
    // second loop has opened any output.
    if (v == audit::OutputFile::Verdict::kRefused) {
      err += "pframe-model: " + message + "\n";
      return 2;
    }
    if (v == audit::OutputFile::Verdict::kFailed) {
      err += "pframe-model: " + message + "\n";
      return 1;
    }
  }
  for (Pending& p : files) {
    std::string message;
    // Open must come before write, and the || skips the write when the open was not ready; message
    // then holds the reason of whichever step failed.
    if (p.file->open(message) != audit::OutputFile::Verdict::kReady ||
        !p.file->write(p.text, message)) {
      err += "pframe-model: " + message + "\n";
      return 1;
    }
    // When the output is standard output itself, a "wrote" line in out would mix with the file's
    // own text, so it is left off.
    if (!p.file->to_standard_output()) out += "wrote " + p.path + "\n";
  }
  return 0;
}

int from_data(const std::string& data, const std::string& output, std::string& out,
              std::string& err) {
  const audit::FileCheck check = audit::check_file(data);
  // Only errors stop the conversion. A data file with mere warnings is converted, and those
  // warnings are not printed.
  if (audit::count(check, audit::Severity::kError) > 0) {
    for (const audit::Finding& f : check.findings)
      if (f.rule->severity == audit::Severity::kError) err += audit::finding_line(data, f);
    err += "pframe-model: " + data + " is not sound: pframe-check finds an error\n";
    return 1;
  }
  std::string text, why;
  // Works from the frame the check has already read, so the check must come first and have found
  // no error.
  if (!model_from_frame(check.analysis.frame, data, text, why)) {
    err += "pframe-model: " + data + ": " + why + "\n";
    return 1;
  }
  // Without -o, or with "-", the text goes straight into out and write_all is not involved.
  if (output.empty() || output == "-") {
    out += text;
    return 0;
  }
  // A list of one, so that a single model file passes through the same decide, open and write
  // steps as the data files do.
  std::vector<Pending> files(1);
  files[0].path = output;
  files[0].text = std::move(text);
  return write_all(files, data, out, err);
}

// The model's names of the joints and members a checker's message names
// by pframe's numbers, "" where it names none.
std::string names_in(const std::string& message, const Built& built) {
  // The name map runs from names to numbers; these two tables turn it round. A member cut into
  // numbers 4 and 5 gives 4 "B (piece 1)" and 5 "B (piece 2)", while an uncut one keeps its bare
  // name.
  std::map<int, std::string> joints, members;
  for (const NameMap::Entry& e : built.names.joints)
    for (std::size_t k = 0; k < e.numbers.size(); ++k)
      joints[e.numbers[k]] = k == 0 ? e.name : "a hinge's joint at " + e.name;
  for (const NameMap::Entry& e : built.names.members)
    for (std::size_t k = 0; k < e.numbers.size(); ++k)
      members[e.numbers[k]] =
          e.numbers.size() == 1 ? e.name : e.name + " (piece " + std::to_string(k + 1) + ")";
  // Group 1 is the word, group 2 the first number and group 3 the rest of the list: "joints 3, 4
  // and 7" gives "joints", "3" and ", 4 and 7".
  static const std::regex kNamed(R"(\b(joints?|members?) (\d+)((?:(?:, | and | to )\d+)*))");
  static const std::regex kNumber(R"(\d+)");
  // Keyed by kind and number, since joint 3 and member 3 are different things; a number the
  // message repeats is explained once.
  std::map<std::pair<bool, int>, bool> said;
  std::string out;
  for (auto it = std::sregex_iterator(message.begin(), message.end(), kNamed);
       it != std::sregex_iterator(); ++it) {
    const bool joint = (*it)[1].str()[0] == 'j';
    // Kept in a named string because the regex iterators below point into it. Group 3 starts with
    // a separator, so the two groups joined do not run their digits together. Of a range such as
    // "2 to 5" only the two ends are looked up.
    const std::string numbers = (*it)[2].str() + (*it)[3].str();
    for (auto n = std::sregex_iterator(numbers.begin(), numbers.end(), kNumber);
         n != std::sregex_iterator(); ++n) {
      // The limit also keeps std::stoi within int: six digits reach 999999 at most.
      if (n->length() > 6) continue;  // no joint or member of pframe's
      const int number = std::stoi(n->str());
      const auto& table = joint ? joints : members;
      const auto at = table.find(number);
      if (at == table.end() || said[{joint, number}]) continue;
      said[{joint, number}] = true;
      out += std::string(out.empty() ? "" : ", ") + (joint ? "joint " : "member ") +
             std::to_string(number) + " is " + at->second;
    }
  }
  return out;
}

// A scratch folder of the run's own, where the checker (pframe's own
// reader, which takes no blank in a name) can read the data files.
std::string scratch_folder() {
  // An empty TMPDIR counts as unset. One holding a blank or another of the listed characters is
  // passed over for /tmp, as the data file's path is built on this folder.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (base.find_first_of(" \t\"*+,;=?") != std::string::npos) base = "/tmp";
  std::string pattern = base + "/pframe-model-XXXXXX";
  // mkdtemp overwrites the six X's in place, so pattern holds the real folder name afterwards. An
  // empty result tells the caller to report errno.
  if (::mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

// The first `cases` files checked; their findings, with the model's names
// of what they number, under the names the files are to have. Returns
// the number of findings, or -1 where the check cannot be made.
int check_before_writing(const std::vector<Pending>& files, std::size_t cases, const Built& built,
                         std::string& err) {
  const std::string folder = scratch_folder();
  if (folder.empty()) {
    err += "pframe-model: no scratch folder for the check: " + std::string(std::strerror(errno)) +
           " (--no-check writes without it)\n";
    return -1;
  }
  int found = 0;
  // Relies on run listing the case files first, in the model's order; the combination file and the
  // map after them are not checked.
  for (std::size_t k = 0; k < cases; ++k) {
    const std::string path = folder + "/case.dat";
    // O_EXCL demands that the file not exist yet, so each round must unlink case.dat before the
    // next one can create it again.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && recio::write_all(fd, files[k].text) == 0;
    // Closed before check_file opens the same path by name, and closed after a failed write too.
    if (fd >= 0) ::close(fd);
    if (!written) {
      err += "pframe-model: cannot write " + path + " for the check\n";
      ::unlink(path.c_str());
      ::rmdir(folder.c_str());
      return -1;
    }
    const audit::FileCheck c = audit::check_file(path);
    ::unlink(path.c_str());
    for (const audit::Finding& f : c.findings) {
      // The finding is printed under the output's future path, because the scratch path means
      // nothing to the user and is already gone.
      err += audit::finding_line(files[k].path, f);
      const std::string names = names_in(f.message, built);
      if (!names.empty()) err += files[k].path + ": note: in the model, " + names + "\n";
      // A frame near buckling is written as it is: the warning is about the
      // structure the engineer designed, not a slip of the file, and the
      // files are what is needed to study it.
      if (!f.is(audit::RuleId::kNearBuckling)) ++found;
    }
  }
  ::rmdir(folder.c_str());
  // Less than the number printed when there are near-buckling findings: one of those and one other
  // print two lines but return 1, and one alone returns 0, so the files are written.
  return found;
}

}  // namespace

std::string help_text() {
  std::string text =
      "Usage: pframe-model MODEL [--to DIR] [--no-check]\n"
      "       pframe-model --from DATAFILE [-o MODEL]\n"
      "\n"
      "Reads a model file (a frame by names, sections and loads in words) and\n"
      "writes pframe's data files, one per load case (BASE-CASE.dat), the\n"
      "combination file of pframe-combine (BASE.combo) and the map from names\n"
      "to pframe's numbers (BASE.map), beside the model file or in DIR. Each\n"
      "data file is first checked with pframe-check's rules: a finding is\n"
      "printed as the checker prints it, and then nothing is written. A file\n"
      "it did not write is never replaced.\n"
      "\n"
      "  --to DIR      write into DIR instead of the model file's folder\n"
      "  --no-check    write the data files unchecked\n"
      "  --from FILE   write a model file of the sound data file FILE (to the\n"
      "                standard output, or to MODEL with -o)\n"
      "  --help        this text\n"
      "  --version     the version\n"
      "\n"
      "Findings in the model file, FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE]:\n";
  // The list comes from the rule table itself, so a rule added there shows up in the help without
  // a change here.
  for (const audit::Rule& r : rules()) {
    text += "  " + std::string(r.name) + " (" + audit::severity_word(r.severity) + ")\n" +
            audit::wrapped(r.checks, "      ", 76);
  }
  text +=
      "\n"
      "Exit status: 0 written, every data file clean; 1 an error in the model\n"
      "or a finding in a data file (nothing is written), or a file that cannot\n"
      "be written; 2 a usage error, or a file it will not replace (nothing is\n"
      "written).\n";
  return text;
}

int run(const std::vector<std::string>& words, std::string& out, std::string& err) {
  std::string model_path, folder, from, output;
  bool check = true, options = true, have_folder = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& w = words[k];
    // Moves k past the value, so the loop does not read it again as a word of its own. The next
    // word is taken whatever it looks like: "--to --no-check" names a folder "--no-check".
    const auto value = [&](std::string& to) {
      if (k + 1 >= words.size()) return false;
      to = words[++k];
      return true;
    };
    // After "--" every word is a file name, which lets a model file's name begin with a dash.
    if (options && w == "--") {
      options = false;
    } else if (options && (w == "--help" || w == "-h")) {
      out += help_text();
      return 0;
    } else if (options && w == "--version") {
      // PFRAME_VERSION must be a string literal, as it is joined to its neighbours at compile
      // time.
      out += "pframe-model " PFRAME_VERSION "\n";
      return 0;
    } else if (options && w == "--no-check") {
      check = false;
    } else if (options && w == "--to") {
      if (!value(folder)) return usage_error("--to needs a folder", err);
      // Kept apart from the folder's text, so that an empty folder given with --to is not replaced
      // by the model file's folder later.
      have_folder = true;
    } else if (options && w == "--from") {
      if (!value(from)) return usage_error("--from needs a data file", err);
    } else if (options && w == "-o") {
      if (!value(output)) return usage_error("-o needs a file", err);
    } else if (options && w.size() > 1 && w[0] == '-') {
      // A lone "-" is too short to count as an option and falls through to the model path.
      return usage_error("unknown option " + w, err);
    } else if (model_path.empty()) {
      model_path = w;
    } else {
      return usage_error("one model file at a time", err);
    }
  }
  if (!from.empty()) {
    if (!model_path.empty() || have_folder)
      return usage_error("--from takes a data file alone", err);
    // The data file is checked on this path whether or not --no-check was given.
    return from_data(from, output, out, err);
  }
  if (!output.empty()) return usage_error("-o goes with --from; a model writes with --to", err);
  if (model_path.empty()) return usage_error("no model file", err);

  std::string bytes, why;
  bool ask_pframe = false;
  if (!audit::read_plain_file(model_path, bytes, why, ask_pframe)) {
    err += "pframe-model: cannot read " + model_path + ": " + why + "\n";
    return 1;
  }
  const ModelReading reading = read_model(bytes);
  for (const Finding& f : reading.findings) err += audit::finding_line(model_path, f);
  // build requires a model read without errors, so this return must stay ahead of it. Findings
  // that are not errors have been printed and the run goes on.
  if (reading.has_errors()) return 1;
  const Built built = build(reading.model);
  for (const Finding& f : built.findings) err += audit::finding_line(model_path, f);
  if (!built.ok()) return 1;

  const Model& model = reading.model;
  const FileNames names = file_names(model, model_path);
  if (!have_folder) folder = audit::folder_of(model_path);
  std::vector<Pending> files;
  // The case files must come first and in the order of model.cases: the check takes that many from
  // the front, and index k ties each text to its case and name.
  for (std::size_t k = 0; k < model.cases.size(); ++k)
    files.push_back(
        {joined(folder, names.cases[k]), data_file_text(model, built, k, model_path), nullptr});
  // A model without combinations gets no combination file, while the map is written for every
  // model.
  if (!model.combinations.empty())
    files.push_back({joined(folder, names.combination),
                     combination_text(model, built, names, model_path), nullptr});
  files.push_back({joined(folder, names.map), map_text(model, built, names, model_path), nullptr});
  // Each data file is checked before anything is written, in a folder of
  // its own that the run removes: a file with a finding is never written.
  if (check) {
    const int found = check_before_writing(files, model.cases.size(), built, err);
    // A negative count means the check could not be made, and its reason is already in err; like a
    // finding, it ends the run before any output is decided.
    if (found < 0) return 1;
    if (found > 0) {
      err += "pframe-model: pframe-check has " + std::to_string(found) + " finding" +
             (found == 1 ? "" : "s") + " in the data files; nothing is written\n";
      return 1;
    }
  }
  const int status = write_all(files, model_path, out, err);
  if (status != 0) return status;
  // Reached only when every file was written, so the profile line follows the "wrote" lines and is
  // missing from a failed run.
  out += "profile: " + std::to_string(built.profile) + " stored entries of the stiffness (" +
         std::to_string(built.listed_profile) + " in the order the model lists its joints)\n";
  return 0;
}

}  // namespace modeller
