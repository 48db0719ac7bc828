// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The GUI toolkit as the core sees it: exactly the operations the patcher
// calls. Implemented by the Qt front end, the console front end and the
// scripted toolkit of the tests. Modal boxes and requesters exist only inside
// the implementations.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_report.h"

#include "platform/severity.h"

namespace velkorn {

// Gadgets are named by handles; 0 is "no gadget".
using TGadget = int;

enum class TEventKind {
  None,         // the wait returned without an event
  Terminate,    // the system asks the program to quit
  WindowClose,  // close box, system menu close, Alt+F4
  Action,       // a gadget was activated (button pressed)
  Other,        // resizes, list selections, anything else
  RunScript,    // run a script again in the same window (Run again, a drop)
};

struct TEvent {
  TEventKind kind = TEventKind::None;
  TGadget source = 0;
  std::string script = {};  // RunScript: the script to run; "" = the same one
};

// Edges a gadget keeps its distance to when the window is resized.
enum TAnchor : unsigned {
  AnchorLeft = 1,
  AnchorTop = 2,
  AnchorRight = 4,
  AnchorBottom = 8,
};

// A gadget's anchoring: its edges, and where it stood when they were set
// (its box and its distances from the client area's right and bottom edges).
struct TAnchoring {
  unsigned anchors = 0;
  int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
};

struct TGadgetBox {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where an anchored gadget goes in a client area of that size. Anchored on
// both sides it stretches; on one side it keeps its size and moves with that
// edge; on none it stays where it is. A size never goes below 0.
TGadgetBox PlaceAnchored(const TAnchoring& anchoring, int client_width, int client_height);

// What a file requester is for. Front ends that answer requesters without a
// person (command-line options) need to tell them apart; a desktop front end
// only needs the save flag.
enum class TRequestKind {
  OpenScript,  // the patch script at start-up
  OpenTarget,  // a file to patch (%FILE, %EXEFILE, %EXT)
  OpenSource,  // a file to copy in (%PATCHFILE, resource commands)
  SaveFile,    // where to save a finished file
  SaveDump,    // where %DUMP writes
};

struct TFileRequest {
  TRequestKind kind = TRequestKind::OpenScript;
  std::string prompt;
  std::string filter;       // "" = all files
  std::string initialPath;  // "" = none
  // Why an open requester comes up (the file was not found, had another
  // size, was one of several, is no known release); "" when it is simply
  // asked. Shown beside the prompt; the rows do not carry it.
  std::string reason;
  bool IsSave() const { return kind == TRequestKind::SaveFile || kind == TRequestKind::SaveDump; }
};

// Where a row belongs: the script line it was raised for (0: none) and the
// name of the file that was current (none: no file was open).
struct TRowPlace {
  std::int32_t line = 0;
  std::optional<std::string> file;
};

// The outcome of a save or a dump, told once the write is over.
struct TWriteReport {
  TRequestKind kind = TRequestKind::SaveFile;  // SaveFile or SaveDump
  std::string path;                            // as the requester returned it
  bool written = false;                        // the whole file is at path
  std::string reason;                          // why not, in the system's words
};

class TToolkit {
 public:
  virtual ~TToolkit() = default;

  // A top-level window with title bar, status bar, resizable, centred on the
  // desktop; the size is the client area. Visible at once.
  virtual TGadget CreateWindow(const std::string& title, int x, int y, int client_width,
                               int client_height) = 0;
  virtual int ClientWidth(TGadget window) = 0;
  virtual int ClientHeight(TGadget window) = 0;
  virtual TGadget CreateListBox(TGadget parent, int x, int y, int width, int height) = 0;
  virtual TGadget CreateButton(TGadget parent, const std::string& text, int x, int y, int width,
                               int height) = 0;
  // Removes every row, before the same window shows another run.
  virtual void ClearRows(TGadget listbox) { (void)listbox; }
  // The script a run starts with (a desktop front end offers its folder).
  virtual void RunStarted(const std::string& script) { (void)script; }
  // How the script was read when that was not byte for byte (a byte-order
  // mark skipped, UTF-16 read as Latin-1), before its first row. A window
  // shows it as a note row; the console says it on standard error, so that
  // its rows stay those of the script.
  virtual void ScriptNote(TGadget listbox, const std::string& text) {
    AddRow(listbox, "NOTE: " + text, TSeverity::Note);
  }
  // A combination of TAnchor edges.
  virtual void SetAnchors(TGadget gadget, unsigned anchors) = 0;
  // Loads the icon strip through the registered pixmap loaders and cuts it
  // into square icons whose side is the strip's height.
  virtual void SetIconStrip(TGadget listbox, const std::string& url) = 0;
  // Appends one row; each toolkit shows the severity in its own way (an icon
  // of the strip, a tag).
  virtual void AddRow(TGadget listbox, const std::string& text, TSeverity severity) = 0;
  // The same row with where it belongs; front ends that show only the text
  // leave this as it is.
  virtual void AddPlacedRow(TGadget listbox, const std::string& text, TSeverity severity,
                            const TRowPlace& place) {
    (void)place;
    AddRow(listbox, text, severity);
  }
  virtual void SetStatusText(TGadget window, const std::string& text) = 0;
  virtual void SetFocus(TGadget gadget) = 0;
  // Blocks until the next event.
  virtual TEvent WaitEvent() = 0;

  // Modal boxes captioned with the application title.
  virtual void Notify(const std::string& text) = 0;
  // OK and Cancel; true for OK.
  virtual bool Confirm(const std::string& text) = 0;
  // The chosen path, or "" when cancelled. A save requester asks before it
  // replaces an existing file.
  virtual std::string RequestFile(const TFileRequest& request) = 0;

  // Whether a save that failed is offered again: the system's reason gets a
  // row of its own and the save requester comes back, so that a user who
  // chose a read-only folder can pick another. A desktop window offers it;
  // a front end that answers requesters from options keeps its one answer.
  virtual bool OffersSaveRetry() { return false; }

  // After each save or dump that a requester answered with a path. The log
  // rows stay as they are; this carries what they do not say (where a dump
  // went, why a write failed) to front ends that have another channel.
  virtual void FileWritten(const TWriteReport& report) { (void)report; }
  // After a file was read for the run: the file opened for patching, a file
  // copied in. A front end that writes files of its own beside the run's
  // (a report) keeps off these.
  virtual void FileRead(const std::string& path) { (void)path; }
  // A likely slip in the script that no row names (a %VERSION that no
  // release has); the rows stay as they are, except in a check.
  virtual void Advise(const std::string& text) { (void)text; }
  // A check of the script: the front end declines every save and dump
  // itself. A file not saved is then what was asked for, a note rather than
  // an error, and advice comes as a warning row as well.
  virtual bool ChecksOnly() { return false; }
  // What a run changed in each finished file, for front ends that ask:
  // keeping every file's first bytes costs a copy, so it is off by default.
  virtual bool WantsFileChanges() { return false; }
  virtual void FileFinished(TFileChanges changes) { (void)changes; }

  // The dispatcher finished a script command: a front end that holds rows
  // back for speed shows them now, so that a reader sees each command's rows
  // as soon as it is done.
  virtual void CommandDone() {}
};

// The application title ("Velkorn v" and the version): window title, box
// captions and the text written into patched executables.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

}  // namespace velkorn
