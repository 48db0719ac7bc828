// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The toolkit on Qt 6 Widgets. Gadgets are widgets named by handles; events
// the patcher waits for are queued by the widgets' signals and handed out by
// WaitEvent, which runs the Qt event loop until one is there. Requesters and
// message boxes are modal dialogs that exist only inside this class.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/toolkit.h"

class QEventLoop;
class QPushButton;
class QWidget;

namespace velkorn::gui {

class TLogModel;
class TLogView;
class TLogWindow;

class TQtToolkit final : public QObject, public TToolkit {
  Q_OBJECT

 public:
  // Needs a QApplication.
  TQtToolkit();
  ~TQtToolkit() override;

  TGadget CreateWindow(const std::string& title, int x, int y, int client_width, int client_height) override;
  int ClientWidth(TGadget window) override;
  int ClientHeight(TGadget window) override;
  TGadget CreateListBox(TGadget parent, int x, int y, int width, int height) override;
  TGadget CreateButton(TGadget parent, const std::string& text, int x, int y, int width, int height) override;
  void SetAnchors(TGadget gadget, unsigned anchors) override;
  void ClearRows(TGadget listbox) override;
  void RunStarted(const std::string& script) override;
  void SetIconStrip(TGadget listbox, const std::string& url) override;
  void AddRow(TGadget listbox, const std::string& text, TSeverity severity) override;
  void SetStatusText(TGadget window, const std::string& text) override;
  void SetFocus(TGadget gadget) override;
  // Runs the event loop until a close request, a button press, another
  // window event (Other) or the application's end (Terminate).
  TEvent WaitEvent() override;
  void Notify(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::string RequestFile(const TFileRequest& request) override;
  // A save that failed is offered again, so another folder can be chosen.
  bool OffersSaveRetry() override { return true; }

  // The widgets behind handles (null for an unknown handle), for the
  // program's own use and for tests.
  QWidget* Widget(TGadget gadget) const;
  TLogWindow* Window(TGadget window) const;
  TLogView* ListView(TGadget listbox) const;
  // The rows of a list box, every row added so far visible in it.
  TLogModel* ListModel(TGadget listbox);
  // True while WaitEvent blocks in the event loop.
  bool Waiting() const { return waitLoop != nullptr; }
  // Events queued and not yet handed out by WaitEvent.
  std::size_t QueuedEvents() const { return events.size(); }
  // The first window created, or null.
  TLogWindow* MainWindow() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TGadget Register(QWidget* widget);
  QWidget* ClientOf(TGadget parent) const;
  QWidget* DialogParent() const;
  void Post(TEvent event);
  // The file dialog of RequestFile.
  std::string AskForFile(const TFileRequest& request);
  void PublishRows();
  // Repaints now and then during a long run, so the window does not look hung.
  void KeepResponsive();

  std::vector<std::unique_ptr<TLogWindow>> windows;
  std::map<TGadget, QPointer<QWidget>> gadgets;
  std::vector<QPointer<TLogView>> listViews;
  TGadget nextGadget = 1;
  std::deque<TEvent> events;
  QEventLoop* waitLoop = nullptr;
  QElapsedTimer sinceRepaint;
};

}  // namespace velkorn::gui
