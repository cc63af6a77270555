/*
 * Builds the menu bar once and afterwards changes only texts, marks and enabling. The constructor
 * creates the menus and actions without translated captions, sets object names, shortcuts and
 * icons, and finishes by calling retranslate, which fills the captions in. Later calls to update
 * and retranslate work on the same objects, so pointers and connections taken from the public
 * fields stay good. Nothing here runs a command; a click only emits the action's own signal.
 */
#include "ui/qt/main_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>

#include "foundation/language.h"

namespace kestrion::ui {

namespace {

// A tool-button picture of the letter A, for the font command.
QIcon fontIcon() {
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined content, so it is cleared before the letter is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = QApplication::font();
  font.setBold(true);
  // A size in pixels rather than points keeps the letter within the 16-pixel picture whatever the
  // screen's resolution.
  font.setPixelSize(14);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x20, 0x80));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("A"));
  return QIcon(pixmap);
}

}  // namespace

// The window becomes the parent and so deletes this object. The menus belong to the menu bar or to
// their parent menu, the actions to this object.
MainMenu::MainMenu(QMainWindow& window) : QObject(&window) {
  setObjectName(QStringLiteral("MainMenu1"));
  QMenuBar* bar = window.menuBar();
  const auto menu = [](QMenu* parent, const char* name) {
    QMenu* made = parent->addMenu(QString());
    made->setObjectName(QLatin1String(name));
    return made;
  };
  const auto topMenu = [bar](const char* name) {
    QMenu* made = bar->addMenu(QString());
    made->setObjectName(QLatin1String(name));
    return made;
  };
  // Adding an action to a menu does not pass ownership, hence the explicit parent. Items appear in
  // the order of these calls, and an item made without keys has no shortcut.
  const auto item = [this](QMenu* parent, const char* name, const QKeySequence& keys = {}) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    // The desktop's usual shortcuts; a disabled command ignores its shortcut.
    action->setShortcut(keys);
    parent->addAction(action);
    return action;
  };

  Datei1 = topMenu("Datei1");
  Oeffnen1 = item(Datei1, "Oeffnen1", Qt::CTRL | Qt::Key_O);
  Oeffnen1->setIcon(window.style()->standardIcon(QStyle::SP_DialogOpenButton));
  Speichern1 = item(Datei1, "Speichern1", Qt::CTRL | Qt::Key_S);
  Speichern1->setIcon(window.style()->standardIcon(QStyle::SP_DialogSaveButton));
  Speichernunter1 = item(Datei1, "Speichernunter1", Qt::CTRL | Qt::SHIFT | Qt::Key_S);
  Hexadezimal1 = menu(Datei1, "Hexadezimal1");
  HexOeffnen1 = item(Hexadezimal1, "HexOeffnen1");
  HexSpeichernunter1 = item(Hexadezimal1, "HexSpeichernunter1");
  Datei1->addSeparator();
  Vergleichen1 = item(Datei1, "Vergleichen1");
  VergleichBeenden1 = item(Datei1, "VergleichBeenden1");
  // Matches the state before any comparison. The other items start enabled and stay so until the
  // first update.
  VergleichBeenden1->setEnabled(false);
  Datei1->addSeparator();
  Beenden1 = item(Datei1, "Beenden1", Qt::CTRL | Qt::Key_Q);

  Bearbeiten1 = topMenu("Bearbeiten1");
  Rueckgaengig1 = item(Bearbeiten1, "Rueckgaengig1", Qt::CTRL | Qt::Key_Z);
  Wiederholen1 = item(Bearbeiten1, "Wiederholen1", Qt::CTRL | Qt::Key_Y);
  Bearbeiten1->addSeparator();
  Suchen1 = item(Bearbeiten1, "Suchen1", Qt::CTRL | Qt::Key_F);
  Weitersuchen1 = item(Bearbeiten1, "Weitersuchen1", Qt::Key_F3);
  Rueckwaerts1 = item(Bearbeiten1, "Rueckwaerts1", Qt::SHIFT | Qt::Key_F3);

  Extras1 = topMenu("Extras1");
  Bildschirmschrift1 = item(Extras1, "Bildschirmschrift1");
  Bildschirmschrift1->setIcon(fontIcon());
  // Each language is named in itself, whatever the language of the moment.
  Sprache1 = menu(Extras1, "Sprache1");
  auto* languages = new QActionGroup(this);
  languages->setExclusive(true);
  Deutsch1 = item(Sprache1, "Deutsch1");
  Deutsch1->setText(QStringLiteral("Deutsch"));
  English1 = item(Sprache1, "English1");
  English1->setText(QStringLiteral("English"));
  // In the exclusive group, checking one language unchecks the other, and a click on the marked
  // one leaves it marked.
  for (QAction* language : {Deutsch1, English1}) {
    language->setCheckable(true);
    languages->addAction(language);
  }
  // Only a starting mark: retranslate, at the end of the constructor, moves it to English1 when
  // the interface is English.
  Deutsch1->setChecked(true);
  Extras1->addSeparator();
  SpielalsBalkothmglich1 = item(Extras1, "SpielalsBalkothmglich1");
  SpielalsBalkothmglich1->setCheckable(true);
  Extras1->addSeparator();
  Sicherungskopie1 = item(Extras1, "Sicherungskopie1");
  Sicherungskopie1->setCheckable(true);
  Sicherungskopie1->setChecked(true);

  Hilfe1 = topMenu("Hilfe1");
  Hilfethemen1 = item(Hilfe1, "Hilfethemen1", Qt::Key_F1);
  Hilfe1->addSeparator();
  Ueber1 = item(Hilfe1, "Ueber1");
  // Must stay last, because retranslate dereferences the menu and action pointers, which are null
  // until the lines above have set them.
  retranslate();
}

