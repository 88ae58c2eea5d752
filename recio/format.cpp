// Formatted output statements: the format writer on the units.
#include <cstdlib>

#include "recio/format_writer.h"
#include "recio/internal.h"
#include "recio/recio.h"
#include "recio/render.h"

namespace recio {
namespace format {

// The system's longest record is 75 characters; a longer one still goes out
// whole, the record growing once for it.
FormatWriter::FormatWriter(RecordSink& sink) : sink_(sink), scanner_(*this) {
  record_.reserve(128);
}

void FormatWriter::begin(std::string_view format) {
  record_.clear();
  scanner_.begin(format);
}

const DataDescriptor& FormatWriter::descriptor_for(char kind, char other_kind) {
  const DataDescriptor* d = scanner_.next_data_descriptor();
  if (d == nullptr || (d->kind != kind && d->kind != other_kind)) fail(kCodeNoDescriptor);
  return *d;
}

void FormatWriter::write_integer(std::int32_t value) {
  const DataDescriptor& d = descriptor_for('I', 'I');
  render::render_integer(value, d.width, record_);
  check_length();
}

void FormatWriter::write_real(float value) {
  const DataDescriptor& d = descriptor_for('F', 'E');
  if (d.kind == 'F') {
    render::render_fixed(value, d.width, d.digits, record_);
  } else {
    render::render_exponent(value, d.width, d.digits, d.exponent_digits, record_);
  }
  check_length();
}

void FormatWriter::write_text(const char* text, std::size_t length) {
  const DataDescriptor& d = descriptor_for('A', 'A');
  render::render_text(text, length, d.width, record_);
  check_length();
}

void FormatWriter::end() {
  scanner_.end_statement();
  end_record();
}

void FormatWriter::place(std::string_view text) {
  record_.append(text);
  check_length();
}

void FormatWriter::place_blanks(int count) {
  record_.append(static_cast<std::size_t>(count), ' ');
  check_length();
}

// Each piece is at most a field or a literal long, so the record never
// outgrows the limit by more than one piece.
void FormatWriter::check_length() {
  if (record_.size() > kRecordMax) fail(kCodeRecordTooLong);
}

void FormatWriter::end_record() {
  if (record_.empty()) record_.push_back(' ');
  sink_.put_record(record_.data(), record_.size());
  record_.clear();
}

// The call through the sink is not known to end here; a sink that returned
// would leave an item without a descriptor.
void FormatWriter::fail(int code) {
  sink_.fail(code);
  std::abort();
}

}  // namespace format

namespace {

class UnitSink final : public format::RecordSink {
 public:
  int unit = 0;
  void put_record(const char* text, std::size_t length) override {
    detail::put_record(unit, text, length);
  }
  [[noreturn]] void fail(int code) override { fail_io(kDataFormat, code, unit); }
};

UnitSink unit_sink;
format::FormatWriter writer(unit_sink);

}  // namespace

void write_begin(int unit, const char* format) {
  detail::note_statement(unit, detail::kOperationWrite);
  unit_sink.unit = unit;
  writer.begin(format != nullptr ? std::string_view(format) : std::string_view());
}

void write_integer(std::int32_t value) {
  writer.write_integer(value);
}

void write_real(float value) {
  writer.write_real(value);
}

void write_text(const char* text, std::size_t length) {
  writer.write_text(text, length);
}

void write_end() { writer.end(); }

}  // namespace recio
