#pragma once
// HelpWindow: the help page in a window of the program's own, for a desktop
// where no browser opens it. A text browser over the page (links inside the
// page and to files beside it work there; links to the web go to the
// desktop's browser), titled with the page's title; Esc closes it. Not modal:
// the editor stays usable beside it. Created on first use and kept.

#include <QDialog>

class QTextBrowser;

namespace kestrion::ui {

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  /// Shows the page at path (an HTML file) and brings the window to the front.
  void showPage(const QString& path);

  QTextBrowser* Browser = nullptr;
};

}  // namespace kestrion::ui
