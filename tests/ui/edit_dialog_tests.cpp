// The edit dialog driven by real property rows, the progress dialog and the
// file-name label.

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "foundation/cp1252.h"
#include "ui/core/vi_list.h"
#include "ui/qt/busy_clock.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/file_name_label.h"
#include "ui/qt/progress_form.h"
#include "ui/ui_test.h"

using namespace kestrion::ui;
using namespace kestrion::foundation::literals;
using kestrion::test::whenModal;

namespace {

// A model value with the rule of most setters: negative values are refused.
struct Value {
  std::int32_t stored = 0;
  // Both accessors capture this, so a Value must stay in place and outlive the row that calls
  // them; the tests declare it before the row.
  TIntGetter getter() {
    return [this] { return stored; };
  }
  TIntSetter setter() {
    return [this](std::int32_t v) {
      // A refused value is dropped without any report. With 5 stored, a call with -3 leaves 5, and
      // only the getter tells the caller so.
      if (v >= 0) {
        stored = v;
      }
    };
  }
};

// Counts the paint events of a widget.
struct PaintCount : QObject {
  // Counting starts with the construction; earlier paint events are not included. Qt drops the
  // filter by itself when the counter is destroyed.
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++count;
    }
    // False passes the event on, so the watched widget still paints itself; true would swallow the
    // paint.
    return false;
  }
  int count = 0;
};

// A list entry that records what the row writes into it.
struct Entry : IListEntry {
  std::string name;
  // Empty until the row writes to it, which lets a test tell an entry that was never touched from
  // one that was updated.
  std::string value;
  std::string caption() const override { return name; }
  void setValueText(const std::string& text) override { value = text; }
};

}  // namespace

