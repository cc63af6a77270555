#pragma once
// TFileNameLabel: the label at the top of the progress dialog. It holds a
// full path (Caption) and shows it shortened so that it fits the label's
// width, measured in the label's own font: folders near the middle give way
// to "...", and when that is not enough only the file name remains.

#include <QLabel>
#include <QString>

namespace kestrion::ui {

class TFileNameLabel : public QLabel {
  Q_OBJECT

 public:
  /// No auto-size; DoShortPath on.
  explicit TFileNameLabel(QWidget* parent = nullptr);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool DoShortPath() const { return doShortPath_; }
  void SetDoShortPath(bool on);

  /// Recomputes the shown text; runs whenever the caption, DoShortPath, the
  /// width or the font changes. An empty caption leaves the shown text.
  void UpdateText();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString caption_;
  bool doShortPath_ = true;
};

}  // namespace kestrion::ui
