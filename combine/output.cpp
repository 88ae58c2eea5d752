// pframe-combine's outputs through the companions' file writer, with the
// marks by which a file of its own is known, and the check that no output
// is a file the run reads.
#include "combine/output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "combine/marks.h"

namespace combine {

namespace {

const audit::Owner& ours() {
  static const audit::Owner owner{
      ".pframe-combine-",
      [](std::string_view head) { return made_here(head); },
      "it exists and was not written by pframe-combine; remove it or choose "
      "another name",
      "it changed while it was written and is no longer a file of "
      "pframe-combine; it is left as it is",
      "a file appeared there while it was written; it is left as it is",
  };
  return owner;
}

std::vector<audit::Input> read_by_the_run(const std::vector<std::string>& inputs) {
  std::vector<audit::Input> out;
  for (const std::string& input : inputs)
    out.push_back({input, input + ", which this run reads"});
  return out;
}

std::string reason(int error) { return std::strerror(error); }

}  // namespace

// ours() is copied so that what recognise() was given changes this output alone. Where it was
// given nothing, made_ is empty and the marks of marks.h decide.
audit::Owner Output::owner() const {
  audit::Owner owner = ours();
  if (made_) {
    owner.made = made_;
    owner.not_made = not_made_;
  }
  return owner;
}

Output::Verdict Output::settle(const std::string& path,
                               const std::vector<std::string>& inputs,
                               std::string& message) {
  path_ = path;
  inputs_ = inputs;
  // Standard output replaces no file, so there is nothing to decide; the path is still kept for
  // to_standard_output().
  if (path == "-") return Verdict::kReady;
  return audit::OutputFile(owner(), path_, read_by_the_run(inputs_)).decide(message);
}

bool Output::write(const std::string& text, std::string& message,
                   bool& refused) {
  // Built from the path and inputs that settle() or defer() kept, so one of them comes first. A
  // failed open or a failed write leaves refused false.
  audit::OutputFile file(owner(), path_, read_by_the_run(inputs_));
  if (pause_) file.pause_before_move(pause_);
  const Verdict verdict = file.open(message);
  refused = verdict == Verdict::kRefused;
  return verdict == Verdict::kReady && file.write(text, message);
}

Output::Verdict settle_folder(const std::string& path, std::string& message) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Output::Verdict::kReady;
    message = "will not write into " + path + ": it is not a folder";
    return Output::Verdict::kRefused;
  }
  // Only a missing path may still become a folder; another error, such as no permission, is a
  // failure and not a refusal.
  if (errno != ENOENT) {
    message = "cannot write into " + path + ": " + reason(errno);
    return Output::Verdict::kFailed;
  }
  struct stat parent {};
  // mkdir makes one level only, so for out/csv the folder out must already be there. Where the
  // parent exists but is no folder, stat gave no error, so ENOTDIR supplies the reason.
  const bool there = ::stat(audit::folder_of(path).c_str(), &parent) == 0;
  if (!there || !S_ISDIR(parent.st_mode)) {
    message = "cannot make the folder " + path + ": " +
              reason(there ? ENOTDIR : errno);
    return Output::Verdict::kFailed;
  }
  return Output::Verdict::kReady;
}

bool make_folder(const std::string& path, std::string& message) {
  // EEXIST is accepted because the folder may have stood there already or been made since
  // settle_folder looked; the stat then tells a folder from a file of that name. The umask narrows
  // the mode 0777.
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  }
  message = "cannot make the folder " + path + ": " + reason(errno);
  return false;
}

}  // namespace combine
