// The codes a report of the record layer carries, written once: the unit
// layer, the free-format reader, the formatted writer and the arithmetic all
// raise these, and the programs that explain a report read the same rows.
#pragma once

namespace recio {

// Input/output error classes: the "Status" field of a report, and the first
// words of its message ("<class> error in file <name>").
enum ErrorClass : int {
  kHardData = 1,
  kDeviceName = 2,
  kOperation = 3,
  kFileSystem = 4,
  kDeviceOffline = 5,
  kLostFile = 6,
  kFileName = 7,
  kDeviceFull = 8,
  kUnknownDevice = 9,
  kFileNotFound = 10,
  kProtectedFile = 11,
  kFileInUse = 12,
  kFileNotOpen = 13,
  kDataFormat = 14,
  kLineTooLong = 15,
  kLocking = 16,
  kListDirected = 17,
  kBlocking = 18,
};
inline constexpr int kErrorClasses = 18;

// The words of each class, by its number (0: none).
inline constexpr const char* kClassWords[kErrorClasses + 1] = {
    "",
    "Hard data",
    "Device name",
    "Operation",
    "File system",
    "Device offline",
    "Lost file",
    "File name",
    "Device full",
    "Unknown device",
    "File not found",
    "Protected file",
    "File in use",
    "File not open",
    "Data format",
    "Line too long",
    "Locking",
    "List directed",
    "Blocking",
};

enum Code : int {
  // Units and files.
  kCodeFileName = 1027,
  kCodeDeviceFull = 1028,
  kCodePlatform = 1030,  // plus the platform's error number
  kCodeFileNotFound = 1032,
  kCodePathNotFound = 1033,
  kCodeTooManyFiles = 1034,
  kCodeProtected = 1035,
  kCodeFileInUse = 1036,
  kCodeUnknownDevice = 1045,
  kCodeNoUnitRoom = 1268,
  kCodeLineTooLong = 1273,
  // The free-format reader.
  kCodeBadReal = 1236,
  kCodeBadInteger = 1274,
  kCodeStarInParens = 1281,
  kCodeSecondStar = 1282,
  kCodeBadRepeat = 1283,
  kCodeEndOfFile = 1298,  // also the end of the typed lines
  // The formatted writer.
  kCodeBadFormat = 1276,     // malformed format text
  kCodeNoDescriptor = 1277,  // an item meets no descriptor of its kind
  kCodeRecordTooLong = 1278,
  // Arithmetic.
  kDivideByZero = 2100,
  kMathOverflow = 2101,
  kSqrtNegative = 2104,
  kIndefinite = 2136,
};

// Who raises a code.
enum class Raiser { kUnits, kReader, kWriter, kArithmetic };

struct CodeRow {
  Code code;
  Raiser raiser;
  // The class a report of this code carries (0: none, as for arithmetic);
  // kCodePlatform is raised with the class that fits the platform's error.
  int error_class;
  // An arithmetic fault's whole message; for the others what the code means,
  // for the programs that explain a report (the report itself says the
  // class's words).
  const char* words;
};

inline constexpr CodeRow kCodes[] = {
    {kCodeFileName, Raiser::kUnits, kFileName, "a file name with a character the system refuses"},
    {kCodeDeviceFull, Raiser::kUnits, kDeviceFull, "the device is full"},
    {kCodePlatform, Raiser::kUnits, kFileSystem,
     "the platform's error, its number added to the code"},
    {kCodeFileNotFound, Raiser::kUnits, kFileNotFound, "no such file"},
    {kCodePathNotFound, Raiser::kUnits, kFileNotFound, "no such folder"},
    {kCodeTooManyFiles, Raiser::kUnits, kFileSystem, "too many open files"},
    {kCodeProtected, Raiser::kUnits, kProtectedFile, "the file may not be opened so"},
    {kCodeFileInUse, Raiser::kUnits, kFileInUse, "the file is open on another unit"},
    {kCodeUnknownDevice, Raiser::kUnits, kUnknownDevice, "no such device"},
    {kCodeNoUnitRoom, Raiser::kUnits, 0, "no room for another unit"},
    {kCodeLineTooLong, Raiser::kUnits, kDataFormat, "a typed line longer than the console reads"},
    {kCodeBadReal, Raiser::kReader, kDataFormat, "not a REAL number"},
    {kCodeBadInteger, Raiser::kReader, kDataFormat, "not an INTEGER number"},
    {kCodeStarInParens, Raiser::kReader, kListDirected, "a repeat count inside parentheses"},
    {kCodeSecondStar, Raiser::kReader, kListDirected, "a second repeat count"},
    {kCodeBadRepeat, Raiser::kReader, kListDirected, "a bad repeat count"},
    {kCodeEndOfFile, Raiser::kReader, kOperation, "the end of the file"},
    {kCodeBadFormat, Raiser::kWriter, kDataFormat, "a malformed format text"},
    {kCodeNoDescriptor, Raiser::kWriter, kDataFormat,
     "an item that meets no descriptor of its kind"},
    {kCodeRecordTooLong, Raiser::kWriter, kDataFormat, "a record too long to write"},
    {kDivideByZero, Raiser::kArithmetic, 0, "REAL divide by zero"},
    {kMathOverflow, Raiser::kArithmetic, 0, "REAL math overflow"},
    {kSqrtNegative, Raiser::kArithmetic, 0, "SQRT of negative argument"},
    {kIndefinite, Raiser::kArithmetic, 0, "REAL Indefinite (uninitialized or previous error)"},
};

// The row of a code, nullptr for one the layer never raises (a platform
// code above kCodePlatform has none of its own).
constexpr const CodeRow* code_row(int code) {
  for (const CodeRow& row : kCodes)
    if (row.code == code) return &row;
  return nullptr;
}

// Whether the free-format reader raises `code`: the data file's text is at
// fault, at the value being read.
constexpr bool reader_code(int code) {
  const CodeRow* row = code_row(code);
  return row != nullptr && row->raiser == Raiser::kReader;
}

}  // namespace recio
