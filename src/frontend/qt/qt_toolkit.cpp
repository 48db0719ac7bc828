// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/qt/qt_toolkit.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include "frontend/qt/log_model.h"
#include "frontend/qt/log_view.h"
#include "frontend/qt/log_window.h"
#include "frontend/qt/pixmap_image.h"
#include "platform/pixmap.h"

namespace velkorn::gui {

namespace {

// Connects the program's handle-based interface to Qt widgets and turns Qt's signals into a queue
// of events. Widgets are registered under number handles, and their signals go through Post into
// the queue, from which WaitEvent takes them one at a time in order. Log rows travel separately:
// AddRow stores them, and PublishRows shows them before a wait or a dialog, or at intervals
// through KeepResponsive during a run. That keeps a long run from paying for a view update per
// row, while the window still repaints.
QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToString(const QString& text) { return text.toUtf8().toStdString(); }

// The icon of each severity in the icon strip; -1 shows none.
struct TSeverityIcon {
  TSeverity severity;
  int icon;
};
constexpr TSeverityIcon SeverityIcons[] = {
    {TSeverity::Plain, -1}, {TSeverity::Warning, 0},      {TSeverity::Error, 1},
    {TSeverity::Note, 2},   {TSeverity::ImageMessage, 3},
};

int IconOf(TSeverity severity) {
  for (const TSeverityIcon& entry : SeverityIcons) {
    if (entry.severity == severity) return entry.icon;
  }
  return -1;
}

// How often a long run lets the window repaint.
constexpr qint64 RepaintIntervalMs = 50;

// A push button that the Return and Enter keys press too, as in a dialog.
class TPushButton final : public QPushButton {
 public:
  TPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // click() emits the same clicked signal as the mouse, so the key ends up as the same Action
      // event. A disabled button ignores it.
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

TQtToolkit::TQtToolkit() {
  // The system's request to quit (session end, the dock's Quit) reaches the
  // application as a Quit event.
  qApp->installEventFilter(this);
  // The timer must run before the first KeepResponsive, which reads its elapsed time.
  sinceRepaint.start();
}

TQtToolkit::~TQtToolkit() {
  // qApp is null if the application object went first; there is nothing to detach from then.
  if (qApp) qApp->removeEventFilter(this);
}

bool TQtToolkit::eventFilter(QObject* watched, QEvent* event) {
  // The event is only noted here and not swallowed: the base filter returns false, so Qt goes on
  // to handle the quit itself.
  if (watched == qApp && event->type() == QEvent::Quit) Post({TEventKind::Terminate, 0});
  return QObject::eventFilter(watched, event);
}

TGadget TQtToolkit::Register(QWidget* widget) {
  const TGadget handle = nextGadget++;
  gadgets[handle] = widget;
  return handle;
}

// An unknown handle gives null, which callers test before they use the widget.
QWidget* TQtToolkit::Widget(TGadget gadget) const {
  const auto found = gadgets.find(gadget);
  return found == gadgets.end() ? nullptr : found->second.data();
}

// The cast also gives null for a handle of another kind of gadget, so a button's handle passed as
// a window is treated like an unknown one.
TLogWindow* TQtToolkit::Window(TGadget window) const { return qobject_cast<TLogWindow*>(Widget(window)); }

TLogView* TQtToolkit::ListView(TGadget listbox) const { return qobject_cast<TLogView*>(Widget(listbox)); }

TLogModel* TQtToolkit::ListModel(TGadget listbox) {
  TLogView* const view = ListView(listbox);
  if (!view) return nullptr;
  // Publishing first makes the model's row count cover every stored row for the caller.
  view->Model().Publish();
  return &view->Model();
}

TLogWindow* TQtToolkit::MainWindow() const { return windows.empty() ? nullptr : windows.front().get(); }

QWidget* TQtToolkit::ClientOf(TGadget parent) const {
  TLogWindow* const window = Window(parent);
  return window ? window->Client() : nullptr;
}

// The first visible window in order of creation; with none visible, dialogs open without a parent.
QWidget* TQtToolkit::DialogParent() const {
  for (const auto& window : windows) {
    if (window->isVisible()) return window.get();
  }
  return nullptr;
}

// The event is queued before the loop is told to end, so WaitEvent finds it on waking. With no
// wait in progress, as during a run, the event simply stays queued for the next WaitEvent.
void TQtToolkit::Post(TEvent event) {
  events.push_back(event);
  if (waitLoop) waitLoop->exit(0);
}

TGadget TQtToolkit::CreateWindow(const std::string& title, int /*x*/, int /*y*/, int client_width,
                                 int client_height) {
  // The position is not used: the window is centred.
  windows.push_back(std::make_unique<TLogWindow>(ToQString(title), client_width, client_height));
  TLogWindow* const window = windows.back().get();
  const TGadget handle = Register(window);
  // The handlers capture the handle rather than the window, because events name their source by
  // handle.
  connect(window, &TLogWindow::CloseRequested, this, [this, handle] {
    Post({TEventKind::WindowClose, handle});
  });
  connect(window, &TLogWindow::Resized, this, [this, handle] { Post({TEventKind::Other, handle}); });
  // A dropped script travels with the event as text; the F5 shortcut and "Run again" post the same
  // kind with no path.
  connect(window, &TLogWindow::ScriptDropped, this, [this, handle](const QString& script) {
    Post({TEventKind::RunScript, handle, ToString(script)});
  });
  // The patcher reads these only once the run is done: Escape closes the
  // window like Close, F5 runs the script again.
  auto* const escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  connect(escape, &QShortcut::activated, this, [this, handle] { Post({TEventKind::WindowClose, handle}); });
  auto* const again = new QShortcut(QKeySequence(Qt::Key_F5), window);
  connect(again, &QShortcut::activated, this, [this, handle] { Post({TEventKind::RunScript, handle}); });
  window->Centre();
  window->show();
  window->activateWindow();
  return handle;
}

int TQtToolkit::ClientWidth(TGadget window) {
  const QWidget* const client = ClientOf(window);
  return client ? client->width() : 0;
}

int TQtToolkit::ClientHeight(TGadget window) {
  const QWidget* const client = ClientOf(window);
  return client ? client->height() : 0;
}

TGadget TQtToolkit::CreateListBox(TGadget parent, int x, int y, int width, int height) {
  QWidget* const client = ClientOf(parent);
  if (!client) return 0;
  // "Save log as..." in the view comes back through these two callbacks, so it uses the same
  // requester and notice box as the rest of the program.
  auto* const view = new TLogView(
      client, [this](const TFileRequest& request) { return RequestFile(request); },
      [this](const std::string& text) { Notify(text); });
  view->setGeometry(x, y, width, height);
  view->show();
  const TGadget handle = Register(view);
  view->SetRunAgain([this, handle] { Post({TEventKind::RunScript, handle}); });
  // These carry no detail; an Other event merely wakes a waiting WaitEvent so that its caller can
  // look at the state again.
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, handle] {
    Post({TEventKind::Other, handle});
  });
  connect(view, &QAbstractItemView::clicked, this, [this, handle] { Post({TEventKind::Other, handle}); });
  listViews.push_back(view);
  return handle;
}

TGadget TQtToolkit::CreateButton(TGadget parent, const std::string& text, int x, int y, int width,
                                 int height) {
  QWidget* const client = ClientOf(parent);
  if (!client) return 0;
  auto* const button = new TPushButton(ToQString(text), client);
  button->setGeometry(x, y, width, height);
  button->show();
  const TGadget handle = Register(button);
  connect(button, &QPushButton::clicked, this, [this, handle] { Post({TEventKind::Action, handle}); });
  return handle;
}

void TQtToolkit::SetAnchors(TGadget gadget, unsigned anchors) {
  QWidget* const widget = Widget(gadget);
  if (!widget) return;
  // Only a gadget placed directly in a client area can be anchored; for any other parent the call
  // does nothing.
  if (auto* const client = qobject_cast<TClientArea*>(widget->parentWidget()))
    client->Anchor(widget, anchors);
}

void TQtToolkit::SetIconStrip(TGadget listbox, const std::string& url) {
  TLogView* const view = ListView(listbox);
  if (!view) return;
  // Through the program's own pixmap loaders, not Qt's image readers.
  const TPixmapPtr strip = velkorn::LoadPixmap(url);
  // A strip that cannot be loaded leaves the icons already set in place.
  if (!strip) return;
  const std::vector<QIcon> icons = CutIconStrip(*strip);
  // Icons are square, so the strip's height is their size: a strip 24 high draws 24 by 24 icons.
  if (!icons.empty()) view->setIconSize(QSize(strip->Height(), strip->Height()));
  view->Model().SetIcons(icons);
}

void TQtToolkit::AddRow(TGadget listbox, const std::string& text, TSeverity severity) {
  TLogView* const view = ListView(listbox);
  if (!view) return;
  // The row is stored but not yet visible; KeepResponsive publishes it if the interval has passed,
  // otherwise a later publish does.
  view->Model().Append(text, IconOf(severity));
  KeepResponsive();
}

void TQtToolkit::ClearRows(TGadget listbox) {
  if (TLogView* const view = ListView(listbox)) view->Clear();
}

// Gives the list boxes that exist now the script's folder for saving: "/work/mods/a.pat" gives
// "/work/mods". A relative path is resolved against the current directory.
void TQtToolkit::RunStarted(const std::string& script) {
  const QString folder = QFileInfo(ToQString(script)).absolutePath();
  for (const QPointer<TLogView>& view : listViews) {
    if (view) view->SetLogFolder(ToString(folder));
  }
}

void TQtToolkit::SetStatusText(TGadget window, const std::string& text) {
  TLogWindow* const log_window = Window(window);
  if (!log_window) return;
  log_window->SetStatusText(ToQString(text));
  KeepResponsive();
}

void TQtToolkit::SetFocus(TGadget gadget) {
  QWidget* const widget = Widget(gadget);
  if (!widget) return;
  // Keyboard focus takes effect only in the active window, so the window is activated as well.
  widget->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
}

void TQtToolkit::PublishRows() {
  for (const QPointer<TLogView>& view : listViews) {
    if (view) view->Model().Publish();
  }
}

void TQtToolkit::KeepResponsive() {
  // Calls that come sooner return at once: of a thousand rows added within 10 ms of a repaint,
  // none triggers another, and the first call at 50 ms or later shows them all together.
  if (sinceRepaint.elapsed() < RepaintIntervalMs) return;
  PublishRows();
  // Input waits for the event loop after the run, as the patcher reads no
  // events before then; paint, resize and close requests are handled now.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Restarted after the events are handled, so the time spent painting does not count towards the
  // next interval.
  sinceRepaint.restart();
}

TEvent TQtToolkit::WaitEvent() {
  PublishRows();
  // Events already queued, for instance by a close request during the run, are returned without
  // entering a loop.
  if (events.empty()) {
    QEventLoop loop;
    // Set only while the loop runs: Post uses it to end the wait, and it would dangle once the
    // local loop is gone.
    waitLoop = &loop;
    loop.exec();
    waitLoop = nullptr;
  }
  // A loop that ended with nothing queued was ended by the application
  // quitting.
  if (events.empty()) return {TEventKind::Terminate, 0};
  const TEvent event = events.front();
  events.pop_front();
  return event;
}

void TQtToolkit::Notify(const std::string& text) {
  // Rows stored since the last publish are shown first, so the log behind the box is up to date
  // while it is open.
  PublishRows();
  QMessageBox box(QMessageBox::Information, ToQString(ApplicationTitle()), ToQString(text), QMessageBox::Ok,
                  DialogParent());
  box.exec();
}

bool TQtToolkit::Confirm(const std::string& text) {
  PublishRows();
  QMessageBox box(QMessageBox::Question, ToQString(ApplicationTitle()), ToQString(text),
                  QMessageBox::Ok | QMessageBox::Cancel, DialogParent());
  box.setDefaultButton(QMessageBox::Ok);
  // Enter accepts through the default button; Escape or closing the box counts as Cancel and gives
  // false.
  return box.exec() == QMessageBox::Ok;
}

std::string TQtToolkit::RequestFile(const TFileRequest& request) {
  PublishRows();
  // Why the requester comes up stands in the status bar while it is open.
  TLogWindow* const window = MainWindow();
  // The old text is kept so that it can be put back after the dialog, whether a file was chosen or
  // not. Without a reason the status bar is left alone.
  const QString status = window ? window->StatusText() : QString();
  if (window && !request.reason.empty()) window->SetStatusText(ToQString(request.reason));
  const std::string chosen = AskForFile(request);
  if (window && !request.reason.empty()) window->SetStatusText(status);
  return chosen;
}

std::string TQtToolkit::AskForFile(const TFileRequest& request) {
  QFileDialog dialog(DialogParent(), ToQString(request.prompt));
  dialog.setAcceptMode(request.IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save requester asks before it replaces a file (the dialog's default).
  dialog.setFileMode(request.IsSave() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.filter.empty()) dialog.setNameFilter(ToQString(request.filter));
  if (!request.initialPath.empty()) {
    const QFileInfo initial(ToQString(request.initialPath));
    // A folder is just opened. For a file path the dialog opens in its folder with the name filled
    // in: "/tmp/log.txt" opens "/tmp" and proposes "log.txt", which need not exist yet.
    if (initial.isDir()) {
      dialog.setDirectory(initial.absoluteFilePath());
    } else {
      dialog.setDirectory(initial.absolutePath());
      dialog.selectFile(initial.fileName());
    }
  }
  // Cancelling returns an empty string, which callers such as the log's save command take as no
  // choice.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : ToString(chosen.front());
}

}  // namespace velkorn::gui
