#include "ui/qt/file_name_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <string>

#include "hexfile/progress_core.h"
#include "ui/qt/message_boxes.h"
#include "ui/qt/qt_text.h"

namespace kestrion::ui {

namespace {

// Paths are handled as UTF-8 bytes by the shortening; a cut inside a
// multi-byte character leaves an incomplete sequence, which is dropped here
// rather than shown as a replacement character.
QString fromUtf8Dropping(const std::string& bytes) {
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.remove(QChar(QChar::ReplacementCharacter));
  return text;
}

}  // namespace

TFileNameLabel::TFileNameLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(false);
  setTextFormat(Qt::PlainText);
  // The label never grows to its text: the text is fitted to the label.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setMinimumWidth(1);
}

void TFileNameLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  UpdateText();
}

void TFileNameLabel::SetDoShortPath(bool on) {
  if (on != doShortPath_) {
    doShortPath_ = on;
    UpdateText();
  }
}

void TFileNameLabel::UpdateText() {
  if (caption_.isEmpty()) {
    return;
  }
  if (!doShortPath_) {
    setText(caption_);
    return;
  }
  const QByteArray utf8 = caption_.toUtf8();
  const std::string caption(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  const QByteArray shownUtf8 = text().toUtf8();
  const std::string shown(shownUtf8.constData(), static_cast<std::size_t>(shownUtf8.size()));
  const QFontMetrics metrics(font());
  const hexfile::MeasureText measure =
      [&metrics](std::string_view candidate) -> std::optional<std::int32_t> {
    return metrics.horizontalAdvance(
        fromUtf8Dropping(std::string(candidate.data(), candidate.size())));
  };
  const std::string result = hexfile::UpdateText(
      caption, true, contentsRect().width(), shown, measure,
      [this](const std::string& message) { ShowMessage(fromAnsi(message), this); });
  setText(fromUtf8Dropping(result));
}

void TFileNameLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  UpdateText();
}

void TFileNameLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateText();
  }
}

}  // namespace kestrion::ui
