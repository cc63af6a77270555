#pragma once
// Standard output of kestrion-cli, and the one rule for its failure.
//
// A command's report is only delivered when it reached its file or pipe: a
// full disk, a closed descriptor or an input/output error on standard output
// is a failure of the command, also when the command's own work (a file
// written, a switch set) was done. Every command ends through finishOutput,
// which flushes standard output and says so on standard error:
// "Ausgabe fehlgeschlagen: REASON". Its exit status is then 1, or 2 for a
// command whose 1 is a result (a comparison that found differences, a search
// that found nothing): the command row's outputFailureExit (commands.h).

#include <iosfwd>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace kestrion::cli {

/// A stream buffer over a file descriptor (standard output) that keeps the
/// error of the first write the system refused; later output is dropped.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  /// The errno value of the first failed write; 0 while none failed.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  bool flushBuffer();
  bool writeAll(const char* data, std::size_t count);

  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

/// The end of every command: flushes out and returns result, or, when out
/// failed now or before, prints "Ausgabe fehlgeschlagen: REASON" to err and
/// returns failureExit.
int finishOutput(std::ostream& out, std::ostream& err, int result, int failureExit);

/// The reason of an output failure in the program's words, for an errno value
/// (0: the cause is not known).
std::string outputFailureReason(int error);

/// Text for one line of output (UTF-8): every control character 0x00 to 0x1F
/// and 0x7F shown as \xNN, so that no name can break a line or carry a
/// terminal's escape sequence.
std::string printable(std::string_view text);

/// True when text holds a control character 0x00 to 0x1F or 0x7F.
bool hasControlCharacter(std::string_view text);

}  // namespace kestrion::cli
