#pragma once
// The two file streams that carry every load, save and export of a saved game.
//
// TProgressFileStream is a binary file stream that also carries the progress
// dialog, so that the document and its lists can report progress and notice
// Cancel. THexFileStream is the annotated hexadecimal text form of a saved
// game: in read mode the whole text is converted into a binary image at once
// and reading acts on that image; in write mode its writing operations produce
// the text.
//
// The hex text obeys one invariant: with comments and white space removed, its
// hex digit pairs are the bytes of the saved game in file order. Lines end with
// CR LF, each indent level is one TAB, hex digits are upper case, comments are
// enclosed in the two delimiters ("(" and ")"). Text is Windows-1252.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/byte_stream.h"
#include "foundation/status.h"
#include "foundation/user_services.h"

namespace kestrion::hexfile {

/// Open mode of a file stream: Read opens an existing file; Create writes a
/// new file atomically (the file appears under its name only at commit()).
enum class OpenMode { Read, Create };

/// A binary file stream with a reference to the progress dialog (not owned;
/// may be null). It passes its operations on to the inner stream and shares
/// that one's buffer windows (foundation::TStream::takeBuffered).
class TProgressFileStream : public foundation::TStream {
 public:
  /// Read: a buffered file reader. Create: an atomic writer whose commit()
  /// replaces the file. Raises the foundation stream errors.
  TProgressFileStream(foundation::IProgress* progress, const std::filesystem::path& fileName,
                      OpenMode mode);
  /// Wraps another stream, for images in memory and for tests.
  TProgressFileStream(foundation::IProgress* progress, std::unique_ptr<foundation::TStream> inner);

  foundation::IProgress* ProgressForm() const { return progress_; }

  std::size_t read(void* buffer, std::size_t count) override;
  std::size_t write(const void* buffer, std::size_t count) override;
  std::int64_t seek(std::int64_t offset, foundation::SeekOrigin origin) override;
  void setSize(std::int64_t size) override;

  /// Create mode: flushes, syncs and moves the written file into place
  /// (raises EWriteError on failure). Does nothing for other streams.
  void commit();
  /// Create mode: how many backups commit() keeps of a file it replaces
  /// (foundation::AtomicFileWriter::setBackupCount). Does nothing for other
  /// streams.
  void setBackupCount(int count);
  /// Create mode, after commit(): the notice of a backup name that could not
  /// be used (foundation::AtomicFileWriter::backupNotice); empty otherwise.
  std::string backupNotice() const;

 protected:
  explicit TProgressFileStream(foundation::IProgress* progress) : progress_(progress) {}
  foundation::TStream* inner() const { return inner_.get(); }

 private:
  foundation::IProgress* progress_ = nullptr;
  std::unique_ptr<foundation::TStream> inner_;
};

/// The progress dialog of a stream that reports progress (a
/// TProgressFileStream with ProgressForm set), else null.
foundation::IProgress* ProgressOf(foundation::TStream& stream);

/// The annotated hex text stream, in read mode or write mode.
class THexFileStream : public TProgressFileStream {
 public:
  /// Read: reads the whole file and converts it into the image; raises
  /// EStreamError "Die Datei konnte nicht komplett gelesen werden" when the
  /// file cannot be read completely, EHexConvertException when the text is
  /// malformed or the conversion was cancelled. Create: the text goes to an
  /// atomic writer (commit() completes the file).
  THexFileStream(foundation::IProgress* progress, const std::filesystem::path& fileName,
                 OpenMode mode, char openDelimiter = '(', char closeDelimiter = ')');
  /// Read mode over a text already in memory (converted at once, as above).
  static std::unique_ptr<THexFileStream> FromText(foundation::IProgress* progress,
                                                  std::string_view text, char openDelimiter = '(',
                                                  char closeDelimiter = ')');
  /// Write mode into another stream (a MemoryStream in tests).
  THexFileStream(foundation::IProgress* progress, std::unique_ptr<foundation::TStream> sink,
                 char openDelimiter = '(', char closeDelimiter = ')');

  OpenMode Mode() const { return mode_; }
  char OpenDelimiter() const { return openDelimiter_; }
  char CloseDelimiter() const { return closeDelimiter_; }

  /// Whether a long list may make the text of its elements on a second thread
  /// as well (TStreamableODList::WriteHex); on by default, off for a
  /// Collector.
  bool SharesWork() const { return sharesWork_; }
  void SetSharesWork(bool on) { sharesWork_ = on; }

