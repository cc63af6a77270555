/*
 * Builds a label's text from a base caption and the version numbers compiled into the program.
 * GetFileVersion() packs the four numbers into two 32-bit words, the constructor unpacks them once
 * into decimal texts, and UpdateCaption() joins the chosen ones to the caption whenever either
 * changes.
 */
#include "ui/qt/version_label.h"

#include "foundation/version.h"

namespace kestrion::ui {

FileVersion GetFileVersion() {
  FileVersion version;
  version.high = (VersionMajor & 0xFFFFU) << 16 | (VersionMinor & 0xFFFFU);
  version.low = (VersionRelease & 0xFFFFU) << 16 | (VersionBuild & 0xFFFFU);
  return version;
}

TVersionLabel::TVersionLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const FileVersion version = GetFileVersion();
  const std::array<std::uint32_t, 4> parts = {version.high >> 16, version.high & 0xFFFFU,
                                              version.low >> 16, version.low & 0xFFFFU};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A 16-bit part is at most 65535, so five characters hold it whole.
    versionParts_[i] = QString::number(parts[i]).left(5);
  }
  caption_ = text();
  UpdateCaption();
}

void TVersionLabel::SetCaption(const QString& caption) {
  if (caption != caption_) {
    caption_ = caption;
    UpdateCaption();
  }
}

void TVersionLabel::SetShowVersion(TVersionTypes types) {
  showVersion_ = types;
  UpdateCaption();
}

void TVersionLabel::UpdateCaption() {
  QString shown = caption_;
  if ((showVersion_ & vtMajor) != 0) {
    shown += versionParts_[0] + QLatin1Char('.');
  }
  if ((showVersion_ & vtMinor) != 0) {
    shown += versionParts_[1] + QLatin1Char('.');
  }
  if ((showVersion_ & vtRelease) != 0) {
    shown += versionParts_[2] + QLatin1Char('.');
  }
  if ((showVersion_ & vtBuild) != 0) {
    shown += versionParts_[3];
  }
  if (shown.endsWith(QLatin1Char('.'))) {
    shown.chop(1);
  }
  setText(shown);
  adjustSize();
}

}  // namespace kestrion::ui
