// pframe-combine's command line: the words read, the outputs settled
// before anything is written (a refusal writes nothing), the cases loaded
// and combined, and the report, tables, drawing and data files written.
// The exit status says which of these stopped the run.
#include "combine/cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

#include "files/sha256.h"
#include "files/text.h"
#include "combine/manifest.h"
#include "combine/marks.h"
#include "combine/output.h"
#include "combine/parallel.h"
#include "combine/plan.h"
#include "combine/report.h"
#include "combine/report_html.h"
#include "combine/results.h"
#include "combine/rules.h"
#include "combine/svg.h"

namespace combine {

namespace {

constexpr const char* kUsage =
    "Usage: pframe-combine COMBINATIONS [-o FILE] [--json] [--csv DIR] "
    "[--svg FILE] [--html FILE] [--data DIR] [--units \"FORCE LENGTH\"] [--jobs N] "
    "[--second-order] [--map FILE]\n";

int usage_error(const std::string& why, std::string& err) {
  err += "pframe-combine: " + why + "\n" + kUsage +
         "Try 'pframe-combine --help'.\n";
  return 2;
}

void print(const std::vector<FileFinding>& findings, std::string& err) {
  for (const FileFinding& f : findings)
    err += audit::finding_line(f.path, f.finding);
}

// Whether two paths name one place: the same words, one file by two names
// or links, or one name in one folder reached two ways (a file still to be
// made).
bool same_place(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {}, sb {};
  const auto same = [&] { return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino; };
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) return same();
  const auto split = [](const std::string& p, std::string& folder) {
    const std::size_t slash = p.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    return slash == std::string::npos ? p : p.substr(slash + 1);
  };
  std::string fa, fb;
  const std::string na = split(a, fa), nb = split(b, fb);
  return na == nb && ::stat(fa.c_str(), &sa) == 0 && ::stat(fb.c_str(), &sb) == 0 &&
         same();
}

// The map of names at `path`, each of its mistakes a finding at its line
// and column, a number the frame does not have among them. `named_at`: the
// statement that names the map, where a map that cannot be opened is said
// (its path empty for --map: the file is the command line's).
audit::NameMap read_names(const std::string& path, const FileFinding& named_at,
                          const audit::Frame& frame, std::vector<FileFinding>& findings) {
  std::string bytes, why;
  bool ask_pframe = false;
  if (!audit::read_plain_file(path, bytes, why, ask_pframe)) {
    FileFinding f = named_at;
    if (f.path.empty()) f = {path, {&rule(RuleId::kMap), 0, {}, ""}};
    f.finding.message = "cannot open the map " + audit::quoted(path) + ": " + why;
    findings.push_back(f);
    return {};
  }
  std::vector<audit::MapError> errors;
  audit::NameMap names = audit::NameMap::read(bytes, errors);
  for (const audit::MapError& e : errors)
    findings.push_back({path, {&rule(RuleId::kMap), 0, {e.line, e.column}, e.message}});
  const auto beyond = [&](const std::map<int, audit::NameMap::Named>& named,
                          std::size_t count, const char* what) {
    for (const auto& [n, at] : named)
      if (static_cast<std::size_t>(n) > count)
        findings.push_back({path, {&rule(RuleId::kMap), 0, {at.line, at.column},
                                   std::string(what) + " " + std::to_string(n) + " (" +
                                       at.name + ") is not in the frame, which has " +
                                       std::to_string(count) + " " + what + "s"}});
  };
  beyond(names.joints(), frame.joints.size(), "joint");
  beyond(names.members(), frame.members.size(), "member");
  return names;
}

struct Options {
  std::string plan;
  std::string report = "-";
  bool json = false;
  bool second_order = false;
  std::string csv, svg, data, html, units;
  std::string map;  // --map; else the file's map statement, if any
  int jobs = 0;  // 0: default_workers()
};

// One file to write and where it stands.
struct Target {
  std::string path;
  std::unique_ptr<Output> output = std::make_unique<Output>();
};

bool keeping = false;  // keep_until_exit()

// What one run made and still holds at its end. Its holdings go, as the run
// ends, either with it or (keep_until_exit) to a list that a pointer of the
// program's own keeps reachable and that is never freed.
class Holdings {
 public:
  Holdings() = default;
  Holdings(const Holdings&) = delete;
  Holdings& operator=(const Holdings&) = delete;
  ~Holdings() {
    if (!keeping) return;
    static auto* const kept = new std::vector<std::shared_ptr<void>>();
    for (std::shared_ptr<void>& h : held_) kept->push_back(std::move(h));
  }
  template <class T>
  T& hold(T&& value) {
    auto p = std::make_shared<T>(std::move(value));
    T& at = *p;
    held_.push_back(std::move(p));
    return at;
  }

