#pragma once
// TVersionLabel: a label that shows a caption followed by the program's
// version numbers. The version is compiled in from the build (the project
// version 1.1.0.1), packed as a file version: the high half holds major and
// minor, the low half release and build, 16 bits each.

#include <QLabel>
#include <QString>
#include <array>
#include <cstdint>

namespace kestrion::ui {

/// The program's file version: high = major << 16 | minor, low = release << 16
/// | build.
struct FileVersion {
  std::uint32_t high = 0;
  std::uint32_t low = 0;
};
FileVersion GetFileVersion();

enum TVersionType { vtMajor = 0x1, vtMinor = 0x2, vtRelease = 0x4, vtBuild = 0x8 };
/// A set of TVersionType flags.
using TVersionTypes = int;

class TVersionLabel : public QLabel {
  Q_OBJECT

 public:
  /// Auto-sized, no word wrap; shows the major and minor number after the
  /// label's current text.
  explicit TVersionLabel(QWidget* parent = nullptr);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  TVersionTypes ShowVersion() const { return showVersion_; }
  void SetShowVersion(TVersionTypes types);
  /// Major, minor, release and build as decimal texts of at most 5 characters.
  const std::array<QString, 4>& VersionParts() const { return versionParts_; }

  /// Recomputes the shown text: the caption, then each chosen part followed
  /// by a dot, without the one last dot.
  void UpdateCaption();

 private:
  QString caption_;
  TVersionTypes showVersion_ = vtMajor | vtMinor;
  std::array<QString, 4> versionParts_;
};

}  // namespace kestrion::ui
