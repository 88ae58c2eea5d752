// Units, files and the console: opening and closing, records to files and to
// the screen, console lines, the blank-name procedure, and the run itself.
//
// Output is collected in fixed buffers and written in large pieces: before
// every read of standard input, before a report and at the end of the run,
// so that the order on the screen is the order of the statements.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "recio/fault.h"
#include "recio/internal.h"
#include "recio/recio.h"
#include "recio/streams.h"

namespace recio {

namespace {

constexpr std::size_t kConsoleLineMax = 132;
constexpr std::size_t kNameSourceMax = 80;
constexpr std::size_t kFreeLineMax = 80;

// ---------------------------------------------------------------------------
// Buffered output to one descriptor.

// A buffer is 16 KiB: each page of it is a fault the first time it is
// written. FRAME99, which writes 290 KB, touches 29 pages fewer than with
// 64 KiB for 13 more write calls; the two cost about the same time, and
// the run's peak memory is 128 KiB less.
constexpr std::size_t kBufferSize = 1 << 14;

// A write that fails is reported at the record where a 64 KiB buffer would
// have been written out, as it always has been, however often the smaller
// buffer is written out in between.
constexpr std::size_t kReportSpan = 1 << 16;
static_assert(kReportSpan % kBufferSize == 0);

// The buffers are static and their zero state is their closed state: a
// mark written into each at start-up would touch a page of every buffer,
// most of which a run never uses. The descriptor is set whenever a unit is
// connected to the buffer. The bytes lie apart from the counts, each buffer
// on pages of its own: connecting a unit writes only the counts, which all
// share a page, so a buffer that the unit never uses (the output buffer of
// the data file, the input buffer of the result file) is never touched.
struct Channel {
  int fd;
  std::size_t length;
  int error;  // the first write that failed: the console is judged by it
  char* data;
  std::size_t drained = 0;  // bytes written out since the last report span began
  int held = 0;             // the span's first failed write, not yet reported
};

// Writes the whole buffer; returns 0 or the platform's error number.
int drain(Channel& c) {
  std::size_t done = 0;
  int error = 0;
  while (done < c.length) {
    const ssize_t n = ::write(c.fd, c.data + done, c.length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) {
      error = EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  c.length = 0;
  if (c.error == 0) c.error = error;
  return error;
}

// A full buffer written out: its failure waits for the end of the span.
int drain_full(Channel& c) {
  const int e = drain(c);
  if (c.held == 0) c.held = e;
  c.drained += kBufferSize;
  if (c.drained < kReportSpan) return 0;
  c.drained = 0;
  const int held = c.held;
  c.held = 0;
  return held;
}

// The rest written out, at the close: the span's first failure.
int drain_rest(Channel& c) {
  const int e = drain(c);
  const int held = c.held != 0 ? c.held : e;
  c.drained = 0;
  c.held = 0;
  return held;
}

int append(Channel& c, const char* text, std::size_t length) {
  if (length <= kBufferSize - c.length) {  // a record mostly fits
    std::memcpy(c.data + c.length, text, length);
    c.length += length;
    return 0;
  }
  int error = 0;
  while (length > 0) {
    if (c.length == kBufferSize) {
      const int e = drain_full(c);
      if (error == 0) error = e;
    }
    const std::size_t room = kBufferSize - c.length;
    const std::size_t n = length < room ? length : room;
    std::memcpy(c.data + c.length, text, n);
    c.length += n;
    text += n;
    length -= n;
  }
  return error;
}

// ---------------------------------------------------------------------------
// Buffered input from one descriptor.

struct Source {
  int fd;
  std::size_t position, length;
  bool ended;
  char* data;
};

alignas(4096) constinit char screen_bytes[kBufferSize]{};
alignas(4096) constinit char error_bytes[kBufferSize]{};
alignas(4096) constinit char keyboard_bytes[kBufferSize]{};
constinit Channel screen{0, 0, 0, screen_bytes};       // standard output
constinit Channel error_out{0, 0, 0, error_bytes};     // standard error (the ERR device)
constinit Source keyboard{0, 0, 0, false, keyboard_bytes};  // standard input

void flush_screen();

// Next byte, or -1 at the end. The screen is brought up to date before
// the program waits for the keyboard.
int fetch(Source& s, int unit) {
  if (s.position == s.length) {
    if (s.ended) return -1;
    if (&s == &keyboard) flush_screen();
    for (;;) {
      const ssize_t n = ::read(s.fd, s.data, kBufferSize);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail_io(kFileSystem, kCodePlatform + errno, unit);
      if (n == 0) {
        s.ended = true;
        return -1;
      }
      s.position = 0;
      s.length = static_cast<std::size_t>(n);
      break;
    }
  }
  return static_cast<unsigned char>(s.data[s.position++]);
}

int peek(Source& s, int unit) {
  const int c = fetch(s, unit);
  if (c >= 0) --s.position;
  return c;
}

// ---------------------------------------------------------------------------
// The unit table.

enum class Device { kNone, kConsole, kError };

struct Unit {
  bool connected = false;
  int number = 0;
  std::string name;
  Device device = Device::kNone;
  bool input = false;
  int fd = -1;
  dev_t file_device = 0;
  ino_t file_inode = 0;
  bool has_identity = false;
  // Output.
  Channel* channel = nullptr;  // the screen, standard error or own_output
  bool owed_line_end = false;  // device units
  // Input.
  Source* source = nullptr;    // the keyboard or own_input
  bool ended = false;          // the file has ended (physically or by 1A)
  bool on_record = false;      // a character of the current record was read
  int records = 0;
};

constexpr int kUnitSlots = 8;
Unit units[kUnitSlots];
alignas(4096) constinit char channel_bytes[kUnitSlots][kBufferSize]{};
alignas(4096) constinit char source_bytes[kUnitSlots][kBufferSize]{};

template <class Header>
constexpr std::array<Header, kUnitSlots> headers_over(char (&bytes)[kUnitSlots][kBufferSize]) {
  std::array<Header, kUnitSlots> headers{};
  for (int i = 0; i < kUnitSlots; ++i) headers[i].data = bytes[i];
  return headers;
}

constinit std::array<Channel, kUnitSlots> file_channels = headers_over<Channel>(channel_bytes);
constinit std::array<Source, kUnitSlots> file_sources = headers_over<Source>(source_bytes);

enum class ConsoleState { kStart, kPending, kAfterInput };
ConsoleState console = ConsoleState::kStart;
int console_records = 0;

const Environment* env = nullptr;
bool reported = false;
Fault* fault_out = nullptr;  // where run() hands the reported fault
int exit_status = 0;
bool reader_gone = false;

// Blank-name procedure: the name source lives for the whole run.
char name_source[kNameSourceMax + 1];
std::size_t source_length = 0, source_position = 0;
bool source_used = false;

// Unit 0 read by free-format statements.
Unit keyboard_unit;

// A number is connected to one unit at most; the one found last is most
// often the one asked for next.
Unit* last_found = &units[0];

Unit* find(int number) {
  if (last_found->connected && last_found->number == number) return last_found;
  for (Unit& u : units)
    if (u.connected && u.number == number) return last_found = &u;
  return nullptr;
}

void flush_screen() { drain(screen); }

// Line end chosen by a record's control character.
std::string_view line_end_for(char control) {
  switch (control) {
    case '+': return "\r";
    case '0': return "\r\n\n";
    case '1': return std::string_view("\r\n\f\b \r", 6);
    default: return "\r\n";
  }
}

// What a console record writes before itself (a record's line end is
// written before it, not after): at the start and after a typed line the
// line is ended already, so a blank or '0' control writes one line end
// less there.
std::string_view console_line_end(char control) {
  if (console == ConsoleState::kPending || (control != ' ' && control != '0'))
    return line_end_for(control);
  if (control == '0') return "\r\n";
  return {};
}

void end_pending_console_line() {
  if (console == ConsoleState::kPending) {
    append(screen, "\r\n", 2);
    console = ConsoleState::kAfterInput;
  }
}

// ---------------------------------------------------------------------------
// Names.

bool allowed_in_name(unsigned char c) {
  if (c >= 0x80) return c <= 0xFC;
  if (c <= 0x20 || c == 0x7F) return false;
  return std::strchr("\"*+,/;=?", c) == nullptr || c == '/';
}

enum class Reserved { kNone, kConsole, kError, kAbsent };

// A name that is a reserved device, matched without regard to case and
// ignoring a trailing ":" or an extension. A path is never a device.
Reserved reserved_device(const std::string& name) {
  if (name.find('/') != std::string::npos) return Reserved::kNone;
  std::string base = name;
  if (!base.empty() && base.back() == ':') base.pop_back();
  const std::size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (base == "USER" || base == "CON") return Reserved::kConsole;
  if (base == "ERR") return Reserved::kError;
  // There is no auxiliary port or printer here.
  if (base == "LINE" || base == "LPT1" || base == "PRN") return Reserved::kAbsent;
  return Reserved::kNone;
}

// Reads one line of standard input: the characters up to LF, without the CR
// before it. Returns false at the end of standard input with nothing read.
// Characters beyond `keep` are counted in `length` but not stored.
bool keyboard_line(char* into, std::size_t keep, std::size_t& length, int unit) {
  length = 0;
  bool any = false;
  for (;;) {
    const int c = fetch(keyboard, unit);
    if (c < 0) break;
    any = true;
    if (c == '\n') break;
    if (c == '\r' && peek(keyboard, unit) == '\n') continue;
    if (length < keep) into[length] = static_cast<char>(c);
    ++length;
  }
  console = ConsoleState::kAfterInput;
  return any;
}

// Supplies a name for a unit whose given name is blank.
std::string blank_name(int unit) {
  for (;;) {
    if (!source_used || source_position >= source_length) {
      std::string line;
      for (std::size_t i = 0; i < env->words.size(); ++i) {
        if (i > 0) line += ' ';
        line += env->words[i];
      }
      if (!source_used && line.size() <= kNameSourceMax) {
        // Joined, a word holding a blank would be two names, and the second
        // a file to create: the word is the name instead, refused whole as a
        // typed name holding a blank is, before any name of the line is
        // opened. Trailing blanks do not count, as in a typed name.
        for (const std::string& word : env->words) {
          const std::size_t last = word.find_last_not_of(' ');
          if (last != std::string::npos && word.find(' ') < last) {
            source_used = true;
            source_length = source_position = 0;
            return word.substr(0, last + 1);
          }
        }
        std::memcpy(name_source, line.data(), line.size());
        source_length = line.size();
      } else {
        end_pending_console_line();
        std::string prompt = "UNIT " + std::to_string(unit) + "? ";
        append(screen, prompt.data(), prompt.size());
        std::size_t length = 0;
        if (!keyboard_line(name_source, kNameSourceMax, length, 0))
          fail_io(kOperation, kCodeEndOfFile, 0);
        source_length = length < kNameSourceMax ? length : kNameSourceMax;
      }
      source_position = 0;
      source_used = true;
    }
    // Scan: blanks skipped, then a run of characters other than blank and
    // comma; it ends at a comma (consumed), the start of a second word or
    // the end of the source.
    std::string name;
    std::size_t& p = source_position;
    while (p < source_length && name_source[p] == ' ') ++p;
    while (p < source_length && name_source[p] != ' ' && name_source[p] != ',')
      name += name_source[p++];
    while (p < source_length && name_source[p] == ' ') ++p;
    if (p < source_length && name_source[p] == ',') ++p;
    if (!name.empty()) return name;
    const char message[] = "File name missing or blank - Please enter name\r\n";
    append(screen, message, sizeof message - 1);
    // After the message the name is asked for, whatever the source still
    // holds.
    source_position = source_length;
  }
}

// ---------------------------------------------------------------------------
// Opening.

[[noreturn]] void open_failure(Unit& u, int error, bool existing) {
  switch (error) {
    case ENOENT: {
      // A missing file, or a missing directory on its way.
      int code = existing ? kCodeFileNotFound : kCodePathNotFound;
      const std::size_t slash = u.name.rfind('/');
      if (existing && slash != std::string::npos) {
        struct stat st;
        const std::string dir = slash == 0 ? "/" : u.name.substr(0, slash);
        if (::fstatat(env->directory_fd, dir.c_str(), &st, 0) != 0 ||
            !S_ISDIR(st.st_mode))
          code = kCodePathNotFound;
      }
      fail_io(kFileNotFound, code, u.number);
    }
    case ENOTDIR: fail_io(kFileNotFound, kCodePathNotFound, u.number);
    case EACCES:
    case EPERM:
    case EROFS: fail_io(kProtectedFile, kCodeProtected, u.number);
    case EMFILE:
    case ENFILE: fail_io(kFileSystem, kCodeTooManyFiles, u.number);
    case ENOSPC: fail_io(kDeviceFull, kCodeDeviceFull, u.number);
    // Nothing at the other end: a named pipe that nobody reads.
    case ENXIO: fail_io(kUnknownDevice, kCodeUnknownDevice, u.number);
    default: fail_io(kFileSystem, kCodePlatform + error, u.number);
  }
}

// Opening never waits: a named pipe without a partner at the other end is
// refused (writing) or reads as an empty file (reading) instead.
int open_at(const std::string& name, int flags, mode_t mode = 0) {
  const int fd = ::openat(env->directory_fd, name.c_str(),
                          flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Tries read-write, then write-only, then read-only; keeps the first that
// succeeds. A named pipe is opened for the unit's own direction only: as its
// own writer the program would wait for ever for the end of its data.
int open_with_attempts(const std::string& name, bool input, int& error) {
  static const int kModes[] = {O_RDWR, O_WRONLY, O_RDONLY};
  error = 0;
  for (int mode : kModes) {
    int fd = open_at(name, mode);
    if (fd >= 0) {
      struct stat st;
      if (mode == O_RDWR && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        ::close(fd);
        fd = open_at(name, input ? O_RDONLY : O_WRONLY);
        if (fd < 0) error = errno;
      }
      return fd;
    }
    error = errno;
    if (error != EACCES && error != EPERM && error != EROFS && error != EISDIR &&
        error != ETXTBSY)
      break;
  }
  return -1;
}

void close_unit(Unit& u, bool keep);

}  // namespace

void open(int number, const char* text, std::size_t length, int, int status,
          int, int) {
  detail::note_statement(number, detail::kOperationOpen);
  if (number == 0) return;
  if (Unit* old = find(number)) close_unit(*old, true);
  Unit* slot = nullptr;
  for (Unit& u : units)
    if (!u.connected) {
      slot = &u;
      break;
    }
  if (slot == nullptr) fail_io(kCodeNoUnitRoom);
  Unit& u = *slot;
  const std::size_t index = static_cast<std::size_t>(slot - units);
  u = Unit{};
  u.number = number;
  const bool existing = (status & 0xF) == kStatusOld;

  while (length > 0 && text[length - 1] == ' ') --length;
  u.name = length == 0 ? blank_name(number) : std::string(text, length);
  for (char c : u.name)
    if (!allowed_in_name(static_cast<unsigned char>(c)))
      fail_io(kFileName, kCodeFileName, number);

  switch (reserved_device(u.name)) {
    case Reserved::kConsole:
      u.device = Device::kConsole;
      u.input = existing;
      u.channel = &screen;
      u.source = &keyboard;
      u.connected = true;
      return;
    case Reserved::kError:
      if (existing) fail_io(kUnknownDevice, kCodeUnknownDevice, number);
      u.device = Device::kError;
      u.channel = &error_out;
      u.connected = true;
      return;
    case Reserved::kAbsent: fail_io(kUnknownDevice, kCodeUnknownDevice, number);
    case Reserved::kNone: break;
  }

  int error = 0;
  if (existing) {
    u.fd = open_with_attempts(u.name, true, error);
    if (u.fd < 0) open_failure(u, error, true);
  } else {
    // A new file that is a file already connected would be emptied under
    // its reader: refuse it before anything is touched.
    struct stat st;
    if (::fstatat(env->directory_fd, u.name.c_str(), &st, 0) == 0)
      for (const Unit& other : units)
        if (&other != &u && other.connected && other.has_identity &&
            other.file_device == st.st_dev && other.file_inode == st.st_ino)
          fail_io(kFileInUse, kCodeFileInUse, number);
    const int created = open_at(u.name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (created < 0) open_failure(u, errno, false);
    ::close(created);
    u.fd = open_with_attempts(u.name, false, error);
    if (u.fd < 0) open_failure(u, error, false);
  }
  struct stat st;
  if (::fstat(u.fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(u.fd);
      u.fd = -1;
      fail_io(kFileSystem, kCodePlatform + EISDIR, number);
    }
    u.file_device = st.st_dev;
    u.file_inode = st.st_ino;
    u.has_identity = true;
  }
  u.input = existing;
  u.channel = &file_channels[index];
  u.channel->fd = u.fd;
  u.channel->length = 0;
  u.channel->error = 0;
  u.channel->drained = 0;
  u.channel->held = 0;
  u.source = &file_sources[index];
  u.source->fd = u.fd;
  u.source->position = u.source->length = 0;
  u.source->ended = false;
  u.connected = true;
}

namespace {

void close_unit(Unit& u, bool keep) {
  u.connected = false;
  if (u.device != Device::kNone) {
    if (u.owed_line_end) append(*u.channel, "\r\n", 2);
    return;
  }
  int error = 0;
  if (!u.input) {
    error = drain_rest(*u.channel);
    // An output file is cut at its current position.
    const off_t here = ::lseek(u.fd, 0, SEEK_CUR);
    if (error == 0 && here >= 0 && ::ftruncate(u.fd, here) != 0) {
    }
  }
  ::close(u.fd);
  if (!keep) ::unlinkat(env->directory_fd, u.name.c_str(), 0);
  if (error != 0) {
    u.fd = -1;
    if (error == ENOSPC) fail_io(kDeviceFull, kCodeDeviceFull, u.number);
    fail_io(kFileSystem, kCodePlatform + error, u.number);
  }
}

}  // namespace

void close(int number, int keep) {
  detail::note_statement(number, detail::kOperationClose);
  if (Unit* u = find(number)) {
    close_unit(*u, keep == 1);
    u->connected = false;
  }
}

// ---------------------------------------------------------------------------
// Records.

namespace detail {

void put_record(int number, const char* text, std::size_t length) {
  const char control = length > 0 ? text[0] : ' ';
  const char* rest = length > 0 ? text + 1 : text;
  const std::size_t rest_length = length > 0 ? length - 1 : 0;
  if (number == 0) {
    const std::string_view end = console_line_end(control);
    if (!end.empty()) append(screen, end.data(), end.size());
    append(screen, rest, rest_length);
    console = ConsoleState::kPending;
    ++console_records;
    return;
  }
  Unit* u = find(number);
  if (u == nullptr) fail_io(kFileNotOpen, kCodePlatform + EBADF, number);
  ++u->records;
  if (u->device != Device::kNone) {
    const std::string_view end = line_end_for(control);
    append(*u->channel, end.data(), end.size());
    append(*u->channel, rest, rest_length);
    u->owed_line_end = true;
    return;
  }
  u->input = false;
  Channel& c = *u->channel;
  if (length + 2 <= kBufferSize - c.length) {  // the record and its line end fit
    std::memcpy(c.data + c.length, text, length);
    std::memcpy(c.data + c.length + length, "\r\n", 2);
    c.length += length + 2;
    return;
  }
  int error = append(c, text, length);
  if (error == 0) error = append(c, "\r\n", 2);
  if (error == ENOSPC) fail_io(kDeviceFull, kCodeDeviceFull, number);
  if (error != 0) fail_io(kFileSystem, kCodePlatform + error, number);
}

// A console record is built one byte after the buffer's end, so that its
// control character lies where the common line end of two bytes goes; a
// file's record is built at the end, its line end to follow it. Each leaves
// room for the longest line end (six bytes where the control character
// was) within the window.
char* record_window(int number, std::size_t& room) {
  if (number == 0) {
    if (kBufferSize - screen.length < kWindowMin + 6) return nullptr;
    room = kBufferSize - screen.length - 1 - 5;
    return screen.data + screen.length + 1;
  }
  Unit* u = find(number);
  if (u == nullptr || u->device != Device::kNone) return nullptr;
  Channel& c = *u->channel;
  if (kBufferSize - c.length < kWindowMin + 2) return nullptr;
  room = kBufferSize - c.length - 2;
  return c.data + c.length;
}

namespace {

// A console record whose line end is not the two bytes in front of it.
[[gnu::noinline]] void put_console_window_slowly(std::size_t length) {
  char* const at = screen.data + screen.length;
  const std::string_view end = console_line_end(at[1]);
  // The rest of the record follows the line end at once.
  if (end.size() != 2) std::memmove(at + end.size(), at + 2, length - 1);
  if (!end.empty()) std::memcpy(at, end.data(), end.size());
  screen.length += end.size() + length - 1;
  console = ConsoleState::kPending;
}

}  // namespace

char* put_window(int number, std::size_t length, std::size_t& room) {
  if (number == 0) {
    char* const at = screen.data + screen.length;
    if (console == ConsoleState::kPending && at[1] == ' ') {  // most records
      std::memcpy(at, "\r\n", 2);
      screen.length += length + 1;
    } else {
      put_console_window_slowly(length);
    }
    ++console_records;
    if (kBufferSize - screen.length < kWindowMin + 6) return nullptr;
    room = kBufferSize - screen.length - 1 - 5;
    return screen.data + screen.length + 1;
  }
  Unit* u = find(number);
  ++u->records;
  u->input = false;
  Channel& c = *u->channel;
  std::memcpy(c.data + c.length + length, "\r\n", 2);
  c.length += length + 2;
  if (kBufferSize - c.length < kWindowMin + 2) return nullptr;
  room = kBufferSize - c.length - 2;
  return c.data + c.length;
}

namespace {

// Everything but a plain byte of a file's record: the keyboard, the ends of
// records and files, and a buffer to fill.
[[gnu::noinline]] int next_char_slowly(int number, Unit* u) {
  if (u == nullptr && number != 0)
    fail_io(kFileNotOpen, kCodePlatform + EBADF, number);
  // Unit 0 and console units read the keyboard; a new line is read there
  // only after a pending screen line has been ended.
  if (u == nullptr) u = &keyboard_unit;
  // A unit on standard error has nothing to read.
  if (u->source == nullptr) fail_io(kFileNotOpen, kCodePlatform + EBADF, number);
  if (u->ended) {
    if (u->on_record) {
      u->on_record = false;
      ++u->records;
      return kEndOfRecord;
    }
    return kEndOfFile;
  }
  if (u->device == Device::kConsole && !u->on_record) {
    end_pending_console_line();
  }
  const int c = fetch(*u->source, number);
  if (c < 0 || c == 0x1A) {
    // The byte 1A ends the file: what follows it is never read.
    u->ended = true;
    return next_char(number);
  }
  if (u->device == Device::kConsole) console = ConsoleState::kAfterInput;
  if (c == '\n' || (c == '\r' && peek(*u->source, number) == '\n')) {
    if (c == '\r') fetch(*u->source, number);
    u->on_record = false;
    ++u->records;
    return kEndOfRecord;
  }
  u->on_record = true;
  return c;
}

}  // namespace

int next_char(int number) {
  Unit* u = number == 0 ? nullptr : find(number);
  // Within a record of a file, a byte in the buffer that ends nothing.
  if (u != nullptr && u->device == Device::kNone && u->source != nullptr && !u->ended) {
    Source& s = *u->source;
    if (s.position < s.length) {
      const unsigned char c = static_cast<unsigned char>(s.data[s.position]);
      if (c != '\n' && c != '\r' && c != 0x1A) {
        ++s.position;
        u->on_record = true;
        return c;
      }
    }
  }
  return next_char_slowly(number, u);
}

std::string_view lend(int number) {
  Unit* u = number == 0 ? nullptr : find(number);
  if (u == nullptr || u->device != Device::kNone || u->source == nullptr || u->ended)
    return {};
  const Source& s = *u->source;
  return {s.data + s.position, s.length - s.position};
}

void take(int number, std::size_t n) {
  if (n == 0) return;
  Unit* u = find(number);
  u->source->position += n;
  u->on_record = true;
}

void take_record_end(int number, std::size_t n) {
  Unit* u = find(number);
  u->source->position += n;
  u->on_record = false;
  ++u->records;
}

const char* unit_name(int number, std::size_t& length) {
  if (number == 0) {
    length = 4;
    return "USER";
  }
  // A unit being opened or just closed is not connected, but still named.
  for (const Unit& u : units)
    if (u.number == number && u.connected) {
      length = u.name.size();
      return u.name.data();
    }
  for (const Unit& u : units)
    if (u.number == number && !u.name.empty()) {
      length = u.name.size();
      return u.name.data();
    }
  length = 0;
  return "";
}

int unit_record(int number) {
  if (number == 0) return console_records;
  for (const Unit& u : units)
    if (u.number == number) return u.records + (u.on_record ? 1 : 0);
  return 0;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Console statements.

void read_line(int unit, char* variable, std::size_t length) {
  detail::note_statement(0, detail::kOperationConsoleRead);
  (void)unit;
  end_pending_console_line();
  // The line is refused at its 133rd character: a line that never ends must
  // not be read for ever.
  char line[kConsoleLineMax];
  std::size_t n = 0;
  bool any = false;
  for (;;) {
    const int c = fetch(keyboard, 0);
    if (c < 0) break;
    any = true;
    if (c == '\n') break;
    if (c == '\r' && peek(keyboard, 0) == '\n') continue;
    if (n == kConsoleLineMax) fail_io(kDataFormat, kCodeLineTooLong, 0);
    line[n++] = static_cast<char>(c);
  }
  console = ConsoleState::kAfterInput;
  if (!any) fail_io(kOperation, kCodeEndOfFile, 0);
  for (std::size_t i = 0; i < length; ++i) variable[i] = i < n ? line[i] : ' ';
}

namespace {
char free_record[kFreeLineMax];
std::size_t free_length = 0;
int free_unit = 0;
}  // namespace

void print_begin(int unit) {
  detail::note_statement(unit, detail::kOperationWrite);
  free_unit = unit;
  free_record[0] = ' ';
  free_length = 1;
}

void print_text(const char* text, std::size_t length) {
  // A line holds 80 characters; an item that does not fit is split and
  // continues on a new record.
  while (length > 0) {
    if (free_length == kFreeLineMax) {
      detail::put_record(free_unit, free_record, free_length);
      free_record[0] = ' ';
      free_length = 1;
    }
    const std::size_t room = kFreeLineMax - free_length;
    const std::size_t n = length < room ? length : room;
    std::memcpy(free_record + free_length, text, n);
    free_length += n;
    text += n;
    length -= n;
  }
}

void print_end() { detail::put_record(free_unit, free_record, free_length); }

// ---------------------------------------------------------------------------
// The run.

namespace {

void write_report(const detail::RunFault& fault) {
  if (reported) return;
  reported = true;
  exit_status = 1;
  if (fault_out != nullptr) *fault_out = fault;
  char text[detail::kReportMax];
  const std::size_t n = detail::lay_out_report(fault, text);
  const int fd = env->report_fd >= 0 ? env->report_fd : env->output_fd;
  if (fd == screen.fd) {
    append(screen, text, n);
    flush_screen();
  } else {
    flush_screen();
    std::size_t done = 0;
    while (done < n) {
      const ssize_t w = ::write(fd, text + done, n - done);
      if (w <= 0 && errno != EINTR) break;
      if (w > 0) done += static_cast<std::size_t>(w);
    }
  }
}

void end_of_run() {
  for (Unit& u : units) {
    if (!u.connected) continue;
    try {
      close_unit(u, true);
    } catch (const detail::RunFault& fault) {
      write_report(fault);
    }
    u.connected = false;
  }
  end_pending_console_line();
  flush_screen();
  drain(error_out);
  // A console that could not be written loses what the run showed: the run
  // fails and says so on standard error, as a result file that cannot be
  // written gets its report. A reader that went away is told by SIGPIPE.
  const StreamVerdict verdict =
      judge_streams("pframe", screen.error, error_out.error);
  if (verdict.failed) exit_status = 1;
  reader_gone = verdict.broken_pipe;
  if (!verdict.line.empty()) write_all(error_out.fd, verdict.line);
}

}  // namespace

int run(const Environment& environment, RunBody body, Fault* fault) {
  // A reader that goes away is a write error of its unit, not the end of
  // the process.
  ::signal(SIGPIPE, SIG_IGN);
  env = &environment;
  for (Unit& u : units) u = Unit{};
  keyboard_unit = Unit{};
  keyboard_unit.source = &keyboard;
  keyboard_unit.device = Device::kConsole;
  screen.fd = environment.output_fd;
  screen.length = 0;
  screen.error = 0;
  screen.drained = 0;
  screen.held = 0;
  error_out.fd = environment.error_fd;
  error_out.length = 0;
  error_out.error = 0;
  error_out.drained = 0;
  error_out.held = 0;
  keyboard.fd = environment.input_fd;
  keyboard.position = keyboard.length = 0;
  keyboard.ended = false;
  console = ConsoleState::kStart;
  console_records = 0;
  reported = false;
  fault_out = fault;
  if (fault_out != nullptr) *fault_out = Fault{};
  exit_status = 0;
  reader_gone = false;
  source_length = source_position = 0;
  source_used = false;
  locate(0, 0);
  detail::note_statement(-1, 0);
  try {
    body();
  } catch (const detail::RunFault& fault) {
    write_report(fault);
  }
  end_of_run();
  env = nullptr;
  fault_out = nullptr;
  return exit_status;
}

bool console_reader_gone() { return reader_gone; }

}  // namespace recio
