// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop toolkit on Qt's offscreen platform: the window the patcher
// builds, its rows and icons, the event loop's end conditions, the modal
// boxes and requesters (answered by timers), copying and saving the log.

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "app/entry.h"
#include "app/patcher.h"
#include "frontend/qt/log_model.h"
#include "frontend/qt/log_view.h"
#include "frontend/qt/log_window.h"
#include "frontend/qt/qt_toolkit.h"

using velkorn::TEventKind;
using velkorn::TPatcher;
using velkorn::TSeverity;
using velkorn::gui::TLogModel;
using velkorn::gui::TLogWindow;
using velkorn::gui::TQtToolkit;

namespace {

// How long a test waits for a dialog or a state before it fails: far above
// what any step takes on a loaded machine, far below the CTest timeout. A
// run may ask through dialogs before it waits for events, each dialog with
// a deadline of its own; a slot has one for whatever it waits in.
constexpr int DialogDeadlineMs = 20'000;
constexpr int RunDeadlineMs = 40'000;
constexpr int SlotDeadlineMs = 60'000;

// Owns the timers of the running slot: deleted after each slot, so a timer
// of a slot that failed early never fires into the next one.
QPointer<QObject> slotScope;

QObject* SlotScope() {
  if (!slotScope) slotScope = new QObject(qApp);
  return slotScope;
}

// After a failure: rejects every dialog and closes every window until the
// slot ends, so the code under test returns and the slot reports the
// failure instead of hanging in an event loop nobody answers.
void CloseEverything() {
  auto* const timer = new QTimer(SlotScope());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [] {
    if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->reject();
      return;
    }
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible()) widget->close();
    }
  });
  timer->start();
}

void FailAndCloseEverything(QString message) {
  if (const QWidget* const modal = QApplication::activeModalWidget()) {
    message += QString(" (open: %1 \"%2\")").arg(modal->metaObject()->className(), modal->windowTitle());
  }
  QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
  CloseEverything();
}

// Calls step every few milliseconds until it returns true; fails (and
// closes what is open) when what it waits for has not come in time.
void PollUntil(const QString& what, int deadline_ms, std::function<bool()> step) {
  auto* const timer = new QTimer(SlotScope());
  timer->setInterval(5);
  QElapsedTimer since;
  since.start();
  QObject::connect(timer, &QTimer::timeout, [timer, what, step, since, deadline_ms] {
    if (step()) {
      timer->stop();
      timer->deleteLater();
    } else if (since.hasExpired(deadline_ms)) {
      timer->stop();
      timer->deleteLater();
      FailAndCloseEverything(QString("no %1 within %2 s").arg(what).arg(deadline_ms / 1000));
    }
  });
  timer->start();
}

// Calls answer with the next modal dialog of type T once it is shown. Set up
// before the call that opens the dialog; an answer may itself open the next
// one. Another modal in front (a box still closing, a question the dialog
// asks) is left alone: the wait is for the dialog the test expects.
template <typename T>
void AnswerNextDialog(std::function<void(T*)> answer) {
  PollUntil(QString("%1 was shown").arg(T::staticMetaObject.className()), DialogDeadlineMs, [answer] {
    auto* const dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return false;
    answer(dialog);
    return true;
  });
}

// Calls act once the toolkit blocks in WaitEvent (a run may let timers fire
// earlier, while it repaints).
void WhenWaiting(TQtToolkit& toolkit, std::function<void()> act) {
  PollUntil("wait for events", RunDeadlineMs, [act, &toolkit] {
    if (!toolkit.Waiting()) return false;
    act();
    return true;
  });
}

// Answers a file dialog with path as a user does: the folder and the name
// typed into the name box, then Save/Open once the dialog holds just that
// choice. (selectFile alone leaves the name box as it is while it has the
// keyboard focus, and a row selected in the list wins over the typed name.)
// `accepted` runs right after the dialog accepted, before the code that
// opened it gets the path.
void ChooseFile(QFileDialog* dialog, const QString& path, std::function<void()> accepted = {}) {
  const QPointer<QFileDialog> shown(dialog);
  PollUntil("choice of " + path + " in the file dialog", DialogDeadlineMs, [shown, path, accepted] {
    if (!shown) return true;  // closed meanwhile: what follows reports it
    shown->selectFile(path);
    shown->findChild<QLineEdit*>("fileNameEdit")->setText(QFileInfo(path).fileName());
    if (shown->selectedFiles() != QStringList{path}) return false;
    static_cast<QDialog*>(shown.data())->accept();
    if (accepted) accepted();
    return true;
  });
}

