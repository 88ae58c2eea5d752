// The test harness: sandboxes with their files and typed lines, whole runs
// in-process and as a child process, and the files they leave.
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "driver/phases.h"
#include "recio/recio.h"

namespace pframe_test {

namespace {

std::string make_temp_dir() {
  // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and not a
  // pointer to a literal; the return copies it into a string before the array goes out of scope.
  char pattern[] = "/tmp/pframe-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern;
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// Maps bare names to contents for the regular files directly in `dir`; subfolders are neither
// listed nor entered. A directory that cannot be opened gives an empty map, so a golden run
// without a `before` folder simply starts with no files.
Files list_files(const std::string& dir) {
  Files files;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return files;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // stat follows links: a link to a regular file is listed under the link's own name with the
    // target's contents, and a dangling link is left out.
    if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files[name] = read_file(dir + "/" + name);
  }
  closedir(d);
  return files;
}

void remove_tree(const std::string& dir) {
  // The quotes hold only while the path contains no apostrophe, which is true of the names
  // make_temp_dir builds.
  std::string command = "rm -rf '" + dir + "'";
  if (std::system(command.c_str()) != 0) {
  }
}

// `work` is built from `root`, so the two must stay declared in this order. The stream files lie
// in `root`, beside `work`, which keeps them out of the listing of the run's files. The destructor
// deletes the tree, so pass a Sandbox by reference: a copy would delete it early.
struct Sandbox {
  std::string root = make_temp_dir();
  std::string work = root + "/work";
  Sandbox(const Files& before, const std::string& typed) {
    mkdir(work.c_str(), 0755);
    for (const auto& [name, content] : before) write_file(work + "/" + name, content);
    write_file(root + "/stdin", typed);
  }
  ~Sandbox() { remove_tree(root); }
};

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Each newline gains a return, even one that already has it: "a\r\n" would become "a\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string without_locator(const std::string& console) {
  std::string out;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t end = console.find('\n', start);
    // `end` is one past the newline, or the text's end for an unfinished last line, so `start`
    // advances on each pass and the loop ends.
    end = end == std::string::npos ? console.size() : end + 1;
    std::string_view line(console.data() + start, end - start);
    if (line.substr(0, 4) == "PC =") {
      out += "PC = *";
      if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") out += "\r\n";
    } else {
      out += line;
    }
    start = end;
  }
  return out;
}

std::string test_data(const std::string& relative) {
  return std::string(PFRAME_TEST_DATA) + "/" + relative;
}

namespace {

Outcome run_in(const Sandbox& box, const std::vector<std::string>& words,
               const std::function<void(recio::Environment&, Outcome&)>& run) {
  recio::Environment env;
  env.input_fd = ::open((box.root + "/stdin").c_str(), O_RDONLY);
  env.output_fd = ::open((box.root + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  env.error_fd = ::open((box.root + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The run gets its folder as a descriptor; the test process itself does not change directory
  // here, unlike the child in run_binary.
  env.directory_fd = ::open(box.work.c_str(), O_RDONLY | O_DIRECTORY);
  env.words = words;
  Outcome outcome;
  run(env, outcome);
  ::close(env.input_fd);
  ::close(env.output_fd);
  ::close(env.error_fd);
  ::close(env.directory_fd);
  outcome.console = read_file(box.root + "/stdout");
  outcome.errors = read_file(box.root + "/stderr");
  outcome.files = list_files(box.work);
  return outcome;
}

}  // namespace

Outcome run_body(const std::function<void()>& body, const Files& before,
                 const std::string& typed) {
  Sandbox box(before, typed);
  return run_in(box, {}, [&](recio::Environment& env, Outcome& out) {
    out.status = recio::run(env, [&] { body(); });
  });
}

Outcome run_in_memory(recio::RunBody body) {
  recio::Environment environment;
  environment.input_fd = ::open("/dev/null", O_RDONLY);
  environment.output_fd = ::memfd_create("console", 0);
  // Both streams share one descriptor, so error bytes land in `console` and `errors` stays empty;
  // it is also closed only once.
  environment.error_fd = environment.output_fd;
  Outcome out;
  out.status = recio::run(environment, body);
  const off_t length = ::lseek(environment.output_fd, 0, SEEK_END);
  out.console.resize(static_cast<std::size_t>(length));
  // Reads from offset 0 whatever the file position, and before the close, because a memfd's
  // contents vanish with its last descriptor.
  if (::pread(environment.output_fd, out.console.data(), out.console.size(),
              0) != length)
    throw std::runtime_error("console not read back");
  ::close(environment.output_fd);
  ::close(environment.input_fd);
  return out;
}

Outcome run_frame(const Files& before, const std::string& typed,
                  const std::vector<std::string>& words, const Prepare& prepare) {
  Sandbox box(before, typed);
  // Runs after the `before` files are written, so it can link to them or change their modes.
  if (prepare) prepare(box.work);
  return run_in(box, words, [](recio::Environment& env, Outcome& out) {
    out.status = pframe::pframe_main(env);
  });
}

Outcome run_binary(const Files& before, const std::string& typed,
                   const std::vector<std::string>& words) {
  Sandbox box(before, typed);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(box.work.c_str()) != 0) _exit(127);
    int in = ::open((box.root + "/stdin").c_str(), O_RDONLY);
    int out = ::open((box.root + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open((box.root + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // These pointers refer into `program` and `copy`, which must therefore live, unresized, until
    // execv; the list ends with a null.
    std::vector<char*> argv;
    std::string program = PFRAME_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copy = words;
    for (auto& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit keeps the child from flushing stdio buffers inherited
    // from the parent a second time.
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome outcome;
  // A child killed by a signal reports 128 plus its number, as shells do: signal 11 gives 139.
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  outcome.console = read_file(box.root + "/stdout");
  outcome.errors = read_file(box.root + "/stderr");
  outcome.files = list_files(box.work);
  return outcome;
}

Golden load_golden(const std::string& name) {
  const std::string dir = test_data("golden/" + name);
  Golden g;
  g.before = list_files(dir + "/before");
  g.after = list_files(dir + "/after");
  g.typed = read_file(dir + "/stdin");
  g.console = read_file(dir + "/console");
  // Words are split at white space, so a golden argument cannot itself contain a blank.
  std::istringstream words(read_file(dir + "/argv"));
  for (std::string w; words >> w;) g.words.push_back(w);
  g.status = std::atoi(read_file(dir + "/status").c_str());
  return g;
}

}  // namespace pframe_test