 private:
  std::vector<std::shared_ptr<void>> held_;
};

}  // namespace

void keep_until_exit() { keeping = true; }

std::string help_text() {
  std::string text =
      std::string(kUsage) +
      "\n"
      "Combines load cases of one plane frame, each a pframe data file solved\n"
      "by pframe's own run, into factored combinations, and reports each\n"
      "combination's joint displacements and member end forces in pframe's\n"
      "tables with its support reactions, then the envelope of the\n"
      "combinations: along every member the largest and smallest N, Q and M\n"
      "with the combination that governs, and the largest and smallest\n"
      "reactions and displacements. A case marked pattern has units (each\n"
      "member's loads, the members a unit line names, each joint load) that\n"
      "may be present or absent: its values are the largest and smallest over\n"
      "every choice of them, and the report names the units. Each\n"
      "combination's elastic critical load factor alpha_cr comes with what it\n"
      "means: 10 or more, first order suffices; 3 to 10, amplify the sway\n"
      "effects by 1/(1 - 1/alpha_cr); below 3, second order is needed.\n"
      "\n"
      "The combination file, one statement a line, # starts a comment:\n"
      "  case NAME FILE [pattern]     a data file, relative to this file\n"
      "  unit NAME = MEMBER...        members whose loads go together\n"
      "  combination NAME = [FACTOR] CASE + [FACTOR] CASE - ...\n"
      "  envelope NAME = COMBINATION...   (without one: every combination)\n"
      "  units FORCE LENGTH           the data files' units (units kN m), once\n"
      "  map FILE                     pframe-model's map of names, relative to\n"
      "                               this file\n"
      "\n"
      "  -o FILE      the report goes to FILE (- the standard output, the\n"
      "               default)\n"
      "  --json       the report as one JSON document\n"
      "  --csv DIR    each table of the report as DIR/NAME.csv as well\n"
      "  --svg FILE   envelope diagrams of N, Q and M (- the standard output,\n"
      "               where the report goes to a file)\n"
      "  --html FILE  a calculation report: one self-contained HTML page with\n"
      "               the model in words, the cases, the combinations, their\n"
      "               tables, the envelopes, the frame-wide maxima and the\n"
      "               diagrams\n"
      "  --units \"FORCE LENGTH\"  the units of the data files (\"kN m\"), as a\n"
      "               units line of the combination file declares them\n"
      "  --data DIR   DIR/NAME.DAT, a pframe data file of the factored loads of\n"
      "               each combination without a patterned case\n"
      "  --jobs N     pframe's runs of the cases and units in N processes side by\n"
      "               side (the results are the same; the default is the number\n"
      "               of processors, at most 8)\n"
      "  --second-order  each combination without a patterned case solved to\n"
      "               second order as well (P-Delta and P-delta, double\n"
      "               precision), in the same tables\n"
      "  --map FILE   the model's names (pframe-model's BASE.map) beside the\n"
      "               joint and member numbers of the report, the tables and the\n"
      "               drawing; without it, the file's map statement, if any\n"
      "  --help       this text\n"
      "  --version    the version\n"
      "\n"
      "A file is replaced only when pframe-combine wrote it, and never one\n"
      "that the run reads. Findings go to the standard error as\n"
      "FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE]; a case file's are\n"
      "pframe-check's.\n"
      "\n"
      "Findings of the combination file:\n";
  for (const audit::Rule& r : rules())
    text += "  " + std::string(r.name) + " (" + severity_word(r.severity) +
            ")\n" + audit::wrapped(r.checks, "      ", 76);
  text +=
      "\n"
      "Exit status: 0 done; 1 a finding of error, a case that pframe cannot\n"
      "solve, or an output that cannot be written; 2 a usage error, or a file\n"
      "it will not replace (nothing is written).\n";
  return text;
}