// Chooses a file in a folder that a file replaces as soon as the dialog
// closes, so that writing there fails for every user, root included, while
// the dialog only ever shows the test's own folder.
void ChooseFileInAFolderThatGoes(QFileDialog* dialog, const QString& path) {
  ChooseFile(dialog, path, [folder = QFileInfo(path).absolutePath()] {
    QDir(folder).removeRecursively();
    std::ofstream(folder.toStdString()) << "not a folder";
  });
}

void ClickButton(QMessageBox* box, QMessageBox::StandardButton which) {
  QAbstractButton* const button = box->button(which);
  QVERIFY(button);
  button->click();
}

std::string ReadFile(const QString& path) {
  std::ifstream file(path.toStdString(), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct TRun {
  TQtToolkit toolkit;
  TPatcher patcher{toolkit};
  velkorn::gui::TLogWindow* Window() { return toolkit.Window(patcher.win); }
  QWidget* List() { return toolkit.Widget(patcher.listbox); }
  QPushButton* Close() { return qobject_cast<QPushButton*>(toolkit.Widget(patcher.closebutton)); }
  TLogModel* Model() { return toolkit.ListModel(patcher.listbox); }
};

}  // namespace

class TQtToolkitTests : public QObject {
  Q_OBJECT

  QTemporaryDir home;

 private slots:
  void initTestCase() {
    // The file dialog keeps its history, the folder it opens in among it, in
    // Qt's settings under the home folder: each run gets a home of its own,
    // so neither the user's history nor an earlier run's decides where a
    // dialog opens (one left in /proc hangs every later dialog).
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    velkorn::StartUp();
  }

  void init() {
    QTimer::singleShot(SlotDeadlineMs, SlotScope(), [] {
      FailAndCloseEverything(QString("the test did not end within %1 s").arg(SlotDeadlineMs / 1000));
    });
  }

  void cleanup() { delete slotScope; }

  void BuildsTheWindowAndAnchorsItsGadgets() {
    TRun run;
    auto* const window = run.Window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QString("Velkorn v3.1 - Message Log"));
    QCOMPARE(run.toolkit.ClientWidth(run.patcher.win), 800);
    QCOMPARE(run.toolkit.ClientHeight(run.patcher.win), 480);
    QCOMPARE(run.List()->geometry(), QRect(5, 5, 790, 440));
    QCOMPARE(run.Close()->geometry(), QRect(5, 450, 790, 25));
    QCOMPARE(run.Close()->text(), QString("Close"));
    QCOMPARE(window->StatusText(), QString("Parsing patch script..."));
    const QRect screen = window->screen()->availableGeometry();
    // Within a frame's width: the platform may shift a new window by its frame,
    // and may place it only after the first events have been handled.
    QTRY_VERIFY(qAbs(window->geometry().center().x() - screen.center().x()) <= 8);
    QTRY_VERIFY(qAbs(window->geometry().center().y() - screen.center().y()) <= 8);

    window->ResizeClientArea(400, 200);
    QCoreApplication::processEvents();
    QCOMPARE(run.toolkit.ClientWidth(run.patcher.win), 400);
    QCOMPARE(run.toolkit.ClientHeight(run.patcher.win), 200);
    QCOMPARE(run.List()->geometry(), QRect(5, 5, 390, 160));
    QCOMPARE(run.Close()->geometry(), QRect(5, 170, 390, 25));
  }

  void ShowsRowsInOrderWithTheIconOfTheirSeverity() {
    TRun run;
    const int severities[] = {2, -1, 0, 1, 3};
    for (const int severity : severities) {
      run.patcher.HandleIssue("row " + std::to_string(severity) + (severity == 3 ? "\nsecond line" : ""),
                              static_cast<TSeverity>(severity));
    }
    TLogModel* const model = run.Model();
    QCOMPARE(model->rowCount(), 5);
    // The icon strip's colour at a pixel that tells the icons apart.
    const QRgb expected_colour[] = {qRgb(255, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
    const QPoint probe[] = {{4, 12}, {2, 7}, {2, 7}, {2, 2}};
    for (int row = 0; row < 5; ++row) {
      const QModelIndex index = model->index(row);
      const int severity = severities[row];
      QCOMPARE(index.data(TLogModel::IconIndexRole).toInt(), severity);
      const QVariant decoration = index.data(Qt::DecorationRole);
      if (severity < 0) {
        QVERIFY(!decoration.isValid());
        continue;
      }
      const QImage image = decoration.value<QIcon>().pixmap(16, 16).toImage();
      QCOMPARE(image.size(), QSize(16, 16));
      QCOMPARE(image.pixel(probe[severity]), expected_colour[severity]);
      QCOMPARE(image.pixel(0, 15), qRgb(255, 255, 255));
    }
    QCOMPARE(model->index(0).data().toString(), QString("row 2"));
    QCOMPARE(model->index(4).data().toString(), QString("row 3 second line"));
    QCOMPARE(model->index(4).data(TLogModel::RawTextRole).toString(), QString("row 3\nsecond line"));

    // UTF-8 where valid, else a character per byte.
    run.patcher.HandleIssue("caf\xc3\xa9", TSeverity::Note);
    run.patcher.HandleIssue("caf\xe9", TSeverity::Note);
    QCOMPARE(run.Model()->index(5).data().toString(), QString::fromUtf8("caf\xc3\xa9"));
    QCOMPARE(run.Model()->index(6).data().toString(), QString::fromUtf8("caf\xc3\xa9"));
  }

  void ShowLoopEndsOnCloseButNotOnARowClickOrAResize() {
    TRun run;
    run.patcher.HandleIssue("first", TSeverity::Note);
    run.patcher.HandleIssue("second", TSeverity::Warning);
    bool done_shown = false, close_focused = false, clicked_close = false;
    WhenWaiting(run.toolkit, [&] {
      done_shown = run.Window()->StatusText() == "Done.";
      close_focused = run.Window()->focusWidget() == run.Close();
      auto* const view = qobject_cast<QAbstractItemView*>(run.List());
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                        view->visualRect(run.Model()->index(1)).center());
      run.Window()->ResizeClientArea(600, 300);
      QTimer::singleShot(20, [&] {
        clicked_close = true;
        run.Close()->click();
      });
    });
    QCOMPARE(run.patcher.ShowLoop(), 0);
    QVERIFY(clicked_close);
    QVERIFY(done_shown);
    QVERIFY(close_focused);
    QCOMPARE(run.Model()->rowCount(), 2);
  }

  void WaitEventReportsEachKind() {
    TRun run;
    auto drain = [&run] {
      QCoreApplication::processEvents();
      while (run.toolkit.QueuedEvents() > 0) (void)run.toolkit.WaitEvent();
    };
    drain();
    struct TCase {
      const char* name;
      std::function<void()> act;
      TEventKind kind;
      velkorn::TGadget source;
    };
    const TCase cases[] = {
        {"Close button", [&] { run.Close()->click(); }, TEventKind::Action, run.patcher.closebutton},
        {"Return on Close", [&] { QTest::keyClick(run.Close(), Qt::Key_Return); }, TEventKind::Action,
         run.patcher.closebutton},
        {"close box", [&] { run.Window()->close(); }, TEventKind::WindowClose, run.patcher.win},
        {"resize", [&] { run.Window()->ResizeClientArea(500, 300); }, TEventKind::Other, run.patcher.win},
        {"system quit", [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); },
         TEventKind::Terminate, 0},
    };
    for (const TCase& test_case : cases) {
      QTimer::singleShot(0, test_case.act);
      const velkorn::TEvent event = run.toolkit.WaitEvent();
      QVERIFY2(event.kind == test_case.kind, test_case.name);
      QCOMPARE(event.source, test_case.source);
      drain();  // what the same act queued as well: a quit also tries to close the window
    }
    QVERIFY2(run.Window()->isVisible(), "a close request does not close the window by itself");
  }

  void BoxesAreCaptionedWithTheApplicationTitle() {
    TRun run;
    QString caption, text;
    AnswerNextDialog<QMessageBox>([&](QMessageBox* box) {
      caption = box->windowTitle();
      text = box->text();
      ClickButton(box, QMessageBox::Ok);
    });
    run.toolkit.Notify("WARNING: Found extra data");
    QCOMPARE(caption, QString("Velkorn v3.1"));
    QCOMPARE(text, QString("WARNING: Found extra data"));

    AnswerNextDialog<QMessageBox>([&](QMessageBox* box) { ClickButton(box, QMessageBox::Ok); });
    QVERIFY(run.toolkit.Confirm("Check for patches that get overwritten by other patches?"));
    AnswerNextDialog<QMessageBox>([&](QMessageBox* box) {
      caption = box->windowTitle();
      ClickButton(box, QMessageBox::Cancel);
    });
    QVERIFY(!run.toolkit.Confirm("Check for patches that get overwritten by other patches?"));
    QCOMPARE(caption, QString("Velkorn v3.1"));
  }

  void SaveRequesterStartsAtTheInitialPathAndAsksBeforeReplacing() {
    TRun run;
    QTemporaryDir dir;
    const QString existing = dir.filePath("KEEN4E.EXE");
    { std::ofstream(existing.toStdString()) << "old"; }
    const velkorn::TFileRequest request{velkorn::TRequestKind::SaveFile,
                                        "Save patched file \"KEEN4E.EXE\" as...", "", existing.toStdString(),
                                        ""};
    QString caption, directory, name;
    bool asked = false;
    auto accept_as_shown = [&](QMessageBox::StandardButton overwrite_answer) {
      AnswerNextDialog<QFileDialog>([&, overwrite_answer](QFileDialog* dialog) {
        caption = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        AnswerNextDialog<QMessageBox>([&, overwrite_answer, dialog](QMessageBox* question) {
          asked = true;
          ClickButton(question, overwrite_answer);
          if (overwrite_answer == QMessageBox::No) dialog->reject();
        });
        static_cast<QDialog*>(dialog)->accept();
      });
    };
    accept_as_shown(QMessageBox::Yes);
    QCOMPARE(QString::fromStdString(run.toolkit.RequestFile(request)), existing);
    QVERIFY(asked);
    QCOMPARE(caption, QString("Save patched file \"KEEN4E.EXE\" as..."));
    QCOMPARE(directory, QDir(dir.path()).absolutePath());
    QCOMPARE(name, QString("KEEN4E.EXE"));

    asked = false;
    accept_as_shown(QMessageBox::No);
    QCOMPARE(run.toolkit.RequestFile(request), std::string());
    QVERIFY(asked);
    QCOMPARE(ReadFile(existing), std::string("old"));
  }

  void CopiesSelectedRowsAndSavesTheLog() {
    TRun run;
    for (const char* text : {"zero", "one\twith tab", "two", "three"})
      run.patcher.HandleIssue(text, TSeverity::Note);
    auto* const view = qobject_cast<velkorn::gui::TLogView*>(run.List());
    TLogModel* const model = run.Model();
    view->selectionModel()->select(model->index(3), QItemSelectionModel::Select);
    view->selectionModel()->select(model->index(1), QItemSelectionModel::Select);
    view->setFocus();
    QTest::keySequence(view, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QString("one\twith tab\nthree"));

    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    QStringList entries;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) entries << action->text();
    }
    QCOMPARE(entries, QStringList({"Copy", "Save log as...", "Run again"}));

    QTemporaryDir dir;
    const QString target = dir.filePath("log.txt");
    QString caption;
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
      caption = dialog->windowTitle();
      ChooseFile(dialog, target);
    });
    for (QAction* action : menu->actions()) {
      if (action->text() == "Save log as...") action->trigger();
    }
    QCOMPARE(caption, QString("Save log as..."));
    QCOMPARE(ReadFile(target), std::string("zero\none\twith tab\ntwo\nthree\n"));
    QVERIFY(!view->WriteLog(dir.filePath("no/such/dir/log.txt").toStdString()));
  }

  void RunsTheDemoAndSavesWhereTheUserChose() {
    QTemporaryDir dir;
    for (const char* name : {"demo.pat", "DEMO.EXE"}) {
      QVERIFY(QFile::copy(QString(VELKORN_SOURCE_DIR "/examples/demo/") + name, dir.filePath(name)));
    }
    const QString target = dir.filePath("PATCHED.EXE");
    QStringList asked;
    AnswerNextDialog<QMessageBox>([&](QMessageBox* confirm) {
      asked << confirm->text();
      ClickButton(confirm, QMessageBox::Ok);
      AnswerNextDialog<QFileDialog>([&](QFileDialog* save) {
        asked << save->windowTitle();
        ChooseFile(save, target);
      });
    });
    TQtToolkit toolkit;
    QStringList rows;
    WhenWaiting(toolkit, [&] {
      auto* const view = toolkit.MainWindow()->findChild<velkorn::gui::TLogView*>();
      for (int row = 0; row < view->Model().rowCount(); ++row)
        rows << view->Model().index(row).data().toString();
      toolkit.MainWindow()->close();
    });
    QCOMPARE(velkorn::RunProgram(std::vector<std::string>{dir.filePath("demo.pat").toStdString()}, toolkit),
             0);
    QCOMPARE(asked, QStringList({"Check for patches that get overwritten by other patches?",
                                 "Save patched file \"DEMO.EXE\" as..."}));
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last(), "Patched file was saved to \"" + target + "\"");
    QVERIFY(QFileInfo(target).size() > 0);
  }

  // A save that fails shows the system's reason in a row of its own and
  // offers the requester again, at the path that failed; "Save log as..."
  // gives the reason in its box.
  void FailedSaveSaysWhyAndAsksAgain() {
    QTemporaryDir dir;
    for (const char* name : {"demo.pat", "DEMO.EXE"}) {
      QVERIFY(QFile::copy(QString(VELKORN_SOURCE_DIR "/examples/demo/") + name, dir.filePath(name)));
    }
    for (const char* folder : {"out", "logs"}) QVERIFY(QDir(dir.path()).mkdir(folder));
    const QString failing = dir.filePath("out/DEMO.EXE"), failing_log = dir.filePath("logs/log.txt");
    const QString target = dir.filePath("PATCHED.EXE");
    QString retry_name;
    AnswerNextDialog<QMessageBox>([&](QMessageBox* confirm) {
      ClickButton(confirm, QMessageBox::Ok);
      AnswerNextDialog<QFileDialog>([&](QFileDialog* first) {
        ChooseFileInAFolderThatGoes(first, failing);
        const QPointer<QFileDialog> failed(first);
        PollUntil("the save requester again", DialogDeadlineMs, [&, failed] {
          auto* const again = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          if (!again || again == failed || !again->isVisible()) return false;
          retry_name = again->findChild<QLineEdit*>("fileNameEdit")->text();
          ChooseFile(again, target);
          return true;
        });
      });
    });
    TQtToolkit toolkit;
    QStringList rows;
    QString box_text;
    WhenWaiting(toolkit, [&] {
      auto* const view = toolkit.MainWindow()->findChild<velkorn::gui::TLogView*>();
      for (int row = 0; row < view->Model().rowCount(); ++row)
        rows << view->Model().index(row).data().toString();
      AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
        ChooseFileInAFolderThatGoes(dialog, failing_log);
        AnswerNextDialog<QMessageBox>([&](QMessageBox* box) {
          box_text = box->text();
          ClickButton(box, QMessageBox::Ok);
          toolkit.MainWindow()->close();
        });
      });
      view->SaveLog();
    });
    QCOMPARE(velkorn::RunProgram(std::vector<std::string>{dir.filePath("demo.pat").toStdString()}, toolkit),
             0);
    QVERIFY(rows.size() >= 4);
    QCOMPARE(
        rows.mid(rows.size() - 4),
        QStringList({"WARNING: The patch at line 17 is partially overwritten by the patch at line 22",
                     "ERROR: cannot write \"" + failing + "\"",
                     "Reason: Not a directory. Choose another path for \"DEMO.EXE\", or cancel to leave it "
                     "unsaved.",
                     "Patched file was saved to \"" + target + "\""}));
    QCOMPARE(retry_name, QString("DEMO.EXE"));
    QVERIFY(QFileInfo(target).size() > 0);
    QCOMPARE(box_text, "ERROR: cannot write \"" + failing_log + "\"\n\nReason: Not a directory.");
  }

  void RunsAScriptAndWaitsUntilClosed() {
    QTemporaryDir dir;
    const QString script = dir.filePath("demo.pat");
    { std::ofstream(script.toStdString()) << "%NOTACOMMAND\n%END\n"; }
    TQtToolkit toolkit;
    QStringList rows;
    QString status;
    WhenWaiting(toolkit, [&] {
      auto* const view = toolkit.MainWindow()->findChild<velkorn::gui::TLogView*>();
      view->Model().Publish();
      const TLogModel* const model = &view->Model();
      for (int row = 0; row < model->rowCount(); ++row) rows << model->index(row).data().toString();
      status = toolkit.MainWindow()->StatusText();
      toolkit.MainWindow()->close();
    });
    QCOMPARE(velkorn::RunProgram(std::vector<std::string>{script.toStdString()}, toolkit), 0);
    QCOMPARE(status, QString("Done."));
    QVERIFY(!rows.isEmpty());
    QVERIFY(rows.last().startsWith("Found end command. Parsing stopped at line 2"));

    // No script and a cancelled requester: no window at all.
    TQtToolkit cancelled;
    QString prompt;
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
      prompt = dialog->windowTitle();
      dialog->reject();
    });
    QCOMPARE(velkorn::RunProgram(std::vector<std::string>{}, cancelled), 0);
    QCOMPARE(prompt, QString("Open patch script file..."));
    QVERIFY(!cancelled.MainWindow());
  }

  // F5 runs the edited script again in the same window, a dropped script
  // runs the same way, Escape after "Done." closes; "Save log as..." starts
  // in the script's folder.
  void RunAgainDropAndEscape() {
    QTemporaryDir dir;
    const QString script = dir.filePath("mod.pat");
    const QString dropped = dir.filePath("other.PAT");
    { std::ofstream(script.toStdString()) << "%VERSION 1\n%END\n"; }
    { std::ofstream(dropped.toStdString()) << "%END\n"; }
    TQtToolkit toolkit;
    std::vector<QStringList> runs;
    QString log_folder;
    const auto rows_of = [&toolkit] {
      auto* const view = toolkit.MainWindow()->findChild<velkorn::gui::TLogView*>();
      view->Model().Publish();
      QStringList rows;
      for (int row = 0; row < view->Model().rowCount(); ++row)
        rows << view->Model().index(row).data().toString();
      return rows;
    };
    // Each step waits for the run before it to be shown as done.
    PollUntil("third run shown as done", RunDeadlineMs, [&] {
      if (!toolkit.Waiting() || toolkit.MainWindow()->StatusText() != "Done.") return false;
      const QStringList rows = rows_of();
      if (!runs.empty() && rows == runs.back()) return false;
      runs.push_back(rows);
      TLogWindow* const window = toolkit.MainWindow();
      // Window shortcuts fire in the active window.
      QApplication::setActiveWindow(window);
      switch (runs.size()) {
        case 1: {
          {
            std::ofstream(script.toStdString()) << "stray\n%END\n";
          }
          QTest::keyClick(window, Qt::Key_F5);
          return false;
        }
        case 2: {
          auto* const view = window->findChild<velkorn::gui::TLogView*>();
          std::unique_ptr<QMenu> menu(view->CreateContextMenu());
          AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
            log_folder = dialog->directory().absolutePath();
            dialog->reject();
          });
          for (QAction* action : menu->actions()) {
            if (action->text() == "Save log as...") action->trigger();
          }
          // What the window's drop handler emits for one dropped .pat file.
          QMimeData data;
          data.setUrls({QUrl::fromLocalFile(dropped)});
          emit window->ScriptDropped(velkorn::gui::DroppedScript(&data));
          return false;
        }
        default: QTest::keyClick(window, Qt::Key_Escape); return true;
      }
    });
    QCOMPARE(velkorn::RunProgram(std::vector<std::string>{script.toStdString()}, toolkit), 0);
    QCOMPARE(runs.size(), std::size_t{3});
    QCOMPARE(runs[0], QStringList({"NOTE: %VERSION check failed at line 1",
                                   "Found end command. Parsing stopped at line 2"}));
    QCOMPARE(runs[1], QStringList({"WARNING: unhandled token \"stray\" at line 1 (line is \"stray\")",
                                   "Found end command. Parsing stopped at line 2"}));
    QCOMPARE(runs[2], QStringList({"Found end command. Parsing stopped at line 1"}));
    QCOMPARE(log_folder, QFileInfo(script).absolutePath());
    QVERIFY(velkorn::gui::DroppedScript(nullptr).isEmpty());
    for (const QList<QUrl>& urls : {QList<QUrl>{QUrl::fromLocalFile(dir.filePath("game.exe"))},
                                    QList<QUrl>{QUrl::fromLocalFile(script), QUrl::fromLocalFile(dropped)},
                                    QList<QUrl>{QUrl("https://example.org/mod.pat")}}) {
      QMimeData data;
      data.setUrls(urls);
      QVERIFY(velkorn::gui::DroppedScript(&data).isEmpty());
    }
  }

  // The list keeps the newest row in view until the user scrolls away, and
  // again once they scroll back to the bottom.
  void FollowsTheNewestRowUnlessScrolledAway() {
    TRun run;
    auto* const view = qobject_cast<velkorn::gui::TLogView*>(run.List());
    QScrollBar* const bar = view->verticalScrollBar();
    const auto add = [&](int count) {
      for (int i = 0; i < count; ++i) run.patcher.HandleIssue("row " + std::to_string(i), TSeverity::Note);
      run.Model();  // publishes
      QCoreApplication::processEvents();
    };
    add(300);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    add(100);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!view->FollowsNewestRow());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const int bottom = bar->maximum();
    add(100);
    QVERIFY(bar->maximum() > bottom);
    QCOMPARE(bar->value(), bar->maximum());
  }

  // A row of megabytes is drawn from its first 4,096 characters; the tooltip
  // and the saved log keep all of it. The reason of a requester stands in
  // the status bar while it is open.
  void LongRowsAreCutForDrawingOnlyAndReasonsShowInTheStatusBar() {
    TRun run;
    const std::string long_row = "WARNING: unhandled token " + std::string(5 * 1024 * 1024, 'A');
    run.patcher.HandleIssue(long_row, TSeverity::Warning);
    const QModelIndex row = run.Model()->index(0);
    QCOMPARE(row.data(Qt::DisplayRole).toString().size(), qsizetype{4096});
    QCOMPARE(row.data(Qt::ToolTipRole).toString().size(), static_cast<qsizetype>(long_row.size()));
    QVERIFY(row.data(Qt::DisplayRole).toString().startsWith("WARNING: unhandled token AAA"));

    run.Window()->SetStatusText("Parsing patch script...");
    QString shown;
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
      shown = run.Window()->StatusText();
      dialog->reject();
    });
    velkorn::TFileRequest request{velkorn::TRequestKind::OpenTarget, "Open \"DATA.BIN\" for patching...", "",
                                  "", "\"DATA.BIN\" has 16 bytes, the script expects 17"};
    QCOMPARE(run.toolkit.RequestFile(request), std::string());
    QCOMPARE(shown, QString("\"DATA.BIN\" has 16 bytes, the script expects 17"));
    QCOMPARE(run.Window()->StatusText(), QString("Parsing patch script..."));
  }
};

QTEST_MAIN(TQtToolkitTests)
#include "qt_toolkit_tests.moc"