  /// The text of one writing operation (or, collecting, of all of them). It
  /// grows without being filled first: every character is written right
  /// after it is made room for.
  class Text {
   public:
    void clear() { size_ = 0; }
    // Room for count more characters at the end; where they go. At least
    // Slack characters more stay writable behind them, so that short runs can
    // be written in fixed-size pieces.
    static constexpr std::size_t Slack = 32;
    char* grow(std::size_t count) {
      if (count + Slack > capacity_ - size_) {
        reallocate(count);
      }
      char* end = chars_.get() + size_;
      size_ += count;
      return end;
    }
    void append(std::string_view text);
    void append(char c) { *grow(1) = c; }
    const char* data() const { return chars_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

   private:
    void reallocate(std::size_t count);

    std::unique_ptr<char[]> chars_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

  /// A write-mode stream that writes nothing: its writing operations append
  /// their text to a buffer in memory, for text made on one thread and
  /// written to the file by another. SwapCollected hands the buffer over.
  static std::unique_ptr<THexFileStream> Collector(char openDelimiter, char closeDelimiter);
  /// Collector: exchanges the text collected so far with other.
  void SwapCollected(Text& other) { std::swap(text_, other); }

  /// Read mode: a copy of the converted image. Write mode raises Exception
  /// "Der Zugriff auf das Binärimage ist nur bei Dateien möglich, die zum
  /// Lesen geöffnent wurden.".
  foundation::Bytes GetImage() const;
  /// Read mode: the image itself, without a copy.
  const foundation::Bytes& Image() const { return image_; }

  /// Read mode: from the image; reading past its end delivers what is there
  /// (the result is the number of bytes delivered) and leaves the rest of the
  /// buffer as it was; the position moves by count all the same. Write mode:
  /// the file.
  std::size_t read(void* buffer, std::size_t count) override;
  /// Read mode: the position in the image (the end is the image's length); a
  /// position past the end is allowed, one before the beginning raises
  /// EStreamError and leaves the position. Write mode: the file.
  std::int64_t seek(std::int64_t offset, foundation::SeekOrigin origin) override;
  /// Read mode: the image is cut or extended with zero bytes (a negative size
  /// raises EStreamError). Write mode: the file.
  void setSize(std::int64_t size) override;

  // Writing operations (write mode). Each takes the indent (number of TABs
  // that begin the line; 0 or less writes none) and, last, the number of CR LF
  // pairs written after the text. Each builds its whole text in memory and
  // hands it to the file in one write; it returns StatusOk, or StatusError
  // when the file accepts fewer bytes or raises a stream error.

  /// The text unchanged.
  [[nodiscard]] Status WriteText(std::int32_t indent, std::string_view text,
                                 std::int32_t lineBreaks);
  /// count times CR LF.
  [[nodiscard]] Status WriteNewLines(std::int32_t count);
  /// Opening delimiter, the text, closing delimiter, one blank.
  [[nodiscard]] Status WriteComment(std::int32_t indent, std::string_view text,
                                    std::int32_t lineBreaks);
  /// 2 hex digits.
  [[nodiscard]] Status WriteByte(std::int32_t indent, std::uint8_t value, std::int32_t lineBreaks);
  /// 4 hex digits: low byte, then high byte.
  [[nodiscard]] Status WriteWord(std::int32_t indent, std::uint16_t value, std::int32_t lineBreaks);
  /// 8 hex digits: the four bytes from the lowest to the highest.
  [[nodiscard]] Status WriteDWord(std::int32_t indent, std::uint32_t value,
                                  std::int32_t lineBreaks);
  /// count bytes, 2 digits each, separatorWidth TABs between two of them.
  [[nodiscard]] Status WriteByteArray(std::int32_t indent, const void* data, std::int32_t count,
                                      std::int32_t separatorWidth, std::int32_t lineBreaks);
  /// count 32-bit values, 8 digits each in memory byte order, separatorWidth
  /// TABs between two of them.
  [[nodiscard]] Status WriteDWordArray(std::int32_t indent, const void* data, std::int32_t count,
                                       std::int32_t separatorWidth, std::int32_t lineBreaks);
  /// A multi-line dump: lines of groupsPerLine groups of groupSize bytes,
  /// each group followed by a TAB; a last line with the rest is always written
  /// (the indent and CR LF alone when nothing is left).
  [[nodiscard]] Status WriteBlock(std::int32_t indent, const void* data, std::int32_t size,
                                  std::int32_t groupSize = 4, std::int32_t groupsPerLine = 8);

 private:
  THexFileStream(foundation::IProgress* progress, char openDelimiter, char closeDelimiter);
  void convert(std::string_view text);
  // Every writing operation builds its whole text (indent, text, line breaks)
  // in text_ and hands it to the file in one write.
  void beginText(std::int32_t indent);
  void appendNewLines(std::int32_t count);
  void appendHex(const std::uint8_t* bytes, std::size_t count);
  // count elements of elementSize bytes, each as hex digits in memory order,
  // separatorWidth TABs between two of them.
  [[nodiscard]] Status writeArray(std::int32_t indent, const void* data, std::int32_t count,
                                  std::size_t elementSize, std::int32_t separatorWidth,
                                  std::int32_t lineBreaks);
  [[nodiscard]] Status flushText();

  OpenMode mode_ = OpenMode::Read;
  bool sharesWork_ = true;
  bool collecting_ = false;
  char openDelimiter_ = '(';
  char closeDelimiter_ = ')';
  foundation::Bytes image_;
  std::int64_t imagePosition_ = 0;
  Text text_;
};

/// A name from a saved game prepared for a comment: "(" and ")" become "["
/// and "]", so that the name cannot open or close a comment.
std::string CommentSafe(std::string_view name);

}  // namespace kestrion::hexfile