void MainMenu::update(const State& state) {
  // For example, a modified hex text gives true, true and not true, so Speichern1 is disabled
  // while Speichernunter1 stays enabled.
  Speichern1->setEnabled(state.haveFile && state.modified && !state.fromHex);
  Speichernunter1->setEnabled(state.haveFile);
  HexSpeichernunter1->setEnabled(state.haveFile);
  // A game is compared with another only once it is open.
  Vergleichen1->setEnabled(state.haveFile);
  VergleichBeenden1->setEnabled(state.comparing);
  Rueckgaengig1->setEnabled(state.canUndo);
  Wiederholen1->setEnabled(state.canRedo);
}

// The German texts are the lookup keys for tr and are shown themselves when no translation is
// found. Changing one here therefore detaches it from its translation.
void MainMenu::retranslate() {
  Datei1->setTitle(tr("&Datei"));
  Oeffnen1->setText(tr("Ö&ffnen..."));
  Speichern1->setText(tr("&Speichern"));
  Speichernunter1->setText(tr("Speichern &unter..."));
  Hexadezimal1->setTitle(tr("He&xadezimal"));
  HexOeffnen1->setText(tr("Ö&ffnen..."));
  HexSpeichernunter1->setText(tr("&Speichern unter..."));
  Vergleichen1->setText(tr("&Vergleichen mit..."));
  VergleichBeenden1->setText(tr("Vergleich &beenden"));
  Beenden1->setText(tr("Beenden"));
  Bearbeiten1->setTitle(tr("&Bearbeiten"));
  Rueckgaengig1->setText(tr("&Rückgängig"));
  Wiederholen1->setText(tr("&Wiederholen"));
  Suchen1->setText(tr("&Suchen..."));
  Weitersuchen1->setText(tr("Weitersu&chen"));
  Rueckwaerts1->setText(tr("Rüc&kwärts"));
  Extras1->setTitle(tr("E&xtras"));
  Bildschirmschrift1->setText(tr("Schrift..."));
  Sprache1->setTitle(tr("Sprache"));
  SpielalsBalkothmglich1->setText(tr("Spiel als Balkoth möglich"));
  Sicherungskopie1->setText(tr("Sicherungskopie beim Speichern"));
  Hilfe1->setTitle(tr("&Hilfe"));
  Hilfethemen1->setText(tr("&Hilfe mit HTML-Browser..."));
  Ueber1->setText(tr("Ü&ber..."));
  // The mark follows the interface language, so that must be switched before this runs. setChecked
  // emits toggled but not triggered, so moving the mark does not count as a click.
  const bool english = foundation::interfaceLanguage() == foundation::Language::English;
  English1->setChecked(english);
  Deutsch1->setChecked(!english);
}

}  // namespace kestrion::ui