// Row and dialog are tested together: Edit fills the dialog from the getter, runs it modally and
// hands the result to the setter. It returns true when a changed value was stored; OK on an
// unchanged or a refused value gives false, just as Cancel does. The dialog object is reused for
// several edits in some tests, so state left by one edit must not leak into the next.
class EditDialogTests : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { kestrion::test::dropPendingDrivers(); }
  void numberOutsideTheBoundsOpensAsItIsAndOkChangesNothing() {
    TDLGChangeInt dialog;
    Value round;  // "Runde" holding 0, bounds 1 and 999
    TVIListItemInt row("Runde", false);
    row.InitInt(0, 1, 999, round.getter(), round.setter());
    Entry entry;
    entry.name = "Runde";
    row.SetListItem(&entry);
    QString shown;
    QString caption;
    QString name;
    QString bounds;
    bool numberShown = false;
    bool textShown = true;
    bool boundsShown = false;
    QWidget* focus = nullptr;
    // The driver copies what the open dialog shows and then confirms without touching the field;
    // the comparisons wait until Edit has returned.
    whenModal([&](QWidget*) {
      shown = dialog.SpinEdit1->text();
      caption = dialog.windowTitle();
      name = dialog.EditCaption->text();
      bounds = dialog.BoundsLabel->text();
      numberShown = dialog.SpinEdit1->isVisible();
      textShown = dialog.EditValue->isVisible();
      boundsShown = dialog.BoundsLabel->isVisible();
      focus = dialog.focusWidget();
      dialog.OkButton->click();
    });
    // Bounds apply to what the user enters, not to what was stored before. If OK clamped the
    // untouched field, the 0 would become 1 and Edit would return true.
    QVERIFY(!row.Edit(dialog));
    QVERIFY(numberShown);
    QVERIFY(!textShown);
    QVERIFY(boundsShown);
    // QCOMPARE needs the same type on both sides, hence the cast to QWidget*.
    QCOMPARE(focus, static_cast<QWidget*>(dialog.SpinEdit1));
    QCOMPARE(shown, QStringLiteral("0"));
    QCOMPARE(bounds, QStringLiteral("erlaubt: 1 bis 999"));
    QCOMPARE(caption, QStringLiteral("Integerwert bearbeiten"));
    QCOMPARE(name, QStringLiteral("Runde"));
    QCOMPARE(round.stored, 0);
    // Still empty: the row writes to its entry only after a value was stored.
    QCOMPARE(entry.value, std::string());

    // The arrows step within the bounds: from 0 up to the lower bound, and
    // not below it; from above the upper bound down to it.
    const auto step = [&](int stored, Qt::Key key, int presses) {
      // Written straight to the model, so the Edit below opens with this number. The lambda
      // returns the text as it stood before OK, and round.stored then holds what OK made of it.
      round.stored = stored;
      QString stepped;
      whenModal([&](QWidget*) {
        for (int i = 0; i < presses; ++i) {
          QTest::keyClick(dialog.SpinEdit1, key);
        }
        stepped = dialog.SpinEdit1->text();
        dialog.OkButton->click();
      });
      row.Edit(dialog);
      return stepped;
    };
    QCOMPARE(step(0, Qt::Key_Up, 1), QStringLiteral("1"));
    QCOMPARE(round.stored, 1);
    QCOMPARE(entry.value, std::string("1"));
    QCOMPARE(step(0, Qt::Key_Down, 1), QStringLiteral("0"));  // no step down below the bounds
    QCOMPARE(round.stored, 0);
    QCOMPARE(step(1, Qt::Key_Down, 3), QStringLiteral("1"));
    // One step down from 5000 lands on the upper bound 999 and not on 4999. That is a change, so
    // OK stores it.
    QCOMPARE(step(5000, Qt::Key_Down, 1), QStringLiteral("999"));
    QCOMPARE(round.stored, 999);
    QCOMPARE(step(999, Qt::Key_Up, 2), QStringLiteral("999"));

    // Equal bounds show no bounds; a text field neither.
    TVIListItemInt unbounded("Wert", false);
    unbounded.InitInt(0, 0, 0, round.getter(), round.setter());
    whenModal([&](QWidget*) {
      // boundsShown is still true from the first run, so the false expected below can only come
      // from this one.
      boundsShown = dialog.BoundsLabel->isVisible();
      dialog.CancelButton->click();
    });
    QVERIFY(!unbounded.Edit(dialog));
    QVERIFY(!boundsShown);
  }

  void typedNumberBeyondTheBoundsIsKeptWithinThem() {
    TDLGChangeInt dialog;
    Value round;
    TVIListItemInt row("Runde", false);
    row.InitInt(0, 1, 999, round.getter(), round.setter());
    QString typed;
    whenModal([&](QWidget*) {
      // The spin box edits through a line edit of its own; typing there goes the way of a user's
      // keystrokes, which setValue would bypass.
      QLineEdit* edit = dialog.SpinEdit1->findChild<QLineEdit*>();
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("5000"));
      // Taken before Enter: all four digits stand in the field although 5000 is above 999. The
      // limit is applied on confirming, so nobody is hindered while typing.
      typed = edit->text();
      QTest::keyClick(dialog.SpinEdit1, Qt::Key_Return);
    });
    QVERIFY(row.Edit(dialog));
    QCOMPARE(typed, QStringLiteral("5000"));
    QCOMPARE(round.stored, 999);
  }

  void emptyNumberFieldReadsAsTheLowerBound() {
    TDLGChangeInt dialog;
    Value hits{40};
    TVIListItemInt row("Treffer", false);
    row.InitInt(0, 3, 100, hits.getter(), hits.setter());
    QString typedText;
    // Preset to something that is not empty, so an empty result below shows that the driver has
    // really run.
    QString leftText = QStringLiteral("?");
    whenModal([&](QWidget*) {
      // Letters cannot even be typed; what is left is an empty field.
      QLineEdit* edit = dialog.SpinEdit1->findChild<QLineEdit*>();
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("abc"));
      // Every letter is refused, and a refused key does not delete the selection either, so the 40
      // is still there.
      typedText = edit->text();
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
      leftText = dialog.SpinEdit1->cleanText();
      QTest::keyClick(dialog.SpinEdit1, Qt::Key_Return);  // Enter clicks OK
    });
    QVERIFY(row.Edit(dialog));
    QCOMPARE(typedText, QStringLiteral("40"));
    QCOMPARE(leftText, QString());
    // The empty field gives the lower bound 3, neither 0 nor the former 40. As 40 became 3, Edit
    // reports a change.
    QCOMPARE(hits.stored, 3);
  }

  void equalBoundsDoNotClamp() {
    TDLGChangeInt dialog;
    Value value{500};
    TVIListItemInt row("Wert", false);
    // Taken literally, the bounds 0 and 0 would force every number to 0; equal bounds mean that
    // there is no limit.
    row.InitInt(0, 0, 0, value.getter(), value.setter());
    int shown = 0;
    whenModal([&](QWidget*) {
      shown = dialog.SpinEdit1->value();
      // 70000 is more than 16 bits can hold, so a narrowing on the way to the model would show as
      // well.
      dialog.SpinEdit1->setValue(70000);
      dialog.OkButton->click();
    });
    QVERIFY(row.Edit(dialog));
    QCOMPARE(shown, 500);
    QCOMPARE(value.stored, 70000);
  }

  void escapeAndRefusedValuesChangeNothing() {
    TDLGChangeInt dialog;
    Value value{5};
    TVIListItemInt row("Level", false);
    row.InitInt(0, -10, 10, value.getter(), value.setter());
    Entry entry;
    // Set by hand to the text that belongs to the stored 5, so that a write by the row would be
    // noticed.
    entry.value = "5";
    row.SetListItem(&entry);
    whenModal([&](QWidget*) {
      // The 7 is valid and differs from 5; only Escape keeps it from being stored.
      dialog.SpinEdit1->setValue(7);
      QTest::keyClick(dialog.SpinEdit1, Qt::Key_Escape);
    });
    QVERIFY(!row.Edit(dialog));
    QCOMPARE(value.stored, 5);
    // The setter refuses -3: no change, the entry keeps its text.
    whenModal([&](QWidget*) {
      // -3 lies within -10 and 10, so the dialog lets it pass and the refusal comes from the
      // setter alone.
      dialog.SpinEdit1->setValue(-3);
      dialog.OkButton->click();
    });
    QVERIFY(!row.Edit(dialog));
    QCOMPARE(value.stored, 5);
    QCOMPARE(entry.value, std::string("5"));
  }

  void textFieldTakesOnlyWindows1252() {
    TDLGChangeInt dialog;
    std::string name = "Anna";
    TVIListItemString row("Name", false);
    row.InitString(
        "", 31, [&] { return name; }, [&](const std::string& t) { name = t; });
    QString caption;
    QString shownName;
    QString typed;
    bool textShown = false;
    QWidget* focus = nullptr;
    whenModal([&](QWidget*) {
      caption = dialog.windowTitle();
      shownName = dialog.EditCaption->text();
      textShown = dialog.EditValue->isVisible();
      focus = dialog.focusWidget();
      dialog.EditValue->selectAll();
      // insert() goes through the validator as typing does.
      dialog.EditValue->insert(QStringLiteral("Jörg€"));
      // None of these three characters exists in Windows-1252. The validator rejects the insert as
      // a whole, and the text stays as it was.
      dialog.EditValue->insert(QStringLiteral("Ωжあ"));  // refused
      dialog.EditValue->insert(QStringLiteral("\n"));    // refused
      typed = dialog.EditValue->text();
      dialog.OkButton->click();
    });
    QVERIFY(row.Edit(dialog));
    QVERIFY(textShown);
    QCOMPARE(focus, static_cast<QWidget*>(dialog.EditValue));
    QCOMPARE(typed, QStringLiteral("Jörg€"));
    QCOMPARE(caption, QStringLiteral("Zeichenkette bearbeiten"));
    // The name shown comes from the caption of the row's list entry. This row was given no entry,
    // so the dialog shows the placeholder and not "Name".
    QCOMPARE(shownName, QStringLiteral("???"));
    // The model holds Windows-1252 bytes, one for each character: 5 for this name, where UTF-8
    // would take 8.
    QCOMPARE(name, "Jörg€"_ansi);
  }

  void emptyTextCannotBeConfirmed() {
    TDLGChangeInt dialog;
    std::string name = "Anna";
    TVIListItemString row("Name", false);
    row.InitString(
        "", 0, [&] { return name; }, [&](const std::string& t) { name = t; });
    // Both flags start with the opposite of what is expected, so a driver that did not run cannot
    // pass for a success.
    bool okEnabled = true;
    bool stillOpen = false;
    whenModal([&](QWidget*) {
      dialog.EditValue->clear();
      okEnabled = dialog.OkButton->isEnabled();
      // Enter works by clicking OK, and with the button disabled it has nothing to click. The
      // dialog stays open, which is why Cancel follows.
      QTest::keyClick(dialog.EditValue, Qt::Key_Return);  // does nothing
      stillOpen = dialog.isVisible();
      dialog.CancelButton->click();
    });
    QVERIFY(!row.Edit(dialog));
    QVERIFY(!okEnabled);
    QVERIFY(stillOpen);
    QCOMPARE(name, std::string("Anna"));
    // The next number edit has a working OK button again.
    Value value{1};
    TVIListItemInt number("Level", false);
    number.InitInt(0, 0, 10, value.getter(), value.setter());
    whenModal([&](QWidget*) {
      // The edit before left the same dialog with an empty text and OK disabled, so the button's
      // state must be set anew for each edit.
      okEnabled = dialog.OkButton->isEnabled();
      dialog.SpinEdit1->setValue(2);
      dialog.OkButton->click();
    });
    QVERIFY(number.Edit(dialog));
    QVERIFY(okEnabled);
  }

  void longStoredTextIsShownWhole() {
    TDLGChangeInt dialog;
    std::string name(40, 'x');
    TVIListItemString row("Name", false);
    row.InitString(
        "", 35, [&] { return name; }, [&](const std::string& t) { name = t; });
    QString shown;
    whenModal([&](QWidget*) {
      // A QLineEdit limited to 35 characters would cut these 40 as they are set, and a plain OK
      // would then store the shortened name.
      shown = dialog.EditValue->text();
      dialog.OkButton->click();
    });
    QVERIFY(!row.Edit(dialog));  // OK without a change stores nothing
    QCOMPARE(shown.size(), 40);
  }

  // The owner is disabled and the busy cursor shows from Start; the dialog
  // itself only once the work has run for ShowDelay.
  void progressDisablesTheOwnerUntilFinish() {
    QWidget owner;
    owner.show();
    TProgressForm progress;
    progress.Reset();
    progress.setWindowTitle(QStringLiteral("Öffnen"));
    progress.Start(3, &owner);
    QVERIFY(!progress.isVisible());
    QVERIFY(!owner.isEnabled());
    // This check also guards the next line: it ends the test when there is no override cursor,
    // before shape() is called on a null pointer.
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // SetProgress returns true once the work should stop; false means go on.
    QVERIFY(!progress.SetProgress(10));
    QVERIFY(!progress.isVisible());
    // Waiting alone does not show the dialog. The first report after the delay does, so the work
    // has to keep reporting.
    QTest::qWait(TProgressForm::DefaultShowDelay + 50);
    QVERIFY(!progress.SetProgress(50));
    QVERIFY(progress.isVisible());
    // Start was given 3 parts, so a report of 50 in the first part is half of a third: 16.67,
    // shown as 17.
    QCOMPARE(progress.ProgressBar1->value(), 17);  // round(50 / 3)
    progress.Finish();
    QVERIFY(!progress.isVisible());
    QVERIFY(owner.isEnabled());
    // Null means that Qt's stack of override cursors is empty again: the one that Start pushed has
    // been taken off.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // A second Finish of the same operation changes nothing.
    progress.Finish();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // Shown once the delay has passed, the dialog is painted completely before
  // the work goes on: every control has had its paint event.
  void progressDialogIsPaintedWhenItAppears() {
    QWidget owner;
    owner.show();
    TProgressForm progress;
    progress.Reset();
    progress.Filename->SetCaption(QStringLiteral("/tmp/Spiel1.sav"));
    progress.AdditionalText->setText(QStringLiteral("Objekte erzeugen..."));
    progress.Start(1, &owner);
    PaintCount dialog(&progress);
    PaintCount bar(progress.ProgressBar1);
    PaintCount button(progress.CancelButton);
    PaintCount text(progress.AdditionalText);
    QTest::qWait(TProgressForm::DefaultShowDelay + 50);
    // qWait has handled events all this time, but the dialog is not visible before the next
    // report, so nothing was painted.
    QCOMPARE(dialog.count, 0);
    // The report that shows the dialog returns with it painted.
    QVERIFY(!progress.SetProgress(5));
    QVERIFY(progress.isVisible());
    // The counts are read without another turn of the event loop, so these paints must have
    // happened inside SetProgress.
    QVERIFY(dialog.count > 0);
    QVERIFY(bar.count > 0);
    QVERIFY(button.count > 0);
    QVERIFY(text.count > 0);
    progress.Finish();
  }

  void cancelShowsInTheNextReport() {
    TProgressForm progress;
    progress.Reset();
    progress.Start(1);
    // A click that arrives while a report processes events.
    QTimer::singleShot(0, progress.CancelButton, &QPushButton::click);
    // The click arrives during this call, yet the call still returns false. Cancelled() is true
    // right after it, and the next report is the first to return true, so the work stops one
    // report later.
    QVERIFY(!progress.SetProgress(10));
    QVERIFY(progress.Cancelled());
    QVERIFY(progress.SetProgress(20));
    progress.Finish();
  }

  void closeBoxCancelsAndTheDialogStays() {
    TProgressForm progress;
    progress.Reset();
    progress.Start(1);
    QTest::qWait(TProgressForm::DefaultShowDelay + 50);
    QVERIFY(!progress.SetProgress(0));
    QVERIFY(progress.isVisible());
    // The close is turned into a cancel request and refused. The work is still running, so the
    // dialog has to stay until Finish.
    QVERIFY(!progress.close());
    QVERIFY(progress.isVisible());
    QVERIFY(progress.Cancelled());
    progress.Finish();
  }

  void noCancelOnceCancellingIsOff() {
    TProgressForm progress;
    progress.Reset();
    progress.Start(1);
    progress.SetAllowCancel(false);
    QVERIFY(!progress.CancelButton->isEnabled());
    // A disabled button alone would not stop Escape or the close box, so both ways are tried too.
    QTest::keyClick(&progress, Qt::Key_Escape);
    progress.close();
    QVERIFY(!progress.Cancelled());
    progress.Finish();
    // The form serves several operations; Reset has to allow cancelling again, or the next one
    // would start without it.
    progress.Reset();
    QVERIFY(progress.CancelButton->isEnabled());
  }

  void busyClockTurnsOncePerReport() {
    TProgressForm progress;
    progress.Reset();
    progress.Start(1);
    for (int report = 1; report <= 13; ++report) {
      // The progress stays at 0 throughout: the clock turns with each report, not with the
      // percentage.
      progress.SetProgress(0);
      // The first report shows step 0 and the twelfth step 11; the thirteenth wraps round to 0,
      // which is why the loop runs to 13.
      QCOMPARE(progress.Label1->step(), (report - 1) % 12);
    }
    progress.Finish();
  }

  void fileNameLabelFitsItsWidth() {
    TFileNameLabel label;
    label.resize(160, 15);
    // Qt delivers a resize event at once only to a visible widget, which matters for the text read
    // right after the resize below.
    label.show();
    const QString path = QStringLiteral(
        "/home/spieler/.wine/drive_c/Spiele/Sierra/Lords of "
        "Magic/SaveGame/Spielstand Nummer eins.sav");
    label.SetCaption(path);
    const QFontMetrics metrics(label.font());
    QVERIFY(metrics.horizontalAdvance(label.text()) <= label.contentsRect().width());
    QVERIFY(label.text().contains(QStringLiteral("...")));
    QVERIFY(label.text() != path);
    // Wider: more of the path is shown; off: the whole path.
    label.resize(2000, 15);
    QCOMPARE(label.text(), path);
    // Narrow again first; at 2000 pixels the whole path would show whether or not shortening is
    // on.
    label.resize(160, 15);
    label.SetDoShortPath(false);
    QCOMPARE(label.text(), path);
  }

  void fileNameLabelNeverSplitsACharacter() {
    TFileNameLabel label;
    // Too narrow even for the bare file name, so the name itself has to be cut and ends in the
    // dots.
    label.resize(60, 15);
    label.show();
    label.SetCaption(QStringLiteral("/ä/ö/Überlänge äöüäöüäöüäöüäöü.sav"));
    // In UTF-8 an umlaut takes two bytes. A cut between them would turn up as the replacement
    // character when the text is decoded.
    QVERIFY(!label.text().contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(label.text().endsWith(QStringLiteral("...")));
  }
};

// Only EditDialogTests needs the .moc include below; PaintCount merely overrides eventFilter and
// has neither Q_OBJECT nor slots.
KESTRION_UI_TEST(EditDialogTests)
#include "edit_dialog_tests.moc"
