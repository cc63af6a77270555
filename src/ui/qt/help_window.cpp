/*
 * Wraps one text browser in a dialog whose title follows the browser's sourceChanged signal, and
 * loads a page only when it differs from the current one.
 */
#include "ui/qt/help_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kestrion::ui {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  setModal(false);
  setWindowTitle(tr("Hilfe"));
  Browser = new QTextBrowser(this);
  Browser->setObjectName(QStringLiteral("HelpBrowser"));
  Browser->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Browser);
  connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = Browser->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("Hilfe") : title);
  });
  QSize size(720, 560);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Caps the size at nine tenths of the free screen: 1000 x 600 allows 900 x 540, so the window
    // becomes 720 x 540.
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  resize(size);
}

void HelpWindow::showPage(const QString& path) {
  const QUrl page = QUrl::fromLocalFile(path);
  // A page already open is not loaded again, so the reader keeps the place in it.
  if (Browser->source() != page) {
    Browser->setSource(page);
  }
  show();
  raise();
  activateWindow();
}

}  // namespace kestrion::ui