int run(const std::vector<std::string>& words, std::string& out,
        std::string& err,
        const std::function<void(const std::string& path)>& pause_before_move) {
  Holdings holdings;  // first made, so last gone: after all that it holds
  Options o;
  bool options = true, report_given = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& w = words[k];
    const auto value = [&](std::string& into, bool& given) {
      if (given) return usage_error(w + " given twice", err);
      if (k + 1 == words.size()) return usage_error(w + " needs a name", err);
      into = words[++k];
      given = true;
      if (into.empty()) return usage_error(w + " needs a name", err);
      return 0;
    };
    bool csv_given = !o.csv.empty(), svg_given = !o.svg.empty(),
         data_given = !o.data.empty(), html_given = !o.html.empty(),
         units_given = !o.units.empty(), map_given = !o.map.empty();
    int status = 0;
    if (options && w == "--") {
      options = false;
    } else if (options && (w == "--help" || w == "-h")) {
      out += help_text();
      return 0;
    } else if (options && w == "--version") {
      out += "pframe-combine " PFRAME_VERSION "\n";
      return 0;
    } else if (options && w == "--json") {
      o.json = true;
    } else if (options && w == "--second-order") {
      o.second_order = true;
    } else if (options && w == "-o") {
      status = value(o.report, report_given);
    } else if (options && w == "--csv") {
      status = value(o.csv, csv_given);
    } else if (options && w == "--svg") {
      status = value(o.svg, svg_given);
    } else if (options && w == "--html") {
      status = value(o.html, html_given);
    } else if (options && w == "--units") {
      status = value(o.units, units_given);
    } else if (options && w == "--data") {
      status = value(o.data, data_given);
    } else if (options && w == "--map") {
      status = value(o.map, map_given);
    } else if (options && w == "--jobs") {
      std::string n;
      bool given = o.jobs != 0;
      status = value(n, given);
      if (status == 0) {
        int jobs = 0;
        for (char c : n) {
          if (c < '0' || c > '9' || jobs > 1000) {
            jobs = 0;
            break;
          }
          jobs = jobs * 10 + (c - '0');
        }
        if (jobs < 1 || jobs > 1000)
          return usage_error("--jobs needs a number from 1 to 1000", err);
        o.jobs = jobs;
      }
    } else if (options && w.size() > 1 && w[0] == '-') {
      return usage_error("unknown option " + w, err);
    } else if (o.plan.empty()) {
      o.plan = w;
      if (o.plan.empty()) return usage_error("an empty file name", err);
    } else {
      return usage_error("more than one combination file", err);
    }
    if (status != 0) return status;
  }
  if (o.plan.empty()) return usage_error("no combination file", err);
  // Two documents one after the other on one stream would make neither
  // readable: the standard output takes one output at most.
  if (o.svg == "-" && o.report == "-")
    return usage_error(
        std::string("the standard output is named for two outputs, the ") +
            (report_given ? "report (-o -)" : "report (without -o)") +
            " and the drawing (--svg -): give one of them a file",
        err);

  std::string bytes, why;
  bool ask_pframe = false;  // the combination file is not pframe's
  if (!audit::read_plain_file(o.plan, bytes, why, ask_pframe)) {
    err += o.plan + ": error: cannot open the combination file: " + why +
           " [cannot-open]\n";
    return 1;
  }
  PlanReading& reading = holdings.hold(read_plan(bytes));
  // The file's bytes are all read: what is kept of it is the plan, and the
  // checksum that the report and the manifest name it by.
  const std::string plan_sha256 = audit::sha256_hex(bytes);
  std::string().swap(bytes);
  const bool plan_errors = reading.has_errors();
  std::vector<FileFinding> findings;
  findings.reserve(reading.findings.size());
  for (Finding& f : reading.findings) findings.push_back({o.plan, std::move(f)});
  std::vector<Finding>().swap(reading.findings);
  if (plan_errors) {
    print(findings, err);
    return 1;
  }
  const Plan& plan = reading.plan;
  audit::Units units;
  if (!plan.force_unit.empty()) units = {plan.force_unit, plan.length_unit};
  if (!o.units.empty()) {
    audit::Units given;
    std::string why;
    if (!audit::parse_units(o.units, given, why)) return usage_error("--units: " + why, err);
    if (units.declared() && (given.force != units.force || given.length != units.length))
      return usage_error("--units " + o.units + " differs from the units line " +
                             std::to_string(plan.units_at.line) + " of " + o.plan + " declares",
                         err);
    units = given;
  }

  // Every output settled before anything is written or printed.
  std::vector<std::string> inputs{o.plan};
  for (const CaseLine& c : plan.cases) inputs.push_back(case_path(o.plan, c.file));
  std::vector<Target> targets;  // the report, the drawing, the tables, the data
  std::string message;
  const auto target = [&](const std::string& path) {
    Target t;
    t.path = path;
    if (pause_before_move)
      t.output->pause_before_move([&pause_before_move, path] { pause_before_move(path); });
    return t;
  };
  using Prepare = std::function<void(Target&, const std::string& name)>;
  const auto settle = [&](const std::string& path, const Prepare& prepare = {},
                          const std::string& name = {}) {
    Target t = target(path);
    if (prepare) prepare(t, name);
    const Output::Verdict v = t.output->settle(path, inputs, message);
    targets.push_back(std::move(t));
    return v;
  };
  const auto settle_in = [&](const std::string& folder,
                             const std::vector<std::string>& files,
                             const Prepare& prepare = {}) {
    Output::Verdict v = settle_folder(folder, message);
    // In a folder still to be made every file is new: each is decided when
    // it is written.
    struct stat st {};
    const bool made = ::stat(folder.c_str(), &st) == 0;
    for (std::size_t k = 0; k < files.size() && v == Output::Verdict::kReady; ++k) {
      if (made) {
        v = settle(folder + "/" + files[k], prepare, files[k]);
      } else {
        Target t = target(folder + "/" + files[k]);
        if (prepare) prepare(t, files[k]);
        t.output->defer(t.path, inputs);
        targets.push_back(std::move(t));
      }
    }
    return v;
  };
  std::vector<Output::Verdict> verdicts;
  if (o.report != "-") verdicts.push_back(settle(o.report));
  if (!o.svg.empty()) verdicts.push_back(settle(o.svg));
  if (!o.html.empty()) verdicts.push_back(settle(o.html));
  if (!o.csv.empty()) {
    std::vector<std::string> files = csv_files();
    files.push_back(kManifestFile);
    // A table is known by the manifest's record of its bytes (or by the
    // mark on the first line of the tables of earlier versions).
    const auto recorded = std::make_shared<std::map<std::string, std::string>>(
        recorded_tables(o.csv + "/" + kManifestFile));
    const std::string refusal =
        "it is not a table as pframe-combine wrote it (edited since, or not "
        "recorded in " + o.csv + "/" + kManifestFile +
        "); it is kept: move it away or choose another folder";
    verdicts.push_back(settle_in(o.csv, files, [&](Target& t, const std::string& name) {
      if (name == kManifestFile) return;
      const std::string path = t.path;
      t.output->recognise(
          [path, name, recorded](std::string_view head) {
            if (head.substr(0, kCsvMark.size()) == kCsvMark) return true;
            const auto r = recorded->find(name);
            if (r == recorded->end()) return false;
            const std::string sha = audit::sha256_of_file(path);
            return !sha.empty() && sha == r->second;
          },
          refusal);
    }));
  }
  std::vector<std::string> data_files;
  if (!o.data.empty()) {
    for (const CombinationLine& c : plan.combinations) {
      std::string file, not_taken;
      bool patterned = false;
      for (const Term& t : c.terms)
        patterned = patterned || plan.cases[static_cast<std::size_t>(t.case_index)].pattern;
      if (!patterned && data_file_name(c.name, file, not_taken))
        data_files.push_back(file);
    }
    verdicts.push_back(settle_in(o.data, data_files));
  }
  for (const Output::Verdict v : verdicts) {
    if (v == Output::Verdict::kReady) continue;
    err += "pframe-combine: " + message + "\n";
    return v == Output::Verdict::kRefused ? 2 : 1;
  }
  // Two outputs in one place would leave only the one written last.
  for (std::size_t a = 0; a < targets.size(); ++a)
    for (std::size_t b = a + 1; b < targets.size(); ++b)
      if (same_place(targets[a].path, targets[b].path))
        return usage_error(targets[b].path + " is named for two outputs", err);

  print(findings, err);
  const int workers = o.jobs != 0 ? o.jobs : default_workers();
  Loading& loading = holdings.hold(load_study(plan, o.plan, workers));
  print(loading.findings, err);
  findings.insert(findings.end(), loading.findings.begin(),
                  loading.findings.end());
  if (!loading.ok) return 1;

  // The names, once the frame is known that their numbers must be in.
  audit::NameMap names;
  if (!o.map.empty() || !plan.map.empty()) {
    std::vector<FileFinding> map_findings;
    names = read_names(o.map.empty() ? case_path(o.plan, plan.map) : o.map,
                       o.map.empty() ? FileFinding{o.plan, {&rule(RuleId::kMap), 0, plan.map_at, ""}}
                                     : FileFinding{},
                       loading.study.frame, map_findings);
    print(map_findings, err);
    if (!map_findings.empty()) return 1;
  }

  // The text report's pieces that need no factor are made while the last
  // factors are found; not where second order follows, which its own
  // envelopes take the threads for.
  TextPieces pieces;
  pieces.threads = workers;
  const Beside beside = text_pieces_beside(pieces);
  const bool early = !o.json && !o.second_order;
  Results& results = holdings.hold(compute(loading.study, workers, !o.data.empty(),
                                           std::move(names), early ? &beside : nullptr));
  results.data_folder = o.data;
  results.units = units;
  if (o.second_order) add_second_order(results, workers);
  const std::vector<FileFinding> more = result_findings(results);
  print(more, err);
  findings.insert(findings.end(), more.begin(), more.end());

  // The writes, in the order settled.
  std::string& report = holdings.hold(
      o.json ? report_json(results, findings) : report_text(results, workers, &pieces));
  std::size_t next = 0;
  bool refused = false;
  const auto write = [&](const std::string& text) {
    Target& t = targets[next++];
    if (t.output->write(text, message, refused)) return true;
    err += "pframe-combine: " + message + "\n";
    return false;
  };
  if (o.report == "-" && out.empty())
    out = std::move(report);  // not a second copy of what may be most of memory
  else if (o.report == "-")
    out += report;
  else if (!write(report))
    return refused ? 2 : 1;
  if (!o.svg.empty() && !write(render_svg(results))) return refused ? 2 : 1;
  if (!o.html.empty() && !write(report_html(results, plan_sha256, findings)))
    return refused ? 2 : 1;
  if (!o.csv.empty()) {
    if (!make_folder(o.csv, message)) {
      err += "pframe-combine: " + message + "\n";
      return 1;
    }
    const std::vector<CsvTable> tables = report_csv(results);
    for (const CsvTable& t : tables)
      if (!write(t.text)) return refused ? 2 : 1;
    std::vector<std::string> case_files;
    for (const CaseLine& c : plan.cases) case_files.push_back(case_path(o.plan, c.file));
    if (!write(manifest_text(o.plan, plan_sha256, case_files, tables))) return refused ? 2 : 1;
  }
  if (!o.data.empty()) {
    if (!make_folder(o.data, message)) {
      err += "pframe-combine: " + message + "\n";
      return 1;
    }
    for (const DataExport& x : results.exports) {
      if (std::find(data_files.begin(), data_files.end(), x.file) ==
          data_files.end())
        continue;
      if (!x.written) {
        ++next;  // settled, but the loads do not make a data file
        continue;
      }
      if (!write(x.text)) return refused ? 2 : 1;
    }
  }
  return 0;
}

}  // namespace combine
